// Scripts that would loop, grow or act on missing things.
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionsGroup.h"
#include "src/game/quest/actions/QstRunningActions.h"
#include "tests/quest/ActionsTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// A named Wait keeps its nested group under its own name and runs it once when the time ends.
TEST(QstActionNames, ANamedWaitRunsItsOwnNestedGroupOnce)
{
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><Wait name='W' time='0.5'><MsgBook record='r'/></Wait></g>", "G"));
    EXPECT_TRUE(book.Find("W_WaitEnd"));
    ASSERT_TRUE(book.Run("G"));
    // 5 s of updates against a 0.5 s wait.
    for (int i = 0; i < 50; ++i)
        book.Update(0.1f);
    EXPECT_EQ(book.actor.Calls(), "Journal r");
    EXPECT_TRUE(book.running.Empty());
    EXPECT_EQ(book.RefuseCycles(), 0u);
}

TEST(QstActionNames, ANamedToHOGHandsBackItsOwnWonGroup)
{
    // The level keeps the name of the group the scene runs on a win.
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToHOG name='H' item1='a' scene_name='lvl' hog_item='k'><MsgBook record='won'/>"
                          "</ToHOG></g>",
                          "G"));
    auto* hog = dynamic_cast<QstActionDataToHOG*>(book.Find("H"));
    ASSERT_TRUE(hog);
    EXPECT_EQ(hog->winGroupName, "H_WinHOG");
    // What the scene runs when the level is won: the group, not the level.
    book.Run(hog->winGroupName);
    EXPECT_EQ(book.actor.Calls(), "Journal won");
}

struct QaCycleCase {
    const char* xml;
    std::vector<std::string> refused;
};

// Each self-running script is found by RefuseCycles, removed with its nested groups, and reported.
TEST(QstActionCycles, ScriptsThatRunThemselvesAreRefusedAtLoad)
{
    const QaCycleCase cases[] = {
        {"<g><Action name='A'><UseAction name='A'/></Action></g>", {"A"}},
        {"<g><Action name='A'><UseAction name='B'/></Action><Action name='B'><UseAction name='A'/></Action>"
         "<MsgBook name='ok' record='r'/></g>",
         {"A", "B"}},
        {"<g><Wait name='W' time='1'><UseAction name='W'/></Wait></g>", {"W", "W_WaitEnd"}},
        {"<g><ToHOG name='H' item1='a' scene_name='l' hog_item='k'><UseAction name='H'/></ToHOG></g>",
         {"H", "H_WinHOG"}},
        {"<g><ToMovie name='M' movie_name='m' next_scene='s'><OnDone><UseAction name='M'/></OnDone></ToMovie></g>",
         {"M", "M_OnDone"}},
        {"<g><Action name='A'><MsgBook record='r'/></Action><UseAction name='A'/><UseAction name='A'/></g>", {}},
    };
    for (const QaCycleCase& c : cases) {
        ScriptBook book;
        ASSERT_TRUE(book.Load(c.xml, "G")) << c.xml;
        EXPECT_EQ(book.RefuseCycles(), c.refused.size()) << c.xml;
        for (const std::string& name : c.refused) {
            EXPECT_EQ(book.Find(name), nullptr) << name;
            bool reported = false;
            for (const std::string& error : book.errors)
                reported = reported || error == "Action \"" + name + "\" runs itself again; it is refused";
            EXPECT_TRUE(reported) << name;
        }
        // Whatever is left runs and ends.
        book.Run("G");
        for (int i = 0; i < 30; ++i)
            book.Update(0.1f);
        // The rest must finish within 3 s of updates.
        EXPECT_TRUE(book.running.Empty()) << c.xml;
    }
}

TEST(QstActionCycles, ACycleLeftInTheMapIsCutWhileCreatingAndQueried)
{
    ActionLogCapture log;
    ScriptBook book;
    // The loop is left in place to see that queries and running stop at the depth limit.
    ASSERT_TRUE(book.Load("<g><Action name='A'><MsgBook record='r'/><UseAction name='A'/></Action></g>", "G"));
    std::string popup;
    EXPECT_EQ(book.Find("A")->GetCursorType(&book.actor, popup, nullptr, nullptr), QST_CURSOR_USE);
    EXPECT_FALSE(book.Find("A")->HasMessage(&book.actor, nullptr, nullptr));
    QstAction* action = book.Run("A");
    ASSERT_TRUE(action);
    EXPECT_TRUE(log.Contains("is nested too deep"));
    EXPECT_TRUE(action->IsDone());
}

