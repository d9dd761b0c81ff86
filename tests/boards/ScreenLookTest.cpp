// What the player sees on the game's screens, drawn headless on the
// generated data: the in-game menu darkens everything beneath it, tooltips
// stay whole on the screen, the popups' texts and buttons are filled, the
// bag opens over its tab and the held item hangs below right of the
// pointer, and the help boxes and the bubble keep clear of what they speak of.
#include "framework/app/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/Scenario.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/ISpyHost.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolItemDrag.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/ui/ScaleButton.h"
#include "src/ui/Avatar.h"
#include "src/ui/DarkBack.h"
#include "src/screens/GameBoard.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/MessageBubble.h"
#include "src/ui/ToolTip.h"
#include "tests/support/GameFlowSupport.h"
#include "tests/support/WidgetSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Quib {
namespace ScreenLookTesting {

using namespace Testing;

class ScreenLook : public GameFlowTest {
protected:
    // The software display: its screen image is the frame drawn.
    void PrepareApp(GameFlowApp& game) override { game.Screen().SetAuto3D(false); }

    // The whole screen drawn now, as 0xAARRGGBB words.
    std::vector<uint32_t> DrawnScreen()
    {
        WidgetManager& wm = *app->GetWidgetManager();
        wm.InvalidateAll();
        wm.DrawScreen();
        DDImage* drawn = app->DisplayInterface() ? app->DisplayInterface()->screenImage.get() : nullptr;
        std::vector<uint32_t> pixels;
        if (!drawn)
            return pixels;
        pixels.assign(size_t(drawn->width) * size_t(drawn->height), 0);
        if (!drawn->ReadPictureInto(pixels.data()))
            pixels.clear();
        screenWidth = drawn->width;
        screenHeight = drawn->height;
        if (const char* folder = std::getenv("QUIB_LOOK_SHOTS")) {
            ImageLib::Image frame;
            frame.width = drawn->width;
            frame.height = drawn->height;
            frame.pixels = std::make_unique_for_overwrite<uint32_t[]>(pixels.size());
            std::copy(pixels.begin(), pixels.end(), frame.pixels.get());
            ImageLib::WritePng(std::string(folder) + "/" + std::to_string(shotCount++) + ".png", &frame);
        }
        return pixels;
    }
    // The mean of red, green and blue over a rectangle of the screen.
    double Brightness(const std::vector<uint32_t>& pixels, const Rect& r) const
    {
        double sum = 0.0;
        int count = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screenHeight); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screenWidth); ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(screenWidth) + size_t(x)];
                sum += double(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)) / 3.0;
                ++count;
            }
        return count ? sum / count : 0.0;
    }
    static Rect ScreenRect(Widget* w)
    {
        const Point at = w->GetScreenPosition();
        return Rect(at.x, at.y, w->width, w->height);
    }

    // The box around the pixels where two frames differ (empty when none).
    Rect Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& within) const
    {
        int left = screenWidth, top = screenHeight, right = -1, bottom = -1;
        for (int y = std::max(within.y, 0); y < std::min(within.y + within.height, screenHeight); ++y)
            for (int x = std::max(within.x, 0); x < std::min(within.x + within.width, screenWidth); ++x) {
                const size_t i = size_t(y) * size_t(screenWidth) + size_t(x);
                if (a[i] == b[i])
                    continue;
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
    }
    static bool Overlap(const Rect& a, const Rect& b)
    {
        const Rect r = a.Intersection(b);
        return r.width > 0 && r.height > 0;
    }
    // The screen rectangle of the picture the item shows in the main field.
    static Rect ItemRect(QstScene* scene, const std::string& name)
    {
        QstField* field = scene->GetField("main");
        QstItem* item = scene->GetItem(name);
        for (const auto& layer : field->layers)
            if (auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get()))
                if (itemLayer->GetState() == item->GetCurrentState()) {
                    const FRect r = layer->GetRect();
                    const Point at = field->GetScreenPosition();
                    return Rect(at.x + int(r.x), at.y + int(r.y), int(r.width), int(r.height));
                }
        return Rect();
    }
    // The market's hidden-object level, entered from the main menu as the
    // harbour's board does.
    ISpy* IntoTheMarket()
    {
        app->SwitchToBoard(std::make_unique<MainMenu>());
        if (!Settled<MainMenu>())
            return nullptr;
        SBackFromHOGData back;
        back.sceneName = "harbour";
        EnterHogLevel("market", back);
        return Settled<ISpy>();
    }
    // Into the harbour, the crate opened and its match taken into the bag,
    // as the tutorial asks.
    QstPoolData* MatchInTheBag(GameBoard*& board)
    {
        board = PlayIntoFirstScene();
        if (!board || !board->poolWidget)
            return nullptr;
        QstScene* scene = board->scene;
        QstItem* match = scene->GetItem("match");
        QstPoolData* pool = board->poolWidget->pool;
        ClickItem(scene, "crate");
        EXPECT_TRUE(StepUntil([&] { return match->GetCurrentState()->GetName() == "normal"; }, 300));
        Steps(200); // the crate's bubble and the tutorial's next box
        ClickItem(scene, "match");
        EXPECT_TRUE(StepUntil([&] { const QstPoolEntry* e = pool->FindEntry(match); return e && e->placed; }, 500));
        return pool;
    }
    // The match in the bag and the bag gone down again, the pointer away.
    QstPoolData* MatchInTheHiddenBag(GameBoard*& board)
    {
        QstPoolData* pool = MatchInTheBag(board);
        if (!pool)
            return nullptr;
        app->GetWidgetManager()->HandleMouseMove(512, 300);
        EXPECT_TRUE(StepUntil([&] { return pool->strip.slide == 1.0f; }, 1000));
        return pool;
    }
    // The pointer rests on the bag's tab until the strip is up, then clicks
    // the cell of the item.
    bool TakeFromBag(QstPoolData& pool, QstItem* item)
    {
        app->GetWidgetManager()->HandleMouseMove(pool.strip.x + pool.strip.lowArrowX + 20,
                                                 pool.strip.y + pool.strip.lowArrowY + 10);
        if (!StepUntil([&] { return pool.strip.slide == 0.0f; }, 300))
            return false;
        for (const QstPoolPlace& place : pool.places)
            if (place.entry && place.entry->item == item)
                Click(pool.strip.x + int(place.x + place.width / 2),
                      pool.strip.y + int(place.y + place.height / 2));
        return pool.GetDraggedItem() == item;
    }

    // Into the harbour, the sea chest's lock opened over it, its help shown
    // in full (the first opening's).
    QstFieldMinigame* OpenTheChestsLock(QstScene*& scene, QstTutorDialog*& help)
    {
        GameBoard* board = PlayIntoFirstScene();
        scene = board ? board->scene : nullptr;
        auto* lock = scene ? dynamic_cast<QstFieldMinigame*>(scene->GetField("lock")) : nullptr;
        if (!lock)
            return nullptr;
        scene->AddPopupField("lock", true);
        if (!StepUntil([&] { return FindChild<QstTutorDialog>(scene) != nullptr; }, 50))
            return nullptr;
        help = FindChild<QstTutorDialog>(scene);
        StepUntil([&] { return help->alpha >= 1.0f; }, 300);
        return lock;
    }

    int screenWidth = 0;
    int screenHeight = 0;
    int shotCount = 0;
};

