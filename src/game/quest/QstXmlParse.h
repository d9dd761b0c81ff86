#pragma once
// Reading a scene, scene-state or pool text with TinyXML. Its parser
// descends one call per nested element, and checks each attribute against
// the element's others one by one: a text nested deeper than
// kQstXmlMaxDepth would overflow the stack, an element with many more
// attributes than kQstXmlMaxAttributes would take time growing with their
// square. Such a text is refused before the parser sees it.
#include <string>
#include <string_view>
#include <tinyxml.h>

namespace Quib {

constexpr int kQstXmlMaxDepth = 256;
constexpr int kQstXmlMaxAttributes = 256;

// What TinyXML's parser meets on a text (up to its first NUL): how deep
// its elements nest and the most attributes of one of them. The text is
// read as the parser reads it, so markup inside comments, quotes, CDATA or
// unknown tags counts for nothing and the first error ends it. Reading
// stops at an element past either limit; `line` is then its line.
struct QstXmlShape {
    int depth = 0;
    int attributes = 0;
    int line = 0;
};
QstXmlShape QstMeasureXml(std::string_view text, TiXmlEncoding encoding, int depthLimit, int attributeLimit);

// Parses the text into the document, unless it goes past kQstXmlMaxDepth
// or kQstXmlMaxAttributes: the document then stays empty and the answer is
// the refusal's text. Empty when the parser ran (its own errors are in the
// document).
std::string QstParseXml(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

} // namespace Quib
