#pragma once
#include "framework/core/Point.h"
#include "platform/UrlOpener.h"
#include "platform/Window.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Quib {

// System commands (a WM_SYSCOMMAND's wParam, its low four bits aside) the
// application looks at.
enum SystemCommand : WPARAM {
    SC_NEXTWINDOW = 0xF040,
    SC_PREVWINDOW = 0xF050,
    SC_CLOSE = 0xF060,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// What a message does to a screen saver.
enum class ScreenSaverInput : uint8_t {
    Pass,    // on to the window procedure
    Swallow, // handled: nothing more
    Ends,    // the screen saver ends: the window is to be closed
};

// Where the opening of a web page stands.
enum class UrlCheck : uint8_t { Waiting, Done, Failed };

// What the main window's messages leave behind: the queued messages, focus
// and minimising, the mouse inside or not, the keys held, the window's
// position, the window timer, the screen-saver filter and a web page being
// opened.
class AppWindowState {
public:
    // The queue, emptied one message per step in arrival order. A burst of
    // timers leaves one at its end, one colour or display change waits at
    // a time, and nothing follows a close.
    void QueueMessage(const WindowMessage& message);
    // The oldest message; false when none waits.
    bool TakeMessage(WindowMessage& message);
    bool HasMessages() const { return !messageQueue.empty(); }
    // Messages of a window that is gone belong to none.
    void ForgetWindow(const Window* window);

    // Active (the application's windows have the activation), focus
    // (active and not minimised).
    bool Active() const { return active; }
    void SetActive(bool value) { active = value; }
    bool HasFocus() const { return hasFocus; }
    // Works the focus out anew; true when it changed.
    bool UpdateFocus();
    bool Minimised() const { return minimised; }
    // True when it changed.
    bool SetMinimised(bool value);
    // What the window system last said of the window's size message,
    // before it is applied.
    bool MinimisedNow() const { return minimisedNow; }
    void SetMinimisedNow(bool value) { minimisedNow = value; }
    bool MouseInside() const { return mouseInside; }
    void SetMouseInside(bool value) { mouseInside = value; }
    bool Hidden() const { return hidden; }
    void Hide() { hidden = true; }
    // A disabled window may not be restored.
    void NoteEnabled(bool enabled) { windowDisabled = !enabled; }
    bool CanRestore() const { return !windowDisabled; }

    // The main loop runs: its timers and paints are applied, and the input
    // and timer clocks start at now.
    void EnterMainLoop(uint32_t now);
    void LeaveMainLoop() { inMainLoop = false; }
    bool InMainLoop() const { return inMainLoop; }
    // The window timer ticked at now; a tick more than 500 ms after the
    // last is a stall the timers came back from.
    void TimerTick(uint32_t now);
    // Input came (at the last timer tick).
    void NoteInput() { lastInputTime = windowTimerTick; }

    // A system box: in full screen it needs the desktop to be seen, and
    // input belongs to it. Keys let go while it was open never came here.
    void BeginPopup(bool windowed);
    void EndPopup(bool windowed);
    bool PopupShown() const { return popupShown; }

    // The modifier keys as their messages came.
    void TrackModifier(WPARAM key, bool down);
    bool CtrlDown() const { return ctrlDown; }
    bool AltDown() const { return altDown; }
    void ReleaseModifiers();
    void ToggleDebugKeys() { debugKeysEnabled = !debugKeysEnabled; }
    bool DebugKeysEnabled() const { return debugKeysEnabled; }
    // Wheel notches of a wheel delta; steps below a notch add up, and
    // turning the wheel back drops what was left of the other direction.
    int TakeWheelNotches(int delta);

    // The player closed the window: the exit follows, and a replay reads
    // no more registry or value events.
    void NoteClosedByUser() { closedByUser = true; }
    bool ClosedByUser() const { return closedByUser; }

    // Where the player put the window (its frame's corner), -1 for none.
    void NoteWindowPosition(int x, int y);
    int PreferredX() const { return preferredX; }
    int PreferredY() const { return preferredY; }
    void LoadStoredPreferredX(int32_t stored) { preferredX = stored; }
    void LoadStoredPreferredY(int32_t stored) { preferredY = stored; }
    // The frame's corner for a frame of that size: where the player put it,
    // kept 4 pixels inside the work area, else centred across with 38.2 %
    // of the free height above.
    Point PlaceWindow(int frameWidth, int frameHeight, const ScreenRect& workArea) const;

    // Screen-saver mode's filter: keys, clicks, closing, deactivation and
    // the fourth move that really moves the mouse end it (of the main
    // window; not within a second of the monitor powering down); the first
    // moves and the system's switching commands are swallowed.
    ScreenSaverInput FilterScreenSaverInput(uint32_t message, WPARAM wParam, LPARAM lParam, bool ofMainWindow,
                                            uint32_t now);
    void NoteMonitorPower(uint32_t now) { monitorPowerTime = now; }

    // A web page being opened; false when that address is under way.
    bool BeginUrlOpening(const std::string& address, bool exitAfter, uint32_t now);
    bool UrlOpening() const { return urlOpening; }
    const std::string& UrlBeingOpened() const { return urlBeingOpened; }
    // How the opening stands: by the opener's outcome once it has one,
    // else by the activation and the time: losing the activation for 8 s
    // is done, 12 s still active a failure; nothing within 5 s after the
    // timer came back from a stall.
    UrlCheck CheckUrlOpening(UrlOpenState opener, uint32_t now) const;
    // The opening ended; true when the exit is to follow.
    bool EndUrlOpening();

private:
    std::deque<WindowMessage> messageQueue;
    bool active = true;
    bool hasFocus = true;
    bool minimised = false;
    bool minimisedNow = false;
    bool windowDisabled = false;
    bool mouseInside = false;
    bool hidden = false;
    bool inMainLoop = false;
    bool popupShown = false;
    uint32_t windowTimerTick = 0;
    uint32_t timerResumeTime = 0;
    uint32_t lastInputTime = 0;
    int preferredX = -1;
    int preferredY = -1;
    bool ctrlDown = false;
    bool altDown = false;
    bool debugKeysEnabled = false;
    bool closedByUser = false;
    int wheelRest = 0; // wheel delta below one notch, carried to the next message

    // Screen-saver mode's input filter.
    int screenSaverMoves = 0;
    bool screenSaverHaveCursor = false;
    int screenSaverCursorX = 0;
    int screenSaverCursorY = 0;
    uint32_t monitorPowerTime = 0;
    bool screenSaverClosing = false;

    // A web page being opened.
    bool urlOpening = false;
    bool exitAfterUrl = false;
    std::string urlBeingOpened;
    uint32_t urlOpenStart = 0;
};

} // namespace Quib
