// The main window: its messages, the queue they wait in, and the display
// set up for it.
#include "framework/app/DDInterface.h"
#include "framework/app/AdapterTester.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/DDImage.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace Quib {

namespace {

// Chooses which messages WindowProc puts in the application's queue: the window-state, key, timer
// and wheel messages listed here, plus every message numbered from WM_MOUSEMOVE through
// WM_MBUTTONUP, the range that spans mouse moves and the left, right and middle button messages. A
// message added here is applied only if ProcessDeferredMessage has a case for it.
bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL: return true;
    default: return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

// The four key messages whose wParam is a virtual-key code. WM_CHAR carries a character instead,
// so it is left out and never changes the tracked modifiers.
bool IsKeyMessage(uint32_t message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

} // namespace

// A click waits in two queues, and each has its own work. The window
// system's queue takes what happens to the windows as it happens, messages
// posted from any thread, paints and timers; every message step empties it
// through this procedure, which answers at once what cannot wait (paints,
// the cursor, system commands, the activation and the keys held, a raw key,
// a replay's own keys, input dropped while a system box is up). The input
// and window-state messages it keeps go into the application's queue, which
// the loop applies one per step, between updates, writing each into a
// recorded demo: a modal wait sees each message on its own, and a replay
// puts each back at the same update. Without the first, the procedure would
// run inside the system's event reading; without the second, input would be
// applied while the procedure runs, outside the steps a demo records.
LPARAM QuibAppBase::WindowProc(Window& target, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = target.System();
    // byDefault captures by reference and passes the message on unchanged; each return path that
    // calls it leaves the answer to the window system.
    const auto byDefault = [&] { return system.DefWindowProc(target, message, wParam, lParam); };
    // Only the main window's activation changes and instance notices count. Other windows, such as
    // the invisible one, still get their messages queued.
    const bool isMain = &target == mainWindow.get();

    LPARAM filtered = 0;
    // In screen-saver mode the filter sees every message first. When it claims one, the result it
    // set is returned and nothing below runs, not even the queueing.
    if (lifecycle.ScreenSaverMode() && ScreenSaverFilter(target, message, wParam, lParam, filtered))
        return filtered;

    switch (message) {
    case WM_DESTROY:
        // The window's address, cast to int, serves only as a number in the debug text.
        OutputDebugString(StrFormat("DESTROYED HWND: %d\r\n", int(reinterpret_cast<uintptr_t>(&target))));
        return byDefault();
    case WM_ENABLE: window.NoteEnabled(wParam != 0); return byDefault();
    case WM_PAINT:
        // Once the app is initialized and shown, a paint is answered here without the default
        // handling, and the redraw itself waits until the main loop runs. Before initialization,
        // or while hidden, the default handling takes the paint.
        if (lifecycle.Initialized() && !window.Hidden()) {
            if (window.InMainLoop())
                Redraw(nullptr);
            return 0;
        }
        return byDefault();
    // When CanRestore says no, restoring from minimised is refused with 0.
    case WM_QUERYOPEN: return CanRestore() ? byDefault() : 0;
    // Reporting the background as erased keeps the system from filling it before the app draws.
    case WM_ERASEBKGND: return 1;
    case WM_ENDSESSION: RequestExit(); return byDefault();
    // The app sets its own cursor. Returning 1 stops the default handling from setting another
    // one, even while the window is hidden.
    case WM_SETCURSOR:
        if (!window.Hidden())
            RefreshCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        // The default handling of a press on the frame can hold the thread while the window is
        // dragged, so the update timer is reset only after it returns.
        const LPARAM result = byDefault();
        ResetUpdateTimer();
        return result;
    }
    // Alt with Enter or R is answered here with 0; any other Alt character goes to the default
    // handling.
    case WM_SYSCHAR: return IsHandledSysChar(int(wParam)) ? 0 : byDefault();
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a system command itself, so wParam is masked with
        // 0xFFF0 before it is compared. The screen saver may start only in a window and only once
        // loading is acknowledged; otherwise 0 refuses it.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return threads.LoadingAcknowledged() && screen.Windowed() ? byDefault() : 0;
        if ((wParam & 0xFFF0) == SC_MONITORPOWER) {
            // The time of a monitor power request is noted whether or not the request is then
            // allowed.
            window.NoteMonitorPower(GetTickCount());
            return threads.LoadingAcknowledged() ? byDefault() : 0;
        }
        return byDefault();
    case WM_ACTIVATEAPP:
        // Activation is noted at once, except during playback. The message then breaks out to be
        // queued and is applied again by ProcessDeferredMessage.
        if (!demo.Playing() && isMain)
            window.SetActive(wParam != 0);
        break;
    default: break;
    }
    // A notify message id of 0 means none is set, so message 0 is never taken for a notice. Only
    // notices to the main window are answered, and they are not queued.
    if (lifecycle.NotifyMessage() != 0 && message == lifecycle.NotifyMessage() && isMain) {
        OnInstanceNotify(wParam);
        return 0;
    }
    // Messages outside the queued set go straight to the default handling. While a popup is shown,
    // the queued ones do too, so the app never sees that input.
    if (!IsQueuedMessage(message))
        return byDefault();
    if (window.PopupShown())
        return byDefault();

