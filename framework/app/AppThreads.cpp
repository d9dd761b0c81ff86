/*
 * Runs two helper threads beside the main one. The cursor thread calls its tick about every 10 ms
 * under a condition-variable wait until it is finished or stopped. The loading thread runs one
 * work item and then publishes its end with release order. The main thread polls
 * LoadingDoneUnacknowledged; AcknowledgeLoading then joins the thread and lifts the throttle. The
 * destructor stops the cursor thread and joins the loading thread.
 */
#include "framework/app/AppThreads.h"

#include <algorithm>
#include <chrono>

namespace Quib {

AppThreads::~AppThreads()
{
    StopCursorThread();
    WaitForLoadingThread();
}

bool AppThreads::OnMainThread() const
{
    // Before NoteMainThread runs, mainThreadId is the default id, so every thread counts as the
    // main one.
    return mainThreadId == std::thread::id() || std::this_thread::get_id() == mainThreadId;
}

void AppThreads::StartCursorThread(std::function<void()> tick, std::function<bool()> finished)
{
    // A start while a cursor thread runs, or has not yet been joined, is ignored.
    if (cursorThreadRunning || cursorThread.joinable())
        return;
    cursorThreadStop = false;
    cursorThreadRunning = true;
    cursorThread = std::thread([this, tick = std::move(tick), finished = std::move(finished)] {
        std::unique_lock lock(cursorWakeMutex);
        while (!finished() && !cursorThreadStop) {
            // The lock is released around tick so that StopCursorThread can take the mutex and set
            // the stop flag while a tick is running.
            lock.unlock();
            tick();
            lock.lock();
            // The predicate catches a stop set before the wait began; without a stop, the wait
            // still returns after at most 10 ms.
            cursorWake.wait_for(lock, std::chrono::milliseconds(10),
                                [&] { return finished() || cursorThreadStop; });
        }
        // The thread clears this flag itself as it ends.
        cursorThreadRunning = false;
    });
}

void AppThreads::StopCursorThread()
{
    if (!cursorThread.joinable())
        return;
    {
        std::lock_guard lock(cursorWakeMutex);
        // Setting the flag under the mutex keeps the notify from falling between the thread's
        // check of the predicate and its wait.
        cursorThreadStop = true;
    }
    cursorWake.notify_all();
    // A thread cannot join itself, so a call from the cursor thread detaches it instead.
    if (cursorThread.get_id() != std::this_thread::get_id())
        cursorThread.join();
    else
        cursorThread.detach();
}

bool AppThreads::StartLoadingThread(std::function<void()> work)
{
    // loadingStarted stays true until the game resets it, so a second start for the same load is
    // refused.
    if (loadingStarted)
        return false;
    if (loadingThread.joinable())
        loadingThread.join(); // an earlier one, done
    loadingThrottle = true;
    loadingStarted = true;
    loadingFinished.store(false, std::memory_order_relaxed);
    loadingAcknowledged = false;
    loadingThread = std::thread([this, work = std::move(work)] {
        work();
        // Release: everything the loading work wrote is visible to the
        // thread that sees the flag.
        loadingFinished.store(true, std::memory_order_release);
    });
    return true;
}

bool AppThreads::LoadingDoneUnacknowledged() const
{
    return LoadingFinished() && !loadingAcknowledged;
}

void AppThreads::AcknowledgeLoading()
{
    if (loadingThread.joinable())
        loadingThread.join(); // its work is done: it only returns now
    loadingAcknowledged = true;
    loadingThrottle = false;
}

bool AppThreads::LoadingUnderWay() const
{
    return loadingStarted && !LoadingFinished();
}

void AppThreads::WaitForLoadingThread()
{
    if (loadingThread.joinable() && loadingThread.get_id() != std::this_thread::get_id())
        loadingThread.join();
}

double AppThreads::LoadingProgress() const
{
    if (loadingAcknowledged)
        return 1.0;
    if (!loadingStarted)
        return 0.0;
    const int total = loadingTasksTotal.load();
    if (total <= 0)
        return 0.0;
    // Three of four tasks done gives 0.75. The result is capped at 1 in case the done count runs
    // past the total.
    return std::min(1.0, double(loadingTasksDone.load()) / total);
}

} // namespace Quib
