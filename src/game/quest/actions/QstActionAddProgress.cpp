/*
 * Adds one step of game progress each time the action runs. The description reads no attributes
 * beyond those the base reads, so only the base's reading can fail. It always answers the use
 * cursor, unconditionally, and the action is done within Start.
 */
#include "src/game/quest/actions/QstActionAddProgress.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/QstEffects.h"

namespace Quib {

QstActionDataAddProgress::QstActionDataAddProgress(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataAddProgress::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;

    // No attributes of its own: once the base has read the element, the description is accepted.
    return true;
}

EQstCursorType QstActionDataAddProgress::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataAddProgress::CreateAction(QstActor* actor, QstItem* item,
                                                                  const CreateActionDelegate&)
{
    return std::make_unique<QstActionAddProgress>(actor, item, this);
}

QstActionAddProgress::QstActionAddProgress(QstActor* actor, QstItem* item, QstActionDataAddProgress* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionAddProgress::Start()
{
    // One call for each run; an item used twice adds progress twice.
    AddGameProgress();
    done = true;
}

} // namespace Quib
