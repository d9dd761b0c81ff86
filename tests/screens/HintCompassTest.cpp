// The hint compass: the recharge timer, its ready call, the compass clicks
// and the clock wipe.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/PsdPicture.h"
#include "src/PsdPictureLayer.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace Quib::HintCompassTests {
namespace {

using namespace Testing;

// An image of one colour.
MemoryImage* Solid(int w, int h, Color c)
{
    // The caller owns the returned image; every caller here hands it to a unique_ptr or to a
    // layer.
    auto* image = new MemoryImage(nullptr);
    image->Resize(w, h);
    Graphics g(image);
    g.color = c;
    g.FillRectangle(0, 0, w, h);
    return image;
}

// A layout with the named compass layers (each a square of the size).
std::unique_ptr<PsdPicture> CompassLayout(const std::vector<std::string>& names, int size = 40)
{
    // Every layer sits at (100, 200), which the widget test reads back as its x, with loadPending
    // false and a solid square picture.
    auto layout = std::make_unique<PsdPicture>();
    for (const std::string& name : names) {
        auto layer = std::make_unique<PsdPictureLayer>();
        layer->name = name;
        layer->loadPending = false;
        layer->x = 100;
        layer->y = 200;
        layer->TakeImage(std::unique_ptr<Image>(Solid(size, size, Color(200, 100, 50, 255))));
        layout->layers.push_back(std::move(layer));
    }
    return layout;
}

const std::vector<std::string> kAllLayers = {"compass/back",  "compass/back2", "compass/innercircle",
                                             "compass/outercircle", "compass/arrow", "compass/dot",
                                             "compass/_glass"};

// Counts calls made through the timer's ready delegate.
class Counter {
public:
    void Fire() { ++count; }
    int count = 0;
};

TEST(HintTimer, RechargeTimeComesFromTheSettingsAndTheReadyCallFiresOncePerRecharge)
{
    // The timer reads its recharge time, 30 seconds here, from the game settings.
    ScopedGameIni ini("[Game]\nHintTime=30\n");
    HintTimer timer;
    EXPECT_FLOAT_EQ(timer.rechargeTime, 30.0f);
    Counter ready;
    timer.SetReadyDelegate(Delegate(&ready, &Counter::Fire), nullptr);
    // 299 steps of 0.1 make 29.9 s, just short of 30, so the ready call has not fired; the 20
    // steps after reach 31.9 s.
    for (int i = 0; i < 299; ++i)
        timer.Update(0.1f, true);
    EXPECT_FALSE(timer.IsCharged());
    EXPECT_EQ(ready.count, 0);
    for (int i = 0; i < 20; ++i)
        timer.Update(0.1f, true);
    EXPECT_TRUE(timer.IsCharged());
    EXPECT_EQ(ready.count, 1); // not again while it stays charged
    // Use spends the charge, sets usedFlash to 1 and sets each wobble to target velocity 5 at rate
    // 3.
    timer.Use();
    EXPECT_FALSE(timer.IsCharged());
    EXPECT_FLOAT_EQ(timer.usedFlash, 1.0f);
    for (const SpinWobble& w : timer.wobbles) {
        EXPECT_FLOAT_EQ(w.targetVelocity, 5.0f);
        EXPECT_FLOAT_EQ(w.rate, 3.0f);
    }
    // 310 steps make 31 s, more than one full recharge, so the ready call fires a second time.
    for (int i = 0; i < 310; ++i)
        timer.Update(0.1f, true);
    EXPECT_EQ(ready.count, 2);
}

TEST(HintTimer, AZeroOrNegativeHintTimeIsAlwaysChargedWithoutNaN)
{
    // Both values must give a recharge time of exactly 0.
    for (const char* value : {"0", "-5"}) {
        ScopedGameIni ini(std::string("[Game]\nHintTime=") + value + "\n");
        HintTimer timer;
        EXPECT_EQ(timer.rechargeTime, 0.0f) << value;
        // 50 x 0.02 makes 1 s of updates.
        for (int i = 0; i < 50; ++i)
            timer.Update(0.02f, true);
        EXPECT_TRUE(timer.IsCharged()) << value;
        // The fraction must be exactly 1, not NaN, when the recharge time is 0.
        EXPECT_EQ(timer.ChargedFraction(), 1.0f) << value;
        timer.Use();
        // After Use and one more step, every wobble angle must be finite and inside [0, 2π), and
        // the glow finite.
        timer.Update(0.02f, true);
        for (const SpinWobble& w : timer.wobbles) {
            EXPECT_TRUE(std::isfinite(w.angle)) << value;
            EXPECT_GE(w.angle, 0.0f);
            EXPECT_LT(w.angle, 2.0f * std::numbers::pi_v<float>);
        }
        EXPECT_TRUE(std::isfinite(timer.readyGlow));
    }
}

TEST(HintWidget, ClicksGiveAHintOnlyWhenChargedAndAcceptedByTheOwner)
{
    // A 1-second recharge.
    ScopedGameIni ini("[Game]\nHintTime=1\n");
    HintTimer timer;
    auto layout = CompassLayout(kAllLayers);
    bool answer = false;
    int asked = 0;
    // The second argument is the owner's callback: it counts calls and returns answer, which
    // decides whether a hint is given.
    HintWidget compass(&timer, [&] { ++asked; return answer; }, nullptr, *layout, "none");
    EXPECT_EQ(compass.x, 100);
    EXPECT_EQ(compass.width, 40);

    compass.OnMouseDownButton(5, 5, 0, 1); // recharging: the owner is not even asked
    EXPECT_EQ(asked, 0);
    // 60 x 0.02 makes 1.2 s, past the 1-second recharge.
    for (int i = 0; i < 60; ++i)
        compass.Update(0.02f);
    ASSERT_TRUE(timer.IsCharged());
    compass.OnMouseDownButton(5, 5, 0, 1); // refused: nothing changes
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(timer.IsCharged());
    answer = true;
    // Once the owner accepts, the charge is spent and the used flash starts at 1.
    compass.OnMouseDownButton(5, 5, 0, 1);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(timer.IsCharged());
    EXPECT_FLOAT_EQ(timer.usedFlash, 1.0f);
}

TEST(HintWidget, MissingLayersAreSkippedNotDereferenced)
{
    ScopedGameIni ini("[Game]\nHintTime=0\n");
    const std::vector<std::vector<std::string>> layouts = {
        {},                                            // nothing at all
        {"compass/back2", "compass/arrow"},            // no back
        {"compass/back", "compass/dot"},               // no rings, no arrow, no glass
    };
    for (const auto& names : layouts) {
        HintTimer timer;
        auto layout = CompassLayout(names);
        // Constructed without an owner callback.
        HintWidget compass(&timer, nullptr, nullptr, *layout, "none");
        std::unique_ptr<MemoryImage> screen(NewScreen(300, 300));
        Graphics g(screen.get());
        // Five rounds of update and both draw passes must run even when layers are absent.
        for (int i = 0; i < 5; ++i) {
            compass.Update(0.1f);
            compass.Draw(g);
            compass.DrawOverChildren(g);
        }
        compass.OnMouseDownButton(1, 1, 0, 1);
        // The widget takes the point only when it found a back layer: true for the third layout,
        // false for the first two (the second has back2 but no back).
        EXPECT_EQ(compass.AcceptsPoint(1, 1), compass.back != nullptr) << names.size();
    }
}

TEST(HintWidget, TheTimerNeverCallsADestroyedCompass)
{
    ScopedGameIni ini("[Game]\nHintTime=1\n");
    HintTimer timer;
    auto layout = CompassLayout(kAllLayers);
    // Building a compass sets the timer's ready call.
    auto first = std::make_unique<HintWidget>(&timer, nullptr, nullptr, *layout, "none");
    first.reset(); // the board went; the timer must not keep its call
    // Destroying the compass leaves the timer with no ready call.
    EXPECT_FALSE(static_cast<bool>(timer.OnReady));
    for (int i = 0; i < 60; ++i)
        timer.Update(0.02f, true); // would call into freed memory
    EXPECT_TRUE(timer.IsCharged());

    // A later compass installs itself; an older one going leaves it alone.
    timer.Use();
    auto older = std::make_unique<HintWidget>(&timer, nullptr, nullptr, *layout, "none");
    auto newer = std::make_unique<HintWidget>(&timer, nullptr, nullptr, *layout, "none");
    older.reset();
    EXPECT_TRUE(static_cast<bool>(timer.OnReady));
    // The timer keeps the newest compass as the owner of its ready call.
    EXPECT_EQ(timer.readyOwner, newer.get());
}

// The wipe covers the part of the face from 12 o'clock counter-clockwise.
TEST(DrawImagePie, AHalfWipeCoversTheLeftHalfAndAFullOneTheWhole)
{
    // The end angle of the wipe and which half of the picture each sample point should show
    // covered.
    struct Case {
        double end;
        bool leftCovered;
        bool rightCovered;
    };
    // From 12 o'clock, π covers the left half only, 2π everything, 0 nothing; π/2 reaches 9
    // o'clock and covers the upper-left quarter, which holds the left sample at (8, 12).
    const Case cases[] = {{std::numbers::pi, true, false}, {2.0 * std::numbers::pi, true, true},
                          {0.0, false, false}, {std::numbers::pi / 2.0, true, false}};
    std::unique_ptr<MemoryImage> white(Solid(40, 40, Color::White));
    for (const Case& c : cases) {
        std::unique_ptr<MemoryImage> screen(NewScreen(40, 40));
        Graphics g(screen.get());
        DrawImagePie(g, white.get(), Rect(0, 0, 40, 40), Rect(0, 0, 40, 40), 0.0, c.end, 0.0);
        // The samples lie above the centre (20, 20), one on each side.
        const bool left = Near(screen->GetPixel(8, 12), 0xFFFFFFFF);
        const bool right = Near(screen->GetPixel(31, 12), 0xFFFFFFFF);
        EXPECT_EQ(left, c.leftCovered) << c.end;
        EXPECT_EQ(right, c.rightCovered) << c.end;
    }
}

TEST(DrawImagePie, OctantPointsWalkTheSquareCounterClockwiseFromTheTop)
{
    // Octants count counter-clockwise from the top, and the angle within each (0 to π/4) walks
    // along one edge of the unit square, with y = -1 at the top.
    struct Case {
        int octant;
        double a;
        double x, y;
    };
    // E.g. octant 0 goes from (0, -1) to (-1, -1), octant 1 continues to (-1, 0), and octant 7 at
    // π/4 comes back to the top at (0, -1).
    const Case cases[] = {
        {0, 0.0, 0, -1}, {0, std::numbers::pi / 4, -1, -1}, {1, 0.0, -1, -1}, {1, std::numbers::pi / 4, -1, 0},
        {2, 0.0, -1, 0}, {4, 0.0, 0, 1},  {6, 0.0, 1, 0},   {7, std::numbers::pi / 4, 0, -1},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        PieOctantPoint(c.octant, c.a, x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.octant << " " << c.a;
        EXPECT_NEAR(y, c.y, 1e-9) << c.octant << " " << c.a;
    }
}

} // namespace
} // namespace Quib::HintCompassTests
