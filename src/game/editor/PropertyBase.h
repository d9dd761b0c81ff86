#pragma once
#include "framework/widgets/Widget.h"
#include "src/game/editor/PropertyListener.h"

#include <memory>
#include <vector>

namespace Quib {

// A widget that stacks its child properties vertically and reports its own
// height changes to its size listener (its owner unless one was given).
// Owns its children. Other widgets may be attached as plain children; they
// take no part in the stacking.
class PropertyBase : public Widget, public PropertyListener {
public:
    explicit PropertyBase(PropertyListener* sizeListener = nullptr);
    ~PropertyBase() override;

    virtual void SetOwner(PropertyBase* owner);
    // Takes the child and attaches it; nothing for null.
    virtual void AddProperty(std::unique_ptr<PropertyBase> child);
    // AddProperty, returning the child for the caller's own reference.
    template <class T>
    T* Add(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        AddProperty(std::move(child));
        return raw;
    }
    // Re-stacks from that child (null: all).
    virtual void Relayout(PropertyBase* from);
    virtual void LayoutAll(int x, int y, int width);
    virtual void UpdateHeight();
    virtual void GetIndent(int& left, int& right);
    void SetVisible(bool isVisible) override;

    void OnChildResized(PropertyBase* child) override;

    void NotifyResized();
    void DeleteChildren();
    bool IsLaidOut() const { return laidOut; }
    // The children in display order.
    std::vector<PropertyBase*> Properties() const;

    int spacing = 15;
    int leftMargin = 10;
    int topMargin = 10;
    int rightMargin = 10;
    int bottomMargin = 10;

protected:
    void PlaceChild(PropertyBase* previous, PropertyBase* child);
    // Saves the height; NotifyResized on destruction when it changed.
    struct HeightGuard {
        explicit HeightGuard(PropertyBase* p) : prop(p), before(p->height) {}
        ~HeightGuard()
        {
            if (prop->height != before)
                prop->NotifyResized();
        }
        PropertyBase* prop;
        int before;
    };

    std::vector<std::unique_ptr<PropertyBase>> properties; // display order
    PropertyListener* sizeListener = nullptr;
    bool laidOut = false;
};

} // namespace Quib
