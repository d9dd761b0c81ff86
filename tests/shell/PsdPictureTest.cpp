/*
 * Tests for PsdPicture, which reads a folder's layers.ini into a list of named layers sorted by z,
 * then finds, flags, moves, loads, draws and releases their images. Each test runs in a scratch
 * folder made the working directory, so the relative folder "pic/" resolves inside it; the Picture
 * helper writes pic/layers.ini and builds the picture from that folder. Describe flattens the
 * layers into one string for comparison, and Near compares drawn pixels with room for blend
 * rounding. Log captures check that each problem is reported once and with its line.
 */
#include "framework/files/PakArchiveWriter.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/PsdPicture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// name x y z, in vector order.
std::string Describe(const PsdPicture& picture)
{
    // Layers are joined by "|" with no leading separator, so an empty picture gives "" and layers
    // a(1,2,z 0) and b(3,4,z 5) give "a 1 2 0|b 3 4 5".
    std::string out;
    for (const auto& layer : picture.layers)
        out += (out.empty() ? "" : "|") + layer->name + " " + std::to_string(layer->x) + " " +
               std::to_string(layer->y) + " " + std::to_string(layer->z);
    return out;
}

// Colours equal within the rounding of a blend.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    // Each of the four 8-bit channels is checked on its own, alpha included, with a tolerance of
    // 2; for example 0xFF0000FF against 0xFE0001FD differs by 1, 0, 1 and 2 and still passes.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

// A one-colour picture file of the given size.
std::string Tga(int width, int height, uint32_t argb)
{
    // Every one of the width*height pixels holds the same colour, so any pixel an image covers can
    // be checked against that one value.
    return MakeTga(width, height, 32, 0x28, std::vector<uint32_t>(size_t(width * height), argb));
}

// The members are built in declaration order: the test display first, then the scratch folder,
// then the working-directory switch, which needs the folder's path. On teardown they go in
// reverse, so the old working directory comes back before the folder is removed.
class PsdPictureTest : public ::testing::Test {
protected:
    PsdPictureTest() : cwd(dir.Path()) { MakeTestDisplay(app, kDisplayLayouts[0]); }

    // A picture folder "pic/" holding layers.ini with the given text.
    std::unique_ptr<PsdPicture> Picture(const std::string& layersIni, bool loadImages = false)
    {
        // The same file is overwritten on each call, so looped cases reuse one folder without
        // leftovers from the case before.
        dir.WriteFile("pic/layers.ini", layersIni);
        return std::make_unique<PsdPicture>("pic/", loadImages);
    }

    QuibAppBase app;
    TempDir dir;
    ScopedWorkingDirectory cwd;
};

