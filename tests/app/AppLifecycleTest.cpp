// Start-up, a whole run and the orderly exit, with the cursor and loading
// threads, the second copy and fatal exits.
#include "framework/files/PathUtils.h"
#include "framework/files/Random.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/TextCodecs.h"
#include "platform/SettingsFile.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace Quib {
namespace {

using namespace Testing;

// Matches whole entries only, line ending included, which the update-count check relies on.
bool HasLine(const CapturingSink& sink, const std::string& line)
{
    return std::find(sink.debugLines.begin(), sink.debugLines.end(), line) != sink.debugLines.end();
}

TEST(AppStart, InitializeMakesWindowsDisplayCursorsAndSound)
{
    HeadlessAppEnvironment env;
    TestApp app;
    app.Config().SetWindowTitle(u"Start");
    // String entries can be read before Initialize; an unknown key returns the caller's default.
    EXPECT_EQ(app.GetStringEntry("UP_TO_DATE_TITLE", u"x"), u"Up to Date");
    EXPECT_EQ(app.GetStringEntry("NO_SUCH_TEXT", u"fallback"), u"fallback");
    app.Initialize();
    ASSERT_TRUE(env.fatalExits.empty());
    EXPECT_TRUE(app.Lifecycle().Initialized());

    ASSERT_TRUE(app.MainWindow() && app.InvisibleWindow());
    EXPECT_EQ(app.MainWindow()->Title(), u"Start");
    // The invisible window exists as an object but has no native window behind it.
    EXPECT_FALSE(app.InvisibleWindow()->HasNativeWindow());
    ASSERT_TRUE(app.DisplayInterface());
    EXPECT_EQ(app.DisplayInterface()->drawWidth, 640);
    EXPECT_EQ(app.DisplayInterface()->drawHeight, 480);
    ASSERT_NE(app.DisplayInterface()->screenImage, nullptr);
    EXPECT_EQ(app.GetWidgetManager()->screenImage, app.DisplayInterface()->screenImage.get());
    EXPECT_EQ(app.GetWidgetManager()->widgetSpaceRect, Rect(0, 0, 640, 480));
    EXPECT_TRUE(app.GetSoundManager());
    ASSERT_NE(app.music, nullptr);

    // The two built-in cursors, as 32 x 32 masks with their hot spots.
    int masks = 0;
    // Standard cursors and colour cursors are skipped, which leaves the two built-in mask cursors:
    // one with its hot spot at (11,4) and one at (15,10).
    for (const auto& [id, made] : env.windows.cursors.cursors) {
        if (made.isStandard || made.color)
            continue;
        ++masks;
        EXPECT_EQ(made.width, 32);
        EXPECT_TRUE((made.hotX == 11 && made.hotY == 4) || (made.hotX == 15 && made.hotY == 10));
    }
    EXPECT_EQ(masks, 2);

    // The data folder, and the demo file inside it.
    const std::string folder = env.temp.Path() + "/data/QuibTestApp\\";
    EXPECT_EQ(Utf16ToUtf8(GetFolderWithSlash()), folder);
    EXPECT_EQ(app.Demo().DemoFileName(), folder + "quibapp.dmo");

    // Both generators start from the seed.
    EXPECT_EQ(app.Lifecycle().RandomSeed(), 100000u);
    // Re-seeding with the stored seed and drawing again must repeat the first draw, which shows
    // that Initialize seeded rand with 100000.
    const int first = Quib::rand();
    Quib::srand(app.Lifecycle().RandomSeed());
    EXPECT_EQ(Quib::rand(), first);
}

// -play with an empty file name finds no demo, so Initialize ends with kFatalExitCode and one
// fatal box before any main window is made.
TEST(AppStart, AnUnusableDemoEndsTheStartWithItsMessage)
{
    HeadlessAppEnvironment env;
    TestApp app;
    app.HandleCmdLineParam("-play", "");
    app.Initialize();
    EXPECT_EQ(env.fatalExits, std::vector<int>{kFatalExitCode});
    ASSERT_EQ(env.sink.boxes.size(), 1u);
    EXPECT_EQ(env.sink.boxes[0].caption, "FATAL ERROR");
    // rfind with position 0 returns 0 only when the text starts with the given prefix.
    EXPECT_EQ(env.sink.boxes[0].text.rfind("Demo file not found: ", 0), 0u);
    EXPECT_FALSE(app.Demo().Playing());
    EXPECT_FALSE(app.MainWindow());
}

TEST(AppStart, WithoutAnInstalledWindowSystemTheStartEndsWithItsMessage)
{
    HeadlessAppEnvironment env;
    // SetWindowSystem returns the system it replaces. The inner scope destroys the app while no
    // system is installed, and the headless one is put back only afterwards.
    WindowSystem* installed = SetWindowSystem(nullptr);
    {
        TestApp app;
        app.Initialize();
        // The exit code 1 and the debug line together show that the window could not be created,
        // while the window system made no windows at all.
        EXPECT_EQ(env.fatalExits, std::vector<int>{1});
        EXPECT_FALSE(app.MainWindow());
        ASSERT_EQ(env.sink.boxes.size(), 1u);
        EXPECT_EQ(env.sink.boxes[0].text, "Failed to create the main window.");
        EXPECT_TRUE(std::any_of(env.sink.debugLines.begin(), env.sink.debugLines.end(), [](const std::string& line) {
            return line.find("no window system is installed") != std::string::npos;
        }));
        EXPECT_EQ(env.windows.windowsCreated, 0);
    }
    SetWindowSystem(installed);
}

TEST(AppStart, ASecondCopyHandsOverAndEndsUnlessItIsAScreenSaver)
{
    for (const bool screenSaver : {false, true}) {
        SCOPED_TRACE(screenSaver);
        HeadlessAppEnvironment env;
        // The first instance holds the name, so the app started with the same name sees itself as
        // a second copy.
        SingleInstance first("QuibTestCopies");
        ASSERT_FALSE(first.AlreadyRunning());
        TestApp second("QuibTestCopies");
        if (screenSaver)
            second.HandleCmdLineParam("-screensaver", "");
        second.Initialize();
        // A screen-saver copy runs next to the first and sends nothing. A normal second copy
        // notifies the first once and exits with code 0 before making its window.
        if (screenSaver) {
            EXPECT_TRUE(env.fatalExits.empty());
            EXPECT_TRUE(second.MainWindow());
            EXPECT_EQ(first.TakeNotifications(), 0);
        } else {
            EXPECT_EQ(env.fatalExits, std::vector<int>{0});
            EXPECT_FALSE(second.MainWindow());
            EXPECT_EQ(first.TakeNotifications(), 1);
        }
    }
}

TEST(AppStart, TheFirstCopyComesForwardWhenAsked)
{
    HeadlessAppEnvironment env;
    TestApp app("QuibTestForward");
    app.Initialize();
    HeadlessWindow& window = *env.windows.MainWindow();
    window.Show(ShowCommand::Show);
    // The window is minimised first, so the notice has to restore it; foregroundCalls is counted
    // from this point on.
    window.Show(ShowCommand::Minimise);
    const int raised = window.foregroundCalls;
    {
        // The scope ends the second instance once its notice is sent; the first copy only acts on
        // it while the app steps.
        SingleInstance second("QuibTestForward");
        ASSERT_TRUE(second.AlreadyRunning());
        EXPECT_TRUE(second.NotifyFirst());
    }
    for (int i = 0; i < 20; ++i)
        app.AppStep(nullptr);
    EXPECT_EQ(window.State(), ShowState::Normal);
    EXPECT_GT(window.foregroundCalls, raised);
}

TEST(AppStart, FatalExitStopsTheCursorThreadFirst)
{
    HeadlessAppEnvironment env;
    TestApp app;
    app.Initialize();
    const int threads = ProcessThreadCount();
    app.StartCursorThread();
    ASSERT_EQ(ProcessThreadCount(), threads + 1);
    bool threadGone = false;
    // The handler runs inside FatalExit. It compares the thread count with the count before the
    // cursor thread started, so the thread must already be stopped when the handler is called.
    SetFatalExitHandler([&](int) { threadGone = ProcessThreadCountSettled(threads) == threads; });
    app.FatalExit(3);
    EXPECT_TRUE(threadGone);
}

// An application with a small widget tree: a button-like widget and a text
// field, and a script of input by update frame.
class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Timer period calls are reset before Initialize, so the run test can count exactly one
        // begin and one end.
        ResetTimerPeriodCalls();
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        // The button animates and takes no focus, so it is redrawn each update. The field holds
        // the focus, so keys typed anywhere go to it.
        button = app.Adopt(new RecordingWidget);
        button->SetBounds(100, 100, 80, 30);
        button->animate = true;
        button->takesFocus = false;
        field = app.Adopt(new RecordingWidget);
        field->SetBounds(100, 200, 200, 20);
        app.GetWidgetManager()->SetFocusWidget(field);
    }

    HeadlessWindow& Window() { return *env.windows.MainWindow(); }

    HeadlessAppEnvironment env;
    TestApp app;
    RecordingWidget* button = nullptr;
    RecordingWidget* field = nullptr;
};

