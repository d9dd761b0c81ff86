#pragma once
// The depth guard in front of TinyXML checked against TinyXML itself: the
// nesting it measures on a text is never less than that of the tree the
// parser builds (even from a text it stops on, it keeps what it read).
#include "FuzzSupport.h"
#include "src/game/quest/QstXmlParse.h"

#include <algorithm>
#include <string>
#include <tinyxml.h>

namespace Quib::Fuzz {

inline int TreeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ToElement())
            deepest = std::max(deepest, 1 + TreeDepth(child));
    return deepest;
}

// In each of TinyXML's encodings.
inline void CheckXmlNesting(const std::string& text)
{
    // Far past the limits, still quick for the parser.
    constexpr int kLimit = 4 * kQstXmlMaxDepth;
    // NULs after the text: TinyXML steps over UTF-8 characters whole.
    const std::string padded = text.substr(0, text.find('\0')) + std::string(4, '\0');
    for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        const QstXmlShape shape = QstMeasureXml(text, encoding, kLimit, kLimit);
        if (shape.depth > kLimit || shape.attributes > kLimit)
            continue;
        TiXmlDocument document;
        document.Parse(padded.c_str(), nullptr, encoding);
        if (TreeDepth(&document) > shape.depth)
            Fail("TinyXML nests deeper than the guard measured");
    }
}

} // namespace Quib::Fuzz
