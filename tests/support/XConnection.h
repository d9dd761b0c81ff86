#pragma once
// A test's connection to an X server on which Xlib ends no test program.
// Xlib's default answer to an error is to end the process: a window that
// closes between a listing of windows and a question about it would end
// the test program without a verdict, leaving its children behind. Here a
// request the server refuses fails alone (its call returns 0, a window
// that went is skipped), and a server that goes under a test fails that
// test, naming the display, with every later request on the connection
// failing. Xlib's handlers are the process's: the first connection
// installs them for every connection of the program.
#include <memory>
#include <string>

struct _XDisplay; // Xlib's Display

namespace Quib::Testing {

class XConnection {
public:
    explicit XConnection(const std::string& displayName);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Null when the server could not be reached.
    _XDisplay* Get() const { return display; }
    explicit operator bool() const { return display != nullptr; }
    // The errors the server answered this connection's requests with so far.
    unsigned long Errors() const;
    // Whether the server went (or the connection to it broke).
    bool Lost() const;

    struct State;

private:
    std::unique_ptr<State> state;
    _XDisplay* display = nullptr;
};

} // namespace Quib::Testing
