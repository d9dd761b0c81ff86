/*
 * A layer instance over layer data. It is visible only when the data is shown and group visible
 * and its own flag is set, and its alpha moves toward 0 or 1 on each Update at the data's fade
 * speed. The owning constructor keeps the data alive, while a copy only points at it, so the owner
 * must outlive its clones.
 */
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstPropertySink.h"

#include "src/game/quest/Layer/QstLayerData.h"

#include <cmath>

namespace Quib {

QstLayer::QstLayer(std::unique_ptr<QstLayerData> layerData) : data(layerData.get()), ownedData(std::move(layerData))
{
    QstLayer::SyncAlpha();
}

QstLayer::QstLayer(const QstLayer& other) : data(other.data)
{
    QstLayer::SyncAlpha();
}

QstLayer::~QstLayer() = default;

std::unique_ptr<QstLayer> QstLayer::Clone() const
{
    return std::make_unique<QstLayer>(*this);
}

void QstLayer::Update(float seconds)
{
    UpdateFade(seconds);
}

void QstLayer::DoAddProperties(QstPropertySink* page, std::string& title)
{
    if (!page)
        return;
    page->AddNumber(u"X", &x);
    page->AddNumber(u"Y", &y);
    page->AddHeading(u"Layer data");
    if (data)
        data->DoAddProperties(page, title);
    title = "Layer data";
}

void QstLayer::Start() {}

void QstLayer::Draw(Graphics&, DrawTransform&, QstSceneDistortion*) {}

void QstLayer::SyncAlpha()
{
    immediateSeen = data && data->immediate;
    alpha = TargetAlpha();
}

bool QstLayer::IsInRect(int px, int py) const
{
    if (!data)
        return false;
    // Both edges are inclusive, so on a 100 by 50 layer the point (100, 50) is inside; without
    // data no point is.
    return px >= 0 && py >= 0 && float(px) <= data->width && float(py) <= data->height;
}

bool QstLayer::HitTest(int px, int py) const
{
    return IsInRect(px, py);
}

bool QstLayer::IsTargetVisible() const
{
    return data && data->shown && data->groupVisible && visible;
}

void QstLayer::SetVisible(bool value, bool immediately)
{
    visible = value;
    if (IsTargetVisible() && data->autoLoad)
        data->Load();
    if (immediately)
        alpha = TargetAlpha();
}

void QstLayer::UpdateFade(float seconds)
{
    const float target = TargetAlpha();
    // When the data's immediate flag has changed since the last update and is now on, alpha snaps
    // to the target once.
    if (data && data->immediate != immediateSeen) {
        immediateSeen = data->immediate;
        if (immediateSeen)
            alpha = target;
    }
    if (alpha == target)
        return;
    // A fade speed of 0 (fade time 0) shows the change at once.
    const float speed = data ? data->fadeSpeed : 0.0f;
    const float step = speed * seconds;
    // The step never overshoots: at speed 2 and 0.1 s the step is 0.2, so alpha 0.9 heading for 1
    // lands on 1, not 1.1. A speed of 0 or less snaps.
    if (!(speed > 0.0f) || step > std::fabs(alpha - target))
        alpha = target;
    else if (alpha < target)
        alpha += step;
    else
        alpha -= step;
}

} // namespace Quib
