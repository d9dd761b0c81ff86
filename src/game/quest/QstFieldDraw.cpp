/*
 * Draws a quest field in two passes: Draw paints its layers, and DrawOverChildren paints the
 * frame, the controls and the exit labels on top. Both passes start from BeginFieldPass, which
 * applies the popup transform for the field's alpha, puts the scale back to 1 and returns the
 * scene's tint multiplied into the current colour. Each pass saves and restores the graphics state
 * around its work. With a distortion mesh and skipCoveredCells set, Draw hands the area covered
 * from above to the mesh, but only while it draws plain image layers. OpaqueScreenArea reports the
 * largest screen rectangle that a fully opaque plain picture layer covers, or an empty one.
 */
#include "src/game/quest/QstField.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameResources.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstFieldLayerExtraDraw.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"
#include "src/ui/PopupAnimation.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Quib {

namespace {

// Keeps a value in the byte range of a colour channel, e.g. 300 becomes 255 and -4 becomes 0.
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The opening look without the zoom: darkened, transparent, wider clip.
Color BeginFieldPass(Graphics& g, const QstField& field)
{
    // Whatever scale the popup transform sets is overwritten just below; its other settings stay
    // in force.
    ApplyPopupTransform(g, field.alpha, field.width, field.height);
    g.scaleX = 1.0f;
    g.scaleY = 1.0f;
    // With no scene, opaque white is used as the scene tint.
    const Color sceneColor = field.scene ? field.scene->color : Color(255, 255, 255, 255);
    return MultiplyColors(sceneColor, g.color);
}

void ScaleAlpha(Graphics& g, int factor)
{
    // Integer scaling of the current alpha, e.g. alpha 200 with factor 128 gives 200*128/255 = 100
    // after truncation.
    g.color.alpha = g.color.alpha * Clamp255(factor) / 255;
}

} // namespace

void QstField::Draw(Graphics& g)
{
    g.SaveState();
    const Color fieldColor = BeginFieldPass(g, *this);
    g.color = fieldColor;
    // What a close-up above covers, from tree to drawing coordinates (the
    // tree may be drawn at an offset), a pixel narrower for the fraction.
    QstSceneDistortion* distortion = scene ? scene->distortion.get() : nullptr;
    // Stays an empty Rect unless a mesh exists, covered cells are skipped and the covered area is
    // large enough.
    Rect hidden;
    if (distortion && scene->skipCoveredCells) {
        const Rect area = scene->AreaCoveredAbove(this);
        // An area 2 pixels wide or high or less would have no size left after the one-pixel inset
        // on each side.
        if (area.width > 2 && area.height > 2) {
            int ax = 0, ay = 0;
            // Sums the offsets of this field and every ancestor to get its position in tree
            // coordinates.
            for (const WidgetContainer* w = this; w; w = w->parent) {
                ax += w->x;
                ay += w->y;
            }
            // dx and dy are how far the drawing origin lies from that position, e.g. transX 100.7
            // floors to 100 and with ax 90 gives dx 10, so an area (50,60,200,100) becomes hidden
            // (61,71,198,98).
            const int dx = int(std::floor(g.transX)) - ax, dy = int(std::floor(g.transY)) - ay;
            hidden = Rect(area.x + dx + 1, area.y + dy + 1, area.width - 2, area.height - 2);
        }
    }
    for (const auto& layer : layers) {
        // Reset for every layer, since the previous layer or its hook may have changed the colour.
        g.color = fieldColor;
        if (!layer->IsShowing())
            continue;
        if (QstFieldLayerExtraDraw* hook = layer->GetExtraDraw()) {
            // A hook may draw the layer elsewhere: all of it.
            hook->Before(g);
            if (hook->DrawsLayer())
                layer->Draw(g);
            hook->After(g);
        } else {
            // Plain picture layers draw straight through the mesh.
            const QstLayer* kind = layer->GetLayer();
            // typeid comparison is exact, so classes derived from QstImageLayer do not take the
            // hidden area.
            const bool plain = distortion && kind && typeid(*kind) == typeid(QstImageLayer);
            if (plain)
                distortion->hidden = hidden;
            layer->Draw(g);
            // The hidden area is cleared right after the layer so later layers and hooks draw the
            // mesh whole.
            if (plain)
                distortion->hidden = Rect();
        }
    }
    g.RestoreState();
}

