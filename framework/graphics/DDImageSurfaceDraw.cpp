// Drawing straight into a DDImage's locked surface, in the display's 16- or
// 32-bit layout. Each routine has its own colour conversion; they differ at
// 255 on purpose, so each keeps its own formula.

#include "framework/core/ScanSpan.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/FilteredPieces.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/LineSteppers.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/RotatedSampler.h"
#include "framework/graphics/SurfacePixels.h"
#include "framework/graphics/loops/PixelLoops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Quib {

namespace {

// The two 32-bit layouts; PixelOf, MixCoverage and BlendPremultiplied pick their word type and
// fixed byte masks from this test, and every other kind is handled as 16-bit words.
constexpr bool IsWide(PixelKind k)
{
    return k == PixelKind::Rgb32 || k == PixelKind::Other32;
}

// The word type each routine reads and writes rows in: uint32_t for Rgb32 and Other32, uint16_t
// for the 16-bit kinds. Dispatch never instantiates None, so None never reaches a row access.
template <PixelKind K>
using PixelOf = std::conditional_t<IsWide(K), uint32_t, uint16_t>;

// Only meaningful where HasSpread(k) holds: any kind other than R5G6B5 gets kSpread555, so every
// caller guards it with HasSpread.
constexpr uint32_t SpreadMaskOf(PixelKind k)
{
    return k == PixelKind::R5G6B5 ? kSpread565 : kSpread555;
}

// The two fixed 16-bit layouts that can use Spread and Fold to weight all three fields with one
// multiply; Other16 falls through to the per-mask loops.
constexpr bool HasSpread(PixelKind k)
{
    return k == PixelKind::R5G6B5 || k == PixelKind::X1R5G5B5;
}

// Cuts an image copy of sr at (x, y) to the source picture (srcW x srcH)
// and to the surface; mirrored copies draw source column sr.x + i at
// x + sr.width - 1 - i. False when nothing is left.
bool CutCopy(const SurfaceView& v, int srcW, int srcH, int& x, int& y, Rect& sr, bool mirrored)
{
    // The source rectangle is cut to the picture first. Example: sr = (-3, 0, 10, 5) on an 8-wide
    // source leaves inSource = (0, 0, 7, 5); unmirrored, the shift is 3, so drawing starts at x +
    // 3. Mirrored, the shift is (-3 + 10) - (0 + 7) = 0, because the cut-off left columns would
    // have landed at the right end.
    const Rect inSource = sr.Intersection(Rect(0, 0, srcW, srcH));
    if (inSource.width <= 0 || inSource.height <= 0)
        return false;
    // Positions are clamped into half the int32 range before narrowing, so a far-off x or y plus
    // the shift cannot wrap around.
    auto clampPos = [](int64_t p) { return int32_t(std::clamp<int64_t>(p, INT32_MIN / 2, INT32_MAX / 2)); };
    const int64_t shiftX = mirrored ? (int64_t(sr.x) + sr.width) - (int64_t(inSource.x) + inSource.width)
                                    : int64_t(inSource.x) - sr.x;
    const Rect placed(clampPos(int64_t(x) + shiftX), clampPos(int64_t(y) + (inSource.y - int64_t(sr.y))),
                      inSource.width, inSource.height);
    const Rect inDest = placed.Intersection(Rect(0, 0, v.width, v.height));
    if (inDest.width <= 0 || inDest.height <= 0)
        return false;
    // Columns lost on the surface's right edge come from the source's left when mirrored. Example:
    // placed.x = 90, width 20, surface 100 wide: inDest is (90, 10) and cutX = 110 - 100 = 10, so
    // the source starts 10 columns in.
    const int cutX = mirrored ? (placed.x + placed.width) - (inDest.x + inDest.width) : inDest.x - placed.x;
    sr = Rect(inSource.x + cutX, inSource.y + (inDest.y - placed.y), inDest.width, inDest.height);
    x = inDest.x;
    y = inDest.y;
    return true;
}

// A rectangle cut to the surface.
Rect CutToSurface(const SurfaceView& v, const Rect& r)
{
    return r.Intersection(Rect(0, 0, v.width, v.height));
}

// Index 0 is red, 1 is green and anything else is blue; every caller pairs index c with v.ch[c],
// so ch[0..2] are taken as red, green and blue.
uint32_t ChannelOf(const Color& c, int channel)
{
    return uint32_t(channel == 0 ? c.red : channel == 1 ? c.green : c.blue);
}

// Locks the surface for one routine; the view is usable when ok().
class SurfaceLock {
public:
    // Any failed step (no display, no surface, lock refused) returns with locked still false. The
    // view then stays default, ok() is false, and the destructor releases nothing.
    explicit SurfaceLock(DDImage& image) : image(image)
    {
        if (!image.display || !image.EnsureSurface() || !image.AcquireSurfaceLock())
            return;
        locked = true;
        lockedView = MakeSurfaceView(image.lockDesc, *image.display);
    }
    ~SurfaceLock()
    {
        // The lock is released only if it was acquired here.
        if (locked)
            image.ReleaseSurfaceLock();
    }
    // Copying is deleted so one acquired lock cannot be released twice.
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    // A surface that locked but whose format maps to PixelKind::None is still released by the
    // destructor, but it is never drawn into.
    bool ok() const { return locked && lockedView.format.kind != PixelKind::None; }
    const SurfaceView& view() const { return lockedView; }

private:
    DDImage& image;
    bool locked = false;
    SurfaceView lockedView;
};

// The prologue of the surface routines: body(view) runs with the surface
// locked, unless the image may not touch its surface or the lock fails.
template <class Body>
void WithLockedSurface(DDImage& image, Body&& body)
{
    // Checked before locking, so an image barred from its surface never takes the lock at all.
    if (image.noSurfaceAccess)
        return;
    // The lock lives only for this call; it is released when body returns.
    SurfaceLock lock(image);
    if (lock.ok())
        body(lock.view());
}

// Runs body.template operator()<K>() for the view's layout.
template <class Body>
void Dispatch(PixelKind kind, Body&& body)
{
    // None runs nothing, so no body is ever instantiated or called for an unknown layout.
    switch (kind) {
    case PixelKind::Rgb32:
        body.template operator()<PixelKind::Rgb32>();
        break;
    case PixelKind::Other32:
        body.template operator()<PixelKind::Other32>();
        break;
    case PixelKind::R5G6B5:
        body.template operator()<PixelKind::R5G6B5>();
        break;
    case PixelKind::X1R5G5B5:
        body.template operator()<PixelKind::X1R5G5B5>();
        break;
    case PixelKind::Other16:
        body.template operator()<PixelKind::Other16>();
        break;
    case PixelKind::None:
        break;
    }
}

// A 32-bit layout whose three channels are whole bytes below the top byte,
// in any order: its per-channel rules work byte by byte, four pixels at once.
bool ByteChannels(const SurfaceView& v)
{
    // Each of the three masks must be one whole byte of the low three, and together they must
    // cover all three. Example: 0xFF0000, 0xFF00 and 0xFF in any order OR to 0xFFFFFF; two
    // channels sharing 0xFF would OR to less and fail.
    if (v.format.bitCount != 32)
        return false;
    for (const SurfaceChannel& ch : v.ch)
        if (ch.mask != 0xFF && ch.mask != 0xFF00 && ch.mask != 0xFF0000)
            return false;
    return (v.ch[0].mask | v.ch[1].mask | v.ch[2].mask) == 0xFFFFFF;
}

// Applies pixel(d) -> new value over a rectangle.
template <PixelKind K, class F>
void ForEachInRect(const SurfaceView& v, const Rect& r, F&& pixel)
{
    using T = PixelOf<K>;
    // No bounds check here: r must already lie inside the surface, which the callers make sure of
    // with CutToSurface.
    for (int y = r.y; y < r.y + r.height; ++y) {
        T* row = v.Row<T>(y) + r.x;
        for (int x = 0; x < r.width; ++x)
            row[x] = T(pixel(uint32_t(row[x])));
    }
}

// ---- Fills

template <PixelKind K>
void FillNormal(const SurfaceView& v, const Rect& r, const Color& color)
{
    // An opaque colour is turned into one pixel value that is stored without reading the
    // destination. The 16-bit rule scales by cc + 1, so red 255 into 0xF800 gives 256 * 0xF800 >>
    // 8 = 0xF800. The 32-bit rule uses cc itself and gives 255 * 0xFF0000 >> 8 & 0xFF0000 =
    // 0xFE0000.
    const uint32_t a = uint32_t(color.alpha);
    if (a == 255) {
        uint32_t value = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = v.ch[c].mask, cc = ChannelOf(color, c);
            value |= (IsWide(K) ? (cc * m) >> 8 : ((cc + 1) * m) >> 8) & m;
        }
        ForEachInRect<K>(v, r, [value](uint32_t) { return value; });
        return;
    }
    uint32_t term = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask, cc = ChannelOf(color, c);
        // The colour premultiplied by alpha, summed per channel, so each pixel only adds it.
        // Example, 32-bit, m = 0xFF, cc = 255, a = 128: (32640 + 127) >> 8 = 127, then 128 * 0xFF
        // >> 8 = 127.
        term += ((((cc * a + (IsWide(K) ? 127 : 128)) >> 8) + 1) * m >> 8) & m;
    }
    // The destination weight. At a = 0 it is 256 and each field survives whole: (d & m) * 256 >> 8
    // = d & m.
    const uint32_t inv = 256 - a;
    const uint32_t m0 = v.ch[0].mask, m1 = v.ch[1].mask, m2 = v.ch[2].mask;
    auto blend = [=](uint32_t d) {
        if constexpr (IsWide(K)) {
            return term + ((((d & m0) * inv) >> 8) & m0) + ((((d & m1) * inv) >> 8) & m1) +
                   ((((d & m2) * inv) >> 8) & m2);
        } else {
            return term + ((((d & m0) * inv + m0) >> 8) & m0) + ((((d & m1) * inv + m1) >> 8) & m1) +
                   ((((d & m2) * inv + m2) >> 8) & m2);
        }
    };
    if constexpr (IsWide(K)) {
        // No channel sum passes 255, so the bytes never carry.
        if (ByteChannels(v)) {
            const auto blendRow = ActiveLoops().blendBytesRow;
            for (int y = r.y; y < r.y + r.height; ++y)
                blendRow(v.Row<uint32_t>(y) + r.x, r.width, term, inv);
            return;
        }
    }
    // Other32 layouts without byte channels, and all 16-bit layouts, blend pixel by pixel.
    ForEachInRect<K>(v, r, blend);
}

