// The inventory strip: its geometry from the interface picture, sliding,
// scrolling, magnification, hit areas, picking an entry up and dragging it;
// the boards' hooks on the pool and the fire mode that keeps it hidden.
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstTutor.h"
#include "src/GameControllerCommon.h"
#include "tests/quest/PoolTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Exercises the inventory strip built by StripPool over a test interface layout whose sizes come
// from StripLayout. MouseAt and Run drive it the way a board would. The helpers fill the pool with
// items that are placed at once, point at a place's centre in board coordinates, bring the strip
// fully up, and hold the pointer on a place while the row settles. The tests cover geometry,
// sliding, magnification, hit tests, picking up, dragging and fading, hints and tooltips, the
// widget's coordinate forwarding and the tutor. Two further tests use a bare pool to check the
// boards' hooks and fire mode.
class PoolStripTest : public ::testing::Test {
protected:
    QstPoolData& Pool() { return *strip.pool; }
    // n items, each at once in its own place.
    std::vector<QstItem*> Fill(int n)
    {
        std::vector<QstItem*> items;
        for (int i = 0; i < n; ++i) {
            QstItem* item = scene.AddItem("thing" + std::to_string(i), {"pool"});
            // true as the fifth argument places the entry straight away, with no flight on a
            // board.
            Pool().AddItem(item, "pool", "", nullptr, true, nullptr, nullptr);
            items.push_back(item);
        }
        return items;
    }
    // Board coordinates of the centre of a place.
    void MouseOnPlace(size_t i)
    {
        const QstPoolPlace& p = Pool().places[i];
        // Places are kept in strip coordinates, so the strip origin is added to get board
        // coordinates for MouseAt.
        strip.MouseAt(StripLayout::kStripX + int(p.x + p.width / 2), StripLayout::kStripY + int(p.y + p.height / 2));
    }
    void ShowStrip()
    {
        strip.MouseAt(500, 640); // the low arrow, which does not slide
        strip.Run(100);
        ASSERT_EQ(Pool().strip.slide, 0.0f);
    }
    // Hovers a place until the row has settled.
    void HoverPlace(size_t i)
    {
        // The place is read again on every step because magnification moves the row, which keeps
        // the pointer on the same place. Three hundred steps of 0.01 s make three seconds.
        for (int k = 0; k < 300; ++k) {
            MouseOnPlace(i);
            Pool().Update(0.01f);
        }
    }

    PoolLogCapture log;
    PoolFakeScene scene;
    StripPool strip;
};

TEST_F(PoolStripTest, GeometryComesFromTheInterfacePicture)
{
    EXPECT_EQ(Pool().strip.x, StripLayout::kStripX);
    EXPECT_EQ(Pool().strip.y, StripLayout::kStripY);
    EXPECT_EQ(Pool().strip.width, 700);
    EXPECT_EQ(Pool().strip.visibleHeight, 768 - StripLayout::kStripY);
    EXPECT_EQ(Pool().strip.gap, StripLayout::kGap);
    // The scroll window starts one gap before the first cell and spans five cells with their gaps.
    EXPECT_EQ(Pool().strip.windowX, float(StripLayout::kCellX - StripLayout::kGap));
    EXPECT_EQ(Pool().strip.windowWidth, 5.0f * (StripLayout::kCell + StripLayout::kGap));
    // Worked: (5·100 − 20) / 700 = 480/700 ≈ 0.686. The neighbour scale sits halfway between that
    // and 1, ≈ 0.843.
    EXPECT_FLOAT_EQ(Pool().strip.normalScale, (5.0f * 100 - 20) / 700);
    EXPECT_FLOAT_EQ(Pool().strip.neighbourScale, 1.0f - (1.0f - Pool().strip.normalScale) * 0.5f);
    EXPECT_EQ(Pool().strip.slide, 1.0f);
    const TPoint<float> target = Pool().strip.FlightTarget();
    // Half of the 700 width across from 150, and nine tenths down the 120-pixel band below 648.
    EXPECT_FLOAT_EQ(target.x, 150 + 350);
    EXPECT_FLOAT_EQ(target.y, 648 + 0.9f * 120);
}

