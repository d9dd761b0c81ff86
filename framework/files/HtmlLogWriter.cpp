/*
 * Writes the HTML log page. Open creates the file and writes the head lines, WriteEntry wraps each
 * entry in a font tag plus a div or span chosen by the flags, and Close ends the body. Every byte
 * goes through Put, which turns each LF into CR LF. The static helpers escape text, cut it at a
 * safe point or strip markup back to plain text.
 */
#include "framework/files/HtmlLogWriter.h"

#include "framework/files/PrintfFormat.h"
#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Quib {

namespace {

constexpr size_t kMaxEntry = HtmlLogWriter::kMaxEntry;

// Open writes these in order; Put expands their embedded "\n" to CR LF.
const char* const kHead[] = {
    "<html>",
    "<head>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">",
    "<meta http-equiv=Content-Language content=ru>",
    "<style>\nbody {font-family:verdana;}\n",
    "hr { size:1px;color:000000 }\n",
    "div.error { border-width:0 0 0 0px;border-style:solid;border-color:FF0000;color:AA0000;background:#CCCCCC;"
    "font-weight:bold;padding-bottom:0px; }\n",
    "span.info { color:000000; }\n",
    "div.block { border-width:1px;border-style:solid;border-color:000000;padding:3px;margin-bottom:5px; }\n"
    " div.blockhead { border-width:0px;padding:3px; font-weight:bold ;color:000000;background:#DDDDDD;}\n ",
    "</style>",
    "</head>",
    "<body>",
};

std::string FileNamePart(std::string_view path)
{
    // Both separators count: "logs\\a/log.html" gives "log.html".
    size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

HtmlLogWriter::~HtmlLogWriter() { Close(); }

bool HtmlLogWriter::Open(std::string_view filePath)
{
    if (open)
        return false;
    std::string name = FileNamePart(filePath);
    // These are tried in order: the path as given, its bare file name, then that name in the
    // documents folder.
    const std::string tries[] = {std::string(filePath), name, DocumentsFolder() + "\\" + name};
    for (const std::string& attempt : tries) {
        // Fallbacks are skipped when the path has no file-name part, for instance one ending in a
        // slash.
        if (attempt.empty() || (attempt != filePath && name.empty()))
            continue;
        file = OpenFile(attempt, "w");
        if (file) {
            // Records where the file actually went, which may not be the path requested.
            path = ResolveExistingPath(attempt);
            break;
        }
    }
    if (!file)
        return false;
    // This is set before the head is written because WriteEntry checks it; Put itself only needs
    // the file.
    open = true;
    for (const char* part : kHead)
        Put(part);
    return true;
}

void HtmlLogWriter::Close()
{
    // A second Close, or a Close after a failed Open, does nothing; the destructor relies on this.
    if (!file)
        return;
    Put("</body>");
    std::fclose(file);
    file = nullptr;
    open = false;
}

void HtmlLogWriter::Flush()
{
    if (file)
        std::fflush(file);
}

std::string HtmlLogWriter::EscapeHtml(std::string_view text)
{
    std::string out;
    // Only '&', '<' and '>' are replaced; quotes pass through unchanged.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string HtmlLogWriter::PlainOfMarkup(std::string_view markup)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {{"&amp;", '&'},  {"&lt;", '<'},
                                                                      {"&gt;", '>'},   {"&quot;", '"'},
                                                                      {"&#39;", '\''}, {"&nbsp;", ' '}};
    std::string out;
    out.reserve(markup.size());
    // Everything from '<' to the next '>' is dropped, and a '<' with no '>' ends the output.
    // Example: "a&lt;b<i>c</i>" gives "a<bc". An unknown entity such as "&x;" is copied character
    // by character.
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '<') {
            const size_t end = markup.find('>', i);
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        if (markup[i] == '&') {
            const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                             [&](const auto& e) { return markup.substr(i).starts_with(e.first); });
            if (entity != std::end(kEntities)) {
                out += entity->second;
                // One less than the length, because the loop's ++i moves past the last character.
                i += entity->first.size() - 1;
                continue;
            }
        }
        out += markup[i];
    }
    return out;
}

std::string_view HtmlLogWriter::CutHtml(std::string_view text, size_t limit)
{
    if (text.size() > limit) {
        text = text.substr(0, limit);
        size_t amp = text.rfind('&');
        // After cutting, a '&' among the last five characters with no ';' after it marks a broken
        // escape, and the text is cut before it. Example: limit 10 turns "abcdefg&amp;x" into
        // "abcdefg&am"; the '&' is at 7, 7 + 6 > 10 and there is no ';', so the result is
        // "abcdefg".
        if (amp != std::string_view::npos && amp + 6 > text.size() && text.find(';', amp) == std::string_view::npos)
            text = text.substr(0, amp);
    }
    return text;
}

