// MemoryImage rotated blits: the bilinear resampler, and the blit at a
// fractional position that runs it with angle 0.

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/FilteredPieces.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/TriangleRasterizer.h"

namespace Quib {

// Forwards to the rotated blit with angle 0 and centre (0, 0), so x and y reach the bilinear
// resampler with their fractions intact; a null source draws nothing.
void MemoryImage::PutImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                   const Color& color, DrawMode mode)
{
    if (!source)
        return;
    source->drawn = true;
    PutImageRotated(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
}

// Opaque white normal draws keep their samples; the rest draw as usual.
void MemoryImage::PutImageSubpixelCached(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                         const Color& color, DrawMode mode, FilteredPieces& pieces)
{
    // Non-memory sources, other draw modes and tinted colours take the uncached path; a null
    // source also lands there, and that path returns without drawing.
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || mode != DRAWMODE_NORMAL || !color.IsOpaqueWhite()) {
        MemoryImage::PutImageRotated(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
        return;
    }
    source->drawn = true;
    const float position[2] = {x, y};
    double bounds[4];
    // An empty destination area returns before NotePixelsEdited, so nothing is marked as edited.
    if (!RotatedBlitBounds(position, sourceRect, clip, bounds, 0.0f, 0.0f, 0.0))
        return;
    PixelTarget t;
    PixelSource p;
    // The cache is used only when the source rectangle lies wholly inside the source picture and
    // both pixel views are available; otherwise nothing is drawn, but the edit is still noted.
    if (CutToPicture(sourceRect, src->width, src->height) == sourceRect && TargetPixels(*this, t) &&
        SourcePixels(*src, p)) {
        // With no stored samples for this draw, it falls back to resampling directly; t.stride
        // counts 32-bit pixels, so times 4 gives bytes, in ptrdiff_t to keep the product wide.
        if (const auto* piece = pieces.Samples(*src, p, sourceRect, x, y, bounds, t.width, t.height))
            StorePieceOverAlpha(*piece, reinterpret_cast<uint8_t*>(t.bits), ptrdiff_t(t.stride) * 4);
        else
            SoftPutImageRotated(t, bounds, p, sourceRect, x, y, color, mode, 0.0, 0.0f, 0.0f);
    }
    NotePixelsEdited();
}

void MemoryImage::PutImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                  const Color& color, DrawMode mode, double angle, float centerX, float centerY)
{
    if (!source)
        return;
    source->drawn = true;
    const float position[2] = {x, y};
    double bounds[4];
    // Bounds are computed before the source type is checked; a false result skips both the draw
    // and the edit note.
    if (!RotatedBlitBounds(position, sourceRect, clip, bounds, centerX, centerY, angle))
        return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src)
        return;
    // The resampler reads 2 x 2 blocks inside the source rectangle, which
    // must lie inside the source picture.
    const Rect s = CutToPicture(sourceRect, src->width, src->height);
    PixelTarget t;
    PixelSource p;
    // A source rectangle that sticks out of the picture makes s differ, so nothing is drawn, yet
    // NotePixelsEdited still runs.
    if (s == sourceRect && TargetPixels(*this, t) && SourcePixels(*src, p))
        SoftPutImageRotated(t, bounds, p, s, x, y, color, mode, angle, centerX, centerY);
    NotePixelsEdited();
}

void MemoryImage::PutImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                 const Color& color, DrawMode, const Rect& sourceRect, int smooth)
{
    if (!source)
        return;
    source->drawn = true;
    // A target with no bits skips the draw but still notes an edit.
    if (const PixelBuffer target = BitsBuffer(); target.bits)
        PutImageQuad(source, x, y, matrix, clip, color, sourceRect, smooth, target);
    NotePixelsEdited();
}

void MemoryImage::PutImageQuad(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                               const Color& color, const Rect& sourceRect, int smooth, const PixelBuffer& target)
{
    if (!source)
        return;
    source->drawn = true;
    if (!target.bits)
        return;
    // Any nonzero smooth selects the filtered rasterization.
    RasterizeImageQuad(source, x, y, matrix, clip, color, sourceRect, target, smooth != 0);
}

} // namespace Quib
