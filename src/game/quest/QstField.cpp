/*
 * A field is a widget that holds depth-sorted picture layers, a frame taken from a shared layout
 * picture, and two controls: close on the bottom edge and skip on the top. It is set up in order.
 * The constructor reads the frame, DoInitFromXML reads the name, mask and visible groups,
 * BindPsdLayers takes the picture layers whose names start with the mask, and Layout loads them
 * and sizes the widget around them. Each Update fades alpha toward its target. Close only sets the
 * target to 0, and the teardown runs in Update once the fade reaches 0.
 */
#include "src/game/quest/QstField.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/ProcessLog.h"
#include "src/Lang.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/ui/DarkBack.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetApp.h"

#include <algorithm>
#include <cmath>
#include <tinyxml.h>

namespace Quib {

namespace {

int32_t LayerHeight(const PsdPictureLayer* layer)
{
    return (layer && layer->image) ? layer->image->height : 0;
}

PsdPicture* SharedFrameLayout()
{
    GameControllerCommon* controller = GameControllerCommon::Existing();
    return controller ? controller->GetSharedPicture(GameControllerCommon::PICTURE_RAMKA) : nullptr;
}

// A missing part of the frame layout draws as nothing: reported once.
PsdPictureLayer* FindFrameLayer(PsdPicture* layout, const char* name)
{
    // The flag is shared by every layer name and every field, so only the first missing layer of
    // the whole run is logged.
    static bool reported = false;
    PsdPictureLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    if (!layer && layout && !reported) {
        reported = true;
        ProcessLog::GetInstance()->LogInfo("Field frame layout has no layer \"%s\"", std::string(name));
    }
    return layer;
}

} // namespace

QstField::QstField(QstScene* owner) : scene(owner)
{
    PsdPicture* layout = SharedFrameLayout();
    static bool layoutMissingReported = false;
    if (!layout && !layoutMissingReported) {
        layoutMissingReported = true;
        ProcessLog::GetInstance()->LogInfo("Field frame layout is not loaded; fields have no frame");
    }
    PsdPictureLayer* up = FindFrameLayer(layout, "up");
    PsdPictureLayer* bottom = FindFrameLayer(layout, "bottom");
    PsdPictureLayer* frame = FindFrameLayer(layout, "frame");

    Lang& lang = Lang::Instance();
    // The close control must come first and the skip control second, because PlaceControls, Open,
    // RefreshTexts and DisableClose index them as 0 and 1.
    controls.push_back(std::make_unique<QstFieldControl>(this, QstFieldControl::kCloseId, bottom,
                                           FindFrameLayer(layout, "close/close_in"),
                                           FindFrameLayer(layout, "close/close_ac"),
                                           FindFrameLayer(layout, "close/close_dn"), lang("Interface", "FieldClose")));
    controls.push_back(std::make_unique<QstFieldControl>(this, QstFieldControl::kSkipId, up,
                                           FindFrameLayer(layout, "skip/skip_in"),
                                           FindFrameLayer(layout, "skip/skip_ac"),
                                           FindFrameLayer(layout, "skip/skip_dn"), lang("Interface", "FieldSkip")));
    hoveredControl = -1;
    pressedControl = -1;
    // Without a "frame" layer, framePicture stays null and frameTop and frameBottom stay 0.
    if (frame) {
        framePicture = frame->image;
        framePieces.Clear();
        if (up)
            frameTop = frame->y - up->y;
        if (bottom)
            frameBottom = (bottom->y + LayerHeight(bottom)) - (frame->y + LayerHeight(frame));
    }
}

QstField::~QstField()
{
    // Clearing the backdrop's pointer means the backdrop no longer refers to this field once it is
    // destroyed.
    if (darkBack)
        darkBack->coveredArea = nullptr; // the backdrop may outlive the field
    layers.clear();
    controls.clear();
    // The effect widgets are children; the list only names them.
    childWidgets.clear();
    DetachAllChildren(true, true);
    exitLabels.clear();
    visibleGroups.clear();
}

// ---------------------------------------------------------------------------
// Reading and binding

bool QstField::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    // Name and mask are required; a missing one, a failed item load or a failed visible group ends
    // the read with false.
    if (!element.GetAttr("name", name))
        return false;
    if (!element.GetAttr("mask", mask))
        return false;
    if (scene && !scene->LoadItems(element, context, mask))
        return false;
    TiXmlElement* xml = element.GetElement();
    // VisibleGroup children are read in document order, and the first one that fails aborts the
    // read.
    for (TiXmlElement* child = xml ? xml->FirstChildElement("VisibleGroup") : nullptr; child;
         child = child->NextSiblingElement("VisibleGroup")) {
        QstXmlElement cursor(child, element);
        if (!ReadVisibleGroup(cursor))
            return false;
    }
    return true;
}

