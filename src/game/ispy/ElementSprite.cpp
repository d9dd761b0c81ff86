/*
 * Places, draws and hit-tests the image of one element frame. PoseOf copies the sprite's placement
 * into a SpritePose, so ScreenToImage and PixelHitTest share one pose calculation. Draw rebuilds
 * the transform from the public fields on every call, so changing x, scale or angle needs no other
 * call. SetImage, TakeImage and ReleaseImage keep image and ownedImage in step.
 */
#include "src/game/ispy/ElementSprite.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "src/game/quest/SpritePixelHitTest.h"

#include <cmath>

namespace Quib {

namespace {

SpritePose PoseOf(const ElementSprite& sprite)
{
    SpritePose pose;
    pose.image = sprite.image;
    pose.source = sprite.bounds;
    pose.x = sprite.x;
    pose.y = sprite.y;
    pose.scaleX = sprite.scaleX;
    pose.scaleY = sprite.scaleY;
    // The mirror fields are whole-number signs (1 or -1) and travel as the pose's factors.
    pose.factorX = sprite.mirrorX;
    pose.factorY = sprite.mirrorY;
    pose.pivotX = sprite.pivotX;
    pose.pivotY = sprite.pivotY;
    pose.angle = sprite.angle;
    return pose;
}

} // namespace

Point ElementSprite::ScreenToImage(int px, int py) const
{
    Point out(-1, -1);
    if (!SpriteScreenToImage(PoseOf(*this), px, py, out))
        return Point(-1, -1);
    return out;
}

bool PixelHitTest(const ElementSprite& sprite, int x, int y) { return PixelHitTest(PoseOf(sprite), x, y); }

ElementSprite::ElementSprite() = default;

ElementSprite::~ElementSprite() = default;

void ElementSprite::SetImage(Image* newImage)
{
    ReleaseImage();
    image = newImage;
    bounds = newImage ? Rect(0, 0, newImage->width, newImage->height) : Rect();
}

void ElementSprite::TakeImage(std::unique_ptr<Image> newImage)
{
    // SetImage runs first because it calls ReleaseImage, which resets ownedImage; moving the new
    // image in afterwards is what keeps it alive.
    SetImage(newImage.get());
    ownedImage = std::move(newImage);
}

void ElementSprite::ReleaseImage()
{
    ownedImage.reset();
    image = nullptr;
}

void ElementSprite::RebuildTransform()
{
    transform = DrawTransform();
    // The steps apply in order: shift by half the bounds less the pivot, scale (a mirror of -1
    // with scaleX 2 gives -2), rotate, then move to (x, y).
    transform.Translate(float(bounds.width) * 0.5f - pivotX, float(bounds.height) * 0.5f - pivotY);
    transform.Scale(float(mirrorX) * scaleX, float(mirrorY) * scaleY);
    transform.Rotate(angle);
    transform.Translate(x, y);
}

void ElementSprite::Draw(Graphics& g)
{
    if (!image)
        return;
    RebuildTransform();
    g.DrawImageWithTransformRounded(image, transform, 0.0f, 0.0f);
}

} // namespace Quib
