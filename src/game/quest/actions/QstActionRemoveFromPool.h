/*
 * Declares the description for removing an item from the pool and its one-shot action.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Takes an item out of the inventory.
class QstActionDataRemoveFromPool : public QstActionData {
public:
    explicit QstActionDataRemoveFromPool(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    // Filled by ReadActionItemRef: an absent attribute gives an empty string, and an empty
    // attribute is an error.
    std::string item; // empty: the script's own item
};

class QstActionRemoveFromPool : public QstAction {
public:
    QstActionRemoveFromPool(QstActor* actor, QstItem* item, QstActionDataRemoveFromPool* description);
    void Start() override;

    // Borrowed pointer to the creating description, read in Start.
    QstActionDataRemoveFromPool* description = nullptr;
};

} // namespace Quib
