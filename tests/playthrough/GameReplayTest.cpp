// Demo files played by the game program itself, started as a player starts
// it (src/Main.cpp), in a window on a virtual X server with its sound
// running in real time on SDL's dummy device, so that a track ends when the
// sound card has played it, at no fixed update. The playback keys are typed
// into the window as a player types them.
//   - The committed playthrough reaches the credits with the game complete,
//     at the recorded pace and fast-forwarded.
//   - A recording over which the music changes track again and again, in
//     the hidden-object level and before a puzzle is set up, replays at two
//     paces to the same player files, byte for byte, as recorded.
//   - A recording full of sounds, fast-forwarded, when the sound card plays
//     them far slower than the game makes them, replays to the same player
//     files again and again.
#include "framework/app/DemoFile.h"
#include "framework/sound/MusicInterface.h"
#include "src/screens/GameApp.h"
#include "src/Musics.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/playthrough/XKeyboard.h"
#include "tests/support/GameProgram.h"
#include "tests/support/LightRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Quib::Playthrough {
namespace {

using namespace Testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the recorded run lasted at its own pace.
std::chrono::milliseconds RecordedLength(const std::string& demoFile)
{
    DemoFileData demo;
    std::string error;
    if (!ParseDemoFile(TempDir::ReadFile(demoFile), demo, error))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(int64_t(demo.updateCount) * 10);
}

// One replay of a demo file by the program on a copy of the data, the
// keys typed once its window shows; the player files it ends with.
struct Replay {
    bool ended = false;
    int status = 0;
    std::chrono::milliseconds took{0};
    std::string output;
    std::string log; // log.html
    std::map<std::string, std::string> files; // name under the playback folder -> bytes
};

Replay PlayDemo(const VirtualDisplay& display, const std::string& demoFile, const std::string& keys,
                const std::function<void(const std::string& data)>& prepareData, std::chrono::seconds limit)
{
    Replay replay;
    ProgramHome home;
    if (prepareData)
        prepareData(home.data);
    const std::string user = home.dir / "share/Pelleranthe";
    fs::create_directories(user);
    fs::copy_file(demoFile, user + "/replayed.dmo");
    const auto began = Clock::now();
    Program game(home, {"-play", "-demofile=replayed.dmo"},
                 {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Display()}});
    if (!keys.empty()) {
        EXPECT_TRUE(TypeIntoLargestWindow(display.Display(), keys, kStartLimit)) << "no game window to type into";
    }
    replay.ended = game.WaitForEnd(limit);
    replay.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
    replay.status = game.Status();
    replay.output = game.Output();
    replay.log = home.Log();
    const std::string playback = user + "/_playback";
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(playback, error))
        if (entry.is_regular_file())
            replay.files[fs::relative(entry.path(), playback).string()] = TempDir::ReadFile(entry.path().string());
    return replay;
}

// "[section]" "key" of an ini text, empty when it is not there.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            current = line.substr(1, line.find(']') - 1);
        else if (current == section && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// What the player files say of the run's end, in the words of the recorded
// ending: "game complete", "progress 1.000".
std::vector<std::string> EndingFacts(const Replay& replay)
{
    std::vector<std::string> facts;
    const auto profile = replay.files.find("profiles/profile0.prf");
    if (profile == replay.files.end())
        return facts;
    if (IniValue(profile->second, "Main", "IsGameComplete") == "1")
        facts.push_back("game complete");
    char progress[32];
    std::snprintf(progress, sizeof progress, "progress %.3f",
                  std::atof(IniValue(profile->second, "Main", "Progress").c_str()));
    facts.push_back(progress);
    return facts;
}

void ExpectEnded(const Replay& replay)
{
    ASSERT_TRUE(replay.ended) << "still playing after " << replay.took.count() / 1000 << " s:\n" << replay.output;
    EXPECT_TRUE(WIFEXITED(replay.status) && WEXITSTATUS(replay.status) == 0)
        << Describe(replay.status) << "\n"
        << replay.output;
    EXPECT_EQ(replay.output.find("Demo out of step"), std::string::npos) << replay.output;
}

// The playback keys' paces: none, "0" (fast-forward to the end) and "m"
// (to the end at full speed). A fast-forwarded replay ends before the
// recorded run's length has passed, which the recorded pace cannot.
struct Pace {
    const char* name;
    const char* keys;
};

// The program plays on a virtual X server of its own.
class GameReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LightTestRun())
            GTEST_SKIP() << "the optimised build plays it";
        if (display.Display().empty())
            GTEST_SKIP() << "no virtual X server (Xvfb, Debian package xvfb) to play on";
    }
    VirtualDisplay display;
};

