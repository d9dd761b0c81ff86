// Where the compass points, at every step of the walkthrough: each place it
// can show (the hint button's choice and the idle glint's) is a click or a
// use that moves the play on: a state changes, something goes into the bag,
// a close-up opens, the journal grows, another board comes. Never one that
// only says why nothing can be done yet.
//
// Each place is tried in a forked copy of the running game, as the scene's
// own click or use of it, past the tutorial's gates; the walkthrough itself
// plays on untouched.
#include "framework/files/UpdateClock.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/Profiles.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTarget.h"
#include "src/screens/GameApp.h"
#include "src/screens/GameBoard.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ProgressProbe.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/LightRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <set>

namespace Quib::Playthrough {
namespace {

std::string Named(const QstItem* item, const QstItemState* state)
{
    return (item ? item->GetFullName() : std::string("?")) + " (" + (state ? state->GetName() : std::string("?")) +
           ")";
}

// One place the compass can show, and how the player acts there, once it
// can be acted on (a picture that has just appeared takes no click while it
// fades in).
struct Place {
    std::string what;
    std::function<void()> act;
    std::function<bool()> ready = [] { return true; };
};

std::vector<Place> PlacesOf(QstScene& scene)
{
    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    scene.CollectActionable(clicks, uses);
    std::vector<Place> places;
    for (const QstClickTarget& click : clicks) {
        QstFieldItemLayer* layer = click.layer;
        QstField* field = click.field;
        const FRect r = click.state->GetBoundingRect();
        const int x = int(r.x + r.width / 2) - (field ? field->x : 0);
        const int y = int(r.y + r.height / 2) - (field ? field->y : 0);
        places.push_back({"a click on " + Named(click.item, click.state), [layer, x, y] { layer->OnClick(x, y); },
                          [layer] { return !layer->GetLayer() || !layer->GetLayer()->IsFading(); }});
    }
    for (const QstUseTarget& use : uses) {
        QstItemState* used = use.poolState;
        const std::string target = use.item->GetFullName();
        const std::string targetState = use.state->GetName();
        places.push_back({Named(use.poolItem, use.poolState) + " used on " + Named(use.item, use.state),
                          [used, target, targetState] { used->OnUse(target, targetState); }});
    }
    return places;
}

// What a try came to: the play moved on, or what was said instead; or the
// copy did not come back.
struct Outcome {
    bool moved = false;
    std::string said;
    std::string failure;
};

// The game as it stands now, and whether a board change is under way.
std::string Moment(GameApp& app)
{
    const bool switching = app.NextBoard() != app.CurrentBoard() || app.Transformer() != nullptr ||
                           app.GetLoadingScreen() != nullptr;
    return BoardName(app) + (switching ? " switching\n" : "\n") + ReadProgress(false).ToText();
}

// The game one update on, without the walkthrough's input.
void Update(GameApp& app)
{
    UpdateClock::Advance(10);
    app.GetWidgetManager()->UpdateFrame();
    app.ProcessDeferredDeletes();
}

// In the forked copy: acts, lets the game run a second at most, and says
// whether the moment changed. The profile is never written from here.
[[noreturn]] void TryInChild(GameApp& app, QstScene& scene, const Place& place, int out)
{
    alarm(60);
    Outcome outcome;
    Profiles::Instance().StoreWithoutWriting([&] {
        // The tutorial's gates stay shut to anything but its own step; the
        // compass does not ask them.
        GameControllerCommon::Instance().Player().showTutorial = false;
        for (int update = 0; update < 300 && !place.ready(); ++update)
            Update(app);
        const std::string before = Moment(app);
        auto shown = scene.messageDelegate;
        scene.messageDelegate = [&outcome, shown](const std::u16string& text, float seconds) {
            outcome.said += (outcome.said.empty() ? "" : " / ") + Utf16ToUtf8(text);
            if (shown)
                shown(text, seconds);
        };
        place.act();
        for (int update = 0; update < 100 && !outcome.moved; ++update) {
            outcome.moved = Moment(app) != before;
            Update(app);
        }
        outcome.moved = outcome.moved || Moment(app) != before;
    });
    const std::string verdict = (outcome.moved ? "moved\n" : "still\n") + outcome.said;
    const bool written = write(out, verdict.data(), verdict.size()) == ssize_t(verdict.size());
    _exit(written ? 0 : 3);
}

Outcome Try(GameApp& app, QstScene& scene, const Place& place)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {false, "", "no pipe"};
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = Testing::ForkTiedChild();
    if (pid == 0) {
        close(ends[0]);
        TryInChild(app, scene, place, ends[1]);
    }
    close(ends[1]);
    std::string verdict;
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, size_t(got));
    close(ends[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, "", "the copy ended with status " + std::to_string(status)};
    const size_t line = verdict.find('\n');
    return {verdict.substr(0, line) == "moved",
            line == std::string::npos ? std::string() : verdict.substr(line + 1), ""};
}

TEST(Compass, AtEveryStepOfTheWalkthroughEveryPlaceItCanShowMovesThePlayOn)
{
    Testing::TempDir work;
    SessionOptions options = ScriptedSession(QUIB_GAME_DATA, Testing::TempDir::ReadFile(QUIB_WALKTHROUGH),
                                             work / "home", work / "compass.dmo");
    // Each place is tried once at each moment of the game it is offered
    // in; the sanitizer build's lighter run tries each place once.
    const bool light = Testing::LightTestRun();
    std::set<std::string> tried;
    std::vector<std::string> faults;
    int places = 0;
    options.onStep = [&](GameApp& app, const WalkStep& step) {
        auto* board = dynamic_cast<GameBoard*>(app.CurrentBoard());
        if (!board || !board->scene || !BoardSettled(app))
            return;
        QstScene& scene = *board->scene;
        std::vector<Place> here = PlacesOf(scene);
        const std::string moment = Moment(app);
        // The cursor thread keeps to itself, but a fork copies no thread:
        // none runs while the copies are made.
        app.StopCursorThread();
        for (const Place& place : here) {
            if (!tried.insert(light ? place.what : place.what + "\n" + moment).second)
                continue;
            ++places;
            const Outcome outcome = Try(app, scene, place);
            const std::string where = "line " + std::to_string(step.line) + " (" + step.text + "), " +
                                      scene.GetSceneName() + ": ";
            if (!outcome.failure.empty())
                faults.push_back(where + "trying " + place.what + ": " + outcome.failure);
            else if (!outcome.moved)
                faults.push_back(where + "the compass can show " + place.what + ", which only says \"" +
                                 outcome.said + "\"");
        }
        app.StartCursorThread();
    };
    const SessionResult result = RunSession(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(BoardMatches(result.lastBoard, "AboutScreen")) << result.lastBoard;
    // Every scene of the game offers some: about fifty along the walkthrough.
    EXPECT_GE(places, light ? 20 : 40);
    std::string all;
    for (const std::string& fault : faults)
        all += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " places that do not move the play on:" << all;
}

} // namespace
} // namespace Quib::Playthrough
