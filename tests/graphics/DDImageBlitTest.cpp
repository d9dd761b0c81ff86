/*
 * Checks that a DDImage sends its draws to the recording 3-D device when it is the display's
 * render target, and otherwise draws on its own surface or its bits. The RenderTarget fixture
 * makes a 64 x 48 screen whose surface is the display's draw surface, with is3D set and the
 * RecordingD3D attached. Each draw then shows up as a text line in d3d.calls, and its clip and
 * matrix are stored in d3d.clips and d3d.matrices. SurfaceBlits runs once per entry of
 * kDisplayLayouts and checks surface pixels against OnSurface conversions, masked with
 * ChannelBits. The last test draws the same random pictures into a MemoryImage and a 32-bit
 * DDImage and requires identical pixels.
 */
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/core/ScanSpan.h"
#include "framework/core/TriangleVertex.h"
#include "framework/graphics/DDImage.h"
#include "tests/support/Random.h"
#include "tests/support/RecordingD3D.h"
#include "tests/support/SurfaceReference.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace Quib {
namespace {

using namespace Testing;

// Returns n copies of one ARGB word. Callers pass data() of this temporary straight to
// AssignPixels, and the vector is destroyed at the end of that statement, so the pixels must be
// taken during the call.
std::vector<uint32_t> Solid(int n, uint32_t argb)
{
    return std::vector<uint32_t>(size_t(n), argb);
}

// ---- The render target draws through the 3-D device.

class RenderTarget : public ::testing::Test {
protected:
    // The order matters: the display is made first, the screen gets its surface, and only then
    // does that surface become the draw surface with is3D and the recorder set. That last step is
    // what makes IsRenderTarget true.
    void SetUp() override
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        screen = std::make_unique<DDImage>(app.DisplayInterface());
        screen->AssignPixels(Solid(64 * 48, 0xFF000000).data(), 64, 48, true);
        ASSERT_TRUE(screen->CreateSurface());
        app.DisplayInterface()->is3D = true;
        app.DisplayInterface()->drawSurface = screen->surface;
        app.DisplayInterface()->d3d = &d3d;
        source.AssignPixels(Solid(8 * 6, 0xFF336699).data(), 8, 6, true);
    }
    // Clears the display's pointers to the fixture's recorder and the screen's surface, both of
    // which die with the fixture.
    void TearDown() override
    {
        app.DisplayInterface()->d3d = nullptr;
        app.DisplayInterface()->drawSurface = nullptr;
    }
    // Treats the top two rows of m as an affine map of (x, y, 1) and checks that the image lies
    // within 1e-3 of (X, Y). On failure it prints the input point.
    static void ExpectMaps(const Matrix3x3& m, float x, float y, float X, float Y)
    {
        EXPECT_NEAR(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2], X, 1e-3) << x << "," << y;
        EXPECT_NEAR(m.m[1][0] * x + m.m[1][1] * y + m.m[1][2], Y, 1e-3) << x << "," << y;
    }

    QuibAppBase app;
    RecordingD3D d3d;
    std::unique_ptr<DDImage> screen;
    // Declared after app, so app is already constructed when its address is taken here.
    MemoryImage source{&app};
};

// Each untextured primitive becomes exactly one recorded device call carrying its arguments, and
// the surface pixels stay untouched.
TEST_F(RenderTarget, UntexturedDrawsGoToTheDevice)
{
    ASSERT_TRUE(screen->IsRenderTarget());
    screen->FillRectangle(Rect(1, 2, 3, 4), Color(10, 20, 30, 40), 1);
    screen->DrawLineSegment(1, 2, 30, 40, Color::White, 0);
    // The render target draws no anti-aliased lines of its own.
    screen->DrawSmoothLineSegment(1, 2, 30, 40, Color::White, 2);
    const Point points[3] = {{0, 0}, {5, 0}, {0, 5}};
    EXPECT_TRUE(screen->TryFillPolygon(points, 3, Rect(0, 0, 10, 10), Color::White, 0, 2, 3));
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{
                             "FillRect (1,2,3,4) rgba(10,20,30,40) 1",
                             "DrawLine rgba(255,255,255,255) 0 1 2 30 40",
                             "DrawLine rgba(255,255,255,255) 2 1 2 30 40",
                             "FillPoly 3 (0,0,10,10) rgba(255,255,255,255) 0 2 3",
                         }));
    // Nothing touched the surface.
    EXPECT_EQ(screen->surface->PixelAt(2, 3), 0u);
    // With is3D off, the screen is no longer a render target, so TryFillPolygon returns false
    // instead of recording a call.
    app.DisplayInterface()->is3D = false;
    EXPECT_FALSE(screen->TryFillPolygon(points, 3, Rect(0, 0, 10, 10), Color::White, 0, 0, 0));
}

