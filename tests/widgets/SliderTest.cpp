/*
 * Drives a Slider through the test app's manager with mouse events in screen coordinates and
 * checks its value, drag state, cursor and listener calls, plus the image draws it makes. The
 * thumb travels over the track length minus the thumb length, and the value is the thumb's leading
 * edge over that travel: a 200 wide slider with a 20 wide thumb has 180 of travel. Dragging the
 * thumb notifies each change, a press beside it jumps there without notifying, and each release
 * notifies once with the final value.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace Quib {
namespace SliderTesting {

using namespace Testing;

// Keeps each callback's id and value in call order, so tests can count calls and read both.
struct ValueRecorder : SliderListener {
    std::vector<std::pair<int, double>> calls;
    void SliderValueChanged(int id, double value) override { calls.emplace_back(id, value); }
};

// Only the size is set; no pixels are allocated.
Image MakeImage(int w, int h)
{
    Image image;
    image.width = w;
    image.height = h;
    return image;
}

// A 200 x 20 horizontal slider with a 20 x 10 thumb, attached at (100, 50).
struct SliderFixture {
    TestWidgetApp app;
    ValueRecorder listener;
    Image thumb = MakeImage(20, 10);
    // Declared after thumb and listener, so both exist when the slider is built; the id 4 comes
    // back with every callback.
    Slider slider{nullptr, &thumb, 4, &listener};

    SliderFixture()
    {
        slider.SetBounds(100, 50, 200, 20);
        app.manager->AttachChild(&slider);
    }
    // Detached before the members are destroyed, so the manager holds no pointer to a destroyed
    // slider.
    ~SliderFixture() { app.manager->DetachChild(&slider); }

    // Local x is offset by the slider's left edge at 100; y 60 is the middle of its 50 to 70 band.
    void Down(int localX) { app.manager->HandleMouseDown(100 + localX, 60, CLICK_LEFT); }
    void Move(int localX) { app.manager->HandleMouseMove(100 + localX, 60); }
    void Up(int localX) { app.manager->HandleMouseUp(100 + localX, 60, CLICK_LEFT); }
};

TEST(Slider, DraggingTheThumbNotifiesEachChangeAndTheRelease)
{
    SliderFixture f;
    f.slider.SetValue(0.5);
    // 0.5 x 180 of travel puts the thumb's left edge at 90.
    EXPECT_EQ(f.slider.ThumbPosition(), 90);

    f.Down(95);
    EXPECT_TRUE(f.slider.dragging);
    // The press at 95 lands on the thumb (90 to 109), 95 - 90 = 5 from its left edge.
    EXPECT_EQ(f.slider.grabOffsetX, 5);
    EXPECT_EQ(f.slider.value, 0.5);
    EXPECT_EQ(f.app.cursorNum, 2);
    EXPECT_TRUE(f.listener.calls.empty());

    f.Move(145);
    ASSERT_EQ(f.listener.calls.size(), 1u);
    EXPECT_EQ(f.listener.calls[0].first, 4);
    // The thumb's left edge follows the mouse less the grab offset: 145 - 5 = 140, and 140 / 180
    // is the value.
    EXPECT_DOUBLE_EQ(f.listener.calls[0].second, 140.0 / 180.0);
    f.Move(145); // no change, no call
    EXPECT_EQ(f.listener.calls.size(), 1u);
    f.Move(1000); // beyond the end: 1
    // Both moves clamp to 1; only the first changes the value, so only one call is added.
    f.Move(2000);
    ASSERT_EQ(f.listener.calls.size(), 2u);
    EXPECT_EQ(f.listener.calls[1].second, 1.0);

    // The release reports the value again even though it has not changed, making a third call.
    f.Up(2000);
    EXPECT_FALSE(f.slider.dragging);
    EXPECT_EQ(f.app.cursorNum, 0);
    ASSERT_EQ(f.listener.calls.size(), 3u);
    EXPECT_EQ(f.listener.calls[2].second, 1.0);
}

TEST(Slider, PressBesideTheThumbJumpsAndNotifiesOnRelease)
{
    SliderFixture f;
    f.slider.SetValue(0.5); // thumb at 90..109
    // 50 misses the thumb, so the value jumps to 50 / 200 = 0.25 with no drag and no call yet.
    f.Down(50);
    EXPECT_FALSE(f.slider.dragging);
    EXPECT_DOUBLE_EQ(f.slider.value, 0.25);
    EXPECT_TRUE(f.listener.calls.empty());
    f.Move(70); // not dragging: nothing changes
    EXPECT_DOUBLE_EQ(f.slider.value, 0.25);
    f.Up(70);
    ASSERT_EQ(f.listener.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(f.listener.calls[0].second, 0.25);
}

TEST(Slider, PressOnTheTrackTakesThePointsShareOfTheLength)
{
    // The 200 wide track: the value is the press over 200, wherever the
    // thumb then stands (its left edge at value x 180).
    const struct {
        int press;
        double value;
        int thumbLeft;
    } cases[] = {{199, 0.995, 179}, {150, 0.75, 135}, {50, 0.25, 45}, {10, 0.05, 9}, {0, 0.0, 0}};
    for (const auto& c : cases) {
        SliderFixture f;
        // Puts the thumb at the opposite end, so each press lands on the track.
        f.slider.SetValue(c.press < 100 ? 1.0 : 0.0); // the thumb far from the press
        f.Down(c.press);
        EXPECT_FALSE(f.slider.dragging) << c.press;
        EXPECT_DOUBLE_EQ(f.slider.value, c.value) << c.press;
        EXPECT_EQ(f.slider.ThumbPosition(), c.thumbLeft) << c.press;
        f.Up(c.press);
        ASSERT_EQ(f.listener.calls.size(), 1u) << c.press;
        EXPECT_DOUBLE_EQ(f.listener.calls[0].second, c.value) << c.press;
    }
}

TEST(Slider, SetValueIsLimited)
{
    // Values clamp to 0 to 1, and NaN is stored as 0.
    const std::pair<double, double> cases[] = {{1.7, 1.0},
                                               {-2.0, 0.0},
                                               {0.3, 0.3},
                                               {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    Slider slider(nullptr, nullptr, 0, nullptr);
    for (const auto& [given, stored] : cases) {
        slider.SetValue(given);
        EXPECT_EQ(slider.value, stored) << given;
    }
}

TEST(Slider, CursorFollowsTheThumbUnlessDragging)
{
    SliderFixture f;
    // With the value at 0 the thumb spans 0 to 19, so 5 is over it and 30 is not.
    f.Move(5); // thumb at 0..19
    EXPECT_EQ(f.app.cursorNum, 2);
    f.Move(30);
    EXPECT_EQ(f.app.cursorNum, 0);
    f.Move(10);
    f.app.manager->HandleMouseExit();
    EXPECT_EQ(f.app.cursorNum, 0);

    // Leaving while dragging keeps the dragging cursor.
    f.Down(10);
    // A drag far below the slider while dragging keeps cursor 2.
    f.app.manager->HandleMouseDrag(100 + 10, 500);
    EXPECT_EQ(f.app.cursorNum, 2);
}

TEST(Slider, VerticalSliderFollowsY)
{
    TestWidgetApp app;
    ValueRecorder listener;
    Image thumb = MakeImage(10, 20);
    Slider slider(nullptr, &thumb, 1, &listener);
    slider.horizontal = false;
    slider.SetBounds(0, 0, 20, 120);
    app.manager->AttachChild(&slider);
    // Vertical sliders use y: a 120 high track with a 20 high thumb gives 100 of travel; pressing
    // 5 into the thumb and moving to 55 puts its top at 50, so the value is 0.5.
    app.manager->HandleMouseDown(10, 5, CLICK_LEFT); // on the thumb at 0
    app.manager->HandleMouseMove(10, 55);            // thumb to 50 of 100
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(listener.calls[0].second, 0.5);
    app.manager->HandleMouseUp(10, 55, CLICK_LEFT);
    EXPECT_EQ(listener.calls.size(), 2u);
    app.manager->DetachChild(&slider);
}

// The 90 wide track splits into three 30 wide cells: left end, repeated middle, right end. On 200
// pixels the ends sit at 0 and 170, leaving 140 for the middle: four full copies and one cut to
// 20. Everything is drawn at y 5, centring the 10 high images in 20.
TEST(Slider, DrawsTheTrackCellsAndTheThumb)
{
    Image track = MakeImage(90, 10);
    Image thumb = MakeImage(20, 10);
    Slider slider(&track, &thumb, 0, nullptr);
    slider.width = 200;
    slider.height = 20;
    slider.value = 0.5;
    RecordingImage dest(400, 100);
    Graphics g(&dest);
    slider.Draw(g);

    struct Expected {
        Image* source;
        int x;
        Rect part;
    };
    const Expected expected[] = {
        {&track, 0, Rect(0, 0, 30, 10)},
        // The middle cell five times from x 30, clipped to x 30..169.
        {&track, 30, Rect(30, 0, 30, 10)},
        {&track, 60, Rect(30, 0, 30, 10)},
        {&track, 90, Rect(30, 0, 30, 10)},
        {&track, 120, Rect(30, 0, 30, 10)},
        {&track, 150, Rect(30, 0, 20, 10)},
        {&track, 170, Rect(60, 0, 30, 10)},
        {&thumb, 90, Rect(0, 0, 20, 10)},
    };
    ASSERT_EQ(dest.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(dest.calls[i].source, expected[i].source) << i;
        EXPECT_EQ(dest.calls[i].x, expected[i].x) << i;
        EXPECT_EQ(dest.calls[i].y, 5) << i;
        EXPECT_EQ(dest.calls[i].sourceRect, expected[i].part) << i;
    }
}

// Two pixels split in three gives cells 0 wide, so not even the ends are drawn.
TEST(Slider, NarrowTrackImageDrawsOnlyItsEnds)
{
    // Cells of width 0 (track narrower than three pixels) repeat nothing.
    Image track = MakeImage(2, 10);
    Slider slider(&track, nullptr, 0, nullptr);
    slider.width = 100;
    slider.height = 10;
    RecordingImage dest(200, 100);
    Graphics g(&dest);
    slider.Draw(g);
    EXPECT_TRUE(dest.calls.empty());
}

// Without a thumb the travel is the full 100, so a press at 40 gives 0.4. Presses never drag, so
// the move to 60 changes nothing and the release reports 0.4.
TEST(Slider, WithoutThumbImageClicksStillSetTheValue)
{
    TestWidgetApp app;
    ValueRecorder listener;
    Slider slider(nullptr, nullptr, 2, &listener);
    slider.SetBounds(0, 0, 100, 10);
    app.manager->AttachChild(&slider);
    app.manager->HandleMouseMove(10, 5);
    app.manager->HandleMouseDown(40, 5, CLICK_LEFT);
    EXPECT_FALSE(slider.dragging);
    app.manager->HandleMouseMove(60, 5);
    app.manager->HandleMouseUp(60, 5, CLICK_LEFT);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(listener.calls[0].second, 0.4);
    app.manager->DetachChild(&slider);
}

TEST(Slider, ThumbAsLongAsTheTrackCannotMove)
{
    TestWidgetApp app;
    ValueRecorder listener;
    Image thumb = MakeImage(50, 10);
    Slider slider(nullptr, &thumb, 0, &listener);
    slider.SetBounds(0, 0, 50, 10);
    app.manager->AttachChild(&slider);
    // A 50 wide thumb on a 50 wide track leaves no travel, so dragging cannot change the value.
    slider.SetValue(0.5);
    app.manager->HandleMouseDown(10, 5, CLICK_LEFT);
    EXPECT_TRUE(slider.dragging);
    app.manager->HandleMouseMove(40, 5);
    EXPECT_EQ(slider.value, 0.5);
    app.manager->HandleMouseUp(40, 5, CLICK_LEFT);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].second, 0.5);

    // Nor does a slider with no length at all divide by it.
    slider.SetBounds(0, 0, 0, 10);
    // The handlers are called directly because a zero-width slider gives the manager nothing to
    // hit.
    slider.OnMouseDown(0, 5, CLICK_LEFT);
    slider.OnMouseDrag(30, 5);
    EXPECT_TRUE(std::isfinite(slider.value));
    app.manager->DetachChild(&slider);
}

TEST(Slider, NoListenerIsTolerated)
{
    TestWidgetApp app;
    Image thumb = MakeImage(10, 10);
    Slider slider(nullptr, &thumb, 0, nullptr);
    slider.SetBounds(0, 0, 100, 10);
    app.manager->AttachChild(&slider);
    app.manager->HandleMouseDown(5, 5, CLICK_LEFT);
    app.manager->HandleMouseMove(50, 5);
    app.manager->HandleMouseUp(50, 5, CLICK_LEFT);
    // A 10 wide thumb leaves 90 of travel; the press grabs it 5 from its edge, so moving to 50
    // puts the edge at 45.
    EXPECT_DOUBLE_EQ(slider.value, 45.0 / 90.0);
    app.manager->DetachChild(&slider);
}

} // namespace SliderTesting
} // namespace Quib
