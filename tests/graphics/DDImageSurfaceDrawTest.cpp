/*
 * Differential tests for DDImage's direct-surface drawing routines: fills, lines, coverage fills,
 * image copies, stretches, turned draws and subpixel draws with kept samples, run once per display
 * layout. Each randomized case fills a target with random pixels, copies them into a RefSurface
 * with Snapshot, runs the routine through DrawInsideCanary, applies the matching Ref function to
 * the copy, and requires Difference to find no mismatching pixel. The seed that RunCases passes in
 * seeds the generator and usually picks the variant being tested. The edge-case tests after those
 * pin exact per-layout values, clipping at surface and source edges, lock state, and when a
 * surface blit is used instead of the software copy.
 */
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/core/ScanSpan.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/FilteredPieces.h"
#include "framework/graphics/SoftwareRender.h"
#include "tests/support/Differential.h"
#include "tests/support/Random.h"
#include "tests/support/SurfaceReference.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace Quib {
namespace {

using namespace Testing;

// Fixture parameterized by display layout; its helpers build random targets and sources, copy a
// surface into a reference, report the first differing pixel, and fence each draw with a canary
// buffer.
class SurfaceDraw : public DisplayLayoutTest {
protected:
    // A target image whose surface holds random channel values.
    std::unique_ptr<DDImage> Target(int w, int h, std::mt19937& rng)
    {
        // Builds through the fill overload, then replaces every pixel with random bits masked by
        // ChannelBits(), so no bit outside that mask is ever set in the target.
        auto image = Target(w, h, 0u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->surface->SetPixelAt(x, y, uint32_t(rng()) & ChannelBits());
        return image;
    }
    std::unique_ptr<DDImage> Target(int w, int h, uint32_t fill)
    {
        auto image = std::make_unique<DDImage>(app.DisplayInterface());
        image->Resize(w, h);
        // EXPECT rather than ASSERT because gtest's ASSERT only returns from void functions; on
        // failure the error is recorded and the image is still returned.
        EXPECT_TRUE(image->CreateSurface());
        // An opaque picture, as a screen or back buffer is.
        image->hasTrans = image->hasAlpha = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->surface->SetPixelAt(x, y, fill);
        return image;
    }
    RefSurface Snapshot(DDImage& image)
    {
        // Pixels are appended row by row, so px[y * width + x] holds pixel (x, y), the same
        // indexing Difference and the Ref functions read.
        RefSurface s{RefLayout(), image.width, image.height, {}};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                s.px.push_back(image.surface->PixelAt(x, y));
        return s;
    }
    // First difference between the image's surface and the reference.
    static std::string Difference(DDImage& image, const RefSurface& ref)
    {
        // Scans rows top to bottom and left to right, so the reported pixel is the topmost, then
        // leftmost, mismatch; the empty string means every pixel matched and is what each test
        // compares against.
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
                if (image.surface->PixelAt(x, y) != ref.px[size_t(y) * ref.width + x]) {
                    std::ostringstream o;
                    o << "(" << x << ", " << y << ") got 0x" << std::hex << image.surface->PixelAt(x, y)
                      << " want 0x" << ref.px[size_t(y) * ref.width + x];
                    return o.str();
                }
        return "";
    }
    std::unique_ptr<MemoryImage> Source(const std::vector<uint32_t>& words, int w, int h)
    {
        // Wraps the given 32-bit words as a w by h MemoryImage tied to the app; the vector must
        // hold at least w * h words.
        auto image = std::make_unique<MemoryImage>(&app);
        image->AssignPixels(words.data(), w, h, true);
        return image;
    }
    // Runs `draw` with the image's surface locked and its pixels moved into a
    // buffer inside a canary border, then moves them back; expects the
    // border untouched.
    void DrawInsideCanary(DDImage& image, const std::function<void()>& draw)
    {
        // ASSERT in a void helper returns early on failure, so nothing is drawn and the test is
        // already marked failed.
        ASSERT_TRUE(image.AcquireSurfaceLock());
        // A copy of the real lock description, restored before copying back and unlocking so both
        // use the surface's own bits and pitch.
        const SurfaceDesc locked = image.lockDesc;
        // Bytes per pixel from the layout's bit count: 2 for a 16-bit layout, 4 for a 32-bit one.
        const int bpp = int(locked.format.bitCount / 8);
        CanaryBuffer buffer(image.width, image.height, bpp);
        const auto* rows = static_cast<const uint8_t*>(locked.bits);
        // Only width * bpp bytes per row are moved, because the surface pitch can be wider than
        // the visible row.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(buffer.Bits() + size_t(y) * buffer.Pitch(), rows + size_t(y) * locked.pitch,
                        size_t(image.width) * bpp);
        // Pointing the lock description at the buffer makes the routine write there instead of the
        // surface, so any write outside the width by height area lands in the canary border.
        image.lockDesc.bits = buffer.Bits();
        image.lockDesc.pitch = buffer.Pitch();
        draw();
        // Restored first so the copy back goes to the real surface rows with their own pitch.
        image.lockDesc = locked;
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                        buffer.Bits() + size_t(y) * buffer.Pitch(), size_t(image.width) * bpp);
        image.ReleaseSurfaceLock();
        // Checked after the lock is released, so the surface is unlocked whether or not the border
        // was hit.
        EXPECT_EQ(buffer.CanaryDamage(), "") << "wrote outside the surface";
    }
};