TEST_F(ScriptedRun, RunTakesInputAndExitsInOrderWithItsThreadsJoined)
{
    // The script starts once loading (on its own thread) was acknowledged.
    int start = 0;
    const int threadsBeforeRun = ProcessThreadCount();
    int threadsInRun = 0;
    // Script frames count from the first update after loading was acknowledged, so the offsets do
    // not depend on how long loading takes.
    app.onUpdate = [&](int update) {
        threadsInRun = std::max(threadsInRun, ProcessThreadCount());
        if (!app.Threads().LoadingAcknowledged())
            return;
        if (start == 0)
            start = update;
        switch (update - start) {
        // (120,110) lies at (20,10) inside the button at (100,100), which is where the logged
        // "down 1 20,10" comes from.
        case 5: Window().MouseMove(120, 110); break;
        case 6: Window().MouseDown(InputEvent::Left, 120, 110); break;
        case 7: Window().MouseUp(InputEvent::Left, 120, 110); break;
        // 'K' down, 'k' typed, then 'K' up: the field logs key 75 and char 107, and the expected
        // log holds no key-up entry.
        case 10: Window().KeyDown('K'); break;
        case 11:
            Window().Type("k");
            Window().KeyUp('K');
            break;
        case 40: Window().RequestClose(); break;
        default: break;
        }
    };
    app.Run();

    EXPECT_TRUE(app.Lifecycle().Exiting());
    EXPECT_TRUE(app.WindowState().ClosedByUser());
    EXPECT_EQ(app.exitHooks, 1);
    // The close request at offset 40 must end the run within two more updates.
    EXPECT_GE(app.Timing().UpdateCount() - start, 40);
    EXPECT_LE(app.Timing().UpdateCount() - start, 42);
    EXPECT_EQ(button->log, (std::vector<std::string>{"enter", "down 1 20,10", "up 1"}));
    EXPECT_EQ(field->log, (std::vector<std::string>{"key 75", "char 107"}));
    EXPECT_GE(button->draws, 30); // it changed every update and was drawn
    EXPECT_GT(PresentCount(app), 30);

    EXPECT_GT(threadsInRun, threadsBeforeRun);
    EXPECT_EQ(ProcessThreadCountSettled(threadsBeforeRun), threadsBeforeRun); // the cursor and loading threads joined
    EXPECT_EQ(app.loadingCompletes, 1);
    // After the run, progress is reported as complete.
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
    EXPECT_FALSE(app.WindowState().InMainLoop());
    EXPECT_EQ(GetTimerPeriodCalls().begun, 1u);
    EXPECT_EQ(GetTimerPeriodCalls().ended, 1u);
    EXPECT_FALSE(Window().IsVisible()); // hidden by the exit
    // The exit writes the final update count to the debug log as a CRLF-ended line.
    EXPECT_TRUE(HasLine(env.sink, "Update Count  = " + std::to_string(app.Timing().UpdateCount()) + "\r\n"));
}