TEST_F(ScreenLook, TheBagOpensOverItsTabAndTheHeldItemHangsBelowRightOfThePointer)
{
    GameBoard* board = nullptr;
    QstPoolData* strip = MatchInTheHiddenBag(board);
    ASSERT_NE(strip, nullptr);
    QstPoolData& pool = *strip;
    QstItem* match = board->scene->GetItem("match");
    WidgetManager& wm = *app->GetWidgetManager();

    // The hidden strip's tab stands plainly above its top edge.
    ASSERT_NE(pool.strip.lowArrowImage, nullptr);
    const Rect tab(pool.strip.x + pool.strip.lowArrowX, pool.strip.y + pool.strip.lowArrowY,
                   pool.strip.lowArrowImage->width, pool.strip.lowArrowImage->height);
    const std::vector<uint32_t> withTab = DrawnScreen();
    Image* tabImage = pool.strip.lowArrowImage;
    pool.strip.lowArrowImage = nullptr;
    const std::vector<uint32_t> withoutTab = DrawnScreen();
    pool.strip.lowArrowImage = tabImage;
    const Rect shown = Difference(withTab, withoutTab, tab);
    EXPECT_GE(shown.height, 30) << "the tab shows " << shown.height << " rows";
    EXPECT_GE(shown.width, 100);

    // The pointer pushed down to the lower edge, below the strip's visible
    // parts, leaves it down; over the tab it comes up.
    wm.HandleMouseMove(tab.x + tab.width / 2, 767);
    Steps(100);
    EXPECT_EQ(pool.strip.slide, 1.0f);
    wm.HandleMouseMove(tab.x + tab.width / 2, tab.y + 10);
    ASSERT_TRUE(StepUntil([&] { return pool.strip.slide == 0.0f; }, 200));

    const QstPoolPlace& cell = pool.places[0];
    ASSERT_TRUE(cell.entry && cell.entry->item == match);
    const Rect cellRect(pool.strip.x + int(cell.x), pool.strip.y + int(cell.y), int(cell.width), int(cell.height));
    Click(cellRect.x + cellRect.width / 2, cellRect.y + cellRect.height / 2);
    ASSERT_EQ(pool.GetDraggedItem(), match);
    const Point pointer(600, 200);
    wm.HandleMouseMove(pointer.x, pointer.y);
    Steps(60);
    QstPoolItemDrag* drag = pool.drag.Picture();
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->alpha, 1.0f);
    const std::vector<uint32_t> held = DrawnScreen();
    ASSERT_FALSE(held.empty());
    ASSERT_NE(IMAGE_CURSOR_ITEM, nullptr);
    Image* cord = IMAGE_CURSOR_ITEM;
    IMAGE_CURSOR_ITEM = nullptr;
    const std::vector<uint32_t> heldWithoutCord = DrawnScreen();
    IMAGE_CURSOR_ITEM = cord;
    drag->alpha = 0.0f;
    const std::vector<uint32_t> bare = DrawnScreen();
    drag->alpha = 1.0f;
    // The picture hangs 70 pixels below and right of the pointer (its box
    // centred there), the item cursor at the pointer itself.
    const float boxX = float(pointer.x + QstPoolItemDrag::kMouseOffset) - drag->picture->w / 2.0f;
    const float boxY = float(pointer.y + QstPoolItemDrag::kMouseOffset) - drag->picture->h / 2.0f;
    EXPECT_EQ(drag->picture->x, std::floor(boxX));
    EXPECT_EQ(drag->picture->y, std::floor(boxY));
    const Rect box(int(std::floor(boxX)), int(std::floor(boxY)), int(drag->picture->w) + 1, int(drag->picture->h) + 1);
    const Rect picture = Difference(heldWithoutCord, bare, Rect(pointer.x, pointer.y, 160, 160));
    ASSERT_GT(picture.width, 10);
    EXPECT_EQ(picture.Intersection(box), picture) << picture.x << "," << picture.y << " " << picture.width << "x"
                                                  << picture.height;
    // The cord, drawn over the item, runs from the pointer to the item's
    // middle, where it holds it.
    const Point middle(pointer.x + QstPoolItemDrag::kMouseOffset, pointer.y + QstPoolItemDrag::kMouseOffset);
    const Rect cordEnd = Difference(held, heldWithoutCord, Rect(middle.x - 12, middle.y - 12, 24, 24));
    EXPECT_GT(cordEnd.width, 3);
    EXPECT_TRUE(cordEnd.Contains(middle.x, middle.y + 3) || cordEnd.Contains(middle.x, middle.y))
        << cordEnd.x << "," << cordEnd.y << " " << cordEnd.width << "x" << cordEnd.height;
    const Rect cursor = Difference(held, bare, Rect(pointer.x - 10, pointer.y - 10, 28, 28));
    EXPECT_GT(cursor.width, 4);
    EXPECT_LE(cursor.x, pointer.x + 2);
    // The bag stays up while the item is dragged, and the item stays in its
    // cell there.
    EXPECT_EQ(pool.strip.slide, 0.0f);
    cell.entry->placed = false;
    const std::vector<uint32_t> emptyCell = DrawnScreen();
    cell.entry->placed = true;
    EXPECT_GT(Difference(held, emptyCell, cellRect).width, 10);

    // A press on the strip while dragging puts the item back and takes
    // nothing, over another item's cell as well.
    QstItem* hairpin = board->scene->GetItem("hairpin");
    pool.AddItem(hairpin, "pool", "", nullptr, true, nullptr, nullptr);
    Steps(5);
    const QstPoolPlace* pinCell = nullptr;
    for (const QstPoolPlace& place : pool.places)
        if (place.entry && place.entry->item == hairpin)
            pinCell = &place;
    ASSERT_NE(pinCell, nullptr);
    const Point overPin(pool.strip.x + int(pinCell->x + pinCell->width / 2),
                        pool.strip.y + int(pinCell->y + pinCell->height / 2));
    Click(overPin.x, overPin.y);
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
    EXPECT_TRUE(drag->dropped);
    Click(overPin.x, overPin.y);
    EXPECT_EQ(pool.GetDraggedItem(), hairpin);
    EXPECT_TRUE(pool.HasItem(match) && pool.HasItem(hairpin));
}