// The additive amount per channel: (alpha * c / 255) cut to the channel.
void AdditiveAmounts(const SurfaceView& v, const Color& color, uint32_t k[3])
{
    // The colour byte is scaled by alpha, then cut to the channel's width. Example: alpha 128, cc
    // 255 gives 128, which becomes 16 in a 5-bit field and 32 in a 6-bit one.
    for (int c = 0; c < 3; ++c)
        k[c] = (uint32_t(color.alpha) * ChannelOf(color, c) / 255) >> (8 - v.ch[c].bits);
}

inline uint32_t AddPixel(const SurfaceView& v, uint32_t d, const uint32_t k[3])
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const SurfaceChannel& ch = v.ch[c];
        // The field plus its amount indexes the channel's clamp table, which saturates the sum
        // rather than letting it spill into the next field.
        out |= uint32_t(ch.clamp[k[c] + ((d & ch.mask) >> ch.shift)]) << ch.shift;
    }
    return out;
}

// ---- Lines

struct LineTerms {
    uint32_t opaque = 0; // the whole pixel when alpha is 255
    uint32_t term = 0;   // the colour term otherwise
    // 256 - alpha: the destination's weight in LinePixel.
    uint32_t inv = 0;
};

LineTerms MakeLineTerms(const SurfaceView& v, const Color& color)
{
    LineTerms t;
    const uint32_t a = uint32_t(color.alpha);
    t.inv = 256 - a;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask, cc = ChannelOf(color, c);
        // m / 2 is added before the shift, so the scaled channel is rounded rather than truncated;
        // the same rounding applies to the destination part in LinePixel.
        t.opaque |= ((m / 2 + m * cc) >> 8) & m;
        t.term |= ((m / 2 + m * ((cc * a + 128) >> 8)) >> 8) & m;
    }
    return t;
}

inline uint32_t LinePixel(const SurfaceView& v, const LineTerms& t, uint32_t d)
{
    // The channel parts are added with + rather than |; each part is masked to its own field
    // first.
    uint32_t out = t.term;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask;
        out += ((m / 2 + (d & m) * t.inv) >> 8) & m;
    }
    return out;
}

// Each point is checked on its own, so a point the line stepper yields outside the surface is
// simply skipped.
template <PixelKind K, class F>
void PlotIfInside(const SurfaceView& v, int x, int y, F&& pixel)
{
    using T = PixelOf<K>;
    if (x < 0 || y < 0 || x >= v.width || y >= v.height)
        return;
    T* p = v.Row<T>(y) + x;
    *p = T(pixel(uint32_t(*p)));
}

// The opaque colour value of the smooth line and the coverage fill.
uint32_t PlainOpaqueValue(const SurfaceView& v, const Color& color)
{
    // Unlike MakeLineTerms, this scales without rounding: m * cc >> 8.
    uint32_t value = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask;
        value |= ((m * ChannelOf(color, c)) >> 8) & m;
    }
    return value;
}

