// Loading action scripts: the factory, names, cursor kinds, load errors,
// and scripts that would run themselves again, refused or cut.
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionAddParticles.h"
#include "src/game/quest/actions/QstActionAddPopupField.h"
#include "src/game/quest/actions/QstActionAddProgress.h"
#include "src/game/quest/actions/QstActionCheckState.h"
#include "src/game/quest/actions/QstActionDisablePopupClose.h"
#include "src/game/quest/actions/QstActionMsgBook.h"
#include "src/game/quest/actions/QstActionMsgBubble.h"
#include "src/game/quest/actions/QstActionRemoveFromPool.h"
#include "src/game/quest/actions/QstActionRemovePopupField.h"
#include "src/game/quest/actions/QstActionSetState.h"
#include "src/game/quest/actions/QstActionSound.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionToPool.h"
#include "src/game/quest/actions/QstActionToScene.h"
#include "src/game/quest/actions/QstActionVisibleGroup.h"
#include "src/game/quest/actions/QstActionWait.h"
#include "src/game/quest/actions/QstActionsGroupData.h"
#include "src/game/quest/QstXmlElement.h"
#include "tests/quest/ActionsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quib::Testing {
namespace {

// One row of the factory table: the element name handed to CreateActionData and a predicate that
// checks the dynamic type of what comes back.
struct QaFactoryCase {
    const char* element;
    std::function<bool(QstActionData*)> isKind;
};

template <class T>
std::function<bool(QstActionData*)> QaKindIs()
{
    // The check goes through dynamic_cast, so a class derived from T passes too; that is why the
    // "Action" row compares typeid for an exact match instead.
    return [](QstActionData* d) { return dynamic_cast<T*>(d) != nullptr; };
}

// Each element name in the table must give back non-null data of its own kind, carrying the name
// passed in; names outside the table must give back nullptr.
TEST(QstActionFactory, MakesEveryKindByExactElementName)
{
    const QaFactoryCase cases[] = {
        {"SetState", QaKindIs<QstActionDataSetState>()},
        {"Action", [](QstActionData* d) { return typeid(*d) == typeid(QstActionsGroupData); }},
        {"AddPopupField", QaKindIs<QstActionDataAddPopupField>()},
        {"ShowVisibleGroup", [](QstActionData* d) {
             // Show and hide are made as different classes and also differ in the show flag, so
             // both rows check the flag as well as the class.
             auto* v = dynamic_cast<QstActionDataShowVisibleGroup*>(d);
             return v && v->show;
         }},
        {"HideVisibleGroup", [](QstActionData* d) {
             auto* v = dynamic_cast<QstActionDataHideVisibleGroup*>(d);
             return v && !v->show;
         }},
        {"ToPool", QaKindIs<QstActionDataToPool>()},
        {"RemoveFromPool", QaKindIs<QstActionDataRemoveFromPool>()},
        {"ToScene", QaKindIs<QstActionDataToScene>()},
        {"CheckState", QaKindIs<QstActionDataCheckState>()},
        {"ToHOG", QaKindIs<QstActionDataToHOG>()},
        {"Wait", QaKindIs<QstActionDataWait>()},
        {"AddParticles", QaKindIs<QstActionDataAddParticles>()},
        {"Sound", QaKindIs<QstActionDataSound>()},
        {"RemovePopupField", QaKindIs<QstActionDataRemovePopupField>()},
        {"MsgBubble", QaKindIs<QstActionDataMsgBubble>()},
        {"MsgBook", QaKindIs<QstActionDataMsgBook>()},
        {"ToMovie", QaKindIs<QstActionDataToMovie>()},
        {"AddProgress", QaKindIs<QstActionDataAddProgress>()},
        {"DisablePopupClose", QaKindIs<QstActionDataDisablePopupClose>()},
    };
    for (const QaFactoryCase& c : cases) {
        std::unique_ptr<QstActionData> data = CreateActionData(c.element, "n");
        ASSERT_TRUE(data) << c.element;
        EXPECT_TRUE(c.isKind(data.get())) << c.element;
        // The second argument becomes the description's name whatever its kind.
        EXPECT_EQ(data->GetName(), "n");
    }
    // Only exact names count: a case change, a trailing space, the empty string and the other tags
    // UseAction and OnClick all make nothing.
    for (const char* other : {"setstate", "UseAction", "OnClick", "", "Action "})
        EXPECT_EQ(CreateActionData(other, "n"), nullptr) << other;
}

TEST(QstActionsGroupData, NamesChildrenWithACounterThatSkipsNamedAndIgnoredOnes)
{
    ScriptBook book;
    // Trace of the naming: the first Sound takes G_00; the one named N keeps N and uses no number;
    // Bogus is skipped without a number; the last Sound takes G_01.
    ASSERT_TRUE(book.Load("<OnClick><Sound sound_name='a'/><Sound name='N' sound_name='b'/><Bogus/>"
                          "<Sound sound_name='c'/></OnClick>",
                          "G"));
    EXPECT_EQ(book.Names(), (std::vector<std::string>{"G", "G_00", "G_01", "N"}));
    auto* group = dynamic_cast<QstActionsGroupData*>(book.Find("G"));
    ASSERT_TRUE(group);
    // Bogus adds no child, so three of the four elements become children.
    ASSERT_EQ(group->children.size(), 3u);
    EXPECT_EQ(group->children[1].name, "N");
    // G_01 holds "c", the third Sound, so neither N nor Bogus moved the counter.
    EXPECT_EQ(static_cast<QstActionDataSound*>(book.Find("G_01"))->soundName, "c");
}

// One cursor row: the script, the cursor kind expected from GetCursorType, and the popup, target
// and conditional flag it should write through its out parameters.
struct QaCursorCase {
    const char* xml;
    EQstCursorType cursor;
    const char* popup;
    const char* target;
    bool conditional;
};

TEST(QstActionsGroupData, CursorKindsCombineAsTheChildrenSay)
{
    // Rows to compare: ToScene then AddPopupField gives LEAVE with no popup, while the reverse
    // order reports popup "box"; ToHOG before ToScene gives HOG with no target; ToMovie gives
    // LEAVE unless hand_cursor is 0; of two popups the last one, "b", is reported.
    const QaCursorCase cases[] = {
        {"<g/>", QST_CURSOR_NONE, "", "", false},
        {"<g><ToScene scene_name='s2'/><AddPopupField field_name='box'/></g>", QST_CURSOR_LEAVE, "", "scene_s2", false},
        {"<g><AddPopupField field_name='box'/><ToScene scene_name='s2'/></g>", QST_CURSOR_LEAVE, "box", "scene_s2",
         false},
        {"<g><SetState new_state='x'/><AddPopupField field_name='box'/></g>", QST_CURSOR_CLOSEUP, "box", "", false},
        {"<g><AddParticles particles_name='p'/></g>", QST_CURSOR_NONE, "", "", false},
        {"<g><Sound sound_name='s'/></g>", QST_CURSOR_USE, "", "", false},
        {"<g><ToHOG item1='a' scene_name='h' hog_item='k'/><ToScene scene_name='s2'/></g>", QST_CURSOR_HOG, "", "",
         false},
        {"<g><ToMovie movie_name='m' next_scene='s' hand_cursor='0'><OnDone/></ToMovie></g>", QST_CURSOR_USE, "",
         "movie_m", false},
        {"<g><ToMovie movie_name='m' next_scene='s'><OnDone/></ToMovie></g>", QST_CURSOR_LEAVE, "", "movie_m", false},
        {"<g><Wait time='1'><AddPopupField field_name='f'/></Wait></g>", QST_CURSOR_CLOSEUP, "f", "", false},
        {"<g><Wait time='1'/></g>", QST_CURSOR_NONE, "", "", false},
        {"<g><CheckState item1='door' state1='open'><ToScene scene_name='s3'/></CheckState></g>", QST_CURSOR_LEAVE,
         "", "scene_s3", true},
        {"<g><CheckState item1='door' state1='shut'><ToScene scene_name='s3'/></CheckState></g>", QST_CURSOR_NONE,
         "", "", true},
        {"<g><AddPopupField field_name='a'/><AddPopupField field_name='b'/></g>", QST_CURSOR_CLOSEUP, "b", "", false},
        {"<g><UseAction name='G_00'/><RemovePopupField/></g>", QST_CURSOR_USE, "", "", false},
    };
    for (const QaCursorCase& c : cases) {
        ScriptBook book;
        // With door set to "open", the CheckState row asking for "open" is met and gives LEAVE,
        // while the row asking for "shut" gives NONE; both report conditional.
        book.actor.items["door"] = "open";
        ASSERT_TRUE(book.Load(c.xml, "G")) << c.xml;
        std::string popup;
        std::string target;
        bool conditional = false;
        // popup, target and conditional start empty or false for each row, so any value seen was
        // written by GetCursorType.
        EXPECT_EQ(book.Find("G")->GetCursorType(&book.actor, popup, &conditional, &target), c.cursor) << c.xml;
        EXPECT_EQ(popup, c.popup) << c.xml;
        EXPECT_EQ(target, c.target) << c.xml;
        EXPECT_EQ(conditional, c.conditional) << c.xml;
    }
}

// One load error row: the script and the single error text it must produce.
struct QaErrorCase {
    const char* xml;
    const char* error;
};

TEST(QstActionData, LoadErrorsAreReportedWithTheirTexts)
{
    // Texts name the description only for some checks; an unnamed child is named by the group
    // counter, so the first child of G appears as G_00.
    const QaErrorCase cases[] = {
        {"<g><UseAction/></g>", "Attribute \"name\" not found"},
        {"<g><SetState item='' new_state='a'/></g>", "Attribute \"item\" can't be void string (name=\"G_00\")"},
        {"<g><SetState/></g>", "Attribute \"new_state\" not found"},
        {"<g><ToPool item='' new_state='a'/></g>", "Attribute \"item\" can't be void string (name=\"G_00\")"},
        {"<g><RemoveFromPool name='r' item=''/></g>", "Attribute \"item\" can't be void string (name=\"r\")"},
        {"<g><CheckState name='c' item1='door'/></g>",
         "Attribute \"state1\" can't be void string when \"item1\" found (name=\"c\")"},
        {"<g><CheckState name='c' state1='open'/></g>",
         "Attribute \"item1\" can't be void string when \"state1\" found (name=\"c\")"},
        {"<g><CheckState name='c'/></g>", "No one condition found (name=\"c\")"},
        {"<g><ToHOG name='h' scene_name='s' hog_item='k'/></g>", "No one item found (name=\"h\")"},
        {"<g><ToHOG item1='a' hog_item='k'/></g>", "Attribute \"scene_name\" not found"},
        {"<g><ToHOG item1='a' scene_name='s'/></g>", "Attribute \"hog_item\" not found"},
        {"<g><Wait/></g>", "Attribute \"time\" not found"},
        {"<g><ToMovie movie_name='m' next_scene='s'/></g>", "Tag OnDone not found"},
        {"<g><ToMovie next_scene='s'><OnDone/></ToMovie></g>", "Attribute \"movie_name\" not found"},
        {"<g><ToScene/></g>", "Attribute \"scene_name\" not found"},
        {"<g><AddPopupField/></g>", "Attribute \"field_name\" not found"},
        {"<g><DisablePopupClose/></g>", "Attribute \"field_name\" not found"},
        {"<g><ShowVisibleGroup/></g>", "Attribute \"group_name\" not found"},
        {"<g><AddParticles/></g>", "Attribute \"particles_name\" not found"},
        {"<g><Sound/></g>", "Attribute \"sound_name\" not found"},
        {"<g><MsgBubble/></g>", "Attribute \"text\" not found"},
        {"<g><MsgBook/></g>", "Attribute \"record\" not found"},
    };
    for (const QaErrorCase& c : cases) {
        ScriptBook book;
        // Each row must fail the load and report exactly one error, not one per bad attribute.
        EXPECT_FALSE(book.Load(c.xml, "G")) << c.xml;
        ASSERT_EQ(book.errors.size(), 1u) << c.xml;
        EXPECT_EQ(book.errors[0], c.error) << c.xml;
    }
}

TEST(QstActionsGroupData, AFailedChildEndsTheGroupButKeepsWhatCameBefore)
{
    ScriptBook book;
    // The second Sound lacks sound_name, so it fails; the first is kept and the third is never
    // read.
    EXPECT_FALSE(book.Load("<g><Sound sound_name='a'/><Sound/><Sound sound_name='c'/></g>", "G"));
    auto* group = dynamic_cast<QstActionsGroupData*>(book.Find("G"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 1u);
    // Only the kept child took a name; the failed one and the unread one left none behind.
    EXPECT_EQ(book.Names(), (std::vector<std::string>{"G", "G_00"}));
}

TEST(QstActionData, AttributesReadWithTheirDefaultsAndForms)
{
    ScriptBook book;
    // Trace of the forms: fly_from_pos "12.5,-3" gives x 12.5 and y -3; no_fly "1" is true but
    // "true" is false; is_immediately "01" is false; state3 without item3 adds no condition; time
    // "abc" reads as 0.
    ASSERT_TRUE(book.Load("<g><ToPool name='p' new_state='inv' fly_from_pos='12.5,-3' no_fly='1' dst_item='s:b'/>"
                          "<ToPool name='q' item='x' new_state='inv' no_fly='true'/>"
                          "<AddParticles name='a' particles_name='spark' pos='100,200'/>"
                          "<AddParticles name='b' particles_name='spark'/>"
                          "<SetState name='s' new_state='on' is_immediately='01' is_update_pool='1'/>"
                          "<CheckState name='c' item1='door' state1='open' state3='x'/>"
                          "<Wait name='w' time='abc'/></g>",
                          "G"));
    auto* p = static_cast<QstActionDataToPool*>(book.Find("p"));
    // ToPool loads without an item, leaving it empty, unlike SetState, which refuses an empty one.
    EXPECT_TRUE(p->item.empty());
    EXPECT_TRUE(p->hasFlyFromPos);
    EXPECT_FLOAT_EQ(p->flyFromPos.x, 12.5f);
    EXPECT_FLOAT_EQ(p->flyFromPos.y, -3.0f);
    EXPECT_TRUE(p->noFly);
    EXPECT_EQ(p->dstItem, "s:b");
    auto* q = static_cast<QstActionDataToPool*>(book.Find("q"));
    EXPECT_EQ(q->item, "x");
    EXPECT_FALSE(q->hasFlyFromPos);
    EXPECT_FALSE(q->noFly);
    auto* a = static_cast<QstActionDataAddParticles*>(book.Find("a"));
    EXPECT_TRUE(a->hasPos);
    EXPECT_EQ(a->pos, Point(100, 200));
    // Without pos the flag stays false, so the position is not used.
    EXPECT_FALSE(static_cast<QstActionDataAddParticles*>(book.Find("b"))->hasPos);
    auto* s = static_cast<QstActionDataSetState*>(book.Find("s"));
    EXPECT_FALSE(s->isImmediately);
    EXPECT_TRUE(s->isUpdatePool);
    // Only the item1/state1 pair makes a condition.
    EXPECT_EQ(static_cast<QstActionDataCheckState*>(book.Find("c"))->conditions.size(), 1u);
    EXPECT_EQ(static_cast<QstActionDataWait*>(book.Find("w"))->time, 0.0f);
}

TEST(QstActionData, NestedGroupsAreVisitedAndCollectScenes)
{
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><Wait name='w' time='1'><ToScene scene_name='a'/></Wait>"
                          "<ToHOG name='h' item1='i' scene_name='lvl' hog_item='k'><ToScene scene_name='b'/></ToHOG>"
                          "<ToMovie name='m' movie_name='mv' next_scene='c'><OnDone><Sound sound_name='x'/></OnDone>"
                          "</ToMovie><Action><ToScene scene_name='d'/></Action></g>",
                          "G"));
    // Nested groups are named from their owner with a suffix (_WaitEnd, _WinHOG, _OnDone) and
    // their children from that name with the counter; the unnamed inner Action is G_00 and its
    // child G_00_00.
    for (const char* name : {"w", "w_WaitEnd", "w_WaitEnd_00", "h", "h_WinHOG", "h_WinHOG_00", "m", "m_OnDone",
                             "m_OnDone_00", "G_00", "G_00_00"})
        EXPECT_TRUE(book.Find(name)) << name;
    // Scenes a, b and next_scene c sit only inside Wait, ToHOG and ToMovie, so they must not
    // appear.
    std::set<std::string> scenes;
    book.Find("G")->CollectTargetScenes(scenes);
    // Only groups pass the set on; the nested groups of actions are not walked.
    EXPECT_EQ(scenes, (std::set<std::string>{"d"}));
}

