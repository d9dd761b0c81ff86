// The guard in front of TinyXML: it counts the nesting and the attributes
// the parser would meet (markup in comments, quotes, CDATA, unknown tags
// and swallowed by UTF-8 counts for nothing), and a text past a limit
// never reaches the parser.
#include "src/game/quest/QstXmlParse.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace Quib {
namespace {

// How deep the elements of TinyXML's tree nest.
int TreeDepth(const TiXmlNode* node)
{
    // Counts element levels only; text, comments and other nodes add nothing, and a document with
    // one bare element measures 1.
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ToElement())
            deepest = std::max(deepest, 1 + TreeDepth(child));
    return deepest;
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

struct NestingCase {
    const char* label;
    std::string text;
    TiXmlEncoding encoding;
    int depth;
};

TEST(QstXmlParseTest, TheGuardCountsTheNestingTheParserReaches)
{
    // Each text is measured by the guard and parsed by TinyXML, and the two depths must agree: a
    // UTF-8 lead byte swallows the bytes after it, so "<b" vanishes in UTF-8 but counts when read
    // byte by byte.
    const std::vector<NestingCase> cases = {
        {"plain", "<a><b><c/></b><d/></a>", TIXML_ENCODING_LEGACY, 3},
        {"siblings at the top", "<a/><b><c/></b>", TIXML_ENCODING_LEGACY, 2},
        {"comment", "<a><!-- <b><c> --><d/></a>", TIXML_ENCODING_LEGACY, 2},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", TIXML_ENCODING_LEGACY, 1},
        {"quoted attribute", R"(<a x="<b><c>" y='</a>'><d/></a>)", TIXML_ENCODING_LEGACY, 2},
        {"unknown tag", "<a><!DOCTYPE x <b>", TIXML_ENCODING_LEGACY, 1},
        {"close at the top", "</a><a><b/></a>", TIXML_ENCODING_LEGACY, 2},
        {"close of another name ends it", "<a></b><c><d/></c></a>", TIXML_ENCODING_LEGACY, 1},
        {"close with spaces", "<a><b></b  ><c/></a>", TIXML_ENCODING_LEGACY, 2},
        {"unclosed", "<a><b><c>", TIXML_ENCODING_LEGACY, 3},
        {"text between", "<a> x &amp; y <b>z</b></a>", TIXML_ENCODING_LEGACY, 2},
        {"bad attribute ends it", "<a x><b/></a>", TIXML_ENCODING_LEGACY, 1},
        {"a UTF-8 character swallows a <", "<a>\xE0<b><c/></a>", TIXML_ENCODING_UTF8, 2},
        {"the same bytes read one by one", "<a>\xE0<b><c/></a>", TIXML_ENCODING_LEGACY, 3},
        {"byte order mark", "\xEF\xBB\xBF<a>\xE0<b><c/></a>", TIXML_ENCODING_UNKNOWN, 2},
        {"cut inside a UTF-8 character", "<a><b>\xF0", TIXML_ENCODING_UTF8, 2},
        {"after NUL nothing", std::string("<a>\0<b><c/></b></a>", 19), TIXML_ENCODING_LEGACY, 1},
    };
    for (const NestingCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Limits of 100 for depth and attributes keep every case far below the stop.
        EXPECT_EQ(QstMeasureXml(c.text, c.encoding, 100, 100).depth, c.depth);
        TiXmlDocument document;
        // Four zero bytes after the text give the parser bytes to step over when a multi-byte lead
        // such as 0xF0 ends the text; the parse of the c_str() ends at the first zero byte.
        document.Parse((c.text + std::string(4, '\0')).c_str(), nullptr, c.encoding);
        EXPECT_EQ(TreeDepth(&document), c.depth);
    }
}

TEST(QstXmlParseTest, ADeclarationCountsBothWaysItMaySetTheEncoding)
{
    // Read as UTF-8 the text nests 2 deep, byte by byte 3.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE0<b><c/></a>";
    // The guard reports 3, the deeper reading, so the count holds whichever encoding the parser
    // settles on.
    EXPECT_EQ(QstMeasureXml(text, TIXML_ENCODING_UNKNOWN, 100, 100).depth, 3);
}

TEST(QstXmlParseTest, ANestingPastTheLimitIsRefusedBeforeTheParserReadsIt)
{
    TiXmlDocument deepest;
    // Exactly kQstXmlMaxDepth levels pass: an empty message means accepted and parsed.
    EXPECT_EQ(QstParseXml(deepest, Nested(kQstXmlMaxDepth), TIXML_ENCODING_LEGACY), "");
    EXPECT_FALSE(deepest.Error());
    EXPECT_EQ(TreeDepth(&deepest), kQstXmlMaxDepth);

    // Far past what the parser's descent survives: refused, and nothing
    // of it parsed.
    for (int depth : {kQstXmlMaxDepth - 1, 200000}) {
        TiXmlDocument document;
        const std::string text = "<Scene>\n<b>\n" + Nested(depth);
        EXPECT_EQ(QstParseXml(document, text, TIXML_ENCODING_LEGACY),
                  "Elements nested deeper than 256 levels (line 3)");
        // A refused text leaves the document empty with no error of its own.
        EXPECT_EQ(document.FirstChild(), nullptr);
        EXPECT_FALSE(document.Error());
    }
}

TEST(QstXmlParseTest, AnElementWithTooManyAttributesIsRefusedBeforeTheParserReadsIt)
{
    // Each attribute is checked against the element's others: their square.
    std::string element = "<Item";
    // Exactly kQstXmlMaxAttributes attributes are still accepted.
    for (int i = 0; i < kQstXmlMaxAttributes; ++i)
        element += " a" + std::to_string(i) + "=\"\"";
    TiXmlDocument widest;
    EXPECT_EQ(QstParseXml(widest, "<Scene>\n" + element + "/></Scene>", TIXML_ENCODING_LEGACY), "");
    EXPECT_FALSE(widest.Error());
    for (int more : {1, 20000}) {
        std::string wider = element;
        for (int i = 0; i < more; ++i)
            wider += " b" + std::to_string(i) + "=\"\"";
        TiXmlDocument document;
        EXPECT_EQ(QstParseXml(document, "<Scene>\n" + wider + "/></Scene>", TIXML_ENCODING_LEGACY),
                  "An element with more than 256 attributes (line 2)");
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
    // Quoted, they are no attributes.
    EXPECT_EQ(QstMeasureXml("<a x='" + element + "'/>", TIXML_ENCODING_LEGACY, 10, 10).attributes, 1);
}

TEST(QstXmlParseTest, ReadingStopsAtTheFirstElementPastALimit)
{
    const QstXmlShape deep = QstMeasureXml("<a>\n<a>\n<a>\n<a>", TIXML_ENCODING_LEGACY, 2, 2);
    EXPECT_EQ(deep.depth, 3);
    EXPECT_EQ(deep.line, 3);
    const QstXmlShape wide = QstMeasureXml("<a>\n<a x='' y=''/>\n<a x='' y='' z=''/>\n<a>", TIXML_ENCODING_LEGACY, 9, 2);
    EXPECT_EQ(wide.attributes, 3);
    EXPECT_EQ(wide.line, 3);
    EXPECT_EQ(QstMeasureXml("<a>\n<a x='' y=''>", TIXML_ENCODING_LEGACY, 2, 2).line, 0);
}

} // namespace
} // namespace Quib
