/*
 * Runs the mummy close-up. Taking the configured pool item while the target item is in the
 * configured state is answered false, switches the target to its new state and starts fire mode.
 * Update first lifts the pointer for half a second, then makes it wander about a circle, wider as
 * hits grow. It moves the system pointer or, where that is refused, a virtual offset that every
 * mouse handler adds to its coordinates. OnLayerClick counts hits on either target and runs the
 * win group once enough land. The pool's fire flag is dropped on close or skip and set again by
 * Update after reopening or loading.
 */
#include "src/game/minigames/QstFieldMummy.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/Random.h"
#include "src/ui/GameAppHost.h"
#include "src/Lang.h"
#include "src/game/minigames/PointerWarp.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

QstFieldMummy::QstFieldMummy(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type),
      jitter(std::make_unique<ShakeJitter>(ShakeJitter{2, 2, 0.02f, 0.05f, 1000.0f, 0, 0, 0.0f, 0.0f, 0.0f}))
{
    showTutorial = false;
}

QstFieldMummy::~QstFieldMummy() = default;

bool QstFieldMummy::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    // All six attributes are required; the chain stops at the first missing one and the field
    // fails to load.
    return element.GetAttr("pool_item_name", poolItemName) && element.GetAttr("mummy_item_name", targetItemName) &&
           element.GetAttr("mummy_item_state", targetState) && element.GetAttr("mummy_item_new_state", newState) &&
           element.GetAttr("mummy_item2_name", secondTargetName) && element.GetAttrUInt("hit_count", hitCount);
}

void QstFieldMummy::SetSpeedTarget()
{
    // Indexed by hits: after 3 hits the wander path heads for 2.5 times its base size. From 7 hits
    // on, the target keeps its last value.
    static const float table[] = {1.0f, 1.2f, 2.0f, 2.5f, 3.0f, 4.0f, 4.5f};
    if (hits >= 0 && hits < 7)
        speedTarget = table[hits];
}

void QstFieldMummy::SetCursorKind(int32_t kind)
{
    // Kept so CurrentCursorKind still has an answer when there is no application host.
    shownCursor = kind;
    if (GameAppHost* app = GetGameAppHost())
        app->SetCursorType(kind);
}

int32_t QstFieldMummy::CurrentCursorKind() const
{
    if (GameAppHost* app = GetGameAppHost())
        return app->CursorKindShown();
    return shownCursor;
}

QstPoolData* QstFieldMummy::ScenePool() const
{
    if (!scene)
        return nullptr;
    // The scene's own pool wins; otherwise the controller's pool for the scene's cluster is used.
    if (QstPoolData* pool = scene->GetPool())
        return pool;
    return QstGameControllerScene::Instance().GetPoolData(scene->GetClusterName());
}

void QstFieldMummy::SetPoolFireMode(bool on)
{
    if (QstPoolData* pool = ScenePool())
        pool->SetFireMode(on);
}

bool QstFieldMummy::IsPoolFireMode() const
{
    const QstPoolData* pool = ScenePool();
    return pool && pool->IsFireMode();
}

void QstFieldMummy::ShiftPointer(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Where warping the system pointer is refused, the move piles up in virtualOffset, which the
    // mouse handlers add to every position they pass on.
    if (!WarpMousePointerBy(dx, dy)) {
        virtualOffset.x += dx;
        virtualOffset.y += dy;
    }
}

void QstFieldMummy::EndFireMode()
{
    // The cursor goes back to the arrow only if aiming or raising was on, so a skip outside fire
    // mode leaves the cursor alone.
    const bool wasFiring = fireMode || raising;
    fireMode = false;
    raising = false;
    reapplyPool = false;
    SetPoolFireMode(false);
    virtualOffset = Point();
    appliedOffset = Point();
    cursorPhase = 0;
    pause = 0.0f;
    if (wasFiring)
        SetCursorKind(CURSOR_ARROW);
}

void QstFieldMummy::OnClosed()
{
    // Fire mode waits for the close-up to open again; meanwhile the
    // inventory is the player's and the pointer is its own.
    if (fireMode) {
        // fireMode itself stays set; reapplyPool makes Update restore the pool flag once the
        // close-up is open again.
        SetPoolFireMode(false);
        reapplyPool = true;
    }
    virtualOffset = Point();
    QstFieldMinigame::OnClosed();
}

