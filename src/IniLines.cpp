/*
 * Reads ini-form data files whole through the archive layer and builds the pieces of messages that
 * describe damage in them. ReadIniFile gathers the text up to a bound. UnendedLastLine,
 * CutLastLine and LineAtOffset find lines using the same counting ForEachIniLine uses. ShownLine,
 * DamagedLines, ZeroByteProblem and CutShortProblem turn lines into message text, and Counted and
 * OneOrMany choose singular or plural words.
 */
#include "src/IniLines.h"

#include "framework/files/PakInterface.h"
#include "framework/files/PrintfFormat.h"
#include "platform/FileNames.h"

#include <cerrno>

namespace Quib {

bool IniFileText::Missing() const
{
    // Only "no such file" and "a path component is not a directory" count as missing; every other
    // open error is reported with its errno text.
    return !found && (openError == ENOENT || openError == ENOTDIR);
}

std::string IniFileText::OpenProblem() const
{
    return Missing() ? "not found" : "cannot be opened (" + FileErrorText(openError) + ")";
}

IniFileText ReadIniFile(const std::string& path, size_t maxSize)
{
    IniFileText read;
    // errno is reset so that a value left over from an earlier call is not taken as this open's
    // error. When the open fails without setting errno, ENOENT is assumed, which reads as missing.
    errno = 0;
    PakFile* file = PakFOpen(path);
    read.found = file != nullptr;
    if (!file) {
        read.openError = errno ? errno : ENOENT;
        return read;
    }
    char buffer[16384];
    while (size_t count = PakFRead(buffer, 1, sizeof buffer, file)) {
        // A chunk that would pass maxSize is dropped whole rather than cut. With maxSize 20000 and
        // a 30000-byte file, the first 16384 bytes are kept, the next 13616 would reach 30000, and
        // fits becomes false. A file of exactly maxSize still fits.
        if (read.text.size() + count > maxSize) {
            read.fits = false;
            break;
        }
        read.text.append(buffer, count);
    }
    PakFClose(file);
    return read;
}

std::optional<IniLine> UnendedLastLine(std::string_view text)
{
    // An empty text, or one ending in CR or LF, has no unended line.
    if (text.empty() || text.back() == '\n' || text.back() == '\r')
        return std::nullopt;
    const size_t end = text.find_last_of("\r\n");
    // For "a=1\nb", end is 3, start is 4, and the line is "b" numbered 2.
    const size_t start = end == std::string_view::npos ? 0 : end + 1;
    return IniLine{text.substr(start), LineAtOffset(text, start), false};
}

std::optional<IniLine> CutLastLine(std::string_view text)
{
    std::optional<IniLine> last = UnendedLastLine(text);
    if (last && IsBlankText(last->text))
        return std::nullopt;
    return last;
}

int LineAtOffset(std::string_view text, size_t offset)
{
    int lineNumber = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lineNumber;
    }
    return lineNumber;
}

std::string ShownLine(std::string_view line)
{
    // ASCII dots: the box may fall back to ASCII, and the log is in the
    // code page.
    constexpr size_t kShown = 60;
    std::string out(line.substr(0, kShown));
    for (char& c : out) {
        // Control bytes, and the five bytes the code page leaves undefined.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
            byte == 0x9D)
            c = '?';
    }
    // The limit is 60 bytes. "..." is added only when the line was longer, so a line of exactly 60
    // bytes is shown whole.
    return line.size() > kShown ? out + "..." : out;
}

bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsIniSpace);
}

void DamagedLines::Add(const IniLine& line, std::string_view why)
{
    // Only the first line added is described; later ones just raise the count.
    if (++count == 1)
        first = StrFormat("line %d %s (\"%s\")", line.number, why, ShownLine(line.text));
}

std::string DamagedLines::Told() const
{
    // Three lines added give the first one's text followed by ", and 2 more such lines".
    return count > 1 ? first + ", and " + Counted(size_t(count - 1), "more such line", "more such lines") : first;
}

std::string ZeroByteProblem(std::string_view text)
{
    const size_t zero = text.find('\0');
    // Only the line of the first zero byte is reported.
    return zero == std::string_view::npos
               ? std::string()
               : StrFormat("a zero byte in line %d, where the reading stops", LineAtOffset(text, zero));
}

std::string CutShortProblem(std::string_view text, const IniLine& last, std::string_view one,
                            std::string_view many)
{
    // Read as IniData reads it: a header, or a key after a header.
    const std::string_view before = text.substr(0, size_t(last.text.data() - text.data()));
    bool afterHeader = false;
    size_t entries = 0;
    ForEachIniLine(before, [&](const IniLine& line) {
        if (IniSectionName(line.text))
            afterHeader = true;
        else if (afterHeader && line.text.find('=') != std::string_view::npos)
            ++entries;
        return true;
    });
    const bool header = IniSectionName(last.text).has_value();
    const bool entry = !header && afterHeader && last.text.find('=') != std::string_view::npos;
    const char* fate = entry    ? "is read as far as it goes, with default values for what it lacks"
                       : header ? "is read as far as it goes"
                                : "is left out";
    // For "[a]\nx=1\ny" one entry comes before "y", which is neither header nor key. The message
    // reads "...as if cut short; the entry before it is kept, and that line is left out". With no
    // entries only a comma follows "cut short".
    const std::string kept = entries == 0 ? std::string(",")
                                          : StrFormat("; the %s before it %s kept,", OneOrMany(entries, one, many),
                                                      OneOrMany(entries, "is", "are"));
    return StrFormat("it ends inside line %d (\"%s\"), as if cut short%s and that line %s", last.number,
                     ShownLine(last.text), kept, fate);
}

std::string Counted(size_t count, std::string_view one, std::string_view many)
{
    // The count is passed as int to match %d.
    return StrFormat("%d %s", int(count), OneOrMany(count, one, many));
}

std::string_view OneOrMany(size_t count, std::string_view one, std::string_view many)
{
    return count == 1 ? one : many;
}

} // namespace Quib
