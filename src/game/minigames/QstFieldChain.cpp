/*
 * Runs the chain mini-game over the field's layers. Init builds one hidden chain layer per target
 * item, each anchored at a point in the close-up. Clicking the chain item in its state activates
 * the chain and shows the first target's layer. Clicking the targets in order advances it, and
 * past the last one the chain goes inactive. While active, other items are ignored, and a click
 * with no cursor type drops the chain. Update moves the loose end toward the mouse and simulates
 * each target layer against it; the active flag and current target are saved and restored with the
 * state.
 */
#include "src/game/minigames/QstFieldChain.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/StringTokenizer.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/minigames/ChainLayer.h"
#include "src/game/minigames/QstChainLayerData.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/PsdLayerInfo.h"
#include "src/game/quest/Layer/QstImageLayer.h"

#include <algorithm>
#include <cmath>

namespace Quib {

QstFieldChain::QstFieldChain(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
    showTutorial = false;
}

bool QstFieldChain::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    if (!element.GetAttr("chain_item_name", chainItemName) || !element.GetAttr("chain_item_state", chainItemState))
        return false;
    // Without insert_chain_after, chain layers take the highest depth among the field's layers;
    // with it, they go 10 above the named scene layer's base depth.
    int32_t z = 0;
    const std::string after = element.GetAttrDefault("insert_chain_after", "");
    if (after.empty()) {
        for (const auto& layer : layers)
            z = std::max(z, layer->GetDepth());
    } else {
        PsdLayerInfo* info = scene ? scene->FindPsdLayer(after) : nullptr;
        if (!info) {
            context.LogMissingLayer(after);
            element.ReportError("Layer \"" + after + "\" not found (attribute \"insert_chain_after\"");
            return false;
        }
        z = info->baseZ + 10;
    }
    MinigamePicture* link = LoadFieldPicture(context, "inventory_items/cep_zveno", this, false);
    // Reads target_item1, target_item2 and so on up to the first missing or empty one; each needs
    // a non-empty chain_posN.
    for (int n = 1;; ++n) {
        const std::string item = element.GetAttrDefault(StrFormat("target_item%d", n).c_str(), "");
        if (item.empty())
            break;
        std::string position;
        const std::string posName = StrFormat("chain_pos%d", n);
        if (!element.GetAttr(posName.c_str(), position))
            return false;
        if (position.empty()) {
            element.ReportError("Attribute \"chain_pos\" can't be empty");
            return false;
        }
        float ax = 500.0f;
        float ay = 300.0f;
        StringTokenizer tokens(position);
        tokens.NextNumber(ax).NextNumber(ay);
        auto data = std::make_unique<QstChainLayerData>(z);
        data->linkPicture = link;
        data->anchorX = ax;
        data->anchorY = ay;
        auto made = std::make_unique<ChainLayer>(std::move(data), 10.0f, 55.0f);
        ChainLayer* layer = made.get();
        // The layer stands at its anchor (a point inside the close-up).
        layer->x = ax;
        layer->y = ay;
        // Each chain layer starts hidden; ShowTarget reveals the one in use.
        QstImageLayer::SetDataVisible(layer, false, true);
        targets.push_back(ChainTarget{item, layer});
        // The field layer owns the chain layer; targets keeps only the raw pointer.
        layers.push_back(std::make_unique<QstFieldLayer>(std::move(made)));
    }
    if (targets.empty()) {
        element.ReportError("No one target item declared (attribute \"target_item1\", \"target_item2\", ...");
        return false;
    }
    return true;
}

void QstFieldChain::Open()
{
    QstFieldMinigame::Open();
    // The next Update puts the chain end straight on the mouse instead of sweeping it from its old
    // place.
    snapEnd = true;
}

bool QstFieldChain::IsHintStop() { return false; }

// Only item layers that have an item qualify; a layer without a state gives an empty state name.
bool QstFieldChain::LayerItem(QstFieldLayer* layer, std::string& itemName, std::string& stateName)
{
    auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer);
    if (!itemLayer || !itemLayer->GetItem())
        return false;
    itemName = itemLayer->GetItem()->name;
    stateName = itemLayer->GetState() ? itemLayer->GetState()->name : std::string();
    return true;
}

void QstFieldChain::ShowTarget(size_t index, bool visible)
{
    if (index < targets.size() && targets[index].layer)
        QstImageLayer::SetDataVisible(targets[index].layer, visible, false);
}

