/*
 * Reads a field reference from a scene element. The item's cursor then shows a close-up and names
 * that field to the caller, and running the action asks the actor to add the field as a popup. The
 * action is finished within Start.
 */
#include "src/game/quest/actions/QstActionAddPopupField.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataAddPopupField::QstActionDataAddPopupField(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataAddPopupField::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    // field_name is required; without it the description is refused.
    if (!element->GetAttr("field_name", fieldName))
        return false;
    return true;
}

EQstCursorType QstActionDataAddPopupField::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    // Hands the field back through the out parameter, so the caller learns which close-up the
    // cursor stands for.
    popupField = fieldName;
    return QST_CURSOR_CLOSEUP;
}

std::unique_ptr<QstAction> QstActionDataAddPopupField::CreateAction(QstActor* actor, QstItem* item,
                                                                    const CreateActionDelegate&)
{
    return std::make_unique<QstActionAddPopupField>(actor, item, this);
}

QstActionAddPopupField::QstActionAddPopupField(QstActor* actor, QstItem* item, QstActionDataAddPopupField* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionAddPopupField::Start()
{
    // The actor gets the field name as stored in the description, and the action ends at once
    // after this call.
    actor->AddPopupField(description->fieldName);
    done = true;
}

} // namespace Quib