// t over d with coverage e (0..256): per channel (t * e + d * (256 - e)) >> 8.
template <PixelKind K>
inline uint32_t MixCoverage(const SurfaceView& v, uint32_t t, uint32_t d, uint32_t e)
{
    // 32-bit layouts mix red and blue together in the 0x00FF00FF lanes, then green alone; the top
    // byte is dropped. Because e + inv = 256, a lane peaks at 0xFF * 256 = 0xFF00 and never
    // carries into the next lane.
    const uint32_t inv = 256 - e;
    if constexpr (IsWide(K)) {
        return ((((t & 0x00FF00FF) * e + (d & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) |
               ((((t & 0x0000FF00) * e + (d & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
    } else {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = v.ch[c].mask;
            out |= (((t & m) * e + (d & m) * inv) >> 8) & m;
        }
        return out;
    }
}

// ---- Image copies

// A source as the image copies read it: the display copy (per pixel, or per
// palette entry through the indices) and a run table.
struct CopySource {
    // Display-format words: one per pixel, or one per palette entry when indices is set.
    const uint32_t* words = nullptr;
    // One palette index per pixel, or null for a direct source.
    const uint8_t* indices = nullptr;
    // One byte per pixel giving the length of the run that starts there. Readers clamp it to at
    // least 1 and to the row's end.
    const uint8_t* runs = nullptr;
    const uint16_t* narrow = nullptr;  // the words as 16-bit pixels, where the copy path wants them
    // The source's row length, used for every row base index.
    int width = 0;

    // Looks the pixel up through its palette index when there is one.
    uint32_t At(size_t i) const { return indices ? words[indices[i]] : words[i]; }
};

// How a copy modulates by a colour that is not opaque white.
struct Modulation {
    // Each colour channel scaled by the colour's alpha. Example: red 200 at alpha 128 gives 200 *
    // 128 / 255 = 100.
    uint32_t k[3] = {};
    uint32_t colorAlpha = 255;
    // True when all three k match, so the 32-bit and spread paths can use a single multiplier for
    // every field.
    bool grey = false;
};

Modulation MakeModulation(const Color& color)
{
    Modulation mod;
    mod.colorAlpha = uint32_t(color.alpha);
    for (int c = 0; c < 3; ++c)
        mod.k[c] = ChannelOf(color, c) * mod.colorAlpha / 255;
    mod.grey = mod.k[0] == mod.k[1] && mod.k[1] == mod.k[2];
    return mod;
}

// Display-copy word s added onto d through the clamp tables; a colour that
// is not white scales s by its modulation first.
inline uint32_t AddSourcePixel(const SurfaceView& v, uint32_t s, uint32_t d, bool white, const Modulation& mod)
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const SurfaceChannel& ch = v.ch[c];
        // A white colour adds the two fields directly. Otherwise the source field is scaled by k /
        // 256 first; example, k = 128 turns field 20 into 10.
        const uint32_t sum = white ? ((d & ch.mask) + (s & ch.mask)) >> ch.shift
                                   : ((d & ch.mask) >> ch.shift) + ((mod.k[c] * ((s & ch.mask) >> ch.shift)) >> 8);
        out |= uint32_t(ch.clamp[sum]) << ch.shift;
    }
    return out;
}

// White colour, translucent source pixel s of alpha sa over d.
template <PixelKind K>
inline uint32_t BlendPremultiplied(const SurfaceView& v, uint32_t s, uint32_t d, uint32_t sa)
{
    // The source is already premultiplied, so it is added as it is and only the destination is
    // scaled by 256 - sa.
    const uint32_t inv = 256 - sa;
    if constexpr (IsWide(K)) {
        return s + ((((d & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) + ((((d & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
    } else if constexpr (HasSpread(K)) {
        constexpr uint32_t mask = SpreadMaskOf(K);
        // The spread word weights all fields in one multiply with a 5-bit weight. Example: sa =
        // 128 gives inv = 128, inv >> 3 = 16, and 16 >> 5 halves each field.
        return (s + Fold(((Spread(d, mask) * (inv >> 3)) >> 5) & mask)) & 0xFFFF;
    } else {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t m = v.ch[c].mask;
            out += (((d & m) * inv) >> 8) & m;
        }
        return (s + out) & 0xFFFF;
    }
}

// Coloured source pixel s of alpha sa (not 0) over d. spreadGrey: 16-bit
// grey colours use the spread words with 5-bit weights.
template <PixelKind K, bool SpreadGrey>
inline uint32_t Modulate(const SurfaceView& v, const Modulation& mod, uint32_t s, uint32_t d, uint32_t sa)
{
    // An opaque source under an opaque colour gets inv = 0, so the destination is dropped.
    // Otherwise inv = 256 - sa * colorAlpha / 255; example, sa 255 with colour alpha 128 gives inv
    // = 128.
    const bool solid = sa == 255 && mod.colorAlpha == 255;
    const uint32_t inv = solid ? 0 : 256 - sa * mod.colorAlpha / 255;
    if (mod.grey) {
        const uint32_t k = mod.k[0];
        if constexpr (IsWide(K)) {
            return ((((s & 0x00FF00FF) * k + (d & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) |
                   ((((s & 0x0000FF00) * k + (d & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
        } else if constexpr (HasSpread(K) && SpreadGrey) {
            constexpr uint32_t mask = SpreadMaskOf(K);
            // The weights are cut to 5 bits (k >> 3, inv >> 3) with a matching >> 5, so each
            // spread field's product fits in its gap.
            return Fold(((Spread(s & 0xFFFF, mask) * (k >> 3) + Spread(d, mask) * (inv >> 3)) >> 5) & mask);
        }
    }
    // Non-grey colours, Other16, and 16-bit greys without SpreadGrey all mix per channel mask.
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask;
        out |= (((s & m) * mod.k[c] + (d & m) * inv) >> 8) & m;
    }
    return out;
}

// The normal copy of srcRect to (x, y); Mirror draws each row from right
// to left. Copy: no translucent source pixels and a white colour.
template <PixelKind K, bool Mirror, bool SpreadGrey>
void CopyNormal(const SurfaceView& v, int x, int y, const CopySource& src, const Rect& sr, const Color& color,
                bool copyPath, bool srcHasTrans)
{
    using T = PixelOf<K>;
    const bool white = color.IsOpaqueWhite();
    const Modulation mod = MakeModulation(color);
    const int w = sr.width;
    // Fast path: every source pixel is opaque, there is no palette and no mirroring, so each row
    // is a straight copy.
    if (copyPath && !srcHasTrans && !Mirror && !src.indices) {
        // Opaque rows: a row copy each (16-bit layouts from the 16-bit
        // display copy when there is one, else narrowed word by word).
        const auto narrowRow = ActiveLoops().narrowRow;
        // The index of the area's top-left pixel in the display copy. Rows then step by pitch
        // bytes on the surface and by src.width words in the source.
        const size_t first = size_t(sr.y) * size_t(src.width) + size_t(sr.x);
        const uint32_t* words = src.words + first;
        const uint16_t* narrow = src.narrow ? src.narrow + first : nullptr;
        uint8_t* row = reinterpret_cast<uint8_t*>(v.Row<T>(y) + x);
        for (int j = 0; j < sr.height; ++j, row += v.pitch, words += src.width) {
            if constexpr (IsWide(K))
                std::memcpy(row, words, size_t(w) * sizeof(T));
            else if (narrow) {
                std::memcpy(row, narrow, size_t(w) * sizeof(T));
                narrow += src.width;
            } else
                narrowRow(reinterpret_cast<T*>(row), words, w);
        }
        return;
    }
    // The 32-bit layout: each run through a row loop (palette sources
    // looked up into a window of words first).
    constexpr bool kRowLoops = K == PixelKind::Rgb32 && !Mirror;
    // Only Rgb32, unmirrored, and not the plain copy path take the run and row-loop path.
    // Everything else uses the general loop further down.
    if (kRowLoops && !copyPath) {
        const auto premulRow = ActiveLoops().premulOverRow;
        const auto modulateRow = ActiveLoops().modulateOverRow;
        const auto paletteRow = ActiveLoops().paletteRow;
        const auto paletteModulateRow = ActiveLoops().paletteModulateRow;
        // kWindow sizes the stack buffer a palette run is expanded into; longer runs go in
        // window-sized chunks. Runs shorter than kShortRun are drawn inline.
        constexpr int kWindow = 256, kShortRun = 8;
        uint32_t window[kWindow];
        // A tinted palette source: the entries' terms once, then the rows
        // looked up and modulated in one pass.
        uint64_t terms[256];
        // Fused only when PaletteModulateTerms fills the table. Otherwise a tinted palette source
        // expands into the window and goes through modulateRow.
        const bool fused = src.indices && !white && PaletteModulateTerms(src.words, mod.k, mod.colorAlpha, terms);
        for (int j = 0; j < sr.height; ++j) {
            uint32_t* row = reinterpret_cast<uint32_t*>(v.Row<T>(y + j) + x);
            const size_t base = size_t(sr.y + j) * size_t(src.width) + size_t(sr.x);
            const uint8_t* runs = src.runs + base;
            int i = 0;
            while (i < w) {
                // A zero run byte still advances one pixel, and a run never passes the row's end.
                // Example: runs[i] = 200 at i = 90 with w = 100 gives 10.
                const int run = std::max(1, std::min<int>(runs[i], w - i));
                // The alpha of a run's first pixel picks the rule for the whole run: skip it, copy
                // it, or blend it.
                const uint32_t first = src.At(base + i) >> 24;
                if (fused && first != 0) {
                    // Runs of any alpha but 0 modulate alike: one call for
                    // all of them up to the next transparent run.
                    int end = i + run;
                    // The fused call extends over each following run whose first pixel is not
                    // transparent.
                    while (end < w && (src.At(base + end) >> 24) != 0)
                        end += std::max(1, std::min<int>(runs[end], w - end));
                    paletteModulateRow(row + i, terms, src.indices + base + i, end - i);
                    i = end;
                    continue;
                }
                if (first != 0 && run < kShortRun) {
                    // Short runs (edges of shapes) inline, a pixel at a time.
                    for (int k = i; k < i + run; ++k) {
                        const uint32_t s = src.At(base + k);
                        // The choice between copying and blending follows the run's first alpha;
                        // the pixel's own alpha only feeds the blend.
                        if (white && first == 255)
                            row[k] = s;
                        else if (white)
                            row[k] = BlendPremultiplied<K>(v, s, row[k], s >> 24);
                        else
                            row[k] = Modulate<K, SpreadGrey>(v, mod, s, row[k], s >> 24);
                    }
                } else if (first != 0) {
                    // Chunks of at most kWindow pixels; example, a run of 600 goes as 256, 256 and
                    // 88.
                    for (int at = i; at < i + run; at += kWindow) {
                        const int n = std::min(kWindow, i + run - at);
                        const uint32_t* words = src.words + base + at;
                        if (src.indices) {
                            paletteRow(window, src.words, src.indices + base + at, n);
                            words = window;
                        }
                        if (white && first == 255)
                            std::memmove(row + at, words, size_t(n) * 4);
                        else if (white)
                            premulRow(row + at, words, n);
                        else
                            modulateRow(row + at, words, n, mod.k, mod.colorAlpha);
                    }
                }
                i += run;
            }
        }
        return;
    }
    // The general loop: every layout, mirrored copies, and plain copies that have translucent or
    // palette pixels.
    for (int j = 0; j < sr.height; ++j) {
        T* row = v.Row<T>(y + j) + x;
        const size_t base = size_t(sr.y + j) * size_t(src.width) + size_t(sr.x);
        // Maps column i to its mirrored place, so source column i lands at w - 1 - i.
        auto dest = [&](int i) -> T& { return Mirror ? row[w - 1 - i] : row[i]; };
        if (copyPath) {
            if constexpr (IsWide(K) && !Mirror) {
                if (!src.indices) {
                    // Pixels of one alpha class run together: a row copy
                    // for each run that is not transparent.
                    for (int i = 0; i < w;) {
                        const int run = std::max(1, std::min<int>(src.runs[base + i], w - i));
                        if ((src.words[base + i] >> 24) != 0)
                            std::memcpy(row + i, src.words + base + i, size_t(run) * sizeof(T));
                        i += run;
                    }
                    continue;
                }
            }
            for (int i = 0; i < w; ++i) {
                const uint32_t s = src.At(base + i);
                // With transparent pixels present, alpha-0 pixels are skipped; otherwise every
                // pixel is written. T(s) keeps only the low 16 bits in 16-bit layouts.
                if (!srcHasTrans || (s >> 24) != 0)
                    dest(i) = T(s);
            }
            continue;
        }
        int i = 0;
        while (i < w) {
            const int run = std::max(1, std::min<int>(src.runs[base + i], w - i));
            const uint32_t first = src.At(base + i) >> 24;
            if (first == 0) {
                // transparent run: nothing to draw
            } else if (white && first == 255) {
                for (int k = i; k < i + run; ++k)
                    dest(k) = T(src.At(base + k));
            } else if (white) {
                for (int k = i; k < i + run; ++k) {
                    const uint32_t s = src.At(base + k);
                    dest(k) = T(BlendPremultiplied<K>(v, s, dest(k), s >> 24));
                }
            } else {
                for (int k = i; k < i + run; ++k) {
                    const uint32_t s = src.At(base + k);
                    dest(k) = T(Modulate<K, SpreadGrey>(v, mod, s, dest(k), s >> 24));
                }
            }
            i += run;
        }
    }
}

template <PixelKind K, bool Mirror>
void CopyAdditive(const SurfaceView& v, int x, int y, const CopySource& src, const Rect& sr, const Color& color)
{
    using T = PixelOf<K>;
    const bool white = color.IsOpaqueWhite();
    const Modulation mod = MakeModulation(color);
    // The clamp tables hold min(i, channel maximum): white onto whole-byte
    // channels is a saturating byte add.
    const bool addBytes = white && !Mirror && !src.indices && ByteChannels(v);
    const auto addRow = ActiveLoops().addBytesRow;
    const int w = sr.width;
    for (int j = 0; j < sr.height; ++j) {
        T* row = v.Row<T>(y + j) + x;
        const size_t base = size_t(sr.y + j) * size_t(src.width) + size_t(sr.x);
        int i = 0;
        while (i < w) {
            const int run = std::max(1, std::min<int>(src.runs[base + i], w - i));
            // A run is drawn only when its first word has colour bits set; the alpha byte plays no
            // part in additive copies.
            if ((src.At(base + i) & 0xFFFFFF) != 0) {
                int n = i;
                if constexpr (IsWide(K)) {
                    if (addBytes) {
                        // The byte kernel draws the whole run, and n moves past it so the
                        // per-pixel loop below does nothing for this run.
                        addRow(row + i, src.words + base + i, run);
                        n += run;
                    }
                }
                for (; n < i + run; ++n) {
                    T& p = Mirror ? row[w - 1 - n] : row[n];
                    p = T(AddSourcePixel(v, src.At(base + n), p, white, mod));
                }
            }
            i += run;
        }
    }
}

// A volatile source straight from its ARGB pixels, in straight alpha.
template <PixelKind K>
void CopyVolatile(const SurfaceView& v, int x, int y, const uint32_t* words, const uint32_t* palette,
                  const uint8_t* indices, int srcWidth, const Rect& sr, bool rgbOrder)
{
    using T = PixelOf<K>;
    for (int j = 0; j < sr.height; ++j) {
        T* row = v.Row<T>(y + j) + x;
        const size_t base = size_t(sr.y + j) * size_t(srcWidth) + size_t(sr.x);
        for (int i = 0; i < sr.width; ++i) {
            // Straight-alpha ARGB, taken from the palette when there is one. Each result is d + (s
            // - d) * a, weighted per layout below.
            const uint32_t p = palette ? palette[indices[base + i]] : words[base + i];
            const uint32_t a = p >> 24;
            const uint32_t d = row[i];
            uint32_t out;
            if (rgbOrder && K == PixelKind::R5G6B5) {
                // Builds the source's spread word: red's top 5 bits go to bits 11..15, green's top
                // 6 to bits 21..26, and blue's top 5 to bits 0..4.
                const uint32_t S = (((p >> 19) & 0x1F) << 11) | (((p >> 10) & 0x3F) << 21) | ((p >> 3) & 0x1F);
                const uint32_t D = Spread(d, kSpread565);
                // Moves D toward S by (a >> 3) / 32 in one multiply; example, a = 128 goes 16/32
                // of the way.
                out = Fold((((S - D) * (a >> 3) >> 5) + D) & kSpread565);
            } else if (rgbOrder && K == PixelKind::X1R5G5B5) {
                // For 555: red's top 5 bits go to bits 10..14, green's top 5 to bits 21..25, and
                // blue's top 5 to bits 0..4.
                const uint32_t S = ((p >> 9) & 0x7C00) | ((p & 0xF800) << 10) | ((p >> 3) & 0x1F);
                const uint32_t D = Spread(d, kSpread555);
                out = Fold((((S - D) * (a >> 3) >> 5) + D) & kSpread555);
            } else if (rgbOrder && K == PixelKind::Rgb32) {
                // The red and blue pair and green alone, each moved from d toward the source by a
                // / 256.
                const uint32_t srb = p & 0x00FF00FF, drb = d & 0x00FF00FF;
                const uint32_t sg = p & 0x0000FF00, dg = d & 0x0000FF00;
                out = ((((srb - drb) * a >> 8) + drb) & 0x00FF00FF) | ((((sg - dg) * a >> 8) + dg) & 0x0000FF00);
            } else {
                out = 0;
                static constexpr int kPosition[3] = {16, 8, 0};
                for (int c = 0; c < 3; ++c) {
                    // kPosition reads the ARGB bytes as red, green and blue. Multiplying by m and
                    // shifting by 8 scales each byte into its channel's field, and m / 2 rounds.
                    const uint32_t m = v.ch[c].mask, cc = (p >> kPosition[c]) & 0xFF;
                    // 64-bit: c * a * m does not fit 32 bits for a channel
                    // in the top byte of the word.
                    const uint64_t sum = ((uint64_t(cc) * a * m) >> 8) + m / 2 + uint64_t(d & m) * (256 - a);
                    out |= uint32_t(sum >> 8) & m;
                }
            }
            row[i] = T(out);
        }
    }
}

// The source's display copy and run tables, or false when the source
// cannot give them.
bool ReadCopySource(MemoryImage& source, ImageDisplay* display, bool additive, CopySource& out)
{
    // Direct sources need words and runs. A palette source also needs its indices, or false is
    // returned.
    out.words = source.GetDisplayFormatPixels(display);
    out.runs = additive ? source.GetAdditiveRunTable(display) : source.GetAlphaRunTable();
    out.indices = source.palette ? source.paletteIndices.get() : nullptr;
    out.width = source.width;
    // The display copy may have been rebuilt by the run table.
    out.words = source.GetDisplayFormatPixels(display);
    return out.words && out.runs && (!source.palette || out.indices);
}

// The normal copy's frame: lock, the source's display copy and alpha run
// table, then the loop by layout.
void PutNormalIntoSurface(DDImage& image, MemoryImage& source, int x, int y, Rect sr, const Color& color,
                          bool mirrored)
{
    WithLockedSurface(image, [&](const SurfaceView& v) {
        if (!CutCopy(v, source.width, source.height, x, y, sr, mirrored))
            return;
        CopySource src;
        if (!ReadCopySource(source, image.display, false, src))
            return;
        // The plain copy path needs an opaque white colour and a source with no alpha.
        const bool copyPath = color.IsOpaqueWhite() && !source.hasAlpha;
        const bool hasTransparent = source.hasTrans;
        // A plain copy into a 16-bit layout is a row copy of 16-bit words.
        if (copyPath && !hasTransparent && !mirrored && v.format.bitCount == 16)
            src.narrow = source.GetDisplayFormatPixels16(image.display);
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            // 16-bit grey colours use the spread words in the plain copy only.
            if (mirrored)
                CopyNormal<K, true, false>(v, x, y, src, sr, color, copyPath, hasTransparent);
            else
                CopyNormal<K, false, true>(v, x, y, src, sr, color, copyPath, hasTransparent);
        });
    });
}

// The additive copies: the source's flags are brought up to date under the
// lock, then its display copy and additive run table are read.
void PutAdditiveIntoSurface(DDImage& image, Image* sourceImage, int x, int y, Rect sr, const Color& color,
                            bool mirrored)
{
    if (sourceImage)
        sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source || !image.display)
        return;
    WithLockedSurface(image, [&](const SurfaceView& v) {
        source->ApplyBitsChange();
        if (!CutCopy(v, source->width, source->height, x, y, sr, mirrored))
            return;
        CopySource src;
        if (!ReadCopySource(*source, image.display, true, src))
            return;
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            if (mirrored)
                CopyAdditive<K, true>(v, x, y, src, sr, color);
            else
                CopyAdditive<K, false>(v, x, y, src, sr, color);
        });
    });
}

} // namespace

// ---- The routines

void DDImage::SurfaceFillRectangle(const Rect& rect, const Color& color)
{
    WithLockedSurface(*this, [&](const SurfaceView& v) {
        const Rect r = CutToSurface(v, rect);
        if (r.width <= 0 || r.height <= 0)
            return;
        // FillNormal is instantiated per layout, so each layout's word type and rounding rule are
        // fixed at compile time.
        Dispatch(v.format.kind, [&]<PixelKind K>() { FillNormal<K>(v, r, color); });
    });
}

void DDImage::SurfaceFillRectangleAdditive(const Rect& rect, const Color& color)
{
    WithLockedSurface(*this, [&](const SurfaceView& v) {
        const Rect r = CutToSurface(v, rect);
        if (r.width <= 0 || r.height <= 0)
            return;
        uint32_t k[3];
        // The amounts are worked out once per call, not once per pixel.
        AdditiveAmounts(v, color, k);
        Dispatch(v.format.kind,
                 [&]<PixelKind K>() { ForEachInRect<K>(v, r, [&](uint32_t d) { return AddPixel(v, d, k); }); });
    });
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    WithLockedSurface(*this, [&](const SurfaceView& v) {
        // The terms are built once per line. An opaque colour stores t.opaque without reading the
        // pixel underneath.
        const LineTerms t = MakeLineTerms(v, color);
        const bool opaque = color.alpha == 255;
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            StepBresenhamLine(x1, y1, x2, y2, true, v.width, v.height, [&](int x, int y) {
                PlotIfInside<K>(v, x, y, [&](uint32_t d) { return opaque ? t.opaque : LinePixel(v, t, d); });
            });
        });
    });
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    WithLockedSurface(*this, [&](const SurfaceView& v) {
        uint32_t k[3];
        AdditiveAmounts(v, color, k);
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            StepBresenhamLine(x1, y1, x2, y2, true, v.width, v.height, [&](int x, int y) {
                PlotIfInside<K>(v, x, y, [&](uint32_t d) { return AddPixel(v, d, k); });
            });
        });
    });
}

void DDImage::SurfaceDrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color)
{
    WithLockedSurface(*this, [&](const SurfaceView& v) {
        const uint32_t t = PlainOpaqueValue(v, color);
        const uint32_t P = uint32_t(color.alpha);
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            StepSmoothLine(x1, y1, x2, y2, v.width, v.height, [&](int x, int y, int f, bool side) {
                // The stepper's fraction f gives this pixel's share, or its complement on the
                // other side. Example: f = 64 gives 64, or 191 on the other side.
                uint32_t coverage = side ? uint32_t(f) : 255 - uint32_t(f);
                if (P < 255)
                    coverage = (coverage * (P + 1)) >> 8;
                PlotIfInside<K>(v, x, y, [&](uint32_t d) { return MixCoverage<K>(v, t, d, coverage); });
            });
        });
    });
}

void DDImage::SurfaceDrawSmoothLineAdditive(double, double, double, double, const Color&) {}

void DDImage::SurfacePutImage(Image* sourceImage, int x, int y, const Rect& sr, const Color& color)
{
    if (sourceImage)
        sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source || !display)
        return;
    // Pending changes to the source's bits are applied before any path reads its pixels.
    source->ApplyBitsChange();
    auto* ddSource = dynamic_cast<DDImage*>(source);
    const bool white = color.IsOpaqueWhite();

    // A volatile source not backed by a surface is read straight from its ARGB pixels when the
    // colour is white, bypassing the display copy and run tables.
    if (source->isVolatile && !(ddSource && ddSource->surface) && !noSurfaceAccess && white) {
        const uint32_t* words = source->palette ? nullptr : source->MemoryImage::Pixels();
        if (!words && !(source->palette && source->paletteIndices))
            return;
        SurfaceLock lock(*this);
        Rect cut = sr;
        if (!lock.ok() || !CutCopy(lock.view(), source->width, source->height, x, y, cut, false))
            return;
        const SurfaceView& v = lock.view();
        // Masks falling from red to blue (as in 0xF800 > 0x7E0 > 0x1F) let CopyVolatile use its
        // fixed 565, 555 and Rgb32 rules; other orders go per mask.
        const bool rgbOrder = v.ch[0].mask > v.ch[1].mask && v.ch[1].mask > v.ch[2].mask;
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            CopyVolatile<K>(v, x, y, words, source->palette.get(), source->paletteIndices.get(), source->width, cut,
                            rgbOrder);
        });
        return;
    }

    // A hardware blit is tried unless the source prefers video memory and this image does not. Its
    // rectangles are left, top, right, bottom. If BlitSurface returns false, the software copy
    // below draws instead.
    if (ddSource && ddSource->surface && white && !source->hasAlpha &&
        (preferVideoMemory || !ddSource->preferVideoMemory) &&
        BlitSurface(ddSource, {x, y, x + sr.width, y + sr.height}, {sr.x, sr.y, sr.x + sr.width, sr.y + sr.height}))
        return;

    PutNormalIntoSurface(*this, *source, x, y, sr, color, false);
}

