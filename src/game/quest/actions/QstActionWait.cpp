/*
 * Loads a delayed action whose children form a nested group, and runs it as a countdown. Start
 * copies the delay into remaining, and each Update subtracts the elapsed seconds. Once remaining
 * reaches zero, the nested group is created by name through the stored delegate and started.
 * Updates then go to it until it is done.
 */
#include "src/game/quest/actions/QstActionWait.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

namespace Quib {

QstActionDataWait::QstActionDataWait(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataWait::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    // The nested group's own name, so that running it never finds the wait.
    nestedName = name + "_WaitEnd";
    nested = Nest(QstActionsGroupData::CreateNested(element, nestedName));
    // The result of reading time decides the load; the nested group is already read either way.
    return element->GetAttrFloatOpt("time", time);
}

EQstCursorType QstActionDataWait::GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                                std::string* target)
{
    if (conditional)
        *conditional = false;
    // The cursor is the nested group's; a wait without one shows none.
    return nested ? nested->GetCursorType(actor, popupField, conditional, target) : QST_CURSOR_NONE;
}

void QstActionDataWait::ForEachData(const ActionDataVisitor& visitor)
{
    visitor(this);
    if (nested)
        nested->ForEachData(visitor);
}

std::unique_ptr<QstAction> QstActionDataWait::CreateAction(QstActor* actor, QstItem* item,
                                                           const CreateActionDelegate& create)
{
    return std::make_unique<QstActionWait>(actor, item, this, create);
}

void QstActionDataWait::CollectRunNames(std::vector<std::string>& names) const
{
    if (nested)
        names.push_back(nestedName);
}

QstActionWait::QstActionWait(QstActor* actor, QstItem* item, QstActionDataWait* description,
                             const CreateActionDelegate& create)
    : QstAction(actor, item), create(create), description(description)
{
}

QstActionWait::~QstActionWait() = default;

void QstActionWait::Start()
{
    // Even a delay of 0 waits for the first Update, since Start only sets remaining.
    remaining = description->time;
}

void QstActionWait::Update(float seconds)
{
    // E.g. time 1.5 with updates of 1.0 leaves 0.5, then -0.5, and the second update creates the
    // group.
    remaining -= seconds;
    // Once created, the group takes every update, and its end ends the wait.
    if (nested) {
        nested->Update(seconds);
        if (nested->IsDone())
            done = true;
        return;
    }
    if (nestedCreated || remaining > 0.0f)
        return;
    // Runs once; a nested group the scene cannot make finishes the wait.
    nestedCreated = true;
    if (description->nested)
        nested = create(item, description->nestedName);
    if (!nested) {
        done = true;
        return;
    }
    nested->Start();
    // A group that finishes within its own Start ends the wait at once.
    if (nested->IsDone())
        done = true;
}

} // namespace Quib