// The compass's hint: the glint stays on what it points at long enough to
// be seen, as long as the effect's own time (rings and stars for 3 s, the
// last stars living up to 1.4 s more), and then goes.
TEST_F(ScreenLook, TheCompassGlintShowsForTheWholeLifeOfItsEffect)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    QstScene* scene = board->scene;
    QstField* main = scene->GetField("main");
    ASSERT_NE(main, nullptr);
    Steps(100);
    HintTimer& timer = GetHintTimer();
    timer.rechargeValue = timer.rechargeTime;
    app->GetWidgetManager()->HandleMouseMove(512, 100);
    Steps(5);
    const size_t effectsBefore = main->childWidgets.size();
    ClickWidget(board->hintWidget);
    ASSERT_FALSE(timer.IsCharged()) << "the hint was given";
    ASSERT_GT(main->childWidgets.size(), effectsBefore) << "a glint started";
    Widget* glint = main->childWidgets.back();
    // Steps of 10 ms are the game's own update frames.
    int frames = 0;
    while (main->ContainsChild(glint) && frames < 1000) {
        Steps(1);
        ++frames;
        if (frames == 150 || frames == 300) {
            // One and a half, and three seconds on, the glint still shows.
            app->GetWidgetManager()->HandleMouseMove(512, 100);
            const std::vector<uint32_t> with = DrawnScreen();
            glint->visible = false;
            const std::vector<uint32_t> without = DrawnScreen();
            glint->visible = true;
            EXPECT_GT(Difference(with, without, Rect(0, 0, 1024, 768)).width, 20) << "the glint has faded already";
        }
    }
    EXPECT_GE(frames, 320) << "seconds: " << frames / 100.0;
    EXPECT_LE(frames, 460) << "seconds: " << frames / 100.0;
}