TEST_F(ScriptedRun, ExitAskedByTheLoadingThreadEndsTheRun)
{
    // The exit request comes from the loading work itself, on the loading thread. Run must still
    // end with one exit hook and with that thread joined.
    app.loadingWork = [&] { app.RequestExit(); };
    const int threads = ProcessThreadCount();
    app.Run();
    EXPECT_TRUE(app.Lifecycle().Exiting());
    EXPECT_EQ(app.exitHooks, 1);
    EXPECT_EQ(ProcessThreadCountSettled(threads), threads);
}

TEST_F(ScriptedRun, LoadingProgressAndItsResultsReachTheMainThread)
{
    // The shared future holds the loading work back after it reports 1 of 4 tasks, so the main
    // thread can see progress 0.25 in between.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> loaded;
    app.loadingWork = [&] {
        app.Threads().SetLoadingTasksTotal(4);
        app.Threads().SetLoadingTasksDone(1);
        released.wait();
        for (int i = 0; i < 1000; ++i)
            loaded.push_back(i); // plain writes, published by the finished flag
        app.Threads().SetLoadingTasksDone(2);
    };
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);
    Window().Show(ShowCommand::ShowNoActivate); // as the main loop shows it
    const int threads = ProcessThreadCount();
    app.StartLoadingThread();
    // The throttle is on while the loading thread works, and it goes off once the completion is
    // delivered.
    EXPECT_TRUE(app.Threads().LoadingThrottle());
    while (app.Threads().LoadingTasksDone() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(app.GetLoadingProgress(), 0.25);
    release.set_value();
    size_t seen = 0;
    // The callback runs on the main thread and must see all 1000 entries that the loading thread
    // wrote before it finished.
    app.onLoadingComplete = [&] { seen = loaded.size(); };
    // Steps until the completion is delivered; the 200000-step bound makes a hang fail instead of
    // looping forever.
    for (int i = 0; i < 200000 && app.loadingCompletes == 0; ++i)
        app.AppStep(nullptr);
    ASSERT_EQ(app.loadingCompletes, 1);
    EXPECT_EQ(seen, 1000u);
    EXPECT_FALSE(app.Threads().LoadingThrottle());
    EXPECT_EQ(ProcessThreadCountSettled(threads), threads); // joined
    // Acknowledged: exactly 1, whatever the task counters say.
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}

