#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Quib {

class SingleInstance;

// The exit code of a fatal error (a failure must not end as a success).
constexpr int kFatalExitCode = 1;

// The start and the exit of the application: its seed and start time, the
// single-instance lock, and the flags of an exit under way.
class AppLifecycle {
public:
    // The start time is the time of construction.
    AppLifecycle();
    ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    uint32_t LoadTime() const { return loadTime; }
    uint32_t RandomSeed() const { return randomSeed; }
    // The run's seed; both random generators start from it.
    void SeedRandom(uint32_t seed);

    bool Initialized() const { return initialized; }
    void MarkInitialized() { initialized = true; }

    // Screen-saver mode: input ends the run, and several copies may run.
    void RunAsScreenSaver();
    bool ScreenSaverMode() const { return screenSaverMode; }
    bool SingleInstanceOn() const { return singleInstance; }
    // Takes the product key's instance lock and its notify message; false
    // when another copy holds the lock.
    bool ClaimInstance(const std::string& productKey);
    // Asks the copy that holds the lock to come forward.
    void NotifyFirstCopy();
    // The requests to come forward since the last call (0 without a lock).
    int TakeNotifications();
    uint32_t NotifyMessage() const { return notifyMessage; }
    void ReleaseInstance();

    bool Exiting() const { return exiting; }
    void SetExiting(bool value) { exiting = value; }
    // The orderly exit begins, and aborts the steps; false when it had
    // begun already.
    bool BeginExit();
    // An exit asked for on another thread, which the main thread's next
    // timed step performs.
    void AskExitFromOtherThread() { exitRequestedByThread = true; }
    // The exit asked for on another thread, taken once.
    bool TakeExitRequest() { return exitRequestedByThread.exchange(false); }
    bool StepAbort() const { return stepAbort; }
    // The main loop steps on (until the exit aborts its steps again).
    void ResumeSteps() { stepAbort = false; }

    // What the process ends with: 0, or kFatalExitCode after a fatal error
    // whose exit goes the orderly way.
    int ExitCode() const { return exitCode; }
    void NoteFatalFailure() { exitCode = kFatalExitCode; }

private:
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

} // namespace Quib
