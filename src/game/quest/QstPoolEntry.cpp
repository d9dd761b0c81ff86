/*
 * Holds one inventory entry: the owning pool, the item, a state picture built from the item at
 * construction, the state name, and its caption looked up in the PoolItems text section. SetState
 * updates the picture and the caption together, and the hint glint is stopped on destruction.
 */
#include "src/game/quest/QstPoolEntry.h"

#include "src/Lang.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/particles/ParticlesRef.h"

namespace Quib {

QstPoolEntry::QstPoolEntry(QstPoolData* owner, QstItem* entryItem)
    : pool(owner), item(entryItem), picture(std::make_unique<QstItemStateDraw>(entryItem))
{
}

QstPoolEntry::~QstPoolEntry()
{
    StopHintEffect();
}

void QstPoolEntry::SetState(const std::string& newState)
{
    if (!item)
        return;
    stateName = newState;
    picture->SetState(newState, true);
    RefreshCaption();
}

void QstPoolEntry::RefreshCaption()
{
    if (item)
        caption = Lang::Instance()("PoolItems", item->GetFullName() + "_" + stateName);
}

void QstPoolEntry::RefreshSize()
{
    // Without a picture state there is no rectangle, so the size stays as it was.
    if (!picture || !picture->state)
        return;
    const FRect r = picture->state->GetBoundingRect();
    picture->w = r.width;
    picture->h = r.height;
}

void QstPoolEntry::StopHintEffect()
{
    if (!hintEffect)
        return;
    hintEffect->Stop();
    hintEffect.reset();
}

} // namespace Quib
