/*
 * Keeps each node's children in a list ordered by ascending z-order and carries the attach,
 * detach, reorder, invalidate, update, draw and hit-test walks over that tree. Attach and detach
 * pass the manager pointer down or clear it across the subtree and call the manager-facing
 * notifications. They check again afterwards, because those callbacks may move the same widget.
 * Invalidation climbs through parents to the root container, which alone spreads dirtiness to
 * overlapping siblings. The update walks keep a cursor into the child list that detach and reorder
 * step past the child they take out, so a child can leave its place while the walk is on it.
 */
#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quib {

namespace {

// Restores the walk's upper and lower flags when the walk of a node ends;
// above-base is carried on.
class WalkFlagsScope {
public:
    // Saves both flag words at the start of a node's walk; the walk then changes them with the
    // node's modifier for its own subtree.
    explicit WalkFlagsScope(TreeWalkFlags& flags)
        : flags(flags), upper(flags.upperFlags), lower(flags.lowerFlags)
    {
    }
    // Runs on every return path of the walk, including the early returns when there is no manager.
    ~WalkFlagsScope()
    {
        flags.upperFlags = upper;
        flags.lowerFlags = lower;
    }
    WalkFlagsScope(const WalkFlagsScope&) = delete;
    WalkFlagsScope& operator=(const WalkFlagsScope&) = delete;

private:
    TreeWalkFlags& flags;
    int32_t upper;
    int32_t lower;
};

// Clears the manager pointer on the widget and, recursively, on every descendant; parent pointers
// are left as they are.
void ClearManagers(Widget* widget)
{
    widget->manager = nullptr;
    for (Widget* child : widget->children)
        ClearManagers(child);
}

// 1 when a is met first in a pre-order walk of the children, 2 when b is.
int FindFirstOf(const WidgetContainer::ChildList& list, const WidgetContainer* a, const WidgetContainer* b)
{
    // Each child is tested before its own subtree, so a parent is met ahead of its descendants; 0
    // means neither was found anywhere.
    for (const Widget* child : list) {
        if (child == a)
            return 1;
        if (child == b)
            return 2;
        if (int found = FindFirstOf(child->children, a, b))
            return found;
    }
    return 0;
}

// Where Reorder reinserts: the list end, the list front, the sibling's place, or just after the
// sibling.
enum ReorderHint { HINT_END, HINT_FRONT, HINT_AT_SIBLING, HINT_AFTER_SIBLING };

} // namespace

// The cursor starts at the end, meaning no update walk is on this node.
WidgetContainer::WidgetContainer() : updateCursor(children.end()) {}

WidgetContainer::~WidgetContainer()
{
    for (Widget* child : children) {
        child->parent = nullptr;
        ClearManagers(child);
    }
}

Rect WidgetContainer::GetBounds() const
{
    return Rect(x, y, width, height);
}

bool WidgetContainer::Overlaps(const WidgetContainer* other) const
{
    // Strict comparisons on half-open spans: a box at x 0 of width 10 and one at x 10 do not
    // overlap, since 10 < 10 fails.
    return x < other->x + other->width && other->x < x + width && y < other->y + other->height &&
           other->y < y + height;
}

void WidgetContainer::AttachChild(Widget* widget)
{
    // Refusing a widget that is this container or one of its ancestors keeps the tree free of
    // cycles.
    if (!widget || ContainsChild(widget) || IsWithin(widget))
        return;
    // A widget lives in one list only.
    if (widget->parent) {
        widget->parent->DetachChild(widget);
        // The notifications of that detach may have placed it elsewhere.
        if (widget->parent || IsWithin(widget))
            return;
    }
    // With the end as hint the widget goes after every child of equal z-order, so among equals the
    // newest is drawn last, on top.
    InsertChildSorted(widget, children.end());
    widget->manager = manager;
    widget->parent = this;
    if (manager) {
        // Kept in a local so the calls below still reach the manager even if a callback clears
        // this container's pointer.
        WidgetManager* widgetManager = manager;
        widget->OnAttachedToManager(widgetManager);
        // The new widget is redrawn with what lies beneath it, and the hover is recomputed because
        // the widget may now sit under the mouse.
        widget->InvalidateFully();
        widgetManager->RehoverMouse();
    }
    Invalidate();
}