TEST_F(RenderTarget, PlainCopies)
{
    // A source with a surface: a surface blit onto the render target.
    DDImage ddSource(app.DisplayInterface());
    ddSource.AssignPixels(Solid(4 * 4, 0xFFFF0000).data(), 4, 4, true);
    ASSERT_TRUE(ddSource.CreateSurface());
    // A source that has its own surface is blitted surface to surface: the device records nothing,
    // the red pixel arrives at (5,6), and the source's drawn flag is set.
    screen->PutImage(&ddSource, 5, 6, Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_TRUE(d3d.calls.empty());
    EXPECT_EQ(screen->surface->PixelAt(5, 6), 0xFF0000u);
    EXPECT_TRUE(ddSource.drawn);
    // Otherwise the texture pieces, point sampled.
    screen->PutImage(&source, 7, 8, Rect(1, 1, 3, 3), Color::White, 1);
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{"PrepareTexture 1 false",
                                                   "DrawTexturePieces 7 8 (1,1,3,3) rgba(255,255,255,255)"}));
    // A transform turns both into the transformed draw, linear, no clip.
    d3d.calls.clear();
    // A non-empty transform stack, even holding only the identity, sends the surface source
    // through BltTransformed. The recorded clip is the empty rect (0,0,-1,-1), and the destination
    // offset is folded into the matrix, so the source origin maps to (5,6).
    d3d.transformStack.push_back(Matrix3x3());
    screen->PutImage(&ddSource, 5, 6, Rect(0, 0, 4, 4), Color::White, 0);
    ASSERT_EQ(d3d.calls.size(), 1u);
    EXPECT_EQ(d3d.calls[0], "BltTransformed rgba(255,255,255,255) (0,0,4,4) 0 true 0 0 false");
    EXPECT_EQ(d3d.clips[0], Rect(0, 0, -1, -1));
    ExpectMaps(d3d.matrices[0], 0, 0, 5, 6);
    // A device that cannot draw draws nothing.
    d3d.transformStack.clear();
    d3d.calls.clear();
    // When PrepareTexture fails, the draw stops after that call, so no draw call follows it.
    d3d.prepareResult = false;
    screen->PutImage(&source, 7, 8, Rect(1, 1, 3, 3), Color::White, 0);
    EXPECT_EQ(d3d.calls, std::vector<std::string>{"PrepareTexture 0 false"});
}

// The 8 x 6 source is checked at three positions against a 20 x 20 clip. At x = 30.5 it is wholly
// outside, so nothing is recorded. At x = 15.5 it reaches 23.5, past the clip, so it goes through
// BltTransformed with the clip and a (15.5, 2) translation. At x = 1.5 it fits, so it is a plain
// linear TextureBlt at the float position.
TEST_F(RenderTarget, SubpixelDraws)
{
    const Rect clip(0, 0, 20, 20);
    screen->PutImageSubpixel(&source, 30.5f, 2.0f, Rect(0, 0, 8, 6), clip, Color::White, 0); // wholly clipped
    EXPECT_TRUE(d3d.calls.empty());
    screen->PutImageSubpixel(&source, 15.5f, 2.0f, Rect(0, 0, 8, 6), clip, Color::White, 0); // partly
    screen->PutImageSubpixel(&source, 1.5f, 2.25f, Rect(0, 0, 8, 6), clip, Color::White, 0); // wholly visible
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{
                             "BltTransformed rgba(255,255,255,255) (0,0,8,6) 0 true 0 0 false",
                             "PrepareTexture 0 true",
                             "TextureBlt 1.5 2.25 (0,0,8,6) rgba(255,255,255,255)",
                         }));
    EXPECT_EQ(d3d.clips[0], clip);
    ExpectMaps(d3d.matrices[0], 0, 0, 15.5f, 2.0f);
}

