/*
 * Keeps a layer's drawn image pointer in step with the image it owns when one is taken or
 * released.
 */
#include "src/PsdPictureLayer.h"

#include "framework/graphics/Image.h"

namespace Quib {

PsdPictureLayer::PsdPictureLayer() = default;

PsdPictureLayer::~PsdPictureLayer() = default;

void PsdPictureLayer::TakeImage(std::unique_ptr<Image> loaded)
{
    ownedImage = std::move(loaded);
    image = ownedImage.get();
}

void PsdPictureLayer::ReleaseImage()
{
    ownedImage.reset();
    image = nullptr;
}

} // namespace Quib
