// Picture elements: frames from layer groups, the animation modes, the hit
// test on pixels, and the pic.ini values.
#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "platform/headless/CapturingSink.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/game/ispy/TPaintElement.h"
#include "tests/ispy/IspyTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quib::IspyTesting {

namespace {

// Parses a layers document and a pic document once, so that several elements of one test can be
// built from the same data under the folder data/hog/p/.
struct Docs {
    // The default pic text is only the section header, so the elements find no pic entry and keep
    // their default period, mode, pause and names.
    explicit Docs(const std::string& layers, const std::string& pic = "[p]\n")
    {
        layersIni.Parse(layers);
        picIni.Parse(pic);
    }
    std::unique_ptr<TPaintElement> Make(const std::string& name)
    {
        return std::make_unique<TPaintElement>(name, "data/hog/p/", layersIni, picIni, false);
    }
    IniData layersIni;
    IniData picIni;
};

// Sets the clock directly and updates by zero seconds, so the frame index comes from that clock
// alone without time moving on.
int FrameAt(TPaintElement& e, float clock)
{
    e.clock = clock;
    e.Update(0.0f);
    return e.CurrentFrameIndex();
}

} // namespace

TEST(HogElement, LayerGroupsGiveTheFramesInKeyOrder)
{
    ElementImageQueue::Clear();
    // Keys group by the element's name followed by a slash: firework/1 does not join fire, back is
    // a single frame under its own key, and trash/cup/1 belongs to trash/cup.
    Docs docs("[p]\nback = 1 2 0 0 0 255 1\nfire/1 = 5 6 0 0 0 128 3\nfire/2 = 7 8 0 0 0 255 4\n"
              "firework/1 = 0 0 0 0 0 255 9\ntrash/cup/1 = 0 0 0 0 0 255 5\n");
    auto fire = docs.Make("fire");
    ASSERT_EQ(fire->frames.size(), 2u);
    EXPECT_EQ(fire->frames[0].path, "data/hog/p/fire/1");
    EXPECT_EQ(fire->frames[1].path, "data/hog/p/fire/2");
    // The last frame decides z and the colour.
    EXPECT_EQ(fire->z, 4);
    EXPECT_EQ(fire->colour, 0xFFFFFFFFu);
    auto back = docs.Make("back");
    auto cup = docs.Make("trash/cup");
    EXPECT_EQ(back->frames.size(), 1u);
    EXPECT_EQ(cup->frames.size(), 1u);
    // Every frame waits for the board's loading work.
    EXPECT_EQ(ElementImageQueue::Count(), 4u);
    fire->ResetAnimation();
    // After the reset the position is that of the first frame, 5 6, not that of the last.
    EXPECT_EQ(fire->GetFramePosition(), Point(5, 6));
    fire.reset();
    // Destroying fire takes its two waiting pictures out of the queue.
    EXPECT_EQ(ElementImageQueue::Count(), 2u);
    ElementImageQueue::Clear();
}

TEST(HogElement, PicturesOfElementsThatGoAreDroppedAndTheOthersLoadInOrder)
{
    ElementImageQueue::Clear();
    // Entries reach the sink only from an open log.
    ProcessLog::GetInstance()->Open(Testing::TempDir::ForProgram() / "element_log.html");
    CapturingSink sink;
    Docs docs("[p]\na/1 = 0 0\nb/1 = 0 0\nc/1 = 0 0\nb/2 = 0 0\nc/2 = 0 0\n");
    auto a = docs.Make("a");
    auto b = docs.Make("b");
    auto c = docs.Make("c");
    // Five pictures wait, one for a and two each for b and c, so dropping b leaves three.
    EXPECT_EQ(ElementImageQueue::Count(), 5u);
    b.reset();
    EXPECT_EQ(ElementImageQueue::Count(), 3u);
    // No picture file: each load tells which frame it was for.
    while (ElementImageQueue::Count() > 0)
        ElementImageQueue::LoadFirst();
    std::vector<std::string> loaded;
    for (const std::string& line : sink.debugLines)
        if (const size_t at = line.find("no image \""); at != std::string::npos)
            loaded.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
    EXPECT_EQ(loaded, (std::vector<std::string>{"data/hog/p/a/1", "data/hog/p/c/1", "data/hog/p/c/2"}));
}

