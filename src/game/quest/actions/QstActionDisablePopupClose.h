/*
 * Declares the description that names a popup field and the action that, when started, disables
 * closing of that field through the actor.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Makes a field one that cannot be closed.
class QstActionDataDisablePopupClose : public QstActionData {
public:
    explicit QstActionDataDisablePopupClose(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    // Read from the required field_name attribute and passed unchanged to the actor.
    std::string fieldName; // field reference
};

class QstActionDisablePopupClose : public QstAction {
public:
    QstActionDisablePopupClose(QstActor* actor, QstItem* item, QstActionDataDisablePopupClose* description);
    void Start() override;

    // Borrowed pointer to the description that created this action; Start dereferences it, so the
    // description has to be alive then.
    QstActionDataDisablePopupClose* description = nullptr;
};

} // namespace Quib
