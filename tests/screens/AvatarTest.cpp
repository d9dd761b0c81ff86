// The avatar: faces from the layout, the mood machine and its cross-fade.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/PsdPicture.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/ui/Avatar.h"
#include "src/screens/GameProgress.h"
#include "src/ui/TImageWidget.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {
namespace AvatarTests {

using namespace Testing;

constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// A w x h picture, transparent, with an opaque patch of the colour.
MemoryImage* Picture(int w, int h, uint32_t argb, const Rect& patch)
{
    std::vector<uint32_t> words(size_t(w * h), 0u);
    // The colour's alpha byte is forced to 0xFF, so the patch is always opaque, while the zero
    // words around it stay fully transparent; the patch must lie inside w x h or the index runs
    // past the vector.
    for (int y = patch.y; y < patch.y + patch.height; ++y)
        for (int x = patch.x; x < patch.x + patch.width; ++x)
            words[size_t(y * w + x)] = argb | 0xFF000000u;
    // The caller owns the returned image: AddLayer hands it to a layer, and other callers wrap it
    // in a unique_ptr.
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(words.data(), w, h, true);
    return image;
}

void AddLayer(PsdPicture& layout, const std::string& name, int x, int y, MemoryImage* image)
{
    // The layer takes the image through a unique_ptr, so the raw pointer from Picture belongs to
    // the layout from here on; x and y are layout coordinates.
    auto layer = std::make_unique<PsdPictureLayer>();
    layer->name = name;
    layer->x = x;
    layer->y = y;
    layer->TakeImage(std::unique_ptr<Image>(image));
    layout.layers.push_back(std::move(layer));
}

// A character's layers around (100, 50): back, second back, four faces of
// four colours, and the glass with one white pixel, the widest of them.
void AddCharacter(PsdPicture& layout, const std::string& name)
{
    // Every layer of a character shares the prefix animated_faces/<name>/, which is what LoadFaces
    // selects by the name it is given.
    const std::string base = "animated_faces/" + name + "/";
    // The back fills its 40 x 40, while the second back ("ab") is opaque only in rows 30 to 39, so
    // a pixel there shows it lying over the back.
    AddLayer(layout, base + "_back_01", 100, 50, Picture(40, 40, kBlue, Rect(0, 0, 40, 40)));
    AddLayer(layout, base + "ab", 100, 50, Picture(40, 40, kYellow, Rect(0, 30, 40, 10)));
    // Moods in index order 0 to 3; each face is shifted one pixel right per index (110 + i), so
    // the test can tell which face got which position.
    const char* moods[] = {"neutral", "happy", "mad", "surprise"};
    const uint32_t colors[] = {kRed, kGreen, kWhite, 0xFF808080u};
    for (int i = 0; i < 4; ++i)
        AddLayer(layout, base + "face_" + moods[i], 110 + i, 60, Picture(20, 20, colors[i], Rect(0, 0, 20, 20)));
}

void AddGlass(PsdPicture& layout)
{
    // The glass starts five pixels up and left of the backs and is the widest layer, so it sets
    // the avatar's bounds; its single opaque pixel at (48, 48) lets the draw test see it on top.
    AddLayer(layout, "animated_faces/_glass_02", 95, 45, Picture(50, 50, kWhite, Rect(48, 48, 1, 1)));
}

TEST(Avatar, TakesItsLayersAndMakesTheirPlacesRelativeToItsBounds)
{
    PsdPicture layout;
    AddCharacter(layout, "hero");
    AddCharacter(layout, "boat");
    AddGlass(layout);
    // The boat's faces moved so that the two characters differ.
    for (const auto& layer : layout.layers)
        if (layer->name.starts_with("animated_faces/boat/face_"))
            layer->y = 80;
    // faceY is the faces' y less the bounds' y: the hero's faces at 60 give 60 - 45 = 15, and the
    // boat's, moved to 80, give 35.
    struct Case {
        const char* name;
        Rect bounds;
        int faceY; // relative
    };
    // Bounds are the union of the character's layers and the glass: for the hero, the glass (95,
    // 45, 50, 50) encloses the backs (100, 50, 40, 40); the boat's faces at y 80 reach 100, so its
    // height is 55. The test expects "movie" to load the same layers as the boat.
    for (const Case& c : {Case{"hero", Rect(95, 45, 50, 50), 15}, Case{"boat", Rect(95, 45, 50, 55), 35},
                          Case{"movie", Rect(95, 45, 50, 55), 35}}) {
        Avatar avatar;
        avatar.LoadFaces(layout, c.name);
        EXPECT_EQ(avatar.GetBounds(), c.bounds) << c.name;
        for (int mood = 0; mood < Avatar::MOOD_COUNT; ++mood) {
            ASSERT_NE(avatar.faces[mood], nullptr) << c.name;
            // Positions are relative to the bounds: face x 110 + mood less 95 gives 15 + mood.
            EXPECT_EQ(avatar.facePositions[mood], Point(15 + mood, c.faceY)) << c.name;
        }
        // The backs at (100, 50) less the origin (95, 45) give (5, 5); the glass sits at the
        // origin itself.
        EXPECT_EQ(avatar.backPosition, Point(5, 5));
        EXPECT_EQ(avatar.secondBackPosition, Point(5, 5));
        EXPECT_EQ(avatar.glassPosition, Point(0, 0));
        EXPECT_NE(avatar.back, avatar.secondBack);
        EXPECT_NE(avatar.glass, nullptr);
    }
    // Every layer, of both characters and the glass, is expected flagged as drawn once both
    // avatars have loaded.
    for (const auto& layer : layout.layers)
        EXPECT_TRUE(layer->drawn) << layer->name;
}

TEST(Avatar, AnUnknownCharacterHasNoPicturesAndDrawsNothing)
{
    PsdPicture layout;
    AddCharacter(layout, "hero");
    Avatar avatar;
    avatar.LoadFaces(layout, "nobody");
    // With no matching layers the bounds stay an empty Rect.
    EXPECT_EQ(avatar.GetBounds(), Rect());
    std::unique_ptr<MemoryImage> screen(NewScreen(60, 60));
    Graphics g(screen.get());
    // Updating and drawing with a mood requested must leave the screen untouched: sampled every
    // seventh pixel, it keeps the black of a fresh screen.
    avatar.requestedMood = Avatar::MOOD_HAPPY;
    for (int i = 0; i < 5; ++i) {
        avatar.Update(0.05f);
        avatar.Draw(g);
    }
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 60; x += 7)
            EXPECT_PRED2(Near, screen->GetPixel(x, y), 0xFF000000u);
}

