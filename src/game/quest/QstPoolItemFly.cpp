/*
 * Moves an item's picture along a fly path from a scene point to the strip, keeping it centred on
 * the path position. Arrival runs once, whether it comes from the path's callback or from
 * destruction. It runs the follow-up action through the runner set with SetActionRunner, or in the
 * active scene when none is set. It then calls the one-shot arrival callback and sets done.
 */
#include "src/game/quest/QstPoolItemFly.h"

#include "src/GameControllerCommon.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemPictureDraw.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstScene.h"

namespace Quib {

namespace {

QstPoolItemFly::ActionRunner& Runner()
{
    // A function-local static, so the runner exists before any flight is made. An empty runner
    // means the active scene runs the action.
    static QstPoolItemFly::ActionRunner runner;
    return runner;
}

// The current scene runs the action; nothing when no scene is active.
void RunInCurrentScene(const std::string& actionName)
{
    if (Runner()) {
        Runner()(actionName);
        return;
    }
    GameControllerCommon* common = GameControllerCommon::Existing();
    auto* scene = common ? dynamic_cast<QstScene*>(common->activeLevel) : nullptr;
    if (scene)
        scene->RunAction(nullptr, actionName);
}

} // namespace

void QstPoolItemFly::SetActionRunner(ActionRunner runner)
{
    Runner() = std::move(runner);
}

QstPoolItemFly::QstPoolItemFly(QstItem* item, const std::string& stateName, const TPoint<float>& from,
                               const TPoint<float>& to, const std::string& followUp)
    : picture(std::make_unique<QstItemStateDraw>(item)), path(this), followUpAction(followUp), start(from), end(to)
{
    picture->SetState(stateName, true);
    path.Start(from, to);
    picture->x = from.x - picture->w / 2.0f;
    picture->y = from.y - picture->h / 2.0f;
}

QstPoolItemFly::~QstPoolItemFly()
{
    // Completed here, not from the path's teardown, while every member is
    // still alive.
    path.listener = nullptr;
    Arrive();
}

void QstPoolItemFly::Update(float seconds)
{
    path.Step(seconds);
    picture->x = path.position.x - picture->w / 2.0f;
    picture->y = path.position.y - picture->h / 2.0f;
}

void QstPoolItemFly::Draw(Graphics& g)
{
    DrawItemPicture(g, *picture, picture->x, picture->y, 1.0f, transform);
}

void QstPoolItemFly::OnArrived()
{
    Arrive();
}

void QstPoolItemFly::Arrive()
{
    if (arrivalHandled)
        return;
    arrivalHandled = true;
    if (!followUpAction.empty())
        RunInCurrentScene(followUpAction);
    if (arrivalCallback) {
        // The callback is moved out and cleared before it is called, so the member is empty while
        // it runs and any callback set during the call is kept.
        auto callback = std::move(arrivalCallback);
        arrivalCallback = nullptr;
        callback();
    }
    done = true;
}

} // namespace Quib
