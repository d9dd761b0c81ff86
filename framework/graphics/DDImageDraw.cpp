// The drawing rule of DDImage: the render target draws through the 3-D
// device (or a surface blit), an image that cannot be drawn on its surface
// draws with the MemoryImage code on its bits, and otherwise the locked
// surface is drawn into and becomes the only copy of the pixels.

#include "framework/core/ScanSpan.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/LineSteppers.h"
#include "framework/graphics/SoftwareRender.h"
#include "framework/graphics/TriangleRasterizer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Quib {

namespace {

// Locks the surface and hands it to draw as a rasterizer target (when the
// rasterizer can write its layout); false when it could not be locked.
template <class Draw>
bool RasterizeIntoSurface(DDImage& image, Draw&& draw)
{
    // EnsureSurface runs before the lock so that an image holding only bits first gets a surface
    // made from them.
    if (image.noSurfaceAccess || !image.EnsureSurface() || !image.AcquireSurfaceLock())
        return false;
    PixelBuffer target = PixelBuffer::FromSurface(image.lockDesc);
    // Clearing the alpha mask makes the rasterizer write opaque pixels into the surface.
    target.format.alphaMask = 0; // surface pixels are drawn opaque
    // A layout the rasterizer cannot write skips the draw, but the lock was taken, so the result
    // is still true.
    if (RasterizerCanDrawInto(target.format))
        draw(target);
    image.ReleaseSurfaceLock();
    return true;
}

} // namespace

bool DDImage::DrawsInSoftware(bool keyExempt) const
{
    // keyExempt lets an image whose key comes from its first pixel keep the surface path despite
    // transparent pixels: fills and rotated copies pass true, lines pass false, so any transparent
    // image draws its lines in software.
    return softwareOnly || hasAlpha || (hasTrans && !(keyExempt && colorKeyFromFirstPixel)) || In3DMode();
}

void DDImage::FinishSurfaceDraw()
{
    // Without a surface the memory copies are all there is. With one, it
    // alone holds the new picture: textures made before are out of date.
    if (surface) {
        // Once the surface alone holds the new picture, the bits and any textures made from them
        // are stale.
        DropMemoryCopies();
        ReleaseTextures();
    }
}

bool DDImage::BlitSurface(DDImage* source, const SurfaceRect& dest, const SurfaceRect& src, bool* relocked)
{
    // A transparent source needs a colour key to blit, so a surface without a key refuses. The
    // destination's surface is made last, only after the source has passed its checks.
    if (!source || !source->surface || (source->hasTrans && source->keyUnavailable) || !EnsureSurface())
        return false;
    const uint32_t flags = DDBLT_WAIT | (source->hasTrans ? uint32_t(DDBLT_KEYSRC) : 0u);
    // A lock held by a caller is released around the blit and taken again afterwards, which
    // refreshes lockDesc; with no lock held, relocked comes back true.
    if (lockCount > 0)
        surface->Unlock();
    surface->Blt(&dest, source->surface, &src, flags);
    const bool locked = lockCount == 0 || Succeeded(surface->Lock(&lockDesc, DDLOCK_WAIT));
    if (relocked)
        *relocked = locked;
    return true;
}

// ---- Untextured drawing

bool DDImage::TryFillPolygon(const Point* vertices, int count, const Rect& clip, const Color& color, DrawMode mode,
                             int tx, int ty)
{
    // False tells the caller to fill the polygon its own way; only the render target with a device
    // fills it here.
    if (!IsRenderTarget() || !display->d3d)
        return false;
    display->d3d->FillPoly(vertices, count, &clip, color, mode, tx, ty);
    return true;
}

