/*
 * Moves the system mouse pointer by a distance given in widget space. The target is converted to
 * window coordinates through the widget manager's widget-space and window rectangles. A global
 * switch can turn warping off.
 */
#include "src/game/minigames/PointerWarp.h"

#include "framework/app/QuibAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Cursors.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <cstdint>

namespace Quib {

namespace {

bool gWarpAllowed = true;

// Maps linearly: widget range 0..800 onto window 100..1700 turns 400 into 900. A zero size returns
// v unchanged, and the 64-bit product avoids overflow.
int ToWindow(int v, int widgetOrigin, int widgetSize, int windowOrigin, int windowSize)
{
    if (widgetSize == 0 || windowSize == 0)
        return v;
    return int(int64_t(v - widgetOrigin) * windowSize / widgetSize + windowOrigin);
}

} // namespace

void SetPointerWarpAllowed(bool allowed) { gWarpAllowed = allowed; }

bool IsPointerWarpAllowed() { return gWarpAllowed; }

bool WarpMousePointerBy(int dx, int dy)
{
    QuibAppBase* app = gQuibAppBase;
    // Returns false without moving anything when warping is off, there is no app, window or
    // manager, or the window lacks focus or the mouse.
    if (!gWarpAllowed || !app || !app->MainWindow() || !app->GetWidgetManager() || !app->WindowState().HasFocus() || !app->WindowState().MouseInside())
        return false;
    WidgetManager& wm = *app->GetWidgetManager();
    const int mx = wm.mouseX + dx;
    const int my = wm.mouseY + dy;
    const int wx = ToWindow(mx, wm.widgetSpaceRect.x, wm.widgetSpaceRect.width, wm.windowRect.x, wm.windowRect.width);
    const int wy =
        ToWindow(my, wm.widgetSpaceRect.y, wm.widgetSpaceRect.height, wm.windowRect.y, wm.windowRect.height);
    Window& window = *app->MainWindow();
    window.System().Cursors().WarpCursor(window, wx, wy);
    return true;
}

} // namespace Quib
