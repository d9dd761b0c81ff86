/*
 * Reads and writes settings stored as a text file, so that code written for registry-style values
 * (a dword, a string or raw bytes under a backslash-separated name) has somewhere to keep them.
 * SettingsFile loads the file once in its constructor through Parse, which hands the lines to the
 * local Parser, and keeps the result in a SettingsContents. Reads go through a lookup index that
 * is rebuilt lazily. Each change either saves the whole text (built by Format) at once, or, inside
 * a Batch, marks the settings dirty so the outermost Batch saves them when it ends. A file that
 * cannot be read or parsed is reported through Tell, and the settings start empty.
 */
#include "platform/SettingsFile.h"

#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unistd.h>
#include <utility>

namespace Quib {

namespace {

// Upper-case digits, used both for \x escapes and for the hex bytes that Format writes.
constexpr char kHex[] = "0123456789ABCDEF";

// The value of one hex digit in either letter case, or -1 for any other character, so callers can
// test both digits of a pair at once.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The five bytes Windows-1252 leaves undefined have no character to write.
bool IsUndefined1252(unsigned char byte)
{
    // Windows1252CharOf is taken to return such a byte unchanged as its own code, so only bytes
    // 0x80 to 0x9F whose character equals the byte count as undefined.
    return byte >= 0x80 && byte < 0xA0 && Windows1252CharOf(byte) == char16_t(byte);
}

// A sub-key path with empty parts dropped: "\A\\B\" is "A\B".
std::string NormalisePath(std::string_view path)
{
    // Example: "\A\\B\" gives the parts "", "A", "", "B" and "", and only the two non-empty ones
    // are joined. The loop runs while start is at most the size so that the last part is handled
    // too; start = end + 1 then passes the size and the loop stops.
    std::string result;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            if (!result.empty())
                result += '\\';
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// Whether a (normalised) sub-key path can stand in a section header.
bool IsWritableSection(std::string_view path)
{
    // The empty path stands for the unnamed section, which is never written with a header.
    if (path.empty())
        return true;
    // The parser trims blanks inside the brackets, so outer spaces would not survive a round trip.
    // Brackets would confuse the search for ']', and control or undefined bytes have no escape in
    // a header.
    if (path.front() == ' ' || path.back() == ' ')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || IsUndefined1252(c))
            return false;
    return true;
}

// Splits "Sub\Key\Name" into the sub-key path and the value name.
void SplitName(std::string_view name, std::string& section, std::string& value)
{
    // Only the last backslash splits: "Video\Mode\Width" gives section "Video\Mode" and value
    // "Width", and "Width" alone lands in the unnamed section. The section part is normalised, but
    // the value name is kept exactly as given.
    const size_t slash = name.rfind('\\');
    if (slash == std::string_view::npos) {
        section.clear();
        value = std::string(name);
    } else {
        section = NormalisePath(name.substr(0, slash));
        value = std::string(name.substr(slash + 1));
    }
}

// Windows-1252 bytes as file text (UTF-8) in double quotes.
void AppendQuoted(std::string& out, std::string_view bytes)
{
    // Escaping keeps every byte recoverable by Parser::Quoted. Characters with a UTF-8 form are
    // written as text, for example 0xE9 as "é", and the bytes that have none are written as \xHH.
    out += '"';
    for (unsigned char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case 0: out += "\\0"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F || IsUndefined1252(c)) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += Utf16ToUtf8(std::u16string(1, Windows1252CharOf(c)));
        }
    }
    out += '"';
}

std::string FileTextTo1252(std::string_view utf8)
{
    // Quoted text in the file is UTF-8, but the stored names and strings are Windows-1252 bytes.
    return Utf16ToWindows1252(Utf8ToUtf16(utf8));
}

