/*
 * Turns a memory image into a grid of device textures and draws from them. Refresh calls
 * CreateTextures when no usable format is recorded or when the image's size, change count or
 * texture flags differ from the recorded ones. CreateTextures picks a format and lays the grid out
 * with ComputeLayout, which gets its sizes from TextureSize::Choose. It checks the total bytes,
 * makes one texture per piece and fills each with UploadPiece. HoldsPicture and ReadPixelsBack
 * test the recorded width, height and change count before reading textures back. Blt and
 * BltTransformed walk the pieces under a source rectangle through ForEachPart and draw each part
 * as a textured quad.
 */
#include "framework/graphics/TextureData.h"

#include "framework/graphics/D3DResult.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PolygonClip.h"

#include <algorithm>
#include <cstring>

namespace Quib {

namespace {

// More pieces than this are refused before any is made.
constexpr int64_t kMaxPieces = int64_t(1) << 16;

// Values of 1 or less give 1; 100 gives 128.
int64_t PowerOfTwoAtLeast(int64_t v)
{
    int64_t p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// Keeps the top nibble of each 8-bit channel: 0xFF8040C0 becomes 0xF84C.
uint32_t ToA4R4G4B4(uint32_t p)
{
    return ((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F);
}

// Drops alpha and keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040C0 becomes 0x8218.
uint32_t ToR5G6B5(uint32_t p)
{
    return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F);
}

// Puts each nibble back at the top of its byte, with the low bits zero: 0xF84C becomes 0xF08040C0.
uint32_t FromA4R4G4B4(uint32_t t)
{
    return (((t >> 12) & 15) << 28) | (((t >> 8) & 15) << 20) | (((t >> 4) & 15) << 12) | ((t & 15) << 4);
}

// The result is opaque, with the channels in the top bits: 0x8218 becomes 0xFF8040C0, the colour
// ToR5G6B5 started from.
uint32_t FromR5G6B5(uint32_t t)
{
    return 0xFF000000u | (((t >> 11) & 31) << 19) | (((t >> 5) & 63) << 10) | ((t & 31) << 3);
}

} // namespace

uint32_t PackDeviceColor(const Color& c)
{
    const auto ch = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (ch(c.alpha) << 24) | (ch(c.red) << 16) | (ch(c.green) << 8) | ch(c.blue);
}

// Limits below 1 are raised to 1. A side at or over its maximum takes the maximum as it stands,
// which need not be a power of two. Example with maximum 4096, minimum 1 and aspect 8: 1000 x 10
// gives 1024 x 16. The height then doubles to 32, 64 and 128, until 1024 <= 8 x 128, giving 1024 x
// 128.
TextureSize TextureSize::Choose(int32_t w, int32_t h, const TextureLimits& limits)
{
    const int64_t maxW = std::max(limits.maxWidth, 1), maxH = std::max(limits.maxHeight, 1);
    const int64_t aspect = std::max(limits.maxAspect, 1);
    int64_t tw = w >= maxW ? maxW : PowerOfTwoAtLeast(w);
    int64_t th = h >= maxH ? maxH : PowerOfTwoAtLeast(h);
    tw = std::max<int64_t>(tw, limits.minWidth);
    th = std::max<int64_t>(th, limits.minHeight);
    if (th < tw) {
        while (tw > aspect * th)
            th *= 2;
    } else if (th > tw) {
        while (th > aspect * tw)
            tw *= 2;
    }
    // Clamped so the 64-bit doubling cannot wrap the 32-bit result.
    return {int32_t(std::min<int64_t>(tw, INT32_MAX)), int32_t(std::min<int64_t>(th, INT32_MAX))};
}

TextureData::~TextureData()
{
    ReleaseTextures();
}

void TextureData::ComputeLayout(int32_t w, int32_t h, const TextureLimits& limits)
{
    // Negative sizes count as 0, which leaves zero columns and rows.
    w = std::max(w, 0);
    h = std::max(h, 0);
    const TextureSize standard = TextureSize::Choose(w, h, limits);
    pieceWidth = standard.width;
    pieceHeight = standard.height;
    // The last column and row get textures sized for the remainder only; a remainder of 0 reuses
    // the standard size. Example with maximum 256, minimum 1 and aspect 8: 600 x 300 gives 256 x
    // 256 pieces in 3 columns and 2 rows. The last column holds 88 pixels in a 128 x 256 texture,
    // the last row 44 rows in 256 x 64, and the corner is 128 x 64.
    lastColumn = w % pieceWidth > 0 ? TextureSize::Choose(w % pieceWidth, pieceHeight, limits) : standard;
    lastRow = h % pieceHeight > 0 ? TextureSize::Choose(pieceWidth, h % pieceHeight, limits) : standard;
    corner = TextureSize::Choose(lastColumn.width, lastRow.height, limits);
    columns = int32_t((int64_t(w) + pieceWidth - 1) / pieceWidth);
    rows = int32_t((int64_t(h) + pieceHeight - 1) / pieceHeight);
    // In the 600 x 300 example, extentU is 600 / 256 = 2.34.
    extentU = float(w) / float(pieceWidth);
    extentV = float(h) / float(pieceHeight);
}

TextureSize TextureData::PieceTextureSize(int32_t column, int32_t row) const
{
    // The corner test comes first, so a grid of one piece uses the corner size.
    const bool inLastColumn = column == columns - 1, inLastRow = row == rows - 1;
    if (inLastColumn && inLastRow)
        return corner;
    if (inLastRow)
        return lastRow;
    if (inLastColumn)
        return lastColumn;
    return {pieceWidth, pieceHeight};
}

uint64_t TextureData::LayoutBytes(TextureFormat textureFormat) const
{
    if (columns <= 0 || rows <= 0)
        return 0;
    const auto area = [](const TextureSize& s) { return uint64_t(s.width) * uint64_t(s.height); };
    // Counts texels by kind: (columns-1)(rows-1) interior pieces, rows-1 last-column pieces,
    // columns-1 last-row pieces and one corner. For 600 x 300: 65536 + 32768 + 2 x 16384 + 8192 =
    // 139264 texels, times the format's bytes per texel.
    const uint64_t inner = uint64_t(columns - 1) * uint64_t(rows - 1) * area({pieceWidth, pieceHeight});
    const uint64_t texels = inner + uint64_t(rows - 1) * area(lastColumn) +
                            uint64_t(columns - 1) * area(lastRow) + area(corner);
    return texels * TextureFormatBytes(textureFormat);
}

void TextureData::Refresh(MemoryImage& image, Device3D& device, const TextureLimits& limits,
                          TextureFormat& supported)
{
    // Format 0 means no build has run or the last one failed, so it always forces a rebuild.
    if (format == 0 || image.width != width || image.height != height || image.changeCount != changeCount ||
        image.textureFlags != textureFlags)
        CreateTextures(image, device, limits, supported);
}

TextureFormat TextureData::CreateTextures(MemoryImage& image, Device3D& device, const TextureLimits& limits,
                                          TextureFormat& supported)
{
    // 1. A readable picture, without the software caches, flags current.
    if (!image.bits && !image.palette)
        image.Pixels();
    image.ReleaseSoftwareCaches();
    image.ApplyBitsChange();
    // Still nothing readable after asking for the pixels: no textures, and format 0.
    if (!image.bits && !image.palette) {
        format = 0;
        return 0;
    }

    // 2. The format.
    TextureFormat chosen = TEXTURE_FORMAT_A8R8G8B8;
    // R5G6B5 is chosen only for an image with neither transparency nor alpha, when the device
    // supports it and texture flag 8 is clear. Otherwise the format is 32-bit ARGB, or A4R4G4B4
    // when flag 4 asks for it and it is supported.
    if (!image.hasTrans && !image.hasAlpha && (supported & TEXTURE_FORMAT_R5G6B5) && !(image.textureFlags & 8))
        chosen = TEXTURE_FORMAT_R5G6B5;
    if (chosen == TEXTURE_FORMAT_A8R8G8B8) {
        if ((image.textureFlags & 4) && (supported & TEXTURE_FORMAT_A4R4G4B4))
            chosen = TEXTURE_FORMAT_A4R4G4B4;
        // When supported lacks A8R8G8B8, A4R4G4B4 is chosen whatever flag 4 says.
        if (!(supported & TEXTURE_FORMAT_A8R8G8B8))
            chosen = TEXTURE_FORMAT_A4R4G4B4;
    }

    // 3. A new layout when the size, format or flags changed; its size is
    // checked before anything is made.
    const bool create = image.width != width || image.height != height || chosen != format ||
                        image.textureFlags != textureFlags || pieces.size() != size_t(columns) * size_t(rows);
    // A rebuild also happens when the piece list does not match the grid, as after
    // ReleaseTextures. The old textures are dropped first. More than 65536 pieces, or more bytes
    // than a known memory size, is reported as out of video memory before any texture is made.
    if (create) {
        ReleaseTextures();
        format = chosen;
        textureFlags = image.textureFlags;
        ComputeLayout(image.width, image.height, limits);
        const int64_t count = int64_t(columns) * rows;
        const uint64_t bytes = LayoutBytes(chosen);
        if (count > kMaxPieces || (limits.memory != 0 && bytes > limits.memory)) {
            D3DCheckResult("CreateTexture", DDERR_OUTOFVIDEOMEMORY);
            format = 0;
            return 0;
        }
        pieces.resize(size_t(count));
    }

    // 5. Each piece, rows top to bottom.
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            TexturePiece& piece = pieces[size_t(row) * size_t(columns) + size_t(column)];
            if (create) {
                const TextureSize size = PieceTextureSize(column, row);
                // The device's texture is set to none before each texture is made. A failure here
                // or in creation leaves format 0, so the next Refresh rebuilds from scratch.
                if (D3DCheckResult("SetTexture NULL", device.SetTexture(nullptr))) {
                    format = 0;
                    return 0;
                }
                const HRESULT made = device.CreateTexture(uint32_t(size.width), uint32_t(size.height), chosen,
                                                          &piece.texture);
                if (D3DCheckResult("CreateTexture", made)) {
                    format = 0;
                    return 0;
                }
                piece.textureWidth = size.width;
                piece.textureHeight = size.height;
                // textureMemory counts only the textures of this build, since ReleaseTextures
                // reset it.
                textureMemory += uint64_t(size.width) * uint64_t(size.height) * TextureFormatBytes(chosen);
            }
            // Without a new layout, the existing textures are just refilled with the current
            // pixels.
            UploadPiece(image, piece, column * pieceWidth, row * pieceHeight);
        }
    }

