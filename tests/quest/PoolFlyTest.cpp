// Flying and dragged inventory pictures: the eased flight path, the drag's
// fit and fade, and the board that updates, draws and deletes them.
#include "src/game/quest/FlyPath.h"
#include "src/game/quest/FlyToPoolListener.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolItemFly.h"
#include "src/game/quest/QstPoolWidget.h"
#include "tests/quest/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quib::Testing {
namespace {

// Tests for the eased flight path, the drag picture's fit scale and the extension board that
// updates and deletes pictures. Flights run through FlyPath with CountingFlyListener, which counts
// start and arrival callbacks so a test can check each fires exactly once. Board tests use
// CountdownExtension, which finishes after a set number of updates, and a widget whose board takes
// pictures from the pool. The last tests destroy the widget in the middle of a flight or a drag
// and check what the pool is left with.
class CountingFlyListener : public FlyToPoolListener {
public:
    void OnFlightStarted() override { ++started; }
    void OnArrived() override { ++arrived; }
    int started = 0;
    int arrived = 0;
};

// A picture that finishes after a number of updates, noting its order.
class CountdownExtension : public QstPoolItemExtBase {
public:
    // left counts the updates still to run. Each Update appends id to the shared log, so the
    // caller's vector must outlive the extension.
    CountdownExtension(int n, std::vector<int>* log, int tag) : left(n), order(log), id(tag) {}
    void Draw(Graphics&) override {}
    void Update(float) override
    {
        order->push_back(id);
        // With n = 1 the first update already marks the picture done.
        if (--left <= 0)
            done = true;
    }
    int left;
    std::vector<int>* order;
    int id;
};

// From (100,100) to (400,500) is sqrt(300² + 400²) = 500 px, so at 500 px/s the flight lasts 1 s.
// Ninety-nine steps of 0.01 s reach 0.99 s, which is not yet arrival.
TEST(PoolFlyPathTest, SpeedIsFiveHundredPixelsPerSecond)
{
    CountingFlyListener listener;
    FlyPath path(&listener);
    path.Start({100, 100}, {400, 500});
    EXPECT_EQ(listener.started, 1);
    EXPECT_FLOAT_EQ(path.duration, 1.0f);
    for (int i = 0; i < 99; ++i)
        path.Step(0.01f);
    EXPECT_EQ(listener.arrived, 0);
    // 0.99 + 0.011 = 1.001 s passes the duration, so this step fires the one arrival.
    path.Step(0.011f);
    EXPECT_EQ(listener.arrived, 1);
    // Exact equality: on arrival the position lands on the target itself, with no rounding left
    // over from the easing.
    EXPECT_EQ(path.position.x, 400.0f);
    EXPECT_EQ(path.position.y, 500.0f);
    // A step after arrival must not call the listener again.
    path.Step(0.01f);
    EXPECT_EQ(listener.arrived, 1);
}

// Zero distance gives a zero duration. Progress already reports 1, and the first step still sends
// the arrival.
TEST(PoolFlyPathTest, ZeroDistanceArrivesOnTheFirstStep)
{
    CountingFlyListener listener;
    FlyPath path(&listener);
    path.Start({7, 9}, {7, 9});
    EXPECT_EQ(path.Progress(), 1.0f);
    path.Step(0.01f);
    EXPECT_EQ(listener.arrived, 1);
}

TEST(PoolFlyPathTest, HorizontalMovementLeadsTheVerticalOne)
{
    // A null listener must be tolerated by both Start and Step.
    FlyPath path(nullptr);
    path.Start({0, 0}, {1000, 1000});
    path.Step(path.duration / 2);
    // At half the duration x is expected at 1000·sin(π/4) ≈ 707 px while y sits at its midpoint of
    // 500, so the horizontal motion runs ahead.
    EXPECT_NEAR(path.position.x, 1000 * std::sin(3.14159265f / 4), 0.5f);
    EXPECT_NEAR(path.position.y, 500.0f, 0.5f);
}

// Picture width and height, and the scale expected for them.
struct FitCase {
    float w, h, scale;
};

class PoolDragFitTest : public ::testing::TestWithParam<FitCase> {};

// The scale that fits a picture into 60×60 without enlarging it. For 80×120 it is min(60/80,
// 60/120) = 0.5, and for 240×30 it is 60/240 = 0.25. 40×40 stays at 1, and 0×0 also gives 1 rather
// than a division by zero.
TEST_P(PoolDragFitTest, PictureFitsSixtyBySixty)
{
    EXPECT_FLOAT_EQ(QstPoolItemDrag::FitScale(GetParam().w, GetParam().h), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolDragFitTest,
                         ::testing::Values(FitCase{80, 120, 0.5f}, FitCase{40, 40, 1.0f}, FitCase{240, 30, 0.25f},
                                           FitCase{0, 0, 1.0f}));

// Items update in the order they were added, and any item done after its update is deleted. Pass
// one logs 1,2,3 and drops item 1. Pass two logs 2,3 and drops item 3. Pass three logs 2 and drops
// item 2.
TEST(PoolExtBoardTest, UpdatesInOrderAndDeletesWhatIsDone)
{
    QstPoolData pool;
    QstPoolExtBoard board(&pool);
    std::vector<int> order;
    board.Add(std::make_unique<CountdownExtension>(1, &order, 1));
    board.Add(std::make_unique<CountdownExtension>(3, &order, 2));
    board.Add(std::make_unique<CountdownExtension>(2, &order, 3));
    board.UpdateItems(0.01f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(board.items.size(), 2u);
    board.UpdateItems(0.01f);
    board.UpdateItems(0.01f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 2, 3, 2}));
    EXPECT_TRUE(board.items.empty());
}

// While a widget is attached to the pool, adding an item with false as the fifth argument puts a
// flying picture on the widget's board. The entry stays unplaced until that flight ends. The loop
// is capped at 1000 steps of 0.01 s.
TEST(PoolExtBoardTest, WidgetBoardTakesNewPicturesFromItsPool)
{
    PoolLogCapture log;
    PoolFakeScene scene;
    QstItem* key = scene.AddItem("key", {"pool"});
    QstPoolData pool;
    {
        QstPoolWidget widget(&pool);
        pool.AddItem(key, "pool", "", nullptr, false, nullptr, nullptr);
        ASSERT_EQ(widget.board->items.size(), 1u);
        EXPECT_FALSE(pool.FindEntry(key)->placed);
        for (int i = 0; i < 1000 && !widget.board->items.empty(); ++i)
            widget.board->UpdateItems(0.01f);
        EXPECT_TRUE(widget.board->items.empty());
        EXPECT_TRUE(pool.FindEntry(key)->placed);
    }
    // Without its widget the pool keeps new pictures itself.
    pool.RemoveItem(key);
    pool.AddItem(key, "pool", "", nullptr, false, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i)
        pool.Update(0.01f);
    EXPECT_TRUE(pool.FindEntry(key)->placed);
}

// Tearing the widget down one update into a flight must finish that flight at once. The landing
// action ("Landed", the third argument) runs exactly once and the entry ends up placed.
TEST(PoolExtBoardTest, BoardTornDownMidFlightCompletesTheFlightOnce)
{
    PoolLogCapture log;
    PoolFakeScene scene;
    QstItem* key = scene.AddItem("key", {"pool"});
    QstPoolData pool;
    std::vector<std::string> ran;
    // The runner is installed through a static call, so it is reset to null before the test ends.
    // Otherwise later tests would reach a lambda bound to this test's locals.
    QstPoolItemFly::SetActionRunner([&](const std::string& name) { ran.push_back(name); });
    {
        QstPoolWidget widget(&pool);
        pool.AddItem(key, "pool", "Landed", nullptr, false, nullptr, nullptr);
        widget.board->UpdateItems(0.01f);
    }
    QstPoolItemFly::SetActionRunner(nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"Landed"}));
    EXPECT_TRUE(pool.FindEntry(key)->placed);
}

// Destroying the widget during a drag ends the drag. Afterwards the pool holds no dragged item and
// EndDrag has nothing to return.
TEST(PoolExtBoardTest, BoardTornDownMidDragLeavesThePoolWithoutADrag)
{
    PoolLogCapture log;
    PoolFakeScene scene;
    QstItem* key = scene.AddItem("key", {"pool"});
    QstPoolData pool;
    {
        QstPoolWidget widget(&pool);
        pool.StartDrag(key);
        EXPECT_EQ(pool.GetDraggedItem(), key);
    }
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
    EXPECT_EQ(pool.EndDrag(false), nullptr);
}

} // namespace
} // namespace Quib::Testing