void QstFieldMummy::ButtonDepress(int id)
{
    // A skip wins: the inventory must not stay locked behind it.
    if (id == QstFieldControl::kSkipId)
        EndFireMode();
    QstFieldMinigame::ButtonDepress(id);
}

bool QstFieldMummy::CanTakePoolItem(QstItem* item, QstItemState*)
{
    // True lets the take go on as usual. Only the pool item, taken outside fire mode and the win
    // while the target is in targetState, is answered false and starts fire mode with the raising
    // phase.
    if (fireMode || finishing || !item || item != QstScene::GetItemByRef(poolItemName) || !scene)
        return true;
    QstItem* target = scene->GetItem(targetItemName);
    if (!target || !target->GetCurrentState() || target->GetCurrentState()->name != targetState)
        return true;
    fireMode = true;
    target->SetState(newState, true);
    raising = true;
    phaseTime = 0.0f;
    SetPoolFireMode(true);
    return false;
}

bool QstFieldMummy::OnLayerClick(int, int, QstFieldLayer* layer)
{
    if (!fireMode)
        return false;
    // A hit or miss leaves cursorPhase non-zero until the two-second pause runs out; clicks in
    // that time are swallowed without counting.
    if (cursorPhase != 0)
        return true;
    auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer);
    QstItem* item = itemLayer ? itemLayer->GetItem() : nullptr;
    if (item && (item->name == targetItemName || item->name == secondTargetName)) {
        hits += 1;
        SetSpeedTarget();
        // A hit count of 0 is taken as one hit.
        if (hits >= int32_t(hitCount == 0 ? 1u : hitCount)) {
            // With hitCount 3 the third hit on either target wins: fire mode ends and the OnWin
            // group runs at once, without going through Win().
            EndFireMode();
            SetCursorKind(CURSOR_ARROW);
            RunOnWin();
            return false;
        }
        // Phase 1 shows the hit aiming cursor until Update clears it.
        cursorPhase = 1;
        pause = 2.0f;
        return false;
    }
    if (scene)
        scene->ShowMessage(Lang::Instance()("MsgBubble", "MummyMiss"), -1.0f);
    pause = 2.0f;
    // Phase 2 shows the miss aiming cursor for the same pause.
    cursorPhase = 2;
    return true;
}

void QstFieldMummy::OnMouseLeave() { QstFieldMinigame::OnMouseLeave(); }

void QstFieldMummy::OnMouseMove(int px, int py)
{
    // The offset keeps hit tests on the wandered position even where the system pointer could not
    // be moved.
    QstFieldMinigame::OnMouseMove(px + virtualOffset.x, py + virtualOffset.y);
    if (fireMode)
        SetCursorKind(cursorPhase == 1 ? CURSOR_AIM_HIT : cursorPhase == 2 ? CURSOR_AIM_MISS : CURSOR_AIM);
}

void QstFieldMummy::OnMouseDownButton(int px, int py, int button, int count)
{
    QstFieldMinigame::OnMouseDownButton(px + virtualOffset.x, py + virtualOffset.y, button, count);
}

void QstFieldMummy::OnMouseUpButton(int px, int py, int button, int count)
{
    QstFieldMinigame::OnMouseUpButton(px + virtualOffset.x, py + virtualOffset.y, button, count);
}

