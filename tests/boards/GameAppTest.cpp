// The game application's start-up on the generated data, its board
// switching and its cursors, run headless on a fake clock.
#include "framework/app/ResourceManager.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/files/Singletone.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/SingleInstance.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/screens/GameApp.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/BuildGameDat.h"
#include "src/GameControllerCommon.h"
#include "src/Musics.h"
#include "src/screens/OptionsFunc.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/particles/Particles.h"
#include "src/particles/ParticlesCommon.h"
#include "src/particles/cGlobalParticles.h"
#include "src/screens/BoardTransformer.h"
#include "src/screens/CursorWidget.h"
#include "src/screens/GameBoard.h"
#include "src/screens/LoadingScreen.h"
#include "src/screens/MainMenu.h"
#include "src/screens/ProfileScreen.h"
#include "src/screens/TitleScreen.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/DeveloperProfile.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/WidgetSearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/stat.h>
#include <map>
#include <set>

namespace Quib {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// Loads a track only when its file can be read through the pak layer;
// keeps every request with its outcome.
class FileMusic : public MusicInterface {
public:
    // Probes the track's file through the global pak interface instead of loading audio: the file
    // is closed at once, only whether it opened is kept, and the same outcome is both recorded and
    // returned, so a missing file shows up as a failed load.
    bool LoadMusic(int id, const std::string& name) override
    {
        PakFile* file = GlobalPakInterface().FOpen(std::string_view(name), "rb");
        if (file)
            GlobalPakInterface().FClose(file);
        // Every call is recorded in call order, failed ones included, so tests can index requests
        // by load order and check the outcome of each.
        requests.push_back({id, name, file != nullptr});
        return file != nullptr;
    }
    // One music request as seen by the probe; the defaulted equality lets a test compare id, name
    // and outcome in a single check.
    struct Request {
        int id;
        std::string name;
        bool loaded;
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
};

// GameApp for headless runs: sound is off from construction, the working directory is kept and the
// music interface is a FileMusic whose address the test keeps for inspection.
class TestGameApp : public GameApp {
public:
    // Sound is disabled in the constructor, so it is already off before Initialize runs.
    TestGameApp() { Volumes().SetSoundDisabled(true); }
    // Answers true for any path, so the app stays in the working directory the fixture set up with
    // ScopedWorkingDirectory.
    bool KeepWorkingDirectory(const std::string&) override { return true; }
    // The app owns the returned object; the raw pointer kept in music is only valid while this app
    // lives.
    std::unique_ptr<MusicInterface> CreateMusicInterface(void*) override
    {
        auto made = std::make_unique<FileMusic>();
        music = made.get();
        return made;
    }
    // ms of the game, an update frame per frame period, each after the
    // clock moved on. While the loading thread works, real time passes too,
    // so that it gets on.
    void Step(FakeClock& clock, uint32_t ms = 10)
    {
        // The frame period is read from the app's timing on each call, so Step follows whatever
        // period the app runs at.
        const uint32_t period = uint32_t(Timing().PeriodMs());
        // The done == 0 test makes at least one frame run even when ms is zero or below the
        // period. With a 10 ms period, ms = 30 runs frames at done = 0, 10, 20 (three frames); ms
        // = 25 also runs three, so game time is rounded up to whole periods.
        for (uint32_t done = 0; done == 0 || done < ms; done += period) {
            // The fake clock does not advance the loading thread, so a real millisecond is given
            // per frame while it works; without it the frames could race far ahead of the loader.
            if (Threads().LoadingUnderWay())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The clock moves before the update, so each DoUpdateFrames call sees exactly one more
            // period elapsed.
            clock.Advance(period);
            DoUpdateFrames();
            // Deletions deferred during the frame are carried out before the next one, so a board
            // dropped in this frame is gone by the next check.
            ProcessDeferredDeletes();
        }
    }
    // Set by CreateMusicInterface; stays null until the app has created its music interface.
    FileMusic* music = nullptr;
};

// A copy of the generated data to run in (tests may damage it), with the
// singletons of an earlier run gone; the game makes the developer's profile
// at its start.
class GameAppTest : public ::testing::Test {
protected:
    // The order matters: singletons from an earlier test go first, then the data copy is made, the
    // developer profile is written into it by explicit path, and only then does the working
    // directory move into the copy.
    void SetUp() override
    {
        SingletoneBase::DestroyAll();
        // A recursive copy of the generated data into a fresh temporary folder, so tests may edit
        // or delete files without touching the shared data.
        fs::copy(QUIB_GAME_DATA, data.Path(), fs::copy_options::recursive);
        StartWithADeveloperProfile(data.Path());
        // Held in a unique_ptr so TearDown can restore the old working directory at a chosen point
        // rather than at member destruction.
        cwd = std::make_unique<ScopedWorkingDirectory>(data.Path());
    }
    // Undoes SetUp in reverse: the working directory is restored first, then the singletons
    // created by the run are destroyed.
    void TearDown() override
    {
        cwd.reset();
        SingletoneBase::DestroyAll();
    }
    // The user data folder of the headless environment; the start-up test checks it against
    // UserDataFolder(), and other tests read the log, settings and profiles from it.
    std::string UserFolder() const { return env.temp / "data/Pelleranthe"; }
    static std::string Slurp(const std::string& path) { return TempDir::ReadFile(path); }
    // Replaces only the first occurrence of from in a file of the data copy. If from is absent,
    // the fatal assertion ends this helper only, not the calling test, so the test goes on with
    // the file unchanged apart from the failure being reported.
    void Replace(const std::string& file, const std::string& from, const std::string& to)
    {
        std::string text = Slurp(data / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        data.WriteFile(file, text);
    }

    // Members are destroyed in reverse order: cwd, then data, then pak, then env, so the
    // environment outlives everything else the fixture holds.
    HeadlessAppEnvironment env;
    ScopedPak pak; // the archives a run opens go with the test
    TempDir data;
    std::unique_ptr<ScopedWorkingDirectory> cwd;
};

TEST_F(GameAppTest, StartUpReachesTheTitleScreenWithEverythingInPlace)
{
    TestGameApp app;
    app.Initialize();
    // On a failed start the first captured message box, if any, is streamed with the failure to
    // show why.
    ASSERT_TRUE(env.fatalExits.empty()) << (env.sink.boxes.empty() ? "" : env.sink.boxes[0].text);

    // The identity and the first-start values.
    EXPECT_EQ(app.Config().ProductKey(), "Pelleranthe");
    EXPECT_EQ(app.Config().WindowTitle(), u"Pelleranthe: Harbor of Lanterns");
    EXPECT_EQ(app.Screen().AppWidth(), 1024);
    EXPECT_EQ(app.Screen().AppHeight(), 768);
    // Compared with the widened float, not with the double 0.3, so the check holds only if the
    // value was set from a float 0.3.
    EXPECT_DOUBLE_EQ(app.ambientVolume, double(0.3f));

    // The folders and the log.
    EXPECT_EQ(Utf16ToUtf8(UserDataFolder()), UserFolder());
    EXPECT_TRUE(fs::is_directory(UserFolder() + "/profiles"));
    EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/log.html"));

    // The log is the html process log of this run.
    EXPECT_NE(Slurp(UserFolder() + "/log.html").find("<html"), std::string::npos);
    // First start: the settings' windowed mode, the quieter volumes.
    EXPECT_TRUE(app.Screen().WindowedWanted()); // res\game.ini: [Options] FullScreen=0
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), double(0.3f));
    EXPECT_DOUBLE_EQ(app.Volumes().SfxVolume(), double(0.3f));