TEST_F(GameReplay, TheCommittedPlaythroughReachesTheCreditsAtItsPaceAndFastForwarded)
{
    const std::string demo = std::string(QUIB_PLAYTHROUGH_DIR) + "/playthrough.dmo";
    const auto length = RecordedLength(demo);
    ASSERT_GT(length.count(), 60000) << "no whole playthrough in " << demo;
    // What the recording ended with (the credits: the game complete).
    std::vector<std::string> recorded;
    std::istringstream end(TempDir::ReadFile(std::string(QUIB_PLAYTHROUGH_DIR) + "/end.txt"));
    for (std::string line; std::getline(end, line);)
        if (line == "fact game complete" || line.rfind("fact progress ", 0) == 0)
            recorded.push_back(line.substr(5));
    ASSERT_EQ(recorded, (std::vector<std::string>{"game complete", "progress 1.000"}));

    for (const Pace& pace : {Pace{"the recorded pace", ""}, Pace{"fast-forwarded with 0", "0"}}) {
        SCOPED_TRACE(pace.name);
        const Replay replay = PlayDemo(display, demo, pace.keys, {}, std::chrono::seconds(length.count() / 1000 * 3));
        ExpectEnded(replay);
        EXPECT_EQ(EndingFacts(replay), recorded);
        if (*pace.keys) {
            EXPECT_LT(replay.took, length) << "not fast-forwarded";
        } else {
            EXPECT_GE(replay.took, length);
        }
    }
}

// ---- The music changes track while the play goes on

