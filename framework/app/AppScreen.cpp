/*
 * Derives display decisions from the application's screen settings. A forced full screen overrides
 * any wish for a window, while a refused full screen clears the force for the rest of the run.
 */
#include "framework/app/AppScreen.h"

#include "platform/Window.h"

namespace Quib {

// tabletPC is declared before pageFlipping, so it is already set when it is read here.
AppScreen::AppScreen() : pageFlipping(!tabletPC) {}

void AppScreen::ForceFullScreenWhenTooLarge(int screenWidth, int screenHeight)
{
    // A zero screen size leaves the mode alone. The comparisons use >=, so an application 800 wide
    // on an 800-wide screen counts as too large.
    if (screenWidth > 0 && screenHeight > 0 && (appWidth >= screenWidth || appHeight >= screenHeight)) {
        windowedWanted = false;
        fullScreenForced = true;
    }
}

bool AppScreen::WindowDoesNotFit(const ScreenRect& workArea) const
{
    return windowedWanted && workArea.Width() > 0 &&
           (appWidth >= workArea.Width() || appHeight >= workArea.Height());
}

void AppScreen::FullScreenRefused()
{
    fullScreenImpossible = true;
    fullScreenForced = false;
}

bool AppScreen::Switch(bool wantWindow, bool force)
{
    // While full screen is forced the request becomes full screen, and windowedChoice keeps the
    // player's earlier choice.
    if (fullScreenForced)
        wantWindow = false;
    else
        windowedChoice = wantWindow;
    if (wantWindow == windowedWanted && !force)
        return false;
    windowedWanted = wantWindow;
    return true;
}

const Rect& AppScreen::PlaceDrawArea(int drawWidth, int drawHeight)
{
    // An application of 640x480 with a draw area of 320x240 puts its corner at (160,120).
    drawArea = Rect((appWidth - drawWidth) / 2, (appHeight - drawHeight) / 2, drawWidth, drawHeight);
    return drawArea;
}

void AppScreen::TakeStored3D(bool is3D)
{
    // auto3D is used only once: it is cleared and turned into a capability check.
    if (auto3D) {
        auto3D = false;
        check3D = true;
    }
    if (is3D)
        check3D = true;
}

bool AppScreen::UseVideoMemoryBackBuffer(bool use)
{
    if (use == videoMemoryBackBuffer)
        return false;
    videoMemoryBackBuffer = use;
    return true;
}

} // namespace Quib
