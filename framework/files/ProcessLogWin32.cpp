/*
 * Writes the process log as an HTML page through HtmlLogWriter and mirrors each entry to the
 * debugger as plain text, keeping one shared instance that is created on first use. A caller sets
 * a source position with SetSourcePos and then logs one entry through LogErrorAtArgs, LogFlagsArgs
 * or LogInfoArgs. Each of these formats the message, takes the log mutex, asks Admit whether the
 * entry's cause may still be written, writes the entry and forgets the position. Admit keeps
 * per-cause counts in causes and the order of suppressed causes in heldCauses. WriteHeldCounts
 * turns those into summary entries before the next admitted entry, before a new file opens, and on
 * destruction.
 */
#include "framework/files/ProcessLogWin32.h"

#include "framework/files/CSysInfo.h"
#include "platform/Folders.h"

#include <algorithm>
#include <ctime>

namespace Quib {

namespace {

// Messages are cut to this many bytes before the cause and alike comparisons, so two messages that
// differ only beyond it count as the same text.
constexpr size_t kMaxMessage = 4095;

// substr clamps the count, so a text shorter than the limit is copied whole; for example
// Cut("abc", 255) gives "abc".
std::string Cut(std::string_view text, size_t limit) { return std::string(text.substr(0, limit)); }

// This is read anew on every SetSourcePos, so an error block names the executable path as it
// stands at that call.
std::string ModulePath() { return Cut(ExecutablePath(), 259); }

// The milliseconds come from the nanosecond part, so 123456789 ns gives 123, and they are stored
// only when a pointer is passed.
tm LocalNow(int* milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    if (milliseconds)
        *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return local;
}

// "hh:mm:ss.mmm"
std::string TimeOfDay()
{
    int ms = 0;
    tm t = LocalNow(&ms);
    return StrFormat("%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec, ms);
}

// An entry in two forms: for the page, with the texts that came from outside
// escaped, and plain for the debugger.
struct EntryText {
    std::string html;
    std::string plain;
};

// Braced initialization evaluates in order, so the escaped copy is made before text is moved into
// the plain member.
EntryText Plain(std::string text) { return {HtmlLogWriter::EscapeHtml(text), std::move(text)}; }
// Markup goes to the page as it stands and to the debugger as its words.
EntryText Markup(std::string text)
{
    // The plain form is taken before text is moved into the result, because the move leaves text
    // unspecified.
    std::string plain = HtmlLogWriter::PlainOfMarkup(text);
    return {std::move(text), std::move(plain)};
}

// These overloads pick one form of each piece for Compose: an EntryText yields its html or plain
// string, and any other value, such as a number, passes unchanged to both.
const std::string& HtmlOf(const EntryText& t) { return t.html; }
const std::string& PlainOf(const EntryText& t) { return t.plain; }
template <class T>
const T& HtmlOf(const T& v) { return v; }
template <class T>
const T& PlainOf(const T& v) { return v; }

// Formats both forms; string pieces must come as EntryText.
template <class... A>
EntryText Compose(const char* format, const A&... pieces)
{
    // Raw strings are rejected at compile time, so every text that reaches the page has been
    // wrapped by Plain or Markup.
    static_assert(((!std::is_convertible_v<A, std::string_view>) && ...), "wrap texts in Plain or Markup");
    // The same format is applied twice, once with the html forms and once with the plain forms;
    // for example, Compose("%s(%d)", Plain(name), 7) gives the page the escaped name followed by
    // "(7)", and the debugger the raw name followed by "(7)".
    return {StrFormat(format, HtmlOf(pieces)...), StrFormat(format, PlainOf(pieces)...)};
}

} // namespace

ProcessLog* ProcessLog::GetInstance()
{
    // The log is created under the instance mutex, so two threads logging for the first time still
    // make one log; it is only created here, not opened.
    std::lock_guard lock(ProcessLogWin32::InstanceMutex());
    ProcessLog* instance = ProcessLogWin32::Instance();
    if (!instance) {
        instance = new ProcessLogWin32;
        ProcessLogWin32::SetInstance(instance);
    }
    return instance;
}

ProcessLogWin32::~ProcessLogWin32()
{
    {
        // The shared pointer is cleared only while it still points here, so a later GetInstance
        // creates a new log.
        std::lock_guard lock(InstanceMutex());
        if (Instance() == this)
            SetInstance(nullptr);
    }
    std::lock_guard lock(Mutex());
    // Into the file only: at the exit the debugger's sink may be gone.
    WriteHeldCounts(false);
    writer.Close();
}

void ProcessLogWin32::SetSourcePos(std::string_view newSourceFile, std::string_view newCompiled,
                                   std::string_view newFunction, int newLine)
{
    // The texts are cut to fixed lengths and stay set until ForgetSourcePos, which every logging
    // path calls after its one entry, whether that entry is written or held.
    std::lock_guard lock(Mutex());
    modulePath = ModulePath();
    sourceFile = Cut(newSourceFile, 255);
    compiled = Cut(newCompiled, 255);
    function = Cut(newFunction, 2047);
    line = newLine;
}

bool ProcessLogWin32::Open(std::string_view path)
{
    std::lock_guard lock(Mutex());
    // Any position left over is cleared, so an entry after Open names a position only if one is
    // set anew.
    sourceFile.clear();
    compiled.clear();
    function.clear();
    line = 0;
    // A new file counts its causes afresh.
    if (writer.IsOpen())
        WriteHeldCounts();
    // Causes are forgotten even if the open below fails; the old file's held counts were written
    // just above, so the limits start from zero.
    causes.clear();
    if (!writer.Open(path))
        return false;
    // tm_mon counts from 0, hence the + 1, and tm_year counts from 1900, so % 100 leaves two
    // digits.
    tm t = LocalNow(nullptr);
    writer.WriteEntry(StrFormat("System time: [%02d-%02d-%02d %02d:%02d:%02d]", t.tm_mon + 1, t.tm_mday,
                                t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec),
                      LOG_INFO);
    CSysInfo info;
    info.Gather();
    // The debugger gets the line as the page has it.
    const std::string crash = "Go to: <a href='#crash'>Crash dump</a>";
    writer.WriteEntry(crash, LOG_INFO, crash);
    WriteSystemInformation(info);
    writer.Flush();
    return true;
}

void ProcessLogWin32::WriteSystemInformation(const CSysInfo& info)
{
    writer.WriteEntry("System information", LOG_BLOCK_START);
    // Every text reported by the system passes through Plain and is escaped for the page; memory
    // sizes are bytes shifted right by 20, so 8589934592 gives 8192M.
    const EntryText lines[] = {
        Compose("%s build=%d", Plain(info.windowsName), info.build),
        Compose("WinMajor=%d WinMinor=%d", info.majorVersion, info.minorVersion),
        Compose("CPUs: %d Speed=%d", info.processorCount, info.processorMHz),
        Compose("%s %s %s", Plain(info.processorName), Plain(info.processorVendor), Plain(info.processorIdentifier)),
        Compose("Total size of physical memory=%dM", static_cast<int>(info.totalPhysical >> 20)),
        Compose("Size of physical memory available=%dM", static_cast<int>(info.availablePhysical >> 20)),
        Compose("IE version: %d.%d.%d.%d", info.ieVersion[0], info.ieVersion[1], info.ieVersion[2], info.ieVersion[3]),
        Compose("ADO version: %d.%d.%d.%d", info.adoVersion[0], info.adoVersion[1], info.adoVersion[2],
                info.adoVersion[3]),
        Compose("User=%s (Admin rights=%d)", Plain(info.userName), info.isAdmin ? 1 : 0),
    };
    for (const EntryText& line : lines)
        writer.WriteEntry(line.html, LOG_INFO, line.plain);
    writer.WriteEntry("", LOG_BLOCK_END);
}

std::string ProcessLogWin32::CauseOf(char kind, const char* format) const
{
    // The key joins the kind letter, the position last set and the unformatted format string,
    // never the arguments, so one call site is one cause whatever it prints; a null format counts
    // as empty.
    return StrFormat("%c%s(%d)|%s", kind, sourceFile, line, format ? format : "");
}

bool ProcessLogWin32::Admit(const std::string& key, const std::string& text, int flags)
{
    // Until a file is open nothing is counted and every entry passes.
    if (!writer.IsOpen())
        return true;
    auto found = causes.find(key);
    if (found == causes.end()) {
        // Once kMaxCauses keys are tracked, a new cause is not added: held counts are written and
        // the entry passes, so untracked causes are never suppressed.
        if (causes.size() >= kMaxCauses) {
            WriteHeldCounts();
            return true;
        }
        found = causes.emplace(key, Cause()).first;
    }
    Cause& cause = found->second;
    // alike counts a run of identical texts: it goes up only when the text equals the previous
    // one, and otherwise restarts at 1 and remembers the new text; for example the texts A, A, A,
    // A give 1, 2, 3, 4, and the fourth is held because kAlikeEntries is 3.
    cause.alike = cause.alike > 0 && text == cause.lastText ? cause.alike + 1 : 1;
    if (cause.alike == 1)
        cause.lastText = text;
    // written only resets in Open, so after kEntriesPerCause written entries every later entry of
    // the cause is held, and held entries never raise written.
    if (cause.alike > kAlikeEntries || cause.written >= kEntriesPerCause) {
        // held starts from 0, so only the first hold adds the key to heldCauses; the latest text
        // and flags replace earlier ones for the summary.
        if (cause.held++ == 0)
            heldCauses.push_back(key);
        cause.heldText = text;
        cause.heldFlags = flags;
        return false;
    }
    // Pending summaries of every held cause, including this one, are written just ahead of the
    // admitted entry.
    WriteHeldCounts();
    ++cause.written;
    return true;
}

void ProcessLogWin32::WriteHeldCounts(bool toDebugger)
{
    for (const std::string& key : heldCauses) {
        Cause& cause = causes[key];
        // The count stays whole: the text gives way where the entry would
        // be cut (in the debugger's copy too, one character shorter).
        const EntryText head = Compose("%s : ", Markup(TimeOfDay()));
        const std::string count = StrFormat(" (and %lld more like it)", static_cast<long long>(cause.held));
        const EntryText text = Plain(cause.heldText);
        // room is what is left of kMaxEntry - 1 after the head and the count, clamped at 0 by the
        // min; if kMaxEntry were 100, a 15-byte head and the 21-byte count for 5 held entries
        // would leave 63 bytes.
        const size_t room = HtmlLogWriter::kMaxEntry - 1 - std::min(HtmlLogWriter::kMaxEntry - 1,
                                                                    head.html.size() + count.size());
        const std::string html = head.html + std::string(HtmlLogWriter::CutHtml(text.html, room)) + count;
        const std::string plain = head.plain + text.plain.substr(0, room) + count;
        // When toDebugger is false, an empty plain text is passed instead of the summary.
        writer.WriteEntry(html, cause.heldFlags, toDebugger ? std::string_view(plain) : "");
        // held returns to 0, so the next suppressed entry starts a new count and adds the key to
        // heldCauses again.
        cause.held = 0;
    }
    if (!heldCauses.empty())
        writer.Flush();
    heldCauses.clear();
}

void ProcessLogWin32::LogErrorAtArgs(const char* format, FormatArgs args)
{
    // The message is formatted and cut outside the lock; only admission and writing run under it.
    EntryText message = Plain(Cut(StrFormatArgs(format, args), kMaxMessage));
    std::lock_guard lock(Mutex());
    // A suppressed error still forgets its position, so the position cannot label a later entry.
    if (!Admit(CauseOf('e', format), message.plain, LOG_ERROR)) {
        ForgetSourcePos();
        return;
    }
    EntryText source = Plain(sourceFile);
    const EntryText entries[] = {
        Compose("%s(%d) : %s : %s", source, line, Markup(TimeOfDay()), message),
        Compose(">>>>>Module: %s", Plain(modulePath)),
        Compose(">>>>>File: %s(%d)", source, line),
        Compose(">>>>>Func: %s", Plain(function)),
        Compose(">>>>>Compiled at: %s", Plain(compiled)),
    };
    // The headline opens the block and the module, file, function and build lines follow inside it
    // as error entries.
    writer.WriteEntry(entries[0].html, LOG_BLOCK_START, entries[0].plain);
    for (size_t i = 1; i < std::size(entries); ++i)
        writer.WriteEntry(entries[i].html, LOG_ERROR, entries[i].plain);
    writer.WriteEntry("", LOG_BLOCK_END);
    writer.Flush();
    ForgetSourcePos();
}

void ProcessLogWin32::ForgetSourcePos()
{
    sourceFile.clear();
    compiled.clear();
    function.clear();
    line = 0;
}

void ProcessLogWin32::LogFlagsArgs(int flags, const char* format, FormatArgs args)
{
    std::string formatted = Cut(StrFormatArgs(format, args), kMaxMessage);
    // For admission, the flags are part of the key, so one format logged with different flags
    // counts as separate causes; LOG_MARKUP is dropped from the held flags because a summary
    // escapes its text with Plain.
    std::lock_guard lock(Mutex());
    // Block marks keep the blocks whole.
    if (!(flags & (LOG_BLOCK_START | LOG_BLOCK_END)) &&
        !Admit(CauseOf('f', format) + std::to_string(flags), formatted, flags & ~LOG_MARKUP)) {
        ForgetSourcePos();
        return;
    }
    WriteFlagged(flags, std::move(formatted));
}

void ProcessLogWin32::WriteFlagged(int flags, std::string formatted)
{
    EntryText text = (flags & LOG_MARKUP) ? Markup(std::move(formatted)) : Plain(std::move(formatted));
    // Block start and end entries never carry the time or position prefixes.
    if (flags & (LOG_BLOCK_START | LOG_BLOCK_END))
        flags |= LOG_NO_TIME | LOG_NO_SOURCE;
    if (!(flags & LOG_NO_TIME))
        text = Compose("%s : %s", Markup(TimeOfDay()), text);
    // Only an entry whose position was set just before it names one.
    if (!(flags & LOG_NO_SOURCE) && !sourceFile.empty())
        text = Compose("%s(%d) : %s", Plain(sourceFile), line, text);
    // The position wraps the time, so an entry reads file(line) : hh:mm:ss.mmm : text.
    writer.WriteEntry(text.html, flags, text.plain);
    writer.Flush();
    ForgetSourcePos();
}

void ProcessLogWin32::LogInfoArgs(const char* format, FormatArgs args)
{
    std::string text = Cut(StrFormatArgs(format, args), kMaxMessage);
    std::lock_guard lock(Mutex());
    // Info entries pass the same admission under kind 'i' and are written with plain text and the
    // usual prefixes.
    if (!Admit(CauseOf('i', format), text, LOG_INFO)) {
        ForgetSourcePos();
        return;
    }
    WriteFlagged(LOG_INFO, std::move(text));
}

} // namespace Quib
