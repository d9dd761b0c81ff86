/*
 * Exercises the sound table by name. A scratch sounds.ini is loaded into a Sounds object whose
 * plays go to a recording manager, so tests can check which file was chosen, how volume and pan
 * were set, what was logged and what was released. Random choice is pinned with Quib::srand so
 * each run draws the same files. A last test plays every name of the generated game data through
 * the real manager on the headless device and checks that each one makes sound.
 */
#include "src/Sounds.h"

#include "framework/files/IniData.h"
#include "framework/files/Random.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/support/LogCapture.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// A sound table in a scratch working directory, played through a
// recording manager.
class SoundsTest : public ::testing::Test {
protected:
    // Members build in declaration order: cwd switches into dir's path, so dir must come first;
    // sounds is declared last, so it is destroyed before the manager and host it plays through.
    SoundsTest() : cwd(dir.Path())
    {
        host.soundManager = &manager;
        // Each name maps to a comma-separated file list; the spaces around the entries of "two"
        // are trimmed, as the tests expect "data\sound\a" and "data\sound\b".
        dir.WriteFile("res/sounds.ini", "[sounds]\r\n"
                                        "two = a , b\r\n"
                                        "one=a\r\n"
                                        "broken=a,gone\r\n"
                                        "empty=\r\n"
                                        "buttonPress=press\r\n"
                                        "buttonEnter=enter\r\n"
                                        "pause=bell\r\n"
                                        "KeyPick=pick\r\n"
                                        "KeyPlaceRight=right\r\n"
                                        "KeyPlace=place\r\n"
                                        "SpyMove=spy\r\n");
        manager.missing.insert("data\\sound\\gone");
        sounds.LoadIni();
    }

    TempDir dir;
    ScopedWorkingDirectory cwd;
    LogCapture log;
    RecordingSoundManager manager;
    FakeShellHost host;
    Sounds sounds;
};

TEST_F(SoundsTest, ANameOfTwoFilesPlaysEitherChosenAnewEachTime)
{
    // A fixed seed makes the forty draws repeatable, and with it both files of "two" come up.
    Quib::srand(7);
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        SoundInstance* instance = sounds.Play("two", true, false, false, 0.5, -1.0);
        ASSERT_NE(instance, nullptr);
        heard.insert(manager.FileOf(instance));
    }
    EXPECT_EQ(heard, (std::set<std::string>{"data\\sound\\a", "data\\sound\\b"}));
    // The manager records every load request, so exactly two entries show each file was loaded
    // once and then reused.
    EXPECT_EQ(manager.loadsAsked, (std::vector<std::string>{"data\\sound\\a", "data\\sound\\b"})); // loaded once
    EXPECT_TRUE(log.Contains("Loaded sound: \"b\" (name=\"two\")"));
}

TEST_F(SoundsTest, PlaySetsPanVolumeLoopingAndRelease)
{
    struct Case {
        double volume, pan;
        bool loop, autoRelease;
        double wantVolume;
        int wantPan;
    };
    // Pan is scaled by 10000 and truncated: -1.0 gives -10000, 0.25 gives 2500, and 0.99999 gives
    // 9999 rather than 10000.
    const Case cases[] = {
        {0.5, -1.0, true, false, 0.5, -10000},
        {-1.0, 0.25, false, true, 1.0, 2500},    // -1 keeps the sound's own volume
        {0.8, 0.99999, false, false, 0.8, 9999}, // truncated
    };
    for (const Case& c : cases) {
        auto* instance = static_cast<RecordingInstance*>(
            sounds.Play("one", c.autoRelease, c.loop, false, c.volume, c.pan));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->volume, c.wantVolume);
        // SetVolume is called only when a volume other than -1 is passed.
        EXPECT_EQ(instance->volumes.empty(), c.volume == -1.0);
        EXPECT_EQ(instance->pan, c.wantPan);
        EXPECT_EQ(instance->looping, c.loop);
        EXPECT_EQ(instance->autoReleased, c.autoRelease);
        EXPECT_TRUE(instance->playing);
    }
}

TEST_F(SoundsTest, VolumeZeroPlaysOnlyWhenForced)
{
    // Without the force flag a zero volume returns null before any instance is asked of the
    // manager.
    EXPECT_EQ(sounds.Play("one", true, false, false, 0.0, 0.0), nullptr);
    EXPECT_TRUE(manager.instances.empty());
    auto* forced = static_cast<RecordingInstance*>(sounds.Play("one", false, true, true, 0.0, 0.0));
    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(forced->playing);
    EXPECT_EQ(forced->volume, 0.0);
}

// A play draws the same random numbers whatever comes of it: aloud, at
// volume 0 (a demo replayed with the sound off) or with no channel free (a
// sound card that has not played its sounds out yet), so that a demo
// replays the recorded way.
TEST_F(SoundsTest, APlayDrawsTheSameAloudSilentOrWithoutAChannel)
{
    // Each run reseeds, makes five plays and returns the next random number, so equal results mean
    // the plays drew the same count of numbers.
    const auto nextAfter = [this](double volume, bool channelFree) {
        manager.noChannels = !channelFree;
        Quib::srand(11);
        for (int i = 0; i < 5; ++i)
            sounds.Play("two", true, false, false, volume, 0.0);
        return Quib::rand();
    };
    const int aloud = nextAfter(0.7, true);
    EXPECT_EQ(nextAfter(0.0, true), aloud);
    EXPECT_EQ(nextAfter(0.7, false), aloud);
}

