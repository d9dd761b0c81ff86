/*
 * Turns the framework's image, colour and rectangle types into the raster layer's triangle inputs.
 * TextureOf and FillOf convert a MemoryImage and a Color into the texture and fill values the
 * rasterizer takes. SetupAndRasterizeTriangles draws one strip. RasterizeTriangleList moves each
 * vertex triple by an offset and feeds it to one TriangleBatch. RasterizeImageQuad builds a
 * four-corner strip from a source rectangle and a matrix, then draws it through
 * SetupAndRasterizeTriangles.
 */
#include "framework/graphics/TriangleRasterizer.h"

#include "framework/graphics/MemoryImage.h"

#include <algorithm>

namespace Quib {

namespace {

// The texture and drawing colour as the rasterizer takes them.
RasterTexture TextureOf(MemoryImage* source)
{
    // With no source the texture stays default-built; callers then pass nullptr instead of it.
    RasterTexture texture;
    if (source) {
        // Pixels and the transparency flags are read only after this call has run.
        source->ApplyBitsChange();
        texture.pixels = source->Pixels();
        texture.width = source->width;
        texture.height = source->height;
        texture.hasTransparent = source->hasTrans;
        texture.hasTranslucent = source->hasAlpha;
    }
    return texture;
}

FillerColor FillOf(const Color& colour)
{
    FillerColor fill;
    // Each channel is forced into 0..255, so a red of 300 becomes 255 and -4 becomes 0.
    fill.alpha = std::clamp(colour.alpha, 0, 255);
    fill.red = std::clamp(colour.red, 0, 255);
    fill.green = std::clamp(colour.green, 0, 255);
    fill.blue = std::clamp(colour.blue, 0, 255);
    return fill;
}

} // namespace

void SetupAndRasterizeTriangles(const TriangleVertex* corners, int count, MemoryImage* source, const Color& colour,
                                const Rect& clip, const PixelBuffer& target, bool smooth, bool vertexColours)
{
    const RasterTexture texture = TextureOf(source);
    RasterizeTriangleStrip(corners, count, source ? &texture : nullptr, FillOf(colour), clip.x, clip.y, clip.width,
                           clip.height, target, smooth, vertexColours);
}

void RasterizeTriangleList(Image* source, const TriangleVertex* vertices, int triangleCount, const Rect& clip,
                           const Color& colour, const PixelBuffer& target, float x, float y, bool smooth,
                           const Rect& covered)
{
    // Null vertices or a count of zero or less draws nothing.
    if (!vertices || triangleCount <= 0)
        return;
    auto* texture = dynamic_cast<MemoryImage*>(source);
    const RasterTexture texels = TextureOf(texture);
    TriangleBatch batch(texture ? &texels : nullptr, FillOf(colour), clip.x, clip.y, clip.width, clip.height,
                        target, smooth);
    // A hole is left only for a rectangle of positive size; its right and bottom edges are summed
    // in 64 bits.
    if (covered.width > 0 && covered.height > 0)
        batch.LeaveHole(covered.x, covered.y, int(int64_t(covered.x) + covered.width),
                        int(int64_t(covered.y) + covered.height));
    for (int i = 0; i < triangleCount; ++i) {
        // The offset is multiplied in size_t so 3 * i cannot overflow int.
        const TriangleVertex* triangle = vertices + 3 * static_cast<size_t>(i);
        TriangleVertex corners[3] = {triangle[0], triangle[1], triangle[2]};
        bool vertexColours = false;
        for (TriangleVertex& c : corners) {
            c.x += x;
            c.y += y;
            // A triangle uses vertex colours if any of its corners has a non-zero packed colour.
            vertexColours = vertexColours || c.color != 0;
        }
        batch.Draw(corners[0], corners[1], corners[2], vertexColours);
    }
}

void RasterizeImageQuad(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                        const Color& colour, const Rect& sourceRect, const PixelBuffer& target, bool smooth)
{
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return;
    const auto w = static_cast<float>(sourceRect.width), h = static_cast<float>(sourceRect.height);
    const auto imageW = static_cast<float>(texture->width), imageH = static_cast<float>(texture->height);
    // Texture coordinates are fractions of the image: x 16 and width 32 on a 64-wide image give u0
    // 0.25 and u1 0.75.
    const float u0 = static_cast<float>(sourceRect.x) / imageW, u1 = (static_cast<float>(sourceRect.x) + w) / imageW;
    const float v0 = static_cast<float>(sourceRect.y) / imageH, v1 = (static_cast<float>(sourceRect.y) + h) / imageH;
    // The corners are centred on the origin in strip order: top-left, top-right, bottom-left,
    // bottom-right.
    TriangleVertex corners[4] = {{-w / 2, -h / 2, u0, v0, 0xFFFFFFFF},
                                 {w / 2, -h / 2, u1, v0, 0xFFFFFFFF},
                                 {-w / 2, h / 2, u0, v1, 0xFFFFFFFF},
                                 {w / 2, h / 2, u1, v1, 0xFFFFFFFF}};
    const auto& m = matrix.m;
    for (TriangleVertex& c : corners) {
        const float px = c.x, py = c.y;
        // Each corner goes through the matrix's first two rows, is moved by (x, y), and is shifted
        // back half a pixel.
        c.x = static_cast<float>(static_cast<double>(m[0][0] * px + m[0][1] * py + m[0][2] + x) - 0.5);
        c.y = static_cast<float>(static_cast<double>(m[1][0] * px + m[1][1] * py + m[1][2] + y) - 0.5);
    }
    // Vertex colours are off, so the all-ones corner colours are ignored.
    SetupAndRasterizeTriangles(corners, 4, texture, colour, clip, target, smooth, false);
}

} // namespace Quib
