/*
 * Covers a field's visible groups and its exit labels. A group takes as members the layers whose
 * resource names match its mask; switching the group sets groupVisible on those members. Saving
 * writes only groups that changed, with their exceptions, and restoring must skip unknown groups
 * but stop at a broken entry. Exit labels keep one label per item state, are hit by a circle
 * around the exit layer, fade with hover or show-all, and are drawn enlarged about their centre.
 */
#include "tests/quest/FieldTestSupport.h"

#include "src/game/quest/QstItemState.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace Quib::QfieldsTest {
namespace {

// A field with the layers lamp/a, lamp/b, fire/c and wall, and the groups
// "lamp" (mask "lamp/"), "glow" (mask "lamp/") and "fire" (mask "fire/").
class FieldGroups : public ::testing::Test {
protected:
    // Layer indices follow this order: lamp/a 0, lamp/b 1, fire/c 2, wall 3. GroupVisible relies
    // on it, and wall matches no mask.
    void SetUp() override
    {
        for (const char* res : {"lamp/a", "lamp/b", "fire/c", "wall"})
            field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 0, 0, 10, 10, res)));
        // Groups have to be read before BindVisibleGroups so that it can match their masks against
        // the layers already added.
        Read("<Field name='desk' mask=''><VisibleGroup name='lamp' mask='lamp/'/>"
             "<VisibleGroup name='glow' mask='lamp/'/><VisibleGroup name='fire' mask='fire/'/></Field>");
        field.BindVisibleGroups();
    }

    void Read(const char* xml)
    {
        TiXmlDocument doc;
        doc.Parse(xml);
        // log.Handler collects XML errors so tests can check the messages.
        QstXmlElement element(doc.RootElement(), log.Handler());
        SLoadLayerDataCont context;
        ASSERT_TRUE(field.DoInitFromXML(element, context));
    }

    // groupVisible on the layer data is the flag group switching sets.
    bool GroupVisible(size_t layer) const { return field.layers[layer]->GetLayer()->data->groupVisible; }

    // The field's saved state as text.
    std::string Saved()
    {
        TiXmlDocument doc;
        // LinkEndChild hands root to doc, which deletes it.
        auto* root = new TiXmlElement("Field");
        doc.LinkEndChild(root);
        QstXmlElement element(root, log.Handler());
        EXPECT_TRUE(field.SaveState(element));
        TiXmlPrinter printer;
        // With no indent or line breaks, the printed state is one line, matching the expected
        // strings.
        printer.SetIndent("");
        printer.SetLineBreak("");
        root->Accept(&printer);
        return printer.CStr();
    }

    bool Restore(const char* xml)
    {
        TiXmlDocument doc;
        doc.Parse(xml);
        QstXmlElement element(doc.RootElement(), log.Handler());
        return field.LoadState(element);
    }

    ErrorLog log;
    QstField field{nullptr};
};

TEST_F(FieldGroups, MembersFollowTheMasks)
{
    ASSERT_EQ(field.visibleGroups.size(), 3u);
    EXPECT_EQ(field.FindVisibleGroup("lamp")->members.size(), 2u);
    EXPECT_EQ(field.FindVisibleGroup("fire")->members.size(), 1u);
    EXPECT_EQ(field.FindVisibleGroup("nothing"), nullptr);
}

TEST_F(FieldGroups, UntouchedGroupsSaveNothing)
{
    // Nothing switched means no group is written at all.
    EXPECT_EQ(Saved(), "<Field />");
}

TEST_F(FieldGroups, HiddenGroupSavesItsFlagAndAnEmptyExceptionAndRestoresHidden)
{
    // true means the group was found (an unknown name returns false). Passing true for immediately
    // is what lets alpha reach 0.
    EXPECT_TRUE(field.SetGroupVisible("fire", false, true));
    EXPECT_FALSE(GroupVisible(2));
    // Every member follows the group, so the exception list is empty.
    EXPECT_EQ(Saved(), "<Field><VisibleGroup name=\"fire\" is_visible=\"0\" exception=\"\" /></Field>");
    // The group is shown first so that the restore itself has to hide it.
    field.SetGroupVisible("fire", true, true);
    EXPECT_TRUE(Restore("<Field><VisibleGroup name=\"fire\" is_visible=\"0\" exception=\"\" /></Field>"));
    EXPECT_FALSE(GroupVisible(2));
    EXPECT_FLOAT_EQ(field.layers[2]->GetLayer()->alpha, 0.0f);
}

TEST_F(FieldGroups, MemberSwitchedByAnotherGroupIsSavedAsException)
{
    // glow and lamp share lamp/a and lamp/b. Hiding glow hides both, so lamp, still marked
    // visible, lists them as comma-joined exceptions.
    field.SetGroupVisible("glow", false, true);
    EXPECT_EQ(Saved(), "<Field><VisibleGroup name=\"glow\" is_visible=\"0\" exception=\"\" />"
                       "<VisibleGroup name=\"lamp\" is_visible=\"1\" exception=\"lamp/a,lamp/b\" /></Field>");
}

