// Running action scripts: what each kind does, waits, checks on missing
// things, groups, the list of running actions and its bounds, and the
// boards the scripts start through the hooks.
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionWait.h"
#include "src/game/quest/actions/QstActionsGroup.h"
#include "src/game/quest/actions/QstRunningActions.h"
#include "tests/quest/ActionsTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Each case pairs the XML of one action with the text that the book's fake actor gives from
// Calls() after the action starts. An empty calls string means the action records nothing there,
// as with an empty bubble text or an unknown sound or effect name.
struct QaStartCase {
    const char* xml;
    const char* calls;
};

TEST(QstActionKinds, EachKindDoesItsWorkAtStart)
{
    // The expectations show the encoding rules. An action that names no item acts on the owning
    // item and prints "<own>". is_immediately adds "now", and is_update_pool adds a separate
    // UpdatePool call. ToHOG's won group is its name plus "_WinHOG" ("h" gives "h_WinHOG"), and
    // its items are joined with ";" including a trailing one. ToMovie's done group is its name
    // plus "_OnDone".
    const QaStartCase cases[] = {
        {"<SetState new_state='open'/>", "SetState <own> open"},
        {"<SetState item='s2:door' new_state='open' is_immediately='1' is_update_pool='1'/>",
         "SetState s2:door open now | UpdatePool s2:door"},
        {"<AddPopupField field_name='s2:box'/>", "AddPopupField s2:box"},
        {"<ShowVisibleGroup group_name='vg' is_immediately='1'/>", "Show vg now"},
        {"<HideVisibleGroup group_name='vg'/>", "Hide vg"},
        {"<ToPool new_state='inv'/>", "ToPool <own> inv"},
        {"<ToPool item='key' new_state='inv' dst_item='ring' no_fly='1' fly_from_item='box' fly_from_pos='5,6'/>",
         "ToPool key inv dst=ring nofly from=box at=5,6"},
        {"<RemoveFromPool/>", "RemoveFromPool <own>"},
        {"<RemoveFromPool item='key'/>", "RemoveFromPool key"},
        {"<ToScene scene_name='hall'/>", "ToScene hall"},
        {"<ToHOG name='h' item1='a' item2='b' scene_name='lvl' hog_item='k'/>", "ToHOG lvl won=h_WinHOG items=a;b;"},
        {"<RemovePopupField/>", "CloseTop"},
        {"<MsgBubble text=''/>", ""},
        {"<MsgBook record='rec1'/>", "Journal rec1"},
        {"<ToMovie name='m' movie_name='intro' next_scene='hall'><OnDone/></ToMovie>",
         "ToMovie intro next=hall done=m_OnDone"},
        {"<DisablePopupClose field_name='box'/>", "DisablePopupClose box"},
        {"<Sound sound_name='no_such_sound'/>", ""},
        {"<AddParticles particles_name='no_such_effect' pos='1,2'/>", ""},
    };
    // The owner passed to Run. Actions without an item attribute report it as "<own>".
    QstItem own(nullptr, "chest");
    for (const QaStartCase& c : cases) {
        // A new book for each case, so the recorded calls and the running list start empty every
        // time.
        ScriptBook book;
        ASSERT_TRUE(book.Load(std::string("<g>") + c.xml + "</g>", "G")) << c.xml;
        QstAction* group = book.Run("G", &own);
        ASSERT_TRUE(group) << c.xml;
        EXPECT_TRUE(group->IsDone()) << c.xml;
        EXPECT_EQ(book.actor.Calls(), c.calls) << c.xml;
        // Done at start, deleted on the next frame.
        EXPECT_EQ(book.running.Size(), 1u);
        // Removal happens in the update after the action finished, not when it finishes.
        book.Update(0.01f);
        EXPECT_TRUE(book.running.Empty()) << c.xml;
    }
}

