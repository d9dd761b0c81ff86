/*
 * Loads an inventory action from XML and runs it through the actor. DoInitFromXML needs an item
 * reference and new_state. The destination item, source item, start position and no_fly are
 * optional. Start passes all of them to QstActor::ToPool in one call and finishes at once.
 */
#include "src/game/quest/actions/QstActionToPool.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionReading.h"

#include <cstdlib>

namespace Quib {

QstActionDataToPool::QstActionDataToPool(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataToPool::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!ReadActionItemRef(element, name, item))
        return false;
    // A missing new_state fails the load, and the optional attributes after it are then not read.
    if (!element->GetAttr("new_state", newState))
        return false;
    dstItem = element->GetAttrDefault("dst_item", "");
    flyFromItem = element->GetAttrDefault("fly_from_item", "");
    // fly_from_pos is "x,y": "120,45.5" gives (120, 45.5). With no comma the whole text is x and y
    // is 0, and atof turns unreadable text into 0.
    if (element->HasAttr("fly_from_pos")) {
        hasFlyFromPos = true;
        const std::string text = element->GetAttrDefault("fly_from_pos", "");
        const size_t comma = text.find(',');
        flyFromPos.x = static_cast<float>(std::atof(text.substr(0, comma).c_str()));
        flyFromPos.y = comma == std::string::npos ? 0.0f : static_cast<float>(std::atof(text.c_str() + comma + 1));
    }
    noFly = element->GetAttrBool("no_fly", false);
    return true;
}

EQstCursorType QstActionDataToPool::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataToPool::CreateAction(QstActor* actor, QstItem* item,
                                                             const CreateActionDelegate&)
{
    return std::make_unique<QstActionToPool>(actor, item, this);
}

QstActionToPool::QstActionToPool(QstActor* actor, QstItem* item, QstActionDataToPool* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionToPool::Start()
{
    const QstActionDataToPool& d = *description;
    // The fourth argument is always an empty string here. The position goes as a pointer only when
    // fly_from_pos was given, and as null otherwise.
    actor->ToPool(item, d.item, d.newState, std::string(), d.dstItem, d.noFly, d.flyFromItem,
                  d.hasFlyFromPos ? &d.flyFromPos : nullptr);
    // Done at once; any flight is left to the actor.
    done = true;
}

} // namespace Quib