    // Both resource groups, and every handle bound from them.
    EXPECT_EQ(app.GetResourceManager()->loadedGroups, (std::set<std::string>{"Common", "Game"}));
    // These handles are globals bound by the resource manager from the loaded groups; null means
    // the binding did not happen.
    for (Font* font : {FONT_BUTTON, FONT_CORBEL, FONT_DEFAULT, FONT_HEAD, FONT_TEXT, FONT_TEXT_BOLD})
        EXPECT_NE(font, nullptr);
    const Image* images[] = {IMAGE_BUTTON_CROSS, IMAGE_BUTTON_SKIP, IMAGE_BUTTON_SKIP_OVER, IMAGE_CURSOR_AIM,
                             IMAGE_CURSOR_AIM_HIT, IMAGE_CURSOR_AIM_MISS, IMAGE_CURSOR_ARROW, IMAGE_CURSOR_ARROW_RED,
                             IMAGE_CURSOR_DOOR, IMAGE_CURSOR_HAND, IMAGE_CURSOR_HAND2, IMAGE_CURSOR_ITEM,
                             IMAGE_CURSOR_MAGNIFIER, IMAGE_DARK_BACK, IMAGE_FIELD_BORDER, IMAGE_HINT,
                             IMAGE_HINT_CIRCLE, IMAGE_HINT_RECH, IMAGE_LINE, IMAGE_LOOP, IMAGE_PARTS};
    // The index is streamed with the failure to tell which of the 21 handles is unbound.
    for (size_t i = 0; i < std::size(images); ++i)
        EXPECT_NE(images[i], nullptr) << i;
    // The four shared layouts, each with its layers.
    GameControllerCommon& controller = GameControllerCommon::Instance();
    // Each of the four layouts must be loaded and carry at least one layer.
    for (auto which : {GameControllerCommon::PICTURE_RAMKA, GameControllerCommon::PICTURE_NOTEBOOK,
                       GameControllerCommon::PICTURE_INGAMEMENU, GameControllerCommon::PICTURE_OPTIONS}) {
        ASSERT_NE(controller.GetSharedPicture(which), nullptr) << which;
        EXPECT_FALSE(controller.GetSharedPicture(which)->layers.empty()) << which;
    }
    // The tutorial frame came with the first scene's tutorial: the hints of
    // every scene are prepared once the player's progress is loaded.
    ASSERT_NE(controller.GetSharedPicture(GameControllerCommon::PICTURE_RAMKA_TUTORIAL), nullptr);
    // The global particles cover the window.
    ASSERT_NE(cGlobalParticles::Instance(), nullptr);
    // The particles share the app's widget manager, and their width equals the app width of 1024
    // checked above.
    EXPECT_EQ(cGlobalParticles::Instance()->manager, app.GetWidgetManager());
    EXPECT_EQ(cGlobalParticles::Instance()->width, 1024);
    // The two tracks loaded before the playlists.
    ASSERT_GE(app.music->requests.size(), 2u);
    // Ids follow the load order: id 0 is track02 and id 1 is track01, with the backslash paths the
    // game asks for.
    EXPECT_EQ(app.music->requests[0], (FileMusic::Request{0, "data\\music\\track02ispy.ogg", true}));
    EXPECT_EQ(app.music->requests[1], (FileMusic::Request{1, "data\\music\\track01boevik.ogg", true}));
    ASSERT_NE(app.GetCursorWidget(), nullptr);
    // The cursor widget is the manager's overlay widget, and the arrow is the kind shown right
    // after start.
    EXPECT_EQ(app.GetWidgetManager()->overlayWidget, app.GetCursorWidget());
    EXPECT_EQ(app.CursorKindShown(), CURSOR_ARROW);
    EXPECT_NE(app.GetMusics(), nullptr);

    // The developer profile, current before the first board.
    EXPECT_TRUE(Profiles::Instance().HasProfile(u"Developer"));
    EXPECT_EQ(Profiles::Instance().CurrentName(), u"Developer");

    // The title screen, shown without a transition.
    ASSERT_NE(dynamic_cast<TitleScreen*>(app.CurrentBoard()), nullptr);
    EXPECT_EQ(app.CurrentBoard()->manager, app.GetWidgetManager());
    EXPECT_EQ(app.Transformer(), nullptr);
    // An empty current name means no playlist is playing while the title shows.
    EXPECT_EQ(app.GetMusics()->CurrentName(), "");
}

// The demo's own settings make no player: the first start has none, and the
// main menu opens the player list by itself, in its mode that asks for a
// name.
TEST_F(GameAppTest, TheDemosFirstStartHasNoPlayerAndTheMainMenuAsksForOne)
{
    // Changes only the first occurrence in the data copy's game.ini; the rest of the settings stay
    // as generated.
    Replace("res/game.ini", "CreateDeveloperProfile=1", "CreateDeveloperProfile=0");
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_TRUE(Profiles::Instance().HasNoProfiles());
    EXPECT_EQ(Profiles::Instance().CurrentName(), u"");
    ASSERT_NE(dynamic_cast<TitleScreen*>(app.CurrentBoard()), nullptr);
    // Stepped up to the list's first showing only: its name box, once open,
    // waits for an answer that nothing here gives.
    ProfileScreen* players = nullptr;
    // At most 5000 steps of 30 ms; the loop stops as soon as the profile screen appears as a child
    // of the main menu, because stepping further would only wait on the name box.
    for (int i = 0; i < 5000 && !players; ++i) {
        app.Step(env.clock, 30);
        if (auto* menu = dynamic_cast<MainMenu*>(app.CurrentBoard()))
            players = FindChild<ProfileScreen>(menu);
    }
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(players->createMode);
    // The folder exists but holds nothing: asking for a name wrote no profile.
    EXPECT_TRUE(fs::is_empty(UserFolder() + "/profiles"));
}

// settings.ini cut short no longer says who played last: the developer's
// profile, though the settings ask for one and it exists, is not played in
// the player's place; the main menu opens the list of players by itself.
TEST_F(GameAppTest, ADamagedSettingsFileMakesNobodyCurrentAndTheMenuListsThePlayers)
{
    {
        // A separate Profiles object on the user folder, not the singleton; its block ends its
        // life before settings.ini is cut, so whatever it writes is complete before the damage.
        Profiles players(Utf8ToUtf16(UserFolder()), Utf8ToUtf16(UserFolder() + "/profiles/"));
        ASSERT_TRUE(players.AddProfile(u"Ann"));
        ASSERT_TRUE(players.AddProfile(u"Developer"));
        players.SelectProfile(u"Ann");
    }
    const std::string settings = UserFolder() + "/settings.ini";
    // Cutting the last two bytes leaves a shortened settings.ini for the app to read.
    fs::resize_file(settings, fs::file_size(settings) - 2);
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_EQ(Profiles::Instance().CurrentName(), u"");
    // Both profiles are still listed, in key order, even though none is current.
    EXPECT_EQ(Profiles::Instance().CopyKeysToVector(), (std::vector<std::u16string>{u"Ann", u"Developer"}));
    // Exactly one message box: the warning about the damaged settings.
    ASSERT_EQ(env.sink.boxes.size(), 1u);
    EXPECT_NE(env.sink.boxes[0].text.find("the game cannot tell who played last"), std::string::npos);
    ProfileScreen* players = nullptr;
    // Unlike the demo test, the loop also waits for the screen's progress to reach 1.0, so the
    // checks below see it fully shown.
    for (int i = 0; i < 5000 && !(players && players->progress >= 1.0f); ++i) {
        app.Step(env.clock, 30);
        if (auto* menu = dynamic_cast<MainMenu*>(app.CurrentBoard()))
            players = FindChild<ProfileScreen>(menu);
    }
    ASSERT_NE(players, nullptr);
    EXPECT_FALSE(players->createMode);
    // No name is preselected in the list.
    EXPECT_EQ(players->chosenName, u"");
    EXPECT_EQ(Profiles::Instance().CurrentName(), u"");
}

TEST_F(GameAppTest, TheTitleLogosLeadToTheMainMenu)
{
    TestGameApp app;
    app.Initialize();
    ASSERT_NE(dynamic_cast<TitleScreen*>(app.CurrentBoard()), nullptr);
    // The assertion above proves the current board is a TitleScreen, so the static cast holds
    // here.
    auto* title = static_cast<TitleScreen*>(app.CurrentBoard());
    ASSERT_FALSE(title->logos.empty());

    // Bounded at 5000 steps of 30 ms, that is 150 seconds of game time, for the logos to give way
    // to the menu.
    for (int i = 0; i < 5000 && !dynamic_cast<MainMenu*>(app.CurrentBoard()); ++i)
        app.Step(env.clock, 30);
    ASSERT_NE(dynamic_cast<MainMenu*>(app.CurrentBoard()), nullptr);
    // The menu arrives through a transition; up to 200 more steps let it finish.
    for (int i = 0; i < 200 && app.Transformer(); ++i)
        app.Step(env.clock, 30);
    EXPECT_EQ(app.Transformer(), nullptr);
    EXPECT_EQ(app.GetMusics()->CurrentName(), "menu");
    // Once the transition is over, the menu board holds the keyboard focus.
    EXPECT_EQ(app.GetWidgetManager()->focusWidget, app.CurrentBoard());
}

// A scene whose document is missing: the player is told by name, once at
// the start (every scene of the clusters loads then) and once more when the
// scene is asked for, then the main menu comes back. A scene that first
// loads when asked for tells it in its own box, and no other follows.
TEST_F(GameAppTest, ASceneThatCannotLoadIsToldAndTheMenuComesBack)
{
    // Removes the scene document from the data copy before the start, so the start-up load of the
    // clusters fails on it.
    fs::remove(data / "data/scenes/study.xml");
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    // Turns each captured box into "caption: text" and clears the sink, so each call returns only
    // the boxes since the previous call.
    auto boxes = [&] {
        std::vector<std::string> all;
        for (const CapturingSink::Box& box : env.sink.boxes)
            all.push_back(box.caption + ": " + box.text);
        env.sink.boxes.clear();
        return all;
    };
    // The expected text of the loader's box for a missing scene document, with the backslash path
    // the game uses.
    auto xmlBox = [](const std::string& name) {
        const std::string path = "data\\scenes\\" + name + ".xml";
        return "Xml error (\"" + path + "\")!: Can't load file";
    };
    // Switches to a game board for the scene and steps, at most 5000 times 30 ms, until the main
    // menu is current again.
    auto playUntilTheMenu = [&](const std::string& scene) {
        app.SwitchToBoard(std::make_unique<GameBoard>(scene));
        for (int i = 0; i < 5000 && !dynamic_cast<MainMenu*>(app.CurrentBoard()); ++i)
            app.Step(env.clock, 30);
        EXPECT_NE(dynamic_cast<MainMenu*>(app.CurrentBoard()), nullptr);
    };
    // At start only the loader's box for the missing document is shown.
    EXPECT_EQ(boxes(), std::vector<std::string>{xmlBox("study")});
    playUntilTheMenu("study");
    // Asking for the scene adds one box with the Error caption naming the scene and its document.
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Error: Scene \"study\" failed to load from \"data\\scenes\\study.xml\""});
    // A scene never loaded at start tells its failure only in the loader's box, with no second
    // Error box after it.
    playUntilTheMenu("nowhere");
    EXPECT_EQ(boxes(), std::vector<std::string>{xmlBox("nowhere")});
}

