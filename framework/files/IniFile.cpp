/*
 * Moves documents between pak files and text. Loading opens the file, flagging 16-bit documents,
 * and hands it through an IniPakSource to the document's Load, which replaces the contents. Saving
 * formats the whole document into one string with the document's line end, writes it in one call,
 * then closes the file, reporting an error code when asked. Names and values are escaped so that
 * the reader's trimming and comment rules do not change them. 16-bit files begin with an FF FE
 * mark and hold their units low byte first.
 */
#include "framework/files/IniFile.h"

#include "framework/files/IniPakSource.h"
#include "framework/files/ScopedPakFile.h"

namespace Quib {

namespace {

// 16-bit text goes to files little-endian.
bool WriteUnits(ScopedPakFile& file, const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: u'é' (0x00E9) becomes E9 00.
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return file.Write(bytes.data(), bytes.size());
}

bool WriteUnits(ScopedPakFile& file, const std::string& text)
{
    return file.Write(text.data(), text.size());
}

template <class CharT> bool LoadInto(BasicIniDocument<CharT>& doc, std::string_view path)
{
    ScopedPakFile file = ScopedPakFile::OpenRead(path, sizeof(CharT) == 2);
    if (!file.IsOpen())
        return false;
    // The source takes the file over, and Load replaces whatever the document held.
    IniPakSource source(std::move(file));
    doc.Load(&source);
    return true;
}

template <class Doc>
bool SaveFrom(std::string_view path, const Doc& doc, int* error, IniQuotedValues quoted = IniQuotedValues::AsTheyAre)
{
    constexpr bool wide = std::is_same_v<Doc, IniDocumentW>;
    ScopedPakFile file = ScopedPakFile::OpenWrite(path, wide);
    // The error code is zeroed first, so a caller sees zero after a success.
    if (error)
        *error = 0;
    if (!file.IsOpen()) {
        if (error)
            *error = file.WriteError();
        return false;
    }
    bool written;
    if constexpr (wide)
        written = doc.WriteW(file, quoted);
    else
        written = doc.Write(file);
    // A failed write leaves the old file in place.
    bool closed = written ? file.Close() : false;
    if (!written)
        file.Close();
    // The code is filled in when either the write or the close failed; true needs both to succeed.
    if (error && !(written && closed))
        *error = file.WriteError();
    return written && closed;
}

template <class CharT> bool IsBlockComment(const std::basic_string<CharT>& text)
{
    return text.size() >= 2 && text[0] == CharT('/') && text[1] == CharT('*');
}

// Comments are written as they were read, made whole where the file ended
// inside one: a block comment gets its "*/", and a blank follows a last
// backslash so that it does not continue the comment onto the next line.
template <class CharT> void AppendComment(std::basic_string<CharT>& out, const std::basic_string<CharT>& text)
{
    out += text;
    if (IsBlockComment(text)) {
        if (text.size() < 3 || text[text.size() - 2] != CharT('*') || text.back() != CharT('/')) {
            out += CharT('*');
            out += CharT('/');
        }
    } else if (!text.empty() && text.back() == CharT('\\')) {
        out += CharT(' ');
    }
}

} // namespace

template <class CharT>
void IniAppendEscaped(std::basic_string<CharT>& out, const std::basic_string<CharT>& text, IniQuotedValues quoted)
{
    // Inner quotes are escaped only in that mode and only when the text both starts and ends with
    // a quote: "a"b" becomes "a\"b", the outer two kept bare.
    const bool escapeInnerQuotes = quoted == IniQuotedValues::InnerQuotesEscaped && text.size() >= 2 &&
                                   text.front() == CharT('"') && text.back() == CharT('"');
    // Blanks at either end are escaped, as the reader trims the others.
    size_t lead = 0;
    while (lead < text.size() && IniIsBlank(text[lead]))
        ++lead;
    size_t trail = text.size();
    while (trail > lead && IniIsBlank(text[trail - 1]))
        --trail;
    for (size_t i = 0; i < text.size(); ++i) {
        CharT c = text[i];
        // Line breaks become \n and \r, so a value never spans two lines.
        if (c == CharT('\n')) {
            out += CharT('\\');
            out += CharT('n');
        } else if (c == CharT('\r')) {
            out += CharT('\\');
            out += CharT('r');
        } else {
            // "/" too: "//" and "/*" would open a comment.
            const bool innerQuote = escapeInnerQuotes && c == CharT('"') && i > 0 && i + 1 < text.size();
            if (c == CharT('#') || c == CharT(';') || c == CharT('\\') || c == CharT('/') || i < lead || i >= trail ||
                innerQuote)
                out += CharT('\\');
            out += c;
        }
    }
}

template <class CharT>
std::basic_string<CharT> IniFormatDocument(const BasicIniDocument<CharT>& doc, IniQuotedValues quoted)
{
    using String = std::basic_string<CharT>;
    const String lineEnd = doc.LineEnd();
    String out;
    bool wroteAny = false;
    bool sameLine = false;     // after a block comment that had text behind it
    bool lineComment = false;  // after a comment that runs to the line end
    for (int32_t s = 0; s < doc.SectionCount(); ++s) {
        const auto& section = *doc.SectionAt(s);
        // The unnamed section has no header; its entries open the file, and named sections after
        // output are set apart by one empty line.
        if (!section.name.empty()) {
            if (wroteAny) {
                out += lineEnd;
                out += lineEnd;
            }
            out += CharT('[');
            IniAppendEscaped(out, section.name);
            out += CharT(']');
            wroteAny = true;
            sameLine = false;
            lineComment = false;
        }
        for (const auto& entry : section.order) {
            const bool comment = entry->kind == INI_COMMENT;
            // Nothing can follow a line comment on its line.
            if (wroteAny &&
                (lineComment || (!sameLine && !(comment && !(entry->flags & INI_COMMENT_LINE_START)))))
                out += lineEnd;
            if (comment) {
                AppendComment(out, entry->name);
            } else {
                IniAppendEscaped(out, entry->name);
                out += CharT('=');
                IniAppendEscaped(out, entry->value, quoted);
            }
            wroteAny = true;
            sameLine = comment && (entry->flags & INI_COMMENT_TEXT_AFTER);
            lineComment = comment && !IsBlockComment(entry->name);
        }
    }
    return out;
}

bool IniDocument::Write(ScopedPakFile& file) const
{
    // 8-bit text is written byte for byte, with no mark before it.
    return WriteUnits(file, IniFormatDocument(*this));
}

bool IniDocumentW::WriteW(ScopedPakFile& file, IniQuotedValues quoted) const
{
    // The text is still written when the mark failed; the result is false if either failed.
    bool ok = WriteWideBom(file, true);
    return WriteUnits(file, IniFormatDocument(*this, quoted)) && ok;
}

bool LoadIniFile(IniDocument& doc, std::string_view path)
{
    // False only when the file could not be opened.
    return LoadInto(doc, path);
}

bool LoadIniFileW(IniDocumentW& doc, std::string_view path)
{
    return LoadInto(doc, path);
}

bool SaveIniFile(std::string_view path, const IniDocument& doc, int* error)
{
    return SaveFrom(path, doc, error);
}

bool SaveIniFileW(std::string_view path, const IniDocumentW& doc, int* error, IniQuotedValues quoted)
{
    return SaveFrom(path, doc, error, quoted);
}

bool IniWriteEscaped(const std::string& value, ScopedPakFile& file)
{
    std::string out;
    IniAppendEscaped(out, value);
    return WriteUnits(file, out);
}

bool IniWriteEscapedW(const std::u16string& value, ScopedPakFile& file)
{
    std::u16string out;
    IniAppendEscaped(out, value);
    return WriteUnits(file, out);
}

bool WriteWideBom(ScopedPakFile& file, bool flag)
{
    static const unsigned char bom[2] = {0xFF, 0xFE};
    // A false flag writes nothing and counts as success; FF FE matches the low-byte-first order of
    // WriteUnits.
    return !flag || file.Write(bom, 2);
}

// Both forms of the escaper and the formatter are compiled here for other files to link against.
template void IniAppendEscaped(std::string&, const std::string&, IniQuotedValues);
template void IniAppendEscaped(std::u16string&, const std::u16string&, IniQuotedValues);
template std::string IniFormatDocument(const BasicIniDocument<char>&, IniQuotedValues);
template std::u16string IniFormatDocument(const BasicIniDocument<char16_t>&, IniQuotedValues);

} // namespace Quib
