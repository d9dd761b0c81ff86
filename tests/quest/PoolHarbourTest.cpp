// The demo harbour's inventory: the match taken into the strip of the
// generated interface picture is drawn in its cell once it has landed, and
// not while it is still flying.
#include "framework/app/QuibAppBase.h"
#include "framework/files/Singletone.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstScene.h"
#include "tests/quest/PoolTestSupport.h"
#include "tests/support/GameProfileSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Checks in the demo harbour that a match taken into the inventory is drawn in its cell only after
// its flight lands. The fixture begins a game profile in a temporary user folder, inside the game
// data directory, with a test display, and ends the profile on teardown. CellCentre draws the
// strip on a clear screen and returns the raw pixel at one place's centre. The test compares that
// pixel with the empty cell's pixel instead of expecting a fixed colour.
class PoolHarbourTest : public ::testing::Test {
protected:
    PoolHarbourTest() : cwd(QUIB_GAME_DATA)
    {
        BeginGameProfile(user.Path(), u"sailor", false);
        MakeTestDisplay(app, kDisplayLayouts[0]);
    }
    ~PoolHarbourTest() override { EndGameProfile(); }
    // The strip drawn on a clear screen; the pixel at the centre of place i.
    uint32_t CellCentre(QstPoolData& pool, size_t i)
    {
        auto image = DrawOnClearScreen(pool.strip.x, pool.strip.y, [&](Graphics& g) { pool.Draw(g); });
        const QstPoolPlace& p = pool.places[i];
        return image->GetPixel(pool.strip.x + int(p.x + p.width / 2), pool.strip.y + int(p.y + p.height / 2));
    }

    PoolLogCapture log;
    TempDir user;
    ScopedWorkingDirectory cwd;
    QuibAppBase app;
};

TEST_F(PoolHarbourTest, TakenMatchIsDrawnInItsCellOnceLanded)
{
    QstItem* match = QstScene::GetItemByRef("harbour:match");
    ASSERT_NE(match, nullptr);
    PsdPicture interface("data/gui/interface/", true);
    QstPoolData& pool = *QstGameControllerScene::Instance().GetPoolData("harbour");
    pool.layout = &interface;
    pool.LoadLayout();
    // The pointer is held over the strip for a second of updates so the strip is fully up before
    // the empty cell's pixel is recorded.
    pool.mousePosition = [&]() { return TPoint<int>(pool.strip.x + 40, pool.strip.y + 110); };
    pool.MouseMove(40, 110);
    for (int i = 0; i < 100; ++i)
        pool.Update(0.01f);
    ASSERT_EQ(pool.strip.slide, 0.0f);
    const uint32_t empty = CellCentre(pool, 0);

    // The fifth argument false makes the match fly in, so its cell must still look empty one
    // update later.
    pool.AddItem(match, "pool", "", nullptr, false, nullptr, nullptr);
    pool.RefreshPlaces();
    QstPoolEntry* entry = pool.FindEntry(match);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->picture->state, nullptr);
    EXPECT_GT(entry->picture->w, 0.0f);
    // The caption comes from the item, and the picture must have a state and a width before
    // anything is drawn.
    EXPECT_EQ(entry->caption, u"A match");
    pool.Update(0.01f);
    EXPECT_EQ(CellCentre(pool, 0), empty) << "still flying";
    // The wait is capped at 400 updates of 0.01 s. One more update after landing lets the placed
    // entry show in the drawing.
    for (int i = 0; i < 400 && !entry->placed; ++i)
        pool.Update(0.01f);
    ASSERT_TRUE(entry->placed);
    pool.Update(0.01f);
    EXPECT_NE(CellCentre(pool, 0), empty);
    EXPECT_LE(entry->scale, 1.0f);
}

} // namespace
} // namespace Quib::Testing