// One instantiation per entry of kDisplayLayouts, named by DisplayLayoutName; GetParam() then
// yields that layout's bitCount and channel masks.
INSTANTIATE_TEST_SUITE_P(Displays, SurfaceDraw, ::testing::ValuesIn(kDisplayLayouts), DisplayLayoutName);

// ---- Differential checks against the plain reference, seeded random cases.

TEST_P(SurfaceDraw, FillsMatchReference)
{
    // Odd seeds test the additive fill and even seeds the plain fill; the snapshot is taken before
    // drawing so the reference starts from the same random pixels.
    RunCases("fill", 200, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        auto image = Target(23, 17, rng);
        auto ref = Snapshot(*image);
        const Rect r = RandomRectIn(rng, 23, 17);
        const Color c = RandomColor(rng);
        if (seed % 2) {
            DrawInsideCanary(*image, [&] { image->SurfaceFillRectangleAdditive(r, c); });
            RefFillAdditive(ref, r, c);
        } else {
            DrawInsideCanary(*image, [&] { image->SurfaceFillRectangle(r, c); });
            RefFill(ref, r, c);
        }
        ASSERT_EQ(Difference(*image, ref), "");
    });
}

TEST_P(SurfaceDraw, LinesMatchReference)
{
    // seed % 3 picks the plain, additive or smooth line; the endpoint ranges stop short of 31 and
    // 19, so both ends lie on the 31 by 19 surface.
    RunCases("line", 300, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        auto image = Target(31, 19, rng);
        auto ref = Snapshot(*image);
        const double x1 = RandomDouble(rng, 0, 30.99), y1 = RandomDouble(rng, 0, 18.99);
        const double x2 = RandomDouble(rng, 0, 30.99), y2 = RandomDouble(rng, 0, 18.99);
        const Color c = RandomColor(rng);
        switch (seed % 3) {
        case 0:
            DrawInsideCanary(*image, [&] { image->SurfaceDrawLine(x1, y1, x2, y2, c); });
            RefLine(ref, x1, y1, x2, y2, c);
            break;
        case 1:
            DrawInsideCanary(*image, [&] { image->SurfaceDrawLineAdditive(x1, y1, x2, y2, c); });
            RefLineAdditive(ref, x1, y1, x2, y2, c);
            break;
        default:
            DrawInsideCanary(*image, [&] { image->SurfaceDrawSmoothLine(x1, y1, x2, y2, c); });
            RefSmoothLine(ref, x1, y1, x2, y2, c);
            break;
        }
        ASSERT_EQ(Difference(*image, ref), "");
    });
}

TEST_P(SurfaceDraw, CoverageFillMatchesReference)
{
    RunCases("coverage fill", 100, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        auto image = Target(20, 12, rng);
        auto ref = Snapshot(*image);
        // One coverage byte per pixel of the 20 by 12 surface, laid out with origin (0, 0) and
        // stride 20, matching the arguments passed to both the draw and the reference.
        std::vector<uint8_t> coverage(20 * 12);
        for (auto& v : coverage)
            v = uint8_t(rng());
        std::vector<ScanSpan> spans;
        for (int y = 0; y < 12; ++y) {
            // Each row gets one span starting at column x with length up to 20 - x, so no span
            // runs past column 20; at x = 19 the length is at most 1.
            const int x = RandomInt(rng, 0, 19);
            spans.push_back(ScanSpan{y, x, RandomInt(rng, 0, 20 - x)});
        }
        const Color c = RandomColor(rng);
        DrawInsideCanary(*image, [&] {
            SurfaceFillSpansWithCoverage(*image, spans.data(), int(spans.size()), c, coverage.data(), 0, 0, 20);
        });
        RefCoverageFill(ref, spans.data(), int(spans.size()), c, coverage.data(), 0, 0, 20);
        ASSERT_EQ(Difference(*image, ref), "");
    });
}

