#pragma once
#include "platform/Window.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Quib {

class QuibAppBase;

// What the main window's messages leave behind: the queued messages, focus
// and minimising, the keys held, the screen-saver filter and a web page
// being opened.
class AppWindowState {
public:
    std::deque<WindowMessage>& MessageQueue() { return messageQueue; }
    const std::deque<WindowMessage>& MessageQueue() const { return messageQueue; }
    bool Active() const { return active; }
    void SetActive(bool value) { active = value; }
    bool HasFocus() const { return hasFocus; }
    void SetHasFocus(bool value) { hasFocus = value; }
    bool Minimised() const { return minimised; }
    bool MinimisedNow() const { return minimisedNow; }
    bool MouseInside() const { return mouseInside; }
    void SetMouseInside(bool value) { mouseInside = value; }
    bool Hidden() const { return hidden; }
    bool InMainLoop() const { return inMainLoop; }
    void SetInMainLoop(bool value) { inMainLoop = value; }
    bool PopupShown() const { return popupShown; }
    void SetPopupShown(bool value) { popupShown = value; }
    uint32_t WindowTimerTick() const { return windowTimerTick; }
    void SetWindowTimerTick(uint32_t value) { windowTimerTick = value; }
    void SetTimerResumeTime(uint32_t value) { timerResumeTime = value; }
    void SetLastInputTime(uint32_t value) { lastInputTime = value; }
    int PreferredX() const { return preferredX; }
    void SetPreferredX(int value) { preferredX = value; }
    int PreferredY() const { return preferredY; }
    void SetPreferredY(int value) { preferredY = value; }
    bool CtrlDown() const { return ctrlDown; }
    void SetCtrlDown(bool value) { ctrlDown = value; }
    bool DebugKeysEnabled() const { return debugKeysEnabled; }
    bool ClosedByUser() const { return closedByUser; }
    bool UrlOpening() const { return urlOpening; }

private:
    friend class QuibAppBase; // its own code works on the fields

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
