/*
 * Draws a picture cursor at the mouse each frame, scaled smoothly. While pulse is set and the
 * first picture is in use, Update advances the phase by kPhaseStep and eases the scale between 1
 * and largestScale.
 */
#include "src/screens/CursorWidget.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "src/screens/GameApp.h"

#include <cmath>
#include <numbers>

namespace Quib {

CursorWidget::CursorWidget()
{
    // The bounds are only 1x1; Draw widens the clip to the whole destination instead.
    SetBounds(0, 0, 1, 1);
}

void CursorWidget::Update()
{
    Widget::Update();
    if (pulse && PictureInUse() && !useSecond) {
        phase += kPhaseStep;
        // e.g. largestScale 1.5 gives scale 1.5 at phase 0.5 and 1.0 at phase 1.5; one cycle is 2
        // in phase, which is 100 updates.
        scale = (largestScale - 1.0f) * (0.5f + 0.5f * std::sin(phase * std::numbers::pi_v<float>)) + 1.0f;
    }
    Invalidate();
}

void CursorWidget::Draw(Graphics& g)
{
    Image* picture = PictureInUse();
    if (!picture || !g.destImage)
        return;
    WidgetManager* widgetManager = manager;
    if (!widgetManager && TheWidgetApp())
        widgetManager = TheWidgetApp()->GetWidgetManager();
    g.clipRect = Rect(0, 0, g.destImage->width, g.destImage->height);
    DrawTransform transform;
    transform.Scale(scale, scale);
    GameApp* app = GetGameApp();
    // The offset applies only while the system arrow shows, that is when custom cursors are off.
    if (app && !app->Cursors().CustomCursors())
        transform.Translate(kSystemArrowOffset, 0.0f);
    if (widgetManager)
        transform.Translate(float(widgetManager->mouseX), float(widgetManager->mouseY));
    g.DrawImageWithTransformSmooth(picture, transform, 0.0f, 0.0f);
}

} // namespace Quib