void DDImage::FillRectangle(const Rect& rect, const Color& color, DrawMode mode)
{
    // A render target with no device draws nothing.
    if (IsRenderTarget()) {
        if (display->d3d)
            display->d3d->FillRect(rect, color, mode);
        return;
    }
    ApplyBitsChange();
    if (DrawsInSoftware(true)) {
        MemoryImage::FillRectangle(rect, color, mode);
        return;
    }
    // Other modes draw nothing on the surface path, yet FinishSurfaceDraw still runs.
    if (mode == DRAWMODE_NORMAL)
        SurfaceFillRectangle(rect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfaceFillRectangleAdditive(rect, color);
    FinishSurfaceDraw();
}

namespace {

// Horizontal and vertical lines are rectangle fills; false for others.
bool AxisLineRect(double x1, double y1, double x2, double y2, Rect& r)
{
    // Horizontal example: (2,5) to (7,5) gives Rect(2, 5, 7 - 2 + 1 = 6, 0 + 1 = 1).
    if (y1 == y2) {
        const int left = TruncToInt(std::min(x1, x2));
        r = Rect(left, TruncToInt(y1), TruncToInt(std::max(x1, x2)) - left + 1, TruncToInt(y2 - y1 + 1));
        return true;
    }
    // Vertical example: (3,1) to (3,4) gives Rect(3, 1, 1, 4).
    if (x1 == x2) {
        const int top = TruncToInt(std::min(y1, y2));
        r = Rect(TruncToInt(x1), top, TruncToInt(x2 - x1 + 1), TruncToInt(std::max(y1, y2)) - top + 1);
        return true;
    }
    return false;
}

} // namespace

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode, bool smooth)
{
    // The plain and the smooth line both go through the device's one line call.
    if (IsRenderTarget()) {
        // The render target draws no anti-aliased lines of its own.
        if (display->d3d)
            display->d3d->DrawLine(color, mode, x1, y1, x2, y2);
        return;
    }
    if (DrawsInSoftware(false)) {
        if (smooth)
            MemoryImage::DrawSmoothLineSegment(x1, y1, x2, y2, color, mode);
        else
            MemoryImage::DrawLineSegment(x1, y1, x2, y2, color, mode);
        return;
    }
    Rect r;
    // FillRectangle chooses its path again with its own, key-exempt test and runs
    // FinishSurfaceDraw itself.
    if (AxisLineRect(x1, y1, x2, y2, r)) {
        FillRectangle(r, color, mode);
        return;
    }
    // DRAWMODE_NORMAL_COLOR shares the normal surface line; modes other than these draw nothing.
    if (mode == DRAWMODE_NORMAL || mode == DRAWMODE_NORMAL_COLOR) {
        ApplyBitsChange();
        if (smooth)
            SurfaceDrawSmoothLine(x1, y1, x2, y2, color);
        else
            SurfaceDrawLine(x1, y1, x2, y2, color);
    } else if (mode == DRAWMODE_ADDITIVE) {
        ApplyBitsChange();
        if (smooth)
            SurfaceDrawSmoothLineAdditive(x1, y1, x2, y2, color);
        else
            SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
    }
    FinishSurfaceDraw();
}

void DDImage::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    DrawLine(x1, y1, x2, y2, color, mode, false);
}

void DDImage::DrawSmoothLineSegment(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    DrawLine(x1, y1, x2, y2, color, mode, true);
}

void DDImage::FillSpansWithCoverage(const ScanSpan* spans, int count, const Color& color, DrawMode mode,
                                    const uint8_t* coverage, int coverageLeft, int coverageTop, int coverageStride)
{
    // A null span list or a count of zero or less draws nothing.
    if (count <= 0 || !spans)
        return;
    if (IsRenderTarget()) {
        // Work on a copy: the caller's spans stay as they were.
        std::vector<ScanSpan> local(spans, spans + count);
        // The bounds are kept in 64 bits so that x + length - 1 cannot overflow.
        int64_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (const ScanSpan& s : local) {
            left = std::min<int64_t>(left, s.x);
            top = std::min<int64_t>(top, s.y);
            right = std::max<int64_t>(right, int64_t(s.x) + s.length - 1);
            bottom = std::max<int64_t>(bottom, s.y);
        }
        // Only the part on this image is drawn: the scratch image is no
        // larger (its own fill cuts the spans to it).
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
        right = std::min<int64_t>(right, int64_t(width) - 1);
        bottom = std::min<int64_t>(bottom, int64_t(height) - 1);
        const int64_t w = right - left + 1, h = bottom - top + 1;
        // Nothing is drawn when the spans miss the image entirely or ImagePixelCount reports a
        // negative count for the size.
        if (w <= 0 || h <= 0 || ImagePixelCount(w, h) < 0)
            return;
        // The coverage origin below is shifted by the same left and top, so each span keeps its
        // place against the coverage bytes.
        for (ScanSpan& s : local) {
            s.x -= int32_t(left);
            s.y -= int32_t(top);
        }
        MemoryImage scratch(nullptr);
        scratch.Resize(int(w), int(h));
        // The qualified call skips this class's override and runs the MemoryImage fill on the
        // scratch bits.
        scratch.MemoryImage::FillSpansWithCoverage(local.data(), count, color, mode, coverage,
                                                   coverageLeft - int(left), coverageTop - int(top),
                                                   coverageStride);
        // Opaque white keeps the scratch colours as the fill made them when they are copied onto
        // the render target.
        PutImage(&scratch, int(left), int(top), Rect(0, 0, int(w), int(h)), Color::White, mode);
        return;
    }
    // Off the render target the spans always go into the surface; there is no software test here.
    SurfaceFillSpansWithCoverage(*this, spans, count, color, coverage, coverageLeft, coverageTop, coverageStride);
    FinishSurfaceDraw();
}

