// The generated layouts of the loading screen and of the shared popups (frame,
// journal, in-game menu, options, tutorial box), read back through PsdPicture,
// and the settings and texts those screens ask for.
#include "framework/core/Rect.h"
#include "framework/files/IniData.h"
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "platform/TextCodecs.h"
#include "src/PsdPicture.h"
#include "src/ui/Avatar.h"
#include "src/screens/GameProgress.h"
#include "src/screens/MessageBubble.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include <string>
#include <vector>

namespace Quib {
namespace {
namespace GuiLayoutsData {

using namespace Testing;

// Root of the generated game data; the fixture makes it the working directory, so the relative
// paths below such as "data\\gui\\loading\\" and "res\\game.ini" resolve against it.
const std::string kDataRoot = QUIB_GAME_DATA;

// Each test gets a display built from the first entry of kDisplayLayouts, with the data root as
// its working directory. The helpers report failures with EXPECT rather than ASSERT, so one bad
// layer is logged and the rest of the test still runs.
class GuiLayoutsDataTest : public ::testing::Test {
protected:
    // Members build in declaration order: app first, then cwd switches the directory; the display
    // is made in the body, after both exist.
    GuiLayoutsDataTest() : cwd(kDataRoot) { MakeTestDisplay(app, kDisplayLayouts[0]); }

    // The layer's rectangle (position and picture size); fails when it is
    // missing or has no picture.
    static Rect LayerRect(PsdPicture& picture, const std::string& name)
    {
        // Names carry their group path where the layout has one, e.g. "progress/progress_empty" or
        // "buttons/close/close_in".
        PsdPictureLayer* layer = picture.FindLayer(name);
        EXPECT_NE(layer, nullptr) << picture.directory << name;
        // A missing layer has already been reported above; returning a default Rect lets the
        // caller carry on with its other checks.
        if (!layer)
            return Rect();
        EXPECT_NE(layer->image, nullptr) << picture.directory << name;
        Rect rect;
        // Here the last argument is false; the loading-screen test passes true and then expects
        // the layer to be marked not drawn.
        EXPECT_TRUE(picture.GetLayerRect(rect, name, false)) << picture.directory << name;
        return rect;
    }

    // Every name must exist, carry a picture and have positive width and height; the loop checks
    // all names even after one fails.
    static void ExpectLayers(PsdPicture& picture, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            const Rect rect = LayerRect(picture, name);
            EXPECT_GT(rect.width, 0) << picture.directory << name;
            EXPECT_GT(rect.height, 0) << picture.directory << name;
        }
    }

    // Shared edges count as inside. Example: inner (10, 10, 5, 5) in outer (0, 0, 15, 15) gives 10
    // + 5 <= 0 + 15 on both axes, so true.
    static bool Inside(const Rect& inner, const Rect& outer)
    {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }

    // The highest alpha and the brightest channel of a picture.
    static void Brightest(Image* image, int& alpha, int& channel)
    {
        // Both start at 0, so an image with no pixels reports 0 and 0.
        alpha = channel = 0;
        // Pixels are read as packed ARGB, with alpha in the top byte and blue in the lowest.
        auto* pixels = static_cast<DDImage*>(image);
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                const uint32_t argb = pixels->GetPixel(x, y);
                alpha = std::max(alpha, int(argb >> 24));
                // The channel is the highest red, green or blue over all pixels, whatever their
                // alpha; e.g. 0x80FF2010 alone gives alpha 128 and channel 255.
                channel = std::max({channel, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)});
            }
        }
    }

    QuibAppBase app;
    ScopedWorkingDirectory cwd;
};

// Every layer of every folder needs a picture and must lie within a 64-pixel margin around the
// 1024x768 screen, so it may overhang a little but not sit far off-screen.
TEST_F(GuiLayoutsDataTest, EveryLayoutLoadsWithAllItsImages)
{
    for (const char* folder : {"data\\gui\\loading\\", "data\\gui\\ramka\\", "data\\gui\\ramka_tutorial\\",
                               "data\\gui\\notebook\\", "data\\gui\\ingamemenu\\", "data\\gui\\options\\",
                               "data\\gui\\interface\\"}) {
        PsdPicture picture(folder, true);
        // ASSERT ends the whole test at the first empty folder or missing picture, so later
        // folders go unchecked after such a failure.
        ASSERT_FALSE(picture.layers.empty()) << folder;
        for (const auto& layer : picture.layers) {
            ASSERT_NE(layer->image, nullptr) << folder << layer->name;
            EXPECT_GE(layer->x, -64) << folder << layer->name;
            EXPECT_GE(layer->y, -64) << folder << layer->name;
            EXPECT_LE(layer->x + layer->image->width, 1024 + 64) << folder << layer->name;
            EXPECT_LE(layer->y + layer->image->height, 768 + 64) << folder << layer->name;
        }
    }
}

