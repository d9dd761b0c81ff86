/*
 * Routes new flying or dragged items. With no listener they go into the kept list, which the pool
 * updates itself; otherwise only the first listener receives them. Listeners are keyed by their
 * owner widget.
 */
#include "src/game/quest/QstPoolExtensions.h"

#include "src/game/quest/QstPoolItemExtBase.h"

namespace Quib {

QstPoolExtensions::QstPoolExtensions() = default;
QstPoolExtensions::~QstPoolExtensions() = default;

void QstPoolExtensions::Hand(std::unique_ptr<QstPoolItemExtBase> extension)
{
    if (!extension)
        return;
    if (listeners.empty())
        kept.push_back(std::move(extension));
    else
        listeners.front().function(std::move(extension));
}

void QstPoolExtensions::AddListener(const Widget* owner, Listener listener)
{
    if (!listener)
        return;
    // Removing first keeps at most one listener per owner. The new one goes to the end, so it
    // receives items only once it is first.
    RemoveListener(owner);
    listeners.push_back({owner, std::move(listener)});
}

void QstPoolExtensions::RemoveListener(const Widget* owner)
{
    std::erase_if(listeners, [&](const Entry& l) { return l.owner == owner; });
}

void QstPoolExtensions::UpdateKept(float dt,
                                   const std::function<void(const QstPoolItemExtBase* extension)>& finished)
{
    UpdatePoolItems(kept, dt, finished);
}

void QstPoolExtensions::ClearKept()
{
    kept.clear();
}

} // namespace Quib
