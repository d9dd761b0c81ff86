// The main loop: application steps, timed updates, drawing and presenting,
// deferred deletes.
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PerfScope.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/UpdateClock.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cmath>

namespace Quib {

void QuibAppBase::RunMainLoop()
{
    while (!lifecycle_.exiting) {
        lifecycle_.stepAbort = false;
        AppStepUntilUpdate();
    }
}

bool QuibAppBase::AppStepUntilUpdate()
{
    for (;;) {
        if (lifecycle_.stepAbort)
            return false;
        bool updated = false;
        AppStep(&updated);
        if (updated)
            return true;
    }
}

bool QuibAppBase::AppStep(bool* updated)
{
    if (updated)
        *updated = false;
    if (lifecycle_.stepAbort)
        return false;
    if (timing_.frameState == FRAME_DONE)
        timing_.frameState = FRAME_MESSAGES;
    ++timing_.stepDepth;
    deferredDeletes.EnterStep();

    if (timing_.frameState == FRAME_MESSAGES) {
        if (lifecycle_.instanceLock && mainWindow && lifecycle_.notifyMessage != 0) {
            for (int n = lifecycle_.instanceLock->TakeNotifications(); n > 0; --n)
                GetWindowSystem().PostMessage(mainWindow.get(), lifecycle_.notifyMessage, 0, 0);
        }
        WindowSystem& windows = GetWindowSystem();
        WindowMessage message;
        while (!lifecycle_.exiting && windows.PeekMessage(message))
            windows.DispatchMessage(message);
        PlaybackDemoEvents();
        if (!window_.messageQueue.empty())
            ProcessDeferredMessage();
        else
            timing_.frameState = FRAME_UPDATE;
    } else {
        const int before = timing_.updateCount;
        switch (timing_.stepMode) {
        case STEP_RUN: RunTimedUpdate(true); break;
        case STEP_PAUSED:
            Sleep(uint32_t(std::max(timing_.framePeriodMs, 1)));
            timing_.frameState = FRAME_DONE;
            break;
        default: // one step asked for
            timing_.stepMode = STEP_PAUSED;
            DoUpdateFrames();
            UpdateFrameFraction(1.0f);
            DrawDirtyStuff();
            break;
        }
        if (updated)
            *updated = timing_.updateCount != before;
    }

    --timing_.stepDepth;
    deferredDeletes.LeaveStep();
    return true;
}

namespace {

// Adds the time since the last tick to the time owed to updates, at most
// 200 ms of it.
void Accumulate(double& accumulator, uint32_t& lastTick, uint32_t now)
{
    if (lastTick != 0)
        accumulator = std::min(200.0, accumulator + double(now - lastTick));
    lastTick = now;
}

} // namespace

bool QuibAppBase::RunTimedUpdate(bool allowSleep)
{
    if (lifecycle_.exitRequestedByThread.exchange(false))
        RequestExit();
    if (demo_.playing && demo_.pendingDemoDialog != 0 && OpenPendingDemoDialog())
        return true;

    const bool refreshPaced = !demo_.playing && timing_.smoothUpdates && !timing_.lastDrawSkipped && !timing_.vsyncBroken && !screen_.windowed;
    const int rate = std::max(timing_.refreshRate, 1);
    const int period = std::max(timing_.framePeriodMs, 1);
    const bool timed = timing_.updateSpeed > 0 && !(demo_.playing && (demo_.playbackPaused || demo_.demoDialogOpen));
    double P = 0;
    double F = 1.0;
    if (timed) {
        if (timing_.smoothUpdates) {
            P = 1000.0 / rate / timing_.updateSpeed;
            F = 1000.0 / (double(rate) * period);
        } else {
            P = period / timing_.updateSpeed;
        }
    }

    // Also once the target is reached: that ends the fast-forward's mute.
    if (demo_.playing && !demo_.demoDialogOpen && !timing_.idlePaused && DemoFastForward(F, P))
        return true;

    if (!timed) {
        // Nothing is timed: the next step pumps messages again, after a
        // frame's sleep rather than a busy loop. A demo dialog is drawn.
        timing_.frameState = FRAME_DONE;
        if (demo_.demoDialogOpen)
            DrawDirtyStuff();
        if (allowSleep)
            Sleep(uint32_t(period));
        ProcessDeferredDeletes();
        return true;
    }

    const uint32_t t0 = TimeGetTime();
    uint32_t slept = 0;
    if (!refreshPaced)
        Accumulate(timing_.updateAccumulatorMs, timing_.lastTimerTick, t0);

    bool ranUpdate = false;
    if (timing_.frameState == FRAME_UPDATE) {
        ++timing_.updatesSinceWait;
        // At least two: one update always runs between draws or waits,
        // however slow the speed.
        const int runLimit = std::max(2, int(std::ceil(timing_.updateSpeed * 10)));
        bool due;
        if (timing_.idlePaused || (timing_.updatesSinceWait >= runLimit && threads_.loadingAcknowledged))
            due = false;
        else if (refreshPaced)
            due = !timing_.updatedSinceDraw || timing_.updateAccumulatorMs >= std::trunc(0.75 * P);
        else
            due = timing_.updateAccumulatorMs >= P;
        if (due) {
            if (!demo_.playing && timing_.updateSpeed == 1.0)
                CheckGameSpeed(t0);
            ranUpdate = DoUpdateFrames();
            if (ranUpdate)
                timing_.frameState = FRAME_FRACTION;
            timing_.updatedSinceDraw = true;
        }
    } else if (timing_.frameState == FRAME_FRACTION) {
        timing_.frameState = FRAME_DONE;
        timing_.fractionAccumulator += F - 1;
        ProcessDeferredDeletes();
        while (timing_.fractionAccumulator >= 1) {
            PlaybackDemoEvents();
            ++timing_.updatesSinceWait;
            if (!DoUpdateFrames())
                break;
            ProcessDeferredDeletes();
            timing_.fractionAccumulator -= 1;
        }
        UpdateFrameFraction(float(F));
        ProcessDeferredDeletes();
        timing_.updateAccumulatorMs -= P;
        if (refreshPaced) {
            timing_.updateAccumulatorMs -= 0.2;
            if (timing_.updateAccumulatorMs <= 0)
                timing_.updateAccumulatorMs = 0;
        }
        ranUpdate = true; // on to the loading yield
    }

    if (!ranUpdate) {
        timing_.frameState = FRAME_DONE;
        timing_.updatesSinceWait = 0;
        if (timing_.idlePaused) {
            // Nothing runs while the window cannot be seen; the draw's idle
            // check tells when it can again. Meanwhile a frame's sleep.
            DrawDirtyStuff();
            timing_.updateAccumulatorMs = 0;
            if (!allowSleep)
                return false;
            ++timing_.sleepCount;
            Sleep(uint32_t(period));
            slept = uint32_t(period);
        } else if (timing_.updatedSinceDraw) {
            DrawDirtyStuff();
        } else {
            // Whole milliseconds, rounded up: a wait of less than one
            // would spin.
            const int wait = int(std::ceil(P - timing_.updateAccumulatorMs));
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                ++timing_.sleepCount;
                Sleep(uint32_t(wait));
                slept = uint32_t(wait);
            }
        }
    }

