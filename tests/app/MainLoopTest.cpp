// The main loop on a fake clock: update pacing, catching up, speed, draws,
// smooth mode, deferred deletes and exit requests.
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        ASSERT_TRUE(app.MainWindow());
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
    }

    // Runs application steps until the clock has moved on by ms.
    void RunFor(uint32_t ms)
    {
        const uint32_t end = env.clock.Milliseconds() + ms;
        int steps = 0;
        while (int32_t(env.clock.Milliseconds() - end) < 0 && ++steps < 1000000)
            app.AppStep(nullptr);
        ASSERT_LT(steps, 1000000) << "the loop stopped moving the clock";
    }

    // Runs steps while no time passes; returns the update frames run.
    int RunWhileTimeStands()
    {
        const uint32_t now = env.clock.Milliseconds();
        const int before = app.Timing().UpdateCount();
        for (int steps = 0; env.clock.Milliseconds() == now && steps < 100000; ++steps)
            app.AppStep(nullptr);
        return app.Timing().UpdateCount() - before;
    }

    RecordingWidget* AddWidget(bool animate)
    {
        auto* widget = app.Adopt(new RecordingWidget);
        widget->SetBounds(10, 10, 100, 50);
        widget->animate = animate;
        return widget;
    }

    HeadlessAppEnvironment env;
    TestApp app;
};

TEST_F(MainLoop, UpdatesFollowTheClockAndPresentsFollowChanges)
{
    struct Case {
        bool animate;
        int minPresents, maxPresents;
    };
    // Idle: one present a second; changing every update: one per update.
    for (const Case c : {Case{false, 1, 2}, Case{true, 99, 101}}) {
        SCOPED_TRACE(c.animate);
        RecordingWidget* widget = AddWidget(c.animate);
        RunFor(1000);
        const int updates = app.Timing().UpdateCount();
        const int presents = PresentCount(app);
        RunFor(1000);
        EXPECT_NEAR(app.Timing().UpdateCount() - updates, 100, 1);
        EXPECT_GE(PresentCount(app) - presents, c.minPresents);
        EXPECT_LE(PresentCount(app) - presents, c.maxPresents);
        EXPECT_LE(PresentCount(app) - presents, app.Timing().UpdateCount() - updates);
        widget->SetVisible(false);
        app.GetWidgetManager()->DetachChild(widget);
    }
}

TEST_F(MainLoop, AStallCatchesUpTwoHundredMillisecondsAtMost)
{
    for (const bool loadingDone : {false, true}) {
        SCOPED_TRACE(loadingDone);
        app.Threads().SetLoadingAcknowledged(loadingDone);
        RunFor(500);
        env.clock.Advance(5000);
        EXPECT_EQ(RunWhileTimeStands(), 20);
        const int after = app.Timing().UpdateCount();
        RunFor(1000);
        EXPECT_NEAR(app.Timing().UpdateCount() - after, 100, 1);
    }
}

TEST_F(MainLoop, SpeedScalesTheUpdateRateAndNeverStopsIt)
{
    struct Case {
        double speed;
        int perSecond;
    };
    // At or below 0.1 the updates still run (at their own rate); 0 runs
    // none.
    // 0.3 owes fractions of a millisecond between updates: the waits are
    // rounded up rather than spun.
    const Case cases[] = {{1.0, 100}, {0.25, 25}, {0.3, 30}, {0.1, 10}, {0.05, 5}, {0.0, 0}};
    app.Threads().SetLoadingAcknowledged(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        app.Timing().SetUpdateSpeed(c.speed);
        RunFor(1000);
        const int before = app.Timing().UpdateCount();
        RunFor(2000);
        EXPECT_NEAR(app.Timing().UpdateCount() - before, 2 * c.perSecond, 1);
    }
}

TEST_F(MainLoop, SpeedZeroStillTakesInput)
{
    RecordingWidget* widget = AddWidget(false);
    app.GetWidgetManager()->SetFocusWidget(widget);
    app.Timing().SetUpdateSpeed(0);
    RunFor(100);
    const int updates = app.Timing().UpdateCount();
    env.windows.MainWindow()->KeyDown('Q');
    RunFor(100);
    EXPECT_EQ(app.Timing().UpdateCount(), updates);
    EXPECT_NE(std::find(widget->log.begin(), widget->log.end(), "key 81"), widget->log.end());
}

