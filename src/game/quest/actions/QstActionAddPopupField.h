/*
 * Declares the description of an action that opens a field as a popup, and the action made from
 * it. When started, the action reads the field name through its description pointer.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Opens a close-up field as a popup.
class QstActionDataAddPopupField : public QstActionData {
public:
    explicit QstActionDataAddPopupField(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    // Read from the field_name attribute; both the cursor and the action use it.
    std::string fieldName; // field reference
};

class QstActionAddPopupField : public QstAction {
public:
    QstActionAddPopupField(QstActor* actor, QstItem* item, QstActionDataAddPopupField* description);
    void Start() override;

    QstActionDataAddPopupField* description = nullptr;
};

} // namespace Quib
