/*
 * Declares the description of a particle action, read from a scene's action element, and the
 * running action made from it. The action keeps a raw pointer to the description that created it,
 * so the description must outlive each action it made.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"
#include "framework/core/Point.h"
#include <string>

namespace Quib {

// Starts a particle effect that deletes itself when finished.
class QstActionDataAddParticles : public QstActionData {
public:
    explicit QstActionDataAddParticles(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    std::string particlesName;
    // When false, pos is left at its default and is not passed on.
    bool hasPos = false;
    Point pos;
};

class QstActionAddParticles : public QstAction {
public:
    QstActionAddParticles(QstActor* actor, QstItem* item, QstActionDataAddParticles* description);
    void Start() override;

    // Points at the data object that created this action.
    QstActionDataAddParticles* description = nullptr;
};

} // namespace Quib