// The longest run of update frames without a draw attempt or a sleep.
int LongestUpdateRun(const std::string& events)
{
    int longest = 0, run = 0;
    for (char e : events) {
        run = e == 'U' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST_F(MainLoop, AfterLoadingAtMostNineUpdatesRunBackToBack)
{
    struct Case {
        bool loadingAcknowledged;
        int longestRun;
    };
    for (const Case c : {Case{false, 20}, Case{true, 9}}) {
        SCOPED_TRACE(c.loadingAcknowledged);
        app.Threads().SetLoadingAcknowledged(c.loadingAcknowledged);
        RunFor(500);
        env.clock.Advance(5000);
        app.events.clear();
        EXPECT_EQ(RunWhileTimeStands(), 20);
        EXPECT_EQ(LongestUpdateRun(app.events), c.longestRun);
    }
}

// A display of a 60 Hz screen whose presents wait for the refresh: each
// takes presentUs (one refresh when they truly wait).
class PacedDisplay : public DDInterface {
public:
    PacedDisplay(QuibAppBase* owner, FakeClock& clock, uint32_t presentUs = 16667)
        : DDInterface(owner), clock(clock), presentUs(presentUs)
    {
    }
    int Init(Window* target, bool inWindow) override
    {
        const int result = DDInterface::Init(target, inWindow);
        refreshRate = 60;
        msPerRefresh = 16;
        // Its presents say they wait for the refresh: pacing may count on
        // them.
        app->Timing().SetVsyncBroken(false);
        return result;
    }
    bool Redraw(const Rect* clip) override
    {
        clock.AdvanceMicroseconds(presentUs);
        return DDInterface::Redraw(clip);
    }

private:
    FakeClock& clock;
    uint32_t presentUs;
};

TEST(MainLoopSmooth, RefreshPacedUpdatesRunFiveForThreePresentsAt60Hz)
{
    HeadlessAppEnvironment env;
    TestApp app;
    app.Timing().SetSmoothUpdates(true);
    app.Screen().SetWindowedWanted(false); // refresh pacing is for full screen
    app.SetDisplayFactory([&](QuibAppBase& owner) { return std::make_unique<PacedDisplay>(&owner, env.clock); });
    app.Initialize();
    ASSERT_FALSE(app.Screen().Windowed());
    ASSERT_EQ(app.Timing().RefreshRate(), 60);
    app.MainWindow()->Show(ShowCommand::ShowNoActivate); // as the main loop shows it
    auto* widget = app.Adopt(new RecordingWidget);
    widget->animate = true;
    widget->SetBounds(0, 0, 50, 50);

    for (int i = 0; i < 2000 && PresentCount(app) < 30; ++i)
        app.AppStep(nullptr);
    const int updates = app.Timing().UpdateCount();
    const int presents = PresentCount(app);
    app.fractions.clear();
    for (int i = 0; i < 100000 && PresentCount(app) < presents + 300; ++i)
        app.AppStep(nullptr);
    ASSERT_EQ(PresentCount(app), presents + 300);
    EXPECT_NEAR(double(app.Timing().UpdateCount() - updates) / 300, 5.0 / 3.0, 0.02);
    ASSERT_FALSE(app.fractions.empty());
    for (float f : app.fractions)
        EXPECT_FLOAT_EQ(f, float(1000.0 / 600.0));
    EXPECT_TRUE(app.Timing().Pace(false, false, false).refreshPaced);
}

// Presents that claim to wait for the refresh but return early make the
// refresh pacing run the game fast: more than 10 % fast for three game
// seconds in a row, and the clock paces from then on.
TEST(MainLoopSmooth, RefreshPacingThatRunsMoreThanTenPercentFastFallsBackToTheClock)
{
    struct Case {
        uint32_t presentUs;
        bool broken;
    };
    // 16667: the refresh itself; 15500: 7.5 % fast; 14500: 15 % fast; 0: a
    // present that returns at once.
    for (const Case c : {Case{16667, false}, Case{15500, false}, Case{14500, true}, Case{0, true}}) {
        SCOPED_TRACE(c.presentUs);
        HeadlessAppEnvironment env;
        TestApp app;
        app.Timing().SetSmoothUpdates(true);
        app.Screen().SetWindowedWanted(false);
        app.Screen().SetAppWidth(160); // a small screen: quick presents
        app.Screen().SetAppHeight(120);
        env.windows.screen = ScreenMetrics{160, 120, {0, 0, 160, 100}, 60, 32};
        app.SetDisplayFactory([&](QuibAppBase& owner) {
            return std::make_unique<PacedDisplay>(&owner, env.clock, c.presentUs);
        });
        app.Initialize();
        ASSERT_FALSE(app.Screen().Windowed());
        ASSERT_TRUE(app.Timing().Pace(false, false, false).refreshPaced);
        app.Threads().SetLoadingAcknowledged(true);
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        auto* widget = app.Adopt(new RecordingWidget);
        widget->animate = true;
        widget->SetBounds(0, 0, 50, 50);

        // Six game seconds.
        for (int i = 0; i < 200000 && app.Timing().UpdateCount() < 600; ++i)
            app.AppStep(nullptr);
        EXPECT_EQ(app.Timing().Pace(false, false, false).refreshPaced, !c.broken);
        if (!c.broken)
            continue;
        // Then the clock: 100 updates a real second.
        const uint32_t start = env.clock.Milliseconds();
        const int before = app.Timing().UpdateCount();
        for (int i = 0; i < 200000 && env.clock.Milliseconds() - start < 3000; ++i)
            app.AppStep(nullptr);
        EXPECT_NEAR(app.Timing().UpdateCount() - before, 300, 4);
    }
}

// The system clock, noting when the main loop waits for its next update.
// It waits only when it owes the updates less than a period: at the clock
// reading it waits on (its last before the sleep) the game has had all the
// real time until then but for that part of a period and what the
// catch-up's cap dropped.
class WaitNotingClock : public SystemClock {
public:
    uint32_t Milliseconds() override
    {
        const uint32_t now = SystemClock::Milliseconds();
        if (std::this_thread::get_id() == loop)
            lastRead = now;
        return now;
    }
    void Sleep(uint32_t ms) override
    {
        if (std::this_thread::get_id() == loop) {
            waitedAt = lastRead;
            ++waits;
        }
        SystemClock::Sleep(ms);
    }
    const std::thread::id loop = std::this_thread::get_id();
    uint32_t lastRead = 0;
    uint32_t waitedAt = 0;
    int waits = 0;
};

// On the real clock, with a presenter that returns at once (it cannot wait
// for a refresh), the game runs at its own speed in a window and in full
// screen with smooth updates alike: 100 updates a second, within 2 % over
// five seconds between two of the loop's waits for its next update. Time
// the process did not get is allowed for where the catch-up's cap (200 ms)
// may have dropped it: in a stretch between two waits, what goes beyond
// the cap less the period owed at its start (under 20 ms). Before its
// first wait the loop gives no more than the real time and the cap.
TEST(MainLoopRealClock, GameTimeFollowsRealTimeInWindowAndFullScreen)
{
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        HeadlessAppEnvironment env;
        WaitNotingClock clock;
        SetClock(&clock);
        TestApp app;
        app.Timing().SetSmoothUpdates(true);
        app.Screen().SetWindowedWanted(!fullScreen);
        app.Screen().SetAppWidth(160); // a small screen: the steps cost little
        app.Screen().SetAppHeight(120);
        env.windows.screen = ScreenMetrics{200, 150, {0, 0, 200, 130}, 60, 32};
        app.Initialize();
        ASSERT_EQ(app.Screen().Windowed(), !fullScreen);
        app.WindowState().EnterMainLoop(TimeGetTime());
        app.Threads().SetLoadingAcknowledged(true);
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        auto* widget = app.Adopt(new RecordingWidget);
        widget->animate = true; // a present after every update
        widget->SetBounds(0, 0, 50, 50);
        if (fullScreen) {
            EXPECT_FALSE(app.Timing().Pace(false, false, false).refreshPaced)
                << "the presents cannot wait for the refresh: the clock paces";
        }

        for (int i = 0; i < 20; ++i)
            app.AppStep(nullptr); // the first accumulation
        struct Moment {
            uint32_t at;
            int updates;
        };
        const Moment begun{clock.Milliseconds(), app.Timing().UpdateCount()};
        std::vector<Moment> waits;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while ((waits.empty() || waits.back().at - waits.front().at < 5000) &&
               std::chrono::steady_clock::now() < limit) {
            const int before = clock.waits;
            app.AppStep(nullptr);
            if (clock.waits != before)
                waits.push_back({clock.waitedAt, app.Timing().UpdateCount()});
        }
        const Moment first = waits.empty() ? Moment{clock.Milliseconds(), app.Timing().UpdateCount()}
                                           : waits.front();
        SetClock(&env.clock);
        const int period = app.Timing().FramePeriodMs();
        const auto real = [](const Moment& from, const Moment& to) { return double(to.at - from.at); };
        const auto game = [&](const Moment& from, const Moment& to) {
            return double(to.updates - from.updates) * period;
        };
        EXPECT_LE(game(begun, first), real(begun, first) + 200 + period)
            << "updates run fast before the loop first waits";
        ASSERT_GE(waits.size(), 2u) << "the loop did not wait for its updates";
        ASSERT_GE(waits.back().at - waits.front().at, 5000u) << "the loop stopped waiting for its updates";
        double lost = 0;
        for (size_t i = 1; i < waits.size(); ++i)
            lost += std::max(0.0, real(waits[i - 1], waits[i]) - 180.0);
        const double realMs = real(waits.front(), waits.back()), gameMs = game(waits.front(), waits.back());
        EXPECT_LE(gameMs, realMs * 1.02) << "updates run fast";
        EXPECT_GE(gameMs, realMs * 0.98 - lost)
            << "updates run slow; " << lost << " ms the process did not get may have gone beyond the cap";
    }
}

// Counts its own destruction.
struct NestedDeleteWidget : Widget {
    explicit NestedDeleteWidget(int* deletions) : counter(deletions) {}
    ~NestedDeleteWidget() override { ++*counter; }
    int* counter;
};

TEST_F(MainLoop, WidgetsQueuedByAnOuterStepOutliveNestedSteps)
{
    int outerDeleted = 0, innerDeleted = 0;
    int outerAfterNested = -1, innerAfterNested = -1;
    bool nesting = false, done = false;
    app.onUpdate = [&](int) {
        if (done)
            return;
        if (!nesting) {
            // An update at depth 1 queues a widget, then waits modally.
            nesting = true;
            app.QueueDeferredDelete(new NestedDeleteWidget(&outerDeleted));
            const int until = app.Timing().UpdateCount() + 3;
            while (app.Timing().UpdateCount() < until)
                app.AppStep(nullptr);
            outerAfterNested = outerDeleted;
            innerAfterNested = innerDeleted;
            done = true;
        } else if (innerDeleted == 0 && app.DeferredDeletes().Size() == 1) {
            EXPECT_EQ(app.Timing().StepDepth(), 2);
            app.QueueDeferredDelete(new NestedDeleteWidget(&innerDeleted));
        }
    };
    RunFor(200);
    EXPECT_TRUE(done);
    EXPECT_EQ(outerAfterNested, 0); // still queued while the nested steps ran
    EXPECT_EQ(innerAfterNested, 1); // deleted by the nested steps themselves
    EXPECT_EQ(outerDeleted, 1);     // deleted once the outer step went on
    EXPECT_TRUE(app.DeferredDeletes().Empty());
}

// A widget that queues a deletion when clicked; the deletion notes the
// update count it happened at.
struct QueueOnClick : Widget {
    explicit QueueOnClick(TestApp& owner) : app(owner) {}
    struct Noting : Widget {
        Noting(TestApp& owner, int* at) : app(owner), deletedAt(at) {}
        ~Noting() override { *deletedAt = app.Timing().UpdateCount(); }
        TestApp& app;
        int* deletedAt;
    };
    void OnMouseDown(int, int, ClickCode) override
    {
        clickedAt = app.Timing().UpdateCount();
        app.QueueDeferredDelete(new Noting(app, &deletedAt));
    }
    TestApp& app;
    int clickedAt = -1;
    int deletedAt = -1;
};

TEST_F(MainLoop, WhatInputQueuedForDeletionGoesBeforeTheNextUpdateAtAnyPace)
{
    // However much time the clock owes when the input comes, the deletion
    // (which may act) lands before the next update, as in a replay.
    auto* widget = app.Adopt(new QueueOnClick(app));
    widget->SetBounds(0, 0, 200, 200);
    for (uint32_t owedMs : {0u, 5u, 25u}) {
        SCOPED_TRACE(owedMs);
        widget->clickedAt = widget->deletedAt = -1;
        RunFor(30);
        env.windows.MainWindow()->MouseDown(InputEvent::Left, 50, 50);
        env.windows.MainWindow()->MouseUp(InputEvent::Left, 50, 50);
        env.clock.Advance(owedMs);
        RunFor(50);
        ASSERT_GE(widget->clickedAt, 0);
        EXPECT_EQ(widget->deletedAt, widget->clickedAt);
    }
}

TEST_F(MainLoop, ExitRunsOnceAndAbortsTheSteps)
{
    RunFor(100);
    app.RequestExit();
    app.RequestExit();
    EXPECT_EQ(app.exitHooks, 1);
    EXPECT_TRUE(app.Lifecycle().Exiting());
    EXPECT_FALSE(app.AppStepUntilUpdate());
    EXPECT_FALSE(app.AppStep(nullptr));
}

TEST_F(MainLoop, ExitAskedOnAnotherThreadHappensOnTheNextTimedStep)
{
    RunFor(100);
    std::thread other([&] { app.RequestExit(); });
    other.join();
    EXPECT_FALSE(app.Lifecycle().Exiting()); // not on that thread
    EXPECT_EQ(app.exitHooks, 0);
    app.RunMainLoop(); // ends with the exit the next timed step performs
    EXPECT_TRUE(app.Lifecycle().Exiting());
    EXPECT_EQ(app.exitHooks, 1);
}

TEST_F(MainLoop, ResetUpdateTimerDropsOwedTime)
{
    RunFor(100);
    env.clock.Advance(150);
    app.ResetUpdateTimer();
    EXPECT_EQ(RunWhileTimeStands(), 0);
}

} // namespace
} // namespace Quib