// The hero's bubble stands at its place of the board, above the portrait,
// clear of the quay's things; a click on it dismisses it, and then the
// scene has the click again.
TEST_F(ScreenLook, TheHerosBubbleStandsAtItsPlaceAndAClickOnItDismissesIt)
{
    GameBoard* board = nullptr;
    QstPoolData* pool = MatchInTheBag(board);
    ASSERT_NE(pool, nullptr);
    QstScene* scene = board->scene;
    ASSERT_TRUE(TakeFromBag(*pool, scene->GetItem("match")));
    ClickItem(scene, "lantern");
    ASSERT_TRUE(StepUntil([&] { return scene->GetItem("lantern")->GetCurrentState()->GetName() == "lit"; }, 300));
    MessageBubble* bubble = board->bubble.get();
    ASSERT_TRUE(StepUntil([&] { return bubble->alpha >= 1.0f; }, 300));
    const Rect place = ScreenRect(bubble);
    ASSERT_GT(place.width, 0);
    EXPECT_EQ(place.x, bubble->anchorX);
    EXPECT_EQ(place.y + place.height, bubble->anchorY);
    EXPECT_GE(place.y, 0);
    EXPECT_LE(place.x + place.width, 1024);
    for (const char* item : {"lantern", "crate", "chest", "sign"})
        EXPECT_FALSE(Overlap(place, ItemRect(scene, item))) << item;

    // Every text the hero says, hints among them, fits between the place
    // and the screen's top, clear of the menu button.
    ButtonWidget* menuButton = FindButton(board, GameBoard::kMenuButton);
    ASSERT_NE(menuButton, nullptr);
    int said = 0;
    for (const char16_t* section : {u"MsgBubble", u"Hint"}) {
        const auto* texts = Lang::Instance().Document().FindSectionRecord(section);
        ASSERT_NE(texts, nullptr);
        for (const auto& [key, entry] : texts->keys) {
            MessageBubble saying;
            saying.LoadLayout(*board->layout);
            saying.Show(entry->value, -1.0f);
            const Rect r = saying.GetBounds();
            EXPECT_GE(r.y, 0) << WStringToString(key);
            EXPECT_FALSE(Overlap(r, ScreenRect(menuButton))) << WStringToString(key);
            ++said;
        }
    }
    EXPECT_GT(said, 20);

    const Point body(place.x + place.width / 2, place.y + place.height / 2);
    int lx = 0, ly = 0;
    ASSERT_EQ(app->GetWidgetManager()->GetWidgetAt(body.x, body.y, &lx, &ly), bubble);
    Click(body.x, body.y);
    EXPECT_TRUE(bubble->textEmpty);
    ASSERT_TRUE(StepUntil([&] { return bubble->alpha == 0.0f; }, 50));
    EXPECT_NE(app->GetWidgetManager()->GetWidgetAt(body.x, body.y, &lx, &ly), bubble);
}

