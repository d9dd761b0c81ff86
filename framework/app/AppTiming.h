#pragma once
#include <atomic>
#include <cstdint>

namespace Quib {

class QuibAppBase;

// What the next timed step does.
enum FrameState : int { FRAME_MESSAGES = 0, FRAME_UPDATE = 1, FRAME_FRACTION = 2, FRAME_DONE = 3 };
// Set by the debug keys: running, one step asked for, paused.
enum StepMode : int { STEP_RUN = 0, STEP_ONCE = 1, STEP_PAUSED = 2 };

// The pacing of updates and draws: the time owed to updates, the step
// mode, the refresh rate and its speed check, and the counters of updates,
// draws and sleeps.
class AppTiming {
public:
    int StepDepth() const { return stepDepth; }
    int StepMode() const { return stepMode; }
    void SetStepMode(int value) { stepMode = value; }
    int FramePeriodMs() const { return framePeriodMs; }
    void SetFramePeriodMs(int value) { framePeriodMs = value; }
    double UpdateSpeed() const { return updateSpeed; }
    void SetUpdateSpeed(double value) { updateSpeed = value; }
    bool SmoothUpdates() const { return smoothUpdates; }
    void SetSmoothUpdates(bool value) { smoothUpdates = value; }
    int RefreshRate() const { return refreshRate; }
    bool VsyncBroken() const { return vsyncBroken; }
    void SetVsyncBroken(bool value) { vsyncBroken = value; }
    bool WaitForVSync() const { return waitForVSync; }
    void SetWaitForVSync(bool value) { waitForVSync = value; }
    void SetUpdatedSinceDraw(bool value) { updatedSinceDraw = value; }
    // A draw that presented nothing: the next timed step waits on the clock
    // rather than on the display's refresh.
    void NoteDrawSkipped()
    {
        updatedSinceDraw = false;
        lastDrawSkipped = true;
    }
    void SetNextDrawTime(uint32_t value) { nextDrawTime = value; }
    bool ForceDraw() const { return forceDraw; }
    void SetForceDraw(bool value) { forceDraw = value; }
    int UpdateCount() const { return updateCount; }
    void SetUpdateCount(int value) { updateCount = value; }
    int DrawCount() const { return drawCount; }
    bool IdlePaused() const { return idlePaused; }
    bool DisplayLost() const { return displayLost; }
    void SetFramePresented(bool value) { framePresented = value; }

private:
    friend class QuibAppBase; // its own code works on the fields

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