TEST_F(GuiLayoutsDataTest, LoadingScreenHasARowOf37LampsOnTheScreen)
{
    PsdPicture loading("data\\gui\\loading\\", true);
    const Rect back = LayerRect(loading, "_back");
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    // layers.front() is taken as the bottom of the stack; an equal z puts _back at the lowest
    // level.
    EXPECT_EQ(loading.FindLayer("_back")->z, loading.layers.front()->z) << "the back is the lowest layer";
    const Rect lamp = LayerRect(loading, "lamp");
    const Rect line = LayerRect(loading, "line");
    // The width range keeps a row of 37 lamps on the screen: even at 27 wide, 37 lamps take 999 of
    // the 1024 pixels.
    EXPECT_GE(lamp.width, 12);
    EXPECT_LE(lamp.width, 27);
    EXPECT_GE(lamp.height, 12);
    EXPECT_LE(lamp.height, 40);
    // The game draws lamp i at (line.x + i x lamp width, line.y).
    EXPECT_GE(line.x, 0);
    // With 27-wide lamps, line.x can be at most 1024 - 999 = 25.
    EXPECT_LE(line.x + 37 * lamp.width, 1024);
    EXPECT_LE(line.y + lamp.height, 768);
    EXPECT_GE(line.width, 37 * lamp.width) << "the row's slot holds every lamp";
    // The slot only has to be half a lamp tall, so the lamp may overhang it vertically.
    EXPECT_GE(line.height, lamp.height / 2);
    // The lamp is lit: bright and opaque somewhere.
    int alpha = 0, channel = 0;
    Brightest(loading.FindLayer("lamp")->image, alpha, channel);
    // At least 250 alpha and 240 in some channel means the lamp picture is drawn lit rather than
    // dark.
    EXPECT_GE(alpha, 250);
    EXPECT_GE(channel, 240);
    // The screen's own drawing hides the lamp and keeps the rest.
    Rect rect;
    // Calling with true, as the screen does, takes the lamp out of the layout's own drawing while
    // the line layer stays drawn.
    EXPECT_TRUE(loading.GetLayerRect(rect, "lamp", true));
    EXPECT_FALSE(loading.FindLayer("lamp")->drawn);
    EXPECT_TRUE(loading.FindLayer("line")->drawn);
}

