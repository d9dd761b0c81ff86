/*
 * Reads one State element into the layers that show an item in that state, then answers clicks,
 * uses, cursors and hints for it. DoInitFromXML must run first. It builds the image, exit and
 * child-element layers, hands the OnClick and OnUse action groups to the scene through the item,
 * and keeps their names. The other methods only look those names up and run them through the item.
 * Item layers are raw pointers that are also listed as users in the load context's layer infos.
 * The hint id is worked out on the first click and then cached.
 */
#include "src/game/quest/QstItemState.h"

#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "src/Lang.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemListener.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Quib {

namespace {

// Hands every description of a tree to the item's scene.
void RegisterWithItem(QstItem* item, std::unique_ptr<QstActionData> tree)
{
    // Every description the tree hands over goes to the item; the bool DoAddActionData returns is
    // dropped here.
    HandOverActionTree(std::move(tree),
                       [item](std::unique_ptr<QstActionData> data) { item->DoAddActionData(std::move(data)); });
}

// Takes an item layer that is being deleted out of every user list.
void ForgetLayerUser(SLoadLayerDataCont& context, QstFieldItemLayer* itemLayer)
{
    for (PsdLayerInfo& info : context.layers) {
        auto& users = info.users;
        // The user lists hold the QstFieldLayer base, so the pointer is converted before comparing
        // addresses. The erase-remove drops every occurrence in every info, not just the first.
        users.erase(std::remove(users.begin(), users.end(), static_cast<QstFieldLayer*>(itemLayer)), users.end());
    }
}

// The layer and data of a layer element; null for other element names.
std::unique_ptr<QstLayer> MakeLayerOfElement(const char* tag)
{
    // Every layer starts with z 0 data. A child whose tag is none of these five gives null and is
    // skipped by the caller. SeaBack pairs a sea layer with image-layer data.
    if (std::strcmp(tag, "Image") == 0)
        return std::make_unique<QstImageLayer>(std::make_unique<QstImageLayerData>(0));
    if (std::strcmp(tag, "Anim") == 0)
        return std::make_unique<QstAnimLayer>(std::make_unique<QstAnimLayerData>(0));
    if (std::strcmp(tag, "Particles") == 0)
        return std::make_unique<QstParticlesLayer>(std::make_unique<QstParticlesLayerData>(0));
    if (std::strcmp(tag, "Text") == 0)
        return std::make_unique<QstTextLayer>(std::make_unique<QstTextLayerData>(0));
    if (std::strcmp(tag, "SeaBack") == 0)
        return std::make_unique<QstSeaLayer>(std::make_unique<QstImageLayerData>(0));
    return nullptr;
}

} // namespace

QstItemState::QstItemState(QstItem* itemIn, std::string nameIn) : item(itemIn), name(std::move(nameIn)) {}

QstItemState::~QstItemState() = default;

