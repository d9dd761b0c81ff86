#include "tests/support/XConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

// Last: Xlib's macros (None, Bool, Status, ...) reach no header above.
#include <X11/Xlib.h>

namespace Quib::Testing {

struct XConnection::State {
    std::string name;
    std::atomic<unsigned long> errors{0};
    std::atomic<bool> lost{false};
};

namespace {

std::mutex gMutex;
std::map<Display*, XConnection::State*> gConnections;

XConnection::State* StateOf(Display* display)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const auto found = gConnections.find(display);
    return found == gConnections.end() ? nullptr : found->second;
}

// The request that caused it returns failure; nothing more.
int OnError(Display* display, XErrorEvent*)
{
    if (XConnection::State* state = StateOf(display))
        ++state->errors;
    return 0;
}

// Xlib ends the process once this returns unless the connection has an
// exit handler that returns, as this file's connections have.
int OnConnectionLost(Display* display)
{
    if (!StateOf(display))
        std::fprintf(stderr, "X connection to %s broken\n", DisplayString(display));
    return 0;
}

void OnLost(Display*, void* data)
{
    auto* state = static_cast<XConnection::State*>(data);
    if (!state->lost.exchange(true))
        ADD_FAILURE() << "the X server of display " << state->name << " went away under the test";
}

} // namespace

XConnection::XConnection(const std::string& displayName) : state(std::make_unique<State>())
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        XSetErrorHandler(OnError);
        XSetIOErrorHandler(OnConnectionLost);
    });
    state->name = displayName;
    display = XOpenDisplay(displayName.c_str());
    if (!display)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    gConnections[display] = state.get();
    XSetIOErrorExitHandler(display, OnLost, state.get());
}

XConnection::~XConnection()
{
    if (!display)
        return;
    {
        // Before the close: another connection may take the address after it.
        std::lock_guard<std::mutex> lock(gMutex);
        gConnections.erase(display);
    }
    XCloseDisplay(display);
}

unsigned long XConnection::Errors() const
{
    return state->errors.load();
}

bool XConnection::Lost() const
{
    return state->lost.load();
}

} // namespace Quib::Testing
