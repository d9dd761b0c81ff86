/*
 * Reads a required record attribute. When the action starts, it adds that record to the actor's
 * journal and finishes at once.
 */
#include "src/game/quest/actions/QstActionMsgBook.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataMsgBook::QstActionDataMsgBook(std::string name) : QstActionData(std::move(name)) {}

// Fails if the base read or the required record read fails.
bool QstActionDataMsgBook::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!element->GetAttr("record", record))
        return false;
    return true;
}

// Always returns the use cursor; conditional is cleared when the caller supplies it.
EQstCursorType QstActionDataMsgBook::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataMsgBook::CreateAction(QstActor* actor, QstItem* item,
                                                              const CreateActionDelegate&)
{
    return std::make_unique<QstActionMsgBook>(actor, item, this);
}

QstActionMsgBook::QstActionMsgBook(QstActor* actor, QstItem* item, QstActionDataMsgBook* description)
    : QstAction(actor, item), description(description)
{
}

// done is set in the same call, so the action completes on start.
void QstActionMsgBook::Start()
{
    actor->AddJournalRecord(description->record);
    done = true;
}

} // namespace Quib
