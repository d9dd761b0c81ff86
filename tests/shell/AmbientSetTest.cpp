/*
 * Tests the ambient sets: each is read from data/ambient/<name>.ini with one sound per section,
 * started, driven by UpdateAmbientSounds in steps of a hundredth of a second, reset to fade out,
 * released and freed. The fixture writes its files into a scratch folder, loads the sound table
 * from them and plays through a recording manager, so each instance's volume, looping, plays and
 * release can be checked. An instance's volume is the sound's level times its drawn volume times
 * the host's ambient volume times AmbientMul. The two data tests play the generated harbour set
 * through the real manager on the headless device.
 */
#include "src/AmbientSet.h"

#include "framework/files/Random.h"
#include "framework/sound/DSoundManager.h"
#include "platform/headless/HeadlessAudio.h"
#include "src/Sounds.h"
#include "tests/support/LogCapture.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Each update is 0.01 s, so 100 steps are one second: a fade of 2 reaches level 0.5 after 100
// steps.
constexpr float kStep = 0.01f;

// Ambient sets in a scratch folder, played through the sound table and a
// recording manager, at ambient volume 0.5 and [Game] AmbientMul 0.8.
class AmbientSetTest : public ::testing::Test {
protected:
    // The working directory moves to the scratch folder, so res/sounds.ini and data/ambient
    // resolve there; dir is declared before cwd, so its path exists when cwd is built.
    AmbientSetTest() : cwd(dir.Path())
    {
        // The sets reach the manager, the ambient volume and AmbientMul through the fake host, so
        // these are set before any set is loaded.
        host.soundManager = &manager;
        host.ambientVolume = 0.5;
        host.settings["Game:AmbientMul"] = "0.8";
        dir.WriteFile("res/sounds.ini", "[sounds]\r\nwind=wind\r\nbird=bird\r\nsea=sea\r\n");
        // Reads the sounds.ini just written, mapping the tags wind, bird and sea to sounds of the
        // same names.
        Sounds::Instance().LoadIni();
    }
    ~AmbientSetTest() override
    {
        // The cache goes first, so the sets let go of their instances before the sound table is
        // emptied, and the next test starts with no registered sets.
        DestroyAmbientSetCache();
        Sounds::Instance().UnloadAll();
    }

    // Writes the set's ini and loads it; every call registers another set, even for a name already
    // used.
    AmbientSet* Set(const std::string& name, const std::string& text)
    {
        dir.WriteFile("data/ambient/" + name + ".ini", text);
        return LoadAmbientSet(name);
    }
    static void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            UpdateAmbientSounds(kStep);
    }
    // The single recorded instance, or null when there are none or more than one.
    RecordingInstance* Only() { return manager.instances.size() == 1 ? manager.instances.front().get() : nullptr; }

    TempDir dir;
    ScopedWorkingDirectory cwd;
    LogCapture log;
    RecordingSoundManager manager;
    FakeShellHost host;
};

TEST_F(AmbientSetTest, TheIniFileMakesOneSoundPerSection)
{
    // Volume "0.2/0.4, 1" is two ranges, one a span and one a lone value; "yes" is not a loop, so
    // bird is a one-shot.
    AmbientSet* set = Set("coast", "[Wind]\r\nloop=1\r\nvolume=0.2/0.4, 1\r\nfade=2\r\n"
                                   "[bird]\r\ndelay=5\r\npause=3/6\r\npan=-1/1\r\nloop=yes\r\n");
    ASSERT_EQ(set->sounds.size(), 2u);
    const AmbientSound& wind = set->sounds[0];
    EXPECT_EQ(wind.soundName, "wind"); // lower-cased
    EXPECT_TRUE(wind.loop);
    // A loop starts at level 0 to fade in; a one-shot starts at level 1.
    EXPECT_EQ(wind.level, 0.0f);
    EXPECT_EQ(wind.volume, (AmbientRangeList{{0.2f, 0.4f}, {1.0f, 1.0f}}));
    EXPECT_EQ(wind.fade, (AmbientRangeList{{2.0f, 2.0f}}));
    EXPECT_TRUE(wind.delay.empty());
    const AmbientSound& bird = set->sounds[1];
    EXPECT_FALSE(bird.loop); // only "1" is a loop
    EXPECT_EQ(bird.level, 1.0f);
    EXPECT_EQ(bird.pause, (AmbientRangeList{{3.0f, 6.0f}}));
    EXPECT_FALSE(bird.active);

    // A missing file gives an empty set, yet it is still registered, making two.
    EXPECT_TRUE(LoadAmbientSet("missing")->sounds.empty());
    EXPECT_EQ(AmbientSetCount(), 2u); // every call registers a new set
}