void DDImage::SurfacePutImageAdditive(Image* sourceImage, int x, int y, const Rect& sr, const Color& color)
{
    PutAdditiveIntoSurface(*this, sourceImage, x, y, sr, color, false);
}

void DDImage::SurfacePutImageMirrored(Image* sourceImage, int x, int y, const Rect& sr, const Color& color)
{
    if (sourceImage)
        sourceImage->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (!source || !display)
        return;
    // The mirrored copy has no volatile or blit path; it always goes through the software copy.
    source->ApplyBitsChange();
    PutNormalIntoSurface(*this, *source, x, y, sr, color, true);
}

void DDImage::SurfacePutImageMirroredAdditive(Image* sourceImage, int x, int y, const Rect& sr,
                                              const Color& color)
{
    PutAdditiveIntoSurface(*this, sourceImage, x, y, sr, color, true);
}

// The coverage fill of the surface path.
void SurfaceFillSpansWithCoverage(DDImage& image, const ScanSpan* spans, int count, const Color& color,
                                  const uint8_t* coverage, int left, int top, int stride)
{
    // Null spans or coverage draw nothing, and the surface is not locked.
    if (!spans || !coverage)
        return;
    WithLockedSurface(image, [&](const SurfaceView& v) {
        const uint32_t t = PlainOpaqueValue(v, color);
        const uint32_t ca = uint32_t(color.alpha);
        Dispatch(v.format.kind, [&]<PixelKind K>() {
            using T = PixelOf<K>;
            for (int s = 0; s < count; ++s) {
                // Each span cut to the surface; its coverage follows the pixels.
                const Rect span = CutToSurface(v, Rect(spans[s].x, spans[s].y, spans[s].length, 1));
                if (span.width <= 0 || span.height <= 0)
                    continue;
                T* row = v.Row<T>(span.y) + span.x;
                // Coverage rows are indexed from (left, top) with stride. Since the offset follows
                // the cut span, coverage bytes for columns cut off the left are skipped.
                const uint8_t* cov = coverage + (ptrdiff_t(span.y) - top) * stride + (ptrdiff_t(span.x) - left);
                for (int i = 0; i < span.width; ++i) {
                    // Coverage 0..255 is scaled by colour alpha. Example: cov 255 at alpha 255
                    // gives 256 * 255 >> 8 = 255, and cov 127 gives 127.
                    const uint32_t e = ((uint32_t(cov[i]) + 1) * ca) >> 8;
                    uint32_t out = 0;
                    const uint32_t d = row[i];
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = v.ch[c].mask;
                        out |= (((d & m) * (256 - e) + (t & m) * e) >> 8) & m;
                    }
                    row[i] = T(out);
                }
            }
        });
    });
}

