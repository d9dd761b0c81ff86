#pragma once
// Reading a scene, scene-state or pool text with TinyXML, whose parser
// descends one call per nested element: a text nested deeper than
// kQstXmlMaxDepth would overflow the stack, so it is refused before the
// parser sees it.
#include <string>
#include <string_view>
#include <tinyxml.h>

namespace Quib {

constexpr int kQstXmlMaxDepth = 256;

// How deep TinyXML's parser nests elements on a text (up to its first NUL):
// the text is read as the parser reads it, so markup inside comments,
// quotes, CDATA or unknown tags counts for nothing and the first error
// ends it. Counting stops one past `limit`; `line` is then the line of the
// element that went past it.
struct QstXmlNesting {
    int depth = 0;
    int line = 0;
};
QstXmlNesting QstMeasureXmlNesting(std::string_view text, TiXmlEncoding encoding, int limit);

// Parses the text into the document, unless its elements nest deeper than
// kQstXmlMaxDepth: the document then stays empty and the answer is the
// refusal's text. Empty when the parser ran (its own errors are in the
// document).
std::string QstParseXml(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

} // namespace Quib