TEST_F(AmbientSetTest, ARandomValuePicksARangeThenAValueInIt)
{
    // A fixed seed makes the 1000 draws repeatable; each of the two ranges is picked about half
    // the time, 500 plus or minus 80.
    Quib::srand(3);
    const AmbientRangeList ranges{{0.2f, 0.4f}, {1.0f, 1.0f}};
    int low = 0, one = 0;
    for (int i = 0; i < 1000; ++i) {
        const float v = RandomAmbientValue(ranges);
        if (v == 1.0f) {
            ++one;
        } else {
            ++low;
            EXPECT_GE(v, 0.2f);
            EXPECT_LT(v, 0.4f);
        }
    }
    EXPECT_NEAR(low, 500, 80);
    EXPECT_NEAR(one, 500, 80);
    // An empty list has nothing to draw from and gives 0.
    EXPECT_EQ(RandomAmbientValue({}), 0.0f);
}

TEST_F(AmbientSetTest, ALoopFadesInOverItsFadeTimeAndOutOnStop)
{
    AmbientSet* set = Set("a", "[wind]\r\nloop=1\r\nvolume=0.5\r\nfade=2\r\n");
    set->StartAll();
    RecordingInstance* loop = Only();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->playing);
    EXPECT_TRUE(loop->looping);
    EXPECT_FALSE(loop->autoReleased);
    EXPECT_EQ(loop->volume, 0.0); // forced in at level 0

    const AmbientSound& wind = set->sounds[0];
    // At 0.5 level per second, 100 steps give level 0.5 and a volume of 0.5 level x 0.5 drawn x
    // 0.5 ambient x 0.8 = 0.1; at 200 steps, level 1 gives 0.2.
    Steps(100);
    EXPECT_NEAR(wind.level, 0.5f, 1e-4);
    EXPECT_NEAR(loop->volume, 0.5 * 0.5 * 0.5 * 0.8, 1e-5);
    Steps(100); // 2 seconds
    EXPECT_NEAR(wind.level, 1.0f, 1e-4);
    EXPECT_NEAR(loop->volume, 0.5 * 0.5 * 0.8, 1e-5);
    // One more update is needed to see the fade marked done.
    Steps(1);
    EXPECT_FALSE(wind.fading);
    EXPECT_EQ(wind.level, 1.0f);

    // The fade-out runs at the fade-in's speed: half after 100 steps, finished after 201.
    set->ResetAll();
    Steps(100);
    EXPECT_NEAR(wind.level, 0.5f, 1e-4);
    EXPECT_TRUE(loop->playing);
    Steps(101);
    EXPECT_EQ(wind.level, 0.0f);
    EXPECT_TRUE(wind.finished);
    EXPECT_FALSE(loop->playing); // stopped, kept for the next start
    EXPECT_FALSE(loop->released);

    // The stopped instance is reused rather than a new one made, so there is still one instance,
    // now played twice.
    set->StartAll();
    EXPECT_EQ(manager.instances.size(), 1u);
    EXPECT_TRUE(loop->playing);
    EXPECT_EQ(loop->plays, 2);
    EXPECT_FALSE(wind.finished);
}