    if (threads_.loadingThrottle) {
        const int worked = int(TimeGetTime() - t0 - slept);
        const int yield = std::min(250, 2 * worked - int(slept));
        if (yield >= 0) {
            if (!allowSleep)
                return false;
            Sleep(uint32_t(yield));
        }
    }
    ProcessDeferredDeletes();
    return true;
}

void QuibAppBase::CheckGameSpeed(uint32_t now)
{
    // Every game second, counted in all the updates that ran (the extra
    // ones of smooth mode too), is held against the real time it took:
    // three in a row more than 10 % fast mean the presents do not wait for
    // the display's refresh, and the clock paces the rest of the run.
    const int gameMs = (timing_.updateCount - timing_.refreshCheckUpdates) * std::max(timing_.framePeriodMs, 1);
    if (gameMs < 1000)
        return;
    if (timing_.refreshCheckTime != 0 && double(now - timing_.refreshCheckTime) * 1.1 < double(gameMs)) {
        if (++timing_.fastSeconds >= 3 && !timing_.vsyncBroken) {
            timing_.vsyncBroken = true;
            OutputDebugString(StrFormat("Updates run %d%% fast on the display's refresh; pacing on the clock\n",
                                        int(100.0 * gameMs / std::max(1u, now - timing_.refreshCheckTime) - 100.0)));
        }
    } else {
        timing_.fastSeconds = 0;
    }
    timing_.refreshCheckTime = now;
    timing_.refreshCheckUpdates = timing_.updateCount;
}

