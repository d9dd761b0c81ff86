#pragma once
#include "framework/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quib {

// A picture a mini-game takes out of its field's layers to draw itself.
struct MinigamePicture {
    std::string imagePath; // the scene picture's folder + name
    std::string name;      // the layer's name, mask included
    float x = 0.0f;        // scene coordinates
    float y = 0.0f;
    std::unique_ptr<Image> image; // loaded by the field's Layout
    int32_t z = 0;
};

} // namespace Quib
