/*
 * Keeps what the main window's messages leave behind between steps. QueueMessage thins the
 * incoming messages and TakeMessage takes them from the front of the deque. The other members are
 * small flags that each setter compares or resets. The screen-saver filter latches once it decides
 * to end. A web-page opening runs from BeginUrlOpening through CheckUrlOpening to EndUrlOpening,
 * and TimerTick's stall time holds back CheckUrlOpening's verdict.
 */
#include "framework/app/AppWindowState.h"

#include "platform/WindowMessages.h"

#include <algorithm>

namespace Quib {

void AppWindowState::QueueMessage(const WindowMessage& message)
{
    if (!messageQueue.empty()) {
        // Only the last queued message is compared, so two timers with another message between
        // them both stay.
        const uint32_t last = messageQueue.back().message;
        if (last == WM_CLOSE)
            return; // nothing after a close
        if (message.message == WM_TIMER && last == WM_TIMER)
            return;
    }
    // A queued colour or display change anywhere in the queue makes a new one of either kind
    // redundant.
    if (message.message == WM_SYSCOLORCHANGE || message.message == WM_DISPLAYCHANGE) {
        for (const WindowMessage& queued : messageQueue)
            if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                return;
    }
    messageQueue.push_back(message);
}

bool AppWindowState::TakeMessage(WindowMessage& message)
{
    if (messageQueue.empty())
        return false;
    message = messageQueue.front();
    messageQueue.pop_front();
    return true;
}

void AppWindowState::ForgetWindow(const Window* window)
{
    // The messages keep their place in the queue so the order holds; only their window pointer is
    // cleared.
    for (WindowMessage& queued : messageQueue)
        if (queued.window == window)
            queued.window = nullptr;
}

bool AppWindowState::UpdateFocus()
{
    const bool focus = active && !minimised;
    if (focus == hasFocus)
        return false;
    hasFocus = focus;
    return true;
}

bool AppWindowState::SetMinimised(bool value)
{
    if (value == minimised)
        return false;
    minimised = value;
    return true;
}

void AppWindowState::EnterMainLoop(uint32_t now)
{
    inMainLoop = true;
    lastInputTime = now;
    windowTimerTick = now;
}

void AppWindowState::TimerTick(uint32_t now)
{
    // A gap of over 500 ms marks the moment the timers came back, which CheckUrlOpening waits 5 s
    // after; unsigned subtraction keeps the gap right across the clock's wrap.
    if (now - windowTimerTick > 500)
        timerResumeTime = now;
    windowTimerTick = now;
}

void AppWindowState::BeginPopup(bool windowed)
{
    if (!windowed)
        popupShown = true;
}

void AppWindowState::EndPopup(bool windowed)
{
    if (!windowed)
        popupShown = false;
    ReleaseModifiers();
}

void AppWindowState::TrackModifier(WPARAM key, bool down)
{
    if (key == VK_CONTROL)
        ctrlDown = down;
    else if (key == VK_MENU)
        altDown = down;
}

void AppWindowState::ReleaseModifiers()
{
    ctrlDown = false;
    altDown = false;
}

int AppWindowState::TakeWheelNotches(int delta)
{
    // With WHEEL_DELTA at 120, a rest of 90 and a delta of -60 first resets the rest to 0, leaving
    // -60 and no notch. A rest of 90 plus 60 gives 150, one notch and a rest of 30.
    if ((delta > 0 && wheelRest < 0) || (delta < 0 && wheelRest > 0))
        wheelRest = 0;
    wheelRest += delta;
    const int notches = wheelRest / WHEEL_DELTA;
    wheelRest -= notches * WHEEL_DELTA;
    return notches;
}

void AppWindowState::NoteWindowPosition(int x, int y)
{
    preferredX = x;
    preferredY = y;
}

Point AppWindowState::PlaceWindow(int frameWidth, int frameHeight, const ScreenRect& work) const
{
    // Only x is checked for -1. Example: a 1920 x 1040 work area at 0,0 and an 800 x 600 frame
    // give 560 across and int(0.382 x 440) = 168 down.
    if (preferredX == -1)
        return Point(work.left + (work.Width() - frameWidth) / 2,
                     work.top + int(0.382 * (work.Height() - frameHeight)));
    // The left and top edges are pushed in first, then the right and bottom checks may move the
    // frame back, so a frame wider than the work area ends 4 pixels from the right edge.
    int x = std::max(preferredX, work.left + 4);
    int y = std::max(preferredY, work.top + 4);
    if (x + frameWidth >= work.right - 4)
        x = work.right - frameWidth - 4;
    if (y + frameHeight >= work.bottom - 4)
        y = work.bottom - frameHeight - 4;
    return Point(x, y);
}

ScreenSaverInput AppWindowState::FilterScreenSaverInput(uint32_t message, WPARAM wParam, LPARAM lParam,
                                                        bool ofMainWindow, uint32_t now)
{
    // Once the filter has decided to end, every message passes on to the window.
    if (screenSaverClosing)
        return ScreenSaverInput::Pass;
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
        if (!screenSaverHaveCursor) {
            screenSaverHaveCursor = true;
            screenSaverCursorX = x;
            screenSaverCursorY = y;
            return ScreenSaverInput::Swallow;
        }
        if (x == screenSaverCursorX && y == screenSaverCursorY)
            return ScreenSaverInput::Pass;
        screenSaverCursorX = x;
        screenSaverCursorY = y;
        if (++screenSaverMoves < 4)
            return ScreenSaverInput::Swallow; // the first moves are swallowed
        ends = true;
        break;
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE: ends = wParam == 0; break;
    case WM_SYSCOMMAND: {
        // The low four bits of a system command belong to the system, so they are masked off
        // before comparing.
        const WPARAM command = wParam & 0xFFF0;
        const bool swallowed = command == SC_CLOSE || command == SC_NEXTWINDOW || command == SC_PREVWINDOW ||
                               command == SC_SCREENSAVE;
        return swallowed ? ScreenSaverInput::Swallow : ScreenSaverInput::Pass;
    }
    default: break;
    }
    if (!ends || !ofMainWindow)
        return ScreenSaverInput::Pass;
    // Within a second of the monitor powering down, activation changes, closes and moves pass
    // without ending the screen saver, while keys and clicks still end it.
    const bool settling = monitorPowerTime != 0 && now - monitorPowerTime < 1000;
    if (settling && (message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE ||
                     message == WM_CLOSE || message == WM_MOUSEMOVE))
        return ScreenSaverInput::Pass;
    screenSaverClosing = true;
    return ScreenSaverInput::Ends;
}

bool AppWindowState::BeginUrlOpening(const std::string& address, bool exitAfter, uint32_t now)
{
    // Asking again for the address being opened keeps the first request's start time and exit
    // choice.
    if (urlOpening && address == urlBeingOpened)
        return false;
    exitAfterUrl = exitAfter;
    urlOpening = true;
    urlBeingOpened = address;
    urlOpenStart = now;
    return true;
}

UrlCheck AppWindowState::CheckUrlOpening(UrlOpenState opener, uint32_t now) const
{
    switch (opener) {
    case UrlOpenState::Failed: return UrlCheck::Failed;
    case UrlOpenState::Opened: return UrlCheck::Done;
    default: break;
    }
    // Right after a stall the elapsed times would include the stall itself, so no verdict is given
    // for 5 s.
    if (now - timerResumeTime <= 5000)
        return UrlCheck::Waiting;
    if (now - urlOpenStart > 8000 && !active)
        return UrlCheck::Done;
    if (now - urlOpenStart > 12000 && active)
        return UrlCheck::Failed;
    return UrlCheck::Waiting;
}

bool AppWindowState::EndUrlOpening()
{
    urlOpening = false;
    return exitAfterUrl;
}

} // namespace Quib