TEST(QstActionWait, NestedGroupStartsOnTheFirstUpdateAtOrAfterTheTime)
{
    ScriptBook book;
    // Wait counts the update time it receives and starts its nested group on the update whose
    // running total reaches 1.5.
    ASSERT_TRUE(book.Load("<g><Wait time='1.5'><ToScene scene_name='hall'/></Wait></g>", "G"));
    QstAction* group = book.Run("G");
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->IsDone());
    // Two steps of 0.5 reach only 1.0, so the nested ToScene has not started yet.
    for (int i = 0; i < 2; ++i)
        book.Update(0.5f);
    EXPECT_EQ(book.actor.Calls(), "");
    // The third step reaches 1.5. ToScene starts in this update, and the group reports done in the
    // same update.
    book.Update(0.5f);
    EXPECT_EQ(book.actor.Calls(), "ToScene hall");
    EXPECT_TRUE(group->IsDone());
    // One more update removes the finished group, and the single recorded call shows ToScene ran
    // only once.
    book.Update(0.5f);
    EXPECT_TRUE(book.running.Empty());
    EXPECT_EQ(book.actor.calls.size(), 1u);
}

// With time 0 the nested group still waits for the first Update, even one of 0 seconds. The
// unknown sound records nothing, so only the journal call shows.
TEST(QstActionWait, ZeroTimeStillWaitsForAFrame)
{
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><Wait time='0'><Sound sound_name='x'/><MsgBook record='r'/></Wait></g>", "G"));
    QstAction* group = book.Run("G");
    EXPECT_EQ(book.actor.Calls(), "");
    EXPECT_FALSE(group->IsDone());
    book.Update(0.0f);
    EXPECT_EQ(book.actor.Calls(), "Journal r");
    EXPECT_TRUE(group->IsDone());
}

TEST(QstActionWait, SideBySideWaitsAndNestedWaitsAddUp)
{
    ScriptBook book;
    // The first two waits start together and fire near 1 s and 2 s. The nested pair starts its
    // inner 2 s only once the outer 1 s ends, so it fires near 3 s.
    ASSERT_TRUE(book.Load("<g><Wait time='1'><MsgBook record='one'/></Wait><Wait time='2'><MsgBook record='two'/>"
                          "</Wait><Wait time='1'><Wait time='2'><MsgBook record='three'/></Wait></Wait></g>",
                          "G"));
    QstAction* group = book.Run("G");
    std::vector<std::string> seen;
    // The loop stops as soon as the group is done, with a limit of 40 frames so a stuck wait
    // cannot loop forever.
    for (int frame = 1; frame <= 40 && !group->IsDone(); ++frame) {
        // Tags each new call with the frame that produced it, so the timings can be checked.
        const size_t before = book.actor.calls.size();
        book.Update(0.1f);
        for (size_t i = before; i < book.actor.calls.size(); ++i)
            seen.push_back(book.actor.calls[i] + "@" + std::to_string(frame));
    }
    // Float steps of 0.1 reach 1.0 on the tenth or eleventh frame.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0] == "Journal one@10" || seen[0] == "Journal one@11") << seen[0];
    EXPECT_TRUE(seen[1] == "Journal two@20" || seen[1] == "Journal two@21") << seen[1];
    // The nested wait adds up the rounding of two separate timers, so it may land up to two frames
    // late.
    EXPECT_TRUE(seen[2] == "Journal three@30" || seen[2] == "Journal three@31" || seen[2] == "Journal three@32")
        << seen[2];
    EXPECT_TRUE(group->IsDone());
}

TEST(QstActionCheckState, HeldCheckRunsItsChildrenUnmetCheckRunsNothingAndFinishes)
{
    ScriptBook book;
    // The fake actor answers state checks from its items map.
    book.actor.items["door"] = "closed";
    ASSERT_TRUE(book.Load("<g><CheckState item1='door' state1='open'><MsgBook record='in'/>"
                          "<Wait time='0'><MsgBook record='later'/></Wait></CheckState></g>",
                          "G"));
    // The check fails when the group starts, so the group is done at once and none of its children
    // start, not even the Wait.
    QstAction* unmet = book.Run("G");
    EXPECT_TRUE(unmet->IsDone());
    for (int i = 0; i < 5; ++i)
        book.Update(1.0f);
    EXPECT_EQ(book.actor.Calls(), "");
    EXPECT_TRUE(book.running.Empty());

    // The same script after the door opens: "in" runs at start, and the zero-time Wait keeps the
    // group running until the next update.
    book.actor.items["door"] = "open";
    QstAction* met = book.Run("G");
    EXPECT_EQ(book.actor.Calls(), "Journal in");
    EXPECT_FALSE(met->IsDone());
    book.Update(0.1f);
    EXPECT_EQ(book.actor.Calls(), "Journal in | Journal later");
    EXPECT_TRUE(met->IsDone());
}

