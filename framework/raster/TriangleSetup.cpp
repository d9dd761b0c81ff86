/*
 * Draws textured or flat triangle strips into a pixel buffer, cutting each triangle to a clip
 * rectangle that has itself been cut to the destination. TriangleBatch works out once the clip
 * bounds, the texture description and the filler routines for one call. Each triangle then either
 * goes straight to a filler, or is first clipped side by side into a convex polygon and fanned
 * into triangles. Corners made by clipping come from a per-thread pool that ClipPolygonToRect
 * empties on every call, so clipped corners are only valid until the next clip on that thread. For
 * 32-bit blue-green-red targets, red and blue are exchanged in a box around the corners before
 * drawing and exchanged back after.
 */
#include "framework/raster/TriangleSetup.h"

#include "framework/raster/ScanConvert.h"

#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Quib {
namespace {

// Corners made by clipping; a convex triangle needs at most 8 (two per side).
constexpr int CLIP_POOL_SIZE = 32;
// Each thread clips into its own pool, so triangles drawn on different threads do not overwrite
// each other's corners.
thread_local TriangleVertex clipPool[CLIP_POOL_SIZE];
thread_local int clipPoolUsed = 0;

// Fixed-point coordinates are 16.16 in 32 bits.
constexpr int MAX_TARGET_SIZE = 32767;

TriangleVertex* NewClipCorner()
{
    // When the pool is full this returns null; ClipSide then treats the whole clip as failed.
    return clipPoolUsed < CLIP_POOL_SIZE ? &clipPool[clipPoolUsed++] : nullptr;
}

// Blends each of the four bytes on its own, with weight t on inside and 1 - t on outside, clamping
// the result to 0..255. For example, a byte of 200 inside and 100 outside at t = 0.25 gives 100 +
// 0.25 * 100 = 125.
uint32_t LerpColour(uint32_t inside, uint32_t outside, float t)
{
    uint32_t packed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((inside >> shift) & 0xFF);
        const int b = static_cast<int>((outside >> shift) & 0xFF);
        const float c = Scan::ClampFinite(static_cast<float>(b) + t * static_cast<float>(a - b), 0, 255);
        packed |= static_cast<uint32_t>(c) << shift;
    }
    return packed;
}

void Interpolate(TriangleVertex& r, const TriangleVertex& a, const TriangleVertex& b, float t)
{
    // t = 1 gives corner a and t = 0 gives corner b, so callers pass the inside corner as a.
    r.x = b.x + (a.x - b.x) * t;
    r.y = b.y + (a.y - b.y) * t;
    r.u = b.u + (a.u - b.u) * t;
    r.v = b.v + (a.v - b.v) * t;
    r.color = LerpColour(a.color, b.color, t);
}

// Sutherland-Hodgman against one side; outside(corner) says which side.
template <class Outside, class Interp>
int ClipSide(const TriangleVertex* const* in, const TriangleVertex** out, Outside outside, Interp interp)
{
    // The input ends at its first null or after MAX_CLIP_CORNERS entries.
    int n = 0;
    while (n < MAX_CLIP_CORNERS && in[n])
        ++n;
    if (n == 0) {
        out[0] = nullptr;
        return 0;
    }
    int written = 0;
    const auto emit = [&](const TriangleVertex* c) {
        // Keeps one slot free for the terminating null written at the end.
        if (!c || written >= MAX_CLIP_CORNERS - 1)
            return false;
        out[written++] = c;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const TriangleVertex* s = in[i];
        const TriangleVertex* p = in[(i + 1) % n];
        // Walks each edge s to p, wrapping from the last corner back to the first. An inside s is
        // kept. An edge that crosses the side adds the crossing point, always interpolated from
        // its inside end.
        const bool sOut = outside(*s), pOut = outside(*p);
        bool ok = true;
        if (!sOut) {
            ok = emit(s);
            if (ok && pOut) {
                TriangleVertex* c = NewClipCorner();
                if (c)
                    interp(*c, *s, *p);
                ok = emit(c);
            }
        } else if (!pOut) {
            TriangleVertex* c = NewClipCorner();
            if (c)
                interp(*c, *p, *s);
            ok = emit(c);
        }
        // A full pool or a full list gives an empty, null-terminated result rather than a partial
        // polygon.
        if (!ok) {
            out[0] = nullptr;
            return 0;
        }
    }
    out[written] = nullptr;
    return written;
}

