/*
 * Reads a BMFont text descriptor one line at a time. SplitKeyValues turns each line into a kind
 * word and key=value pairs, and Pairs reads those pairs as text, integers or booleans into the
 * BMFontData fields for that kind. The counts on the "chars" and "kernings" header lines are
 * checked against the lines actually read, and so is a final line with no line end, so a cut-short
 * file is reported without being rejected. Lines depend on their order: a "page" line is kept only
 * inside the count set by an earlier "common" line, and a "kerning" line only for a glyph made by
 * an earlier "char" line.
 */
#include "framework/graphics/BMFont.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringUtils.h"

#include <cstdio>

namespace Quib {

namespace {

// More pages than any font has: a larger count marks a damaged file.
constexpr int32_t kMaxPages = 4096;

// '\0' counts as blank so that the string's terminator closes whatever kind word or unquoted value
// is still open.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// Holds a reference, so the map must outlive it; ParseDescriptor builds both in the same loop
// pass.
class Pairs {
public:
    explicit Pairs(const std::map<std::string, std::string>& pairs) : pairs(pairs) {}

    const std::string& Text(const char* key) const
    {
        // A missing key reads as an empty value, so Int and Bool convert it just as they would
        // convert an empty value.
        static const std::string kEmpty;
        auto it = pairs.find(key);
        return it == pairs.end() ? kEmpty : it->second;
    }
    int32_t Int(const char* key) const { return StringToIntAtoi(Text(key)); }
    bool Bool(const char* key) const { return StringToBool(Text(key)); }

private:
    const std::map<std::string, std::string>& pairs;
};

} // namespace

std::string BMFont::SplitKeyValues(const char* line, std::map<std::string, std::string>& pairs)
{
    // Start skips leading blanks, Kind collects the first word, Between skips blanks between
    // pairs, Key collects up to '=', Value collects up to a blank, and Quoted collects up to the
    // closing quote.
    enum { Start, Kind, Between, Key, Value, Quoted } state = Start;
    std::string kind, key, value;
    // The loop ends only at the return below, after the switch has handled the '\0', so an
    // unquoted value at the end of the line is still stored.
    for (const char* p = line;; ++p) {
        char c = *p;
        switch (state) {
        case Start:
            if (!IsBlank(c)) {
                kind += c;
                state = Kind;
            }
            break;
        case Kind:
            if (IsBlank(c))
                state = Between;
            else
                kind += c;
            break;
        case Between:
            if (!IsBlank(c)) {
                key.clear();
                value.clear();
                // A bare '=' starts a pair with an empty key.
                if (c == '=') {
                    state = Value;
                } else {
                    key += c;
                    state = Key;
                }
            }
            break;
        // Blanks stay inside a key ("a b=1" stores key "a b"), and a key with no '=' before the
        // line ends stores nothing.
        case Key:
            if (c == '=')
                state = Value;
            else if (c != '\0')
                key += c;
            break;
        case Value:
            if (IsBlank(c)) {
                // emplace leaves an existing key alone, so the first of a repeated key wins.
                pairs.emplace(key, value);
                state = Between;
            } else if (c == '"') {
                state = Quoted;
            } else {
                value += c;
            }
            break;
        case Quoted:
            if (c == '"') {
                // Only the closing quote stores the value; a line that ends inside quotes drops
                // that pair.
                pairs.emplace(key, value);
                state = Between;
            } else if (c != '\0') {
                value += c;
            }
            break;
        }
        if (c == '\0')
            return kind;
    }
}

namespace {

// Lines of a kind read against the count its header line declares.
struct Declared {
    // -1 is never above read, so a kind with no header line is never reported.
    int64_t declared = -1; // no header line
    int64_t read = 0;
    void Tell(const char* what, std::string& out) const
    {
        // Only a shortfall is told: declared 95 with 90 read gives "95 characters declared, 90
        // read", while extra lines say nothing.
        if (declared <= read)
            return;
        if (!out.empty())
            out += ", ";
        out += std::to_string(declared) + " " + what + " declared, " + std::to_string(read) + " read";
    }
};

// The file's last byte is no line end: its last line was cut off.
bool EndsInsideALine(PakFile* file)
{
    // A failed seek counts as not cut.
    if (PakFSeek(file, -1, SEEK_END) != 0)
        return false;
    const int last = PakFGetC(file);
    return last != EOF && last != '\n' && last != '\r';
}

} // namespace

bool BMFont::ParseDescriptor(BMFontData* data, PakFile* file, std::string* shortfall)
{
    std::string line;
    Declared chars, kernings;
    // Rebuilt on every exit from both counts; the line-end test runs only when the end of the file
    // was reached and the counts are whole.
    auto finish = [&](bool result, bool atEnd = false) {
        if (shortfall) {
            shortfall->clear();
            chars.Tell("characters", *shortfall);
            kernings.Tell("kerning pairs", *shortfall);
            // A cut inside the last line leaves the counts whole.
            if (shortfall->empty() && atEnd && EndsInsideALine(file))
                *shortfall = "it ends inside its last line";
        }
        return result;
    };
    for (;;) {
        if (!PakReadLine(file, line))
            return finish(true, true);
        // An empty line ends the parse with success, and any lines after it are never read.
        if (line.empty())
            return finish(true);
        // A fresh map for each line keeps one line's pairs from filling another's missing keys.
        std::map<std::string, std::string> map;
        std::string kind = SplitKeyValues(line.c_str(), map);
        Pairs pairs(map);
        if (kind == "info") {
            data->face = pairs.Text("face");
            data->size = pairs.Int("size");
            data->bold = pairs.Bool("bold");
            data->italic = pairs.Bool("italic");
            data->charset = pairs.Text("charset");
            data->unicode = pairs.Bool("unicode");
            data->stretchH = pairs.Int("stretchH");
            data->smooth = pairs.Bool("smooth");
            data->aa = pairs.Int("aa");
            ParseIntQuad(pairs.Text("padding"), data->padding[0], data->padding[1], data->padding[2],
                         data->padding[3]);
            ParseIntPair(pairs.Text("spacing"), data->spacing[0], data->spacing[1]);
        } else if (kind == "common") {
            data->lineHeight = pairs.Int("lineHeight");
            data->base = pairs.Int("base");
            data->scaleW = pairs.Int("scaleW");
            data->scaleH = pairs.Int("scaleH");
            data->packed = pairs.Int("packed");
            int32_t count = pairs.Int("pages");
            // An oversized count rejects the whole file. A negative count gives no pages, and a
            // later "common" line resizes the list, keeping the names that still fit.
            if (count > kMaxPages)
                return finish(false);
            data->pages.resize(size_t(count < 0 ? 0 : count));
        } else if (kind == "page") {
            // A page the common line did not announce has no place.
            int32_t id = pairs.Int("id");
            // An id outside the count from the "common" line is dropped.
            if (id >= 0 && size_t(id) < data->pages.size())
                data->pages[size_t(id)] = pairs.Text("file");
        } else if (kind == "chars") {
            // A repeated header line overwrites the earlier count.
            chars.declared = pairs.Int("count");
        } else if (kind == "kernings") {
            kernings.declared = pairs.Int("count");
        } else if (kind == "char") {
            ++chars.read;
            // A repeated id overwrites the fields below but keeps the kerning already stored for
            // that glyph; each line still counts as read.
            BMFontGlyph& glyph = data->glyphs[pairs.Int("id")];
            glyph.x = pairs.Int("x");
            glyph.y = pairs.Int("y");
            glyph.width = pairs.Int("width");
            glyph.height = pairs.Int("height");
            glyph.xoffset = pairs.Int("xoffset");
            glyph.yoffset = pairs.Int("yoffset");
            glyph.xadvance = pairs.Int("xadvance");
            glyph.page = pairs.Int("page");
            glyph.chnl = pairs.Int("chnl");
        } else if (kind == "kerning") {
            // Counted even when the pair is dropped below.
            ++kernings.read;
            // Kerning for a character without a glyph has no place.
            auto glyph = data->glyphs.find(pairs.Int("second"));
            if (glyph != data->glyphs.end())
                glyph->second.kerning.emplace(pairs.Int("first"), pairs.Int("amount"));
        } else {
            // An unknown kind fails the parse, and the data read so far stays.
            return finish(false);
        }
    }
}

} // namespace Quib
