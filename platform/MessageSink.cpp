/*
 * Routes debug text and message boxes through a replaceable sink whose default writes them to
 * standard error. The free functions send boxes through ShowMessageBoxOnce, which skips an OK-only
 * box when the same caption and text were already shown since the last NotePlayerAction. Also
 * formats box texts: adds the file name when the text lacks it, and wraps lines to a pixel width
 * with a row limit.
 */
#include "platform/MessageSink.h"

#include "platform/ConsoleWriter.h"
#include "platform/ServiceSlot.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Quib {

namespace {
constinit ServiceSlot<MessageSink, StderrSink> gSink;
} // namespace

int DefaultAnswer(unsigned style)
{
    // A yes/no box answers Yes; every other style answers OK.
    return (style & kMessageBoxButtonsMask) == MB_YESNO ? IDYES : IDOK;
}

namespace {

// A file name as texts are searched for it: lower case, forward slashes.
std::string FileKey(std::string_view file)
{
    std::string key;
    key.reserve(file.size());
    for (char c : file)
        key += c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return key;
}

} // namespace

std::string TextNamingFile(std::string_view text, std::string_view file)
{
    std::string result(text);
    // A text already naming the file (C:\Data\A.txt against c:/data/a.txt) comes back unchanged.
    if (file.empty() || FileKey(text).find(FileKey(file)) != std::string::npos)
        return result;
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    result += "File: ";
    result += file;
    return result;
}

namespace {

// The bytes of the UTF-8 character at `at` (1 for a stray byte), within the end.
size_t Utf8CharLength(std::string_view text, size_t at, size_t end)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Lead bytes below 0xC0, ASCII or stray continuation bytes, count as one byte.
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, end - at);
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return i;
    return length;
}

// The rows after the first maxRows left out, the last one kept ending in an
// ellipsis: as much of it as fits beside the ellipsis.
std::string KeepRows(std::string text, int width, const std::function<int(std::string_view)>& charWidth,
                     int maxRows)
{
    size_t end = 0;
    // Finds the newline ending row maxRows (at least 1); with maxRows 2 and "a\nb\nc" that is
    // offset 3. Fewer rows leave the text whole.
    for (int row = 0; row < std::max(maxRows, 1); ++row) {
        end = text.find('\n', row ? end + 1 : 0);
        if (end == std::string::npos)
            return text;
    }
    if (end > 0 && text[end - 1] == '\r')
        --end;
    // Only line ends left out: nothing is missing.
    if (text.find_first_not_of("\r\n", end) == std::string::npos) {
        text.resize(end);
        return text;
    }
    size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    constexpr std::string_view kEllipsis = "...";
    // The room left beside the three dots may be negative, and then nothing of the last row is
    // kept.
    int64_t room = int64_t(width);
    for (char dot : kEllipsis)
        room -= charWidth(std::string_view(&dot, 1));
    size_t kept = start;
    for (int64_t used = 0; kept < end;) {
        const size_t length = Utf8CharLength(text, kept, end);
        used += charWidth(std::string_view(text).substr(kept, length));
        if (used > room)
            break;
        kept += length;
    }
    text.resize(kept);
    text += kEllipsis;
    return text;
}

} // namespace

