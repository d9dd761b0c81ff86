// Demo files end to end: a scripted run of a widget tree that draws is
// recorded, then replayed by a fresh program, which must draw the same
// frames and draw the same random numbers. A recording kept under
// tests/data/demo/ is replayed against what it gave when it was made, so a
// change of the format or of the replay shows.
//
// To remake the kept recording (after a deliberate change of the format or
// of what the test program does), run this test program with
// QUIB_WRITE_DEMO_DATA=1 set.
#include "framework/app/DemoDialog.h"
#include "framework/app/DisplayTester.h"
#include "framework/app/MarkerListBox.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareDevice3D.h"
#include "platform/Clipboard.h"
#include "platform/DisplaySurface.h"
#include "platform/FileNames.h"
#include "platform/GraphicsAdapter.h"
#include "platform/headless/HeadlessPresenter.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>

namespace Quib {
namespace {

using namespace Testing;

// What one update frame left behind.
struct Frame {
    int update = 0;
    uint32_t checksum = 0; // of the whole screen after the frame was drawn
    int crtRandom = 0;     // the C runtime generator's number of the frame
    uint32_t mtRandom = 0; // the Mersenne twister's
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f)
{
    return out << f.update << " " << f.checksum << " " << f.crtRandom << " " << f.mtRandom;
}

// Paints itself in a shade drawn from both random generators every update,
// with a marker that input moves, recolours and resizes.
class Painter : public Widget {
public:
    Painter() { takesFocus = true; }
    void Update() override
    {
        crt = Quib::rand();
        mt = MersenneNext();
        Invalidate();
    }
    void Draw(Graphics& g) override
    {
        g.color = Color(crt & 0xFF, (crt >> 8) & 0x7F, int(mt & 0xFF));
        g.FillRectangle(0, 0, width, height);
        g.color = markerColor;
        g.FillRectangle(markerX - size, markerY - size, 2 * size + 1, 2 * size + 1);
    }
    void OnMouseMove(int px, int py) override { Place(px, py); }
    void OnMouseDrag(int px, int py) override { Place(px, py); }
    void OnMouseDown(int px, int py, ClickCode code) override
    {
        Place(px, py);
        markerColor = code < 0 ? Color(255, 0, 0) : Color(0, 255, 0);
        log.push_back("down " + std::to_string(code));
    }
    void OnMouseUp(int, int, ClickCode code) override { log.push_back("up " + std::to_string(code)); }
    void OnKeyChar(char16_t ch) override
    {
        markerColor = Color(ch * 7 & 0xFF, ch * 13 & 0xFF, ch * 29 & 0xFF);
        log.push_back("char " + std::to_string(int(ch)));
        wantValues = true;
    }
    void OnKeyDown(int key) override { log.push_back("key " + std::to_string(key)); }
    void OnMouseWheel(int delta) override
    {
        size = std::clamp(size + delta, 1, 20);
        log.push_back("wheel " + std::to_string(delta));
    }
    void Place(int px, int py)
    {
        markerX = px;
        markerY = py;
    }

