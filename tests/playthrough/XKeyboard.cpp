#include "tests/playthrough/XKeyboard.h"

#include "tests/support/XConnection.h"

#include <thread>

// Last: Xlib's macros (None, Bool, Status, ...) reach no header above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Quib::Playthrough {

using Clock = std::chrono::steady_clock;

namespace {

// The largest window shown on the screen, 0 when none is. A window that
// closes between the listing and the question about it is passed over.
::Window LargestShown(Display* x, XWindowAttributes& shown)
{
    ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr, largest = 0;
    unsigned count = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
            (!largest || a.width * a.height > shown.width * shown.height)) {
            largest = children[i];
            shown = a;
        }
    }
    if (children)
        XFree(children);
    return largest;
}

} // namespace

bool TypeIntoLargestWindow(const std::string& displayName, const std::string& keys, std::chrono::milliseconds wait)
{
    Testing::XConnection connection(displayName);
    Display* x = connection.Get();
    int eventBase, errorBase, major, minor;
    if (!x || !XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor))
        return false;
    const auto until = Clock::now() + wait;
    while (Clock::now() < until && !connection.Lost()) {
        XWindowAttributes shown{};
        const ::Window game = LargestShown(x, shown);
        if (!game) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // The window settles into its first board before the keys come.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const unsigned long errors = connection.Errors();
        XTestFakeMotionEvent(x, -1, shown.x + shown.width / 2, shown.y + shown.height / 2, CurrentTime);
        XSetInputFocus(x, game, RevertToParent, CurrentTime);
        XSync(x, False);
        if (connection.Errors() != errors)
            continue; // it closed before it took the focus: the next one
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bool typed = true;
        for (char key : keys) {
            const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(std::string(1, key).c_str()));
            typed = typed && code != 0;
            XTestFakeKeyEvent(x, code, True, CurrentTime);
            XTestFakeKeyEvent(x, code, False, CurrentTime);
            XSync(x, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return typed && connection.Errors() == errors && !connection.Lost();
    }
    return false;
}

} // namespace Quib::Playthrough