TEST_F(PoolStripTest, SlidesUpUnderTheMouseAndDownThreeSecondsAfter)
{
    // Hovering the low arrow first raises showDrive, which reaches 1 after four runs. Only then
    // does slide fall, reaching 0 ten runs later.
    strip.MouseAt(500, 640);
    ASSERT_TRUE(Pool().strip.hovered);
    strip.Run(3);
    EXPECT_LT(Pool().strip.showDrive, 1.0f);
    strip.Run(1);
    EXPECT_EQ(Pool().strip.showDrive, 1.0f);
    strip.Run(44);
    EXPECT_GT(Pool().strip.slide, 0.0f);
    strip.Run(6);
    EXPECT_EQ(Pool().strip.slide, 0.0f);

    // With the pointer off the strip, it stays up for 300 runs, the three seconds of the title,
    // and is fully down within the next 100.
    strip.MouseAt(10, 10);
    ASSERT_FALSE(Pool().strip.hovered);
    strip.Run(300);
    EXPECT_EQ(Pool().strip.slide, 0.0f);
    strip.Run(100);
    EXPECT_EQ(Pool().strip.slide, 1.0f);
}

TEST_F(PoolStripTest, HoveredCellAndItsNeighboursAreMagnified)
{
    Fill(8);
    ShowStrip();
    HoverPlace(3);
    const float n = Pool().strip.normalScale, b = Pool().strip.neighbourScale;
    std::vector<float> targets;
    for (const QstPoolPlace& p : Pool().places)
        targets.push_back(p.targetScale);
    // With eight places and place 3 hovered, the hovered cell is at 1, its two neighbours are at
    // the neighbour scale, and all others are at the normal scale.
    EXPECT_EQ(targets, (std::vector<float>{n, n, b, 1.0f, b, n, n, n}));
}

TEST_F(PoolStripTest, FewPlacesTurnMagnificationOffUntilTheLayoutIsReadAgain)
{
    std::vector<QstItem*> items = Fill(8);
    for (int i = 0; i < 3; ++i)
        Pool().RemoveItem(items[size_t(i)]);
    // Removing three of eight entries while the strip is hidden compacts the row to the five
    // places that fill the window. With so few places magnification switches off, so every target
    // scale is 1.
    strip.Run(10); // hidden: compacts to five places
    ASSERT_EQ(Pool().places.size(), 5u);
    ShowStrip();
    HoverPlace(2);
    for (const QstPoolPlace& p : Pool().places)
        EXPECT_EQ(p.targetScale, 1.0f);
    // Eight places again: still unmagnified.
    Fill(3);
    HoverPlace(3);
    for (const QstPoolPlace& p : Pool().places)
        EXPECT_EQ(p.scale, 1.0f);
    // The board reads the layout again (the next scene): magnified.
    Pool().LoadLayout();
    ShowStrip();
    HoverPlace(3);
    EXPECT_LT(Pool().strip.normalScale, 1.0f);
    EXPECT_EQ(Pool().places[0].targetScale, Pool().strip.normalScale);
    EXPECT_LT(Pool().places[0].scale, 1.0f);
    EXPECT_EQ(Pool().places[3].scale, 1.0f);
}

TEST_F(PoolStripTest, PressInTheGapPicksTheNearerCell)
{
    Fill(5);
    ShowStrip();
    strip.Run(10);
    const QstPoolPlace& first = Pool().places[0];
    const float midY = first.y + first.height / 2;
    const float right = first.x + first.width;
    // A press in the gap goes to the nearer cell. Two pixels right of cell 0 picks cell 0, and two
    // pixels before cell 1 picks cell 1. A press above the strip or past the window's right edge
    // finds nothing.
    EXPECT_EQ(Pool().FindPlaceAt(right + 2, midY), &Pool().places[0]);
    EXPECT_EQ(Pool().FindPlaceAt(right + StripLayout::kGap - 2, midY), &Pool().places[1]);
    EXPECT_EQ(Pool().FindPlaceAt(first.x + 5, midY), &Pool().places[0]);
    EXPECT_EQ(Pool().FindPlaceAt(first.x + 5, -50), nullptr);
    EXPECT_EQ(Pool().FindPlaceAt(Pool().strip.windowX + Pool().strip.windowWidth + 5, midY), nullptr);
}