// ---- Image copies

void DDImage::RenderTargetPutImage(Image* source, int x, int y, const Rect& sr, const Color& color, DrawMode mode)
{
    D3DInterface* d3d = display->d3d;
    if (!d3d)
        return;
    auto* ddSource = dynamic_cast<DDImage*>(source);
    // The direct surface blit is taken only with no device transform, normal mode, opaque white
    // and no alpha in the source; when BlitSurface refuses, the textured paths below are used.
    if (ddSource && ddSource->surface && !d3d->HasTransform() && mode == DRAWMODE_NORMAL && color.IsOpaqueWhite() &&
        !ddSource->hasAlpha &&
        BlitSurface(ddSource, {x, y, x + sr.width, y + sr.height}, {sr.x, sr.y, sr.x + sr.width, sr.y + sr.height}))
        return;
    // Under a device transform the copy is a transformed blit of the translation to (x, y), passed
    // no clip rectangle.
    if (d3d->HasTransform()) {
        d3d->BltTransformed(color, sr, source, nullptr, mode, Matrix3x3::Translation(float(x), float(y)), true,
                            0.0f, 0.0f, false);
        return;
    }
    // A source that is not a MemoryImage cannot become a texture and draws nothing.
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (texture && d3d->PrepareTexture(texture, mode, false))
        d3d->DrawTexturePieces(texture, x, y, sr, color);
}

void DDImage::PutImage(Image* source, int x, int y, const Rect& sourceRect, const Color& color, DrawMode mode)
{
    if (!source)
        return;
    source->drawn = true;
    ApplyBitsChange();
    if (IsRenderTarget()) {
        RenderTargetPutImage(source, x, y, sourceRect, color, mode);
        return;
    }
    // The two cursor-area images stay on the surface path even in 3-D mode.
    const bool cursorArea =
        display && (this == display->cursorAreaImages[0] || this == display->cursorAreaImages[1]);
    // This is DrawsInSoftware(false) apart from the cursor-area exception.
    if (softwareOnly || hasAlpha || (hasTrans && !colorKeyFromFirstPixel) || (In3DMode() && !cursorArea)) {
        MemoryImage::PutImage(source, x, y, sourceRect, color, mode);
        return;
    }
    if (mode == DRAWMODE_NORMAL)
        SurfacePutImage(source, x, y, sourceRect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfacePutImageAdditive(source, x, y, sourceRect, color);
    FinishSurfaceDraw();
}

void DDImage::PutImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                               const Color& color, DrawMode mode)
{
    if (!source)
        return;
    source->drawn = true;
    // Off the render target a subpixel copy is a rotated copy with angle 0 about (0,0).
    if (!IsRenderTarget()) {
        PutImageRotated(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f);
        return;
    }
    D3DInterface* d3d = display->d3d;
    if (!d3d)
        return;
    // The visible width in doubles: for x = 10.5, width 20 and a clip from 0 to 25, min(30.5, 25)
    // - max(10.5, 0) = 14.5.
    const double visibleW =
        std::max(0.0, std::min<double>(x + sourceRect.width, double(clip.x) + clip.width) - std::max<double>(x, clip.x));
    const double visibleH = std::max(
        0.0, std::min<double>(y + sourceRect.height, double(clip.y) + clip.height) - std::max<double>(y, clip.y));
    if (visibleW <= 0 || visibleH <= 0)
        return;
    // A copy that is partly clipped needs the clip passed to the device; a copy that is wholly
    // visible can skip it.
    if (visibleW < sourceRect.width || visibleH < sourceRect.height) {
        d3d->BltTransformed(color, sourceRect, source, &clip, mode, Matrix3x3::Translation(x, y), true, 0.0f, 0.0f,
                            false);
        return;
    }
    if (d3d->HasTransform()) {
        d3d->BltTransformed(color, sourceRect, source, nullptr, mode, Matrix3x3::Translation(x, y), true, 0.0f,
                            0.0f, false);
        return;
    }
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (texture && d3d->PrepareTexture(texture, mode, true))
        d3d->TextureBlt(texture, x, y, sourceRect, color);
}

