/*
 * A description with no attributes of its own. Its action, on start, closes whichever popup field
 * is on top and finishes at once.
 */
#include "src/game/quest/actions/QstActionRemovePopupField.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataRemovePopupField::QstActionDataRemovePopupField(std::string name) : QstActionData(std::move(name)) {}

// Only the optional name is read; anything else on the element is ignored.
bool QstActionDataRemovePopupField::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;

    return true;
}

EQstCursorType QstActionDataRemovePopupField::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataRemovePopupField::CreateAction(QstActor* actor, QstItem* item,
                                                                       const CreateActionDelegate&)
{
    return std::make_unique<QstActionRemovePopupField>(actor, item, this);
}

QstActionRemovePopupField::QstActionRemovePopupField(QstActor* actor, QstItem* item, QstActionDataRemovePopupField* description)
    : QstAction(actor, item), description(description)
{
}

// No field is named, so the topmost field is closed whichever one the script opened.
void QstActionRemovePopupField::Start()
{
    actor->CloseTopPopupField();
    done = true;
}

} // namespace Quib