// Float to 16.16 (or texel) fixed point, truncated toward zero; NaN gives 0
// and values out of range saturate.
[[gnu::always_inline]] inline int32_t ToFixed(double value)
{
    if (!(value == value))
        return 0;
    // The value is clamped to the int32 range before the cast, so the cast cannot overflow; the
    // cast drops the fraction, so 98304.7 becomes 98304.
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

bool FinitePosition(const TriangleVertex& c) { return std::isfinite(c.x) && std::isfinite(c.y); }

// 32-bit pixels whose channels run blue, green, red from the low byte up.
bool BlueGreenRed(const PixelFormat& f)
{
    return f.bitCount == 32 && f.red.mask == 0xFF && f.green.mask == 0xFF00 && f.blue.mask == 0xFF0000;
}

// Exchanges red and blue of the 32-bit pixels in columns x0 .. x1 - 1 of
// rows y0 .. y1 - 1.
void ExchangeRedAndBlue(const PixelBuffer& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    for (int64_t y = y0; y < y1; ++y) {
        // The row pointer is computed in 64 bits, so y * pitch cannot overflow for targets up to
        // MAX_TARGET_SIZE.
        uint8_t* p = target.bits + y * target.pitch + x0 * 4;
        for (int64_t x = x0; x < x1; ++x, p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            // Keeps bytes 1 and 3 and swaps bytes 0 and 2, so 0x11223344 becomes 0x11443322.
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(p, &v, 4);
        }
    }
}

} // namespace

void InterpolateCornerAtX(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float bound)
{
    // For example, outside.x = -2, inside.x = 6 and bound 0 give t = 2 / 8 = 0.25, and the new x
    // is -2 + 8 * 0.25 = 0.
    const float t = (bound - outside.x) / (inside.x - outside.x);
    Interpolate(result, inside, outside, t);
}

void InterpolateCornerAtY(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float bound)
{
    const float t = (bound - outside.y) / (inside.y - outside.y);
    Interpolate(result, inside, outside, t);
}

int ClipPolygonLeft(const TriangleVertex* const* in, const TriangleVertex** out, float bound)
{
    return ClipSide(
        in, out, [bound](const TriangleVertex& c) { return c.x < bound; },
        [bound](TriangleVertex& r, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateCornerAtX(r, a, b, bound);
        });
}

int ClipPolygonRight(const TriangleVertex* const* in, const TriangleVertex** out, float bound)
{
    return ClipSide(
        in, out, [bound](const TriangleVertex& c) { return c.x > bound; },
        [bound](TriangleVertex& r, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateCornerAtX(r, a, b, bound);
        });
}

int ClipPolygonTop(const TriangleVertex* const* in, const TriangleVertex** out, float bound)
{
    return ClipSide(
        in, out, [bound](const TriangleVertex& c) { return c.y < bound; },
        [bound](TriangleVertex& r, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateCornerAtY(r, a, b, bound);
        });
}

int ClipPolygonBottom(const TriangleVertex* const* in, const TriangleVertex** out, float bound)
{
    return ClipSide(
        in, out, [bound](const TriangleVertex& c) { return c.y > bound; },
        [bound](TriangleVertex& r, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateCornerAtY(r, a, b, bound);
        });
}

int ClipPolygonToRect(const TriangleVertex** out, const TriangleVertex* const* in, float left, float right,
                      float top, float bottom)
{
    // Emptying the pool here makes earlier clipped corners on this thread reusable, and therefore
    // invalid.
    clipPoolUsed = 0;
    // Only the first three corners are read, so a longer input list is cut as a triangle.
    const TriangleVertex* local[4] = {in[0], in[1], in[2], nullptr};
    const TriangleVertex* temp[MAX_CLIP_CORNERS];
    out[0] = nullptr;
    // The four passes alternate between temp and out, so the bottom pass leaves its result in out.
    // Any pass that leaves fewer than three corners ends the clip with 0.
    if (ClipPolygonLeft(local, temp, left) < 3)
        return 0;
    if (ClipPolygonRight(temp, out, right) < 3)
        return 0;
    if (ClipPolygonTop(out, temp, top) < 3)
        return 0;
    const int n = ClipPolygonBottom(temp, out, bottom);
    return n < 3 ? 0 : n;
}