TEST_F(GuiLayoutsDataTest, InterfaceHasPortraitsProgressBarAndBubble)
{
    PsdPicture face("data\\gui\\interface\\", true);
    // Each character's portrait lies within the shared glass.
    const Rect glass = LayerRect(face, "animated_faces/_glass_02");
    for (const char* character : {"harbour", "movie"}) {
        Avatar avatar;
        // LoadFaces takes each character's faces from the interface layout; the avatar's bounds
        // must equal the shared glass, and every mood face plus both backs must be loaded.
        avatar.LoadFaces(face, character);
        EXPECT_EQ(avatar.GetBounds(), glass) << character;
        for (int mood = 0; mood < Avatar::MOOD_COUNT; ++mood)
            EXPECT_NE(avatar.faces[size_t(mood)], nullptr) << character << mood;
        EXPECT_NE(avatar.back, nullptr);
        EXPECT_NE(avatar.secondBack, nullptr);
    }
    // The glass's bottom edge has to stay on the 768-pixel screen.
    EXPECT_LE(glass.y + glass.height, 768);

    const Rect empty = LayerRect(face, "progress/progress_empty");
    const Rect full = LayerRect(face, "progress/progress_full");
    // Equal rectangles let the full bar be drawn exactly over the empty one; GameProgress takes
    // its bounds from the empty layer.
    EXPECT_EQ(empty, full) << "the full bar lies on the empty one";
    GameProgress bar(face.FindLayer("progress/progress_empty"), face.FindLayer("progress/progress_full"));
    EXPECT_EQ(bar.GetBounds(), empty);

    // The bubble: corners of a third, transparent outside its rounded body,
    // opaque in its middle; it grows up from its bottom-left corner.
    const Rect bubbleRect = LayerRect(face, "bubble");
    // Both sizes divide by three so the bubble splits into equal corner and edge cells.
    EXPECT_EQ(bubbleRect.width % 3, 0);
    EXPECT_EQ(bubbleRect.height % 3, 0);
    auto* pixels = static_cast<DDImage*>(face.FindLayer("bubble")->image);
    // The top-left and bottom-right pixels are fully transparent, and the pixel at mid-width, one
    // third down, is over 200 alpha.
    EXPECT_EQ(pixels->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(pixels->GetPixel(pixels->width - 1, pixels->height - 1) >> 24, 0u);
    EXPECT_GT(pixels->GetPixel(pixels->width / 2, pixels->height / 3) >> 24, 200u);
    MessageBubble bubble;
    bubble.LoadLayout(face);
    // After LoadLayout the layout no longer draws the bubble, and the anchor is the bubble's
    // bottom edge; e.g. y 500 and height 120 give anchorY 620.
    EXPECT_FALSE(face.FindLayer("bubble")->drawn);
    EXPECT_EQ(bubble.anchorY, bubbleRect.y + bubbleRect.height);
    // Room above for several lines (the screen tests measure every text
    // the hero says against it).
    EXPECT_GE(bubble.anchorY - 150, 0) << "room above for a long text";
    EXPECT_LE(bubble.anchorX + 327, 1024) << "and beside it for the widest";
}

TEST_F(GuiLayoutsDataTest, CloseUpFrameHasItsPlatesAndControls)
{
    PsdPicture ramka("data\\gui\\ramka\\", true);
    const Rect frame = LayerRect(ramka, "frame");
    const Rect up = LayerRect(ramka, "up");
    const Rect bottom = LayerRect(ramka, "bottom");
    // Drawn as a nine-slice border: a third each way is a corner.
    EXPECT_EQ(frame.width % 3, 0);
    EXPECT_EQ(frame.height % 3, 0);
    EXPECT_GE(frame.width / 3, 16);
    // Room above and below the frame for the plates.
    EXPECT_GT(frame.y - up.y, 0);
    EXPECT_GT(bottom.y + bottom.height - (frame.y + frame.height), 0);
    for (const char* control : {"skip", "close"}) {
        // Skip states must sit on the upper plate and close states on the bottom plate.
        const Rect base = std::string(control) == "skip" ? up : bottom;
        for (const char* state : {"_in", "_ac", "_dn"}) {
            // Builds names such as "skip/skip_in" or "close/close_dn", one for each of the three
            // states.
            const std::string name = std::string(control) + "/" + control + state;
            const Rect picture = LayerRect(ramka, name);
            EXPECT_TRUE(Inside(picture, base)) << name;
        }
    }
}

TEST_F(GuiLayoutsDataTest, TutorialBoxHasItsTextAndCloseButtonInside)
{
    // The text area and both close-button states must lie within the tutorial box's _back layer.
    PsdPicture box("data\\gui\\ramka_tutorial\\", true);
    const Rect back = LayerRect(box, "_back");
    for (const char* name : {"text", "close/close_in", "close/close_ac"})
        EXPECT_TRUE(Inside(LayerRect(box, name), back)) << name;
}

TEST_F(GuiLayoutsDataTest, JournalHasBothStylesPagesButtonsAndRectangles)
{
    PsdPicture book("data\\gui\\notebook\\", true);
    const Rect frame = LayerRect(book, "frame");
    std::vector<std::string> names;
    // Each style contributes its _back and four page layers; the last checks put text_left on
    // "pages/1/1" and text_right on "pages/1/2".
    for (const char* style : {"book_new", "book_old"}) {
        names.push_back(std::string(style) + "/_back");
        for (const char* page : {"pages/1/1", "pages/1/2", "pages/2/1", "pages/2/2"})
            names.push_back(std::string(style) + "/" + page);
    }
    for (const char* button : {"close/close", "arrow_left/arrow_left", "arrow_right/arrow_right"})
        for (const char* state : {"_ac", "_in"})
            names.push_back(std::string("buttons/") + button + state);
    for (const char* rect : {"date", "text", "number"})
        for (const char* side : {"_left", "_right"})
            names.push_back(std::string(rect) + side);
    // 22 names in all: 2 styles x 5, 3 buttons x 2 states, and 3 rectangles x 2 sides.
    ExpectLayers(book, names);
    for (const std::string& name : names)
        EXPECT_TRUE(Inside(LayerRect(book, name), frame)) << name;
    // Left pages lie left of right pages; each text rectangle on its page.
    EXPECT_LT(LayerRect(book, "text_left").x + LayerRect(book, "text_left").width, LayerRect(book, "text_right").x);
    EXPECT_TRUE(Inside(LayerRect(book, "text_left"), LayerRect(book, "book_new/pages/1/1")));
    EXPECT_TRUE(Inside(LayerRect(book, "text_right"), LayerRect(book, "book_new/pages/1/2")));
}

TEST_F(GuiLayoutsDataTest, InGameMenuHasItsTitleAndThreeButtonsOnItsBoard)
{
    // The title and the active and inactive states of all three buttons must lie on the board's
    // _back.
    PsdPicture menu("data\\gui\\ingamemenu\\", true);
    const Rect back = LayerRect(menu, "_back");
    for (const char* name : {"menu", "mainmenu/mainmenu_in", "mainmenu/mainmenu_ac", "options/options_in",
                             "options/options_ac", "resume/resume_in", "resume/resume_ac"})
        EXPECT_TRUE(Inside(LayerRect(menu, name), back)) << name;
}

TEST_F(GuiLayoutsDataTest, OptionsPopupHasSlidersButtonsAndPlaceholders)
{
    PsdPicture options("data\\gui\\options\\", true);
    // Called only for its checks: the dark layer must exist and carry a picture.
    LayerRect(options, "dark");
    const Rect frame = LayerRect(options, "frame");
    // The knob shared by all three sliders.
    const Rect dot = LayerRect(options, "scroll/dot");
    for (const char* name : {"placeholders/cursor", "placeholders/options", "placeholders/sound",
                             "placeholders/music", "placeholders/ambient", "placeholders/changemode",
                             "buttons/close/close_in", "buttons/changemode/changemode_in",
                             "buttons/changemode/changemode_ac", "buttons/cursor_on/cursor_in",
                             "buttons/cursor_on/cursor_ac", "buttons/cursor_off/cursor_in",
                             "buttons/cursor_off/cursor_ac"})
        EXPECT_TRUE(Inside(LayerRect(options, name), frame)) << name;
    for (const char* name : {"scroll/music_line", "scroll/sound_line", "scroll/ambient_line"}) {
        const Rect track = LayerRect(options, name);
        EXPECT_TRUE(Inside(track, frame)) << name;
        // Three equal cells side by side; the knob fits and moves along.
        EXPECT_EQ(track.width % 3, 0) << name;
        EXPECT_LE(dot.height, track.height) << name;
        // The knob must be narrower than a quarter of the track; a 90-wide track allows a knob of
        // at most 22.
        EXPECT_LT(dot.width * 4, track.width) << name;
    }
    // The two cursor buttons share one place.
    const Rect on = LayerRect(options, "buttons/cursor_on/cursor_in");
    const Rect off = LayerRect(options, "buttons/cursor_off/cursor_in");
    EXPECT_EQ(on.x, off.x);
    EXPECT_EQ(on.y, off.y);
}

TEST_F(GuiLayoutsDataTest, BoardChangesHaveTransitionsOfKnownKinds)
{
    IniData ini;
    ini.LoadFile("res\\game.ini");
    // The only transition names a board change may use.
    const std::vector<std::string> kinds = {"none", "fade", "slide", "page", "fade_in", "to_movie", "from_movie"};
    for (const char* key : {"default", "tomenu", "menutogame", "menutohog", "gametomenu", "hogtomenu", "gametohog",
                            "hogtogame", "gametomovie", "movietogame", "menuto", "gameto"}) {
        // Each listed key must give one of the kinds.
        const std::string kind = ini.GetString("screeneffect", key);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << key << " = " << kind;
    }
    // The switches into and out of movies must use the movie-specific kinds.
    EXPECT_EQ(ini.GetString("screeneffect", "gametomovie"), "to_movie");
    EXPECT_EQ(ini.GetString("screeneffect", "movietogame"), "from_movie");
}

TEST_F(GuiLayoutsDataTest, TextsOfThePopupsArePresent)
{
    IniDocumentW lang;
    // ASSERT stops here, because without the file no text can be checked.
    ASSERT_TRUE(LoadIniFileW(lang, "res\\lang.ini"));
    for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{{"Interface", "Pause"},
                                                                                      {"Interface", "Skip"},
                                                                                      {"Interface", "Menu"},
                                                                                      {"Interface", "Resume"},
                                                                                      {"Interface", "Options"},
                                                                                      {"Interface", "MainMenu"},
                                                                                      {"Interface", "close"},
                                                                                      {"Tutorial", "CloseButton"}}) {
        // A key has to be both present and non-empty, so a key with empty text fails too; the
        // lookup converts section and key to wide strings.
        EXPECT_TRUE(lang.Contains(section, key)) << section << "/" << key;
        EXPECT_FALSE(lang.FindKey(StringToWString(section), StringToWString(key)).Value().empty())
            << section << "/" << key;
    }
}

} // namespace GuiLayoutsData
} // namespace
} // namespace Quib