    // 6. What the textures were made from.
    width = image.width;
    height = image.height;
    changeCount = image.changeCount;
    return format;
}

bool TextureData::UploadPiece(const MemoryImage& image, const TexturePiece& piece, int32_t x, int32_t y) const
{
    if (!piece.texture)
        return false;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (D3DCheckResult("Lock Texture", piece.texture->Lock(TextureLockMode::WriteOnly, &bits, &pitch)))
        return false;
    // A piece takes as much of the image as its texture holds, at most what is left to the right
    // of x and below y.
    const int32_t cols = std::min(image.width - x, piece.textureWidth);
    const int32_t rowCount = std::min(image.height - y, piece.textureHeight);
    if (cols > 0 && rowCount > 0) {
        // The palette is read only when there are no direct bits; each index selects one of its
        // words.
        const uint32_t* palette = image.bits ? nullptr : image.palette.get();
        for (int32_t r = 0; r < rowCount; ++r) {
            const size_t start = size_t(y + r) * size_t(image.width) + size_t(x);
            const auto source = [&](int32_t i) {
                return palette ? palette[image.paletteIndices[start + size_t(i)]] : image.bits[start + size_t(i)];
            };
            uint8_t* out = bits + ptrdiff_t(r) * pitch;
            if (format == TEXTURE_FORMAT_A8R8G8B8) {
                auto* texels = reinterpret_cast<uint32_t*>(out);
                for (int32_t i = 0; i < cols; ++i)
                    texels[i] = source(i);
                // Edge repeat: when the texture is wider than the pixels copied, the one texel
                // after the last copies it. For example, 88 pixels in a 128-wide texture write
                // texel 88 from texel 87 and leave texels 89 to 127 as they were.
                if (cols < piece.textureWidth)
                    texels[cols] = texels[cols - 1];
            } else {
                auto* texels = reinterpret_cast<uint16_t*>(out);
                const bool narrowAlpha = format == TEXTURE_FORMAT_A4R4G4B4;
                for (int32_t i = 0; i < cols; ++i)
                    texels[i] = uint16_t(narrowAlpha ? ToA4R4G4B4(source(i)) : ToR5G6B5(source(i)));
                if (cols < piece.textureWidth)
                    texels[cols] = texels[cols - 1];
            }
        }
        // Likewise, the row after the last copied row repeats it, copying a whole pitch at once.
        if (rowCount < piece.textureHeight)
            std::memcpy(bits + ptrdiff_t(rowCount) * pitch, bits + ptrdiff_t(rowCount - 1) * pitch, size_t(pitch));
    }
    // Returns false when there is no texture or when the lock or unlock fails.
    return !D3DCheckResult("Texture Unlock", piece.texture->Unlock());
}