    int crt = 0;
    uint32_t mt = 0;
    int markerX = 0;
    int markerY = 0;
    int size = 4;
    bool wantValues = false; // the next update asks for values from outside
    Color markerColor{255, 255, 255};
    std::vector<std::string> log;
};

// FNV-1a over the screen's pixel rows.
uint32_t ScreenChecksum(DisplaySurface& surface)
{
    uint32_t hash = 2166136261u;
    const uint32_t rowBytes = surface.Width() * surface.Format().bitCount / 8;
    for (uint32_t y = 0; y < surface.Height(); ++y) {
        const uint8_t* row = surface.Bits() + ptrdiff_t(y) * surface.Pitch();
        for (uint32_t i = 0; i < rowBytes; ++i)
            hash = (hash ^ row[i]) * 16777619u;
    }
    return hash;
}

// The program under test: a painter over most of the window and a button
// beside it; after each update frame the screen is drawn and summed.
class DemoProgram : public TestApp {
public:
    DemoProgram()
    {
        Screen().SetAppWidth(320);
        Screen().SetAppHeight(240);
        Config().SetRegistryKey("Quib Demo Test");
    }
    void InitHook() override
    {
        painter = Adopt(new Painter);
        painter->SetBounds(0, 0, 240, 240);
        button = Adopt(new RecordingWidget);
        button->SetBounds(250, 20, 60, 30);
        button->animate = true;
        GetWidgetManager()->SetFocusWidget(painter);
    }
    void UpdateOneFrame() override
    {
        TestApp::UpdateOneFrame();
        if (painter->wantValues) {
            // Values from outside, asked for in the middle of the run.
            painter->wantValues = false;
            const std::string clip = GetClipboardText();
            RegistryWriteDWord("Clicks", int32_t(painter->log.size()));
            int32_t stored = 0;
            RegistryReadDWord("Clicks", stored);
            painter->size = 1 + int(clip.size() + size_t(stored)) % 10;
        }
        GetWidgetManager()->DrawScreen();
        frames.push_back({Timing().UpdateCount(), ScreenChecksum(*DisplayInterface()->ScreenSurface()), painter->crt, painter->mt});
    }
    // While recording, the window gets the mouse as it is being made and
    // applies that message in a step of its own there, as a message box
    // shown at that moment would.
    void BeforeDisplayInitHook() override
    {
        TestApp::BeforeDisplayInitHook();
        if (!mouseWhileMade || !Demo().Recording())
            return;
        mouseWhileMade = false;
        if (auto* window = dynamic_cast<HeadlessWindow*>(MainWindow())) {
            window->MouseMove(30, 40);
            // One queued message a step: the window's own come first.
            for (int i = 0; i < 20 && !WindowState().MouseInside(); ++i)
                AppStep(nullptr);
        }
    }
    bool mouseWhileMade = false;
    // Runs once while a demo dialog is open (its draws go on meanwhile).
    bool DrawDirtyStuff() override
    {
        if (Demo().DemoDialogOpen() && whileDialogOpen)
            std::exchange(whileDialogOpen, nullptr)();
        return TestApp::DrawDirtyStuff();
    }
    std::function<void()> whileDialogOpen;