TEST_F(RenderTarget, RotatedStretchedAndMatrixDraws)
{
    const Rect clip(0, 0, 64, 48);
    const double angle = 0.7;
    screen->PutImageRotated(&source, 10, 12, Rect(0, 0, 8, 6), clip, Color::White, 0, angle, 3, 2);
    ASSERT_EQ(d3d.matrices.size(), 1u);
    // Each source point lands where the rotation of the data model puts it.
    const float a = float(angle), c = std::cos(a), s = std::sin(a);
    // The expected map rotates about the centre offset (3, 2) from (x, y). For example, the centre
    // point (3, 2) lands at (13, 14) whatever the angle.
    for (auto [px, py] : {std::pair{0.0f, 0.0f}, {8.0f, 0.0f}, {5.0f, 6.0f}})
        ExpectMaps(d3d.matrices[0], px, py, 10 + 3 + (px - 3) * c + (py - 2) * s, 12 + 2 + (py - 2) * c - (px - 3) * s);

    // The last argument picks the sampling: false records PrepareTexture with true (linear), and
    // true records it with false (point). matrices[1] and matrices[2] belong to these two draws.
    screen->PutImageStretched(&source, Rect(4, 4, 16, 12), Rect(0, 0, 8, 6), clip, Color::White, 0, false);
    screen->PutImageStretched(&source, Rect(4, 4, 16, 12), Rect(0, 0, 8, 6), clip, Color::White, 0, true);
    // Source corner (8,6) maps to the far corner of the 16 x 12 destination at (4,4), which is
    // (20,16).
    ExpectMaps(d3d.matrices[1], 8, 6, 20, 16);

    Matrix3x3 m;
    m.m[0][0] = 2;
    screen->PutImageMatrix(&source, 30, 20, m, clip, Color::White, 0, Rect(0, 0, 8, 6), 1);
    // The source rectangle is centred on (x, y).
    ExpectMaps(d3d.matrices[3], 4, 3, 30, 20);
    // (8,6) is offset (4,3) from the centre (4,3). Its x offset doubles to 8, giving (38, 23).
    ExpectMaps(d3d.matrices[3], 8, 6, 38, 23);
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{
                             "BltTransformed rgba(255,255,255,255) (0,0,8,6) 0 true 0 0 false",
                             "PrepareTexture 0 true",
                             "TextureBltTransformed rgba(255,255,255,255) (0,0,8,6) (0,0,64,48) 0 0 false",
                             "PrepareTexture 0 false",
                             "TextureBltTransformed rgba(255,255,255,255) (0,0,8,6) (0,0,64,48) 0 0 false",
                             "PrepareTexture 0 true",
                             "TextureBltTransformed rgba(255,255,255,255) (0,0,8,6) (0,0,64,48) 0 0 false",
                         }));
}

// Textured triangles and both mirrored draws are handed to the device whole, with every argument
// recorded and no sampling call in front.
TEST_F(RenderTarget, TrianglesAndMirroredDraws)
{
    const TriangleVertex v[3] = {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}};
    screen->PutTexturedTriangles(&source, v, 1, Rect(0, 0, 64, 48), Color::White, 2, 1.5f, 2.5f, 1);
    screen->PutImageMirrored(&source, 3, 4, Rect(0, 0, 8, 6), Color::White, 0);
    screen->PutImageStretchedMirrored(&source, Rect(0, 0, 16, 12), Rect(0, 0, 8, 6), Rect(0, 0, 10, 10),
                                      Color::White, 1, true);
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{
                             "Blt 1 rgba(255,255,255,255) 2 1.5 2.5 true",
                             "PutImageMirrored 3 4 (0,0,8,6) rgba(255,255,255,255) 0",
                             "PutImageStretchedMirrored (0,0,16,12) (0,0,8,6) (0,0,10,10) "
                             "rgba(255,255,255,255) 1 true true",
                         }));
}