// Place 0 holds the placed item, place 1 the one still flying, and place 2 is empty. Only the
// placed entry can be picked up, and it stays in the pool while held.
TEST_F(PoolStripTest, PressPicksUpOnlyPlacedEntries)
{
    QstItem* placed = Fill(1)[0];
    QstItem* flying = scene.AddItem("flying", {"pool"});
    Pool().AddItem(flying, "pool", "", nullptr, false, nullptr, nullptr);
    ShowStrip();
    auto press = [&](size_t i) {
        const QstPoolPlace& p = Pool().places[i];
        Pool().MouseDown(int(p.x + p.width / 2), int(p.y + p.height / 2), 0, 1);
    };
    press(2); // empty
    EXPECT_EQ(Pool().GetDraggedItem(), nullptr);
    ASSERT_FALSE(Pool().FindEntry(flying)->placed);
    press(1);
    EXPECT_EQ(Pool().GetDraggedItem(), nullptr);
    press(0);
    EXPECT_EQ(Pool().GetDraggedItem(), placed);
    EXPECT_TRUE(Pool().HasItem(placed));
    // A second press puts it back.
    QstPoolItemDrag* drag = Pool().drag.Picture();
    press(0);
    EXPECT_EQ(Pool().GetDraggedItem(), nullptr);
    EXPECT_TRUE(drag->dropped);
}

TEST_F(PoolStripTest, APressWhileDraggingPutsTheItemBackAndTakesNothingElse)
{
    std::vector<QstItem*> items = Fill(2);
    ShowStrip();
    // Presses are given in strip coordinates, straight to the pool's MouseDown.
    auto press = [&](size_t i) {
        const QstPoolPlace& p = Pool().places[i];
        Pool().MouseDown(int(p.x + p.width / 2), int(p.y + p.height / 2), 0, 1);
    };
    press(0);
    QstPoolItemDrag* first = Pool().drag.Picture();
    ASSERT_EQ(Pool().GetDraggedItem(), items[0]);
    // The entry keeps its place while it is dragged.
    EXPECT_EQ(Pool().places[0].entry->item, items[0]);
    // A press on the other entry ends the drag and takes nothing.
    press(1);
    EXPECT_EQ(Pool().GetDraggedItem(), nullptr);
    EXPECT_TRUE(first->dropped);
    // Only the next press takes it.
    press(1);
    EXPECT_EQ(Pool().GetDraggedItem(), items[1]);
    EXPECT_EQ(Pool().places[0].entry->item, items[0]);
    EXPECT_EQ(Pool().places[1].entry->item, items[1]);
}

// A second item put in hand puts the first back: one picture follows the
// pointer, and the first one fades out.
TEST_F(PoolStripTest, StartingADragPutsTheHeldItemBack)
{
    // StartDrag can be called directly, with the strip hidden.
    std::vector<QstItem*> items = Fill(2);
    Pool().StartDrag(items[0]);
    QstPoolItemDrag* first = Pool().drag.Picture();
    ASSERT_NE(first, nullptr);
    Pool().StartDrag(items[1]);
    EXPECT_TRUE(first->dropped);
    EXPECT_EQ(Pool().GetDraggedItem(), items[1]);
    EXPECT_NE(Pool().drag.Picture(), first);
}

TEST_F(PoolStripTest, PickUpHookCanRefuse)
{
    Fill(1);
    ShowStrip();
    std::vector<std::string> asked;
    // The hook receives the item and its pool state. Returning false leaves nothing in hand.
    Pool().boardHooks.canTakeItem = [&](QstItem* item, const std::string& state) {
        asked.push_back(item->GetName() + "/" + state);
        return false;
    };
    const QstPoolPlace& p = Pool().places[0];
    Pool().MouseDown(int(p.x + 5), int(p.y + 5), 0, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"thing0/pool"}));
    EXPECT_EQ(Pool().GetDraggedItem(), nullptr);
}