TEST_P(SurfaceDraw, ImageCopiesMatchReference)
{
    RunCases("copy", 400, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        // Sources of 1 to 40 by 1 to 8 fit the 44 by 10 target, so every x and y below keeps the
        // copied rectangle on the target.
        const int sw = RandomInt(rng, 1, 40), sh = RandomInt(rng, 1, 8);
        std::vector<uint32_t> words = RandomPicture(rng, sw, sh, RandomInt(rng, 0, 3) == 0);
        if (RandomInt(rng, 0, 5) == 0) {
            // Palette form: at most 256 colours.
            auto pic = RandomPalettePicture(rng, sw, sh);
            // The palette words replace the plain ones, so the source and the reference read the
            // same words.
            words = pic.bits;
        }
        auto source = Source(words, sw, sh);
        // Asks for palette form on every seventh seed; the assertion message reports
        // IsPaletteForm() since palette and plain sources may take different paths.
        if (seed % 7 == 0)
            source->TryPalettize();
        const Rect sr = RandomRectIn(rng, sw, sh);
        auto image = Target(44, 10, rng);
        const int x = RandomInt(rng, 0, 44 - sr.width), y = RandomInt(rng, 0, 10 - sr.height);
        const Color c = RandomColor(rng);
        auto ref = Snapshot(*image);
        // hasTrans and hasAlpha are read after construction and TryPalettize, so the reference
        // treats transparency exactly as the source now reports it.
        RefSource src{words.data(), sw, source->hasTrans, source->hasAlpha};
        // seed % 4 selects plain, additive, mirrored or mirrored additive; the Ref functions' last
        // argument selects mirroring.
        const int kind = int(seed % 4);
        switch (kind) {
        case 0:
            DrawInsideCanary(*image, [&] { image->SurfacePutImage(source.get(), x, y, sr, c); });
            RefPutImage(ref, x, y, src, sr, c, false);
            break;
        case 1:
            DrawInsideCanary(*image, [&] { image->SurfacePutImageAdditive(source.get(), x, y, sr, c); });
            RefPutImageAdditive(ref, x, y, src, sr, c, false);
            break;
        case 2:
            DrawInsideCanary(*image, [&] { image->SurfacePutImageMirrored(source.get(), x, y, sr, c); });
            RefPutImage(ref, x, y, src, sr, c, true);
            break;
        default:
            DrawInsideCanary(*image, [&] { image->SurfacePutImageMirroredAdditive(source.get(), x, y, sr, c); });
            RefPutImageAdditive(ref, x, y, src, sr, c, true);
            break;
        }
        ASSERT_EQ(Difference(*image, ref), "") << "kind " << kind << " palette " << source->IsPaletteForm()
                                               << " at " << x << "," << y << " sr " << sr.x << "," << sr.y << ","
                                               << sr.width << "," << sr.height;
        // The source must be marked drawn after any of the four copies.
        EXPECT_TRUE(source->drawn);
    });
}

// Rows long enough for the vector loops' full groups and for runs longer
// than the window a palette source is looked up into.
TEST_P(SurfaceDraw, WideImageCopiesMatchReference)
{
    RunCases("wide copy", 60, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        // Sources 200 to 700 words wide on a 720-wide target, so even a full-width rectangle fits
        // at some x.
        const int sw = RandomInt(rng, 200, 700), sh = RandomInt(rng, 1, 3);
        std::vector<uint32_t> words = RandomPicture(rng, sw, sh, false);
        if (seed % 3 == 0) {
            // Long runs of one translucent alpha.
            for (size_t i = 0; i < words.size(); ++i)
                words[i] = (i / 300 % 2 ? 0x80u : 0x11u) << 24 | (words[i] & 0x00FFFFFF);
        } else if (seed % 3 == 1) {
            // Shapes cut out whole: runs of any length, opaque or clear.
            bool clear = false;
            // Each word may flip the clear state, giving runs of random length that are either
            // fully opaque or fully clear.
            for (size_t i = 0; i < words.size(); ++i) {
                if (RandomInt(rng, 0, 40) == 0)
                    clear = !clear;
                words[i] = (clear ? 0u : 0xFF000000u) | (words[i] & 0x00FFFFFF);
            }
        }
        auto source = Source(words, sw, sh);
        if (seed % 2 == 0)
            source->TryPalettize();
        const Rect sr = RandomRectIn(rng, sw, sh);
        auto image = Target(720, 4, rng);
        const int x = RandomInt(rng, 0, 720 - sr.width), y = RandomInt(rng, 0, 4 - sr.height);
        // White for every cut-out case and every fourth seed; other cases draw with a random
        // colour.
        const Color c = seed % 4 == 0 || seed % 3 == 1 ? Color::White : RandomColor(rng);
        auto ref = Snapshot(*image);
        RefSource src{words.data(), sw, source->hasTrans, source->hasAlpha};
        DrawInsideCanary(*image, [&] { image->SurfacePutImage(source.get(), x, y, sr, c); });
        RefPutImage(ref, x, y, src, sr, c, false);
        ASSERT_EQ(Difference(*image, ref), "") << "palette " << source->IsPaletteForm() << " width " << sr.width
                                               << " colour " << c.red << "," << c.green << "," << c.blue << ","
                                               << c.alpha;
    });
}