// Returns an empty Rect whenever the field or any widget above it is hidden, the field has no
// parent, or its alpha or the scene tint is not fully opaque; otherwise the result is in screen
// coordinates built from the summed offsets.
Rect QstField::OpaqueScreenArea() const
{
    // Fully open: no zoom, the opening tint opaque; the scene's tint opaque.
    if (alpha != 1.0f || !scene || scene->color.alpha != 255 || !visible || !parent)
        return Rect();
    int ax = 0, ay = 0;
    for (const WidgetContainer* w = this; w; w = w->parent) {
        if (const auto* widget = dynamic_cast<const Widget*>(w); widget && !widget->visible)
            return Rect();
        ax += w->x;
        ay += w->y;
    }
    // The drawing stays inside the field's bounds; the rippling mesh moves
    // a picture's edges by up to its amplitude; two pixels more for the
    // rounding of positions and samples at the edges.
    int margin = 2;
    // Example: amplitude -3.5 gives ceil(3.5) = 4, so margin is 6 and the field's bounds shrink by
    // 6 pixels on each side; amplitudes beyond 64 count as 64.
    if (scene->distortion)
        margin += int(std::ceil(std::min(std::fabs(scene->distortion->amplitude), 64.0f)));
    const Rect bounds(ax + margin, ay + margin, width - 2 * margin, height - 2 * margin);
    Rect best;
    for (const auto& fieldLayer : layers) {
        if (!fieldLayer->IsShowing() || fieldLayer->GetExtraDraw())
            continue;
        const QstLayer* layer = fieldLayer->GetLayer();
        // Plain picture layers only (other kinds draw their own way).
        if (!layer || typeid(*layer) != typeid(QstImageLayer) || layer->alpha != 1.0f || !layer->data)
            continue;
        const auto* data = static_cast<const QstImageLayerData*>(layer->data);
        const auto* image = dynamic_cast<const MemoryImage*>(data->image.get());
        // Only memory images known to be unchanged and without any alpha or transparency can be
        // trusted to cover every pixel.
        if (!image || data->color.alpha != 255 || image->forced || image->bitsChanged || image->hasAlpha ||
            image->hasTrans || image->width <= 0 || image->height <= 0)
            continue;
        // The layer position is rounded up so the rectangle starts on a whole pixel inside the
        // picture.
        const int left = ax + int(std::ceil(layer->x)) + margin, top = ay + int(std::ceil(layer->y)) + margin;
        const Rect area =
            Rect(left, top, int(data->width) - 2 * margin - 1, int(data->height) - 2 * margin - 1).Intersection(bounds);
        // Areas are compared in 64 bits so large width*height products cannot overflow int.
        if (area.width > 0 && area.height > 0 &&
            int64_t(area.width) * area.height > int64_t(best.width) * best.height)
            best = area;
    }
    // Empty when no layer qualifies.
    return best;
}

void QstField::DrawOverChildren(Graphics& g)
{
    g.SaveState();
    const Color fieldColor = BeginFieldPass(g, *this);
    // The frame is drawn with the clip opened to the whole destination image, so it may reach
    // outside the field's own clip.
    if (framed) {
        g.color = fieldColor;
        g.colorizeImages = true;
        const Image* dest = g.destImage;
        // Without a destination image the clip becomes 0 by 0.
        g.clipRect = Rect(0, 0, dest ? dest->width : 0, dest ? dest->height : 0);
        if (framePicture)
            g.DrawImageNineSliceStretched(framePicture, Rect(0, frameTop, width, height - frameTop - frameBottom),
                                          &framePieces);
        g.colorizeImages = false;
    }
    for (const auto& control : controls) {
        // Each control starts from the field colour, as DrawControl multiplies its own alpha into
        // g.color.
        g.color = fieldColor;
        g.colorizeImages = true;
        DrawControl(g, *control);
        g.colorizeImages = false;
    }
    // Exit labels are drawn last, so they sit above the frame and the controls.
    DrawExitLabels(g);
    g.RestoreState();
}

