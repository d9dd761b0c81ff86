/*
 * Draws a progress bar from two layout layers: the empty picture first, then over it a slice of
 * the full picture as wide as the player's progress share. The constructor sizes the widget to the
 * union of the two layers' rectangles, logging and skipping any layer without an image. Draw reads
 * the progress from the controller's player on every frame, and FilledWidth turns it into pixels.
 */
#include "src/screens/GameProgress.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPictureLayer.h"

#include <algorithm>

namespace Quib {

namespace {

// Lets each caller treat a missing layer and a layer without an image the same way.
Image* LayerImage(const PsdPictureLayer* layer)
{
    return layer ? layer->image : nullptr;
}

} // namespace

GameProgress::GameProgress(PsdPictureLayer* emptyLayer, PsdPictureLayer* fullLayer)
    : empty(emptyLayer), full(fullLayer)
{
    Rect bounds;
    bool haveBounds = false;
    // Only layers with an image count, so with neither one the bounds stay a default Rect.
    for (PsdPictureLayer* layer : {emptyLayer, fullLayer}) {
        if (!LayerImage(layer)) {
            QUIB_LOG_ERROR("Progress bar: layer \"%s\" has no picture", layer ? layer->name.c_str() : "(none)");
            continue;
        }
        const Rect rect(layer->x, layer->y, layer->image->width, layer->image->height);
        // The first valid rectangle starts the bounds, and a second one is merged into it.
        bounds = haveBounds ? bounds.Union(rect) : rect;
        haveBounds = true;
    }
    SetBoundsRect(bounds);
}

int GameProgress::FilledWidth(int fullWidth, float progress)
{
    // Negative, zero and NaN all fail this test, so nothing is filled.
    if (!(progress > 0.0f)) // NaN too
        return 0;
    if (progress >= 1.0f)
        return fullWidth;
    // The product is truncated toward zero and kept within 0..fullWidth, so width 200 at progress
    // 0.25 gives 50.
    return std::clamp(int(float(fullWidth) * progress), 0, fullWidth);
}

void GameProgress::Draw(Graphics& g)
{
    if (Image* emptyImage = LayerImage(empty))
        g.DrawImageAt(emptyImage, 0, 0);
    Image* fullImage = LayerImage(full);
    if (!fullImage)
        return;
    const int c = FilledWidth(fullImage->width, GameControllerCommon::Instance().Player().progress);
    // The source slice is the image's last c columns, drawn at the widget origin: with width 200
    // and c 50 it starts at x 150.
    if (c >= 1)
        g.DrawImagePart(fullImage, 0, 0, Rect(fullImage->width - c, 0, c, fullImage->height));
}

} // namespace Quib