std::string WrapMessageLines(std::string_view text, int width, const std::function<int(std::string_view)>& charWidth,
                             int maxRows)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    size_t lineStart = 0;
    // `<=` still handles the empty line after a trailing newline, or an empty text; the loop ends
    // through its breaks.
    while (lineStart <= text.size()) {
        const size_t newline = text.find('\n', lineStart);
        const size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
        // A CR before the line end belongs to the end.
        const size_t end = lineEnd > lineStart && text[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
        size_t row = lineStart;
        for (;;) {
            int64_t used = 0;
            size_t at = row, blank = std::string_view::npos;
            while (at < end) {
                const size_t length = Utf8CharLength(text, at, end);
                used += charWidth(text.substr(at, length));
                // A row always takes its first character, so a character wider than the width
                // still moves the wrap forward.
                if (used > width && at > row)
                    break;
                // Only blanks that fit are remembered as break points.
                if (text[at] == ' ')
                    blank = at;
                at += length;
            }
            if (at >= end) {
                out.append(text.substr(row, end - row));
                break;
            }
            // The row ends at the blank that does not fit, else after the
            // last blank, else between two characters.
            size_t cut = at, next = at;
            // The blank at the break is dropped rather than starting the next row.
            if (text[at] == ' ')
                next = at + 1;
            else if (blank != std::string_view::npos && blank > row)
                cut = blank, next = blank + 1;
            out.append(text.substr(row, cut - row));
            out += '\n';
            row = next;
        }
        // The CR taken off before wrapping goes back at the line's end.
        out.append(text.substr(end, lineEnd - end));
        if (newline == std::string_view::npos)
            break;
        out += '\n';
        lineStart = newline + 1;
    }
    return KeepRows(std::move(out), width, charWidth, maxRows);
}

bool MessageSink::Repeats(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    // Only OK-only boxes are ever skipped; boxes that ask a question always show.
    if ((style & kMessageBoxButtonsMask) != MB_OK)
        return false;
    // Boxes of distinct texts are each shown; past this many, the oldest are forgotten.
    constexpr size_t kRemembered = 256;
    std::u16string key(caption);
    // The NUL between caption and text keeps different splits of the same characters apart.
    key += u'\0';
    key += text;
    std::lock_guard lock(repeatsMutex);
    if (shownSinceAction.count(key))
        return true;
    // Once 256 keys are held, the whole set is cleared, not just the oldest entries.
    if (shownSinceAction.size() >= kRemembered)
        shownSinceAction.clear();
    shownSinceAction.insert(std::move(key));
    return false;
}

int MessageSink::ShowMessageBoxOnce(std::string_view text, std::string_view caption, unsigned style)
{
    // Converting to UTF-16 lets the narrow and wide calls for the same text share one key.
    if (Repeats(Windows1252ToUtf16(text), Windows1252ToUtf16(caption), style))
        return IDOK;
    return ShowMessageBox(text, caption, style);
}

int MessageSink::ShowMessageBoxOnceW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    if (Repeats(text, caption, style))
        return IDOK;
    return ShowMessageBoxW(text, caption, style);
}

void MessageSink::NotePlayerAction()
{
    std::lock_guard lock(repeatsMutex);
    shownSinceAction.clear();
}

int MessageSink::ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    return ShowMessageBox(Utf16ToWindows1252(text), Utf16ToWindows1252(caption), style);
}

void StderrSink::DebugOutput(std::string_view text)
{
    std::string line(text);
    // Adds a newline only when the text lacks one at its end.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    ConsoleWriter::Stderr().Write(line);
}

int StderrSink::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style)
{
    std::string line = "[";
    line.append(caption);
    line += "] ";
    line.append(text);
    line += '\n';
    ConsoleWriter::Stderr().Write(line);
    // No one is asked, so the style's default answer is returned.
    return DefaultAnswer(style);
}

MessageSink& GetMessageSink()
{
    return gSink.Get();
}

void SetMessageSink(MessageSink* sink)
{
    gSink.Set(sink);
}

void OutputDebugString(std::string_view text)
{
    GetMessageSink().DebugOutput(text);
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style)
{
    // The free functions go through the once-only path, so repeats are skipped here too.
    return GetMessageSink().ShowMessageBoxOnce(text, caption, style);
}

int ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    return GetMessageSink().ShowMessageBoxOnceW(text, caption, style);
}

void NotePlayerAction()
{
    GetMessageSink().NotePlayerAction();
}

void NoteExitBegun()
{
    GetMessageSink().NoteExitBegun();
}

} // namespace Quib