TEST(AppScreenSaver, InputEndsTheProgramAndTheCursorIsHidden)
{
    struct Case {
        const char* what;
        std::function<void(HeadlessWindow&)> input;
        bool ends;
    };
    // The case names count moves after the first position. Four MouseMove calls, three moves, keep
    // the saver running; five calls end it. A key or a click ends it at once.
    const Case cases[] = {
        {"key", [](HeadlessWindow& w) { w.KeyDown('A'); }, true},
        {"click", [](HeadlessWindow& w) { w.MouseDown(InputEvent::Left, 5, 5); }, true},
        {"three moves",
         [](HeadlessWindow& w) {
             for (int i = 0; i < 4; ++i)
                 w.MouseMove(10 + i, 10);
         },
         false},
        {"four moves",
         [](HeadlessWindow& w) {
             for (int i = 0; i < 5; ++i)
                 w.MouseMove(10 + i, 10);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAppEnvironment env;
        TestApp app;
        app.HandleCmdLineParam("-screensaver", "");
        app.Initialize();
        // A screen saver starts on cursor 11, which the cursor test shows as no system cursor, and
        // it does not hold the single-instance name.
        EXPECT_EQ(app.Cursors().CursorNum(), 11);
        EXPECT_FALSE(app.Lifecycle().SingleInstanceOn());
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        c.input(*env.windows.MainWindow());
        // Stepping stops as soon as the app is exiting; 50 steps give the input time to be
        // handled.
        for (int i = 0; i < 50 && !app.Lifecycle().Exiting(); ++i)
            app.AppStep(nullptr);
        EXPECT_EQ(app.Lifecycle().Exiting(), c.ends);
    }
}


TEST(AppStart, TheCapabilityTestCachesItsOutcomeInTheApplicationsSettings)
{
    HeadlessAppEnvironment env;
    {
        TestApp app;
        app.Config().SetRegistryKey("QuibTests\\CapabilityCache");
        // With auto 3-D on, Initialize runs the display tester, which writes its version and a
        // failure reason under Test3D in the application's settings.
        app.Screen().SetAuto3D(true);
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        ASSERT_TRUE(app.DisplayInterface() && app.DisplayInterface()->tester);
        ASSERT_NE(app.Settings(), nullptr);
        int32_t version = 0;
        EXPECT_TRUE(app.Settings()->ReadDWord("Test3D\\Version", version));
        EXPECT_NE(version, 0);
        EXPECT_TRUE(app.Settings()->HasValue("Test3D\\FailureReason"));
    }
}

} // namespace
} // namespace Quib