void QstField::DrawControl(Graphics& g, QstFieldControl& control)
{
    // A fully transparent control is skipped before any state is saved.
    if (control.alpha == 0.0f)
        return;
    g.SaveState();
    g.colorizeImages = true;
    g.color = MultiplyColors(g.color, Color(255, 255, 255, Clamp255(int(control.alpha * 255.0f))));
    // Later offsets are relative to the control's origin.
    g.transX += float(control.x);
    g.transY += float(control.y);
    if (control.basePicture)
        g.DrawImageAt(control.basePicture, control.baseOffsetX, control.baseOffsetY);
    if (control.chargeRatio != 0.0f) {
        // The charge picture fades with (1 - press) * (1 - hover); if either level is exactly 1
        // the factor is 0 and drawing is skipped.
        if (control.hoverLevel != 1.0f && control.pressLevel != 1.0f && control.chargePicture) {
            g.SaveState();
            ScaleAlpha(g, int((1.0f - control.pressLevel) * (1.0f - control.hoverLevel) * 255.0f));
            // Only the left part of the charge picture is shown, e.g. ratio 0.4 of a 200-pixel
            // picture gives an 80-pixel source.
            const Rect source(0, 0, int(float(control.chargePicture->width) * control.chargeRatio),
                              control.chargePicture->height);
            g.DrawImagePart(control.chargePicture, control.chargeOffsetX, control.chargeOffsetY, source);
            g.RestoreState();
        }
        // Hover and press pictures appear only when the charge is exactly full.
        if (control.chargeRatio == 1.0f) {
            if (control.hoverLevel != 0.0f && control.pressLevel != 1.0f && control.hoverPicture) {
                g.SaveState();
                // Example: hover 0.5 and press 0 give a factor of int(127.5) = 127, the same as
                // the charge picture gets, so the two cross-fade.
                ScaleAlpha(g, int((1.0f - control.pressLevel) * control.hoverLevel * 255.0f));
                g.DrawImageAt(control.hoverPicture, control.hoverOffsetX, control.hoverOffsetY);
                g.RestoreState();
            }
            if (control.pressLevel != 0.0f && control.pressPicture) {
                g.SaveState();
                ScaleAlpha(g, int(control.pressLevel * 255.0f));
                g.DrawImageAt(control.pressPicture, control.pressOffsetX, control.pressOffsetY);
                g.RestoreState();
            }
        }
    }
    // The caption once the control is ready, centred on it.
    if (control.readyLevel != 0.0f && FONT_BUTTON && !control.text.empty()) {
        g.SaveState();
        // Caption colour is a fixed dark shade whose alpha follows readyLevel, multiplied by the
        // control's colour.
        g.color = MultiplyColors(Color(43, 14, 0, Clamp255(int(control.readyLevel * 255.0f))), g.color);
        g.font = FONT_BUTTON;
        const int textWidth = g.TextWidth(control.text);
        // Centred horizontally, e.g. control width 120 and text width 60 give x 30.
        const int textX = int(float(control.width - textWidth) * 0.5f);
        // Centres the ascent-to-descent box vertically, e.g. height 40, ascent 14, descent 4 give
        // baseline (40 - 4 + 14) / 2 = 25.
        const int baseline = int(float(control.height - FONT_BUTTON->Descent() + FONT_BUTTON->Ascent()) * 0.5f);
        g.DrawText(control.text, textX, baseline);
        g.RestoreState();
    }
    g.RestoreState();
}

} // namespace Quib