TEST_F(AmbientSetTest, OneShotsPlayAfterTheDelayThenEveryPause)
{
    // A delay of 5 s is 500 steps to the first play; pauses of 3 to 6 s are 300 to 600 steps
    // apart, with one step of slack each way.
    AmbientSet* set = Set("a", "[bird]\r\ndelay=5\r\npause=3/6\r\nvolume=1\r\n");
    set->StartAll();
    std::vector<int> playSteps;
    for (int step = 1; step <= 3000; ++step) {
        const size_t before = manager.instances.size();
        UpdateAmbientSounds(kStep);
        if (manager.instances.size() > before) {
            playSteps.push_back(step);
            RecordingInstance* shot = manager.instances.back().get();
            EXPECT_FALSE(shot->looping);
            // A one-shot plays at level 1: 1 x 0.5 ambient x 0.8 = 0.4.
            EXPECT_NEAR(shot->volume, 0.5 * 0.8, 1e-6);
            shot->playing = false; // the one-shot ends at once
        }
    }
    ASSERT_GE(playSteps.size(), 5u);
    EXPECT_NEAR(playSteps[0], 500, 1);
    for (size_t i = 1; i < playSteps.size(); ++i) {
        EXPECT_GE(playSteps[i] - playSteps[i - 1], 299);
        EXPECT_LE(playSteps[i] - playSteps[i - 1], 601);
    }
    // Ended one-shots are released and dropped.
    Steps(1);
    for (const auto& instance : manager.instances)
        EXPECT_TRUE(instance->released);
    EXPECT_TRUE(set->sounds[0].instances.empty());
}

// A loop that finds every channel taken keeps what it drew and starts once
// a channel is free: started, stopped and started again, it draws what a
// loop that found its channel draws, and plays at the same volume and pan.
TEST_F(AmbientSetTest, ALoopThatFindsNoChannelWaitsForOneAndDrawsNothingAnew)
{
    struct Heard {
        int next;
        double volume;
        int pan;
    };
    // Both runs seed alike, so the next rand value shows whether the run without channels drew
    // more values than the run that found one.
    const auto run = [this](bool channelFree) {
        manager.noChannels = !channelFree;
        Quib::srand(5);
        AmbientSet* set = Set("a", "[wind]\r\nloop=1\r\nvolume=0.2/0.4\r\npan=-1/1\r\nfade=0.5\r\n");
        set->StartAll();
        Steps(100);
        set->ResetAll();
        Steps(100);
        EXPECT_TRUE(set->sounds[0].finished);
        set->StartAll();
        Steps(10);
        // Channels come back here, ten updates after the restart.
        manager.noChannels = false;
        Steps(10);
        const RecordingInstance& loop = *manager.instances.back();
        EXPECT_TRUE(loop.playing && loop.looping);
        const Heard heard{Quib::rand(), loop.volume, loop.pan};
        DestroyAmbientSetCache();
        return heard;
    };
    const Heard free = run(true);
    EXPECT_EQ(log.Count("Sound not found"), 0);
    const Heard waited = run(false);
    EXPECT_EQ(waited.next, free.next);
    EXPECT_EQ(waited.volume, free.volume);
    EXPECT_EQ(waited.pan, free.pan);
    // Only one miss is logged although the loop tried for ten updates.
    EXPECT_EQ(log.Count("Sound not found: tag=\"wind\""), 1); // the tries after the first are not logged
}

TEST_F(AmbientSetTest, AFadeOfZeroOrLessCompletesInOneUpdate)
{
    // A fade of 0, a negative one and an empty one all give a speed of 1000, so one 0.01 s update
    // moves the level by 10, past its full range.
    for (const char* fade : {"0", "-2", ""}) {
        AmbientSet* set = Set("a", std::string("[sea]\r\nloop=1\r\nvolume=1\r\nfade=") + fade + "\r\n");
        set->StartAll();
        EXPECT_EQ(set->sounds[0].fadeSpeed, 1000.0f) << fade;
        Steps(1);
        EXPECT_EQ(set->sounds[0].level, 1.0f) << fade;
        EXPECT_FALSE(set->sounds[0].fading) << fade;
        set->ResetAll();
        Steps(1);
        EXPECT_TRUE(set->sounds[0].finished) << fade;
    }
}