    // Modifiers are tracked for each key message before OnRawKeyDown, so the Ctrl and Alt state it
    // gets already includes this key. When OnRawKeyDown returns true, the key is consumed: it is
    // neither queued nor passed on.
    if (IsKeyMessage(message)) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        window.TrackModifier(wParam, down);
        if (down && OnRawKeyDown(int(wParam), window.CtrlDown(), window.AltDown()))
            return 0;
    }
    // During playback, live characters and key presses drive the playback and debug keys here
    // unless a demo dialog is open. They are still queued, but ProcessDeferredMessage skips them
    // unless a dialog is open.
    if (demo.Playing() && !demo.DemoDialogOpen()) {
        if (message == WM_CHAR)
            HandlePlaybackKey(int(wParam));
        else if (message == WM_KEYDOWN)
            DebugKey(int(wParam));
    }
    // The message is queued before the follow-ups below, so the queue keeps the order in which
    // messages arrived.
    window.QueueMessage({&target, message, wParam, lParam});

    if (message == WM_SIZE) {
        // The minimised flag is set now so the idle check can act at once; the full change, with
        // muting and a redraw, waits for the queue.
        window.SetMinimisedNow(wParam == SIZE_MINIMIZED);
        IdleCheck(TimeGetTime()); // the window changed: pause or go on at once
    }
    else if (message == WM_SYSKEYDOWN && wParam != VK_F4)
        return 0; // only Alt+F4 reaches the default handling
    else if (message == WM_CLOSE) {
        OnCloseRequest();
        return 0; // the close itself is applied from the queue
    }
    // Every queued message not answered above also reaches the default handling.
    return byDefault();
}