// ghost is not among the actor's items, so the check fails even though the door matches.
TEST(QstActionCheckState, AMissingItemFailsTheCheckAndIsLoggedOnce)
{
    ActionLogCapture log;
    ScriptBook book;
    book.actor.items["door"] = "open";
    ASSERT_TRUE(book.Load("<g><CheckState name='c' item1='door' state1='open' item2='ghost' state2='x'>"
                          "<ToScene scene_name='s'/></CheckState></g>",
                          "G"));
    std::string popup;
    bool conditional = false;
    // The failed check still marks the cursor conditional.
    EXPECT_EQ(book.Find("G")->GetCursorType(&book.actor, popup, &conditional, nullptr), QST_CURSOR_NONE);
    EXPECT_TRUE(conditional);
    book.Run("G");
    EXPECT_EQ(book.actor.Calls(), "");
    // Queried once for the cursor and once by Run, the missing item is still logged only once.
    EXPECT_EQ(log.Count("QstActionDataCheckState name=\"c\" can't get state for item \"ghost\""), 1);
}

TEST(QstActionCheckState, RepeatedUnmetChecksDoNotPileUp)
{
    ScriptBook book;
    book.actor.items["door"] = "closed";
    // The door is closed, so the check is never met and the Wait never starts.
    ASSERT_TRUE(book.Load("<g><CheckState item1='door' state1='open'><Wait time='1'><MsgBook record='r'/></Wait>"
                          "</CheckState></g>",
                          "G"));
    for (int click = 0; click < 100; ++click) {
        book.Run("G");
        book.Update(0.02f);
        // Clicking 100 times must leave no more than one action running.
        EXPECT_LE(book.running.Size(), 1u);
    }
    EXPECT_EQ(book.actor.Calls(), "");
}

// An action that starts another top action from inside the running list's
// walk (a level won at once, a flying item's follow-up).
class QaSpawningAction : public QstAction {
public:
    // An action that adds one child to the list on its first update; the child does not spawn, and
    // done follows finishOnUpdate, false unless set.
    QaSpawningAction(QstRunningActions* list, int* updates) : QstAction(nullptr, nullptr), list(list), updates(updates) {}
    void Start() override {}
    void Update(float) override
    {
        ++*updates;
        if (spawn) {
            spawn = false;
            auto child = std::make_unique<QaSpawningAction>(list, updates);
            child->spawn = false;
            child->Start();
            list->Add(std::move(child));
        }
        done = finishOnUpdate;
    }
    QstRunningActions* list;
    int* updates;
    bool spawn = true;
    bool finishOnUpdate = false;
};

TEST(QstRunningActions, ActionsAddedDuringTheWalkJoinAfterIt)
{
    QstRunningActions list;
    int updates = 0;
    // Twenty actions, each adding one child on its first update.
    for (int i = 0; i < 20; ++i)
        list.Add(std::make_unique<QaSpawningAction>(&list, &updates));
    list.Update(0.1f);
    // Only the 20 present when the walk began are updated; the children wait for the next walk.
    EXPECT_EQ(updates, 20);
    // 20 + 20 children = 40.
    EXPECT_EQ(list.Size(), 40u);
    list.Update(0.1f);
    // The second walk updates all 40: 20 + 40 = 60.
    EXPECT_EQ(updates, 60);
}

TEST(QstRunningActions, TheListIsBoundedAndClearWaitsForTheWalk)
{
    ActionLogCapture log;
    QstRunningActions list;
    int updates = 0;
    size_t added = 0;
    // Adds kMaxActions + 10 actions that do not spawn; Add's result is summed to count those it
    // took.
    for (size_t i = 0; i < QstRunningActions::kMaxActions + 10; ++i) {
        auto action = std::make_unique<QaSpawningAction>(&list, &updates);
        action->spawn = false;
        added += list.Add(std::move(action));
    }
    // Exactly kMaxActions are taken, the other ten are refused, and the refusal is logged.
    EXPECT_EQ(added, QstRunningActions::kMaxActions);
    EXPECT_EQ(list.Size(), QstRunningActions::kMaxActions);
    EXPECT_TRUE(log.Contains("Too many running actions"));

    // An action that clears the list it runs in.
    class Clearing : public QstAction {
    public:
        explicit Clearing(QstRunningActions* l) : QstAction(nullptr, nullptr), list(l) {}
        void Start() override {}
        // Clears the very list whose walk is calling it.
        void Update(float) override { list->Clear(); }
        QstRunningActions* list;
    };
    list.Clear();
    list.Add(std::make_unique<Clearing>(&list));
    auto after = std::make_unique<QaSpawningAction>(&list, &updates);
    after->spawn = false;
    list.Add(std::move(after));
    updates = 0;
    // Clearing runs first, so the action after it in the list is never updated and the list is
    // empty once the walk ends.
    list.Update(0.1f);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(updates, 0);
}