bool QstItemState::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context, const std::string& mask)
{
    // A missing name attribute fails here, and the name passed to the constructor is replaced by
    // the element's.
    if (!element.GetAttr("name", name))
        return false;
    // The return value of ReportError is used as this method's result.
    if (name.empty())
        return element.ReportError("Empty state name not allowed");

    // no_hint counts by its presence alone, whatever its value.
    noHint = element.HasAttr("no_hint");
    ignoreBoundingRect = element.GetAttrBool("is_ignore_brect", false);
    if (const char* pos = element.GetAttrText("hint_pos", false)) {
        std::vector<int> numbers;
        // Numbers past the second are ignored. With a single number, hasHintPos stays false and
        // hintPos keeps {0,0}.
        StringToIntVector(pos, numbers);
        // Fewer than two numbers is no position at all.
        if (numbers.size() >= 2) {
            hasHintPos = true;
            hintPos[0] = numbers[0];
            hintPos[1] = numbers[1];
        }
    }

    const std::string image = element.GetAttrDefault("image", "");
    if (!image.empty()) {
        bool made = false;
        // Every info with a matching name gets its own item layer, so a name that appears twice
        // gives two layers. The z is the info's base plus its current user count: baseZ 100 with
        // two earlier users gives 102.
        for (PsdLayerInfo& info : context.layers) {
            if (info.name != image)
                continue;
            info.used = true;
            auto data = std::make_unique<QstImageLayerData>(info.baseZ + static_cast<int32_t>(info.users.size()));
            data->SetResource(context.directory, info.name);
            auto layer = std::make_unique<QstImageLayer>(std::move(data));
            layer->x = info.x;
            layer->y = info.y;
            // The state owns the item layer through the raw pointer in layers, and the info also
            // lists it as a user. DiscardLayers undoes both.
            auto* itemLayer = new QstFieldItemLayer(std::move(layer), this);
            layers.push_back(itemLayer);
            info.users.push_back(itemLayer);
            made = true;
        }
        // A missing image is reported but does not fail the load.
        if (!made) {
            context.LogMissingLayer(image);
            element.ReportError("Image \"" + image + "\" not found");
        }
    }

    const std::string exitName = element.GetAttrDefault("exit", "");
    if (!exitName.empty()) {
        // Unlike image, exit uses only the info that Find returns.
        if (PsdLayerInfo* info = context.Find(exitName)) {
            info->used = true;
            auto data = std::make_unique<QstImageLayerData>(info->baseZ + static_cast<int32_t>(info->users.size()));
            // The exit layer is forced to load but starts hidden. exitLayer is a non-owning
            // pointer to it, and DiscardLayers clears it.
            data->forceLoad = true;
            data->SetResource(context.directory, info->name);
            auto layer = std::make_unique<QstImageLayer>(std::move(data));
            layer->x = info->x;
            layer->y = info->y;
            QstImageLayer::SetDataVisible(layer.get(), false, true);
            auto* itemLayer = new QstFieldItemLayer(std::move(layer), this);
            exitLayer = itemLayer;
            layers.push_back(itemLayer);
            info->users.push_back(itemLayer);
        } else {
            context.LogMissingLayer(exitName);
            element.ReportError("Image for \"exit\" not found: \"" + exitName + "\"");
        }
    }

    TiXmlElement* xml = element.GetElement();
    // Without an underlying element there are no children, so the state keeps only its attribute
    // layers.
    for (TiXmlElement* child = xml ? xml->FirstChildElement() : nullptr; child; child = child->NextSiblingElement()) {
        // OnClick, OnUse and other tags give null here; the first two are read further down.
        std::unique_ptr<QstLayer> made = MakeLayerOfElement(child->Value());
        QstLayer* layer = made.get();
        if (!layer)
            continue;
        auto* itemLayer = new QstFieldItemLayer(std::move(made), this);
        QstXmlElement cursor(child, element);
        TPoint<float> position{0.0f, 0.0f};
        // The data reads its own attributes and fills position, and it may list the item layer as
        // a user. On failure the layer is therefore taken out of the context before it is deleted.
        // Layers built earlier stay in layers, and the whole state fails.
        if (!layer->data->DoInitFromXML(cursor, context, mask, position, itemLayer)) {
            ForgetLayerUser(context, itemLayer);
            delete itemLayer;
            return false;
        }
        layer->x = position.x;
        layer->y = position.y;
        // The layer is started only after its position is set.
        layer->Start();
        layers.push_back(itemLayer);
    }

    // For item "chest" in state "open" the prefix is "chest.open", so the click group is named
    // "chest.open_OnClick".
    const std::string prefix = item->GetName() + "." + name;
    if (TiXmlElement* click = xml ? xml->FirstChildElement("OnClick") : nullptr) {
        QstXmlElement cursor(click, element);
        // Only the first OnClick child is read. Its name is taken before ownership moves on to the
        // scene.
        std::unique_ptr<QstActionsGroupData> group = QstActionsGroupData::Create(&cursor, prefix + "_OnClick");
        clickGroup = group->GetName();
        RegisterWithItem(item, std::move(group));
    }

    // index counts every OnUse element and is printed with two digits, so the third one becomes
    // "chest.open_OnUse02".
    int index = 0;
    for (TiXmlElement* use = xml ? xml->FirstChildElement("OnUse") : nullptr; use;
         use = use->NextSiblingElement("OnUse"), ++index) {
        QstXmlElement cursor(use, element);
        QstUseEntry entry;
        entry.groupName = prefix + "_OnUse" + StrFormat("%02d", index);
        // target_item is required; without it the whole state fails.
        if (!cursor.GetAttr("target_item", entry.targetItem))
            return false;
        // A name without a colon is taken as an item of this scene, so "key" in scene "hall"
        // becomes "hall:key".
        if (entry.targetItem.find(':') == std::string::npos)
            entry.targetItem = item->GetListener()->GetSceneName() + ":" + entry.targetItem;
        entry.noHint = cursor.HasAttr("no_hint");
        // target_item_state is also required. An empty value matches any state in OnUse.
        if (!cursor.GetAttr("target_item_state", entry.targetState))
            return false;
        // The check runs after the names are qualified, so "key" and "hall:key" with the same
        // state count as equal.
        for (const QstUseEntry& earlier : useEntries) {
            if (earlier.targetItem == entry.targetItem && earlier.targetState == entry.targetState)
                return cursor.ReportError("Found 2 equal OnUse actions\n(target_item=\"" + entry.targetItem +
                                          "\", target_item_state=\"" + entry.targetState + "\"");
        }
        // The group is registered before the entry is stored. A later failure leaves the earlier
        // groups registered.
        RegisterWithItem(item, QstActionsGroupData::Create(&cursor, entry.groupName));
        useEntries.push_back(std::move(entry));
    }
    return true;
}