// Runs frames of 1/16 s (a cross-fade step of 0.1875, all exact in binary)
// and notes the frame at which each change of the machine is first seen.
struct Timeline {
    // Each field holds the first frame, counting from 1, at which its condition held, or -1 if it
    // never did.
    int happyShown = -1, targetBackToNeutral = -1, neutralShown = -1, madTarget = -1, madShown = -1;
};

Timeline RunFrames(Avatar& avatar, int frames, int madRequestFrame)
{
    Timeline t;
    // Frames count from 1, so a frame number equals the sixteenths of a second elapsed.
    for (int frame = 1; frame <= frames; ++frame) {
        // The request is set before that frame's Update, so the machine sees it on the same frame.
        if (frame == madRequestFrame)
            avatar.requestedMood = Avatar::MOOD_MAD;
        avatar.Update(1.0f / 16.0f);
        // note writes only the first time; later frames where the condition holds again leave the
        // value alone.
        auto note = [frame](int& at, bool now) {
            if (now && at < 0)
                at = frame;
        };
        note(t.happyShown, avatar.shownMood == Avatar::MOOD_HAPPY);
        // Both neutral checks are gated on happyShown, so the neutral state at the start is not
        // taken for the return.
        note(t.targetBackToNeutral, t.happyShown > 0 && avatar.targetMood == Avatar::MOOD_NEUTRAL);
        note(t.neutralShown, t.happyShown > 0 && avatar.shownMood == Avatar::MOOD_NEUTRAL);
        note(t.madTarget, avatar.targetMood == Avatar::MOOD_MAD);
        note(t.madShown, avatar.shownMood == Avatar::MOOD_MAD);
    }
    return t;
}