// ---- Nearest stretches (plain and mirrored) into the surface

namespace {

// s over d per channel mask: s + ((d & m) * (256 - sa)) >> 8 & m.
inline uint32_t BlendPerMask(const SurfaceView& v, uint32_t s, uint32_t d, uint32_t sa)
{
    // Like BlendPremultiplied's per-mask branch, but without the 16-bit trim. The nearest stretch
    // uses it for every layout.
    uint32_t out = s;
    for (int c = 0; c < 3; ++c) {
        const uint32_t m = v.ch[c].mask;
        out += (((d & m) * (256 - sa)) >> 8) & m;
    }
    return out;
}

template <PixelKind K>
void StretchNearest(const SurfaceView& v, const Rect& R, const DoubleRect& area, const CopySource& src,
                    const Color& color, DrawMode mode, bool mirrored)
{
    using T = PixelOf<K>;
    const bool white = color.IsOpaqueWhite();
    const Modulation mod = MakeModulation(color);
    // 16.16 fixed-point steps through the area. Example: area 50 wide into R 100 wide gives du =
    // 32768, so each source column is used twice.
    const int32_t du = TruncToInt(area.width * 65536 / R.width);
    const int32_t dv = TruncToInt(area.height * 65536 / R.height);
    int64_t vPos = TruncToInt(area.y * 65536);
    for (int j = 0; j < R.height; ++j, vPos += dv) {
        T* row = v.Row<T>(R.y + j);
        // No bounds check here; AreaInside must already have confirmed that every sampled row and
        // column lies inside the source.
        const size_t base = size_t(vPos >> 16) * size_t(src.width);
        int64_t uPos = TruncToInt(area.x * 65536);
        for (int i = 0; i < R.width; ++i, uPos += du) {
            const uint32_t s = src.At(base + size_t(uPos >> 16));
            // Mirrored stretches write each row from its right end.
            T& p = row[mirrored ? R.x + R.width - 1 - i : R.x + i];
            const uint32_t d = p;
            if (mode == DRAWMODE_NORMAL) {
                const uint32_t sa = s >> 24;
                // Normal mode skips pixels with zero alpha. Additive mode skips only an all-zero
                // word.
                if (sa == 0)
                    continue;
                p = T(white ? BlendPerMask(v, s, d, sa) : Modulate<K, false>(v, mod, s, d, sa));
            } else if (s != 0) {
                p = T(AddSourcePixel(v, s, d, white, mod));
            }
        }
    }
}

// The source area must lie inside the source for the nearest stretch.
bool AreaInside(const DoubleRect& area, const Rect& R, int width, int height)
{
    // Repeats the stretch's own step arithmetic and checks that the last sampled column and row
    // fall inside the source. Example: area x 0, width 10 into R width 10 gives du = 65536 and
    // lastU = 9 < 10.
    if (!(area.x >= 0 && area.y >= 0 && R.width > 0 && R.height > 0))
        return false;
    const int64_t du = TruncToInt(area.width * 65536 / R.width);
    const int64_t dv = TruncToInt(area.height * 65536 / R.height);
    const int64_t lastU = (int64_t(TruncToInt(area.x * 65536)) + du * (R.width - 1)) >> 16;
    const int64_t lastV = (int64_t(TruncToInt(area.y * 65536)) + dv * (R.height - 1)) >> 16;
    return du >= 0 && dv >= 0 && lastU < width && lastV < height;
}

} // namespace

