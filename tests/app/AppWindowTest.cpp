// The main window's messages: what is queued and coalesced, what is handled
// at once, and what applying them does to the widgets, focus and modes.
#include "platform/SettingsFile.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quib {
namespace {

using namespace Testing;

// Each test gets its own headless environment and an initialised app that has entered its main
// loop, shown its main window and applied what showing it queued.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Initialize();
        // An ASSERT in SetUp ends the test here, so no test body runs on an app whose start was
        // fatal.
        ASSERT_TRUE(env.fatalExits.empty());
        ASSERT_TRUE(app.MainWindow());
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        app.MainWindow()->Show(ShowCommand::Show);
        // Applies the show and activation messages now, so tests can assert focus and mute state
        // from their first line.
        Pump();
    }

    HeadlessWindow& Window() { return *env.windows.MainWindow(); }

    // Steps long enough for every waiting message to be applied.
    void Pump()
    {
        // Runs steps until the clock is 60 ms past the start. The signed difference keeps the test
        // right across a wrap of the 32-bit clock: at 0xFFFFFFF0 the end is 0x2C, and the
        // difference stays negative until the clock reaches it.
        const uint32_t end = env.clock.Milliseconds() + 60;
        // The 100000 cap ends the loop if stepping does not move the clock. No steps run once the
        // app is exiting, which is what Alt+F4 leads to.
        for (int i = 0; i < 100000 && int32_t(env.clock.Milliseconds() - end) < 0 && !app.Lifecycle().Exiting(); ++i)
            app.AppStep(nullptr);
    }

    RecordingWidget* AddWidget(int x, int y, int w, int h)
    {
        auto* widget = app.Adopt(new RecordingWidget);
        widget->SetBounds(x, y, w, h);
        // Made the focus widget so that key and character messages reach it.
        app.GetWidgetManager()->SetFocusWidget(widget);
        return widget;
    }

    // Declared before the app, so the environment is built first and destroyed last, and outlives
    // the app in both directions.
    HeadlessAppEnvironment env;
    TestApp app;
};

