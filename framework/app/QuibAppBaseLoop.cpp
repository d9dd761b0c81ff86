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
    while (!lifecycle_.Exiting()) {
        lifecycle_.ResumeSteps();
        AppStepUntilUpdate();
    }
}

bool QuibAppBase::AppStepUntilUpdate()
{
    for (;;) {
        if (lifecycle_.StepAbort())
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
    if (lifecycle_.StepAbort())
        return false;
    timing_.BeginStep();
    deferredDeletes.EnterStep();

    if (timing_.PumpsMessages()) {
        if (mainWindow && lifecycle_.NotifyMessage() != 0) {
            for (int n = lifecycle_.TakeNotifications(); n > 0; --n)
                GetWindowSystem().PostMessage(mainWindow.get(), lifecycle_.NotifyMessage(), 0, 0);
        }
        WindowSystem& windows = GetWindowSystem();
        WindowMessage message;
        while (!lifecycle_.Exiting() && windows.PeekMessage(message))
            windows.DispatchMessage(message);
        PlaybackDemoEvents();
        if (window_.HasMessages())
            ProcessDeferredMessage();
        else
            timing_.MessagesDone();
    } else {
        const int before = timing_.UpdateCount();
        switch (timing_.StepMode()) {
        case STEP_RUN: RunTimedUpdate(true); break;
        case STEP_PAUSED:
            Sleep(uint32_t(timing_.PeriodMs()));
            timing_.FinishStep();
            break;
        default: // one step asked for
            timing_.SetStepMode(STEP_PAUSED);
            DoUpdateFrames();
            UpdateFrameFraction(1.0f);
            DrawDirtyStuff();
            break;
        }
        if (updated)
            *updated = timing_.UpdateCount() != before;
    }

    timing_.EndStep();
    deferredDeletes.LeaveStep();
    return true;
}

bool QuibAppBase::RunTimedUpdate(bool allowSleep)
{
    if (lifecycle_.TakeExitRequest())
        RequestExit();
    if (demo_.Playing() && OpenPendingDemoDialog())
        return true;

    const UpdatePace pace = timing_.Pace(demo_.Playing(), demo_.HeldStill(), screen_.Windowed());
    const int period = timing_.PeriodMs();

    // Also once the target is reached: that ends the fast-forward's mute.
    if (demo_.Playing() && !demo_.DemoDialogOpen() && !timing_.IdlePaused() && DemoFastForward(pace.frames, pace.period))
        return true;

    if (!pace.timed) {
        // Nothing is timed: the next step pumps messages again, after a
        // frame's sleep rather than a busy loop. A demo dialog is drawn.
        timing_.FinishStep();
        if (demo_.DemoDialogOpen())
            DrawDirtyStuff();
        if (allowSleep)
            Sleep(uint32_t(period));
        ProcessDeferredDeletes();
        return true;
    }

    const uint32_t t0 = TimeGetTime();
    uint32_t slept = 0;
    if (!pace.refreshPaced)
        timing_.Accumulate(t0);

    bool ranUpdate = false;
    if (timing_.UpdatePending()) {
        if (timing_.UpdateDue(pace, threads_.LoadingAcknowledged())) {
            if (!demo_.Playing() && timing_.UpdateSpeed() == 1.0)
                timing_.CheckGameSpeed(t0);
            ranUpdate = DoUpdateFrames();
            timing_.NoteUpdateDue(ranUpdate);
        }
    } else if (timing_.FractionPending()) {
        timing_.FinishStep();
        timing_.AddFraction(pace.frames - 1);
        ProcessDeferredDeletes();
        while (timing_.FractionOwed()) {
            PlaybackDemoEvents();
            timing_.CountRunUpdate();
            if (!DoUpdateFrames())
                break;
            ProcessDeferredDeletes();
            timing_.TakeFraction();
        }
        UpdateFrameFraction(float(pace.frames));
        ProcessDeferredDeletes();
        timing_.FinishFraction(pace);
        ranUpdate = true; // on to the loading yield
    }

    if (!ranUpdate) {
        timing_.FinishStep();
        timing_.NoteWaited();
        if (timing_.IdlePaused()) {
            // Nothing runs while the window cannot be seen; the draw's idle
            // check tells when it can again. Meanwhile a frame's sleep.
            DrawDirtyStuff();
            timing_.DropOwedTime();
            if (!allowSleep)
                return false;
            timing_.CountSleep();
            Sleep(uint32_t(period));
            slept = uint32_t(period);
        } else if (timing_.UpdatedSinceDraw()) {
            DrawDirtyStuff();
        } else {
            const int wait = timing_.WaitMs(pace);
            if (wait > 0) {
                if (!allowSleep)
                    return false;
                timing_.CountSleep();
                Sleep(uint32_t(wait));
                slept = uint32_t(wait);
            }
        }
    }

    if (threads_.LoadingThrottle()) {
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
    if (timing_.IdlePaused())
        return false;
    const auto acknowledgeLoading = [this] {
        threads_.AcknowledgeLoading();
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
    const bool loadingDone = threads_.LoadingDoneUnacknowledged();
    if (!demo_.Playing()) {
        if (loadingDone) {
            acknowledgeLoading();
            if (demo_.Recording())
                RecordDemoEvent(9);
        }
        update();
        return true;
    }
    if (loadingDone && demo_.LoadingEventReplayed())
        acknowledgeLoading();
    if (threads_.LoadingAcknowledged() == demo_.LoadingEventReplayed() && !DemoEventDueNow()) {
        update();
        return true;
    }
    return false;
}

void QuibAppBase::UpdateOneFrame()
{
    timing_.CountUpdate();
    // The game's time moves with the updates it gets.
    if (!window_.Minimised()) {
        UpdateClock::Advance(uint32_t(timing_.PeriodMs()));
        if (widgetManager->UpdateFrame())
            timing_.NoteTreeChanged();
    }
    if (musicInterface)
        musicInterface->Update();
    PurgeReleasedSharedImages();
}

void QuibAppBase::UpdateFrameFraction(float frames)
{
    if (!timing_.SmoothUpdates() || window_.Minimised())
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
    if (timing_.DisplayLost()) {
        Redraw(nullptr);
        return notPresented();
    }
    if (timing_.IdleCheckDue(start))
        IdleCheck(start);
    if (timing_.IdlePaused())
        return notPresented();

    developerTools.UpdateOverlays(*this);
    bool dirty = false;
    if (widgetManager->screenImage) {
        timing_.BeginScreenDraw();
        dirty = widgetManager->DrawScreen();
        timing_.EndScreenDraw();
    }
    uint32_t now = TimeGetTime();
    if (!timing_.MayPresent(dirty, now))
        return notPresented();

    // In a window "WaitForVSync" spaces the presents by the refresh.
    const bool spaced = timing_.WaitForVSync() && screen_.Windowed() && display;
    if (const uint32_t wait = timing_.BeginPresent(now, spaced ? display->FrameIntervalMs() : 0)) {
        Sleep(wait);
        now = TimeGetTime();
    }
    // The overlays go over the finished screen, bottom right.
    developerTools.DrawOverlays(*this, widgetManager->screenImage);
    Redraw(nullptr);
    timing_.EndPresent(start, now, TimeGetTime(), threads_.LoadingUnderWay());
    return true;
}

void QuibAppBase::Redraw(const Rect* clip)
{
    PerfScope perf("QuibAppBase::Redraw");
    if (timing_.DrawingScreen() || lifecycle_.Exiting() || timing_.IdlePaused())
        return;
    if (display && display->Redraw(clip)) {
        timing_.NotePresentShown();
    } else {
        // The frame was not shown: whether its render target was refused
        // no longer tells.
        gD3DRenderTargetFailed = false;
        timing_.NotePresentFailed();
        const uint32_t now = TimeGetTime();
        const bool shownMinimised = mainWindow && mainWindow->IsMinimised();
        if (timing_.RecoveryDue(window_.Active(), screen_.Windowed(), now) && !shownMinimised && !window_.Minimised())
            RecoverDisplay();
    }
    timing_.CountRedraw();
}

void QuibAppBase::RecoverDisplay()
{
    timing_.NoteRecoveryAttempt(TimeGetTime());
    widgetManager->screenImage = nullptr;
    const ScreenRect work = GetWindowSystem().Screen().workArea;
    if (screen_.WindowDoesNotFit(work)) {
        if (screen_.FullScreenImpossible()) {
            ShowFatalErrorW(
                GetStringEntry("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            lifecycle_.NoteFatalFailure();
            RequestExit();
        } else {
            screen_.ForceFullScreen();
            SwitchScreenModeWindowed(false);
        }
        return;
    }
    const int result = InitDisplay();
    if (result == RESULT_INVALID_COLORDEPTH && screen_.Windowed()) {
        if (window_.Active()) {
            // Forced first: the switch is not the player's choice.
            screen_.ForceFullScreen();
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
    const ShowState state = mainWindow ? mainWindow->State() : ShowState::Normal;
    const bool unseen = !lifecycle_.ScreenSaverMode() && state == ShowState::Hidden && !window_.MinimisedNow() &&
                        !window_.Minimised();
    if (timing_.NoteWindowSeen(!unseen, now))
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
    timing_.ResetUpdateTimer(TimeGetTime());
}

} // namespace Quib