TEST(QstActionCheckState, EveryConditionMustHold)
{
    ScriptBook book;
    book.actor.items = {{"a", "1"}, {"b", "2"}};
    ASSERT_TRUE(book.Load("<g><CheckState name='c' item1='a' state1='1' item2='b' state2='2'>"
                          "<MsgBook record='r'/></CheckState></g>",
                          "G"));
    // Both conditions hold here, so the journal call happens. After b changes, the second run adds
    // no call.
    book.Run("c");
    EXPECT_EQ(book.actor.Calls(), "Journal r");
    book.actor.items["b"] = "3";
    book.Run("c");
    EXPECT_EQ(book.actor.calls.size(), 1u);
}

TEST(QstActionsGroup, UnknownReferenceIsLeftOutAndTheRestRuns)
{
    ScriptBook book;
    // The children get generated names G_00, G_01 and so on. The expected calls show G_00 is the
    // MsgBook, so UseAction elements take no generated name.
    ASSERT_TRUE(book.Load("<g><UseAction name='nowhere'/><MsgBook record='r'/><UseAction name='G_00'/></g>", "G"));
    // Calls the book's factory directly, bypassing Run. The group stays out of the running list
    // and `made` owns it.
    std::unique_ptr<QstAction> made = book.create(nullptr, "G");
    auto* group = dynamic_cast<QstActionsGroup*>(made.get());
    ASSERT_TRUE(group);
    // The reference to "nowhere" is dropped when the group is built. unknownNames records it, and
    // the MsgBook and the G_00 reference remain.
    EXPECT_EQ(group->GetChildCount(), 2u);
    EXPECT_EQ(book.unknownNames, std::vector<std::string>{"nowhere"});
    group->Start();
    EXPECT_EQ(book.actor.Calls(), "Journal r | Journal r");
    EXPECT_TRUE(group->IsDone());
}

TEST(QstActionsGroup, AnEmptyGroupIsDoneAtStart)
{
    ScriptBook book;
    // An element with no children builds a group that is done as soon as it starts.
    ASSERT_TRUE(book.Load("<OnClick/>", "G"));
    QstAction* group = book.Run("G");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->IsDone());
}

TEST(QstActionsGroup, ATakenNameRunsTheDescriptionRegisteredFirst)
{
    ScriptBook book;
    // Load reports the duplicate name and keeps the description registered first. Both children of
    // G then run "first".
    EXPECT_FALSE(book.Load("<g><MsgBook name='x' record='first'/><MsgBook name='x' record='second'/></g>", "G"));
    EXPECT_EQ(book.errors, std::vector<std::string>{"Action \"x\" already exists"});
    book.Run("G");
    EXPECT_EQ(book.actor.Calls(), "Journal first | Journal first");
}

TEST(QstActionsGroup, ADestroyedRunningWaitDeletesItsNestedGroup)
{
    ScriptBook book;
    // The outer zero-time Wait starts the inner 100 s Wait on the first update, so the group stays
    // in the running list.
    ASSERT_TRUE(book.Load("<g><Wait time='0'><Wait time='100'><MsgBook record='never'/></Wait></Wait></g>", "G"));
    book.Run("G");
    book.Update(0.1f);
    book.Update(0.1f);
    EXPECT_EQ(book.running.Size(), 1u);
    // Deleting the running group must also delete the Wait's nested group, which has not started
    // yet.
    book.running.Clear(); // the sanitizer build checks that nothing leaks
    EXPECT_TRUE(book.running.Empty());
    EXPECT_EQ(book.actor.Calls(), "");
}

