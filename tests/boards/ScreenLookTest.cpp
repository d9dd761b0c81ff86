// What the player sees on the game's screens, drawn headless on the
// generated data: the in-game menu darkens everything beneath it, tooltips
// stay whole on the screen, the popups' texts and buttons are filled, the
// bag opens at the lower edge and the held item hangs at the pointer, and
// boxes and bubbles keep clear of what they speak of.
#include "framework/app/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/ImageLib.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/game/Scenario.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/ISpyHost.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstItemState.h"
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
        DDImage* drawn = app->DisplayInterface() ? app->DisplayInterface()->screenImage : nullptr;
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
            frame.pixels = pixels.data();
            ImageLib::WritePng(std::string(folder) + "/" + std::to_string(shotCount++) + ".png", &frame);
            frame.pixels = nullptr;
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
        app->SwitchToBoard(new MainMenu());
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
        EXPECT_TRUE(StepUntil([&] { return pool->slide == 1.0f; }, 1000));
        return pool;
    }
    // The pointer rests on the screen's lower edge over the strip until the
    // strip is up, then clicks the cell of the item.
    bool TakeFromBag(QstPoolData& pool, QstItem* item)
    {
        app->GetWidgetManager()->HandleMouseMove(pool.stripX + pool.stripWidth / 2, 767);
        if (!StepUntil([&] { return pool.slide == 0.0f; }, 300))
            return false;
        for (const QstPoolPlace& place : pool.places)
            if (place.entry && place.entry->item == item)
                Click(pool.stripX + int(place.x + place.width / 2), pool.stripY + int(place.y + place.height / 2));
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

TEST_F(ScreenLook, TheBagOpensAtTheLowerEdgeAndTheHeldItemHangsAtThePointerAlone)
{
    GameBoard* board = nullptr;
    QstPoolData* strip = MatchInTheHiddenBag(board);
    ASSERT_NE(strip, nullptr);
    QstPoolData& pool = *strip;
    QstItem* match = board->scene->GetItem("match");

    // A press on the hidden strip at the lower edge, over the match's cell,
    // takes nothing; the pointer resting there brings the strip up.
    const int overMatch = pool.stripX + int(pool.places[0].x + pool.places[0].width / 2);
    Click(overMatch, 767);
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
    // Halfway up, the cell shows more than its upper half: a press there
    // takes the match while the bag still rises; another puts it back.
    ASSERT_TRUE(StepUntil([&] { return pool.slide <= 0.45f; }, 200));
    ASSERT_GT(pool.slide, 0.0f);
    const int cellMiddle = pool.stripY + int(pool.places[0].y + pool.places[0].height / 2);
    ASSERT_LT(cellMiddle, 768);
    WidgetManager& wm = *app->GetWidgetManager();
    wm.HandleMouseMove(overMatch, cellMiddle);
    wm.HandleMouseDown(overMatch, cellMiddle, CLICK_LEFT);
    Steps(1);
    wm.HandleMouseUp(overMatch, cellMiddle, CLICK_LEFT);
    EXPECT_EQ(pool.GetDraggedItem(), match);
    EXPECT_GT(pool.slide, 0.0f) << "taken while the bag still rose";
    Click(overMatch, cellMiddle);
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
    EXPECT_TRUE(StepUntil([&] { return pool.slide == 0.0f; }, 200));

    ASSERT_TRUE(TakeFromBag(pool, match));
    const Rect cell(pool.stripX + int(pool.places[0].x), pool.stripY + int(pool.places[0].y),
                    int(pool.places[0].width), int(pool.places[0].height));
    const Point pointer(600, 200);
    app->GetWidgetManager()->HandleMouseMove(pointer.x, pointer.y);
    Steps(60);
    QstPoolItemDrag* drag = pool.drag;
    ASSERT_NE(drag, nullptr);
    const std::vector<uint32_t> held = DrawnScreen();
    ASSERT_FALSE(held.empty());
    // The same moment without the picture on the mouse: what it adds lies
    // around the pointer, and nothing else is drawn for it.
    const float alpha = drag->alpha;
    drag->alpha = 0.0f;
    const std::vector<uint32_t> bare = DrawnScreen();
    drag->alpha = alpha;
    // (Near the pointer: the falling leaves of the scene move on as drawn.)
    const Rect added = Difference(held, bare, Rect(pointer.x - 60, pointer.y - 60, 120, 120));
    ASSERT_GT(added.width, 10);
    EXPECT_EQ(Difference(held, bare, Rect(pointer.x + 45, pointer.y + 45, 50, 50)).width, 0);
    EXPECT_NEAR(added.x + added.width / 2, pointer.x, 4);
    EXPECT_NEAR(added.y + added.height / 2, pointer.y, 4);
    // Its cell shows it no more while it is held.
    pool.drag = nullptr;
    const std::vector<uint32_t> inCell = DrawnScreen();
    pool.drag = drag;
    EXPECT_GT(Difference(held, inCell, cell).width, 10);

    // A click on another item's cell takes that one instead; on its own
    // cell it goes back.
    QstItem* hairpin = board->scene->GetItem("hairpin");
    pool.AddItem(hairpin, "pool", "", nullptr, true, nullptr, nullptr);
    ASSERT_TRUE(StepUntil([&] { const QstPoolEntry* e = pool.FindEntry(hairpin); return e && e->placed; }, 300));
    ASSERT_TRUE(TakeFromBag(pool, hairpin));
    EXPECT_EQ(pool.GetDraggedItem(), hairpin);
    ASSERT_TRUE(TakeFromBag(pool, hairpin) || pool.GetDraggedItem() == nullptr);
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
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

// The caption of what lies under the pointer stands clear of the item in
// hand, over the bag (where it flips above the pointer) as over the scene.
TEST_F(ScreenLook, TheCaptionKeepsClearOfTheItemInHand)
{
    GameBoard* board = nullptr;
    QstPoolData* strip = MatchInTheBag(board);
    ASSERT_NE(strip, nullptr);
    QstPoolData& pool = *strip;
    QstScene* scene = board->scene;
    ASSERT_TRUE(TakeFromBag(pool, scene->GetItem("match")));
    const Point overCell(pool.stripX + int(pool.places[0].x + pool.places[0].width / 2),
                         pool.stripY + int(pool.places[0].y + pool.places[0].height / 2));
    const Rect lantern = ItemRect(scene, "lantern");
    const Point overLantern(lantern.x + lantern.width / 2, lantern.y + lantern.height / 2);
    for (const Point& pointer : {overCell, overLantern}) {
        app->GetWidgetManager()->HandleMouseMove(pointer.x, pointer.y);
        Steps(60);
        QstPoolItemDrag* drag = pool.drag;
        ASSERT_NE(drag, nullptr);
        ToolTip* tip = board->tooltip.get();
        if (pointer == overLantern && (tip->textEmpty || tip->alpha == 0.0f))
            continue; // no caption over the scene's lantern
        ASSERT_FALSE(tip->text.empty()) << pointer.x << "," << pointer.y;
        ASSERT_EQ(tip->alpha, 1.0f);
        const Rect held = drag->ScreenRect();
        ASSERT_GT(held.width, 10);
        EXPECT_FALSE(Overlap(ScreenRect(tip), held)) << pointer.x << "," << pointer.y;
        // The held picture looks the same with the caption as without it.
        const std::vector<uint32_t> withCaption = DrawnScreen();
        tip->alpha = 0.0f;
        const std::vector<uint32_t> bare = DrawnScreen();
        tip->alpha = 1.0f;
        EXPECT_EQ(Difference(withCaption, bare, held).width, 0) << pointer.x << "," << pointer.y;
        EXPECT_GT(Difference(withCaption, bare, ScreenRect(tip)).width, 10);
    }
}

TEST_F(ScreenLook, TheHerosBubbleLeavesTheLanternItSpeaksOfAndTheControlsInViewAndTakesNoClick)
{
    GameBoard* board = nullptr;
    QstPoolData* pool = MatchInTheBag(board);
    ASSERT_NE(pool, nullptr);
    QstScene* scene = board->scene;
    ASSERT_TRUE(TakeFromBag(*pool, scene->GetItem("match")));
    ClickItem(scene, "lantern");
    ASSERT_TRUE(StepUntil([&] { return scene->GetItem("lantern")->GetCurrentState()->GetName() == "lit"; }, 300));
    ASSERT_TRUE(StepUntil([&] { return board->bubble->alpha >= 1.0f; }, 300));
    const Rect bubble = ScreenRect(board->bubble.get());
    ASSERT_GT(bubble.width, 0);
    EXPECT_FALSE(Overlap(bubble, ItemRect(scene, "lantern"))) << bubble.x << "," << bubble.y;
    for (Widget* control : {static_cast<Widget*>(board->hintWidget), static_cast<Widget*>(board->bookButton),
                            static_cast<Widget*>(board->avatar.get())})
        EXPECT_FALSE(Overlap(bubble, ScreenRect(control)));
    EXPECT_GE(bubble.x, 0);
    EXPECT_GE(bubble.y, 0);
    EXPECT_LE(bubble.x + bubble.width, 1024);
    // What lies under it takes the click.
    int lx = 0, ly = 0;
    EXPECT_NE(app->GetWidgetManager()->GetWidgetAt(bubble.x + bubble.width / 2, bubble.y + bubble.height / 2, &lx,
                                                   &ly),
              board->bubble.get());
}

TEST_F(ScreenLook, APuzzlesHelpComesWithItsFirstOpeningOnlyAndWithOneClose)
{
    QstScene* scene = nullptr;
    QstTutorDialog* help = nullptr;
    QstFieldMinigame* lock = OpenTheChestsLock(scene, help);
    ASSERT_NE(lock, nullptr);
    // The help's Close is the only one on the screen.
    Steps(100);
    EXPECT_FALSE(lock->GetCloseControl()->visible);
    EXPECT_EQ(lock->GetCloseControl()->alpha, 0.0f);
    ClickWidget(help->closeButton);
    ASSERT_TRUE(StepUntil([&] { return FindChild<QstTutorDialog>(scene) == nullptr; }, 300));
    EXPECT_TRUE(StepUntil([&] { return lock->GetCloseControl()->alpha == 1.0f; }, 300));

    app->GetWidgetManager()->HandleKeyDown(27);
    ASSERT_TRUE(StepUntil([&] { return lock->IsClosed(); }, 300));
    scene->AddPopupField("lock", true);
    Steps(100);
    EXPECT_EQ(FindChild<QstTutorDialog>(scene), nullptr) << "shown again";
    EXPECT_TRUE(lock->GetCloseControl()->visible);
}

TEST_F(ScreenLook, ThePuzzlesSkipPlateNamesItselfWhileItCharges)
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
    // Just opened, the slot is empty; a third charged, it is partly filled:
    // the caption stands in the middle of the plate either way.
    for (float ratio : {0.0f, 0.33f}) {
        skip->chargeElapsed = skip->chargeTime * ratio;
        Steps(1);
        ASSERT_LT(skip->chargeRatio, 0.5f);
        ASSERT_EQ(skip->readyLevel, 0.0f);
        const Rect text = caption();
        EXPECT_GT(text.width, 20) << ratio;
        EXPECT_NEAR(text.x + text.width / 2, plate.x + plate.width / 2, 6) << ratio;
    }
    // Charged, it is ready to be pressed and says so as before.
    skip->chargeElapsed = skip->chargeTime;
    ASSERT_TRUE(StepUntil([&] { return skip->readyLevel == 1.0f; }, 300));
    EXPECT_GT(caption().width, 20);
}

TEST_F(ScreenLook, TheHiddenObjectHelpAndTheCompassTooltipLeaveTheListInView)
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
    // Clear of the notepad's lines and of its title above them.
    EXPECT_LE(tip.y + tip.height, list.y - 24);
    EXPECT_FALSE(Overlap(tip, compass));
    EXPECT_LE(tip.x + tip.width, 1024 - ToolTip::kScreenMargin);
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

TEST_F(ScreenLook, TheFoundDialogsNameTheirItemsAndThePopupButtonsHaveLabels)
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
        EXPECT_EQ(dialog.closeButton->label, u"OK") << item;
        delete dialogBack;
    }
    auto* helpBack = new DarkBack(Delegate(), 0);
    QstTutorDialog help(helpBack, "safe");
    EXPECT_EQ(help.text.find(u"???"), std::u16string::npos);
    ASSERT_NE(help.closeButton, nullptr);
    EXPECT_EQ(help.closeButton->label, u"Close");
    delete helpBack;
}

} // namespace ScreenLookTesting
} // namespace Quib
