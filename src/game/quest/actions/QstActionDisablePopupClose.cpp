/*
 * Reads the required field_name attribute into a description. When its running action starts, it
 * asks the actor to stop that field from closing and is done within the same call.
 */
#include "src/game/quest/actions/QstActionDisablePopupClose.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataDisablePopupClose::QstActionDataDisablePopupClose(std::string name) : QstActionData(std::move(name)) {}

// Fails as soon as the base read or the required field_name read fails.
bool QstActionDataDisablePopupClose::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!element->GetAttr("field_name", fieldName))
        return false;
    return true;
}

// Always returns the use cursor and clears conditional when a pointer is given; popupField and
// target are left untouched.
EQstCursorType QstActionDataDisablePopupClose::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataDisablePopupClose::CreateAction(QstActor* actor, QstItem* item,
                                                                        const CreateActionDelegate&)
{
    return std::make_unique<QstActionDisablePopupClose>(actor, item, this);
}

QstActionDisablePopupClose::QstActionDisablePopupClose(QstActor* actor, QstItem* item, QstActionDataDisablePopupClose* description)
    : QstAction(actor, item), description(description)
{
}

// One-step action: done is set inside Start itself.
void QstActionDisablePopupClose::Start()
{
    actor->DisablePopupClose(description->fieldName);
    done = true;
}

} // namespace Quib