void QstField::BindPsdLayers(SLoadLayerDataCont& context)
{
    for (PsdLayerInfo& info : context.layers) {
        // A layer that is already used and has no item layers waiting is skipped; such a layer
        // belongs to another binding.
        if (info.users.empty() && info.used)
            continue;
        // The mask is a name prefix, so an empty mask matches every picture layer.
        if (info.name.compare(0, mask.size(), mask) != 0)
            continue;
        // A matching layer that no item uses is wrapped in a plain image layer at its picture
        // position.
        if (!info.used) {
            auto data = std::make_unique<QstImageLayerData>(info.baseZ);
            data->SetResource(context.directory, info.name);
            auto image = std::make_unique<QstImageLayer>(std::move(data));
            image->x = info.x;
            image->y = info.y;
            auto plain = std::make_unique<QstFieldLayer>(std::move(image));
            plain->SetField(this);
            layers.push_back(std::move(plain));
        }
        for (QstFieldLayer* user : info.users) {
            user->SetField(this);
            // Emplacing the raw pointer into the vector of unique_ptr makes the field the owner of
            // each item layer.
            layers.emplace_back(user);
        }
        // Clearing the users means a second matching field cannot bind or own the same item layers
        // again.
        info.users.clear();
    }
    // Equal depths keep the picture's order, so the drawing order is the
    // same on every run.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const auto& a, const auto& b) { return QstFieldLayer::LessByDepth(a.get(), b.get()); });
}

// ---------------------------------------------------------------------------
// Layout

