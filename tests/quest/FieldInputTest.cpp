/*
 * Drives QstField's mouse handling through unit tests: layer hit testing with its two-pixel reach
 * and its visibility flags, hover moving between layers, clicks routed to the field's OnLayerClick
 * hook, the inner-area hooks, and the close and skip controls found through their charge pictures.
 * HookField and TrackingLayer record what the field calls back. Each test feeds OnMouseMove,
 * OnMouseDownButton, OnMouseUpButton, OnMouseDrag or OnMouseLeave, then compares counts and event
 * strings. Every fixture holds a FrameLayoutScope while its tests run. A last test checks how
 * AppCursorFor maps cursor kinds.
 */
#include "tests/quest/FieldTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::QfieldsTest {
namespace {

// Records the hooks the mouse road calls.
class HookField : public QstField {
public:
    // No owning scene is given; every test feeds input straight to the field.
    HookField() : QstField(nullptr) {}
    // Records the layer handed over and reports the click as handled; the click test shows a plain
    // QstFieldLayer arrives here as nullptr.
    bool OnLayerClick(int, int, QstFieldLayer* layer) override
    {
        clicks.push_back(layer);
        return true;
    }
    void OnInnerMouseMove(int, int) override { ++innerMoves; }
    void OnInnerMouseDown(int, int, int, int) override { ++innerDowns; }
    void OnMouseLeft() override { ++lefts; }

