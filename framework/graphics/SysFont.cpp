/*
 * Wraps a platform system font as a Font. The constructors build a platform request from face,
 * points and DPI and keep the font's height and ascent. LayoutText measures through the platform
 * font. RenderText draws straight onto a display image's surface; for any other destination it
 * renders a temporary ARGB picture and draws that as an image. Shadow and overstrike repeat the
 * draw at one- or two-pixel offsets, shadow copies first.
 */
#include "framework/graphics/SysFont.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/LineSteppers.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/OverComposite.h"
#include "platform/SystemFont.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Quib {

// Works in 64 bits so a * b cannot overflow. Half of |c| is added to |a * b| before dividing and
// the sign is put back afterwards, which rounds halves away from zero. Example: MulDiv(11, 96, 72)
// gives 1056 + 36 = 1092, and 1092 / 72 = 15, the exact 14.67 rounded. A quotient outside the int
// range also gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t product = int64_t(a) * b;
    int64_t half = std::llabs(c) / 2;
    int64_t q = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                          : -((std::llabs(product) + half) / std::llabs(c));
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return int(q);
}

int SysFont::DeviceDpi() { return 96; }

SystemFontRequest SysFont::MakeRequest(const std::string& face, int pointSize, bool bold, bool italic,
                                       bool underline, int dpi)
{
    SystemFontRequest request;
    request.face = face;
    // The negated pixel size of the points at dpi: 11 pt at 96 DPI gives MulDiv 15, so height -15.
    request.height = -MulDiv(pointSize, dpi, 72);
    request.weight = bold ? 700 : 400;
    request.italic = italic;
    request.underline = underline;
    return request;
}

SysFont::SysFont(const std::string& face, int pointSize, int charset)
{
    // Uses the device resolution and ignores the charset: normal weight, no italic or underline.
    CreateGdiFont(face, pointSize, false, charset, false, false, true);
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    // Fixed at 96 DPI; since DeviceDpi is also 96, both constructors give the same pixel height
    // for the same points.
    CreateGdiFont(face, pointSize, bold, 0, italic, underline, false);
}

SysFont::SysFont(const SysFont& other) : Font(), faceName(other.faceName)
{
    // The copy makes its own platform font from the other's request, or from a default request
    // when the other has none, so the two never share one. Height, ascent and loaded are copied as
    // they stand, not re-read from the new font.
    systemFont = SystemFont::Create(other.systemFont ? other.systemFont->Request() : SystemFontRequest{});
    ascent = other.ascent;
    height = other.height;
    loaded = other.loaded;
}

SysFont::~SysFont() = default;

std::unique_ptr<Font> SysFont::Clone() const
{
    return std::make_unique<SysFont>(*this);
}

void SysFont::CreateGdiFont(const std::string& face, int pointSize, bool bold, int /*charset*/, bool italic,
                            bool underline, bool useDeviceDpi)
{
    // Character sets are chosen by fontconfig from the face's coverage.
    const int dpi = useDeviceDpi ? DeviceDpi() : 96;
    // Height and ascent are read from the platform font once it is made; shadow, overstrike and
    // the extra line gap are reset each time a font is created.
    systemFont = SystemFont::Create(MakeRequest(face, pointSize, bold, italic, underline, dpi));
    height = systemFont->Height();
    ascent = systemFont->Ascent();
    extraLineGap = 0;
    shadow = false;
    overstrike = false;
    faceName = face;
    loaded = true;
}

void SysFont::LayoutText(FRect& r, std::u16string_view text, float x, float y, float scaleX, float scaleY, float,
                         int hAlign, int vAlign) const
{
    int w = 0, h = 0;
    // Measures at natural size, then scales the box about (x, y); spacing is not used. AlignLayout
    // then shifts the box for the alignment, using the ascent.
    systemFont->MeasureText(text, w, h);
    r = FRect(x, y, float(w) * scaleX, float(h) * scaleY);
    AlignLayout(r, hAlign, vAlign, float(ascent));
}

namespace {

// Clamped so an out-of-range value cannot spill into the neighbouring channels of the packed word.
uint32_t Channel(int32_t v) { return uint32_t(std::clamp(v, 0, 255)); }

// The colour as 0x00RRGGBB, channels clamped.
uint32_t Rgb(const Color& c) { return (Channel(c.red) << 16) | (Channel(c.green) << 8) | Channel(c.blue); }

} // namespace