void HtmlLogWriter::Put(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        // Text ending in "\n" writes its CR LF, then start equals the size and the loop stops.
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::fwrite(text.data() + start, 1, end - start, file);
        if (lf == std::string_view::npos)
            break;
        std::fwrite("\r\n", 1, 2, file);
        start = lf + 1;
    }
}

namespace {

std::string_view CutEntry(std::string_view text)
{
    // The cut comes first, so a line feed that lands at the cut point is also removed.
    text = HtmlLogWriter::CutHtml(text, kMaxEntry);
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return text;
}

} // namespace

// The debugger copy is the same text.
void HtmlLogWriter::WriteEntry(std::string_view text, int flags) { WriteEntry(text, flags, text); }

void HtmlLogWriter::WriteEntry(std::string_view text, int flags, std::string_view debugText)
{
    if (!open)
        return;
    text = CutEntry(text);
    debugText = CutEntry(debugText);

    // A half flag wins over a full one, so RED|HALF_RED gives 127. Example: LOG_RED|LOG_HALF_BLUE
    // writes "#ff007f".
    int red = (flags & LOG_HALF_RED) ? 127 : (flags & LOG_RED) ? 255 : 0;
    int green = (flags & LOG_HALF_GREEN) ? 127 : (flags & LOG_GREEN) ? 255 : 0;
    int blue = (flags & LOG_HALF_BLUE) ? 127 : (flags & LOG_BLUE) ? 255 : 0;
    // The size starts at 1, with +1 for LARGER and +1 unless SMALLER: plain gives 2, LARGER 3,
    // SMALLER 1, and both together 2.
    int size = ((flags & LOG_LARGER) ? 2 : 1) + ((flags & LOG_SMALLER) ? 0 : 1);
    Put(StrFormat("<font face=\"%s\" size=\"%d\" color=\"#%.2x%.2x%.2x\">",
                  (flags & LOG_FIXED_FONT) ? "fixedsys" : "Verdana", size, red, green, blue));

    enum class Kind { Plain, Error, Info, BlockStart, BlockEnd } kind = Kind::Plain;
    // Only one kind applies, with precedence error, then info, then block start, then block end.
    if (flags & LOG_ERROR)
        kind = Kind::Error;
    else if (flags & LOG_INFO)
        kind = Kind::Info;
    else if (flags & LOG_BLOCK_START)
        kind = Kind::BlockStart;
    else if (flags & LOG_BLOCK_END)
        kind = Kind::BlockEnd;

    switch (kind) {
    case Kind::Error: Put("<div class=\"error\">"); break;
    case Kind::Info: Put("<span class=\"info\">"); break;
    // The closing "</div>" after the text ends only the head, so the block div stays open until a
    // later BlockEnd entry closes it.
    case Kind::BlockStart: Put("<div class=\"block\"><div class=\"blockhead\">"); break;
    case Kind::BlockEnd: Put("</div>\n"); break;
    case Kind::Plain: break;
    }
    if (flags & LOG_BOLD)
        Put("<b>");
    if (flags & LOG_ITALIC)
        Put("<i>");
    if (flags & LOG_UNDERLINE)
        Put("<u>");
    Put(text);
    if (flags & LOG_BOLD)
        Put("</b>");
    if (flags & LOG_ITALIC)
        Put("</i>");
    if (flags & LOG_UNDERLINE)
        Put("</u>");
    // NO_CLOSE leaves the kind's div or span open; the font tag is still closed.
    if (!(flags & LOG_NO_CLOSE)) {
        switch (kind) {
        case Kind::Error: Put("</div>\n"); break;
        case Kind::Info: Put("</span>\n<br>"); break;
        case Kind::BlockStart: Put("</div>\n"); break;
        case Kind::BlockEnd: break;
        case Kind::Plain: Put("<br>"); break;
        }
    }
    Put("</font>");

    if (!debugText.empty()) {
        // The copy is already cut to kMaxEntry and has lost its final LF; it is trimmed one more
        // character so that, with the newline added, it stays within kMaxEntry.
        std::string debug(debugText.substr(0, kMaxEntry - 1));
        debug += '\n';
        OutputDebugString(debug);
    }
}

} // namespace Quib
