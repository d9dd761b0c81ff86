/*
 * Exercises the profiling timer, its scope guard, the stopwatch and the frame timer against a fake
 * clock, so every duration is exact. Each PerfTimer test runs inside a timing run that SetUp
 * starts and TearDown stops if the test left it running. Sections are opened and closed by name,
 * case folded, and their samples are committed only when the outermost open section closes.
 * Stopping the run turns the stored ticks into milliseconds for the report. The stopwatch and the
 * frame timer are checked on their own, the latter taking game time from UpdateClock rather than
 * from the wall clock.
 */
#include "framework/files/FrameTimer.h"
#include "framework/files/UpdateClock.h"
#include "framework/files/PerfScope.h"
#include "framework/files/PerfTimer.h"
#include "framework/files/Stopwatch.h"
#include "platform/headless/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace Quib {
namespace {

// The fake clock counts microseconds: 1000 ticks are one millisecond.
class PerfTimerTest : public ::testing::Test {
protected:
    // Every test starts a fresh run; StartTiming also discards the sections of any earlier run, as
    // the thread test shows at its end.
    void SetUp() override { PerfTimer::StartTiming(); }
    void TearDown() override
    {
        // Several tests stop the run themselves to read the report, so StopTiming is only called
        // here if the run is still going.
        if (PerfTimer::IsTiming())
            PerfTimer::StopTiming();
    }
    // Advance counts whole milliseconds; the tests use AdvanceMicroseconds where a fraction of a
    // millisecond matters.
    void Ms(uint32_t ms) { clock.Advance(ms); }