// In a layer line the first, second and seventh numbers become x, y and z; for example "10 20 300
// 200 0 0 3" gives x 10, y 20, z 3. Names are lowercased.
TEST_F(PsdPictureTest, ReadsTheLayersOfTheLastSectionSortedByZ)
{
    struct Case {
        const char* text;
        const char* layers;
    };
    const Case cases[] = {
        {"[Layers]\r\nBackground = 10 20 300 200 0 0 3\r\n", "background 10 20 3"},
        // Only the text before the first comma is scanned.
        {"[a]\nx=5,6 7\n", "x 5 0 0"},
        // Equal z keep their file order.
        {"[a]\nfirst=0 0 0 0 0 0 2\nsecond=0 0 0 0 0 0 1\nthird=0 0 0 0 0 0 2\n",
         "second 0 0 1|first 0 0 2|third 0 0 2"},
        // The scan stops at what is not a number; the rest stays 0.
        {"[a]\nshort=4 -5\nword=7 x 9 9 9 9 9\nempty=\n", "short 4 -5 0|word 7 0 0|empty 0 0 0"},
        // The last section header of the file wins; keys before any header
        // belong to no section.
        {"lost=1 1 1 1 1 1 1\n[one]\na=1 1 0 0 0 0 0\n[two]\nb=2 2 0 0 0 0 0\n", "b 2 2 0"},
        {"[one]\na=1 1 0 0 0 0 0\n[two]\nb=2 2 0 0 0 0 0\n[one]\nc=3 3\n", "a 1 1 0|c 3 3 0"},
        // A repeated key takes the later value and keeps its first place.
        {"[a]\nk=1 1 0 0 0 0 5\nm=0 0\nk=2 2 0 0 0 0 5\n", "m 0 0 0|k 2 2 5"},
        // Groups in names, blanks around the key, upper case everywhere.
        {"[A]\n  Buttons/Play_IN  =\t100 200 0 0 0 0 10\n", "buttons/play_in 100 200 10"},
        {"no section=1 2 3 4 5 6 7\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PsdPicture> picture = Picture(c.text);
        EXPECT_EQ(Describe(*picture), c.layers) << c.text;
        // Without image loading, each layer starts with its home equal to its position, a pending
        // load, the drawn flag set and no image.
        for (const auto& layer : picture->layers) {
            EXPECT_EQ(layer->homeX, layer->x);
            EXPECT_EQ(layer->homeY, layer->y);
            EXPECT_TRUE(layer->loadPending);
            EXPECT_TRUE(layer->drawn);
            EXPECT_EQ(layer->image, nullptr);
        }
    }
}

TEST_F(PsdPictureTest, FolderWithoutLayersIniGivesAnEmptyPicture)
{
    // A folder without layers.ini still constructs; even with image loading asked for there is
    // nothing to load, and the directory is kept as given.
    PsdPicture picture("nowhere/", true);
    EXPECT_TRUE(picture.layers.empty());
    EXPECT_EQ(picture.directory, "nowhere/");
}

TEST_F(PsdPictureTest, LooksLayersUpByNameInAnyCase)
{
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nBackground=10 20 300 200 0 0 3\nbuttons/ok_in=1 2\n");
    // The lookup ignores case but needs the whole name. "buttons" alone finds nothing, and
    // buttons/ok_in is layers[0] because its line sets no z, so its z of 0 sorts before
    // background's 3.
    PsdPictureLayer* layer = picture->FindLayer("BACKGROUND");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name, "background");
    EXPECT_EQ(picture->FindLayer("Buttons/OK_in"), picture->layers[0].get());
    EXPECT_EQ(picture->FindLayer("buttons"), nullptr);
    EXPECT_EQ(picture->FindLayer(""), nullptr);

    picture->SetLayerDrawFlag("BackGround", false);
    EXPECT_FALSE(layer->drawn);
    picture->SetLayerDrawFlag("absent", false); // nothing happens
    EXPECT_TRUE(picture->layers[0]->drawn);
}

TEST_F(PsdPictureTest, SetLayerFlagMatchesPartsOfNames)
{
    std::unique_ptr<PsdPicture> picture = Picture(
        "[a]\nback=0 0\nbuttons/play_in=0 0\nbuttons/play_ac=0 0\nmybuttons/x=0 0\nfx/a=0 0\n");
    // SetLayerFlag matches any layer whose name contains the text, so mybuttons/x is hidden as
    // well; back and fx/a are not. All z are 0, so the file order gives ".hhh.".
    picture->SetLayerFlag("BUTTONS/", false);
    std::string hidden;
    for (const auto& layer : picture->layers)
        hidden += layer->drawn ? "." : "h";
    EXPECT_EQ(hidden, ".hhh.");
    // The empty text is contained in every name, so every layer is shown again.
    picture->SetLayerFlag("", true);
    for (const auto& layer : picture->layers)
        EXPECT_TRUE(layer->drawn) << layer->name;
}

TEST_F(PsdPictureTest, OffsetMovesPositionsAndHomesButNotDrawOffsets)
{
    std::unique_ptr<PsdPicture> picture = Picture("[a]\na=10 20\nb=-1 -2\n");
    picture->layers[0]->offsetX = 7;
    picture->layers[1]->x = 100; // moved by a user since loading
    // Offset adds to the current position and to the home, each on its own. Layer b's home comes
    // from its loaded -1,-2, giving 4,-5, while its moved x of 100 becomes 105. The draw offset
    // stays 7.
    picture->Offset(5, -3);
    EXPECT_EQ(Describe(*picture), "a 15 17 0|b 105 -5 0");
    EXPECT_EQ(picture->layers[0]->homeX, 15);
    EXPECT_EQ(picture->layers[0]->homeY, 17);
    EXPECT_EQ(picture->layers[1]->homeX, 4);
    EXPECT_EQ(picture->layers[1]->homeY, -5);
    EXPECT_EQ(picture->layers[0]->offsetX, 7);
    EXPECT_EQ(picture->layers[0]->offsetY, 0);
}

