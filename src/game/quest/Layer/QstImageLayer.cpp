/*
 * Draws and hit-tests a layer that shows one image from QstImageLayerData, and holds static
 * helpers used by other layer kinds: centred drawing with or without distortion, drawing at a
 * float position, pixel lookup and setting a data's visibility flags. Draw applies the data colour
 * tint inside a saved graphics state, so the tint does not leak into later drawing.
 */
#include "src/game/quest/Layer/QstImageLayer.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"

#include <cmath>

namespace Quib {

namespace {

uint32_t PackColor(const Color& c)
{
    auto channel = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(c.alpha) << 24 | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// Sets a data flag of any layer kind (shown or group visible).
void SetDataFlag(QstLayer* layer, bool QstLayerData::*flag, bool QstLayerData::*other, bool value,
                 bool immediately)
{
    if (!layer || !layer->data)
        return;
    QstLayerData* data = layer->data;
    // wasVisible is taken before the flag changes: the layer counts as visible if the other flag
    // and its own visibility both hold, or if its alpha is not yet 0; LoadOnShow gets that earlier
    // state.
    const bool wasVisible = (data->*other && layer->visible) || layer->alpha != 0.0f;
    data->*flag = value;
    data->immediate = immediately;
    data->LoadOnShow(wasVisible);
    // The immediate case skips the fade by setting alpha to the new target at once.
    if (immediately)
        layer->alpha = layer->TargetAlpha();
}

} // namespace

QstImageLayer::QstImageLayer(std::unique_ptr<QstImageLayerData> layerData) : QstLayer(std::move(layerData)) {}

// The constructor only accepts image data, so the base's data is always of that type here.
QstImageLayerData* QstImageLayer::ImageData() const
{
    return static_cast<QstImageLayerData*>(data);
}

std::unique_ptr<QstLayer> QstImageLayer::Clone() const
{
    return std::make_unique<QstImageLayer>(*this);
}

void QstImageLayer::DoAddProperties(QstPropertySink* page, std::string& title)
{
    QstLayer::DoAddProperties(page, title);
    title = "Image layer";
}

void QstImageLayer::SetDataVisible(QstLayer* layer, bool value, bool immediately)
{
    // The flag to set and the other flag are passed as member pointers, so one helper serves both
    // setters.
    SetDataFlag(layer, &QstLayerData::shown, &QstLayerData::groupVisible, value, immediately);
}

void QstImageLayer::SetDataGroupVisible(QstLayer* layer, bool value, bool immediately)
{
    SetDataFlag(layer, &QstLayerData::groupVisible, &QstLayerData::shown, value, immediately);
}

uint32_t QstImageLayer::ImagePixel(Image* image, int px, int py)
{
    // Only in-memory images have readable pixels; any other image reads as 0 and is never hit.
    auto* pixels = dynamic_cast<MemoryImage*>(image);
    return pixels ? pixels->GetPixel(px, py) : 0;
}

bool QstImageLayer::HitTest(int px, int py) const
{
    Image* image = ImageData()->image.get();
    // Coordinates are image-local and are bounds-checked here before the pixel is read.
    if (!image || px < 0 || py < 0 || px >= image->width || py >= image->height)
        return false;
    return ImagePixel(image, px, py) > 0x00FFFFFFu;
}

void QstImageLayer::DrawCentredImage(Graphics& g, Image* image, const DrawTransform& transform,
                                     QstSceneDistortion* distortion, float width, float height)
{
    if (!image)
        return;
    if (distortion) {
        // Distortion needs a destination rect. With scaling, the half size is scaled and the post
        // translation is the centre; without it, pre and post add up and the corner is rounded: a
        // 200x100 image at pre (400,300), post (0,0) gives rect (300,250,200,100).
        float halfW = width / 2.0f, halfH = height / 2.0f;
        int left, top;
        if (transform.scaled) {
            halfW *= transform.scaleX;
            halfH *= transform.scaleY;
            left = int(transform.postX - halfW);
            top = int(transform.postY - halfH);
        } else {
            left = int(transform.preX + transform.postX - halfW + 0.5f);
            top = int(transform.preY + transform.postY - halfH + 0.5f);
        }
        distortion->DrawImage(g, image, PackColor(g.color), Rect(left, top, int(halfW * 2.0f), int(halfH * 2.0f)));
        return;
    }
    if (transform.scaled || transform.rotated || transform.matrixForm) {
        DrawTransform copy = transform;
        g.DrawImageWithTransformSmooth(image, copy, 0.0f, 0.0f);
        return;
    }
    // In the plain case the corner is the pre translation less half the size; the post translation
    // is not used here.
    DrawImageAtFloat(g, image, transform.preX - width / 2.0f, transform.preY - height / 2.0f);
}

void QstImageLayer::DrawImageAtFloat(Graphics& g, Image* image, float x, float y)
{
    const float sx = x + g.transX, sy = y + g.transY;
    // Both the local and the translated position must be whole numbers: x 10.0 with transX 0.5
    // lands at 10.5 and is resampled. Magnitudes of 1e6 or more are resampled as well.
    const bool whole = std::trunc(x) == x && std::trunc(y) == y && std::trunc(sx) == sx && std::trunc(sy) == sy &&
                       std::fabs(x) < 1e6f && std::fabs(y) < 1e6f;
    // Scaled graphics always resample, even at whole positions.
    if (whole && !g.IsScaled())
        g.DrawImageAt(image, int(x), int(y));
    else
        g.DrawImageSubpixel(image, x, y);
}

void QstImageLayer::Draw(Graphics& g, DrawTransform& transform, QstSceneDistortion* distortion)
{
    QstImageLayerData* imageData = ImageData();
    // Nothing is drawn until the data's image is loaded.
    if (!imageData->image)
        return;
    g.SaveState();
    g.colorizeImages = true;
    g.color = MultiplyColors(g.color, imageData->color);
    DrawCentredImage(g, imageData->image.get(), transform, distortion, imageData->width, imageData->height);
    g.RestoreState();
}

} // namespace Quib
