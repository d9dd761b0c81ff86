#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace Quib {

class SingleInstance;
class QuibAppBase;

// The start and the exit of the application: its seed and start time, the
// single-instance lock, and the flags of an exit under way.
class AppLifecycle {
public:
    uint32_t LoadTime() const { return loadTime; }
    uint32_t RandomSeed() const { return randomSeed; }
    void SetRandomSeed(uint32_t value) { randomSeed = value; }
    bool Exiting() const { return exiting; }
    void SetExiting(bool value) { exiting = value; }
    bool StepAbort() const { return stepAbort; }
    void SetStepAbort(bool value) { stepAbort = value; }
    bool ExitRequestedByThread() const { return exitRequestedByThread; }
    bool Initialized() const { return initialized; }
    bool ScreenSaverMode() const { return screenSaverMode; }
    void SetScreenSaverMode(bool value) { screenSaverMode = value; }
    bool SingleInstanceOn() const { return singleInstance; }
    // What the process ends with: 0, or kFatalExitCode after a fatal error
    // whose exit goes the orderly way.
    int ExitCode() const { return exitCode; }
    void SetExitCode(int value) { exitCode = value; }

private:
    friend class QuibAppBase; // its own code works on the fields

    uint32_t loadTime = 0;
    uint32_t randomSeed = 0;
    std::atomic<bool> exiting{false};
    bool stepAbort = false;
    std::atomic<bool> exitRequestedByThread{false};
    bool initialized = false;
    bool screenSaverMode = false;
    bool singleInstance = true;
    std::unique_ptr<SingleInstance> instanceLock;
    uint32_t notifyMessage = 0;
    std::atomic<int> exitCode{0};
};

// The exit code of a fatal error (a failure must not end as a success).
constexpr int kFatalExitCode = 1;

} // namespace Quib