// A name as the settings compare names: ASCII letters in lower case.
std::string NameKey(std::string_view name)
{
    // Only ASCII letters fold, so bytes of 0x80 and above must match exactly.
    std::string key(name);
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

// Reads the lines of a settings file.
class Parser {
public:
    Parser(std::string_view text, SettingsContents& out) : text(text), out(out) {}

    bool Run(std::string& error)
    {
        // The unnamed section always sits at index 0, and entryIndex runs parallel to
        // out.sections, one map of value names per section.
        out = SettingsContents();
        out.sections.push_back({"", {}});
        sectionIndex.clear();
        entryIndex.clear();
        sectionIndex.emplace("", 0);
        entryIndex.emplace_back();
        std::string section;
        size_t start = 0;
        while (start < text.size()) {
            ++line;
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view lineText = text.substr(start, end - start);
            start = end + 1;
            if (!lineText.empty() && lineText.back() == '\r')
                lineText.remove_suffix(1);
            rest = Trim(lineText);
            if (rest.empty() || rest.front() == '#' || rest.front() == ';')
                continue;
            // rest holds the unread part of the line. Section and Value consume it and set why
            // when they fail.
            if (!(rest.front() == '[' ? Section(section) : Value(section))) {
                error = "line " + std::to_string(line) + ": " + why;
                return false;
            }
        }
        return true;
    }

private:
    static std::string_view Trim(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    }

    bool Fail(const char* reason)
    {
        why = reason;
        return false;
    }

    void SkipBlanks()
    {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    }

    // Text after an item may be blanks or a comment starting with '#' or ';'.
    bool AtEnd()
    {
        SkipBlanks();
        return rest.empty() || rest.front() == '#' || rest.front() == ';';
    }

    bool Section(std::string& section)
    {
        // The last ']' on the line closes the header, so "[A]]" reads as the inside "A]", which
        // IsWritableSection then rejects.
        const size_t close = rest.rfind(']');
        if (close == std::string_view::npos)
            return Fail("a section header without ']'");
        std::string_view inside = Trim(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!AtEnd())
            return Fail("text after a section header");
        std::string path = NormalisePath(FileTextTo1252(inside));
        if (path.empty() || !IsWritableSection(path))
            return Fail("an unusable section name");
        section = path;
        // A header repeated in any letter case reopens the earlier section, and its values merge
        // there. Store looks sections up by NameKey, so the spelling of the later header is
        // harmless.
        if (sectionIndex.emplace(NameKey(section), out.sections.size()).second) {
            out.sections.push_back({section, {}});
            entryIndex.emplace_back();
        }
        return true;
    }

    // Runs of plain text are converted from UTF-8 in one piece. Escapes add raw bytes, so \x can
    // give any byte, even one that has no UTF-8 form.
    bool Quoted(std::string& out)
    {
        if (rest.empty() || rest.front() != '"')
            return Fail("a quoted text expected");
        rest.remove_prefix(1);
        out.clear();
        for (;;) {
            size_t stop = 0;
            while (stop < rest.size() && rest[stop] != '"' && rest[stop] != '\\')
                ++stop;
            if (stop)
                out += FileTextTo1252(rest.substr(0, stop));
            rest.remove_prefix(stop);
            if (rest.empty())
                return Fail("a quoted text without its closing quote");
            const char c = rest.front();
            rest.remove_prefix(1);
            if (c == '"')
                return true;
            if (rest.empty())
                return Fail("a backslash at the end of a line");
            const char e = rest.front();
            rest.remove_prefix(1);
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            // Exactly two hex digits must follow: "\x4" fails instead of being read as one digit.
            case 'x': {
                const int high = rest.size() >= 2 ? HexDigit(rest[0]) : -1;
                const int low = rest.size() >= 2 ? HexDigit(rest[1]) : -1;
                if (high < 0 || low < 0)
                    return Fail("\\x without two hex digits");
                out += char(high * 16 + low);
                rest.remove_prefix(2);
                break;
            }
            default: return Fail("an unknown escape");
            }
        }
    }

    bool Prefix(std::string_view word)
    {
        // The type words match in any letter case, so "DWORD:" is accepted too.
        if (rest.size() < word.size() || !EqualNoCaseAscii(rest.substr(0, word.size()), word))
            return false;
        rest.remove_prefix(word.size());
        return true;
    }

    bool Bytes(std::vector<uint8_t>& out)
    {
        out.clear();
        SkipBlanks();
        // Bytes are hex pairs with no gap inside a pair, separated by any number of blanks or
        // commas. "0A,0b 10" gives 0A 0B 10, and "A B" fails. A comment ends the list.
        while (!rest.empty() && rest.front() != '#' && rest.front() != ';') {
            const char c = rest.front();
            if (c == ' ' || c == '\t' || c == ',') {
                rest.remove_prefix(1);
                continue;
            }
            const int high = HexDigit(c);
            const int low = rest.size() >= 2 ? HexDigit(rest[1]) : -1;
            if (high < 0 || low < 0)
                return Fail("hex bytes expected");
            out.push_back(uint8_t(high * 16 + low));
            rest.remove_prefix(2);
        }
        return true;
    }

    // most bounds the magnitude. A negative number may reach one more than most inside the loop,
    // then is limited to the int32 range. Example: "-2147483648" gives 2147483648, which is
    // exactly int32 max + 1, so out is -2147483648.
    bool Number(uint64_t most, bool allowNegative, int64_t& out)
    {
        SkipBlanks();
        bool negative = false;
        if (allowNegative && !rest.empty() && rest.front() == '-') {
            negative = true;
            rest.remove_prefix(1);
        }
        int base = 10;
        if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
            if (negative)
                return Fail("a negative hex number");
            base = 16;
            rest.remove_prefix(2);
        }
        uint64_t value = 0;
        size_t digits = 0;
        while (!rest.empty()) {
            const int d = base == 16 ? HexDigit(rest.front())
                                     : (rest.front() >= '0' && rest.front() <= '9' ? rest.front() - '0' : -1);
            if (d < 0)
                break;
            // Since value never exceeds 0x100000000 before this line, even a hex digit multiplied
            // in cannot overflow 64 bits.
            value = value * uint64_t(base) + uint64_t(d);
            if (value > most + (negative ? 1 : 0))
                return Fail("a number out of range");
            rest.remove_prefix(1);
            ++digits;
        }
        if (!digits)
            return Fail("a number expected");
        if (negative && value > uint64_t(std::numeric_limits<int32_t>::max()) + 1)
            return Fail("a number out of range");
        out = negative ? -int64_t(value) : int64_t(value);
        return true;
    }

    bool Value(const std::string& section)
    {
        std::string name;
        if (!Quoted(name))
            return false;
        // A backslash would make the name split into another section when it is read back through
        // SplitName.
        if (name.find('\\') != std::string::npos)
            return Fail("a value name with a backslash");
        SkipBlanks();
        if (rest.empty() || rest.front() != '=')
            return Fail("'=' expected after the name");
        rest.remove_prefix(1);
        SkipBlanks();
        SettingsValue value;
        if (Prefix("dword:")) {
            int64_t number = 0;
            if (!Number(0xFFFFFFFFu, true, number))
                return false;
            // Negative numbers keep their two's-complement bits: "dword:-1" and "dword:0xFFFFFFFF"
            // both store FF FF FF FF, least significant byte first.
            const uint32_t bits = uint32_t(number);
            value.type = REG_DWORD;
            value.data = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        } else if (Prefix("string:")) {
            SkipBlanks();
            std::string text;
            if (!Quoted(text))
                return false;
            value.type = REG_SZ;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
        } else if (Prefix("binary:")) {
            value.type = REG_BINARY;
            if (!Bytes(value.data))
                return false;
        } else if (Prefix("hex(")) {
            int64_t type = 0;
            if (!Number(0xFFFFFFFFu, false, type))
                return false;
            if (!Prefix("):"))
                return Fail("'):' expected after the type");
            value.type = uint32_t(type);
            if (!Bytes(value.data))
                return false;
            // A string given as hex(1) bytes gets the same terminating zero that "string:" adds,
            // so string readers always find one.
            if (value.type == REG_SZ && (value.data.empty() || value.data.back() != 0))
                value.data.push_back(0);
        } else {
            return Fail("an unknown value type");
        }
        if (!AtEnd())
            return Fail("text after the value");
        Store(section, name, std::move(value));
        return true;
    }

    // SettingsContents::Set through the indexes: a file of many sections
    // and values reads in linear time.
    void Store(const std::string& section, const std::string& name, SettingsValue value)
    {
        // at() cannot miss here, because Run registers the unnamed section and Section registers
        // every header before it becomes current.
        const size_t s = sectionIndex.at(NameKey(section));
        auto& entries = out.sections[s].entries;
        // A value repeated in one section keeps its first position, and the later line's value
        // replaces the earlier one.
        const auto [at, added] = entryIndex[s].emplace(NameKey(name), entries.size());
        if (added)
            entries.push_back({name, std::move(value)});
        else
            entries[at->second].value = std::move(value);
    }

    std::string_view text;
    SettingsContents& out;
    // Where each section (by NameKey) and each section's values stand in out.
    std::unordered_map<std::string, size_t> sectionIndex;
    // Keys are NameKey spellings, and the positions index out.sections and its entries.
    std::vector<std::unordered_map<std::string, size_t>> entryIndex;
    std::string_view rest;
    int line = 0;
    const char* why = "";
};

} // namespace

