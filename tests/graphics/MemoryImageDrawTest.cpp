// MemoryImage drawing: the worked cases of the fills, lines, spans, blits,
// stretches and rotated blits, through the Image operations.

#include "framework/app/QuibAppBase.h"
#include "framework/core/ScanSpan.h"
#include "framework/core/TriangleVertex.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareRender.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quib {
namespace {

// Fixture for every test below: it builds images of 32-bit words from one fill or from a word
// list, reads single pixels back and counts pixels that differ from a fill, so each test can state
// exactly how many pixels a draw touched.
class MemoryImageDraw : public ::testing::Test {
protected:
    // A w x h image filled with one word, its flags computed.
    std::unique_ptr<MemoryImage> Make(int w, int h, uint32_t fill)
    {
        // The count is formed in size_t, so w * h is not multiplied as int; even the 1 x 65600 and
        // 4100 x 1 images below need only a small vector.
        std::vector<uint32_t> words(size_t(w) * h, fill);
        return MakeFrom(w, h, words);
    }
    std::unique_ptr<MemoryImage> MakeFrom(int w, int h, const std::vector<uint32_t>& words)
    {
        // Every image is tied to the fixture's app object by its address.
        auto image = std::make_unique<MemoryImage>(&app);
        // The last argument is true for every image made here; tests that need other flags change
        // them afterwards through hasAlpha or ForceTransparencyFlags.
        image->AssignPixels(words.data(), w, h, true);
        return image;
    }
    // Reads one pixel through GetPixel as the stored word, so it can be compared with hex
    // constants.
    static uint32_t At(MemoryImage& image, int x, int y) { return image.GetPixel(x, y); }
    // Number of pixels that differ from `fill`.
    static int Changed(MemoryImage& image, uint32_t fill)
    {
        // Scans the full width x height, so a draw that wrote outside its rectangle shows up as an
        // extra count.
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += At(image, x, y) != fill;
        return n;
    }