    // Read back by the tests; each hook adds exactly one entry or count per call.
    std::vector<QstFieldLayer*> clicks;
    int innerMoves = 0;
    int innerDowns = 0;
    int lefts = 0;
};

// Appends one letter per layer callback (E enter, L leave, U up), so a test can compare the whole
// order of calls as one string.
class TrackingLayer : public QstFieldLayer {
public:
    explicit TrackingLayer(std::unique_ptr<QstLayer> layer) : QstFieldLayer(std::move(layer)) {}
    void MouseEnter(int, int) override { events += "E"; }
    void MouseLeave() override { events += "L"; }
    void MouseUp(int, int) override { events += "U"; }
    std::string events;
};

class FieldInput : public ::testing::Test {
protected:
    FrameLayoutScope frame;
};

TEST_F(FieldInput, NearbyUpperLayerWinsOverALowerLayerHitExactly)
{
    QstField field(nullptr);
    // lower covers x 0..19, y 10..19; upper, added last, covers x 0..19, y 0..9.
    auto* lower = new QstFieldLayer(MakeLayer(1, 0, 10, 20, 10));
    auto* upper = new QstFieldLayer(MakeLayer(2, 0, 0, 20, 10));
    field.layers.emplace_back(lower);
    field.layers.emplace_back(upper);
    struct Case {
        int x, y;
        QstFieldLayer* expected;
    };
    // The cases put the reach at two pixels. (5,11) lies two rows below upper's last row 9 and
    // still goes to upper, although lower covers it exactly. (5,12), three rows below, goes to
    // lower. (21,21) is two beyond lower on both axes; (23,5) and (5,22) are too far from either
    // layer.
    const Case cases[] = {{5, 5, upper}, {5, 11, upper}, {5, 12, lower}, {5, 19, lower},
                          {21, 21, lower}, {23, 5, nullptr}, {5, 22, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(field.FindLayerAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(FieldInput, HiddenOrMouseInvisibleLayersAreNotHit)
{
    QstField field(nullptr);
    auto* layer = new QstFieldLayer(MakeLayer(1, 0, 0, 20, 20));
    field.layers.emplace_back(layer);
    QstLayerData* data = layer->GetLayer()->data;
    // Each flag alone hides the layer from FindLayerAt; it is cleared, checked and restored before
    // the next, so only one flag is off at a time.
    bool* flags[] = {&data->shown, &data->groupVisible, &data->mouseVisible, &layer->GetLayer()->visible};
    for (bool* flag : flags) {
        *flag = false;
        EXPECT_EQ(field.FindLayerAt(5, 5), nullptr);
        *flag = true;
        EXPECT_EQ(field.FindLayerAt(5, 5), layer);
    }
}

TEST_F(FieldInput, HoverFollowsTheMouseAndLeavingClearsIt)
{
    HookField field;
    auto* a = new TrackingLayer(MakeLayer(1, 0, 0, 20, 20));
    auto* b = new TrackingLayer(MakeLayer(2, 40, 0, 20, 20));
    field.layers.emplace_back(a);
    field.layers.emplace_back(b);
    // (5,5) is on a, so a gets its E and becomes hoveredLayer.
    field.OnMouseMove(5, 5);
    EXPECT_EQ(field.hoveredLayer, a);
    EXPECT_TRUE(a->hovered);
    field.OnMouseMove(45, 5);
    EXPECT_EQ(field.hoveredLayer, b);
    EXPECT_FALSE(a->hovered);
    // (30,5) lies between a (x 0..19) and b (x 40..59), beyond the reach of both, so hover clears
    // and b gets its L.
    field.OnMouseMove(30, 5);
    EXPECT_EQ(field.hoveredLayer, nullptr);
    field.OnMouseMove(6, 6);
    field.OnMouseUpButton(6, 6, 0, 1);
    field.OnMouseLeave();
    EXPECT_EQ(field.hoveredLayer, nullptr);
    // a sees E at (5,5), L at (45,5), E at (6,6), U from the release over it, then L from leaving
    // the field.
    EXPECT_EQ(a->events, "ELEUL");
    EXPECT_EQ(b->events, "EL");
    // OnMouseLeave calls the OnMouseLeft hook once and resets the cursor kind.
    EXPECT_EQ(field.lefts, 1);
    EXPECT_EQ(field.cursorType, QST_CURSOR_NONE);
}

TEST_F(FieldInput, PlainLayerClickGoesToTheFieldHookWithoutALayer)
{
    HookField field;
    auto* layer = new QstFieldLayer(MakeLayer(1, 0, 0, 20, 20));
    // Links the layer back to the hooked field whose OnLayerClick records the press.
    layer->SetField(&field);
    field.layers.emplace_back(layer);
    field.OnMouseMove(5, 5);
    field.OnMouseDownButton(5, 5, 0, 1);
    field.OnMouseMove(50, 50);
    field.OnMouseDownButton(50, 50, 0, 1);
    // The press over the plain layer and the press over empty space at (50,50) both reach
    // OnLayerClick with nullptr.
    ASSERT_EQ(field.clicks.size(), 2u);
    EXPECT_EQ(field.clicks[0], nullptr);
    EXPECT_EQ(field.clicks[1], nullptr);
}

TEST_F(FieldInput, InnerHooksRunOnlyInsideTheInnerArea)
{
    HookField field;
    field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
    field.Layout(); // inner area (20, 55, 101, 51)
    // (25,60) lies inside the inner area, which spans x 20..120 and y 55..105.
    field.OnMouseMove(25, 60);
    field.OnMouseDownButton(25, 60, 0, 1);
    EXPECT_EQ(field.innerMoves, 2); // the press re-evaluates the hover
    EXPECT_EQ(field.innerDowns, 1);
    field.OnMouseMove(5, 5);
    field.OnMouseDownButton(5, 5, 0, 1);
    // (5,5) lies outside the inner area, so the press calls no inner hook and innerDowns stays 1.
    EXPECT_EQ(field.innerDowns, 1);
}

// The field of these tests is laid out at (180, 245) 141 x 155: the close
// control's charge picture covers (50..89, 120..149), the skip control's
// (50..89, 5..34).
class FieldControls : public FieldInput {
protected:
    // Lays out the same single layer as the layout tests, which gives the bounds and control
    // positions listed above.
    void SetUp() override
    {
        field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
        field.Layout();
    }
    QstField field{nullptr};
};

TEST_F(FieldControls, CloseControlHoverPressAndReleaseClosesTheField)
{
    field.closable = true;
    field.Open();
    field.Update(0.0f);
    field.OnMouseMove(60, 130);
    // (60,130) falls in the close charge picture (50..89, 120..149), so control index 0 takes the
    // hover.
    EXPECT_EQ(field.hoveredControl, 0);
    EXPECT_TRUE(field.GetCloseControl()->hovered);
    field.OnMouseDownButton(60, 130, 0, 1);
    EXPECT_EQ(field.pressedControl, 0);
    EXPECT_TRUE(field.GetCloseControl()->pressed);
    // A press alone does not close; the fade target stays 1 until release.
    EXPECT_FLOAT_EQ(field.targetAlpha, 1.0f);
    field.OnMouseUpButton(60, 130, 0, 1);
    EXPECT_EQ(field.pressedControl, -1);
    // Releasing over the pressed control closes the field: the press clears to -1 and the fade
    // target drops to 0.
    EXPECT_FLOAT_EQ(field.targetAlpha, 0.0f);
}

TEST_F(FieldControls, ReleaseAwayFromTheControlDoesNotClose)
{
    field.Open();
    field.OnMouseMove(60, 130);
    field.OnMouseDownButton(60, 130, 0, 1);
    field.OnMouseDrag(5, 5); // a held button only follows the controls
    EXPECT_EQ(field.hoveredControl, -1);
    field.OnMouseUpButton(5, 5, 0, 1);
    // The release at (5,5) is off the control, so nothing closes.
    EXPECT_FLOAT_EQ(field.targetAlpha, 1.0f);
}

TEST_F(FieldControls, AHiddenControlHoldsTheMouseOverItsPictureButAPressDoesNothing)
{
    // A layer under the skip control's picture, which a hidden control
    // keeps from the mouse.
    HookField hooked;
    hooked.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
    hooked.Layout();
    // Covers field x 40..99, y 0..49, which overlaps the skip charge picture (50..89, 5..34).
    auto* under = new QstFieldLayer(MakeLayer(2, 40, 0, 60, 50)); // in field coordinates
    under->SetField(&hooked);
    hooked.layers.emplace_back(under);
    hooked.Open(); // plain field: the skip control is hidden
    ASSERT_FALSE(hooked.GetSkipControl()->visible);
    // Plain hit testing still finds the layer; only the mouse path gives the hidden control
    // priority.
    EXPECT_EQ(hooked.FindLayerAt(60, 10), under);

    hooked.OnMouseMove(60, 10);
    // The hidden skip control, index 1, takes the hover, so no layer is hovered and no cursor
    // shows.
    EXPECT_EQ(hooked.hoveredControl, 1);
    EXPECT_EQ(hooked.hoveredLayer, nullptr);
    EXPECT_EQ(hooked.cursorType, QST_CURSOR_NONE);
    hooked.OnMouseDownButton(60, 10, 0, 1);
    hooked.OnMouseUpButton(60, 10, 0, 1);
    EXPECT_FALSE(hooked.GetSkipControl()->pressed);
    EXPECT_EQ(hooked.pressedControl, -1);
    EXPECT_TRUE(hooked.clicks.empty()); // the layer under it got nothing
    EXPECT_EQ(hooked.innerDowns, 0);
    EXPECT_FLOAT_EQ(hooked.targetAlpha, 1.0f);

    // Beside the picture the layer answers as usual.
    hooked.OnMouseMove(60, 40);
    // (60,40) is below the picture's last row 34, so no control holds it and the press reaches the
    // layer's click hook.
    EXPECT_EQ(hooked.hoveredControl, -1);
    hooked.OnMouseDownButton(60, 40, 0, 1);
    EXPECT_EQ(hooked.clicks.size(), 1u);
}

TEST_F(FieldControls, ControlsAreFoundByTheirChargePicturesWhetherShownOrNot)
{
    struct Case {
        bool closable, skipShown;
    };
    // The same field is reopened for each case; control lookup must give the same answer whichever
    // control is shown.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        field.closable = c.closable; // "main" is not closable: its close control is hidden
        field.skipShown = c.skipShown;
        field.Open();
        EXPECT_EQ(field.ControlAt(60, 130), 0) << c.closable;
        EXPECT_EQ(field.ControlAt(60, 10), 1) << c.skipShown;
        EXPECT_EQ(field.ControlAt(60, 60), -1);
        // HoverControl reports a hit over the close picture even when closable is false and the
        // control is hidden.
        EXPECT_TRUE(field.HoverControl(60, 130));
    }
}

TEST_F(FieldControls, SkipControlIsPressableOnlyWhenFullyCharged)
{
    struct Listener : ButtonListener {
        void ButtonPressByMouse(int id, int) override { presses.push_back(id); }
        void ButtonDepressByMouse(int id, int) override { releases.push_back(id); }
        std::vector<int> presses, releases;
    } listener;
    QstFieldControl& skip = *field.GetSkipControl();
    skip.listener = &listener;
    // With a charge time of 2 s, Update(1.0f) gives a ratio of 1 / 2 = 0.5, and a second
    // Update(1.0f) reaches 1.0.
    skip.chargeTime = 2.0f;
    field.skipShown = true;
    field.Open();
    field.Update(1.0f);
    EXPECT_FLOAT_EQ(skip.chargeRatio, 0.5f);
    // Hover is set by hand, so only the charge differs between the two presses.
    skip.hovered = true;
    skip.Press(1);
    // At ratio 0.5 the press is refused and the listener hears nothing.
    EXPECT_FALSE(skip.pressed);
    field.Update(1.0f);
    EXPECT_FLOAT_EQ(skip.chargeRatio, 1.0f);
    skip.Press(1);
    skip.Release(1);
    // Only the fully charged press and its release reach the listener, each with the skip
    // control's id 326.
    EXPECT_EQ(listener.presses, std::vector<int>{326});
    EXPECT_EQ(listener.releases, std::vector<int>{326});
}

TEST_F(FieldControls, OverControlTestsTheBasePlateOfVisibleControls)
{
    field.closable = true;
    field.Open();
    EXPECT_TRUE(field.IsOverControl(41, 116));  // inside the close plate (40, 115) 60 x 40
    // y 100 lies below the close plate's first row 115 and past the skip plate, which spans rows
    // 0..39.
    EXPECT_FALSE(field.IsOverControl(41, 100));
    EXPECT_FALSE(field.IsOverControl(41, 1)); // the skip plate is hidden (alpha 0)
}

} // namespace
} // namespace Quib::QfieldsTest

namespace Quib::QfieldsTest {
namespace {

// Each cursor kind, and the out-of-range kind -1, is checked against the application cursor it
// maps to; several kinds share one cursor, and -1 maps like kind 0.
TEST(FieldCursor, KindsMapToTheApplicationCursors)
{
    const std::pair<int, int32_t> table[] = {{0, 1}, {1, 1}, {2, 1}, {3, 5}, {4, 4}, {5, 4}, {6, 5}, {7, 1}, {-1, 1}};
    for (const auto& [kind, cursor] : table)
        EXPECT_EQ(QstField::AppCursorFor(EQstCursorType(kind)), cursor) << kind;
}

} // namespace
} // namespace Quib::QfieldsTest