TEST_F(GameAppTest, ADamagedProfileAndAMissingTrackStillReachTheTitle)
{
    fs::remove(data / "data/music/track02ispy.ogg");
    // A profile text the game rejects; its exact bytes are compared later with the file set aside.
    const std::string damaged = "[Main]\r\nName=0044006f\r\nCRC=1\r\nLastScene=scene:hold\r\n";
    fs::create_directories(UserFolder() + "/profiles");
    {
        std::ofstream(UserFolder() + "/profiles/profile1.prf", std::ios::binary) << damaged;
        // The folder also gets a file that is not a profile, a profile of 5000 0xff bytes, an
        // empty profile and a directory named like a profile.
        std::ofstream(UserFolder() + "/profiles/notes.txt", std::ios::binary) << "\x01\x02junk";
        std::ofstream(UserFolder() + "/profiles/profile2.prf", std::ios::binary) << std::string(5000, '\xff');
        std::ofstream(UserFolder() + "/profiles/profile3.prf", std::ios::binary) << "";
        fs::create_directories(UserFolder() + "/profiles/profile4.prf");
    }
    // A pipe would block the start for good if it were read.
    ASSERT_EQ(mkfifo((UserFolder() + "/profiles/profile5.prf").c_str(), 0600), 0);

    TestGameApp app;
    app.Initialize();
    EXPECT_TRUE(env.fatalExits.empty());
    ASSERT_NE(dynamic_cast<TitleScreen*>(app.CurrentBoard()), nullptr);
    ASSERT_GE(app.music->requests.size(), 2u);
    // With track02 removed only request 0 fails; request 1 still loads, so a missing track does
    // not stop later ones.
    EXPECT_FALSE(app.music->requests[0].loaded);
    EXPECT_TRUE(app.music->requests[1].loaded);
    const std::string log = Slurp(UserFolder() + "/log.html");
    // The failure is written to the log with the track's path.
    EXPECT_NE(log.find("Can't load music data\\music\\track02ispy.ogg"), std::string::npos);

    // The player's damaged file is kept aside as it was; the player goes on
    // with a fresh profile of the same name.
    EXPECT_EQ(Slurp(UserFolder() + "/profiles/profile1.prf.damaged"), damaged);
    std::unique_ptr<IniDocument> fresh;
    // The rewritten profile1.prf reads back as a valid profile.
    ASSERT_EQ(Profiles::ReadProfileFile(UserFolder() + "/profiles/profile1.prf", fresh), Profiles::ReadResult::Ok);
    // The fresh profile keeps the name stored in the damaged file.
    EXPECT_EQ(Profiles::StoredName(*fresh), u"Do");
}

TEST_F(GameAppTest, ProfileDirMovesProfilesAndLog)
{
    // Matches the empty setting "ProfileDir=" and puts "abc" after it.
    Replace("res/game.ini", "ProfileDir=", "ProfileDir=abc");
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_TRUE(fs::is_directory(UserFolder() + "/abc/profiles"));
    EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/abc/log.html"));
    // The log moves with the profiles and is not written at the user folder's root.
    EXPECT_FALSE(fs::exists(UserFolder() + "/log.html"));
}

TEST_F(GameAppTest, TheFirstStartTakesItsScreenModeFromTheSettings)
{
    // The first start with no stored choice takes its mode from game.ini.
    Replace("res/game.ini", "FullScreen=0", "FullScreen=1");
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_FALSE(app.Screen().WindowedWanted());
}

TEST_F(GameAppTest, AutoCreatePakBuildsTheArchiveForTheNextStartOnlyWhenItIsMissing)
{
    // Turns on building the archive at start in the data copy's game.ini.
    Replace("res/game.ini", "AutoCreatePak=0", "AutoCreatePak=1");
    {
        TestGameApp app;
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        // No archive entries were opened during this run, so it read the loose files.
        EXPECT_TRUE(pak->entries.empty()); // this run reads the loose files
    }
    ASSERT_TRUE(fs::is_regular_file(data / "game.dat"));
    // The write time is kept to show below that the second run does not rebuild the archive.
    const auto built = fs::last_write_time(data / "game.dat");

    // The fixture destroys singletons only in SetUp and TearDown, so a second start in the same
    // test needs this call.
    SingletoneBase::DestroyAll();
    TestGameApp next;
    next.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_FALSE(pak->entries.empty()); // the next one opens the archive
    EXPECT_NE(dynamic_cast<TitleScreen*>(next.CurrentBoard()), nullptr);
    EXPECT_EQ(fs::last_write_time(data / "game.dat"), built); // and does not build it again
}

TEST_F(GameAppTest, AManifestWithoutABoundImageEndsTheStart)
{
    // Renames the handle in the manifest so the IMAGE_LOOP binding finds no resource.
    Replace("data/properties/resources.xml", "IMAGE_LOOP", "IMAGE_LOOP_GONE");
    TestGameApp app;
    app.Initialize();
    // A fatal error: not a success.
    EXPECT_EQ(env.fatalExits, std::vector<int>{kFatalExitCode});
    EXPECT_EQ(app.CurrentBoard(), nullptr);
    ASSERT_FALSE(env.sink.boxes.empty());
    // The last box names the handle that stayed unbound.
    EXPECT_NE(env.sink.boxes.back().text.find("IMAGE_LOOP"), std::string::npos);
}