TEST_P(SurfaceDraw, VolatileCopiesMatchReference)
{
    RunCases("volatile copy", 100, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        const int sw = RandomInt(rng, 1, 30), sh = RandomInt(rng, 1, 6);
        // The reference for the volatile path takes only the words and width, with no transparency
        // flags.
        const std::vector<uint32_t> words = RandomPicture(rng, sw, sh);
        auto source = Source(words, sw, sh);
        // Marks the source volatile before its first draw.
        source->FlagVolatile(true);
        const Rect sr = RandomRectIn(rng, sw, sh);
        auto image = Target(32, 8, rng);
        const int x = RandomInt(rng, 0, 32 - sr.width), y = RandomInt(rng, 0, 8 - sr.height);
        auto ref = Snapshot(*image);
        DrawInsideCanary(*image, [&] { image->SurfacePutImage(source.get(), x, y, sr, Color::White); });
        RefPutImageVolatile(ref, x, y, RefSource{words.data(), sw}, sr);
        ASSERT_EQ(Difference(*image, ref), "");
        // The volatile path reads the bits, not a display copy.
        EXPECT_FALSE(source->nativeAlpha);
    });
}

// Any size, and every fourth case at the source's own size (as glyphs of a
// bitmap font are drawn), of pictures and of palette pictures.
TEST_P(SurfaceDraw, NearestStretchesMatchReference)
{
    RunCases("nearest stretch", 200, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        // Sources 1 to 20 square; every fifth seed uses a palette picture and asks for palette
        // form.
        const int sw = RandomInt(rng, 1, 20), sh = RandomInt(rng, 1, 20);
        std::vector<uint32_t> words = RandomPicture(rng, sw, sh);
        if (seed % 5 == 0)
            words = RandomPalettePicture(rng, sw, sh).bits;
        auto source = Source(words, sw, sh);
        if (seed % 5 == 0)
            source->TryPalettize();
        auto image = Target(30, 30, rng);
        const Rect sr = RandomRectIn(rng, sw, sh);
        const bool ownSize = seed % 4 == 0;
        // The destination may start up to 5 pixels off the top or left, and ownSize cases keep the
        // source rectangle's size, so no scaling happens.
        const Rect dest(RandomInt(rng, -5, 25), RandomInt(rng, -5, 25), ownSize ? sr.width : RandomInt(rng, 1, 30),
                        ownSize ? sr.height : RandomInt(rng, 1, 30));
        const Rect clip = RandomRectIn(rng, 30, 30);
        const Color c = RandomColor(rng);
        // Normal mode when RandomInt returns non-zero, additive otherwise; odd seeds take the
        // mirrored stretch.
        const DrawMode mode = RandomInt(rng, 0, 2) ? DRAWMODE_NORMAL : DRAWMODE_ADDITIVE;
        const bool mirrored = seed % 2;
        auto ref = Snapshot(*image);
        RefSource src{words.data(), sw, source->hasTrans, source->hasAlpha};
        if (!mirrored) {
            Rect R;
            DoubleRect area;
            // ClipStretchRects gives the visible destination R and the source area it maps to;
            // when it fails or sr is empty the reference is left unchanged and the draw must also
            // change nothing.
            if (sr.width > 0 && sr.height > 0 && ClipStretchRects(dest, sr, clip, R, area)) {
                const double a[4] = {area.x, area.y, area.width, area.height};
                RefStretch(ref, R, a, src, c, mode, false);
            }
            DrawInsideCanary(*image, [&] { image->PutImageStretched(source.get(), dest, sr, clip, c, mode, true); });
        } else {
            // The mirrored reference is worked out here: sx and sy are source pixels per
            // destination pixel, and a cut on the destination's right becomes a cut on the
            // source's left because columns are reversed.
            const Rect vis = dest.Intersection(clip);
            if (vis.width > 0 && vis.height > 0 && sr.width > 0 && sr.height > 0) {
                const double sx = double(sr.width) / dest.width, sy = double(sr.height) / dest.height;
                // Example: dest x 0 width 10, sr x 2 width 5, clip ending at column 6 gives vis
                // width 6 and sx 0.5; then a[0] = 0.5 * (10 - 6) + 2 = 4 and a[2] = 5 + 0.5 * (6 -
                // 10) = 3, the rightmost source columns 4 to 7.
                const double a[4] = {sx * ((dest.x + dest.width) - (vis.x + vis.width)) + sr.x,
                                     sy * (vis.y - dest.y) + sr.y, sr.width + sx * (vis.width - dest.width),
                                     sr.height + sy * (vis.height - dest.height)};
                RefStretch(ref, vis, a, src, c, mode, true);
            }
            DrawInsideCanary(*image,
                             [&] { image->PutImageStretchedMirrored(source.get(), dest, sr, clip, c, mode, true); });
        }
        ASSERT_EQ(Difference(*image, ref), "") << (mirrored ? "mirrored" : "") << (ownSize ? " own size" : "")
                                               << " palette " << source->IsPaletteForm();
    });
}

