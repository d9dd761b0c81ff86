// What a player meets on leaving the game and coming back, played through the
// game's own input and read from the running game at the marks of the
// script: the bag a player continues with after a restart, and the pier's
// fuse box, which the story keeps open until its lever is pulled.
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/GameApp.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MessageBubble.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace Quib::Playthrough {
namespace {

using Testing::TempDir;

// What the player sees at a mark: the bag of the board and the close-ups
// open over the scene.
struct Seen {
    std::string board;
    std::vector<std::string> bag; // the items drawn in the strip, "scene:item"
    std::vector<std::string> closeUps;
    bool closeControlShown = false; // the top close-up offers its Close
    bool closable = false;          // and Escape or a click beside it closes it
    std::u16string bubble;          // what the hero's bubble says, or is about to
};


std::map<std::string, Seen> Play(const std::string& script, const std::string& home, const TempDir& work,
                                 const char* demo)
{
    std::map<std::string, Seen> marks;
    GameApp* game = nullptr;
    SessionOptions options = ScriptedSession(QUIB_GAME_DATA, script, home, work / demo);
    options.started = [&](GameApp& app) { game = &app; };
    options.onMark = [&](const std::string& label) {
        Seen seen;
        auto* board = game ? dynamic_cast<GameBoard*>(game->CurrentBoard()) : nullptr;
        if (board) {
            seen.board = board->scene ? board->scene->GetSceneName() : std::string();
            if (board->poolWidget && board->poolWidget->pool)
                for (const QstPoolPlace& place : board->poolWidget->pool->places)
                    if (place.entry && place.entry->placed && place.entry->item)
                        seen.bag.push_back(place.entry->item->GetFullName());
            if (board->scene) {
                for (size_t i = 1; i < board->scene->onScreenFields.size(); ++i)
                    seen.closeUps.push_back(board->scene->onScreenFields[i]->GetName());
                if (QstField* top = board->scene->GetTopField(); top && !seen.closeUps.empty()) {
                    seen.closeControlShown = top->GetCloseControl()->visible;
                    seen.closable = top->closable;
                }
            }
            if (board->bubble)
                seen.bubble = !board->bubble->pendingText.empty() ? board->bubble->pendingText
                              : board->bubble->textEmpty         ? std::u16string()
                                                                 : board->bubble->text;
        }
        marks[label] = seen;
    };
    const SessionResult result = RunSession(options);
    std::string log;
    for (const std::string& line : result.logTail)
        log += "\n  " + line;
    EXPECT_TRUE(result.ok) << result.error << log;
    return marks;
}

std::string Walkthrough()
{
    std::ifstream in(QUIB_WALKTHROUGH);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The walkthrough from its start up to (not including) the first line that
// begins with the given text.
std::string WalkthroughUpTo(const std::string& line)
{
    const std::string all = Walkthrough();
    const size_t at = all.find("\n" + line);
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? all : all.substr(0, at + 1);
}

TEST(ComingBack, TheBagComesBackWhenThePlayerContinuesAfterARestart)
{
    TempDir work;
    const std::string home = work / "home";
    // The crate's match goes into the bag; the game is closed in the scene.
    const std::string first = WalkthroughUpTo("use_item match harbour/lantern") + "mark left\n";
    std::map<std::string, Seen> before = Play(first, home, work, "first.dmo");
    ASSERT_TRUE(before.count("left"));
    ASSERT_EQ(before["left"].bag, (std::vector<std::string>{"harbour:match"}));

    // Started again: Play goes on in the harbour with the match in the bag,
    // and the match lights the lantern from there.
    const std::string again = kTitleToMenu + "click_button play\nwait_board GameBoard:harbour\nwait 2\nmark back\n" +
                              "use_item match harbour/lantern\nwait 2\nmark used\n";
    std::map<std::string, Seen> after = Play(again, home, work, "again.dmo");
    ASSERT_TRUE(after.count("back") && after.count("used"));
    EXPECT_EQ(after["back"].board, "harbour");
    EXPECT_EQ(after["back"].bag, (std::vector<std::string>{"harbour:match"}));
    EXPECT_TRUE(after["used"].bag.empty());
}

TEST(ComingBack, ThePierFuseBoxLetsThePlayerGoOnceItsLeverIsPulled)
{
    TempDir work;
    const std::string home = work / "home";
    // Up to the fuse box: open, it has no Close until the lever is pulled;
    // the menu is reached at once after the pull, while it closes.
    const std::string first = WalkthroughUpTo("click_item pier/locker") +
                              "click_item pier/locker\nwait 1.5\nmark trapped\nkey Escape\nwait 1\nmark escape\n" +
                              "click_item pier/lever\nmark pulled\n" + kToMainMenu +
                              "click_button play\nwait_board GameBoard:pier\nwait 2\nmark continued\n";
    std::map<std::string, Seen> m = Play(first, home, work, "first.dmo");
    for (const char* label : {"trapped", "escape", "pulled", "continued"})
        ASSERT_TRUE(m.count(label)) << label;
    EXPECT_EQ(m["trapped"].closeUps, (std::vector<std::string>{"locker"}));
    EXPECT_FALSE(m["trapped"].closeControlShown);
    EXPECT_EQ(m["escape"].closeUps, (std::vector<std::string>{"locker"})) << "the story keeps it open";
    EXPECT_TRUE(m["continued"].closeUps.empty());
    // The lamps come back with the lever, and the hero says why they went out.
    EXPECT_NE(m["pulled"].bubble.find(u"lamps come on"), std::u16string::npos);
    EXPECT_NE(m["pulled"].bubble.find(u"lightning"), std::u16string::npos);

    // The next start: the pier, nothing in the way.
    const std::string again = kTitleToMenu + "click_button play\nwait_board GameBoard:pier\nwait 2\nmark restarted\n";
    std::map<std::string, Seen> r = Play(again, home, work, "again.dmo");
    ASSERT_TRUE(r.count("restarted"));
    EXPECT_EQ(r["restarted"].board, "pier");
    EXPECT_TRUE(r["restarted"].closeUps.empty());
}

} // namespace
} // namespace Quib::Playthrough
