/*
 * Reads an optional item reference. When started, the action asks the actor to take that item, or
 * the script's own item, out of the pool, and finishes at once.
 */
#include "src/game/quest/actions/QstActionRemoveFromPool.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionReading.h"

namespace Quib {

QstActionDataRemoveFromPool::QstActionDataRemoveFromPool(std::string name) : QstActionData(std::move(name)) {}

// ReadActionItemRef leaves item empty when the attribute is absent and fails on an attribute
// written as an empty value.
bool QstActionDataRemoveFromPool::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!ReadActionItemRef(element, name, item))
        return false;
    return true;
}

EQstCursorType QstActionDataRemoveFromPool::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataRemoveFromPool::CreateAction(QstActor* actor, QstItem* item,
                                                                     const CreateActionDelegate&)
{
    return std::make_unique<QstActionRemoveFromPool>(actor, item, this);
}

QstActionRemoveFromPool::QstActionRemoveFromPool(QstActor* actor, QstItem* item, QstActionDataRemoveFromPool* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionRemoveFromPool::Start()
{
    // Passes the script's own item along with the reference, which may be empty.
    actor->RemoveFromPool(item, description->item);
    done = true;
}

} // namespace Quib