TEST_F(GameAppTest, FullScreenForcedByASmallDesktopKeepsThePlayersChoice)
{
    // The player's choice is stored; the desktop is no larger than the game.
    for (bool fullScreen : {false, true}) {
        // Adds the loop's value to every failure message of this iteration.
        SCOPED_TRACE(fullScreen);
        {
            // An app used only to write the stored choice, without Initialize; it is destroyed
            // before the real start.
            TestGameApp seed;
            seed.RegistryWriteDWord("ScreenMode", fullScreen ? 1 : 0);
        }
        // A desktop no larger than the game's 1024 by 768, which forces full screen whatever was
        // stored.
        env.windows.screen = {1024, 768, {0, 0, 1024, 740}, 60, 32};
        {
            TestGameApp app;
            app.Initialize();
            ASSERT_TRUE(env.fatalExits.empty());
            EXPECT_TRUE(app.Screen().FullScreenForced());
            EXPECT_FALSE(app.Screen().Windowed());
            // A switch asked for while forced changes nothing stored.
            app.SwitchScreenMode(!fullScreen, false, false);
            app.SaveRegistrySettings();
            int32_t stored = -1;
            ASSERT_TRUE(app.RegistryReadDWord("ScreenMode", stored));
            // The stored value is still the seeded choice.
            EXPECT_EQ(stored, fullScreen ? 1 : 0);
        }
        // On a larger desktop the next start follows the choice.
        env.windows.screen = {1920, 1080, {0, 0, 1920, 1050}, 60, 32};
        TestGameApp next;
        next.Initialize();
        EXPECT_FALSE(next.Screen().FullScreenForced());
        EXPECT_EQ(bool(next.Screen().WindowedWanted()), !fullScreen);
        // Both the wanted and the actual mode follow the choice: windowed exactly when full screen
        // was not stored.
        EXPECT_EQ(bool(next.Screen().Windowed()), !fullScreen);
    }
}

TEST_F(GameAppTest, AmbientVolumeIsStoredInHundredths)
{
    TestGameApp app;
    app.Initialize();
    app.ambientVolume = 0.456;
    app.SaveRegistrySettings();
    int32_t stored = -1;
    ASSERT_TRUE(app.RegistryReadDWord("AmbientVolume", stored));
    // 0.456 is stored as 45, not 46: the hundredths are truncated, not rounded.
    EXPECT_EQ(stored, 45);
    app.ambientVolume = 0.9;
    app.LoadRegistrySettings();
    // Loading sets 45 hundredths, 0.45, over the 0.9 set just before.
    EXPECT_DOUBLE_EQ(app.ambientVolume, 0.45);
    // A hand-edited value out of range reads as the nearest volume.
    for (const auto& [written, read] : {std::pair{250, 1.0}, {-3, 0.0}}) {
        app.RegistryWriteDWord("AmbientVolume", written);
        app.LoadRegistrySettings();
        EXPECT_DOUBLE_EQ(app.ambientVolume, read) << written;
    }
}

TEST_F(GameAppTest, ProgressOfTheCurrentProfileIsLoadedAtStartAndSavedAtExit)
{
    {
        TestGameApp app;
        app.Initialize();
        // The developer profile made by the fixture is current, so its progress is the one loaded.
        ASSERT_EQ(Profiles::Instance().CurrentName(), u"Developer");
        PlayerInfo& player = GameControllerCommon::Instance().Player();
        EXPECT_FLOAT_EQ(player.progress, 0.0f);
        player.progress = 0.5f;
        player.gameComplete = true;
    } // the exit saves the progress into the profile's file and frees the shared layouts
    // The controller singleton outlives the app, but its shared picture and active level are
    // released.
    ASSERT_NE(GameControllerCommon::Existing(), nullptr);
    EXPECT_EQ(GameControllerCommon::Existing()->GetSharedPicture(GameControllerCommon::PICTURE_RAMKA), nullptr);
    EXPECT_EQ(GameControllerCommon::Existing()->activeLevel, nullptr);
    // The profile's file name is taken from the profiles' entries, not assumed.
    const std::string file = UserFolder() + "/profiles/" +
                             Profiles::Instance().Entries().at(u"Developer").fileName;
    EXPECT_NE(Slurp(file).find("Progress=0.5"), std::string::npos) << Slurp(file);

    // Destroys the singletons, so the second start reads the progress from the file, not from
    // memory.
    SingletoneBase::DestroyAll();
    TestGameApp again;
    again.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    EXPECT_FLOAT_EQ(player.progress, 0.5f);
    EXPECT_TRUE(player.gameComplete);
}

TEST_F(GameAppTest, LoadedProgressPreparesTheHintsOfEveryScene)
{
    // The second pass edits game.ini, and the edit stays for the rest of the test, which is why
    // the passes run in this order.
    for (const bool generate : {false, true}) {
        SCOPED_TRACE(generate);
        SingletoneBase::DestroyAll();
        if (generate)
            Replace("res/game.ini", "GenerateHintIds=0", "GenerateHintIds=1");
        const std::string missing = UserFolder() + "/lang_missing.ini";
        // Removing the file at each pass means its presence afterwards reflects only the current
        // run.
        fs::remove(missing);
        TestGameApp app;
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        QstGameControllerScene& scenes = QstGameControllerScene::Instance();
        std::vector<std::string> names;
        scenes.CollectAllSceneNames(names);
        // At least three scenes, and every named scene must already be loaded after start.
        ASSERT_GE(names.size(), 3u);
        for (const std::string& name : names)
            EXPECT_NE(scenes.FindLoadedScene(name), nullptr) << name;
        // The match can be used on the dark lantern.
        QstScene* harbour = scenes.FindLoadedScene("harbour");
        ASSERT_NE(harbour, nullptr);
        // Each usable entry pairs an item id of the form scene:item with a target name.
        const auto& usable = harbour->GetItem("lantern")->GetState("dark")->usableHere;
        ASSERT_EQ(usable.size(), 1u);
        EXPECT_EQ(usable[0], std::make_pair(std::string("harbour:match"), std::string("pool")));
        // Only the developer switch computes every state's hint id and
        // writes the hint keys the texts lack.
        size_t computed = 0, states = 0;
        for (const std::string& name : names) {
            for (const auto& [itemName, item] : scenes.FindLoadedScene(name)->items) {
                for (const auto& [stateName, state] : item->states) {
                    ++states;
                    computed += state->hintIdComputed ? 1 : 0;
                }
            }
        }
        // The texts' missing keys are kept beside the profiles (UTF-16).
        const std::string hintSection("[\0H\0i\0n\0t\0]\0", 12);
        const bool hintKeysWritten =
            fs::exists(missing) && Slurp(missing).find(hintSection) != std::string::npos;
        // With the switch on every state has its id and the missing keys are written; without it
        // at least one state lacks an id and no hint section is written.
        if (generate) {
            EXPECT_EQ(computed, states);
            EXPECT_TRUE(hintKeysWritten) << "the missing hint keys are added";
        } else {
            EXPECT_LT(computed, states);
            EXPECT_FALSE(hintKeysWritten);
        }
    }
}

TEST_F(GameAppTest, OwnKindEffectsDrawTheirCelsFromTheBoundSpriteSheet)
{
    TestGameApp app;
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    ASSERT_NE(IMAGE_PARTS, nullptr);
    // The particles draw from the same IMAGE_PARTS handle the resource manager bound.
    EXPECT_EQ(Particles::SpriteSheet(), IMAGE_PARTS);
    for (const char* name : {"burner_flame", "mummy_dust"}) {
        SCOPED_TRACE(name);
        // The effect is made by name; null would mean no definition was found for it.
        std::unique_ptr<ParticlesCommon> effect = CreateParticlesByName(name);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->IsOwnFormat()) << "found in data\\particles\\ before the emitter files";
        // Starts at the centre of the 128 by 128 picture below.
        effect->StartAt(TPoint<float>(64.0f, 64.0f));
        // 40 updates of 0.01 s give 0.4 s for particles to be emitted before drawing.
        for (int i = 0; i < 40; ++i)
            effect->Update(0.01f);
        MemoryImage picture;
        picture.Resize(128, 128);
        // Zeroed pixels have alpha 0, so any non-zero alpha afterwards came from the effect.
        picture.ZeroPixels();
        Graphics g(&picture);
        effect->Draw(&g);
        int painted = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                painted += (picture.GetPixel(x, y) >> 24) != 0;
        // More than 50 painted pixels out of 16384.
        EXPECT_GT(painted, 50) << "the cels reach the picture";
    }
}

