/*
 * Draws a dragged inventory item beside the pointer. The picture takes the given state or the
 * item's current one and is scaled to fit the box. It fades in while active and fades out after
 * Drop. Update sets done once a dropped picture has fully faded, and that is when its owner
 * deletes it.
 */
#include "src/game/quest/QstPoolItemDrag.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/game/quest/QstItemPictureDraw.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include <algorithm>
#include <cmath>

namespace Quib {

QstPoolItemDrag::QstPoolItemDrag(QstItem* dragged, const std::string& stateName)
    : picture(std::make_unique<QstItemStateDraw>(dragged)), item(dragged)
{
    std::string name = stateName;
    if (name.empty() && dragged && dragged->GetCurrentState())
        name = dragged->GetCurrentState()->GetName();
    picture->SetState(name, true);
    scale = FitScale(picture->w, picture->h);
}

float QstPoolItemDrag::FitScale(float pictureWidth, float pictureHeight)
{
    if (pictureWidth <= 0.0f || pictureHeight <= 0.0f)
        return 1.0f;
    // This only shrinks and never enlarges: a 120 by 30 picture gives min(1, 2, 0.5) = 0.5, and a
    // 40 by 40 picture gives 1.
    return std::min({1.0f, kBox / pictureHeight, kBox / pictureWidth});
}

QstPoolItemDrag::~QstPoolItemDrag() = default;

QstItem* QstPoolItemDrag::Item() const
{
    return item;
}

void QstPoolItemDrag::Drop()
{
    active = false;
    dropped = true;
}

void QstPoolItemDrag::Update(float seconds)
{
    const float target = active && !dropped ? 1.0f : 0.0f;
    const float step = kFadeRate * seconds;
    // Alpha snaps to the target once it is within one step, so it never overshoots. At kFadeRate
    // 3, a 0.1 s frame moves alpha by 0.3, so a full fade takes about a third of a second.
    if (std::fabs(target - alpha) <= step)
        alpha = target;
    else
        alpha += alpha < target ? step : -step;
    if (dropped && !active && alpha == target)
        done = true;
}

TPoint<int> QstPoolItemDrag::PointerOf(const std::function<TPoint<int>()>& given)
{
    if (given)
        return given();
    if (WidgetApp* app = TheWidgetApp(); app && app->GetWidgetManager())
        return TPoint<int>(app->GetWidgetManager()->mouseX, app->GetWidgetManager()->mouseY);
    return TPoint<int>();
}

void QstPoolItemDrag::Draw(Graphics& g)
{
    if (alpha <= 0.0f)
        return;
    const TPoint<int> mouse = PointerOf(mousePosition);
    g.SaveState();
    g.colorizeImages = true;
    g.color = ColorWithAlpha(alpha, Color::White);
    // Below right of the pointer, which the item cursor marks.
    picture->x = std::floor(float(mouse.x + kMouseOffset) - picture->w / 2.0f);
    picture->y = std::floor(float(mouse.y + kMouseOffset) - picture->h / 2.0f);
    DrawItemPicture(g, *picture, picture->x, picture->y, scale, transform);
    if (IMAGE_CURSOR_ITEM)
        g.DrawImageAt(IMAGE_CURSOR_ITEM, mouse.x - 1, mouse.y - 3);
    g.RestoreState();
}

} // namespace Quib