void TextureData::ReleaseTextures()
{
    // Drops this record's references to the textures.
    pieces.clear();
    textureMemory = 0;
}

bool TextureData::HoldsPicture(const MemoryImage& image) const
{
    // A failed or missing build (format 0) or a partly filled grid never holds the picture.
    return format != 0 && image.width == width && image.height == height && image.changeCount == changeCount &&
           pieces.size() == size_t(columns) * size_t(rows);
}

bool TextureData::ReadPixelsBack(const MemoryImage& image, uint32_t* out) const
{
    // out must hold width x height words.
    if (!out || !HoldsPicture(image))
        return false;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const TexturePiece& piece = pieces[size_t(row) * size_t(columns) + size_t(column)];
            if (!piece.texture)
                return false;
            uint8_t* bits = nullptr;
            int32_t pitch = 0;
            if (D3DCheckResult("Lock Texture", piece.texture->Lock(TextureLockMode::ReadOnly, &bits, &pitch)))
                return false;
            const int32_t x = column * pieceWidth, y = row * pieceHeight;
            // Copies only the piece's own pixels, at most pieceWidth by pieceHeight, so the
            // repeated edge texels are never read back.
            const int32_t cols = std::min({width - x, pieceWidth, piece.textureWidth});
            const int32_t rowCount = std::min({height - y, pieceHeight, piece.textureHeight});
            for (int32_t r = 0; r < rowCount; ++r) {
                uint32_t* to = out + size_t(y + r) * size_t(width) + size_t(x);
                const uint8_t* from = bits + ptrdiff_t(r) * pitch;
                if (format == TEXTURE_FORMAT_A8R8G8B8) {
                    // 32-bit texels are copied row by row unchanged; 16-bit ones are widened
                    // through the From conversions.
                    std::memcpy(to, from, size_t(cols) * 4);
                } else {
                    const auto* texels = reinterpret_cast<const uint16_t*>(from);
                    for (int32_t i = 0; i < cols; ++i)
                        to[i] = format == TEXTURE_FORMAT_A4R4G4B4 ? FromA4R4G4B4(texels[i]) : FromR5G6B5(texels[i]);
                }
            }
            // A failed unlock ends the read with out holding part of the picture.
            if (D3DCheckResult("Texture Unlock", piece.texture->Unlock()))
                return false;
        }
    }
    return true;
}

