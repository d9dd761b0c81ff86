/*
 * Adds drag behaviour to any part widget class T. A left press (or, in click-to-take mode, a
 * release over the part) calls StartDrag, which records the take position, tells the listener and
 * raises the part above its siblings. Each drag computes a clamped target position and hands it to
 * the listener's OnMove; OnMouseDrag never moves the widget itself. The release calls Drop, which
 * asks the listener whether to keep the new place.
 */
#pragma once
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/ImgPart.h"
#include "src/game/minigames/SPart.h"
#include "src/game/minigames/TDragListener.h"

#include <algorithm>
#include <cstdint>

namespace Quib {

// Makes a part draggable: a left press takes it, moves drag it within the
// bounds (at most 30 % of it outside) and the release drops it; the
// listener is told of each step.
// IsDragging and SetDragBounds override a member of some parts only.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class T>
class TDrag : public T {
public:
    explicit TDrag(TDragListener<T>* dragListener) : listener(dragListener) {}

    void OnMouseDown(int px, int py, ClickCode code) override
    {
        // The buttons held at press time are kept for click-to-take mode, where the drag only
        // starts on release.
        if (this->manager)
            savedHeldButtons = this->manager->buttonsHeld;
        // In click-to-take mode, or for other buttons, the press goes on to T's own handler.
        if (draggable && code == CLICK_LEFT && !clickToTake) {
            StartDrag(px, py);
            return;
        }
        T::OnMouseDown(px, py, code);
    }

    void OnMouseUp(int px, int py, ClickCode code) override
    {
        // Releases that are not part of a drag go straight to Widget's handler, past T's own.
        if (!draggable || code != CLICK_LEFT) {
            Widget::OnMouseUp(px, py, code);
            return;
        }
        // A normal drag ends on release; in click-to-take mode, a release while already dragging
        // is the second click, which drops.
        if (!clickToTake || dragging) {
            Drop(px, py, CLICK_LEFT);
            return;
        }
        // Otherwise a release over the part takes it, and the manager's pressed widget and buttons
        // are set as if the press had gone here; 1 is used when no buttons were saved.
        if (!this->hovered || !this->manager)
            return;
        StartDrag(px, py);
        this->manager->pressedWidget = this;
        this->manager->buttonsOnPressed = savedHeldButtons != 0 ? savedHeldButtons : 1;
        const Point screen = this->GetScreenPosition();
        grabOffset.x -= screen.x - this->x;
        grabOffset.y -= screen.y - this->y;
    }

    void OnMouseDrag(int px, int py) override
    {
        if (!dragging || !draggable)
            return;
        // The target keeps the grabbed point under the pointer; px and py are local to the part.
        int nx = this->x + px - grabOffset.x;
        int ny = this->y + py - grabOffset.y;
        if (bounded) {
            // Without bounds set, the parent's area is used and stored on the first drag.
            if (!boundsSet && this->parent)
                SetDragBounds(Rect(0, 0, this->parent->width, this->parent->height));
            const float w = float(this->width);
            const float h = float(this->height);
            // Up to 30 % of the part may pass the left or top edge and 70 % must stay inside: for
            // a part 100 wide in bounds 0..800, nx stays within -30..730.
            nx = std::max(nx, int(float(dragBounds.x) - 0.3f * w));
            ny = std::max(ny, int(float(dragBounds.y) - 0.3f * h));
            nx = std::min(nx, int(float(dragBounds.x + dragBounds.width) - 0.7f * w));
            ny = std::min(ny, int(float(dragBounds.y + dragBounds.height) - 0.7f * h));
        }
        // No move is reported while the target equals the take position.
        if (dragging && (nx != takePosition.x || ny != takePosition.y) && listener)
            listener->OnMove(Point(nx, ny), this);
    }

    void SetDraggable(bool on) override { draggable = on; }
    bool IsDragging() const
    {
        return dragging;
    }
    void SetClickToTake(bool on) { clickToTake = on; }

    void StartDrag(int px, int py)
    {
        dragging = true;
        takePosition = Point(this->x, this->y);
        if (listener)
            listener->OnTake(Point(px, py), this);
        // Computed after OnTake, which may move the part; the offset then absorbs that shift.
        grabOffset = Point(px + takePosition.x - this->x, py + takePosition.y - this->y);
        if (this->parent)
            this->parent->PlaceChildAbove(this, nullptr);
    }

    void Drop(int px, int py, ClickCode code)
    {
        dragging = false;
        // A drop where the part never moved is still reported, then passed to T as a press, so a
        // plain click keeps its effect.
        if (this->x == takePosition.x && this->y == takePosition.y) {
            if (listener)
                listener->OnDrop(this);
            T::OnMouseDown(px, py, code);
            return;
        }
        // If the listener refuses the drop, the part goes back to where it was taken.
        if (listener && !listener->OnDrop(this))
            this->MoveTo(takePosition.x, takePosition.y);
    }

    bool dragging = false;
    TDragListener<T>* listener = nullptr;
    Point grabOffset;
    Point takePosition;
    bool clickToTake = false;
    int32_t savedHeldButtons = 0;
    bool bounded = true;
    Rect dragBounds;
    bool boundsSet = false;
    bool draggable = true;

    // The drag bounds; for TDrag<ImgPart> this is its SetDragBounds.
    void SetDragBounds(const Rect& r)
    {
        dragBounds = r;
        boundsSet = true;
    }
};
#ifdef __clang__
#pragma clang diagnostic pop
#endif

} // namespace Quib
