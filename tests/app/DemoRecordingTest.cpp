/*
 * Records input through a small application and plays it back, checking that the replay reaches
 * the widget, window state, random seed and outside values just as the live run did. DemoApp
 * covers its whole area with a LoggingWidget and feeds window messages through Apply, which
 * records each one before handing it to the widget manager. Comparing the widget's log from a
 * recording run and a playback run therefore shows any difference. DemoFixture gives each test a
 * temporary directory with the configuration home pointed into it, plus helpers that start
 * recording or playback through command-line parameters, write demo files and advance updates. The
 * playback-only controls are covered too: fast-forward keys, update speed, holding still, the
 * sound toggle, jump times and markers.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/files/Random.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/SettingsFile.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "platform/WindowSystem.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Writes down every input it gets, with the update it came at.
struct LoggingWidget : Widget {
    // takesFocus is set so that DemoApp can make this widget the focus widget for the key and
    // character tests.
    explicit LoggingWidget(QuibAppBase& owner) : app(owner) { takesFocus = true; }
    // Each entry starts with the update count, so a replay that delivers the same input at a
    // different update produces a different log.
    void Note(const std::string& what) { log.push_back(std::to_string(app.Timing().UpdateCount()) + " " + what); }
    void OnMouseMove(int px, int py) override { Note("move " + std::to_string(px) + "," + std::to_string(py)); }
    void OnMouseDrag(int px, int py) override { Note("drag " + std::to_string(px) + "," + std::to_string(py)); }
    void OnMouseDown(int px, int py, ClickCode code) override
    {
        Note("down " + std::to_string(code) + " " + std::to_string(px) + "," + std::to_string(py));
    }
    void OnMouseUp(int px, int py, ClickCode code) override
    {
        Note("up " + std::to_string(code) + " " + std::to_string(px) + "," + std::to_string(py));
    }
    void OnMouseLeave() override { Note("leave"); }
    void OnKeyDown(int key) override { Note("key " + std::to_string(key)); }
    void OnKeyUp(int key) override { Note("keyup " + std::to_string(key)); }
    void OnKeyChar(char16_t ch) override { Note("char " + std::to_string(int(ch))); }
    void OnMouseWheel(int delta) override { Note("wheel " + std::to_string(delta)); }

    QuibAppBase& app;
    std::vector<std::string> log;
};

// An application with one logging widget over its whole area, the window
// rectangle mapped one to one.
struct DemoApp : QuibAppBase {
    DemoApp()
    {
        // The widget-space and window rectangles are the same, so ScaleMousePoint leaves
        // coordinates as given and the logged positions match the message's.
        GetWidgetManager()->width = Screen().AppWidth();
        GetWidgetManager()->height = Screen().AppHeight();
        GetWidgetManager()->widgetSpaceRect = Rect(0, 0, Screen().AppWidth(), Screen().AppHeight());
        GetWidgetManager()->windowRect = Rect(0, 0, Screen().AppWidth(), Screen().AppHeight());
        widget = new LoggingWidget(*this);
        widget->SetBounds(0, 0, Screen().AppWidth(), Screen().AppHeight());
        GetWidgetManager()->AttachChild(widget);
        GetWidgetManager()->SetFocusWidget(widget);
        SetMainWindow(std::make_unique<Window>(GetWindowSystem(), u"main"));
    }
    ~DemoApp() override
    {
        // The widget is detached before it is deleted, so the widget manager keeps no pointer to
        // freed memory.
        GetWidgetManager()->DetachChild(widget);
        delete widget;
    }
    // What the window procedure's queue does with a message when it is
    // applied live: recorded first, then handed to the widget manager.
    void Apply(uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        const WindowMessage m{MainWindow(), message, wParam, lParam};
        RecordDemoMessage(m);
        // Signed words keep positions off the window to the top or left negative, as with the
        // script's (-5, -300).
        int x = LowWordSigned(lParam);
        int y = HighWordSigned(lParam);
        GetWidgetManager()->ScaleMousePoint(x, y);
        WidgetManager& wm = *GetWidgetManager();
        // While any button is held, the widget manager reports a drag instead of a plain position
        // change.
        if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) {
            // Every mouse message moves the mouse first.
            if (wm.buttonsHeld != 0)
                wm.HandleMouseDrag(x, y);
            else
                wm.SetMousePosition(x, y);
        }
        // Messages not listed here are only recorded or, for mouse moves, handled by the step
        // above.
        switch (message) {
        case WM_LBUTTONDOWN: wm.HandleMouseDown(x, y, CLICK_LEFT); break;
        case WM_RBUTTONDBLCLK: wm.HandleMouseDown(x, y, CLICK_RIGHT_DOUBLE); break;
        case WM_LBUTTONUP: wm.HandleMouseUp(x, y, CLICK_LEFT); break;
        case WM_RBUTTONUP: wm.HandleMouseUp(x, y, CLICK_RIGHT); break;
        case WM_KEYDOWN: wm.HandleKeyDown(int(wParam)); break;
        case WM_KEYUP: wm.HandleKeyUp(int(wParam)); break;
        case WM_CHAR: wm.HandleKeyChar(char16_t(wParam)); break;
        // The replay tests look for RequestExit to know that the close came back.
        case WM_CLOSE: RequestExit(); break;
        }
    }
    LoggingWidget* widget = nullptr;
};

struct DemoFixture : ::testing::Test {
    TempDir dir;
    // Members are built in declaration order, so dir exists before config and file use its path;
    // XDG_CONFIG_HOME points into it for the fixture's life.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.Path().c_str()};
    CapturingSink sink;
    std::string file = dir / "run.dmo";

    // Records into the fixture's file, as "-record" does.
    static void Record(QuibAppBase& app, const std::string& path)
    {
        app.HandleCmdLineParam("-record", "");
        app.HandleCmdLineParam("-demofile", path);
    }
    // Plays the file, as the start of a "-play" run opens it.
    static void Play(QuibAppBase& app, const std::string& path)
    {
        app.HandleCmdLineParam("-play", "");
        app.HandleCmdLineParam("-demofile", path);
        std::string error;
        // A fatal assertion in this helper ends only the helper, and the calling test goes on.
        ASSERT_TRUE(app.OpenDemoFile(error)) << error;
    }
    // The recorder's file written, then played by the player.
    void PlayRecording(QuibAppBase& recorder, QuibAppBase& player)
    {
        recorder.WriteDemoFile();
        // The player opens the file under the recorder's own name, so both use the same path.
        Play(player, recorder.Demo().DemoFileName());
    }
    // A demo file of the length and markers, holding the screen mode of
    // its start.
    std::string DemoOfLength(const std::string& name, int32_t length, std::vector<DemoMarker> markers = {})
    {
        DemoFileData data;
        data.updateCount = length;
        data.markers = std::move(markers);
        DemoEventStream stream;
        DemoEvent mode;
        mode.code = DEMO_SCREEN_MODE;
        mode.value = 60;
        // A single screen-mode event at update 0; the rest of the demo's length carries no events.
        stream.WriteEvent(0, mode);
        data.events = stream.buffer;
        dir.WriteFile(name, FormatDemoFile(data));
        return dir / name;
    }
    // Update frames until the update count is reached.
    static void UpdateTo(QuibAppBase& app, int32_t update)
    {
        // Does nothing if the app is already at or past the update.
        while (app.Timing().UpdateCount() < update)
            app.UpdateOneFrame();
    }
    // The replay fast-forwards up to the update given and stops there.
    static void ExpectFastForwardTo(QuibAppBase& app, int32_t target)
    {
        // The target must still be ahead, so that the check one update short of it can see the
        // fast-forward still running.
        ASSERT_LT(app.Timing().UpdateCount(), target);
        UpdateTo(app, target - 1);
        EXPECT_TRUE(app.Demo().FastForwarding()) << target;
        EXPECT_FALSE(app.Demo().FastForwardTargetReached()) << target;
        UpdateTo(app, target);
        EXPECT_FALSE(app.Demo().FastForwarding()) << target;
        EXPECT_TRUE(app.Demo().FastForwardTargetReached()) << target;
    }
};

// The script: (update, message, wParam, lParam).
struct Step {
    int32_t update;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// From 100,100 to 120,90 is (20, -10), within 31, so the move is relative. From 121,90 to 400,300
// is far larger, so it is absolute. From 3 to 40 is 37 updates, split 15 + 15 + 7.
const std::vector<Step> kScript = {
    {0, WM_MOUSEMOVE, 0, MakeLParam(100, 100)},    //
    {2, WM_MOUSEMOVE, 0, MakeLParam(120, 90)},     // relative
    {2, WM_LBUTTONDOWN, 0, MakeLParam(121, 90)},   //
    {3, WM_MOUSEMOVE, 0, MakeLParam(400, 300)},    // absolute, dragging
    {40, WM_LBUTTONUP, 0, MakeLParam(400, 300)},   // after two fillers
    {41, WM_MOUSEMOVE, 0, MakeLParam(-5, -300)},   // off the window to the top left
    {41, WM_RBUTTONDBLCLK, 0, MakeLParam(10, 20)}, //
    {42, WM_RBUTTONUP, 0, MakeLParam(10, 20)},     //
    {50, WM_KEYDOWN, 0x41, 0},                     //
    {50, WM_CHAR, 0x20AC, 0},                      // a character beyond Windows-1252's bytes
    {51, WM_KEYUP, 0x41, 0},                       //
    {60, WM_CLOSE, 0, 0},                          //
};

TEST_F(DemoFixture, RecordedInputReplaysToTheSameWidgetCalls)
{
    std::vector<std::string> live;
    {
        DemoApp app;
        Record(app, file);
        // The seed and product version go into the file; the player below must set the same
        // product version to open it.
        app.Lifecycle().SeedRandom(4242);
        app.Config().SetProductVersion("1.2");
        size_t next = 0;
        for (;;) {
            // Every step due at this update is applied before the frame runs; several fall at
            // updates 2, 41 and 50.
            while (next < kScript.size() && kScript[next].update == app.Timing().UpdateCount()) {
                const Step& s = kScript[next++];
                app.Apply(s.message, s.wParam, s.lParam);
            }
            // Stopping here gives the demo length of 61 that is checked once playback opens it.
            if (app.Timing().UpdateCount() == 61)
                break;
            app.UpdateOneFrame();
        }
        app.WriteDemoFile();
        live = app.widget->log;
    }
    ASSERT_GT(live.size(), 8u);

    DemoApp player;
    player.Config().SetProductVersion("1.2");
    Play(player, file);
    EXPECT_EQ(player.Lifecycle().RandomSeed(), 4242u);
    EXPECT_EQ(player.Demo().DemoLength(), 61);
    // Each update plays its due events before its frame runs, the same order the live run applied
    // them in.
    while (player.Timing().UpdateCount() <= 61 && !player.Lifecycle().Exiting()) {
        player.PlaybackDemoEvents();
        if (player.Lifecycle().Exiting())
            break;
        EXPECT_FALSE(player.DemoEventDueNow()) << player.Timing().UpdateCount(); // all applied
        player.UpdateOneFrame();
    }
    EXPECT_TRUE(player.Lifecycle().Exiting()); // the close was replayed
    // The close was recorded at update 60, so playback exits there before that frame runs.
    EXPECT_EQ(player.Timing().UpdateCount(), 60);
    EXPECT_EQ(player.widget->log, live);
}

TEST_F(DemoFixture, OpeningChecksTheFileAndSeedsFromIt)
{
    DemoApp app;
    app.HandleCmdLineParam("-demofile", dir / "missing.dmo");
    std::string error;
    EXPECT_FALSE(app.OpenDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + app.Demo().DemoFileName());

    dir.WriteFile("junk.dmo", "not a demo");
    app.HandleCmdLineParam("-demofile", dir / "junk.dmo");
    EXPECT_FALSE(app.OpenDemoFile(error));
    EXPECT_EQ(error, "Invalid demo file.");

    DemoFileData data;
    data.seed = 777;
    data.productVersion = "9.9";
    data.updateCount = 5;
    data.markers = {{"here", 3}};
    DemoEventStream stream;
    DemoEvent mode;
    mode.code = DEMO_SCREEN_MODE;
    mode.flag = false;
    mode.value = 75;
    stream.WriteEvent(0, mode);
    data.events = stream.buffer;
    dir.WriteFile("other.dmo", FormatDemoFile(data));
    app.HandleCmdLineParam("-demofile", dir / "other.dmo");
    // A product version that differs from the file's is refused, and the message names the file's
    // version.
    app.Config().SetProductVersion("1.0");
    EXPECT_FALSE(app.OpenDemoFile(error));
    EXPECT_EQ(error, "This demo file appears to be for '9.9'");

    app.Config().SetProductVersion("9.9");
    app.HandleCmdLineParam("-play", "");
    ASSERT_TRUE(app.OpenDemoFile(error)) << error;
    EXPECT_EQ(app.Lifecycle().RandomSeed(), 777u);
    EXPECT_EQ(app.Demo().DemoLength(), 5);
    ASSERT_EQ(app.Demo().MarkerLines().size(), 1u);
    // Both generators start from the recorded seed.
    const uint32_t mt = MersenneNext();
    const int crt = rand();
    MersenneSeed(777);
    srand(777);
    EXPECT_EQ(MersenneNext(), mt);
    EXPECT_EQ(rand(), crt);

    // The first screen mode comes before anything else.
    app.ReadDemoScreenMode();
    // The recorded flag was false, so windowed mode is not wanted, and 75 becomes the refresh
    // rate; that was the only event, so the stream is at its end.
    EXPECT_FALSE(app.Screen().WindowedWanted());
    EXPECT_EQ(app.Timing().RefreshRate(), 75);
    EXPECT_TRUE(app.Demo().Events().buffer.AtEnd());
}

TEST_F(DemoFixture, ValuesFromOutsideReplayAsRecorded)
{
    DemoApp recorder;
    Record(recorder, file);
    // While recording, each call stores the live value in the demo: first the clipboard text, then
    // the bool, then the raw bytes.
    GetWindowSystem().GetClipboard().SetText("hello");
    EXPECT_EQ(recorder.GetClipboardText(), "hello");
    EXPECT_TRUE(recorder.RecordOrReplayBool(true));
    std::vector<uint8_t> raw{1, 2, 3};
    recorder.RecordOrReplayValue(raw);

    // Changing the clipboard after recording shows that the player uses the recorded text, not the
    // live one.
    GetWindowSystem().GetClipboard().SetText("changed since");
    DemoApp player;
    PlayRecording(recorder, player);
    EXPECT_EQ(player.GetClipboardText(), "hello");
    // The values are read back in the order they were recorded; the recorded true wins over the
    // false passed in.
    EXPECT_TRUE(player.RecordOrReplayBool(false));
    std::vector<uint8_t> value;
    player.RecordOrReplayValue(value);
    EXPECT_EQ(value, raw);
    // Nothing left: the live value stays.
    EXPECT_FALSE(player.RecordOrReplayBool(false));
    EXPECT_EQ(player.RecordOrReplayString("live"), "live");

    // The clipboard is not touched during playback.
    player.CopyToClipboard("from the replay");
    EXPECT_EQ(GetWindowSystem().GetClipboard().GetText(), "changed since");
    // The window system's clipboard outlives this test, so it is emptied for the tests that
    // follow.
    GetWindowSystem().GetClipboard().SetText("");
}

TEST_F(DemoFixture, UnaskedRecordedValuesAreReadWhole)
{
    // A registry read and a value were recorded at update 5, but the replay
    // does not ask for them there: they are read past, and the key after
    // them still arrives.
    DemoApp recorder;
    Record(recorder, file);
    recorder.Config().SetRegistryKey("Quib Test\\Demo");
    UpdateTo(recorder, 5);
    recorder.RegistryWriteDWord("Level", 3);
    int32_t level = 0;
    ASSERT_TRUE(recorder.RegistryReadDWord("Level", level));
    recorder.RecordOrReplayString("text");
    // The key is the last event at update 5, behind the recorded registry values and the string.
    recorder.Apply(WM_KEYDOWN, 0x42, 0);

    DemoApp player;
    PlayRecording(recorder, player);
    UpdateTo(player, 5);
    // The player makes no registry or string calls, so their events come up unasked here; they
    // must be passed by their lengths for the key (0x42 = 66) to arrive.
    player.PlaybackDemoEvents();
    ASSERT_EQ(player.widget->log.size(), 1u);
    EXPECT_EQ(player.widget->log[0], "5 key 66");
    EXPECT_TRUE(player.Demo().Events().buffer.AtEnd());
}

TEST_F(DemoFixture, StateEventsReplay)
{
    DemoApp recorder;
    Record(recorder, file);
    DemoEvent e;
    // Records straight into the demo, all at update 0, without the window messages that would set
    // these states in a live run.
    auto record = [&](int code, bool flag = false, int value = 0) {
        e = DemoEvent();
        e.code = code;
        e.flag = flag;
        e.value = value;
        recorder.RecordDemoEvent(e);
    };
    record(DEMO_MOUSE_ENTER);
    record(DEMO_MINIMISED, true);
    record(DEMO_ACTIVATE, false);
    record(DEMO_LOADING_DONE);
    record(DEMO_SCREEN_MODE, false, 60);
    record(DEMO_MOUSE_WHEEL, false, -2);

    DemoApp player;
    PlayRecording(recorder, player);
    player.PlaybackDemoEvents();
    EXPECT_TRUE(player.WindowState().MouseInside());
    EXPECT_TRUE(player.WindowState().Minimised());
    EXPECT_FALSE(player.WindowState().Active());
    EXPECT_FALSE(player.WindowState().HasFocus());
    // Muted while minimised, and without the focus: the program's two mutes.
    EXPECT_TRUE(player.IsMuted());
    EXPECT_EQ(player.Volumes().StoredMuted(), 0);
    // One unmute clears only one of the two mutes; the second call clears the last.
    player.Unmute(true);
    EXPECT_TRUE(player.IsMuted());
    player.Unmute(true);
    EXPECT_FALSE(player.IsMuted());
    EXPECT_TRUE(player.Demo().LoadingEventReplayed());
    EXPECT_FALSE(player.Screen().WindowedWanted());
    EXPECT_EQ(player.Timing().RefreshRate(), 60);
    // The wheel was recorded last, so it is the widget's last log entry, at update 0.
    EXPECT_EQ(player.widget->log.back(), "0 wheel -2");
}

TEST_F(DemoFixture, PlaybackKeys)
{
    // A demo of 100000 updates, at its update 10.
    DemoApp app;
    Play(app, DemoOfLength("long.dmo", 100000));
    UpdateTo(app, 10);
    struct Case {
        char16_t key;
        int32_t target;
    } targets[] = {{u'4', 88000}, {u'7', 97000}, {u'9', 99500}, {u'n', 99501}};
    for (const Case& c : targets) {
        SCOPED_TRACE(char(c.key));
        app.HandlePlaybackKey(c.key);
        ExpectFastForwardTo(app, c.target);
    }
    EXPECT_TRUE(app.Demo().FastForwardDrawDue(TimeGetTime())); // a single update is shown at once
    app.HandlePlaybackKey(u'+');
    // '+' multiplies the speed by 1.5. The two '-' presses then divide it twice (1.5 / 1.5 / 1.5 =
    // 1 / 1.5), and '=' returns it to 1.
    EXPECT_DOUBLE_EQ(app.Timing().UpdateSpeed(), 1.5);
    app.HandlePlaybackKey(u'-');
    app.HandlePlaybackKey(u'-');
    EXPECT_DOUBLE_EQ(app.Timing().UpdateSpeed(), 1.0 / 1.5);
    app.HandlePlaybackKey(u'=');
    EXPECT_DOUBLE_EQ(app.Timing().UpdateSpeed(), 1.0);
    app.HandlePlaybackKey(u'P');
    EXPECT_TRUE(app.Demo().HeldStill());
    app.HandlePlaybackKey(u'p');
    EXPECT_FALSE(app.Demo().HeldStill());
    app.HandlePlaybackKey(u'x'); // no playback key
    EXPECT_FALSE(app.Demo().FastForwarding());
    // '0' targets the demo's full length, 100000.
    app.HandlePlaybackKey(u'0');
    ExpectFastForwardTo(app, 100000);
    app.HandlePlaybackKey(u'M'); // on past the target, to where the recording stopped
    EXPECT_TRUE(app.Demo().FastForwarding());
    EXPECT_FALSE(app.Demo().FastForwardTargetReached());

    // The sound toggle keeps each volume it silences and gives it back.
    app.SetMusicVolume(0.6);
    app.SetSfxVolume(0.3);
    // 's' silences both volumes and keeps 0.6 and 0.3; 'S' gives them back.
    app.HandlePlaybackKey(u's');
    EXPECT_EQ(app.Volumes().MusicVolume(), 0.0);
    EXPECT_EQ(app.Volumes().SfxVolume(), 0.0);
    EXPECT_DOUBLE_EQ(app.Demo().SavedMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.Demo().SavedSfxVolume(), 0.3);
    app.HandlePlaybackKey(u'S');
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.Volumes().SfxVolume(), 0.3);
    app.SetSfxVolume(0.0); // silenced otherwise: the toggle gives the kept one back
    app.HandlePlaybackKey(u's');
    EXPECT_EQ(app.Volumes().MusicVolume(), 0.0);
    EXPECT_DOUBLE_EQ(app.Volumes().SfxVolume(), 0.3);

    DemoApp live; // not playing: nothing
    live.SetMusicVolume(0.6);
    live.HandlePlaybackKey(u'0');
    live.HandlePlaybackKey(u's');
    EXPECT_FALSE(live.Demo().FastForwarding());
    EXPECT_DOUBLE_EQ(live.Volumes().MusicVolume(), 0.6);
}

TEST_F(DemoFixture, JumpTimeAndMarkers)
{
    // 372345 / 10 is 37234 in integer division, so boss sits at 62766. The marker at 500 is
    // already behind update 1000 in the second part.
    const std::string marked = DemoOfLength("marked.dmo", 100000,
                                            {{"passed", 500}, {"boss", 100000 - 372345 / 10}, {"end", 100000}});
    {
        // A time before the end: a second before it; an hour is more than
        // the demo holds, and nothing is gone past.
        DemoApp app;
        app.Config().SetRegistryKey("Quib Test\\Demo");
        Play(app, marked);
        app.SetDemoJumpTime("1:0:0");
        EXPECT_FALSE(app.Demo().FastForwarding());
        app.SetDemoJumpTime("1:30");
        EXPECT_EQ(app.GetDemoJumpTimeText(), "1:30");
        // 1:30 is 90 seconds; the target is 91 seconds of 100 updates each before the end: 100000
        // - 9100 = 90900.
        ExpectFastForwardTo(app, 100000 - 91 * 100);
        app.SetDemoJumpTime("");
        // An empty time leaves only the extra second before the end: 100000 - 100.
        ExpectFastForwardTo(app, 100000 - 100);
    }

    DemoApp app;
    Play(app, marked);
    UpdateTo(app, 1000);
    const auto lines = app.GetDemoMarkerLines();
    ASSERT_EQ(lines.size(), 2u);
    // Times count from the marker to the end: 37234 updates at 100 a second is 372 seconds, shown
    // as 00:06:12. The marker at 500 is already passed and is not listed.
    EXPECT_EQ(lines[0].first, "boss (00:06:12)");
    EXPECT_EQ(lines[0].second, 100000 - 37234);
    EXPECT_EQ(lines[1].first, "end (00:00:00)");
    app.JumpToDemoMarker(500);
    EXPECT_FALSE(app.Demo().FastForwarding()); // behind us: nothing
    app.JumpToDemoMarker(lines[0].second);
    ExpectFastForwardTo(app, lines[0].second);
}

TEST_F(DemoFixture, UnwritableDemoFileIsLeftOut)
{
    DemoApp app;
    // A plain file named blocker sits where the demo path needs a folder, so the write cannot
    // create its file; WriteDemoFile must return without leaving one.
    dir.WriteFile("blocker", "a file where a folder should be");
    Record(app, dir / "blocker/run.dmo");
    app.WriteDemoFile();
    EXPECT_FALSE(FileExists(app.Demo().DemoFileName()));
}

} // namespace
} // namespace Quib