void DDImage::PutImageSubpixelCached(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                     const Color& color, DrawMode mode, FilteredPieces& pieces)
{
    if (!source)
        return;
    // Only an opaque white normal copy off the render target uses the cached pieces.
    if (IsRenderTarget() || mode != DRAWMODE_NORMAL || !color.IsOpaqueWhite())
        PutImageSubpixel(source, x, y, sourceRect, clip, color, mode);
    else
        PutRotated(source, x, y, sourceRect, clip, color, mode, 0.0, 0.0f, 0.0f, &pieces);
}

void DDImage::PutImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                              const Color& color, DrawMode mode, double angle, float centerX, float centerY)
{
    PutRotated(source, x, y, sourceRect, clip, color, mode, angle, centerX, centerY, nullptr);
}

void DDImage::PutRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                         const Color& color, DrawMode mode, double angle, float centerX, float centerY,
                         FilteredPieces* pieces)
{
    if (!source)
        return;
    source->drawn = true;
    // Without surface access nothing is drawn, not even in software.
    if (noSurfaceAccess)
        return;
    ApplyBitsChange();
    if (IsRenderTarget()) {
        if (!display->d3d)
            return;
        const float a = float(angle);
        Matrix3x3 turn;
        turn.m[0][0] = std::cos(a);
        turn.m[0][1] = std::sin(a);
        turn.m[1][0] = -std::sin(a);
        turn.m[1][1] = std::cos(a);
        // Moves the centre to the origin, turns about it, then moves it to (x + centerX, y +
        // centerY), so the source turns about (centerX, centerY) measured from its top-left
        // corner.
        const Matrix3x3 m = Matrix3x3::Product(Matrix3x3::Product(Matrix3x3::Translation(x + centerX, y + centerY),
                                                                  turn),
                                               Matrix3x3::Translation(-centerX, -centerY));
        display->d3d->BltTransformed(color, sourceRect, source, &clip, mode, m, true, 0.0f, 0.0f, false);
        return;
    }
    // With pieces the angle is 0, so the cached subpixel copy stands in for the rotated one.
    if (DrawsInSoftware(true)) {
        if (pieces)
            MemoryImage::PutImageSubpixelCached(source, x, y, sourceRect, clip, color, mode, *pieces);
        else
            MemoryImage::PutImageRotated(source, x, y, sourceRect, clip, color, mode, angle, centerX, centerY);
        return;
    }
    const float position[2] = {x, y};
    double bounds[4];
    // No bounds means nothing of the turned source falls inside the clip.
    if (!RotatedBlitBounds(position, sourceRect, clip, bounds, centerX, centerY, angle))
        return;
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (!texture) {
        FinishSurfaceDraw();
        return;
    }
    // The source's pending changes are applied before its pixels are read.
    texture->ApplyBitsChange();
    // A failed lock draws nothing and keeps the memory copies.
    if (!AcquireSurfaceLock())
        return;
    RotateIntoSurface(texture, bounds, sourceRect, x, y, color, mode, angle, centerX, centerY, pieces);
    ReleaseSurfaceLock();
    FinishSurfaceDraw();
}