    ScopedFakeClock clock{1000};
};

TEST_F(PerfTimerTest, ARunWithoutSectionsReportsItsTotalOnly)
{
    clock.AdvanceMicroseconds(1500);
    PerfTimer::StopTiming();
    EXPECT_FALSE(PerfTimer::IsTiming());
    EXPECT_EQ(PerfTimer::TicksPerSecond(), 1000000u);
    // 1500 ticks at 1,000,000 per second are 1.5 ms, printed with two decimals; with no sections,
    // the total is the only line.
    EXPECT_EQ(PerfTimer::BuildPerfReport(), "Total Time: 1.50\n");
}

// Samples are applied only when the outermost section closes.
TEST_F(PerfTimerTest, InnerSectionsAreRecordedWhenTheOuterOneCloses)
{
    PerfTimer::BeginSection("Outer");
    Ms(1);
    for (int i = 0; i < 2; ++i) {
        PerfTimer::BeginSection("Inner");
        Ms(2 + i);
        PerfTimer::EndSection("Inner");
    }
    // While Outer is still open, not even the two Inner calls that have already closed can be
    // found.
    EXPECT_EQ(PerfTimer::FindSection("Inner"), nullptr);
    EXPECT_EQ(PerfTimer::FindSection("Outer"), nullptr);
    Ms(4);
    PerfTimer::EndSection("Outer");
    // Lookup folds case, so "inner" finds the section begun as "Inner".
    const PerfTimer::Section* inner = PerfTimer::FindSection("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->calls, 2);
    EXPECT_EQ(inner->totalTicks, 5000u);
    // Inner took 2 ms and then 3 ms, so the longest is the second call's 3000 ticks; totalTicks is
    // 2000 + 3000.
    EXPECT_DOUBLE_EQ(inner->longest, 3000.0); // ticks while timing
    // Outer spans 1 + 2 + 3 + 4 = 10 ms, its inner sections included.
    EXPECT_EQ(PerfTimer::FindSection("Outer")->totalTicks, 10000u);

    Ms(10);
    PerfTimer::StopTiming();
    // The whole run is 1 + 5 + 4 + 10 = 20 ms.
    EXPECT_DOUBLE_EQ(PerfTimer::GetTotalTime(), 20.0);
    EXPECT_DOUBLE_EQ(PerfTimer::FindSection("Inner")->totalTime, 5.0);
    EXPECT_DOUBLE_EQ(PerfTimer::FindSection("Inner")->longest, 3.0); // ms after stopping
    // Share is section time over total time (5/20 = 25%, 10/20 = 50%), printed after the percent
    // sign; avg is time over calls, 5/2 = 2.50.
    EXPECT_EQ(PerfTimer::BuildPerfReport(), "Total Time: 20.00\n"
                                            "Inner (2 calls, %25.00 time): 5.00 (2.50 avg, 3.00 longest)\n"
                                            "Outer (1 calls, %50.00 time): 10.00 (10.00 avg, 10.00 longest)\n");
}

TEST_F(PerfTimerTest, RecursiveSectionsCountEveryCallButTimeTheOutermost)
{
    PerfTimer::BeginSection("Draw");
    Ms(1);
    PerfTimer::BeginSection("DRAW");
    Ms(2);
    PerfTimer::EndSection("draw");
    Ms(3);
    PerfTimer::EndSection("Draw");
    const PerfTimer::Section* draw = PerfTimer::FindSection("Draw");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->calls, 2);
    EXPECT_EQ(draw->openDepth, 0);
    // The nested calls are counted as two, but only the outermost span is timed: 1 + 2 + 3 = 6 ms,
    // not 6 plus the inner 2; both ends are matched, so the depth is back to 0.
    EXPECT_EQ(draw->totalTicks, 6000u);
}

TEST_F(PerfTimerTest, SectionsAreReportedInNameOrderWithoutRegardToCase)
{
    for (const char* name : {"b", "A", "c"}) {
        PerfTimer::BeginSection(name);
        Ms(1);
        PerfTimer::EndSection(name);
    }
    PerfTimer::StopTiming();
    const std::string report = PerfTimer::BuildPerfReport();
    // The sections were begun as b, A, c; the report must list them as A, b, c, so sorting ignores
    // case.
    EXPECT_LT(report.find("\nA ("), report.find("\nb ("));
    EXPECT_LT(report.find("\nb ("), report.find("\nc ("));
}

TEST_F(PerfTimerTest, NothingIsRecordedWhileTimingIsOffOrOnAnotherThread)
{
    // Sections opened on another thread are ignored, whether through a PerfScope or through direct
    // calls.
    std::thread([] {
        PerfScope scope("Elsewhere");
        PerfTimer::BeginSection("Other");
        PerfTimer::EndSection("Other");
    }).join();
    PerfTimer::StopTiming();
    // Once the run is stopped, BeginSection neither records anything nor starts timing again, and
    // a new PerfScope is inactive.
    PerfTimer::BeginSection("Late");
    EXPECT_FALSE(PerfTimer::IsTiming());
    PerfScope scope("Late");
    EXPECT_FALSE(scope.active);
    EXPECT_EQ(PerfTimer::FindSection("Other"), nullptr);
    EXPECT_EQ(PerfTimer::FindSection("Elsewhere"), nullptr);
    EXPECT_EQ(PerfTimer::FindSection("Late"), nullptr);
    // The next run starts from nothing.
    PerfTimer::StartTiming();
    EXPECT_EQ(PerfTimer::FindSection("Late"), nullptr);
}

TEST_F(PerfTimerTest, AScopeEndsItsSectionOnce)
{
    {
        PerfScope scope("Scope");
        EXPECT_TRUE(scope.active);
        Ms(2);
        // End closes the section early, so neither the 5 ms that follow nor the scope's destructor
        // adds a second call or more time.
        scope.End();
        EXPECT_FALSE(scope.active);
        Ms(5);
    }
    const PerfTimer::Section* section = PerfTimer::FindSection("Scope");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->calls, 1);
    EXPECT_EQ(section->totalTicks, 2000u);
}