TEST(QstActionCheckState, AMissingItemFailsTheCheckAndIsLoggedOnce)
{
    ActionLogCapture log;
    ScriptBook book;
    book.actor.items["door"] = "open";
    ASSERT_TRUE(book.Load("<g><CheckState name='c' item1='door' state1='open' item2='ghost' state2='x'>"
                          "<ToScene scene_name='s'/></CheckState></g>",
                          "G"));
    std::string popup;
    bool conditional = false;
    // The hit test also reports the check as conditional. The log count below is still one across
    // this hit test and the run.
    EXPECT_EQ(book.Find("G")->GetCursorType(&book.actor, popup, &conditional, nullptr), QST_CURSOR_NONE);
    EXPECT_TRUE(conditional);
    book.Run("G");
    EXPECT_EQ(book.actor.Calls(), "");
    EXPECT_EQ(log.Count("QstActionDataCheckState name=\"c\" can't get state for item \"ghost\""), 1);
}

TEST(QstActionCheckState, RepeatedUnmetChecksDoNotPileUp)
{
    ScriptBook book;
    book.actor.items["door"] = "closed";
    ASSERT_TRUE(book.Load("<g><CheckState item1='door' state1='open'><Wait time='1'><MsgBook record='r'/></Wait>"
                          "</CheckState></g>",
                          "G"));
    // Each click adds a group that fails its check. The next update removes that group, so the
    // list never holds more than one.
    for (int click = 0; click < 100; ++click) {
        book.Run("G");
        book.Update(0.02f);
        EXPECT_LE(book.running.Size(), 1u);
    }
    EXPECT_EQ(book.actor.Calls(), "");
}

// An action that starts another top action from inside the running list's
// walk (a level won at once, a flying item's follow-up).
class QaSpawningAction : public QstAction {
public:
    // A test action that adds to the same running list while that list is being walked. It bumps a
    // shared counter on each Update. On its first Update it adds one started child that does not
    // spawn again.
    QaSpawningAction(QstRunningActions* list, int* updates) : QstAction(nullptr, nullptr), list(list), updates(updates) {}
    void Start() override {}
    void Update(float) override
    {
        ++*updates;
        if (spawn) {
            spawn = false;
            auto child = std::make_unique<QaSpawningAction>(list, updates);
            child->spawn = false;
            child->Start();
            list->Add(std::move(child));
        }
        // With the default finishOnUpdate of false, the action never finishes and stays in the
        // list.
        done = finishOnUpdate;
    }
    QstRunningActions* list;
    int* updates;
    bool spawn = true;
    bool finishOnUpdate = false;
};

TEST(QstRunningActions, ActionsAddedDuringTheWalkJoinAfterIt)
{
    QstRunningActions list;
    int updates = 0;
    for (int i = 0; i < 20; ++i)
        list.Add(std::make_unique<QaSpawningAction>(&list, &updates));
    // The first walk updates only the 20 actions already in the list. The 20 children they add
    // join after the walk, making 40.
    list.Update(0.1f);
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(list.Size(), 40u);
    // The second walk updates all 40 actions: 20 + 40 = 60.
    list.Update(0.1f);
    EXPECT_EQ(updates, 60);
}

TEST(QstRunningActions, TheListIsBoundedAndClearWaitsForTheWalk)
{
    ActionLogCapture log;
    QstRunningActions list;
    int updates = 0;
    size_t added = 0;
    for (size_t i = 0; i < QstRunningActions::kMaxActions + 10; ++i) {
        auto action = std::make_unique<QaSpawningAction>(&list, &updates);
        action->spawn = false;
        // Add's result is summed here as the count of accepted actions. Once the list holds
        // kMaxActions, the remaining ten are refused and logged.
        added += list.Add(std::move(action));
    }
    EXPECT_EQ(added, QstRunningActions::kMaxActions);
    EXPECT_EQ(list.Size(), QstRunningActions::kMaxActions);
    EXPECT_TRUE(log.Contains("Too many running actions"));

    // An action that clears the list it runs in.
    class Clearing : public QstAction {
    public:
        explicit Clearing(QstRunningActions* l) : QstAction(nullptr, nullptr), list(l) {}
        void Start() override {}
        // Calls Clear on the list while that list is walking it.
        void Update(float) override { list->Clear(); }
        QstRunningActions* list;
    };
    list.Clear();
    list.Add(std::make_unique<Clearing>(&list));
    auto after = std::make_unique<QaSpawningAction>(&list, &updates);
    after->spawn = false;
    list.Add(std::move(after));
    updates = 0;
    // The expectations show that the action queued after the clearing one is never updated, and
    // that the list is empty once the walk returns.
    list.Update(0.1f);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(updates, 0);
}