TEST(Avatar, AHappyFaceFadesInInAThirdOfASecondStaysThreeSecondsAndFadesBack)
{
    Avatar avatar;
    avatar.requestedMood = Avatar::MOOD_HAPPY;
    const Timeline t = RunFrames(avatar, 16 * 5, -1);
    // The cross-fade passes 1 only on the sixth step: five steps make 0.9375, six make 1.125.
    EXPECT_EQ(t.happyShown, 6) << "six steps of 0.1875: a third of a second";
    // Three seconds of hold (48 frames), and the frames of arrival.
    EXPECT_GE(t.targetBackToNeutral - t.happyShown, 48);
    EXPECT_LE(t.targetBackToNeutral - t.happyShown, 50);
    // Six steps of the fade back, the first taken on frame T itself, end on frame T + 5.
    EXPECT_EQ(t.neutralShown - t.targetBackToNeutral, 5) << "the fade back starts on the frame it is asked for";
    EXPECT_EQ(avatar.shownMood, Avatar::MOOD_NEUTRAL);
    // Back at neutral the request reads neutral as well, so happy is not started again.
    EXPECT_EQ(avatar.requestedMood, Avatar::MOOD_NEUTRAL);
    EXPECT_FLOAT_EQ(avatar.crossFade, 0.0f);
}

TEST(Avatar, AMoodAskedForDuringACrossFadeWaitsForItsEnd)
{
    Avatar avatar;
    avatar.requestedMood = Avatar::MOOD_HAPPY;
    // Mad is asked for at frame 4, midway through the fade to happy.
    const Timeline t = RunFrames(avatar, 16 * 2, 4);
    EXPECT_EQ(t.happyShown, 6);
    // The request waits until happy is fully shown at frame 6 and becomes the target on frame 7;
    // its six-step fade ends at 12.
    EXPECT_EQ(t.madTarget, 7);
    EXPECT_EQ(t.madShown, 12);
    EXPECT_EQ(avatar.requestedMood, Avatar::MOOD_MAD);
    // Held for three seconds from its start, like any mood.
    EXPECT_FLOAT_EQ(avatar.hold, 3.0f - (32 - 12) / 16.0f);
}

TEST(Avatar, AMoodOutOfRangeIsIgnored)
{
    Avatar avatar;
    // -1 lies below the first mood and 4 past the last of the four; after one Update each leaves
    // both the request and the target at neutral.
    for (int bad : {-1, 4, 1000}) {
        avatar.requestedMood = bad;
        avatar.Update(0.1f);
        EXPECT_EQ(avatar.targetMood, Avatar::MOOD_NEUTRAL) << bad;
        EXPECT_EQ(avatar.requestedMood, Avatar::MOOD_NEUTRAL) << bad;
    }
}

