#include "framework/app/QuibAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MessageSink.h"
#include "platform/headless/CapturingSink.h"
#include "platform/headless/FakeClock.h"
#include "platform/headless/HeadlessUrlOpener.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace Quib {
namespace {

using namespace Testing;

// Counts the modal hooks and the exit requests.
struct ShellApp : QuibAppBase {
    void OnModalDialogOpened() override { ++modalOpened; }
    void OnModalDialogClosed() override { ++modalClosed; }
    void RequestExit() override
    {
        ++exitRequests;
        QuibAppBase::RequestExit();
    }
    int modalOpened = 0;
    int modalClosed = 0;
    int exitRequests = 0;
};

// The same for an application that runs.
struct ShellTestApp : TestApp {
    void RequestExit() override
    {
        ++exitRequests;
        TestApp::RequestExit();
    }
    int exitRequests = 0;
};

TEST(AppDialogs, OpenFindCountAndClose)
{
    ShellApp app;
    app.Screen().SetAppWidth(1024);
    app.Screen().SetAppHeight(768);
    Dialog* d = app.OpenDialog(7, true, u"Head", u"Body", u"", DIALOG_BUTTONS_YES_NO);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetBounds().x, 256);
    EXPECT_EQ(d->GetBounds().y, 153);
    EXPECT_EQ(d->GetBounds().width, 512);
    EXPECT_EQ(app.FindDialog(7), d);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(app.modalOpened, 1);

    // Opening the id again closes the old one first.
    Dialog* again = app.OpenDialog(7, false, u"", u"", u"", DIALOG_BUTTONS_OK_CANCEL);
    EXPECT_NE(again, d);
    EXPECT_TRUE(app.DeferredDeletes().Contains(d));
    EXPECT_EQ(app.modalClosed, 1);
    EXPECT_EQ(app.GetDialogCount(), 1);

    EXPECT_FALSE(app.CloseDialog(99, true, true));
    EXPECT_EQ(app.GetDialogCount(), 1);

    // Taken out of the books only: still a widget of the manager, not
    // deleted.
    EXPECT_TRUE(app.CloseDialog(7, false, false));
    EXPECT_EQ(app.FindDialog(7), nullptr);
    EXPECT_TRUE(app.GetWidgetManager()->ContainsChild(again));
    EXPECT_FALSE(app.DeferredDeletes().Contains(again));
    app.GetWidgetManager()->DetachChild(again);
    delete again;

    // Shown under an id of its own and closed by the pointer.
    auto* other = new Dialog(1, false, u"", u"", u"", DIALOG_BUTTONS_FOOTER);
    app.ShowDialog(50, other);
    EXPECT_EQ(app.FindDialog(50), other);
    app.CloseDialog(other);
    EXPECT_EQ(app.FindDialog(50), nullptr);
    EXPECT_TRUE(app.DeferredDeletes().Contains(other));
    app.FlushDeferredDeletes();
}

TEST(AppDialogs, ADialogShownUnderAnotherIdMovesToIt)
{
    ShellApp app;
    Dialog* d = app.OpenDialog(7, true, u"", u"", u"", DIALOG_BUTTONS_OK_CANCEL);
    app.ShowDialog(8, d);
    EXPECT_EQ(app.FindDialog(7), nullptr);
    EXPECT_EQ(app.FindDialog(8), d);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(app.DialogList(), (std::list<Dialog*>{d}));
    EXPECT_EQ(app.GetWidgetManager()->modalLayers.size(), 1u);
    EXPECT_FALSE(app.DeferredDeletes().Contains(d));

    // Closed once, deleted once.
    app.CloseDialog(d);
    EXPECT_EQ(app.GetDialogCount(), 0);
    EXPECT_TRUE(app.GetWidgetManager()->modalLayers.empty());
    EXPECT_FALSE(app.GetWidgetManager()->ContainsChild(d));
    app.FlushDeferredDeletes();
}

// Notes whether the application's input belonged to the box while it was
// up.
struct PopupWatchingSink : CapturingSink {
    int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override
    {
        popupWhileShown.push_back(gQuibAppBase && gQuibAppBase->WindowState().PopupShown());
        return CapturingSink::ShowMessageBox(text, caption, style);
    }
    std::vector<bool> popupWhileShown;
};

TEST(AppMessageBoxes, GoThroughTheSinkWithPopupState)
{
    HeadlessAppEnvironment env;
    PopupWatchingSink sink;
    sink.answers = {IDNO};
    TestApp app;
    app.Initialize();
    app.SwitchScreenModeWindowed(false); // in full screen the box needs the desktop
    ASSERT_FALSE(app.Screen().Windowed());
    app.GetWidgetManager()->keyTable[0x41] = 1;
    app.WindowProc(*app.MainWindow(), WM_KEYDOWN, VK_CONTROL, 0);
    ASSERT_TRUE(app.WindowState().CtrlDown());
    EXPECT_EQ(app.ShowMessageBoxA("Keep it?", "Question", MB_YESNO), IDNO);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Keep it?");
    EXPECT_EQ(sink.boxes[0].style, unsigned(MB_YESNO));
    EXPECT_EQ(sink.popupWhileShown, std::vector<bool>{true});
    EXPECT_FALSE(app.WindowState().PopupShown());
    // Keys let go while the box was open never came here: none is held.
    EXPECT_EQ(app.GetWidgetManager()->keyTable[0x41], 0);
    EXPECT_FALSE(app.WindowState().CtrlDown());

    EXPECT_EQ(app.ShowMessageBoxW(u"\u20ac", u"W", MB_OK), IDOK);
    EXPECT_EQ(sink.boxes.back().text, "\x80");

    app.ShowFatalErrorA("broken");
    EXPECT_EQ(sink.boxes.back().caption, "FATAL ERROR");
    EXPECT_EQ(sink.boxes.back().style, unsigned(MB_ICONERROR));
    app.ShowFatalErrorW(u"broken");
    EXPECT_EQ(sink.boxes.back().caption, "FATAL ERROR");
    EXPECT_EQ(app.GetStringEntry("DIALOG_BUTTON_OK", u"x"), u"OK"); // one of the table's own

    const size_t shown = sink.boxes.size();
    app.Lifecycle().SetExiting(true);
    app.ShowFatalErrorA("too late");
    EXPECT_EQ(sink.boxes.size(), shown);
}

