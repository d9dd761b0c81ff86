/*
 * A forgiving XML pull parser that hands out one tag, text run, instruction or comment per
 * NextElement call. OpenFile resets all reading state and opens the file through the pak layer. It
 * picks a byte, UTF-8 or UTF-16 reader from the byte-order mark. Characters pass from ReadByte's
 * 4096-byte chunks through the reader, then ReadRawChar, which serves pending units first, then
 * ReadChar, which folds CR LF. NextElement drains pushBack before reading. section keeps the path
 * of open start tags across calls. After an error, hasFailed stays set until OpenFile runs again.
 */
#include "framework/files/XMLParser.h"

#include "framework/files/PakInterface.h"
#include "framework/files/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Quib {

namespace {

constexpr size_t kReadChunk = 4096;

bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool EndsWith(const std::u16string& text, std::u16string_view tail)
{
    return text.size() >= tail.size() && std::u16string_view(text).substr(text.size() - tail.size()) == tail;
}

struct NamedEntity {
    std::u16string_view name;
    char16_t character;
};

// Entity names match case-sensitively and only when followed by ';'.
constexpr NamedEntity kEntities[] = {
    {u"lt", u'<'},   {u"amp", u'&'},   {u"gt", u'>'},  {u"quot", u'"'},
    {u"apos", u'\''}, {u"nbsp", u' '}, {u"cr", u'\n'},
};

} // namespace

void XMLElement::Clear()
{
    type = TYPE_NONE;
    section.clear();
    value.clear();
    instruction.clear();
    attributes.clear();
    attributeOrder.clear();
}