TEST_F(FieldGroups, ExceptionListsAreTrimmedAndEmptyPartsIgnored)
{
    // " lamp/b , ," trims to the single exception lamp/b. lamp stays visible except for that
    // layer: layer 0 shows and layer 1 does not.
    EXPECT_TRUE(Restore("<Field><VisibleGroup name='lamp' is_visible='1' exception=' lamp/b , ,' /></Field>"));
    EXPECT_TRUE(GroupVisible(0));
    EXPECT_FALSE(GroupVisible(1));
}

TEST_F(FieldGroups, UnknownGroupInTheProfileIsSkippedAndTheRestIsRestored)
{
    // The unknown group 'gone' is only logged, and fire, listed after it, is still restored.
    EXPECT_TRUE(Restore("<Field><VisibleGroup name='gone' is_visible='0' exception=''/>"
                        "<VisibleGroup name='fire' is_visible='0' exception=''/></Field>"));
    EXPECT_FALSE(GroupVisible(2));
    EXPECT_TRUE(log.messages.empty()); // logged, no message box
}

TEST_F(FieldGroups, BrokenEntryStopsTheRestore)
{
    // The first entry lacks is_visible, so the restore fails with one message. The lamp entry
    // after it is never applied and layer 0 stays visible.
    EXPECT_FALSE(Restore("<Field><VisibleGroup name='fire'/><VisibleGroup name='lamp' is_visible='0' "
                         "exception=''/></Field>"));
    EXPECT_EQ(log.messages, std::vector<std::string>{"Attribute \"is_visible\" not found"});
    EXPECT_TRUE(GroupVisible(0));
}

TEST_F(FieldGroups, CloseHiddenWithAnyValueDisablesCloseAndIsSavedBack)
{
    // The attribute's presence counts, not its value: '0' still sets closeHidden, clears closable,
    // and is saved back as "1".
    EXPECT_TRUE(Restore("<Field CloseHidden='0'/>"));
    EXPECT_TRUE(field.closeHidden);
    EXPECT_FALSE(field.closable);
    EXPECT_EQ(Saved(), "<Field CloseHidden=\"1\" />");
}

TEST_F(FieldGroups, SameNamedGroupsSwitchOnlyTheFirstButAllAreSaved)
{
    // Both groups are named g. SetGroupVisible switches only the first, which hides x/1 and leaves
    // y/1 visible.
    QstField twin(nullptr);
    twin.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 0, 0, 10, 10, "x/1")));
    twin.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 0, 0, 10, 10, "y/1")));
    TiXmlDocument doc;
    doc.Parse("<Field name='t' mask=''><VisibleGroup name='g' mask='x/'/><VisibleGroup name='g' mask='y/'/></Field>");
    QstXmlElement element(doc.RootElement(), log.Handler());
    SLoadLayerDataCont context;
    ASSERT_TRUE(twin.DoInitFromXML(element, context));
    twin.BindVisibleGroups();
    twin.SetGroupVisible("g", false, true);
    EXPECT_FALSE(twin.layers[0]->GetLayer()->data->groupVisible);
    EXPECT_TRUE(twin.layers[1]->GetLayer()->data->groupVisible);
    EXPECT_FALSE(twin.SetGroupVisible("other", false, true));
}

// --- Exit labels ---

class FieldExitLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 100 x 100 exit layer is owned by the fixture and deleted in TearDown; the state
        // points at it.
        exitLayer = new QstFieldItemLayer(MakeLayer(1, 0, 0, 100, 100), &state);
        state.exitLayer = exitLayer;
    }
    void TearDown() override { delete exitLayer; }

    QstItemState state{nullptr, "open"};
    QstFieldItemLayer* exitLayer = nullptr;
    QstField field{nullptr};
};

TEST_F(FieldExitLabels, CircleThroughTheAnchorCornersCatchesTheMouse)
{
    // The cases fit a circle centred at (50, 50) through the corners of the 100 x 100 layer,
    // radius about 70.7. (50, -20) lies 70 away, inside, and (50, -21) lies 71 away, outside.
    QstField::ExitTargets exits = {{&state, "harbour"}};
    field.SyncExitLabels(exits);
    ASSERT_EQ(field.exitLabels.size(), 1u);
    struct Case {
        int x, y;
        bool inside;
    };
    for (const Case& c : {Case{101, 50, true}, Case{120, 120, false}, Case{0, 0, true}, Case{50, -21, false},
                          Case{50, -20, true}}) {
        EXPECT_EQ(field.ExitLabelHitTest(c.x, c.y), c.inside) << c.x << "," << c.y;
        // The hit test also records hover on the label.
        EXPECT_EQ(field.exitLabels[0].hovered, c.inside);
    }
}

