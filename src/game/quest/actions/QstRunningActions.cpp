/*
 * Keeps the scene's top-level actions and updates them in order. While Update walks the list,
 * walking is set. Additions then go to pending and join the end of the list after the walk. A
 * second Update returns at once, and a Clear is only recorded and carried out when the walk ends.
 */
#include "src/game/quest/actions/QstRunningActions.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/actions/QstAction.h"

#include <algorithm>
#include <iterator>

namespace Quib {

QstRunningActions::~QstRunningActions()
{
    for (auto& action : actions)
        action.reset();
    for (auto& action : pending)
        action.reset();
}

bool QstRunningActions::Add(std::unique_ptr<QstAction> taken)
{
    if (!taken)
        return false;
    // Pending actions count too, so the limit holds during a walk.
    if (Size() >= kMaxActions) {
        QUIB_LOG_ERROR("Too many running actions (%d): a new one is dropped", static_cast<int>(Size()));
        return false;
    }
    (walking ? pending : actions).push_back(std::move(taken));
    return true;
}

bool QstRunningActions::Contains(const QstAction* action) const
{
    auto same = [action](const std::unique_ptr<QstAction>& entry) { return entry.get() == action; };
    return std::any_of(actions.begin(), actions.end(), same) || std::any_of(pending.begin(), pending.end(), same);
}

bool QstRunningActions::Busy() const
{
    auto running = [](const std::unique_ptr<QstAction>& entry) { return entry && !entry->IsDone(); };
    return std::any_of(actions.begin(), actions.end(), running) || std::any_of(pending.begin(), pending.end(), running);
}

void QstRunningActions::Update(float seconds)
{
    if (walking)
        return; // an action's update reached the scene update again
    walking = true;
    // The size is read again on each pass, and a Clear requested by an action stops the walk
    // before the remaining actions update.
    for (size_t i = 0; i < actions.size() && !clearAfterWalk; ++i) {
        // An action found done is deleted before any update, so one that finishes during its
        // Update stays until the next call.
        if (actions[i]->IsDone())
            actions[i].reset();
        else
            actions[i]->Update(seconds);
    }
    walking = false;
    std::erase(actions, nullptr);
    // Actions added during the walk get their first update on the next call, after the older ones.
    std::move(pending.begin(), pending.end(), std::back_inserter(actions));
    pending.clear();
    if (clearAfterWalk) {
        // Reset first so that the Clear below runs at once instead of being deferred again.
        clearAfterWalk = false;
        Clear();
    }
}

void QstRunningActions::Clear()
{
    if (walking) {
        clearAfterWalk = true;
        return;
    }
    // Both lists are emptied before any action is deleted, so code run by a destructor finds no
    // half-deleted entries in them.
    std::vector<std::unique_ptr<QstAction>> old;
    old.swap(actions);
    std::move(pending.begin(), pending.end(), std::back_inserter(old));
    pending.clear();
    for (auto& action : old)
        action.reset();
}

} // namespace Quib
