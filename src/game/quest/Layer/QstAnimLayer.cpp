/*
 * Plays an animation layer. Update advances a timer and picks the current frame from the animation
 * data, Draw places that frame inside the data's frame box centred on the transform, and HitTest
 * checks the frame's pixels. Copies share the same data pointer. SyncAlpha restarts playback, and
 * nothing is drawn until Update has chosen a frame.
 */
#include "src/game/quest/Layer/QstAnimLayer.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"

#include <cmath>

namespace Quib {

namespace {

// Packs a colour into one ARGB word, each channel clamped to 0..255, for the distortion's
// DrawImage.
uint32_t PackAnimColor(const Color& c)
{
    auto channel = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(c.alpha) << 24 | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

} // namespace

// animData is a typed view of the data handed to the base.
QstAnimLayer::QstAnimLayer(std::unique_ptr<QstAnimLayerData> layerData)
    : QstLayer(std::move(layerData)), animData(static_cast<QstAnimLayerData*>(data))
{
}

// The copy takes the same animData, while its timer, current frame and finished flag start from
// their defaults.
QstAnimLayer::QstAnimLayer(const QstAnimLayer& other) : QstLayer(other), animData(other.animData) {}

std::unique_ptr<QstLayer> QstAnimLayer::Clone() const
{
    return std::make_unique<QstAnimLayer>(*this);
}

void QstAnimLayer::Update(float seconds)
{
    // The fade keeps running even after the animation has finished.
    UpdateFade(seconds);
    if (finished || !animData || animData->frames.empty())
        return;
    const size_t count = animData->frames.size();
    frameTimer += seconds;
    // A frame time of 0 (or less) cannot advance: the first frame stays.
    size_t index = 0;
    // The frame index is elapsed time over frame time: with 0.05 s frames and 0.12 s elapsed,
    // steps is 2.4 and frame 2 shows. Capping at count before the cast keeps a huge ratio from
    // being converted.
    if (animData->frameTime > 0.0f && frameTimer > 0.0f) {
        const float steps = frameTimer / animData->frameTime;
        index = steps >= float(count) ? count : size_t(steps);
    }
    // Past the last frame, a looping animation restarts at frame 0 with the timer cleared and any
    // leftover time dropped; otherwise it holds the last frame and stops updating.
    if (index >= count) {
        if (animData->loop) {
            frameTimer = 0.0f;
            index = 0;
        } else {
            finished = true;
            index = count - 1;
        }
    }
    currentFrame = &animData->frames[index];
}

void QstAnimLayer::SyncAlpha()
{
    // Restart: the first frame again, from the beginning.
    if (animData && !animData->frames.empty()) {
        currentFrame = &animData->frames.front();
        frameTimer = 0.0f;
        finished = false;
    }
}

void QstAnimLayer::Draw(Graphics& g, DrawTransform& transform, QstSceneDistortion* distortion)
{
    if (!currentFrame || !currentFrame->image)
        return;
    Image* image = currentFrame->image.get();
    // The data size is the box all frames fit in; frame offsets are measured from its top-left
    // corner, and the box is centred on the transform.
    const float dw = animData->width, dh = animData->height;
    const float iw = float(image->width), ih = float(image->height);
    g.SaveState();
    g.colorizeImages = true;
    g.color = MultiplyColors(g.color, animData->color);
    if (distortion) {
        // The rectangle the undistorted drawing covers.
        float sx = 1.0f, sy = 1.0f, cx, cy;
        // With scaling, the post translation alone is the centre and offsets are scaled; otherwise
        // pre and post add up and the rect is rounded to whole pixels.
        if (transform.scaled) {
            sx = transform.scaleX;
            sy = transform.scaleY;
            cx = transform.postX;
            cy = transform.postY;
        } else {
            cx = transform.preX + transform.postX;
            cy = transform.preY + transform.postY;
        }
        const float left = cx + (currentFrame->x - dw / 2.0f) * sx;
        const float top = cy + (currentFrame->y - dh / 2.0f) * sy;
        const Rect dest = transform.scaled ? Rect(int(left), int(top), int(iw * sx), int(ih * sy))
                                           : Rect(int(left + 0.5f), int(top + 0.5f), int(iw), int(ih));
        distortion->DrawImage(g, image, PackAnimColor(g.color), dest);
    } else if (transform.scaled || transform.rotated || transform.matrixForm) {
        DrawTransform copy = transform;
        // Moves the transform's origin from the box centre to the centre of this frame's image
        // within the box.
        copy.Translate(currentFrame->x - dw / 2.0f + iw / 2.0f, currentFrame->y - dh / 2.0f + ih / 2.0f);
        g.DrawImageWithTransformSmooth(image, copy, 0.0f, 0.0f);
    } else {
        QstImageLayer::DrawImageAtFloat(g, image, transform.preX - dw / 2.0f + currentFrame->x,
                                        transform.preY - dh / 2.0f + currentFrame->y);
    }
    g.RestoreState();
}

bool QstAnimLayer::HitTest(int px, int py) const
{
    if (!IsInRect(px, py) || !currentFrame || !currentFrame->image)
        return false;
    // The point is first checked against the frame box, then made local to the frame by its
    // offset.
    const uint32_t pixel =
        QstImageLayer::ImagePixel(currentFrame->image.get(), px - int(currentFrame->x), py - int(currentFrame->y));
    // Alpha is the top byte; only values above 0x20 (32 of 255) count as hits, so faint edges do
    // not catch clicks.
    return (pixel >> 24) > 0x20u;
}

} // namespace Quib