// Per the box comment, each span reads as {y, x, length}. (10,5,4) covers x 5..8 on row 10 and
// (12,3,2) covers x 3..4 on row 12, so the box is 6 x 3 at (3,10), matching the recorded texture
// size.
TEST_F(RenderTarget, CoverageFillLeavesTheCallersSpansAlone)
{
    const ScanSpan spans[2] = {{10, 5, 4}, {12, 3, 2}};
    const ScanSpan original[2] = {spans[0], spans[1]};
    std::vector<uint8_t> coverage(64 * 48, 255);
    screen->FillSpansWithCoverage(spans, 2, Color(255, 0, 0), 1, coverage.data(), 0, 0, 64);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(spans[i].x, original[i].x);
        EXPECT_EQ(spans[i].y, original[i].y);
        EXPECT_EQ(spans[i].length, original[i].length);
    }
    // The bounding box (3, 10) .. (8, 12) is put at its corner.
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{"PrepareTexture 1 false",
                                                   "DrawTexturePieces 3 10 (0,0,6,3) rgba(255,255,255,255)"}));
    EXPECT_EQ(d3d.lastTextureSize, Rect(0, 0, 6, 3));
    // Spans reaching off the 64 x 48 screen: the scratch image covers only
    // the part on it.
    d3d.calls.clear();
    // The first span runs on row 10 from x -100 to 9, and the second sits on row 60, below the
    // 48-row screen. Clipped to the screen, the box becomes x 0..9 by rows 10..47, which is 10 x
    // 38 placed at (0,10).
    const ScanSpan wide[2] = {{10, -100, 110}, {60, 3, 2}};
    screen->FillSpansWithCoverage(wide, 2, Color(255, 0, 0), 0, coverage.data(), -100, 10, 64);
    EXPECT_EQ(d3d.calls, (std::vector<std::string>{"PrepareTexture 0 false",
                                                   "DrawTexturePieces 0 10 (0,0,10,38) rgba(255,255,255,255)"}));
}

// ---- Surface paths per layout

class SurfaceBlits : public DisplayLayoutTest {
protected:
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. A
    // failed creation is reported, and the image is still returned.
    std::unique_ptr<DDImage> Opaque(int w, int h, uint32_t argb)
    {
        auto image = std::make_unique<DDImage>(app.DisplayInterface());
        image->AssignPixels(Solid(w * h, argb).data(), w, h, true);
        EXPECT_TRUE(image->CreateSurface());
        return image;
    }
};

// Runs every SurfaceBlits test once per display layout, named by DisplayLayoutName.
INSTANTIATE_TEST_SUITE_P(Displays, SurfaceBlits, ::testing::ValuesIn(kDisplayLayouts), DisplayLayoutName);

// words[0] makes one destination pixel transparent. The filtered stretch then gives up the surface
// and draws into the bits, and bits[9], pixel (1,1), lies inside the 4 x 4 destination.
TEST_P(SurfaceBlits, FilteredStretchOntoTransparentPixelsDrawsOnTheBits)
{
    std::vector<uint32_t> words = Solid(8 * 8, 0xFF000000);
    words[0] = 0;
    DDImage image(app.DisplayInterface());
    image.AssignPixels(words.data(), 8, 8, true);
    ASSERT_TRUE(image.CreateSurface());
    MemoryImage source(&app);
    source.AssignPixels(Solid(4, 0xFFFFFFFF).data(), 2, 2, true);
    image.PutImageStretched(&source, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0, false);
    // Drawn on the bits: the surface was given up.
    EXPECT_EQ(image.surface, nullptr);
    ASSERT_TRUE(image.bits);
    EXPECT_NE(image.bits[9] & 0xFFFFFF, 0u);
}

