/*
 * Loads a scene-change action, whose only attribute is the required scene_name, and runs it by
 * asking the actor to go to that scene. The description reports the scene as a target and answers
 * cursor queries with the leave cursor.
 */
#include "src/game/quest/actions/QstActionToScene.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstActionDataToScene::QstActionDataToScene(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataToScene::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    if (!element->GetAttr("scene_name", sceneName))
        return false;
    return true;
}

EQstCursorType QstActionDataToScene::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    if (conditional)
        *conditional = false;
    // The target is "scene_" plus the name, e.g. "scene_cellar" for scene_name="cellar".
    if (target)
        *target = "scene_" + sceneName;
    return QST_CURSOR_LEAVE;
}

std::unique_ptr<QstAction> QstActionDataToScene::CreateAction(QstActor* actor, QstItem* item,
                                                              const CreateActionDelegate&)
{
    return std::make_unique<QstActionToScene>(actor, item, this);
}

void QstActionDataToScene::CollectTargetScenes(std::set<std::string>& scenes)
{
    // A set, so several actions leading to the same scene add it once.
    scenes.insert(sceneName);
}

void QstActionToScene::GoToScene()
{
    actor->GoToScene(description->sceneName);
}

QstActionToScene::QstActionToScene(QstActor* actor, QstItem* item, QstActionDataToScene* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionToScene::Start()
{
    GoToScene();
    // Finished at once; the switch itself is up to the actor.
    done = true;
}

} // namespace Quib