    Painter* painter = nullptr;
    RecordingWidget* button = nullptr;
    std::vector<Frame> frames;
};

// Everything a run left that a replay must give again.
struct RunResult {
    std::vector<Frame> frames;
    std::vector<std::string> painterLog;
    std::vector<std::string> buttonLog;
    int updates = 0;
    std::vector<std::string> outOfStep; // the replay's log lines that say so
    std::vector<std::string> refusal;   // a refused file: the log's lines
};

// Records the script into the file.
RunResult Record(const std::string& file, bool mouseWhileMade = false)
{
    HeadlessAppEnvironment env(100000);
    env.windows.GetClipboard().SetText("recorded clipboard");
    DemoProgram app;
    app.mouseWhileMade = mouseWhileMade;
    app.HandleCmdLineParam("-record", "");
    app.HandleCmdLineParam("-demofile", file);
    app.Initialize();
    EXPECT_TRUE(env.fatalExits.empty());
    HeadlessWindow& window = *env.windows.MainWindow();
    int start = 0;
    app.onUpdate = [&](int update) {
        if (!app.Threads().LoadingAcknowledged())
            return;
        if (start == 0)
            start = update;
        switch (update - start) {
        case 3: window.MouseMove(50, 50); break;
        case 4: window.MouseMove(60, 55); break; // a small step
        case 5: window.MouseDown(InputEvent::Left, 60, 55); break;
        case 6: window.MouseMove(70, 60); break; // dragging
        case 7: window.MouseUp(InputEvent::Left, 70, 60); break;
        case 9: window.MouseMove(200, 150); break; // a long jump
        case 10: window.MouseDown(InputEvent::Right, 200, 150, 2); break;
        case 11: window.MouseUp(InputEvent::Right, 200, 150); break;
        case 13:
            window.KeyDown('A');
            window.Type("a");
            window.KeyUp('A');
            break;
        case 15: window.Wheel(1.0f); break;
        case 16: window.Wheel(-0.5f); break;
        case 17: window.Wheel(-0.5f); break; // a notch from two halves
        case 19: window.MouseMove(270, 30); break;
        case 20: window.MouseDown(InputEvent::Left, 270, 30); break;
        case 21: window.MouseUp(InputEvent::Left, 270, 30); break;
        case 22: window.MouseMove(-10, -20); break; // off the window's top left
        case 30: window.Activate(false); break;
        case 33: window.Activate(true); break;
        case 70: window.RequestClose(); break;
        default: break;
        }
    };
    app.Run();
    EXPECT_TRUE(app.WindowState().ClosedByUser());
    RunResult result{app.frames, app.painter->log, app.button->log, app.Timing().UpdateCount(), {}, {}};
    return result; // the file is written as the program ends
}

// Replays the file in a fresh program: another clock, other settings and
// another clipboard.
RunResult Replay(const std::string& file, std::string* error = nullptr,
                 const std::function<void(DemoProgram&)>& beforeRun = nullptr)
{
    HeadlessAppEnvironment env(7777777);
    env.windows.GetClipboard().SetText("something else");
    DemoProgram app;
    app.HandleCmdLineParam("-play", "");
    app.HandleCmdLineParam("-demofile", file);
    app.Initialize();
    if (!env.fatalExits.empty()) {
        if (error && !env.sink.boxes.empty())
            *error = env.sink.boxes.back().text;
        RunResult refused;
        refused.refusal = env.sink.debugLines;
        return refused;
    }
    if (beforeRun)
        beforeRun(app);
    app.Run();
    EXPECT_TRUE(app.Lifecycle().Exiting());
    EXPECT_FALSE(app.WindowState().ClosedByUser()); // the recorded close ended it
    EXPECT_TRUE(app.DemoFinished());
    RunResult result{app.frames, app.painter->log, app.button->log, app.Timing().UpdateCount(), {}, {}};
    for (const std::string& line : env.sink.debugLines)
        if (line.find("out of step") != std::string::npos)
            result.outOfStep.push_back(line);
    return result;
}

void ExpectSameRun(const RunResult& replayed, const RunResult& recorded)
{
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(replayed.painterLog, recorded.painterLog);
    EXPECT_EQ(replayed.buttonLog, recorded.buttonLog);
    ASSERT_EQ(replayed.frames.size(), recorded.frames.size());
    for (size_t i = 0; i < recorded.frames.size(); ++i)
        ASSERT_EQ(replayed.frames[i], recorded.frames[i]) << "frame " << i;
}

TEST(DemoReplay, ARecordedRunReplaysFrameForFrame)
{
    TempDir dir;
    const std::string file = dir / "scripted.dmo";
    const RunResult recorded = Record(file);
    ASSERT_GT(recorded.updates, 70);
    // The script reached the widgets.
    EXPECT_EQ(recorded.painterLog, (std::vector<std::string>{"down 1", "up 1", "down -2", "up -1", "key 65",
                                                             "char 97", "wheel 1", "wheel -1"}));
    EXPECT_EQ(recorded.buttonLog, (std::vector<std::string>{"enter", "down 1 20,10", "up 1", "leave"}));

    std::string error;
    const RunResult replayed = Replay(file, &error);
    EXPECT_EQ(error, "");
    ExpectSameRun(replayed, recorded);

    if (std::getenv("QUIB_WRITE_DEMO_DATA")) {
        const std::string folder = std::string(QUIB_TEST_DATA) + "/demo";
        MakeDirectories(folder);
        std::ofstream(folder + "/scripted.dmo", std::ios::binary) << TempDir::ReadFile(file);
        std::ofstream expected(folder + "/scripted.expected", std::ios::binary);
        expected << "updates " << recorded.updates << "\n";
        for (const std::string& line : recorded.painterLog)
            expected << "painter " << line << "\n";
        for (const std::string& line : recorded.buttonLog)
            expected << "button " << line << "\n";
        for (const Frame& f : recorded.frames)
            expected << "frame " << f << "\n";
    }
}

// The kept recording and what it gave when it was made.
RunResult ReadExpected(const std::string& path)
{
    RunResult result;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        std::string rest;
        std::getline(fields >> std::ws, rest);
        if (kind == "updates")
            result.updates = std::stoi(rest);
        else if (kind == "painter")
            result.painterLog.push_back(rest);
        else if (kind == "button")
            result.buttonLog.push_back(rest);
        else if (kind == "frame") {
            Frame f;
            std::istringstream(rest) >> f.update >> f.checksum >> f.crtRandom >> f.mtRandom;
            result.frames.push_back(f);
        }
    }
    return result;
}

TEST(DemoReplay, TheKeptRecordingStillReplays)
{
    const std::string folder = std::string(QUIB_TEST_DATA) + "/demo";
    const RunResult expected = ReadExpected(folder + "/scripted.expected");
    ASSERT_GT(expected.frames.size(), 70u);
    // Replayed from a copy: the program never writes into tests/data.
    TempDir dir;
    const std::string file = dir / "kept.dmo";
    std::ofstream(file, std::ios::binary) << TempDir::ReadFile(folder + "/scripted.dmo");
    std::string error;
    const RunResult replayed = Replay(file, &error);
    EXPECT_EQ(error, "");
    ExpectSameRun(replayed, expected);
}

TEST(DemoReplay, FastForwardChangesOnlyThePace)
{
    const std::string folder = std::string(QUIB_TEST_DATA) + "/demo";
    const RunResult expected = ReadExpected(folder + "/scripted.expected");
    TempDir dir;
    const std::string file = dir / "kept.dmo";
    std::ofstream(file, std::ios::binary) << TempDir::ReadFile(folder + "/scripted.dmo");

    // To the middle, muted on the way and unmuted there; to the end; and
    // playing to the end at full speed.
    struct Case {
        const char* name;
        std::function<void(DemoProgram&)> start;
    } cases[] = {
        {"to update 40",
         [](DemoProgram& app) {
             app.JumpToDemoMarker(40); // as a marker at update 40 chosen from the list
             app.onUpdate = [&app](int update) {
                 if (update == 20) {
                     EXPECT_TRUE(app.IsMuted()); // the fast-forward's mute
                     EXPECT_EQ(app.Volumes().StoredMuted(), 0);
                 }
                 if (update == 45) {
                     EXPECT_FALSE(app.IsMuted());
                 }
             };
         }},
        {"key 0", [](DemoProgram& app) { app.HandlePlaybackKey('0'); }},
        {"key M", [](DemoProgram& app) { app.HandlePlaybackKey('M'); }},
        {"key N", [](DemoProgram& app) { app.HandlePlaybackKey('n'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const RunResult replayed = Replay(file, &error, c.start);
        EXPECT_EQ(error, "");
        ExpectSameRun(replayed, expected);
    }
}

HeadlessWindow& Headless()
{
    return *static_cast<HeadlessWindowSystem&>(GetWindowSystem()).MainWindow();
}

// The kept recording with markers, and a length of 1000 updates (the
// recorded close still ends it at update 70).
std::string KeptWithMarkers(TempDir& dir)
{
    DemoFileData data;
    std::string error;
    EXPECT_TRUE(ParseDemoFile(TempDir::ReadFile(std::string(QUIB_TEST_DATA) + "/demo/scripted.dmo"), data, error))
        << error;
    data.markers = {{"early", 20}, {"late", 60}};
    data.updateCount = 1000;
    const std::string file = dir / "marked.dmo";
    std::ofstream(file, std::ios::binary) << FormatDemoFile(data);
    return file;
}

TEST(DemoReplay, TheJumpDialogTakesATimeFromTheEndAndFastForwards)
{
    TempDir dir;
    const std::string file = KeptWithMarkers(dir);
    const RunResult expected = ReadExpected(std::string(QUIB_TEST_DATA) + "/demo/scripted.expected");
    std::u16string shownText;
    int dialogsSeen = 0;
    uint32_t clockAtJump = 0, clockAtEnd = 0;
    bool fastAfterJump = false;
    std::string stored;
    const RunResult replayed = Replay(file, nullptr, [&](DemoProgram& app) {
        app.Settings()->WriteString("DemoJumpTime", "0:09");
        app.onUpdate = [&](int update) {
            if (update == 5)
                Headless().Type("j");
            if (update == 6) {
                clockAtJump = GetClock().Milliseconds();
                fastAfterJump = app.Demo().FastForwarding(); // to a second before the end
                app.Settings()->ReadString("DemoJumpTime", stored);
            }
            clockAtEnd = GetClock().Milliseconds();
        };
        app.whileDialogOpen = [&] {
            auto* dialog = dynamic_cast<DemoDialog*>(app.FindDialog(DemoDialog::kJumpToTimeDialogId));
            ASSERT_NE(dialog, nullptr);
            ++dialogsSeen;
            shownText = dialog->GetItemText(DEMO_ID_ITEM, 500);
            // Typed over the selected text, then Enter; the playback keys
            // among them ("0") do not act while the dialog is open.
            HeadlessWindow& window = Headless();
            window.Type("0:0");
            window.KeyDown(VK_RETURN);
            window.KeyUp(VK_RETURN);
        };
    });
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(shownText, u"0:09");
    EXPECT_EQ(stored, "0:0");
    EXPECT_TRUE(fastAfterJump);
    // Fast to the recorded end: the clock stood still.
    EXPECT_EQ(clockAtEnd, clockAtJump);
    ExpectSameRun(replayed, expected);
}

TEST(DemoReplay, TheMarkerListJumpsToTheMarkerDoubleClicked)
{
    TempDir dir;
    const std::string file = KeptWithMarkers(dir);
    const RunResult expected = ReadExpected(std::string(QUIB_TEST_DATA) + "/demo/scripted.expected");
    std::vector<std::u16string> lines;
    std::map<int, uint32_t> clockAt;
    const RunResult replayed = Replay(file, nullptr, [&](DemoProgram& app) {
        app.onUpdate = [&](int update) {
            if (update == 5)
                Headless().Type("L");
            clockAt[update] = GetClock().Milliseconds();
        };
        app.whileDialogOpen = [&] {
            auto* dialog = dynamic_cast<DemoDialog*>(app.FindDialog(DemoDialog::kMarkerListDialogId));
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->list);
            MarkerListBox& list = *dialog->list;
            for (const MarkerListBox::Line& line : list.lines)
                lines.push_back(line.text);
            // A double click on the second line, through the window.
            int y = 0;
            while (y < list.height && list.LineAt(4, y) != 1)
                ++y;
            ASSERT_LT(y, list.height);
            const Point at = list.GetScreenPosition();
            HeadlessWindow& window = Headless();
            window.MouseMove(at.x + 4, at.y + y + 1);
            window.MouseDown(InputEvent::Left, at.x + 4, at.y + y + 1);
            window.MouseUp(InputEvent::Left, at.x + 4, at.y + y + 1);
            window.MouseDown(InputEvent::Left, at.x + 4, at.y + y + 1, 2);
            window.MouseUp(InputEvent::Left, at.x + 4, at.y + y + 1);
        };
    });
    // Both markers lie ahead: (1000 - 20) x 10 ms and (1000 - 60) x 10 ms
    // before the end.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"early (00:00:09)", u"late (00:00:09)"}));
    // Fast to update 60, at pace after it.
    EXPECT_EQ(clockAt[60], clockAt[7]);
    EXPECT_GT(clockAt[70], clockAt[60]);
    ExpectSameRun(replayed, expected);
}

// A machine whose graphics card has no video memory of its own: the
// desktop's picture alone is less than the least the game asks.
class SmallCard : public GraphicsAdapter {
public:
    HRESULT Identify(AdapterIdentity* out) override
    {
        *out = AdapterIdentity{IdentityGuid("small"), "", "Small Test Card"};
        return DD_OK;
    }
    HRESULT GetAvailableVideoMemory(uint64_t* total, uint64_t* free) override
    {
        *total = *free = 0;
        return DD_OK;
    }
    HRESULT CreateDevice(uint32_t, uint32_t, std::unique_ptr<Device3D>* out) override
    {
        *out = std::make_unique<SoftwareDevice3D>();
        return DD_OK;
    }
};

class SmallCardPresenter : public HeadlessPresenter {
public:
    using HeadlessPresenter::HeadlessPresenter;
    GraphicsAdapter* Adapter() override { return &card; }

private:
    SmallCard card;
};

class SmallCardWindows : public HeadlessWindowSystem {
public:
    std::unique_ptr<Presenter> CreatePresenter(Window& window) override
    {
        return std::make_unique<SmallCardPresenter>(&window, SurfacePixelFormat::X8R8G8B8());
    }
};

TEST(DemoReplay, TheThreeDOutcomeIsRecordedAndReplayed)
{
    // Recorded where the capability test fails (too little video memory),
    // the run draws without 3-D; its replay, on a machine with enough,
    // tests nothing, draws without 3-D too and knows why.
    TempDir dir;
    const std::string file = dir / "threed.dmo";
    struct Outcome {
        bool is3D = true;
        std::string failure;
        std::string warning;
    };
    const auto run = [&](bool record, bool smallCard) {
        HeadlessAppEnvironment env;
        SmallCardWindows small;
        if (smallCard)
            SetWindowSystem(&small);
        Outcome outcome;
        TestApp app("QuibDemo3D");
        app.Config().SetRegistryKey("Quib Demo 3D Test");
        app.Screen().SetAuto3D(true);
        app.HandleCmdLineParam(record ? "-record" : "-play", "");
        app.HandleCmdLineParam("-demofile", file);
        app.Initialize();
        EXPECT_TRUE(env.fatalExits.empty());
        if (app.DisplayInterface()) {
            outcome.is3D = app.DisplayInterface()->is3D;
            if (app.DisplayInterface()->tester) {
                outcome.failure = app.DisplayInterface()->tester->failureReason;
                outcome.warning = app.DisplayInterface()->tester->warning;
            }
        }
        return outcome; // the demo is written as the program ends
    };
    const Outcome recorded = run(true, true);
    EXPECT_FALSE(recorded.is3D);
    EXPECT_EQ(recorded.failure, "Not enough video memory.");
    const Outcome replayed = run(false, false);
    EXPECT_FALSE(replayed.is3D);
    EXPECT_EQ(replayed.failure, recorded.failure);
    EXPECT_EQ(replayed.warning, recorded.warning);
}

// The events of a file in order, fillers left out, with their updates.
std::vector<std::pair<int32_t, DemoEvent>> EventsOf(const DemoFileData& data)
{
    std::vector<std::pair<int32_t, DemoEvent>> events;
    Buffer in = data.events;
    int32_t update = 0;
    for (;;) {
        int delta = 0;
        bool mouseClass = false;
        int code = 0;
        if (DemoEventStream::ReadHeader(in, delta, mouseClass, code) != DemoReadResult::Ok)
            break;
        DemoEvent event;
        if (DemoEventStream::ReadData(in, data.version, mouseClass, code, event) != DemoReadResult::Ok)
            break;
        update += delta;
        if (mouseClass || code != DEMO_FILLER)
            events.emplace_back(update, event);
    }
    return events;
}

// The window gets the mouse while it is being made: the file holds the
// screen mode of that window first after the registry and value events of
// the start, where a player takes it, and the window's own events after
// it; the player reads it in step to its end. A file of earlier builds,
// with those events before the screen mode, is read alike. (The painter
// does not exist yet when the recording's window gets that mouse, so the
// first frames of the replay show it where the early mouse was.)
TEST(DemoReplay, TheWindowsOwnEventsFollowTheScreenModeItWasMadeWith)
{
    TempDir dir;
    ProcessLog::GetInstance()->Open(dir / "log.html"); // its errors reach the test's sink
    const std::string file = dir / "early.dmo";
    const RunResult recorded = Record(file, true);
    DemoFileData data;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(TempDir::ReadFile(file), data, error)) << error;
    std::vector<std::pair<int32_t, DemoEvent>> events = EventsOf(data);
    const auto mode = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return !e.second.mouseClass && e.second.code == DEMO_SCREEN_MODE;
    });
    ASSERT_NE(mode, events.end());
    for (auto it = events.begin(); it != mode; ++it) {
        const int code = it->second.code;
        EXPECT_TRUE(!it->second.mouseClass &&
                    (code == DEMO_REGISTRY_READ || code == DEMO_REGISTRY_WRITE || code == DEMO_VALUE))
            << "event " << code << " before the screen mode";
    }
    ASSERT_GE(events.end() - mode, 3);
    const DemoEvent& position = (mode + 1)->second;
    EXPECT_FALSE(position.mouseClass);
    EXPECT_EQ(position.code, DEMO_MOUSE_POSITION);
    EXPECT_EQ(Point(position.x, position.y), Point(30, 40));
    EXPECT_EQ((mode + 2)->second.code, DEMO_MOUSE_ENTER);
    EXPECT_EQ(recorded.painterLog.size(), 8u);
    EXPECT_EQ(recorded.frames.front().update, 1) << "the mouse came before any update";