void QstField::Layout()
{
    // A field with no layers is neither loaded nor sized.
    if (layers.empty())
        return;
    for (const auto& layer : layers)
        layer->Load();
    // Loading repeats on every call, but sizing runs only once, because it shifts the layers into
    // field coordinates and a second pass would shift them again.
    if (laidOut)
        return;
    laidOut = true;

    bool any = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (const auto& layer : layers) {
        // Layers outside the bounds do not count toward the union. If none count, the union is the
        // zero rectangle at the origin.
        if (layer->IsOutsideBounds())
            continue;
        const FRect r = layer->GetRect();
        if (!any) {
            left = r.x;
            top = r.y;
            right = r.x + r.width;
            bottom = r.y + r.height;
            any = true;
            continue;
        }
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    // For example, a union of (100,50)-(300,200) with frameTop 30 and frameBottom 40 gives gx=80,
    // gy=50-25-30=-5, gw=240 and gh=150+50+70=270, so the bounds are (80,-5,241,271); the +1
    // covers the truncation of fractional sizes.
    float gx = left - float(kMarginX);
    float gw = (right - left) + float(2 * kMarginX);
    float gy = top - float(kMarginY) - float(frameTop);
    float gh = (bottom - top) + float(2 * kMarginY) + float(frameTop) + float(frameBottom);
    SetBounds(int(gx), int(gy), int(gw) + 1, int(gh) + 1);
    for (const auto& layer : layers) {
        if (QstLayer* drawn = layer->GetLayer()) {
            // Layers are moved by the field's origin so they draw relative to the widget.
            drawn->x -= gx;
            drawn->y -= gy;
        }
        layer->SetField(this);
    }
}

void QstField::UnloadLayers()
{
    for (const auto& layer : layers)
        layer->Unload();
}

void QstField::SetBounds(int newX, int newY, int newWidth, int newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    // Every size change re-centres the controls.
    PlaceControls();
}

void QstField::PlaceControls()
{
    QstFieldControl* closeControl = controls[0].get();
    // Each control is centred horizontally; for example, width 241 and a control width of 60 give
    // x = int(120.5 - 30) = 90.
    closeControl->x = int(float(width) * 0.5f - float(closeControl->width) * 0.5f);
    closeControl->y = height - closeControl->height;
    QstFieldControl* skipControl = controls[1].get();
    skipControl->x = int(float(width) * 0.5f - float(skipControl->width) * 0.5f);
    skipControl->y = 0;
}

Rect QstField::GetInnerArea() const
{
    // With the bounds from Layout (241x271, frameTop 30, frameBottom 40), this gives Rect(20, 55,
    // 201, 151), which is the layers' union plus the one-pixel round-up.
    return Rect(kMarginX, frameTop + kMarginY, width - 2 * kMarginX, height - frameBottom - frameTop - 2 * kMarginY);
}

bool QstField::IsInInnerArea(int px, int py) const { return GetInnerArea().Contains(px, py); }

// ---------------------------------------------------------------------------
// Keys and the close control

void QstField::OnKeyDown(int key)
{
    // Escape (key 27) closes the field unless closing is disabled.
    if (key == 27 && closable)
        Close(false);
}

void QstField::ButtonDepressByMouse(int id, int)
{
    // Only the close id acts here; a skip depress is ignored.
    if (id == QstFieldControl::kCloseId)
        Close(false);
}

// ---------------------------------------------------------------------------
// Update, opening and closing

void QstField::Update(float seconds)
{
    constexpr float kAlphaStep = 0.03f;
    // Alpha moves a fixed 0.03 per call whatever the seconds, and snaps once within a step; for
    // example, 0.98 jumps to 1.0, so a full fade-in takes 34 calls.
    if (alpha != targetAlpha) {
        if (std::fabs(targetAlpha - alpha) < kAlphaStep)
            alpha = targetAlpha;
        else
            alpha += alpha < targetAlpha ? kAlphaStep : -kAlphaStep;
    }
    // The closed flag makes this teardown run once per close; Open resets it.
    if (alpha == targetAlpha && targetAlpha == 0.0f && !closed) {
        closed = true;
        if (scene)
            scene->RemoveField(this);
        for (Widget* child : childWidgets) {
            // An effect that removed itself already is no longer a child.
            if (!ContainsChild(child))
                continue;
            DetachChild(child);
            // A remembered effect goes to the app's deferred delete queue when an app exists, and
            // is deleted at once otherwise.
            if (WidgetApp* app = TheWidgetApp())
                app->QueueDeferredDelete(child);
            else
                delete child;
        }
        childWidgets.clear();
    }
    for (const auto& layer : layers)
        layer->Update(seconds);
    for (const auto& control : controls)
        UpdateControl(*control, seconds);
    UpdateExitLabels(seconds);
    // Exit targets are collected again on every update, and the labels are brought in line with
    // them.
    ExitTargets exits = CollectExitTargets();
    SyncExitLabels(exits);
}

void QstField::UpdateControl(QstFieldControl& control, float seconds)
{
    // Alpha heads for 1 while the control is visible and for 0 while hidden.
    ApproachFloat(control.alpha, seconds, control.visible ? 1.0f : 0.0f);
    if (control.visible) {
        ApproachFloat(control.chargeElapsed, seconds, control.chargeTime);
        // A zero charge time leaves the ratio unchanged and avoids a division by zero.
        if (control.chargeTime != 0.0f)
            control.chargeRatio = control.chargeElapsed / control.chargeTime;
    }
    // Ready needs the ratio to be exactly 1.0; the three visual levels below move at three times
    // the seconds.
    const bool ready = control.chargeRatio == 1.0f;
    ApproachFloat(control.readyLevel, 3.0f * seconds, ready ? 1.0f : 0.0f);
    ApproachFloat(control.hoverLevel, 3.0f * seconds, (control.hovered && ready) ? 1.0f : 0.0f);
    // The press level rises only while the control is pressed, hovered and ready together.
    ApproachFloat(control.pressLevel, 3.0f * seconds, (control.pressed && control.hovered && ready) ? 1.0f : 0.0f);
}

void QstField::Open()
{
    // Opening shows each control at once according to closable and skipShown. A backdrop click
    // closes the field only if it is closable.
    targetAlpha = 1.0f;
    closed = false;
    controls[0]->SetVisible(closable, true);
    controls[1]->SetVisible(skipShown, true);
    if (darkBack)
        darkBack->closeDelegate = closable ? Delegate(this, &QstField::CloseCallback) : Delegate();
}

void QstField::Close(bool forced)
{
    // The tutor can veto a non-forced close; a forced close passes the veto but still notifies the
    // tutor.
    if (QstTutor* tutor = scene ? scene->GetTutor() : nullptr) {
        if (!forced && tutor->IsCloseDisabled())
            return;
        tutor->OnCloseClick();
    }
    targetAlpha = 0.0f;
    if (darkBack) {
        // The backdrop fades out and removes itself, and the field drops its pointer, so a later
        // Open no longer sets a close delegate on it.
        darkBack->fadeTarget = 0.0f;
        darkBack->removeWhenFaded = true;
        // The fading backdrop no longer speaks for this field.
        darkBack->closeDelegate = Delegate();
        darkBack->coveredArea = nullptr;
        darkBack = nullptr;
    }
}

void QstField::CloseCallback() { Close(false); }

void QstField::RefreshTexts()
{
    Lang& lang = Lang::Instance();
    controls[0]->text = lang("Interface", "FieldClose");
    controls[1]->text = lang("Interface", "FieldSkip");
    for (QstFieldExitLabel& label : exitLabels)
        label.text = lang("Scenes", label.destination);
    for (const auto& fieldLayer : layers) {
        QstLayer* layer = fieldLayer->GetLayer();
        if (layer && layer->data)
            layer->data->RefreshTexts();
    }
}

void QstField::DisableClose(bool immediately)
{
    // After this, neither Escape nor a backdrop click closes the field, and the close control
    // fades out unless immediately is set.
    closeHidden = true;
    closable = false;
    if (darkBack)
        darkBack->closeDelegate = Delegate();
    controls[0]->SetVisible(false, immediately);
}

void QstField::AddEffect(Widget* widget)
{
    if (!widget)
        return;
    // The field remembers the effect so that Update can delete it after the close; the destructor
    // only forgets the list.
    childWidgets.push_back(widget);
    AttachChild(widget);
}

void QstField::OnClosed() {}

// ---------------------------------------------------------------------------
// Hooks of the plain field

bool QstField::IsLayerIgnored(int, int, QstFieldLayer*, EQstCursorType&) { return false; }
// The plain field's hooks ignore no layer, handle no click, accept every pool item, take no item
// use and allow every click.
bool QstField::OnLayerClick(int, int, QstFieldLayer*) { return false; }
bool QstField::CanTakePoolItem(QstItem*, QstItemState*) { return true; }

bool QstField::GetUseTarget(int, int, const std::string&, const std::string&, std::string& itemName,
                            std::string& stateName)
{
    // The use target is the hovered layer's item and state; with no hovered layer the result is
    // false.
    return hoveredLayer && hoveredLayer->GetItemAndState(itemName, stateName);
}

bool QstField::UseItem(int, int, const std::string&, const std::string&) { return false; }
bool QstField::IsClickAllowed(int, int) { return true; }
bool QstField::IsHintStop() { return false; }
void QstField::OnInnerMouseMove(int, int) {}
void QstField::OnInnerMouseDown(int, int, int, int) {}
void QstField::OnMouseLeft() {}

} // namespace Quib