TEST(HogElement, ShortLayerLineIsOpaqueAndKeepsZ)
{
    // The second frame's line gives only an x, yet z stays 6 from the first frame's line and the
    // colour is opaque white rather than taken from alpha 100.
    Docs docs("[p]\na/1 = 3 4 0 0 0 100 6\na/2 = 9\n");
    auto e = docs.Make("a");
    EXPECT_EQ(e->z, 6);
    EXPECT_EQ(e->colour, 0xFFFFFFFFu);
    ElementImageQueue::Clear();
}

TEST(HogElement, AnimationModes)
{
    struct Case {
        int mode;
        float clock;
        int frame;
    };
    // With the default period of one second over four frames each frame lasts 0.25 s: in mode 0,
    // 0.26 gives frame 1, 1.0 wraps to frame 0, and 7.3 less seven periods is 0.3, frame 1. Mode 1
    // instead holds frame 3 at 1.0 and 1.25 and is back at frame 0 by 1.9.
    const Case cases[] = {
        {0, 0.0f, 0}, {0, 0.26f, 1}, {0, 0.5f, 2}, {0, 0.99f, 3}, {0, 1.0f, 0}, {0, 7.3f, 1},
        {1, 0.5f, 2}, {1, 1.25f, 3}, {1, 1.0f, 3}, {1, 1.9f, 0},
    };
    Docs docs("[p]\nf/1 = 0 0 0 0 0 255 1\nf/2 = 0 0 0 0 0 255 1\nf/3 = 0 0 0 0 0 255 1\nf/4 = 0 0 0 0 0 255 1\n");
    auto e = docs.Make("f");
    e->ResetAnimation();
    for (const Case& c : cases) {
        e->mode = c.mode;
        EXPECT_EQ(FrameAt(*e, c.clock), c.frame) << c.mode << " " << c.clock;
    }
    ElementImageQueue::Clear();
}

TEST(HogElement, PauseAfterAPassLastsAboutThePause)
{
    // The pic entry has no names, a period of 1, mode 2 and a pause of 2 seconds.
    Docs docs("[p]\nf/1 = 0 0 0 0 0 255 1\nf/2 = 0 0 0 0 0 255 1\n", "[p]\nf = ,1.00,2,2.00\n");
    auto e = docs.Make("f");
    e->ResetAnimation();
    EXPECT_EQ(e->phase, 2);
    e->Update(2.0f); // the first pause ends
    EXPECT_EQ(e->phase, 1);
    // Two frames over a one-second period last 0.5 s each, so 0.6 s into the pass shows frame 1.
    e->Update(0.6f);
    EXPECT_EQ(e->CurrentFrameIndex(), 1);
    e->Update(0.5f); // the pass ends: back to the first frame, pausing
    EXPECT_EQ(e->phase, 2);
    EXPECT_EQ(e->CurrentFrameIndex(), 0);
    // After the pass the clock lies within a quarter of the pause, here 0.5 s, either side of
    // zero.
    EXPECT_GE(-e->clock, 0.0f - 0.25f * 2.0f - 0.001f);
    EXPECT_LE(-e->clock, 0.25f * 2.0f + 0.001f);
    ElementImageQueue::Clear();
}

TEST(HogElement, PicValuesAreReadAndAPeriodOfNothingIsRefused)
{
    struct Case {
        const char* pic;
        float period;
        int mode;
        float pause;
    };
    // A pic value is names, period, mode and pause separated by commas; values left out fall back
    // to 1.0, 0 and 1.0.
    const Case cases[] = {
        {"[p]\nf = cup/mug,0.50,1,0.75\n", 0.5f, 1, 0.75f},
        {"[p]\nf = cup\n", 1.0f, 0, 1.0f},
        // Never zero or less: the frame index would divide by it and the
        // loop would subtract it for ever.
        {"[p]\nf = cup,0,0,1\n", 1.0f, 0, 1.0f},
        {"[p]\nf = cup,-2,4,1\n", 1.0f, 4, 1.0f},
    };
    for (const Case& c : cases) {
        Docs docs("[p]\nf/1 = 0 0 0 0 0 255 1\n", c.pic);
        auto e = docs.Make("f");
        EXPECT_FLOAT_EQ(e->period, c.period) << c.pic;
        EXPECT_EQ(e->mode, c.mode) << c.pic;
        EXPECT_FLOAT_EQ(e->pause, c.pause) << c.pic;
        e->ResetAnimation();
        // Five seconds of updates must still leave a valid frame index, also after a refused
        // period.
        e->Update(5.0f);
        EXPECT_GE(e->CurrentFrameIndex(), 0);
    }
    Docs named("[p]\nf/1 = 0 0 0 0 0 255 1\n", "[p]\nf = cup/mug/,1,0,1\n");
    // The names are split on slashes, and the trailing slash adds no empty name.
    EXPECT_EQ(named.Make("f")->names, (std::vector<std::string>{"cup", "mug"}));
    ElementImageQueue::Clear();
}

