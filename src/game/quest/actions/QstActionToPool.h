/*
 * Declares the inventory action: a description holding the item reference, its new state and the
 * flight options read from XML, and a running action that keeps a pointer to it.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"
#include "framework/core/Point.h"
#include <string>

namespace Quib {

// Puts an item into the inventory, flying or at once.
class QstActionDataToPool : public QstActionData {
public:
    explicit QstActionDataToPool(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    std::string item; // empty: the script's own item
    std::string newState;
    // Empty when dst_item is absent, as flyFromItem is when fly_from_item is absent.
    std::string dstItem;
    std::string flyFromItem;
    // Separates a given position from an unset one, since (0, 0) is itself a valid position.
    bool hasFlyFromPos = false;
    TPoint<float> flyFromPos;
    bool noFly = false;
};

class QstActionToPool : public QstAction {
public:
    QstActionToPool(QstActor* actor, QstItem* item, QstActionDataToPool* description);
    void Start() override;

    QstActionDataToPool* description = nullptr;
};

} // namespace Quib