TEST_P(SurfaceBlits, FilteredStretchGoesThroughAScratchImage)
{
    auto image = Opaque(4, 1, 0xFF000000);
    MemoryImage source(&app);
    const uint32_t two[2] = {0xFF000000, 0xFFFFFFFF};
    source.AssignPixels(two, 2, 1, true);
    image->PutImageStretched(&source, Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, false);
    // 0 and 255 filter to 127, stored opaque as 127 * 255 >> 8 = 126.
    EXPECT_EQ(image->surface->PixelAt(0, 0) & ChannelBits(), OnSurface(0x7E7E7E));
    // The scratch-image route writes onto the surface without bringing the bits back.
    EXPECT_FALSE(image->bits);
}

TEST_P(SurfaceBlits, FastStretchBetweenSurfacesIsASurfaceBlit)
{
    auto image = Opaque(8, 8, 0xFF000000);
    auto source = Opaque(2, 2, 0xFF00FF00);
    // Only the surface gets this value, so finding it at (7,7) proves the blit read the source
    // surface. With a scale of 4, destination (7,7) comes from source (1,1).
    source->surface->SetPixelAt(1, 1, 0x1F); // only the surface has it
    image->PutImageStretched(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0,
                             true);
    EXPECT_EQ(image->surface->PixelAt(0, 0), OnSurface(0x00FF00));
    EXPECT_EQ(image->surface->PixelAt(7, 7), 0x1Fu);
    EXPECT_FALSE(image->bits);
}

TEST_P(SurfaceBlits, MirroredStretchCutOnTheRight)
{
    auto image = Opaque(4, 1, 0xFF000000);
    MemoryImage source(&app);
    const uint32_t four[4] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000};
    source.AssignPixels(four, 4, 1, true);
    image->PutImageStretchedMirrored(&source, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Color::White,
                                     0, true);
    // Column c shows source column 3 - c; the cut columns stay.
    EXPECT_EQ(image->surface->PixelAt(0, 0) & ChannelBits(), OnSurface(four[3]));
    EXPECT_EQ(image->surface->PixelAt(1, 0) & ChannelBits(), OnSurface(four[2]));
    // The opaque black that Opaque wrote reads back as 0 on the surface, so these two columns were
    // not drawn.
    EXPECT_EQ(image->surface->PixelAt(2, 0), 0u);
    EXPECT_EQ(image->surface->PixelAt(3, 0), 0u);
}

TEST_P(SurfaceBlits, MatrixAndTrianglesIntoTheSurface)
{
    MemoryImage source(&app);
    source.AssignPixels(Solid(4 * 4, 0xFFFF8040).data(), 4, 4, true);
    // Every layout draws, blue-green-red surfaces too, in their own order.
    auto image = Opaque(10, 10, 0xFF000000);
    // With the identity matrix, the 4 x 4 source is centred on (5,5) and covers 3..6 on both axes,
    // so (4,4) is drawn and (0,0) is not.
    image->PutImageMatrix(&source, 5, 5, Matrix3x3(), Rect(0, 0, 10, 10), Color::White, 0, Rect(0, 0, 4, 4), 0);
    EXPECT_EQ(image->surface->PixelAt(4, 4) & ChannelBits(), OnSurface(0xFF8040));
    EXPECT_EQ(image->surface->PixelAt(0, 0), 0u);
    EXPECT_FALSE(image->bits);

    auto other = Opaque(10, 10, 0xFF000000);
    const TriangleVertex v[3] = {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}};
    // The triangle (0,0), (8,0), (0,8) covers (2,2), while (9,9) lies outside it.
    other->PutTexturedTriangles(&source, v, 1, Rect(0, 0, 10, 10), Color::White, 0, 1, 1, 0);
    EXPECT_EQ(other->surface->PixelAt(2, 2) & ChannelBits(), OnSurface(0xFF8040));
    EXPECT_EQ(other->surface->PixelAt(9, 9), 0u);

    // Vertex colours and a modulating colour keep their channels apart:
    // corners (0x40, 0x80, 0xFF) times the colour (128, 255, 255) give
    // factors (32, 127, 254); the texel (0xFF, 0x80, 0x40) becomes
    // (0x1F, 0x3F, 0x3F), written opaque at alpha (254 * 255) >> 8.
    auto tinted = Opaque(10, 10, 0xFF000000);
    const uint32_t corner = 0xFF4080FF;
    const TriangleVertex c[3] = {{0, 0, 0, 0, corner}, {8, 0, 1, 0, corner}, {0, 8, 0, 1, corner}};
    tinted->PutTexturedTriangles(&source, c, 1, Rect(0, 0, 10, 10), Color(128, 255, 255), 0, 0, 0, 0);
    EXPECT_EQ(tinted->surface->PixelAt(1, 1) & ChannelBits(), OnSurface(0x1F3F3F));
}