// ---------------------------------------------------------------- contents

const SettingsValue* SettingsContents::Find(std::string_view section, std::string_view name) const
{
    // Every section with a matching name is searched, and within one the first matching entry
    // wins.
    for (const Section& s : sections) {
        if (!EqualNoCaseAscii(s.name, section))
            continue;
        for (const Entry& entry : s.entries)
            if (EqualNoCaseAscii(entry.name, name))
                return &entry.value;
    }
    return nullptr;
}

void SettingsContents::Set(std::string_view section, std::string_view name, SettingsValue value)
{
    // The first section that matches receives the value.
    Section* target = nullptr;
    for (Section& s : sections)
        if (!target && EqualNoCaseAscii(s.name, section))
            target = &s;
    if (!target) {
        // The unnamed section is put at the front, where Parser keeps it, whereas new named
        // sections go last.
        if (section.empty()) {
            sections.insert(sections.begin(), Section{"", {}});
            target = &sections.front();
        } else {
            sections.push_back({std::string(section), {}});
            target = &sections.back();
        }
    }
    for (Entry& entry : target->entries) {
        if (EqualNoCaseAscii(entry.name, name)) {
            entry.value = std::move(value);
            return;
        }
    }
    target->entries.push_back({std::string(name), std::move(value)});
}