TEST(QstActionData, HandingOverGivesEachDescriptionOnceRootFirstAndTheParentsKeepUsingThem)
{
    // The UseAction at the end names w: it refers to an existing description and adds none of its
    // own.
    const char* xml = "<g><Wait name='w' time='1'><Sound sound_name='a'/></Wait><Action name='in'>"
                      "<ToHOG name='h' item1='i' scene_name='lvl' hog_item='k'><Sound sound_name='b'/></ToHOG>"
                      "</Action><UseAction name='w'/></g>";
    // Handing over takes the tree, so each pass parses a fresh one; the default error handler is
    // used because this script is valid.
    const auto load = [xml] {
        TiXmlDocument document;
        document.Parse(xml);
        QstXmlElement cursor(document.RootElement(), QstXmlErrorHandler{});
        return QstActionsGroupData::Create(&cursor, "G");
    };
    std::vector<std::string> walked;
    // The visitor's order on one tree is the order the hand-over must repeat.
    load()->ForEachData(ActionDataVisitor{[&walked](QstActionData* data) { walked.push_back(data->GetName()); }});

    std::unique_ptr<QstActionsGroupData> tree = load();
    // The raw pointer stays usable after the move because the callback keeps the root under "G".
    QstActionsGroupData* root = tree.get();
    std::vector<std::string> taken;
    std::map<std::string, std::unique_ptr<QstActionData>> kept;
    // The callback takes ownership of every description, one at a time.
    HandOverActionTree(std::move(tree), [&](std::unique_ptr<QstActionData> data) {
        taken.push_back(data->GetName());
        kept.emplace(data->GetName(), std::move(data));
    });
    EXPECT_EQ(taken, walked);
    // Root first, then depth first: each description is followed by its nested groups and their
    // children before the next sibling; the UseAction reference adds no entry.
    EXPECT_EQ(taken, (std::vector<std::string>{"G", "w", "w_WaitEnd", "w_WaitEnd_00", "in", "h", "h_WinHOG",
                                               "h_WinHOG_00"}));
    // The kept descriptions are the ones the tree points at.
    ASSERT_EQ(root->children.size(), 3u);
    // The parents still point at the very objects the callback now owns, so handing over moves
    // ownership without copying or re-pointing.
    EXPECT_EQ(root->children[0].data, kept.at("w").get());
    EXPECT_EQ(root->children[1].data, kept.at("in").get());
    EXPECT_EQ(root->children[2].data, nullptr); // a reference
    EXPECT_EQ(static_cast<QstActionDataWait*>(kept.at("w").get())->nested, kept.at("w_WaitEnd").get());
    EXPECT_EQ(static_cast<QstActionDataToHOG*>(kept.at("h").get())->winGroup, kept.at("h_WinHOG").get());
}

