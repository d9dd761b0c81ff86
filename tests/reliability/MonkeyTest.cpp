// A long run of seeded random input through the window, as a restless
// player would give it: clicks, double clicks, drags, keys, typed text,
// wheel turns, focus changes, minimising, maximising and full-screen
// switches, over every board of the game. Now and then it is nudged to a
// board it has not been on for a while. Afterwards the memory has not grown
// without bound and the profile loads in a fresh game.
//   QUIB_MONKEY_SEED, QUIB_MONKEY_EVENTS: the run; QUIB_MONKEY_SECONDS: a
//   bound on the wall time of a long run by hand (none by default: the
//   test's run is its count of events, however slow the machine);
//   QUIB_MONKEY_VERBOSE=1 prints every event.
#include "tests/reliability/ReliabilitySupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"
#include "platform/WindowMessages.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/screens/AboutScreen.h"
#include "src/screens/ExitScreen.h"
#include "src/screens/GameBoard.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/MainMenu.h"
#include "src/screens/Movie.h"
#include "src/screens/Options.h"
#include "src/screens/ProfileScreen.h"
#include "src/ui/TGameButton.h"
#include "src/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace Quib::Reliability {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// The names the nudges can go to, read from the data.
struct Destinations {
    std::vector<std::string> scenes;
    std::map<std::string, std::vector<std::string>> fields; // close-ups by scene
    std::vector<std::string> hogLevels;
    std::vector<std::string> movies;
};

