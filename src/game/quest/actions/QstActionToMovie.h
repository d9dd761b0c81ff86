/*
 * Declares the movie action: a description with the movie, the scene to go to next and the nested
 * OnDone group, and a running action that holds a pointer to it and gives it to the actor when
 * started.
 */
#pragma once
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

#include <string>

namespace Quib {

class QstActionsGroupData;

// Plays a movie; its board runs the OnDone group and goes on to the next scene.
class QstActionDataToMovie : public QstActionData {
public:
    explicit QstActionDataToMovie(std::string name);

    bool DoInitFromXML(QstXmlElement* element) override;
    EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                 std::string* target) override;
    void ForEachData(const ActionDataVisitor& visitor) override;
    std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                            const CreateActionDelegate& create) override;
    void CollectRunNames(std::vector<std::string>& names) const override;

    std::string movieName;
    std::string nextScene;
    // Set by the presence of hand_cursor; switches the cursor from leave to use.
    bool handCursor = false;
    // Null until DoInitFromXML reads the OnDone child.
    QstActionsGroupData* onDone = nullptr;
    std::string onDoneName;                // name + "_OnDone"
};

class QstActionToMovie : public QstAction {
public:
    QstActionToMovie(QstActor* actor, QstItem* item, QstActionDataToMovie* description);
    void Start() override;

    QstActionDataToMovie* description = nullptr;
};

} // namespace Quib