TEST_F(AmbientSetTest, ReleasedSetsAreFreedOnceNothingOfThemPlays)
{
    // Never started: freed at the next update.
    AmbientSet* idle = Set("idle", "[wind]\r\nloop=1\r\nfade=1\r\n");
    // Releasing does not free at once; the next update does.
    ReleaseAmbientSet(idle);
    EXPECT_EQ(AmbientSetCount(), 1u);
    Steps(1);
    EXPECT_EQ(AmbientSetCount(), 0u);

    // Reset, then released: freed when the fade-out is over.
    AmbientSet* reset = Set("reset", "[wind]\r\nloop=1\r\nvolume=1\r\nfade=1\r\n");
    reset->StartAll();
    // 150 steps at a fade of 1 leave the loop at full level; its one-second fade-out keeps the set
    // after 50 steps and ends before 110.
    Steps(150);
    reset->ResetAll();
    ReleaseAmbientSet(reset);
    Steps(50);
    EXPECT_EQ(AmbientSetCount(), 1u);
    Steps(60);
    EXPECT_EQ(AmbientSetCount(), 0u);
    EXPECT_TRUE(manager.instances.back()->released);

    // Released while playing: it fades out on its own, then is freed.
    AmbientSet* playing = Set("playing", "[wind]\r\nloop=1\r\nvolume=1\r\nfade=1\r\n[bird]\r\nfade=1\r\n");
    playing->StartAll();
    RecordingInstance* loop = manager.instances.back().get();
    Steps(150);
    ReleaseAmbientSet(playing);
    Steps(50);
    EXPECT_TRUE(loop->playing);
    // Halfway out, the loop's volume is 0.5 x 1 x 0.5 x 0.8 = 0.2.
    EXPECT_LT(loop->volume, 0.3);
    Steps(60);
    EXPECT_EQ(AmbientSetCount(), 0u);
    EXPECT_TRUE(loop->released);

    // Kept sets stay; the cache frees them at exit and lets go of their sounds.
    AmbientSet* kept = Set("kept", "[wind]\r\nloop=1\r\nvolume=1\r\n");
    kept->StartAll();
    // A set that is never released stays registered however long it plays.
    Steps(500);
    EXPECT_EQ(AmbientSetCount(), 1u);
    DestroyAmbientSetCache();
    EXPECT_EQ(AmbientSetCount(), 0u);
    EXPECT_TRUE(manager.instances.back()->released);
    EXPECT_FALSE(manager.instances.back()->playing);
}

TEST_F(AmbientSetTest, TheAmbientVolumeIsReappliedWhenItChanges)
{
    AmbientSet* set = Set("a", "[wind]\r\nloop=1\r\nvolume=0.5\r\nfade=0\r\n");
    set->StartAll();
    // With fade 0 the level is full after these updates: 1 x 0.5 x 0.5 x 0.8 = 0.2.
    Steps(2);
    RecordingInstance* loop = Only();
    ASSERT_NE(loop, nullptr);
    EXPECT_NEAR(loop->volume, 0.5 * 0.5 * 0.8, 1e-6);
    host.ambientVolume = 1.0;
    // Recomputes the playing loop at once, without an update, to 1 x 0.5 x 1 x 0.8 = 0.4.
    ApplyAmbientVolume();
    EXPECT_NEAR(loop->volume, 0.5 * 0.8, 1e-6);
}

