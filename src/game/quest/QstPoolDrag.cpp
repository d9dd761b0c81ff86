/*
 * Tracks the one inventory picture in the player's hand. MayPickUp asks the board's hook and tells
 * the tutorial. Start makes the picture, and the caller takes ownership while only a plain pointer
 * stays here. PutBack, End and Forget each clear that pointer; End first steps the tutorial back
 * for an unused drag.
 */
#include "src/game/quest/QstPoolDrag.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolBoardHooks.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstTutor.h"

namespace Quib {

bool QstPoolDrag::MayPickUp(QstItem* item, const std::string& entryState, const QstPoolBoardHooks& hooks)
{
    // A missing canTakeItem hook allows every pick-up.
    if (hooks.canTakeItem && !hooks.canTakeItem(item, entryState))
        return false;
    if (QstTutor* tutor = hooks.Tutor()) {
        QstItemState* state = item->GetCurrentState();
        tutor->OnGetDrag(item->GetFullName(), state ? state->GetName() : std::string());
    }
    return true;
}

std::unique_ptr<QstPoolItemDrag> QstPoolDrag::Start(QstItem* item)
{
    auto started = std::make_unique<QstPoolItemDrag>(item, std::string());
    picture = started.get();
    return started;
}

bool QstPoolDrag::PutBack()
{
    if (!picture)
        return false;
    picture->Drop();
    picture = nullptr;
    return true;
}

QstPoolItemDrag* QstPoolDrag::End(bool used, const QstPoolBoardHooks& hooks)
{
    if (!picture)
        return nullptr;
    if (!used) {
        if (QstTutor* tutor = hooks.Tutor())
            tutor->StepBack();
    }
    // Kept before PutBack clears picture, so the caller still receives the fading picture.
    QstPoolItemDrag* ended = picture;
    PutBack();
    return ended;
}

void QstPoolDrag::Forget(const QstPoolItemExtBase* extension)
{
    if (extension && extension == picture)
        picture = nullptr;
}

QstItem* QstPoolDrag::Item() const
{
    return picture ? picture->Item() : nullptr;
}

} // namespace Quib