// Applies one queued message per call and returns whether more wait. On an empty queue it returns
// false at once, so a loop can call it until it returns false.
bool QuibAppBase::ProcessDeferredMessage()
{
    WindowMessage m;
    if (!window.TakeMessage(m))
        return false;
    // Every message taken is written to a recording, even one skipped below. Nothing is recorded
    // once exit has begun.
    if (demo.Recording() && !lifecycle.Exiting())
        RecordDemoMessage(m);
    const bool ofMain = m.window != nullptr && m.window == mainWindow.get();

    // While a demo dialog is open during playback, live input goes to it.
    const bool dialogInput = demo.Playing() && demo.DemoDialogOpen() &&
                             (IsKeyMessage(m.message) || m.message == WM_CHAR || m.message == WM_MOUSEWHEEL ||
                              (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP));
    // Outside playback every message is applied. In playback only live input bound for an open
    // demo dialog is applied, so the window-state messages are skipped as well.
    if (!demo.Playing() || dialogInput) {
        switch (m.message) {
        case WM_MOVE:
            // The position is kept only for the main window in its normal state while a window is
            // wanted. The reported position minus the frame borders is stored: 108,131 with a left
            // border of 8 and a top border of 31 is stored as 100,100.
            if (ofMain && screen.WindowedWanted() && mainWindow->State() == ShowState::Normal) {
                int x = 0, y = 0;
                mainWindow->GetPosition(x, y);
                const FrameBorders borders = mainWindow->Borders();
                window.NoteWindowPosition(x - borders.left, y - borders.top);
            }
            break;
        case WM_SIZE:
            if (ofMain && !lifecycle.Exiting()) {
                // Minimising is applied and the focus checked again; a maximise request leaves
                // windowed mode and switches to full screen instead.
                ApplyMinimised(m.wParam == SIZE_MINIMIZED);
                OnActiveChanged();
                if (m.wParam == SIZE_MAXIMIZED)
                    SwitchScreenModeWindowed(false);
            }
            break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            // A change of system colours or display settings reaches every widget, and the whole
            // screen is redrawn.
            widgetManager->PropagateSystemChange();
            widgetManager->InvalidateAll();
            break;
        case WM_ACTIVATEAPP:
            if (ofMain && !window.Hidden() && !lifecycle.Exiting()) {
                OnActiveChanged();
                // Regaining activation in full screen redraws everything. Losing activation while
                // a URL is being opened counts as that opening being done.
                if (window.Active() && !screen.Windowed())
                    widgetManager->InvalidateAll();
                if (window.UrlOpening() && !window.Active())
                    OnOpenUrlDone(window.UrlBeingOpened());
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: ApplyKeyDown(m); break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            window.NoteInput();
            widgetManager->HandleKeyUp(int(m.wParam));
            break;
        case WM_CHAR:
            window.NoteInput();
            widgetManager->HandleKeyChar(char16_t(m.wParam));
            break;
        case WM_TIMER:
            if (!window.Hidden() && window.InMainLoop())
                ApplyTimer();
            break;
        case WM_MOUSEWHEEL: {
            // The wheel delta is the signed high word of wParam. TakeWheelNotches turns it into
            // whole notches, and a count of 0 is neither recorded nor handed on.
            const int notches = window.TakeWheelNotches(HighWordSigned(LPARAM(m.wParam)));
            if (notches != 0) {
                if (demo.Recording())
                    RecordDemoWheel(notches);
                widgetManager->HandleMouseWheel(notches);
            }
            break;
        }
        default:
            // Mouse moves and button messages are dropped while the window is hidden.
            if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP && !window.Hidden())
                ApplyMouseMessage(m);
            break;
        }
    }
    // This check lies outside the playback filter above, so closing the main or the invisible
    // window ends the app even during playback, with the user noted as the cause.
    if (m.message == WM_CLOSE && m.window != nullptr &&
        (m.window == mainWindow.get() || m.window == invisibleWindow.get())) {
        window.NoteClosedByUser();
        RequestExit();
    }
    return window.HasMessages();
}

void QuibAppBase::ApplyMinimised(bool nowMinimised)
{
    // Nothing happens when SetMinimised returns false. Otherwise restoring unmutes and redraws
    // everything and minimising mutes; either way the muting changes only when muting while
    // inactive is on.
    if (!window.SetMinimised(nowMinimised))
        return;
    if (!nowMinimised) {
        if (volumes.MutesWhenInactive())
            Unmute(true);
        widgetManager->InvalidateAll();
    } else if (volumes.MutesWhenInactive()) {
        Mute(true);
    }
}

void QuibAppBase::ApplyKeyDown(const WindowMessage& m)
{
    window.NoteInput();
    NotePlayerAction();
    const int key = int(m.wParam);
    // Alt+Enter toggles windowed mode where that is allowed and goes no further. Every entry of
    // the widget manager's key table is cleared and the modifiers released, so no key stays marked
    // as held across the switch.
    if (m.message == WM_SYSKEYDOWN && key == VK_RETURN && screen.CanToggleMode()) {
        SwitchScreenModeWindowed(!screen.WindowedWanted());
        std::fill(std::begin(widgetManager->keyTable), std::end(widgetManager->keyTable), uint8_t(0));
        window.ReleaseModifiers();
        return;
    }
    // Ctrl+Alt+D toggles the debug keys, read from the widget manager's key table, and the D is
    // still handed on below. A key that DebugKey handles while the debug keys are on is consumed.
    if (key == 'D' && widgetManager->IsKeyDown(VK_CONTROL) && widgetManager->IsKeyDown(VK_MENU))
        window.ToggleDebugKeys();
    if (window.DebugKeysEnabled() && DebugKey(key))
        return;
    widgetManager->HandleKeyDown(key);
}