bool WidgetContainer::IsWithin(const Widget* widget) const
{
    for (const WidgetContainer* node = this; node; node = node->parent)
        if (node == widget)
            return true;
    return false;
}

void WidgetContainer::DetachChild(Widget* widget)
{
    if (!widget || !ContainsChild(widget))
        return;
    // Read before the notification, which clears the widget's manager pointer.
    WidgetManager* widgetManager = widget->manager;
    if (widgetManager)
        widget->RemovedFromManager();
    // The notifications above may already have taken it out, or moved it.
    auto it = std::find(children.begin(), children.end(), widget);
    if (it == children.end())
        return;
    widget->parent = nullptr;
    // Must come before the erase: an update walk sitting on this child is moved to the next one
    // instead of being left on an erased iterator.
    StepCursorOff(it);
    children.erase(it);
    if (widgetManager) {
        // Whatever the notifications did to the subtree meanwhile, it is out
        // of the tree now and the manager keeps no reference to it.
        ClearManagers(widget);
        widgetManager->ForgetSubtree(widget);
    }
}

bool WidgetContainer::ContainsChild(const Widget* widget) const
{
    return std::find(children.begin(), children.end(), widget) != children.end();
}

void WidgetContainer::OnChildDetached(Widget*) {}

void WidgetContainer::DetachAllChildren(bool deleteChildren, bool recursive)
{
    // Each pass removes the front child, so the loop ends once every child is out, unless
    // callbacks keep attaching new ones.
    while (!children.empty()) {
        Widget* child = children.front();
        DetachChild(child);
        // A child that put itself back is taken out without notifications.
        auto it = std::find(children.begin(), children.end(), child);
        if (it != children.end()) {
            child->parent = nullptr;
            ClearManagers(child);
            StepCursorOff(it);
            children.erase(it);
        }
        // The child's own children are handled after it has left this list, and with
        // deleteChildren the child is deleted only after that.
        if (recursive)
            child->DetachAllChildren(deleteChildren, recursive);
        if (deleteChildren)
            delete child;
    }
}

void WidgetContainer::SetFocusWidget(Widget*) {}

bool WidgetContainer::IsDrawnBefore(const WidgetContainer* a, const WidgetContainer* b) const
{
    // Equal pointers give false, since a widget is not drawn before itself.
    return a != b && FindFirstOf(children, a, b) == 1;
}

void WidgetContainer::InvalidateAll()
{
    Invalidate();
    for (Widget* child : children) {
        // Marked dirty before its own walk, so its Invalidate reaches InvalidateChild here and
        // stops at the early return instead of spreading to neighbours again.
        child->dirty = true;
        child->InvalidateAll();
    }
}

void WidgetContainer::RaiseToTop(Widget* child)
{
    Reorder(child, HINT_END, nullptr);
}

void WidgetContainer::LowerToBottom(Widget* child)
{
    Reorder(child, HINT_FRONT, nullptr);
}

void WidgetContainer::PlaceChildBelow(Widget* child, Widget* sibling)
{
    Reorder(child, HINT_AT_SIBLING, sibling);
}

void WidgetContainer::PlaceChildAbove(Widget* child, Widget* sibling)
{
    Reorder(child, HINT_AFTER_SIBLING, sibling);
}

void WidgetContainer::Reorder(Widget* child, int hintKind, Widget* sibling)
{
    // A widget that is not a child is left alone and gets no order notification.
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    StepCursorOff(it);
    ChildList::iterator hint = children.end();
    if (hintKind == HINT_FRONT) {
        hint = children.begin();
    } else if (hintKind == HINT_AT_SIBLING || hintKind == HINT_AFTER_SIBLING) {
        auto at = std::find(children.begin(), children.end(), sibling);
        if (at != children.end())
            hint = hintKind == HINT_AT_SIBLING ? at : std::next(at);
    }
    // Example: children A, B, C and PlaceChildAbove(B, A): the hint is the place after A, which is
    // B itself; stepping to C, then erasing B, leaves A, C, and B is inserted before C, giving A,
    // B, C.
    if (hint == it)
        ++hint; // the child's own place goes away
    children.erase(it);
    // Taken again after the erase because the old front may have been the child just removed.
    if (hintKind == HINT_FRONT)
        hint = children.begin();
    InsertChildSorted(child, hint);
    child->OnOrderChanged();
}