TEST_F(GameAppTest, APlaybackRunsOnThePlayerFilesItsRecordingBeganWithAndNeverOnThePlayers)
{
    const std::string demo = data / "run.dmo";
    // One run: the progress it found, then the progress it leaves (saved at exit).
    auto run = [&](const char* mode, float leaves) {
        SingletoneBase::DestroyAll();
        const std::string demoArgument = "-demofile=" + demo;
        const char* arguments[] = {"test", mode, demoArgument.c_str()};
        // With no mode only argv[0] is passed, so the null entry in the array is never read.
        SetProcessArguments(mode ? 3 : 1, arguments);
        float found = -1.0f;
        {
            TestGameApp app;
            app.Initialize();
            EXPECT_TRUE(env.fatalExits.empty());
            for (int i = 0; i < 30; ++i)
                app.Step(env.clock);
            PlayerInfo& player = GameControllerCommon::Instance().Player();
            found = player.progress;
            player.progress = leaves;
        }
        // Destroyed again after the run so the next one rereads everything from disk.
        SingletoneBase::DestroyAll();
        return found;
    };
    // The player's own files, all but the log.
    auto playerFiles = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(UserFolder())) {
            const std::string name = fs::relative(entry.path(), UserFolder()).string();
            if (entry.is_regular_file() && name != "log.html" && name.rfind("_playback", 0) != 0)
                files[name] = Slurp(entry.path());
        }
        return files;
    };

    // The plain run finds 0 and leaves 0.5; the recording run then finds that 0.5 and leaves 0.75.
    EXPECT_FLOAT_EQ(run(nullptr, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(run("-record", 0.75f), 0.5f); // a recording plays on the player's files
    ASSERT_TRUE(fs::exists(demo));
    const auto before = playerFiles();
    ASSERT_TRUE(before.count("settings.ini"));
    // The map is ordered, so begin() is the first file by path; it must hold the 0.75 the
    // recording run saved, showing that recording writes to the player's files.
    ASSERT_NE(before.begin()->second.find("Progress=0.75"), std::string::npos) << before.begin()->first;

    // Each replay starts where the recording did, whatever the player did
    // since, and what it saves never reaches the player's files.
    EXPECT_FLOAT_EQ(run("-play", 0.9f), 0.5f);
    // The 0.9 the playback saves is not in the player's files, which equal the snapshot byte for
    // byte.
    EXPECT_EQ(playerFiles(), before);
    EXPECT_FLOAT_EQ(run("-play", 0.9f), 0.5f);
    EXPECT_EQ(playerFiles(), before);
    // The next plain run finds 0.75, what the recording left, and not the 0.9 of either playback.
    EXPECT_FLOAT_EQ(run(nullptr, 1.0f), 0.75f);
    // Clears the arguments so later tests start without them.
    ClearProcessArguments();
}

TEST_F(GameAppTest, ASecondStartHandsOverToTheRunningCopyAndEnds)
{
    // The test holds the instance under the same key name the config reports as the product key.
    SingleInstance running("Pelleranthe"); // the copy already running
    ASSERT_FALSE(running.AlreadyRunning());
    {
        TestGameApp second;
        second.Initialize();
        // The second copy exits with code 0: handing over is not an error.
        EXPECT_EQ(env.fatalExits, std::vector<int>{0});
        EXPECT_TRUE(second.Lifecycle().Exiting());
        EXPECT_FALSE(second.MainWindow());
        EXPECT_EQ(second.CurrentBoard(), nullptr);
        // Exiting is already set, so Run returns without running the loop.
        second.Run(); // returns at once
    }
    // The running copy is asked to come forward; the player's files are untouched.
    EXPECT_EQ(running.TakeNotifications(), 1);
    EXPECT_FALSE(fs::exists(UserFolder() + "/log.html"));
    // The second copy stops before it writes the log or the profiles folder.
    EXPECT_FALSE(fs::exists(UserFolder() + "/profiles"));
}

TEST_F(GameAppTest, SplitReportsTheDuplicatesAndEndsBeforeTheMainLoop)
{
    // Two pictures alike: the second becomes an alias of the first.
    fs::copy_file(data / "data/gui/loading/bar.png", data / "data/gui/loading/zz_twin.png");
    const char* arguments[] = {"test", "-split"};
    SetProcessArguments(2, arguments);
    TestGameApp app;
    app.Initialize();
    EXPECT_TRUE(app.splitImages);
    EXPECT_TRUE(app.Lifecycle().Exiting());
    ASSERT_FALSE(env.sink.boxes.empty());
    // The box tells the saving in megabytes and the number of files.
    EXPECT_EQ(env.sink.boxes.back().caption, "app");
    // Matches a size like "2.5mb (" followed by digits and a space: one decimal, then the file
    // count.
    EXPECT_TRUE(std::regex_search(env.sink.boxes.back().text, std::regex(R"(\d+\.\dmb \(\d+ )")))
        << env.sink.boxes.back().text;
    // The duplicate is deleted and the original kept.
    EXPECT_FALSE(fs::exists(data / "data/gui/loading/zz_twin.png"));
    EXPECT_TRUE(fs::exists(data / "data/gui/loading/bar.png"));
    // The rest of the start-up still ran; the loop never does.
    EXPECT_NE(dynamic_cast<TitleScreen*>(app.CurrentBoard()), nullptr);
    // Run adds no update frames: the loop never starts after a split.
    const int frames = app.Timing().UpdateCount();
    app.Run();
    EXPECT_EQ(app.Timing().UpdateCount(), frames);
}

// What a run shows: the boards it went through and the screen after a
// fixed number of updates.
struct Seen {
    // Consecutive kinds of boards seen, each recorded only when it differs from the last.
    std::vector<std::string> boards;
    // Number of logos on the title screen, or 0 when the first board is not a title.
    int logos = 0;
    // Pixels of the final picture, taken from every other row and column.
    std::vector<uint32_t> screen;
    // Defaulted equality compares all three fields, so two runs match only if boards, logos and
    // every sampled pixel agree.
    bool operator==(const Seen&) const = default;
};

// Runs a whole start in folder with its own environment, pak scope and working directory, and
// destroys singletons and clears the directory cache first so nothing from an earlier run in the
// same process carries over.
Seen RunFor(const std::string& folder, int updates)
{
    Seen seen;
    HeadlessAppEnvironment env;
    ScopedPak pak;
    ScopedWorkingDirectory cwd(folder);
    SingletoneBase::DestroyAll();
    ClearDirectoryCache();
    {
        TestGameApp app;
        app.Initialize();
        EXPECT_TRUE(env.fatalExits.empty());
        if (auto* title = dynamic_cast<TitleScreen*>(app.CurrentBoard()))
            seen.logos = int(title->logos.size());
        for (int i = 0; i < updates; ++i) {
            // Each step covers 20 ms of game time; 600 steps give at least 12 seconds.
            app.Step(env.clock, 20);
            const char* kind = dynamic_cast<TitleScreen*>(app.CurrentBoard()) ? "title"
                               : dynamic_cast<MainMenu*>(app.CurrentBoard()) ? "menu"
                                                                             : "other";
            // Records changes only: title, title, menu is kept as {"title", "menu"}.
            if (seen.boards.empty() || seen.boards.back() != kind)
                seen.boards.push_back(kind);
        }
        // The current board with its widgets, drawn into a picture.
        MemoryImage picture;
        picture.Resize(app.Screen().AppWidth(), app.Screen().AppHeight());
        Graphics g(&picture);
        TreeWalkFlags flags;
        // The walk flags come from the widget manager and are used to draw the current board's
        // widget tree into the picture.
        app.GetWidgetManager()->InitTreeWalkFlags(flags);
        app.CurrentBoard()->DrawTree(flags, g);
        // Sampling every other pixel both ways: 1024 by 768 gives 512 times 384, that is 196608
        // values.
        for (int y = 0; y < picture.height; y += 2)
            for (int x = 0; x < picture.width; x += 2)
                seen.screen.push_back(picture.GetPixel(x, y));
    }
    SingletoneBase::DestroyAll();
    return seen;
}

TEST(GameFromArchive, TheGameRunsTheSameFromGameDatAlone)
{
    TempDir loose, packed;
    fs::copy(QUIB_GAME_DATA, loose.Path(), fs::copy_options::recursive);
    // The profile is written before the archive is built, so both folders start with the same
    // player files.
    StartWithADeveloperProfile(loose.Path());
    {
        ScopedWorkingDirectory cwd(loose.Path());
        // BuildGameDat runs with the loose folder as working directory.
        ASSERT_TRUE(BuildGameDat());
    }
    // The archive and everything but the data folder.
    for (const fs::directory_entry& e : fs::directory_iterator(loose.Path()))
        if (e.path().filename() != "data" && e.path().filename() != "game.dat")
            fs::copy(e.path(), fs::path(packed.Path()) / e.path().filename(), fs::copy_options::recursive);
    // The archive is moved, not copied, into the packed folder.
    fs::rename(loose / "game.dat", packed / "game.dat");

    const Seen fromFiles = RunFor(loose.Path(), 600);
    const Seen fromArchive = RunFor(packed.Path(), 600);
    EXPECT_EQ(fromFiles.logos, 2);
    EXPECT_EQ(fromFiles.boards, (std::vector<std::string>{"title", "menu"}));
    // Masking off the top byte ignores alpha: at least one sample must have colour, so the picture
    // is not blank.
    EXPECT_TRUE(std::any_of(fromFiles.screen.begin(), fromFiles.screen.end(), [](uint32_t p) { return p & 0xffffff; }));
    // The archive run must match the loose run in every field, pixels included.
    EXPECT_TRUE(fromArchive == fromFiles);
}

// ---- Board switching

// Records what the application asks of it.
class RecordingBoard : public BaseBoard {
public:
    // The flag passed to BaseBoard selects whether the board goes through the loading screen;
    // every note is appended to the shared log string.
    RecordingBoard(std::string name, bool loading, std::string* log) : BaseBoard(loading), name(std::move(name)), log(log) {}
    // Logs its own deletion, so tests can check each board is deleted exactly once.
    ~RecordingBoard() override { Note("deleted"); }
    void Init() override { Note("init"); }
    std::string GetBoardName() override { return name; }
    void OnBecameCurrent() override { Note("current"); }
    // The app's count of loading tasks comes from here, 3 by default.
    int GetImagesToLoad() override { return tasks; }
    // Reports one finished task per counted task to the game app, after an optional real sleep
    // that keeps the load in progress.
    void LoadImages() override
    {
        Note("load");
        // Only the last switch test sets this, to 300 ms, so the board is still loading when the
        // app is destroyed.
        if (loadMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(loadMs));
        // Each report raises the app's finished-task count; with no game app nothing is reported.
        for (int i = 0; i < tasks; ++i)
            if (GameApp* app = GetGameApp())
                app->LoadingTaskDone();
    }
    void OnStart() override { Note("start"); }
    void OnLeft() override { Note("left"); }
    void OnKeyDown(int key) override { Note("key" + std::to_string(key)); }
    void OnMouseDown(int, int, ClickCode) override { Note("click"); }
    void OnAppActivated() override { Note("activated"); }
    void OnAppDeactivated() override { Note("deactivated"); }
    void OnScreenModeChanged(bool windowed) override { Note(windowed ? "windowed" : "fullscreen"); }
    // Appends "name:what " under this board's mutex.
    void Note(const std::string& what)
    {
        std::lock_guard lock(mutex);
        *log += name + ":" + what + " ";
    }
    std::string name;
    std::string* log;
    // Number of tasks reported both by GetImagesToLoad and by LoadImages.
    int tasks = 3;
    int loadMs = 0;
    std::mutex mutex;
};

class BoardSwitchTest : public GameAppTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so the app starts inside the data copy with the developer
        // profile.
        GameAppTest::SetUp();
        app = std::make_unique<TestGameApp>();
        app->Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        // Cleared after start so only notes from the test's own boards appear.
        log.clear();
    }
    void TearDown() override
    {
        // The app is destroyed before the base TearDown, while the working directory is still the
        // data copy and the singletons still exist.
        app.reset();
        GameAppTest::TearDown();
    }
    // Steps until the condition holds (at most a minute of updates).
    template <class F>
    bool StepUntil(F done)
    {
        // At most 6000 steps of 10 ms, a minute of game time. The condition is tested before each
        // step, so it can hold with no step at all, and once more after the last step.
        for (int i = 0; i < 6000; ++i) {
            if (done())
                return true;
            app->Step(env.clock, 10);
        }
        return done();
    }
    std::unique_ptr<TestGameApp> app;
    std::string log;
};