bool QuibAppBase::DoUpdateFrames()
{
    PerfScope perf("QuibAppBase::DoUpdateFrames");
    if (timing_.idlePaused)
        return false;
    const auto acknowledgeLoading = [this] {
        if (threads_.loadingThread.joinable())
            threads_.loadingThread.join(); // its work is done: it only returns now
        threads_.loadingAcknowledged = true;
        threads_.loadingThrottle = false;
        OnLoadingComplete();
    };
    // What input queued for deletion goes before the next update, however
    // the steps between them fell: a deletion may act (a puzzle's win runs
    // as its actor goes), and a replay at another pace must see it at the
    // same update.
    const auto update = [this] {
        ProcessDeferredDeletes();
        UpdateOneFrame();
    };
    const bool finished = threads_.loadingFinished.load(std::memory_order_acquire);
    if (!demo_.playing) {
        if (finished && !threads_.loadingAcknowledged) {
            acknowledgeLoading();
            if (demo_.recording)
                RecordDemoEvent(9);
        }
        update();
        return true;
    }
    if (finished && !threads_.loadingAcknowledged && demo_.loadingEventReplayed)
        acknowledgeLoading();
    if (threads_.loadingAcknowledged == demo_.loadingEventReplayed && !DemoEventDueNow()) {
        update();
        return true;
    }
    return false;
}

void QuibAppBase::UpdateOneFrame()
{
    ++timing_.updateCount;
    // The game's time moves with the updates it gets.
    if (!window_.minimised) {
        UpdateClock::Advance(uint32_t(std::max(timing_.framePeriodMs, 1)));
        if (widgetManager->UpdateFrame())
            ++timing_.changedUpdateCount;
    }
    if (musicInterface)
        musicInterface->Update();
    PurgeReleasedSharedImages();
}

void QuibAppBase::UpdateFrameFraction(float frames)
{
    if (!timing_.smoothUpdates || window_.minimised)
        return;
    PerfScope perf("WidgetManager::UpdateFrame");
    TreeWalkFlags flags;
    widgetManager->InitTreeWalkFlags(flags);
    widgetManager->UpdateTreeElapsed(flags, frames);
    if (Widget* overlay = widgetManager->overlayWidget) {
        overlay->manager = widgetManager.get();
        overlay->UpdateTreeElapsed(flags, frames);
        overlay->manager = nullptr;
    }
}

bool QuibAppBase::DrawDirtyStuff()
{
    PerfScope perf("QuibAppBase::DrawDirtyStuff");
    const uint32_t start = TimeGetTime();
    const auto notPresented = [this] {
        timing_.NoteDrawSkipped();
        return false;
    };
    if (timing_.displayLost) {
        Redraw(nullptr);
        return notPresented();
    }
    if (start - timing_.lastIdleCheck > 1000)
        IdleCheck(start);
    if (timing_.idlePaused)
        return notPresented();

    developerTools.UpdateOverlays(*this);
    bool dirty = false;
    if (widgetManager->screenImage) {
        timing_.drawingScreen = true;
        dirty = widgetManager->DrawScreen();
        timing_.drawingScreen = false;
    }
    uint32_t now = TimeGetTime();
    if (!dirty && now - timing_.lastDrawTime < 1000 && !timing_.forceDraw)
        return notPresented();
    if (int32_t(now - timing_.nextDrawTime.load()) < 0)
        return notPresented();

    ++timing_.drawCount;
    timing_.lastDrawSkipped = false;
    if (timing_.waitForVSync && screen_.windowed && display) {
        const uint32_t interval = uint32_t(std::max(display->FrameIntervalMs(), 0));
        if (now - timing_.lastDrawTime < interval) {
            Sleep(interval - (now - timing_.lastDrawTime));
            now = TimeGetTime();
        }
    }
    timing_.lastDrawTime = now;
    // The overlays go over the finished screen, bottom right.
    developerTools.DrawOverlays(*this, widgetManager->screenImage);
    Redraw(nullptr);
    const uint32_t after = TimeGetTime();
    Accumulate(timing_.updateAccumulatorMs, timing_.lastTimerTick, after);
    timing_.lastPresentTime = int(after - now);
    const uint32_t spent = after - start;
    timing_.totalDrawTime += int(spent);

    if (threads_.loadingStarted && !threads_.loadingFinished.load(std::memory_order_acquire)) {
        const uint32_t next = timing_.nextDrawTime.load() + std::max<uint32_t>(15, spent) + 35;
        timing_.nextDrawTime = int32_t(next - after) > 0 ? next : after;
    } else {
        timing_.nextDrawTime = after;
    }
    timing_.updatedSinceDraw = false;
    timing_.forceDraw = false;
    return true;
}

