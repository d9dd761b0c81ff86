// The generated layouts and texts the journal, the trash dialog and the
// mini-game help read: their layers exist where the popups look for them,
// and the popups built on them draw.
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileNames.h"
#include "src/Lang.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/game/quest/QstTutorDialog.h"
#include "tests/quest/PoolTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Quib::Testing {
namespace {

// Checks the generated layouts and language texts read by the trash dialog, the mini-game help and
// the journal, and that these popups, along with the inventory strip, draw something where
// expected. The fixture runs inside the game data folder with a test display, a reloaded language
// table and an empty notebook. Layer checks that a named layer exists and has a width. Snapshot
// draws a widget at its own position on a clear screen. Painted tests one pixel of that picture,
// and Dump writes it out only when asked.
class PoolGeneratedDataTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the working directory is switched before the app
    // is created. The notebook is emptied here and again in the destructor, so records added by
    // one test never reach another.
    PoolGeneratedDataTest() : cwd(QUIB_GAME_DATA)
    {
        ClearDirectoryCache();
        MakeTestDisplay(app, kDisplayLayouts[0]);
        Lang::Instance().Reload();
        GameControllerCommon::Instance().Player().notebook.clear();
    }
    ~PoolGeneratedDataTest() override
    {
        GameControllerCommon::Instance().Player().notebook.clear();
        Lang::Instance().Reload();
    }
    // A missing layer fails the test but still returns the unfilled rect, so the test keeps
    // running and reports every missing name.
    static Rect Layer(PsdPicture& picture, const char* name)
    {
        Rect r;
        EXPECT_TRUE(picture.GetLayerRect(r, name, false)) << picture.directory << name;
        EXPECT_GT(r.width, 0) << name;
        return r;
    }
    // Draws the widget at its place on a screen-sized picture.
    static std::unique_ptr<MemoryImage> Snapshot(Widget& widget)
    {
        return DrawOnClearScreen(widget.x, widget.y, [&](Graphics& g) { widget.Draw(g); });
    }
    // With QUIB_POOL_DUMP set, the picture is written there for a look.
    static void Dump(MemoryImage& image, const char* name)
    {
        // Without the variable nothing is written, so no test depends on the dump.
        const char* folder = std::getenv("QUIB_POOL_DUMP");
        if (!folder)
            return;
        ImageLib::Image out;
        out.width = image.width;
        out.height = image.height;
        // The pixel count is multiplied in size_t, so a large picture cannot overflow int.
        out.pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(image.width) * size_t(image.height));
        image.ReadPictureInto(out.pixels.get());
        ImageLib::WritePng(std::string(folder) + "/" + name, &out);
    }
    // Tests the pixel's top byte, which is zero wherever nothing was drawn over the clear screen.
    static bool Painted(MemoryImage& image, int x, int y) { return (image.GetPixel(x, y) >> 24) != 0; }

    PoolLogCapture log;
    ScopedWorkingDirectory cwd;
    QuibAppBase app;
};

// Checks the layers the trash dialog reads. Each placeholder must lie wholly inside the union of
// "back" and "bottom": its intersection with that union keeps its full width and height. The
// dialog text must carry a %s slot.
TEST_F(PoolGeneratedDataTest, TrashLayoutHasWhatTheDialogsRead)
{
    std::unique_ptr<PsdPicture> layout = LoadTrashLayout();
    for (const char* name : {"dark", "close/close_in", "close/close_ac"})
        Layer(*layout, name);
    const Rect bounds = Layer(*layout, "back").Union(Layer(*layout, "bottom"));
    for (const char* name : {"placeholders/item", "placeholders/text"}) {
        const Rect r = Layer(*layout, name);
        EXPECT_EQ(r.Intersection(bounds).width, r.width) << name;
        EXPECT_EQ(r.Intersection(bounds).height, r.height) << name;
    }
    EXPECT_NE(Lang::Instance()("Interface", "TrashDialog").find(u"%s"), std::u16string::npos);
}

