// The player's profile as the files show it, over a scripted stretch of
// play through the game's own input: a player named, the harbour's first
// steps, a hidden-object level left half done for the main menu and then
// played on, the sea chest opened and its key taken, the harbour master's
// safe half keyed in. The file is written byte for byte as
// tests/data/saves/ keeps it (QUIB_WRITE_GOLDEN=1 writes those files
// anew); each request for a save writes it once, and a write always
// brings something new.
#include "src/GameControllerCommon.h"
#include "src/screens/GameApp.h"
#include "src/screens/GameBoard.h"
#include "src/game/quest/QstScene.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/SaveInterposer.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace Quib::Playthrough {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// The first start: a player named, the harbour's first steps, two things
// found in the market's hidden-object level, then the main menu and the
// game's exit.
const std::string kFirstVisit =
    kTitleToMenu + NameFirstPlayer("Marin") + kNewGame +
    "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n"
    "use_item match harbour/lantern\nwait 2\n"
    "click_button journal\nwait 2\nclick 4 4\nwait 1.5\n"
    "click_item harbour/sign\nwait_board ISpy:market\nwait 1\nfind_hog 2\nwait 1\n" +
    kToMainMenu;

// The next: Play goes on in the level, which is won; the sea chest opened
// and its key taken, the harbour master's door, the safe's code half
// keyed in; the main menu and the exit.
const std::string kSecondVisit =
    kTitleToMenu +
    "click_button play\nwait_board ISpy:market\nwait 2\nsolve_hog\nwait_board GameBoard:harbour\nwait 2\n"
    "use_item hairpin harbour/chest\nsolve_field harbour/lock\nclick_item harbour/key\nwait 1\n"
    "click_close harbour/chest\nwait 2\n"
    "use_item harbour:key harbour/study_door\nclick_item harbour/study_door\nwait_board study\n"
    "click_item study/safe\nsolve_field study/safe 2\nwait 2\n" +
    kToMainMenu;

const char* const kVisits[] = {"first", "second"};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProfileOf(const std::string& home)
{
    return home + "/data/Pelleranthe/profiles/profile0.prf";
}

bool IsProfile(const char* path)
{
    return path && fs::path(path).extension() == ".prf";
}

// Counts the profile files put in place, for the test that runs.
int gProfileWrites = 0;
int CountWrites(SaveStage stage, int, const char* path)
{
    if (stage == SaveStage::Replaced && IsProfile(path))
        ++gProfileWrites;
    return 0;
}

// Both visits on one home; `prepare` sets up each session. The profile
// file after each, by visit.
std::map<std::string, std::string> PlayVisits(const TempDir& work,
                                              const std::function<void(SessionOptions&)>& prepare = {})
{
    const std::string home = work / "home";
    std::map<std::string, std::string> files;
    for (const char* visit : kVisits) {
        SessionOptions options = ScriptedSession(QUIB_GAME_DATA, visit == kVisits[0] ? kFirstVisit : kSecondVisit,
                                                 home, work / (std::string(visit) + ".dmo"));
        if (prepare)
            prepare(options);
        const SessionResult result = RunSession(options);
        EXPECT_TRUE(result.ok) << visit << ": " << result.error;
        EXPECT_TRUE(result.boxes.empty()) << visit << ": " << result.boxes.front();
        files[visit] = ReadText(ProfileOf(home));
    }
    return files;
}

TEST(SaveRoad, TheProfileIsWrittenByteForByteAsKept)
{
    TempDir work;
    std::map<std::string, std::string> files = PlayVisits(work);
    const bool write = std::getenv("QUIB_WRITE_GOLDEN") && *std::getenv("QUIB_WRITE_GOLDEN") == '1';
    // The half-done level's finds and notepad, then the level won,
    // the scenes, the bag and the safe's keys.
    const std::map<std::string, std::vector<std::string>> expectIn = {
        {"first", {"[market_market]", "CurrList=", "Notepad=", "LastScene=hog:market,", "[Scenes]"}},
        {"second", {"[ispy_market_used]", "cur_combination=\"37\"", "[Pools]", "harbour:hairpin",
                    "LastScene=scene:study"}},
    };
    for (const auto& [visit, parts] : expectIn) {
        const std::string golden = std::string(QUIB_TEST_DATA) + "/saves/" + visit + ".prf";
        for (const std::string& part : parts)
            EXPECT_NE(files[visit].find(part), std::string::npos) << visit << " lacks " << part << ":\n" << files[visit];
        // A won search is not kept.
        if (visit == "second") {
            EXPECT_EQ(files[visit].find("[market_market]"), std::string::npos) << files[visit];
        }
        if (write) {
            fs::create_directories(fs::path(golden).parent_path());
            std::ofstream(golden, std::ios::binary) << files[visit];
            continue;
        }
        EXPECT_EQ(files[visit], ReadText(golden)) << visit << " differs from " << golden;
    }
}

TEST(SaveRoad, EachSaveRequestWritesTheProfileOnceAndNeverTheSameTwice)
{
    TempDir work;
    const std::string home = work / "home";
    // The profile writes by visit and update (-1: the game's exit, after
    // its loop); a scene change asks for a save, and so does the exit.
    std::map<std::pair<int, int>, int> writesAt;
    std::vector<std::string> sceneChanges; // what each left on disk
    std::vector<std::string> sameAsBefore;
    std::string last;
    BaseBoard* lastNext = nullptr;
    int visit = -1;
    int writesSeen = 0;
    auto note = [&](int update) {
        if (gProfileWrites == writesSeen)
            return;
        writesAt[{visit, update}] += gProfileWrites - writesSeen;
        writesSeen = gProfileWrites;
        const std::string now = ReadText(ProfileOf(home));
        if (now == last)
            sameAsBefore.push_back(std::to_string(visit) + ":" + std::to_string(update));
        last = now;
    };
    gProfileWrites = 0;
    gSaveHook = &CountWrites;
    PlayVisits(work, [&](SessionOptions& options) {
        if (visit >= 0)
            note(-1);
        ++visit;
        lastNext = nullptr;
        options.onUpdate = [&](GameApp& app) {
            note(app.Timing().UpdateCount());
            if (app.NextBoard() != lastNext) {
                lastNext = app.NextBoard();
                if (auto* board = dynamic_cast<GameBoard*>(lastNext); board && board->scene)
                    sceneChanges.push_back(board->scene->GetSceneName() + " " + ReadText(ProfileOf(home)));
            }
        };
    });
    note(-1);
    gSaveHook = nullptr;

    // Into the harbour after the intro, back from the level, into the
    // study: each on disk at once.
    ASSERT_GE(sceneChanges.size(), 3u);
    for (const std::string& change : sceneChanges) {
        const std::string scene = change.substr(0, change.find(' '));
        EXPECT_NE(change.find("\r\nLastScene=scene:" + scene + "\r\n"), std::string::npos) << change;
    }
    for (const auto& [at, writes] : writesAt)
        EXPECT_EQ(writes, 1) << "visit " << at.first << ", update " << at.second;
    EXPECT_TRUE(sameAsBefore.empty()) << "a write brought nothing new at " << sameAsBefore.front();
}

} // namespace
} // namespace Quib::Playthrough