void QuibAppBase::Redraw(const Rect* clip)
{
    PerfScope perf("QuibAppBase::Redraw");
    if (timing_.drawingScreen || lifecycle_.exiting || timing_.idlePaused)
        return;
    if (display && display->Redraw(clip)) {
        timing_.displayLost = false;
        timing_.lastRecoveryAttempt = 0;
        timing_.framePresented = true;
    } else {
        // The frame was not shown: whether its render target was refused
        // no longer tells.
        gD3DRenderTargetFailed = false;
        timing_.displayLost = true;
        const uint32_t now = TimeGetTime();
        const bool shownMinimised = mainWindow && mainWindow->IsMinimised();
        if ((window_.active || (screen_.windowed && now - timing_.lastRecoveryAttempt > 1000)) && !shownMinimised && !window_.minimised)
            RecoverDisplay();
    }
    ++timing_.redrawCount;
}

void QuibAppBase::RecoverDisplay()
{
    timing_.lastRecoveryAttempt = TimeGetTime();
    widgetManager->screenImage = nullptr;
    const ScreenRect work = GetWindowSystem().Screen().workArea;
    if (screen_.windowedWanted && work.Width() > 0 && (screen_.appWidth >= work.Width() || screen_.appHeight >= work.Height())) {
        if (screen_.fullScreenImpossible) {
            ShowFatalErrorW(
                GetStringEntry("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            lifecycle_.SetExitCode(kFatalExitCode);
            RequestExit();
        } else {
            screen_.fullScreenForced = true;
            SwitchScreenModeWindowed(false);
        }
        return;
    }
    const int result = InitDisplay();
    if (result == RESULT_INVALID_COLORDEPTH && screen_.windowed) {
        if (window_.active) {
            // Forced first: the switch is not the player's choice.
            screen_.fullScreenForced = true;
            SwitchScreenModeWindowed(false);
        }
    } else if (result == RESULT_3D_FAIL) {
        ChangeDisplay(false, true);
    } else if (result == RESULT_OK) {
        RefreshAllImages();
        widgetManager->screenImage = display->screenImage;
        widgetManager->InvalidateAll();
    }
}

void QuibAppBase::IdleCheck(uint32_t now)
{
    // The platform tells neither the screen saver's timeout nor the time of
    // the last input; it tells whether the window is shown. Updates and
    // draws pause while it is hidden. A minimised window is no pause: its
    // updates run on with the widgets at rest (UpdateOneFrame); some window
    // systems report it hidden too.
    timing_.lastIdleCheck = now;
    const ShowState state = mainWindow ? mainWindow->State() : ShowState::Normal;
    const bool unseen = !lifecycle_.screenSaverMode && state == ShowState::Hidden && !window_.minimisedNow &&
                        !window_.minimised;
    if (timing_.idlePaused && !unseen) {
        timing_.idlePaused = false;
        widgetManager->InvalidateAll();
    } else if (unseen) {
        timing_.idlePaused = true;
    }
}

void QuibAppBase::QueueDeferredDelete(Widget* widget)
{
    deferredDeletes.Queue(widget);
}

void QuibAppBase::ProcessDeferredDeletes()
{
    deferredDeletes.Flush();
}

void QuibAppBase::ResetUpdateTimer()
{
    timing_.updateAccumulatorMs = 0;
    timing_.lastTimerTick = TimeGetTime();
}

} // namespace Quib
