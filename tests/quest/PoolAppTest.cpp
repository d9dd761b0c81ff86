// The inventory widget, the journal and the trash dialog inside a running
// headless application: attached to and detached from the widget manager,
// and closing and deleting themselves through the application's steps.
#include "framework/widgets/WidgetManager.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookRecord.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/ui/DarkBack.h"
#include "tests/quest/PoolTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Target of the trash dialog's done delegate; counts how often the dialog reports.
struct PoolAppDone {
    void Done() { ++calls; }
    int calls = 0;
};

class PoolAppTest : public ::testing::Test {
protected:
    // A fatal exit during Initialize stops the test here, before the main loop starts.
    void SetUp() override
    {
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        // The journal lives in the shared player, so it is cleared before and after each test to
        // keep records from leaking between tests.
        GameControllerCommon::Instance().Player().notebook.clear();
    }
    void TearDown() override { GameControllerCommon::Instance().Player().notebook.clear(); }
    // An app step need not produce an update, so the loop watches the update count. The
    // million-step cap stops a stalled app from hanging, and the assertion then reports the
    // shortfall.
    void RunUpdates(int n)
    {
        const int end = app.Timing().UpdateCount() + n;
        for (int steps = 0; app.Timing().UpdateCount() < end && steps < 1000000; ++steps)
            app.AppStep(nullptr);
        ASSERT_EQ(app.Timing().UpdateCount(), end);
    }
    // Checks only direct children of the widget manager.
    bool OnScreen(Widget* widget) { return app.GetWidgetManager()->ContainsChild(widget); }

    HeadlessAppEnvironment env;
    TestApp app;
};

TEST_F(PoolAppTest, InventoryWidgetBringsItsBoardAlong)
{
    StripLayout layout;
    QstPoolData pool;
    pool.layout = &layout.picture;
    pool.LoadLayout();
    auto* widget = new QstPoolWidget(&pool);
    app.GetWidgetManager()->AttachChild(widget);
    // Attaching the widget also attaches its board, and detaching removes it. The update after
    // delete runs with the widget gone.
    EXPECT_TRUE(OnScreen(widget->board.get()));
    EXPECT_EQ(widget->x, StripLayout::kStripX);
    RunUpdates(3);
    app.GetWidgetManager()->DetachChild(widget);
    EXPECT_FALSE(OnScreen(widget->board.get()));
    delete widget;
    RunUpdates(1);
}

TEST_F(PoolAppTest, JournalClosesWithItsBackdropAndKeepsItsPage)
{
    QstBook::AddRecordTo("harbour", "1");
    QstBook::AddRecordTo("harbour", "2");
    QstBook::AddRecordTo("harbour", "3");
    PsdPicture layout;
    layout.layers.push_back(MakeOpaqueLayer("frame", 100, 50, 700, 500));
    layout.layers.push_back(MakeOpaqueLayer("buttons/close/close_in", 400, 500, 100, 30));
    layout.layers.push_back(MakeOpaqueLayer("buttons/close/close_ac", 400, 500, 100, 30));
    auto* back = new DarkBack(Delegate(), 0);
    auto* book = new QstBook("harbour", back, &layout);
    // The backdrop's close delegate is wired to the book, so closing from the backdrop closes the
    // book.
    back->closeDelegate = Delegate(book, &QstBook::Close);
    app.GetWidgetManager()->AttachChild(back);
    app.GetWidgetManager()->AttachChild(book);
    // The book's z order is expected to be 100.
    EXPECT_EQ(book->zOrder, 100);
    // 34 updates are expected to bring the book's progress to exactly 1.
    RunUpdates(34);
    EXPECT_EQ(book->progress, 1.0f);
    book->ButtonDepress(1);
    book->ButtonDepress(0);
    // Forty more updates give the close time to finish, and book and backdrop must both be off
    // screen.
    RunUpdates(40);
    EXPECT_FALSE(OnScreen(book));
    EXPECT_FALSE(OnScreen(back));
    QstBookRecord record;
    // The stored record must read page 0 and no longer be new.
    record.Read(*GetJournalEntry("harbour"));
    EXPECT_EQ(record.page, 0);
    EXPECT_FALSE(record.isNew);
}

TEST_F(PoolAppTest, TrashDialogReportsOnceAndLeaves)
{
    auto layout = std::make_unique<PsdPicture>();
    layout->layers.push_back(MakeOpaqueLayer("back", 300, 150, 400, 360));
    layout->layers.push_back(MakeOpaqueLayer("bottom", 300, 500, 400, 70));
    layout->layers.push_back(MakeOpaqueLayer("close/close_in", 415, 520, 170, 44));
    layout->layers.push_back(MakeOpaqueLayer("close/close_ac", 415, 520, 170, 44));
    PoolAppDone done;
    auto* back = new DarkBack(Delegate(), 0);
    auto* dialog = new QstTrashDialog(back, "nowhere:thing", Delegate(&done, &PoolAppDone::Done),
                                      std::move(layout));
    back->closeDelegate = Delegate(dialog, &QstTrashDialog::Close);
    app.GetWidgetManager()->AttachChild(back);
    app.GetWidgetManager()->AttachChild(dialog);
    RunUpdates(34);
    // A click on the backdrop closes the dialog.
    app.GetWidgetManager()->HandleMouseMove(5, 5);
    app.GetWidgetManager()->HandleMouseDown(5, 5, CLICK_LEFT);
    app.GetWidgetManager()->HandleMouseUp(5, 5, CLICK_LEFT);
    RunUpdates(40);
    // The done delegate must run exactly once, and dialog and backdrop both leave the screen.
    EXPECT_EQ(done.calls, 1);
    EXPECT_FALSE(OnScreen(dialog));
    EXPECT_FALSE(OnScreen(back));
}

} // namespace
} // namespace Quib::Testing