TEST_P(SurfaceDraw, RotatedDrawsMatchReference)
{
    RunCases("rotated", 150, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        // Sources are at least 2 by 2; the centre cx, cy is anywhere inside the source and the
        // position may lie off the 24 by 24 surface.
        const int sw = RandomInt(rng, 2, 14), sh = RandomInt(rng, 2, 14);
        const std::vector<uint32_t> words = RandomPicture(rng, sw, sh);
        auto source = Source(words, sw, sh);
        auto image = Target(24, 24, rng);
        const Rect sr = RandomRectIn(rng, sw, sh);
        const Rect clip = RandomRectIn(rng, 24, 24);
        const float x = float(RandomDouble(rng, -4, 20)), y = float(RandomDouble(rng, -4, 20));
        const float cx = float(RandomDouble(rng, 0, sw)), cy = float(RandomDouble(rng, 0, sh));
        // Some cases use an angle of exactly 0, the rest a random angle from -7 to 7.
        const double angle = RandomInt(rng, 0, 3) == 0 ? 0.0 : RandomDouble(rng, -7, 7);
        const Color c = RandomColor(rng);
        // The mode is any DrawMode value from DRAWMODE_NORMAL through DRAWMODE_NORMAL_COLOR.
        const DrawMode mode = DrawMode(RandomInt(rng, DRAWMODE_NORMAL, DRAWMODE_NORMAL_COLOR));
        auto ref = Snapshot(*image);
        const float position[2] = {x, y};
        double bounds[4];
        // RotatedBlitBounds fills bounds from the position, source rectangle, clip, centre and
        // angle; when it returns false the reference stays untouched, so the draw must not change
        // any pixel.
        if (RotatedBlitBounds(position, sr, clip, bounds, cx, cy, angle))
            RefRotate(ref, bounds, RefSource{words.data(), sw}, sr, x, y, c, mode, angle, cx, cy);
        DrawInsideCanary(*image, [&] { image->PutImageRotated(source.get(), x, y, sr, clip, c, mode, angle, cx, cy); });
        ASSERT_EQ(Difference(*image, ref), "");
    });
}

// Opaque-white normal turns of larger pictures: long spans, as the loops'
// span kernel takes them on a 32-bit surface.
TEST_P(SurfaceDraw, RotatedWhiteDrawsOfLargePicturesMatchReference)
{
    RunCases("rotated white", 40, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        const int sw = RandomInt(rng, 20, 70), sh = RandomInt(rng, 2, 30);
        const std::vector<uint32_t> words = RandomPicture(rng, sw, sh, RandomInt(rng, 0, 2) == 0);
        auto source = Source(words, sw, sh);
        auto image = Target(80, 48, rng);
        const Rect sr = RandomRectIn(rng, sw, sh);
        // Half the cases clip to the whole 80 by 48 surface, the rest to a random rectangle inside
        // it.
        const Rect clip = RandomInt(rng, 0, 1) ? Rect(0, 0, 80, 48) : RandomRectIn(rng, 80, 48);
        const float x = float(RandomDouble(rng, -10, 40)), y = float(RandomDouble(rng, -6, 30));
        const float cx = float(RandomDouble(rng, 0, sw)), cy = float(RandomDouble(rng, 0, sh));
        // Some cases use angles within 0.01 of zero, the rest range from -7 to 7.
        const double angle = RandomInt(rng, 0, 3) == 0 ? RandomDouble(rng, -0.01, 0.01) : RandomDouble(rng, -7, 7);
        auto ref = Snapshot(*image);
        const float position[2] = {x, y};
        double bounds[4];
        if (RotatedBlitBounds(position, sr, clip, bounds, cx, cy, angle))
            RefRotate(ref, bounds, RefSource{words.data(), sw}, sr, x, y, Color::White, DRAWMODE_NORMAL, angle, cx,
                      cy);
        DrawInsideCanary(*image, [&] {
            image->PutImageRotated(source.get(), x, y, sr, clip, Color::White, DRAWMODE_NORMAL, angle, cx, cy);
        });
        ASSERT_EQ(Difference(*image, ref), "");
    });
}

// Unturned white draws at a fractional place with their samples kept: each
// frame over what the one before left, again at rest, after the picture
// changed, and moved, equal the reference of the same draw.
TEST_P(SurfaceDraw, KeptSubpixelSamplesMatchReference)
{
    RunCases("kept samples", 30, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        const int sw = RandomInt(rng, 2, 40), sh = RandomInt(rng, 2, 30);
        std::vector<uint32_t> words = RandomPicture(rng, sw, sh, RandomInt(rng, 0, 3) == 0);
        auto source = Source(words, sw, sh);
        auto image = Target(64, 40, rng);
        const Rect sr = RandomRectIn(rng, sw, sh);
        Rect clip = RandomInt(rng, 0, 1) ? Rect(0, 0, 64, 40) : RandomRectIn(rng, 64, 40);
        float x = float(RandomDouble(rng, -10, 50)), y = float(RandomDouble(rng, -6, 30));
        // One FilteredPieces lives across all five frames, so later draws can reuse what earlier
        // ones kept in it.
        FilteredPieces pieces;
        for (int frame = 0; frame < 5; ++frame) {
            // The new picture goes into the same source object, so the kept pieces now belong to
            // pixels it no longer holds.
            if (frame == 3) {
                words = RandomPicture(rng, sw, sh);
                source->AssignPixels(words.data(), sw, sh, true);
            } else if (frame == 4) {
                // A half-pixel move and a new clip on the last frame.
                x += 0.5f;
                clip = RandomRectIn(rng, 64, 40);
            }
            // Snapshot taken each frame, so the reference starts from what the previous frame's
            // draw left.
            auto ref = Snapshot(*image);
            const float position[2] = {x, y};
            double bounds[4];
            // Centre 0, 0 and angle 0 make the turned reference give the unturned draw.
            if (RotatedBlitBounds(position, sr, clip, bounds, 0, 0, 0.0))
                RefRotate(ref, bounds, RefSource{words.data(), sw}, sr, x, y, Color::White, DRAWMODE_NORMAL, 0.0, 0,
                          0);
            DrawInsideCanary(*image, [&] {
                image->PutImageSubpixelCached(source.get(), x, y, sr, clip, Color::White, DRAWMODE_NORMAL, pieces);
            });
            ASSERT_EQ(Difference(*image, ref), "") << "frame " << frame;
        }
    });
}

