#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Quib {

// The cursor thread and the loading thread, and what they share with the
// main thread.
class AppThreads {
public:
    AppThreads() = default;
    // Both threads are joined.
    ~AppThreads();
    AppThreads(const AppThreads&) = delete;
    AppThreads& operator=(const AppThreads&) = delete;

    // The thread the application runs on; until it is known every thread
    // counts as it.
    void NoteMainThread() { mainThreadId = std::this_thread::get_id(); }
    std::thread::id MainThreadId() const { return mainThreadId; }
    bool OnMainThread() const;

    // The cursor thread: tick every 10 ms until finished says so or it is
    // stopped. Once at a time.
    void StartCursorThread(std::function<void()> tick, std::function<bool()> finished);
    // Stops and joins it (from itself: lets it go).
    void StopCursorThread();
    // Guards the main window against the cursor thread while it is
    // replaced.
    std::mutex& MainWindowMutex() { return mainWindowMutex; }

    // Runs the work on the loading thread once per load (false when a load
    // was started and not reset): the main thread throttles itself until
    // the end is acknowledged.
    bool StartLoadingThread(std::function<void()> work);
    // The loading work is done and the main thread has not taken it yet.
    bool LoadingDoneUnacknowledged() const;
    // The main thread takes the end of loading: the thread is joined and
    // the throttle ends.
    void AcknowledgeLoading();
    // Loading was started and is not done.
    bool LoadingUnderWay() const;
    // Joins the loading thread (not from itself).
    void WaitForLoadingThread();
    // 0 before loading starts, tasks done / total while it runs, exactly 1
    // once its end was acknowledged.
    double LoadingProgress() const;

    // The flags of a load, which the game resets for each board it loads.
    void SetLoadingStarted(bool value) { loadingStarted = value; }
    // Read with acquire order: what the loading work wrote is visible.
    bool LoadingFinished() const { return loadingFinished.load(std::memory_order_acquire); }
    void SetLoadingFinished(bool value) { loadingFinished = value; }
    bool LoadingAcknowledged() const { return loadingAcknowledged; }
    void SetLoadingAcknowledged(bool value) { loadingAcknowledged = value; }
    bool LoadingThrottle() const { return loadingThrottle; }
    void SetLoadingThrottle(bool value) { loadingThrottle = value; }
    bool StartLoadingOnRun() const { return startLoadingOnRun; }
    void SetStartLoadingOnRun(bool value) { startLoadingOnRun = value; }
    int LoadingTasksDone() const { return loadingTasksDone; }
    void SetLoadingTasksDone(int value) { loadingTasksDone = value; }
    int LoadingTasksTotal() const { return loadingTasksTotal; }
    void SetLoadingTasksTotal(int value) { loadingTasksTotal = value; }
    // One more loading task done (from the loading thread).
    void CountLoadingTaskDone() { ++loadingTasksDone; }

private:
    std::thread::id mainThreadId;
    std::thread cursorThread;
    std::atomic<bool> cursorThreadRunning{false};
    std::atomic<bool> cursorThreadStop{false};
    std::mutex cursorWakeMutex;
    std::condition_variable cursorWake;
    std::mutex mainWindowMutex;
    std::thread loadingThread;
    bool loadingStarted = false;
    // Set by the loading thread with release order once its work is done.
    std::atomic<bool> loadingFinished{false};
    bool loadingAcknowledged = false;
    bool loadingThrottle = false;
    bool startLoadingOnRun = true;
    std::atomic<int> loadingTasksDone{0};
    std::atomic<int> loadingTasksTotal{0};
};

} // namespace Quib
