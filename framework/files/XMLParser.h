#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quib {

struct PakFile;

// One piece of an XML document as the pull parser hands it out.
class XMLElement {
public:
    enum Type {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    int type = TYPE_NONE;
    // Open start tags around the element, joined with '/'.
    std::u16string section;
    // Tag name, instruction target or text; entities decoded.
    std::u16string value;
    // Text after the target of an instruction, or of a comment; raw.
    std::u16string instruction;
    // A repeated name keeps its last value.
    std::map<std::u16string, std::u16string> attributes;
    // Attribute names in the order written (repeats listed again).
    std::vector<std::u16string> attributeOrder;

    void Clear();
};

// Forgiving pull parser over a file read through the pak layer.
class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenFile(const std::string& fileName);
    // True with the next element; false at the end of the file (hasFailed
    // clear) or at the first error (hasFailed set, error text kept).
    bool NextElement(XMLElement* element);

    std::string GetFileName() const { return fileName; }
    std::u16string GetErrorText() const { return errorText; }

    int lineNum = 0;
    bool hasFailed = false;
    bool allowComments = false;
    // Keeps the installed reader on open instead of probing the file.
    bool forcedEncoding = false;

private:
    enum class Reader { Byte, Utf8, Utf16 };
    enum class ReadResult { Char, End, Malformed };

    bool Fail(const std::u16string& text);
    ReadResult ReadByte(uint8_t& byte);
    ReadResult ReadUnit(char16_t& c);
    ReadResult ReadUtf8(char16_t& c);
    ReadResult ReadUtf16(char16_t& c);
    ReadResult ReadRawChar(char16_t& c);
    ReadResult ReadChar(char16_t& c);
    void CloseFile();

    std::string fileName;
    std::u16string errorText;
    PakFile* file = nullptr;
    std::vector<char16_t> pushBack; // last pushed is read first
    std::u16string section;
    Reader reader = Reader::Utf8;
    bool firstChar = false;
    bool byteSwap = false;

    // Bytes read ahead from the file.
    std::vector<uint8_t> buffer;
    size_t bufferPos = 0;
    bool fileEnded = false;
    // Units decoded ahead: the low half of a surrogate pair, or the
    // character read to see whether a carriage return starts a CR LF pair.
    std::vector<char16_t> pending;
    bool pendingMalformed = false;
};

// Replaces the named entities the parser knows; anything else stays as written.
std::u16string XMLDecodeEntities(const std::u16string& text);

} // namespace Quib
