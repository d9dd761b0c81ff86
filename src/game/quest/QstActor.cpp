/*
 * Carries out scene script actions for one scene: resolving item references, moving items into and
 * out of its cluster's pool, changing state and visibility, and handing control to hidden-object,
 * movie or scene boards through QstBoardHooks. Most item methods first choose an item with
 * PickItem, where a non-empty reference wins over the script's own item, and they return quietly
 * or log when the item, scene, pool or hooks are absent. Field references with a colon may load
 * another scene through the scene controller.
 */
#include "src/game/quest/QstActor.h"

#include "framework/files/ProcessLog.h"
#include "src/GameSettings.h"
#include "src/GameControllerCommon.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"

namespace Quib {

QstActor::QstActor(QstScene* scene) : scene(scene) {}

QstActor::~QstActor() = default;

QstPoolData* QstActor::GetPool()
{
    // Only a non-null result is cached, so a missing pool is asked for again on the next call; a
    // pool set with SetPool is returned as it is.
    if (!pool && scene)
        pool = QstGameControllerScene::Instance().GetPoolData(scene->GetClusterName());
    return pool;
}

QstItem* QstActor::ResolveItem(const std::string& ref)
{
    // An empty reference gives null without asking the scene.
    return scene && !ref.empty() ? scene->ResolveItem(ref) : nullptr;
}

QstActionData* QstActor::FindActionData(const std::string& name)
{
    return scene ? scene->FindActionData(name) : nullptr;
}

QstScene* QstActor::SplitSceneRef(std::string& ref)
{
    // Only the first colon splits: "cave:door" returns the scene cave, loading it if needed, and
    // leaves ref as "door"; without a colon ref is untouched and this scene is returned.
    const size_t colon = ref.find(':');
    if (colon == std::string::npos)
        return scene;
    const std::string sceneName = ref.substr(0, colon);
    ref.erase(0, colon + 1);
    return QstGameControllerScene::Instance().GetOrLoadScene(sceneName);
}

namespace {

// The script's own item when the reference is empty and there is one,
// else the item the reference names.
QstItem* PickItem(QstActor& actor, QstItem* own, const std::string& ref)
{
    // A null own with an empty reference still goes to ResolveItem, which returns null.
    if (!ref.empty() || !own)
        return actor.ResolveItem(ref);
    return own;
}

} // namespace

void QstActor::SetItemState(QstItem* own, const std::string& ref, const std::string& state, bool immediately)
{
    if (QstItem* item = PickItem(*this, own, ref))
        item->SetState(state, immediately);
}

void QstActor::UpdatePoolItem(QstItem* own, const std::string& ref)
{
    QstItem* item = PickItem(*this, own, ref);
    if (!item || !scene)
        return;
    // The pool of this scene's cluster, asked by name.
    if (QstPoolData* clusterPool = QstGameControllerScene::Instance().GetPoolData(scene->GetClusterName()))
        clusterPool->UpdateItemPicture(item);
}

void QstActor::AddPopupField(const std::string& ref)
{
    std::string field = ref;
    if (QstScene* target = SplitSceneRef(field))
        target->AddPopupField(field, true);
}

void QstActor::DisablePopupClose(const std::string& ref)
{
    std::string field = ref;
    if (QstScene* target = SplitSceneRef(field))
        target->DisableFieldClose(field);
}

void QstActor::ToPool(QstItem* own, const std::string& ref, const std::string& newState, const std::string& followUp,
                      const std::string& dstRef, bool noFly, const std::string& flyFromRef,
                      const TPoint<float>* flyFromPos)
{
    QstItem* item = PickItem(*this, own, ref);
    if (!item) {
        QUIB_LOG_ERROR("QstActor::ToPool: Item \"%s\" not found", ref);
        return;
    }
    // The destination and fly-from items come only from their own references; the script's item is
    // never a fallback for them.
    QstItem* destination = dstRef.empty() ? nullptr : ResolveItem(dstRef);
    QstItem* flyFrom = flyFromRef.empty() ? nullptr : ResolveItem(flyFromRef);
    QstPoolData* target = GetPool();
    if (!target) {
        QUIB_LOG_ERROR("QstActor::ToPool: no inventory for item \"%s\"", item->GetName());
        return;
    }
    target->AddItem(item, newState, followUp, destination, noFly, flyFrom, flyFromPos);
}

void QstActor::RemoveFromPool(QstItem* own, const std::string& ref)
{
    QstItem* item = PickItem(*this, own, ref);
    if (!item) {
        QUIB_LOG_ERROR("QstActor::RemoveFromPool: Item \"%s\" not found", ref);
        return;
    }
    // A missing pool is skipped without a log, unlike in ToPool.
    if (QstPoolData* target = GetPool())
        target->RemoveItem(item);
}

void QstActor::ToHOG(QstItem* own, const QstActionDataToHOG& data)
{
    // With SkipHOG set to 1 no level is started, and the return data goes straight back to the
    // scene.
    const bool skipHog = GetGameIniInt("SkipHOG", "Game", -1, 0) == 1;
    SBackFromHOGData back;
    back.sceneName = scene ? scene->GetSceneName() : std::string();
    back.wonActions = data.winGroupName;
    // The script's item is looked up by name in this scene, and only when both exist.
    back.SetItem(own && scene ? scene->GetItem(own->GetName()) : nullptr);
    back.foundItems = data.items;
    back.noToPool = data.noToPool;
    back.hogItem = data.hogItem;
    if (skipHog) {
        if (scene)
            scene->BackFromHOG(back, GetPool());
        return;
    }
    if (QstBoardHooks* hooks = QstBoardHooks::Get())
        hooks->StartHOG(data.sceneName, back);
    else
        QUIB_LOG_ERROR("QstActor::ToHOG: no board for the hidden-object level \"%s\"", data.sceneName);
}

void QstActor::ToMovie(QstItem* own, const QstActionDataToMovie& data)
{
    SMovieReturnData back;
    back.nextScene = data.nextScene;
    back.onDoneGroup = data.onDoneName;
    back.sceneName = scene ? scene->GetSceneName() : std::string();
    // Empty when the action has no script item.
    back.itemRef = own ? own->GetFullName() : std::string();
    if (QstBoardHooks* hooks = QstBoardHooks::Get())
        hooks->StartMovie(data.movieName, back);
    else
        QUIB_LOG_ERROR("QstActor::ToMovie: no board for the movie \"%s\"", data.movieName);
}

void QstActor::GoToScene(const std::string& sceneName)
{
    if (QstBoardHooks* hooks = QstBoardHooks::Get())
        hooks->GoToScene(sceneName);
    else
        QUIB_LOG_ERROR("QstActor::GoToScene: no board for the scene \"%s\"", sceneName);
}

std::string QstActor::GetItemStateName(const std::string& ref)
{
    QstItem* item = ResolveItem(ref);
    // Empty also when the item exists but has no current state.
    if (!item || !item->GetCurrentState())
        return std::string();
    return item->GetCurrentState()->GetName();
}

bool QstActor::HasItem(const std::string& ref)
{
    return ResolveItem(ref) != nullptr;
}

void QstActor::SetGroupVisible(const std::string& group, bool visible, bool immediately)
{
    if (scene)
        scene->SetGroupVisible(group, visible, immediately);
}

void QstActor::CloseTopPopupField()
{
    if (scene)
        scene->CloseTopPopupField();
}

void QstActor::ShowMessage(const std::u16string& text, float duration)
{
    // The scene on screen shows bubbles; an action of another loaded scene
    // speaks through it too.
    QstScene* target = scene;
    GameControllerCommon* common = GameControllerCommon::Existing();
    QstGameControllerScene* scenes = QstGameControllerScene::Existing();
    // The scene named by the active level takes over only when it is loaded; otherwise this
    // actor's scene speaks, and nothing is shown when there is none.
    if (common && scenes && !common->ActiveLevelName().empty())
        if (QstScene* current = scenes->FindLoadedScene(common->ActiveLevelName()))
            target = current;
    if (target)
        target->ShowMessage(text, duration);
}

void QstActor::AddJournalRecord(const std::string& record)
{
    QstBook::AddRecord(record);
}

} // namespace Quib