TEST_P(SurfaceDraw, DrawsReachingPastTheSurfaceOrTheSourceAreCut)
{
    // Each draw must equal the same draw onto a surface with a margin of M
    // all round, from a source with a transparent margin, seen through the
    // middle.
    constexpr int M = 24, W = 12, H = 9;
    // Fixed seed, so the 300 cases are the same on every run.
    std::mt19937 rng(18);
    for (int n = 0; n < 300; ++n) {
        const int sw = RandomInt(rng, 1, 10), sh = RandomInt(rng, 1, 6);
        const std::vector<uint32_t> words = RandomPicture(rng, sw, sh, RandomInt(rng, 0, 2) == 0);
        // The padded source has a margin of M zero words on every side, with the picture in the
        // middle.
        std::vector<uint32_t> padded(size_t(sw + 2 * M) * (sh + 2 * M), 0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                padded[size_t(y + M) * (sw + 2 * M) + x + M] = words[size_t(y) * sw + x];
        auto source = Source(words, sw, sh);
        auto paddedSource = Source(padded, sw + 2 * M, sh + 2 * M);
        auto big = Target(W + 2 * M, H + 2 * M, rng);
        // The small target starts as a copy of the big target's middle, so both begin with the
        // same pixels where they overlap.
        auto image = Target(W, H, 0u);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                image->surface->SetPixelAt(x, y, big->surface->PixelAt(x + M, y + M));
        // The source rectangle may start up to 4 pixels before the source and run up to 6 past its
        // end: with sw 5 and sx -4 it can span columns -4 to 10.
        const int sx = RandomInt(rng, -4, sw), sy = RandomInt(rng, -4, sh);
        const Rect sr(sx, sy, RandomInt(rng, 0, sw + 6 - sx), RandomInt(rng, 0, sh + 6 - sy));
        const Rect shifted(sr.x + M, sr.y + M, sr.width, sr.height);
        // Draws may start up to 6 pixels off the top or left or run past the right and bottom; all
        // of that stays inside the big target because M is 24.
        const int x = RandomInt(rng, -6, W), y = RandomInt(rng, -6, H);
        const Color c = RandomColor(rng);
        // n % 8 picks the routine; these draws are made without the canary buffer.
        const int kind = n % 8;
        switch (kind) {
        case 0:
            image->SurfaceFillRectangle(Rect(x, y, sr.width, sr.height), c);
            big->SurfaceFillRectangle(Rect(x + M, y + M, sr.width, sr.height), c);
            break;
        case 1:
            image->SurfaceFillRectangleAdditive(Rect(x, y, sr.width, sr.height), c);
            big->SurfaceFillRectangleAdditive(Rect(x + M, y + M, sr.width, sr.height), c);
            break;
        case 2:
            image->SurfacePutImage(source.get(), x, y, sr, c);
            big->SurfacePutImage(paddedSource.get(), x + M, y + M, shifted, c);
            break;
        case 3:
            image->SurfacePutImageAdditive(source.get(), x, y, sr, c);
            big->SurfacePutImageAdditive(paddedSource.get(), x + M, y + M, shifted, c);
            break;
        case 4:
            image->SurfacePutImageMirrored(source.get(), x, y, sr, c);
            big->SurfacePutImageMirrored(paddedSource.get(), x + M, y + M, shifted, c);
            break;
        case 5:
            image->SurfacePutImageMirroredAdditive(source.get(), x, y, sr, c);
            big->SurfacePutImageMirroredAdditive(paddedSource.get(), x + M, y + M, shifted, c);
            break;
        case 6:
            // Both sources are volatile before they are drawn, so both copies take the volatile
            // path.
            source->FlagVolatile(true);
            paddedSource->FlagVolatile(true);
            image->SurfacePutImage(source.get(), x, y, sr, Color::White);
            big->SurfacePutImage(paddedSource.get(), x + M, y + M, shifted, Color::White);
            break;
        default: {
            // Spans from row -3 and column -5 on, coverage laid out from there.
            constexpr int left = -5, top = -3, stride = W + 30;
            // A stride of W + 30 covers spans from column -5 reaching up to 20 pixels past column
            // W.
            std::vector<uint8_t> coverage(size_t(stride) * (H + 6));
            for (auto& v : coverage)
                v = uint8_t(rng());
            std::vector<ScanSpan> spans, bigSpans;
            for (int k = 0; k < 6; ++k) {
                const ScanSpan span{RandomInt(rng, top, H + 2), RandomInt(rng, left, W), RandomInt(rng, 0, 20)};
                spans.push_back(span);
                bigSpans.push_back(ScanSpan{span.y + M, span.x + M, span.length});
            }
            SurfaceFillSpansWithCoverage(*image, spans.data(), 6, c, coverage.data(), left, top, stride);
            // The big spans and the coverage origin move by M together, so each coverage byte maps
            // to the same pixel in both targets.
            SurfaceFillSpansWithCoverage(*big, bigSpans.data(), 6, c, coverage.data(), left + M, top + M, stride);
            break;
        }
        }
        // The big target's middle W by H pixels, to compare with what the small target got.
        RefSurface window{RefLayout(), W, H, {}};
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                window.px.push_back(big->surface->PixelAt(i + M, j + M));
        ASSERT_EQ(Difference(*image, window), "") << "case " << n << " kind " << kind << " at " << x << "," << y
                                                  << " sr " << sr.x << "," << sr.y << "," << sr.width << ","
                                                  << sr.height;
    }
}

// ---- Edge cases

TEST_P(SurfaceDraw, WhiteFillConvertsEachRoutineItsOwnWay)
{
    // wide is true for 32-bit layouts; the 16-bit expectations depend on the layout's masks.
    const bool wide = GetParam().bitCount == 32;
    const uint32_t all = ChannelBits();
    // The fill: c * m >> 8 in 32 bits (254 per channel), (c + 1) * m >> 8 in 16.
    auto image = Target(4, 4, 0u);
    image->SurfaceFillRectangle(Rect(0, 0, 4, 4), Color::White);
    // 254 per channel is 0xFE in each byte on a 32-bit surface; on 16 bits the fill sets all
    // channel bits.
    EXPECT_EQ(image->surface->PixelAt(1, 1), wide ? 0xFEFEFEu : all);
    // The line: (m / 2 + m * c) >> 8: 254 in 32 bits, each 16-bit channel
    // one below its top.
    image->SurfaceDrawLine(0, 0, 3, 2, Color::White);
    // 16-bit layouts with a red mask of 0xF800 expect 0xF7DE, the rest 0x7BDE.
    EXPECT_EQ(image->surface->PixelAt(0, 0), wide ? 0xFEFEFEu : GetParam().redMask == 0xF800 ? 0xF7DEu : 0x7BDEu);
    // The coverage fill: opaque value m * c >> 8, then mixed by coverage
    // (255 + 1) * 255 >> 8 = 255 out of 256: 253 in 32 bits.
    auto cov = Target(2, 1, 0u);
    const uint8_t full[2] = {255, 255};
    const ScanSpan span{0, 0, 2};
    SurfaceFillSpansWithCoverage(*cov, &span, 1, Color::White, full, 0, 0, 2);
    uint32_t expected = 0;
    for (uint32_t m : {GetParam().redMask, GetParam().greenMask, GetParam().blueMask})
        expected |= (((((m * 255) >> 8) & m) * 255) >> 8) & m;
    EXPECT_EQ(cov->surface->PixelAt(0, 0), expected);
    if (wide) {
        EXPECT_EQ(expected, 0xFDFDFDu);
    }
}

TEST_P(SurfaceDraw, RunCrossingTheRightEdgeIsCut)
{
    // Rows of 8 translucent pixels: one run per row; only 3 are copied.
    std::vector<uint32_t> words(8 * 2, 0x80FFFFFF);
    auto source = Source(words, 8, 2);
    auto image = Target(6, 2, 0u);
    // Columns 2 to 4 of the source land at 0 to 2; the surface is 6 wide, so columns 3 to 5 stay
    // zero only if the copy stops at the source rectangle's edge.
    image->SurfacePutImage(source.get(), 0, 0, Rect(2, 0, 3, 2), Color::White);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_NE(image->surface->PixelAt(x, y), 0u) << x << "," << y;
        for (int x = 3; x < 6; ++x)
            EXPECT_EQ(image->surface->PixelAt(x, y), 0u) << x << "," << y;
    }
}