// Messages go straight into WindowProc, and the queue is then drained in order. Timers merge only
// with a timer queued just before them: a key between them keeps two timers. A colour or display
// change is dropped whenever a colour change is already queued, even across a key. After a close
// nothing more is queued, and paint, cursor and system characters are answered rather than queued.
TEST(AppWindowQueue, QueueCoalescesTimersDisplayChangesAndStopsAtClose)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> sent;
        std::vector<uint32_t> queued;
    };
    const Case cases[] = {
        {"timer burst", {WM_TIMER, WM_TIMER, WM_TIMER, WM_TIMER}, {WM_TIMER}},
        {"timers around a key", {WM_TIMER, WM_KEYDOWN, WM_TIMER, WM_TIMER}, {WM_TIMER, WM_KEYDOWN, WM_TIMER}},
        {"colour and display changes",
         {WM_SYSCOLORCHANGE, WM_KEYUP, WM_DISPLAYCHANGE, WM_SYSCOLORCHANGE},
         {WM_SYSCOLORCHANGE, WM_KEYUP}},
        {"nothing after a close", {WM_CHAR, WM_CLOSE, WM_CHAR, WM_TIMER, WM_MOUSEMOVE}, {WM_CHAR, WM_CLOSE}},
        {"not queued", {WM_PAINT, WM_SETCURSOR, WM_SYSCHAR}, {}},
    };
    // Empties the queue and returns the message ids in the order they were taken.
    const auto queued = [](TestApp& app) {
        std::vector<uint32_t> messages;
        WindowMessage m;
        while (app.WindowState().TakeMessage(m))
            messages.push_back(m.message);
        return messages;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAppEnvironment env;
        TestApp app;
        app.Initialize();
        ASSERT_TRUE(app.MainWindow());
        // Clears what Initialize queued, so each case sees only its own messages. The cap of 100
        // stops a message that requeues itself from looping for ever.
        for (int i = 0; i < 100 && app.WindowState().HasMessages(); ++i)
            app.ProcessDeferredMessage(); // what the start left
        for (uint32_t m : c.sent)
            app.WindowProc(*app.MainWindow(), m, m == WM_SYSCHAR ? 'x' : 0, 0);
        EXPECT_EQ(queued(app), c.queued);
    }

    // While a system box is up in full screen, input belongs to the box.
    HeadlessAppEnvironment env;
    TestApp app;
    app.Initialize();
    // The popup rule below holds in full screen, so the app is switched out of a window first.
    app.SwitchScreenModeWindowed(false);
    ASSERT_FALSE(app.Screen().Windowed());
    for (int i = 0; i < 100 && app.WindowState().HasMessages(); ++i)
        app.ProcessDeferredMessage();
    app.BeginPopup();
    EXPECT_TRUE(app.WindowState().PopupShown());
    app.WindowProc(*app.MainWindow(), WM_KEYDOWN, 'A', 0);
    // The key went to the box, so nothing waits for the app.
    EXPECT_FALSE(app.WindowState().HasMessages());
    app.EndPopup();
    EXPECT_FALSE(app.WindowState().PopupShown());
    app.WindowProc(*app.MainWindow(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(queued(app), std::vector<uint32_t>{WM_KEYDOWN});
}

// Return values of messages answered inside WindowProc: erasing the background and setting the
// cursor return 1, and every other case returns 0.
TEST_F(AppWindow, ImmediateAnswers)
{
    struct Case {
        uint32_t message;
        WPARAM wParam;
        LPARAM expected;
    };
    const Case cases[] = {
        {WM_SYSCHAR, '\r', 0}, {WM_SYSCHAR, 'r', 0},    {WM_SYSCHAR, 'R', 0},      {WM_ERASEBKGND, 0, 1},
        {WM_SETCURSOR, 0, 1},  {WM_SYSKEYDOWN, 'X', 0}, {WM_SYSKEYDOWN, VK_F4, 0}, {WM_CLOSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(app.WindowProc(*app.MainWindow(), c.message, c.wParam, 0), c.expected);
    }
    EXPECT_FALSE(app.IsHandledSysChar('x'));
    EXPECT_TRUE(app.CanRestore());
    // WM_ENABLE with wParam 0 disables the window, and restoring is then refused. WM_QUERYOPEN
    // returning 0 keeps a minimised window from being opened.
    app.WindowProc(*app.MainWindow(), WM_ENABLE, 0, 0);
    EXPECT_FALSE(app.CanRestore());
    EXPECT_EQ(app.WindowProc(*app.MainWindow(), WM_QUERYOPEN, 0, 0), 0);
}

TEST_F(AppWindow, OnlyAltF4ClosesTheWindow)
{
    struct Case {
        uint8_t key;
        bool closes;
    };
    // Both keys run on the same app, and X comes first: once F4 has closed the app nothing resets
    // Exiting, so the order matters.
    for (const Case c : {Case{'X', false}, Case{VK_F4, true}}) {
        SCOPED_TRACE(int(c.key));
        Window().KeyDown(VK_MENU);
        Window().KeyDown(c.key);
        Window().KeyUp(c.key);
        Window().KeyUp(VK_MENU);
        Pump();
        EXPECT_EQ(app.Lifecycle().Exiting(), c.closes);
        EXPECT_EQ(app.WindowState().ClosedByUser(), c.closes);
    }
}

TEST(AppWindowKeys, RawKeyHookCanSwallowAKey)
{
    struct SwallowingApp : TestApp {
        // The hook swallows only Ctrl+S. The ctrl flag comes from the earlier Ctrl key-down, not
        // from the message itself.
        bool OnRawKeyDown(int key, bool ctrl, bool) override { return key == 'S' && ctrl; }
    };
    HeadlessAppEnvironment env;
    SwallowingApp own;
    own.Initialize();
    ASSERT_TRUE(own.MainWindow());
    own.WindowProc(*own.MainWindow(), WM_KEYDOWN, VK_CONTROL, 0);
    WindowMessage m;
    // Drains the queued Ctrl press, so the checks below see only what S and T leave.
    while (own.WindowState().TakeMessage(m)) {
    }
    // The swallowed key returns 0 and queues nothing.
    EXPECT_EQ(own.WindowProc(*own.MainWindow(), WM_KEYDOWN, 'S', 0), 0);
    own.WindowProc(*own.MainWindow(), WM_KEYDOWN, 'T', 0);
    ASSERT_TRUE(own.WindowState().TakeMessage(m)); // the T alone
    EXPECT_EQ(m.wParam, WPARAM('T'));
    EXPECT_FALSE(own.WindowState().HasMessages());
    // No key-up was sent, so Ctrl still counts as held.
    EXPECT_TRUE(own.WindowState().CtrlDown());
}

TEST(AppWindowModes, AltEnterTogglesTheScreenModeUnlessFullScreenIsForcedOrImpossible)
{
    struct Case {
        const char* what;
        bool appFillsScreen;     // full screen is forced
        bool fullScreenRefused;  // ... and then found impossible: a window
        bool toggles;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"full screen forced", true, false, false},
        {"full screen impossible", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAppEnvironment env;
        if (c.appFillsScreen)
            env.windows.screen = {640, 480, {0, 0, 640, 450}, 60, 32};
        TestApp app;
        if (c.fullScreenRefused)
            app.SetDisplayFactory([](QuibAppBase& owner) { return std::make_unique<TestDisplay>(&owner, true); });
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        // When full screen is refused, the app is not reported as forced, since it has fallen back
        // to a window.
        EXPECT_EQ(app.Screen().FullScreenForced(), c.appFillsScreen && !c.fullScreenRefused);
        EXPECT_EQ(app.Screen().FullScreenImpossible(), c.fullScreenRefused);
        app.WindowState().EnterMainLoop(TimeGetTime());
        app.MainWindow()->Show(ShowCommand::Show);
        HeadlessWindow& window = *env.windows.MainWindow();
        // Works like the fixture's Pump, without the exit check.
        const auto pump = [&] {
            const uint32_t end = env.clock.Milliseconds() + 60;
            for (int i = 0; i < 100000 && int32_t(env.clock.Milliseconds() - end) < 0; ++i)
                app.AppStep(nullptr);
        };
        pump();
        const bool wasWindowed = app.Screen().WindowedWanted();
        // Counted so that a toggle can be seen as exactly one new window.
        const int windows = env.windows.windowsCreated;
        window.KeyDown(VK_MENU);
        window.KeyDown(VK_RETURN);
        window.KeyUp(VK_RETURN);
        window.KeyUp(VK_MENU);
        pump();
        EXPECT_EQ(app.Screen().WindowedWanted(), c.toggles ? !wasWindowed : wasWindowed);
        // A toggle rebuilds the window; a refused toggle creates none.
        EXPECT_EQ(env.windows.windowsCreated, windows + (c.toggles ? 1 : 0));
        if (c.toggles) {
            EXPECT_FALSE(app.Screen().Windowed());
            EXPECT_EQ(env.windows.MainWindow()->spec.mode, WindowMode::FullScreen);
            EXPECT_FALSE(app.GetWidgetManager()->IsKeyDown(VK_MENU)); // the key states were cleared
        }
    }
}

TEST_F(AppWindow, MaximisingSwitchesToFullScreen)
{
    // Maximising is treated as asking for full screen: both the wanted and the actual mode change,
    // and the window is rebuilt as full screen.
    Window().Show(ShowCommand::Maximise);
    Pump();
    EXPECT_FALSE(app.Screen().WindowedWanted());
    EXPECT_FALSE(app.Screen().Windowed());
    EXPECT_EQ(Window().spec.mode, WindowMode::FullScreen);
}

TEST(AppWindowPlacement, WindowIsCentredOrKeptInsideTheWorkArea)
{
    struct Case {
        int preferredX, preferredY;
        int x, y;
    };
    // 1024 x 768 on a 1280 x 1024 work area: centred across, 38.2 % of the
    // free height above; a stored position is kept 4 pixels inside.
    const Case cases[] = {{-1, -1, 128, 97},
                          {-300, -20, 4, 4},
                          {600, 700, 1280 - 1024 - 4, 1024 - 768 - 4},
                          {30, 40, 30, 40}};
    constexpr char kKey[] = "Quib Test\\Placement";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferredX);
        HeadlessAppEnvironment env;
        // The screen is larger than the work area, and the expected positions show that placement
        // uses the work area.
        env.windows.screen = {1920, 1080, {0, 0, 1280, 1024}, 60, 32};
        // -1 marks the case with no stored position, so nothing is written for it.
        if (c.preferredX != -1) {
            // Where the player left the window last time.
            SettingsFile stored(SettingsFile::PathForKey(kKey));
            ASSERT_TRUE(stored.WriteDWord("PreferredX", c.preferredX));
            ASSERT_TRUE(stored.WriteDWord("PreferredY", c.preferredY));
        }
        TestApp app;
        app.Config().SetRegistryKey(kKey);
        app.Screen().SetAppWidth(1024);
        app.Screen().SetAppHeight(768);
        app.Initialize();
        // The stored preference is read back unchanged, even when the window had to be moved to
        // fit.
        EXPECT_EQ(app.WindowState().PreferredX(), c.preferredX);
        int x = 0, y = 0;
        env.windows.MainWindow()->GetPosition(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_TRUE(app.Screen().Windowed());
    }
}

TEST(AppWindowPlacement, AnApplicationAsLargeAsTheScreenStartsInFullScreen)
{
    HeadlessAppEnvironment env;
    env.windows.screen = {1024, 768, {0, 0, 1024, 740}, 60, 32};
    TestApp app;
    app.Screen().SetAppWidth(1024);
    app.Screen().SetAppHeight(768);
    app.Initialize();
    EXPECT_TRUE(app.Screen().FullScreenForced());
    EXPECT_FALSE(app.Screen().WindowedWanted());
    EXPECT_FALSE(app.Screen().Windowed());
    EXPECT_EQ(env.windows.MainWindow()->spec.mode, WindowMode::FullScreen);
}

TEST_F(AppWindow, MouseComingInSetsInsideAndTheCursorBeforeTheWidgetHears)
{
    struct EnterWidget : RecordingWidget {
        void OnMouseEnter() override
        {
            // Records whether the app already counted the mouse as inside when the widget was
            // told, which is what the test checks.
            insideAtEnter = gQuibAppBase->WindowState().MouseInside();
            RecordingWidget::OnMouseEnter();
        }
        bool insideAtEnter = false;
    };
    auto* widget = app.Adopt(new EnterWidget);
    widget->SetBounds(10, 10, 100, 50);
    ASSERT_FALSE(app.WindowState().MouseInside());
    // Taken before the move, so any later increase comes from the mouse coming in.
    const int cursorSets = env.windows.cursors.setCalls;
    Window().MouseMove(20, 20);
    Pump();
    EXPECT_TRUE(app.WindowState().MouseInside());
    EXPECT_TRUE(widget->insideAtEnter);
    EXPECT_GT(env.windows.cursors.setCalls, cursorSets);

    // The window timer finds the cursor gone: the widget loses the hover.
    Window().PlaceCursor(false, 700, 20);
    // The 20 ms advance gives the window timer a chance to run and find the cursor outside.
    env.clock.Advance(20);
    Pump();
    EXPECT_FALSE(app.WindowState().MouseInside());
    EXPECT_EQ(widget->log.back(), "leave");
}

TEST_F(AppWindow, ButtonsArriveWithTheirClickCodesInApplicationCoordinates)
{
    // The window shows the application at half size.
    app.GetWidgetManager()->windowRect = Rect(0, 0, 320, 240);
    RecordingWidget* widget = AddWidget(100, 100, 50, 50);
    struct Case {
        uint8_t button;
        uint8_t clicks;
        const char* down;
        const char* up;
    };
    const Case cases[] = {
        {InputEvent::Left, 1, "down 1 20,10", "up 1"},    {InputEvent::Left, 2, "down 2 20,10", "up 1"},
        {InputEvent::Right, 1, "down -1 20,10", "up -1"}, {InputEvent::Right, 2, "down -2 20,10", "up -1"},
        {InputEvent::Middle, 1, "down 3 20,10", "up 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down);
        widget->log.clear();
        // At half size, window point 60,55 is application point 120,110, which lies 20,10 inside
        // the widget at 100,100.
        Window().MouseMove(60, 55);
        Window().MouseDown(c.button, 60, 55, c.clicks);
        Pump();
        // The window holds the mouse capture while a button is down and lets it go on release.
        EXPECT_TRUE(Window().captured);
        Window().MouseUp(c.button, 60, 55);
        Pump();
        EXPECT_FALSE(Window().captured);
        // Down codes: left gives +clicks, right gives -clicks, middle gives 3. Up codes ignore the
        // click count: 1, -1 and 3.
        const std::vector<std::string> expected{c.down, c.up};
        std::vector<std::string> buttons;
        // Keeps only entries starting with "down" or "up". rfind at position 0 tests the prefix,
        // and the move also adds entries to the log.
        for (const std::string& entry : widget->log)
            if (entry.rfind("down", 0) == 0 || entry.rfind("up", 0) == 0)
                buttons.push_back(entry);
        EXPECT_EQ(buttons, expected);
    }
}

TEST_F(AppWindow, WheelStepsBelowANotchAddUp)
{
    RecordingWidget* widget = AddWidget(0, 0, 10, 10);
    const auto wheel = [&](int delta) {
        // The wheel delta goes in the high word of wParam, where WM_MOUSEWHEEL carries it.
        app.WindowProc(*app.MainWindow(), WM_MOUSEWHEEL, MakeWParam(0, delta), 0);
        Pump();
    };
    // One notch is 120. Two steps of 40 make 80, so no event yet.
    wheel(40);
    wheel(40);
    EXPECT_TRUE(widget->log.empty());
    // 40 more makes 120, one notch; then 240 is two notches.
    wheel(40);
    wheel(240);
    EXPECT_EQ(widget->log, (std::vector<std::string>{"wheel 1", "wheel 2"}));
    widget->log.clear();
    wheel(100); // left over ...
    wheel(-30); // ... and dropped when the wheel turns back
    // The 100 left over is dropped when -30 reverses direction, so -30 and -90 make exactly -120,
    // one notch back. Had the 100 been kept, the total would be -20 and no event would fire.
    wheel(-90);
    EXPECT_EQ(widget->log, (std::vector<std::string>{"wheel -1"}));
    widget->log.clear();
    // Two half notches from the window system add up to one notch, just as the raw deltas do.
    Window().Wheel(0.5f); // a smooth wheel through the window system
    Window().Wheel(0.5f);
    Pump();
    EXPECT_EQ(widget->log, (std::vector<std::string>{"wheel 1"}));
}

TEST_F(AppWindow, FocusAndMinimisingMuteAndReleaseHeldButtons)
{
    ASSERT_TRUE(app.WindowState().HasFocus());
    ASSERT_FALSE(app.IsMuted());
    RecordingWidget* widget = AddWidget(0, 0, 100, 100);
    Window().MouseMove(5, 5);
    Window().MouseDown(InputEvent::Left, 5, 5);
    Pump();
    // The press is registered, so the loss of focus has a held button to let go.
    ASSERT_NE(app.GetWidgetManager()->buttonsOnPressed, 0);
    // Counted here so that the checks below see only the changes these steps make, not those from
    // showing the window in SetUp.
    const int lost = app.lostFocus, got = app.gotFocus;

    Window().Activate(false);
    Pump();
    EXPECT_FALSE(app.WindowState().HasFocus());
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(app.lostFocus, lost + 1);
    EXPECT_EQ(app.GetWidgetManager()->buttonsOnPressed, 0); // the press was let go
    EXPECT_EQ(widget->log.back(), "up 1");
    // Deactivation silences the music fully, and reactivation brings it back to 0.85.
    EXPECT_EQ(app.music->volume, 0.0);

    Window().Activate(true);
    Pump();
    EXPECT_TRUE(app.WindowState().HasFocus());
    EXPECT_FALSE(app.IsMuted());
    EXPECT_EQ(app.gotFocus, got + 1);
    EXPECT_DOUBLE_EQ(app.music->volume, 0.85);

    Window().Show(ShowCommand::Minimise);
    Pump();
    EXPECT_TRUE(app.WindowState().Minimised());
    EXPECT_FALSE(app.WindowState().HasFocus());
    EXPECT_TRUE(app.IsMuted());
    // Restoring alone does not give focus back; the window must also be brought to the foreground.
    Window().Show(ShowCommand::Restore);
    Window().SetForeground();
    Pump();
    EXPECT_FALSE(app.WindowState().Minimised());
    EXPECT_TRUE(app.WindowState().HasFocus());
    EXPECT_FALSE(app.IsMuted());
    // The program's mutes are all taken back: the player's own is stored.
    app.Mute(false);
    EXPECT_EQ(app.Volumes().StoredMuted(), 1);
    app.Unmute(false);
}

TEST_F(AppWindow, KeysAndCharactersReachTheFocusedWidget)
{
    // The widget is given focus, so key and character messages reach it.
    RecordingWidget* widget = AddWidget(0, 0, 10, 10);
    Window().KeyDown('A');
    Window().Type("a");
    Window().KeyUp('A');
    Pump();
    // 65 is the key code of A and 97 the character a. The key-up adds no entry to the log, yet the
    // manager no longer counts the key as held.
    EXPECT_EQ(widget->log, (std::vector<std::string>{"key 65", "char 97"}));
    EXPECT_FALSE(app.GetWidgetManager()->IsKeyDown('A'));
}

// A box repeated before the player does anything is shown once; a key or a
// button pressed in the window lets it come again (a mouse move does not).
TEST_F(AppWindow, APressLetsARepeatedBoxComeAgain)
{
    const auto box = [] { ShowMessageBox("Try to add field \"lock\", thats already on screen", "Error"); };
    // Clears boxes shown during SetUp, so only those below are counted.
    env.sink.boxes.clear();
    box();
    box();
    Window().MouseMove(60, 55);
    Pump();
    box();
    Window().KeyDown('A');
    Window().KeyUp('A');
    Pump();
    box();
    box();
    Window().MouseDown(InputEvent::Left, 60, 55, 1);
    Window().MouseUp(InputEvent::Left, 60, 55);
    Pump();
    // Traced: the first box shows (1) and the second is held back; after the mouse move the third
    // is still held back. After the key the next box shows (2) and the one after is held back.
    // After the click the last box shows (3).
    box();
    EXPECT_EQ(env.sink.boxes.size(), 3u);
}

TEST_F(AppWindow, CtrlAltDTogglesTheDebugKeys)
{
    // Debug keys start disabled, so a single Ctrl+Alt+D turning them on shows the toggle.
    ASSERT_FALSE(app.WindowState().DebugKeysEnabled());
    PressChord(Window(), {VK_CONTROL, VK_MENU, 'D'});
    Pump();
    EXPECT_TRUE(app.WindowState().DebugKeysEnabled());
}

} // namespace
} // namespace Quib
