/*
 * Wraps one owned QstLayer as a piece of a close-up field: it loads and releases the layer's data,
 * draws it at its place with the graphics' scale and the layer's alpha, hit tests it and reports
 * its rect and depth. The item questions (item and state, using an item, cursor, exit target,
 * click and use targets) get neutral answers here: false, no cursor, null, nothing collected.
 * Subclasses override them. SetField stores the owning field, and SetExtraDraw hands a drawing
 * hook back-pointers to this layer, its QstLayer and that field; SetField keeps the hook's field
 * in step. Most methods do nothing when the layer or its data is null.
 */
#include "src/game/quest/QstFieldLayer.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayerExtraDraw.h"
#include "src/game/quest/QstScene.h"

#include <algorithm>

namespace Quib {

namespace {

// Keeps a color channel in 0..255; a layer alpha of 1.2 gives 306, which is held at 255.
int ClampChannel(int v) { return std::clamp(v, 0, 255); }

} // namespace

QstFieldLayer::QstFieldLayer(std::unique_ptr<QstLayer> drawn) : layer(std::move(drawn)) {}

QstFieldLayer::~QstFieldLayer()
{
    // Releases the layer before the hook; left to the members' own reverse destruction order,
    // extraDraw would be deleted first.
    layer.reset();
    extraDraw.reset();
}

void QstFieldLayer::Load()
{
    if (!layer || !layer->data)
        return;
    QstLayerData* data = layer->data;
    if (layer->IsTargetVisible() || layer->IsShowing() || data->forceLoad)
        data->Load();
    // Set even when nothing was loaded just now, so the data is marked for automatic loading
    // either way.
    data->autoLoad = true;
}

void QstFieldLayer::Unload()
{
    if (layer && layer->data && layer->data->loaded)
        layer->data->Release();
}

bool QstFieldLayer::IsShowing() const { return layer && layer->IsShowing(); }

void QstFieldLayer::Draw(Graphics& g)
{
    if (!layer || !layer->data)
        return;
    const QstLayerData* data = layer->data;
    DrawTransform transform;
    // The transform starts at the layer's centre: a layer at x = 100 with width 40 is placed at
    // 120.
    transform.Translate(layer->x + data->width * 0.5f, layer->y + data->height * 0.5f);
    if (g.scaleX != 1.0f || g.scaleY != 1.0f) {
        // Scales about the graphics' scale origin, taken relative to its translation: it moves to
        // that point, scales, then moves back.
        const float cx = g.scaleOrigX - g.transX;
        const float cy = g.scaleOrigY - g.transY;
        transform.Translate(-cx, -cy);
        transform.Scale(g.scaleX, g.scaleY);
        transform.Translate(cx, cy);
    }
    // The layer's 0..1 alpha becomes a channel and multiplies the current color alpha. Layer alpha
    // 0.5 gives 127, and with a color alpha of 200 the result is 127 * 200 / 255 = 99 in integer
    // arithmetic.
    const int layerAlpha = ClampChannel(int(layer->alpha * 255.0f));
    g.color = Color(ClampChannel(g.color.red), ClampChannel(g.color.green), ClampChannel(g.color.blue),
                    ClampChannel(layerAlpha * g.color.alpha / 255));
    // With no field or no scene the layer is drawn without distortion.
    QstSceneDistortion* distortion = (field && field->GetScene()) ? field->GetScene()->distortion.get() : nullptr;
    layer->Draw(g, transform, distortion);
}

// Only the second, fourth and fifth flags count. A plain layer is active only when that second
// flag is asked for. Its group must also be visible, unless the fourth flag waives that, and it
// must be shown, unless the fifth flag waives that.
bool QstFieldLayer::IsActive(bool, bool flag2, bool, bool flag4, bool flag5) const
{
    const QstLayerData* data = layer ? layer->data : nullptr;
    return data && flag2 && (data->groupVisible || flag4) && (data->shown || flag5);
}

void QstFieldLayer::Update(float seconds)
{
    if (layer)
        layer->Update(seconds);
}

void QstFieldLayer::MouseEnter(int, int) {}
void QstFieldLayer::MouseLeave() {}
void QstFieldLayer::MouseMove(int, int) {}

void QstFieldLayer::OnClick(int x, int y)
{
    // With no field the click is dropped.
    if (field)
        field->OnLayerClick(x, y, nullptr);
}

void QstFieldLayer::MouseUp(int, int) {}

bool QstFieldLayer::GetItemAndState(std::string&, std::string&) const { return false; }

bool QstFieldLayer::UseItemOn(QstItem*) { return false; }

bool QstFieldLayer::IsIgnored(int, int, EQstCursorType&) { return false; }

bool QstFieldLayer::HitTest(int x, int y) const
{
    if (!layer || !layer->data)
        return false;
    const QstLayerData* data = layer->data;
    if (!data->shown || !data->groupVisible || !layer->visible || !data->mouseVisible)
        return false;
    // The point is made local to the layer's top-left, with the position truncated. (150, 80)
    // against a layer at (100.7, 50) is tested as (50, 30).
    return layer->HitTest(x - int(layer->x), y - int(layer->y));
}

FRect QstFieldLayer::GetRect() const
{
    if (!layer || !layer->data)
        return FRect();
    return FRect(layer->x, layer->y, layer->data->width, layer->data->height);
}

// A layer without data sorts as depth 0.
int32_t QstFieldLayer::GetDepth() const { return (layer && layer->data) ? layer->data->z : 0; }

bool QstFieldLayer::IsInVisibleGroup(const std::string& groupName, const std::string& groupMask) const
{
    return layer && layer->data && layer->data->DoIsInVisibleGroup(groupName, groupMask);
}

EQstCursorType QstFieldLayer::GetCursorType(std::string*) { return QST_CURSOR_NONE; }

QstItemState* QstFieldLayer::GetExitTarget(std::string&) { return nullptr; }

bool QstFieldLayer::IsFullyVisible() const
{
    if (!layer || !layer->data)
        return false;
    const QstLayerData* data = layer->data;
    return data->shown && data->groupVisible && layer->visible && data->mouseVisible;
}

void QstFieldLayer::CollectTargets(const std::vector<QstPoolItemInfo>&, std::vector<QstClickTarget>&,
                                   std::vector<QstUseTarget>&)
{
}

bool QstFieldLayer::IsOutsideBounds() const { return false; }

void QstFieldLayer::SetExtraDraw(std::unique_ptr<QstFieldLayerExtraDraw> hook)
{
    extraDraw = std::move(hook);
    // A null hook just clears the old one; no back-pointers are set.
    if (extraDraw) {
        extraDraw->fieldLayer = this;
        extraDraw->layer = layer.get();
        extraDraw->field = field;
    }
}

void QstFieldLayer::SetField(QstField* owner)
{
    field = owner;
    if (extraDraw)
        extraDraw->field = owner;
}

// Strict weak order on z, usable as a sort comparator; equal depths compare as neither less.
bool QstFieldLayer::LessByDepth(const QstFieldLayer* a, const QstFieldLayer* b)
{
    return a->GetDepth() < b->GetDepth();
}

} // namespace Quib