void WidgetContainer::StepCursorOff(ChildList::iterator it)
{
    // Only an update cursor on this very child is moved; iteratorMoved tells that loop not to
    // advance again.
    if (updateCursor == it) {
        ++updateCursor;
        iteratorMoved = true;
    }
}

void WidgetContainer::InsertChildSorted(Widget* widget, ChildList::iterator hint)
{
    auto pos = hint;
    // Steps forward past lower z-orders; when it stops at the front or on an equal z-order, the
    // widget goes right there.
    while (pos != children.end() && (*pos)->zOrder < widget->zOrder)
        ++pos;
    if (pos == children.begin() || (pos != children.end() && (*pos)->zOrder == widget->zOrder)) {
        children.insert(pos, widget);
        return;
    }
    // Otherwise steps back past predecessors of higher z-order. Example: z-orders 0, 0, 5, a new
    // widget of z 2 and the end as hint: the back step passes 5 and stops at 0, giving 0, 0, 2, 5.
    while (pos != children.begin() && (*std::prev(pos))->zOrder > widget->zOrder)
        --pos;
    children.insert(pos, widget);
}

Point WidgetContainer::GetScreenPosition() const
{
    if (!parent)
        return Point(x, y);
    // Sums the offsets of every ancestor: a child at (5, 5) in a parent at (10, 20) under a root
    // at (0, 0) is at (15, 25).
    Point p = parent->GetScreenPosition();
    return Point(p.x + x, p.y + y);
}

void WidgetContainer::InvalidateChild(Widget* child)
{
    // An already dirty child stops here, which also ends the spread between siblings that overlap
    // each other.
    if (child->dirty)
        return;
    Invalidate();
    child->dirty = true;
    // Only a container with no parent goes on to the child's siblings; nested containers stop
    // after marking the child.
    if (parent)
        return;
    // A translucent child shows what lies beneath it, so the siblings below must be redrawn too.
    if (child->translucent) {
        InvalidateChildFully(child);
        return;
    }
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    // Siblings after the child are drawn over it, so each visible one that overlaps it is redrawn
    // as well.
    for (++it; it != children.end(); ++it) {
        Widget* over = *it;
        if (over->visible && over->Overlaps(child))
            InvalidateChild(over);
    }
}