TEST_F(SoundsTest, FailuresAreLoggedAndSilent)
{
    // The second file is missing: the first play fails, later plays use the first file.
    EXPECT_EQ(sounds.Play("broken", true, false, false, 1.0, 0.0), nullptr);
    // The first play of "broken" loads its list and fails on the missing file; the log names the
    // file, the table and the name.
    EXPECT_TRUE(log.Contains("Can't load sound \"gone\", declared in sounds.ini (name=\"broken\")"));
    for (int i = 0; i < 5; ++i) {
        SoundInstance* instance = sounds.Play("broken", true, false, false, 1.0, 0.0);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(manager.FileOf(instance), "data\\sound\\a");
    }

    EXPECT_EQ(sounds.Play("nothing", true, false, false, 1.0, 0.0), nullptr);
    EXPECT_TRUE(log.Contains("Sound \"nothing\" not found in sounds.ini [\"sounds\"]"));
    // An empty list loads nothing and Load returns -1.
    EXPECT_EQ(sounds.Load("empty"), -1);
    EXPECT_TRUE(log.Contains("Empty sound list for \"empty\" in sounds.ini [\"sounds\"]"));

    // With no channel free the manager hands back null, so Play returns null and logs the name.
    manager.noChannels = true;
    EXPECT_EQ(sounds.Play("one", true, false, false, 1.0, 0.0), nullptr);
    EXPECT_TRUE(log.Contains("Sound not found: tag=\"one\""));
}

TEST_F(SoundsTest, PreloadLoadsOnceAndUnloadAllReleasesEveryId)
{
    sounds.Preload("two");
    sounds.Preload("two");
    sounds.Preload("one");
    // Three requests: a and b for "two", then a again for "one", since the manager logs every
    // request; the second Preload of "two" adds none.
    EXPECT_EQ(manager.loadsAsked.size(), 3u);
    ASSERT_TRUE(sounds.IsLoaded("two"));
    // Released name by name, in name order.
    std::vector<int> ids = *sounds.LoadedIds("one");
    ids.insert(ids.end(), sounds.LoadedIds("two")->begin(), sounds.LoadedIds("two")->end());
    // The expected order, "one" then "two", is built before UnloadAll empties the loaded ids.
    sounds.UnloadAll();
    EXPECT_EQ(manager.released, ids);
    EXPECT_FALSE(sounds.IsLoaded("two"));
    // The definitions stay: the name loads again.
    EXPECT_NE(sounds.Load("two"), -1);
}

TEST_F(SoundsTest, InterfaceSoundsAndEffectsPlayAtTheEffectVolumeCentred)
{
    // Sounds::Instance() is an object apart from the fixture's sounds, so it loads the scratch
    // table itself and is unloaded at the end so later tests do not inherit its loaded ids.
    Sounds::Instance().LoadIni();
    host.sfxVolume = 0.3;
    // Types 2 and 3 share the bell and 0 and 4 the press; 5, 6, 11 and -1 play nothing and must
    // not ask for an instance.
    const std::pair<int, const char*> cases[] = {{0, "press"}, {1, "enter"}, {2, "bell"},  {3, "bell"},
                                                 {4, "press"}, {5, nullptr}, {6, nullptr}, {7, "pick"},
                                                 {8, "right"}, {9, "place"}, {10, "spy"},  {11, nullptr},
                                                 {-1, nullptr}};
    for (const auto& [type, file] : cases) {
        const size_t before = manager.instances.size();
        PlayUiSound(type);
        if (!file) {
            EXPECT_EQ(manager.instances.size(), before) << type;
            continue;
        }
        ASSERT_EQ(manager.instances.size(), before + 1) << type;
        const RecordingInstance& played = *manager.instances.back();
        EXPECT_EQ(manager.FileOf(&played), std::string("data\\sound\\") + file);
        EXPECT_EQ(played.volume, 0.3);
        EXPECT_EQ(played.pan, 0);
        EXPECT_TRUE(played.autoReleased);
        EXPECT_FALSE(played.looping);
    }
    Sounds::Instance().UnloadAll();
}

// Every name of the generated table through the real sound manager on the
// headless device, from loose files and from game.dat alike.
TEST(SoundsDataTest, EveryGeneratedSoundNameLoadsAndSounds)
{
    // The rig points the fake host at a real DSoundManager on a headless device, with the
    // generated game data as working directory.
    GeneratedDataSounds rig;
    Sounds sounds;
    sounds.LoadIni();
    IniData ini;
    ini.LoadFile("res\\sounds.ini");
    std::vector<std::string> names;
    ini.GetKeyNames("sounds", names);
    // Names come from the table itself, so every name the data declares is played.
    ASSERT_GE(names.size(), 9u);
    for (const std::string& name : names) {
        auto* instance = static_cast<DSoundInstance*>(sounds.Play(name, false, false, false, 1.0, 0.0));
        ASSERT_NE(instance, nullptr) << name;
        EXPECT_TRUE(instance->IsPlaying()) << name;
        // 2000 frames are mixed from the device; any nonzero sample counts as sound.
        const std::vector<int16_t> out = rig.device.Render(2000);
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; })) << name;
        instance->Stop();
        instance->Release();
    }
    sounds.UnloadAll();
    // After UnloadAll the real manager holds no sounds, so every id loaded by the plays was
    // released.
    EXPECT_EQ(rig.manager.GetNumSounds(), 0);
}

} // namespace
} // namespace Quib::Testing