void QuibAppBase::ApplyTimer()
{
    // The timer detects mouse entry and exit: the cursor counts as inside only when it is over the
    // main window and within the drawn area.
    const uint32_t now = GetTickCount();
    window.TimerTick(now);
    CheckUrlOpening(now);

    int x = 0, y = 0;
    bool inside = false;
    if (mainWindow && mainWindow->IsUnderCursor() && mainWindow->GetCursorClientPosition(x, y)) {
        // The area runs from 0,0 to the far edges of the present rectangle, or covers the app size
        // when there is no display. A present x of 80 with a width of 640 gives an area width of
        // 720, so x 719 is inside and x 720 is outside.
        const Rect area = display ? Rect(0, 0, display->presentRect.x + display->presentRect.width,
                                         display->presentRect.y + display->presentRect.height)
                                  : Rect(0, 0, screen.AppWidth(), screen.AppHeight());
        inside = x >= 0 && y >= 0 && x < area.width && y < area.height;
    } else if (mainWindow) {
        // Away from the window, inside stays false and the last known position is used for the
        // exit.
        mainWindow->GetLastMousePosition(x, y);
    }
    // Only a change of the inside state goes further; the demo gets 7 on entry and 8 on exit.
    if (inside == window.MouseInside())
        return;
    if (demo.Recording())
        RecordDemoEvent(inside ? 7 : 8);
    if (!inside) {
        // The exit position is scaled like a mouse message's before the widgets are told.
        widgetManager->ScaleMousePoint(x, y);
        widgetManager->mouseX = x;
        widgetManager->mouseY = y;
        widgetManager->HandleMouseExit();
    }
    window.SetMouseInside(inside);
    RefreshCursor();
}

