#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Quib {

class QuibAppBase;

// The cursor thread and the loading thread, and what they share with the
// main thread.
class AppThreads {
public:
    std::thread::id MainThreadId() const { return mainThreadId; }
    // The thread was started and not yet joined.
    bool CursorThreadJoinable() const { return cursorThread.joinable(); }
    bool CursorThreadRunning() const { return cursorThreadRunning; }
    // The thread was started and not yet joined.
    bool LoadingThreadJoinable() const { return loadingThread.joinable(); }
    bool LoadingStarted() const { return loadingStarted; }
    void SetLoadingStarted(bool value) { loadingStarted = value; }
    bool LoadingFinished() const { return loadingFinished; }
    void SetLoadingFinished(bool value) { loadingFinished = value; }
    bool LoadingAcknowledged() const { return loadingAcknowledged; }
    void SetLoadingAcknowledged(bool value) { loadingAcknowledged = value; }
    bool LoadingThrottle() const { return loadingThrottle; }
    void SetLoadingThrottle(bool value) { loadingThrottle = value; }
    void SetStartLoadingOnRun(bool value) { startLoadingOnRun = value; }
    int LoadingTasksDone() const { return loadingTasksDone; }
    void SetLoadingTasksDone(int value) { loadingTasksDone = value; }
    int LoadingTasksTotal() const { return loadingTasksTotal; }
    void SetLoadingTasksTotal(int value) { loadingTasksTotal = value; }
    // One more loading task done (from the loading thread).
    void CountLoadingTaskDone() { ++loadingTasksDone; }

private:
    friend class QuibAppBase; // its own code works on the fields

    std::thread::id mainThreadId;
    std::thread cursorThread;
    std::atomic<bool> cursorThreadRunning{false};
    std::atomic<bool> cursorThreadStop{false};
    std::mutex cursorWakeMutex;
    std::condition_variable cursorWake;
    // Guards the main window against the cursor thread while it is
    // replaced.
    std::mutex mainWindowMutex;
    std::thread loadingThread;
    bool loadingStarted = false;
    // Set by the loading thread with release order once its work is done;
    // read with acquire order, so its results are visible.
    std::atomic<bool> loadingFinished{false};
    bool loadingAcknowledged = false;
    bool loadingThrottle = false;
    bool startLoadingOnRun = true;
    std::atomic<int> loadingTasksDone{0};
    std::atomic<int> loadingTasksTotal{0};
};

} // namespace Quib
