/*
 * Stacks child properties top to bottom and keeps the widget's height equal to the bottom of its
 * last visible child plus a margin. Children added before the first LayoutAll are only stored;
 * LayoutAll places them all and sets laidOut, after which each new child is placed at once below
 * the last one. A HeightGuard on the stack records the height on entry and calls NotifyResized on
 * exit if it changed, so the size listener relays out from this property and the change climbs up
 * the chain of owners.
 */
#include "src/game/editor/PropertyBase.h"

namespace Quib {

PropertyBase::PropertyBase(PropertyListener* listener) : sizeListener(listener) {}

PropertyBase::~PropertyBase()
{
    DeleteChildren();
}

void PropertyBase::DeleteChildren()
{
    // Swapping into a local first leaves properties empty while the children are detached and
    // destroyed, so nothing reached during that sees a half-emptied list.
    std::vector<std::unique_ptr<PropertyBase>> owned;
    owned.swap(properties);
    for (std::unique_ptr<PropertyBase>& child : owned) {
        if (child->parent)
            child->parent->DetachChild(child.get());
        child.reset();
    }
}

std::vector<PropertyBase*> PropertyBase::Properties() const
{
    std::vector<PropertyBase*> list;
    list.reserve(properties.size());
    for (const std::unique_ptr<PropertyBase>& child : properties)
        list.push_back(child.get());
    return list;
}

void PropertyBase::SetOwner(PropertyBase* owner)
{
    if (!owner)
        return;
    // A child added through AddProperty to a laid-out owner has already been placed by then, so
    // this re-stack only runs for a child that is still not laid out.
    if (owner->laidOut && !laidOut)
        owner->Relayout(this);
    if (!sizeListener)
        sizeListener = owner;
}

void PropertyBase::AddProperty(std::unique_ptr<PropertyBase> owned)
{
    if (!owned)
        return;
    PropertyBase* child = owned.get();
    HeightGuard guard(this);
    if (laidOut) {
        // The current last child is the previous one, so the new child's top is worked out before
        // it joins the list.
        PlaceChild(properties.empty() ? nullptr : properties.back().get(), child);
        properties.push_back(std::move(owned));
        UpdateHeight();
    } else {
        properties.push_back(std::move(owned));
    }
    // The guard fires only when the function returns, after ownership and attachment are done.
    child->SetOwner(this);
    AttachChild(child);
}

void PropertyBase::PlaceChild(PropertyBase* previous, PropertyBase* child)
{
    int top = topMargin;
    if (previous)
        top = previous->visible ? previous->y + previous->height + spacing : previous->y;
    int left = leftMargin;
    int right = rightMargin;
    // The margins are defaults; the child's GetIndent may overwrite them. With width 300 and both
    // margins 10 the child gets width 280.
    child->GetIndent(left, right);
    child->LayoutAll(left, top, width - right - left);
}

void PropertyBase::Relayout(PropertyBase* from)
{
    if (properties.empty())
        return;
    size_t start = 0;
    if (from) {
        while (start < properties.size() && properties[start].get() != from)
            ++start;
        // An unknown child falls back to a full re-stack; children before the given one keep their
        // places.
        if (start == properties.size())
            start = 0;
    }
    for (size_t i = start; i < properties.size(); ++i)
        PlaceChild(i == 0 ? nullptr : properties[i - 1].get(), properties[i].get());
    UpdateHeight();
}

void PropertyBase::LayoutAll(int newX, int newY, int newWidth)
{
    SetBounds(newX, newY, newWidth, 0);
    laidOut = true;
    Relayout(nullptr);
    // Relayout returns before UpdateHeight when there are no children, so the empty height is set
    // here.
    if (properties.empty())
        UpdateHeight();
}

void PropertyBase::UpdateHeight()
{
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        if ((*it)->visible) {
            height = bottomMargin + (*it)->y + (*it)->height;
            return;
        }
    }
    // With no visible child the height is only the two margins, 20 by default.
    height = bottomMargin + topMargin;
}

void PropertyBase::GetIndent(int&, int&) {}

void PropertyBase::SetVisible(bool isVisible)
{
    if (isVisible == visible)
        return;
    Widget::SetVisible(isVisible);
    // The property's own height stays the same, but the owner must re-stack so that siblings close
    // or open the gap.
    NotifyResized();
}

void PropertyBase::NotifyResized()
{
    // Before the first layout there are no positions to change, so nothing is reported.
    if (laidOut && sizeListener)
        sizeListener->OnChildResized(this);
}

void PropertyBase::OnChildResized(PropertyBase* child)
{
    HeightGuard guard(this);
    Relayout(child);
}

} // namespace Quib
