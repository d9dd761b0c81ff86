// The committed playthrough replayed headless on freshly generated data,
// at the recorded pace and at others: every recorded frame checksum, and
// the run ends where the recording did.
// The script's reader and the checksum lists are checked on their own.
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/LightRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Quib::Playthrough {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the committed recording gave: its checksums and its ending.
struct Recorded {
    std::vector<FrameSum> sums;
    std::string board;
    std::vector<std::string> facts;
};

::testing::AssertionResult ReadRecorded(Recorded& recorded)
{
    const std::string folder = QUIB_PLAYTHROUGH_DIR;
    if (!std::filesystem::exists(folder + "/playthrough.dmo"))
        return ::testing::AssertionFailure() << "no recording: run scripts/record-playthrough.sh";
    std::string error;
    if (!ParseSums(ReadFile(folder + "/checksums.txt"), recorded.sums, error))
        return ::testing::AssertionFailure() << error;
    if (recorded.sums.empty())
        return ::testing::AssertionFailure() << "no checksums recorded";
    std::istringstream end(ReadFile(folder + "/end.txt"));
    for (std::string line; std::getline(end, line);) {
        if (line.rfind("board ", 0) == 0)
            recorded.board = line.substr(6);
        else if (line.rfind("fact ", 0) == 0)
            recorded.facts.push_back(line.substr(5));
    }
    return ::testing::AssertionSuccess();
}

// The committed demo replayed from a copy (a run never touches the
// committed file) with the options' pace.
SessionResult ReplayCommitted(SessionOptions options)
{
    Testing::TempDir work;
    std::filesystem::copy_file(std::string(QUIB_PLAYTHROUGH_DIR) + "/playthrough.dmo", work / "playthrough.dmo");
    options.dataFolder = QUIB_GAME_DATA;
    options.demoFile = work / "playthrough.dmo";
    return RunSession(options);
}

// Every recorded checksum, and the run ends where the recording did.
void ExpectTheRecordedRun(const Recorded& recorded, const SessionResult& result)
{
    std::string log;
    for (const std::string& line : result.logTail)
        log += "\n  " + line;
    ASSERT_TRUE(result.ok) << result.error << log;
    EXPECT_EQ(FirstDifference(recorded.sums, result.sums), "");
    EXPECT_EQ(result.lastBoard, recorded.board);
    EXPECT_EQ(result.facts, recorded.facts);
    if (BoardMatches(recorded.board, "AboutScreen")) {
        EXPECT_NE(std::find(result.facts.begin(), result.facts.end(), "game complete"), result.facts.end());
    }
}

TEST(Playthrough, TheRecordedDemoReplaysToTheSameFramesAndEnding)
{
    Recorded recorded;
    ASSERT_TRUE(ReadRecorded(recorded));
    ExpectTheRecordedRun(recorded, ReplayCommitted(SessionOptions{}));
}

// The game takes its time from the updates, never from the clock: the same
// recording replayed with uneven time between updates, fast-forwarded with
// no time at all, or at quarter speed gives the same frames and ending.
TEST(Playthrough, ReplayAnyPace)
{
    Recorded recorded;
    ASSERT_TRUE(ReadRecorded(recorded));
    ASSERT_TRUE(BoardMatches(recorded.board, "AboutScreen")) << "the recording does not reach the credits";
    struct Pace {
        const char* name;
        uint32_t extraMinUs, extraMaxUs;
        const char* keys;
        double speed;
        bool light; // also in the sanitizer build's lighter run
    };
    const Pace paces[] = {
        {"0-2 ms more per update", 0, 2000, "", 1.0, false},
        {"M, no time per update", 0, 0, "M", 1.0, true},
        {"M, 1 ms per update", 1000, 1000, "M", 1.0, false},
        {"M, 3 ms per update", 3000, 3000, "M", 1.0, false},
        {"0, no time per update", 0, 0, "0", 1.0, false},
        {"0, 1 ms per update", 1000, 1000, "0", 1.0, true},
        {"0, 3 ms per update", 3000, 3000, "0", 1.0, false},
        {"quarter speed", 0, 0, "", 0.25, false},
        {"S, the sound off", 0, 1000, "S", 1.0, true},
    };
    for (const Pace& pace : paces) {
        if (Testing::LightTestRun() && !pace.light)
            continue;
        SCOPED_TRACE(pace.name);
        SessionOptions options;
        options.extraMinUs = pace.extraMinUs;
        options.extraMaxUs = pace.extraMaxUs;
        options.extraSeed = 20240611;
        options.playbackKeys = pace.keys;
        options.updateSpeed = pace.speed;
        ExpectTheRecordedRun(recorded, ReplayCommitted(options));
    }
}

// The player files a replay ended with: every file of the playback's copy,
// by its name under that folder.
std::map<std::string, std::string> PlaybackFiles(const std::string& userHome)
{
    std::map<std::string, std::string> files;
    const std::filesystem::path folder = userHome + "/data/Pelleranthe/_playback";
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    return files;
}

// Whatever the sound device does, the game goes as recorded: with a device
// whose output never moves, no sound ever ends and its channels stay taken
// (an ambient loop then finds none); with none at all, every sound is
// silent and over at once. Fast-forwarded, as a player skips ahead.
TEST(Playthrough, TheSoundDeviceNeverChangesTheGame)
{
    Recorded recorded;
    ASSERT_TRUE(ReadRecorded(recorded));
    struct Device {
        const char* name;
        SoundDevice device;
        const char* keys;
        bool light; // also in the sanitizer build's lighter run
    };
    std::map<std::string, std::string> first;
    for (const Device& device : {Device{"a device that plays along", SoundDevice::PlaysAlong, "0", false},
                                 Device{"a device whose output stalls", SoundDevice::Stalled, "0", true},
                                 Device{"no device", SoundDevice::Missing, "0", false},
                                 Device{"a stalled device at the recorded pace", SoundDevice::Stalled, "", false}}) {
        if (Testing::LightTestRun() && !device.light)
            continue;
        SCOPED_TRACE(device.name);
        Testing::TempDir home;
        SessionOptions options;
        options.soundDevice = device.device;
        options.playbackKeys = device.keys;
        options.userHome = home.Path();
        ExpectTheRecordedRun(recorded, ReplayCommitted(options));
        const auto files = PlaybackFiles(home.Path());
        ASSERT_TRUE(files.contains("profiles/profile0.prf"));
        if (first.empty())
            first = files;
        for (const auto& [name, bytes] : first) {
            const auto replayed = files.find(name);
            ASSERT_NE(replayed, files.end()) << name;
            EXPECT_EQ(replayed->second, bytes) << name;
        }
        EXPECT_EQ(files.size(), first.size());
    }
}

TEST(Playthrough, TheScriptReaderTakesEveryStepAndNamesABadLine)
{
    std::vector<WalkStep> steps;
    std::string error;
    ASSERT_TRUE(ParseWalkthrough("# intro\nwait_board MainMenu\r\n  click 10 20\ntype Sailor Jo\n"
                                 "use_item match harbour/lantern\nkey Escape\nsolve_hog\n\n",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[1].verb, "click");
    EXPECT_EQ(steps[1].line, 3);
    EXPECT_EQ(steps[2].args, std::vector<std::string>{"Sailor Jo"});
    EXPECT_EQ(steps[3].args, (std::vector<std::string>{"match", "harbour/lantern"}));

    struct Bad {
        const char* text;
        const char* reason;
    };
    for (const Bad& bad : {Bad{"jump 3\n", "unknown step"}, Bad{"click 1\n", "wrong arguments"},
                           Bad{"click_item harbour\n", "<scene>/<name>"}, Bad{"key Hyper\n", "unknown key"},
                           Bad{"use_item match lantern\n", "target"}, Bad{"type\n", "wrong arguments"},
                           Bad{"click_close chest\n", "<scene>/<name>"}}) {
        EXPECT_FALSE(ParseWalkthrough(std::string("wait 1\n") + bad.text, steps, error)) << bad.text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
}

TEST(Playthrough, ABoardMatchesByItsFullNameItsKindOrItsScene)
{
    struct Case {
        const char* shown;
        const char* wanted;
        bool matches;
    };
    for (const Case& c : {Case{"GameBoard:harbour", "GameBoard:harbour", true}, Case{"GameBoard:harbour", "GameBoard", true},
                          Case{"GameBoard:harbour", "harbour", true}, Case{"GameBoard:harbour", "pier", false},
                          Case{"ISpy:market", "market", false}, Case{"ISpy:market", "ISpy", true},
                          Case{"MainMenu", "MainMenu", true}, Case{"MainMenu", "Main", false}})
        EXPECT_EQ(BoardMatches(c.shown, c.wanted), c.matches) << c.shown << " / " << c.wanted;
}

TEST(Playthrough, TheChecksumListsRoundTripAndTheFirstDifferenceIsNamed)
{
    const std::vector<FrameSum> sums = {{10, "TitleScreen", 0x1234abcd}, {250, "GameBoard:harbour", 0xffffffff}};
    std::vector<FrameSum> back;
    std::string error;
    ASSERT_TRUE(ParseSums(FormatSums(sums), back, error)) << error;
    EXPECT_EQ(back, sums);
    EXPECT_FALSE(ParseSums("10 TitleScreen 12\n", back, error));

    EXPECT_EQ(FirstDifference(sums, sums), "");
    std::vector<FrameSum> changed = sums;
    changed[1].crc = 1;
    const std::string difference = FirstDifference(sums, changed);
    EXPECT_NE(difference.find("update 250 on GameBoard:harbour"), std::string::npos) << difference;
    const std::string shorter = FirstDifference(sums, {sums[0]});
    EXPECT_NE(shorter.find("stopped before"), std::string::npos) << shorter;
    EXPECT_NE(shorter.find("update 250"), std::string::npos) << shorter;
}

} // namespace
} // namespace Quib::Playthrough
