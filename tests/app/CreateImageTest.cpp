/*
 * Checks that CreateImage loads a picture file from the working directory or from a pak archive
 * into a DDImage that is registered both with the application's image set and with the display's
 * images. The second argument decides when the transparency flags are worked out: true sets
 * hasTrans and hasAlpha during the load and leaves bitsChanged clear, while false leaves
 * bitsChanged set until ApplyBitsChange runs. Names match files regardless of letter case and of
 * slash or backslash, and a name may leave out its extension. A colour picture is merged with an
 * alpha picture whose file name carries a leading underscore.
 */
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PakArchiveWriter.h"
#include "framework/graphics/DDImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quib {
namespace {

using namespace Testing;

TEST(QuibAppBaseCreateImage, LoadsAPictureIntoADisplayImage)
{
    QuibAppBase app;
    MakeTestDisplay(app, kDisplayLayouts[0]);
    TempDir dir;
    // Six values make a 3 x 2 picture, and the test expects them back in bits in this same order.
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF};
    dir.WriteFile("pics/Picture.tga", MakeTga(3, 2, 32, 0x28, pixels));
    // Relative names are looked up in the temporary directory while this scope lasts.
    ScopedWorkingDirectory cwd(dir.Path());

    // The name differs from the written file in letter case and in its separator, yet the file is
    // found.
    std::unique_ptr<DDImage> image(app.CreateImage("PICS\\picture.tga", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->display, app.DisplayInterface());
    EXPECT_EQ(app.DisplayInterface()->images.count(image.get()), 1u);
    EXPECT_EQ(app.imageSet.count(image.get()), 1u);
    // The name is kept as it was passed in, not as the file on disk spells it.
    EXPECT_EQ(image->name, "PICS\\picture.tga");
    EXPECT_EQ(image->textureFlags, 8u);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::vector<uint32_t>(image->bits.get(), image->bits.get() + 6), pixels);
    // Applied now: the flags are current.
    EXPECT_TRUE(image->hasTrans);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_FALSE(image->bitsChanged);

    // With false the flags are left for later, so bitsChanged stays set until ApplyBitsChange is
    // called, as the third test does.
    std::unique_ptr<DDImage> later(app.CreateImage("pics/picture.tga", false));
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->bitsChanged);

    // An empty name and a file that does not exist both give null rather than an image.
    EXPECT_EQ(app.CreateImage("", true), nullptr);
    EXPECT_EQ(app.CreateImage("pics/missing.tga", true), nullptr);
}

// The whole road: a picture and its alpha picture inside a pak archive.
TEST(QuibAppBaseCreateImage, MergesTheAlphaPictureFromAnArchive)
{
    QuibAppBase app;
    MakeTestDisplay(app, kDisplayLayouts[2]);
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    ScopedPak pak;
    PngSpec colour{2, 1, 2 /* RGB */, 8, false, {10, 20, 30, 40, 50, 60}, {}, {}};
    PngSpec alpha{2, 1, 0 /* grey */, 8, false, {0x11, 0xEE}, {}, {}};
    // Entries use backslashes, and an alpha picture carries its colour picture's name with a
    // leading underscore; "_solo" has no colour partner.
    ASSERT_TRUE(WritePakArchive(dir / "main.pak", {{"gfx\\pic.png", EncodePng(colour), {}},
                                                   {"gfx\\_pic.png", EncodePng(alpha), {}},
                                                   {"gfx\\_solo.png", EncodePng(alpha), {}}}));
    ASSERT_TRUE(pak->AddPakFile("main.pak"));

    // Asked for with a forward slash, upper case and no extension, and still matched to
    // gfx\pic.png and gfx\_pic.png.
    std::unique_ptr<DDImage> image(app.CreateImage("GFX/pic", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, "GFX/pic");
    // The grey value becomes the top byte of each pixel: 0x11 with 10, 20, 30 gives 0x11 then
    // 0x0A, 0x14, 0x1E.
    EXPECT_EQ(std::vector<uint32_t>(image->bits.get(), image->bits.get() + 2),
              (std::vector<uint32_t>{0x110A141E, 0xEE28323C}));
    EXPECT_TRUE(image->hasAlpha);

    // Only the alpha picture: white with that alpha.
    std::unique_ptr<DDImage> solo(app.CreateImage("gfx/solo.png", true));
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(solo->bits.get(), solo->bits.get() + 2),
              (std::vector<uint32_t>{0x11FFFFFF, 0xEEFFFFFF}));
    // Neither a colour picture nor an alpha picture exists under this name, so the result is null.
    EXPECT_EQ(app.CreateImage("gfx/other.png", true), nullptr);
}

// The transparency flags of a picture loaded now equal what a look at its
// pixels gives, also where the file itself tells that it has no alpha.
TEST(QuibAppBaseCreateImage, TransparencyFlagsMatchThePixels)
{
    QuibAppBase app;
    MakeTestDisplay(app, kDisplayLayouts[0]);
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    // The JPEG inputs are 4 x 4 buffers with three and four channels; the multiplications wrap
    // modulo 256 in the uint8_t cast.
    std::vector<uint8_t> rgb(4 * 4 * 3), cmyk(4 * 4 * 4);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 37);
    for (size_t i = 0; i < cmyk.size(); ++i)
        cmyk[i] = uint8_t(i * 11);
    struct Case {
        const char* name;
        std::string bytes;
        bool trans, alpha;
    };
    const Case cases[] = {
        {"rgb.png", EncodePng({2, 1, 2, 8, false, {10, 20, 30, 40, 50, 60}, {}, {}}), false, false},
        {"grey.png", EncodePng({2, 1, 0, 8, false, {0x11, 0xEE}, {}, {}}), false, false},
        {"clear.png", EncodePng({2, 1, 3, 8, false, {0, 1}, {1, 2, 3, 4, 5, 6}, {0}}), true, false},
        {"halfway.png", EncodePng({2, 1, 6, 8, false, {1, 2, 3, 255, 4, 5, 6, 128}, {}, {}}), false, true},
        {"rgb.jpg", EncodeJpeg(4, 4, 3, rgb), false, false},
        {"cmyk.jpg", EncodeJpeg(4, 4, 4, cmyk), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.WriteFile(c.name, c.bytes);
        // Each file is loaded twice, with the flags computed during the load and with them
        // deferred, so the two paths can be compared.
        std::unique_ptr<DDImage> now(app.CreateImage(c.name, true));
        std::unique_ptr<DDImage> scanned(app.CreateImage(c.name, false));
        ASSERT_NE(now, nullptr);
        ASSERT_NE(scanned, nullptr);
        // Only after this call may the deferred image's flags be compared with those of the other
        // load.
        scanned->ApplyBitsChange();
        EXPECT_FALSE(now->bitsChanged);
        EXPECT_EQ(now->hasTrans, c.trans);
        EXPECT_EQ(now->hasAlpha, c.alpha);
        EXPECT_EQ(scanned->hasTrans, c.trans);
        EXPECT_EQ(scanned->hasAlpha, c.alpha);
    }
}

} // namespace
} // namespace Quib