bool QstFieldChain::OnLayerClick(int, int, QstFieldLayer* layer)
{
    std::string item;
    std::string state;
    if (!layer || !LayerItem(layer, item, state))
        return false;
    // While active, a click on anything but the current target changes nothing, and the click is
    // never reported as handled.
    if (active) {
        if (currentTarget < targets.size() && item == targets[currentTarget].itemName) {
            ShowTarget(currentTarget, false);
            currentTarget += 1;
            if (currentTarget >= targets.size())
                active = false;
            else
                ShowTarget(currentTarget, true);
        }
    } else if (item == chainItemName && state == chainItemState) {
        active = true;
        currentTarget = 0;
        ShowTarget(0, true);
    }
    return false;
}

bool QstFieldChain::IsLayerIgnored(int, int, QstFieldLayer* layer, EQstCursorType&)
{
    // While active, item layers other than the current target are ignored, and every item layer is
    // ignored once the targets are used up; non-item layers are not.
    if (!active)
        return false;
    std::string item;
    std::string state;
    if (!LayerItem(layer, item, state))
        return false;
    return currentTarget >= targets.size() || item != targets[currentTarget].itemName;
}

bool QstFieldChain::IsClickAllowed(int, int)
{
    // Clicks pass while the chain is inactive or a cursor type is set; otherwise the click drops
    // the chain and is refused.
    if (!active || cursorType != QST_CURSOR_NONE)
        return true;
    DropChain();
    return false;
}

void QstFieldChain::DropChain()
{
    active = false;
    for (size_t i = 0; i < targets.size(); ++i)
        ShowTarget(i, false);
    // The win actions run at once, at every drop; the puzzle stays open to
    // be played again or skipped.
    RunOnWin();
}

void QstFieldChain::ButtonDepress(int id)
{
    // A skip with the chain in hand: the scene sees the drop first, so that
    // its win actions find the chain back on its hook when the skip wins.
    if (id == QstFieldControl::kSkipId && active && !IsFinishing())
        DropChain();
    QstFieldMinigame::ButtonDepress(id);
}

void QstFieldChain::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    // Without a manager, the target stays where the end already is.
    float tx = chainEndX;
    float ty = chainEndY;
    if (manager) {
        const Point screen = GetScreenPosition();
        // The target is the mouse in field coordinates: the manager's mouse, less the field's
        // screen position, plus its own x and y.
        tx = float(manager->mouseX + x - screen.x);
        ty = float(manager->mouseY + y - screen.y);
    }
    if (snapEnd) {
        snapEnd = false;
        chainEndX = tx;
        chainEndY = ty;
    } else {
        // The end moves up to 10000 pixels per second in a straight line, each axis stepped by its
        // share so both arrive together. For example, with dx 30, dy 40 at 1/60 s, the step is
        // about 167, so x moves 100 and y about 133.
        const float step = seconds * 10000.0f;
        const float dx = chainEndX - tx;
        const float dy = chainEndY - ty;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.0f) {
            ApproachFloat(chainEndX, std::fabs(dx) * step / len, tx);
            ApproachFloat(chainEndY, std::fabs(dy) * step / len, ty);
        }
    }
    // Each layer simulates with the end's offset from its own anchor.
    for (ChainTarget& target : targets) {
        if (target.layer && target.layer->chainData)
            target.layer->Simulate(chainEndX - target.layer->chainData->anchorX,
                                   chainEndY - target.layer->chainData->anchorY);
    }
}

bool QstFieldChain::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    // Only an active chain is written; target 0 is left out and reads back as the default 0.
    if (active) {
        element.SetAttr("1", "is_chain_active");
        if (currentTarget != 0)
            element.SetAttrInt("cur_target", int(currentTarget));
    }
    return true;
}

bool QstFieldChain::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    // Without is_chain_active, the chain keeps its current state.
    if (!element.HasAttr("is_chain_active"))
        return true;
    const int index = element.GetAttrInt("cur_target", 0);
    if (index < 0 || size_t(index) >= targets.size()) {
        // A target the field does not have: the chain stays put away.
        element.ReportError("Attribute \"cur_target\" out of range");
        return true;
    }
    currentTarget = uint32_t(index);
    active = true;
    ShowTarget(currentTarget, true);
    // The flag is set so the caller learns that a held chain was restored.
    if (openedFlag)
        *openedFlag = true;
    return true;
}

} // namespace Quib