// The picture fades at 3 per second. Two updates of 0.1 s raise alpha to 0.6. After EndDrag the
// pool forgets the picture, but the picture lives on, losing 0.3 per update until it reaches 0 and
// is done. The test relies on that when it keeps using the pointer.
TEST_F(PoolStripTest, DraggedPictureFadesInAndOutAndIsThenDeleted)
{
    Fill(1);
    ShowStrip();
    const QstPoolPlace& p = Pool().places[0];
    Pool().MouseDown(int(p.x + 5), int(p.y + 5), 0, 1);
    QstPoolItemDrag* drag = Pool().drag.Picture();
    ASSERT_NE(drag, nullptr);
    drag->Update(0.1f);
    drag->Update(0.1f);
    EXPECT_NEAR(drag->alpha, 0.6f, 1e-5);
    EXPECT_EQ(Pool().EndDrag(true), drag);
    EXPECT_EQ(Pool().drag.Picture(), nullptr);
    drag->Update(0.1f);
    EXPECT_NEAR(drag->alpha, 0.3f, 1e-5);
    EXPECT_FALSE(drag->done);
    drag->Update(0.1f);
    EXPECT_TRUE(drag->done);
}

// A hint on entry 9 of 12 calls up the hidden strip and scrolls until place 9 is inside the
// window, with one pixel of tolerance. After 205 more runs the hint is cleared, and 100 runs later
// the strip is down again.
TEST_F(PoolStripTest, HintShowsTheStripAndCentresTheEntryForThreeSeconds)
{
    std::vector<QstItem*> items = Fill(12);
    strip.MouseAt(10, 10);
    strip.Run(400); // hidden, idle
    ASSERT_EQ(Pool().strip.slide, 1.0f);
    Pool().ShowHintOn(items[9]);
    EXPECT_EQ(Pool().hintItem, items[9]);
    strip.Run(100);
    EXPECT_EQ(Pool().strip.slide, 0.0f);
    const QstPoolPlace& p = Pool().places[9];
    EXPECT_GE(p.x, Pool().strip.windowX);
    EXPECT_LE(p.x + p.width, Pool().strip.windowX + Pool().strip.windowWidth + 1);
    strip.Run(205);
    EXPECT_EQ(Pool().hintItem, nullptr);
    EXPECT_EQ(Pool().hintTime, 0.0f);
    strip.Run(100);
    EXPECT_EQ(Pool().strip.slide, 1.0f);
}

// Five entries fill the window exactly, so a hint on the last one must not scroll past 0.
TEST_F(PoolStripTest, HintOnAShortRowKeepsTheScrollInBounds)
{
    std::vector<QstItem*> items = Fill(5);
    Pool().ShowHintOn(items[4]);
    strip.Run(100);
    EXPECT_EQ(Pool().strip.scroll, 0.0f);
}

TEST_F(PoolStripTest, HoveredEntryShowsItsCaption)
{
    Fill(2);
    std::vector<std::u16string> tips;
    // The tooltip hook is called with the entry's caption and 0.1 s while the place is hovered.
    // Setting lockedHidden stops the calls.
    Pool().boardHooks.showTooltip = [&](const std::u16string& text, float seconds) {
        EXPECT_EQ(seconds, 0.1f);
        tips.push_back(text);
    };
    ShowStrip();
    HoverPlace(1);
    EXPECT_FALSE(tips.empty());
    tips.clear();
    Pool().lockedHidden = true;
    HoverPlace(1);
    EXPECT_TRUE(tips.empty());
}

TEST_F(PoolStripTest, WidgetForwardsTheMouseInStripCoordinates)
{
    Fill(1);
    QstPoolWidget widget(&Pool());
    // The widget takes the strip's position and size, and its coordinates are relative to the
    // strip. The low arrow at (330, −10) lies above the widget yet is still accepted.
    EXPECT_EQ(widget.x, StripLayout::kStripX);
    EXPECT_EQ(widget.y, StripLayout::kStripY);
    EXPECT_EQ(widget.width, 700);
    EXPECT_TRUE(widget.AcceptsPoint(330, -10)); // the low arrow
    EXPECT_FALSE(widget.AcceptsPoint(10, 30));  // above the hidden strip
    widget.OnMouseMove(330, -10);
    EXPECT_TRUE(Pool().strip.hovered);
    widget.OnMouseLeave();
    EXPECT_FALSE(Pool().strip.hovered);
    ShowStrip();
    const QstPoolPlace& p = Pool().places[0];
    // A press through the widget starts a drag whose picture lands on the widget's board, and one
    // board update raises its alpha.
    widget.OnMouseDownButton(int(p.x + 5), int(p.y + 5), 0, 1);
    ASSERT_NE(Pool().drag.Picture(), nullptr);
    EXPECT_EQ(widget.board->items.size(), 1u);
    widget.board->UpdateItems(0.1f);
    EXPECT_GT(Pool().drag.Picture()->alpha, 0.0f);
}