void QstItemState::Show(bool immediately)
{
    // Item layers that hold no layer are skipped, here and in Hide.
    for (QstFieldItemLayer* itemLayer : layers)
        if (QstLayer* layer = itemLayer->GetLayer())
            layer->SetVisible(true, immediately);
}

void QstItemState::Hide(bool immediately)
{
    for (QstFieldItemLayer* itemLayer : layers)
        if (QstLayer* layer = itemLayer->GetLayer())
            layer->SetVisible(false, immediately);
}

// A click group whose hit test gives none falls through to the hint. hintId is filled only by
// ComputeHintId, which OnClick runs, so before the first click this gives none unless the click
// group answers.
EQstCursorType QstItemState::GetCursorType(std::string& popupField, std::string* target)
{
    if (!clickGroup.empty()) {
        EQstCursorType kind = item->DoItemActionHitTest(clickGroup, popupField, target);
        if (kind != QST_CURSOR_NONE)
            return kind;
    }
    if (noHint || hintId.empty())
        return QST_CURSOR_NONE;
    return QST_CURSOR_HINT;
}

void QstItemState::OnClick()
{
    QstScene* scene = item->GetListener() ? item->GetListener()->GetScene() : nullptr;
    // With no click group the hint is shown. Otherwise it is shown when the group's cursor is none
    // or the group has a message for the actor. When the scene or the group's data is missing,
    // showHint stays false.
    bool showHint = clickGroup.empty();
    if (!clickGroup.empty() && scene) {
        if (QstActionData* data = scene->FindActionData(clickGroup)) {
            std::string popup;
            showHint = data->GetCursorType(scene->GetActor(), popup, nullptr, nullptr) == QST_CURSOR_NONE ||
                       data->HasMessage(scene->GetActor(), item, this);
        } else {
            QUIB_LOG_ERROR("Action data not found: \"%s\"", clickGroup);
        }
    }
    // The group runs even when its data was not found. showHint is decided before it runs, so the
    // action cannot change that choice.
    if (!clickGroup.empty())
        item->RunAction(clickGroup);
    if (!showHint || !scene)
        return;
    // The hint id is computed once and cached, even when it comes out empty.
    if (!hintIdComputed)
        ComputeHintId();
    if (hintId.empty())
        return;
    // When the language has no text for the id, the id itself is shown, each char widened to a
    // UTF-16 unit.
    std::u16string text = Lang::Instance()("Hint", hintId);
    if (text == Lang::kMissingText)
        text = std::u16string(hintId.begin(), hintId.end());
    scene->ShowMessage(text, -1.0f);
}