void DDImage::PutImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                const Color& color, DrawMode mode, bool fast)
{
    if (!source)
        return;
    source->drawn = true;
    ApplyBitsChange();
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (IsRenderTarget()) {
        D3DInterface* d3d = display->d3d;
        // A zero source side would divide by zero in the scale below.
        if (!d3d || !texture || sourceRect.width == 0 || sourceRect.height == 0)
            return;
        // Example: a 16x16 source into 32x8 scales by 2 and 0.5, then moves to the destination's
        // corner.
        Matrix3x3 m = Matrix3x3::Product(Matrix3x3::Translation(float(destRect.x), float(destRect.y)),
                                         Matrix3x3::Scaling(float(destRect.width) / float(sourceRect.width),
                                                            float(destRect.height) / float(sourceRect.height)));
        // Filtering is asked for unless the stretch is fast, and always under a device transform.
        if (!d3d->PrepareTexture(texture, mode, !fast || d3d->HasTransform()))
            return;
        // The device transform is applied outermost, after the placement.
        if (d3d->HasTransform())
            m = Matrix3x3::Product(d3d->TopTransform(), m);
        d3d->TextureBltTransformed(texture, m, color, sourceRect, clip, 0.0f, 0.0f, false);
        return;
    }
    // A fast stretch skips the software path even for an image with alpha or transparent pixels.
    if (!fast && (softwareOnly || hasAlpha || hasTrans || In3DMode())) {
        MemoryImage::PutImageStretched(source, destRect, sourceRect, clip, color, mode, false);
        return;
    }
    Rect R;
    DoubleRect area;
    // R is the visible destination and area the part of the source that maps onto it, in doubles.
    if (!ClipStretchRects(destRect, sourceRect, clip, R, area))
        return;
    if (fast) {
        auto* ddSource = dynamic_cast<DDImage*>(source);
        bool relocked = false;
        // FinishSurfaceDraw runs after the blit only when relocked reports true, which it always
        // does when no lock was held.
        if (ddSource && color.IsOpaqueWhite() && mode == DRAWMODE_NORMAL && !ddSource->hasAlpha && ddSource->EnsureSurface() &&
            BlitSurface(ddSource, {R.x, R.y, R.x + R.width, R.y + R.height},
                        {TruncToInt(area.x), TruncToInt(area.y), TruncToInt(area.x + area.width),
                         TruncToInt(area.y + area.height)},
                        &relocked)) {
            if (relocked)
                FinishSurfaceDraw();
            return;
        }
        if (!texture || noSurfaceAccess)
            return;
        // The nearest stretch reports false only when the lock fails, and the memory copies then
        // stay.
        if (StretchIntoSurface(texture, R, area, color, mode, false))
            FinishSurfaceDraw();
        return;
    }
    if (!texture)
        return;
    // The smooth path filters into a scratch picture the size of R, then copies it plainly, and
    // PutImage picks the surface or the software path for that copy.
    MemoryImage scratch(nullptr);
    scratch.Resize(R.width, R.height);
    if (!scratch.StretchFiltered(texture, Rect(0, 0, R.width, R.height), area))
        return;
    // The filter leaves colour weighted by its coverage in the scratch
    // picture, and the blit weights it by alpha again: turn it back into
    // plain colour first, the exact inverse of the blit's premultiplication,
    // so the surface gets what the filter gives on bits.
    if (uint32_t* words = scratch.Pixels())
        FromDisplayCopyPixels(words, words, size_t(R.width) * size_t(R.height), PixelFormat::Argb32(true));
    scratch.NotePixelsEdited();
    PutImage(&scratch, R.x, R.y, Rect(0, 0, R.width, R.height), color, mode);
    FinishSurfaceDraw();
}

