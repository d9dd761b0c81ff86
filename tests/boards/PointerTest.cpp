// Where the drawn pointer points, on the headless display with the
// generated data: the arrow's tip, as the display shows it over the main
// menu, stands on the mouse and lights the button it is over; the hand's
// fingertip in a scene stands on the mouse, over the thing a click takes.
#include "framework/app/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/CursorWidget.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "tests/support/GameFlowSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Quib {
namespace PointerTesting {

using namespace Testing;

constexpr int kWidth = 1024, kHeight = 768;

class Pointer : public GameFlowTest {
protected:
    // The software display: its screen image is the frame drawn.
    void PrepareApp(GameFlowApp& game) override { game.Screen().SetAuto3D(false); }

    // The player moves the mouse to (x, y): the window's event reaches the
    // widgets, and the cursor thread hands the place to the display.
    void PointAt(int x, int y)
    {
        WidgetManager& wm = *app->GetWidgetManager();
        HeadlessWindow* window = env.windows.MainWindow();
        ASSERT_NE(window, nullptr);
        window->MouseMove(x, y);
        for (int i = 0; i < 50 && (wm.mouseX != x || wm.mouseY != y); ++i)
            app->AppStep(nullptr);
        ASSERT_EQ(wm.mouseX, x);
        ASSERT_EQ(wm.mouseY, y);
        Steps(1);
        app->DisplayInterface()->cursorPosition = PackCursorPosition(x, y);
    }

    // The frame the display shows, its cursor drawn over the game's picture.
    std::vector<uint32_t> ShownFrame()
    {
        WidgetManager& wm = *app->GetWidgetManager();
        wm.InvalidateAll();
        wm.DrawScreen();
        app->Redraw(nullptr);
        auto* screen = dynamic_cast<HeadlessPresenter*>(app->DisplayInterface()->GetPresenter());
        if (!screen)
            return {};
        EXPECT_EQ(screen->screenWidth, kWidth);
        return screen->screen;
    }
    // The frame the game drew (its widgets, the cursor widget among them),
    // before the display adds its cursor.
    std::vector<uint32_t> DrawnFrame()
    {
        WidgetManager& wm = *app->GetWidgetManager();
        wm.InvalidateAll();
        wm.DrawScreen();
        DDImage* drawn = app->DisplayInterface()->screenImage.get();
        std::vector<uint32_t> pixels(size_t(drawn->width) * size_t(drawn->height));
        EXPECT_TRUE(drawn->ReadPictureInto(pixels.data()));
        return pixels;
    }

    // The pixels where a pointer drawn over the frame `without` changed it
    // plainly, within 100 pixels of (x, y); the first of them in reading
    // order, and the last of that row.
    struct Drawn {
        Point first{-1, -1};
        int lastInRow = -1;
    };
    static Drawn DrawnPointer(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int x, int y)
    {
        Drawn d;
        auto plain = [&](int px, int py) {
            if (px < 0 || py < 0 || px >= kWidth || py >= kHeight)
                return false;
            const size_t i = size_t(py) * kWidth + size_t(px);
            const uint32_t a = with[i], b = without[i];
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40)
                    return true;
            return false;
        };
        for (int py = y - 100; py < y + 100 && d.first.y < 0; ++py)
            for (int px = x - 100; px < x + 100; ++px)
                if (plain(px, py)) {
                    d.first = Point(px, py);
                    break;
                }
        d.lastInRow = d.first.x;
        while (d.first.y >= 0 && plain(d.lastInRow + 1, d.first.y))
            ++d.lastInRow;
        return d;
    }
};

