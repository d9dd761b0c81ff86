#include "src/game/quest/QstXmlParse.h"

#include "framework/files/PrintfFormat.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Quib {

namespace {

// TinyXML's own reading steps, which it keeps to its classes.
struct XmlSteps : TiXmlBase {
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

// Asks TinyXML what kind of node starts at a '<'.
struct XmlNodeKinds : TiXmlDocument {
    using TiXmlNode::Identify;
};

// The text up to its first NUL, then NULs: TinyXML steps over a UTF-8
// character whole, up to three bytes past a text cut inside one.
std::string Padded(std::string_view text)
{
    std::string padded(text.substr(0, text.find('\0')));
    padded.append(4, '\0');
    return padded;
}

// TinyXML's descent (TiXmlDocument::Parse, TiXmlElement::Parse and
// TiXmlElement::ReadValue) with a stack of open element names in place of
// its calls; every other node is read by its own Parse, which does not
// descend. An element past a limit ends the reading.
// `declared` is the encoding that a declaration at document level sets
// when none was given; `declarationMet` tells whether one did.
QstXmlShape Measure(const char* start, TiXmlEncoding encoding, int depthLimit, int attributeLimit,
                    TiXmlEncoding declared, bool& declarationMet)
{
    QstXmlShape shape;
    XmlNodeKinds kinds;
    TiXmlText text("");
    std::vector<std::string> open;

    // The start of an element: its name and attributes; then its content,
    // or the next node after "/>". Null when TinyXML stops there.
    auto openElement = [&](const char* p) -> const char* {
        const char* const element = p;
        auto pastLimit = [&] {
            shape.line = 1 + int(std::count(start, element, '\n'));
            return nullptr;
        };
        shape.depth = std::max(shape.depth, int(open.size()) + 1);
        if (shape.depth > depthLimit)
            return pastLimit();
        p = XmlSteps::SkipWhiteSpace(p, encoding);
        if (!p || *p != '<')
            return nullptr;
        p = XmlSteps::SkipWhiteSpace(p + 1, encoding);
        std::string name;
        p = p ? XmlSteps::ReadName(p, &name, encoding) : nullptr;
        if (!p || !*p)
            return nullptr;
        int attributes = 0;
        while (p && *p) {
            p = XmlSteps::SkipWhiteSpace(p, encoding);
            if (!p || !*p)
                return nullptr;
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                open.push_back(std::move(name));
                return p + 1;
            }
            shape.attributes = std::max(shape.attributes, ++attributes);
            if (attributes > attributeLimit)
                return pastLimit();
            TiXmlAttribute attribute;
            p = attribute.Parse(p, nullptr, encoding);
            if (!p || !*p)
                return nullptr;
        }
        return nullptr;
    };

    const auto* bytes = reinterpret_cast<const unsigned char*>(start);
    if (encoding == TIXML_ENCODING_UNKNOWN && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        encoding = TIXML_ENCODING_UTF8;
    const char* p = XmlSteps::SkipWhiteSpace(start, encoding);
    while (p && *p) {
        if (!open.empty() && *p != '<') {
            p = text.Parse(p, nullptr, encoding);
        } else if (!open.empty() && XmlSteps::StringEqual(p, "</", false, encoding)) {
            const std::string endTag = "</" + open.back();
            if (!XmlSteps::StringEqual(p, endTag.c_str(), false, encoding))
                break;
            p = XmlSteps::SkipWhiteSpace(p + endTag.size(), encoding);
            if (!p || *p != '>')
                break;
            ++p;
            open.pop_back();
        } else {
            std::unique_ptr<TiXmlNode> node(kinds.Identify(p, encoding));
            if (!node)
                break;
            if (node->ToElement()) {
                p = openElement(p);
            } else {
                p = node->Parse(p, nullptr, encoding);
                if (open.empty() && encoding == TIXML_ENCODING_UNKNOWN && node->ToDeclaration()) {
                    declarationMet = true;
                    encoding = declared;
                }
            }
        }
        p = XmlSteps::SkipWhiteSpace(p, encoding);
    }
    return shape;
}

} // namespace

QstXmlShape QstMeasureXml(std::string_view text, TiXmlEncoding encoding, int depthLimit, int attributeLimit)
{
    const std::string padded = Padded(text);
    // A declaration sets UTF-8 or not by its encoding attribute: both ways
    // are read and the larger counts hold.
    bool declarationMet = false;
    const QstXmlShape utf8 =
        Measure(padded.c_str(), encoding, depthLimit, attributeLimit, TIXML_ENCODING_UTF8, declarationMet);
    if (!declarationMet)
        return utf8;
    const QstXmlShape legacy =
        Measure(padded.c_str(), encoding, depthLimit, attributeLimit, TIXML_ENCODING_LEGACY, declarationMet);
    QstXmlShape shape = legacy.depth > depthLimit || legacy.attributes > attributeLimit ? legacy : utf8;
    shape.depth = std::max(utf8.depth, legacy.depth);
    shape.attributes = std::max(utf8.attributes, legacy.attributes);
    return shape;
}

std::string QstParseXml(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding)
{
    const QstXmlShape shape = QstMeasureXml(text, encoding, kQstXmlMaxDepth, kQstXmlMaxAttributes);
    if (shape.depth > kQstXmlMaxDepth)
        return StrFormat("Elements nested deeper than %d levels (line %d)", kQstXmlMaxDepth, shape.line);
    if (shape.attributes > kQstXmlMaxAttributes)
        return StrFormat("An element with more than %d attributes (line %d)", kQstXmlMaxAttributes, shape.line);
    document.Parse(Padded(text).c_str(), nullptr, encoding);
    return std::string();
}

} // namespace Quib
