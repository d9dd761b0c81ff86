// The main loop: application steps, timed updates, drawing and presenting,
// deferred deletes.
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PerfScope.h"
#include "framework/files/UpdateClock.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace Quib {

void QuibAppBase::RunMainLoop()
{
    while (!lifecycle.Exiting()) {
        lifecycle.ResumeSteps();
        AppStepUntilUpdate();
    }
}

bool QuibAppBase::AppStepUntilUpdate()
{
    for (;;) {
        if (lifecycle.StepAbort())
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
    if (lifecycle.StepAbort())
        return false;
    timing.BeginStep();
    deferredDeletes.EnterStep();

    if (timing.PumpsMessages()) {
        if (mainWindow && lifecycle.NotifyMessage() != 0) {
            for (int n = lifecycle.TakeNotifications(); n > 0; --n)
                GetWindowSystem().PostMessage(mainWindow.get(), lifecycle.NotifyMessage(), 0, 0);
        }
        WindowSystem& windows = GetWindowSystem();
        WindowMessage message;
        while (!lifecycle.Exiting() && windows.PeekMessage(message))
            windows.DispatchMessage(message);
        PlaybackDemoEvents();
        if (window.HasMessages())
            ProcessDeferredMessage();
        else
            timing.MessagesDone();
    } else {
        const int before = timing.UpdateCount();
        switch (timing.StepMode()) {
        case STEP_RUN: RunTimedUpdate(true); break;
        case STEP_PAUSED:
            Sleep(uint32_t(timing.PeriodMs()));
            timing.FinishStep();
            break;
        default: // one step asked for
            timing.SetStepMode(STEP_PAUSED);
            DoUpdateFrames();
            UpdateFrameFraction(1.0f);
            DrawDirtyStuff();
            break;
        }
        if (updated)
            *updated = timing.UpdateCount() != before;
    }

    timing.EndStep();
    deferredDeletes.LeaveStep();
    return true;
}

bool QuibAppBase::RunTimedUpdate(bool allowSleep)
{
    if (lifecycle.TakeExitRequest())
        RequestExit();
    if (demo.Playing() && OpenPendingDemoDialog())
        return true;

    const UpdatePace pace = timing.Pace(demo.Playing(), demo.HeldStill(), screen.Windowed());
    const int period = timing.PeriodMs();

    // Also once the target is reached: that ends the fast-forward's mute.
    if (demo.Playing() && !demo.DemoDialogOpen() && !timing.IdlePaused() &&
        DemoFastForward(pace.frames, pace.period))
        return true;

    if (!pace.timed) {
        // Nothing is timed: the next step pumps messages again, after a
        // frame's sleep rather than a busy loop. A demo dialog is drawn.
        timing.FinishStep();
        if (demo.DemoDialogOpen())
            DrawDirtyStuff();
        if (allowSleep)
            Sleep(uint32_t(period));
        ProcessDeferredDeletes();
        return true;
    }

    const uint32_t t0 = TimeGetTime();
    uint32_t slept = 0;
    if (!pace.refreshPaced)
        timing.Accumulate(t0);

    bool ranUpdate = false;
    if (timing.UpdatePending()) {
        if (timing.UpdateDue(pace, threads.LoadingAcknowledged())) {
            if (!demo.Playing() && timing.UpdateSpeed() == 1.0)
                timing.CheckGameSpeed(t0);
            ranUpdate = DoUpdateFrames();
            timing.NoteUpdateDue(ranUpdate);
        }
    } else if (timing.FractionPending()) {
        timing.FinishStep();
        timing.AddFraction(pace.frames - 1);
        ProcessDeferredDeletes();
        while (timing.FractionOwed()) {
            PlaybackDemoEvents();
            timing.CountRunUpdate();
            if (!DoUpdateFrames())
                break;
            ProcessDeferredDeletes();
            timing.TakeFraction();
        }
        UpdateFrameFraction(float(pace.frames));
        ProcessDeferredDeletes();
        timing.FinishFraction(pace);
        ranUpdate = true; // on to the loading yield
    }

    if (!ranUpdate) {
        timing.FinishStep();
        timing.NoteWaited();
        if (timing.IdlePaused()) {
            // Nothing runs while the window cannot be seen; the draw's idle
            // check tells when it can again. Meanwhile a frame's sleep.
            DrawDirtyStuff();
            timing.DropOwedTime();
            if (!allowSleep)
                return false;
            timing.CountSleep();
            Sleep(uint32_t(period));
            slept = uint32_t(period);
        } else if (timing.UpdatedSinceDraw()) {
            DrawDirtyStuff();
        } else {
            const int wait = timing.WaitMs(pace);
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                timing.CountSleep();
                Sleep(uint32_t(wait));
                slept = uint32_t(wait);
            }
        }
    }

    if (threads.LoadingThrottle()) {
        const int yield = AppTiming::LoadingYieldMs(int(TimeGetTime() - t0 - slept), int(slept));
        if (yield >= 0) {
            if (!allowSleep)
                return false;
            Sleep(uint32_t(yield));
        }
    }
    ProcessDeferredDeletes();
    return true;
}

