// Board transitions: the kind chosen by the settings, their timing on the
// game's update clock, and what each draws.
#include "framework/files/UpdateClock.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/headless/FakeClock.h"
#include "src/screens/BoardTransformer.h"
#include "src/screens/BoardTransformerEmpty.h"
#include "src/screens/BoardTransformerFade.h"
#include "src/screens/BoardTransformerFadeIn.h"
#include "src/screens/BoardTransformerFromMovie.h"
#include "src/screens/BoardTransformerPager.h"
#include "src/screens/BoardTransformerSlide.h"
#include "src/screens/BoardTransformerToMovie.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Solid colours of the old ("Game") and new ("Menu") boards, so each pixel shows which board is
// visible.
const Color kRed(255, 0, 0);
const Color kBlue(0, 0, 255);

TEST(ParseScreenEffect, NamesAndTheDefault)
{
    struct Case {
        const char* name;
        int kind;
    };
    // Only exact lower-case names match; unknown, empty, capitalised, padded or combined names all
    // give the default passed in (here 9), and "none" has its own kind, 0.
    const Case cases[] = {
        {"fade", 1}, {"slide", 2}, {"page", 3}, {"fade_in", 4}, {"to_movie", 5}, {"from_movie", 6},
        {"none", 0}, {"wipe", 9},  {"", 9},     {"Fade", 9},    {"fade ", 9},    {"fade,page", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseScreenEffect(c.name, 9), c.kind) << c.name;
}

// A transition made from settings text; the default kind is read afresh.
struct Transition {
    // The fake wall clock starts at 1000 ms; transitions run on UpdateClock game time, which Run
    // advances.
    ScopedFakeClock clock;
    ScopedGameIni ini;
    CountingListener listener;
    SolidBoard oldBoard;
    SolidBoard newBoard;
    std::unique_ptr<BoardTransformer> transformer;

    Transition(const std::string& settings, bool withNew, int w = 64, int h = 48, int stripes = 0)
        : clock(1000), ini(settings), oldBoard("Game", kRed, w, h), newBoard("Menu", kBlue, w, h)
    {
        oldBoard.stripes = newBoard.stripes = stripes;
        // The default kind is kept once read, so it is cleared before each creation to make this
        // settings text count.
        ResetDefaultScreenEffect();
        // Without a new board the factory gets null and picks its kind from the single-board key.
        transformer = CreateBoardTransformer(&oldBoard, withNew ? &newBoard : nullptr, &listener);
        // The first Update takes the clock's starting reading; with zero durations it already ends
        // the transition.
        transformer->Update(); // the clock's first reading
    }
    // Updates worth ms of game time.
    void Run(uint32_t ms)
    {
        // Only game time moves here; the fake wall clock stays put unless a test moves it.
        UpdateClock::Advance(ms);
        transformer->Update();
    }
    // The whole drawing of the transformer.
    std::unique_ptr<MemoryImage> Frame()
    {
        std::unique_ptr<MemoryImage> screen(NewScreen(transformer->width, transformer->height));
        TreeWalkFlags flags;
        flags.upperFlags = flags.lowerFlags = WIDGETFLAGS_DEFAULT;
        flags.aboveBase = true;
        Graphics g(screen.get());
        transformer->DrawTree(flags, g);
        return screen;
    }
    // Repeats the drawing done by Frame and reads one pixel, so every call redraws the whole
    // frame.
    uint32_t Pixel(int px, int py)
    {
        std::unique_ptr<MemoryImage> screen(NewScreen(transformer->width, transformer->height));
        TreeWalkFlags flags;
        flags.upperFlags = flags.lowerFlags = WIDGETFLAGS_DEFAULT;
        flags.aboveBase = true;
        Graphics g(screen.get());
        transformer->DrawTree(flags, g);
        return screen->GetPixel(px, py);
    }
};

std::string Settings(const std::string& kind, const std::string& durations)
{
    // The boards are named Game and Menu, so GameToMenu sets the kind with a new board and GameTo
    // sets it without one; default=none covers everything else.
    return "[ScreenEffect]\r\ndefault=none\r\nGameToMenu=" + kind + "\r\nGameTo=" + kind + "\r\n[Game]\r\n" +
           durations;
}

// Durations in seconds: the screen fade 1 s, the movie fade in 0.5 s, the movie fade out 0.25 s.
const char* const kDurations = "ScreenFade=1\r\nMovieFadeInTime=0.5\r\nMovieFadeOutTime=0.25\r\n";

TEST(CreateBoardTransformer, KeyFromTheBoardNamesElseTheDefault)
{
    struct Case {
        const char* settings;
        bool withNew;
        const std::type_info& kind;
    };
    // The key is the old board's name + "To" + the new board's name, matched regardless of case
    // (gametomenu); an unknown kind under it falls back to the default, and a key for other boards
    // (MenuToGame) is ignored. Without a new board GameTo is read and GameToMenu is not.
    const Case cases[] = {
        {"[ScreenEffect]\r\ndefault=slide\r\nGameToMenu=page\r\n", true, typeid(BoardTransformerPager)},
        {"[ScreenEffect]\r\ndefault=slide\r\nGameToMenu=wipe\r\n", true, typeid(BoardTransformerSlide)},
        {"[ScreenEffect]\r\ndefault=slide\r\nMenuToGame=page\r\n", true, typeid(BoardTransformerSlide)},
        {"[ScreenEffect]\r\ndefault=fade_in\r\nGameTo=to_movie\r\n", false, typeid(BoardTransformerToMovie)},
        {"[ScreenEffect]\r\ngametomenu=from_movie\r\n", true, typeid(BoardTransformerFromMovie)},
        {"[ScreenEffect]\r\nGameToMenu=fade\r\n", false, typeid(BoardTransformerEmpty)},
        {"", true, typeid(BoardTransformerEmpty)},
    };
    for (const Case& c : cases) {
        Transition t(c.settings, c.withNew);
        const BoardTransformer& made = *t.transformer;
        EXPECT_EQ(typeid(made), c.kind) << c.settings;
    }
}

TEST(CreateBoardTransformer, TheDefaultKindIsReadOnce)
{
    // Building and destroying this transition reads and keeps default=slide.
    std::unique_ptr<Transition> first = std::make_unique<Transition>("[ScreenEffect]\r\ndefault=slide\r\n", true);
    first.reset();
    CountingListener listener;
    SolidBoard a("Game", kRed), b("Menu", kBlue);
    ScopedGameIni changed("[ScreenEffect]\r\ndefault=page\r\n");
    // The settings now say page, but the slide kept from before is still used until the reset
    // below.
    std::unique_ptr<BoardTransformer> second(CreateBoardTransformer(&a, &b, &listener));
    EXPECT_NE(dynamic_cast<BoardTransformerSlide*>(second.get()), nullptr);
    ResetDefaultScreenEffect();
    std::unique_ptr<BoardTransformer> third(CreateBoardTransformer(&a, &b, &listener));
    EXPECT_NE(dynamic_cast<BoardTransformerPager*>(third.get()), nullptr);
}

TEST(CreateBoardTransformer, CoversBothBoardsAndHidesThem)
{
    ScopedGameIni ini("");
    ResetDefaultScreenEffect();
    CountingListener listener;
    SolidBoard a("Game", kRed), b("Menu", kBlue);
    b.MoveTo(10, 20);
    std::unique_ptr<BoardTransformer> t(CreateBoardTransformer(&a, &b, &listener));
    // b at (10, 20) with 64 x 48 ends at (74, 68), so with a at the origin the union is 74 x 68.
    EXPECT_EQ(t->GetBounds(), Rect(0, 0, 74, 68));
    // Both boards are hidden while the transformer draws them in its own place.
    EXPECT_FALSE(a.visible);
    EXPECT_FALSE(b.visible);
    std::unique_ptr<BoardTransformer> alone(CreateBoardTransformer(&b, nullptr, &listener));
    EXPECT_EQ(alone->GetBounds(), Rect(10, 20, 64, 48));
}

const char* const kKinds[] = {"none", "fade", "slide", "page", "fade_in", "to_movie", "from_movie"};

TEST(BoardTransformer, EveryKindFinishesOnItsFirstUpdateWithoutDurations)
{
    // Settings with no durations make every duration zero.
    for (const char* kind : kKinds) {
        for (bool withNew : {true, false}) {
            Transition t(Settings(kind, ""), withNew, 1024, 768);
            EXPECT_EQ(t.listener.done, 1) << kind << " " << withNew;
            EXPECT_TRUE(t.oldBoard.visible);
            EXPECT_TRUE(t.newBoard.visible);
            t.Pixel(0, 0); // drawing after the end is harmless
            // Further updates and a Finish after the end must not report done again.
            t.Run(100);
            t.transformer->Finish();
            EXPECT_EQ(t.listener.done, 1) << kind;
        }
    }
}

TEST(BoardTransformer, EachKindEndsOnTime)
{
    struct Case {
        const char* kind;
        bool withNew;
        uint32_t endMs;
    };
    // End times follow the durations: the screen kinds last ScreenFade (1 s) with a new board and
    // half that without; to_movie is 0.5 s to white plus 0.25 s back (750) or 0.5 s alone;
    // from_movie is 0.25 s plus 0.5 s, or 0.25 s alone.
    const Case cases[] = {
        {"fade", true, 1000},    {"fade", false, 500},     {"slide", true, 1000},     {"slide", false, 500},
        {"page", true, 1000},    {"page", false, 500},     {"fade_in", true, 1000},   {"fade_in", false, 500},
        {"to_movie", true, 750}, {"to_movie", false, 500}, {"from_movie", true, 750}, {"from_movie", false, 250},
    };
    for (const Case& c : cases) {
        Transition t(Settings(c.kind, kDurations), c.withNew, 1024, 768);
        // 10 ms before the end nothing is done and the old board is still hidden; 10 ms after,
        // done has fired once and the board is shown again.
        t.Run(c.endMs - 10);
        EXPECT_EQ(t.listener.done, 0) << c.kind << " " << c.withNew;
        EXPECT_FALSE(t.oldBoard.visible);
        t.Run(20);
        EXPECT_EQ(t.listener.done, 1) << c.kind << " " << c.withNew;
        EXPECT_TRUE(t.oldBoard.visible);
    }
}

TEST(BoardTransformer, OnlyGameTimeMovesATransition)
{
    // A second of fade, updates of 10 ms: the wall clock racing ahead or
    // standing still changes nothing.
    Transition t(Settings("fade", kDurations), true);
    for (int i = 0; i < 99; ++i) {
        // The wall clock jumps 5 s on every other update and stands still on the rest.
        t.clock.Advance(i % 2 ? 0 : 5000);
        t.Run(10);
    }
    EXPECT_EQ(t.listener.done, 0);
    t.Run(10);
    t.Run(10); // ten hundredths of a second add up to a hair less than one
    EXPECT_EQ(t.listener.done, 1);
}

TEST(BoardTransformerFade, AlphaRisesToBlackAndFallsAgain)
{
    struct Case {
        float p;
        int alpha;
    };
    // Alpha peaks at 255 halfway and is 0 at both ends; at a quarter, 255 × 0.5 = 127.5 gives 127.
    for (const Case& c : {Case{0.0f, 0}, Case{0.25f, 127}, Case{0.5f, 255}, Case{0.75f, 127}, Case{1.0f, 0}})
        EXPECT_EQ(BoardTransformerFade::AlphaAt(c.p), c.alpha) << c.p;
}

TEST(BoardTransformerFade, OldBoardDarkensThenNewBoardClears)
{
    Transition t(Settings("fade", kDurations), true);
    // At 250 of 1000 ms the black lies at alpha 127 over red, leaving about 0x80 red.
    t.Run(250);
    EXPECT_TRUE(Near(t.Pixel(5, 5), 0xFF800000u)) << std::hex << t.Pixel(5, 5);
    // At 750 ms the black falls back to 127 over the new blue board.
    t.Run(500);
    EXPECT_TRUE(Near(t.Pixel(5, 5), 0xFF000080u)) << std::hex << t.Pixel(5, 5);
}

TEST(BoardTransformerSlide, BothBoardsMoveDown)
{
    for (bool withNew : {true, false}) {
        Transition t(Settings("slide", kDurations), withNew);
        t.Run(250);
        auto* slide = static_cast<BoardTransformerSlide*>(t.transformer.get());
        // A quarter of the 48-pixel height gives an offset of 12.
        EXPECT_EQ(slide->Offset(), 12);
        // Rows 12 to 47 show the old board moved down; the rows above show the new board, or black
        // without one.
        EXPECT_EQ(t.Pixel(5, 12), 0xFFFF0000u);
        EXPECT_EQ(t.Pixel(5, 47), 0xFFFF0000u);
        EXPECT_EQ(t.Pixel(5, 11), withNew ? 0xFF0000FFu : 0xFF000000u);
        EXPECT_EQ(t.Pixel(5, 0), withNew ? 0xFF0000FFu : 0xFF000000u);
    }
}

TEST(BoardTransformerPager, MeshIsAGridAndFoldsToTheLeft)
{
    BoardTransformerPager pager;
    // 10 x 10 cells of two triangles and six vertices each make 600 vertices and 200 triangles
    // over 11 x 11 = 121 grid points.
    pager.BuildMesh();
    const PageMesh& mesh = pager.mesh;
    ASSERT_EQ(mesh.vertices.size(), 600u);
    EXPECT_EQ(mesh.TriangleCount(), 200);
    EXPECT_EQ(mesh.points.size(), 121u);
    EXPECT_EQ(mesh.points.at({5, 5}).size(), 6u); // an inner point is in six triangles
    EXPECT_EQ(mesh.points.at({0, 0}).size(), 2u);
    // Vertices are stored cell by cell in row order, six to a cell, with u and v in tenths of the
    // grid; colours stay 0 until DeformMesh sets them.
    const TriangleVertex& first = mesh.vertices[6 * (3 * 10 + 2) + 2]; // cell (2, 3), corner (3, 4)
    EXPECT_FLOAT_EQ(first.u, 0.3f);
    EXPECT_FLOAT_EQ(first.v, 0.4f);
    EXPECT_EQ(first.color, 0u);

    const Rect bounds(0, 0, 1000, 800);
    // Takes the first vertex listed for a grid point; the loop below checks that all of a point's
    // vertices agree.
    auto at = [&](int i, int j) { return mesh.vertices[size_t(mesh.points.at({i, j}).front())]; };
    // At 0 the mesh lies flat over the bounds: point (3, 7) at 3 × 100 and 7 × 80, with colours
    // opaque white.
    pager.DeformMesh(0.0f, bounds);
    EXPECT_FLOAT_EQ(at(3, 7).x, 300.0f);
    EXPECT_FLOAT_EQ(at(3, 7).y, 560.0f);
    EXPECT_EQ(at(3, 7).color, 0xFFFFFFFFu);

    pager.DeformMesh(1.0f, bounds);
    struct Case {
        int i, j;
        float x, y;
    };
    const Case cases[] = {
        {5, 0, 0.0f, 40.0f},       // the middle reaches the left edge and sinks by a twentieth
        {10, 3, -1000.0f, 320.0f}, // the right edge swings to -width and sinks by a tenth
        {0, 10, 0.0f, 880.0f},
    };
    for (const Case& c : cases) {
        for (int index : mesh.points.at({c.i, c.j})) {
            EXPECT_FLOAT_EQ(mesh.vertices[size_t(index)].x, c.x) << c.i << "," << c.j;
            EXPECT_FLOAT_EQ(mesh.vertices[size_t(index)].y, c.y) << c.i << "," << c.j;
        }
    }
}

TEST(BoardTransformerPager, ThePageCoversTheNewBoardThenFoldsAway)
{
    Transition t(Settings("page", kDurations), true, 1024, 768);
    // Run(0) draws the start, with the page flat over the whole board.
    t.Run(0);
    // The page is drawn through textured triangles: within rounding of red.
    EXPECT_TRUE(Near(t.Pixel(512, 384), 0xFFFF0000u));
    EXPECT_TRUE(Near(t.Pixel(1000, 700), 0xFFFF0000u));
    // Halfway through, the right half shows the new board.
    t.Run(500);
    EXPECT_EQ(t.Pixel(1000, 10), 0xFF0000FFu);         // the right half is uncovered
    EXPECT_TRUE(Near(t.Pixel(100, 400), 0xFFFF0000u)); // the page lies folded on the left
}

TEST(BoardTransformerPager, WithoutANewBoardThePageFoldsOverBlack)
{
    Transition t(Settings("page", kDurations), false, 1024, 768);
    // Half of the 500 ms a transition takes without a new board.
    t.Run(250);
    EXPECT_EQ(t.Pixel(1000, 10), 0xFF000000u);
    EXPECT_TRUE(Near(t.Pixel(200, 400), 0xFFFF0000u));
}

TEST(BoardTransformerFadeIn, TheFrozenNewBoardShowsThrough)
{
    Transition t(Settings("fade_in", kDurations), true);
    auto* fadeIn = static_cast<BoardTransformerFadeIn*>(t.transformer.get());
    // The new board is drawn once into an image when the transition starts, 64 x 48 like the
    // board.
    ASSERT_NE(fadeIn->newImage, nullptr);
    EXPECT_EQ(fadeIn->newImage->width, 64);
    EXPECT_EQ(static_cast<MemoryImage*>(fadeIn->newImage.get())->GetPixel(63, 47), 0xFF0000FFu);
    t.newBoard.color = kRed; // changes after the start do not show
    t.Run(0);
    EXPECT_EQ(t.Pixel(5, 5), 0xFFFF0000u);
    // At 500 of 1000 ms the frozen blue shows through the red at about half: 0x80 red, 0x7F blue.
    t.Run(500);
    EXPECT_TRUE(Near(t.Pixel(5, 5), 0xFF80007Fu)) << std::hex << t.Pixel(5, 5);

    Transition alone(Settings("fade_in", kDurations), false);
    // Without a new board there is no frozen image and the old board stays red.
    EXPECT_EQ(static_cast<BoardTransformerFadeIn*>(alone.transformer.get())->newImage, nullptr);
    alone.Run(250);
    EXPECT_EQ(alone.Pixel(5, 5), 0xFFFF0000u);
}

TEST(BoardTransformerToMovie, FlashesToWhiteAndBack)
{
    struct Case {
        const char* kind;
        uint32_t ms; // since the start
        int alpha;
        uint32_t pixel;
    };
    // to_movie goes to white over 0.5 s and back over 0.25 s onto the new board, so 250 ms is half
    // white over red and 625 ms half white over blue; from_movie goes to white over 0.25 s and
    // back over 0.5 s, so 125 and 500 ms are the halfway points.
    const Case cases[] = {
        {"to_movie", 250, 127, 0xFFFF7F7Fu},   {"to_movie", 500, 255, 0xFFFFFFFFu},
        {"to_movie", 625, 127, 0xFF7F7FFFu},   {"from_movie", 125, 127, 0xFFFF7F7Fu},
        {"from_movie", 500, 127, 0xFF7F7FFFu},
    };
    for (const Case& c : cases) {
        Transition t(Settings(c.kind, kDurations), true);
        t.Run(c.ms);
        auto* flash = static_cast<BoardTransformerToMovie*>(t.transformer.get());
        EXPECT_EQ(flash->WhiteAlpha(), c.alpha) << c.kind << " " << c.ms;
        EXPECT_TRUE(Near(t.Pixel(5, 5), c.pixel)) << c.kind << " " << c.ms << " " << std::hex << t.Pixel(5, 5);
    }
}

TEST(BoardTransformerToMovie, WithoutANewBoardItEndsAtFullWhite)
{
    // Without a new board only the fade to white runs, so it ends, done, at full white.
    Transition t(Settings("to_movie", kDurations), false);
    t.Run(500);
    EXPECT_EQ(t.listener.done, 1);
    EXPECT_EQ(static_cast<BoardTransformerToMovie*>(t.transformer.get())->WhiteAlpha(), 255);
}

TEST(BoardTransformer, FinishActsOnceAndShowsTheBoards)
{
    Transition t(Settings("fade", kDurations), true);
    // Finish ends the transition before any time has passed; the second call and the later updates
    // add no further done.
    t.transformer->Finish();
    t.transformer->Finish();
    EXPECT_EQ(t.listener.done, 1);
    EXPECT_TRUE(t.oldBoard.visible);
    EXPECT_TRUE(t.newBoard.visible);
    t.Run(2000);
    EXPECT_EQ(t.listener.done, 1);
}


// Frames of a 1024 x 768 transition at a quarter, half and three quarters
// of its time, every fourth pixel, side by side, compared with a reviewed
// picture in tests/data/transitions/ (QUIB_UPDATE_GOLDEN=1 rewrites it).
void CompareTransitionWithGolden(const char* kind, const std::string& file)
{
    // Every fourth pixel of 1024 x 768 gives 256 x 192 per frame, and three frames side by side
    // make a 768 x 192 strip.
    constexpr int kStep = 4, kW = 1024 / kStep, kH = 768 / kStep;
    const int times[] = {250, 500, 750};
    std::vector<uint32_t> strip(size_t(3 * kW * kH));
    // Stripes on the boards make their movement visible in the pictures.
    Transition t(Settings(kind, kDurations), true, 1024, 768, 64);
    uint32_t at = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // Run takes a difference, so the clock moves 250 ms each time and each frame is drawn at
        // its absolute time.
        t.Run(uint32_t(times[frame]) - at);
        at = uint32_t(times[frame]);
        const auto screen = t.Frame();
        // Pixel (x, y) of frame f goes to row y, column f × 256 + x of the strip.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                strip[size_t(y * 3 * kW + frame * kW + x)] = screen->GetPixel(x * kStep, y * kStep) | 0xFF000000u;
    }
    const std::string path = std::string(QUIB_TEST_DATA) + "/transitions/" + file;
    // With the variable set, the strip is written as the new picture and nothing is compared.
    if (std::getenv("QUIB_UPDATE_GOLDEN")) {
        ImageLib::Image out;
        out.width = 3 * kW;
        out.height = kH;
        out.pixels = std::make_unique_for_overwrite<uint32_t[]>(strip.size());
        std::copy(strip.begin(), strip.end(), out.pixels.get());
        ASSERT_TRUE(ImageLib::WritePng(path, &out)) << path;
        return;
    }
    const auto golden = ImageLib::ReadPng(path);
    ASSERT_TRUE(golden) << "missing " << path << " (QUIB_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(golden->width, 3 * kW);
    ASSERT_EQ(golden->height, kH);
    int differ = 0;
    for (size_t i = 0; i < strip.size(); ++i)
        differ += !Near(golden->pixels[i] | 0xFF000000u, strip[i]);
    EXPECT_EQ(differ, 0) << file << ": pixels differing from the reviewed picture";
}

TEST(TransitionPictures, PageTurnFoldsTheOldBoardAwayToTheLeft)
{
    CompareTransitionWithGolden("page", "page.png");
}

TEST(TransitionPictures, SlideMovesBothBoardsDown)
{
    CompareTransitionWithGolden("slide", "slide.png");
}

TEST(TransitionPictures, FadeInShowsTheNewBoardThroughTheOld)
{
    CompareTransitionWithGolden("fade_in", "fade_in.png");
}

TEST(TransitionPictures, FadeGoesThroughBlack)
{
    CompareTransitionWithGolden("fade", "fade.png");
}

} // namespace
} // namespace Quib
