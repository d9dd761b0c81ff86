// Volumes and muting, shared images, cursors and the cursor thread, screen
// modes and display fall-backs, screenshots and the stepping debug keys.
#include "framework/app/D3DInterfaceImpl.h"
#include "framework/app/DisplayTester.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessPresenter.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Quib {
namespace {

using namespace Testing;

class AppServices : public ::testing::Test {
protected:
    // Each test starts with an initialised app in its main loop, its window shown and, after
    // pumping, focused.
    void SetUp() override
    {
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        app.WindowState().EnterMainLoop(TimeGetTime());
        app.MainWindow()->Show(ShowCommand::Show);
        Pump();
        ASSERT_TRUE(app.WindowState().HasFocus());
    }

    // Steps until the headless clock has moved ms milliseconds, the app is exiting, or 100000
    // steps have passed.
    void Pump(uint32_t ms = 60)
    {
        const uint32_t end = env.clock.Milliseconds() + ms;
        // The signed difference keeps the test correct across a 32-bit wrap. For example, end = 5
        // after a wrap and a clock of 0xFFFFFFF0 give int32 -21, which is below 0, so stepping
        // goes on.
        for (int i = 0; i < 100000 && int32_t(env.clock.Milliseconds() - end) < 0 && !app.Lifecycle().Exiting(); ++i)
            app.AppStep(nullptr);
    }

    // Reads the volume the sound manager actually applies, unlike GetSfxVolume, which returns the
    // volume that was asked for.
    double EffectsVolume() { return static_cast<DSoundManager&>(*app.GetSoundManager()).Volume(); }

    HeadlessWindow& Window() { return *env.windows.MainWindow(); }