TEST(QstActionData, HintQueryAsksTheChildren)
{
    ScriptBook book;
    // G holds a Sound, a group with an empty bubble, a group with bubble "key", and a reference to
    // the first group.
    ASSERT_TRUE(book.Load("<g><Sound sound_name='s'/><Action name='inner'><MsgBubble text=''/></Action>"
                          "<Action name='said'><MsgBubble text='key'/></Action><UseAction name='inner'/></g>",
                          "G"));
    // G answers through its children; the Sound alone, G_00, answers false.
    EXPECT_TRUE(book.Find("G")->HasMessage(&book.actor, nullptr, nullptr));
    EXPECT_TRUE(book.Find("inner")->HasMessage(&book.actor, nullptr, nullptr));
    // With this actor the group whose bubble says "key" answers false, unlike the one with the
    // empty text.
    EXPECT_FALSE(book.Find("said")->HasMessage(&book.actor, nullptr, nullptr));
    EXPECT_FALSE(book.Find("G_00")->HasMessage(&book.actor, nullptr, nullptr));
}

} // namespace
} // namespace Quib::Testing

namespace Quib::Testing {
namespace {

TEST(QstActionData, AFailedDescriptionTakesItsNestedOnesWithIt)
{
    // Run under a leak checker: the nested groups of the failed wait, level
    // and group are deleted with them.
    const char* cases[] = {
        "<g><Wait><Sound sound_name='a'/></Wait></g>",
        "<g><ToHOG scene_name='s'><Sound sound_name='a'/></ToHOG></g>",
        ("<g><Action><Action><Sound sound_name='a'/><Wait time='1'><Sound sound_name='b'/></Wait></Action><Sound/>"
         "</Action></g>"),
    };
    // Cases: a Wait without time; a ToHOG without an item or hog_item; a Sound without sound_name
    // that fails the outer Action after an inner Action and its Wait were already read.
    for (const char* xml : cases) {
        ScriptBook book;
        EXPECT_FALSE(book.Load(xml, "G")) << xml;
        // Only the root name is left, so nothing read before the failure stays registered, nested
        // groups included.
        EXPECT_EQ(book.Names(), std::vector<std::string>{"G"}) << xml;
    }
}

} // namespace
} // namespace Quib::Testing

