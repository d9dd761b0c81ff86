// What the replay tests stand on, on a virtual X server of their own:
//   - windows that close while the keys look for the game's window are
//     passed over, and the keys reach the game's window, from a process
//     where no other connection has set Xlib's handlers;
//   - an X server that goes under a test fails that test, and the test
//     program goes on to its verdict;
//   - a test program that ends, however it ends, leaves no game or X
//     server of its own running.
// Skipped without Xvfb (Debian package xvfb).
#include "tests/playthrough/XKeyboard.h"
#include "tests/support/GameProgram.h"
#include "tests/support/Orphans.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/XConnection.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status, ...) reach no header above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Quib::Playthrough {
namespace {

using namespace Testing;
using Clock = std::chrono::steady_clock;

constexpr char kNoServer[] = "no virtual X server (Xvfb, Debian package xvfb)";

::Window NewWindow(Display* x, int width, int height)
{
    return XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
}

// The keys' case alone, in a fresh start of this program (below).
constexpr char kKeysCase[] = "TestHarness.DISABLED_KeysAloneInTheirProcess";
constexpr char kKeysDisplay[] = "QUIB_KEYS_DISPLAY";

// This program started again for the keys' case alone, its output to a
// file. Before any thread of the test starts.
pid_t StartKeysAlone(const std::string& display, const std::string& output)
{
    std::cout.flush();
    const pid_t pid = ForkTiedChild();
    if (pid != 0)
        return pid;
    setenv(kKeysDisplay, display.c_str(), 1);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    const std::string filter = std::string("--gtest_filter=") + kKeysCase;
    execl("/proc/self/exe", "tests_replay", filter.c_str(), "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    _exit(127);
}

// The keys of the test below, in a process where no connection of the
// tests has set Xlib's handlers: a window that closes under the keys'
// questions ends this process unless their own connection stands between.
TEST(TestHarness, DISABLED_KeysAloneInTheirProcess)
{
    const char* display = std::getenv(kKeysDisplay);
    if (!display)
        GTEST_SKIP() << "started by the test of windows that close while the keys look for the game";
    EXPECT_TRUE(TypeIntoLargestWindow(display, "0m", std::chrono::seconds(20)));
}

TEST(TestHarness, WindowsThatCloseWhileTheKeysLookForTheGameAreSkippedAndTheGameGetsTheKeys)
{
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << kNoServer;
    {
        SCOPED_TRACE("a question about a window that closed");
        XConnection x(display.Display());
        ASSERT_TRUE(x);
        const ::Window gone = NewWindow(x.Get(), 10, 10);
        XDestroyWindow(x.Get(), gone);
        XSync(x.Get(), False);
        XWindowAttributes attributes{};
        EXPECT_EQ(XGetWindowAttributes(x.Get(), gone, &attributes), 0);
        EXPECT_EQ(x.Errors(), 1u);
        EXPECT_FALSE(x.Lost());
    }

    // Unshown windows come and go all the time, from a program of their
    // own, while the keys wait for a window to be shown; the game's shows
    // after a second and a half. The keys come from a process of their own.
    TempDir dir;
    const std::string keysOutput = dir / "keys.txt";
    const pid_t keys = StartKeysAlone(display.Display(), keysOutput);
    ASSERT_GT(keys, 0);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        XConnection x(display.Display());
        std::vector<::Window> windows;
        while (x && !stop) {
            for (int i = 0; i < 20; ++i)
                windows.push_back(NewWindow(x.Get(), 50 + i, 50));
            XSync(x.Get(), False);
            for (::Window w : windows)
                XDestroyWindow(x.Get(), w);
            windows.clear();
            XSync(x.Get(), False);
        }
    });
    XConnection game(display.Display());
    ASSERT_TRUE(game);
    const ::Window window = NewWindow(game.Get(), 640, 480);
    XSelectInput(game.Get(), window, KeyPressMask);
    XSync(game.Get(), False);
    std::thread show([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        XMapWindow(game.Get(), window);
        XSync(game.Get(), False);
    });
    int status = 0;
    const bool ended = OrphanEnds(keys, std::chrono::seconds(60), true, &status);
    show.join();
    stop = true;
    churn.join();
    const std::string output = TempDir::ReadFile(keysOutput);
    EXPECT_TRUE(ended) << "the keys' process did not end:\n" << output;
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        output.find("[  PASSED  ] 1 test") != std::string::npos;
    EXPECT_TRUE(passed) << "the keys' process reached no verdict of its own or failed (" << Describe(status)
                        << "):\n"
                        << output;

