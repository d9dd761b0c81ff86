// The board base: frame time, the pause rules and overlay, the fader.
#include "framework/files/UpdateClock.h"
#include "framework/files/Process.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"
#include "platform/headless/FakeClock.h"
#include "src/GameControllerCommon.h"
#include "src/Profiles.h"
#include "src/PsdPicture.h"
#include "src/Scenario.h"
#include "src/UserFolders.h"
#include "src/ui/FaderBoard.h"
#include "src/ui/GameBase.h"
#include "src/ui/PauseWidget.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Records each frame time that BaseBoard hands to UpdateBoard, so the tests can read the averaged
// value the base class computes.
class SecondsBoard : public BaseBoard {
public:
    SecondsBoard() : BaseBoard(false) {}
    // Called once per Update of the board, with the averaged frame time in seconds.
    void UpdateBoard(float seconds) override { this->seconds.push_back(seconds); }
    std::vector<float> seconds;
};

// Each case starts a fresh board, runs one Update per listed frame time, and checks the value
// passed on the last Update.
TEST(BaseBoard, FrameTimeAveragesTheLastTwentySamplesAndCapsOneAtThirtySeconds)
{
    struct Case {
        std::vector<uint32_t> frameMs;
        float average; // after the last frame
    };
    // The expected values imply that Start fills the twenty-sample window with 0.03 s each. For
    // {230}, that gives (19 × 0.03 + 0.23) / 20 = 0.04. For {0}, it gives 0.57 / 20 = 0.0285.
    // Twenty-five 10 ms frames push every seeded sample out, so the average is exactly 0.01.
    const Case cases[] = {
        {{230}, (19 * 0.03f + 0.23f) / 20},     // the first frame joins 19 samples of the reset
        {{45000}, (19 * 0.03f + 30.0f) / 20},   // 45 s counts as 30 s
        {std::vector<uint32_t>(25, 10), 0.01f}, // the reset's samples have left the window
        {{0}, (19 * 0.03f) / 20},
    };
    for (const Case& c : cases) {
        // The frame times are game time: the wall clock does not count.
        ScopedFakeClock clock(1000);
        SecondsBoard board;
        board.Start();
        for (uint32_t ms : c.frameMs) {
            // The wall clock moves by a different amount from the game clock, so a board that read
            // the wall clock would fail every case.
            clock.Advance(777);
            // Only this game-clock step should reach the board, in milliseconds.
            UpdateClock::Advance(ms);
            board.Update();
        }
        // There is exactly one UpdateBoard call per Update, with none extra from Start.
        ASSERT_EQ(board.seconds.size(), c.frameMs.size());
        EXPECT_NEAR(board.seconds.back(), c.average, 1e-5f) << c.frameMs.size() << " frames from " << c.frameMs[0];
    }
}

// Counts mouse presses.
class ClickWidget : public Widget {
public:
    void OnMouseDownButton(int, int, int, int) override { ++clicks; }
    int clicks = 0;
};

// A minimal GameBase that puts a full-screen scene widget directly on the board and a 100 × 50
// button in the interface layer. It logs every pause, resume and exit hook.
class TestGame : public GameBase {
public:
    TestGame() : GameBase(false, "Game") {}
    void CreateInterface() override
    {
        scene = new ClickWidget();
        scene->SetBounds(0, 0, 1024, 768);
        // The scene is an ordinary child, so the pause overlay can cover it.
        AttachChild(scene);
        button = new ClickWidget();
        button->SetBounds(0, 0, 100, 50);
        // AddInterfaceWidget gives the button kInterfaceZOrder, as the first GameBase test checks.
        AddInterfaceWidget(button);
    }
    void DoExit() override { ++exits; }
    void OnPause() override { calls.push_back("pause"); }
    void OnResume() override { calls.push_back("resume"); }

    ClickWidget* scene = nullptr;
    ClickWidget* button = nullptr;
    int exits = 0;
    std::vector<std::string> calls;
};