bool DDImage::StretchIntoSurface(MemoryImage* source, const Rect& R, const DoubleRect& area, const Color& color,
                                 DrawMode mode, bool mirrored)
{
    source->ApplyBitsChange();
    CopySource src;
    // The call returns false only when the surface lock fails. A source without a display copy, an
    // R not wholly on the surface, or an area outside the source returns true with nothing drawn.
    if (!ReadCopySource(*source, display, false, src))
        return true;
    SurfaceLock lock(*this);
    if (!lock.ok())
        return false;
    const SurfaceView& v = lock.view();
    const Rect inside = R.Intersection(Rect(0, 0, v.width, v.height));
    // R is not cut here: it must already lie wholly on the surface.
    if (inside != R || !AreaInside(area, R, source->width, source->height))
        return true;
    // At the source's own size, into 32-bit pixels, the stretch reads the
    // area's pixels one for one with the copy's rules: the copy's run and
    // row loops draw it.
    const bool ownSize = !mirrored && mode == DRAWMODE_NORMAL && area.width == R.width && area.height == R.height &&
                         area.x == std::floor(area.x) && area.y == std::floor(area.y);
    Dispatch(v.format.kind, [&]<PixelKind K>() {
        if constexpr (IsWide(K)) {
            if (ownSize) {
                // The area's integer origin becomes the copy's source rectangle. Passing copyPath
                // false sends Rgb32 through the run and row loops.
                CopyNormal<K, false, false>(v, R.x, R.y, src, Rect(int(area.x), int(area.y), R.width, R.height),
                                            color, false, false);
                return;
            }
        }
        StretchNearest<K>(v, R, area, src, color, mode, mirrored);
    });
    return true;
}

