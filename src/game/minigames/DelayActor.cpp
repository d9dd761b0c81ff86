/*
 * Keeps a weak watch on a field minigame and, when destroyed, calls the field's RunOnWin if the
 * field still exists. A null field means nothing runs.
 */
#include "src/game/minigames/DelayActor.h"

#include "src/game/minigames/QstFieldMinigame.h"

namespace Quib {

DelayActor::DelayActor(QstFieldMinigame* field)
    : owner(field ? field->WatchSelf() : std::weak_ptr<QstFieldMinigame*>())
{
}

DelayActor::~DelayActor()
{
    if (QstFieldMinigame* field = GetOwner())
        field->RunOnWin();
}

QstFieldMinigame* DelayActor::GetOwner() const
{
    std::shared_ptr<QstFieldMinigame*> watched = owner.lock();
    return watched ? *watched : nullptr;
}

} // namespace Quib
