// Data and saved states the puzzles refuse or survive: bad combinations,
// saved codes and tile lists, missing pictures, a win whose field is gone.
#include "framework/files/Singletone.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/minigames/DelayActor.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <memory>

namespace Quib::Mg1Test {
namespace {

// Collects the text of each report, and the handler it builds returns false for every report.
struct MendErrors {
    std::vector<std::string> texts;
    QstXmlErrorHandler Handler()
    {
        return {[this](const std::string& error, TiXmlElement*) {
                    texts.push_back(error);
                    return false;
                }};
    }
};

class MinigameMends : public ::testing::Test {
protected:
    // The working directory moves into the temporary folder first; game.ini is written and the
    // directory cache cleared before LoadGameSettings reads it, and the profile is added and
    // selected only after the user data folder points into the temporary folder.
    MinigameMends() : cwd(env.temp.Path())
    {
        RegisterMinigameKinds();
        app.Screen().SetAppWidth(1024);
        app.Screen().SetAppHeight(768);
        app.Initialize();
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        SetUserDataFolder(Utf8ToUtf16(env.temp / "user"));
        // The room cluster entry matches the scene named room that the scene test loads.
        env.temp.WriteFile("res/game.ini", "[Game]\r\nMinigameSkipTime=30\r\n[Clusters]\r\nroom=room\r\n");
        ClearDirectoryCache();
        LoadGameSettings();
        Profiles::Instance().AddProfile(u"mender");
        Profiles::Instance().SelectProfile(u"mender");
    }
    ~MinigameMends() override
    {
        // The profiles save as they go: before their folder does.
        SingletoneBase::DestroyAll();
        SetUserDataFolder(u".");
    }

    // A field of the kind read from the element text, without a scene.
    template <class Kind>
    std::unique_ptr<Kind> Read(const std::string& xml, const char* type, bool* loaded = nullptr)
    {
        // The document is kept in the fixture, not in a local, so it stays alive after Read
        // returns; each call replaces the previous document.
        document = std::make_unique<TiXmlDocument>();
        document->Parse(xml.c_str());
        QstXmlElement element(document->RootElement(), errors.Handler());
        auto field = std::make_unique<Kind>(nullptr, type);
        // Only DoInitFromXML runs on the field, with no scene loaded around it.
        const bool ok = field->DoInitFromXML(element, context);
        if (loaded)
            *loaded = ok;
        return field;
    }
    // Loads a saved puzzle state (attributes of a Field element).
    static bool LoadSaved(QstFieldMinigame& field, const std::string& attributes)
    {
        TiXmlDocument saved;
        // The saved state goes on a Field element named f; reports raised here are not collected,
        // and only LoadState's return is checked.
        saved.Parse(("<Field name=\"f\" " + attributes + "/>").c_str());
        QstXmlElement element(saved.RootElement(), QstXmlErrorHandler());
        return field.LoadState(element);
    }

