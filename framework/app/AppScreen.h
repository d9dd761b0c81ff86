#pragma once
#include "framework/core/Point.h"
#include "framework/core/Rect.h"

#include <cstdint>

namespace Quib {

class QuibAppBase;

// The application's size and the display it asks for: window or full
// screen, 2-D or 3-D, the video memory it needs.
class AppScreen {
public:
    int32_t AppWidth() const { return appWidth; }
    void SetAppWidth(int32_t value) { appWidth = value; }
    int32_t AppHeight() const { return appHeight; }
    void SetAppHeight(int32_t value) { appHeight = value; }
    const Rect& DrawArea() const { return drawArea; }
    void SetDrawArea(const Rect& value) { drawArea = value; }
    bool WindowedWanted() const { return windowedWanted; }
    void SetWindowedWanted(bool value) { windowedWanted = value; }
    bool Windowed() const { return windowed; }
    void SetWindowed(bool value) { windowed = value; }
    bool FullScreenForced() const { return fullScreenForced; }
    void SetFullScreenForced(bool value) { fullScreenForced = value; }
    void SetFullScreenImpossible(bool value) { fullScreenImpossible = value; }
    bool PageFlipping() const { return pageFlipping; }
    int ColorDepth() const { return colorDepth; }
    const Point& WindowAspect() const { return windowAspect; }
    int MinVideoMemoryMB() const { return minVideoMemoryMB; }
    void SetMinVideoMemoryMB(int value) { minVideoMemoryMB = value; }
    int RecVideoMemoryMB() const { return recVideoMemoryMB; }
    void SetRecVideoMemoryMB(int value) { recVideoMemoryMB = value; }
    bool Auto3D() const { return auto3D; }
    void SetAuto3D(bool value) { auto3D = value; }
    bool Check3D() const { return check3D; }
    void SetCheck3D(bool value) { check3D = value; }
    bool Switched3D() const { return switched3D; }
    void SetSwitched3D(bool value) { switched3D = value; }

private:
    friend class QuibAppBase; // its own code works on the fields

    int32_t appWidth = 640;
    int32_t appHeight = 480;
    Rect drawArea; // the display's draw area inside the application size
    bool windowedWanted = true;
    bool windowed = true;
    bool fullScreenForced = false;
    // The screen mode asked for by settings or the player; while full
    // screen is forced it is what the settings keep.
    bool windowedChoice = true;
    bool fullScreenImpossible = false;
    bool wideWindows = true;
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
