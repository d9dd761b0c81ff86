/*
 * Declares one description class for both showing and hiding a group, and two subclasses that only
 * fix the show flag. It also declares a running action that holds a pointer to the description and
 * applies it once.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

// Shows or hides a visible group in every field of the scene.
class QstActionDataVisibleGroup : public QstActionData {
public:
    QstActionDataVisibleGroup(std::string name, bool show);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;

    std::string groupName;
    // Passed to the actor with the group name; false unless is_immediately is set.
    bool isImmediately = false;
    // Fixed at construction; DoInitFromXML never changes it.
    bool show = true;
};

// Adds nothing but the fixed show = true.
class QstActionDataShowVisibleGroup : public QstActionDataVisibleGroup {
public:
    explicit QstActionDataShowVisibleGroup(std::string name) : QstActionDataVisibleGroup(std::move(name), true) {}
};

// The same with show = false.
class QstActionDataHideVisibleGroup : public QstActionDataVisibleGroup {
public:
    explicit QstActionDataHideVisibleGroup(std::string name) : QstActionDataVisibleGroup(std::move(name), false) {}
};

class QstActionVisibleGroup : public QstAction {
public:
    QstActionVisibleGroup(QstActor* actor, QstItem* item, QstActionDataVisibleGroup* description);
    void Start() override;

    QstActionDataVisibleGroup* description = nullptr;
};

} // namespace Quib