TEST_F(PsdPictureTest, LoadsDrawsAndReleasesLayerImages)
{
    dir.WriteFile("pic/back.tga", Tga(4, 3, 0xFF0000FF));
    dir.WriteFile("pic/Sub/Dot.tga", Tga(1, 1, 0xFFFF0000));
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nback=1 1 0 0 0 0 0\nsub/dot=2 2 0 0 0 0 1\n");
    EXPECT_EQ(picture->layers[0]->image, nullptr);
    // Each layer's image is looked up by the directory plus its name, and the image takes that
    // path without an extension, as in "pic/back". Layer sub/dot is found in the file Sub/Dot.tga.
    picture->LoadFlaggedImages();
    ASSERT_NE(picture->layers[0]->image, nullptr);
    ASSERT_NE(picture->layers[1]->image, nullptr);
    EXPECT_FALSE(picture->layers[0]->loadPending);
    EXPECT_EQ(picture->layers[0]->image->name, "pic/back");

    Rect rect;
    // The rect is the layer's position with its image's size. Passing true also clears the layer's
    // drawn flag, as dot shows below, so the flag is set again by hand.
    EXPECT_TRUE(picture->GetLayerRect(rect, "Back", false));
    EXPECT_EQ(rect, Rect(1, 1, 4, 3));
    EXPECT_TRUE(picture->layers[0]->drawn);
    EXPECT_TRUE(picture->GetLayerRect(rect, "SUB/DOT", true));
    EXPECT_EQ(rect, Rect(2, 2, 1, 1));
    EXPECT_FALSE(picture->layers[1]->drawn);
    picture->layers[1]->drawn = true;
    // An unknown name returns false and leaves the rect empty.
    EXPECT_FALSE(picture->GetLayerRect(rect, "absent", true));
    EXPECT_EQ(rect, Rect());

    MemoryImage dest{nullptr};
    dest.Resize(8, 8);
    {
        Graphics g(&dest);
        picture->DrawAll(g);
    }
    // In the 8x8 target, back (4x3 at 1,1) covers columns 1 to 4 and rows 1 to 3. Corner (0,0) and
    // point (5,1) lie outside it and stay black. Dot at (2,2) has z 1 and lands over back.
    EXPECT_EQ(dest.GetPixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_TRUE(Near(dest.GetPixel(1, 1), 0xFF0000FFu));
    EXPECT_TRUE(Near(dest.GetPixel(4, 3), 0xFF0000FFu));
    EXPECT_TRUE(Near(dest.GetPixel(2, 2), 0xFFFF0000u)); // the higher z on top
    EXPECT_EQ(dest.GetPixel(5, 1) & 0xFFFFFF, 0u);

    // Hidden layers are not drawn; draw offsets and the origin move a layer.
    dest.Resize(8, 8);
    // With back hidden, (1,1) stays black. Dot's offsetX of 3 moves it from (2,2) to (5,2).
    // DrawLayer with origin (0,4) draws it once more at (5,6).
    picture->layers[0]->drawn = false;
    picture->layers[1]->offsetX = 3;
    {
        Graphics g(&dest);
        picture->DrawAll(g);
        picture->DrawLayer(picture->layers[1].get(), g, Point(0, 4));
    }
    EXPECT_EQ(dest.GetPixel(1, 1) & 0xFFFFFF, 0u);
    EXPECT_TRUE(Near(dest.GetPixel(5, 2), 0xFFFF0000u));
    EXPECT_TRUE(Near(dest.GetPixel(5, 6), 0xFFFF0000u));

    // A flagged release frees the image; the layer can be loaded again.
    picture->layers[0]->releasePending = true;
    // Only layers flagged for release lose their image, and their flag is cleared; dot keeps its
    // image.
    picture->UpdateFlagged();
    EXPECT_EQ(picture->layers[0]->image, nullptr);
    EXPECT_FALSE(picture->layers[0]->releasePending);
    EXPECT_NE(picture->layers[1]->image, nullptr);
    picture->layers[0]->loadPending = true;
    picture->LoadFlaggedImages();
    EXPECT_NE(picture->layers[0]->image, nullptr);

    // Loading a layer that has its image keeps that image.
    Image* kept = picture->layers[1]->image;
    // A layer that already has an image is not reloaded, so the pointer stays the same.
    picture->LoadLayerImage(picture->layers[1].get());
    EXPECT_EQ(picture->layers[1]->image, kept);
}

TEST_F(PsdPictureTest, MirroredLayersDrawMirrored)
{
    const std::vector<uint32_t> pixels = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    dir.WriteFile("pic/row.tga", MakeTga(3, 1, 32, 0x28, pixels));
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nrow=0 0\n", true);
    // A mirrored layer is drawn reversed along x, so the first source pixel ends up in the last
    // column. Here the target is a display image rather than a memory image.
    picture->layers[0]->mirrored = true;
    DDImage dest(app.DisplayInterface());
    dest.Resize(3, 1);
    {
        Graphics g(&dest);
        picture->DrawAll(g);
    }
    EXPECT_TRUE(Near(dest.GetPixel(0, 0), 0xFFFF0000u));
    EXPECT_TRUE(Near(dest.GetPixel(1, 0), 0xFF00FF00u));
    EXPECT_TRUE(Near(dest.GetPixel(2, 0), 0xFF0000FFu));
}

// The counter is reset before each draw. The callback marks each layer it ran for by setting
// offsetY to 99.
int gCallbackCalls = 0;
void CountingCallback(Graphics&, PsdPictureLayer& layer)
{
    ++gCallbackCalls;
    layer.offsetY = 99;
}

TEST_F(PsdPictureTest, DrawCallbackReplacesTheImageOnlyForLayersWithAnImage)
{
    dir.WriteFile("pic/img.tga", Tga(2, 2, 0xFF00FF00));
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nimg=0 0\nnoimage=0 0\n");
    picture->LoadLayerImage(picture->FindLayer("img"));
    for (const auto& layer : picture->layers)
        layer->drawCallback = CountingCallback;
    MemoryImage dest{nullptr};
    dest.Resize(2, 2);
    gCallbackCalls = 0;
    {
        Graphics g(&dest);
        picture->DrawAll(g);
    }
    // Only img has an image, so the callback runs once. It replaces the drawing, so img's green
    // never reaches the target.
    EXPECT_EQ(gCallbackCalls, 1);
    EXPECT_EQ(picture->FindLayer("img")->offsetY, 99);
    EXPECT_EQ(picture->FindLayer("noimage")->offsetY, 0);
    EXPECT_EQ(dest.GetPixel(0, 0) & 0xFFFFFF, 0u); // the image itself is not drawn
}

TEST_F(PsdPictureTest, MissingImageIsReportedOnceAndDrawsAsNothing)
{
    LogCapture log;
    dir.WriteFile("pic/there.tga", Tga(2, 2, 0xFF00FF00));
    // The ghost layer gets three tries at loading: at construction, through the load flag, and
    // directly. Each try fails.
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nthere=0 0 0 0 0 0 0\nghost_layer_xq=0 0 0 0 0 0 1\n", true);
    PsdPictureLayer* ghost = picture->FindLayer("ghost_layer_xq");
    EXPECT_EQ(ghost->image, nullptr);
    ghost->loadPending = true;
    picture->LoadFlaggedImages();
    picture->LoadLayerImage(ghost);
    EXPECT_EQ(ghost->image, nullptr);

    MemoryImage dest{nullptr};
    dest.Resize(2, 2);
    {
        Graphics g(&dest);
        picture->DrawAll(g);
    }
    EXPECT_TRUE(Near(dest.GetPixel(1, 1), 0xFF00FF00u));
    // Three failures give one report naming the layer and the quoted folder. The layer that loaded
    // is never named, and it still draws.
    EXPECT_EQ(log.Count("ghost_layer_xq"), 1) << log.All();
    EXPECT_EQ(log.Count("\"pic/\""), 1) << log.All();
    EXPECT_EQ(log.Count("there"), 0) << log.All();
}

TEST_F(PsdPictureTest, AbsurdNumbersAndCountsAreRefusedWithTheirLine)
{
    std::string tooMany = "[a]\n";
    for (int i = 0; i <= PsdPicture::kMaxLayers; ++i)
        tooMany += "l" + std::to_string(i) + "=0 0\n";
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"[a]\r\nok=1 2\r\n\r\nbad=1 2 3 4 5 6 99999999999\r\n", "line 4"},
        {"[a]\nok=1 2\rbad=-1048577 0\n", "line 3"},
        {"[a]\n\n\nbad=2147483648\n", "line 4"},
        {"[a]\nbad=" + std::string(400, '9') + "\n", "line 2"},
        {tooMany, "line " + std::to_string(PsdPicture::kMaxLayers + 2)},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::unique_ptr<PsdPicture> picture = Picture(c.text, true);
        // A refused file keeps no layer at all, and the picture's problem says that none of its
        // layers is used.
        EXPECT_TRUE(picture->layers.empty()) << c.line;
        EXPECT_EQ(log.Count("Layered picture \"pic/layers.ini\": " + c.line + ":"), 1) << log.All();
        EXPECT_NE(picture->problem.find("none of its layers is used"), std::string::npos) << picture->problem;
    }

    // Numbers at the limit, and beyond it after the first comma, are fine.
    std::unique_ptr<PsdPicture> picture = Picture("[a]\nedge=1048576 -1048576 0 0 0 0 -1048576, 99999999999\n");
    EXPECT_EQ(Describe(*picture), "edge 1048576 -1048576 -1048576");

    // A file too large to be a layer list.
    LogCapture log;
    // kMaxFileSize spaces plus the header and the layer line push the file past the size limit, so
    // nothing is read and the size is reported once.
    std::string huge = "[a]\n" + std::string(size_t(PsdPicture::kMaxFileSize), ' ') + "\nx=1 1\n";
    EXPECT_TRUE(Picture(huge)->layers.empty());
    EXPECT_EQ(log.Count("larger than"), 1) << log.All();
}