TEST(AppMessageBoxes, ScreenSaversLogInstead)
{
    CapturingSink sink;
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    dir.WriteFile("ScrError.txt", "from an earlier run\n");
    ShellApp app;
    app.HandleCmdLineParam("-screensaver", "");
    EXPECT_EQ(app.ShowMessageBoxA("first", "c", MB_YESNO), IDOK);
    app.ShowFatalErrorW(u"second");
    EXPECT_TRUE(sink.boxes.empty());
    const std::string log = TempDir::ReadFile(dir / "ScrError.txt");
    EXPECT_EQ(log.find("earlier"), std::string::npos);
    const size_t first = log.find("first ");
    const size_t second = log.find("second ");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // "text HH:MM:SS ticks\n"
    EXPECT_EQ(log[first + 6 + 2], ':');
    EXPECT_EQ(log.back(), '\n');

    // Linked to a device (a terminal here, where what arrives can be read),
    // the log takes every later entry too.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string device = ptsname(terminal);
    // Held open, so that what the log wrote stays to be read after it closes.
    const int held = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::filesystem::remove(dir / "ScrError.txt");
    std::filesystem::create_symlink(device, dir / "ScrError.txt");
    app.ShowFatalErrorA("third");
    app.ShowFatalErrorA("fourth");
    std::string arrived;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.find("fourth ") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd ready{terminal, POLLIN, 0};
        char buffer[256];
        if (poll(&ready, 1, 100) > 0)
            if (const ssize_t got = read(terminal, buffer, sizeof buffer); got > 0)
                arrived.append(buffer, size_t(got));
    }
    close(held);
    close(terminal);
    EXPECT_TRUE(sink.boxes.empty());
    for (const char* text : {"third ", "fourth "})
        EXPECT_NE(arrived.find(text), std::string::npos) << text << "in: " << arrived;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "ScrError.txt"));
}

TEST(AppShell, OpeningAWebPage)
{
    HeadlessAppEnvironment env(1000);
    FakeClock& clock = env.clock;
    HeadlessUrlOpener opener;
    opener.pollsUntilDone = 1000; // the opener keeps running
    ShellTestApp app;
    app.Initialize();
    app.WindowState().EnterMainLoop(clock.Milliseconds());
    app.WindowState().SetActive(true);
    EXPECT_TRUE(app.OpenUrl("https://example.org/", true));
    EXPECT_TRUE(app.OpenUrl("https://example.org/", true)); // under way: nothing more
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(app.WindowState().UrlOpening());

    // Still active after 12 s (and timers not stalled): failed.
    clock.Advance(12001);
    app.CheckUrlOpening(clock.Milliseconds());
    EXPECT_FALSE(app.WindowState().UrlOpening());
    EXPECT_EQ(app.exitRequests, 0);

    // Losing the activation for 8 s is done, and the exit follows; but
    // nothing within 5 s after the window timer came back from a stall.
    EXPECT_TRUE(app.OpenUrl("https://example.org/", true));
    app.WindowState().SetActive(false);
    clock.Advance(4001);
    app.WindowProc(*app.MainWindow(), WM_TIMER, 0, 0); // the first tick after the stall
    while (app.ProcessDeferredMessage()) {
    }
    clock.Advance(4000); // 8 s since the opening, 4 s since the stall: wait
    app.CheckUrlOpening(clock.Milliseconds());
    EXPECT_TRUE(app.WindowState().UrlOpening());
    clock.Advance(1001);
    app.CheckUrlOpening(clock.Milliseconds());
    EXPECT_FALSE(app.WindowState().UrlOpening());
    EXPECT_EQ(app.exitRequests, 1);

    // The opener's own outcome ends it at once.
    ShellApp other;
    opener.pollsUntilDone = 1;
    opener.outcomes = {UrlOpenState::Failed};
    EXPECT_TRUE(other.OpenUrl("https://example.org/b", true));
    other.CheckUrlOpening(clock.Milliseconds());
    EXPECT_FALSE(other.WindowState().UrlOpening());
    EXPECT_EQ(other.exitRequests, 0);
    EXPECT_TRUE(other.OpenUrl("https://example.org/b", true));
    other.CheckUrlOpening(clock.Milliseconds());
    EXPECT_EQ(other.exitRequests, 1); // opened

    // An address no opener may take fails at once.
    ShellApp third;
    EXPECT_FALSE(third.OpenUrl("-rf", false));
    EXPECT_FALSE(third.WindowState().UrlOpening());
}

TEST(AppShell, NoProductVersionOrExtraReport)
{
    QuibAppBase app;
    EXPECT_EQ(app.GetProductVersion("/proc/self/exe"), "");
    EXPECT_EQ(app.GetExtraReportText(), "");
}

} // namespace
} // namespace Quib
