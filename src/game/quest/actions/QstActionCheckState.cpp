/*
 * A group action guarded by item states. The description reads numbered pairs item1/state1,
 * item2/state2 and so on, and the group's children run only when each named item of the actor is
 * in its named state. While the check holds, the cursor follows the group's own answer; otherwise
 * it is none, and in both cases it is marked conditional. A running check decides once, in Start.
 */
#include "src/game/quest/actions/QstActionCheckState.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

#include <cstdio>

namespace Quib {

QstActionDataCheckState::QstActionDataCheckState(std::string name) : QstActionsGroupData(std::move(name)) {}

bool QstActionDataCheckState::DoInitFromXML(QstXmlElement* element)
{
    // An error among the children is reported but keeps the check.
    QstActionsGroupData::DoInitFromXML(element);
    // Pairs are read from 1 up to the first number whose two attributes are both empty, so a gap
    // ends the list: with item1, state1, item3 and state3, only the first pair is kept.
    for (int n = 1;; ++n) {
        char itemAttr[32];
        char stateAttr[32];
        std::snprintf(itemAttr, sizeof itemAttr, "item%d", n);
        std::snprintf(stateAttr, sizeof stateAttr, "state%d", n);
        const std::string item = element->GetAttrDefault(itemAttr, "");
        const std::string state = element->GetAttrDefault(stateAttr, "");
        // An absent attribute and an empty one count alike, since both read as "".
        if (item.empty() && state.empty()) {
            if (conditions.empty())
                return element->ReportError("No one condition found (name=\"" + name + "\")");
            return true;
        }
        // A half pair is refused either way: an item without its state, or a state without its
        // item.
        if (item.empty())
            return element->ReportError(std::string("Attribute \"") + itemAttr + "\" can't be void string when \"" +
                                        stateAttr + "\" found (name=\"" + name + "\")");
        if (state.empty())
            return element->ReportError(std::string("Attribute \"") + stateAttr + "\" can't be void string when \"" +
                                        itemAttr + "\" found (name=\"" + name + "\")");
        conditions.push_back({item, state});
    }
}

bool QstActionDataCheckState::CheckState(QstActor* actor) const
{
    // Stops at the first pair that fails. An empty list would hold, although reading refuses one.
    for (const SStateCondition& condition : conditions) {
        // A null actor fails the check as well, and that case is logged in the same way.
        if (!actor || !actor->HasItem(condition.item)) {
            // A check on an item that is not there does not hold. Logged once:
            // the cursor asks on every mouse move.
            if (!missingLogged)
                QUIB_LOG_ERROR("QstActionDataCheckState name=\"%s\" can't get state for item \"%s\"", name,
                               condition.item);
            // Stays set for the life of the description, so later misses for any of its items go
            // unlogged.
            missingLogged = true;
            return false;
        }
        // States are compared by name, as exact strings.
        if (actor->GetItemStateName(condition.item) != condition.state)
            return false;
    }
    return true;
}

EQstCursorType QstActionDataCheckState::GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                                      std::string* target)
{
    // Marked conditional before the check, so the caller knows the cursor depends on state even
    // when none is returned.
    if (conditional)
        *conditional = true;
    if (!CheckState(actor))
        return QST_CURSOR_NONE;
    return QstActionsGroupData::GetCursorType(actor, popupField, conditional, target);
}

std::unique_ptr<QstAction> QstActionDataCheckState::CreateAction(QstActor* actor, QstItem* item,
                                                                 const CreateActionDelegate& create)
{
    auto check = std::make_unique<QstActionCheckState>(actor, item, this);
    // The children are made when the action is created, whether or not the check will pass later.
    CreateChildren(check.get(), item, create);
    return check;
}

QstActionCheckState::QstActionCheckState(QstActor* actor, QstItem* item, QstActionDataCheckState* description)
    : QstActionsGroup(actor, item, description), checkDescription(description)
{
}

void QstActionCheckState::Start()
{
    // Uses the actor's states at start, not at creation.
    passed = checkDescription->CheckState(actor);
    if (passed) {
        QstActionsGroup::Start();
        return;
    }
    // Nothing will ever run: finished, so that neither this action nor the
    // groups above it stay on the running list.
    children.clear();
    done = true;
}

void QstActionCheckState::Update(float seconds)
{
    // A failed check never updates the group, so its children never run.
    if (passed)
        QstActionsGroup::Update(seconds);
}

} // namespace Quib
