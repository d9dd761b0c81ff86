/*
 * Wraps the default image registry to load layer pictures, and writes a picture's pixels out as a
 * PNG icon under data\PoolItems after creating the folders.
 */
#include "src/game/quest/Layer/QstLayerImages.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileNames.h"

#include <cstring>
#include <memory>

namespace Quib {

std::unique_ptr<Image> LoadQstLayerImage(const std::string& path)
{
    ImageRegistry* registry = DefaultImageRegistry();
    // Without a default registry the result is null, and the same "Image not found" line is logged
    // as for an unreadable file.
    std::unique_ptr<Image> image = registry ? registry->CreateImage(path, true) : nullptr;
    if (!image)
        QUIB_LOG_ERROR("Image not found: \"%s\"", path.c_str());
    return image;
}

std::string ExportQstPoolImage(Image* image, const std::string& sourcePath)
{
    // Only in-memory images with a positive size and a pixel buffer can be exported; any other
    // image gives an empty path.
    auto* pixels = dynamic_cast<MemoryImage*>(image);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return std::string();
    const uint32_t* bits = pixels->Pixels();
    if (!bits)
        return std::string();
    // A copy of the pixels in memory.
    ImageLib::Image copy;
    // The sizes are widened to size_t before multiplying, so the product is computed in size_t
    // rather than int.
    const size_t count = size_t(pixels->width) * size_t(pixels->height);
    copy.width = pixels->width;
    copy.height = pixels->height;
    copy.pixels = std::make_unique_for_overwrite<uint32_t[]>(count);
    std::memcpy(copy.pixels.get(), bits, count * sizeof(uint32_t));
    const std::string path = "data\\PoolItems\\" + sourcePath + ".png";
    // Folders are made from the slash form of the path, while the returned path keeps the
    // backslash form.
    const std::string slashed = ToSlashes(path);
    const size_t slash = slashed.rfind('/');
    if (slash != std::string::npos)
        MakeDirectories(slashed.substr(0, slash));
    if (!ImageLib::WritePng(ResolvePathForWrite(slashed), &copy)) {
        QUIB_LOG_ERROR("Can't write pool image \"%s\"", path.c_str());
        return std::string();
    }
    return path;
}

} // namespace Quib