TEST(Avatar, DrawsBacksFaceCrossFadeAndGlassInOrder)
{
    PsdPicture layout;
    AddCharacter(layout, "hero");
    AddGlass(layout);
    Avatar avatar;
    avatar.LoadFaces(layout, "hero");
    // At (20, 20) both the neutral face (screen x 15 to 34) and the happy face (16 to 35) cover
    // the pixel, so it blends red toward green: at 0.25, red keeps about 0.75 × 255 = 0xC0 and
    // green gets 0x3F.
    struct Case {
        float crossFade;
        int target;
        uint32_t face; // at (20, 20), on both faces
    };
    // The happy face over the neutral at the cross-fade's alpha.
    const Case cases[] = {{0.0f, 0, kRed}, {0.5f, 1, 0xFF807F00u}, {0.25f, 1, 0xFFC03F00u}, {1.0f, 1, kGreen}};
    for (const Case& c : cases) {
        // crossFade and targetMood are written directly, so the blend is checked without running
        // the machine.
        avatar.crossFade = c.crossFade;
        avatar.targetMood = c.target;
        // A fresh screen for each case, so nothing of the previous blend remains.
        std::unique_ptr<MemoryImage> screen(NewScreen(50, 50));
        Graphics g(screen.get());
        avatar.Draw(g);
        EXPECT_TRUE(Near(screen->GetPixel(20, 20), c.face)) << std::hex << screen->GetPixel(20, 20);
        EXPECT_PRED2(Near, screen->GetPixel(7, 7), kBlue) << "the back";
        // The second back's opaque rows 30 to 39 land on screen rows 35 to 44 after the 5-pixel
        // offset.
        EXPECT_PRED2(Near, screen->GetPixel(7, 40), kYellow) << "the second back over the first";
        EXPECT_PRED2(Near, screen->GetPixel(48, 48), kWhite) << "the glass over all";
        EXPECT_PRED2(Near, screen->GetPixel(2, 2), 0xFF000000u) << "outside the backs";
        // Drawing must leave the graphics' colorize flag off.
        EXPECT_EQ(g.colorizeImages, false);
    }
}