TEST_F(BoardSwitchTest, ABoardWithoutLoadingComesThroughATransition)
{
    auto boardMade = std::make_unique<RecordingBoard>("Menu", false, &log);
    auto* board = boardMade.get();
    app->SwitchToBoard(std::move(boardMade));
    // Without loading, init, load and start all run inside SwitchToBoard, before any update.
    EXPECT_EQ(log, "Menu:init Menu:load Menu:start ");
    EXPECT_EQ(app->NextBoard(), board);
    ASSERT_NE(app->Transformer(), nullptr);
    // The board stays hidden while the transition draws it.
    EXPECT_FALSE(board->visible); // the transition draws it

    ASSERT_TRUE(StepUntil([&] { return app->Transformer() == nullptr; }));
    EXPECT_EQ(app->CurrentBoard(), board);
    EXPECT_TRUE(board->visible);
    // Current is noted only after the transition ends.
    EXPECT_EQ(log, "Menu:init Menu:load Menu:start Menu:current ");
    // The menu playlist plays once the board is current.
    EXPECT_EQ(app->GetMusics()->CurrentName(), "menu");
    EXPECT_EQ(app->GetWidgetManager()->focusWidget, board);
}

TEST_F(BoardSwitchTest, ABoardThatLoadsShowsTheLoadingScreenForTwoSecondsOfGameTime)
{
    auto boardMade = std::make_unique<RecordingBoard>("Game", true, &log);
    auto* board = boardMade.get();
    app->SwitchToBoard(std::move(boardMade));
    // With loading only init runs during the switch; loading starts later on the update steps.
    EXPECT_EQ(log, "Game:init ");
    ASSERT_TRUE(StepUntil([&] { return app->GetLoadingScreen() != nullptr; }));
    const int shown = app->Timing().UpdateCount();
    // While loading, the board is not yet attached to the widget manager.
    EXPECT_EQ(board->manager, nullptr);
    EXPECT_EQ(app->LoadingTasksTotal(), 3);

    // Updates of 10 ms while the wall clock races a second ahead each time:
    // the screen stays two seconds of updates.
    for (int i = 0; i < 6000 && app->GetLoadingScreen(); ++i) {
        if (app->Threads().LoadingUnderWay())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The clock jumps a whole second per update frame.
        env.clock.Advance(1000);
        app->DoUpdateFrames();
        app->ProcessDeferredDeletes();
    }
    ASSERT_EQ(app->GetLoadingScreen(), nullptr);
    EXPECT_GE(app->Timing().UpdateCount() - shown, 200);
    EXPECT_LE(app->Timing().UpdateCount() - shown, 210);
    // All three tasks reported by LoadImages were counted.
    EXPECT_EQ(app->LoadingTasksDone(), 3);
    EXPECT_EQ(log, "Game:init Game:load Game:start Game:current ");
    EXPECT_EQ(board->manager, app->GetWidgetManager());
    EXPECT_EQ(app->GetWidgetManager()->focusWidget, board);
}