// However many lines the hero says, the bubble's rim runs straight down
// both sides between its corners: every row there is drawn alike.
TEST_F(ScreenLook, TheBubblesRimRunsStraightBesideEveryLine)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    MessageBubble saying;
    saying.LoadLayout(*board->layout);
    ASSERT_NE(saying.picture, nullptr);
    std::u16string text;
    for (int i = 0; i < 9; ++i)
        text += u"The lamps of the pier come on again one by one. ";
    saying.Show(text, -1.0f);
    for (int i = 0; i < 5; ++i)
        saying.Update(0.05f);
    ASSERT_EQ(saying.alpha, 1.0f);
    const int w = saying.width, h = saying.height, corner = saying.picture->height / 3;
    ASSERT_GT(h, 4 * corner);

    MemoryImage drawn(nullptr);
    drawn.Resize(w, h);
    Graphics g(&drawn);
    saying.Draw(g);
    constexpr int kRim = 10; // columns at each side, left of the text and right of it
    for (int y = corner + 1; y < h - corner; ++y)
        for (int x = 0; x < kRim; ++x) {
            ASSERT_EQ(drawn.GetPixel(x, y), drawn.GetPixel(x, corner)) << "left, row " << y << ", column " << x;
            ASSERT_EQ(drawn.GetPixel(w - 1 - x, y), drawn.GetPixel(w - 1 - x, corner))
                << "right, row " << y << ", column " << w - 1 - x;
        }
}

TEST_F(ScreenLook, APuzzlesHelpComesWithEveryOpeningOverItsCloseAndSkip)
{
    QstScene* scene = nullptr;
    QstTutorDialog* help = nullptr;
    QstFieldMinigame* lock = OpenTheChestsLock(scene, help);
    ASSERT_NE(lock, nullptr);
    // The close-up's own controls show beneath the help as they always do.
    Steps(100);
    EXPECT_TRUE(lock->GetCloseControl()->visible);
    EXPECT_EQ(lock->GetCloseControl()->alpha, 1.0f);
    EXPECT_TRUE(lock->GetSkipControl()->visible);
    EXPECT_EQ(lock->GetSkipControl()->alpha, 1.0f);
    ClickWidget(help->closeButton);
    ASSERT_TRUE(StepUntil([&] { return FindChild<QstTutorDialog>(scene) == nullptr; }, 300));

    app->GetWidgetManager()->HandleKeyDown(27);
    ASSERT_TRUE(StepUntil([&] { return lock->IsClosed(); }, 300));
    scene->AddPopupField("lock", true);
    // Opened again, it shows its help again.
    EXPECT_TRUE(StepUntil([&] { return FindChild<QstTutorDialog>(scene) != nullptr; }, 50));
    EXPECT_TRUE(lock->GetCloseControl()->visible);
}

TEST_F(ScreenLook, ThePuzzlesSkipPlateShowsItsCaptionOnceChargedAndItsCutNameWhileItCharges)
{
    QstScene* scene = nullptr;
    QstTutorDialog* help = nullptr;
    QstFieldMinigame* lock = OpenTheChestsLock(scene, help);
    ASSERT_NE(lock, nullptr);
    ClickWidget(help->closeButton);
    ASSERT_TRUE(StepUntil([&] { return FindChild<QstTutorDialog>(scene) == nullptr; }, 300));
    QstFieldControl* skip = lock->GetSkipControl();
    ASSERT_TRUE(StepUntil([&] { return skip->alpha == 1.0f && lock->alpha == 1.0f; }, 300));
    ASSERT_NE(skip->chargePicture, nullptr);
    app->GetWidgetManager()->HandleMouseMove(900, 700);
    const Point at = lock->GetScreenPosition();
    const Rect plate(at.x + skip->x, at.y + skip->y, skip->width, skip->height);
    // The caption is what the plate shows beyond its pictures.
    auto caption = [&] {
        const std::vector<uint32_t> shown = DrawnScreen();
        const std::u16string text = skip->text;
        skip->text.clear();
        const std::vector<uint32_t> bare = DrawnScreen();
        skip->text = text;
        return Difference(shown, bare, plate);
    };
    // Pale pixels in the middle of the plate's slot: the name cut into it.
    auto paleInTheMiddle = [&] {
        const std::vector<uint32_t> shown = DrawnScreen();
        int pale = 0;
        const int cx = plate.x + plate.width / 2, cy = plate.y + plate.height / 2;
        for (int y = cy - 10; y < cy + 10; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) {
                const uint32_t p = shown[size_t(y) * size_t(screenWidth) + size_t(x)];
                pale += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 70;
            }
        return pale;
    };
    // Charging, the game writes no caption; the empty slot names the plate.
    for (float ratio : {0.0f, 0.33f}) {
        skip->chargeElapsed = skip->chargeTime * ratio;
        Steps(1);
        ASSERT_LT(skip->chargeRatio, 0.5f);
        ASSERT_EQ(skip->readyLevel, 0.0f);
        EXPECT_EQ(caption().width, 0) << ratio;
        EXPECT_GT(paleInTheMiddle(), 40) << ratio;
    }
    // Charged, it is ready to be pressed and says so.
    skip->chargeElapsed = skip->chargeTime;
    ASSERT_TRUE(StepUntil([&] { return skip->readyLevel == 1.0f; }, 300));
    const Rect text = caption();
    EXPECT_GT(text.width, 20);
    EXPECT_NEAR(text.x + text.width / 2, plate.x + plate.width / 2, 6);
}

