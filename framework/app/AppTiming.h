#pragma once
#include <atomic>
#include <cstdint>

namespace Quib {

// What the next timed step does.
enum FrameState : int { FRAME_MESSAGES = 0, FRAME_UPDATE = 1, FRAME_FRACTION = 2, FRAME_DONE = 3 };
// Set by the debug keys: running, one step asked for, paused.
enum StepMode : int { STEP_RUN = 0, STEP_ONCE = 1, STEP_PAUSED = 2 };

// How a timed step is paced.
struct UpdatePace {
    bool timed = false;        // updates run: speed above 0 and nothing holds them
    bool refreshPaced = false; // by the display's refresh (smooth updates in full screen)
    double period = 0;         // real milliseconds owed for one update
    double frames = 1.0;       // update frames one refresh stands for (smooth updates)
};

// The pacing of updates and draws: the time owed to updates, the step
// state and mode, the refresh rate and the check that presents really wait
// for it, the present's timing and the loading throttle's spacing of
// frames, the pause while the window cannot be seen, and the counters of
// updates, draws and sleeps.
class AppTiming {
public:
    // The first present may come at once.
    AppTiming();

    // Configuration: the length of one update frame, updates paced by the
    // display's refresh, presents spaced by it in a window.
    int FramePeriodMs() const { return framePeriodMs; }
    // The frame period, at least 1 ms.
    int PeriodMs() const { return framePeriodMs > 1 ? framePeriodMs : 1; }
    bool SmoothUpdates() const { return smoothUpdates; }
    void SetSmoothUpdates(bool value) { smoothUpdates = value; }
    bool WaitForVSync() const { return waitForVSync; }
    void SetWaitForVSync(bool value) { waitForVSync = value; }

    // The game's speed and the stepping of the debug keys.
    double UpdateSpeed() const { return updateSpeed; }
    void SetUpdateSpeed(double value) { updateSpeed = value; }
    int StepMode() const { return stepMode; }
    void SetStepMode(int value) { stepMode = value; }

    // ---- Application steps
    // A step begins (one deeper); one after a finished step pumps messages.
    void BeginStep();
    void EndStep() { --stepDepth; }
    int StepDepth() const { return stepDepth; }
    // The application is gone: no step runs any more.
    void ForgetSteps() { stepDepth = 0; }
    bool PumpsMessages() const { return frameState == FRAME_MESSAGES; }
    // No queued message is left: the next step is a timed one.
    void MessagesDone() { frameState = FRAME_UPDATE; }
    // The next step pumps messages again.
    void FinishStep() { frameState = FRAME_DONE; }

    // ---- Timed steps
    // The pace of this timed step. Held: a replay paused or under one of its
    // dialogs.
    UpdatePace Pace(bool demoPlaying, bool held, bool windowed) const;
    // The real time since the last tick is owed to updates, 200 ms at most.
    void Accumulate(uint32_t now);
    // Forgets the time owed, so that time spent elsewhere is not caught up.
    void ResetUpdateTimer(uint32_t now);
    // Nothing is owed (nothing runs while the window cannot be seen).
    void DropOwedTime() { updateAccumulatorMs = 0; }
    bool UpdatePending() const { return frameState == FRAME_UPDATE; }
    bool FractionPending() const { return frameState == FRAME_FRACTION; }
    // Whether an update is due now. At least two run between draws or
    // waits, however slow the speed; once loading is acknowledged at most
    // ten times the speed run back to back.
    bool UpdateDue(const UpdatePace& pace, bool loadingAcknowledged);
    // Held against real time every game second: three in a row more than
    // 10 % fast mean the presents do not wait for the display's refresh,
    // and the clock paces the rest of the run.
    void CheckGameSpeed(uint32_t now);
    // An update was due: it ran (true) or may not (a replay waits for its
    // event). The next step runs the fractional frames of a run one.
    void NoteUpdateDue(bool ran);
    // The fractional update frames of smooth mode, whole ones run first.
    void AddFraction(double frames) { fractionAccumulator += frames; }
    bool FractionOwed() const { return fractionAccumulator >= 1; }
    void TakeFraction() { fractionAccumulator -= 1; }
    // An update ran in a run of them without a draw or a wait.
    void CountRunUpdate() { ++updatesSinceWait; }
    // The fraction step ran: the period is paid (paced by the refresh a
    // little more, never below nothing).
    void FinishFraction(const UpdatePace& pace);
    // Nothing ran: the step draws or waits.
    void NoteWaited() { updatesSinceWait = 0; }
    bool UpdatedSinceDraw() const { return updatedSinceDraw; }
    // What is left to wait for the next update, in whole milliseconds
    // rounded up (a wait of less than one would spin).
    int WaitMs(const UpdatePace& pace) const;
    void CountSleep() { ++sleepCount; }
    // The main thread's sleep while the loading thread works: about twice
    // what it worked, at most 250 ms; negative for none.
    static int LoadingYieldMs(int workedMs, int sleptMs);