// Counts the updates of the process list.
class CountingProcess : public Process {
public:
    // Registers itself in the process list on construction, so the board's process stepping
    // reaches it with no further setup.
    CountingProcess() { AddToList(this); }
    bool Update(float, float) override
    {
        ++steps;
        return true;
    }
    int steps = 0;
};

// Builds a 1024 × 768 app with a fake clock and attaches a fully started TestGame. Members are
// built in declaration order, so the clock and app exist before the board is made.
struct GameFixture {
    ScopedFakeClock clock{5000};
    TestWidgetApp app{1024, 768};
    WidgetManager& wm = *app.manager;
    TestGame* board = new TestGame();

    GameFixture()
    {
        board->SetBounds(0, 0, 1024, 768);
        // Init, LoadImages and Start run before the board is attached, which is the order a real
        // screen goes through.
        board->Init();
        board->LoadImages();
        board->Start();
        wm.AttachChild(board);
    }
    // The board is detached before deletion, which hands its fader back to it first.
    ~GameFixture()
    {
        wm.DetachChild(board);
        delete board;
    }
    // Each frame advances game time by 16 ms and then lets the manager update every widget once.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            UpdateClock::Advance(16);
            wm.UpdateFrame();
        }
    }
    // The move comes first so that hover state is set before the press, as with a real mouse.
    void Click(int px, int py)
    {
        wm.HandleMouseMove(px, py);
        wm.HandleMouseDown(px, py, CLICK_LEFT);
        wm.HandleMouseUp(px, py, CLICK_LEFT);
    }
    // The z-orders of the board's children, bottom first.
    std::vector<int> ZOrders() const
    {
        std::vector<int> out;
        for (const Widget* child : board->children)
            out.push_back(child->zOrder);
        return out;
    }
};