TriangleBatch::TriangleBatch(const RasterTexture* texture, const FillerColor& fillColour, int clipX, int clipY,
                             int clipWidth, int clipHeight, const PixelBuffer& target, bool smooth)
    : target(target)
{
    // A blue-green-red target is drawn as red-green-blue with red and blue
    // exchanged before and back after, so its pixels come out in its order.
    exchange = target.format.RasterCode() == 0 && BlueGreenRed(target.format);
    // RasterCode is 0 for formats that have no layout word. A blue-green-red target is given the
    // red-green-blue code, with alpha only if its alpha mask is the top byte.
    format = target.format.RasterCode();
    if (exchange)
        format = target.format.alphaMask == 0xFF000000u ? PIXEL_FORMAT_8888 : PIXEL_FORMAT_888;
    const int bytesPerPixel = PixelFormatBytes(format);
    // On any of these failures usable stays false, and Draw and RasterizeTriangleStrip then do
    // nothing.
    if (!target.bits || target.width <= 0 || target.height <= 0 || target.width > MAX_TARGET_SIZE ||
        target.height > MAX_TARGET_SIZE || target.pitch < target.width * bytesPerPixel ||
        target.pitch % bytesPerPixel != 0) {
        OutputDebugString("RasterizeTriangleStrip: unusable destination " + std::to_string(target.width) + "x" +
                          std::to_string(target.height) + " pitch " + std::to_string(target.pitch));
        return;
    }

    // The clip, cut to the destination: nothing outside it is written.
    x0 = std::max<int64_t>(clipX, 0);
    y0 = std::max<int64_t>(clipY, 0);
    // The sums are taken in 64 bits so that clipX + clipWidth cannot overflow. For example, clipX
    // -10, width 50 and target width 30 give columns 0 to 30 (exclusive).
    x1 = std::min<int64_t>(int64_t{clipX} + clipWidth, target.width);
    y1 = std::min<int64_t>(int64_t{clipY} + clipHeight, target.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    left = static_cast<float>(x0);
    // The float bounds are inclusive pixel indices, so the example above gives left 0 and right
    // 29.
    right = static_cast<float>(x1 - 1);
    top = static_cast<float>(y0);
    bottom = static_cast<float>(y1 - 1);

    colour = fillColour;
    const bool modulated =
        fillColour.alpha != 255 || fillColour.red != 255 || fillColour.green != 255 || fillColour.blue != 255;

    // A texture without usable pixels still draws textured: every fetch
    // gives 0.
    textured = texture != nullptr;
    const bool alphaBlended = textured && (texture->hasTransparent || texture->hasTranslucent || smooth);
    // The texture description is filled in only when the pixel count fits in 32 bits; otherwise
    // info keeps its defaults.
    if (textured && texture->pixels && texture->width > 0 && texture->height > 0 &&
        uint64_t(texture->width) * uint64_t(texture->height) <= 0xFFFFFFFFu) {
        info.pixels = texture->pixels;
        info.width = texture->width;
        info.size = static_cast<uint32_t>(texture->width) * static_cast<uint32_t>(texture->height);
        texWidth = static_cast<float>(texture->width);
        texHeight = static_cast<float>(texture->height);
    }
    // The vertex-colour filler is the same filler with FILLER_VERTEX_COLOURS set in its index, so
    // Draw can pick per call without further setup.
    const int index = FillerIndex(textured, alphaBlended, false, modulated, smooth, format);
    filler = TriangleFillerAt(index);
    colouredFiller = TriangleFillerAt(index | FILLER_VERTEX_COLOURS);
    usable = true;
}

void TriangleBatch::LeaveHole(int holeLeft, int holeTop, int holeRight, int holeBottom)
{
    // The hole is clamped to the clip box, with right and bottom as exclusive ends, and stored in
    // info, which every later fill receives.
    info.hole.left = int32_t(std::clamp<int64_t>(holeLeft, x0, x1));
    info.hole.top = int32_t(std::clamp<int64_t>(holeTop, y0, y1));
    info.hole.right = int32_t(std::clamp<int64_t>(holeRight, x0, x1));
    info.hole.bottom = int32_t(std::clamp<int64_t>(holeBottom, y0, y1));
}

void TriangleBatch::Draw(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c,
                         bool vertexColours)
{
    if (!usable)
        return;
    if (!exchange) {
        DrawUnexchanged(a, b, c, vertexColours);
        return;
    }
    int64_t box[4];
    const TriangleVertex corners[3] = {a, b, c};
    // ExchangeBox exchanges the box in place, the triangle is drawn over it, and the same box is
    // exchanged back. Pixels inside the box that the triangle does not write end up unchanged.
    ExchangeBox(corners, 3, box);
    DrawUnexchanged(a, b, c, vertexColours);
    ExchangeRedAndBlue(target, box[0], box[1], box[2], box[3]);
}

void TriangleBatch::ExchangeBox(const TriangleVertex* corners, int count, int64_t* box) const
{
    // The pixels the corners may write: their box, a pixel wider for
    // rounding in the cut, within the clip.
    int64_t boxX0 = x1, boxY0 = y1, boxX1 = x0, boxY1 = y0;
    for (int i = 0; i < count; ++i) {
        if (!FinitePosition(corners[i]))
            continue;
        // A corner is clamped into the clip and floored, then widened by one pixel each way, with
        // an exclusive end. For example, x = 10.7 gives column 10 and box columns 9 to 12.
        const auto cx = static_cast<int64_t>(std::floor(Scan::ClampFinite(corners[i].x, left, right)));
        const auto cy = static_cast<int64_t>(std::floor(Scan::ClampFinite(corners[i].y, top, bottom)));
        boxX0 = std::min(boxX0, std::max(cx - 1, x0));
        boxY0 = std::min(boxY0, std::max(cy - 1, y0));
        boxX1 = std::max(boxX1, std::min(cx + 2, x1));
        boxY1 = std::max(boxY1, std::min(cy + 2, y1));
    }
    box[0] = boxX0;
    box[1] = boxY0;
    box[2] = boxX1;
    box[3] = boxY1;
    ExchangeRedAndBlue(target, boxX0, boxY0, boxX1, boxY1);
}

void TriangleBatch::DrawUnexchanged(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c,
                                    bool vertexColours)
{
    // A triangle with any non-finite corner is dropped whole.
    if (!FinitePosition(a) || !FinitePosition(b) || !FinitePosition(c))
        return;
    const auto toFixed = [&](const TriangleVertex& v, FixedCorner& f) __attribute__((always_inline)) {
        // Rounding in the cut can leave a corner a hair outside; keep it in.
        f.x = ToFixed(Scan::ClampFinite(v.x, left, right) * 65536.0);
        f.y = ToFixed(Scan::ClampFinite(v.y, top, bottom) * 65536.0);
        if (textured) {
            // u and v are fractions of the texture, so they are scaled to texels before being
            // turned into 16.16.
            f.u = ToFixed(static_cast<double>(v.u * texWidth) * 65536.0);
            f.v = ToFixed(static_cast<double>(v.v * texHeight) * 65536.0);
        }
        if (vertexColours) {
            // Each channel of the 0xAARRGGBB colour is moved to bits 16..23, which makes it a
            // 16.16 value; alpha comes down from bits 24..31.
            f.alpha = static_cast<int32_t>((v.color >> 8) & 0xFF0000);
            f.red = static_cast<int32_t>(v.color & 0xFF0000);
            f.green = static_cast<int32_t>((v.color & 0xFF00) << 8);
            f.blue = static_cast<int32_t>((v.color & 0xFF) << 16);
        }
    };
    const TriangleFiller fill = vertexColours ? colouredFiller : filler;
    const auto inside = [this](const TriangleVertex& v) {
        return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom;
    };
    // The shortcut needs all three corners within the inclusive bounds, in which case the cut
    // would change nothing.
    if (!alwaysCut && inside(a) && inside(b) && inside(c)) {
        // Wholly inside the clip: the cut would give the same three corners.
        FixedCorner fixed[3];
        toFixed(a, fixed[0]);
        toFixed(b, fixed[1]);
        toFixed(c, fixed[2]);
        fill(fixed, target.bits, target.pitch, info, colour);
        return;
    }
    const TriangleVertex* in[4] = {&a, &b, &c, nullptr};
    const TriangleVertex* clipped[MAX_CLIP_CORNERS];
    const int n = ClipPolygonToRect(clipped, in, left, right, top, bottom);
    if (n == 0)
        return;
    FixedCorner fixed[MAX_CLIP_CORNERS];
    for (int k = 0; k < n; ++k)
        toFixed(*clipped[k], fixed[k]);
    // The clipped polygon is convex, so it is drawn as a fan from corner 0. For example, five
    // corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int k = 2; k < n; ++k) {
        const FixedCorner corners[3] = {fixed[0], fixed[k - 1], fixed[k]};
        fill(corners, target.bits, target.pitch, info, colour);
    }
}