// ---- The rotated draw into the surface

namespace {

using namespace RotatedSampling;

// One sample's write into a surface pixel d, per layout and variant.
template <PixelKind K>
struct RotatedWriter {
    const SurfaceView& v;
    const Color& color;
    DrawMode mode;
    bool white;
    Modulation mod;

    // The channel's field moved down to bit 0.
    uint32_t ChannelValue(uint32_t d, int c) const { return (d & v.ch[c].mask) >> v.ch[c].shift; }

    // Mixes 8-bit sample channels P (over coverage S) channel by channel.
    uint32_t MixByChannel(uint32_t d, uint32_t S, const uint32_t P[3]) const
    {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            // The sample channel is already weighted by coverage; it is cut to the field's width
            // and added to the destination field scaled by 256 - S. The final mask keeps any
            // overflow out of the next field.
            const uint32_t value = (P[c] >> (8 - v.ch[c].bits)) + ((ChannelValue(d, c) * (256 - S)) >> 8);
            out |= (value << v.ch[c].shift) & v.ch[c].mask;
        }
        return out;
    }

    // False leaves the pixel unchanged.
    bool Write(const Texels& t, uint32_t d, uint32_t& out) const
    {
        // The four texel weights sum to this pixel's coverage. At 0 nothing covers the pixel and
        // it is left as it is.
        const uint32_t S = t.W[0] + t.W[1] + t.W[2] + t.W[3];
        if (S == 0)
            return false;
        if (mode != DRAWMODE_NORMAL) {
            uint32_t add[3];
            if (white) {
                // Additive samples are coverage-weighted channel sums; a non-white colour also
                // scales each one by its k.
                add[0] = SumChannel(t, t.W, 16) >> 8;
                add[1] = SumChannel(t, t.W, 8) >> 8;
                add[2] = SumChannel(t, t.W, 0) >> 8;
            } else {
                add[0] = ((SumChannel(t, t.W, 16) >> 8) * mod.k[0]) >> 8;
                add[1] = (SumChannel(t, t.W, 8) * mod.k[1]) >> 16;
                add[2] = (SumChannel(t, t.W, 0) * mod.k[2]) >> 16;
            }
            out = 0;
            for (int c = 0; c < 3; ++c) {
                const SurfaceChannel& ch = v.ch[c];
                // Each field plus its amount saturates through the clamp table.
                out |= uint32_t(ch.clamp[ChannelValue(d, c) + (add[c] >> (8 - ch.bits))]) << ch.shift;
            }
            return true;
        }
        if (!white) {
            const uint32_t ca = uint32_t(color.alpha);
            uint32_t W[4];
            for (int i = 0; i < 4; ++i)
                W[i] = (t.W[i] * ca) >> 8;
            const uint32_t S2 = W[0] + W[1] + W[2] + W[3];
            if (S2 == 0)
                return false;
            // Multiplying by channel + 1 and shifting by 8 leaves a channel of 255 unchanged: x *
            // 256 >> 8 = x.
            const uint32_t P[3] = {((SumChannel(t, W, 16) >> 8) * (uint32_t(color.red) + 1)) >> 8,
                                   ((SumChannel(t, W, 8) >> 8) * (uint32_t(color.green) + 1)) >> 8,
                                   ((SumChannel(t, W, 0) >> 8) * (uint32_t(color.blue) + 1)) >> 8};
            out = MixByChannel(d, S2, P);
            return true;
        }
        const uint32_t P[3] = {SumChannel(t, t.W, 16) >> 8, SumChannel(t, t.W, 8) >> 8,
                               SumChannel(t, t.W, 0) >> 8};
        const uint32_t inv = 256 - S;
        if constexpr (K == PixelKind::Rgb32) {
            // Fixed byte positions: red at 16, green at 8, blue at 0.
            out = ((P[0] + ((((d >> 16) & 0xFF) * inv) >> 8)) << 16) |
                  ((P[1] + ((((d >> 8) & 0xFF) * inv) >> 8)) << 8) | (P[2] + (((d & 0xFF) * inv) >> 8));
        } else if constexpr (HasSpread(K)) {
            constexpr uint32_t mask = SpreadMaskOf(K);
            constexpr int redShift = K == PixelKind::R5G6B5 ? 11 : 10;
            constexpr int greenCut = K == PixelKind::R5G6B5 ? 2 : 3;
            // The sample is packed as a spread word: red cut to 5 bits, green to 6 bits (565) or 5
            // bits (555) at bit 21, and blue to 5 bits.
            const uint32_t sample = ((P[0] >> 3) << redShift) | ((P[1] >> greenCut) << 21) | (P[2] >> 3);
            // The destination is weighted with a 5-bit inv in one multiply, then the sample is
            // added.
            out = Fold((((Spread(d, mask) * (inv >> 3)) >> 5) & mask) + sample);
        } else {
            out = MixByChannel(d, S, P);
        }
        return true;
    }
};

} // namespace