// The boards a script starts, as the screens will provide them.
class QaFakeBoards : public QstBoardHooks {
public:
    // Registers itself as the board hooks for its lifetime and unregisters in the destructor. Each
    // call is flattened into one comma-separated line.
    QaFakeBoards() { QstBoardHooks::Set(this); }
    ~QaFakeBoards() override { QstBoardHooks::Set(nullptr); }
    void StartHOG(const std::string& level, const SBackFromHOGData& data) override
    {
        std::string line = "hog " + level + " " + data.sceneName + "," + data.wonActions + "," + data.itemRef + "," +
                           (data.noToPool ? "1" : "0") + "," + data.hogItem;
        for (const std::string& item : data.foundItems)
            line += "," + item;
        calls.push_back(line);
    }
    void StartMovie(const std::string& movie, const SMovieReturnData& data) override
    {
        calls.push_back("movie " + movie + " " + data.nextScene + "," + data.onDoneGroup + "," + data.sceneName + "," +
                        data.itemRef);
    }
    void GoToScene(const std::string& scene) override { calls.push_back("scene " + scene); }
    std::vector<std::string> calls;
};

TEST(QstBoardHooks, BoardActionsGoThroughTheHooks)
{
    QaFakeBoards boards;
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToHOG name='H' item1='a' item2='b' scene_name='lvl' hog_item='k' no_to_pool='1'/>"
                          "<ToMovie name='M' movie_name='intro' next_scene='hall'><OnDone/></ToMovie>"
                          "<ToScene scene_name='hall'/></g>",
                          "G"));
    QstActor actor(nullptr); // no scene: the records name none
    // Builds each description's action with the real actor, so board calls reach the hooks instead
    // of the book's fake actor.
    auto create = [&](const char* name) { return book.Find(name)->CreateAction(&actor, nullptr, book.create); };
    create("H")->Start();
    create("M")->Start();
    // The unnamed ToScene is the first generated child, because the named H and M take no
    // generated name.
    create("G_00")->Start();
    ASSERT_EQ(boards.calls.size(), 3u);
    // The actor has no scene, so the scene name and item reference are empty. "1" comes from
    // no_to_pool, "k" from hog_item, and a,b from item1 and item2.
    EXPECT_EQ(boards.calls[0], "hog lvl ,H_WinHOG,,1,k,a,b");
    // The next scene, then the done group taken from the action's name "M", then an empty scene
    // name and an empty item reference.
    EXPECT_EQ(boards.calls[1], "movie intro hall,M_OnDone,,");
    EXPECT_EQ(boards.calls[2], "scene hall");
}

TEST(QstBoardHooks, WithoutHooksBoardActionsOnlyLog)
{
    ActionLogCapture log;
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToMovie movie_name='intro' next_scene='hall'><OnDone/></ToMovie>"
                          "<ToScene scene_name='hall'/></g>",
                          "G"));
    QstActor actor(nullptr);
    // No hooks are registered in this test, so starting a board action only logs.
    std::unique_ptr<QstAction> group(book.Find("G")->CreateAction(&actor, nullptr, book.create));
    // Children are made through the book with its fake actor; run the real one directly.
    book.Find("G_00")->CreateAction(&actor, nullptr, book.create)->Start();
    book.Find("G_01")->CreateAction(&actor, nullptr, book.create)->Start();
    EXPECT_TRUE(log.Contains("no board for the movie \"intro\""));
    EXPECT_TRUE(log.Contains("no board for the scene \"hall\""));
}

} // namespace
} // namespace Quib::Testing