TEST_P(SurfaceDraw, AdditiveCopySkipsBlackRuns)
{
    std::mt19937 rng(3);
    // Two opaque black words, one grey and one fully clear; the grey pixel is left unchecked.
    std::vector<uint32_t> words = {0xFF000000, 0xFF000000, 0xFF404040, 0x00000000};
    auto source = Source(words, 4, 1);
    auto image = Target(4, 1, rng);
    const uint32_t before[4] = {image->surface->PixelAt(0, 0), image->surface->PixelAt(1, 0),
                                image->surface->PixelAt(2, 0), image->surface->PixelAt(3, 0)};
    image->SurfacePutImageAdditive(source.get(), 0, 0, Rect(0, 0, 4, 1), Color::White);
    // Adding opaque black must leave the first two pixels unchanged, and the fully clear last
    // pixel must stay unchanged too.
    EXPECT_EQ(image->surface->PixelAt(0, 0), before[0]);
    EXPECT_EQ(image->surface->PixelAt(1, 0), before[1]);
    EXPECT_EQ(image->surface->PixelAt(3, 0), before[3]);
}

TEST_P(SurfaceDraw, MirroredCopyOfOneColumnIsAPlainCopy)
{
    std::mt19937 rng(4);
    const std::vector<uint32_t> words = RandomPicture(rng, 1, 6);
    auto source = Source(words, 1, 6);
    // A single column reversed is itself, so the mirrored copy of any colour should equal the
    // plain one.
    for (Color c : {Color::White, Color(128, 128, 128, 200), Color(10, 200, 30, 255)}) {
        auto a = Target(3, 6, rng);
        // b starts as an exact copy of a, so any difference afterwards comes from the two copies.
        auto b = Target(3, 6, 0u);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 3; ++x)
                b->surface->SetPixelAt(x, y, a->surface->PixelAt(x, y));
        a->SurfacePutImage(source.get(), 1, 0, Rect(0, 0, 1, 6), c);
        b->SurfacePutImageMirrored(source.get(), 1, 0, Rect(0, 0, 1, 6), c);
        // 16-bit grey colours blend at 5 bits in the plain copy and at 8 in
        // the mirrored one; everything else matches.
        if (GetParam().bitCount == 16 && c.red == 128)
            continue;
        EXPECT_EQ(Difference(*a, Snapshot(*b)), "");
    }
}