    // ---- Updates
    void CountUpdate() { ++updateCount; }
    int UpdateCount() const { return updateCount; }
    // The widget tree changed in an update.
    void NoteTreeChanged() { ++changedUpdateCount; }

    // ---- Draws and presents
    // The idle check runs once a second.
    bool IdleCheckDue(uint32_t now) const { return now - lastIdleCheck > 1000; }
    // Whether the window can be seen, as the idle check found at now;
    // true when updates and draws go on again after a pause.
    bool NoteWindowSeen(bool seen, uint32_t now);
    bool IdlePaused() const { return idlePaused; }
    void BeginScreenDraw() { drawingScreen = true; }
    void EndScreenDraw() { drawingScreen = false; }
    bool DrawingScreen() const { return drawingScreen; }
    // A frame may be presented at now: something changed (or a second has
    // passed, or a present was asked for), and not before the next allowed
    // time.
    bool MayPresent(bool dirty, uint32_t now) const;
    // Present the next frame even if nothing changed.
    void RequestPresent() { forceDraw = true; }
    // A present begins; with presents spaced by the refresh in a window,
    // what is left to wait of the interval.
    uint32_t BeginPresent(uint32_t now, int intervalMs);
    // The present begun at start was shown at now and done at after. While
    // loading runs the next is spaced max(15, draw time) + 35 ms on.
    void EndPresent(uint32_t start, uint32_t now, uint32_t after, bool loadingUnderWay);
    // A draw that presented nothing: the next timed step waits on the clock
    // rather than on the display's refresh.
    void NoteDrawSkipped()
    {
        updatedSinceDraw = false;
        lastDrawSkipped = true;
    }
    void CountRedraw() { ++redrawCount; }

    // ---- The display
    // The display's refresh, and its frame interval for the cursor thread.
    void TakeDisplayRefresh(int rate, int frameIntervalMs);
    // The refresh a replay recorded.
    void TakeReplayedRefreshRate(int rate) { refreshRate = rate; }
    int RefreshRate() const { return refreshRate; }
    void SetVsyncBroken(bool value) { vsyncBroken = value; }
    // A present was shown; the cursor thread may move the cursor from now.
    void NotePresentShown();
    // A present failed: the display is lost until one is shown again.
    void NotePresentFailed() { displayLost = true; }
    bool DisplayLost() const { return displayLost; }
    // Recovering a lost display is tried at once while active, else once a
    // second in a window.
    bool RecoveryDue(bool active, bool windowed, uint32_t now) const;
    void NoteRecoveryAttempt(uint32_t now) { lastRecoveryAttempt = now; }
    // The cursor thread may write the cursor position at now: a frame was
    // presented, and the next is due within a frame interval (and 5 ms).
    bool CursorMayMove(uint32_t now) const;

    // The run's statistics to the debugger output.
    void WriteStatistics(uint32_t elapsedMs) const;

private:
    int frameState = FRAME_MESSAGES;
    int stepDepth = 0;
    int stepMode = STEP_RUN;
    int framePeriodMs = 10;
    double updateSpeed = 1.0;
    bool smoothUpdates = false;
    int refreshRate = 100;
    bool vsyncBroken = false;
    bool waitForVSync = false;
    double updateAccumulatorMs = 0;
    uint32_t lastTimerTick = 0;
    double fractionAccumulator = 0;
    int updatesSinceWait = 0;
    bool updatedSinceDraw = true;
    bool lastDrawSkipped = false;
    bool drawingScreen = false;
    uint32_t lastDrawTime = 0;
    std::atomic<uint32_t> nextDrawTime{0}; // the cursor thread reads it
    bool forceDraw = false;
    int updateCount = 0;
    int drawCount = 0;
    int sleepCount = 0;
    int totalDrawTime = 0;
    int lastPresentTime = 0;
    int redrawCount = 0;
    int changedUpdateCount = 0;
    int refreshCheckUpdates = 0; // the update count at the last speed check
    uint32_t refreshCheckTime = 0;
    int fastSeconds = 0;
    bool idlePaused = false;
    bool displayLost = false;
    uint32_t lastIdleCheck = 0;
    uint32_t lastRecoveryAttempt = 0;
    std::atomic<bool> framePresented{false};
    std::atomic<int> frameIntervalMs{16}; // the display's, for the cursor thread
};

} // namespace Quib