template <class Part>
void TextureData::ForEachPart(const Rect& sourceRect, Part&& part) const
{
    // The source rectangle, cut to the image.
    const int64_t left = std::max<int64_t>(sourceRect.x, 0), top = std::max<int64_t>(sourceRect.y, 0);
    // Summed in 64 bits so a rectangle near the int range cannot overflow.
    const int64_t right = std::min<int64_t>(int64_t(sourceRect.x) + sourceRect.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t(sourceRect.y) + sourceRect.height, height);
    // An empty cut or an incomplete grid draws nothing.
    if (left >= right || top >= bottom || pieces.size() != size_t(columns) * size_t(rows))
        return;
    // Walks row bands, then column bands, each band ending at a piece border or the rectangle's
    // edge. Example with 256-pixel pieces and source x from 200 to 300: first a 56-wide part at u
    // 200/256 to 1 placed at 0, then a 44-wide part in the next column at u 0 to 44/256 placed at
    // 56.
    for (int64_t sy = top; sy < bottom;) {
        const int64_t row = sy / pieceHeight, inY = sy % pieceHeight;
        const int64_t rowPixels = std::min<int64_t>(pieceHeight, height - row * pieceHeight);
        const int64_t h = std::min(rowPixels - inY, bottom - sy);
        for (int64_t sx = left; sx < right;) {
            const int64_t column = sx / pieceWidth, inX = sx % pieceWidth;
            const int64_t columnPixels = std::min<int64_t>(pieceWidth, width - column * pieceWidth);
            const int64_t w = std::min(columnPixels - inX, right - sx);
            const TexturePiece& piece = pieces[size_t(row * columns + column)];
            // Texture coordinates divide by the texture's size, not the piece's, so 88 pixels in a
            // 128-wide texture end at u 0.6875.
            const float tw = float(piece.textureWidth), th = float(piece.textureHeight);
            // Places are relative to the uncut rectangle's corner, so a rectangle starting at x
            // -10 puts its first drawn part at 10.
            part(piece, float(inX) / tw, float(inY) / th, float(inX + w) / tw, float(inY + h) / th,
                 float(sx - sourceRect.x), float(sy - sourceRect.y), float(w), float(h));
            sx += w;
        }
        sy += h;
    }
}