TEST_F(BoardSwitchTest, NoInputReachesTheBoardsDuringATransition)
{
    app->SwitchToBoard(std::make_unique<RecordingBoard>("Menu", false, &log));
    ASSERT_TRUE(StepUntil([&] { return app->Transformer() == nullptr; }));
    app->SwitchToBoard(std::make_unique<RecordingBoard>("Game", false, &log));
    ASSERT_NE(app->Transformer(), nullptr);
    // Cleared after the second switch so only notes caused by the input below are seen.
    log.clear();
    app->GetWidgetManager()->HandleMouseMove(500, 400);
    app->GetWidgetManager()->HandleMouseDown(500, 400, CLICK_LEFT);
    app->GetWidgetManager()->HandleMouseUp(500, 400, CLICK_LEFT);
    app->GetWidgetManager()->HandleKeyDown(32);
    // Neither the outgoing Menu board nor the incoming Game board noted any of the mouse or key
    // events.
    EXPECT_EQ(log, "");

    // Afterwards the new board has the input.
    ASSERT_TRUE(StepUntil([&] { return app->Transformer() == nullptr; }));
    log.clear();
    app->GetWidgetManager()->HandleKeyDown(32);
    app->GetWidgetManager()->HandleMouseDown(500, 400, CLICK_LEFT);
    // After the transition the same key and click reach the Game board in the order sent.
    EXPECT_EQ(log, "Game:key32 Game:click ");
}

TEST_F(BoardSwitchTest, ASecondSwitchDuringATransitionWaitsForIt)
{
    auto firstMade = std::make_unique<RecordingBoard>("Menu", false, &log);
    auto* first = firstMade.get();
    auto secondMade = std::make_unique<RecordingBoard>("Game", false, &log);
    auto* second = secondMade.get();
    app->SwitchToBoard(std::move(firstMade));
    ASSERT_NE(app->Transformer(), nullptr);
    // Asked while the first transition runs, this switch is held until it ends.
    app->SwitchToBoard(std::move(secondMade));
    // The running transition still heads to Menu; Game is not yet the next board.
    EXPECT_EQ(app->NextBoard(), first); // the running transition keeps its boards
    ASSERT_TRUE(StepUntil([&] { return app->CurrentBoard() == second && app->Transformer() == nullptr; }));
    // Game is initialised, loaded and started before Menu leaves, and Menu is deleted only after
    // Game is current.
    EXPECT_EQ(log, "Menu:init Menu:load Menu:start Menu:current Game:init Game:load Game:start Menu:left "
                   "Game:current Menu:deleted ");
}

TEST_F(BoardSwitchTest, ASwitchWhileABoardLoadsWaitsForTheLoading)
{
    auto loadingMade = std::make_unique<RecordingBoard>("Game", true, &log);
    auto afterMade = std::make_unique<RecordingBoard>("Menu", false, &log);
    auto* after = afterMade.get();
    app->SwitchToBoard(std::move(loadingMade));
    // Waits until the loading screen shows, so the second switch is asked for mid-load.
    ASSERT_TRUE(StepUntil([&] { return app->GetLoadingScreen() != nullptr; }));
    app->SwitchToBoard(std::move(afterMade));
    const bool reached = StepUntil([&] { return app->CurrentBoard() == after && app->Transformer() == nullptr; });
    ASSERT_TRUE(reached) << log;
    // Game goes all the way to current before Menu is even initialised.
    EXPECT_NE(log.find("Game:load Game:start Game:current Menu:init"), std::string::npos) << log;
}

TEST(LoadingScreenLamps, GrowWithTheFinishedTasks)
{
    // Each case gives finished tasks, total tasks and the lamps expected.
    const struct {
        int done, total, lamps;
    } cases[] = {
        {0, 10, 0},  // nothing before the first task
        {1, 10, 3},  {5, 10, 18}, {10, 10, 37},
        {12, 10, 37}, // never beyond the row
        {3, 0, 0},    // no tasks counted
        {-1, 10, 0},
    };
    // 37 is the full row: 10 of 10 and 12 of 10 both give it, and no tasks or negative progress
    // give none.
    for (const auto& c : cases)
        EXPECT_EQ(LoadingScreen::LampsFor(c.done, c.total), c.lamps) << c.done << "/" << c.total;
}

// ---- Cursors

TEST_F(BoardSwitchTest, CursorKindsSetTheSystemPictureAndTheWidget)
{
    CursorWidget* widget = app->GetCursorWidget();
    struct Case {
        int kind;
        Image* system;
        Image* picture;
        bool pulse;
    };
    // Kind, the system cursor picture expected, the widget's picture and whether it pulses; 42 is
    // a kind with no entry, which shows neither a system picture nor a widget picture.
    const Case cases[] = {
        {CURSOR_NONE, app->blankCursorImage.get(), nullptr, false},
        {CURSOR_ARROW, IMAGE_CURSOR_ARROW, nullptr, false},
        {CURSOR_ARROW_RED, IMAGE_CURSOR_ARROW_RED, nullptr, false},
        {CURSOR_DOOR, app->blankCursorImage.get(), IMAGE_CURSOR_DOOR, true},
        {CURSOR_HAND, app->blankCursorImage.get(), IMAGE_CURSOR_HAND, false},
        {CURSOR_MAGNIFIER, app->blankCursorImage.get(), IMAGE_CURSOR_MAGNIFIER, true},
        {CURSOR_AIM, IMAGE_CURSOR_AIM, nullptr, false},
        {CURSOR_AIM_HIT, IMAGE_CURSOR_AIM_HIT, nullptr, false},
        {CURSOR_AIM_MISS, IMAGE_CURSOR_AIM_MISS, nullptr, false},
        {42, nullptr, nullptr, false},
    };
    // With painted cursors and the mouse over the window, the display draws
    // the picture of the cursor number's slot: the same in the four slots
    // the game uses.
    app->WindowState().SetMouseInside(true);
    app->EnableCustomCursors(true);
    for (const Case& c : cases) {
        // Setting a kind also resets the cursor number to 0, checked next.
        app->SetCursorType(c.kind);
        EXPECT_EQ(app->GetCursorNum(), 0);
        // All four slots, from 3 down to 0, must show the same system picture after a refresh.
        for (int slot = 3; slot >= 0; --slot) {
            app->SetCursorNum(slot);
            app->RefreshCursor();
            EXPECT_EQ(app->DisplayInterface()->cursorImage, c.system) << c.kind << " " << slot;
        }
        EXPECT_EQ(widget->image, c.picture) << c.kind;
        EXPECT_EQ(widget->pulse, c.pulse) << c.kind;
        // Only the hand has a largest scale of 0; every other kind, unknown ones included, has
        // 0.9.
        EXPECT_FLOAT_EQ(widget->largestScale, c.kind == CURSOR_HAND ? 0.0f : 0.9f) << c.kind;
    }
}

TEST_F(BoardSwitchTest, ALockedCursorShowsTheClosedHandAndTakesTheLastKindOnUnlock)
{
    CursorWidget* widget = app->GetCursorWidget();
    app->SetCursorType(CURSOR_HAND);
    // Locking switches the widget to its second picture, the closed hand.
    app->LockCursor();
    EXPECT_TRUE(widget->useSecond);
    EXPECT_EQ(widget->secondImage, IMAGE_CURSOR_HAND2);
    // A kind set while locked is not shown; it is kept for the unlock.
    app->SetCursorType(CURSOR_MAGNIFIER);
    EXPECT_EQ(app->CursorKindShown(), CURSOR_HAND);
    EXPECT_TRUE(widget->useSecond);
    // Unlocking shows the kind set last, the magnifier, and leaves the second picture.
    app->UnlockCursor();
    EXPECT_EQ(app->CursorKindShown(), CURSOR_MAGNIFIER);
    EXPECT_FALSE(widget->useSecond);
    EXPECT_EQ(widget->image, IMAGE_CURSOR_MAGNIFIER);
    // Unlocking when not locked changes nothing.
    app->UnlockCursor(); // not locked: nothing
    EXPECT_EQ(app->CursorKindShown(), CURSOR_MAGNIFIER);
}

