// The generated resource manifest read and loaded by the resource manager
// the way the game's start-up does it: both groups, and in them what the
// manifest can do beyond plain pictures (separate alpha pictures, cel
// animations, sounds, a font taken by id).
#include "framework/app/QuibAppBase.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/ImageAnimation.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <string>

namespace Quib {
namespace {

using namespace Testing;

class GameManifest : public ::testing::Test {
protected:
    GameManifest() : cwd(QUIB_GAME_DATA)
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        manager.soundManager = &sounds;
    }
    uint8_t Alpha(DDImage* image, int x, int y) { return uint8_t(image->Pixels()[size_t(y) * size_t(image->width) + size_t(x)] >> 24); }

    // Declared first: the application's resources release their sounds into it.
    HeadlessAudioDevice device;
    DSoundManager sounds{&device, &device, false};
    QuibAppBase app;
    ScopedWorkingDirectory cwd;
    ResourceManager& manager = *app.GetResourceManager();
};

TEST_F(GameManifest, TheGeneratedManifestLoadsBothGroups)
{
    ASSERT_TRUE(manager.ParseManifest("data\\properties\\resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Common")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Game")) << manager.GetErrorText();
    for (const char* id :
         {"FONT_BUTTON", "FONT_CORBEL", "FONT_DEFAULT", "FONT_HEAD", "FONT_TEXT", "FONT_TEXT_BOLD"}) {
        Font* font = nullptr;
        EXPECT_NO_THROW(font = manager.GetFontThrow(id)) << id;
        EXPECT_TRUE(font && font->IsLoaded()) << id;
    }
    for (const auto& [id, res] : manager.imageMap) {
        DDImage* image = nullptr;
        EXPECT_NO_THROW(image = manager.GetImageThrow(id).GetRecordImage()) << id;
        ASSERT_NE(image, nullptr) << id;
        EXPECT_GT(image->width, 0) << id;
        EXPECT_EQ(image->rows, static_cast<ResourceManager::ImageRes*>(res.get())->rows) << id;
    }
    EXPECT_EQ(manager.GetImageThrow("IMAGE_PARTS").GetRecordImage()->cols, 4);
}

// The group "Game" is not empty: the boat's log font (which a text layer of
// the deck takes by id), sounds, and a cel animation whose cels share one
// alpha picture.
TEST_F(GameManifest, TheGameGroupHoldsAFontSoundsAndAnAnimation)
{
    ASSERT_TRUE(manager.ParseManifest("data\\properties\\resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Game")) << manager.GetErrorText();
    ASSERT_NE(manager.FindLoadedFont("FONT_LOG"), nullptr);
    EXPECT_TRUE(manager.FindLoadedFont("FONT_LOG")->IsLoaded());

    int loadedSounds = 0;
    for (const auto& [id, res] : manager.soundMap) {
        EXPECT_EQ(res->group, "Game") << id;
        loadedSounds += static_cast<ResourceManager::SoundRes*>(res.get())->soundId >= 0;
    }
    EXPECT_GE(loadedSounds, 1);

    DDImage* lamp = manager.GetImageThrow("IMAGE_SHIP_LAMP").GetRecordImage();
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->animation, nullptr);
    EXPECT_EQ(lamp->animation->type, ImageAnimation::TYPE_LOOP);
    ASSERT_EQ(lamp->cols, 4);
    // The picture is a JPEG: its alpha comes from the one-cel alpha picture,
    // clear in the corner and solid in the lamp, the same in every cel.
    const int cel = lamp->width / lamp->cols;
    for (int k = 0; k < lamp->cols; ++k) {
        EXPECT_EQ(Alpha(lamp, k * cel + 1, 1), 0) << k;
        EXPECT_EQ(Alpha(lamp, k * cel + cel / 2, lamp->height / 2), 255) << k;
    }
}

// The popups' backdrop: a flat colour whose shading is its own alpha
// picture, lighter in the middle than at the edges.
TEST_F(GameManifest, TheBackdropTakesItsShadingFromItsAlphaPicture)
{
    ASSERT_TRUE(manager.ParseManifest("data\\properties\\resources.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Common")) << manager.GetErrorText();
    auto* res = static_cast<ResourceManager::ImageRes*>(manager.imageMap.at("IMAGE_DARK_BACK").get());
    EXPECT_FALSE(res->alphaImage.empty());
    DDImage* back = manager.GetImageThrow("IMAGE_DARK_BACK").GetRecordImage();
    ASSERT_NE(back, nullptr);
    const uint8_t centre = Alpha(back, back->width / 2, back->height / 2);
    const uint8_t corner = Alpha(back, 0, 0);
    EXPECT_LT(centre, corner);
    EXPECT_GT(centre, 128);
    EXPECT_EQ(back->Pixels()[0] & 0xFFFFFF, back->Pixels()[size_t(back->width) * 384 + 512] & 0xFFFFFF);
}

} // namespace
} // namespace Quib