// A tone of the given length as a WAV file (16-bit mono, 22050 Hz).
std::string ToneWav(double seconds, double hertz)
{
    const uint32_t rate = 22050, frames = uint32_t(seconds * rate), bytes = frames * 2;
    std::string wav;
    const auto put = [&wav](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            wav += char((value >> (8 * i)) & 0xFF);
    };
    wav += "RIFF";
    put(36 + bytes, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(bytes, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(uint32_t(uint16_t(int16_t(3000 * std::sin(2 * M_PI * hertz * i / rate)))), 2);
    return wav;
}

// The music becomes tones of one to two and a half seconds, and the
// harbour's playlist plays only those: it runs through many tracks in a
// minute. (The first two ids keep the tracks the game loads before its
// playlists, which stay.)
void ShortenTheMusic(const std::string& data)
{
    const std::string ini = data + "/res/sounds.ini";
    std::string text = TempDir::ReadFile(ini);
    const auto replaceLine = [&text](const std::string& key, const std::string& value) {
        const size_t at = text.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = text.find_first_of("\r\n", at + 1);
        text.replace(at + 1, end - at - 1, key + "=" + value);
    };
    std::string tracks = "track02ispy.ogg,track01boevik.ogg";
    for (int i = 2; i < 12; ++i) {
        const std::string name = "short" + std::to_string(i) + ".wav";
        std::ofstream(data + "/data/music/" + name, std::ios::binary) << ToneWav(1.0 + 0.15 * (i - 2), 220.0 + 20 * i);
        tracks += "," + name;
    }
    replaceLine("MusicList", tracks);
    replaceLine("harbour", "rand,play_first_once,5,6,7,8,9");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
}

// The walkthrough as far as the study's music box: the market's
// hidden-object level, the sea chest's lock, then the music box, whose tune
// is drawn at random when it is set up and played back note by note; then
// the game is closed.
std::string WalkthroughToTheMusicBox()
{
    const std::string whole = TempDir::ReadFile(QUIB_WALKTHROUGH);
    const std::string last = "solve_field study/music\n";
    const size_t at = whole.find(last);
    return at == std::string::npos ? std::string() : whole.substr(0, at + last.size()) + "wait 2\n";
}

TEST_F(GameReplay, MusicThatChangesTrackMidLevelLeavesTheReplayAsRecordedAtAnyPace)
{
    const std::string script = WalkthroughToTheMusicBox();
    ASSERT_FALSE(script.empty()) << "the walkthrough no longer plays the music box";

    // The recording, on data whose music is short tones; the music changes
    // track within the hidden-object level and in the scenes, the study among them.
    TempDir work;
    const std::string data = work / "data", userHome = work / "recorder", demo = work / "musicbox.dmo";
    fs::copy(QUIB_GAME_DATA, data, fs::copy_options::recursive);
    ShortenTheMusic(data);
    std::map<std::string, int> changes; // board -> track changes seen there
    int lastTrack = -1;
    SessionOptions options = ScriptedSession(data, script, userHome, demo);
    options.onUpdate = [&](GameApp& game) {
        const int track = game.GetMusics() ? game.GetMusics()->CurrentTrack() : -1;
        if (track != lastTrack && lastTrack != -1 && track != -1)
            ++changes[BoardName(game)];
        lastTrack = track;
    };
    const SessionResult recording = RunSession(options);
    ASSERT_TRUE(recording.ok) << recording.error;
    EXPECT_GT(changes["ISpy:market"], 3);
    EXPECT_GT(changes["GameBoard:harbour"], 3);
    EXPECT_GT(changes["GameBoard:study"], 0);
    std::map<std::string, std::string> recorded;
    const std::string user = userHome + "/data/Pelleranthe";
    for (const char* name : {"settings.ini", "profiles/profile0.prf"})
        recorded[name] = TempDir::ReadFile(user + "/" + name);
    ASSERT_NE(IniValue(recorded["profiles/profile0.prf"], "Scenes", "study").find("state=\"open\" name=\"musicbox\""),
              std::string::npos)
        << recorded["profiles/profile0.prf"];

    const auto length = RecordedLength(demo);
    for (const Pace& pace : {Pace{"the recorded pace", ""}, Pace{"to the end at full speed with m", "m"}}) {
        SCOPED_TRACE(pace.name);
        const Replay replay = PlayDemo(display, demo, pace.keys, ShortenTheMusic,
                                       std::chrono::seconds(60 + length.count() / 1000 * 3));
        ExpectEnded(replay);
        if (*pace.keys) {
            EXPECT_LT(replay.took, length) << "not fast-forwarded";
        }
        for (const auto& [name, bytes] : recorded) {
            const auto replayed = replay.files.find(name);
            ASSERT_NE(replayed, replay.files.end()) << name;
            EXPECT_EQ(replayed->second, bytes) << name;
        }
    }
}

// ---- Sounds made far faster than the sound card plays them

// The movie's buttons passed over again and again, a scene's first steps,
// the main menu's buttons passed over, the scene shown again, the
// hidden-object level with five things found, then the main menu.
const std::string kBurstOfSounds =
    kTitleToMenu + NameFirstPlayer("Marin") +
    "click_button play\nwait_board Movie:intro\nhover_button fast 20\nhover_button skip 20\nskip_movie\n"
    "wait_board GameBoard:harbour\nwait 2\n"
    "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\nuse_item match harbour/lantern\nwait 2\n" +
    kToMainMenu +
    "hover_button options 10\nhover_button play 10\nclick_button play\nwait_board GameBoard:harbour\nwait 2\n"
    "click_button journal\nwait 2\nclick 4 4\nwait 1.5\n"
    "click_item harbour/sign\nwait_board ISpy:market\nwait 1\nfind_hog 5\nwait 1\n" +
    kToMainMenu;

// The buttons' sounds last ten seconds: a sound card far behind the game.
void LengthenTheButtonSounds(const std::string& data)
{
    for (const char* file : {"tick", "press"})
        std::ofstream(data + "/data/sound/" + file + ".wav", std::ios::binary | std::ios::trunc)
            << ToneWav(10.0, 330.0);
}

// How many times the log says a sound found no channel (of that name).
size_t Refused(const Replay& replay, const std::string& name = "")
{
    const std::string line = "Sound not found: tag=\"" + name;
    size_t count = 0;
    for (size_t at = 0; (at = replay.log.find(line, at)) != std::string::npos; ++at)
        ++count;
    return count;
}

// Recorded with every sound in a channel of its own, replayed fast-forwarded
// five times, then once more with a sound card that plays the buttons'
// sounds for ten seconds: the waves of the harbour find every channel taken
// when the scene starts.
TEST_F(GameReplay, ABurstOfSoundsFastForwardedLeavesTheReplayAsRecordedEveryTime)
{
    TempDir work;
    const std::string userHome = work / "recorder", demo = work / "burst.dmo";
    const SessionResult recording = RunSession(ScriptedSession(QUIB_GAME_DATA, kBurstOfSounds, userHome, demo));
    ASSERT_TRUE(recording.ok) << recording.error;
    std::map<std::string, std::string> recorded;
    const std::string user = userHome + "/data/Pelleranthe";
    for (const char* name : {"settings.ini", "profiles/profile0.prf"})
        recorded[name] = TempDir::ReadFile(user + "/" + name);
    ASSERT_NE(IniValue(recorded["profiles/profile0.prf"], "Main", "LastScene"), "");

    const auto length = RecordedLength(demo);
    for (int play = 1; play <= 6; ++play) {
        const bool slowCard = play == 6;
        SCOPED_TRACE(slowCard ? std::string("fast-forwarded, the buttons' sounds ten seconds long")
                              : "fast-forwarded play " + std::to_string(play));
        const Replay replay = PlayDemo(display, demo, "0", slowCard ? LengthenTheButtonSounds : nullptr,
                                       std::chrono::seconds(60 + length.count() / 1000 * 3));
        ExpectEnded(replay);
        EXPECT_LT(replay.took, length) << "not fast-forwarded";
        std::printf("%s: %.1f s, %zu sounds found no channel, the waves among them %zu times\n",
                    slowCard ? "buttons of ten seconds" : ("play " + std::to_string(play)).c_str(),
                    double(replay.took.count()) / 1000, Refused(replay), Refused(replay, "waves\""));
        if (slowCard) {
            EXPECT_GT(Refused(replay, "waves\""), 0u) << "the waves found a channel";
        }
        for (const auto& [name, bytes] : recorded) {
            const auto replayed = replay.files.find(name);
            ASSERT_NE(replayed, replay.files.end()) << name;
            EXPECT_EQ(replayed->second, bytes) << name;
        }
    }
}

} // namespace
} // namespace Quib::Playthrough
