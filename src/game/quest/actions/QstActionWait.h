/*
 * Declares the delayed action: a description holding the delay and the nested group read from the
 * same element, and a running action that counts the delay down and then runs a group created by
 * name.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <memory>
#include <string>

namespace Quib {

class QstActionsGroupData;

// Runs its nested group once the time has passed.
class QstActionDataWait : public QstActionData {
public:
    explicit QstActionDataWait(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    void ForEachData(const ActionDataVisitor& visitor) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;
    void CollectRunNames(std::vector<std::string>& names) const override;

    QstActionsGroupData* nested = nullptr;
    std::string nestedName;                // name + "_WaitEnd"
    float time = 0.0f;
};

class QstActionWait : public QstAction {
public:
    QstActionWait(QstActor* actor, QstItem* item, QstActionDataWait* description, const CreateActionDelegate& create);
    ~QstActionWait() override;

    void Start() override;
    void Update(float seconds) override;

    // Kept from CreateAction, because the nested group is made only when the delay runs out.
    CreateActionDelegate create;
    QstActionDataWait* description = nullptr;
    // Seconds left; at or below zero the nested group is due.
    float remaining = 0.0f;
    // Null before the delay ends, and also when the scene could not make the group.
    std::unique_ptr<QstAction> nested;
    // Limits creation to one try, even when that try yields null.
    bool nestedCreated = false;
};

} // namespace Quib
