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

// System commands the procedure looks at.
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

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

bool IsKeyMessage(uint32_t message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

} // namespace

LPARAM QuibAppBase::WindowProc(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = window.System();
    const auto byDefault = [&] { return system.DefWindowProc(window, message, wParam, lParam); };
    const bool isMain = &window == mainWindow.get();

    LPARAM filtered = 0;
    if (lifecycle_.screenSaverMode && ScreenSaverFilter(window, message, wParam, lParam, filtered))
        return filtered;

    switch (message) {
    case WM_DESTROY:
        OutputDebugString(StrFormat("DESTROYED HWND: %d\r\n", int(reinterpret_cast<uintptr_t>(&window))));
        return byDefault();
    case WM_ENABLE: window_.windowDisabled = wParam == 0; return byDefault();
    case WM_PAINT:
        if (lifecycle_.initialized && !window_.hidden) {
            if (window_.inMainLoop)
                Redraw(nullptr);
            return 0;
        }
        return byDefault();
    case WM_QUERYOPEN: return CanRestore() ? byDefault() : 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENDSESSION: RequestExit(); return byDefault();
    case WM_SETCURSOR:
        if (!window_.hidden)
            RefreshCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        const LPARAM result = byDefault();
        ResetUpdateTimer();
        return result;
    }
    case WM_SYSCHAR: return IsHandledSysChar(int(wParam)) ? 0 : byDefault();
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return threads_.loadingAcknowledged && screen_.windowed ? byDefault() : 0;
        if ((wParam & 0xFFF0) == SC_MONITORPOWER) {
            window_.monitorPowerTime = GetTickCount();
            return threads_.loadingAcknowledged ? byDefault() : 0;
        }
        return byDefault();
    case WM_ACTIVATEAPP:
        if (!demo_.playing && isMain)
            window_.active = wParam != 0;
        break;
    default: break;
    }
    if (lifecycle_.notifyMessage != 0 && message == lifecycle_.notifyMessage && isMain) {
        OnInstanceNotify(wParam);
        return 0;
    }
    if (!IsQueuedMessage(message))
        return byDefault();
    if (window_.popupShown)
        return byDefault();

    if (IsKeyMessage(message)) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (wParam == VK_CONTROL)
            window_.ctrlDown = down;
        else if (wParam == VK_MENU)
            window_.altDown = down;
        if (down && OnRawKeyDown(int(wParam), window_.ctrlDown, window_.altDown))
            return 0;
    }
    if (demo_.playing && !demo_.demoDialogOpen) {
        if (message == WM_CHAR)
            HandlePlaybackKey(int(wParam));
        else if (message == WM_KEYDOWN)
            DebugKey(int(wParam));
    }
    QueueMessage(window, message, wParam, lParam);

    if (message == WM_SIZE) {
        window_.minimisedNow = wParam == SIZE_MINIMIZED;
        IdleCheck(TimeGetTime()); // the window changed: pause or go on at once
    }
    else if (message == WM_SYSKEYDOWN && wParam != VK_F4)
        return 0; // only Alt+F4 reaches the default handling
    else if (message == WM_CLOSE) {
        OnCloseRequest();
        return 0; // the close itself is applied from the queue
    }
    return byDefault();
}

void QuibAppBase::QueueMessage(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!window_.messageQueue.empty()) {
        const uint32_t last = window_.messageQueue.back().message;
        if (last == WM_CLOSE)
            return; // nothing after a close
        if (message == WM_TIMER && last == WM_TIMER)
            return;
    }
    if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
        for (const WindowMessage& queued : window_.messageQueue)
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                return;
    }
    window_.messageQueue.push_back({&window, message, wParam, lParam});
}

