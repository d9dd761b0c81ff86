#pragma once
#include "framework/core/Point.h"
#include "framework/core/Rect.h"

#include <cstdint>

namespace Quib {

struct ScreenRect;

// The application's size and the display it asks for: window or full
// screen (wanted, current, forced because a window does not fit, or found
// impossible), 2-D or 3-D, the video memory it needs, and where the
// display's draw area lies in the application.
class AppScreen {
public:
    AppScreen();

    // Configuration, given by the application before it starts.
    int32_t AppWidth() const { return appWidth; }
    void SetAppWidth(int32_t value) { appWidth = value; }
    int32_t AppHeight() const { return appHeight; }
    void SetAppHeight(int32_t value) { appHeight = value; }
    int MinVideoMemoryMB() const { return minVideoMemoryMB; }
    int RecVideoMemoryMB() const { return recVideoMemoryMB; }
    // 3-D on where the capability test passes cleanly.
    bool Auto3D() const { return auto3D; }
    void SetAuto3D(bool value) { auto3D = value; }
    bool PageFlipping() const { return pageFlipping; }
    int ColorDepth() const { return colorDepth; }
    const Point& WindowAspect() const { return windowAspect; }

    // The mode asked for: by the application's defaults, the settings, the
    // player.
    bool WindowedWanted() const { return windowedWanted; }
    void SetWindowedWanted(bool value) { windowedWanted = value; }
    // The mode of the main window as made.
    bool Windowed() const { return windowed; }
    void NoteWindowMade(bool inWindow) { windowed = inWindow; }
    bool FullScreenForced() const { return fullScreenForced; }
    bool FullScreenImpossible() const { return fullScreenImpossible; }

    // An application as large as the screen starts in full screen, forced.
    void ForceFullScreenWhenTooLarge(int screenWidth, int screenHeight);
    // A window that does not fit the work area any more.
    bool WindowDoesNotFit(const ScreenRect& workArea) const;
    // Full screen because a window cannot be had (the player's choice is
    // kept for the settings).
    void ForceFullScreen() { fullScreenForced = true; }
    // Full screen cannot be had: a window for the rest of the run, even
    // where one was forced.
    void FullScreenRefused();
    // Alt+Enter switches only where neither mode is imposed.
    bool CanToggleMode() const { return !fullScreenForced && !fullScreenImpossible; }
    // A switch to the mode (full screen while it is forced): it becomes
    // the wanted one; true when the window is to be made anew for it.
    bool Switch(bool wantWindow, bool force);
    // The application's size is the screen's: the window goes to its
    // corner.
    bool FillsScreen(int screenWidth, int screenHeight) const
    {
        return screenWidth == appWidth && screenHeight == appHeight;
    }

    // The display's draw area of that size, centred in the application.
    const Rect& PlaceDrawArea(int drawWidth, int drawHeight);
    void SetDrawArea(const Rect& value) { drawArea = value; }

    // The settings' "ScreenMode": 1 full screen, 0 a window. While full
    // screen is forced the player's own choice is what is kept.
    void BeginLoadingSettings() { windowedChoice = windowedWanted; }
    void LoadStoredScreenMode(int32_t stored) { windowedWanted = windowedChoice = stored == 0; }
    int32_t StoredScreenMode() const { return (fullScreenForced ? windowedChoice : windowedWanted) ? 0 : 1; }

    // The settings' "Is3D" when the display is first made: a stored choice
    // asks the capability test rather than trusting it blindly.
    void TakeStored3D(bool is3D);
    bool Check3D() const { return check3D; }
    // 3-D was switched on or off during the run (asked about at exit).
    void NoteSwitched3D() { switched3D = true; }
    bool Switched3D() const { return switched3D; }
    // True when it changed.
    bool UseVideoMemoryBackBuffer(bool use);

private:
    int32_t appWidth = 640;
    int32_t appHeight = 480;
    Rect drawArea;
    bool windowedWanted = true;
    bool windowed = true;
    bool fullScreenForced = false;
    bool windowedChoice = true;
    bool fullScreenImpossible = false;
    bool tabletPC = false;
    bool pageFlipping = true;
    int colorDepth = 16;
    Point windowAspect{4, 3};
    int minVideoMemoryMB = 6;
    int recVideoMemoryMB = 14;
    bool auto3D = false;
    bool check3D = false;
    bool switched3D = false;
    bool videoMemoryBackBuffer = false;
};

} // namespace Quib
