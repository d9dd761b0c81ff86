/*
 * Declares the description that switches an item to a named state and the action that applies it
 * on start.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Switches an item to a state.
class QstActionDataSetState : public QstActionData {
public:
    explicit QstActionDataSetState(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    std::string item; // empty: the script's own item
    std::string newState;
    // Read from is_immediately and forwarded unchanged to SetItemState.
    bool isImmediately = false;
    // Read from is_update_pool; when set, Start also calls UpdatePoolItem for the same item.
    bool isUpdatePool = false;
};

class QstActionSetState : public QstAction {
public:
    QstActionSetState(QstActor* actor, QstItem* item, QstActionDataSetState* description);
    void Start() override;

    QstActionDataSetState* description = nullptr;
};

} // namespace Quib
