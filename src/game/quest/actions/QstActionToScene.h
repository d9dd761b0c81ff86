/*
 * Declares the scene-change action: the description keeps the target scene read from XML, and the
 * running action holds a pointer to it and calls GoToScene when started.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Switches to the adventure board of another scene.
class QstActionDataToScene : public QstActionData {
public:
    explicit QstActionDataToScene(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    // Lets a walk over descriptions learn which scene this action leads to.
    void CollectTargetScenes(std::set<std::string>& scenes) override;

    std::string sceneName;
};

class QstActionToScene : public QstAction {
public:
    QstActionToScene(QstActor* actor, QstItem* item, QstActionDataToScene* description);
    void Start() override;
    // Makes the switch alone; unlike Start it leaves done unchanged.
    void GoToScene();
    QstActionDataToScene* description = nullptr;
};

} // namespace Quib
