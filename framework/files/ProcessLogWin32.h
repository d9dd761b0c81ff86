#pragma once
#include "framework/files/HtmlLogWriter.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Singletone.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quib {

class CSysInfo;

// The log written to an HTML file. The entries of one cause (one call that
// logs: its format and its source position) are written a few times; the
// rest are counted, and the count is written with the last of them as one
// entry "... (and N more like it)" before the next entry written (or when
// the log closes). So a damaged file that repeats one fault a million
// times costs a few lines.
class ProcessLogWin32 : public ProcessLog, public Singletone<ProcessLog> {
public:
    // Entries of one cause written in full, and of those the ones alike in
    // a row (the same text one after another).
    static constexpr int kEntriesPerCause = 50;
    static constexpr int kAlikeEntries = 3;
    // Causes followed; beyond them every entry is written.
    static constexpr size_t kMaxCauses = 4096;

    ProcessLogWin32() = default;
    ~ProcessLogWin32() override;

    // Opens the file and writes the time and the machine description; a
    // second open is refused.
    bool Open(std::string_view path) override;
    void LogErrorAtArgs(const char* format, FormatArgs args) override;
    void LogFlagsArgs(int flags, const char* format, FormatArgs args) override;
    void LogInfoArgs(const char* format, FormatArgs args) override;
    void SetSourcePos(std::string_view sourceFile, std::string_view compiled, std::string_view function,
                      int line) override;

    const HtmlLogWriter& Writer() const { return writer; }

private:
    friend class ProcessLog;

    void WriteSystemInformation(const CSysInfo& info);
    // A position serves the one entry written after it.
    void ForgetSourcePos();
    // The key of the call that logs: its format and the position set.
    std::string CauseOf(char kind, const char* format) const;
    // Whether an entry of the cause is written; the counts held of other
    // causes are written first.
    bool Admit(const std::string& cause, const std::string& text, int flags);
    void WriteHeldCounts(bool toDebugger = true);
    void WriteFlagged(int flags, std::string formatted);

    struct Cause {
        int written = 0;
        int alike = 0; // entries in a row with the text of the last one
        std::string lastText;
        int64_t held = 0; // counted since the last count was written
        std::string heldText;
        int heldFlags = 0;
    };

    std::string modulePath;
    std::string sourceFile;
    std::string compiled;
    std::string function;
    int line = 0;
    HtmlLogWriter writer;
    std::unordered_map<std::string, Cause> causes;
    std::vector<std::string> heldCauses; // in the order they were first held
};

} // namespace Quib
