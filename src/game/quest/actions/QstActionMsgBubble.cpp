/*
 * Reads a text key. When started, the action shows the localized string for that key through the
 * actor's message display and then finishes. An empty key shows nothing, and HasMessage then
 * answers true, so the click shows the item state's hint instead.
 */
#include "src/game/quest/actions/QstActionMsgBubble.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/Lang.h"

namespace Quib {

QstActionDataMsgBubble::QstActionDataMsgBubble(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataMsgBubble::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!element->GetAttr("text", text))
        return false;
    return true;
}

EQstCursorType QstActionDataMsgBubble::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    return QST_CURSOR_USE;
}

std::unique_ptr<QstAction> QstActionDataMsgBubble::CreateAction(QstActor* actor, QstItem* item,
                                                                const CreateActionDelegate&)
{
    return std::make_unique<QstActionMsgBubble>(actor, item, this);
}

// True exactly when text is empty, so a bubble with nothing to say lets the state's own hint be
// shown.
bool QstActionDataMsgBubble::HasMessage(QstActor*, QstItem*, QstItemState*)
{
    return text.empty();
}

QstActionMsgBubble::QstActionMsgBubble(QstActor* actor, QstItem* item, QstActionDataMsgBubble* description)
    : QstAction(actor, item), description(description)
{
}

// Looks the key up in the "MsgBubble" section before showing it; -1.0f is passed unchanged to
// ShowMessage. An empty key skips the display but still finishes the action.
void QstActionMsgBubble::Start()
{
    if (!description->text.empty())
        actor->ShowMessage(Lang::Instance()("MsgBubble", description->text), -1.0f);
    done = true;
}

} // namespace Quib