// A translucent picture stretched with the filter onto an opaque surface
// goes through a scratch image; it must come out as on the bits, not
// darkened by the alpha a second time.
TEST_P(SurfaceBlits, FilteredStretchOfTranslucentPicturesKeepsItsColour)
{
    MemoryImage source(&app);
    source.AssignPixels(Solid(4, 0x80FFFFFF).data(), 2, 2, true);
    auto image = Opaque(4, 4, 0xFF000000);
    image->PutImageStretched(&source, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0, false);
    ASSERT_TRUE(image->surface);
    const uint32_t* px = image->Pixels();
    ASSERT_NE(px, nullptr);
    // White at alpha 128 over black: (255 * 128) >> 8 = 127, as on the bits
    // (16-bit channels keep their top bits of it).
    for (int i = 0; i < 16; ++i)
        for (int shift : {16, 8, 0}) {
            // Each channel of all 16 pixels must fall between the bounds. A 5-bit channel keeps
            // only the top bits of 127 (0b1111111), which leaves 0b1111000 = 120, hence the lower
            // bound off wide layouts.
            const uint32_t c = (px[i] >> shift) & 0xFF;
            EXPECT_LE(c, 127u) << i;
            EXPECT_GE(c, Wide() ? 127u : 120u) << i;
        }
    // The exact comparison is run only where Wide() holds.
    if (!Wide())
        return;
    // Random translucent pictures over random opaque ones, any scale: the
    // same pixels as the MemoryImage drawing.
    std::mt19937 rng(41);
    for (int round = 0; round < 40; ++round) {
        const int sw = RandomInt(rng, 1, 9), sh = RandomInt(rng, 1, 9);
        MemoryImage picture(&app);
        picture.AssignPixels(RandomPicture(rng, sw, sh).data(), sw, sh, true);
        const std::vector<uint32_t> background = RandomPicture(rng, 16, 12, true);
        MemoryImage memory(&app);
        memory.AssignPixels(background.data(), 16, 12, true);
        DDImage dd(app.DisplayInterface());
        dd.AssignPixels(background.data(), 16, 12, true);
        ASSERT_TRUE(dd.CreateSurface());
        // The destination can start up to 3 pixels off the image and be larger than it, so
        // clipping against the 16 x 12 clip is exercised.
        const Rect dest(RandomInt(rng, -3, 10), RandomInt(rng, -3, 8), RandomInt(rng, 1, 20),
                        RandomInt(rng, 1, 16));
        const Rect sr = RandomRectIn(rng, sw, sh);
        const Rect clip(0, 0, 16, 12);
        memory.PutImageStretched(&picture, dest, sr, clip, Color::White, 0, false);
        dd.PutImageStretched(&picture, dest, sr, clip, Color::White, 0, false);
        const uint32_t* want = memory.Pixels();
        const uint32_t* got = dd.Pixels();
        ASSERT_NE(got, nullptr);
        // ASSERT stops at the first differing pixel, so one bad round reports once.
        for (int i = 0; i < 16 * 12; ++i)
            ASSERT_EQ(got[i], want[i]) << "round " << round << " pixel " << i;
    }
}

