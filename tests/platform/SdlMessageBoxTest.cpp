// SDL's message box on a real X display (a virtual one): a box with a line
// too long for the screen (a sentence, a long path) shows it broken into
// rows, every row drawn, the whole box on the screen; a text too tall for
// the screen shows the rows that fit, the last ending in "...", with its
// button on the screen; a short text is shown as it is. Skipped without
// Xvfb (Debian package xvfb).
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "platform/sdl/SdlMessageSink.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/X11MessageFont.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TiedChild.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/XConnection.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status, ...) reach no header above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Quib {
namespace {

using Testing::VirtualDisplay;
using Clock = std::chrono::steady_clock;

constexpr char16_t kCaption[] = u"Box on the screen";

// A process that shows the text in a box over a window covering the
// screen, as the game does, and hands back the text as the box shows it.
class BoxProcess {
public:
    // locale: the LC_ALL the game runs in; null leaves the test's.
    BoxProcess(const std::string& display, const std::u16string& text, const char* locale = nullptr)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = Testing::ForkTiedChild();
        if (pid == 0) {
            setpgid(0, 0);
            close(fds[0]);
            SDL_Quit();
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            if (locale) {
                unsetenv("LANG");
                setenv("LC_ALL", locale, 1);
            }
            std::unique_ptr<SdlWindowSystem> system = SdlWindowSystem::Create();
            if (!system)
                _exit(2);
            WindowSpec spec;
            spec.title = u"Game";
            spec.width = VirtualDisplay::kWidth;
            spec.height = VirtualDisplay::kHeight;
            spec.x = 0;
            spec.y = 0;
            spec.visible = true;
            std::unique_ptr<Window> window = system->CreateMainWindow(spec);
            SdlMessageSink sink(system.get());
            const std::string shown = sink.TextAsShown(Utf16ToUtf8(text));
            if (write(fds[1], shown.data(), shown.size()) != ssize_t(shown.size()))
                _exit(3);
            close(fds[1]);
            sink.ShowMessageBoxW(text, kCaption, MB_OK);
            _exit(0);
        }
        close(fds[1]);
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
            shown.append(buffer, size_t(got));
        close(fds[0]);
    }
    ~BoxProcess()
    {
        if (pid <= 0)
            return;
        // The box goes with it: SDL shows it from a process of its own, of
        // the same group, which comes to this one once orphaned.
        kill(-pid, SIGKILL);
        while (waitpid(-pid, nullptr, 0) > 0) {
        }
    }
    BoxProcess(const BoxProcess&) = delete;
    BoxProcess& operator=(const BoxProcess&) = delete;

    std::string shown; // the text as the box shows it

private:
    pid_t pid = -1;
};

// The screen's pixels, 0xRRGGBB.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Screen Capture(Display* x)
{
    Screen screen;
    const ::Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, root, &attributes);
    XImage* image = XGetImage(x, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return screen;
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.pixels.resize(size_t(screen.width) * size_t(screen.height));
    for (int y = 0; y < screen.height; ++y)
        for (int px = 0; px < screen.width; ++px)
            screen.pixels[size_t(y) * size_t(screen.width) + size_t(px)] = uint32_t(XGetPixel(image, px, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return screen;
}

// The box's window: where it stands on the screen, once shown. A window
// that closes while it is looked at is passed over.
bool FindBox(Display* x, int& left, int& top, int& width, int& height)
{
    const ::Window root = DefaultRootWindow(x);
    ::Window rootOut = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, root, &rootOut, &parent, &children, &count))
        return false;
    bool found = false;
    const std::string caption = Utf16ToUtf8(kCaption);
    for (unsigned i = 0; i < count && !found; ++i) {
        XTextProperty name{};
        if (!XGetWMName(x, children[i], &name) || !name.value)
            continue;
        XWindowAttributes attributes{};
        ::Window dummy = 0;
        if (caption == reinterpret_cast<const char*>(name.value) &&
            XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
            XTranslateCoordinates(x, children[i], root, 0, 0, &left, &top, &dummy)) {
            width = attributes.width;
            height = attributes.height;
            found = true;
        }
        XFree(name.value);
    }
    if (children)
        XFree(children);
    return found;
}

// The bands of rows of the box that hold anything but its background, top
// to bottom: the rows of text, then the button.
struct Band {
    int top, bottom;  // rows, inclusive
    int left, right;  // the columns anything was drawn in
};

std::vector<Band> BandsOf(const Screen& screen, int left, int top, int width, int height)
{
    const uint32_t background = screen.At(left + 2, top + 2);
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = top; y < top + height; ++y) {
        int first = -1, last = -1;
        for (int px = left; px < left + width; ++px)
            if (screen.At(px, y) != background) {
                if (first < 0)
                    first = px;
                last = px;
            }
        if (first < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({y, y, first, last});
        inBand = true;
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, first);
        band.right = std::max(band.right, last);
    }
    return bands;
}

