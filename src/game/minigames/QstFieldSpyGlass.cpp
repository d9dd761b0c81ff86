/*
 * Draws a spy glass that follows the mouse. A disc of the back picture is drawn as a fan of
 * textured triangles around the cursor, and the scale, glare and frame pictures are laid over it.
 * Here the field only counts down its time_out and wins when the count reaches zero.
 */
#include "src/game/minigames/QstFieldSpyGlass.h"

#include "framework/core/TriangleVertex.h"
#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>
#include <numbers>

namespace Quib {

QstFieldSpyGlass::QstFieldSpyGlass(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
    skipShown = false;
    showTutorial = false;
}

bool QstFieldSpyGlass::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    // The base init result is kept, but the rest is still read, and the result is returned at the
    // end.
    const bool loaded = QstFieldMinigame::DoInitFromXML(element, context);
    if (!element.GetAttrFloatOpt("time_out", timeLeft))
        return false;
    // A NaN, infinite or negative time_out becomes 0.
    if (!std::isfinite(timeLeft) || timeLeft < 0.0f)
        timeLeft = 0.0f;
    // Both attributes are optional; when they are missing, the current values stay.
    segments = element.GetAttrInt("num_parts", segments);
    radius = element.GetAttrInt("radius", radius);
    backPicture = LoadFieldPicture(context, "_back_01", this, true);
    framePictureOfLens = LoadFieldPicture(context, "_ramka", this, true);
    glarePicture = LoadFieldPicture(context, "_blik", this, true);
    scalePicture = LoadFieldPicture(context, "_riski", this, true);
    return loaded;
}

bool QstFieldSpyGlass::IsHintStop() { return false; }

void QstFieldSpyGlass::Update(float seconds)
{
    // The close-up's own update too: its fades, layers and controls.
    QstFieldMinigame::Update(seconds);
    if (ApproachFloat(timeLeft, seconds, 0.0f)) {
        // The count is pushed far out again so Win is not called again on the following frames.
        timeLeft = 1000.0f;
        Win();
    }
}

void QstFieldSpyGlass::DrawLens(Graphics& g, float cx, float cy)
{
    // With no segments or no back image there is nothing to draw, and the segment count is never
    // zero in the division below.
    if (segments <= 0 || !backPicture || !backPicture->image)
        return;
    Image* back = backPicture->image.get();
    if (back->width <= 0 || back->height <= 0)
        return;
    // The picture's place in field coordinates.
    const float bx = backPicture->x - float(x);
    const float by = backPicture->y - float(y);
    const float r = float(radius);
    // With 36 segments, each triangle spans 10 degrees.
    const float step = (2 * std::numbers::pi_v<float>) / float(segments);
    auto corner = [&](float px, float py) {
        TriangleVertex v;
        v.x = px;
        v.y = py;
        // Texture coordinates are the point's fraction across the back picture, so the disc shows
        // the back picture unscaled, in its own place. A back 800 wide at bx 0 gives u 0.25 for a
        // point at x 200; points outside the picture fall outside 0..1.
        v.u = (px - bx) / float(back->width);
        v.v = (py - by) / float(back->height);
        v.color = 0;
        return v;
    };
    float a0 = 0.0f;
    // sin and cos are swapped, so angles start on the +y axis; after segments steps a0 has gone a
    // full turn.
    for (int32_t i = 0; i < segments; ++i) {
        const float a1 = a0 + step;
        g.DrawTexturedTriangle(back, corner(cx, cy), corner(cx + r * std::sin(a0), cy + r * std::cos(a0)),
                               corner(cx + r * std::sin(a1), cy + r * std::cos(a1)));
        a0 = a1;
    }
}

void QstFieldSpyGlass::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    if (!manager)
        return;
    const Point screen = GetScreenPosition();
    // The cursor in field coordinates.
    const float cx = float(manager->mouseX - screen.x);
    const float cy = float(manager->mouseY - screen.y);
    g.SaveState();
    BeginPuzzlePass(g);
    g.colorizeImages = true;
    DrawLens(g, cx, cy);
    Image* frame = framePictureOfLens ? framePictureOfLens->image.get() : nullptr;
    // The frame is centred on the cursor; without a frame image, fx and fy are the cursor itself.
    const float fx = cx - (frame ? float(frame->width) * 0.5f : 0.0f);
    const float fy = cy - (frame ? float(frame->height) * 0.5f : 0.0f);
    // The scale keeps its loaded offset from the frame, so it moves along with the frame.
    if (scalePicture && scalePicture->image && framePictureOfLens)
        g.DrawImageSubpixel(scalePicture->image.get(), fx + scalePicture->x - framePictureOfLens->x,
                            fy + scalePicture->y - framePictureOfLens->y);
    if (glarePicture && glarePicture->image) {
        Image* glare = glarePicture->image.get();
        // The glare's turn follows the cursor position and is doubled when drawn. At cx equal to
        // the glare width with cy above zero, theta is pi/2 and the glare turns by pi.
        const float theta = std::atan2(cy, cx - float(glare->width));
        g.DrawImageRotatedAbout(glare, cx - float(glare->width) / 2.0f, cy - float(glare->height) / 2.0f,
                                float(glare->width) / 2.0f, float(glare->height) / 2.0f, nullptr, 2.0 * theta);
    }
    // The frame is drawn last, over the lens, the scale and the glare.
    if (frame)
        g.DrawImageSubpixel(frame, fx, fy);
    g.colorizeImages = false;
    g.RestoreState();
}

} // namespace Quib