bool QuibAppBase::ProcessDeferredMessage()
{
    if (window_.messageQueue.empty())
        return false;
    const WindowMessage m = window_.messageQueue.front();
    window_.messageQueue.pop_front();
    if (demo_.recording && !lifecycle_.exiting)
        RecordDemoMessage(m);
    const bool ofMain = m.window != nullptr && m.window == mainWindow.get();

    // While a demo dialog is open during playback, live input goes to it.
    const bool dialogInput = demo_.playing && demo_.demoDialogOpen &&
                             (IsKeyMessage(m.message) || m.message == WM_CHAR || m.message == WM_MOUSEWHEEL ||
                              (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP));
    if (!demo_.playing || dialogInput) {
        switch (m.message) {
        case WM_MOVE:
            if (ofMain && screen_.windowedWanted && mainWindow->State() == ShowState::Normal) {
                int x = 0, y = 0;
                mainWindow->GetPosition(x, y);
                const FrameBorders borders = mainWindow->Borders();
                window_.preferredX = x - borders.left;
                window_.preferredY = y - borders.top;
            }
            break;
        case WM_SIZE:
            if (ofMain && !lifecycle_.exiting) {
                ApplyMinimised(m.wParam == SIZE_MINIMIZED);
                OnActiveChanged();
                if (m.wParam == SIZE_MAXIMIZED)
                    SwitchScreenModeWindowed(false);
            }
            break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            widgetManager->PropagateSystemChange();
            widgetManager->InvalidateAll();
            break;
        case WM_ACTIVATEAPP:
            if (ofMain && !window_.hidden && !lifecycle_.exiting) {
                OnActiveChanged();
                if (window_.active && !screen_.windowed)
                    widgetManager->InvalidateAll();
                if (window_.urlOpening && !window_.active)
                    OnOpenUrlDone(window_.urlBeingOpened);
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: ApplyKeyDown(m); break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            window_.lastInputTime = window_.windowTimerTick;
            widgetManager->HandleKeyUp(int(m.wParam));
            break;
        case WM_CHAR:
            window_.lastInputTime = window_.windowTimerTick;
            widgetManager->HandleKeyChar(char16_t(m.wParam));
            break;
        case WM_TIMER:
            if (!window_.hidden && window_.inMainLoop)
                ApplyTimer();
            break;
        case WM_MOUSEWHEEL: {
            // Steps below a notch add up instead of being cut off; turning
            // the wheel back drops what was left of the other direction.
            const int delta = HighWordSigned(LPARAM(m.wParam));
            if ((delta > 0 && window_.wheelRest < 0) || (delta < 0 && window_.wheelRest > 0))
                window_.wheelRest = 0;
            window_.wheelRest += delta;
            const int notches = window_.wheelRest / WHEEL_DELTA;
            window_.wheelRest -= notches * WHEEL_DELTA;
            if (notches != 0) {
                if (demo_.recording)
                    RecordDemoWheel(notches);
                widgetManager->HandleMouseWheel(notches);
            }
            break;
        }
        default:
            if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP && !window_.hidden)
                ApplyMouseMessage(m);
            break;
        }
    }
    if (m.message == WM_CLOSE && m.window != nullptr &&
        (m.window == mainWindow.get() || m.window == invisibleWindow.get())) {
        window_.closedByUser = true;
        RequestExit();
    }
    return !window_.messageQueue.empty();
}

void QuibAppBase::ApplyMinimised(bool nowMinimised)
{
    if (nowMinimised == window_.minimised)
        return;
    window_.minimised = nowMinimised;
    if (!nowMinimised) {
        if (volumes_.muteWhenInactive)
            Unmute(true);
        widgetManager->InvalidateAll();
    } else if (volumes_.muteWhenInactive) {
        Mute(true);
    }
}

void QuibAppBase::ApplyKeyDown(const WindowMessage& m)
{
    window_.lastInputTime = window_.windowTimerTick;
    const int key = int(m.wParam);
    if (m.message == WM_SYSKEYDOWN && key == VK_RETURN && !screen_.fullScreenForced && !screen_.fullScreenImpossible) {
        SwitchScreenModeWindowed(!screen_.windowedWanted);
        std::fill(std::begin(widgetManager->keyTable), std::end(widgetManager->keyTable), uint8_t(0));
        window_.ctrlDown = false;
        window_.altDown = false;
        return;
    }
    if (key == 'D' && widgetManager->IsKeyDown(VK_CONTROL) && widgetManager->IsKeyDown(VK_MENU))
        window_.debugKeysEnabled = !window_.debugKeysEnabled;
    if (window_.debugKeysEnabled && DebugKey(key))
        return;
    widgetManager->HandleKeyDown(key);
}

void QuibAppBase::ApplyTimer()
{
    const uint32_t now = GetTickCount();
    if (now - window_.windowTimerTick > 500)
        window_.timerResumeTime = now;
    window_.windowTimerTick = now;
    CheckUrlOpening(now);

    int x = 0, y = 0;
    bool inside = false;
    if (mainWindow && mainWindow->IsUnderCursor() && mainWindow->GetCursorClientPosition(x, y)) {
        const Rect area = display ? Rect(0, 0, display->presentRect.x + display->presentRect.width,
                                         display->presentRect.y + display->presentRect.height)
                                  : Rect(0, 0, screen_.appWidth, screen_.appHeight);
        inside = x >= 0 && y >= 0 && x < area.width && y < area.height;
    } else if (mainWindow) {
        mainWindow->GetLastMousePosition(x, y);
    }
    if (inside == window_.mouseInside)
        return;
    if (demo_.recording)
        RecordDemoEvent(inside ? 7 : 8);
    if (!inside) {
        widgetManager->ScaleMousePoint(x, y);
        widgetManager->mouseX = x;
        widgetManager->mouseY = y;
        widgetManager->HandleMouseExit();
    }
    window_.mouseInside = inside;
    RefreshCursor();
}

