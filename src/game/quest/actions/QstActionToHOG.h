/*
 * Declares the hidden-object start action as two halves: a description filled from XML, and a
 * running action that keeps a pointer to that description. The description carries the level's
 * scene, its item names, a hidden-object item and a nested win group, named after the action plus
 * "_WinHOG", which CollectRunNames is declared to report.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>
#include <vector>

namespace Quib {

// Only a pointer to the group is held, so a forward declaration suffices here.
class QstActionsGroupData;

// Starts a hidden-object level; the won-actions group runs when it is won.
class QstActionDataToHOG : public QstActionData {
public:
    explicit QstActionDataToHOG(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    void ForEachData(const ActionDataVisitor& visitor) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;
    void CollectRunNames(std::vector<std::string>& names) const override;

    std::vector<std::string> items;
    std::string sceneName;
    // Read per action; its meaning lies with the code that starts the level.
    bool noToPool = false;
    std::string hogItem;
    QstActionsGroupData* winGroup = nullptr;
    std::string winGroupName;                // name + "_WinHOG"
};

class QstActionToHOG : public QstAction {
public:
    QstActionToHOG(QstActor* actor, QstItem* item, QstActionDataToHOG* description);
    void Start() override;

    QstActionDataToHOG* description = nullptr;
};

} // namespace Quib