// Climbs to the root: each level marks the node dirty in its parent, and the root only sets its
// own flag.
void WidgetContainer::Invalidate()
{
    // Only widgets have a parent.
    if (parent)
        parent->InvalidateChild(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::InvalidateChildFully(Widget* child)
{
    InvalidateFully();
    child->dirty = true;
    if (parent)
        return;
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    // The child's box limited to this container's area, used to find a sibling that hides
    // everything beneath it.
    const Rect area = child->GetBounds().Intersection(Rect(0, 0, width, height));
    // Walks down from the child toward the first drawn sibling.
    for (auto below = it; below != children.begin();) {
        Widget* w = *--below;
        if (!w->visible)
            continue;
        // An opaque sibling whose ContainsPoint accepts both corners of the area, e.g. (10, 10)
        // and (29, 29) for a 20 by 20 area at (10, 10), covers it: it is redrawn and nothing below
        // it is.
        if (!w->translucent && !w->transparentParts && w->ContainsPoint(area.x, area.y) &&
            w->ContainsPoint(area.x + area.width - 1, area.y + area.height - 1)) {
            w->Invalidate(); // nothing beneath it shows through
            break;
        }
        if (w->Overlaps(child))
            InvalidateChild(w);
    }
    // Siblings drawn above the child that overlap it are redrawn as in InvalidateChild.
    for (auto over = std::next(it); over != children.end(); ++over) {
        Widget* w = *over;
        if (w->visible && w->Overlaps(child))
            InvalidateChild(w);
    }
}

void WidgetContainer::InvalidateFully()
{
    if (parent)
        parent->InvalidateChildFully(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::OnAttachedToManager(WidgetManager* widgetManager)
{
    // Walks a copy, since the notifications may attach or detach children; a child no longer
    // parented here is skipped.
    const std::vector<Widget*> list(children.begin(), children.end());
    for (Widget* child : list) {
        if (child->parent != this)
            continue;
        child->manager = widgetManager;
        // Each child passes the manager on to its own subtree through this same call.
        child->OnAttachedToManager(widgetManager);
        child->Invalidate();
    }
}

void WidgetContainer::OnDetachedFromManager(WidgetManager* widgetManager)
{
    const std::vector<Widget*> list(children.begin(), children.end());
    for (Widget* child : list) {
        if (child->parent != this)
            continue;
        // The manager drops its hover, press, focus and modal-base references to each child before
        // the child hears of the detach.
        widgetManager->OnChildDetached(child);
        child->OnDetachedFromManager(widgetManager);
        child->manager = nullptr;
    }
    if (widgetManager->popupWidget == this)
        widgetManager->popupWidget = nullptr;
}

void WidgetContainer::RemovedFromManager()
{
    WidgetManager* widgetManager = manager;
    WidgetContainer* const oldParent = parent;
    // Without a manager or a parent there is nothing to remove from.
    if (!widgetManager || !oldParent)
        return;
    auto* self = static_cast<Widget*>(this);
    // A notification may detach or move this widget itself; the nested
    // operation then has done the work.
    auto stillHere = [&] { return manager == widgetManager && parent == oldParent; };
    const std::vector<Widget*> list(children.begin(), children.end());
    // Children are removed from the manager before this widget, depth first.
    for (Widget* child : list) {
        if (!stillHere())
            return;
        if (child->parent == this && child->manager)
            child->RemovedFromManager();
    }
    if (!stillHere())
        return;
    widgetManager->OnChildDetached(self);
    if (!stillHere())
        return;
    widgetManager->ForgetWidget(self);
    OnDetachedFromManager(widgetManager);
    if (!stillHere())
        return;
    // At this point the widget is still in the parent's list, since DetachChild erases it only
    // afterwards, so the redraw through the parent finds it.
    InvalidateChildFully(self);
    // Cleared last, after every stillHere check that compares against it.
    manager = nullptr;
}

void WidgetContainer::Update()
{
    // Counts the calls; UpdateTree makes at most one per manager frame.
    ++updateCount;
}

void WidgetContainer::UpdateTree(TreeWalkFlags& flags)
{
    WalkFlagsScope scope(flags);
    flags.ApplyMod(flagsMod);
    const int32_t f = flags.Current();
    if (f & WIDGETFLAGS_MARK_DIRTY)
        Invalidate();
    // The dirty mark above applies even without a manager; everything below needs one.
    if (!manager)
        return;
    // lastUpdateFrame holds the manager's frame count at the last Update, so a node met twice in
    // one frame updates once.
    if ((f & WIDGETFLAGS_UPDATE) && manager->updateCount != lastUpdateFrame) {
        lastUpdateFrame = manager->updateCount;
        Update();
    }
    // The cursor is a member so a detach or reorder during a child's update can step it; the loop
    // then takes the cursor as already advanced.
    for (updateCursor = children.begin(); updateCursor != children.end();) {
        iteratorMoved = false;
        Widget* child = *updateCursor;
        // Rechecked on each pass because a child's update may take this node out of the manager.
        // From the modal base on, the rest of the walk is marked above the base.
        if (manager && child == manager->modalBase)
            flags.aboveBase = true;
        child->UpdateTree(flags);
        if (!iteratorMoved)
            ++updateCursor;
    }
    iteratorMoved = true;
}

void WidgetContainer::UpdateElapsed(float) {}

void WidgetContainer::UpdateTreeElapsed(TreeWalkFlags& flags, float elapsed)
{
    WalkFlagsScope scope(flags);
    flags.ApplyMod(flagsMod);
    const int32_t f = flags.Current();
    if (!manager)
        return;
    // Unlike UpdateTree, there is no once-per-frame guard and no dirty mark.
    if (f & WIDGETFLAGS_UPDATE)
        UpdateElapsed(elapsed);
    for (updateCursor = children.begin(); updateCursor != children.end();) {
        iteratorMoved = false;
        Widget* child = *updateCursor;
        if (manager && child == manager->modalBase)
            flags.aboveBase = true;
        child->UpdateTreeElapsed(flags, elapsed);
        if (!iteratorMoved)
            ++updateCursor;
    }
    iteratorMoved = true;
}

void WidgetContainer::Draw(Graphics&) {}

void WidgetContainer::DrawOverChildren(Graphics&) {}

void WidgetContainer::DrawTree(TreeWalkFlags& flags, Graphics& g)
{
    WidgetManager* widgetManager = manager;
    // A node outside the tree borrows the application's manager so that deferred overlays are
    // still flushed in order.
    if (!widgetManager && TheWidgetApp())
        widgetManager = TheWidgetApp()->GetWidgetManager();
    // Overlays requested with a lower priority than this node are drawn first, beneath it.
    // Example: pending priorities 1 and 5 with an overlayPriority of 3 draw the 1 now; the 5
    // waits.
    if (widgetManager && widgetManager->lowestPendingPriority < overlayPriority)
        widgetManager->FlushDeferredOverlays(overlayPriority);

    WalkFlagsScope scope(flags);
    flags.ApplyMod(flagsMod);
    const int32_t f = flags.Current();
    // The clip is this node's box at the current translation, truncated toward zero, intersected
    // with the clip already set; an empty result becomes the default Rect.
    if (clip && (f & WIDGETFLAGS_CLIP)) {
        const Rect own(static_cast<int32_t>(std::trunc(g.transX)), static_cast<int32_t>(std::trunc(g.transY)),
                       width, height);
        Rect r = g.clipRect.Intersection(own);
        if (r.width <= 0 || r.height <= 0)
            r = Rect();
        g.clipRect = r;
    }
    // A leaf draws both layers directly, with no state save around them.
    if (children.empty()) {
        if (f & WIDGETFLAGS_DRAW) {
            Draw(g);
            DrawOverChildren(g);
        }
        return;
    }
    if (f & WIDGETFLAGS_DRAW) {
        g.SaveState();
        Draw(g);
        g.RestoreState();
    }
    // The iterator is advanced before the child draws, so the child may leave the list during its
    // draw.
    for (auto it = children.begin(); it != children.end();) {
        Widget* child = *it++;
        if (widgetManager && child == widgetManager->modalBase)
            flags.aboveBase = true;
        // A hidden child is skipped and keeps its dirty flag.
        if (!child->visible)
            continue;
        // Each child draws on its own copy of the graphics, shifted by the child's position.
        Graphics childGraphics(g);
        childGraphics.transX += static_cast<float>(child->x);
        childGraphics.transY += static_cast<float>(child->y);
        child->DrawTree(flags, childGraphics);
        child->dirty = false;
    }
    if (f & WIDGETFLAGS_DRAW) {
        g.SaveState();
        DrawOverChildren(g);
        g.RestoreState();
    }
}

void WidgetContainer::PropagateSystemChange()
{
    OnSystemChange();
    // Walks a copy; children moved away by a notification are skipped.
    const std::vector<Widget*> list(children.begin(), children.end());
    for (Widget* child : list)
        if (child->parent == this)
            child->PropagateSystemChange();
}

void WidgetContainer::OnSystemChange() {}

Widget* WidgetContainer::FindWidgetAt(int px, int py, int32_t flags, bool* found, int* localX, int* localY)
{
    // This node's modifier is applied first, then each child's own on top of it.
    flags = flagsMod.Apply(flags);
    bool below = false;
    // Back to front, so the child drawn last, on top, is tested first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget* child = *it;
        if (!child->disabled) {
            int32_t f = child->flagsMod.Apply(flags);
            // Children met after the modal base in this reverse walk are drawn beneath it and get
            // the manager's below-base modifier.
            if (below && manager)
                f = manager->belowBaseMod.Apply(f);
            if ((f & WIDGETFLAGS_ALLOW_MOUSE) && child->visible) {
                const int cx = px - child->x;
                const int cy = py - child->y;
                // The child's own children are searched first, so the deepest hit wins over its
                // container.
                if (Widget* hit = child->FindWidgetAt(cx, cy, f, found, localX, localY))
                    return hit;
                // The child's inner bounds are tested with the point in this container's
                // coordinates; AcceptsPoint gets it in the child's own.
                if (child->mouseVisible && child->GetInnerBounds().Contains(px, py) &&
                    child->AcceptsPoint(cx, cy)) {
                    if (found)
                        *found = true;
                    if (localX)
                        *localX = cx;
                    if (localY)
                        *localY = cy;
                    return child;
                }
            }
        }
        if (manager && child == manager->modalBase)
            below = true;
    }
    if (found)
        *found = false;
    return nullptr;
}

} // namespace Quib