namespace Quib::Testing {
namespace {

TEST(QstActionsGroupData, ScriptsNestedBeyondAnyNeedAreRefused)
{
    std::string deep;
    // 200 nested Action levels around a single MsgBook.
    for (int i = 0; i < 200; ++i)
        deep += "<Action>";
    deep += "<MsgBook record='r'/>";
    for (int i = 0; i < 200; ++i)
        deep += "</Action>";
    ScriptBook book;
    EXPECT_FALSE(book.Load("<g>" + deep + "</g>", "G"));
    ASSERT_EQ(book.errors.size(), 1u);
    // One error, whose text carries "is nested too deep", and nothing below the root registered.
    EXPECT_NE(book.errors[0].find("is nested too deep"), std::string::npos);
    EXPECT_EQ(book.Names(), std::vector<std::string>{"G"});

    ScriptBook fine;
    // Four group levels, counting the Wait's nested group, are accepted, so the depth limit lies
    // between four and 200.
    EXPECT_TRUE(fine.Load("<g><Action><Action><Wait time='0'><Action><MsgBook record='r'/></Action></Wait></Action>"
                          "</Action></g>",
                          "G"));
}

TEST(QstActionNames, ANamedWaitRunsItsOwnNestedGroupOnce)
{
    ScriptBook book;
    // The nested group of W is named W_WaitEnd.
    ASSERT_TRUE(book.Load("<g><Wait name='W' time='0.5'><MsgBook record='r'/></Wait></g>", "G"));
    EXPECT_TRUE(book.Find("W_WaitEnd"));
    ASSERT_TRUE(book.Run("G"));
    // 50 updates of 0.1 s give 5 s, well past the 0.5 s wait, so the MsgBook must have run by then
    // and exactly once.
    for (int i = 0; i < 50; ++i)
        book.Update(0.1f);
    EXPECT_EQ(book.actor.Calls(), "Journal r");
    EXPECT_TRUE(book.running.Empty());
    EXPECT_EQ(book.RefuseCycles(), 0u);
}

TEST(QstActionNames, ANamedToHOGHandsBackItsOwnWonGroup)
{
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToHOG name='H' item1='a' scene_name='lvl' hog_item='k'><MsgBook record='won'/>"
                          "</ToHOG></g>",
                          "G"));
    // The won group is named from the level's own name.
    auto* hog = dynamic_cast<QstActionDataToHOG*>(book.Find("H"));
    ASSERT_TRUE(hog);
    EXPECT_EQ(hog->winGroupName, "H_WinHOG");
    // What the scene runs when the level is won: the group, not the level.
    book.Run(hog->winGroupName);
    // Running the group alone writes the journal, without starting the level.
    EXPECT_EQ(book.actor.Calls(), "Journal won");
}

