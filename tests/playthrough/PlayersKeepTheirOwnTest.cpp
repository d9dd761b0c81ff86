// Five players play the game in turns through its own input: new players,
// switches, a rename, a delete. At each mark of the script the test reads
// what the running game holds (every scene loaded with the progress the
// profile keeps): each player finds exactly what they did, a new player
// starts with the tutorial and nothing done. The game is then started
// again on the same folders and every player's progress read back.
#include "platform/TextCodecs.h"
#include "src/Profiles.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ProgressProbe.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace Quib::Playthrough {
namespace {

namespace fs = std::filesystem;

// The turns: Kim (named at the first start, which asks for a name), Ann,
// Bob (renamed Cy), Dan, Eve; Kim is deleted.
const std::string kTurns = kTitleToMenu + NameFirstPlayer("Kim") + "mark kim\n" +
                           CreatePlayer("Ann") + "mark ann-new\n" + kNewGame + "mark ann-start\n" +
                           "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n"
                           "use_item match harbour/lantern\nwait 2\n" +
                           kToMainMenu + "mark ann-left\n" +
                           CreatePlayer("Bob") + "mark bob-new\n" + kNewGame + "mark bob-start\n" +
                           "click_item harbour/crate\nwait 2\n" + kToMainMenu + "mark bob-left\n" +
                           ChoosePlayer("Ann") + "mark ann-again\n" +
                           // Bob becomes Cy, then Ann is chosen again and Back pressed.
                           "click_button profiles\nwait 1.5\nclick_profile Bob\nwait 0.5\nclick_button rename\nwait 1\n"
                           "key Backspace\nkey Backspace\nkey Backspace\ntype Cy\nwait 1\n"
                           "click_profile Ann\nwait 0.5\nclick_button back\nwait 1.5\nmark ann-after-rename\n"
                           "click_button play\nwait_board GameBoard:harbour\nwait 2\nmark ann-continues\n" +
                           kToMainMenu + ChoosePlayer("Cy") + "mark cy\n" +
                           CreatePlayer("Dan") + "mark dan-new\n" +
                           "click_button profiles\nwait 1.5\nclick_profile Kim\nwait 0.5\nclick_button delete\n"
                           "wait 1\nclick_button dialog_ok\nwait 1\nclick_profile Dan\nwait 0.5\nclick_button back\n"
                           "wait 1.5\nmark dan-after-delete\n" +
                           CreatePlayer("Eve") + kNewGame + "mark eve-start\n" +
                           "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n" + kToMainMenu +
                           "mark eve-left\n" + ChoosePlayer("Ann") + "mark ann-last\n";

// The next start: each player chosen in turn.
const std::string kRestart = kTitleToMenu + "mark restart-ann\n" + ChoosePlayer("Cy") + "mark restart-cy\n" +
                             ChoosePlayer("Dan") + "mark restart-dan\n" + ChoosePlayer("Eve") + "mark restart-eve\n";

using Testing::TempDir;
using Marks = std::map<std::string, ProgressState>;

Marks Play(const std::string& script, const std::string& userHome, const TempDir& work, const char* demo)
{
    Marks marks;
    SessionOptions options = ScriptedSession(QUIB_GAME_DATA, script, userHome, work / demo);
    options.onMark = [&](const std::string& label) { marks[label] = ReadProgress(true); };
    const SessionResult result = RunSession(options);
    std::string log;
    for (const std::string& line : result.logTail)
        log += "\n  " + line;
    EXPECT_TRUE(result.ok) << result.error << log;
    EXPECT_TRUE(result.boxes.empty()) << result.boxes.front();
    return marks;
}

TEST(PlayersKeepTheirOwn, FivePlayersInTurnsEachFindExactlyTheirOwnProgress)
{
    TempDir work;
    const std::string home = work / "home";
    Marks m = Play(kTurns, home, work, "turns.dmo");
    for (const char* label : {"kim", "ann-new", "ann-start", "ann-left", "bob-new", "bob-start", "bob-left",
                              "ann-again", "ann-after-rename", "ann-continues", "cy", "dan-new", "dan-after-delete",
                              "eve-start", "eve-left", "ann-last"})
        ASSERT_TRUE(m.count(label)) << "the script did not reach " << label;
    auto show = [&](const char* label) { return std::string(label) + ":\n" + m[label].ToText(); };

    // Who is current is who the menu was given.
    const std::map<std::string, std::string> players = {
        {"kim", "Kim"},             {"ann-new", "Ann"},        {"ann-start", "Ann"}, {"ann-left", "Ann"},
        {"bob-new", "Bob"},         {"bob-start", "Bob"},      {"bob-left", "Bob"},  {"ann-again", "Ann"},
        {"ann-after-rename", "Ann"}, {"ann-continues", "Ann"}, {"cy", "Cy"},         {"dan-new", "Dan"},
        {"dan-after-delete", "Dan"}, {"eve-start", "Eve"},     {"eve-left", "Eve"},  {"ann-last", "Ann"}};
    for (const auto& [label, player] : players)
        EXPECT_EQ(m[label].player, player) << label;

    // New players: nothing done, the tutorial to come; in the scene, each
    // starts alike.
    for (const char* label : {"kim", "ann-new", "bob-new", "dan-new", "dan-after-delete"})
        EXPECT_TRUE(m[label].IsFresh()) << show(label);
    EXPECT_TRUE(m["ann-start"].tutorial);
    EXPECT_EQ(m["ann-start"].tutorialStep, 0);
    EXPECT_TRUE(m["bob-start"].SameProgress(m["ann-start"])) << show("bob-start") << show("ann-start");
    EXPECT_TRUE(m["eve-start"].SameProgress(m["ann-start"])) << show("eve-start") << show("ann-start");

    // What each did is theirs alone.
    EXPECT_FALSE(m["ann-left"].SameProgress(m["ann-start"])) << show("ann-left");
    EXPECT_FALSE(m["bob-left"].SameProgress(m["bob-start"])) << show("bob-left");
    EXPECT_FALSE(m["bob-left"].SameProgress(m["ann-left"])) << show("bob-left");
    EXPECT_EQ(m["ann-left"].items.at("harbour:lantern"), "lit") << show("ann-left");
    EXPECT_EQ(m["bob-left"].items.count("harbour:lantern"), 0u) << show("bob-left");
    EXPECT_EQ(m["bob-left"].items.at("harbour:crate"), "open") << show("bob-left");
    for (const char* label : {"ann-again", "ann-after-rename", "ann-continues", "ann-last"})
        EXPECT_TRUE(m[label].SameProgress(m["ann-left"])) << show(label) << show("ann-left");
    EXPECT_TRUE(m["cy"].SameProgress(m["bob-left"])) << show("cy") << show("bob-left");
    EXPECT_FALSE(m["eve-left"].SameProgress(m["eve-start"])) << show("eve-left");

    // On disk: the four players left, each file whole; Kim gone.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(home + "/data/Pelleranthe/profiles")) {
        std::unique_ptr<IniDocument> doc;
        ASSERT_EQ(Profiles::ReadProfileFile(entry.path().string(), doc), Profiles::ReadResult::Ok) << entry.path();
        names.insert(Utf16ToUtf8(Profiles::StoredName(*doc)));
    }
    EXPECT_EQ(names, (std::set<std::string>{"Ann", "Cy", "Dan", "Eve"}));

    // The next start finds every player as they left.
    Marks again = Play(kRestart, home, work, "restart.dmo");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again["restart-ann"].player, "Ann");
    EXPECT_TRUE(again["restart-ann"].SameProgress(m["ann-left"])) << again["restart-ann"].ToText();
    EXPECT_EQ(again["restart-cy"].player, "Cy");
    EXPECT_TRUE(again["restart-cy"].SameProgress(m["bob-left"])) << again["restart-cy"].ToText();
    EXPECT_EQ(again["restart-dan"].player, "Dan");
    EXPECT_TRUE(again["restart-dan"].IsFresh()) << again["restart-dan"].ToText();
    EXPECT_EQ(again["restart-eve"].player, "Eve");
    EXPECT_TRUE(again["restart-eve"].SameProgress(m["eve-left"])) << again["restart-eve"].ToText();
}

} // namespace
} // namespace Quib::Playthrough