TEST_P(SurfaceDraw, AdditiveSmoothLineWritesNothing)
{
    std::mt19937 rng(5);
    auto image = Target(10, 10, rng);
    auto before = Snapshot(*image);
    // The test expects this call, with a final argument of 1, to leave every pixel as snapshotted.
    image->DrawSmoothLineSegment(1, 1, 8, 5, Color(200, 100, 50), 1);
    EXPECT_EQ(Difference(*image, before), "");
}

TEST_P(SurfaceDraw, SmoothLineAndCoverageFillHonourNoSurfaceAccess)
{
    std::mt19937 rng(6);
    auto image = Target(10, 10, rng);
    auto before = Snapshot(*image);
    // Set only around the two draws and cleared before comparing; neither draw may change a pixel
    // while it is set.
    image->noSurfaceAccess = true;
    image->SurfaceDrawSmoothLine(1, 1, 8, 5, Color::White);
    const uint8_t coverage[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const ScanSpan span{2, 0, 10};
    // The member form, with the image as target and the coverage laid out from column 0, row 2,
    // stride 10.
    image->FillSpansWithCoverage(&span, 1, Color::White, 0, coverage, 0, 2, 10);
    image->noSurfaceAccess = false;
    EXPECT_EQ(Difference(*image, before), "");
}

TEST_P(SurfaceDraw, DirectDrawCopiesBetweenSurfacesUnlessVideoToSystem)
{
    // The source's surface is changed behind its bits: a surface blit shows
    // the change, the software copy the bits' display copy.
    const std::vector<uint32_t> words(4 * 2, 0xFF204060);
    struct Case {
        bool sourceVideo, destVideo, blit;
    };
    // Only a source in video memory drawn to a destination not in video memory is expected to skip
    // the surface blit.
    for (Case k : {Case{false, false, true}, Case{true, true, true}, Case{false, true, true},
                   Case{true, false, false}}) {
        DDImage source(app.DisplayInterface());
        source.AssignPixels(words.data(), 4, 2, true);
        source.PreferVideoMemory(k.sourceVideo);
        ASSERT_TRUE(source.CreateSurface());
        // Changes only the source surface; its bits still hold 0xFF204060, so the result shows
        // whether the surface or the bits were copied.
        source.surface->SetPixelAt(0, 0, 0x1F);
        auto dest = Target(4, 2, 0u);
        dest->PreferVideoMemory(k.destVideo);
        ASSERT_TRUE(dest->CreateSurface());
        // The destination is locked before the put, which must leave it locked once with a count
        // of 1.
        ASSERT_TRUE(dest->AcquireSurfaceLock());
        dest->SurfacePutImage(&source, 0, 0, Rect(0, 0, 4, 2), Color::White);
        EXPECT_TRUE(dest->surface->IsLocked());
        EXPECT_EQ(dest->lockCount, 1);
        dest->ReleaseSurfaceLock();
        EXPECT_EQ(dest->surface->PixelAt(0, 0) == 0x1F, k.blit) << k.sourceVideo << k.destVideo;
        // Pixel 1 must equal the display copy of the original word in every case, masked to the
        // channel bits.
        EXPECT_EQ(dest->surface->PixelAt(1, 0) & ChannelBits(), RefLayout().DisplayCopy(0xFF204060) & ChannelBits())
            << k.sourceVideo << k.destVideo;
    }
}

} // namespace
} // namespace Quib
