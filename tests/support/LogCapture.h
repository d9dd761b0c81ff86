#pragma once
// The process log caught as debugger output, for one test.
#include "platform/headless/CapturingSink.h"

#include <string>
#include <string_view>

namespace Quib::Testing {

// The process log, opened for the test program, with its entries caught
// for one test.
class LogCapture {
public:
    LogCapture();
    // Entries that hold the text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    std::string All() const;
    // What the log file gained since the capture began (its HTML): what
    // was told in the log, not on the debugger output alone.
    std::string Written() const;

private:
    // Opens the log afresh before the sink listens: the counts of entries an
    // earlier test left held are written out then, not into this capture.
    struct FreshLog {
        FreshLog();
    } freshLog;
    CapturingSink sink;
    size_t start = 0; // the log file's size when the capture began
};

} // namespace Quib::Testing