// The case: the mouse a little below Play drew the arrow's tip
// inside the button while the button stayed dark. At points just inside
// and just outside each edge of the button, the tip is drawn on the mouse,
// and the button lights exactly when the tip is over it.
TEST_F(Pointer, TheArrowsTipIsOnTheMouseAndLightsTheButtonItIsOver)
{
    app->SwitchToBoard(std::make_unique<MainMenu>());
    MainMenu* menu = Settled<MainMenu>();
    ASSERT_NE(menu, nullptr);
    Steps(300); // the plaques have swung in
    app->EnableCustomCursors(true);
    Widget* play = menu->buttons[MainMenu::kPlay].get();
    ASSERT_NE(play, nullptr);
    WidgetManager& wm = *app->GetWidgetManager();
    auto onPlay = [&](int x, int y) {
        int lx = 0, ly = 0;
        return wm.GetWidgetAt(x, y, &lx, &ly) == play;
    };
    // The button's edges where it takes the mouse, through its middle.
    const Point at = play->GetScreenPosition();
    const int cx = at.x + play->width / 2, cy = at.y + play->height / 2;
    ASSERT_TRUE(onPlay(cx, cy));
    int top = cy, bottom = cy, left = cx, right = cx;
    while (onPlay(cx, top - 1))
        --top;
    while (onPlay(cx, bottom + 1))
        ++bottom;
    while (onPlay(left - 1, cy))
        --left;
    while (onPlay(right + 1, cy))
        ++right;
    struct Case {
        int x, y;
        bool over;
    };
    const Case cases[] = {
        {cx, bottom, true},    {cx, bottom + 2, false}, {cx, bottom + 26, false},
        {cx, top, true},       {cx, top - 2, false},    {left, cy, true},
        {left - 2, cy, false}, {right, cy, true},       {right + 2, cy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // From afar: a lit button takes the mouse a little beyond its edges.
        PointAt(20, 20);
        PointAt(c.x, c.y);
        ASSERT_NE(app->DisplayInterface()->cursorImage, nullptr);
        const std::vector<uint32_t> shown = ShownFrame();
        app->DisplayInterface()->cursorPosition = PackCursorPosition(-1000, -1000);
        const std::vector<uint32_t> bare = ShownFrame();
        ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight);
        const Drawn arrow = DrawnPointer(shown, bare, c.x, c.y);
        EXPECT_LE(std::abs(arrow.first.x - c.x), 1) << arrow.first.x;
        EXPECT_LE(std::abs(arrow.first.y - c.y), 1) << arrow.first.y;
        EXPECT_EQ(play->hovered, c.over);
        EXPECT_EQ(onPlay(arrow.first.x, arrow.first.y), c.over);
    }
}

// In the harbour the closed crate takes the first click. With the mouse on
// the crate's top edge the hand shows, its fingertip drawn on the mouse,
// over the crate.
TEST_F(Pointer, TheHandsFingertipIsOnTheMouseOverTheThingItClicks)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    QstScene* scene = board->scene;
    QstField* field = scene->GetField("main");
    ASSERT_NE(field, nullptr);
    QstFieldItemLayer* layer = ShownLayer(scene, "crate");
    ASSERT_NE(layer, nullptr);
    const FRect r = layer->GetRect();
    const Point origin = field->GetScreenPosition();
    // The crate's top edge above its middle.
    const int x = int(r.x + r.width / 2);
    int y = int(r.y);
    while (y < int(r.y + r.height) && field->FindLayerAt(x, y) != layer)
        ++y;
    ASSERT_LT(y, int(r.y + r.height));
    const Point mouse(origin.x + x, origin.y + y);

    PointAt(mouse.x, mouse.y);
    ASSERT_EQ(app->CursorKindShown(), CURSOR_HAND);
    CursorWidget* cursor = app->GetCursorWidget();
    const std::vector<uint32_t> withHand = DrawnFrame();
    Image* hand = cursor->image;
    cursor->image = nullptr;
    const std::vector<uint32_t> bare = DrawnFrame();
    cursor->image = hand;
    const Drawn finger = DrawnPointer(withHand, bare, mouse.x, mouse.y);
    ASSERT_GE(finger.first.y, 0);
    const int tipX = (finger.first.x + finger.lastInRow) / 2;
    EXPECT_LE(finger.lastInRow - finger.first.x, 8) << "a fingertip, not the hand's top";
    EXPECT_LE(std::abs(tipX - mouse.x), 1) << tipX;
    EXPECT_LE(std::abs(finger.first.y - mouse.y), 1) << finger.first.y;
    EXPECT_EQ(field->FindLayerAt(tipX - origin.x, finger.first.y + 1 - origin.y), layer);
}

} // namespace PointerTesting
} // namespace Quib