TEST_F(PoolStripTest, TutorHearsOfPickUpsAndOfUnusedDrags)
{
    Fill(1);
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    // Step 0 waits for the item to be taken, which moves the tutorial to step 1. Ending the drag
    // unused with prevTutorialOnReset set sends it back to 0. The player is shared across tests,
    // so its tutorial fields are reset at the end.
    player.showTutorial = true;
    player.currentTutorialStep = 0;
    QstTutor tutor(nullptr);
    QstTutorStep take;
    take.kind = QstTutorStepKind::GetDrag;
    take.itemName = "pooltest:thing0";
    QstTutorStep use;
    use.kind = QstTutorStepKind::Use;
    use.prevTutorialOnReset = true;
    tutor.steps = {take, use};
    Pool().boardHooks.getTutor = [&]() { return &tutor; };
    ShowStrip();
    const QstPoolPlace& p = Pool().places[0];
    Pool().MouseDown(int(p.x + 5), int(p.y + 5), 0, 1);
    EXPECT_EQ(player.currentTutorialStep, 1);
    Pool().EndDrag(false);
    EXPECT_EQ(player.currentTutorialStep, 0);
    player.showTutorial = true;
    player.currentTutorialStep = 0;
}

// The pool of a cluster outlives its boards: the next board sets its hooks
// before the last one goes, and the last one must not clear them.
TEST(PoolBoardHooks, AGoingBoardClearsOnlyItsOwnHooks)
{
    QstPoolData pool;
    Widget firstBoard, secondBoard;
    int first = 0, second = 0;
    // Set records the board that owns the hooks. Each lambda uses a comma expression to count the
    // call before returning its answer.
    pool.boardHooks.Set(
        &firstBoard, [&](QstItem*, const std::string&) { return ++first, true; }, nullptr, nullptr);
    pool.boardHooks.Set(
        &secondBoard, [&](QstItem*, const std::string&) { return ++second, false; },
        [](const std::u16string&, float) {}, [] { return static_cast<QstTutor*>(nullptr); });
    // Clearing by a board that no longer owns the hooks leaves the second board's hooks in place.
    // Only the owner's Clear empties all three and resets the board.
    pool.boardHooks.Clear(&firstBoard);
    ASSERT_TRUE(pool.boardHooks.canTakeItem);
    EXPECT_FALSE(pool.boardHooks.canTakeItem(nullptr, "pool"));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(pool.boardHooks.showTooltip);
    EXPECT_TRUE(pool.boardHooks.getTutor);
    pool.boardHooks.Clear(&secondBoard);
    EXPECT_FALSE(pool.boardHooks.canTakeItem);
    EXPECT_FALSE(pool.boardHooks.showTooltip);
    EXPECT_FALSE(pool.boardHooks.getTutor);
    EXPECT_EQ(pool.boardHooks.board, nullptr);
}

TEST(PoolBoardHooks, TheFireModeFlagKeepsTheStripHidden)
{
    QstPoolData pool;
    // The pointer at (0,0) keeps the mouse off the strip. With fire mode on, a second of updates
    // leaves the strip down despite the pending hint. With fire mode off, the same hint starts it
    // rising.
    pool.mousePosition = [] { return TPoint<int>(0, 0); };
    pool.hintTime = 1.0f; // a hint would call the strip up
    pool.SetFireMode(true);
    for (int i = 0; i < 50; ++i)
        pool.Update(0.02f);
    EXPECT_TRUE(pool.IsFireMode());
    EXPECT_EQ(pool.strip.slide, 1.0f);
    pool.SetFireMode(false);
    pool.hintTime = 1.0f;
    for (int i = 0; i < 50; ++i)
        pool.Update(0.02f);
    EXPECT_LT(pool.strip.slide, 1.0f);
}

} // namespace
} // namespace Quib::Testing