TEST_F(ScreenLook, TheHiddenObjectHelpLeavesTheListInViewAndTheCompassTooltipStandsAboveThePointer)
{
    ISpy* board = IntoTheMarket();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->picture, nullptr);
    Steps(50);
    const TNotepad& notepad = board->picture->notepad;
    const Rect list(notepad.x, notepad.y, notepad.width, notepad.height);
    ASSERT_GT(list.width, 0);
    // A new player's first level: the help about the list stands clear of it.
    QstTutorialBox* box = FindChild<QstTutorialBox>(board);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->background, nullptr);
    const Point boxAt = box->GetScreenPosition();
    const Rect boxBack(boxAt.x + box->backgroundX, boxAt.y + box->backgroundY, box->background->width,
                       box->background->height); // its arrow reaches down to the list
    EXPECT_FALSE(Overlap(boxBack, list)) << boxBack.y << "+" << boxBack.height << " over " << list.y;
    // Its arrow points into the list between the words: neither the title
    // nor a name lies under it.
    ASSERT_NE(box->arrow, nullptr);
    const Rect arrow(boxAt.x + box->arrowX, boxAt.y + box->arrowY, box->arrow->width, box->arrow->height);
    EXPECT_TRUE(Overlap(arrow, list));
    ASSERT_NE(FONT_CORBEL, nullptr);
    const int lineHeight = FONT_CORBEL->Height();
    auto textAt = [&](const std::u16string& text, int x, int y, int width) {
        const int w = FONT_CORBEL->WidthOfText(text, 1.0f, 1.0f, 0.0f);
        return Rect(x + (width - w) / 2, y - lineHeight, w, lineHeight + lineHeight / 2);
    };
    const Rect& title = notepad.rectangle;
    EXPECT_FALSE(Overlap(arrow, textAt(Lang::Instance()("Interface", "NotepadTitle"), title.x, title.y, title.width)))
        << "the arrow covers the title";
    for (const auto& line : notepad.lines) {
        if (!line->active)
            continue;
        EXPECT_FALSE(Overlap(arrow, textAt(line->shownText, line->x, line->layoutY, line->columnWidth)))
            << "the arrow covers a name";
    }

    const Rect compass = ScreenRect(board->hintCompass);
    board->hintCompass->OnMouseEnter();
    app->GetWidgetManager()->HandleMouseMove(compass.x + compass.width / 2, compass.y + compass.height / 2);
    Steps(40);
    const Rect tip = ScreenRect(board->tooltip.get());
    ASSERT_GT(tip.width, 0);
    // Above the pointer, as near the bottom everywhere, its right edge on
    // the screen's.
    EXPECT_EQ(tip.y + tip.height, compass.y + compass.height / 2 - 5);
    EXPECT_EQ(tip.x + tip.width, 1024);
}