bool SettingsContents::Erase(std::string_view section, std::string_view name)
{
    // Only the first matching entry is removed. The section stays even if it becomes empty, so
    // Format still writes its header.
    for (Section& s : sections) {
        if (!EqualNoCaseAscii(s.name, section))
            continue;
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (EqualNoCaseAscii(it->name, name)) {
                s.entries.erase(it);
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- text form

bool SettingsFile::Parse(std::string_view text, SettingsContents& out, std::string& error)
{
    // The size check comes before the mark is stripped. On any failure out is reset to empty, with
    // not even the unnamed section in it.
    if (text.size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        out = SettingsContents();
        return false;
    }
    // A byte-order mark from an editor is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Parser parser(text, out);
    if (!parser.Run(error)) {
        out = SettingsContents();
        return false;
    }
    return true;
}

std::string SettingsFile::Format(const SettingsContents& contents)
{
    // The first line is a comment that names the value forms, and Parser skips it.
    std::string out =
        "# Settings: \"name\" = dword:number, string:\"text\", binary:hex bytes or hex(type):hex bytes\n";
    auto writeEntries = [&out](const SettingsContents::Section& section) {
        for (const auto& entry : section.entries) {
            AppendQuoted(out, entry.name);
            out += " = ";
            const SettingsValue& value = entry.value;
            const auto& data = value.data;
            // A DWORD is written signed, so FF FF FF FF becomes "dword:-1", which Number reads
            // back as the same bits.
            if (value.type == REG_DWORD && data.size() == 4) {
                const uint32_t bits = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                      uint32_t(data[3]) << 24;
                out += "dword:" + std::to_string(int32_t(bits));
            } else if (value.type == REG_SZ && !data.empty() && data.back() == 0) {
                out += "string:";
                AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
            } else {
                out += value.type == REG_BINARY ? std::string("binary:")
                                                : "hex(" + std::to_string(value.type) + "):";
                for (uint8_t byte : data) {
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                }
            }
            out += '\n';
        }
    };
    // Unnamed entries must come before any header, since a header switches the section for every
    // line after it.
    for (const auto& section : contents.sections)
        if (section.name.empty())
            writeEntries(section);
    for (const auto& section : contents.sections) {
        if (section.name.empty())
            continue;
        // Section names are Windows-1252 bytes and are turned into UTF-8 for the file.
        // IsWritableSection has already kept out the bytes a header cannot hold.
        out += "\n[" + Utf16ToUtf8(Windows1252ToUtf16(section.name)) + "]\n";
        writeEntries(section);
    }
    return out;
}

// ---------------------------------------------------------------- the file

std::string SettingsFile::PathForKey(std::string_view registryKey)
{
    // Each non-empty part of the key becomes one path component, with every byte outside letters,
    // digits, space, '.', '_', '+' and '-' written as %HH. Example: "Software\Quib" gives
    // ConfigFolder() + "/Software/Quib.settings", and "A/B" becomes "A%2FB".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= registryKey.size()) {
        size_t end = registryKey.find('\\', start);
        if (end == std::string_view::npos)
            end = registryKey.size();
        const std::string_view part = registryKey.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::string encoded;
        // "." and ".." are fully encoded (as "%2E" and "%2E%2E"), so a part never names the folder
        // itself or its parent.
        const bool dots = part == "." || part == "..";
        for (unsigned char c : part) {
            const bool plain = !dots &&
                               ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == ' ' || c == '.' || c == '_' || c == '+' || c == '-');
            if (plain) {
                encoded += char(c);
            } else {
                encoded += '%';
                encoded += kHex[c >> 4];
                encoded += kHex[c & 15];
            }
        }
        parts.push_back(std::move(encoded));
    }
    // A key with no non-empty part has no file, and an empty path leaves the settings in memory
    // only.
    if (parts.empty())
        return {};
    std::string path = ConfigFolder();
    for (const std::string& part : parts)
        path += "/" + part;
    return path + ".settings";
}

SettingsFile::SettingsFile(std::string filePath) : path(std::move(filePath))
{
    // The unnamed section is present even when nothing is loaded.
    contents.sections.push_back({"", {}});
    if (path.empty())
        return;
    FILE* file = OpenFile(path, "rb");
    if (!file) {
        const int error = errno;
        // A missing file is the normal first run and is not reported. Any other failure to open a
        // file that does exist marks it damaged, so the next save keeps a copy of it before
        // replacing it.
        if (error != ENOENT && FileExists(path)) {
            Tell("Settings: " + path + " cannot be read (" + FileErrorText(error) +
                 "); the settings start from their defaults");
            damaged = keepDamaged = true;
        }
        return;
    }
    std::string text;
    char buffer[65536];
    bool tooLarge = false;
    size_t got = 0;
    // Reading stops as soon as the next chunk would pass kMaxFileBytes, so an oversized file is
    // never held whole in memory.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (text.size() + got > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
        text.append(buffer, got);
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    std::string error;
    if (tooLarge)
        error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    else if (readError)
        error = "read error";
    SettingsContents parsed;
    if (error.empty() && Parse(text, parsed, error)) {
        contents = std::move(parsed);
        return;
    }
    // FreeKeptNumber gives 0 when there is no free name for a kept copy, and then the message
    // promises none.
    const int kept = FreeKeptNumber(path);
    Tell("Settings: " + path + " is damaged (" + error +
         "); the settings start from their defaults and the file is rewritten at the next save" +
         (kept ? ", the damaged one kept as " + KeptName(path, kept) : std::string()));
    damaged = keepDamaged = true;
}

void SettingsFile::SetProblemReporter(std::function<void(const std::string&)> newReporter)
{
    // Problems told before any reporter existed are replayed to the new one in order, while the
    // mutex is held, and the queue is emptied.
    std::lock_guard lock(mutex);
    reporter = std::move(newReporter);
    if (reporter)
        for (const std::string& problem : std::exchange(untold, {}))
            reporter(problem);
}

void SettingsFile::Tell(const std::string& problem)
{
    // Each problem goes to debug output. Only the first 16 without a reporter are queued, and
    // later ones reach debug output only.
    OutputDebugString(problem + "\n");
    constexpr size_t kMaxUntold = 16;
    if (reporter)
        reporter(problem);
    else if (untold.size() < kMaxUntold)
        untold.push_back(problem);
}

bool SettingsFile::Read(std::string_view name, SettingsValue& out) const
{
    std::string section, value;
    SplitName(name, section, value);
    std::lock_guard lock(mutex);
    // The index maps "section key NUL value key" to a pointer into contents. The NUL keeps
    // "a"+"bc" apart from "ab"+"c". Every change clears indexed before it alters contents, so the
    // pointers never outlive their entries.
    if (!indexed) {
        // Rebuilt after a change: reads are many, changes few.
        index.clear();
        for (const auto& s : contents.sections)
            for (const auto& entry : s.entries)
                index.emplace(NameKey(s.name) + '\0' + NameKey(entry.name), &entry.value);
        indexed = true;
    }
    const auto found = index.find(NameKey(section) + '\0' + NameKey(value));
    if (found == index.end())
        return false;
    // The value is copied while the lock is still held, so a later Write cannot change it under
    // the caller.
    out = *found->second;
    return true;
}

bool SettingsFile::HasValue(std::string_view name) const
{
    SettingsValue ignored;
    return Read(name, ignored);
}

bool SettingsFile::Write(std::string_view name, uint32_t type, const void* data, size_t size)
{
    std::string section, valueName;
    SplitName(name, section, valueName);
    // A DWORD must be exactly 4 bytes, and the section must be writable as a header. Values larger
    // than a quarter of the limit are refused early, since hex doubles their size in the file.
    if ((type == REG_DWORD && size != 4) || (size && !data) || !IsWritableSection(section) ||
        size > kMaxFileBytes / 4) {
        std::lock_guard lock(mutex);
        Tell("Settings: value \"" + std::string(name.substr(0, 200)) + "\" cannot be stored");
        return false;
    }
    SettingsValue value;
    value.type = type;
    if (size)
        value.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (type == REG_SZ && (value.data.empty() || value.data.back() != 0))
        value.data.push_back(0);

    std::lock_guard lock(mutex);
    // The full copy lets the change be undone when the formatted text would pass kMaxFileBytes.
    // Format runs once here and once more in SaveLocked.
    SettingsContents before = contents;
    indexed = false;
    contents.Set(section, valueName, std::move(value));
    if (Format(contents).size() > kMaxFileBytes) {
        contents = std::move(before);
        Tell("Settings: value \"" + std::string(name.substr(0, 200)) + "\" makes the file too large");
        return false;
    }
    return Changed();
}

bool SettingsFile::DeleteValue(std::string_view name)
{
    std::string section, value;
    SplitName(name, section, value);
    std::lock_guard lock(mutex);
    // The index is dropped even when nothing is erased. A missing value returns false without
    // saving.
    indexed = false;
    if (!contents.Erase(section, value))
        return false;
    return Changed();
}

bool SettingsFile::ReadInto(std::string_view name, uint32_t& type, void* buffer, uint32_t& size) const
{
    SettingsValue value;
    if (!Read(name, value))
        return false;
    type = value.type;
    const uint32_t length = uint32_t(value.data.size());
    // As with registry queries: a null buffer asks only for the size and returns true. A buffer
    // too small gets nothing and returns false, with size set to the needed length, so a 10-byte
    // value and a 4-byte buffer give false and size 10. type is set in every case.
    const bool fits = buffer && length <= size;
    if (fits && length)
        std::memcpy(buffer, value.data.data(), length);
    size = length;
    return fits || !buffer;
}

bool SettingsFile::ReadBool(std::string_view name, bool& out) const
{
    int32_t value = 0;
    if (!ReadDWord(name, value))
        return false;
    // Any non-zero DWORD reads as true.
    out = value != 0;
    return true;
}

bool SettingsFile::ReadDWord(std::string_view name, int32_t& out) const
{
    SettingsValue value;
    if (!Read(name, value) || value.type != REG_DWORD || value.data.size() != 4)
        return false;
    const auto& d = value.data;
    out = int32_t(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24);
    return true;
}

bool SettingsFile::WriteDWord(std::string_view name, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    const uint8_t data[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    return Write(name, REG_DWORD, data, sizeof data);
}

bool SettingsFile::ReadString(std::string_view name, std::string& out) const
{
    SettingsValue value;
    if (!Read(name, value) || value.type != REG_SZ)
        return false;
    // Reading ends at the first zero byte, so a string holding an embedded zero reads only up to
    // it.
    const auto end = std::find(value.data.begin(), value.data.end(), uint8_t(0));
    out.assign(value.data.begin(), end);
    return true;
}

bool SettingsFile::WriteString(std::string_view name, std::string_view text)
{
    // Write adds the terminating zero, and any zero inside text is stored as given.
    return Write(name, REG_SZ, text.data(), text.size());
}

bool SettingsFile::Changed()
{
    // Callers hold the mutex. Inside a Batch the change returns true at once, and the save happens
    // when the outermost Batch ends.
    dirty = true;
    if (batchDepth > 0)
        return true;
    return SaveLocked();
}

bool SettingsFile::Save()
{
    std::lock_guard lock(mutex);
    return SaveLocked();
}

bool SettingsFile::SaveLocked()
{
    if (path.empty())
        return false;
    // The folders leading to the file are made first, since PathForKey may name ones that do not
    // exist yet.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeDirectories(path.substr(0, slash));
    AtomicFileWriter writer(path);
    const std::string text = Format(contents);
    bool ok = writer.IsOpen() && writer.Write(text);
    // The link runs before Commit replaces the file, so the damaged contents gain a second name of
    // their own and outlive the replacement.
    if (ok && keepDamaged) {
        // The damaged file stays readable under a name of its own, beside
        // the copies kept before; once kept, a failed save keeps no more.
        const std::string damaged = ResolveExistingPath(path);
        if (!damaged.empty()) {
            const int kept = FreeKeptNumber(damaged);
            if (kept && link(damaged.c_str(), KeptName(damaged, kept).c_str()) == 0)
                keepDamaged = false;
            else if (!std::exchange(keepFailureTold, true))
                Tell("Settings: the damaged " + damaged + " could not be kept");
        }
    }
    ok = ok && writer.Commit();
    // Only the first failure of a run of failed saves is told, and saveFailing clears on the next
    // success. dirty stays set on failure, so a later Batch end tries again.
    if (!ok) {
        if (!saveFailing)
            Tell("Settings: " + path + " could not be written; the old file is left as it was");
        saveFailing = true;
        return false;
    }
    saveFailing = false;
    // After a successful save no copy is kept any more, even if the link above failed.
    keepDamaged = false;
    dirty = false;
    return true;
}

SettingsContents SettingsFile::Contents() const
{
    std::lock_guard lock(mutex);
    // A copy is returned, so the caller can read it while other threads change the settings.
    return contents;
}

SettingsFile::Batch::Batch(SettingsFile& settings) : file(settings)
{
    std::lock_guard lock(file.mutex);
    // Batches nest, and each one only raises the depth that Changed tests.
    ++file.batchDepth;
}

SettingsFile::Batch::~Batch()
{
    std::lock_guard lock(file.mutex);
    // Only the outermost Batch saves, and only if something changed. A failure is told through
    // Tell, since a destructor has no result to return.
    if (--file.batchDepth == 0 && file.dirty)
        file.SaveLocked();
}

} // namespace Quib