void DDImage::PutImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                             const Color& color, DrawMode mode, const Rect& sourceRect, int smooth)
{
    if (!source)
        return;
    source->drawn = true;
    if (IsRenderTarget()) {
        D3DInterface* d3d = display->d3d;
        auto* texture = dynamic_cast<MemoryImage*>(source);
        // Smoothing is asked for when smooth is nonzero, and always under a device transform.
        if (!d3d || !texture || !d3d->PrepareTexture(texture, mode, smooth != 0 || d3d->HasTransform()))
            return;
        // The source's centre goes to the origin before the matrix is applied: a 40x20 source is
        // shifted by (-20, -10), so its centre lands at (x, y).
        Matrix3x3 m = Matrix3x3::Product(Matrix3x3::Product(Matrix3x3::Translation(x, y), matrix),
                                         Matrix3x3::Translation(-float(sourceRect.width) / 2.0f,
                                                                -float(sourceRect.height) / 2.0f));
        if (d3d->HasTransform())
            m = Matrix3x3::Product(d3d->TopTransform(), m);
        d3d->TextureBltTransformed(texture, m, color, sourceRect, clip, 0.0f, 0.0f, false);
        return;
    }
    // Off the render target there is no software fallback: when the lock fails, nothing is drawn.
    if (RasterizeIntoSurface(*this, [&](const PixelBuffer& target) {
            RasterizeImageQuad(source, x, y, matrix, clip, color, sourceRect, target, smooth != 0);
        }))
        FinishSurfaceDraw();
}

void DDImage::PutTexturedTriangles(Image* source, const TriangleVertex* vertices, int triangleCount,
                                   const Rect& clip, const Color& color, DrawMode mode, float x, float y, int smooth)
{
    // A null source is not rejected and is passed on as it is.
    if (source)
        source->drawn = true;
    if (IsRenderTarget()) {
        if (display->d3d)
            display->d3d->Blt(vertices, triangleCount, color, mode, source, x, y, smooth != 0);
        return;
    }
    if (RasterizeIntoSurface(*this, [&](const PixelBuffer& target) {
            RasterizeTriangleList(source, vertices, triangleCount, clip, color, target, x, y, smooth != 0,
                                  coveredArea);
        }))
        FinishSurfaceDraw();
}

void DDImage::PutImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                               DrawMode mode)
{
    if (!source)
        return;
    ApplyBitsChange();
    if (IsRenderTarget()) {
        if (display->d3d)
            display->d3d->PutImageMirrored(source, float(x), float(y), sourceRect, color, mode);
        return;
    }
    // There is no software test here: off the render target this copy always goes to the surface,
    // and other modes draw nothing.
    if (mode == DRAWMODE_NORMAL)
        SurfacePutImageMirrored(source, x, y, sourceRect, color);
    else if (mode == DRAWMODE_ADDITIVE)
        SurfacePutImageMirroredAdditive(source, x, y, sourceRect, color);
    FinishSurfaceDraw();
}

void DDImage::PutImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                        const Rect& clip, const Color& color, DrawMode mode, bool fast)
{
    if (!source)
        return;
    source->drawn = true;
    ApplyBitsChange();
    if (IsRenderTarget()) {
        if (display->d3d)
            display->d3d->PutImageStretchedMirrored(source, destRect, sourceRect, clip, color, mode, fast, true);
        return;
    }
    const Rect visible = destRect.Intersection(clip);
    if (visible.width <= 0 || visible.height <= 0 || destRect.width <= 0 || destRect.height <= 0)
        return;
    // Source pixels per destination pixel along each axis.
    const double sx = double(sourceRect.width) / destRect.width, sy = double(sourceRect.height) / destRect.height;
    const double destRight = double(destRect.x) + destRect.width, visibleRight = double(visible.x) + visible.width;
    // Mirrored, the left of the visible part maps to the right of the source. Example: a
    // destination at x 0 with width 100, a source width of 50 (sx = 0.5) and a visible part from
    // 20 to 80 give area x = 0.5 * 20 = 10 and width = 50 + 0.5 * (60 - 100) = 30.
    const DoubleRect area(sx * (destRight - visibleRight) + sourceRect.x,
                          sy * (visible.y - destRect.y) + sourceRect.y,
                          sourceRect.width + sx * (visible.width - destRect.width),
                          sourceRect.height + sy * (visible.height - destRect.height));
    // Written as !(> 0) so that a NaN size is rejected as well.
    if (!(area.width > 0) || !(area.height > 0))
        return;
    if (auto* texture = dynamic_cast<MemoryImage*>(source)) {
        // A failed lock returns before FinishSurfaceDraw, so the memory copies stay.
        if (noSurfaceAccess || !StretchIntoSurface(texture, visible, area, color, mode, true))
            return;
    }
    FinishSurfaceDraw();
}

} // namespace Quib