// One cycle row: the script and the names RefuseCycles must remove.
struct QaCycleCase {
    const char* xml;
    std::vector<std::string> refused;
};

TEST(QstActionCycles, ScriptsThatRunThemselvesAreRefusedAtLoad)
{
    // A cycle through a nested group removes both its owner and the group, as with W and
    // W_WaitEnd; the last row uses A twice without a loop and removes nothing.
    const QaCycleCase cases[] = {
        {"<g><Action name='A'><UseAction name='A'/></Action></g>", {"A"}},
        {"<g><Action name='A'><UseAction name='B'/></Action><Action name='B'><UseAction name='A'/></Action>"
         "<MsgBook name='ok' record='r'/></g>",
         {"A", "B"}},
        {"<g><Wait name='W' time='1'><UseAction name='W'/></Wait></g>", {"W", "W_WaitEnd"}},
        {"<g><ToHOG name='H' item1='a' scene_name='l' hog_item='k'><UseAction name='H'/></ToHOG></g>",
         {"H", "H_WinHOG"}},
        {"<g><ToMovie name='M' movie_name='m' next_scene='s'><OnDone><UseAction name='M'/></OnDone></ToMovie></g>",
         {"M", "M_OnDone"}},
        {"<g><Action name='A'><MsgBook record='r'/></Action><UseAction name='A'/><UseAction name='A'/></g>", {}},
    };
    for (const QaCycleCase& c : cases) {
        ScriptBook book;
        ASSERT_TRUE(book.Load(c.xml, "G")) << c.xml;
        // RefuseCycles returns how many descriptions it removed.
        EXPECT_EQ(book.RefuseCycles(), c.refused.size()) << c.xml;
        for (const std::string& name : c.refused) {
            EXPECT_EQ(book.Find(name), nullptr) << name;
            bool reported = false;
            for (const std::string& error : book.errors)
                reported = reported || error == "Action \"" + name + "\" runs itself again; it is refused";
            EXPECT_TRUE(reported) << name;
        }
        // Whatever is left runs and ends.
        book.Run("G");
        // 30 updates of 0.1 s give 3 s, past the longest wait (1 s), so the list must empty.
        for (int i = 0; i < 30; ++i)
            book.Update(0.1f);
        EXPECT_TRUE(book.running.Empty()) << c.xml;
    }
}