bool QuibAppBase::DoUpdateFrames()
{
    PerfScope perf("QuibAppBase::DoUpdateFrames");
    if (timing.IdlePaused())
        return false;
    const auto acknowledgeLoading = [this] {
        threads.AcknowledgeLoading();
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
    const bool loadingDone = threads.LoadingDoneUnacknowledged();
    if (!demo.Playing()) {
        if (loadingDone) {
            acknowledgeLoading();
            if (demo.Recording())
                RecordDemoEvent(9);
        }
        update();
        return true;
    }
    if (loadingDone && demo.LoadingEventReplayed())
        acknowledgeLoading();
    if (threads.LoadingAcknowledged() == demo.LoadingEventReplayed() && !DemoEventDueNow()) {
        update();
        return true;
    }
    return false;
}

void QuibAppBase::UpdateOneFrame()
{
    timing.CountUpdate();
    // The game's time moves with the updates it gets.
    if (!window.Minimised()) {
        UpdateClock::Advance(uint32_t(timing.PeriodMs()));
        if (widgetManager->UpdateFrame())
            timing.NoteTreeChanged();
    }
    if (musicInterface)
        musicInterface->Update();
    PurgeReleasedSharedImages();
}

void QuibAppBase::UpdateFrameFraction(float frames)
{
    if (!timing.SmoothUpdates() || window.Minimised())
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
        timing.NoteDrawSkipped();
        return false;
    };
    if (timing.DisplayLost()) {
        Redraw(nullptr);
        return notPresented();
    }
    if (timing.IdleCheckDue(start))
        IdleCheck(start);
    if (timing.IdlePaused())
        return notPresented();

    developerTools.UpdateOverlays(*this);
    bool dirty = false;
    if (widgetManager->screenImage) {
        timing.BeginScreenDraw();
        dirty = widgetManager->DrawScreen();
        timing.EndScreenDraw();
    }
    uint32_t now = TimeGetTime();
    if (!timing.MayPresent(dirty, now))
        return notPresented();

    // In a window "WaitForVSync" spaces the presents by the refresh.
    const bool spaced = timing.WaitForVSync() && screen.Windowed() && display;
    if (const uint32_t wait = timing.BeginPresent(now, spaced ? display->FrameIntervalMs() : 0)) {
        Sleep(wait);
        now = TimeGetTime();
    }
    // The overlays go over the finished screen, bottom right.
    developerTools.DrawOverlays(*this, widgetManager->screenImage);
    Redraw(nullptr);
    timing.EndPresent(start, now, TimeGetTime(), threads.LoadingUnderWay());
    return true;
}

void QuibAppBase::Redraw(const Rect* clip)
{
    PerfScope perf("QuibAppBase::Redraw");
    if (timing.DrawingScreen() || lifecycle.Exiting() || timing.IdlePaused())
        return;
    if (display && display->Redraw(clip)) {
        timing.NotePresentShown();
    } else {
        // The frame was not shown: whether its render target was refused
        // no longer tells.
        gD3DRenderTargetFailed = false;
        timing.NotePresentFailed();
        const uint32_t now = TimeGetTime();
        const bool shownMinimised = mainWindow && mainWindow->IsMinimised();
        if (timing.RecoveryDue(window.Active(), screen.Windowed(), now) && !shownMinimised && !window.Minimised())
            RecoverDisplay();
    }
    timing.CountRedraw();
}

void QuibAppBase::RecoverDisplay()
{
    timing.NoteRecoveryAttempt(TimeGetTime());
    widgetManager->screenImage = nullptr;
    const ScreenRect work = GetWindowSystem().Screen().workArea;
    if (screen.WindowDoesNotFit(work)) {
        if (screen.FullScreenImpossible()) {
            ShowFatalErrorW(
                GetStringEntry("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            lifecycle.NoteFatalFailure();
            RequestExit();
        } else {
            screen.ForceFullScreen();
            SwitchScreenModeWindowed(false);
        }
        return;
    }
    const int result = InitDisplay();
    if (result == RESULT_INVALID_COLORDEPTH && screen.Windowed()) {
        if (window.Active()) {
            // Forced first: the switch is not the player's choice.
            screen.ForceFullScreen();
            SwitchScreenModeWindowed(false);
        }
    } else if (result == RESULT_3D_FAIL) {
        ChangeDisplay(false, true);
    } else if (result == RESULT_OK) {
        RefreshAllImages();
        widgetManager->screenImage = display->screenImage.get();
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
    const ShowState state = mainWindow ? mainWindow->State() : ShowState::Normal;
    const bool unseen = !lifecycle.ScreenSaverMode() && state == ShowState::Hidden && !window.MinimisedNow() &&
                        !window.Minimised();
    if (timing.NoteWindowSeen(!unseen, now))
        widgetManager->InvalidateAll();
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
    timing.ResetUpdateTimer(TimeGetTime());
}

} // namespace Quib