std::u16string XMLDecodeEntities(const std::u16string& text)
{
    if (text.find(u'&') == std::u16string::npos)
        return text;
    std::u16string out;
    out.reserve(text.size());
    std::u16string_view view(text);
    for (size_t i = 0; i < view.size(); ++i) {
        char16_t c = view[i];
        if (c == u'&') {
            std::u16string_view rest = view.substr(i + 1);
            bool replaced = false;
            for (const NamedEntity& entity : kEntities) {
                // The size test keeps rest[name.size()] in range, so "&amp" at the very end stays
                // as written.
                if (rest.size() > entity.name.size() && rest.substr(0, entity.name.size()) == entity.name &&
                    rest[entity.name.size()] == u';') {
                    out.push_back(entity.character);
                    // This skips the name and its ';', and the loop's ++i skips the '&'. Output is
                    // not rescanned, so "&amp;lt;" decodes to "&lt;".
                    i += entity.name.size() + 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out.push_back(c);
    }
    return out;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

void XMLParser::CloseFile()
{
    if (file)
        PakFClose(file);
    file = nullptr;
}

bool XMLParser::OpenFile(const std::string& path)
{
    // Buffered bytes, decoded units and pushed-back characters from a previous file are dropped so
    // none of them reach this one.
    CloseFile();
    buffer.clear();
    bufferPos = 0;
    fileEnded = false;
    pending.clear();
    pendingMalformed = false;
    pushBack.clear();

    file = PakFOpenText(path);
    if (!file) {
        // With file null, NextElement returns false at once; the message is in errorText and
        // lineNum is 0.
        lineNum = 0;
        errorText = u"Unable to open file " + StringToWString(path);
        hasFailed = true;
        return false;
    }

    // Without forcedEncoding the reader is chosen here, and a file with no mark is read byte by
    // byte.
    if (!forcedEncoding) {
        // The byte-order mark is probed with a plain read and a rewind, so
        // nothing of the text is altered on the way.
        uint8_t head[3] = {};
        size_t got = PakFRead(head, 1, sizeof head, file);
        // Rewinds so buffered reading starts at byte 0; the mark itself is skipped later by the
        // reader while firstChar is set.
        PakFSeek(file, 0, SEEK_SET);
        reader = Reader::Byte;
        if (got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
            reader = Reader::Utf16;
        if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
            reader = Reader::Utf8;
    }

    fileName = path;
    section.clear();
    errorText.clear();
    lineNum = 1;
    hasFailed = false;
    firstChar = true;
    byteSwap = false;
    return true;
}

bool XMLParser::Fail(const std::u16string& text)
{
    hasFailed = true;
    errorText = text;
    return false;
}

XMLParser::ReadResult XMLParser::ReadByte(uint8_t& byte)
{
    // Refills when the buffer is drained. fileEnded latches after a zero-byte read so the file is
    // not read again, and a short read just leaves a smaller buffer.
    if (bufferPos >= buffer.size()) {
        if (fileEnded || !file)
            return ReadResult::End;
        buffer.resize(kReadChunk);
        size_t got = PakFRead(buffer.data(), 1, kReadChunk, file);
        buffer.resize(got);
        bufferPos = 0;
        if (got == 0) {
            fileEnded = true;
            return ReadResult::End;
        }
    }
    byte = buffer[bufferPos++];
    return ReadResult::Char;
}

XMLParser::ReadResult XMLParser::ReadUtf8(char16_t& c)
{
    for (;;) {
        uint8_t lead;
        if (ReadByte(lead) == ReadResult::End)
            return ReadResult::End;
        if (lead < 0x80) {
            c = lead;
            return ReadResult::Char;
        }
        int extra;
        uint32_t value;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
        } else if ((lead & 0xFC) == 0xF8) {
            extra = 4;
            value = lead & 0x03;
        } else {
            return ReadResult::Malformed; // a lone continuation byte, or 0xFC..0xFF
        }
        if (lead == 0xC0 || lead == 0xC1)
            return ReadResult::Malformed;
        for (int i = 0; i < extra; ++i) {
            uint8_t next;
            if (ReadByte(next) == ReadResult::End || (next & 0xC0) != 0x80)
                return ReadResult::Malformed;
            // The first continuation byte rules out overlong three-, four- and five-byte forms
            // before any of its bits are added.
            if (i == 0 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90) ||
                           (lead == 0xF8 && next < 0x88)))
                return ReadResult::Malformed; // overlong
            value = (value << 6) | (next & 0x3F);
        }
        // Surrogate code points, the two noncharacters and anything beyond the Unicode range are
        // refused.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF)
            return ReadResult::Malformed;
        // A byte-order mark as the first character is dropped, and decoding moves on to the next
        // character.
        if (value == 0xFEFF && firstChar) {
            firstChar = false;
            continue;
        }
        // Characters above 0xFFFF become a surrogate pair: the high half is returned now and the
        // low half waits in pending. Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and
        // then 0xDE00.
        if (value > 0xFFFF) {
            value -= 0x10000;
            c = char16_t(0xD800 + (value >> 10));
            pending.push_back(char16_t(0xDC00 + (value & 0x3FF)));
            return ReadResult::Char;
        }
        c = char16_t(value);
        return ReadResult::Char;
    }
}

XMLParser::ReadResult XMLParser::ReadUnit(char16_t& c)
{
    uint8_t low, high;
    if (ReadByte(low) == ReadResult::End)
        return ReadResult::End;
    if (ReadByte(high) == ReadResult::End)
        return ReadResult::Malformed; // half a unit: the file was cut short
    // Units are assembled little-endian; a leading FE FF therefore reads as 0xFFFE and turns
    // byteSwap on for the rest of the file.
    c = char16_t(low | (high << 8));
    if (byteSwap)
        c = char16_t((c >> 8) | (c << 8));
    return ReadResult::Char;
}

XMLParser::ReadResult XMLParser::ReadUtf16(char16_t& c)
{
    ReadResult result = ReadUnit(c);
    if (result != ReadResult::Char)
        return result;
    if (firstChar) {
        firstChar = false;
        // The mark is consumed and the next unit read in its place; firstChar is cleared on the
        // first unit whether or not it was a mark.
        if (c == 0xFEFF || c == 0xFFFE) {
            byteSwap = c == 0xFFFE;
            result = ReadUnit(c);
            if (result != ReadResult::Char)
                return result;
        }
    }
    if (c >= 0xDC00 && c <= 0xDFFF)
        return ReadResult::Malformed; // a low surrogate without its high half
    if (c >= 0xD800 && c <= 0xDBFF) {
        char16_t low;
        if (ReadUnit(low) != ReadResult::Char || low < 0xDC00 || low > 0xDFFF)
            return ReadResult::Malformed;
        pending.push_back(low);
    }
    return ReadResult::Char;
}

XMLParser::ReadResult XMLParser::ReadRawChar(char16_t& c)
{
    // A deferred decoding error is reported only after the queued units are used up, and it stays
    // set until the next OpenFile.
    if (pending.empty() && pendingMalformed)
        return ReadResult::Malformed;
    if (!pending.empty()) {
        c = pending.back();
        pending.pop_back();
        return ReadResult::Char;
    }
    switch (reader) {
    case Reader::Byte: {
        uint8_t byte;
        if (ReadByte(byte) == ReadResult::End)
            return ReadResult::End;
        c = byte;
        return ReadResult::Char;
    }
    case Reader::Utf8:
        return ReadUtf8(c);
    case Reader::Utf16:
        return ReadUtf16(c);
    }
    return ReadResult::End;
}

// Carriage return and line feed read as one line feed, so a document reads
// the same from an archive member and from a disk file in either line style.
XMLParser::ReadResult XMLParser::ReadChar(char16_t& c)
{
    ReadResult result = ReadRawChar(c);
    if (result != ReadResult::Char || c != u'\r')
        return result;
    char16_t next;
    ReadResult after = ReadRawChar(next);
    if (after == ReadResult::Char) {
        if (next == u'\n')
            c = next;
        else
            pending.push_back(next);
    } else if (after == ReadResult::Malformed) {
        // Hand out the carriage return now; the bad sequence is reported
        // by the next read.
        pendingMalformed = true;
    }
    return ReadResult::Char;
}

bool XMLParser::NextElement(XMLElement* element)
{
    if (!file || hasFailed || !element)
        return false;

    for (;;) {
        XMLElement& e = *element;
        e.Clear();
        // section is the path before this element; a start tag's own name joins the parser's
        // section only when its '>' is read.
        e.section = section;

        // inQuote toggles on each '"'. quoteClosed marks a finished quoted value, so in a="" b the
        // b is not taken as a's value. blankSeen holds back white space until the next stored
        // character, which drops leading and trailing blanks and folds runs to one.
        bool inQuote = false;
        bool quoteClosed = false;
        bool blankSeen = false;
        bool inAttributes = false;
        bool afterEquals = false;
        std::u16string attrName, attrValue;

        auto commitAttribute = [&] {
            std::u16string name = XMLDecodeEntities(attrName);
            // A lone "/" name comes from a blank before "/>" and is not an attribute.
            if (attrName != u"/") {
                e.attributes[name] = XMLDecodeEntities(attrValue);
                e.attributeOrder.push_back(name);
            }
            attrName.clear();
            attrValue.clear();
            inAttributes = false;
        };

        auto store = [&](char16_t c) {
            if (e.type == XMLElement::TYPE_NONE)
                e.type = XMLElement::TYPE_TEXT;
            if (e.type == XMLElement::TYPE_START) {
                // A blank after the tag name starts the attributes. Later blanks start a new
                // attribute unless '=' comes next or a value is still awaited after '='. Example:
                // in x = "1" y=2, the blanks around '=' keep x open, and the blank before y
                // commits x=1.
                if (blankSeen) {
                    bool equalsComing = c == u'=' && !inQuote && !afterEquals;
                    bool valueComing = afterEquals && attrValue.empty() && !quoteClosed;
                    if (!inAttributes) {
                        inAttributes = true;
                        afterEquals = false;
                    } else if (!equalsComing && !valueComing) {
                        commitAttribute();
                        inAttributes = true;
                        afterEquals = false;
                    }
                    blankSeen = false;
                }
                if (inAttributes) {
                    if (c == u'=' && !inQuote) {
                        afterEquals = true;
                        quoteClosed = false;
                    } else if (afterEquals) {
                        attrValue.push_back(c);
                    } else {
                        attrName.push_back(c);
                    }
                } else {
                    e.value.push_back(c);
                }
            } else if (e.type == XMLElement::TYPE_TEXT) {
                if (blankSeen) {
                    e.value.push_back(u' ');
                    blankSeen = false;
                }
                e.value.push_back(c);
            } else {
                e.value.push_back(c);
            }
        };

        bool finished = false;
        while (!finished) {
            char16_t c;
            if (!pushBack.empty()) {
                c = pushBack.back();
                pushBack.pop_back();
            } else {
                ReadResult result = ReadChar(c);
                if (result == ReadResult::End) {
                    // End of file before any character is the clean end of the document. An
                    // element cut short fails, text included, since only '<' ends a text run.
                    if (e.type == XMLElement::TYPE_NONE)
                        return false;
                    return Fail(u"Unexpected End of File");
                }
                if (result == ReadResult::Malformed)
                    return Fail(e.type == XMLElement::TYPE_NONE ? u"Illegal Character" : u"Unexpected End of File");
                if (c == u'\n')
                    ++lineNum;
            }

            // Comment text is collected raw, quotes and tags included, until "-->", which is then
            // cut off.
            if (e.type == XMLElement::TYPE_COMMENT) {
                e.instruction.push_back(c);
                if (c == u'>' && EndsWith(e.instruction, u"-->")) {
                    e.instruction.resize(e.instruction.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (e.type == XMLElement::TYPE_INSTRUCTION) {
                // The target name goes to value until the first blank; from then on everything,
                // that blank included, goes to instruction. Example: <?xml version="1.0"?> gives
                // value "xml" and instruction " version="1.0"", with the quotes kept.
                std::u16string& target =
                    (!e.instruction.empty() || IsXmlSpace(c)) ? e.instruction : e.value;
                target.push_back(c);
                if (c == u'>' && EndsWith(target, u"?>")) {
                    target.resize(target.size() - 2);
                    finished = true;
                }
                continue;
            }

            if (c == u'"') {
                inQuote = !inQuote;
                if (!inQuote)
                    quoteClosed = true;
                // Quote marks stay in text but are dropped inside tags, so attribute values lose
                // their quotes; within quotes, '<', '>', '/' and blanks are plain characters.
                if (e.type == XMLElement::TYPE_NONE || e.type == XMLElement::TYPE_TEXT)
                    store(c);
                continue;
            }
            if (inQuote) {
                store(c);
                continue;
            }

            switch (c) {
            case u'<':
                if (e.type == XMLElement::TYPE_TEXT) {
                    // The '<' that ends a text run is pushed back and starts the next element.
                    pushBack.push_back(c);
                    finished = true;
                } else if (e.type == XMLElement::TYPE_NONE) {
                    e.type = XMLElement::TYPE_START;
                } else {
                    return Fail(u"Unexpected '<'");
                }
                continue;
            case u'>':
                if (e.type == XMLElement::TYPE_START) {
                    // Self-closing forms: <a/> leaves '/' at the end of the name, <a x=1/> leaves
                    // it at the end of the value, and <a x="1" /> leaves it as a lone "/" name.
                    bool selfClosing = false;
                    if (inAttributes && attrName == u"/") {
                        selfClosing = true;
                        attrName.clear();
                        inAttributes = false;
                    } else if (inAttributes) {
                        if (!attrValue.empty() && attrValue.back() == u'/') {
                            attrValue.pop_back();
                            selfClosing = true;
                        }
                        commitAttribute();
                    } else if (!e.value.empty() && e.value.back() == u'/') {
                        e.value.pop_back();
                        selfClosing = true;
                    }
                    if (selfClosing) {
                        // Pushes "</name>" in reverse, so the next call reads it as an end tag and
                        // pops section.
                        pushBack.push_back(u'>');
                        for (auto it = e.value.rbegin(); it != e.value.rend(); ++it)
                            pushBack.push_back(*it);
                        pushBack.push_back(u'/');
                        pushBack.push_back(u'<');
                    }
                    // Example: inside root, <item> turns section into "root/item", while the
                    // element's own section stays "root".
                    if (!section.empty())
                        section.push_back(u'/');
                    section += e.value;
                    finished = true;
                } else if (e.type == XMLElement::TYPE_END) {
                    if (section.empty())
                        return Fail(u"Unexpected End");
                    size_t slash = section.rfind(u'/');
                    std::u16string last = slash == std::u16string::npos ? section : section.substr(slash + 1);
                    // The end tag must match the innermost open name; </item> with section
                    // "root/item" leaves "root".
                    if (e.value != last)
                        return Fail(u"End '" + e.value + u"' Doesn't Match Start '" + last + u"'");
                    section.resize(slash == std::u16string::npos ? 0 : slash);
                    finished = true;
                } else {
                    return Fail(u"Unexpected '>'");
                }
                continue;
            case u'/':
                // '/' and '?' are special only right after '<'; anywhere else they are stored.
                if (e.type == XMLElement::TYPE_START && e.value.empty()) {
                    e.type = XMLElement::TYPE_END;
                    continue;
                }
                break;
            case u'?':
                if (e.type == XMLElement::TYPE_START && e.value.empty()) {
                    e.type = XMLElement::TYPE_INSTRUCTION;
                    continue;
                }
                break;
            default:
                if (IsXmlSpace(c)) {
                    if (!e.value.empty())
                        blankSeen = true;
                    // A comment starts only when "!--" is followed by a blank.
                    if (e.type == XMLElement::TYPE_START && e.value == u"!--")
                        e.type = XMLElement::TYPE_COMMENT;
                    continue;
                }
                if (c < 32)
                    return Fail(u"Illegal Character");
                break;
            }
            store(c);
        }

        // The last attribute of a tag is committed here. Tag names and text are decoded below,
        // attribute names and values in commitAttribute, and instruction or comment text never.
        if (inAttributes)
            commitAttribute();
        e.value = XMLDecodeEntities(e.value);
        if (e.type == XMLElement::TYPE_COMMENT && !allowComments)
            continue;
        return true;
    }
}

} // namespace Quib