TEST_F(PerfTimerTest, AnEndWithoutItsStartChangesNothing)
{
    // An end with no matching begin creates no section; the second end of Real adds no time and
    // leaves its depth at 0.
    PerfTimer::EndSection("Stray");
    PerfTimer::BeginSection("Real");
    Ms(1);
    PerfTimer::EndSection("Real");
    PerfTimer::EndSection("Real");
    EXPECT_EQ(PerfTimer::FindSection("Stray"), nullptr);
    EXPECT_EQ(PerfTimer::FindSection("Real")->totalTicks, 1000u);
    EXPECT_EQ(PerfTimer::FindSection("Real")->openDepth, 0);
}

// A run of no measurable length gives no shares rather than NaN.
TEST_F(PerfTimerTest, AnEmptyRunHasNoShares)
{
    PerfTimer::BeginSection("Instant");
    PerfTimer::EndSection("Instant");
    PerfTimer::StopTiming();
    // Zero total time still gives a share of 0.00 and zero averages.
    EXPECT_EQ(PerfTimer::BuildPerfReport(),
              "Total Time: 0.00\nInstant (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");
}

TEST(Stopwatch, MeasuresUntilStopped)
{
    ScopedFakeClock clock(5);
    StartStopwatch();
    clock.Advance(250);
    // Read while running, the stopwatch gives the time elapsed so far.
    EXPECT_DOUBLE_EQ(GetStopwatchMs(), 250.0);
    clock.AdvanceMicroseconds(500);
    StopStopwatch();
    EXPECT_FALSE(IsStopwatchRunning());
    clock.Advance(1000);
    // Stopping freezes the reading at 250.5 ms, although the clock then moves on by a full second.
    EXPECT_DOUBLE_EQ(GetStopwatchMs(), 250.5);
    StartStopwatch();
    // Starting again resets the reading to zero.
    EXPECT_DOUBLE_EQ(GetStopwatchMs(), 0.0);
}

TEST(FrameTimer, AveragesTheLastTwentyFramesOfGameTime)
{
    // The wall clock races on; only the update clock counts.
    ScopedFakeClock clock(100);
    FrameTimer& timer = FrameTimer::GetInstance();
    EXPECT_EQ(&timer, &FrameTimer::GetInstance());
    timer.Reset();
    // Reset fills the window with its full twenty samples.
    EXPECT_EQ(timer.samples.size(), 20u);
    EXPECT_EQ(timer.limit, 20);

    clock.Advance(5000);
    UpdateClock::Advance(50);
    // The wall clock's 5000 ms are ignored. One 50 ms update replaces the oldest of the twenty
    // 0.03 s samples Reset left, giving (19 × 0.03 + 0.05) / 20, and the window stays at twenty.
    EXPECT_NEAR(timer.Step(), (19 * 0.03 + 0.05) / 20, 1e-6);
    EXPECT_EQ(timer.samples.size(), 20u);
    for (int i = 0; i < 19; ++i) {
        clock.Advance(3);
        UpdateClock::Advance(10);
        timer.Step();
    }
    // Only the 20 latest samples count: 0.05 and nineteen of 0.01.
    EXPECT_NEAR(timer.average, (0.05 + 19 * 0.01) / 20, 1e-6);

    // A stall counts as 30 s at most; the scale applies.
    UpdateClock::Advance(100000);
    timer.Step();
    // The 100,000 ms update is clamped to 30 s.
    EXPECT_FLOAT_EQ(timer.samples.back(), 30.0f);
    timer.scale = 0.5f;
    UpdateClock::Advance(20);
    timer.Step();
    // At scale 0.5, a 20 ms update is recorded as 0.01 s.
    EXPECT_NEAR(timer.samples.back(), 0.01, 1e-6);
    timer.scale = 1.0f;
    // No update, no time, however long the wall clock ran.
    clock.Advance(1000);
    timer.Step();
    EXPECT_FLOAT_EQ(timer.samples.back(), 0.0f);
}

} // namespace
} // namespace Quib
