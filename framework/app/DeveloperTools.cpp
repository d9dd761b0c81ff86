/*
 * Handles the developer keys and gates the debug overlays. DebugKey reads Shift, Ctrl and Alt from
 * the widget manager, then acts on one key through Host(): reloading tunables, perf timing,
 * overlay toggles, display mode, stepping and screenshots. Its result says whether the key was
 * used up. UpdateOverlays runs before the screen is drawn and DrawOverlays after it, and both do
 * nothing while overlays.on is false.
 */
#include "framework/app/DeveloperTools.h"

#include "framework/app/DDInterface.h"
#include "framework/app/DeveloperReports.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/ModVal.h"
#include "framework/files/PerfTimer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MessageSink.h"
#include "platform/WindowMessages.h"

#include <cstring>

namespace Quib {

bool DeveloperTools::DebugKey(QuibAppBase& app, int virtualKey)
{
    WidgetManager* manager = app.GetWidgetManager();
    // Without a widget manager every modifier reads as up, so each key takes its plain branch.
    const bool shift = manager && manager->IsKeyDown(VK_SHIFT);
    const bool ctrl = manager && manager->IsKeyDown(VK_CONTROL);
    const bool alt = manager && manager->IsKeyDown(VK_MENU);
    DeveloperHost& h = Host();

    switch (virtualKey) {
    case 'R':
        if (alt) {
            // A failed reload zeroes the manager's whole key table, so no key, Alt included, is
            // seen as held afterwards.
            if (ModVal::Reload())
                h.PlaySoundFileAsync(kReloadSound);
            else if (manager)
                std::memset(manager->keyTable, 0, sizeof manager->keyTable);
        }
        // R is never used up here, so Alt+R still reaches the application's own key handling.
        return false;
    case VK_F2:
        // The update timer is reset when timing starts and again after the report box closes, so
        // neither the time before timing nor the box's wait counts as owed update time.
        if (!PerfTimer::IsTiming()) {
            h.ResetUpdateTimer();
            PerfTimer::StartTiming();
        } else {
            PerfTimer::StopTiming();
            h.ShowMessageBoxA(PerfTimer::BuildPerfReport(), "Perf Results");
            h.ResetUpdateTimer();
        }
        return false;
    case VK_F3:
        if (shift) {
            // Shift+F3 steps to the next overlay kind and wraps: from KIND_COUNT - 1 it goes back
            // to 0. It also turns the overlays on.
            overlays.kind = (overlays.kind + 1) % DebugOverlays::KIND_COUNT;
            overlays.on = true;
        } else {
            overlays.on = !overlays.on;
        }
        // Everything is invalidated so the next frame is redrawn whole, with no overlay leftovers.
        if (manager)
            manager->InvalidateAll();
        if (overlays.on)
            overlays.RestartFps();
        return false;
    case VK_F8:
        if (shift) {
            // No display counts as 2-D, so Shift+F8 then asks for 3-D.
            const bool want3D = !(app.DisplayInterface() && app.DisplayInterface()->is3D);
            h.ChangeDisplay(want3D);
            // The box reports the mode after the change, or the wanted mode when there is still no
            // display.
            const bool now3D = app.DisplayInterface() ? app.DisplayInterface()->is3D : want3D;
            h.ShowMessageBoxA(std::string("3D-Mode: ") + (now3D ? "ON" : "OFF"), "Mode Switch");
        } else {
            BuildVideoStatsText(app, h);
        }
        return true;
    case VK_F10:
        if (ctrl) {
            // Any speed other than exactly 0.25 goes to 0.25; 0.25 goes back to 1.0.
            h.SetUpdateSpeed(h.GetUpdateSpeed() == 0.25 ? 1.0 : 0.25);
        } else if (shift) {
            h.SetStepMode(0);
            h.ResetUpdateTimer();
        } else {
            h.SetStepMode(1);
        }
        return true;
    case VK_F11:
        if (shift)
            DumpLoadedImages(app, h);
        else
            h.TakeScreenshot();
        return true;
    default: return false;
    }
}

void DeveloperTools::UpdateOverlays(QuibAppBase& app)
{
    if (overlays.on)
        overlays.Update(app.DisplayInterface(), app.GetWidgetManager(), Host());
}

void DeveloperTools::DrawOverlays(QuibAppBase& app, Image* target)
{
    if (overlays.on)
        overlays.Draw(target, app.Screen().AppWidth(), app.Screen().AppHeight());
}

} // namespace Quib