TEST_F(AmbientSetTest, WithoutAmbientMulEverySoundIsSilentAndTheLogSaysSoOnce)
{
    // Without the setting AmbientMul counts as 0, which zeroes every product.
    host.settings.erase("Game:AmbientMul");
    AmbientSet* set = Set("a", "[wind]\r\nloop=1\r\nvolume=1\r\nfade=0\r\n[bird]\r\nvolume=1\r\nfade=0\r\n");
    set->StartAll();
    Steps(300);
    ASSERT_FALSE(manager.instances.empty());
    for (const auto& instance : manager.instances)
        EXPECT_EQ(instance->volume, 0.0);
    // Logged once over 300 updates and two sounds.
    EXPECT_EQ(log.Count("Ambient sounds are silent: [Game] AmbientMul is 0"), 1);
}

// The generated harbour: a sea loop and gulls, through the real sound
// manager on the headless device.
TEST(AmbientDataTest, TheGeneratedHarbourSetSounds)
{
    GeneratedDataSounds rig;
    // AmbientMul is set before the table and the set are loaded.
    rig.host.settings["Game:AmbientMul"] = "0.8";
    Sounds::Instance().LoadIni();
    AmbientSet* harbour = LoadAmbientSet("harbour");
    ASSERT_EQ(harbour->sounds.size(), 2u);
    EXPECT_EQ(harbour->sounds[0].soundName, "waves");
    EXPECT_TRUE(harbour->sounds[0].loop);
    EXPECT_EQ(harbour->sounds[1].soundName, "gull");
    EXPECT_EQ(harbour->sounds[1].delay, (AmbientRangeList{{3.0f, 8.0f}}));
    // Loads the gull before its first play.
    harbour->PreloadAll();
    EXPECT_TRUE(Sounds::Instance().IsLoaded("gull"));
    harbour->StartAll();
    bool heard = false;
    // Up to 300 updates, rendering the device's output after each, until any sample is not zero.
    for (int i = 0; i < 300 && !heard; ++i) {
        UpdateAmbientSounds(kStep);
        const std::vector<int16_t> out = rig.device.Render(441);
        heard = std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    }
    EXPECT_TRUE(heard);
    ReleaseAmbientSet(harbour);
    // Updates until the released set's sounds have faded and it is freed.
    for (int i = 0; i < 1000 && AmbientSetCount() > 0; ++i)
        UpdateAmbientSounds(kStep);
    EXPECT_EQ(AmbientSetCount(), 0u);
    DestroyAmbientSetCache();
    Sounds::Instance().UnloadAll();
}

// The harbour's waves, started while every channel is taken by sounds that
// have not ended, are silent until one is let go, then heard.
TEST(AmbientDataTest, TheWavesAreHeardOnceAChannelIsFree)
{
    GeneratedDataSounds rig;
    rig.host.settings["Game:AmbientMul"] = "0.8";
    Sounds::Instance().LoadIni();
    std::vector<SoundInstance*> taken; // silent, never let go by themselves
    // Plays gulls until Play returns null, so every channel is held.
    for (SoundInstance* held; (held = Sounds::Instance().Play("gull", false, false, true, 0.0, 0.0));)
        taken.push_back(held);
    ASSERT_EQ(taken.size(), size_t(DSoundManager::kMaxChannels));
    AmbientSet* harbour = LoadAmbientSet("harbour");
    harbour->StartAll();
    const auto updateHeard = [&rig] {
        UpdateAmbientSounds(kStep);
        const std::vector<int16_t> out = rig.device.Render(441);
        return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    };
    // For two seconds the waves can find no channel, make no instance and stay silent.
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE(updateHeard()) << "update " << i;
    EXPECT_TRUE(harbour->sounds[0].instances.empty());

    // Letting one go frees a channel; the waves take it within a second and make their one
    // instance.
    taken.back()->Release();
    taken.pop_back();
    bool heard = false;
    for (int i = 0; i < 100 && !heard; ++i)
        heard = updateHeard();
    EXPECT_TRUE(heard);
    EXPECT_EQ(harbour->sounds[0].instances.size(), 1u);
    // The held gulls are let go before the cache and the table are emptied.
    for (SoundInstance* held : taken)
        held->Release();
    DestroyAmbientSetCache();
    Sounds::Instance().UnloadAll();
}

} // namespace
} // namespace Quib::Testing
