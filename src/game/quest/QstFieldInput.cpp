/*
 * Routes mouse input inside a field between its controls, its exit labels and its layers, and
 * finds where a dragged inventory item could be used. Hover state is kept in hoveredControl and
 * pressedControl (indices into controls, -1 for none), hoveredLayer and cursorType, and
 * RefreshHover rebuilds it from the pointer position. A press acts on that state in order:
 * control, dragged item, exit label, layer click, then the inner area; the matching release goes
 * to the pressed control or the hovered layer. CollectUseTargets and FieldShowsUseTarget decide
 * whether a drag stays alive after a use.
 */
#include "src/game/quest/QstField.h"

#include "src/ui/GameAppHost.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/ui/Avatar.h"

namespace Quib {

// Leave, none and any other kind fall back to the arrow cursor.
int32_t QstField::AppCursorFor(EQstCursorType kind)
{
    switch (kind) {
    case QST_CURSOR_HOG:
    case QST_CURSOR_CLOSEUP:
        return CURSOR_MAGNIFIER;
    case QST_CURSOR_USE:
    case QST_CURSOR_HINT:
        return CURSOR_HAND;
    default:
        return CURSOR_ARROW;
    }
}

namespace {

void SetAppCursor(int32_t kind)
{
    if (GameAppHost* app = GetGameAppHost())
        app->SetCursorType(kind);
}

// Null when there is no scene, no pool or no drag in progress.
QstItem* DraggedItemOf(QstScene* scene)
{
    QstPoolData* pool = scene ? scene->GetPool() : nullptr;
    return pool ? pool->GetDraggedItem() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Hit tests

int QstField::ControlAt(int px, int py)
{
    // Controls are tested in index order against their charge picture, and the first hit wins; the
    // result is its index or -1.
    for (size_t i = 0; i < controls.size(); ++i) {
        // Hidden or not: a hidden control still holds the mouse over its
        // picture, though a press there does nothing.
        const QstFieldControl* control = controls[i].get();
        if (QstFieldControl::PictureHit(control->chargePicture, control->x + control->chargeOffsetX,
                                        control->y + control->chargeOffsetY, px, py))
            return int(i);
    }
    return -1;
}

bool QstField::HoverControl(int px, int py)
{
    const int found = ControlAt(px, py);
    // Flags are touched only when the hovered index changes; the result says whether any control
    // is under the pointer.
    if (found != hoveredControl) {
        if (hoveredControl >= 0)
            controls[size_t(hoveredControl)]->hovered = false;
        hoveredControl = found;
        if (found >= 0)
            controls[size_t(found)]->hovered = true;
    }
    return hoveredControl >= 0;
}

// Unlike ControlAt, this tests base pictures and skips fully transparent controls.
bool QstField::IsOverControl(int px, int py)
{
    for (const auto& control : controls) {
        if (control->alpha == 0.0f)
            continue;
        if (QstFieldControl::PictureHit(control->basePicture, control->x, control->y, px, py))
            return true;
    }
    return false;
}

QstFieldLayer* QstField::FindLayerAt(int px, int py)
{
    // The centre first, then eight points 2 pixels away, so a pointer just off a layer's edge
    // still finds it.
    static constexpr int kProbes[9][2] = {{0, 0},  {0, -2}, {0, 2},  {-2, 0}, {2, 0},
                                          {-2, -2}, {-2, 2}, {2, -2}, {2, 2}};
    // Layers are searched from the last one down, and the first layer hit at any probe point wins
    // over layers below.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        for (const auto& probe : kProbes) {
            if ((*it)->HitTest(px + probe[0], py + probe[1]))
                return it->get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Hover

void QstField::OnMouseMove(int px, int py)
{
    RefreshHover(px, py);
    // The inner area receives the move only when no visible control lies under the pointer.
    if (IsInInnerArea(px, py) && !IsOverControl(px, py))
        OnInnerMouseMove(px, py);
}

void QstField::RefreshHover(int px, int py)
{
    EQstCursorType kind = cursorType;
    // Over a control the cursor becomes none; inside an exit label's circle the hovered layer and
    // cursor are left unchanged.
    if (HoverControl(px, py)) {
        kind = QST_CURSOR_NONE;
    } else if (!ExitLabelHitTest(px, py)) {
        QstFieldLayer* found = FindLayerAt(px, py);
        // IsIgnored may also change the cursor kind through its reference argument.
        if (!found || found->IsIgnored(px, py, kind)) {
            if (hoveredLayer) {
                hoveredLayer->hovered = false;
                hoveredLayer->MouseLeave();
            }
            hoveredLayer = nullptr;
        } else {
            if (found != hoveredLayer) {
                if (hoveredLayer) {
                    hoveredLayer->hovered = false;
                    hoveredLayer->MouseLeave();
                }
                hoveredLayer = found;
                hoveredLayer->hovered = true;
                hoveredLayer->MouseEnter(px, py);
            }
            hoveredLayer->MouseMove(px, py);
            // While an item is being dragged the layer does not choose the cursor.
            if (!DraggedItemOf(scene))
                kind = hoveredLayer->GetCursorType(nullptr);
        }
    }
    if (kind != cursorType) {
        cursorType = kind;
        SetAppCursor(AppCursorFor(kind));
    }
    // All labels are shown while a leaving cursor rests on a layer.
    showAllExitLabels = cursorType == QST_CURSOR_LEAVE && hoveredLayer != nullptr;
    // Run again because the earlier call is skipped when a control is hovered, so label hover is
    // always refreshed.
    ExitLabelHitTest(px, py);
}

// ---------------------------------------------------------------------------
// Press

namespace {

void SetMood(QstScene* scene, int mood)
{
    if (scene && scene->avatar)
        scene->avatar->requestedMood = mood;
}

} // namespace

void QstField::OnMouseDownButton(int px, int py, int button, int clicks)
{
    // What lies under a resting pointer may have changed since it last
    // moved (an item took a new state, a label came): the press acts on
    // what is there now.
    RefreshHover(px, py);
    GameAppHost* app = GetGameAppHost();
    // Locked on press and unlocked in OnMouseUpButton.
    if (app)
        app->LockCursor();
    // A control press ends the handling here, with no layer click and no inner-area press.
    if (hoveredControl >= 0) {
        controls[size_t(hoveredControl)]->Press(clicks);
        pressedControl = hoveredControl;
        return;
    }
    // Captured before any click handler runs, since handlers can change cursorType.
    const EQstCursorType kind = cursorType;
    // Cleared by branches that already reset the cursor or refreshed the hover themselves.
    bool tail = true;
    if (QstItem* dragged = DraggedItemOf(scene)) {
        // Using the dragged inventory item on what is under the mouse. Inside
        // an exit label's circle the hover is not followed, so the layer
        // hovered last may lie elsewhere: the use goes to the layer under
        // the mouse.
        QstFieldLayer* under = FindLayerAt(px, py);
        EQstCursorType ignoredKind = cursorType;
        if (under && under->IsIgnored(px, py, ignoredKind))
            under = nullptr;
        if (under != hoveredLayer) {
            if (hoveredLayer) {
                hoveredLayer->hovered = false;
                hoveredLayer->MouseLeave();
            }
            hoveredLayer = under;
            if (hoveredLayer) {
                hoveredLayer->hovered = true;
                hoveredLayer->MouseEnter(px, py);
            }
        }
        QstPoolData* pool = scene->GetPool();
        QstItemState* draggedState = dragged->GetState("");
        std::string targetItem;
        std::string targetState;
        const std::string draggedName = dragged->GetFullName();
        const std::string draggedStateName = draggedState ? draggedState->name : std::string();
        // Three outcomes: UseItem handles the drop, there is no use target so the drag fails, or
        // the item's own use runs on the target.
        if (draggedState && UseItem(px, py, draggedName, draggedStateName)) {
            pool->EndDrag(true);
            SetMood(scene, Avatar::MOOD_SURPRISE);
        } else if (!draggedState || !GetUseTarget(px, py, draggedName, draggedStateName, targetItem, targetState)) {
            pool->EndDrag(false);
            SetMood(scene, Avatar::MOOD_MAD);
        } else {
            // A change in the count of on-screen fields tells that the use opened another field.
            const size_t shown = scene->onScreenFields.size();
            bool used = false;
            QstTutor* tutor = scene->GetTutor();
            // A tutor, when present, may forbid the use, which then counts as not used.
            if (!tutor || tutor->AllowUse(targetItem, targetState, draggedName, draggedStateName))
                used = draggedState->OnUse(targetItem, targetState);
            bool keep = false;
            // The drag is kept only when the use succeeded, the item is still in the pool, no
            // field opened and this field still shows a target for the item's new state.
            if (pool->HasItem(dragged) && scene->onScreenFields.size() == shown && dragged->GetCurrentState()) {
                std::vector<QstUseTargetRecord> targets;
                CollectUseTargets(dragged->GetCurrentState(), targets);
                keep = FieldShowsUseTarget(targets);
            }
            if (!keep || !used)
                pool->EndDrag(used);
            SetMood(scene, used ? Avatar::MOOD_SURPRISE : Avatar::MOOD_MAD);
        }
    } else if (ClickExitLabel() || kind == QST_CURSOR_LEAVE) {
        // Leaving states are followed through their labels only.
    } else {
        if (IsClickAllowed(px, py)) {
            if (hoveredLayer)
                hoveredLayer->OnClick(px, py);
            else
                OnLayerClick(px, py, nullptr);
        }
        // Close-up resets the cursor to the arrow; hint changes no mood; none makes the avatar mad
        // and refreshes hover through OnMouseMove.
        if (kind == QST_CURSOR_CLOSEUP) {
            cursorType = QST_CURSOR_NONE;
            SetAppCursor(CURSOR_ARROW);
            tail = false;
        } else if (kind == QST_CURSOR_HINT) {
        } else if (kind == QST_CURSOR_NONE) {
            SetMood(scene, Avatar::MOOD_MAD);
            OnMouseMove(px, py);
            tail = false;
        } else {
            SetMood(scene, Avatar::MOOD_HAPPY);
        }
    }
    if (tail) {
        if (kind == QST_CURSOR_CLOSEUP) {
            cursorType = QST_CURSOR_NONE;
            SetAppCursor(CURSOR_ARROW);
        } else if (kind != QST_CURSOR_LEAVE) {
            OnMouseMove(px, py);
        }
    }
    if (IsInInnerArea(px, py) && !IsOverControl(px, py))
        OnInnerMouseDown(px, py, button, clicks);
}

// ---------------------------------------------------------------------------
// Release, leave, drag

void QstField::OnMouseUpButton(int px, int py, int, int clicks)
{
    if (GameAppHost* app = GetGameAppHost())
        app->UnlockCursor();
    // Cleared before Release runs, so the release is delivered to the control once.
    if (pressedControl >= 0) {
        const int control = pressedControl;
        pressedControl = -1;
        controls[size_t(control)]->Release(clicks);
    } else if (hoveredLayer) {
        hoveredLayer->MouseUp(px, py);
    }
}

void QstField::OnMouseLeave()
{
    // Labels fade out, hovers are cleared and the cursor goes back to the arrow before OnMouseLeft
    // is told.
    ClearExitLabelHover();
    if (hoveredLayer) {
        hoveredLayer->hovered = false;
        hoveredLayer->MouseLeave();
        hoveredLayer = nullptr;
    }
    if (hoveredControl >= 0) {
        controls[size_t(hoveredControl)]->hovered = false;
        hoveredControl = -1;
    }
    cursorType = QST_CURSOR_NONE;
    SetAppCursor(CURSOR_ARROW);
    OnMouseLeft();
}

// During a drag only the control hover follows the pointer.
void QstField::OnMouseDrag(int px, int py) { HoverControl(px, py); }

// ---------------------------------------------------------------------------
// Use targets

void QstField::CollectUseTargets(QstItemState* state, std::vector<QstUseTargetRecord>& out)
{
    // Only use entries naming both a group and a target item count, and only when the item's
    // action for that group gives a cursor other than none or hint.
    if (!state || !state->item)
        return;
    for (const QstUseEntry& entry : state->useEntries) {
        if (entry.groupName.empty() || entry.targetItem.empty())
            continue;
        std::string popup;
        const EQstCursorType kind = state->item->DoItemActionHitTest(entry.groupName, popup, nullptr);
        if (kind == QST_CURSOR_NONE || kind == QST_CURSOR_HINT)
            continue;
        out.push_back(QstUseTargetRecord{entry.targetItem, entry.targetState, popup, entry.noHint});
    }
}

// Target names prefixed with this scene's name and a colon are stripped, e.g. "hall:key" in scene
// "hall" becomes "key"; names with another prefix are skipped, and unprefixed names are taken as
// this scene's.
bool QstField::FieldShowsUseTarget(const std::vector<QstUseTargetRecord>& targets)
{
    if (!scene)
        return false;
    const std::string prefix = scene->GetSceneName() + ":";
    for (const QstUseTargetRecord& target : targets) {
        std::string itemName = target.targetItem;
        if (itemName.compare(0, prefix.size(), prefix) == 0)
            itemName.erase(0, prefix.size());
        else if (itemName.find(':') != std::string::npos)
            continue;
        QstItem* item = scene->GetItem(itemName);
        QstItemState* current = item ? item->GetCurrentState() : nullptr;
        if (!current)
            continue;
        // An empty target state matches whatever state the item is in.
        if (!target.targetState.empty() && target.targetState != current->name)
            continue;
        for (QstFieldItemLayer* layer : current->layers) {
            const QstLayer* drawn = layer ? layer->GetLayer() : nullptr;
            // True once any layer of the item's current state lies in this field and is shown and
            // in a visible group.
            if (drawn && drawn->data && layer->GetField() == this && drawn->data->shown && drawn->data->groupVisible)
                return true;
        }
    }
    return false;
}

} // namespace Quib