// Reads names by scanning files, not by parsing XML: a regex finds each <Field name="..."> opening
// tag. All three folders must exist, since directory_iterator throws on a missing one. The lists
// are sorted because directory order is unspecified, so the same seed picks the same names on any
// machine.
Destinations ReadDestinations(const std::string& root)
{
    Destinations d;
    // Captures the quoted value that follows name=; for example, <Field  name="dock"> gives dock.
    // It matches only when name is the first attribute after the tag name.
    const std::regex fieldName(R"re(<Field\s+name="([^"]+)")re");
    for (const auto& entry : fs::directory_iterator(root + "/data/scenes")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string scene = entry.path().stem().string();
        d.scenes.push_back(scene);
        const std::string text = TempDir::ReadFile(entry.path().string());
        // The field named main is the scene itself rather than a close-up, so it is left out of
        // what NudgeTo's kind 2 can open. Duplicate names are kept, in document order.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), fieldName); it != std::sregex_iterator(); ++it)
            if ((*it)[1] != "main")
                d.fields[scene].push_back((*it)[1]);
    }
    // An entry counts only if it contains pic.ini. For a plain file, entry/pic.ini does not exist,
    // so the file is skipped.
    for (const auto& entry : fs::directory_iterator(root + "/data/hog"))
        if (fs::exists(entry.path() / "pic.ini"))
            d.hogLevels.push_back(entry.path().filename().string());
    std::sort(d.hogLevels.begin(), d.hogLevels.end());
    for (const auto& entry : fs::directory_iterator(root + "/res/movies"))
        if (entry.path().extension() == ".dat")
            d.movies.push_back(entry.path().stem().string());
    std::sort(d.scenes.begin(), d.scenes.end());
    std::sort(d.movies.begin(), d.movies.end());
    return d;
}

// The last events sent, written out when the process dies.
class EventTrail {
public:
    // Works as a ring of kLines slots: next counts every line ever added, so next % kLines is the
    // slot to overwrite. snprintf cuts text past kWidth - 1 bytes and always terminates the slot.
    // Passing the text as a %s argument keeps a '%' in it from being read as a format.
    void Add(const std::string& text)
    {
        std::snprintf(lines[next % kLines], kWidth, "%s", text.c_str());
        ++next;
    }
    // Uses only write() on a raw descriptor, with no allocation or streams, because it runs from a
    // fatal-signal handler or the sanitizer's death callback. Lines print oldest first: with next
    // = 30, first is 6, so slots 6..23 are written and then 0..5.
    void Dump(int fd) const
    {
        const char head[] = "\nmonkey: the last events sent:\n";
        (void)!write(fd, head, sizeof head - 1);
        // Before the ring wraps, first is 0 and only the filled slots are read.
        const size_t first = next > kLines ? next - kLines : 0;
        for (size_t i = first; i < next; ++i) {
            const char* line = lines[i % kLines];
            (void)!write(fd, line, std::strlen(line));
            (void)!write(fd, "\n", 1);
        }
    }

private:
    static constexpr size_t kLines = 24;
    static constexpr size_t kWidth = 96;
    // Zero-initialised, so Dump never meets an unterminated slot.
    char lines[kLines][kWidth] = {};
    size_t next = 0;
};

// A single global so the handlers, which receive no context, can reach the trail.
EventTrail gMonkeyTrail;

#ifdef QUIB_RELIABILITY_ASAN
// The sanitizer calls this after printing its report and before the process exits, so the trail
// follows the report on stderr.
void MonkeyDeathCallback()
{
    gMonkeyTrail.Dump(2);
}
#else
// Prints the trail, then restores the default action and raises the same signal again. The process
// therefore still dies by that signal, with its usual status.
void MonkeyFatalSignal(int sig)
{
    gMonkeyTrail.Dump(2);
    signal(sig, SIG_DFL);
    raise(sig);
}
#endif

// The game drawing one frame in a few: the software 3-D frames cost most
// of a run's time, and input is what this run is about.
class MonkeyGameApp : public ReliabilityGameApp {
public:
    // drawTick counts calls, not changed frames. With drawEvery = 8, calls 8, 16, 24 and so on
    // draw, and the seven calls in between report that nothing was presented.
    bool DrawDirtyStuff() override
    {
        if (++drawTick % drawEvery != 0) {
            Timing().NoteDrawSkipped(); // as a draw that presented nothing: the loop sleeps on
            return false;
        }
        return ReliabilityGameApp::DrawDirtyStuff();
    }
    // Frames of a loop nested in the main one (a modal dialog waiting for
    // its answer) go to the hook, which keeps the input coming.
    void UpdateOneFrame() override
    {
        // The base frame runs first, so the hook acts after the game's own update of this nested
        // frame.
        ReliabilityGameApp::UpdateOneFrame();
        // A depth above 1 means this frame runs inside a step already under way. Frames of the
        // outermost loop come from Monkey::Frames instead. An empty hook is skipped.
        if (Timing().StepDepth() > 1 && onNestedFrame)
            onNestedFrame();
    }
    long drawTick = 0;
    // Start sets this from QUIB_MONKEY_DRAW_EVERY, clamped to at least 1, so the modulo never
    // divides by zero.
    long drawEvery = 1;
    std::function<void()> onNestedFrame;
};

// The game can make a new main window in any frame (full screen on and off):
// each event of a gesture goes to the window there is now.
class LiveWindow {
public:
    explicit LiveWindow(HeadlessWindowSystem& windows) : windows(windows) {}
    // False while the game has no main window, for example between dropping one window and making
    // the next.
    explicit operator bool() const { return windows.MainWindow() != nullptr; }
    // Looks the window up again on each use and never keeps it. The result is null when there is
    // no window, so callers test the object first.
    HeadlessWindow* operator->() const { return windows.MainWindow(); }

private:
    HeadlessWindowSystem& windows;
};

// Drives one game instance from a seeded mt19937. Start builds the game, Step sends one gesture
// and runs frames, Observe tallies where the game is, and Nudge sends it to a name from
// Destinations from time to time. Every random choice goes through Pick, so a seed and an event
// count give the same sequence of draws.
class Monkey {
public:
    // The destinations are read once, from the copied data.
    Monkey(HeadlessAppEnvironment& env, const std::string& dataRoot, uint32_t seed)
        : env(env), random(seed), dest(ReadDestinations(dataRoot))
    {
        verbose = EnvNumber("QUIB_MONKEY_VERBOSE", 0) != 0;
    }

    // Builds a new app on every call: once at the start, and again whenever the game exits
    // mid-run. The ASSERT_ macros return only from this function, so the caller must check
    // HasFatalFailure.
    void Start()
    {
        app = std::make_unique<MonkeyGameApp>();
        app->drawEvery = std::max(1L, EnvNumber("QUIB_MONKEY_DRAW_EVERY", 8));
        // The hook captures this. It lives in app, which this Monkey owns and resets in Stop, so
        // the hook never outlives the Monkey.
        app->onNestedFrame = [this] { NestedFrame(); };
        app->Initialize();
        // Initialize must not have taken a fatal exit and must have made a window before the calls
        // below use it.
        ASSERT_TRUE(env.fatalExits.empty());
        ASSERT_TRUE(app->MainWindow());
        // What Run does before its loop.
        app->MainWindow()->Show(ShowCommand::Show);
        app->MainWindow()->SetForeground();
        app->WindowState().EnterMainLoop(GetTickCount());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app->MainWindow()->Show(ShowCommand::ShowNoActivate);
        // Counted for the summary. A value above 1 means the game ended at least once during the
        // run.
        ++starts;
    }

    // What Run does after its loop, then what the program does at its end.
    void Stop()
    {
        // There is no app when Stop has already run, so a second call does nothing.
        if (!app)
            return;
        // The order matters: deferred deletes and leaving the loop need the live app, the loading
        // thread is joined before the app is destroyed, and singletons go last, after the app that
        // used them.
        app->ProcessDeferredDeletes();
        app->WindowState().LeaveMainLoop();
        app->WaitForLoadingThread();
        app.reset();
        SingletoneBase::DestroyAll();
    }

    // One random event (or a few making one gesture) and the frames after it.
    void Step(long index)
    {
        // A close request, or an exit chosen through the menus, ends the game. Instead of stopping
        // the run, the game is restarted, and the step carries on with the new app.
        if (app->Lifecycle().Exiting()) {
            Note("(the game ended: started again)");
            Stop();
            Start();
        }
        const LiveWindow w(env.windows);
        // With no window, a single frame gives the game a chance to make one.
        if (!w)
            return Frames(1);
        // A window left minimised or unfocused comes back after a while.
        if (away > 0 && --away == 0) {
            if (w->IsMinimised()) {
                Send("restore");
                w->Show(ShowCommand::Restore);
            } else if (!w->IsActive()) {
                Send("focus gained");
                w->Activate(true);
            }
            return Frames(3);
        }
        // nudgeAt starts at 60, and each nudge that goes moves it 60 steps past the current one. A
        // nudge that declines is tried again on every following step until one goes.
        if (index >= nudgeAt && Nudge()) {
            nudgeAt = index + kNudgeEvery;
            return;
        }

        int cw = 0, ch = 0;
        w->GetClientSize(cw, ch);
        // Clamping keeps the ranges valid when the window reports a zero size.
        cw = std::max(cw, 1);
        ch = std::max(ch, 1);
        // Positions reach up to 8 pixels outside the client area on every side, so events just
        // outside the window are sent too.
        auto x = [&] { return Pick(-8, cw + 8); };
        auto y = [&] { return Pick(-8, ch + 8); };
        // The roll weights the gestures. Per 1000 steps, the expected counts are 250 moves, 280
        // left clicks, 60 right, 20 middle, 50 double clicks, 70 drags, 100 keys, 60 texts, 50
        // wheel turns, 15 focus losses, 10 minimises, 10 maximise or restore, 7 Alt+Enter, 4
        // display changes, 2 close requests and 12 waits.
        const int roll = Pick(0, 999);
        if (roll < 250) {
            const int px = x(), py = y();
            Send("move " + Pt(px, py));
            w->MouseMove(px, py);
            Frames(Pick(1, 3));
        } else if (roll < 530) {
            const int px = x(), py = y();
            Send("click " + Pt(px, py));
            Click(InputEvent::Left, px, py);
        } else if (roll < 590) {
            const int px = x(), py = y();
            Send("right click " + Pt(px, py));
            Click(InputEvent::Right, px, py);
        } else if (roll < 610) {
            const int px = x(), py = y();
            Send("middle click " + Pt(px, py));
            Click(InputEvent::Middle, px, py);
        } else if (roll < 660) {
            const int px = x(), py = y();
            Send("double click " + Pt(px, py));
            w->MouseMove(px, py);
            w->MouseDown(InputEvent::Left, px, py, 1);
            w->MouseUp(InputEvent::Left, px, py);
            Frames(1);
            // The second press lands on the same spot one frame after the first and carries a
            // count of 2, where the first carried 1.
            w->MouseDown(InputEvent::Left, px, py, 2);
            w->MouseUp(InputEvent::Left, px, py);
            Frames(Pick(1, 4));
        } else if (roll < 730) {
            int px = x(), py = y();
            const int tx = x(), ty = y();
            Send("drag " + Pt(px, py) + " to " + Pt(tx, ty));
            w->MouseMove(px, py);
            w->MouseDown(InputEvent::Left, px, py, 1);
            Frames(1);
            const int steps = Pick(2, 8);
            for (int i = 1; i <= steps; ++i) {
                // Integer steps lead from the start to the target. With px = 0, tx = 100 and 3
                // steps, the moves go to 33, 66 and 100, so the last move lands exactly where the
                // button is released.
                w->MouseMove(px + (tx - px) * i / steps, py + (ty - py) * i / steps);
                Frames(1);
            }
            w->MouseUp(InputEvent::Left, tx, ty);
            Frames(Pick(1, 4));
        } else if (roll < 830) {
            // Escape and Enter appear twice each, so each is twice as likely as any other single
            // entry.
            static const uint8_t keys[] = {VK_ESCAPE, VK_ESCAPE, VK_RETURN, VK_RETURN, VK_SPACE, VK_BACK, VK_TAB,
                                           VK_LEFT,   VK_RIGHT,  VK_UP,     VK_DOWN,   VK_HOME,  VK_END, VK_DELETE,
                                           VK_PRIOR,  VK_NEXT,   VK_F1,     VK_F2,     VK_F3,    VK_F4,  0x74,
                                           0x75,      0x76,      VK_F8,     0x78,      0x7A,     'A',    'H',
                                           'J',       'M',       'P',       'Q',       'S',      'Z',    '1'};
            const uint8_t key = keys[Pick(0, int(std::size(keys)) - 1)];
            Send("key " + std::to_string(key));
            w->KeyDown(key);
            // In about one press in ten, a second KeyDown with its second argument true comes
            // before the release.
            if (Pick(0, 9) == 0)
                w->KeyDown(key, true);
            w->KeyUp(key);
            Frames(Pick(1, 3));
        } else if (roll < 890) {
            // The list mixes ASCII, multi-byte UTF-8 sequences, printf-style specifiers, a
            // backslash and a double quote.
            static const char* const texts[] = {"a", "Z", "7", " ", "Anna", "x y", "\xc3\xa9", "\xc3\x9f\xc3\xbc",
                                                "\xd0\x96", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "%s%n", "\\", "\""};
            const char* text = texts[Pick(0, int(std::size(texts)) - 1)];
            Send(std::string("type ") + text);
            w->Type(text);
            Frames(Pick(1, 2));
        } else if (roll < 940) {
            // Fractional and large turns are sent as well as single notches, in both directions.
            static const float turns[] = {1, -1, 2, -2, 0.5f, -0.5f, 0.25f, 5, -5};
            const float notches = turns[Pick(0, int(std::size(turns)) - 1)];
            Send("wheel " + std::to_string(notches));
            w->Wheel(notches);
            Frames(Pick(1, 3));
        } else if (roll < 955) {
            Send("focus lost");
            w->Activate(false);
            // Like minimising, this arms away, so the window comes back after 1 to 4 steps.
            away = Pick(1, 4);
            Frames(Pick(2, 6));
        } else if (roll < 965) {
            Send("minimise");
            w->Show(ShowCommand::Minimise);
            away = Pick(1, 4);
            Frames(Pick(2, 6));
        } else if (roll < 975) {
            // Toggles the state: a maximised window is restored, and a window in any other state
            // is maximised.
            const bool max = w->State() != ShowState::Maximised;
            Send(max ? "maximise" : "restore");
            w->Show(max ? ShowCommand::Maximise : ShowCommand::Restore);
            Frames(Pick(2, 6));
        } else if (roll < 982) {
            Send("alt+enter");
            // Alt is held while Enter goes down and up. The game may answer with a new main
            // window, which is why gestures go through LiveWindow.
            w->KeyDown(VK_MENU);
            w->KeyDown(VK_RETURN);
            w->KeyUp(VK_RETURN);
            w->KeyUp(VK_MENU);
            Frames(Pick(2, 6));
        } else if (roll < 986) {
            // Sent as a raw InputEvent, with the new size in x and y.
            const int sw = Pick(640, 1920), sh = Pick(480, 1200);
            Send("display " + Pt(sw, sh));
            InputEvent changed;
            changed.type = InputEvent::DisplayChanged;
            changed.x = sw;
            changed.y = sh;
            w->Input(changed);
            Frames(Pick(1, 3));
        } else if (roll < 988) {
            Send("close");
            // The game may end on this; the next Step notices and restarts it.
            w->RequestClose();
            Frames(2);
        } else {
            Send("wait");
            Frames(Pick(5, 40));
        }
        // Records where the step ended, both for the reached tally and for the trail.
        Observe();
    }

    // In a modal loop: now and then a click (often on one of the dialog's
    // buttons), Escape, Enter or a character.
    void NestedFrame()
    {
        // Acts on every third nested frame only, so the dialog runs frames between inputs. No
        // Frames are called here, because the enclosing nested loop runs them.
        if (++nestedFrames % 3 != 0)
            return;
        HeadlessWindow* w = env.windows.MainWindow();
        if (!w)
            return;
        // Reactivates the window so the input below goes to an active window.
        if (!w->IsActive())
            w->Activate(true);
        int cw = 0, ch = 0;
        w->GetClientSize(cw, ch);
        // Rolls 0..3 try a dialog button and fall through to a random click when no button is
        // visible or the window is not at the app's size. Rolls 4..6 click at random, 7 sends
        // Escape, 8 sends Enter and 9 types q, so 7 rolls in 10 end in a click.
        const int roll = Pick(0, 9);
        if (roll < 4) {
            std::vector<Widget*> buttons;
            CollectDialogButtons(app->GetWidgetManager(), 0, false, buttons);
            // The button's screen position is used directly as a window pixel, so this branch runs
            // only when the client area has exactly the app's size.
            if (!buttons.empty() && WindowIsAppSized(*w)) {
                Widget* button = buttons[size_t(Pick(0, int(buttons.size()) - 1))];
                const Point at = button->GetScreenPosition();
                Send("modal: dialog button");
                // Aims at the button's centre.
                w->MouseMove(at.x + button->width / 2, at.y + button->height / 2);
                w->MouseDown(InputEvent::Left, at.x + button->width / 2, at.y + button->height / 2, 1);
                w->MouseUp(InputEvent::Left, at.x + button->width / 2, at.y + button->height / 2);
                return;
            }
        }
        if (roll < 7) {
            // Unlike Step, these clicks stay inside the client area. The max with 0 keeps the
            // range valid for a zero-sized window.
            const int px = Pick(0, std::max(cw - 1, 0)), py = Pick(0, std::max(ch - 1, 0));
            Send("modal: click " + Pt(px, py));
            w->MouseMove(px, py);
            w->MouseDown(InputEvent::Left, px, py, 1);
            w->MouseUp(InputEvent::Left, px, py);
        } else if (roll < 9) {
            const uint8_t key = roll == 7 ? VK_ESCAPE : VK_RETURN;
            Send("modal: key " + std::to_string(key));
            w->KeyDown(key);
            w->KeyUp(key);
        } else {
            Send("modal: type q");
            w->Type("q");
        }
    }

    // Runs frames until no board loads and no transition runs.
    void Settle(int limit = 3000)
    {
        // Runs at most limit frames and stops as soon as Settled holds. Observe runs either way,
        // so a board that never settles is still tallied.
        for (int i = 0; i < limit && !Settled(); ++i)
            Frames(1);
        Observe();
    }

    void PrintSummary(std::ostream& out) const
    {
        // reached is a std::map, so the names print in sorted order.
        out << "monkey: boards and popups reached (" << reached.size() << "):";
        for (const auto& [name, count] : reached)
            out << " " << name << "=" << count;
        out << "\n";
    }

    // Keys are Where()'s text or "popup " plus a popup name. Each Observe adds one to its place
    // and one to each popup kind open at the time.
    std::map<std::string, long> reached; // board or popup -> events seen on it
    // Counts every Send, including modal input and nudge clicks.
    long sent = 0;                      // window events sent
    // Counts only the nudges that went.
    long nudges = 0;
    int starts = 0;

private:
    static constexpr long kNudgeEvery = 60;

    // Inclusive at both ends. A new distribution is built per call over the shared engine, so the
    // order of the calls fixes the run for a seed.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    // For example, Pt(3, -8) gives "3,-8".
    static std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    void Note(const std::string& text)
    {
        // Every note goes into the crash trail, and is printed with the elapsed seconds and the
        // clock only when verbose.
        gMonkeyTrail.Add(text);
        if (verbose)
            std::cout << "monkey: "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()
                      << " s, clock " << GetTickCount() << ": " << text << std::endl;
    }
    void Send(const std::string& text)
    {
        ++sent;
        // Numbers the event by the running count, so a trail line such as "42 click 10,20" matches
        // the verbose log.
        Note(std::to_string(sent) + " " + text);
    }

    // The move, the press and the release each look the window up anew, since a frame in between
    // may have replaced it. The button is held for 0 to 2 frames, and 1 to 4 frames follow the
    // release.
    void Click(uint8_t button, int px, int py)
    {
        const LiveWindow w(env.windows);
        w->MouseMove(px, py);
        Frames(1);
        w->MouseDown(button, px, py, 1);
        Frames(Pick(0, 2));
        w->MouseUp(button, px, py);
        Frames(Pick(1, 4));
    }

    // Frames of the main loop; while a board loads, the loading thread
    // gets real time too.
    void Frames(int count)
    {
        // Stops early once the game is exiting, so no frames run on an app that is shutting down.
        for (int i = 0; i < count && !app->Lifecycle().Exiting(); ++i) {
            // The steps here do not wait on real time, so this short sleep gives the loading
            // thread some.
            if (app->GetLoadingScreen())
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            const uint32_t before = env.clock.Milliseconds();
            // Steps until one updates; while the window cannot be seen the
            // game pauses, and the steps only pump and wait.
            bool updated = false;
            // Takes up to 1000 AppSteps to get one update. It gives up on StepAbort, or when the
            // game is paused for idling, since a paused game would never report an update.
            for (int steps = 0; !updated && !app->Lifecycle().StepAbort() && steps < 1000; ++steps) {
                app->AppStep(&updated);
                if (app->Timing().IdlePaused())
                    break;
            }
            // Paced by the screen's refresh (full screen), the loop waits in
            // the presenter, which here returns at once: the refresh passes.
            if (env.clock.Milliseconds() == before)
                env.clock.Advance(16);
        }
    }

    bool Settled() const
    {
        // Counts as settled when exiting, or when there is a current board, no Transformer, no
        // loading screen, no pending board other than the current one, and no open dialog.
        return app->Lifecycle().Exiting() ||
               (app->CurrentBoard() && !app->Transformer() && !app->GetLoadingScreen() &&
                (!app->NextBoard() || app->NextBoard() == app->CurrentBoard()) && app->GetDialogCount() == 0);
    }

    // What the player sees now: the board, then the popups over it.
    std::string Where() const
    {
        BaseBoard* board = app->CurrentBoard();
        std::string where;
        if (!board)
            where = "none";
        else if (dynamic_cast<TitleScreen*>(board))
            where = "title";
        else if (dynamic_cast<MainMenu*>(board))
            where = "main menu";
        else if (dynamic_cast<AboutScreen*>(board))
            where = "credits";
        else if (auto* movie = dynamic_cast<Movie*>(board))
            where = "movie " + movie->movieName;
        else if (auto* hog = dynamic_cast<ISpy*>(board))
            where = "hidden-object " + (hog->picture ? hog->picture->name : std::string("?"));
        else if (auto* game = dynamic_cast<GameBoard*>(board)) {
            where = "scene " + (game->scene ? game->scene->GetSceneName() : std::string("?"));
            // A close-up is any top field not named main, the same rule ReadDestinations uses.
            if (game->scene)
                if (QstField* top = game->scene->GetTopField(); top && top->GetName() != "main")
                    where += " close-up " + top->GetName();
        } else
            where = "other board";
        // The loading screen overrides whatever board is named above, so steps spent loading all
        // count as "loading".
        if (app->GetLoadingScreen())
            where = "loading";
        return where;
    }

    void CollectPopups(WidgetContainer* container, int depth, std::set<std::string>& out) const
    {
        // Depths 0 to 3 are searched, which covers widgets up to four levels below the container
        // first passed in. The set counts each popup kind once per observation, however many are
        // open.
        if (!container || depth > 3)
            return;
        for (Widget* child : container->children) {
            // When a widget matches more than one of these types, the order of the tests decides
            // its name; "dialog" is tested last.
            if (dynamic_cast<Options*>(child))
                out.insert("options");
            else if (dynamic_cast<ProfileScreen*>(child))
                out.insert("profiles");
            else if (dynamic_cast<ExitScreen*>(child))
                out.insert("exit question");
            else if (dynamic_cast<InGameMenu*>(child))
                out.insert("in-game menu");
            else if (dynamic_cast<QstBook*>(child))
                out.insert("journal");
            else if (dynamic_cast<Dialog*>(child))
                out.insert("dialog");
            // Recurses into every child, matched or not, so popups inside popups are found as
            // well.
            CollectPopups(child, depth + 1, out);
        }
    }

    void CollectDialogButtons(WidgetContainer* container, int depth, bool inDialog, std::vector<Widget*>& out) const
    {
        if (!container || depth > 5)
            return;
        for (Widget* child : container->children) {
            // The flag passes down the tree: a button is collected when it, or any ancestor within
            // depth 5, is a Dialog. Only the button's own visible flag is checked.
            const bool dialog = inDialog || dynamic_cast<Dialog*>(child) != nullptr;
            if (dialog && dynamic_cast<ButtonWidget*>(child) && child->visible)
                out.push_back(child);
            CollectDialogButtons(child, depth + 1, dialog, out);
        }
    }

    void Observe()
    {
        const std::string where = Where();
        ++reached[where];
        std::set<std::string> popups;
        CollectPopups(app->GetWidgetManager(), 0, popups);
        for (const std::string& popup : popups)
            ++reached["popup " + popup];
        // Notes only changes, so the trail shows moves between places rather than one line per
        // step.
        if (where != lastWhere) {
            Note("   now on: " + where);
            lastWhere = where;
        }
    }

    // Sends the game somewhere it has been least: a menu button clicked
    // through the window, or a scene, close-up, hidden-object level or
    // movie started as the game's scripts start them.
    bool Nudge()
    {
        // Nudges only a settled game with an active, unminimised window, so a nudge never cuts
        // into a load, a transition or a dialog.
        if (!Settled() || app->Lifecycle().Exiting())
            return false;
        HeadlessWindow* w = env.windows.MainWindow();
        if (!w || w->IsMinimised() || !w->IsActive())
            return false;
        // The hooks may be null, in which case kinds 3 and 4 decline.
        QstBoardHooks* hooks = QstBoardHooks::Get();
        // nextNudge cycles through kinds 0..4, and a kind that cannot go now passes to the next,
        // each kind tried at most once. For example, with nextNudge at 2 and no scene showing,
        // kind 2 declines and kind 3 is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int kind = int(nextNudge++ % 5);
            if (NudgeTo(kind, hooks)) {
                ++nudges;
                // Settles at once, so the next Step starts on the new board.
                Settle();
                return true;
            }
        }
        return false;
    }

    // Returns true once a switch or start has been issued. Kind 0 returns true even when no button
    // ends up clicked.
    bool NudgeTo(int kind, QstBoardHooks* hooks)
    {
        if (kind == 0) {
            // The main menu, then one of its buttons clicked: Play, the
            // profiles, the options or the credits.
            if (!dynamic_cast<MainMenu*>(app->CurrentBoard())) {
                Note("nudge: main menu");
                // Switches straight to the menu without input, then settles so the menu is current
                // before its buttons are read.
                app->SwitchToBoard(std::make_unique<MainMenu>());
                Settle();
            }
            auto* menu = dynamic_cast<MainMenu*>(app->CurrentBoard());
            HeadlessWindow* now = env.windows.MainWindow();
            // Indices 0 through kCredits are picked, so buttons after kCredits are never clicked.
            // The size check keeps the index in range, and a null slot gets no click.
            if (menu && now && Settled() && int(menu->buttons.size()) > MainMenu::kCredits && WindowIsAppSized(*now))
                if (TGameButton* button = menu->buttons[size_t(Pick(0, MainMenu::kCredits))].get()) {
                    const Point at = button->GetScreenPosition();
                    Send("nudge: menu button " + std::to_string(button->id));
                    Click(InputEvent::Left, at.x + button->width / 2, at.y + button->height / 2);
                }
        } else if (kind == 1 && !dest.scenes.empty()) {
            const std::string& scene = dest.scenes[size_t(Pick(0, int(dest.scenes.size()) - 1))];
            Note("nudge: scene " + scene);
            app->SwitchToBoard(std::make_unique<GameBoard>(scene));
        } else if (kind == 2) {
            auto* game = dynamic_cast<GameBoard*>(app->CurrentBoard());
            // Declines unless a scene is showing with no close-up open.
            if (!game || !game->scene || (game->scene->GetTopField() && game->scene->GetTopField()->GetName() != "main"))
                return false;
            // operator[] inserts an empty list for a scene that has no close-ups, and that empty
            // list then declines.
            const auto& fields = dest.fields[game->scene->GetSceneName()];
            if (fields.empty())
                return false;
            const std::string& field = fields[size_t(Pick(0, int(fields.size()) - 1))];
            Note("nudge: close-up " + field);
            game->scene->AddPopupField(field, true);
        } else if (kind == 3 && hooks && !dest.hogLevels.empty()) {
            SBackFromHOGData back;
            // The return point is the first scene by name, or the fixed name harbour when no scene
            // was found.
            back.sceneName = dest.scenes.empty() ? "harbour" : dest.scenes.front();
            const std::string& level = dest.hogLevels[size_t(Pick(0, int(dest.hogLevels.size()) - 1))];
            Note("nudge: hidden-object level " + level);
            hooks->StartHOG(level, back);
        } else if (kind == 4 && hooks && !dest.movies.empty()) {
            SMovieReturnData back;
            // Both return fields get the same scene.
            back.nextScene = back.sceneName = dest.scenes.empty() ? "harbour" : dest.scenes.front();
            const std::string& movie = dest.movies[size_t(Pick(0, int(dest.movies.size()) - 1))];
            Note("nudge: movie " + movie);
            hooks->StartMovie(movie, back);
        } else {
            return false;
        }
        return true;
    }

    bool WindowIsAppSized(HeadlessWindow& w) const
    {
        int cw = 0, ch = 0;
        w.GetClientSize(cw, ch);
        // True only when both sides match exactly.
        return cw == app->AppWidth() && ch == app->AppHeight();
    }

    HeadlessAppEnvironment& env;
    std::mt19937 random;
    Destinations dest;
    std::unique_ptr<MonkeyGameApp> app;
    std::string lastWhere;
    int away = 0;
    long nextNudge = 0;
    long nestedFrames = 0;
    long nudgeAt = kNudgeEvery;
    bool verbose = false;
    // Set at construction and used for the elapsed time in verbose notes.
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};

TEST(Monkey, RandomInputOverEveryBoardNeitherCrashesNorGrowsAndTheProfileStillLoads)
{
    // The seed is printed so a failing run can be repeated with QUIB_MONKEY_SEED. The environment
    // value is cut to 32 bits.
    const uint32_t seed = uint32_t(EnvNumber("QUIB_MONKEY_SEED", 20261211));
    const long events = EnvNumber("QUIB_MONKEY_EVENTS", UnderSanitizer() ? 2000 : 6000);
    // 0 means there is no time bound.
    const long seconds = EnvNumber("QUIB_MONKEY_SECONDS", 0);
    std::cout << "monkey: seed " << seed << ", " << events << " events\n";
#ifdef QUIB_RELIABILITY_ASAN
    __sanitizer_set_death_callback(&MonkeyDeathCallback);
#else
    // Installed before the game exists, so a crash anywhere in the run dumps the trail.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        signal(sig, &MonkeyFatalSignal);
#endif

    // Clears singletons left by earlier tests in the process before the environment is set up.
    SingletoneBase::DestroyAll();
    HeadlessAppEnvironment env;
    TailSink sink;
    ScopedPak pak;
    // The run uses a copy of the game data, with that copy's folder as the working directory.
    TempDir data;
    CopyGameData(data.Path());
    ScopedWorkingDirectory cwd(data.Path());

    Monkey monkey(env, data.Path(), seed);
    monkey.Start();
    // Start's asserts return only from Start, so this stops the test when one of them failed.
    ASSERT_FALSE(HasFatalFailure());

    const auto began = std::chrono::steady_clock::now();
    // The baseline is taken after step 1000, or halfway through a shorter run: 1000 for 2000
    // events, 300 for 600.
    const long baselineAt = std::min<long>(1000, events / 2);
    uint64_t baseline = 0, baselineResident = 0, peakResident = 0;
    long done = 0;
    for (; done < events; ++done) {
        monkey.Step(done);
        peakResident = std::max(peakResident, ResidentBytes());
        // done + 1 is the number of steps taken so far, so the baseline is read just after step
        // baselineAt.
        if (done + 1 == baselineAt) {
            baseline = HeldBytes();
            baselineResident = ResidentBytes();
        }
        if (seconds > 0 && std::chrono::steady_clock::now() - began > std::chrono::seconds(seconds)) {
            std::cout << "monkey: stopped by the time bound\n";
            // The step just taken counts, so done equals the number of steps actually run.
            ++done;
            break;
        }
    }
    // Settles once more so a load or transition still under way is not measured.
    monkey.Settle();
    const uint64_t final = HeldBytes();
    const uint64_t finalResident = ResidentBytes();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::cout << "monkey: " << done << " steps, " << monkey.sent << " window events sent, " << monkey.nudges
              << " nudges, " << monkey.starts << " game start(s), " << sink.lines << " log lines, " << sink.boxes
              << " message boxes, " << wall << " s\n";
    monkey.PrintSummary(std::cout);
    std::cout << "monkey: memory after " << baselineAt << " steps " << Megabytes(baseline) << " MB, at the end "
              << Megabytes(final) << " MB" << (UnderSanitizer() ? " (heap)" : " (resident)") << "; resident "
              << Megabytes(baselineResident) << " -> " << Megabytes(finalResident) << " MB, peak "
              << Megabytes(peakResident) << " MB\n";
    if (!sink.lastBox.empty())
        std::cout << "monkey: last message box: " << sink.lastBox << "\n";

    // Every kind of board was reached.
    auto reachedAny = [&](const std::string& prefix) {
        for (const auto& [name, count] : monkey.reached)
            if (name.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    // Only a full run must have reached every kind of place; a run cut short by the time bound is
    // not held to it.
    if (done >= events) {
        // These are prefix matches, so "scene " also covers scenes with a close-up open.
        for (const char* kind : {"main menu", "scene ", "hidden-object ", "movie "})
            EXPECT_TRUE(reachedAny(kind)) << kind;
    }
    // No growth beyond the caches, which the first part of the run filled.
    EXPECT_LE(final, baseline + std::max<uint64_t>(baseline / 4, 64u << 20))
        << Megabytes(baseline) << " MB -> " << Megabytes(final) << " MB";

    // The game ends as the program ends it; the profile loads in a new one.
    monkey.Stop();
    // Ending the game must not have taken a fatal exit either.
    ASSERT_TRUE(env.fatalExits.empty());
    {
        // A plain ReliabilityGameApp, without draw skipping or the modal hook. It has its own
        // scope, so it is destroyed before the final DestroyAll.
        ReliabilityGameApp fresh;
        fresh.Initialize();
        EXPECT_TRUE(env.fatalExits.empty());
        Profiles& profiles = Profiles::Instance();
        EXPECT_TRUE(profiles.HasCurrent());
        EXPECT_TRUE(profiles.LoadCurrent()) << Utf16ToUtf8(profiles.CurrentName());
        // Every listed profile, not only the current one, is read from its file in the profiles
        // folder and must read Ok.
        for (const auto& [name, entry] : profiles.Entries()) {
            std::unique_ptr<IniDocument> doc;
            EXPECT_EQ(Profiles::ReadProfileFile((fs::path(Utf16ToUtf8(ProfilesFolder())) / entry.fileName).string(), doc),
                      Profiles::ReadResult::Ok)
                << entry.fileName;
        }
        std::cout << "monkey: " << profiles.Entries().size() << " profile(s) load afterwards, the current one \""
                  << Utf16ToUtf8(profiles.CurrentName()) << "\"\n";
    }
    // Leaves no singletons behind for the tests that follow.
    SingletoneBase::DestroyAll();
}

} // namespace
} // namespace Quib::Reliability