    Testing::HeadlessAppEnvironment env;
    Testing::ScopedWorkingDirectory cwd;
    Testing::TestApp app;
    MendErrors errors;
    SLoadLayerDataCont context;
    std::unique_ptr<TiXmlDocument> document;
};

TEST_F(MinigameMends, SafeRefusesCombinationsThatCannotBeEntered)
{
    // Each of these is refused: empty, a repeated digit (1123), a letter, a space and a minus
    // sign. Each gives exactly one report, and that report quotes the field name.
    for (const char* combination : {"", "1123", "12a4", "7 1", "-12"}) {
        bool loaded = true;
        errors.texts.clear();
        Read<QstFieldSeif>(std::string("<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"") + combination +
                               "\"><OnWin/></Field>",
                           "safe", &loaded);
        EXPECT_FALSE(loaded) << combination;
        ASSERT_EQ(errors.texts.size(), 1u) << combination;
        EXPECT_NE(errors.texts[0].find("\"vault\""), std::string::npos) << errors.texts[0];
    }
    // Control case: 9051, four different digits, loads with no report.
    bool loaded = false;
    errors.texts.clear();
    Read<QstFieldSeif>("<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"9051\"><OnWin/></Field>", "safe",
                       &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(MinigameMends, SafeSceneWithBadCombinationIsReportedWithSceneAndField)
{
    // The scene holds a plain main field and a safe whose combination 4455 repeats a digit; the
    // level must fail to load, and some shown message must quote both "vault" and "room".
    env.temp.WriteFile("data/scenes/room.xml",
                       "<Scene ambient_sounds=\"none\"><Field name=\"main\" mask=\"main/\"/>"
                       "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"4455\"><OnWin/></Field></Scene>");
    env.temp.WriteFile("data/scenes/room/layers.ini", "[layers]\r\n");
    ClearDirectoryCache();
    QstScene scene("room");
    scene.LoadLevel();
    EXPECT_TRUE(scene.LoadFailed());
    bool named = false;
    for (const auto& box : env.sink.boxes)
        named = named || (box.text.find("\"vault\"") != std::string::npos &&
                          box.text.find("\"room\"") != std::string::npos);
    EXPECT_TRUE(named) << "a message names the scene and the field";
}

TEST_F(MinigameMends, SafeIgnoresSavedCodesThatDoNotFit)
{
    auto safe = Read<QstFieldSeif>(
        "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"905\"><OnWin/></Field>", "safe");
    // With combination 905 the saved codes are a letter, a repeated digit, a code longer than the
    // combination, a NaN angle and a non-digit character. Each load still returns true but
    // restores nothing: no entered digits, no pressed spots, no pending dial targets.
    for (const char* saved : {"cur_combination=\"9x\" ang=\"1\"", "cur_combination=\"99\" ang=\"1\"",
                              "cur_combination=\"9051\" ang=\"1\"", "cur_combination=\"90\" ang=\"nan\"",
                              "cur_combination=\":\" ang=\"1\""}) {
        EXPECT_TRUE(LoadSaved(*safe, saved)) << saved;
        EXPECT_TRUE(safe->entered.empty()) << saved;
        for (const auto& spot : safe->digits)
            EXPECT_FALSE(spot.pressed) << saved;
        EXPECT_TRUE(safe->dialTargets.empty()) << saved;
    }
    // A fitting code: 9 and 0 are pressed, and the angle 7.0 is above 2π, so it wraps to about 7.0
    // - 6.2832 = 0.717.
    EXPECT_TRUE(LoadSaved(*safe, "cur_combination=\"90\" ang=\"7.0\""));
    EXPECT_EQ(safe->entered, "90");
    EXPECT_TRUE(safe->digits[9].pressed && safe->digits[0].pressed);
    EXPECT_TRUE(safe->IsOpened());
    EXPECT_LT(safe->dialAngle, 6.2831855f) << "kept in [0, 2 pi)";
    // Without "ang" the saved state is refused.
    EXPECT_FALSE(LoadSaved(*safe, "cur_combination=\"9\""));
}

TEST_F(MinigameMends, TileLockAcceptsOnlyArrangementsOfTheNineTiles)
{
    auto lock = Read<QstFieldLock15>("<Field name=\"tiles\" mask=\"t/\" type=\"lock15\" key1=\"a\" key2=\"a\" "
                                     "key3=\"a\" key4=\"a\"><OnWin/></Field>",
                                     "lock15");
    const auto before = lock->Arrangement();
    // The refused lists are: too few entries, a duplicate, a 9, ten entries, a negative, letters,
    // an empty last or first entry, 80, and a repeated 1 with 0 missing. Loading still returns
    // true, but the arrangement stays as it was.
    for (const char* parts : {"0,1,2", "0,0,1,2,3,4,5,6,7", "0,1,2,3,4,5,6,7,9", "0,1,2,3,4,5,6,7,8,8",
                              "-1,1,2,3,4,5,6,7,8", "a,b,c,d,e,f,g,h,i", "0,1,2,3,4,5,6,7,", ",0,1,2,3,4,5,6,7",
                              "0,1,2,3,4,5,6,7,80", "8,7,6,5,4,3,2,1,1"}) {
        EXPECT_TRUE(LoadSaved(*lock, std::string("lock0=\"0\" parts=\"") + parts + "\"")) << parts;
        EXPECT_EQ(lock->Arrangement(), before) << parts;
    }
    // The reversal of 0..8 is a true arrangement of the nine tiles and is taken as written.
    EXPECT_TRUE(LoadSaved(*lock, "lock0=\"0\" parts=\"8,7,6,5,4,3,2,1,0\""));
    const std::array<int32_t, 9> reversed{8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(lock->Arrangement(), reversed);
    std::array<int32_t, 9> homes{};
    // ParseArrangement is static and can be checked without a field; an empty string fails.
    EXPECT_TRUE(QstFieldLock15::ParseArrangement("1,2,0,3,4,5,6,7,8", homes));
    EXPECT_FALSE(QstFieldLock15::ParseArrangement("", homes));
}

TEST_F(MinigameMends, MusicBoxWithoutPicturesNeitherCrashesNorLocks)
{
    bool loaded = false;
    // Nothing exists under mask m/ in the temporary folder, so HasAllPictures is false even though
    // the field loads.
    auto box = Read<QstFieldMusicBox>("<Field name=\"box\" mask=\"m/\" type=\"musicbox\"><OnWin/></Field>",
                                      "musicbox", &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(box->HasAllPictures());
    // Layout, mouse input, the play button, updates and a draw must all run with no pictures.
    box->Layout();
    box->OnMouseMove(10, 10);
    box->OnMouseDownButton(10, 10, 0, 1);
    box->ButtonDepress(QstFieldMusicBox::kPlayButtonId);
    EXPECT_TRUE(box->playing);
    // 100 updates of 0.02 s make 2 seconds of play, after which the drum has stopped.
    for (int i = 0; i < 100; ++i)
        box->Update(0.02f);
    EXPECT_FALSE(box->playing) << "no pin: the drum rolls back and waits";
    // A 64x64 memory image serves as the draw target, so Draw runs against a real Graphics.
    MemoryImage target(nullptr);
    target.Resize(64, 64);
    Graphics g(&target);
    box->Draw(g);
    box->UnloadLayers();
}

TEST_F(MinigameMends, WinWhoseFieldIsGoneRunsNothing)
{
    auto safe = Read<QstFieldSeif>(
        "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"905\"><OnWin/></Field>", "safe");
    // The actor is held by a raw pointer and deleted by hand below.
    auto* actor = new DelayActor(safe.get());
    EXPECT_EQ(actor->GetOwner(), safe.get());
    safe->Win();
    EXPECT_TRUE(safe->IsFinishing());
    safe->Win(); // a second solve changes nothing
    // Destroying the field clears the actor's owner to null, so the actor no longer points at the
    // freed field.
    safe.reset();
    EXPECT_EQ(actor->GetOwner(), nullptr);
    delete actor;             // the owner is gone: nothing to run
    app.FlushDeferredDeletes(); // the actor queued by Win finds no owner either
}

} // namespace
} // namespace Quib::Mg1Test
