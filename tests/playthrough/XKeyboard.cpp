#include "tests/playthrough/XKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace Quib::Playthrough {

using Clock = std::chrono::steady_clock;

bool TypeIntoLargestWindow(const std::string& displayName, const std::string& keys, std::chrono::milliseconds wait)
{
    Display* x = XOpenDisplay(displayName.c_str());
    if (!x)
        return false;
    int eventBase, errorBase, major, minor;
    bool typed = false;
    if (XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor)) {
        ::Window game = 0;
        XWindowAttributes shown{};
        const auto until = Clock::now() + wait;
        while (!game && Clock::now() < until) {
            ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(x, root, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count; ++i) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
                        (!game || a.width * a.height > shown.width * shown.height)) {
                        game = children[i];
                        shown = a;
                    }
                }
                XFree(children);
            }
            if (!game)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (game) {
            // The window settles into its first board before the keys come.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            XTestFakeMotionEvent(x, -1, shown.x + shown.width / 2, shown.y + shown.height / 2, CurrentTime);
            XSetInputFocus(x, game, RevertToParent, CurrentTime);
            XSync(x, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            typed = true;
            for (char key : keys) {
                const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(std::string(1, key).c_str()));
                typed = typed && code != 0;
                XTestFakeKeyEvent(x, code, True, CurrentTime);
                XTestFakeKeyEvent(x, code, False, CurrentTime);
                XSync(x, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    XCloseDisplay(x);
    return typed;
}

} // namespace Quib::Playthrough