    const auto expectReadInStep = [&](const std::string& path) {
        const RunResult replayed = Replay(path, &error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(replayed.outOfStep.empty()) << replayed.outOfStep.front();
        EXPECT_EQ(replayed.updates, recorded.updates);
        EXPECT_EQ(replayed.painterLog, recorded.painterLog);
        EXPECT_EQ(replayed.buttonLog, recorded.buttonLog);
    };
    expectReadInStep(file);

    // As earlier builds wrote it: the window's two events first.
    std::rotate(mode, mode + 1, mode + 3);
    DemoEventStream earlier;
    for (const auto& [update, event] : events)
        earlier.WriteEvent(update, event);
    data.events = earlier.buffer;
    const std::string earlierFile = dir / "earlier.dmo";
    std::ofstream(earlierFile, std::ios::binary) << FormatDemoFile(data);
    expectReadInStep(earlierFile);
}

TEST(DemoReplay, ADamagedRecordingEndsTheStartWithAMessage)
{
    const std::string folder = std::string(QUIB_TEST_DATA) + "/demo";
    std::string bytes = TempDir::ReadFile(folder + "/scripted.dmo");
    ASSERT_GT(bytes.size(), 40u);
    TempDir dir;
    const std::string file = dir / "damaged.dmo";
    std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    std::string error;
    const RunResult replayed = Replay(file, &error);
    // The box gives the refusal alone; the output names the file and what is wrong with it.
    EXPECT_EQ(error, "Invalid demo file.");
    EXPECT_TRUE(replayed.frames.empty());
    const bool logged = std::any_of(replayed.refusal.begin(), replayed.refusal.end(), [&](const std::string& line) {
        return line.find(file) != std::string::npos &&
               line.find("Its events are not the length it gives.") != std::string::npos;
    });
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace Quib
