/*
 * Paces the main loop's updates and draws. Pace derives the update period from the refresh rate,
 * speed and step mode. Accumulate adds the real time elapsed into a millisecond accumulator capped
 * at 200. UpdateDue compares the accumulator with the period, and FinishFraction takes one period
 * off it after each update. The Present methods space out the draws. CheckGameSpeed counts seconds
 * in which game time runs ahead of the clock, and after three such seconds in a row it stops
 * pacing on the display's refresh.
 */
#include "framework/app/AppTiming.h"

#include "framework/files/PrintfFormat.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>

namespace Quib {

AppTiming::AppTiming() : lastDrawTime(TimeGetTime()), nextDrawTime(lastDrawTime) {}

void AppTiming::BeginStep()
{
    if (frameState == FRAME_DONE)
        frameState = FRAME_MESSAGES;
    ++stepDepth;
}

UpdatePace AppTiming::Pace(bool demoPlaying, bool held, bool windowed) const
{
    UpdatePace pace;
    // Updates follow the refresh only in full screen, outside playback, while the refresh has not
    // been found too fast and the last draw was not skipped.
    pace.refreshPaced = !demoPlaying && smoothUpdates && !lastDrawSkipped && !vsyncBroken && !windowed;
    pace.timed = updateSpeed > 0 && !held;
    if (!pace.timed)
        return pace;
    const int rate = std::max(refreshRate, 1);
    const int period = PeriodMs();
    if (smoothUpdates) {
        // At 60 Hz and speed 1 the period is 16.67 ms; speed 2 halves it. With a 10 ms period,
        // frames is 1000/600, about 1.67.
        pace.period = 1000.0 / rate / updateSpeed;
        pace.frames = 1000.0 / (double(rate) * period);
    } else {
        // A 10 ms period at speed 0.5 gives 20 ms.
        pace.period = period / updateSpeed;
    }
    return pace;
}

void AppTiming::Accumulate(uint32_t now)
{
    // The first call only records the time. The 200 ms cap stops a long stall from piling up a
    // burst of catch-up updates.
    if (lastTimerTick != 0)
        updateAccumulatorMs = std::min(200.0, updateAccumulatorMs + double(now - lastTimerTick));
    lastTimerTick = now;
}

void AppTiming::ResetUpdateTimer(uint32_t now)
{
    updateAccumulatorMs = 0;
    lastTimerTick = now;
}

bool AppTiming::UpdateDue(const UpdatePace& pace, bool loadingAcknowledged)
{
    ++updatesSinceWait;
    // The limit is 10 updates at speed 1, 2 at speed 0.1 (the minimum) and 24 at speed 2.35. Once
    // that many have run since updatesSinceWait was cleared, and loading has been acknowledged, no
    // further update is due.
    const int runLimit = std::max(2, int(std::ceil(updateSpeed * 10)));
    if (idlePaused || (updatesSinceWait >= runLimit && loadingAcknowledged))
        return false;
    if (pace.refreshPaced)
        return !updatedSinceDraw || updateAccumulatorMs >= std::trunc(0.75 * pace.period);
    return updateAccumulatorMs >= pace.period;
}

void AppTiming::CheckGameSpeed(uint32_t now)
{
    // Every game second is counted in all the updates that ran (the extra
    // ones of smooth mode too).
    const int gameMs = (updateCount - refreshCheckUpdates) * PeriodMs();
    // The check waits until at least one game second has passed.
    if (gameMs < 1000)
        return;
    // Game time more than 10% ahead of the clock counts as a fast second. For example, 1000 game
    // ms in 850 real ms counts, since 850 × 1.1 = 935, which is less than 1000.
    if (refreshCheckTime != 0 && double(now - refreshCheckTime) * 1.1 < double(gameMs)) {
        if (++fastSeconds >= 3 && !vsyncBroken) {
            vsyncBroken = true;
            OutputDebugString(StrFormat("Updates run %d%% fast on the display's refresh; pacing on the clock\n",
                                        int(100.0 * gameMs / std::max(1u, now - refreshCheckTime) - 100.0)));
        }
    } else {
        fastSeconds = 0;
    }
    refreshCheckTime = now;
    refreshCheckUpdates = updateCount;
}

void AppTiming::NoteUpdateDue(bool ran)
{
    if (ran)
        frameState = FRAME_FRACTION;
    updatedSinceDraw = true;
}

void AppTiming::FinishFraction(const UpdatePace& pace)
{
    // When paced on the refresh, a further 0.2 ms is taken off and the result is clamped at 0.
    updateAccumulatorMs -= pace.period;
    if (pace.refreshPaced) {
        updateAccumulatorMs -= 0.2;
        if (updateAccumulatorMs <= 0)
            updateAccumulatorMs = 0;
    }
}

int AppTiming::WaitMs(const UpdatePace& pace) const
{
    // The milliseconds left until the next update, rounded up; this is negative when an update is
    // already overdue.
    return int(std::ceil(pace.period - updateAccumulatorMs));
}

int AppTiming::LoadingYieldMs(int workedMs, int sleptMs)
{
    // Twice the time worked, minus the time already slept, capped at 250: 40 ms worked and 30 ms
    // slept gives 50.
    return std::min(250, 2 * workedMs - sleptMs);
}

bool AppTiming::NoteWindowSeen(bool seen, uint32_t now)
{
    lastIdleCheck = now;
    // True only on the change from idle-paused back to seen.
    if (idlePaused && seen) {
        idlePaused = false;
        return true;
    }
    if (!seen)
        idlePaused = true;
    return false;
}

bool AppTiming::MayPresent(bool dirty, uint32_t now) const
{
    // With nothing dirty, a draw still happens once a second, or whenever one is forced. The int32
    // difference stays right when the clock wraps.
    if (!dirty && now - lastDrawTime < 1000 && !forceDraw)
        return false;
    return int32_t(now - nextDrawTime.load()) >= 0;
}

uint32_t AppTiming::BeginPresent(uint32_t now, int intervalMs)
{
    ++drawCount;
    lastDrawSkipped = false;
    const uint32_t interval = uint32_t(std::max(intervalMs, 0));
    // The wait left in the interval: an interval of 16 ms with 10 ms since the last draw gives 6.
    return now - lastDrawTime < interval ? interval - (now - lastDrawTime) : 0;
}

void AppTiming::EndPresent(uint32_t start, uint32_t now, uint32_t after, bool loadingUnderWay)
{
    lastDrawTime = now;
    Accumulate(after);
    lastPresentTime = int(after - now);
    const uint32_t spent = after - start;
    totalDrawTime += int(spent);
    if (loadingUnderWay) {
        // While loading runs, the next draw moves on by the spent time (at least 15 ms) plus 35,
        // but never to before now. For example, a next draw at 1000, 20 ms spent and now at 1030
        // give 1055.
        const uint32_t next = nextDrawTime.load() + std::max<uint32_t>(15, spent) + 35;
        nextDrawTime = int32_t(next - after) > 0 ? next : after;
    } else {
        nextDrawTime = after;
    }
    updatedSinceDraw = false;
    forceDraw = false;
}

void AppTiming::TakeDisplayRefresh(int rate, int intervalMs)
{
    refreshRate = std::max(rate, 1);
    frameIntervalMs = intervalMs;
}

void AppTiming::NotePresentShown()
{
    displayLost = false;
    lastRecoveryAttempt = 0;
    framePresented = true;
}

bool AppTiming::RecoveryDue(bool active, bool windowed, uint32_t now) const
{
    // An inactive window retries at most once a second.
    return active || (windowed && now - lastRecoveryAttempt > 1000);
}

bool AppTiming::CursorMayMove(uint32_t now) const
{
    if (!framePresented)
        return false;
    const uint32_t sinceDraw = now - nextDrawTime.load();
    // Before nextDrawTime the unsigned difference wraps to a large value, so the cursor may move
    // only within the frame interval plus 5 ms after it.
    return sinceDraw <= uint32_t(std::max(frameIntervalMs.load(), 0) + 5);
}

void AppTiming::WriteStatistics(uint32_t elapsedMs) const
{
    OutputDebugString(StrFormat("Seconds       = %g\r\n", elapsedMs / 1000.0));
    OutputDebugString(StrFormat("Sleep Count   = %d\r\n", sleepCount));
    OutputDebugString(StrFormat("Update Count  = %d\r\n", updateCount));
    OutputDebugString(StrFormat("Draw Count    = %d\r\n", drawCount));
    OutputDebugString(StrFormat("Draw Time     = %d\r\n", totalDrawTime));
    OutputDebugString(StrFormat("Screen Blt    = %d\r\n", lastPresentTime));
    // The guard keeps the average from dividing by zero.
    if (totalDrawTime + lastPresentTime > 0)
        OutputDebugString(
            StrFormat("Avg FPS       = %d\r\n", drawCount * 1000 / (totalDrawTime + lastPresentTime)));
}

} // namespace Quib