TEST(HogElement, PicEntryIsWrittenAndReadBackWithItsFraction)
{
    Docs docs("[p]\nf/1 = 0 0 0 0 0 255 1\n", "[p]\nf = cup/mug,0.5,2,0.5\n");
    auto e = docs.Make("f");
    IniData out;
    out.Parse("[p]\n");
    e->WritePicEntry(out);
    std::vector<std::string> values;
    out.GetValues(values, "f", "p");
    // Period and pause are written with two decimals, so 0.5 is written as 0.50.
    EXPECT_EQ(values, (std::vector<std::string>{"cup/mug", "0.50", "2", "0.50"}));
    // Written with its fraction, the pause comes back the same.
    Docs again("[p]\nf/1 = 0 0 0 0 0 255 1\n", "[p]\nf = cup/mug,0.50,2,0.50\n");
    EXPECT_FLOAT_EQ(again.Make("f")->pause, 0.5f);
    // The key g is a single frame with no pic entry, so its entry has an empty name and the
    // defaults.
    auto unnamed = Docs("[p]\ng = 0 0 0 0 0 255 1\n").Make("g");
    unnamed->WritePicEntry(out);
    values.clear();
    out.GetValues(values, "g", "p");
    EXPECT_EQ(values, (std::vector<std::string>{"", "1.00", "0", "1.00"}));
    ElementImageQueue::Clear();
}

TEST(HogElement, HitOnlyOnPixelsWithAlpha)
{
    // The three elements share one position and one picture, yet only the t group takes hits;
    // glow_fx and flat, whose z is 0, take none even on the opaque pixel.
    Docs docs("[p]\nt/1 = 10 20 0 0 0 255 5\nglow_fx = 10 20 0 0 0 255 5\nflat = 10 20 0 0 0 255 0\n");
    for (const char* name : {"t", "glow_fx", "flat"}) {
        auto e = docs.Make(name);
        e->ResetAnimation();
        e->frames[0].sprite->TakeImage(std::unique_ptr<Image>(MakePicture(4, 4, {{1, 1}}, 1)));
        // The picture's corner lies at the layer position plus a half.
        const bool hittable = std::string(name) == "t";
        // Pixel (1, 1) of a picture at 10 20 covers 11.5 to 12.5 across and 21.5 to 22.5 down, so
        // only (12, 22) falls on it.
        EXPECT_EQ(e->CanBeHitAt(12, 22), hittable) << name;
        EXPECT_FALSE(e->CanBeHitAt(11, 21)) << name;
        EXPECT_FALSE(e->CanBeHitAt(13, 22)) << name;
        // A hidden element takes no hit on any pixel.
        e->hidden = true;
        EXPECT_FALSE(e->CanBeHitAt(12, 22)) << name;
    }
    ElementImageQueue::Clear();
}

TEST(HogElement, TurnedAndMirroredSpriteMapsBackToItsPixels)
{
    ElementSprite sprite;
    // A 10 by 4 picture whose only opaque pixel is (9, 0), with the sprite placed at (100, 50), so
    // unturned the pixel shows at (109, 50).
    sprite.TakeImage(std::unique_ptr<Image>(MakePicture(10, 4, {{9, 0}})));
    sprite.x = 100.0f;
    sprite.y = 50.0f;
    EXPECT_TRUE(PixelHitTest(sprite, 109, 50));
    sprite.mirrorX = -1; // pixel (9, 0) now lies left of the pivot
    // Mirrored, the pixel shows at 100 - 9 = 91.
    EXPECT_TRUE(PixelHitTest(sprite, 91, 50));
    EXPECT_FALSE(PixelHitTest(sprite, 109, 50));
    sprite.mirrorX = 1;
    // A quarter turn the way the drawing turns it: the image's x axis
    // points up the screen.
    sprite.angle = 3.14159265f / 2.0f;
    // Turned a quarter, the pixel lies 9 above the pivot at (100, 41), and not 9 below it.
    EXPECT_TRUE(PixelHitTest(sprite, 100, 41));
    EXPECT_FALSE(PixelHitTest(sprite, 100, 59));
    // With a zero scale nothing can be hit, not even at the pivot.
    sprite.scaleX = 0.0f;
    EXPECT_FALSE(PixelHitTest(sprite, 100, 50));
}

} // namespace Quib::IspyTesting