// The bands of the box once it is shown and drawn the same twice over;
// width 0 when no box came.
std::vector<Band> BandsOfBox(Display* x, int& left, int& top, int& width, int& height, Screen& screen)
{
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (!FindBox(x, left, top, width, height) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<Band> bands;
    if (width <= 0)
        return bands;
    for (size_t seen = 0; Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        screen = Capture(x);
        if (screen.pixels.empty())
            return {};
        bands = BandsOf(screen, std::max(left, 0), std::max(top, 0),
                        std::min(left + width, screen.width) - std::max(left, 0),
                        std::min(top + height, screen.height) - std::max(top, 0));
        if (!bands.empty() && bands.size() == seen)
            break;
        seen = bands.size();
    }
    return bands;
}

size_t RowsOf(const std::string& text)
{
    size_t rows = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (text.find_first_not_of("\r", start) < end)
            ++rows;
        if (end == text.size())
            return rows;
        start = end + 1;
    }
}

// Boxes on a virtual X display with the font SDL's box asks for; skipped
// without them. x is the test's own connection to the display.
class SdlMessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (display.Display().empty())
            GTEST_SKIP() << "no virtual X server (Xvfb, Debian package xvfb) to show a box on";
        connection.emplace(display.Display());
        ASSERT_TRUE(*connection);
        x = connection->Get();
        {
            Testing::ScopedEnv on("DISPLAY", display.Display().c_str());
            if (!X11MessageFont::Open())
                GTEST_SKIP() << "the X server has no font for SDL's box (Debian package xfonts-base)";
        }
        // The boxes' processes, orphaned when their test process goes, end here.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

    VirtualDisplay display;
    std::optional<Testing::XConnection> connection;
    Display* x = nullptr;
};

TEST_F(SdlMessageBox, LongLinesAreShownInRowsAndTallTextsCutWithinTheScreenAndShortTextsAsTheyAre)
{
    std::u16string path = u"data\\";
    for (int i = 0; i < 30; ++i)
        path += u"a_folder_with_a_long_name\\";
    path += u"picture.png";
    std::u16string lines;
    for (int i = 1; i <= 200; ++i)
        lines += u"Line " + Utf8ToUtf16(std::to_string(i)) + u"\n";
    struct Case {
        const char* what;
        std::u16string text;
        bool broken;    // shown in more rows than the text has lines
        bool cut = false; // shown in part, ending in "..."
    } cases[] = {
        {"a damaged picture", u"The scene picture \"data\\scenes\\harbour\\layers.ini\" cannot be read as it should: "
                              u"it ends inside line 40 (\"main/lantern_lit = 512 300 64 128 255 0 40 main/lantern_g"
                              u"low_an\"), as if cut short; the layers before it are kept.",
         true},
        {"a long path", u"Can't load file\n" + path, true},
        {"a short text", u"Can't load file", false},
        {"an unknown option of 8,000 letters", u"Invalid command line parameter: -" + std::u16string(8000, u'x'),
         true, true},
        {"many short lines", lines, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxProcess box(display.Display(), c.text);
        ASSERT_FALSE(box.shown.empty());
        const std::string text = Utf16ToUtf8(c.text);
        if (c.broken) {
            EXPECT_GT(RowsOf(box.shown), RowsOf(text));
        }
        if (c.cut) {
            EXPECT_EQ(box.shown.substr(box.shown.size() - 3), "...");
            EXPECT_LT(box.shown.size(), text.size());
        }
        if (!c.broken && !c.cut) {
            EXPECT_EQ(box.shown, text);
        }
        int left = 0, top = 0, width = 0, height = 0;
        Screen screen;
        const std::vector<Band> bands = BandsOfBox(x, left, top, width, height, screen);
        ASSERT_GT(width, 0) << "no box shown";
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + width, screen.width);
        EXPECT_LE(top + height, screen.height);
        // A band for every row of text, and one for the button below them;
        // the text stands clear of the box's sides.
        ASSERT_EQ(bands.size(), RowsOf(box.shown) + 1);
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            EXPECT_GT(bands[i].left, left + 4) << "row " << i;
            EXPECT_LT(bands[i].right, left + width - 5) << "row " << i;
        }
    }
}

// A text beyond ASCII is drawn whole, whatever locale the game runs in: in
// C, Xlib would cut it at its first such character. A row of it is about
// as wide as the same row in ASCII letters.
TEST_F(SdlMessageBox, ATextBeyondAsciiIsDrawnWholeInAnyLocale)
{
    const std::u16string text = u"line 4 is not an entry (\"Caf\u00e9 \u00e0 l\u2019\u00e9t\u00e9\"), and 2 more such lines.";
    const std::u16string ascii = u"line 4 is not an entry (\"Cafe a l'ete\"), and 2 more such lines.";
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        int widths[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            BoxProcess box(display.Display(), i == 0 ? text : ascii, locale);
            int left = 0, top = 0, width = 0, height = 0;
            Screen screen;
            const std::vector<Band> bands = BandsOfBox(x, left, top, width, height, screen);
            ASSERT_GT(width, 0) << "no box shown";
            ASSERT_EQ(bands.size(), 2u) << "a row of text and the button";
            widths[i] = bands[0].right - bands[0].left;
        }
        EXPECT_GT(widths[1], 300);
        EXPECT_GE(widths[0] * 10, widths[1] * 9) << "drawn " << widths[0] << " pixels wide, in ASCII " << widths[1];
    }
}

} // namespace
} // namespace Quib