void QuibAppBase::ApplyMouseMessage(const WindowMessage& m)
{
    // The coordinates are the signed words of lParam, so points left of or above the client area
    // come out negative.
    int x = LowWordSigned(m.lParam);
    int y = HighWordSigned(m.lParam);
    widgetManager->ScaleMousePoint(x, y);
    window.NoteInput();
    // The first mouse message after an exit marks the mouse as inside and records the same 7 as
    // the timer does on entry.
    if (!window.MouseInside()) {
        if (demo.Recording())
            RecordDemoEvent(7);
        window.SetMouseInside(true);
        RefreshCursor();
    }
    // While a button is held, a move is handled as a drag.
    if (widgetManager->buttonsOnPressed != 0)
        widgetManager->HandleMouseDrag(x, y);
    else
        widgetManager->SetMousePosition(x, y);

    // On a release, wParam holds the buttons still down, so capture is freed only once none
    // remain; each press takes capture so that moves outside the window still arrive.
    const bool othersHeld = (m.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    const auto press = [&](ClickCode code) {
        NotePlayerAction();
        if (mainWindow)
            mainWindow->SetCapture(true);
        widgetManager->HandleMouseDown(x, y, code);
    };
    const auto release = [&](ClickCode code) {
        if (!othersHeld && mainWindow)
            mainWindow->SetCapture(false);
        widgetManager->HandleMouseUp(x, y, code);
    };
    // Click codes are positive for the left button, negative for the right and 3 for the middle; a
    // double click gives 2 or -2.
    switch (m.message) {
    case WM_LBUTTONDOWN: press(1); break;
    case WM_LBUTTONDBLCLK: press(2); break;
    case WM_RBUTTONDOWN: press(-1); break;
    case WM_RBUTTONDBLCLK: press(-2); break;
    case WM_MBUTTONDOWN: press(3); break;
    case WM_LBUTTONUP: release(1); break;
    case WM_RBUTTONUP: release(-1); break;
    case WM_MBUTTONUP: release(3); break;
    default: break;
    }
}

void QuibAppBase::OnActiveChanged()
{
    // Nothing happens unless UpdateFocus reports a change. Losing focus also frees the capture and
    // releases the held buttons, so no press stays down while focus is elsewhere.
    if (!window.UpdateFocus())
        return;
    if (window.HasFocus()) {
        if (volumes.MutesWhenInactive())
            Unmute(true);
        widgetManager->OnAppFocusGained();
        OnGotFocus();
    } else {
        if (volumes.MutesWhenInactive())
            Mute(true);
        widgetManager->OnAppFocusLost();
        OnLostFocus();
        if (mainWindow)
            mainWindow->SetCapture(false);
        widgetManager->ReleaseHeldButtons();
    }
}

void QuibAppBase::OnInstanceNotify(WPARAM wParam)
{
    // Only a notice with wParam 0 acts: it restores a minimised main window and brings it to the
    // front.
    if (wParam != 0 || !mainWindow)
        return;
    if (mainWindow->IsMinimised())
        mainWindow->Show(ShowCommand::Restore);
    mainWindow->SetForeground();
}

bool QuibAppBase::IsHandledSysChar(int ch)
{
    return ch == '\r' || ch == 'r' || ch == 'R';
}

bool QuibAppBase::CanRestore()
{
    return window.CanRestore();
}

void QuibAppBase::DestroyMainWindow()
{
    if (!mainWindow)
        return;
    // The procedure is detached first, so messages sent while the window is destroyed no longer
    // reach the app.
    mainWindow->SetProcedure(nullptr);
    Window* old = mainWindow.get();
    {
        // Other threads reach mainWindow under this mutex, so it is reset while the mutex is held.
        std::lock_guard lock(threads.MainWindowMutex());
        mainWindow.reset();
    }
    // Queued messages of the old window now belong to none.
    window.ForgetWindow(old);
}

bool QuibAppBase::CreateMainWindow()
{
    // Until the screen mode of this window is recorded, what the window
    // tells waits (RecordWindowEvent).
    demo.HoldWindowEvents();
    // An existing window is destroyed, and the widget manager holds no screen image until a new
    // one is set at the end.
    if (mainWindow) {
        DestroyMainWindow();
        widgetManager->screenImage = nullptr;
    }
    WindowSystem& system = GetWindowSystem();
    const ScreenMetrics metrics = system.Screen();
    WindowSpec spec;
    spec.title = config.WindowTitle();
    spec.width = screen.AppWidth();
    spec.height = screen.AppHeight();
    // A playing demo always runs in a window; full screen takes the origin as its corner.
    const bool inWindow = demo.Playing() || screen.WindowedWanted();
    if (!inWindow) {
        spec.mode = WindowMode::FullScreen;
        spec.x = 0;
        spec.y = 0;
    }
    std::unique_ptr<Window> made = system.CreateMainWindow(spec);
    if (!made)
        return false;
    {
        std::lock_guard lock(threads.MainWindowMutex());
        mainWindow = std::move(made);
    }
    if (inWindow) {
        // The window is placed by its outer size: an 800 by 600 app with borders of 8, 8, 31 and 8
        // is placed as 816 by 639, then moved to the corner plus the left and top borders.
        const FrameBorders borders = mainWindow->Borders();
        const int width = screen.AppWidth() + borders.left + borders.right;
        const int height = screen.AppHeight() + borders.top + borders.bottom;
        const Point corner = window.PlaceWindow(width, height, metrics.workArea);
        mainWindow->Move(corner.x + borders.left, corner.y + borders.top);
    }
    screen.NoteWindowMade(inWindow);
    // A window that fills the whole screen is moved to the origin.
    if (screen.FillsScreen(metrics.width, metrics.height))
        mainWindow->Move(0, 0);
    // The procedure is attached only now, once the window is placed.
    mainWindow->SetProcedure(this);

    // The display is made only once: from the factory when one is set and it returns a display,
    // otherwise as a DDInterface. Later calls reuse it.
    if (!display) {
        display = displayFactory ? displayFactory(*this) : std::make_unique<DDInterface>(this);
        if (!display)
            display = std::make_unique<DDInterface>(this);
        if (!display->testerFactory) {
            // The capability test caches its outcome in the application's
            // settings and tests nothing while a demo plays: the outcome is
            // recorded into a demo and taken from it in playback, so that
            // the replay draws in the mode the recording did.
            display->testerFactory = [this]() -> std::unique_ptr<DisplayTester> {
                auto tester = std::make_unique<AdapterTester>();
                tester->test.settings = Settings();
                tester->test.demoPlaying = [this] { return demo.Playing(); };
                tester->test.demoSync = [this](std::string& failure, std::string& warning, bool& fresh) {
                    failure = RecordOrReplayString(failure);
                    warning = RecordOrReplayString(warning);
                    fresh = RecordOrReplayBool(fresh);
                };
                return tester;
            };
        }
        // A stored Is3D choice, when present, goes to both the screen state and the display before
        // the first init.
        bool is3D = false;
        if (RegistryReadBool("Is3D", is3D)) {
            screen.TakeStored3D(is3D);
            display->is3D = is3D;
        }
    }

    const int result = InitDisplay();
    // A fresh capability test makes the stored Is3D choice stale, so the stored value is deleted.
    if (display->freshTestResult)
        RegistryDeleteValue(u"Is3D");
    // Failures are handled in order. A window on a desktop of the wrong colour depth switches to
    // full screen when full screen is possible; otherwise the app ends with a message.
    if (screen.Windowed() && result == RESULT_INVALID_COLORDEPTH) {
        if (!screen.FullScreenImpossible()) {
            screen.ForceFullScreen();
            SwitchScreenModeWindowed(false);
            // Success is judged by whether a main window exists after the switch.
            return mainWindow != nullptr;
        }
        ShowFatalErrorW(
            GetStringEntry("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
        FatalExit(kFatalExitCode);
        return false;
    }
    if (!screen.Windowed() && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
        // Full screen cannot be had: a window it is, even where one was
        // forced because it does not fit.
        screen.FullScreenRefused();
        SwitchScreenModeWindowed(true);
        return mainWindow != nullptr;
    }
    // A 3D failure, or any failure while 3D is on, tries again through ChangeDisplay with false
    // and true.
    if (result == RESULT_3D_FAIL || (result != RESULT_OK && display->is3D)) {
        ChangeDisplay(false, true);
        return mainWindow != nullptr;
    }
    // Any other failure ends the app with a message naming the result and the display's error
    // text.
    if (result != RESULT_OK) {
        ShowFatalErrorW(GetStringEntry("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                        Utf8ToUtf16(DisplayResultName(result)) + u" " + Utf8ToUtf16(display->errorText));
        FatalExit(kFatalExitCode);
        return false;
    }

    // The activation state is read from the new window. A change from the old state, or a leftover
    // minimised state, goes through OnActiveChanged so that muting and focus follow it.
    const bool wasActive = window.Active();
    window.SetActive(mainWindow->IsActive());
    window.SetMinimisedNow(false);
    if (window.Minimised()) {
        if (volumes.MutesWhenInactive())
            Unmute(true);
        window.SetMinimised(false);
        OnActiveChanged();
    }
    if (window.Active() != wasActive)
        OnActiveChanged();

    // Images are refreshed, the new screen image is handed to the widgets, everything is redrawn,
    // and the window timer starts at the timing period.
    RefreshAllImages();
    widgetManager->screenImage = display->screenImage.get();
    widgetManager->InvalidateAll();
    mainWindow->SetTimer(kWindowTimerId, uint32_t(timing.PeriodMs()));
    return true;
}

int QuibAppBase::InitDisplay()
{
    // Without a display this returns RESULT_DD_CREATE_FAIL. Image bits are freed before init, and
    // the refresh rate is taken even when init fails.
    if (!display)
        return RESULT_DD_CREATE_FAIL;
    BeforeDisplayInitHook();
    FreeAllImageBitBuffers();
    const int result = display->Init(mainWindow.get(), screen.Windowed());
    TakeDisplayRefreshRate();
    if (result != RESULT_OK)
        return result;
    // The widget size adds the draw area's offset twice, once for each side: an x of 80 with a
    // width of 640 gives 800.
    const Rect& area = screen.PlaceDrawArea(display->drawWidth, display->drawHeight);
    widgetManager->width = area.width + 2 * area.x;
    widgetManager->height = area.height + 2 * area.y;
    widgetManager->widgetSpaceRect = area;
    widgetManager->windowRect = display->presentRect;
    AfterDisplayInitHook();
    return RESULT_OK;
}

void QuibAppBase::TakeDisplayRefreshRate()
{
    if (!display)
        return;
    // The refresh rate and frame interval go to the timing; a recording also gets the wanted
    // screen mode and the rate.
    timing.TakeDisplayRefresh(display->refreshRate, display->FrameIntervalMs());
    if (demo.Recording())
        RecordDemoScreenMode(screen.WindowedWanted(), timing.RefreshRate());
}

bool QuibAppBase::ScreenSaverFilter(Window& target, uint32_t message, WPARAM wParam, LPARAM lParam, LPARAM& result)
{
    result = 0;
    // For Ends, a close is posted to the target rather than the window being closed here, so the
    // close arrives as a message and takes the queued path. Each case that returns true leaves the
    // result at 0.
    switch (window.FilterScreenSaverInput(message, wParam, lParam, &target == mainWindow.get(), GetTickCount())) {
    case ScreenSaverInput::Pass: return false;
    case ScreenSaverInput::Swallow: return true;
    case ScreenSaverInput::Ends: target.System().PostMessage(&target, WM_CLOSE); return true;
    }
    return false;
}

} // namespace Quib