TEST(QstActionCycles, ACycleLeftInTheMapIsCutWhileCreatingAndQueried)
{
    ActionLogCapture log;
    ScriptBook book;
    // RefuseCycles is not called here, so the self-reference stays in the map.
    ASSERT_TRUE(book.Load("<g><Action name='A'><MsgBook record='r'/><UseAction name='A'/></Action></g>", "G"));
    std::string popup;
    // The queries stop at the depth limit instead of following A forever.
    EXPECT_EQ(book.Find("A")->GetCursorType(&book.actor, popup, nullptr, nullptr), QST_CURSOR_USE);
    EXPECT_FALSE(book.Find("A")->HasMessage(&book.actor, nullptr, nullptr));
    QstAction* action = book.Run("A");
    ASSERT_TRUE(action);
    // Running cuts the loop at the depth limit, logs it, and hands back an action that is already
    // done.
    EXPECT_TRUE(log.Contains("is nested too deep"));
    EXPECT_TRUE(action->IsDone());
}

TEST(QstActionCycles, SharedReferencesThatFanOutAreBounded)
{
    // L0 runs L1 eight times, L1 runs L2 eight times, ... : 8^8 leaves.
    std::string xml = "<g>";
    // Levels L0 to L7 each hold eight references to the next one, so L0 reaches 8^8 = 16,777,216
    // leaves without a cycle.
    for (int level = 0; level < 8; ++level) {
        xml += "<Action name='L" + std::to_string(level) + "'>";
        for (int i = 0; i < 8; ++i)
            xml += "<UseAction name='L" + std::to_string(level + 1) + "'/>";
        xml += "</Action>";
    }
    // The leaf group holds a Sound with an empty name and a bubble.
    xml += "<Action name='L8'><Sound sound_name=''/><MsgBubble text='k'/></Action></g>";
    ActionLogCapture log;
    ScriptBook book;
    ASSERT_TRUE(book.Load(xml, "G"));
    EXPECT_EQ(book.RefuseCycles(), 0u);
    std::string popup;
    book.Find("L0")->GetCursorType(&book.actor, popup, nullptr, nullptr);
    book.Find("L0")->HasMessage(&book.actor, nullptr, nullptr);
    QstAction* action = book.Run("L0");
    ASSERT_TRUE(action);
    // The live count stays near kMaxLive, with 64 to spare, instead of growing toward 8^8.
    EXPECT_LE(QstAction::LiveCount(), QstAction::kMaxLive + 64);
    book.running.Clear();
    // Clearing the running list frees every action made, so none is left alive.
    EXPECT_EQ(QstAction::LiveCount(), 0u);
}

} // namespace
} // namespace Quib::Testing