    std::string got;
    XSync(game.Get(), False);
    while (XPending(game.Get()) > 0) {
        XEvent event;
        XNextEvent(game.Get(), &event);
        char text[8] = {};
        if (event.type == KeyPress && XLookupString(&event.xkey, text, sizeof text - 1, nullptr, nullptr) > 0)
            got += text;
    }
    EXPECT_EQ(got, "0m");
    EXPECT_EQ(game.Errors(), 0u);
}

TEST(TestHarness, AnXServerThatGoesFailsTheTestAndTheProgramGoesOn)
{
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << kNoServer;
    XConnection x(display.Display());
    ASSERT_TRUE(x);
    display.Stop();
    int answered = -1;
    XWindowAttributes attributes{};
    EXPECT_NONFATAL_FAILURE(answered = XGetWindowAttributes(x.Get(), DefaultRootWindow(x.Get()), &attributes),
                            "went away under the test");
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(x.Lost());
    // Later requests fail at once, telling it no more.
    EXPECT_EQ(XGetWindowAttributes(x.Get(), DefaultRootWindow(x.Get()), &attributes), 0);
}

TEST(TestHarness, ATestProgramThatEndsAnyWayLeavesNoGameOrXServerBehind)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << kNoServer;
    // The orphans of the copies come here, where their end is seen.
    Subreaper subreaper;
    ProgramHome home;
    struct Case {
        const char* how;
        std::function<void(pid_t copy, int order)> end;
    } cases[] = {
        {"killed", [](pid_t copy, int) { kill(copy, SIGKILL); }},
        // Ended at once, as Xlib's default error handler ends a program: no
        // destructor of the test's runs. (The copy takes _exit, so that it
        // runs none of the statics it shares with this program either.)
        {"ended by a library's exit", [](pid_t, int order) { ASSERT_EQ(write(order, "x", 1), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int report[2], order[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(order), 0);
        std::cout.flush();
        // A copy of this program starts an X server and the game, tells
        // their processes once the game has its window, then ends as it is
        // told. The game has no X server to lose (SDL's offscreen driver):
        // nothing but the tie can end it.
        const pid_t copy = ForkTiedChild();
        ASSERT_GE(copy, 0);
        if (copy == 0) {
            close(report[0]);
            close(order[1]);
            VirtualDisplay display;
            Program game(home, {}, {{"SDL_VIDEODRIVER", "offscreen"}});
            const pid_t started[2] = {display.Pid(), game.Pid()};
            if (display.Display().empty() || !game.WaitForOutput("Presenter: ", kStartLimit) ||
                write(report[1], started, sizeof started) != ssize_t(sizeof started))
                _exit(2);
            char byte = 0;
            _exit(read(order[0], &byte, 1) == 1 ? 1 : 3);
        }
        close(report[1]);
        close(order[0]);
        pid_t started[2] = {-1, -1};
        const ssize_t got = read(report[0], started, sizeof started);
        close(report[0]);
        if (got != ssize_t(sizeof started)) {
            ADD_FAILURE() << "the copy started no X server and game";
            kill(copy, SIGKILL);
            waitpid(copy, nullptr, 0);
            close(order[1]);
            continue;
        }
        c.end(copy, order[1]);
        int status = 0;
        ASSERT_EQ(waitpid(copy, &status, 0), copy);
        close(order[1]);
        EXPECT_TRUE(OrphanEnds(started[1], std::chrono::seconds(5))) << "the game outlived the test program";
        EXPECT_TRUE(OrphanEnds(started[0], std::chrono::seconds(5))) << "the X server outlived the test program";
    }
}

} // namespace
} // namespace Quib::Playthrough
