/*
 * Button drawn scaled about a point and tinted. SetImagesFromLayers records its home centre, and
 * SetScale moves the button along the line from a given point to that home, splitting the position
 * into whole pixels and a sub-pixel remainder. DrawImagePart uses the remainder and the graphics
 * scale to draw pictures smoothly, and AcceptsPoint undoes the scale for hit tests.
 */
#include "src/ui/ScaleButton.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/GameResources.h"
#include "src/PsdPicture.h"

#include <cmath>

namespace Quib {

namespace {
constexpr uint32_t kDialogLabelColor = 0xff2b0e00;
} // namespace

void SplitPosition(float value, int& whole, float& remainder)
{
    // For -1.25, int gives -1 and remainder -0.25, which is corrected to whole -2 and remainder
    // 0.75.
    whole = int(value);
    remainder = value - float(whole);
    if (remainder < 0.0f) {
        remainder += 1.0f;
        --whole;
    }
}

ScaleButton::ScaleButton(int buttonId, ButtonListener* buttonListener) : TGameButton(buttonId, buttonListener) {}

void ScaleButton::SetImagesFromLayers(PsdPictureLayer* normal, PsdPictureLayer* over)
{
    TGameButton::SetImagesFromLayers(normal, over);
    // Must come after the base sets x, y and the size, since SetScale with move relies on this
    // centre.
    homeX = x + width / 2;
    homeY = y + height / 2;
}

void ScaleButton::SetScale(float newScale, bool move, int fromX, int fromY)
{
    scale = newScale;
    if (!move)
        return;
    // Left edge from the scaled centre: home 200, from 100 and scale 0.5 put the centre at 150,
    // and width 40 gives 130.
    const float fx = scale * float(homeX - fromX) + float(fromX) - float(width / 2);
    const float fy = scale * float(homeY - fromY) + float(fromY) - float(height / 2);
    SplitPosition(fx, x, remainderX);
    SplitPosition(fy, y, remainderY);
}

void ScaleButton::DrawImagePart(Graphics& g, Image* image, const Rect&, int drawX, int drawY)
{
    if (!image)
        return;
    g.SaveState();
    // Uncolorized drawing starts from white, so only the button's colour tints it.
    if (!g.colorizeImages)
        g.color = Color::White;
    g.colorizeImages = true;
    g.color = MultiplyColors(color, g.color);
    const float cx = float(drawX) + float(image->width) * 0.5f + remainderX;
    const float cy = float(drawY) + float(image->height) * 0.5f + remainderY;
    DrawTransform transform;
    // Scales the centre's offset from the graphics scale origin, taken in widget coordinates, then
    // adds the origin back.
    if (g.IsScaled()) {
        const float ox = g.scaleOrigX - g.transX;
        const float oy = g.scaleOrigY - g.transY;
        transform.Translate(cx - ox, cy - oy);
        transform.Scale(g.scaleX, g.scaleY);
        transform.Translate(ox, oy);
    } else {
        transform.Translate(cx, cy);
    }
    g.smooth = true;
    g.DrawImageWithTransformSmooth(image, transform, 0.0f, 0.0f);
    g.RestoreState();
}

void ScaleButton::Draw(Graphics& g)
{
    g.scaleOrigX = g.transX + float(width) * 0.5f;
    g.scaleOrigY = g.transY + float(height) * 0.5f;
    g.scaleX = scale;
    g.scaleY = scale;
    // The clip is opened to the whole destination so that the scaled picture is not cut at the
    // button's bounds.
    if (g.destImage)
        g.clipRect = Rect(0, 0, g.destImage->width, g.destImage->height);
    const Color label = GetColor(BUTTON_COLOR_LABEL);
    const Color hover = GetColor(BUTTON_COLOR_LABEL_HILITE);
    // Label colours are tinted only for this draw and then restored, so the tint does not build up
    // over frames.
    SetColor(BUTTON_COLOR_LABEL, MultiplyColors(label, color));
    SetColor(BUTTON_COLOR_LABEL_HILITE, MultiplyColors(hover, color));
    TGameButton::Draw(g);
    SetColor(BUTTON_COLOR_LABEL, label);
    SetColor(BUTTON_COLOR_LABEL_HILITE, hover);
}

bool ScaleButton::AcceptsPoint(int px, int py)
{
    // Scale 0 hits nothing and avoids dividing by zero.
    if (scale == 0.0f)
        return false;
    const float cx = float(width) * 0.5f;
    const float cy = float(height) * 0.5f;
    // Maps the point back about the centre: width 100, scale 0.5 and x 40 test x 30.
    return TGameButton::AcceptsPoint(int(cx - (cx - float(px)) / scale), int(cy - (cy - float(py)) / scale));
}

std::unique_ptr<ScaleButton> CreateScaleButton(PsdPicture& layout, int id, const std::string& normalLayer,
                                               const std::string& overLayer, ButtonListener* listener,
                                               const std::u16string& label, const Color& labelColor)
{
    auto button = std::make_unique<ScaleButton>(id, listener);
    button->SetImagesFromLayers(layout.FindLayer(normalLayer), layout.FindLayer(overLayer));
    button->label = label;
    button->SetFont(FONT_BUTTON);
    button->SetColor(BUTTON_COLOR_LABEL, labelColor);
    button->SetColor(BUTTON_COLOR_LABEL_HILITE, labelColor);
    return button;
}

std::unique_ptr<ScaleButton> CreateDialogScaleButton(PsdPicture& layout, ButtonListener* popup,
                                                     const std::string& normalLayer, const std::string& overLayer,
                                                     const std::u16string& label)
{
    return CreateScaleButton(layout, 0, normalLayer, overLayer, popup, label, Color(kDialogLabelColor));
}

} // namespace Quib