// A 200 x 10 full bar whose column x has red x and blue 255 on odd x only
// (neighbours differ), and an
// empty bar of opaque grey.
MemoryImage* GradedBar()
{
    // The red byte equals the column, so each drawn pixel names its source column; column 199,
    // being odd, reads 0xFFC700FF.
    std::vector<uint32_t> words(200 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 200; ++x)
            words[size_t(y * 200 + x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(x % 2 * 255);
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(words.data(), 200, 10, true);
    return image;
}

class ProgressBar : public ::testing::Test {
protected:
    // Both layers are placed at (30, 20) and are the same size, so either one alone gives the same
    // bounds.
    ProgressBar()
    {
        AddLayer(layout, "progress/progress_empty", 30, 20, Picture(200, 10, 0xFF404040u, Rect(0, 0, 200, 10)));
        AddLayer(layout, "progress/progress_full", 30, 20, GradedBar());
    }
    // The progress lives in the shared player, so it is reset to 0 to keep later tests from seeing
    // this fixture's value.
    ~ProgressBar() override { GameControllerCommon::Instance().Player().progress = 0.0f; }

    // Draws the bar at the progress into a fresh picture of its size.
    std::unique_ptr<MemoryImage> DrawAt(float progress)
    {
        GameControllerCommon::Instance().Player().progress = progress;
        GameProgress bar(layout.FindLayer("progress/progress_empty"), layout.FindLayer("progress/progress_full"));
        // The screen is exactly the bar's size, and the pixels read back are relative to the bar.
        std::unique_ptr<MemoryImage> screen(NewScreen(bar.width, bar.height));
        Graphics g(screen.get());
        bar.Draw(g);
        return screen;
    }

    PsdPicture layout;
};

TEST_F(ProgressBar, BoundsCoverBothLayers)
{
    // The empty layer (30, 20, 200, 10) and this one (20, 25, 100, 10) together span x 20 to 230
    // and y 20 to 35: Rect(20, 20, 210, 15).
    AddLayer(layout, "wide_full", 20, 25, Picture(100, 10, kRed, Rect(0, 0, 100, 10)));
    GameProgress bar(layout.FindLayer("progress/progress_empty"), layout.FindLayer("wide_full"));
    EXPECT_EQ(bar.GetBounds(), Rect(20, 20, 210, 15));
    // With no full layer the bounds are those of the empty layer alone.
    GameProgress alone(layout.FindLayer("progress/progress_empty"), nullptr);
    EXPECT_EQ(alone.GetBounds(), Rect(30, 20, 200, 10));
}

TEST_F(ProgressBar, TheFullBarGrowsFromTheLeftShowingItsRightEnd)
{
    constexpr uint32_t kEmpty = 0xFF404040u;
    auto column = [](int source) { return 0xFF000000u | uint32_t(source) << 16 | uint32_t(source % 2 * 255); };
    struct Case {
        float progress;
        int shown; // columns of the full bar drawn
    };
    // shown is progress × 200 kept within 0 to 200: 0.004 (0.8 of a column) shows none, 0.005
    // shows one, 1.5 is held at 200, and negative or NaN progress shows none.
    const Case cases[] = {
        {0.5f, 100},
        {0.004f, 0}, // below 1/200
        {0.005f, 1},
        {1.5f, 200},
        {1.0f, 200},
        {-0.3f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        const auto screen = DrawAt(c.progress);
        if (c.shown > 0) {
            // The full bar is drawn from its right end: screen column 0 shows source column 200 -
            // shown (100 at half progress), and column shown - 1 shows 199.
            EXPECT_PRED2(Near, screen->GetPixel(0, 5), column(200 - c.shown)) << c.progress;
            EXPECT_PRED2(Near, screen->GetPixel(c.shown - 1, 5), column(199)) << c.progress;
        }
        if (c.shown < 200) {
            // The first column past the full part must show the empty bar.
            EXPECT_PRED2(Near, screen->GetPixel(c.shown, 5), kEmpty) << c.progress;
        }
    }
}

TEST(ImageWidget, IsAlwaysItsPicturesSizeAndHitOnlyOnOpaquePixels)
{
    // Opaque only at x 10 to 29 of a 30 x 20 picture.
    std::unique_ptr<MemoryImage> picture(Picture(30, 20, kRed, Rect(10, 0, 20, 20)));
    TImageWidget widget(picture.get());
    EXPECT_EQ(widget.GetBounds(), Rect(0, 0, 30, 20));
    // The width and height given are ignored; only the position is taken.
    widget.SetBounds(5, 6, 300, 400);
    EXPECT_EQ(widget.GetBounds(), Rect(5, 6, 30, 20));
    widget.SetBoundsRect(Rect(7, 8, 1, 1));
    EXPECT_EQ(widget.GetBounds(), Rect(7, 8, 30, 20));
    struct Case {
        int x, y;
        bool hit;
    };
    // Points are local: (15, 10) and (29, 19) lie in the patch, (5, 10) is in the transparent
    // part, and the rest fall outside 30 x 20.
    const Case cases[] = {{15, 10, true}, {29, 19, true}, {5, 10, false}, {30, 10, false}, {-1, 0, false}, {15, 20, false}};
    for (const Case& c : cases)
        EXPECT_EQ(widget.AcceptsPoint(c.x, c.y), c.hit) << c.x << "," << c.y;

    std::unique_ptr<MemoryImage> screen(NewScreen(30, 20));
    Graphics g(screen.get());
    widget.Draw(g);
    EXPECT_PRED2(Near, screen->GetPixel(12, 3), kRed);
    // The transparent left part leaves the screen black.
    EXPECT_PRED2(Near, screen->GetPixel(3, 3), 0xFF000000u);

    // With no picture the widget is zero-sized whatever bounds are set, accepts no point, and can
    // still be drawn.
    TImageWidget none(nullptr);
    none.SetBounds(4, 4, 50, 50);
    EXPECT_EQ(none.GetBounds(), Rect(4, 4, 0, 0));
    EXPECT_FALSE(none.AcceptsPoint(0, 0));
    none.Draw(g);
}

} // namespace AvatarTests
} // namespace
} // namespace Quib