// The ship's log on the deck, opened with a click: both of its pages are
// written flush left, each line of a page starting at the same place.
TEST_F(ScreenLook, TheShipsLogIsWrittenFlushLeftOnBothPages)
{
    ASSERT_NE(PlayIntoFirstScene(), nullptr);
    Scenario::Instance().StartLevel("deck");
    GameBoard* board = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        board = dynamic_cast<GameBoard*>(app->CurrentBoard());
        return board && board->scene && board->scene->GetSceneName() == "deck" && !app->Transformer() &&
               !app->GetLoadingScreen();
    }, 3000));
    Steps(60);
    ClickItem(board->scene, "logbook");
    QstField* log = board->scene->GetField("log");
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(StepUntil([&] { return log->alpha == 1.0f; }, 300));
    app->GetWidgetManager()->HandleMouseMove(900, 700);
    Steps(5);
    const std::vector<uint32_t> screen = DrawnScreen();
    ASSERT_FALSE(screen.empty());
    // The ink of the text: dark pixels on the light paper. Flush left, most
    // rows of ink begin at the page's left edge of text (a row above the
    // first letter of a line may begin further right); set flush right,
    // only the rows of the longest lines do.
    auto ink = [](uint32_t p) { return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 90; };
    const Point at = log->GetScreenPosition();
    for (const auto& [name, page] : {std::pair{"left", Rect(300, 210, 200, 150)}, std::pair{"right", Rect(520, 210, 200, 150)}}) {
        std::vector<int> firsts;
        for (int y = page.y; y < page.y + page.height; ++y)
            for (int x = page.x; x < page.x + page.width; ++x)
                if (ink(screen[size_t(y) * size_t(screenWidth) + size_t(x)])) {
                    firsts.push_back(x);
                    break;
                }
        ASSERT_GE(firsts.size(), 30u) << name << " page, close-up at " << at.x << "," << at.y;
        const int edge = *std::min_element(firsts.begin(), firsts.end());
        const auto atEdge = std::count_if(firsts.begin(), firsts.end(), [&](int x) { return x <= edge + 3; });
        EXPECT_GE(double(atEdge), 0.6 * double(firsts.size()))
            << "the " << name << " page: " << atEdge << " of " << firsts.size() << " rows begin at " << edge;
    }
}

TEST_F(ScreenLook, TheInGameMenuDarkensTheAvatarAndTheCompassWithTheScene)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->avatar, nullptr);
    ASSERT_NE(board->hintWidget, nullptr);
    ButtonWidget* menuButton = FindButton(board, GameBoard::kMenuButton);
    ASSERT_NE(menuButton, nullptr);
    ASSERT_NE(board->bookButton, nullptr);
    Steps(100);
    const Rect places[] = {ScreenRect(board->avatar.get()), ScreenRect(board->hintWidget),
                           ScreenRect(board->bookButton), ScreenRect(menuButton), Rect(300, 100, 400, 300)};
    const std::vector<uint32_t> before = DrawnScreen();
    ASSERT_FALSE(before.empty());

    ClickWidget(menuButton);
    ASSERT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(board) != nullptr; }, 50));
    InGameMenu* menu = FindChild<InGameMenu>(board);
    DarkBack* back = FindChild<DarkBack>(board);
    ASSERT_NE(back, nullptr);
    StepUntil([&] { return menu->appear.progress >= 1.0f && back->fade >= 1.0f; }, 500);
    // The mouse away from everything that lights up under it.
    app->GetWidgetManager()->HandleMouseMove(512, 20);
    Steps(5);
    const std::vector<uint32_t> after = DrawnScreen();
    for (const Rect& r : places) {
        const Rect overlap = r.Intersection(ScreenRect(menu));
        if (overlap.width > 0 && overlap.height > 0)
            continue;
        const double was = Brightness(before, r);
        const double is = Brightness(after, r);
        EXPECT_LT(is, was * 0.8) << "not darkened at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

TEST_F(ScreenLook, TheCompassTooltipStaysWholeOnTheScreenAndNamesTheCompass)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    ToolTip* tip = FindChild<ToolTip>(board);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text, u"");
    // Corners and edges of the screen: the tip is shown in full there.
    const std::u16string text = Lang::Instance()("Interface", "HintToolTip");
    EXPECT_NE(text.find(u"compass"), std::u16string::npos);
    EXPECT_EQ(text.find(u"lantern"), std::u16string::npos);
    const Point at[] = {{1020, 760}, {1023, 10}, {5, 765}, {600, 767}, {1000, 400}};
    for (const Point& p : at) {
        tip->SetText(text, 10.0f);
        app->GetWidgetManager()->HandleMouseMove(p.x, p.y);
        Steps(30);
        const Rect r = ScreenRect(tip);
        EXPECT_GE(r.x, 0) << p.x << "," << p.y;
        EXPECT_GE(r.y, 0) << p.x << "," << p.y;
        EXPECT_LE(r.x + r.width, 1024) << p.x << "," << p.y;
        EXPECT_LE(r.y + r.height, 768) << p.x << "," << p.y;
    }
}