TEST(GameBase, StartsUnpausedWithTheInterfaceAboveTheHiddenOverlay)
{
    GameFixture t;
    PauseWidget* overlay = t.board->pauseWidget;
    EXPECT_FALSE(t.board->paused);
    EXPECT_TRUE(t.board->stepsProcesses);
    EXPECT_FALSE(overlay->wanted);
    // Setting up the board runs the pause hook and then the resume hook, once each.
    EXPECT_EQ(t.board->calls, (std::vector<std::string>{"pause", "resume"}));
    // The board's children, sorted by z-order, are expected to sit at 0, 5 and 10.
    EXPECT_EQ(t.ZOrders(), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(t.board->button->zOrder, GameBase::kInterfaceZOrder);
    EXPECT_FALSE(t.board->needsLoading);
}

// A focus loss outranks the game's own pause request: SetPaused(false) cannot unpause until
// OnAppActivated.
TEST(GameBase, FocusLossKeepsTheBoardPausedUntilTheFocusReturns)
{
    GameFixture t;
    CountingProcess process;
    t.board->OnAppDeactivated();
    t.board->SetPaused(false);
    EXPECT_TRUE(t.board->paused);
    EXPECT_FALSE(t.board->stepsProcesses);
    EXPECT_EQ(t.board->pauseWidget->zOrder, GameBase::kPauseFocusLostZOrder);
    // With the focus-lost z-order, the overlay is the board's topmost child, covering the
    // interface layer too.
    EXPECT_EQ(t.board->children.back(), t.board->pauseWidget); // over the interface
    t.Frames(3);
    // No process steps while paused, even though frames keep running.
    EXPECT_EQ(process.steps, 0);

    t.board->OnAppActivated();
    EXPECT_FALSE(t.board->paused);
    t.Frames(3);
    EXPECT_EQ(process.steps, 3);
}

// After focus returns, the overlay fades out instead of vanishing at once. While it is still
// visible, it swallows exactly one click.
TEST(GameBase, AfterFocusReturnsTheFadingOverlayEatsOneClick)
{
    GameFixture t;
    PauseWidget* overlay = t.board->pauseWidget;
    t.board->OnAppDeactivated();
    // Twenty 16 ms frames are enough to bring the overlay to full fade.
    t.Frames(20);
    EXPECT_FLOAT_EQ(overlay->fade, 1.0f);
    t.board->OnAppActivated();

    int visibleFrames = 0;
    for (; visibleFrames < 30; ++visibleFrames) {
        t.Frames(1);
        if (!overlay->visible)
            break;
    }
    // visibleFrames counts the frames after which the overlay was still visible. It was still
    // shown after 12 frames and hidden on the 13th.
    EXPECT_EQ(visibleFrames, 12); // fades out over 12 more frames

    // Again, with clicks while it fades: the first lands on the overlay.
    t.board->OnAppDeactivated();
    t.Frames(20);
    t.board->OnAppActivated();
    t.Frames(2);
    ASSERT_TRUE(overlay->visible);
    t.Click(20, 20); // over the interface button
    EXPECT_EQ(t.board->button->clicks, 0);
    EXPECT_EQ(t.board->scene->clicks, 0);
    // The click that the overlay swallowed cleared its dismiss flag, so the next click goes
    // through to the button.
    EXPECT_FALSE(overlay->dismissOnClick);
    t.Click(20, 20);
    EXPECT_EQ(t.board->button->clicks, 1);
}

// The game's own pause puts the overlay between the scene and the interface. Scene clicks are
// blocked and interface clicks still arrive.
TEST(GameBase, AGamePauseBlocksTheSceneButNotTheInterface)
{
    GameFixture t;
    CountingProcess process;
    t.board->SetPaused(true);
    EXPECT_EQ(t.board->pauseWidget->zOrder, GameBase::kPauseZOrder);
    // The child order is the same as at start, so the overlay stays below the interface button.
    EXPECT_EQ(t.ZOrders(), (std::vector<int>{0, 5, 10}));
    t.Frames(15);
    EXPECT_EQ(process.steps, 0);
    t.Click(500, 500);
    EXPECT_EQ(t.board->scene->clicks, 0);
    t.Click(20, 20);
    EXPECT_EQ(t.board->button->clicks, 1);

    t.board->SetPaused(false);
    // Fifteen frames after unpausing, the overlay has faded out and hidden, and the scene can be
    // clicked again.
    t.Frames(15);
    EXPECT_FALSE(t.board->pauseWidget->visible);
    t.Click(500, 500);
    EXPECT_EQ(t.board->scene->clicks, 1);
}

TEST(GameBase, PauseButtonsAndOtherIds)
{
    GameFixture t;
    struct Case {
        int id;
        bool paused;
    };
    // The cases run in sequence on one board, so each id acts on the state the previous one left.
    // For example, id 5 is checked while the board is already paused.
    for (const Case& c : {Case{78, true}, Case{5, true}, Case{77, false}, Case{79, false}, Case{78, true}}) {
        t.board->ButtonDepress(c.id);
        EXPECT_EQ(t.board->paused, c.paused) << c.id;
        EXPECT_EQ(t.board->pauseWidget->wanted, c.paused) << c.id;
    }
}

// The scenario's level records, over a scratch player folder.
class ScratchRecords {
public:
    // Points the user data folder at a fresh temporary directory and empties the scenario's level
    // list, so records from other tests cannot leak in.
    ScratchRecords()
    {
        SetUserDataFolder(Utf8ToUtf16(user.Path()));
        Scenario::Instance().ClearLevels();
    }
    ~ScratchRecords()
    {
        Scenario::Instance().ClearLevels();
        // Deletes whatever profile set the test created in the scratch folder, before the folder
        // is reset.
        delete Profiles::Existing();
        SetUserDataFolder(u".");
    }
    Testing::TempDir user;
};

// A level whose only point is its name. Saving and loading state do nothing.
class NamedLevel : public LevelBase {
public:
    NamedLevel() : LevelBase("cellar") {}
    void SaveState() override {}
    void LoadState() override {}
};

// BeginLeave is called twice, but the level must be recorded once, marked passed, and the board
// left paused with no overlay.
TEST(GameBase, BeginLeaveOnceRecordsTheLevelAndShowsNoOverlay)
{
    GameFixture t;
    ScratchRecords records;
    NamedLevel level;
    GameControllerCommon::Instance().SetActiveLevel(&level, ControllerCallback());
    t.board->BeginLeave();
    t.board->BeginLeave();
    // The active level is cleared before the local level object goes out of scope.
    GameControllerCommon::Instance().SetActiveLevel(nullptr, ControllerCallback());

    ASSERT_EQ(Scenario::Instance().levels.size(), 1u);
    EXPECT_EQ(Scenario::Instance().levels.front()->levelName, "cellar");
    EXPECT_TRUE(Scenario::Instance().levels.front()->passed);
    EXPECT_TRUE(t.board->leaving);
    EXPECT_TRUE(t.board->paused);
    EXPECT_FALSE(t.board->stepsProcesses);
    EXPECT_FALSE(t.board->pauseWidget->wanted);
    // While leaving, a later pause request still shows no overlay.
    t.board->SetPaused(true);
    EXPECT_FALSE(t.board->pauseWidget->wanted);
    EXPECT_EQ(t.board->exits, 0);
}

TEST(GameBase, BeginLeaveWithoutAnActiveLevelRecordsNothing)
{
    GameFixture t;
    ScratchRecords records;
    t.board->BeginLeave();
    EXPECT_TRUE(Scenario::Instance().levels.empty());
}

// Repeated BeginExit calls, and a BeginLeave after them, still run DoExit once. Pausing is
// switched off from then on.
TEST(GameBase, BeginExitRunsDoExitOnce)
{
    GameFixture t;
    t.board->BeginExit();
    t.board->BeginExit();
    t.board->BeginLeave();
    EXPECT_EQ(t.board->exits, 1);
    EXPECT_FALSE(t.board->pausingAllowed);
}

// While the board is attached, its fader is moved up to be a direct child of the manager.
// Detaching the board moves the fader back under the board, and reattaching moves it out again.
TEST(GameBase, TheFaderIsATopLevelWidgetWhileTheBoardIsOnScreen)
{
    GameFixture t;
    FaderBoard* fader = t.board->fader;
    EXPECT_EQ(fader->parent, &t.wm);
    EXPECT_FALSE(fader->mouseVisible);
    t.wm.DetachChild(t.board);
    EXPECT_EQ(fader->parent, t.board);
    EXPECT_EQ(fader->manager, nullptr);
    EXPECT_FALSE(t.wm.ContainsChild(fader));
    t.wm.AttachChild(t.board);
    EXPECT_EQ(fader->parent, &t.wm);
}

// The fader is both the board's widget and a top-level widget, so this checks that a draw of the
// whole tree blends it in once, not twice.
TEST(GameBase, ARunningFadeIsDrawnOnceAFrame)
{
    GameFixture t;
    t.board->ButtonDepress(GameBase::kButtonMenu);
    // Twenty frames into the 40-update fade toward black, alpha is partway up.
    t.Frames(20); // halfway to black
    const int alpha = t.board->fader->alpha;
    ASSERT_GT(alpha, 100);
    ASSERT_LT(alpha, 255);
    // The board draws nothing of its own: white shows through the fade.
    auto* screen = new MemoryImage(nullptr);
    std::unique_ptr<MemoryImage> owner(screen);
    screen->Resize(1024, 768);
    Graphics g(screen);
    g.color = Color(255, 255, 255, 255);
    g.FillRectangle(0, 0, 1024, 768);
    TreeWalkFlags flags;
    flags.upperFlags = flags.lowerFlags = WIDGETFLAGS_DEFAULT;
    flags.aboveBase = true;
    t.wm.DrawTree(flags, g);
    // Black at alpha a over white leaves 255 − a. For example, a = 180 gives 75 once, and 75 × 75
    // / 255 = 22 if blended twice.
    const int once = 255 - alpha;
    const int twice = once * (255 - alpha) / 255;
    const int red = int((screen->GetPixel(512, 384) >> 16) & 0xFF);
    EXPECT_NEAR(red, once, 2) << "drawn twice would give " << twice;
}

// Deleting a board while it is attached must remove both the board and its fader from the manager.
TEST(GameBase, ABoardDeletedOnScreenTakesItsFaderAlong)
{
    TestWidgetApp app(1024, 768);
    auto* board = new TestGame();
    board->SetBounds(0, 0, 1024, 768);
    board->Init();
    board->Start();
    app.manager->AttachChild(board);
    ASSERT_TRUE(app.manager->ContainsChild(board->fader));
    delete board;
    EXPECT_TRUE(app.manager->children.empty());
}

// The menu button starts a fade with the board paused and no overlay. DoExit runs on the 41st
// frame, at full black. The board unpauses 41 frames after that, when the fade ends.
TEST(GameBase, MenuButtonFadesThroughBlackAndResumes)
{
    GameFixture t;
    t.board->ButtonDepress(GameBase::kButtonMenu);
    FaderBoard* fader = t.board->fader;
    EXPECT_EQ(fader->zOrder, FaderBoard::kZOrder);
    EXPECT_EQ(t.wm.children.back(), fader);
    EXPECT_TRUE(t.board->paused);
    EXPECT_FALSE(t.board->pauseWidget->wanted);
    t.Frames(40);
    EXPECT_EQ(t.board->exits, 0);
    t.Frames(1);
    EXPECT_EQ(t.board->exits, 1);
    // 40 more frames, 81 in all: the fade-in back from black is still running.
    t.Frames(40);
    EXPECT_TRUE(t.board->paused);
    t.Frames(1);
    EXPECT_FALSE(t.board->paused);
    EXPECT_TRUE(t.board->pausingAllowed);
    EXPECT_FALSE(t.board->leaving);
}

// Only layers flagged loadPending are counted and loaded, which is two of three here. A failed
// load of the missing file still clears the flag.
TEST(GameBase, DefaultLoadingLoadsTheFlaggedLayersOfTheInterfaceLayout)
{
    PsdPicture layout;
    for (bool pending : {true, false, true}) {
        auto layer = std::make_unique<PsdPictureLayer>();
        layer->name = "missing.png";
        layer->loadPending = pending;
        layout.layers.push_back(std::move(layer));
    }
    TestGame board;
    board.interfaceLayout = &layout;
    board.SetBounds(0, 0, 64, 48);
    board.Init();
    // interfaceLayout is set before Init, so the flagged layers are counted there.
    EXPECT_EQ(board.GetImagesToLoad(), 2);
    EXPECT_TRUE(board.needsLoading);
    board.LoadImages();
    EXPECT_EQ(board.GetImagesToLoad(), 0);
    // No flagged layer is left for the layout to load.
    EXPECT_FALSE(layout.LoadNextFlaggedImage());
}

// Records the update on which each delegate was called.
struct FadeCalls {
    int frame = 0;
    int atBlack = -1;
    int atEnd = -1;
    void Black() { atBlack = frame; }
    void End() { atEnd = frame; }
};

// One fade runs 40 updates up to black, calls the first delegate on the 41st, then runs another 41
// updates back down and calls the second.
TEST(FaderBoard, CallsAtBlackOnThe41stUpdateAndAtEnd41Later)
{
    FadeCalls calls;
    FaderBoard fader;
    fader.StartFadeOut(Delegate(&calls, &FadeCalls::Black), Delegate(&calls, &FadeCalls::End));
    EXPECT_EQ(fader.zOrder, FaderBoard::kZOrder);
    int alphaAt20 = -1, alphaAt61 = -1;
    for (calls.frame = 1; calls.frame <= 100; ++calls.frame) {
        fader.Update();
        if (calls.frame == 20)
            alphaAt20 = fader.alpha;
        if (calls.frame == 61)
            alphaAt61 = fader.alpha;
    }
    EXPECT_EQ(calls.atBlack, 41);
    EXPECT_EQ(calls.atEnd, 82);
    // Update 20 is halfway up, so alpha is 255 × sin(π/4) ≈ 180. Update 61 is 20 updates after
    // black, mirrored on the way down.
    EXPECT_EQ(alphaAt20, 180); // sin(pi / 4)
    EXPECT_EQ(alphaAt61, 180); // cos(pi / 4)
    EXPECT_EQ(fader.state, FaderBoard::IDLE);
    EXPECT_EQ(fader.alpha, 0);

    // A restart begins at black's start again; empty delegates are skipped.
    fader.StartFadeOut(Delegate(), Delegate());
    for (int i = 0; i < 82; ++i)
        fader.Update();
    EXPECT_EQ(fader.state, FaderBoard::IDLE);
}

// Fills a fresh image of the widget's size with opaque white, draws the widget onto it at the
// origin, and returns the ARGB value of one pixel.
uint32_t DrawOnWhite(Widget& widget, int px, int py)
{
    MemoryImage screen(nullptr);
    screen.Resize(widget.width, widget.height);
    Graphics g(&screen);
    g.color = Color(255, 255, 255, 255);
    g.FillRectangle(0, 0, widget.width, widget.height);
    widget.Draw(g);
    return screen.GetPixel(px, py);
}

TEST(FaderBoard, DrawsBlackAtItsAlphaAndNothingWhenIdle)
{
    FaderBoard fader;
    fader.SetBounds(0, 0, 16, 16);
    EXPECT_EQ(DrawOnWhite(fader, 8, 8), 0xFFFFFFFFu);
    fader.alpha = 255;
    EXPECT_EQ(DrawOnWhite(fader, 15, 15), 0xFF000000u);
    fader.alpha = 128;
    // At alpha 128, white becomes 255 × (1 − 128/255) = 127, which is 0x7F.
    EXPECT_TRUE(Near(DrawOnWhite(fader, 0, 0), 0xFF7F7F7Fu)) << std::hex << DrawOnWhite(fader, 0, 0);
}

TEST(PauseWidget, DarkensToSixtyPercentAtFullFade)
{
    PauseWidget overlay;
    overlay.SetBounds(0, 0, 32, 16);
    overlay.fade = 1.0f;
    // At full fade, white drops to 0x66 = 102, which is 40 % of 255.
    EXPECT_TRUE(Near(DrawOnWhite(overlay, 0, 0), 0xFF666666u)) << std::hex << DrawOnWhite(overlay, 0, 0);
    overlay.fade = 0.0f;
    EXPECT_EQ(DrawOnWhite(overlay, 0, 0), 0xFFFFFFFFu);
}

// A widget shown for a focus loss keeps catching the mouse after being hidden, until one click
// clears both mouseVisible and dismissOnClick. In the other case, hiding alone stops the mouse.
TEST(PauseWidget, ShowingForAFocusLossKeepsItCatchingClicksAfterwards)
{
    struct Case {
        bool focusLost;
        bool mouseAfterHiding;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        PauseWidget overlay;
        overlay.SetShown(true, c.focusLost);
        EXPECT_TRUE(overlay.mouseVisible);
        overlay.SetShown(false, false);
        EXPECT_EQ(overlay.mouseVisible, c.mouseAfterHiding);
        overlay.OnMouseDownButton(0, 0, 0, 1);
        EXPECT_FALSE(overlay.mouseVisible);
        EXPECT_FALSE(overlay.dismissOnClick);
    }
}

} // namespace
} // namespace Quib