void RasterizeTriangleStrip(const TriangleVertex* corners, int count, const RasterTexture* texture,
                            const FillerColor& colour, int clipX, int clipY, int clipWidth, int clipHeight,
                            const PixelBuffer& target, bool smooth, bool vertexColours)
{
    if (!corners || count < 3)
        return;
    TriangleBatch batch(texture, colour, clipX, clipY, clipWidth, clipHeight, target, smooth);
    if (!batch.usable)
        return;
    int64_t box[4] = {};
    // One box around every strip corner is exchanged once for the whole strip, not once per
    // triangle.
    if (batch.exchange)
        batch.ExchangeBox(corners, count, box);
    for (int i = 3; i <= count; ++i) {
        // Every second triangle swaps its last two corners, so triangle i = 4 draws corners 1, 3,
        // 2 and keeps the strip's winding.
        if ((i - 3) % 2 == 1)
            batch.DrawUnexchanged(corners[i - 3], corners[i - 1], corners[i - 2], vertexColours);
        else
            batch.DrawUnexchanged(corners[i - 3], corners[i - 2], corners[i - 1], vertexColours);
    }
    if (batch.exchange)
        ExchangeRedAndBlue(target, box[0], box[1], box[2], box[3]);
}

bool RasterizerCanDrawInto(const PixelFormat& format)
{
    // These are the same conditions that the TriangleBatch constructor accepts as drawable.
    return format.RasterCode() != 0 || BlueGreenRed(format);
}

} // namespace Quib
