/*
 * Runs the root of the widget tree: it is its own manager, turns mouse and key events into calls
 * on the hovered, pressed and focused widgets, and drives the per-frame update and screen draw.
 * Mouse presses are captured, so from the first button down to the last up every press, drag and
 * release goes to one widget. Widget callbacks can change the tree, the hover or the focus
 * mid-call, so counters bumped on each change let a caller see that a nested call already acted,
 * and OnChildDetached, ForgetWidget and ForgetSubtree drop stored pointers to a widget leaving the
 * tree. Modal layers each save the base, focus and modifier they replaced; overlay requests are
 * collected during a draw pass and drawn in rising priority.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/files/PerfScope.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetApp.h"

#include <algorithm>
#include <cstdint>

namespace Quib {

namespace {

// The largest int32 value, standing for no pending overlay.
constexpr int32_t kNoPriority = 0x7FFFFFFF;
// Overlay requests beyond this many in one screen pass are dropped, so a
// widget that keeps asking cannot hold the pass for ever.
constexpr size_t kMaxDeferredOverlays = 4096;

// Maps a click code to its bit in the button masks: negative codes to 2, the middle code to 4,
// anything else to 1, matching the table in SendMouseUpToWidget.
int ButtonBit(ClickCode code)
{
    if (code < 0)
        return 2;
    if (code == CLICK_MIDDLE)
        return 4;
    return 1;
}

// Takes the display from the screen image when it is a DDImage, otherwise from the default
// registry; no display counts as not 3D.
bool DisplayIs3D(Image* screen)
{
    ImageDisplay* display = nullptr;
    if (auto* dd = dynamic_cast<DDImage*>(screen))
        display = dd->display;
    else if (ImageRegistry* registry = DefaultImageRegistry())
        display = registry->Display();
    return display && display->is3D;
}

} // namespace

WidgetManager::WidgetManager(WidgetApp* application) : app(application)
{
    // Being its own manager lets AttachChild hand this pointer to every widget placed under the
    // root.
    manager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::OnChildDetached(Widget* widget)
{
    if (!widget)
        return;
    if (hoverWidget == widget)
        DropHover();
    // A pressed widget leaving the tree gets the ups for every button still held on it, after the
    // pointer and bits are cleared, so it is not left pressed.
    if (pressedWidget == widget) {
        pressedWidget = nullptr;
        const int bits = buttonsOnPressed;
        buttonsOnPressed = 0;
        SendMouseUpToWidget(widget, bits);
    }
    if (focusWidget == widget) {
        focusWidget = nullptr;
        // The counter bump tells a SetFocusWidget in progress that focus changed under it.
        ++focusChanges;
        widget->OnFocusLost();
    }
    if (modalBase == widget)
        modalBase = nullptr;
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    // References in modal layers and overlay requests are nulled in place; overlay entries cannot
    // be erased while FlushDeferredOverlays walks them by index.
    for (ModalLayer& layer : modalLayers) {
        if (layer.prevBase == widget)
            layer.prevBase = nullptr;
        if (layer.prevFocus == widget)
            layer.prevFocus = nullptr;
    }
    if (ctrlTabTarget == widget)
        ctrlTabTarget = nullptr;
    for (DeferredOverlay& entry : deferredOverlays)
        if (entry.widget == widget)
            entry.widget = nullptr;
}

void WidgetManager::ForgetSubtree(Widget* widget)
{
    OnChildDetached(widget);
    ForgetWidget(widget);
    if (popupWidget == widget)
        popupWidget = nullptr;
    // Walks a copy; only children still parented by the widget are followed.
    const std::vector<Widget*> list(widget->children.begin(), widget->children.end());
    for (Widget* child : list)
        if (child->parent == widget)
            ForgetSubtree(child);
}

void WidgetManager::SetFocusWidget(Widget* widget)
{
    if (widget == focusWidget)
        return;
    Widget* old = focusWidget;
    // Focus stays empty while the old widget hears of its loss.
    focusWidget = nullptr;
    const uint32_t change = ++focusChanges;
    if (old)
        old->OnFocusLost();
    // A focus change made while the old widget was told wins.
    if (change != focusChanges)
        return;
    // Only a widget in this manager's tree takes focus, and null just clears it. Gaining is sent
    // only while the application has focus; otherwise OnAppFocusGained sends it later.
    if (widget && widget->manager == this) {
        focusWidget = widget;
        if (appHasFocus)
            widget->OnFocusGained();
    }
}

bool WidgetManager::HandleMouseMove(int px, int py)
{
    lastInputFrame = updateCount;
    // While a button is held every move is a drag for the pressed widget.
    if (buttonsOnPressed != 0) {
        HandleMouseDrag(px, py);
    } else {
        mouseInside = true;
        SetMousePosition(px, py);
    }
    return true;
}

bool WidgetManager::HandleMouseDown(int px, int py, ClickCode code)
{
    lastInputFrame = updateCount;
    const int bit = ButtonBit(code);
    buttonsHeld |= bit;
    SetMousePosition(px, py);
    // A press outside the popup closes it before the hit test, so the widget found is the one
    // under the closed popup.
    if (popupWidget && !popupWidget->ContainsPoint(px, py))
        ClosePopup();
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(px, py, &localX, &localY);
    // Capture: with a button already held on a widget, another button's press goes to that widget,
    // with the point relative to its screen position.
    if (pressedWidget) {
        widget = pressedWidget;
        const Point screen = widget->GetScreenPosition();
        localX = px - screen.x;
        localY = py - screen.y;
    }
    buttonsOnPressed |= bit;
    // Recorded as -1 for negative codes, 2 for middle and 1 otherwise.
    lastPressedButton = code < 0 ? -1 : (code == CLICK_MIDDLE ? 2 : 1);
    // Set even when no widget was hit; the held bit keeps the mouse in drag mode until the up.
    pressedWidget = widget;
    if (!widget)
        return true;
    if (widget->TakesFocus()) {
        SetFocusWidget(widget);
        // Focus callbacks that detach the widget clear pressedWidget through OnChildDetached,
        // ending the press here.
        if (pressedWidget != widget)
            return true; // taken out of the tree by the focus change
    }
    widget->pressed = true;
    widget->OnMouseDown(localX, localY, code);
    return true;
}

bool WidgetManager::HandleMouseUp(int px, int py, ClickCode code)
{
    lastInputFrame = updateCount;
    const int bit = ButtonBit(code);
    buttonsHeld &= ~bit;
    Widget* widget = pressedWidget;
    // Only a button pressed while captured delivers an up. Example: left then right held gives
    // bits 3; the left up leaves 2, so the widget stays captured until the right comes up.
    if (widget && (buttonsOnPressed & bit)) {
        buttonsOnPressed &= ~bit;
        if (buttonsOnPressed == 0)
            pressedWidget = nullptr;
        widget->pressed = false;
        const Point screen = widget->GetScreenPosition();
        widget->OnMouseUp(px - screen.x, py - screen.y, code);
    } else {
        // An up with no captured widget, or for a bit not recorded, only clears the bit.
        buttonsOnPressed &= ~bit;
    }
    // The hover is recomputed after the up, once capture may have ended.
    SetMousePosition(px, py);
    return true;
}

bool WidgetManager::HandleMouseDrag(int px, int py)
{
    lastInputFrame = updateCount;
    mouseInside = true;
    mouseX = px;
    mouseY = py;
    // While dragging, only the pressed widget may hold the hover.
    if (hoverWidget && hoverWidget != pressedWidget && !DropHover())
        return true; // the leave handled input of its own
    if (Widget* widget = pressedWidget) {
        const Point screen = widget->GetScreenPosition();
        widget->OnMouseDrag(px - screen.x, py - screen.y);
    }
    Widget* widget = pressedWidget;
    Widget* hit = GetWidgetAt(px, py, nullptr, nullptr);
    // The hover follows the pressed widget only while the mouse is over it.
    if (!widget || hit != widget)
        DropHover();
    else if (!hoverWidget)
        SetHover(widget);
    return true;
}

bool WidgetManager::HandleMouseExit()
{
    lastInputFrame = updateCount;
    mouseInside = false;
    DropHover();
    return true;
}

void WidgetManager::HandleMouseWheel(int delta)
{
    lastInputFrame = updateCount;
    // Wheel steps go to the focused widget, not the one under the mouse.
    if (focusWidget)
        focusWidget->OnMouseWheel(delta);
}

bool WidgetManager::HandleKeyDown(int key)
{
    lastInputFrame = updateCount;
    // Keys outside 0 to 254 are passed on but not tracked in the key table.
    if (key >= 0 && key <= 254)
        keyTable[key] = 1;
    if (focusWidget && !focusWidget->disabled)
        focusWidget->OnKeyDown(key);
    return true;
}

bool WidgetManager::HandleKeyUp(int key)
{
    lastInputFrame = updateCount;
    if (key >= 0 && key <= 254)
        keyTable[key] = 0;
    // A Tab released while Control is held is swallowed.
    if (key == KEYCODE_TAB && keyTable[KEYCODE_CONTROL])
        return true;
    if (focusWidget)
        focusWidget->OnKeyUp(key);
    return true;
}

bool WidgetManager::HandleKeyChar(char16_t ch)
{
    lastInputFrame = updateCount;
    // Control+Tab characters go only to ctrlTabTarget, never to the focused widget.
    if (ch == KEYCODE_TAB && keyTable[KEYCODE_CONTROL]) {
        if (ctrlTabTarget)
            ctrlTabTarget->OnKeyChar(ch);
        return true;
    }
    if (focusWidget)
        focusWidget->OnKeyChar(ch);
    return true;
}

// Maps a window point to widget space linearly; the 64-bit product keeps large coordinates from
// overflowing. Example: window x 100 and width 800 onto widget space x 0 and width 1600 maps 500
// to 400 * 1600 / 800 + 0 = 800.
void WidgetManager::ScaleMousePoint(int& px, int& py) const
{
    // Before the display exists the window rectangle is empty: nothing to
    // scale by.
    if (windowRect.width != 0)
        px = static_cast<int>(static_cast<int64_t>(px - windowRect.x) * widgetSpaceRect.width / windowRect.width +
                              widgetSpaceRect.x);
    if (windowRect.height != 0)
        py = static_cast<int>(static_cast<int64_t>(py - windowRect.y) * widgetSpaceRect.height / windowRect.height +
                              widgetSpaceRect.y);
}

void WidgetManager::ReleaseHeldButtons()
{
    const int bits = buttonsOnPressed;
    Widget* widget = pressedWidget;
    // A press over no widget leaves its bit here too; without the up that
    // the window will no longer send, the mouse would stay in drag mode.
    buttonsOnPressed = 0;
    pressedWidget = nullptr;
    // With no captured widget or no held bits, the pointer is put back unchanged.
    if (widget && bits != 0)
        SendMouseUpToWidget(widget, bits);
    else
        pressedWidget = widget;
}

void WidgetManager::OnAppFocusLost()
{
    if (!appHasFocus)
        return;
    buttonsHeld = 0;
    // Every held key gets its up while appHasFocus is still true, so widgets see each release.
    for (int key = 0; key <= 254; ++key)
        if (keyTable[key])
            HandleKeyUp(key);
    appHasFocus = false;
    // focusWidget is kept, so the same widget hears OnFocusGained when the application regains
    // focus.
    if (focusWidget)
        focusWidget->OnFocusLost();
}

void WidgetManager::OnAppFocusGained()
{
    if (appHasFocus)
        return;
    appHasFocus = true;
    if (focusWidget)
        focusWidget->OnFocusGained();
}

bool WidgetManager::UpdateFrame()
{
    PerfScope perf("WidgetManager::UpdateFrame");
    TreeWalkFlags flags;
    InitTreeWalkFlags(flags);
    // lastUpdateFrame is set to the new count before the walk, so the manager's own Update is
    // skipped while its children still update once.
    ++updateCount;
    lastUpdateFrame = updateCount;
    UpdateTree(flags);
    if (Widget* overlay = overlayWidget) {
        // The overlay widget is not among the children; it gets this manager only for its walk,
        // since UpdateTree returns at once on a node with no manager.
        overlay->manager = this;
        overlay->UpdateTree(flags);
        overlay->manager = nullptr;
    }
    // Reports whether anything invalidated the screen.
    return dirty;
}

bool WidgetManager::DrawScreen()
{
    PerfScope perf("WidgetManager::DrawScreen");
    TreeWalkFlags flags;
    InitTreeWalkFlags(flags);
    // Counts dirty top-level widgets; with none the widget draw is skipped, but pending overlays
    // are still flushed.
    int dirtyCount = 0;
    for (const Widget* child : children)
        if (child->dirty)
            ++dirtyCount;
    if (overlayWidget && overlayWidget->dirty)
        ++dirtyCount;
    // Overlay requests left from a previous pass are dropped.
    lowestPendingPriority = kNoPriority;
    deferredOverlays.clear();

    Graphics g(screenImage);
    auto* screenDD = dynamic_cast<DDImage*>(screenImage);
    g.is3DTarget = screenDD && screenDD->IsRenderTarget();
    // Published for FlushDeferredOverlays, which draws only while it is set; cleared again before
    // returning.
    screenGraphics = &g;
    const bool locked = screenDD && screenDD->AcquireSurfaceLock();
    // Invalidations made while drawing set it again.
    dirty = false;

    bool drewSomething = false;
    if (dirtyCount > 0) {
        const bool is3D = DisplayIs3D(screenImage);
        Graphics base(g);
        // Widget space is shifted so its origin lands at the screen's corner.
        base.transX -= static_cast<float>(widgetSpaceRect.x);
        base.transY -= static_cast<float>(widgetSpaceRect.y);
        // Nearest-pixel stretching on 2D displays, smoothed drawing on 3D ones.
        base.fastStretch = !is3D;
        base.smooth = is3D;
        for (auto it = children.begin(); it != children.end();) {
            Widget* child = *it++;
            PerfScope widgetPerf("WidgetManager::DrawScreen::DrawWidget");
            if (child == modalBase)
                flags.aboveBase = true;
            // Only dirty, visible top-level widgets are redrawn; a hidden one keeps its dirty
            // flag.
            if (child->dirty && child->visible) {
                Graphics childGraphics(base);
                childGraphics.transX += static_cast<float>(child->x);
                childGraphics.transY += static_cast<float>(child->y);
                child->DrawTree(flags, childGraphics);
                child->dirty = false;
                drewSomething = true;
            }
        }
        if (Widget* overlay = overlayWidget; overlay && overlay->dirty) {
            Graphics overlayGraphics(base);
            overlayGraphics.transX += static_cast<float>(overlay->x);
            overlayGraphics.transY += static_cast<float>(overlay->y);
            overlay->DrawTree(flags, overlayGraphics);
        }
    }
    // Draws the overlays still pending, after all widgets.
    FlushDeferredOverlays(kNoPriority);
    if (locked)
        screenDD->ReleaseSurfaceLock();
    screenGraphics = nullptr;
    // True when at least one top-level widget was drawn; the overlay widget and deferred overlays
    // do not count.
    return drewSomething;
}

void WidgetManager::PushModalLayer(Widget* widget)
{
    PushModalLayer(widget, defaultModalMod);
}

void WidgetManager::PushModalLayer(Widget* widget, const WidgetFlagsMod& mod)
{
    // A base outside the tree would shut out every widget for good.
    if (widget && widget->manager != this) {
        ProcessLog::GetInstance()->LogInfo("WidgetManager: a widget outside the tree cannot open a modal layer");
        return;
    }
    // The layer saves the base, focus and below-base modifier it replaces, for PopModalLayer to
    // restore.
    modalLayers.push_back(ModalLayer{widget, modalBase, focusWidget, belowBaseMod});
    ApplyModalLayer(widget, mod);
}

void WidgetManager::ApplyModalLayer(Widget* base, const WidgetFlagsMod& mod)
{
    modalBase = base;
    belowBaseMod = mod;
    // When the modifier takes mouse input away, widgets drawn before the base lose the hover and
    // capture; a captured one gets its ups.
    if (mod.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (hoverWidget && IsDrawnBefore(hoverWidget, base))
            DropHover();
        if (pressedWidget && IsDrawnBefore(pressedWidget, base)) {
            Widget* old = pressedWidget;
            const int bits = buttonsOnPressed;
            pressedWidget = nullptr;
            buttonsOnPressed = 0;
            SendMouseUpToWidget(old, bits);
        }
    }
    // Likewise, a focused widget drawn before the base loses focus when the modifier takes focus
    // away.
    if ((mod.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) && focusWidget && IsDrawnBefore(focusWidget, base)) {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        ++focusChanges;
        old->OnFocusLost();
    }
}

void WidgetManager::PopModalLayer(Widget* widget)
{
    // A pop from inside the notifications of a pop waits for the outer one.
    if (poppingLayers)
        return;
    poppingLayers = true;
    bool first = true;
    // The top layer is popped only if the given widget opened it; after that, older layers keep
    // being popped while the restored base is null. Example: two layers that both saved a null
    // base are both popped by one call.
    while (!modalLayers.empty()) {
        auto top = std::prev(modalLayers.end());
        if (first && top->opener != widget)
            break;
        first = false;
        ApplyModalLayer(top->prevBase, top->prevBelowMod);
        // The notifications may have detached the widgets it names.
        if (!focusWidget && top->prevFocus && top->prevFocus->manager == this) {
            ++focusChanges;
            focusWidget = top->prevFocus;
            focusWidget->OnFocusGained();
        }
        const bool restoredBase = top->prevBase != nullptr;
        modalLayers.erase(top);
        if (restoredBase || modalLayers.empty())
            break;
    }
    poppingLayers = false;
}

Widget* WidgetManager::GetWidgetAt(int px, int py, int* localX, int* localY)
{
    bool found = false;
    Widget* widget = FindWidgetAt(px, py, GetEffectiveFlags(), &found, localX, localY);
    // A disabled hit counts as no widget.
    if (widget && widget->disabled)
        return nullptr;
    return widget;
}

void WidgetManager::SetMousePosition(int px, int py)
{
    const int oldX = mouseX;
    const int oldY = mouseY;
    mouseX = px;
    mouseY = py;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(px, py, &localX, &localY);
    // Same widget as before: only a real move is reported.
    if (widget == hoverWidget) {
        if (widget && (oldX != px || oldY != py))
            widget->OnMouseMove(localX, localY);
        return;
    }
    if (hoverWidget) {
        if (!DropHover())
            return; // the leave moved the hover itself
        // The leave may have changed the tree under the mouse.
        widget = GetWidgetAt(px, py, &localX, &localY);
    }
    if (!widget)
        return;
    SetHover(widget);
    // The enter callback may move the hover; the move goes only to a widget still hovered.
    if (hoverWidget == widget)
        widget->OnMouseMove(localX, localY);
}

void WidgetManager::RehoverMouse()
{
    // During capture no new hover is taken; the old one is dropped once the mouse is off the
    // pressed widget.
    if (pressedWidget) {
        if (hoverWidget && GetWidgetAt(mouseX, mouseY, nullptr, nullptr) != pressedWidget)
            DropHover();
    } else if (mouseInside) {
        SetMousePosition(mouseX, mouseY);
    }
}

void WidgetManager::ClosePopup()
{
    if (Widget* popup = popupWidget) {
        // Cleared before the detach so notifications during it see no popup.
        popupWidget = nullptr;
        DetachChild(popup);
    }
}

bool WidgetManager::IsLeftButtonHeld() const
{
    // Bit 1 is the left button in ButtonBit.
    return (buttonsHeld & 1) != 0;
}

bool WidgetManager::IsKeyDown(int key) const
{
    return key >= 0 && key <= 254 && keyTable[key] != 0;
}

int32_t WidgetManager::GetEffectiveFlags() const
{
    // Without application focus the lostFocusMod modifier is applied to the default flags.
    return appHasFocus ? defaultFlags : lostFocusMod.Apply(defaultFlags);
}

void WidgetManager::InitTreeWalkFlags(TreeWalkFlags& flags) const
{
    flags.upperFlags = GetEffectiveFlags();
    // Widgets beneath the modal base walk with belowBaseMod applied; with no base the whole walk
    // starts above it.
    flags.lowerFlags = belowBaseMod.Apply(flags.upperFlags);
    flags.aboveBase = modalBase == nullptr;
}

void WidgetManager::AddDeferredOverlay(Widget* widget, int priority)
{
    if (!widget)
        return;
    if (deferredOverlays.size() >= kMaxDeferredOverlays) {
        // Logged once for the whole process, since the flag is static.
        static bool logged = false;
        if (!logged) {
            logged = true;
            ProcessLog::GetInstance()->LogInfo(
                "WidgetManager: too many overlay requests in one screen pass; the rest are dropped");
        }
        return;
    }
    deferredOverlays.push_back(DeferredOverlay{widget, priority});
    // Kept as the minimum so DrawTree can tell at once whether overlays must be drawn before it.
    lowestPendingPriority = std::min(lowestPendingPriority, priority);
}

// Draws pending overlays one priority at a time, lowest first, stopping when none are left or the
// lowest left is at or above the limit. Example: priorities 1, 1 and 5 with limit 3 draw both 1s
// and leave the 5 pending.
void WidgetManager::FlushDeferredOverlays(int limit)
{
    for (;;) {
        const int32_t current = lowestPendingPriority;
        // Indexed: a drawn overlay may ask for more.
        for (size_t i = 0; i < deferredOverlays.size(); ++i) {
            Widget* widget = deferredOverlays[i].widget;
            if (!widget || deferredOverlays[i].priority != current)
                continue;
            // Cleared before drawing so no request is drawn twice; without a screen pass the
            // request is consumed undrawn.
            deferredOverlays[i].widget = nullptr;
            if (!screenGraphics)
                continue; // no screen pass: nothing to draw on
            Graphics g(*screenGraphics);
            const Point screen = widget->GetScreenPosition();
            // The widget is placed at its screen position in widget space, on a copy of the screen
            // graphics.
            g.transX += static_cast<float>(screen.x - widgetSpaceRect.x);
            g.transY += static_cast<float>(screen.y - widgetSpaceRect.y);
            g.fastStretch = !g.is3DTarget;
            g.smooth = g.is3DTarget;
            widget->DrawOverlayAt(g, current);
        }
        int32_t lowest = kNoPriority;
        bool anyLeft = false;
        for (const DeferredOverlay& entry : deferredOverlays) {
            if (entry.widget) {
                anyLeft = true;
                lowest = std::min(lowest, entry.priority);
            }
        }
        lowestPendingPriority = lowest;
        if (!anyLeft) {
            // All drawn: the list is emptied and lowestPendingPriority is left at the no-priority
            // value.
            deferredOverlays.clear();
            return;
        }
        if (lowest >= limit)
            return;
    }
}

bool WidgetManager::DropHover()
{
    Widget* old = hoverWidget;
    if (!old)
        return true;
    hoverWidget = nullptr;
    const uint32_t change = ++hoverChanges;
    SendMouseLeave(old);
    // False when the leave callback changed the hover itself, telling callers not to go on.
    return change == hoverChanges;
}

void WidgetManager::SetHover(Widget* widget)
{
    hoverWidget = widget;
    // The bump lets a DropHover in progress see that the hover was set meanwhile.
    ++hoverChanges;
    SendMouseEnter(widget);
}

void WidgetManager::SendMouseEnter(Widget* widget)
{
    widget->hovered = true;
    widget->OnMouseEnter();
    if (widget->handCursorOnHover)
        widget->SetHandCursor(true);
}

void WidgetManager::SendMouseLeave(Widget* widget)
{
    widget->hovered = false;
    widget->OnMouseLeave();
    if (widget->handCursorOnHover)
        widget->SetHandCursor(false);
}

void WidgetManager::SendMouseUpToWidget(Widget* widget, int bits)
{
    static constexpr struct {
        int bit;
        ClickCode code;
    } kButtons[] = {{1, CLICK_LEFT}, {2, CLICK_RIGHT}, {4, CLICK_MIDDLE}};
    // One up per held button, left, right then middle, at the last mouse position relative to the
    // widget.
    for (const auto& button : kButtons) {
        if (!(bits & button.bit))
            continue;
        widget->pressed = false;
        const Point screen = widget->GetScreenPosition();
        widget->OnMouseUp(mouseX - screen.x, mouseY - screen.y, button.code);
    }
}

} // namespace Quib