void QuibAppBase::ApplyMouseMessage(const WindowMessage& m)
{
    int x = LowWordSigned(m.lParam);
    int y = HighWordSigned(m.lParam);
    widgetManager->ScaleMousePoint(x, y);
    window_.lastInputTime = window_.windowTimerTick;
    if (!window_.mouseInside) {
        if (demo_.recording)
            RecordDemoEvent(7);
        window_.mouseInside = true;
        RefreshCursor();
    }
    if (widgetManager->buttonsOnPressed != 0)
        widgetManager->HandleMouseDrag(x, y);
    else
        widgetManager->SetMousePosition(x, y);

    const bool othersHeld = (m.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    const auto press = [&](ClickCode code) {
        if (mainWindow)
            mainWindow->SetCapture(true);
        widgetManager->HandleMouseDown(x, y, code);
    };
    const auto release = [&](ClickCode code) {
        if (!othersHeld && mainWindow)
            mainWindow->SetCapture(false);
        widgetManager->HandleMouseUp(x, y, code);
    };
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
    const bool focus = window_.active && !window_.minimised;
    if (focus == window_.hasFocus)
        return;
    window_.hasFocus = focus;
    if (focus) {
        if (volumes_.muteWhenInactive)
            Unmute(true);
        widgetManager->OnAppFocusGained();
        OnGotFocus();
    } else {
        if (volumes_.muteWhenInactive)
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
    return !window_.windowDisabled;
}

void QuibAppBase::DestroyMainWindow()
{
    if (!mainWindow)
        return;
    mainWindow->SetProcedure(nullptr);
    Window* old = mainWindow.get();
    {
        std::lock_guard lock(threads_.mainWindowMutex);
        mainWindow.reset();
    }
    // Queued messages of the old window now belong to none.
    for (WindowMessage& queued : window_.messageQueue)
        if (queued.window == old)
            queued.window = nullptr;
}

bool QuibAppBase::CreateMainWindow()
{
    // Until the screen mode of this window is recorded, what the window
    // tells waits (RecordWindowEvent).
    demo_.holdWindowEvents = demo_.recording;
    if (mainWindow) {
        DestroyMainWindow();
        widgetManager->screenImage = nullptr;
    }
    WindowSystem& system = GetWindowSystem();
    const ScreenMetrics screen = system.Screen();
    WindowSpec spec;
    spec.title = config_.windowTitle;
    spec.width = screen_.appWidth;
    spec.height = screen_.appHeight;
    const bool inWindow = demo_.playing || screen_.windowedWanted;
    if (!inWindow) {
        spec.mode = WindowMode::FullScreen;
        spec.x = 0;
        spec.y = 0;
    }
    std::unique_ptr<Window> made = system.CreateMainWindow(spec);
    if (!made)
        return false;
    {
        std::lock_guard lock(threads_.mainWindowMutex);
        mainWindow = std::move(made);
    }
    if (inWindow) {
        const FrameBorders borders = mainWindow->Borders();
        const int width = screen_.appWidth + borders.left + borders.right;
        const int height = screen_.appHeight + borders.top + borders.bottom;
        const ScreenRect work = screen.workArea;
        int x = 0, y = 0;
        if (window_.preferredX != -1) {
            // Kept at least 4 pixels inside the work area.
            x = std::max(window_.preferredX, work.left + 4);
            y = std::max(window_.preferredY, work.top + 4);
            if (x + width >= work.right - 4)
                x = work.right - width - 4;
            if (y + height >= work.bottom - 4)
                y = work.bottom - height - 4;
        } else {
            x = work.left + (work.Width() - width) / 2;
            y = work.top + int(0.382 * (work.Height() - height));
        }
        mainWindow->Move(x + borders.left, y + borders.top);
        screen_.windowed = true;
    } else {
        screen_.windowed = false;
    }
    if (screen.width == screen_.appWidth && screen.height == screen_.appHeight)
        mainWindow->Move(0, 0);
    mainWindow->SetProcedure(this);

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
                tester->test.demoPlaying = [this] { return demo_.playing; };
                tester->test.demoSync = [this](std::string& failure, std::string& warning, bool& fresh) {
                    failure = RecordOrReplayString(failure);
                    warning = RecordOrReplayString(warning);
                    fresh = RecordOrReplayBool(fresh);
                };
                return tester;
            };
        }
        bool is3D = false;
        if (RegistryReadBool("Is3D", is3D)) {
            if (screen_.auto3D) {
                screen_.auto3D = false;
                screen_.check3D = true;
            }
            if (is3D)
                screen_.check3D = true;
            display->is3D = is3D;
        }
    }

    const int result = InitDisplay();
    if (display->freshTestResult)
        RegistryDeleteValue(u"Is3D");
    if (screen_.windowed && result == RESULT_INVALID_COLORDEPTH) {
        if (!screen_.fullScreenImpossible) {
            screen_.fullScreenForced = true;
            SwitchScreenModeWindowed(false);
            return mainWindow != nullptr;
        }
        ShowFatalErrorW(
            GetStringEntry("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
        FatalExit(kFatalExitCode);
        return false;
    }
    if (!screen_.windowed && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
        // Full screen cannot be had: a window it is, even where one was
        // forced because it does not fit.
        screen_.fullScreenImpossible = true;
        screen_.fullScreenForced = false;
        SwitchScreenModeWindowed(true);
        return mainWindow != nullptr;
    }
    if (result == RESULT_3D_FAIL || (result != RESULT_OK && display->is3D)) {
        ChangeDisplay(false, true);
        return mainWindow != nullptr;
    }
    if (result != RESULT_OK) {
        ShowFatalErrorW(GetStringEntry("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                        Utf8ToUtf16(DisplayResultName(result)) + u" " + Utf8ToUtf16(display->errorText));
        FatalExit(kFatalExitCode);
        return false;
    }

    const bool wasActive = window_.active;
    window_.active = mainWindow->IsActive();
    window_.minimisedNow = false;
    if (window_.minimised) {
        if (volumes_.muteWhenInactive)
            Unmute(true);
        window_.minimised = false;
        OnActiveChanged();
    }
    if (window_.active != wasActive)
        OnActiveChanged();

    RefreshAllImages();
    widgetManager->screenImage = display->screenImage;
    widgetManager->InvalidateAll();
    mainWindow->SetTimer(kWindowTimerId, uint32_t(std::max(timing_.framePeriodMs, 1)));
    return true;
}

int QuibAppBase::InitDisplay()
{
    if (!display)
        return RESULT_DD_CREATE_FAIL;
    BeforeDisplayInitHook();
    FreeAllImageBitBuffers();
    const int result = display->Init(mainWindow.get(), screen_.windowed);
    TakeDisplayRefreshRate();
    if (result != RESULT_OK)
        return result;
    const int x = (screen_.appWidth - display->drawWidth) / 2;
    const int y = (screen_.appHeight - display->drawHeight) / 2;
    screen_.drawArea = Rect(x, y, display->drawWidth, display->drawHeight);
    widgetManager->width = display->drawWidth + 2 * x;
    widgetManager->height = display->drawHeight + 2 * y;
    widgetManager->widgetSpaceRect = screen_.drawArea;
    widgetManager->windowRect = display->presentRect;
    AfterDisplayInitHook();
    return RESULT_OK;
}

void QuibAppBase::TakeDisplayRefreshRate()
{
    if (!display)
        return;
    timing_.refreshRate = std::max(display->refreshRate, 1);
    timing_.frameIntervalMs = display->FrameIntervalMs();
    if (demo_.recording)
        RecordDemoScreenMode(screen_.windowedWanted, timing_.refreshRate);
}

bool QuibAppBase::ScreenSaverFilter(Window& window, uint32_t message, WPARAM wParam, LPARAM lParam, LPARAM& result)
{
    if (window_.screenSaverClosing)
        return false;
    result = 0;
    bool ends = false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CLOSE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: ends = true; break;
    case WM_MOUSEMOVE: {
        const int x = LowWordSigned(lParam);
        const int y = HighWordSigned(lParam);
        if (!window_.screenSaverHaveCursor) {
            window_.screenSaverHaveCursor = true;
            window_.screenSaverCursorX = x;
            window_.screenSaverCursorY = y;
            return true;
        }
        if (x == window_.screenSaverCursorX && y == window_.screenSaverCursorY)
            return false;
        window_.screenSaverCursorX = x;
        window_.screenSaverCursorY = y;
        if (++window_.screenSaverMoves < 4)
            return true; // the first moves are swallowed
        ends = true;
        break;
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE: ends = wParam == 0; break;
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & 0xFFF0;
        return command == SC_CLOSE || command == SC_NEXTWINDOW || command == SC_PREVWINDOW ||
               command == SC_SCREENSAVE;
    }
    default: break;
    }
    if (!ends || &window != mainWindow.get())
        return false;
    const bool settling = window_.monitorPowerTime != 0 && GetTickCount() - window_.monitorPowerTime < 1000;
    if (settling && (message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE ||
                     message == WM_CLOSE || message == WM_MOUSEMOVE))
        return false;
    window_.screenSaverClosing = true;
    window.System().PostMessage(&window, WM_CLOSE);
    return true;
}

} // namespace Quib