TEST_P(SurfaceBlits, RotatedDrawAtHalfAPixelMixesNeighbours)
{
    MemoryImage source(&app);
    std::vector<uint32_t> words(6 * 3);
    // Six columns per row, so pixels alternate black and white along each row.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = i % 2 ? 0xFFFFFFFF : 0xFF000000;
    source.AssignPixels(words.data(), 6, 3, true);
    auto image = Opaque(20, 4, 0xFF000000);
    image->PutImageRotated(&source, 10.5f, 0, Rect(0, 0, 6, 3), Rect(0, 0, 20, 4), Color::White, 0, 0.0, 0, 0);
    // Column 11 samples at u = 0.5: W = 127 per texel, P = 255 * 127 >> 8.
    const uint32_t p = 126;
    // Builds the expected surface word from RefLayout: for each of the three channels, it keeps
    // the top bits[c] of 126, shifts them into place, and masks the result.
    const auto& L = RefLayout();
    uint32_t want = 0;
    for (int c = 0; c < 3; ++c)
        want |= ((p >> (8 - L.bits[c])) << L.shift[c]) & L.mask[c];
    EXPECT_EQ(image->surface->PixelAt(11, 0), want);
    EXPECT_EQ(image->surface->PixelAt(10, 0), 0u);
    EXPECT_FALSE(image->bits);
}

// A source with alpha 0 everywhere must leave random surface contents unchanged, in every draw
// mode 0..2 and with both an opaque and a translucent colour.
TEST_P(SurfaceBlits, RotatedTransparentSourceChangesNothing)
{
    MemoryImage source(&app);
    source.AssignPixels(Solid(5 * 5, 0x00FFFFFF).data(), 5, 5, true);
    std::mt19937 rng(8);
    for (DrawMode mode : {0, 1, 2}) {
        for (Color c : {Color::White, Color(100, 150, 200, 128)}) {
            auto image = Opaque(8, 8, 0xFF000000);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    image->surface->SetPixelAt(x, y, uint32_t(rng()) & ChannelBits());
            std::vector<uint32_t> before;
            for (int i = 0; i < 64; ++i)
                before.push_back(image->surface->PixelAt(i % 8, i / 8));
            image->PutImageRotated(&source, 1.3f, 0.7f, Rect(0, 0, 5, 5), Rect(0, 0, 8, 8), c, mode, 0.4, 2, 2);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(image->surface->PixelAt(i % 8, i / 8), before[i]) << "mode " << mode << " pixel " << i;
        }
    }
}

// With the same source, colour and geometry, mode 2 must produce exactly the pixels of mode 1.
TEST_P(SurfaceBlits, RotatedModeTwoAddsLikeModeOne)
{
    MemoryImage source(&app);
    std::mt19937 rng(9);
    source.AssignPixels(RandomPicture(rng, 6, 6).data(), 6, 6, true);
    auto a = Opaque(10, 10, 0xFF404040);
    auto b = Opaque(10, 10, 0xFF404040);
    a->PutImageRotated(&source, 1.2f, 1.7f, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), Color(90, 80, 70, 200), 1, 0.3, 3, 3);
    b->PutImageRotated(&source, 1.2f, 1.7f, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), Color(90, 80, 70, 200), 2, 0.3, 3, 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a->surface->PixelAt(i % 10, i / 10), b->surface->PixelAt(i % 10, i / 10)) << i;
}

// noSurfaceAccess sends the rotated draw into the bits: the surface keeps its old pixel, and the
// source is still marked drawn.
TEST_P(SurfaceBlits, NoSurfaceAccessStopsTheRotatedDraw)
{
    MemoryImage source(&app);
    source.AssignPixels(Solid(4 * 4, 0xFFFFFFFF).data(), 4, 4, true);
    auto image = Opaque(6, 6, 0xFF000000);
    image->noSurfaceAccess = true;
    image->PutImageRotated(&source, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 6, 6), Color::White, 0, 0.0, 0, 0);
    EXPECT_TRUE(image->bits);
    EXPECT_EQ(image->surface->PixelAt(1, 1), 0u);
    EXPECT_TRUE(source.drawn);
}