TEST_F(ScreenLook, TheHiddenObjectMenuDarkensTheCompassAndItsTooltipNamesTheCompass)
{
    ISpy* board = IntoTheMarket();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->hintCompass, nullptr);
    ASSERT_NE(board->tooltip, nullptr);
    Steps(50);

    // The compass names itself, whole on the screen though it sits in the corner.
    const Rect compass = ScreenRect(board->hintCompass);
    board->hintCompass->OnMouseEnter();
    app->GetWidgetManager()->HandleMouseMove(compass.x + compass.width / 2, compass.y + compass.height / 2);
    Steps(40);
    ToolTip* tip = board->tooltip.get();
    EXPECT_NE(tip->text.find(u"compass"), std::u16string::npos);
    EXPECT_EQ(tip->text.find(u"lantern"), std::u16string::npos);
    const Rect r = ScreenRect(tip);
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 1024);
    EXPECT_LE(r.y + r.height, 768);

    app->GetWidgetManager()->HandleMouseMove(512, 300);
    Steps(400); // the tooltip fades
    const std::vector<uint32_t> before = DrawnScreen();
    ASSERT_FALSE(before.empty());
    ButtonWidget* menuButton = FindButton(board, 1); // the board's menu button
    ASSERT_NE(menuButton, nullptr);
    ClickWidget(menuButton);
    ASSERT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(board) != nullptr; }, 50));
    InGameMenu* menu = FindChild<InGameMenu>(board);
    DarkBack* backdrop = FindChild<DarkBack>(board);
    ASSERT_NE(backdrop, nullptr);
    StepUntil([&] { return menu->appear.progress >= 1.0f && backdrop->fade >= 1.0f; }, 500);
    app->GetWidgetManager()->HandleMouseMove(512, 300);
    Steps(5);
    const std::vector<uint32_t> after = DrawnScreen();
    for (const Rect& place : {compass, ScreenRect(menuButton)}) {
        const double was = Brightness(before, place);
        const double is = Brightness(after, place);
        EXPECT_LT(is, was * 0.8) << "not darkened at " << place.x << "," << place.y;
    }
    ClickWidget(menu->resumeButton);
    StepUntil([&] { return FindChild<InGameMenu>(board) == nullptr; }, 500);

    // The found dialog's button takes the mouse even under a help box.
    GetISpyHost().ShowItemDialog(*board, "harbour:hairpin");
    QstTrashDialog* dialog = FindChild<QstTrashDialog>(board);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->closeButton, nullptr);
    StepUntil([&] { return dialog->progress >= 1.0f; }, 500);
    const Rect button = ScreenRect(dialog->closeButton);
    int lx = 0, ly = 0;
    EXPECT_EQ(app->GetWidgetManager()->GetWidgetAt(button.x + button.width / 2, button.y + button.height / 2, &lx, &ly),
              dialog->closeButton);
    EXPECT_GT(dialog->zOrder, QstTutorialBox::kZOrder);
}

// The dark pixels across the middle band of a button's picture: its painted
// word, on a light plate.
int DarkPixelsAcrossTheMiddle(Image* image)
{
    auto* pixels = dynamic_cast<MemoryImage*>(image);
    if (!pixels)
        return -1;
    int dark = 0;
    for (int y = pixels->height / 3; y < pixels->height * 2 / 3; ++y)
        for (int x = pixels->width / 4; x < pixels->width * 3 / 4; ++x) {
            const uint32_t p = pixels->GetPixel(x, y);
            if ((p >> 24) > 200 && ((p >> 16) & 0xFF) < 90)
                ++dark;
        }
    return dark;
}

// The popups' buttons carry no label of their own: the layout's pictures
// show their word, the same on the found item's box and on the help.
TEST_F(ScreenLook, TheFoundDialogsNameTheirItemsAndThePopupButtonsShowTheirWord)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    // Every item a hidden-object level of the demo hands over.
    for (const char* scene : {"pier", "workshop", "hold"})
        ASSERT_NE(QstGameControllerScene::Instance().GetOrLoadScene(scene), nullptr) << scene;
    for (const char* item : {"harbour:hairpin", "workshop:oilcan", "pier:rope", "hold:lantern"}) {
        auto* dialogBack = new DarkBack(Delegate(), 0);
        QstTrashDialog dialog(dialogBack, item, Delegate());
        EXPECT_EQ(dialog.text.find(u"???"), std::u16string::npos) << item;
        ASSERT_NE(dialog.closeButton, nullptr);
        EXPECT_EQ(dialog.closeButton->label, u"") << item;
        delete dialogBack;
    }
    auto* helpBack = new DarkBack(Delegate(), 0);
    QstTutorDialog help(helpBack, "safe");
    EXPECT_EQ(help.text.find(u"???"), std::u16string::npos);
    ASSERT_NE(help.closeButton, nullptr);
    EXPECT_EQ(help.closeButton->label, u"");
    for (Image* look : {help.closeButton->normalImage, help.closeButton->overImage})
        EXPECT_GT(DarkPixelsAcrossTheMiddle(look), 60) << "no word painted on the button";
    delete helpBack;
}

} // namespace ScreenLookTesting
} // namespace Quib