void SysFont::RenderPixels(std::u16string_view text, const Color& c, int width, int height, uint32_t* out) const
{
    // Every pixel starts transparent black. The coverage is cut to the picture, so text larger
    // than width x height loses its right or bottom part.
    std::fill(out, out + size_t(width) * size_t(height), 0u);
    const TextCoverage coverage = systemFont->Render(text);
    const int cw = std::min(coverage.width, width), ch = std::min(coverage.height, height);
    if (cw <= 0 || ch <= 0)
        return;
    const uint32_t rgb = Rgb(c);
    if (!shadow && !overstrike) {
        // Plain text: each covered pixel gets the coverage as its alpha over the colour, e.g.
        // coverage 128 in red gives 0x80FF0000; uncovered pixels stay 0.
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if (const uint8_t f = coverage.At(x, y))
                    out[size_t(y) * size_t(width) + size_t(x)] = (uint32_t(f) << 24) | rgb;
        return;
    }
    // Composites one copy of the coverage at (dx, dy) over what is already there; pixels that the
    // offset pushes past the right or bottom edge are dropped.
    auto stamp = [&](int dx, int dy, uint32_t color) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if (x + dx < width && y + dy < height) {
                    uint32_t& p = out[size_t(y + dy) * size_t(width) + size_t(x + dx)];
                    p = OverCompositeFill(p, color, coverage.At(x, y));
                }
    };
    // Shadow copies are black (colour 0) and go first so the text covers them; with overstrike the
    // shadow is doubled one pixel right to match the doubled text.
    if (shadow) {
        stamp(1, 1, 0);
        if (overstrike)
            stamp(2, 1, 0);
    }
    stamp(0, 0, rgb);
    if (overstrike)
        stamp(1, 0, rgb);
}

void SysFont::RenderText(Graphics& g, int x, int y, std::u16string_view text, const Color& color, const Rect& clip,
                         float scaleX, float scaleY, float, int hAlign, int vAlign) const
{
    // Display images get the text on their surface directly, scaled and aligned; every other
    // destination goes through a memory picture.
    if (auto* dd = dynamic_cast<DDImage*>(g.destImage)) {
        RenderToSurface(*dd, g, x, y, text, color, clip, scaleX, scaleY, hAlign, vAlign);
        return;
    }
    if (g.destImage->width <= 0 || g.destImage->height <= 0)
        return; // nothing can be drawn, e.g. into the measuring destination
    // The picture is the unscaled text box; scale, alignment and clip are not applied on this
    // path, and a box over kMaxCoveragePixels is not drawn.
    const int w = WidthOfText(text, 1.0f, 1.0f, 0.0f);
    const int h = Height();
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxCoveragePixels)
        return;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    RenderPixels(text, color, w, h, pixels.data());
    MemoryImage image;
    image.AssignPixels(pixels.data(), w, h, true);
    // y is taken as the baseline: the picture's top goes ascent pixels above it.
    g.DrawImageAt(&image, x, y - ascent);
}

void SysFont::RenderToSurface(DDImage& image, const Graphics& g, int x, int y, std::u16string_view text,
                              const Color& c, const Rect& clip, float scaleX, float scaleY, int hAlign,
                              int vAlign) const
{
    // Written as !(s > 0) so that a NaN scale is refused as well as zero and negative ones.
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f))
        return;
    DisplaySurface* surface = image.EnsureSurface();
    if (!surface)
        return;
    // A locked image is unlocked for the surface drawing and locked again afterwards with its own
    // lock description, so the caller finds the same lock state.
    const bool wasLocked = image.lockCount > 0;
    if (wasLocked)
        surface->Unlock();

    FRect r;
    LayoutText(r, text, float(x), float(y), scaleX, scaleY, 0.0f, hAlign, vAlign);
    const int px = TruncToInt(r.x), py = TruncToInt(r.y);
    // The clip as left, top, right, bottom, with the sums done in 64 bits before narrowing.
    const SurfaceRect area{clip.x, clip.y, int32_t(int64_t(clip.x) + clip.width),
                           int32_t(int64_t(clip.y) + clip.height)};
    // The colour's alpha is honoured, so that text on a surface can fade.
    const uint32_t alpha = Channel(c.alpha) << 24;
    const uint32_t rgb = Rgb(c);
    bool failed = false, drawn = false;
    // Draws one copy at the aligned corner plus the graphics translation and the offset; after the
    // first failure the remaining copies are skipped.
    auto put = [&](uint32_t argb, int dx, int dy) {
        if (failed)
            return;
        const int tx = TruncToInt(float(px) + g.transX + float(dx)), ty = TruncToInt(float(py) + g.transY + float(dy));
        failed = Failed(surface->DrawText(*systemFont, text, argb, tx, ty, area, scaleX, scaleY));
        drawn |= !failed;
    };
    if (shadow) {
        // The shadow keeps only the colour's alpha, so it is black and fades with the text.
        put(alpha, 1, 1);
        if (overstrike)
            put(alpha, 2, 1);
    }
    put(alpha | rgb, 0, 0);
    if (overstrike)
        put(alpha | rgb, 1, 0);
    // Once anything reached the surface, the image's memory copies no longer match it and are
    // dropped.
    if (drawn)
        image.DropMemoryCopies();

    if (wasLocked)
        surface->Lock(&image.lockDesc, DDLOCK_WAIT);
}

} // namespace Quib