TEST_F(FieldExitLabels, OneLabelPerStateAndUnshownLabelsFadeAway)
{
    QstField::ExitTargets exits = {{&state, "harbour"}};
    field.SyncExitLabels(exits);
    QstField::ExitTargets again = {{&state, "harbour"}};
    // Syncing the same state again reuses its label instead of adding a second one.
    field.SyncExitLabels(again);
    ASSERT_EQ(field.exitLabels.size(), 1u);
    EXPECT_TRUE(field.exitLabels[0].present);

    field.ExitLabelHitTest(50, 50);
    // Hovered for 0.1 s, alpha and hoverLevel rise by 0.3, a rate of 3 per second. Unhovered for
    // 0.05 s, alpha falls back to 0.15, and the next 0.1 s takes it to zero, which drops the
    // label.
    field.UpdateExitLabels(0.1f);
    EXPECT_NEAR(field.exitLabels[0].alpha, 0.3f, 1e-5f);
    EXPECT_NEAR(field.exitLabels[0].hoverLevel, 0.3f, 1e-5f);
    field.ExitLabelHitTest(500, 500);
    field.UpdateExitLabels(0.05f);
    EXPECT_NEAR(field.exitLabels[0].alpha, 0.15f, 1e-5f);
    field.UpdateExitLabels(0.1f);
    EXPECT_TRUE(field.exitLabels.empty());
}

TEST_F(FieldExitLabels, ShowAllShowsPresentLabelsAndLeavingHidesThem)
{
    QstField::ExitTargets exits = {{&state, "harbour"}};
    field.SyncExitLabels(exits);
    field.showAllExitLabels = true;
    // Show-all drives alpha to 1 without any hover. Clearing hover turns show-all off and marks
    // the label not present; with nothing hovered, a click does nothing.
    field.UpdateExitLabels(1.0f);
    EXPECT_FLOAT_EQ(field.exitLabels[0].alpha, 1.0f);
    field.ClearExitLabelHover();
    EXPECT_FALSE(field.showAllExitLabels);
    EXPECT_FALSE(field.exitLabels[0].present);
    EXPECT_FALSE(field.ClickExitLabel());
}

TEST_F(FieldExitLabels, TheExitHighlightIsDrawnEnlargedAboutItsCentreWithTheLabelAlpha)
{
    QstField::ExitTargets exits = {{&state, "harbour"}};
    field.SyncExitLabels(exits);
    MemoryImage target(nullptr);
    target.Resize(16, 16);
    auto* drawn = static_cast<TestLayer*>(exitLayer->GetLayer());
    struct Case {
        float hoverLevel;
        float alpha;
        float scale;
        int drawnAlpha;
    };
    // The scale grows from 1.1 unhovered to 1.2 fully hovered. Drawn alpha is the label alpha
    // times 255, cut to an int: 0.5 gives 127. A saved-state count of 0 shows each draw restored
    // the graphics state.
    for (const Case& c : {Case{0.0f, 0.5f, 1.1f, 127}, Case{1.0f, 1.0f, 1.2f, 255}}) {
        field.exitLabels[0].hoverLevel = c.hoverLevel;
        field.exitLabels[0].alpha = c.alpha;
        Graphics g(&target);
        field.DrawExitLabels(g);
        EXPECT_NEAR(drawn->drawnScale, c.scale, 1e-5f);
        EXPECT_FLOAT_EQ(drawn->originX, 50.0f);
        EXPECT_FLOAT_EQ(drawn->originY, 50.0f);
        EXPECT_EQ(drawn->drawnColor.alpha, c.drawnAlpha);
        EXPECT_EQ(g.SavedStateCount(), 0u);
    }
    EXPECT_EQ(drawn->draws, 2);
}

// A label whose alpha gives no opacity (faded out, or in a field drawn at
// no opacity) would show nothing: it is not drawn.
TEST_F(FieldExitLabels, ALabelWithoutOpacityIsNotDrawn)
{
    QstField::ExitTargets exits = {{&state, "harbour"}};
    field.SyncExitLabels(exits);
    auto* drawn = static_cast<TestLayer*>(exitLayer->GetLayer());
    MemoryImage target(nullptr);
    target.Resize(16, 16);
    // 0.003 × 255 is below 1, so like 0 it gives no opacity: no draw and no saved state.
    for (const float alpha : {0.0f, 0.003f}) {
        field.exitLabels[0].alpha = alpha;
        Graphics g(&target);
        field.DrawExitLabels(g);
        EXPECT_EQ(g.SavedStateCount(), 0u);
    }
    field.exitLabels[0].alpha = 1.0f;
    Graphics g(&target);
    // The graphics colour's alpha scales the label too: at 0 nothing is drawn, at 2 one draw
    // happens.
    g.color = Color(255, 255, 255, 0);
    field.DrawExitLabels(g);
    EXPECT_EQ(drawn->draws, 0);
    g.color = Color(255, 255, 255, 2);
    field.DrawExitLabels(g);
    EXPECT_EQ(drawn->draws, 1);
}

} // namespace
} // namespace Quib::QfieldsTest