TEST_F(PoolGeneratedDataTest, TrashDialogAndHelpDraw)
{
    // "nowhere:match" is the item reference passed to the dialog. Forty updates run before the
    // snapshot, so the dialog is drawn after its opening updates.
    QstTrashDialog trash(nullptr, "nowhere:match", Delegate());
    for (int i = 0; i < 40; ++i)
        trash.Update();
    std::unique_ptr<MemoryImage> shot = Snapshot(trash);
    EXPECT_TRUE(Painted(*shot, trash.x + trash.width / 2, trash.y + 100));
    EXPECT_FALSE(Painted(*shot, 5, 5)); // "dark" is never drawn

    QstTutorDialog help(nullptr, "safe");
    // The help text for "safe" comes from the reloaded language table.
    EXPECT_EQ(help.text, u"Turn the dial to each number of the code in turn.");
    for (int i = 0; i < 40; ++i)
        help.Update();
    shot = Snapshot(help);
    EXPECT_TRUE(Painted(*shot, help.x + help.width / 2, help.y + 100));
    Dump(*shot, "help.png");
    Dump(*Snapshot(trash), "trash.png");
}

// Four harbour records produce six journal pages. Page 3 holds the first scrap with no heading,
// and the book opens on page 4. No "not found" line may appear in the log while the texts are
// looked up.
TEST_F(PoolGeneratedDataTest, HarbourJournalFillsItsPages)
{
    std::unique_ptr<PsdPicture> notebook = std::make_unique<PsdPicture>("data/gui/notebook/", true);
    for (const char* id : {"1", "2", "3", "4"})
        QstBook::AddRecordTo("harbour", id);
    QstBook book("harbour", nullptr, notebook.get());
    ASSERT_EQ(book.pages.size(), 6u);
    EXPECT_EQ(book.pages[3].text,
              u"The first scrap: \"The oil runs low. The big lantern must burn, whatever happens to the small ones.\"");
    EXPECT_TRUE(book.pages[3].head.empty());
    EXPECT_EQ(book.page, 4);
    EXPECT_FALSE(log.Contains("not found"));
    for (int i = 0; i < 40; ++i)
        book.Update();
    std::unique_ptr<MemoryImage> shot = Snapshot(book);
    const Rect& left = book.textRects[0];
    // The centre of the first text rect, shifted by the book's position, must be painted.
    EXPECT_TRUE(Painted(*shot, book.x + left.x + left.width / 2, book.y + left.y + left.height / 2));
    Dump(*shot, "journal.png");
}

// Loading the generated interface picture must give an image, five places, a positive gap, a
// scroll window inside the strip, a bottom edge at 768 and a normal scale below 1 so that
// magnification has room.
TEST_F(PoolGeneratedDataTest, InventoryStripFitsTheInterfacePicture)
{
    PsdPicture interface("data/gui/interface/", true);
    QstPoolData pool;
    pool.layout = &interface;
    pool.LoadLayout();
    ASSERT_NE(pool.strip.image, nullptr);
    EXPECT_EQ(pool.places.size(), 5u);
    EXPECT_GT(pool.strip.gap, 0);
    EXPECT_GE(pool.strip.windowX, 0.0f);
    EXPECT_LE(pool.strip.windowX + pool.strip.windowWidth, float(pool.strip.width));
    EXPECT_EQ(pool.strip.y + pool.strip.visibleHeight, 768);
    EXPECT_LT(pool.strip.normalScale, 1.0f);
    // Hidden, the strip still shows its tab and its top band.
    ASSERT_EQ(pool.strip.slide, 1.0f);
    // While hidden (slide 1), the tab near the low arrow and the band at y = 105 still count as
    // over the strip, but y = 40 does not.
    EXPECT_TRUE(pool.IsOverStrip(pool.strip.lowArrowX + 30, pool.strip.lowArrowY + 12));
    EXPECT_TRUE(pool.IsOverStrip(pool.strip.width / 2, 105));
    EXPECT_FALSE(pool.IsOverStrip(pool.strip.width / 2, 40));

    // mousePosition answers in screen coordinates while MouseMove takes strip coordinates, and
    // both name the same point. A hundred updates of 0.01 s bring the strip fully up.
    pool.mousePosition = [&]() { return TPoint<int>(pool.strip.x + 100, pool.strip.y + 110); };
    pool.MouseMove(100, 110);
    for (int i = 0; i < 100; ++i)
        pool.Update(0.01f);
    EXPECT_EQ(pool.strip.slide, 0.0f);
    auto image = DrawOnClearScreen(pool.strip.x, pool.strip.y, [&](Graphics& g) { pool.Draw(g); });
    const QstPoolPlace& first = pool.places[0];
    // Three pixels below the top of the first place, at its middle, something must be drawn.
    EXPECT_TRUE(Painted(*image, pool.strip.x + int(first.x + first.width / 2), pool.strip.y + int(first.y + 3)));
    Dump(*image, "strip.png");
}

} // namespace
} // namespace Quib::Testing
