/*
 * Loads a show-or-hide action whose direction comes from the constructor, not from XML, and runs
 * it in one step. The element supplies the required group_name and an optional is_immediately
 * flag. Start passes both, with show, to the actor and finishes at once.
 */
#include "src/game/quest/actions/QstActionVisibleGroup.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataVisibleGroup::QstActionDataVisibleGroup(std::string name, bool show)
    : QstActionData(std::move(name)), show(show)
{
}

bool QstActionDataVisibleGroup::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!element->GetAttr("group_name", groupName))
        return false;
    // False when the attribute is absent.
    isImmediately = element->GetAttrBool("is_immediately", false);
    return true;
}

EQstCursorType QstActionDataVisibleGroup::GetCursorType(QstActor*, std::string&, bool* conditional, std::string*)
{
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataVisibleGroup::CreateAction(QstActor* actor, QstItem* item,
                                                                   const CreateActionDelegate&)
{
    return std::make_unique<QstActionVisibleGroup>(actor, item, this);
}

QstActionVisibleGroup::QstActionVisibleGroup(QstActor* actor, QstItem* item, QstActionDataVisibleGroup* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionVisibleGroup::Start()
{
    // One call covers the whole change, so nothing is left for Update.
    actor->SetGroupVisible(description->groupName, description->show, description->isImmediately);
    done = true;
}

} // namespace Quib