    // As a fixture member it is built before and destroyed after every image made in a test body,
    // so the address each image keeps stays valid.
    QuibAppBase app;
};

// ---- Fills, lines and spans.

TEST_F(MemoryImageDraw, FillCases)
{
    // Each case is one starting word, one fill colour and the word expected in both filled pixels.
    struct Case {
        const char* what;
        uint32_t before;
        Color color;
        uint32_t after;
    };
    // Worked first case: 200 * 255 = 51000 >> 8 = 199 = 0xC7, 100 gives 99 = 0x63, 50 gives 49 =
    // 0x31, alpha 128 = 0x80. Over white, d = 255 lifts these to 0xC8, 0x64 and 0x32.
    const Case cases[] = {
        // Over alpha 0: A = a, g = 255, channel (d + 255 s) >> 8.
        {"translucent over transparent black", 0x00000000, Color(200, 100, 50, 128), 0x80C76331},
        {"translucent over transparent white", 0x00FFFFFF, Color(200, 100, 50, 128), 0x80C86432},
        {"opaque white is stored", 0x12345678, Color(255, 255, 255, 255), 0xFFFFFFFF},
        {"alpha 254 white over opaque black", 0xFF000000, Color(255, 255, 255, 254), 0xFFFDFDFD},
        // No weight when both alphas are 0: the pixel stays.
        {"alpha 0 over alpha 0", 0x00405060, Color(255, 0, 0, 0), 0x00405060},
        {"alpha 0 over opaque", 0xFF405060, Color(255, 0, 0, 0), 0xFF405060},
    };
    // A fresh 4 x 3 image per case, so no case sees another's writes.
    for (const Case& c : cases) {
        auto image = Make(4, 3, c.before);
        // Rect(1, 1, 2, 1) covers only (1, 1) and (2, 1); the count check confirms nothing else
        // changed, and that nothing changes when the case expects the pixel to stay.
        image->FillRectangle(Rect(1, 1, 2, 1), c.color, DRAWMODE_NORMAL);
        EXPECT_EQ(At(*image, 1, 1), c.after) << c.what;
        EXPECT_EQ(At(*image, 2, 1), c.after) << c.what;
        EXPECT_EQ(Changed(*image, c.before), c.after == c.before ? 0 : 2) << c.what;
    }
}

TEST_F(MemoryImageDraw, AdditiveFillBlendsLikeNormal)
{
    // Two identical opaque images get the same translucent fill, one normal and one additive; the
    // test expects the same word, so for fills the additive mode gives no separate result.
    auto a = Make(2, 2, 0xFF204060), b = Make(2, 2, 0xFF204060);
    a->FillRectangle(Rect(0, 0, 2, 2), Color(10, 200, 30, 77), DRAWMODE_NORMAL);
    b->FillRectangle(Rect(0, 0, 2, 2), Color(10, 200, 30, 77), DRAWMODE_ADDITIVE);
    EXPECT_EQ(At(*a, 1, 1), At(*b, 1, 1));
}

TEST_F(MemoryImageDraw, OutlineRectangle)
{
    auto image = Make(14, 9, 0);
    image->OutlineRectangle(Rect(1, 1, 10, 5), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 14; ++x) {
            // Frame pixels are rows 1 and 6 for x 1 to 11 and columns 1 and 11 for y 1 to 6, so a
            // width of 10 and a height of 5 give a frame of 11 x 6 pixels, both far edges
            // included.
            const bool frame = (x >= 1 && x <= 11 && (y == 1 || y == 6)) || ((x == 1 || x == 11) && y >= 1 && y <= 6);
            EXPECT_EQ(At(*image, x, y), frame ? 0xFFFFFFFF : 0u) << x << "," << y;
        }
    // Height 0: the one row twice (a translucent colour shows the double draw).
    auto row = Make(8, 3, 0xFF000000);
    // Width 4 and height 0 give five pixels, x 1 to 5 of row 1.
    row->OutlineRectangle(Rect(1, 1, 4, 0), Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    // Reference pixel: the same translucent white filled twice, the value each pixel of the
    // zero-height outline must match.
    auto once = Make(1, 1, 0xFF000000);
    once->FillRectangle(Rect(0, 0, 1, 1), Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    once->FillRectangle(Rect(0, 0, 1, 1), Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(At(*row, x, 1), At(*once, 0, 0));
    // Exactly the five row pixels differ, so the double draw stays on the one row.
    EXPECT_EQ(Changed(*row, 0xFF000000), 5);
}

TEST_F(MemoryImageDraw, ClearRectangleAndFillSpans)
{
    auto image = Make(5, 4, 0xFF112233);
    // Clearing writes 0 to each of the four pixels of the 2 x 2 rectangle, whatever word was
    // there.
    image->ClearRectangle(Rect(1, 1, 2, 2));
    EXPECT_EQ(At(*image, 1, 1), 0u);
    EXPECT_EQ(At(*image, 2, 2), 0u);
    EXPECT_EQ(Changed(*image, 0xFF112233), 4);
    // The expectations read each span as row, first column and length: row 0 from column 1 for 3
    // pixels, and row 3 from column 0 for 5. So (4, 0) keeps its word and (4, 3) is filled.
    const ScanSpan spans[] = {{0, 1, 3}, {3, 0, 5}};
    // An opaque fill colour is stored as it is: (1, 2, 3, 255) becomes 0xFF010203.
    image->FillSpans(spans, 2, Color(1, 2, 3, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(At(*image, 1, 0), 0xFF010203);
    EXPECT_EQ(At(*image, 3, 0), 0xFF010203);
    EXPECT_EQ(At(*image, 4, 0), 0xFF112233);
    EXPECT_EQ(At(*image, 4, 3), 0xFF010203);
}

TEST_F(MemoryImageDraw, FillSpansWithCoverage)
{
    // Each case is one coverage byte used for every cell, the fill alpha, and the word expected in
    // the covered pixel.
    struct Case {
        uint8_t coverage;
        int alpha;
        uint32_t after;
    };
    // Full coverage at full alpha gives 65025 >> 8 = 254 = 0xFE per channel, not 255.
    const Case cases[] = {
        {0, 255, 0xFF000000},    // e = 255 >> 8 = 0: unchanged
        {0, 100, 0xFF000000},
        {255, 255, 0xFFFEFEFE},  // a = 255: (0 + 255 * 255) >> 8
        {127, 255, 0xFF7E7E7E},  // e = 255 * 128 >> 8 = 127 = g: 255 * 127 >> 8
    };
    for (const Case& c : cases) {
        auto image = Make(3, 2, 0xFF000000);
        // Six bytes, one per pixel of the 3 x 2 image, all equal, so which cell a pixel reads does
        // not change the result.
        const uint8_t coverage[6] = {c.coverage, c.coverage, c.coverage, c.coverage, c.coverage, c.coverage};
        // One span covering row 1 from column 0 for 3 pixels; row 0 is checked to stay black.
        const ScanSpan span{1, 0, 3};
        image->FillSpansWithCoverage(&span, 1, Color(255, 255, 255, c.alpha), DRAWMODE_NORMAL, coverage, 0, 0, 3);
        EXPECT_EQ(At(*image, 1, 1), c.after) << int(c.coverage) << " " << c.alpha;
        EXPECT_EQ(At(*image, 1, 0), 0xFF000000u);
    }
}

TEST_F(MemoryImageDraw, LineCases)
{
    // Horizontal: x 2..10 of row 3.
    auto h = Make(12, 5, 0);
    // The endpoints are given right to left at y 3.2. The expectations show that x 2.2 to 10.7
    // lights columns 2 to 10 of row 3 and nothing else, nine pixels.
    h->DrawLineSegment(10.7, 3.2, 2.2, 3.2, Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(At(*h, x, 3), x >= 2 && x <= 10 ? 0xFFFFFFFF : 0u) << x;
    EXPECT_EQ(Changed(*h, 0), 9);

    // Diagonal opaque white: alpha 255, channels 254; one pixel per column.
    auto d = Make(12, 5, 0);
    // With a run of 10 across and 3 down, eleven pixels are expected, from x 0 to 10.
    d->DrawLineSegment(0, 0, 10, 3, Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(At(*d, 0, 0), 0xFFFEFEFE);
    EXPECT_EQ(Changed(*d, 0), 11);
    // Checks that each column from 0 to 10 holds exactly one lit pixel, all with the same
    // 0xFFFEFEFE word.
    for (int x = 0; x <= 10; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 5; ++y)
            if (At(*d, x, y) != 0) {
                EXPECT_EQ(At(*d, x, y), 0xFFFEFEFE);
                ++inColumn;
            }
        EXPECT_EQ(inColumn, 1) << x;
    }

    // Additive diagonal with alpha 128.
    struct AddCase {
        uint32_t before, after;
    };
    // Additive white at alpha 128 adds 0x80 to each channel: 0x10 becomes 0x90, 0x20 becomes 0xA0,
    // 0x30 becomes 0xB0. In the second case 0xC8 + 0x80 = 0x148 saturates to 0xFF. Alpha ends at
    // 0xFF in both.
    for (const AddCase& c : {AddCase{0x80102030, 0xFF90A0B0}, AddCase{0x80C8C8C8, 0xFFFFFFFF}}) {
        auto a = Make(4, 4, c.before);
        a->DrawLineSegment(0, 0, 3, 3, Color(255, 255, 255, 128), DRAWMODE_ADDITIVE);
        EXPECT_EQ(At(*a, 1, 1), c.after);
    }

    // Other modes draw nothing but still mark the change.
    auto n = Make(4, 4, 0);
    // Read before the draw, so the test can show the count rises although no pixel changes.
    const int before = n->changeCount;
    n->DrawLineSegment(0, 0, 3, 2, Color(255, 255, 255, 255), 2);
    EXPECT_EQ(Changed(*n, 0), 0);
    EXPECT_GT(n->changeCount, before);
}

TEST_F(MemoryImageDraw, SmoothLineInsideOnePixelDrawsItTwice)
{
    auto image = Make(4, 4, 0xFF000000);
    // Both endpoints lie inside pixel (1, 1), the only pixel expected to change.
    image->DrawSmoothLineSegment(1.2, 1.3, 1.7, 1.9, Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    // B = trunc(0.3 * 0.2 * 65536) = 3932, f = 15: main coverage 240, twice.
    auto twice = Make(1, 1, 0xFF000000);
    for (int i = 0; i < 2; ++i)
        twice->FillRectangle(Rect(0, 0, 1, 1), Color(255, 255, 255, 240), DRAWMODE_NORMAL);
    EXPECT_EQ(At(*image, 1, 1), At(*twice, 0, 0));
    EXPECT_EQ(Changed(*image, 0xFF000000), 1);
}

TEST_F(MemoryImageDraw, AdditiveSmoothLineDrawsNothing)
{
    auto image = Make(6, 6, 0xFF000000);
    // The line crosses several pixels, yet under the additive mode the image is left exactly as it
    // was.
    image->DrawSmoothLineSegment(0.5, 0.5, 4.5, 3.5, Color(255, 255, 255, 255), DRAWMODE_ADDITIVE);
    EXPECT_EQ(Changed(*image, 0xFF000000), 0);
}

TEST_F(MemoryImageDraw, LinesFarOutsideStayInside)
{
    auto image = Make(8, 8, 0);
    // Coordinates of plus or minus a million, a billion, 1e300 and 1e12 must all be cut to the 8 x
    // 8 image before any write.
    image->DrawLineSegment(-1e6, 3.5, 1e6, 4.5, Color(255, 0, 0, 255), DRAWMODE_NORMAL);
    image->DrawLineSegment(2.5, -1e9, 3.5, 1e9, Color(0, 255, 0, 128), DRAWMODE_ADDITIVE);
    image->DrawSmoothLineSegment(-50.5, -40.25, 60.5, 70.75, Color(0, 0, 255, 255), DRAWMODE_NORMAL);
    image->DrawLineSegment(1e300, 2, -1e300, 3, Color(255, 0, 0, 255), DRAWMODE_NORMAL);
    image->DrawLineSegment(3, 3, 3, 1e12, Color(255, 0, 0, 255), DRAWMODE_NORMAL);
    // Index 64 is the word just past the 64 pixels; it must still hold kImageGuardWord, so no draw
    // wrote past the end.
    EXPECT_EQ(image->bits[64], kImageGuardWord);
}

// ---- Blits.

TEST_F(MemoryImageDraw, RunPathCopiesExactlyCompositeDoesNot)
{
    // An opaque white source onto an opaque black destination is expected as an exact 0xFFFFFFFF
    // copy.
    auto src = Make(2, 1, 0xFFFFFFFF);
    auto opaque = Make(2, 1, 0xFF000000);
    opaque->PutImage(src.get(), 0, 0, Rect(0, 0, 2, 1), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(At(*opaque, 0, 0), 0xFFFFFFFF);

    // The same source onto a destination of alpha 0x80 goes through compositing instead: each
    // colour channel ends at 0xFE and alpha at 0xFF, like the diagonal line's 254.
    auto translucent = Make(2, 1, 0x80000000);
    translucent->PutImage(src.get(), 0, 0, Rect(0, 0, 2, 1), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(At(*translucent, 0, 0), 0xFFFEFEFE);
}

TEST_F(MemoryImageDraw, BlitCases)
{
    // Each case is a 1 x 1 source word, a 1 x 1 destination word, the colour and mode, and the
    // expected result.
    struct Case {
        const char* what;
        uint32_t source, dest;
        Color color;
        DrawMode mode;
        uint32_t after;
    };
    // Worked: grey 128 turns 200 into 100, whether 200 * 128 / 255 is rounded or cut; then (0 +
    // 255 * 100) >> 8 = 99 = 0x63. Additive: 0x10 + 0x10 = 0x20, 0x20 + 0x20 = 0x40 and 0x30 +
    // 0x30 = 0x60 keep alpha 0x80, and 0xF0 + 0x20 saturates to 0xFF.
    const Case cases[] = {
        {"alpha 0 skipped", 0x00FFFFFF, 0x80102030, Color(255, 255, 255, 255), DRAWMODE_NORMAL, 0x80102030},
        {"alpha 0 skipped, run path", 0x00FFFFFF, 0xFF102030, Color(255, 255, 255, 255), DRAWMODE_NORMAL,
         0xFF102030},
        // The source has no translucent pixels: its colour is added whole.
        {"alpha 0 adds", 0x00102030, 0x80102030, Color(255, 255, 255, 255), DRAWMODE_ADDITIVE, 0x80204060},
        {"additive saturates, keeps alpha", 0x00F0F0F0, 0x40202020, Color(255, 255, 255, 255),
         DRAWMODE_ADDITIVE, 0x40FFFFFF},
        // Grey modulation halves the channel before compositing (a = 255).
        {"grey halves", 0xFFC8C8C8, 0xFF000000, Color(128, 128, 128, 255), DRAWMODE_NORMAL, 0xFF636363},
        {"mode 2 draws nothing", 0xFFFFFFFF, 0xFF000000, Color(255, 255, 255, 255), 2, 0xFF000000},
    };
    for (const Case& c : cases) {
        auto src = Make(1, 1, c.source);
        auto dst = Make(1, 1, c.dest);
        dst->PutImage(src.get(), 0, 0, Rect(0, 0, 1, 1), c.color, c.mode);
        EXPECT_EQ(At(*dst, 0, 0), c.after) << c.what;
        // Every case expects the source marked drawn, including the mode 2 case and the skipped
        // alpha 0 cases.
        EXPECT_TRUE(src->drawn) << c.what;
    }
}

TEST_F(MemoryImageDraw, BlitOfPaletteFormEqualsBits)
{
    // 64 words cycling through only three distinct values: alpha 0 red, opaque green and
    // half-alpha blue.
    std::vector<uint32_t> words;
    for (int i = 0; i < 64; ++i)
        words.push_back(i % 3 == 0 ? 0x00FF0000 : i % 3 == 1 ? 0xFF00FF00 : 0x800000FF);
    auto bitsSource = MakeFrom(8, 8, words);
    auto paletteSource = MakeFrom(8, 8, words);
    // After palettizing, bits is expected to be empty, so the second source can only be read
    // through its palette form.
    ASSERT_TRUE(paletteSource->TryPalettize());
    ASSERT_FALSE(paletteSource->bits);
    for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        // Both destinations start from the same half-alpha grey; the 6 x 6 window at (1, 1) is
        // drawn with a translucent tint in each mode, and all 64 words must match.
        auto a = Make(8, 8, 0x80404040), b = Make(8, 8, 0x80404040);
        a->PutImage(bitsSource.get(), 0, 0, Rect(1, 1, 6, 6), Color(10, 20, 30, 200), mode);
        b->PutImage(paletteSource.get(), 0, 0, Rect(1, 1, 6, 6), Color(10, 20, 30, 200), mode);
        EXPECT_EQ(std::vector<uint32_t>(a->bits.get(), a->bits.get() + 64),
                  std::vector<uint32_t>(b->bits.get(), b->bits.get() + 64));
    }
}

TEST_F(MemoryImageDraw, BlitOutsideThePictureIsCut)
{
    auto src = Make(4, 4, 0xFFFFFFFF);
    auto dst = Make(4, 4, 0xFF000000);
    // The source rect starts at x -3 and is 10 x 10, so it reaches past the 4 x 4 source on every
    // side; placed at (2, -1) it must be cut to both images.
    dst->PutImage(src.get(), 2, -1, Rect(-3, 0, 10, 10), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(dst->bits[16], kImageGuardWord);
    // Source column 0 lands at x = 5 (outside); nothing of the picture moves.
    EXPECT_EQ(Changed(*dst, 0xFF000000), 0);
    // Placed at (-2, -2), only the source's bottom-right 2 x 2 overlaps the image, so exactly four
    // pixels turn white.
    dst->PutImage(src.get(), -2, -2, Rect(0, 0, 4, 4), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(Changed(*dst, 0xFF000000), 4);
}

// ---- Stretches.

TEST_F(MemoryImageDraw, StretchCases)
{
    // A half-alpha orange 10 x 10 source shared by the three stretches below.
    auto src = Make(10, 10, 0x80FF8040);
    // Width 0: nothing, and no change noted.
    auto dst = Make(12, 12, 0xFF000000);
    // Saved so the test can show that a zero-width destination leaves changeCount alone, unlike
    // the line and triangle tests, where a draw of nothing still counts.
    const int count = dst->changeCount;
    dst->PutImageStretched(src.get(), Rect(0, 0, 0, 5), Rect(0, 0, 10, 10), Rect(0, 0, 12, 12),
                           Color(255, 255, 255, 255), DRAWMODE_NORMAL, true);
    EXPECT_EQ(dst->changeCount, count);

    // A 1:1 fast stretch equals the white composite, also on an opaque image.
    auto stretched = Make(12, 12, 0xFF000000), blitted = Make(12, 12, 0xFF000000);
    // The destination rect at (1, 1) is the source's size, so this stretch is 1:1.
    stretched->PutImageStretched(src.get(), Rect(1, 1, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 12, 12),
                                 Color(255, 255, 255, 255), DRAWMODE_NORMAL, true);
    blitted->hasAlpha = true;  // not taken as opaque: the composite path
    blitted->PutImage(src.get(), 1, 1, Rect(0, 0, 10, 10), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(std::vector<uint32_t>(stretched->bits.get(), stretched->bits.get() + 144),
              std::vector<uint32_t>(blitted->bits.get(), blitted->bits.get() + 144));

    // Any other colour tints: as the white stretch of a pre-tinted source.
    auto other = Make(12, 12, 0xFF000000);
    // A tint alpha of 254 is enough to leave the plain-white case, and all 100 destination pixels
    // still change.
    other->PutImageStretched(src.get(), Rect(1, 1, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 12, 12),
                             Color(255, 255, 255, 254), DRAWMODE_NORMAL, true);
    EXPECT_EQ(Changed(*other, 0xFF000000), 100);
}

TEST_F(MemoryImageDraw, StretchesApplyTheTint)
{
    // Source 0xC0F08010 tinted by (128, 64, 255, 128): each channel times
    // the colour's / 255, rounded.
    auto src = Make(6, 5, 0xC0F08010);
    // Pre-tinted word worked: 0xC0 = 192 gives (192 * 128 + 127) / 255 = 96 = 0x60; 0xF0 = 240
    // gives 120 = 0x78; 0x80 with 64 gives 32 = 0x20; 0x10 with 255 stays 0x10.
    auto pre = Make(6, 5, 0x60782010);
    for (bool fast : {true, false}) {
        // Three destinations: 1:1, enlarged to 15 x 11 and reduced to 4 x 3, each drawn on both
        // the fast and the filtered path.
        for (const Rect dest : {Rect(2, 1, 6, 5), Rect(0, 0, 15, 11), Rect(3, 3, 4, 3)}) {
            auto tinted = Make(16, 12, 0xFF203040), expected = Make(16, 12, 0xFF203040);
            tinted->PutImageStretched(src.get(), dest, Rect(0, 0, 6, 5), Rect(0, 0, 16, 12),
                                      Color(128, 64, 255, 128), DRAWMODE_NORMAL, fast);
            expected->PutImageStretched(pre.get(), dest, Rect(0, 0, 6, 5), Rect(0, 0, 16, 12),
                                        Color(255, 255, 255, 255), DRAWMODE_NORMAL, fast);
            EXPECT_EQ(std::vector<uint32_t>(tinted->bits.get(), tinted->bits.get() + 192),
                      std::vector<uint32_t>(expected->bits.get(), expected->bits.get() + 192))
                << (fast ? "fast " : "filtered ") << dest.width << "x" << dest.height;
            // Every pixel of the destination rectangle changes, and none outside it.
            EXPECT_EQ(Changed(*tinted, 0xFF203040), dest.width * dest.height);
        }
    }
    // A part of the source: the window copy keeps the mapping.
    std::vector<uint32_t> ramp(64);
    // Red rises by 4 per word from 0 to 252 while blue falls from 255 to 3, so every source word
    // is different.
    for (int i = 0; i < 64; ++i)
        ramp[size_t(i)] = 0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 4);
    auto grad = MakeFrom(8, 8, ramp);
    std::vector<uint32_t> halved(64);
    // Each channel is halved with the same rounding as above: red 252 gives (252 * 128 + 127) /
    // 255 = 126.
    for (int i = 0; i < 64; ++i)
        halved[size_t(i)] = 0xFF000000u | uint32_t((i * 4 * 128 + 127) / 255) << 16 |
                            uint32_t(((255 - i * 4) * 128 + 127) / 255);
    auto gradPre = MakeFrom(8, 8, halved);
    auto a = Make(10, 10, 0xFF000000), b = Make(10, 10, 0xFF000000);
    // The window (3, 2, 4, 5) of the 8 x 8 ramp is stretched to 9 x 7 on the filtered path;
    // matching word for word needs the same source pixels under each destination pixel in both
    // draws.
    a->PutImageStretched(grad.get(), Rect(1, 1, 9, 7), Rect(3, 2, 4, 5), Rect(0, 0, 10, 10),
                         Color(128, 128, 128, 255), DRAWMODE_NORMAL, false);
    b->PutImageStretched(gradPre.get(), Rect(1, 1, 9, 7), Rect(3, 2, 4, 5), Rect(0, 0, 10, 10),
                         Color(255, 255, 255, 255), DRAWMODE_NORMAL, false);
    EXPECT_EQ(std::vector<uint32_t>(a->bits.get(), a->bits.get() + 100),
              std::vector<uint32_t>(b->bits.get(), b->bits.get() + 100));
}

TEST_F(MemoryImageDraw, TintedStretchOfASourceReachingPastTheIntRangeDrawsAsTheWhiteOne)
{
    // A glyph's rectangle in a font file can be anywhere: the tinted copy
    // of its window is cut to the picture like the white stretch is.
    auto src = Make(6, 5, 0xC0F08010);
    auto pre = Make(6, 5, 0x60782010);
    // The first rect's right edge, 2 + INT32_MAX - 1, is one past INT32_MAX; the second's bottom
    // edge, 1 + INT32_MAX - 2, stays just inside it.
    const Rect sources[] = {Rect(2, 0, INT32_MAX - 1, 5), Rect(0, 1, 6, INT32_MAX - 2)};
    for (bool fast : {true, false}) {
        for (const Rect& source : sources) {
            auto tinted = Make(16, 12, 0xFF203040), expected = Make(16, 12, 0xFF203040);
            tinted->PutImageStretched(src.get(), Rect(1, 1, 10, 8), source, Rect(0, 0, 16, 12),
                                      Color(128, 64, 255, 128), DRAWMODE_NORMAL, fast);
            expected->PutImageStretched(pre.get(), Rect(1, 1, 10, 8), source, Rect(0, 0, 16, 12),
                                        Color(255, 255, 255, 255), DRAWMODE_NORMAL, fast);
            EXPECT_EQ(std::vector<uint32_t>(tinted->bits.get(), tinted->bits.get() + 192),
                      std::vector<uint32_t>(expected->bits.get(), expected->bits.get() + 192))
                << (fast ? "fast " : "filtered ") << source.x << "," << source.y;
        }
    }
    // The source reaching right from column 2 is drawn at all.
    auto wide = Make(16, 12, 0xFF203040);
    // The fast path with the rect that runs past the int range must still produce visible pixels,
    // not just match an empty result.
    wide->PutImageStretched(src.get(), Rect(1, 1, 10, 8), sources[0], Rect(0, 0, 16, 12), Color(128, 64, 255, 128),
                            DRAWMODE_NORMAL, true);
    EXPECT_GT(Changed(*wide, 0xFF203040), 0);
    // One far below or left of the picture draws nothing tinted.
    for (const Rect& far : {Rect(0, INT32_MAX, 6, 5), Rect(INT32_MIN, 0, 6, 5)}) {
        // Each far rect starts INT32_MAX rows down or at column INT32_MIN, so no part of it falls
        // inside the 6 x 5 source.
        auto none = Make(16, 12, 0xFF203040);
        none->PutImageStretched(src.get(), Rect(1, 1, 10, 8), far, Rect(0, 0, 16, 12), Color(128, 64, 255, 128),
                                DRAWMODE_NORMAL, false);
        EXPECT_EQ(Changed(*none, 0xFF203040), 0) << far.x << "," << far.y;
    }
}

TEST_F(MemoryImageDraw, FilteredStretchCases)
{
    // 2:1 reduction of 0 and 255 in one row: filtered 127, written 126.
    auto src = MakeFrom(2, 1, {0xFF000000, 0xFFFF0000});
    auto dst = Make(1, 1, 0xFF000000);
    dst->PutImageStretched(src.get(), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1),
                           Color(255, 255, 255, 255), DRAWMODE_NORMAL, false);
    EXPECT_EQ(At(*dst, 0, 0), 0xFF7E0000);

    // 1:1 keeps the filtered values but writes an opaque 255 as 254.
    auto one = MakeFrom(2, 1, {0xFFFF0080, 0xFF00FF00});
    auto copy = Make(2, 1, 0xFF000000);
    copy->PutImageStretched(one.get(), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1),
                            Color(255, 255, 255, 255), DRAWMODE_NORMAL, false);
    EXPECT_EQ(At(*copy, 0, 0), 0xFFFE007F);
    EXPECT_EQ(At(*copy, 1, 0), 0xFF00FE00);
}

TEST_F(MemoryImageDraw, FilteredStretchRefusesBuffersBeyond32Bits)
{
    // 65600 source rows onto 4100 columns: 65600 x 4104 cells of 16 bytes
    // do not fit in 32 bits. Nothing is drawn, nothing noted.
    auto src = Make(1, 65600, 0xFFFFFFFF);
    auto dst = Make(4100, 1, 0xFF000000);
    const int count = dst->changeCount;
    dst->PutImageStretched(src.get(), Rect(0, 0, 4100, 1), Rect(0, 0, 1, 65600), Rect(0, 0, 4100, 1),
                           Color(255, 255, 255, 255), DRAWMODE_NORMAL, false);
    EXPECT_EQ(dst->changeCount, count);
    EXPECT_EQ(Changed(*dst, 0xFF000000), 0);
    // With 200 rows it fits and draws.
    auto fits = Make(1, 200, 0xFFFFFFFF);
    dst->PutImageStretched(fits.get(), Rect(0, 0, 4100, 1), Rect(0, 0, 1, 200), Rect(0, 0, 4100, 1),
                           Color(255, 255, 255, 255), DRAWMODE_NORMAL, false);
    EXPECT_GT(Changed(*dst, 0xFF000000), 0);
}

// ---- Rotated blits.

TEST_F(MemoryImageDraw, RotatedAtHalfPixelMixesNeighbours)
{
    // Columns alternate 0 and 254 in red; at x + 0.5 each pixel is half of each.
    std::vector<uint32_t> words;
    // Every row alternates black and red 254 (0xFE), black at column 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            words.push_back(x % 2 ? 0xFFFE0000 : 0xFF000000);
    auto src = MakeFrom(8, 4, words);
    auto dst = Make(20, 6, 0xFF000000);
    // At x 10.5 the 8 x 4 source falls between whole columns; the 20 x 6 destination holds all of
    // it.
    dst->PutImageSubpixel(src.get(), 10.5f, 0, Rect(0, 0, 8, 4), Rect(0, 0, 20, 6), Color(255, 255, 255, 255),
                          DRAWMODE_NORMAL);
    // Column 11 starts at u = 32768: W = 127 for each texel, S = 254 > 250.
    EXPECT_EQ(At(*dst, 11, 0), 0xFF000000u | ((254u * 127 >> 8) << 16));
    // Column 12 gets the same mix as column 11: 254 * 127 = 32258 >> 8 = 126 = 0x7E red.
    EXPECT_EQ(At(*dst, 12, 0), 0xFF000000u | ((254u * 127 >> 8) << 16));
}

TEST_F(MemoryImageDraw, RotatedAtIntegralPosition)
{
    auto src = Make(5, 4, 0xFFFFFFFF);
    auto dst = Make(10, 10, 0xFF000000);
    // Angle 0 about pivot (0, 0), at the whole-number position (2, 3).
    dst->PutImageRotated(src.get(), 2, 3, Rect(0, 0, 5, 4), Rect(0, 0, 10, 10), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL, 0.0, 0, 0);
    // fu = fv = 1: w00 = 65534, 255 stored as 253; (W - 1) x (H - 1) pixels.
    EXPECT_EQ(At(*dst, 2, 3), 0xFFFDFDFD);
    EXPECT_EQ(At(*dst, 5, 5), 0xFFFDFDFD);
    EXPECT_EQ(At(*dst, 6, 3), 0xFF000000);
    EXPECT_EQ(At(*dst, 2, 6), 0xFF000000);
    // Columns 2 to 5 and rows 3 to 5 are drawn, 4 x 3 = 12 pixels, so (6, 3) and (2, 6) stay
    // black.
    EXPECT_EQ(Changed(*dst, 0xFF000000), 12);
}

TEST_F(MemoryImageDraw, RotatedOutsideTheClipNotesNothing)
{
    auto src = Make(5, 4, 0xFFFFFFFF);
    auto dst = Make(10, 10, 0xFF000000);
    const int count = dst->changeCount;
    // Position (40, 40) lies far beyond the 10 x 10 clip, at angle 0.5 about pivot (2, 2).
    dst->PutImageRotated(src.get(), 40, 40, Rect(0, 0, 5, 4), Rect(0, 0, 10, 10), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL, 0.5, 2, 2);
    // The change count stays put while the source is still marked drawn.
    EXPECT_EQ(dst->changeCount, count);
    EXPECT_TRUE(src->drawn);
}

TEST_F(MemoryImageDraw, RotatedSubRectangleOfASheet)
{
    // Rows 0..3 red, rows 4..7 green; the sub-rectangle starts at row 4.
    std::vector<uint32_t> words;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            words.push_back(y < 4 ? 0xFFFF0000 : 0xFF00FF00);
    auto sheet = MakeFrom(6, 8, words);
    auto dst = Make(8, 8, 0xFF000000);
    // The source rect (1, 4, 3, 4) lies wholly in the green rows 4 to 7, so no red may show.
    dst->PutImageRotated(sheet.get(), 0, 0, Rect(1, 4, 3, 4), Rect(0, 0, 8, 8), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL, 0.0, 0, 0);
    // 0xFD is 253, the same rounded opaque value as in the integral white case.
    EXPECT_EQ(At(*dst, 0, 0), 0xFF00FD00);
    EXPECT_EQ(At(*dst, 1, 2), 0xFF00FD00);
    // 2 x 3 is (3 - 1) x (4 - 1) for the 3 x 4 sub-rectangle.
    EXPECT_EQ(Changed(*dst, 0xFF000000), 2 * 3);
}

TEST_F(MemoryImageDraw, RotatedModesAndTransparentSource)
{
    auto src = Make(6, 6, 0xFF204080);
    auto one = Make(8, 8, 0xFF101010), two = Make(8, 8, 0xFF101010);
    // Modes 1 and 2 are passed as raw numbers, with the same angle 0.3 and pivot (3, 3).
    one->PutImageRotated(src.get(), 1, 1, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255, 255), 1, 0.3,
                         3, 3);
    two->PutImageRotated(src.get(), 1, 1, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255, 255), 2, 0.3,
                         3, 3);
    EXPECT_GT(Changed(*one, 0xFF101010), 0);
    // The two results must match word for word, and the first must have drawn something, so here
    // mode 2 draws, unlike in the line and blit cases.
    EXPECT_EQ(std::vector<uint32_t>(one->bits.get(), one->bits.get() + 64),
              std::vector<uint32_t>(two->bits.get(), two->bits.get() + 64));

    // A source in which every pixel has alpha 0.
    auto clear = Make(6, 6, 0x00FFFFFF);
    const Color colors[] = {Color(255, 255, 255, 255), Color(10, 200, 30, 100)};
    // Two colours, both named modes and destination alphas 0, 0x80 and 0xFF make twelve
    // combinations; none may change a pixel.
    for (const Color& c : colors)
        for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
            for (uint32_t fill : {0x00000000u, 0x80402010u, 0xFF102030u}) {
                auto dst = Make(8, 8, fill);
                dst->PutImageRotated(clear.get(), 1.25f, 0.5f, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), c, mode, 0.7,
                                     3, 3);
                EXPECT_EQ(Changed(*dst, fill), 0);
            }
}

TEST_F(MemoryImageDraw, RotatedColourWithZeroWeightLeavesTransparentPixels)
{
    // A faint texel under a faint colour: the scaled weights are all 0, and
    // over a pixel of alpha 0 there is no weight to divide by.
    auto src = Make(4, 4, 0x02FFFFFF);
    auto dst = Make(6, 6, 0x00000000);
    dst->PutImageRotated(src.get(), 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 6, 6), Color(255, 255, 255, 100),
                         DRAWMODE_NORMAL, 0.2, 2, 2);
    EXPECT_EQ(Changed(*dst, 0), 0);
}

// ---- Triangles and the matrix quad.

TEST_F(MemoryImageDraw, TrianglesOfAPlainImageWithoutVertexColoursDrawNothing)
{
    // A bare Image with only its size set and no pixels of its own.
    Image plain;
    plain.width = plain.height = 4;
    auto dst = Make(8, 8, 0xFF000000);
    const TriangleVertex tri[3] = {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}};
    const int count = dst->changeCount;
    // Offsets and the last argument are all 0; the one triangle covers the whole 8 x 8
    // destination.
    dst->PutTexturedTriangles(&plain, tri, 1, Rect(0, 0, 8, 8), Color(255, 255, 255, 255), DRAWMODE_NORMAL, 0, 0, 0);
    EXPECT_EQ(Changed(*dst, 0xFF000000), 0);
    EXPECT_TRUE(plain.drawn);
    // Nothing is drawn, yet the source is marked drawn and the destination's change count still
    // rises.
    EXPECT_GT(dst->changeCount, count);
}

TEST_F(MemoryImageDraw, TexturedTrianglesAndMatrixQuadDraw)
{
    auto src = Make(4, 4, 0xFF20C040);
    // Two triangles covering the image, moved by (2, 2): only the clip is drawn.
    auto dst = Make(12, 12, 0xFF000000);
    // Two triangles share the diagonal from (4, 0) to (0, 4) and together cover the 4 x 4 source
    // with texture corners 0 to 1.
    const TriangleVertex tris[6] = {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0},
                                    {4, 0, 1, 0, 0}, {4, 4, 1, 1, 0}, {0, 4, 0, 1, 0}};
    // Clip (0, 0, 5, 12) with offset (2, 2): drawn pixels start at x 2 and stop before x 5.
    dst->PutTexturedTriangles(src.get(), tris, 2, Rect(0, 0, 5, 12), Color(255, 255, 255, 255), DRAWMODE_NORMAL, 2,
                              2, 0);
    // An opaque source drawn here is stored exactly, unlike the 253 of the rotated path.
    EXPECT_EQ(At(*dst, 3, 3), 0xFF20C040);
    EXPECT_EQ(At(*dst, 8, 3), 0xFF000000);
    EXPECT_EQ(At(*dst, 1, 1), 0xFF000000);
    EXPECT_TRUE(src->drawn);

    // Identity matrix at (6, 6): the 4 x 4 source centred there.
    auto quad = Make(12, 12, 0xFF000000);
    // The source rect (0, 0, 4, 4) is clipped to the whole 12 x 12 image, with 0 as the last
    // argument.
    quad->PutImageMatrix(src.get(), 6, 6, Matrix3x3(), Rect(0, 0, 12, 12), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL, Rect(0, 0, 4, 4), 0);
    // Centred at (6, 6), the quad covers (5, 5) and (6, 6), while (1, 1) and (10, 10) lie outside
    // it.
    EXPECT_EQ(At(*quad, 5, 5), 0xFF20C040);
    EXPECT_EQ(At(*quad, 6, 6), 0xFF20C040);
    EXPECT_EQ(At(*quad, 1, 1), 0xFF000000);
    EXPECT_EQ(At(*quad, 10, 10), 0xFF000000);
    // Index 144 is the word just past the 144 pixels, and it must still hold kImageGuardWord.
    EXPECT_EQ(quad->bits[144], kImageGuardWord);

    // A source that is not a MemoryImage: nothing drawn, the change still noted.
    Image plain;
    const int count = quad->changeCount;
    // A snapshot, so the plain-source call can be shown to leave every pixel as it was.
    auto before = std::vector<uint32_t>(quad->bits.get(), quad->bits.get() + 144);
    quad->PutImageMatrix(&plain, 6, 6, Matrix3x3(), Rect(0, 0, 12, 12), Color(255, 255, 255, 255),
                         DRAWMODE_NORMAL, Rect(0, 0, 4, 4), 0);
    EXPECT_EQ(std::vector<uint32_t>(quad->bits.get(), quad->bits.get() + 144), before);
    EXPECT_GT(quad->changeCount, count);
}

TEST_F(MemoryImageDraw, RasterFormatFollowsForcedFlags)
{
    auto image = Make(2, 2, 0xFF000000);
    // A fresh image of opaque black reports 0x8888; forcing both flags false gives 0x888, and
    // forcing the first back to true restores 0x8888 while the second stays false.
    EXPECT_EQ(image->RasterFormat(), 0x8888);
    image->ForceTransparencyFlags(false, false);
    EXPECT_EQ(image->RasterFormat(), 0x888);
    image->ForceTransparencyFlags(true, false);
    EXPECT_EQ(image->RasterFormat(), 0x8888);
}

TEST_F(MemoryImageDraw, MissingSourcesAndBuffersDrawNothing)
{
    // Each call below gets a null source, a null span array or a null coverage buffer, and none
    // may change the image.
    auto dst = Make(4, 4, 0xFF102030);
    const Rect all(0, 0, 4, 4);
    const Color white(255, 255, 255, 255);
    dst->PutImage(nullptr, 0, 0, all, white, DRAWMODE_NORMAL);
    dst->PutImageSubpixel(nullptr, 0, 0, all, all, white, DRAWMODE_NORMAL);
    dst->PutImageRotated(nullptr, 0, 0, all, all, white, DRAWMODE_NORMAL, 0.5, 1, 1);
    dst->PutImageStretched(nullptr, all, all, all, white, DRAWMODE_NORMAL, false);
    dst->PutImageMatrix(nullptr, 2, 2, Matrix3x3(), all, white, DRAWMODE_NORMAL, all, 1);
    // A null source with a null vertex array and a count of 1.
    dst->PutTexturedTriangles(nullptr, nullptr, 1, all, white, DRAWMODE_NORMAL, 0, 0, 0);
    // A count of 3 with a null span array.
    dst->FillSpans(nullptr, 3, white, DRAWMODE_NORMAL);
    const ScanSpan span{0, 0, 4};
    // A valid span, but a null coverage buffer.
    dst->FillSpansWithCoverage(&span, 1, white, DRAWMODE_NORMAL, nullptr, 0, 0, 4);
    EXPECT_EQ(Changed(*dst, 0xFF102030), 0);
}

} // namespace
} // namespace Quib