// Entries are tried in XML order, and empty target fields match anything. The first entry whose
// group's hit test is not none runs, and the entries after it are not tried.
bool QstItemState::OnUse(const std::string& targetItemFullName, const std::string& targetStateName)
{
    for (const QstUseEntry& entry : useEntries) {
        if (entry.groupName.empty())
            continue;
        if (!entry.targetItem.empty() && entry.targetItem != targetItemFullName)
            continue;
        if (!entry.targetState.empty() && entry.targetState != targetStateName)
            continue;
        std::string popup;
        if (item->DoItemActionHitTest(entry.groupName, popup, nullptr) != QST_CURSOR_NONE) {
            item->RunAction(entry.groupName);
            return true;
        }
    }
    return false;
}

FRect QstItemState::GetBoundingRect() const
{
    // An ignored rectangle and a state with no usable layers both give an all-zero rectangle.
    if (ignoreBoundingRect)
        return {};
    bool any = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (QstFieldItemLayer* itemLayer : layers) {
        QstLayer* layer = itemLayer->GetLayer();
        if (!layer || !layer->data)
            continue;
        float lx = layer->x;
        float ly = layer->y;
        if (QstField* field = itemLayer->GetField()) {
            lx += static_cast<float>(field->x);
            ly += static_cast<float>(field->y);
        }
        const float lr = lx + layer->data->width;
        const float lb = ly + layer->data->height;
        // The first layer seeds the extremes, so a state that lies away from the origin is not
        // stretched to include (0,0). Two 10x10 layers at (0,0) and (20,5) give {0,0,30,15}.
        if (!any) {
            left = lx, top = ly, right = lr, bottom = lb;
            any = true;
        } else {
            left = std::min(left, lx);
            top = std::min(top, ly);
            right = std::max(right, lr);
            bottom = std::max(bottom, lb);
        }
    }
    if (!any)
        return {};
    return {left, top, right - left, bottom - top};
}

void QstItemState::ComputeHintId()
{
    // The flag is set first, so a noHint or non-qualifying state is never checked again.
    hintIdComputed = true;
    if (noHint)
        return;
    QstScene* scene = item->GetListener() ? item->GetListener()->GetScene() : nullptr;
    // A state qualifies when it has no click group or has use entries. Otherwise its click group
    // must be conditional or carry a message for the actor.
    bool qualifies = clickGroup.empty() || !useEntries.empty();
    if (!qualifies && scene) {
        if (QstActionData* data = scene->FindActionData(clickGroup)) {
            std::string popup;
            bool conditional = false;
            data->GetCursorType(scene->GetActor(), popup, &conditional, nullptr);
            qualifies = conditional || data->HasMessage(scene->GetActor(), item, this);
        }
    }
    if (!qualifies)
        return;
    // The first enabled, mouse-visible layer names the hint, for example "hall" plus "chest_open"
    // gives "hall.chest_open". When the language has no text for it the id is cleared, and no
    // further layer is tried.
    for (QstFieldItemLayer* itemLayer : layers) {
        QstLayer* layer = itemLayer->GetLayer();
        if (!layer || !layer->data || layer->data->disabled || !layer->data->mouseVisible)
            continue;
        hintId = item->GetListener()->GetSceneName() + "." + layer->data->GetResName();
        if (Lang::Instance()("Hint", hintId).empty())
            hintId.clear();
        return;
    }
}

void QstItemState::DiscardLayers(SLoadLayerDataCont& context)
{
    // Each item layer leaves the context's user lists before it is deleted, so no info keeps a
    // dangling user.
    for (QstFieldItemLayer* itemLayer : layers) {
        ForgetLayerUser(context, itemLayer);
        delete itemLayer;
    }
    layers.clear();
    exitLayer = nullptr;
}

void QstItemState::AddUsedOn(const std::string& itemFullName, const std::string& stateName)
{
    // Preparing the hints again (another profile's progress) adds nothing twice.
    const std::pair<std::string, std::string> entry(itemFullName, stateName);
    // A linear search; both names must match for a pair to count as already present.
    if (std::find(usableHere.begin(), usableHere.end(), entry) == usableHere.end())
        usableHere.push_back(entry);
}

} // namespace Quib