TEST_P(SurfaceBlits, SoftwareTestSendsTranslucentImagesToTheBits)
{
    std::vector<uint32_t> words = Solid(4 * 4, 0xFF000000);
    // One translucent destination pixel makes the software test move the draw to the bits. White
    // over black then stores (255 * 255) >> 8 = 254 per channel.
    words[15] = 0x80000000;
    DDImage image(app.DisplayInterface());
    image.AssignPixels(words.data(), 4, 4, true);
    ASSERT_TRUE(image.CreateSurface());
    MemoryImage source(&app);
    source.AssignPixels(Solid(4, 0xFFFFFFFF).data(), 2, 2, true);
    image.PutImage(&source, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.bits[0], 0xFFFEFEFEu); // composited: the picture has translucent pixels
    // 3-D mode draws into the bits too, except into the cursor areas.
    DDImage cursor(app.DisplayInterface());
    cursor.AssignPixels(Solid(4, 0xFF000000).data(), 2, 2, true);
    ASSERT_TRUE(cursor.CreateSurface());
    app.DisplayInterface()->cursorAreaImages[0] = &cursor;
    app.DisplayInterface()->is3D = true;
    cursor.PutImage(&source, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_NE(cursor.surface, nullptr);
    EXPECT_EQ(cursor.surface->PixelAt(1, 1) & ChannelBits(), OnSurface(0xFFFFFF));
    // Restores the shared display state for the following tests.
    app.DisplayInterface()->is3D = false;
    app.DisplayInterface()->cursorAreaImages[0] = nullptr;
}

// Where the pixel rules agree, a MemoryImage and a 32-bit DDImage drawn
// alike end with the same pixels: opaque copies, plain and additive lines
// between whole pixels, additive copies and additive rotated draws.
TEST(DDImageAndMemoryImage, SamePicturesWhereTheRulesAgree)
{
    QuibAppBase app;
    MakeTestDisplay(app, kDisplayLayouts[0]);
    std::mt19937 rng(21);
    for (int n = 0; n < 60; ++n) {
        const std::vector<uint32_t> base = RandomPicture(rng, 16, 12, true);
        MemoryImage memory(&app);
        memory.AssignPixels(base.data(), 16, 12, true);
        DDImage dd(app.DisplayInterface());
        dd.AssignPixels(base.data(), 16, 12, true);
        ASSERT_TRUE(dd.CreateSurface());
        MemoryImage source(&app);
        const std::vector<uint32_t> sourceWords = RandomPicture(rng, 6, 5, true);
        source.AssignPixels(sourceWords.data(), 6, 5, true);
        // Every third case uses white, and the others use a random colour with alpha at least 1.
        const Color c = n % 3 ? Color(RandomInt(rng, 0, 255), RandomInt(rng, 0, 255), RandomInt(rng, 0, 255),
                                      RandomInt(rng, 1, 255))
                              : Color::White;
        const int x1 = RandomInt(rng, 0, 15), y1 = RandomInt(rng, 0, 11), x2 = RandomInt(rng, 0, 15),
                  y2 = RandomInt(rng, 0, 11);
        // kind cycles through 0..4: opaque copy, additive copy of a sub-rectangle, plain line,
        // additive line, and additive rotated draw.
        const int kind = n % 5;
        // The identical draw is made through the Image base class on both targets.
        for (Image* target : {static_cast<Image*>(&memory), static_cast<Image*>(&dd)}) {
            switch (kind) {
            case 0:
                target->PutImage(&source, 3, 4, Rect(0, 0, 6, 5), Color::White, 0);
                break;
            case 1:
                target->PutImage(&source, 2, 1, Rect(1, 1, 5, 4), Color::White, 1);
                break;
            case 2:
                target->DrawLineSegment(x1 + 0.5, y1, x2 + 0.25, y2 + 0.5, c, 0);
                break;
            case 3:
                target->DrawLineSegment(x1, y1, x2, y2, c, 1);
                break;
            default:
                target->PutImageRotated(&source, 2.3f, 1.6f, Rect(0, 0, 6, 5), Rect(0, 0, 16, 12), c, 1, 0.5, 3,
                                        2);
                break;
            }
        }
        const uint32_t* m = memory.Pixels();
        const uint32_t* d = dd.Pixels();
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 16 * 12; ++i)
            ASSERT_EQ(d[i], m[i]) << "case " << n << " kind " << kind << " pixel " << i;
    }
}

} // namespace
} // namespace Quib