void DDImage::RotateIntoSurface(MemoryImage* source, const double* bounds, const Rect& sr, float x, float y,
                                const Color& color, DrawMode mode, double angle, float centerX, float centerY,
                                FilteredPieces* pieces)
{
    PixelSource src;
    // sr must lie wholly inside the source, and the source must give its pixels; otherwise nothing
    // is drawn.
    if (CutToPicture(sr, source->width, source->height) != sr || !SourcePixels(*source, src))
        return;
    SurfaceLock lock(*this);
    if (!lock.ok())
        return;
    const SurfaceView& v = lock.view();
    // The fast path needs Rgb32, normal mode, opaque white and a source without a palette.
    if (v.format.kind == PixelKind::Rgb32 && mode == DRAWMODE_NORMAL && color.IsOpaqueWhite() && !src.palette) {
        // The common case (a picture turned onto the screen) through the
        // loops' span kernel; RotatedWriter<Rgb32> is its plain rule.
        if (const FilteredPieces::Piece* piece =
                pieces ? pieces->Samples(*source, src, sr, x, y, bounds, v.width, v.height) : nullptr) {
            // When the pieces object returns a piece for this draw, it is stored over the surface
            // directly and no sampling is done.
            StorePieceOverSurface(*piece, v.bits, v.pitch);
            return;
        }
        const auto span = ActiveLoops().rotatedWhiteSurfaceSpan;
        ForEachRotatedSpan(v.width, v.height, bounds, sr, x, y, angle, centerX, centerY,
                           [&](int row, int column, int count, int32_t u, int32_t vv, int32_t du, int32_t dv) {
                               span(v.Row<uint32_t>(row) + column, count, u, vv, du, dv, src, sr);
                           });
        return;
    }
    Dispatch(v.format.kind, [&]<PixelKind K>() {
        using T = PixelOf<K>;
        // The writer's colour test and modulation are made once per draw, not once per pixel.
        const RotatedWriter<K> writer{v, color, mode, color.IsOpaqueWhite(), MakeModulation(color)};
        ForEachRotatedSpan(v.width, v.height, bounds, sr, x, y, angle, centerX, centerY,
                           [&](int row, int column, int count, int32_t u, int32_t vv, int32_t du, int32_t dv) {
                               T* d = v.Row<T>(row) + column;
                               for (int i = 0; i < count; ++i, u += du, vv += dv) {
                                   Texels t;
                                   // ReadTexels fills the four neighbouring texels and their
                                   // weights; when Write returns false the pixel is left
                                   // unchanged.
                                   ReadTexels(src, sr, u, vv, t);
                                   uint32_t out;
                                   if (writer.Write(t, d[i], out))
                                       d[i] = T(out);
                               }
                           });
    });
}

} // namespace Quib