void TextureData::Blt(Device3D& device, float x, float y, const Rect& sourceRect, uint32_t color) const
{
    ForEachPart(sourceRect, [&](const TexturePiece& piece, float u0, float v0, float u1, float v1, float px,
                                float py, float w, float h) {
        // The vertices run top-left, bottom-left, top-right, bottom-right, the order a
        // two-triangle strip needs to cover the quad.
        const float left = x - 0.5f + px, top = y - 0.5f + py;
        const DeviceVertex quad[4] = {MakeDeviceVertex(left, top, color, u0, v0),
                                      MakeDeviceVertex(left, top + h, color, u0, v1),
                                      MakeDeviceVertex(left + w, top, color, u1, v0),
                                      MakeDeviceVertex(left + w, top + h, color, u1, v1)};
        // Each part binds its own texture; failures are recorded and the other parts are still
        // drawn.
        D3DCheckResult("SetTexture gTexture", device.SetTexture(piece.texture));
        D3DCheckResult("DrawPrimitive (Tri) 1", device.DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4));
    });
}

void TextureData::BltTransformed(Device3D& device, const Matrix3x3& matrix, uint32_t color, const Rect& sourceRect,
                                 const Rect* clip, float x, float y, bool center) const
{
    // Centred: the source rectangle's middle sits at the matrix origin, e.g. a 100 x 40 rectangle
    // starts at (-50, -20), and no half-pixel shift is applied.
    const float originX = center ? -float(sourceRect.width) / 2.0f : 0.0f;
    const float originY = center ? -float(sourceRect.height) / 2.0f : 0.0f;
    const float shiftX = (center ? 0.0f : -0.5f) + x, shiftY = (center ? 0.0f : -0.5f) + y;
    const auto& m = matrix.m;
    // Applies the matrix's first two rows as an affine map, with the third column as the
    // translation, then adds the shift.
    const auto place = [&](float px, float py, float u, float v) {
        return MakeDeviceVertex(m[0][0] * px + m[0][1] * py + m[0][2] + shiftX,
                                m[1][0] * px + m[1][1] * py + m[1][2] + shiftY, color, u, v);
    };
    // The right and bottom clip edges are exclusive.
    const auto inside = [&](const DeviceVertex& v) {
        return v.x >= float(clip->x) && v.x < float(int64_t(clip->x) + clip->width) && v.y >= float(clip->y) &&
               v.y < float(int64_t(clip->y) + clip->height);
    };
    ForEachPart(sourceRect, [&](const TexturePiece& piece, float u0, float v0, float u1, float v1, float px,
                                float py, float w, float h) {
        const float x0 = originX + px, y0 = originY + py, x1 = x0 + w, y1 = y0 + h;
        const DeviceVertex p0 = place(x0, y0, u0, v0), p1 = place(x0, y1, u0, v1), p2 = place(x1, y0, u1, v0),
                           p3 = place(x1, y1, u1, v1);
        D3DCheckResult("SetTexture gTexture", device.SetTexture(piece.texture));
        // Only a quad with a corner outside the clip is cut. Its corners go in perimeter order p0,
        // p1, p3, p2, because the strip order would cross itself. What remains is drawn as a fan
        // when at least a triangle is left.
        if (clip && !(inside(p0) && inside(p1) && inside(p2) && inside(p3))) {
            VertexList polygon;
            polygon.Add(p0);
            polygon.Add(p1);
            polygon.Add(p3);
            polygon.Add(p2);
            ClipVerticesToRect(polygon, *clip);
            if (polygon.Size() >= 3)
                D3DCheckResult("DrawPrimitive (Tri) 2",
                               device.DrawPrimitive(PrimitiveType::TriangleFan, polygon.Data(),
                                                    uint32_t(polygon.Size())));
            return;
        }
        // A quad fully inside the clip, or drawn with no clip, goes out as the plain strip.
        const DeviceVertex strip[4] = {p0, p1, p2, p3};
        D3DCheckResult("DrawPrimitive (Tri) 3", device.DrawPrimitive(PrimitiveType::TriangleStrip, strip, 4));
    });
}

} // namespace Quib