TEST_F(BoardSwitchTest, SwitchingToWindowedIsKeptInTheCurrentProfile)
{
    // A true first argument is windowed, stored as FullScreen 0 in the current profile; false
    // stores 1.
    app->SwitchScreenMode(true, false, false);
    EXPECT_EQ(Profiles::Instance().GetString("Options", "FullScreen"), "0");
    app->SwitchScreenMode(false, false, false);
    EXPECT_EQ(Profiles::Instance().GetString("Options", "FullScreen"), "1");
}

TEST_F(GameAppTest, TheApplicationGoesInAnyStateOfASwitchAndEveryBoardGoesOnce)
{
    // The four states the app can be in when it is destroyed during a switch.
    enum class State { Transition, TransitionAndQueued, Loading, LoadingAndQueued };
    // What each board was given, up to its deletion.
    const struct {
        State state;
        const char* expected;
    } cases[] = {
        {State::Transition, "Menu:init Menu:load Menu:start Menu:left Menu:deleted "},
        {State::TransitionAndQueued, "Menu:init Menu:load Menu:start Menu:left Menu:deleted Game:deleted "},
        {State::Loading, "Game:init Game:load Game:left Game:deleted "},
        {State::LoadingAndQueued, "Game:init Game:load Game:left Game:deleted Menu:deleted "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Declared outside the app's block, so the board destructors that write to it during the
        // app's destruction still have a live string.
        std::string log;
        {
            TestGameApp app;
            app.Initialize();
            ASSERT_TRUE(env.fatalExits.empty());
            const bool loading = c.state == State::Loading || c.state == State::LoadingAndQueued;
            auto firstMade = std::make_unique<RecordingBoard>(loading ? "Game" : "Menu", loading, &log);
            auto* first = firstMade.get();
            // 300 ms of real sleep in LoadImages keeps the loading under way when the app's block
            // ends.
            first->loadMs = 300; // still loading when the application goes
            app.SwitchToBoard(std::move(firstMade));
            if (loading) {
                // Steps until the loading screen shows, so the app is destroyed mid-load.
                for (int i = 0; i < 500 && !app.GetLoadingScreen(); ++i)
                    app.Step(env.clock, 10);
                ASSERT_NE(app.GetLoadingScreen(), nullptr);
            } else {
                ASSERT_NE(app.Transformer(), nullptr);
            }
            if (c.state == State::TransitionAndQueued)
                app.SwitchToBoard(std::make_unique<RecordingBoard>("Game", false, &log));
            if (c.state == State::LoadingAndQueued)
                app.SwitchToBoard(std::make_unique<RecordingBoard>("Menu", false, &log));
        }
        EXPECT_EQ(log, c.expected);
        // Each case destroys the singletons so the next starts afresh.
        SingletoneBase::DestroyAll();
    }
}

TEST_F(BoardSwitchTest, FocusTakesTheCustomCursorsAwayAndBackAndTellsTheBoard)
{
    app->SwitchToBoard(std::make_unique<RecordingBoard>("Menu", false, &log));
    ASSERT_TRUE(StepUntil([&] { return app->Transformer() == nullptr; }));
    log.clear();

    // Losing focus turns the painted cursors off.
    app->OnLostFocus();
    EXPECT_FALSE(app->Cursors().CustomCursors());
    // Saved meanwhile: the player's own choice, not the inactive state.
    app->SaveRegistrySettings();
    int32_t stored = -1;
    ASSERT_TRUE(app->RegistryReadDWord("CustomCursors", stored));
    // The saved value is the player's choice, 1, not the state while unfocused, and saving does
    // not turn the cursors back on.
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(app->Cursors().CustomCursors());
    app->OnGotFocus();
    EXPECT_TRUE(app->Cursors().CustomCursors());
    // The board is told of losing focus and of getting it back, in that order.
    EXPECT_EQ(log, "Menu:deactivated Menu:activated ");

    // The player turns them off: focus coming back keeps them off.
    app->EnableCustomCursors(false);
    app->OnLostFocus();
    app->OnGotFocus();
    // A choice of off made before the focus change survives getting focus back, and is what is
    // stored.
    EXPECT_FALSE(app->Cursors().CustomCursors());
    app->SaveRegistrySettings();
    ASSERT_TRUE(app->RegistryReadDWord("CustomCursors", stored));
    EXPECT_EQ(stored, 0);
}

// Records the screen mode it is told of.
class ModeDialog : public Dialog {
public:
    // Dialog id 7 is the id the test shows and closes it under.
    explicit ModeDialog(std::string* log) : Dialog(7, false, u"", u"", u"", 0), log(log) {}
    // Appends the mode it is told of to the shared log.
    void OnScreenModeChanged(bool windowed) override { *log += windowed ? "dialog:windowed " : "dialog:fullscreen "; }
    std::string* log;
};

TEST_F(BoardSwitchTest, AScreenModeSwitchReachesDialogsCursorAndBoard)
{
    app->SwitchToBoard(std::make_unique<RecordingBoard>("Menu", false, &log));
    ASSERT_TRUE(StepUntil([&] { return app->Transformer() == nullptr; }));
    app->ShowDialog(7, new ModeDialog(&log));
    app->SetCursorType(CURSOR_MAGNIFIER);
    log.clear();

    // The dialog is told before the board; the cursor kind survives the switch.
    app->SwitchScreenMode(true, false, true);
    EXPECT_EQ(log, "dialog:windowed Menu:windowed ");
    EXPECT_EQ(app->CursorKindShown(), CURSOR_MAGNIFIER);
    app->WindowState().SetMouseInside(true);
    app->EnableCustomCursors(true);
    // After the switch the magnifier still shows a blank system picture with the widget drawing
    // the magnifier.
    EXPECT_EQ(app->DisplayInterface()->cursorImage, app->blankCursorImage.get());
    EXPECT_EQ(app->GetCursorWidget()->image, IMAGE_CURSOR_MAGNIFIER);
    // Closed before TearDown destroys the app.
    app->CloseDialog(7, true, true);
}

TEST_F(BoardSwitchTest, WithoutACurrentProfileAScreenModeSwitchWritesNoProfile)
{
    Profiles& profiles = Profiles::Instance();
    // Removing the developer's file leaves no current profile.
    ASSERT_TRUE(profiles.RemoveCachedFile(u"Developer"));
    ASSERT_EQ(profiles.CurrentName(), u"");
    app->SwitchScreenMode(true, false, false);
    // With no current profile the switch creates no profile and writes no file.
    EXPECT_TRUE(profiles.HasNoProfiles());
    EXPECT_TRUE(fs::is_empty(UserFolder() + "/profiles"));
}

// A board made by name, as the options screen's way back makes one.
class NamedBoard : public BaseBoard {
public:
    // Keeps the constructor's argument in name so the test can see which name the board was made
    // with; its board name is always "Game".
    explicit NamedBoard(std::string name) : BaseBoard(false), name(std::move(name)) {}
    std::string GetBoardName() override { return "Game"; }
    std::string name;
};

TEST_F(BoardSwitchTest, TheOptionsWayBackMakesTheNamedBoardAndSwitchesToIt)
{
    // Made through the base pointer, so the call goes through OptionsFunc's virtual MakeBoard.
    std::unique_ptr<OptionsFunc> back = std::make_unique<OptionsBoardFunc<NamedBoard>>("Hall");
    // Builds a NamedBoard from the stored name and asks the app to switch to it, which makes it
    // the next board.
    back->MakeBoard();
    auto* made = dynamic_cast<NamedBoard*>(app->NextBoard());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "Hall");
    // The made board then becomes current once its transition ends.
    ASSERT_TRUE(StepUntil([&] { return app->CurrentBoard() == made && !app->Transformer(); }));
}

} // namespace
} // namespace Quib