void QstFieldMummy::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    // The update that took the close-up off the screen ends its aiming for now.
    if (IsClosed())
        return;
    // Restores the pool's fire flag dropped by OnClosed or owed after LoadMinigameState; this runs
    // only while the close-up is open.
    if (reapplyPool) {
        reapplyPool = false;
        SetPoolFireMode(true);
    }
    // Counts the pause down; at zero, clicks count again and the plain aim cursor returns.
    if (pause != 0.0f && ApproachFloat(pause, seconds, 0.0f))
        cursorPhase = 0;
    if (!fireMode)
        return;
    Point offset;
    if (raising) {
        // Raising lasts half a second: phaseTime climbs at 2 per second and the pointer is pulled
        // up to 120 pixels (60 at phaseTime 0.5). At the end appliedOffset is zeroed without
        // moving back, so the raised spot becomes the base of the wandering.
        if (ApproachFloat(phaseTime, 2.0f * seconds, 1.0f)) {
            raising = false;
            phaseTime = 0.0f;
            appliedOffset = Point();
            wanderAngle = std::numbers::pi_v<float>;
            return;
        }
        offset = Point(0, int(-phaseTime * 120.0f));
    } else {
        // Wandering stops while the application shows a cursor other than the three aim kinds.
        const int32_t kind = CurrentCursorKind();
        if (kind != CURSOR_AIM && kind != CURSOR_AIM_HIT && kind != CURSOR_AIM_MISS)
            return;
        ApproachFloat(speed, seconds, speedTarget);
        jitter->Update(seconds);
        // segmentDuration starts at 0, so the first wandering update picks a segment at once. Each
        // goal turns wanderAngle by RandomFloatMT(pi) plus a quarter turn, kept below 2pi, onto a
        // 50-pixel circle; travel is 100 pixels per second, so (0, 50) to (50, 0) takes about 0.71
        // s.
        if (ApproachFloat(phaseTime, seconds, segmentDuration)) {
            phaseTime = 0.0f;
            wanderAngle += RandomFloatMT(std::numbers::pi_v<float>) + std::numbers::pi_v<float> / 2.0f;
            if (wanderAngle >= (2 * std::numbers::pi_v<float>))
                wanderAngle -= (2 * std::numbers::pi_v<float>);
            wanderFrom = wanderTo;
            wanderTo = Point(int(std::sin(wanderAngle) * 50.0f), int(std::cos(wanderAngle) * 50.0f));
            const float dx = float(wanderTo.x - wanderFrom.x);
            const float dy = float(wanderTo.y - wanderFrom.y);
            segmentDuration = std::sqrt(dx * dx + dy * dy) / 100.0f;
        }
        const float f = segmentDuration != 0.0f ? phaseTime / segmentDuration : 0.0f;
        // s eases from 0 to 1 along a half cosine, slow at both ends.
        const float s = 0.5f - 0.5f * std::cos(f * std::numbers::pi_v<float>);
        // The jitter grows more slowly than the path: at speed 2.5, k is 1.45, so wander point
        // (20, -30) becomes (50, -75) plus 1.45 times the jitter.
        const float k = (speed - 1.0f) * 0.3f + 1.0f;
        offset.x = int(float(int((float(wanderFrom.x) + float(wanderTo.x - wanderFrom.x) * s) * speed)) +
                       float(int(jitter->offsetX)) * k);
        offset.y = int(float(int((float(wanderFrom.y) + float(wanderTo.y - wanderFrom.y) * s) * speed)) +
                       float(int(jitter->offsetY)) * k);
    }
    // Only the change since the last applied offset is moved, so the player's own pointer moves
    // add to the wandering.
    if (offset.x != appliedOffset.x || offset.y != appliedOffset.y) {
        ShiftPointer(offset.x - appliedOffset.x, offset.y - appliedOffset.y);
        appliedOffset = offset;
    }
}

bool QstFieldMummy::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    if (fireMode) {
        element.SetAttr("1", "is_fire_mode");
        element.SetAttrInt("shake_level", hits);
    }
    return true;
}

bool QstFieldMummy::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    // Without the fire-mode attribute the state is left as the base loaded it.
    if (!element.HasAttr("is_fire_mode"))
        return true;
    if (openedFlag)
        *openedFlag = true;
    bool on = false;
    element.GetAttrBoolOpt("is_fire_mode", on);
    unsigned level = 0;
    // Once the attribute exists shake_level is required. Hits are capped at 1000 and set the speed
    // target, and reapplyPool lets Update set the pool flag when open. raising is not restored, so
    // loaded fire mode goes straight to wandering.
    if (!element.GetAttrUInt("shake_level", level))
        return false;
    fireMode = on;
    hits = int32_t(std::min(level, 1000u));
    SetSpeedTarget();
    reapplyPool = fireMode;
    return true;
}

} // namespace Quib