// The boards a script starts, as the screens will provide them.
class QaFakeBoards : public QstBoardHooks {
public:
    // Registers itself as the board hooks on construction and unregisters on destruction, so a
    // later test sees no hooks.
    QaFakeBoards() { QstBoardHooks::Set(this); }
    ~QaFakeBoards() override { QstBoardHooks::Set(nullptr); }
    void StartHOG(const std::string& level, const SBackFromHOGData& data) override
    {
        // Writes down every field the hog call gets, found items last, so the expected line shows
        // all of them.
        std::string line = "hog " + level + " " + data.sceneName + "," + data.wonActions + "," + data.itemRef + "," +
                           (data.noToPool ? "1" : "0") + "," + data.hogItem;
        for (const std::string& item : data.foundItems)
            line += "," + item;
        calls.push_back(line);
    }
    void StartMovie(const std::string& movie, const SMovieReturnData& data) override
    {
        calls.push_back("movie " + movie + " " + data.nextScene + "," + data.onDoneGroup + "," + data.sceneName + "," +
                        data.itemRef);
    }
    void GoToScene(const std::string& scene) override { calls.push_back("scene " + scene); }
    std::vector<std::string> calls;
};

TEST(QstBoardHooks, BoardActionsGoThroughTheHooks)
{
    QaFakeBoards boards;
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToHOG name='H' item1='a' item2='b' scene_name='lvl' hog_item='k' no_to_pool='1'/>"
                          "<ToMovie name='M' movie_name='intro' next_scene='hall'><OnDone/></ToMovie>"
                          "<ToScene scene_name='hall'/></g>",
                          "G"));
    // The actor has no scene, so the scene and item fields in the records stay empty.
    QstActor actor(nullptr); // no scene: the records name none
    // Each description makes its action with the real actor and the book's create function.
    auto create = [&](const char* name) { return book.Find(name)->CreateAction(&actor, nullptr, book.create); };
    create("H")->Start();
    create("M")->Start();
    create("G_00")->Start();
    ASSERT_EQ(boards.calls.size(), 3u);
    // Trace: level lvl; scene empty; won group H_WinHOG; item empty; no_to_pool 1; hog_item k;
    // found items a and b.
    EXPECT_EQ(boards.calls[0], "hog lvl ,H_WinHOG,,1,k,a,b");
    // Next scene hall, done group M_OnDone, then the empty scene and item.
    EXPECT_EQ(boards.calls[1], "movie intro hall,M_OnDone,,");
    EXPECT_EQ(boards.calls[2], "scene hall");
}

TEST(QstBoardHooks, WithoutHooksBoardActionsOnlyLog)
{
    // No QaFakeBoards exists here, so no hooks are set and the board actions can only log.
    ActionLogCapture log;
    ScriptBook book;
    ASSERT_TRUE(book.Load("<g><ToMovie movie_name='intro' next_scene='hall'><OnDone/></ToMovie>"
                          "<ToScene scene_name='hall'/></g>",
                          "G"));
    QstActor actor(nullptr);
    // The group is made but not started.
    std::unique_ptr<QstAction> group(book.Find("G")->CreateAction(&actor, nullptr, book.create));
    // Children are made through the book with its fake actor; run the real one directly.
    book.Find("G_00")->CreateAction(&actor, nullptr, book.create)->Start();
    book.Find("G_01")->CreateAction(&actor, nullptr, book.create)->Start();
    // Each board action logs the movie or scene it could not start.
    EXPECT_TRUE(log.Contains("no board for the movie \"intro\""));
    EXPECT_TRUE(log.Contains("no board for the scene \"hall\""));
}

} // namespace
} // namespace Quib::Testing

namespace Quib::Testing {
namespace {

// Eight levels, each with eight references to the next, reach 8^8 leaves; queries and running must
// stay bounded.
TEST(QstActionCycles, SharedReferencesThatFanOutAreBounded)
{
    // L0 runs L1 eight times, L1 runs L2 eight times, ... : 8^8 leaves.
    std::string xml = "<g>";
    for (int level = 0; level < 8; ++level) {
        xml += "<Action name='L" + std::to_string(level) + "'>";
        for (int i = 0; i < 8; ++i)
            xml += "<UseAction name='L" + std::to_string(level + 1) + "'/>";
        xml += "</Action>";
    }
    xml += "<Action name='L8'><Sound sound_name=''/><MsgBubble text='k'/></Action></g>";
    ActionLogCapture log;
    ScriptBook book;
    ASSERT_TRUE(book.Load(xml, "G"));
    EXPECT_EQ(book.RefuseCycles(), 0u);
    std::string popup;
    book.Find("L0")->GetCursorType(&book.actor, popup, nullptr, nullptr);
    book.Find("L0")->HasMessage(&book.actor, nullptr, nullptr);
    QstAction* action = book.Run("L0");
    ASSERT_TRUE(action);
    // The live count must stay under kMaxLive plus 64.
    EXPECT_LE(QstAction::LiveCount(), QstAction::kMaxLive + 64);
    book.running.Clear();
    // Clearing the running list leaves no action alive.
    EXPECT_EQ(QstAction::LiveCount(), 0u);
}

} // namespace
} // namespace Quib::Testing