    HeadlessAppEnvironment env;
    TestApp app;
};

TEST_F(AppServices, MutingIsCountedAndKeepsTheVolumesAsked)
{
    // Mutes are counted: two mutes and one unmute still leave the app muted. While muted, asked
    // volumes are remembered but the effects and the music play at 0.
    app.Mute(false);
    app.Mute(false);
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    app.SetSfxVolume(0.5);
    app.SetMusicVolume(0.25);
    EXPECT_EQ(app.GetSfxVolume(), 0.5);
    EXPECT_EQ(EffectsVolume(), 0.0);
    EXPECT_EQ(app.music->volume, 0.0);
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_EQ(EffectsVolume(), 0.5);
    EXPECT_EQ(app.music->volume, 0.25);
    app.Unmute(false); // at 0: nothing, so that the next mute is heard
    app.Mute(false);
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(false);

    // An automatic unmute never takes the user's own mute away twice over:
    // a later automatic mute is the program's, and the stored setting says
    // the player muted nothing.
    app.Mute(false);
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
    app.Mute(true);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(app.Volumes().StoredMuted(), 0);
}

// Names and variants are compared without case, so "!Blank"/"v" and "!BLANK"/"V" share one image,
// while the variant "w" makes another. A file that cannot be loaded still gets an entry, with a
// null image.
TEST_F(AppServices, SharedImagesAreOnePerNameWhateverTheCaseAndPurgedWhenUnused)
{
    bool created = false;
    SharedImageRef a = app.GetSharedImage("!Blank", "v", &created);
    EXPECT_TRUE(created);
    SharedImageRef b = app.GetSharedImage("!BLANK", "V", &created);
    EXPECT_FALSE(created);
    ASSERT_NE(a.GetImage(), nullptr);
    EXPECT_EQ(a.GetImage(), b.GetImage());
    SharedImageRef other = app.GetSharedImage("!Blank", "w", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetImage(), a.GetImage());
    SharedImageRef missing = app.GetSharedImage("no such file.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(missing.GetImage(), nullptr);
    EXPECT_EQ(app.SharedImages().Size(), 3u);

    // Releasing a and b is not enough: the copy still holds the shared entry, so the purge keeps
    // all three.
    SharedImageRef copy = a;
    a.Release();
    b.Release();
    app.PurgeReleasedSharedImages();
    EXPECT_EQ(app.SharedImages().Size(), 3u); // the copy still uses it
    copy.Release();
    missing.Release();
    // Once the last references are gone the released flag is set. The purge then leaves only the
    // entry that other still holds, and clears the flag.
    EXPECT_TRUE(app.SharedImages().released);
    app.PurgeReleasedSharedImages();
    EXPECT_EQ(app.SharedImages().Size(), 1u);
    EXPECT_FALSE(app.SharedImages().released);
}

TEST_F(AppServices, CursorNumbersChooseCursorsAndCustomSlotsAreChecked)
{
    Window().MouseMove(5, 5);
    Pump();
    ASSERT_TRUE(app.WindowState().MouseInside());
    HeadlessCursors& cursors = env.windows.cursors;
    // Looks up the cursor that is set now; null when the current id is not among the cursors made.
    const auto shown = [&]() -> const HeadlessCursors::Made* {
        const auto it = cursors.cursors.find(cursors.current);
        return it == cursors.cursors.end() ? nullptr : &it->second;
    };
    struct Case {
        int number;
        bool none;
        bool standard;
        StandardCursor kind;
        int hotX;
    };
    // 0, 13 and -1 give the standard arrow. 1 and 2 are the mask cursors with hot-spot x 11 and
    // 15. 3 is the I-beam, 4 No and 10 Wait. 11 and 12 set no system cursor.
    const Case cases[] = {
        {0, false, true, StandardCursor::Arrow, 0},   {1, false, false, StandardCursor::Arrow, 11},
        {2, false, false, StandardCursor::Arrow, 15}, {3, false, true, StandardCursor::IBeam, 0},
        {4, false, true, StandardCursor::No, 0},      {10, false, true, StandardCursor::Wait, 0},
        {11, true, false, StandardCursor::Arrow, 0},  {12, true, false, StandardCursor::Arrow, 0},
        {13, false, true, StandardCursor::Arrow, 0},  {-1, false, true, StandardCursor::Arrow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        app.SetCursorNum(c.number);
        app.RefreshCursor();
        if (c.none) {
            EXPECT_EQ(cursors.current, 0u);
            continue;
        }
        const HeadlessCursors::Made* made = shown();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->isStandard, c.standard);
        if (c.standard)
            EXPECT_EQ(made->standard, c.kind);
        else
            EXPECT_EQ(made->hotX, c.hotX);
    }

    // Custom images stand in for their numbers only where asked for; other
    // numbers have no slot.
    DDImage picture(app.DisplayInterface());
    EXPECT_FALSE(app.SetCustomCursorImage(13, &picture));
    EXPECT_FALSE(app.SetCustomCursorImage(-1, &picture));
    ASSERT_TRUE(app.SetCustomCursorImage(4, &picture));
    ASSERT_TRUE(app.SetCustomCursorImage(12, &picture));
    // With custom cursors still off, number 4 keeps its system cursor and the display paints no
    // cursor image.
    app.SetCursorNum(4);
    app.RefreshCursor();
    EXPECT_EQ(app.DisplayInterface()->cursorImage, nullptr); // custom cursors are off
    app.SetCursorNum(12);
    app.RefreshCursor();
    EXPECT_EQ(app.DisplayInterface()->cursorImage, &picture); // 12 always shows its image
    EXPECT_EQ(cursors.current, 0u);
    // The display's cursor changed: the next draw presents though nothing
    // else did.
    const int presents = PresentCount(app);
    EXPECT_TRUE(app.DrawDirtyStuff());
    EXPECT_EQ(PresentCount(app), presents + 1);
    EXPECT_FALSE(app.DrawDirtyStuff());
    app.SetCursorNum(4);
    // Turning custom cursors on applies the image for the current number at once, without
    // RefreshCursor.
    app.EnableCustomCursors(true);
    EXPECT_EQ(app.DisplayInterface()->cursorImage, &picture);
    EXPECT_EQ(cursors.current, 0u); // no system cursor over the painted one
    // A number without an image clears the painted cursor and puts a system cursor back.
    app.SetCursorNum(13);
    app.RefreshCursor();
    EXPECT_EQ(app.DisplayInterface()->cursorImage, nullptr);
    EXPECT_NE(cursors.current, 0u);
    // The slots are emptied because the picture is a local that ends with the test.
    app.SetCustomCursorImage(4, nullptr);
    app.SetCustomCursorImage(12, nullptr);
}

TEST_F(AppServices, CursorThreadFeedsTheDisplaysCursorPosition)
{
    Window().MouseMove(33, 44);
    Pump();
    // A frame is presented now: from then on the cursor may move.
    app.Timing().RequestPresent();
    ASSERT_TRUE(app.DrawDirtyStuff());
    const int threads = ProcessThreadCount();
    app.StartCursorThread();
    EXPECT_EQ(ProcessThreadCount(), threads + 1);
    int x = -1, y = -1;
    // Polls up to 400 times, 5 ms apart, about two seconds, until the packed position unpacks to
    // (33,44).
    for (int i = 0; i < 400; ++i) {
        UnpackCursorPosition(app.DisplayInterface()->cursorPosition.load(), x, y);
        if (x == 33 && y == 44)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    // The exit request stops the cursor thread, which the settled thread count then checks.
    app.RequestExit();
    EXPECT_EQ(ProcessThreadCountSettled(threads), threads); // stopped and joined
}

TEST(AppScreenModes, ForcedFullScreenStaysFullScreen)
{
    // The application is as large as the screen: full screen is forced.
    HeadlessAppEnvironment env;
    // The app's 640x480 does not fit the {0,0,640,450} rect given with the screen, so full screen
    // is forced and a switch to a window is refused.
    env.windows.screen = {640, 480, {0, 0, 640, 450}, 60, 32};
    TestApp app;
    app.Initialize();
    ASSERT_TRUE(app.Screen().FullScreenForced());
    ASSERT_FALSE(app.Screen().Windowed());
    app.SwitchScreenModeWindowed(true);
    EXPECT_FALSE(app.Screen().WindowedWanted());
    EXPECT_FALSE(app.Screen().Windowed());
    EXPECT_EQ(env.windows.MainWindow()->spec.mode, WindowMode::FullScreen);
}

TEST_F(AppServices, ScreenModeSwitchRebuildsTheWindowAndTheScreenImage)
{
    // Each mode switch or refresh creates a new window, and the widget manager's screen image must
    // follow the display's new one each time.
    const int windows = env.windows.windowsCreated;
    app.SwitchScreenModeWindowed(false);
    EXPECT_EQ(env.windows.windowsCreated, windows + 1);
    EXPECT_FALSE(app.Screen().Windowed());
    EXPECT_EQ(app.GetWidgetManager()->screenImage, app.DisplayInterface()->screenImage.get());
    EXPECT_EQ(app.DisplayInterface()->windowed, false);
    app.RefreshScreenMode(); // same mode, made anew
    EXPECT_EQ(env.windows.windowsCreated, windows + 2);
    // Changing the kind of back buffer rebuilds the display as well, and the manager must draw
    // into its new screen image.
    app.UseVideoMemoryBackBuffer(true);
    EXPECT_EQ(app.GetWidgetManager()->screenImage, app.DisplayInterface()->screenImage.get());
    EXPECT_NE(app.DisplayInterface()->backBuffer, nullptr);
}

TEST_F(AppServices, HidingSilencesMusicAndShowsTheArrow)
{
    // Cursor 3, the I-beam, is asked for first, so the arrow afterwards shows that hiding forces
    // it. Hiding also sets the music volume to 0.
    app.SetCursorNum(3);
    app.HideApp();
    EXPECT_TRUE(app.WindowState().Hidden());
    EXPECT_EQ(app.music->volume, 0.0);
    EXPECT_FALSE(Window().IsVisible());
    const auto it = env.windows.cursors.cursors.find(env.windows.cursors.current);
    ASSERT_NE(it, env.windows.cursors.cursors.end());
    EXPECT_EQ(it->second.standard, StandardCursor::Arrow);
}

TEST_F(AppServices, F10StepsOneUpdateAndOneDrawUntilShiftF10)
{
    app.Threads().SetLoadingAcknowledged(true);
    // Ctrl+Alt+D turns the debug keys on; loading is marked acknowledged just before it.
    PressChord(Window(), {VK_CONTROL, VK_MENU, 'D'});
    Pump();
    ASSERT_TRUE(app.WindowState().DebugKeysEnabled());

    Window().KeyDown(VK_F10);
    Window().KeyUp(VK_F10);
    // The log is cleared after F10, so exactly one update and one draw, "UD", over half a second
    // shows single stepping.
    app.events.clear();
    Pump(500);
    EXPECT_EQ(app.events, "UD");
    EXPECT_EQ(app.Timing().StepMode(), STEP_PAUSED);
    Window().KeyDown(VK_SHIFT);
    Window().KeyDown(VK_F10);
    Window().KeyUp(VK_F10);
    Window().KeyUp(VK_SHIFT);
    const int updates = app.Timing().UpdateCount();
    Pump(500);
    EXPECT_EQ(app.Timing().StepMode(), STEP_RUN);
    // Shift+F10 returns to normal running: about 50 updates in 500 ms at 100 updates a second.
    EXPECT_NEAR(app.Timing().UpdateCount() - updates, 50, 2);
}

TEST_F(AppServices, ScreenshotsAreNumberedPngFilesOfTheDrawnScreen)
{
    auto* widget = app.Adopt(new RecordingWidget);
    widget->SetBounds(0, 0, 640, 480);
    widget->fill = Color(40, 90, 200);
    Pump();
    const std::string folder = env.temp.Path() + "/data/QuibTestApp/_screenshots/";
    // Numbers follow the highest existing imageN.png: once image7.png exists the next is image8,
    // and picture9.png does not count.
    EXPECT_EQ(app.TakeScreenshot(), folder + "image1.png");
    EXPECT_EQ(app.TakeScreenshot(), folder + "image2.png");
    std::ofstream(folder + "image7.png") << "x";
    std::ofstream(folder + "picture9.png") << "x";
    EXPECT_EQ(app.TakeScreenshot(), folder + "image8.png");

    std::unique_ptr<ImageLib::Image> shot = ImageLib::ReadPng(folder + "image1.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
    // The centre pixel (320,240) is at row-major index 240*640+320. Its red, green and blue sit in
    // bits 16, 8 and 0, and each may be off by 1 from rounding.
    const uint32_t pixel = shot->pixels[240 * 640 + 320];
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 40, 1);
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), 90, 1);
    EXPECT_NEAR(int(pixel & 0xFF), 200, 1);
}

// A display whose set-up answers from a script: per call, by mode.
class ScriptedDisplay : public DDInterface {
public:
    ScriptedDisplay(QuibAppBase* owner, int windowedResult, int fullResult, int result3D)
        : DDInterface(owner), windowedResult(windowedResult), fullResult(fullResult), result3D(result3D)
    {
    }
    int Init(Window* target, bool inWindow) override
    {
        ++inits;
        // A 3-D display answers with result3D; a 2-D one answers by mode, windowed or full screen.
        const int result = is3D ? result3D : inWindow ? windowedResult : fullResult;
        if (result != RESULT_OK) {
            // On failure the display is cleaned up and given an error text, which appears in the
            // "2D fails" message.
            Cleanup();
            errorText = "Scripted: failure";
            return result;
        }
        return DDInterface::Init(target, inWindow);
    }
    int inits = 0;

private:
    int windowedResult, fullResult, result3D;
};

TEST(AppDisplayFallbacks, DisplayFailuresFallBackOrEndWithTheirMessage)
{
    struct Case {
        const char* what;
        bool start3D;
        bool appFillsScreen;
        int windowedResult, fullResult, result3D;
        std::vector<int> exits;
        const char* box;
        bool windowed;
    };
    // A refused window falls back to full screen. If both are refused, the run exits with 1 and
    // the colour-depth box. A refused forced full screen falls back to a window. A failing 3-D
    // start falls back to 2-D. A plain surface failure ends with the DirectDraw message and the
    // display's error text.
    const Case cases[] = {
        {"window refused: full screen",
         false,
         false,
         RESULT_INVALID_COLORDEPTH,
         RESULT_OK,
         RESULT_OK,
         {},
         "",
         false},
        {"neither works",
         false,
         false,
         RESULT_INVALID_COLORDEPTH,
         RESULT_EXCLUSIVE_FAIL,
         RESULT_OK,
         {1},
         "Please set your desktop color depth to 16 bit.",
         true},
        {"forced full screen refused: a window",
         false,
         true,
         RESULT_OK,
         RESULT_DISPCHANGE_FAIL,
         RESULT_OK,
         {},
         "",
         true},
        {"3D fails: 2D", true, false, RESULT_OK, RESULT_OK, RESULT_3D_FAIL, {}, "", true},
        {"2D fails",
         false,
         false,
         RESULT_SURFACE_FAIL,
         RESULT_OK,
         RESULT_OK,
         {1},
         "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL Scripted: failure",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAppEnvironment env;
        if (c.appFillsScreen)
            env.windows.screen = {640, 480, {0, 0, 640, 450}, 60, 32};
        TestApp app;
        app.SetDisplayFactory([&](QuibAppBase& owner) {
            auto made = std::make_unique<ScriptedDisplay>(&owner, c.windowedResult, c.fullResult, c.result3D);
            made->is3D = c.start3D;
            return made;
        });
        app.Initialize();
        EXPECT_EQ(env.fatalExits, c.exits);
        // An expected box means a fatal end, so only the last box's text is checked for that case.
        if (*c.box) {
            ASSERT_FALSE(env.sink.boxes.empty());
            EXPECT_EQ(env.sink.boxes.back().text, c.box);
            continue;
        }
        EXPECT_TRUE(env.sink.boxes.empty());
        EXPECT_EQ(app.Screen().Windowed(), c.windowed);
        ASSERT_TRUE(app.DisplayInterface());
        EXPECT_TRUE(app.DisplayInterface()->initialized);
        // Every start that survives ends in 2-D, even one that began as 3-D; Switched3D records
        // whether 3-D was asked for.
        EXPECT_FALSE(app.DisplayInterface()->is3D);
        EXPECT_EQ(app.Screen().Switched3D(), c.start3D);
        EXPECT_EQ(app.GetWidgetManager()->screenImage, app.DisplayInterface()->screenImage.get());
    }
}

// A display that fails to present a given number of times.
class FlakyDisplay : public TestDisplay {
public:
    using TestDisplay::TestDisplay;
    bool Redraw(const Rect* clip) override
    {
        // Each failing call uses up one failure and reports false without presenting; after that,
        // presents go through normally.
        if (failures > 0) {
            --failures;
            return false;
        }
        return DDInterface::Redraw(clip);
    }
    int failures = 0;
};

TEST(AppDisplayFallbacks, AFailedPresentRebuildsTheDisplay)
{
    HeadlessAppEnvironment env;
    TestApp own;
    own.SetDisplayFactory([](QuibAppBase& owner) { return std::make_unique<FlakyDisplay>(&owner); });
    own.Initialize();
    own.MainWindow()->Show(ShowCommand::Show);
    auto& display = static_cast<FlakyDisplay&>(*own.DisplayInterface());
    // The init count is taken here, so exactly one re-initialisation can be checked after the
    // failed present.
    const int inits = display.inits;
    display.failures = 1;
    own.Timing().RequestPresent();
    own.DrawDirtyStuff();
    EXPECT_TRUE(own.Timing().DisplayLost());
    EXPECT_EQ(display.inits, inits + 1);
    EXPECT_EQ(own.GetWidgetManager()->screenImage, display.screenImage.get());
    own.Timing().RequestPresent();
    // The next present succeeds on the rebuilt display and clears the lost flag.
    own.DrawDirtyStuff();
    EXPECT_FALSE(own.Timing().DisplayLost());
}

// A display lost where neither a window (the desktop is too small) nor
// full screen can be had: the fatal box, and an exit that is no success.
TEST(AppDisplayFallbacks, ADisplayThatCannotComeBackEndsTheRunAsAFailure)
{
    HeadlessAppEnvironment env;
    env.windows.screen = {640, 480, {0, 0, 640, 450}, 60, 32};
    TestApp own;
    // Full screen, forced at the start, is refused: a window it is.
    own.SetDisplayFactory([](QuibAppBase& owner) { return std::make_unique<FlakyDisplay>(&owner, true); });
    own.Initialize();
    ASSERT_TRUE(own.MainWindow());
    ASSERT_TRUE(env.sink.boxes.empty());
    ASSERT_TRUE(own.Screen().FullScreenImpossible());
    ASSERT_TRUE(own.Screen().WindowedWanted());
    own.MainWindow()->Show(ShowCommand::Show);
    own.WindowState().SetActive(true);
    // The exit code is still 0 before the loss, so kFatalExitCode afterwards can only come from
    // the failed rebuild.
    EXPECT_EQ(own.Lifecycle().ExitCode(), 0);
    static_cast<FlakyDisplay&>(*own.DisplayInterface()).failures = 1;
    own.Timing().RequestPresent();
    own.DrawDirtyStuff();
    ASSERT_EQ(env.sink.boxes.size(), 1u);
    EXPECT_EQ(env.sink.boxes[0].text, "Please set your desktop color depth to 16 bit.");
    EXPECT_TRUE(own.Lifecycle().Exiting());
    EXPECT_EQ(own.Lifecycle().ExitCode(), kFatalExitCode);
}

// A capability test whose outcome is given.
class GivenTester : public DisplayTester {
public:
    // RunWithCache does nothing, so the given warning stays as it is. The tests pass an empty
    // warning for a recommended 3-D.
    explicit GivenTester(std::string givenWarning) { warning = std::move(givenWarning); }
    void RunWithCache(DDInterface&, Window*) override {}
};

TEST(AppExit, TheHardwareAccelerationQuestions)
{
    struct Case {
        const char* what;
        bool switched, recommended, targetFailed, screenSaver;
        int answer;
        const char* question; // the start of the text asked; "" for none
        int stored;           // "Is3D" afterwards: -1 none, 0, 1
    };
    // A 3-D display switched on in the run without a recommendation asks the "was" question, and
    // IDYES stores 1. A refused render target asks the "may" question, and IDNO stores 0. A screen
    // saver and a recommended switch with no refusal ask nothing.
    const Case cases[] = {
        {"switched on, not recommended, kept", true, false, false, false, IDYES, "Hardware Acceleration was", 1},
        {"switched on, not recommended, dropped", true, false, true, false, IDNO, "Hardware Acceleration was", -1},
        {"switched on and recommended", true, true, false, false, IDYES, "", 1},
        {"render target refused, dropped", false, false, true, false, IDNO, "Hardware Acceleration may", 0},
        {"render target refused, kept", false, false, true, false, IDYES, "Hardware Acceleration may", -1},
        {"render target refused, screen saver", false, false, true, true, IDNO, "", -1},
        {"recommended, then refused", true, true, true, false, IDNO, "Hardware Acceleration may", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAppEnvironment env;
        {
            auto app = std::make_unique<TestApp>("QuibExitTest");
            app->Config().SetRegistryKey("Quib Exit Test");
            if (c.screenSaver)
                app->HandleCmdLineParam("-screensaver", "");
            app->Initialize();
            ASSERT_TRUE(app->DisplayInterface());
            ASSERT_FALSE(app->DisplayInterface()->is3D);
            if (c.switched)
                app->ChangeDisplay(true, false); // 3-D switched on during the run
            else
                app->DisplayInterface()->is3D = true;
            // The tester's warning is the recommendation input: empty for recommended, a
            // low-memory text otherwise.
            app->DisplayInterface()->tester = std::make_unique<GivenTester>(c.recommended ? "" : "Low video memory.");
            gD3DRenderTargetFailed = c.targetFailed;
            env.sink.boxes.clear();
            // Old boxes are cleared and the one expected question is answered from the case.
            env.sink.answers = {c.answer};
            // Destroying the app runs its exit path, which asks the question and writes Is3D while
            // the answer is set.
            app.reset();
        }
        // The flag is global, so it is cleared after each case to keep later cases and tests free
        // of it.
        gD3DRenderTargetFailed = false;
        if (*c.question) {
            ASSERT_EQ(env.sink.boxes.size(), 1u);
            EXPECT_EQ(env.sink.boxes[0].text.rfind(c.question, 0), 0u) << env.sink.boxes[0].text;
            EXPECT_NE(env.sink.boxes[0].caption.find("Hardware Acceleration Confirmation"), std::string::npos);
        } else {
            EXPECT_TRUE(env.sink.boxes.empty());
        }
        // A fresh app on the same registry key reads back whatever the exit stored.
        TestApp reader("QuibExitTest");
        reader.Config().SetRegistryKey("Quib Exit Test");
        bool is3D = false;
        const bool found = reader.RegistryReadBool("Is3D", is3D);
        EXPECT_EQ(found ? int(is3D) : -1, c.stored);
    }
}

TEST_F(AppServices, AFailedPresentClearsTheRenderTargetFailure)
{
    auto* presenter = dynamic_cast<HeadlessPresenter*>(app.DisplayInterface()->GetPresenter());
    ASSERT_NE(presenter, nullptr);
    // One present fails, so the redraw marks the display lost and clears the global render-target
    // failure flag.
    presenter->failPresents = 1;
    gD3DRenderTargetFailed = true;
    app.Redraw(nullptr);
    EXPECT_TRUE(app.Timing().DisplayLost());
    EXPECT_FALSE(gD3DRenderTargetFailed);
}

// Minimised, the game's updates go on (counted, the music stepped); only
// the widgets rest, so nothing of them is updated or drawn.
TEST_F(AppServices, WhileMinimisedUpdatesAndMusicRunAndTheWidgetsRest)
{
    auto* widget = app.Adopt(new RecordingWidget);
    widget->SetBounds(0, 0, 50, 50);
    widget->animate = true;
    Pump(500);
    EXPECT_GT(widget->updates, 0);
    Window().Show(ShowCommand::Minimise);
    Pump(100);
    ASSERT_TRUE(app.WindowState().Minimised());
    const int updates = app.Timing().UpdateCount(), music = app.music->updates;
    const int widgetUpdates = widget->updates, widgetDraws = widget->draws;
    Pump(1000);
    EXPECT_FALSE(app.Timing().IdlePaused());
    EXPECT_GE(app.Timing().UpdateCount() - updates, 90); // 100 a second
    // While minimised the music is stepped exactly once per update, while the widget counts stay
    // frozen.
    EXPECT_EQ(app.music->updates - music, app.Timing().UpdateCount() - updates);
    EXPECT_EQ(widget->updates, widgetUpdates);
    EXPECT_EQ(widget->draws, widgetDraws);

    Window().Show(ShowCommand::Restore);
    Pump(300);
    EXPECT_GT(widget->updates, widgetUpdates + 10);
    EXPECT_GT(widget->draws, widgetDraws);
}

// A hidden window pauses everything until it shows again.
TEST_F(AppServices, UpdatesAndDrawsPauseWhileTheWindowIsHidden)
{
    auto* widget = app.Adopt(new RecordingWidget);
    widget->SetBounds(0, 0, 50, 50);
    widget->animate = true;
    Pump(500);
    Window().Show(ShowCommand::Hide);
    Pump(1500); // the draw's idle check sees it within a second
    EXPECT_TRUE(app.Timing().IdlePaused());
    const int pausedAt = app.Timing().UpdateCount(), music = app.music->updates;
    const int presentsPaused = PresentCount(app);
    Pump(3000); // the loop sleeps meanwhile: the clock moves
    // While paused, neither updates, music steps nor presents happen, though the clock moves.
    EXPECT_EQ(app.Timing().UpdateCount(), pausedAt);
    EXPECT_EQ(app.music->updates, music);
    EXPECT_EQ(PresentCount(app), presentsPaused);

    Window().Show(ShowCommand::Show);
    Pump(1500);
    EXPECT_FALSE(app.Timing().IdlePaused());
    EXPECT_GT(app.Timing().UpdateCount(), pausedAt + 10);
    EXPECT_GT(PresentCount(app), presentsPaused);
}

TEST_F(AppServices, NoThreeDDrawingReachesTheDeviceWhileMinimised)
{
    // Switches to a 3-D display for this test, where the fixture started in 2-D.
    ASSERT_NE(app.ChangeDisplay(true, true), nullptr);
    ASSERT_TRUE(app.DisplayInterface()->is3D);
    D3DInterfaceImpl& d3d = *app.DisplayInterface()->D3D();
    // Any draw left open is closed, so the next BeginDraw depends only on whether the window is
    // minimised.
    d3d.EndDraw();
    Window().Show(ShowCommand::Minimise);
    Pump(30);
    // BeginDraw is refused while minimised and accepted again after the restore.
    EXPECT_FALSE(d3d.BeginDraw());
    Window().Show(ShowCommand::Restore);
    Pump(30);
    EXPECT_TRUE(d3d.BeginDraw());
    d3d.EndDraw();
}

} // namespace
} // namespace Quib