TEST_F(PsdPictureTest, LayerListCutShortIsReportedWithItsLastLine)
{
    const std::string whole = "[a]\r\nback = 0 0 10 10 255 0 1\r\nfront = 5 6 10 10 255 0 2\r\n";
    struct Case {
        std::string text;
        const char* report; // empty: none
        const char* layers;
    };
    // A final line without its line end is reported as cut, even when it is complete; its layer is
    // still read as far as it goes.
    const Case cases[] = {
        {whole, "", "back 0 0 1|front 5 6 2"},
        // A last line without its end is a cut however whole it reads.
        {whole.substr(0, whole.size() - 2), "line 3 (\"front = 5 6 10 10 255 0 2\"), as if cut short; the layer "
                                             "before it is kept, and that line is read as far as it goes",
         "back 0 0 1|front 5 6 2"},
        {whole + "  ", "", "back 0 0 1|front 5 6 2"}, // blank after the last line end
        {whole.substr(0, whole.find("10 10 255 0 2")), "line 3 (\"front = 5 6 \")", "front 5 6 0|back 0 0 1"},
        {whole.substr(0, whole.find(" = 5")), "line 3 (\"front\")", "back 0 0 1"},
        {"[a]\nback = 0 0 1 1 1 1 1\r\n[b", "line 3 (\"[b\")", "back 0 0 1"},
        {"[a]", "line 1 (\"[a]\"), as if cut short, and that line is read as far as it goes", ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::unique_ptr<PsdPicture> picture = Picture(c.text);
        EXPECT_EQ(Describe(*picture), c.layers) << c.text;
        const std::string report = std::string("\"pic/layers.ini\": it ends inside ") + c.report;
        // An empty expected report means no "ends inside" message may be logged for that case.
        if (*c.report)
            EXPECT_EQ(log.Count(report), 1) << log.All();
        else
            EXPECT_FALSE(log.Contains("ends inside")) << log.All();
    }
}

// A file with lines no layer list holds is told by its first such line (its
// layers read as they stand); so are a zero byte, an empty file and none.
TEST_F(PsdPictureTest, DamagedLayerListIsToldByItsFirstDamagedLine)
{
    struct Case {
        const char* label;
        std::string text; // "-": no file
        const char* problem;
        const char* layers;
    };
    const Case cases[] = {
        {"whole", "[a]\r\nback = 0 0 10 10 255 0 1\r\n", "", "back 0 0 1"},
        // The short forms the format defines are no damage.
        {"short", "[a]\nshort=4 -5\nnone=\nlist=5,6 7\n", "", "short 4 -5 0|none 0 0 0|list 5 0 0"},
        {"flipped digit", "[a]\nback = 0 0 10 1\xcf 255 0 1\nfront = 1 2 0 0 0 0 2\n",
         "line 2 holds a damaged layer (\"back = 0 0 10 1\xcf 255 0 1\")", "back 0 0 0|front 1 2 2"},
        {"flipped line end", "[a]\nback = 0 0 10 10 255 0 1\xf5" "front = 1 2 0 0 0 0 2\n",
         "line 2 holds a damaged layer", "back 0 0 1"},
        {"flipped equals", "[a]\r\nback \xc2 0 0 1 1 1 1 1\r\nfront = 1 2 0 0 0 0 2\r\n",
         "line 2 is not a layer (\"back \xc2 0 0 1 1 1 1 1\")", "front 1 2 2"},
        {"flipped header", "\xa4" "a]\nback = 0 0 0 0 0 0 1\n",
         "line 1 is not a layer (\"\xa4" "a]\"), and 1 more such line", ""},
        {"before the header", "back = 0 0 0 0 0 0 1\n[a]\nfront = 1 1 0 0 0 0 2\n",
         "line 1 comes before the section header", "front 1 1 2"},
        {"control bytes shown as ?", "[a]\nba\x01" "ck\n", "line 2 is not a layer (\"ba?ck\")", ""},
        {"zero bytes", std::string("[a]\nback = 0 0 0 0 0 0 1\n") + std::string(3, '\0') + "front = 1 1 0 0 0 0 2\n",
         "a zero byte in line 3, where the reading stops", "back 0 0 1"},
        {"empty", "", "empty", ""},
        {"blank", " \r\n", "empty", ""},
        {"missing", "-", "not found", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        // The file is removed first, so the "missing" case does not find the previous case's file.
        std::filesystem::remove(dir / "pic/layers.ini");
        std::unique_ptr<PsdPicture> picture;
        if (c.text == "-") {
            picture = std::make_unique<PsdPicture>("pic/", false);
        } else {
            picture = Picture(c.text);
        }
        EXPECT_EQ(Describe(*picture), c.layers);
        // The problem text only has to start with the expected words. It must be empty exactly
        // when no problem is expected.
        EXPECT_EQ(picture->problem.substr(0, std::string(c.problem).size()), c.problem) << picture->problem;
        EXPECT_EQ(picture->problem.empty(), !*c.problem) << picture->problem;
        if (*c.problem)
            EXPECT_EQ(log.Count("Layered picture \"pic/layers.ini\": " + std::string(c.problem)), 1) << log.All();
        else
            EXPECT_FALSE(log.Contains("Layered picture")) << log.All();
    }
    // FilePath adds "layers.ini" and inserts "/" only when the directory does not already end in a
    // separator; a backslash counts as one.
    EXPECT_EQ(PsdPicture("pic\\", false).FilePath(), "pic\\layers.ini");
    EXPECT_EQ(PsdPicture("pic", false).FilePath(), "pic/layers.ini");
}

TEST_F(PsdPictureTest, ReadsThroughTheArchiveWithoutRegardToCase)
{
    ScopedPak pak;
    // Inside the archive the paths are lowercase with backslashes. The picture asks in mixed case
    // and still finds both the list and LOGO.tga.
    ASSERT_TRUE(WritePakArchive(dir / "game.dat", {{"data\\gui\\menu\\layers.ini", "[m]\nLogo=3 4 0 0 0 0 1\n", {}},
                                                   {"data\\gui\\menu\\LOGO.tga", Tga(2, 1, 0xFF123456), {}}}));
    ASSERT_TRUE(pak->AddPakFile("game.dat"));
    PsdPicture picture("Data\\GUI\\Menu\\", true);
    ASSERT_EQ(Describe(picture), "logo 3 4 1");
    ASSERT_NE(picture.layers[0]->image, nullptr);
    EXPECT_EQ(picture.layers[0]->image->width, 2);
}

TEST_F(PsdPictureTest, ACopySharesTheImagesAndClearingItLeavesThemToTheOriginal)
{
    dir.WriteFile("pic/a.tga", Tga(1, 1, 0xFF00FF00));
    std::unique_ptr<PsdPicture> picture = Picture("[a]\na=0 0\n", true);
    ASSERT_NE(picture->layers[0]->image, nullptr);
    // The copy's layer points at the same image and is not marked to load. Clearing the copy
    // empties its layers and directory, and the original's image stays usable.
    std::unique_ptr<PsdPicture> copy = picture->CopySharingImages();
    ASSERT_EQ(copy->layers.size(), 1u);
    EXPECT_EQ(copy->layers[0]->image, picture->layers[0]->image);
    EXPECT_FALSE(copy->layers[0]->loadPending);
    copy->Clear();
    EXPECT_TRUE(copy->layers.empty());
    EXPECT_TRUE(copy->directory.empty());
    EXPECT_EQ(picture->layers[0]->image->width, 1); // still alive
}

TEST_F(PsdPictureTest, LoadReplacesTheLayersHeld)
{
    std::unique_ptr<PsdPicture> picture = Picture("[a]\na=0 0\nb=0 0\n");
    dir.WriteFile("other/layers.ini", "[x]\nc=1 1\n");
    // Load drops the layers held before and takes the new folder as the picture's directory.
    picture->Load("other/", false);
    EXPECT_EQ(Describe(*picture), "c 1 1 0");
    EXPECT_EQ(picture->directory, "other/");
}

} // namespace
} // namespace Quib
