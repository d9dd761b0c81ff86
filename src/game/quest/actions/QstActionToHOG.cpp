/*
 * Describes a jump into a hidden-object level: it reads the listed items, the target scene, the
 * level item and an optional nested group of actions for winning. The win group is nested under a
 * derived name, so it is handed over with this description and can be run by name later.
 * CollectRunNames reports that name for cycle checks. Starting the action passes the whole
 * description to the actor and finishes at once.
 */
#include "src/game/quest/actions/QstActionToHOG.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <cstdio>

namespace Quib {

QstActionDataToHOG::QstActionDataToHOG(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataToHOG::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    // The won actions keep their own name: the level hands it back and the
    // scene runs it by name, which must never start this level again.
    winGroupName = name + "_WinHOG";
    // Nest keeps the group owned here until HandOverActionTree; a null result leaves winGroup
    // null.
    winGroup = Nest(QstActionsGroupData::CreateNested(element, winGroupName));
    // Reads item1, item2, ... up to the first missing or empty one. For example, item1="key",
    // item2="coin" and no item3 give [key, coin]; a gap at item2 stops after item1.
    for (int n = 1;; ++n) {
        char attr[32];
        std::snprintf(attr, sizeof attr, "item%d", n);
        std::string value = element->GetAttrDefault(attr, "");
        if (value.empty())
            break;
        items.push_back(std::move(value));
    }
    // At least one item is required; the win group has already been nested when this fails.
    if (items.empty())
        return element->ReportError("No one item found (name=\"" + name + "\")");
    if (!element->GetAttr("scene_name", sceneName))
        return false;
    noToPool = element->GetAttrBool("no_to_pool", false);
    // hog_item is required and is the last attribute read.
    return element->GetAttr("hog_item", hogItem);
}

EQstCursorType QstActionDataToHOG::GetCursorType(QstActor*, std::string&, bool* conditional, std::string*)
{
    if (conditional)
        *conditional = false;
    return QST_CURSOR_HOG;
}

// Visits this description before the win group's tree, so the hand-over passes the ToHOG
// description first.
void QstActionDataToHOG::ForEachData(const ActionDataVisitor& visitor)
{
    visitor(this);
    if (winGroup)
        winGroup->ForEachData(visitor);
}

std::unique_ptr<QstAction> QstActionDataToHOG::CreateAction(QstActor* actor, QstItem* item,
                                                            const CreateActionDelegate&)
{
    return std::make_unique<QstActionToHOG>(actor, item, this);
}

// Reports only the win group's name, e.g. "cave_WinHOG" for the name "cave", and nothing when
// there is no group.
void QstActionDataToHOG::CollectRunNames(std::vector<std::string>& names) const
{
    if (winGroup)
        names.push_back(winGroupName);
}

QstActionToHOG::QstActionToHOG(QstActor* actor, QstItem* item, QstActionDataToHOG* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionToHOG::Start()
{
    // The actor receives the whole description, including the items, scene and win group name.
    actor->ToHOG(item, *description);
    done = true;
}

} // namespace Quib
