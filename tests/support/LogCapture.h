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

private:
    // Opens the log afresh before the sink listens: the counts of entries an
    // earlier test left held are written out then, not into this capture.
    struct FreshLog {
        FreshLog();
    } freshLog;
    CapturingSink sink;
};

} // namespace Quib::Testing
