// The .ptc text reader (docs/particle-format.md).
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/ImageLib.h"
#include "src/particles/PtcLibrary.h"
#include "src/particles/PtcModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

namespace Quib::Ptc {

// Case-insensitive only for ASCII A to Z; any other byte, UTF-8 included, must match exactly.
// Every name lookup goes through this, so "Smoke" and "smoke" are one name.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

namespace {

// column counts from 1 at the start of the line. quoted marks text given in quotes, which is never
// taken as a keyword, an "=" or a number.
struct Token {
    std::string text;
    int column = 0;
    bool quoted = false;
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A square grid of power-of-two columns and rows big enough for n frames,
// so that the frames' fractions are exact.
void GridFor(int n, int& cols, int& rows)
{
    cols = 1;
    while (cols * cols < n)
        cols *= 2;
    rows = 1;
    while (cols * rows < n)
        rows *= 2;
}

// The frame's place as fractions; the edges sit a quarter and a half pixel
// inside so that truncating texture size x fraction gives back the pixel.
void PlaceFrame(Frame& f, int x, int y, int w, int h, int texW, int texH)
{
    // Example: x 32, w 32 and texW 128 give left = 32.25/128, and 128 × left truncates to 32;
    // right = 64.5/128 truncates to 64.
    f.left = (float(x) + 0.25f) / float(texW);
    f.top = (float(y) + 0.25f) / float(texH);
    f.right = (float(x + w) + 0.5f) / float(texW);
    f.bottom = (float(y + h) + 0.5f) / float(texH);
}

// Builds the frame's block. It starts with a 4-byte tag, then width and height as little-endian
// words at bytes 4 and 8. Pixels follow from kHeaderSize, row by row, 4 bytes each. stride is the
// source row length in pixels, so a frame can be cut from a wider picture.
void FillFrameData(Frame& f, int w, int h, const uint32_t* pixels, size_t stride)
{
    f.data.assign(PtcTexture::kHeaderSize + size_t(w) * size_t(h) * 4, 0);
    std::memcpy(f.data.data(), "PTCF", 4);
    for (int i = 0; i < 4; ++i) {
        f.data[4 + i] = uint8_t(uint32_t(w) >> (8 * i));
        f.data[8 + i] = uint8_t(uint32_t(h) >> (8 * i));
    }
    uint8_t* out = f.data.data() + PtcTexture::kHeaderSize;
    for (int y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * size_t(w) * 4, pixels + size_t(y) * stride, size_t(w) * 4);
}

enum class Block { Folder, Emitter, Particles, Texture };

// The block's word, for error messages.
const char* BlockWord(Block b)
{
    switch (b) {
    case Block::Folder: return "folder";
    case Block::Emitter: return "emitter";
    case Block::Particles: return "particles";
    case Block::Texture: return "texture";
    }
    return "";
}

// What a texture block has said so far.
struct TexturePending {
    std::shared_ptr<TextureDef> def;
    std::string shape;
    std::string image;
    int imageLine = 0, imageColumn = 0;
    // Zero means the setting was not given; FinishTexture then picks the default.
    int width = 0, height = 0;
    int frames = 0;
    int cols = 0, rows = 0;
};

struct OpenBlock {
    Block kind;
    int line;
    // line is kept for the message about a block without its "end".
    std::set<std::string> keys; // settings given, to refuse a second one
};

// Reads the text one line at a time into out, keeping a stack of open blocks. folder is where new
// entries go, while emitter, type and texture are the blocks being filled. entries and
// texturePixels count across the whole file against the limits. error takes the single refusal;
// notes collect problems that do not refuse.
class Reader {
public:
    Reader(FileData& file, ReadNote& failure, std::vector<ReadNote>& list) : out(file), error(failure), notes(list)
    {
        folder = &out.root;
    }

    bool Run(std::string_view text);

private:
    // Always returns false, so callers can write return Fail(...); it records the current line.
    bool Fail(int column, std::string message)
    {
        error.line = line;
        error.column = column;
        error.message = std::move(message);
        return false;
    }
    bool Tokenize(std::string_view text, std::vector<Token>& tokens);
    bool Line(const std::vector<Token>& t);
    bool Open(const std::vector<Token>& t);
    bool Close(const Token& t);
    bool Setting(const std::vector<Token>& t);
    bool TextureSetting(const std::string& key, const std::vector<Token>& v, int keyColumn);
    bool EmitterSetting(const std::string& key, const std::vector<Token>& v, int keyColumn);
    bool TypeSetting(const std::string& key, const std::vector<Token>& v, int keyColumn);
    bool FinishTexture();
    bool FinishEmitter();
    bool CheckName(const Token& t);

    bool Number(const Token& t, float lo, float hi, float& value);
    bool Integer(const Token& t, int lo, int hi, int& value);
    bool Bool(const Token& t, bool& value);
    bool Colour(const Token& t, ColorKey& value);
    // One or two numbers: a range, or a value for both ends.
    bool Range(const std::vector<Token>& v, int keyColumn, float lo, float hi, float& a, float& b);
    bool Count(const std::vector<Token>& v, int keyColumn, size_t n);

    FileData& out;
    ReadNote& error;
    std::vector<ReadNote>& notes;
    int line = 0;
    bool header = false;
    std::vector<OpenBlock> blocks;
    Folder* folder;
    std::shared_ptr<EmitterDef> emitter;
    TypeDef* type = nullptr;
    TexturePending texture;
    int entries = 0;
    int64_t texturePixels = 0;
};

// Splits one line into tokens: quoted text, a lone "=", or a run of other characters. Blanks
// separate tokens, and a comment ends the line. Example: size = 16 8 # big gives "size", "=",
// "16", "8". Since "=" also ends a run, a=b gives three tokens.
bool Reader::Tokenize(std::string_view text, std::vector<Token>& tokens)
{
    tokens.clear();
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        return Fail(int(zero) + 1, "a zero byte in the text");
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment: '#' followed by a blank or the end of the line (a
        // colour is '#' followed by its digits).
        if (c == '#' && (i + 1 == text.size() || std::strchr(" \t\r#", text[i + 1])))
            break;
        Token t;
        t.column = int(i) + 1;
        if (c == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos)
                return Fail(t.column, "quoted text without its closing quote");
            // No escapes: the next quote ends the text, so a quoted value cannot hold a quote.
            t.text = text.substr(i + 1, end - i - 1);
            t.quoted = true;
            i = end + 1;
        } else if (c == '=') {
            t.text = "=";
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !std::strchr(" \t\r=\"", text[i]))
                ++i;
            t.text = text.substr(start, i - start);
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

// Line numbers start at 1. Blank and comment-only lines give no tokens and are skipped, even
// before the header. A final line without a newline is still read. After the last line, line moves
// one past it, so end-of-file refusals point just beyond the text.
bool Reader::Run(std::string_view text)
{
    if (text.size() > kMaxFileBytes)
        return Fail(0, StrFormat("the file is larger than %d bytes", int(kMaxFileBytes)));
    std::vector<Token> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ++line;
        const std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        if (row.size() > kMaxLineBytes)
            return Fail(int(kMaxLineBytes), StrFormat("a line longer than %d bytes", int(kMaxLineBytes)));
        if (!Tokenize(row, tokens))
            return false;
        if (!tokens.empty() && !Line(tokens))
            return false;
    }
    ++line;
    if (!header)
        return Fail(1, "not a particle file: it must begin with the line \"ptc 1\"");
    if (!blocks.empty()) {
        const OpenBlock& b = blocks.back();
        return Fail(1, StrFormat("the %s opened at line %d has no \"end\"", BlockWord(b.kind), b.line));
    }
    return true;
}

// An unquoted "=" as the second token makes a setting, whatever the first token is. Otherwise the
// first word chooses "end" or a block.
bool Reader::Line(const std::vector<Token>& t)
{
    if (!header) {
        if (t.size() != 2 || t[0].quoted || t[0].text != "ptc")
            return Fail(t[0].column, "not a particle file: it must begin with the line \"ptc 1\"");
        if (t[1].text != "1")
            return Fail(t[1].column,
                        StrFormat("format version %s is not known (this reader knows 1)", t[1].text.c_str()));
        header = true;
        return true;
    }
    if (t.size() >= 2 && t[1].text == "=" && !t[1].quoted)
        return Setting(t);
    // A quoted first word becomes empty, so a quoted "end" or block word is refused.
    const std::string word = t[0].quoted ? std::string() : Lower(t[0].text);
    if (word == "end") {
        if (t.size() != 1)
            return Fail(t[1].column, "\"end\" stands alone on its line");
        return Close(t[0]);
    }
    if (word == "folder" || word == "emitter" || word == "particles" || word == "texture")
        return Open(t);
    return Fail(t[0].column, StrFormat("\"%s\" is neither a block nor a setting (key = value)", t[0].text.c_str()));
}

// Names cannot hold "/" or "\" or be "." or "..", because Walk splits paths on these and treats
// the dot names as moves.
bool Reader::CheckName(const Token& t)
{
    if (t.text.empty())
        return Fail(t.column, "an empty name");
    if (t.text.size() > kMaxNameBytes)
        return Fail(t.column, StrFormat("a name longer than %d bytes", int(kMaxNameBytes)));
    if (t.text.find_first_of("\\/") != std::string::npos || t.text == "." || t.text == "..")
        return Fail(t.column, StrFormat("the name \"%s\" holds a path separator", t.text.c_str()));
    return true;
}

// Textures may stand only at the top, particles blocks only directly inside an emitter, and
// folders and emitters only at the top or in a folder. A folder becomes current at once. An
// emitter joins its folder only at its "end", through FinishEmitter.
bool Reader::Open(const std::vector<Token>& t)
{
    const std::string word = Lower(t[0].text);
    if (t.size() != 2)
        return Fail(t[0].column, StrFormat("\"%s\" takes one name", word.c_str()));
    if (!CheckName(t[1]))
        return false;
    const std::string& name = t[1].text;
    const Block inside = blocks.empty() ? Block::Folder : blocks.back().kind;
    const bool topOrFolder = blocks.empty() || inside == Block::Folder;
    const int column = t[0].column;

    if (word == "texture") {
        if (!blocks.empty())
            return Fail(column, "textures are declared at the top of the file, outside any block");
        if (int(out.textures.size()) >= kMaxTextures)
            return Fail(column, StrFormat("more than %d textures", kMaxTextures));
        // Texture names are unique in the whole file, since particles blocks refer to them by
        // name.
        for (const auto& tex : out.textures)
            if (SameName(tex->name, name))
                return Fail(t[1].column, StrFormat("a second texture named \"%s\"", name.c_str()));
        // Clears whatever the previous texture block left.
        texture = TexturePending();
        texture.def = std::make_shared<TextureDef>();
        texture.def->name = name;
        blocks.push_back({Block::Texture, line, {}});
        return true;
    }
    if (word == "particles") {
        if (blocks.empty() || inside != Block::Emitter)
            return Fail(column, "a particles block belongs inside an emitter");
        if (int(emitter->types.size()) >= kMaxTypes)
            return Fail(column, StrFormat("more than %d particle types in one emitter", kMaxTypes));
        emitter->types.emplace_back();
        // type points into emitter->types. Particles blocks cannot nest, so no type is added
        // before this block ends, and the pointer stays valid.
        type = &emitter->types.back();
        type->name = name;
        blocks.push_back({Block::Particles, line, {}});
        return true;
    }
    // A folder or an emitter: an entry of the current folder.
    if (!topOrFolder)
        return Fail(column, StrFormat("a %s cannot stand inside a %s", word.c_str(), BlockWord(inside)));
    // Counts folders and emitters over the whole file, not per folder.
    if (++entries > kMaxEntries)
        return Fail(column, StrFormat("more than %d folders and emitters", kMaxEntries));
    // The check covers entries of both kinds, so a folder and an emitter cannot share a name in
    // one folder.
    for (const Entry& e : folder->entries)
        if (SameName(e.Name(), name))
            return Fail(t[1].column, StrFormat("a second entry named \"%s\" in one folder", name.c_str()));
    if (word == "folder") {
        // Counts the folder blocks already open; a folder at the top is opened at depth 0.
        int depth = 0;
        for (const OpenBlock& b : blocks)
            depth += b.kind == Block::Folder;
        if (depth >= kMaxFolderDepth)
            return Fail(column, StrFormat("folders nested more than %d deep", kMaxFolderDepth));
        Entry e;
        e.folder = std::make_unique<Folder>();
        e.folder->name = name;
        e.folder->parent = folder;
        folder->entries.push_back(std::move(e));
        // The pointer comes from the unique_ptr, so it stays valid when later push_backs move the
        // Entry objects.
        folder = folder->entries.back().folder.get();
        blocks.push_back({Block::Folder, line, {}});
        return true;
    }
    emitter = std::make_shared<EmitterDef>();
    emitter->name = name;
    blocks.push_back({Block::Emitter, line, {}});
    return true;
}

bool Reader::Close(const Token& t)
{
    if (blocks.empty())
        return Fail(t.column, "\"end\" without a block to end");
    const Block kind = blocks.back().kind;
    switch (kind) {
    case Block::Folder: folder = folder->parent; break;
    case Block::Texture:
        if (!FinishTexture())
            return false;
        break;
    case Block::Particles:
        // A type without a colour setting gets one default-constructed key, so ColourAt always has
        // a key.
        if (type->colors.empty())
            type->colors.push_back(ColorKey());
        type = nullptr;
        break;
    case Block::Emitter:
        if (!FinishEmitter())
            return false;
        break;
    }
    blocks.pop_back();
    return true;
}

bool Reader::FinishEmitter()
{
    // The line is the "end" line; the column is 1.
    if (emitter->types.empty())
        return Fail(1, StrFormat("the emitter \"%s\" has no particles block", emitter->name.c_str()));
    // maxLife is the longest lifeMax of the emitter's types; PtcUpdate uses it to decide how much
    // of a long update to skip.
    float maxLife = 0;
    for (const TypeDef& def : emitter->types)
        maxLife = std::max(maxLife, def.lifeMax);
    emitter->maxLife = maxLife;
    Entry e;
    e.emitter = std::move(emitter);
    folder->entries.push_back(std::move(e));
    return true;
}

// A texture needs exactly one of shape and image. A shape defaults to 32 by 32 with one frame and
// is laid out in the GridFor grid. An image is cut into a grid, 1 by 1 by default. Each cell is
// width / cols by height / rows, and leftover pixels at the right or bottom go unused. Example: a
// 100 by 50 picture with grid 3 2 gives 33 by 25 frames.
bool Reader::FinishTexture()
{
    TexturePending& p = texture;
    TextureDef& def = *p.def;
    // True when both are missing or both are given.
    if (p.shape.empty() == p.image.empty())
        return Fail(1, StrFormat("the texture \"%s\" needs either a shape or an image", def.name.c_str()));
    if (!p.shape.empty()) {
        const int w = p.width ? p.width : 32, h = p.height ? p.height : w;
        const int n = p.frames ? p.frames : 1;
        if (p.cols)
            return Fail(1, "\"grid\" is for image textures");
        int cols, rows;
        GridFor(n, cols, rows);
        // Counted at the grid's full size, empty cells included: 5 frames of 32 by 32 count 4 × 2
        // × 1024 = 8192 pixels.
        texturePixels += int64_t(w) * h * cols * rows;
        if (texturePixels > kMaxTexturePixels)
            return Fail(1, "the textures of the file are too large");
        def.frameWidth = w;
        def.frameHeight = h;
        def.textureWidth = cols * w;
        def.textureHeight = rows * h;
        def.frames.resize(size_t(n));
        // One scratch buffer is reused for every frame.
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int i = 0; i < n; ++i) {
            MakeShapeFrame(p.shape, w, h, i, n, pixels.data());
            FillFrameData(def.frames[size_t(i)], w, h, pixels.data(), size_t(w));
            PlaceFrame(def.frames[size_t(i)], (i % cols) * w, (i / cols) * h, w, h, def.textureWidth,
                       def.textureHeight);
        }
    } else {
        if (p.width)
            return Fail(1, "\"size\" is for shape textures; an image has its own size");
        const int cols = p.cols ? p.cols : 1, rows = p.rows ? p.rows : 1;
        // frames may use fewer cells than the grid has; cells are taken row by row from the top
        // left.
        if (p.frames > cols * rows)
            return Fail(1, StrFormat("%d frames do not fit a grid of %d by %d", p.frames, cols, rows));
        const int n = p.frames ? p.frames : cols * rows;
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(p.image, false);
        if (!picture || picture->width / cols < 1 || picture->height / rows < 1) {
            // The type draws nothing; the rest of the file is good.
            notes.push_back({p.imageLine, p.imageColumn,
                             picture ? StrFormat("the picture %s is too small for its grid", p.image.c_str())
                                     : StrFormat("the picture %s cannot be read", p.image.c_str())});
        } else {
            const int w = picture->width / cols, h = picture->height / rows;
            // Counted at the picture's full size, not just the cells used.
            texturePixels += int64_t(picture->width) * picture->height;
            if (texturePixels > kMaxTexturePixels)
                return Fail(p.imageLine, "the textures of the file are too large");
            def.frameWidth = w;
            def.frameHeight = h;
            def.textureWidth = cols * w;
            def.textureHeight = rows * h;
            def.frames.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                const int x = (i % cols) * w, y = (i / cols) * h;
                // The source starts at the cell's top-left pixel, with the picture's width as its
                // stride.
                FillFrameData(def.frames[size_t(i)], w, h,
                              picture->pixels.get() + size_t(y) * size_t(picture->width) + size_t(x),
                              size_t(picture->width));
                PlaceFrame(def.frames[size_t(i)], x, y, w, h, def.textureWidth, def.textureHeight);
            }
        }
    }
    // A texture whose picture could not be used is still added, with no frames, so the particles
    // blocks that name it still read.
    out.textures.push_back(std::move(p.def));
    return true;
}

// Accepts a leading "+", which from_chars does not. The whole token must be consumed, so "1.5x"
// fails, and non-finite values or values outside lo..hi fail too.
bool Reader::Number(const Token& t, float lo, float hi, float& value)
{
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    if (first != last && *first == '+')
        ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (t.quoted || ec != std::errc() || ptr != last || !std::isfinite(v) || v < lo || v > hi)
        return Fail(t.column,
                    StrFormat("\"%s\" is not a number from %g to %g", t.text.c_str(), double(lo), double(hi)));
    value = float(v);
    return true;
}

// There is no "+" skip here, unlike Number, so "+3" fails; a value too large for int fails through
// ec.
bool Reader::Integer(const Token& t, int lo, int hi, int& value)
{
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    int v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (t.quoted || ec != std::errc() || ptr != last || v < lo || v > hi)
        return Fail(t.column, StrFormat("\"%s\" is not a whole number from %d to %d", t.text.c_str(), lo, hi));
    value = v;
    return true;
}

bool Reader::Bool(const Token& t, bool& value)
{
    // The words are matched case-insensitively.
    const std::string w = Lower(t.text);
    if (w == "on" || w == "yes" || w == "true" || w == "1")
        value = true;
    else if (w == "off" || w == "no" || w == "false" || w == "0")
        value = false;
    else
        return Fail(t.column, StrFormat("\"%s\" is not on or off", t.text.c_str()));
    return true;
}

// The hex digits must run to the end of the token. #RRGGBB gets full alpha. Example: #80FF0000
// gives a = 128/255, r = 1 and g = b = 0.
bool Reader::Colour(const Token& t, ColorKey& value)
{
    const std::string& s = t.text;
    uint32_t v = 0;
    const bool hex = s.size() >= 2 && s[0] == '#' &&
                     std::from_chars(s.data() + 1, s.data() + s.size(), v, 16).ptr == s.data() + s.size();
    if (!hex || (s.size() != 7 && s.size() != 9))
        return Fail(t.column, StrFormat("\"%s\" is not a colour #RRGGBB or #AARRGGBB", s.c_str()));
    if (s.size() == 7)
        v |= 0xFF000000u;
    value.a = float(v >> 24) / 255.0f;
    value.r = float((v >> 16) & 255) / 255.0f;
    value.g = float((v >> 8) & 255) / 255.0f;
    value.b = float(v & 255) / 255.0f;
    return true;
}

// The message points at the first value, or at the key when there is none.
bool Reader::Count(const std::vector<Token>& v, int keyColumn, size_t n)
{
    if (v.size() != n)
        return Fail(v.empty() ? keyColumn : v.front().column,
                    n == 1 ? std::string("one value expected") : StrFormat("%d values expected", int(n)));
    return true;
}

// A single value sets both ends, so life = 2 gives 2..2.
bool Reader::Range(const std::vector<Token>& v, int keyColumn, float lo, float hi, float& a, float& b)
{
    if (v.empty() || v.size() > 2)
        return Fail(v.empty() ? keyColumn : v[2].column, "one or two values expected");
    if (!Number(v[0], lo, hi, a))
        return false;
    b = a;
    return v.size() == 1 || Number(v[1], lo, hi, b);
}

// A setting belongs to the innermost open block; folders take no settings. "color" and "colour"
// count as one key in the twice-set check, so giving both is refused.
bool Reader::Setting(const std::vector<Token>& t)
{
    if (blocks.empty() || blocks.back().kind == Block::Folder)
        return Fail(t[0].column, "settings belong inside a texture, emitter or particles block");
    const std::string key = Lower(t[0].text);
    // The values are the tokens after "=", and there is at least one, as checked below.
    const std::vector<Token> values(t.begin() + 2, t.end());
    if (values.empty())
        return Fail(t[1].column, StrFormat("\"%s\" has no value", key.c_str()));
    for (const Token& v : values)
        if (v.text == "=" && !v.quoted)
            return Fail(v.column, "a second \"=\"");
    const std::string canonical = key == "color" ? "colour" : key;
    if (!blocks.back().keys.insert(canonical).second)
        return Fail(t[0].column, StrFormat("\"%s\" is set twice in one block", key.c_str()));
    switch (blocks.back().kind) {
    case Block::Texture: return TextureSetting(key, values, t[0].column);
    case Block::Emitter: return EmitterSetting(key, values, t[0].column);
    case Block::Particles: return TypeSetting(key, values, t[0].column);
    case Block::Folder: break;
    }
    return false;
}

bool Reader::TextureSetting(const std::string& key, const std::vector<Token>& v, int keyColumn)
{
    TexturePending& p = texture;
    if (key == "shape") {
        if (!Count(v, keyColumn, 1))
            return false;
        if (!IsShapeName(Lower(v[0].text)))
            return Fail(v[0].column,
                        StrFormat("\"%s\" is not a shape (glow, dot, star, ring, puff, leaf)", v[0].text.c_str()));
        p.shape = Lower(v[0].text);
        return true;
    }
    if (key == "image") {
        if (!Count(v, keyColumn, 1))
            return false;
        if (v[0].text.empty() || v[0].text.size() > 259)
            return Fail(v[0].column, "a picture path of 1 to 259 bytes expected");
        p.image = v[0].text;
        p.imageLine = line;
        p.imageColumn = v[0].column;
        return true;
    }
    if (key == "size") {
        if (v.empty() || v.size() > 2)
            return Fail(v.empty() ? keyColumn : v[2].column, "one or two values expected");
        if (!Integer(v[0], 1, kMaxShapeSize, p.width))
            return false;
        // One value gives a square: size = 16 means 16 by 16.
        p.height = p.width;
        return v.size() == 1 || Integer(v[1], 1, kMaxShapeSize, p.height);
    }
    if (key == "frames")
        return Count(v, keyColumn, 1) && Integer(v[0], 1, kMaxFrames, p.frames);
    if (key == "grid") {
        if (!Count(v, keyColumn, 2) || !Integer(v[0], 1, kMaxFrames, p.cols) ||
            !Integer(v[1], 1, kMaxFrames, p.rows))
            return false;
        // The product is checked on its own, since each side alone may be up to kMaxFrames.
        if (p.cols * p.rows > kMaxFrames)
            return Fail(v[0].column, StrFormat("a grid of more than %d frames", kMaxFrames));
        return true;
    }
    if (key == "pivot")
        return Count(v, keyColumn, 2) && Number(v[0], -4096, 4096, p.def->pivotX) &&
               Number(v[1], -4096, 4096, p.def->pivotY);
    return Fail(keyColumn, StrFormat("\"%s\" is not a texture setting", key.c_str()));
}

bool Reader::EmitterSetting(const std::string& key, const std::vector<Token>& v, int keyColumn)
{
    EmitterDef& e = *emitter;
    // duration is in seconds, the unit of the lap clock; the 0.01 floor keeps a lap from being
    // zero long.
    if (key == "duration")
        return Count(v, keyColumn, 1) && Number(v[0], 0.01f, 86400, e.duration);
    if (key == "loop")
        return Count(v, keyColumn, 1) && Bool(v[0], e.loop);
    if (key == "offset")
        return Count(v, keyColumn, 2) && Number(v[0], -1e5f, 1e5f, e.offsetX) &&
               Number(v[1], -1e5f, 1e5f, e.offsetY);
    if (key == "interpolation")
        return Count(v, keyColumn, 1) && Bool(v[0], e.interpolation);
    if (key == "update_time")
        return Count(v, keyColumn, 1) && Number(v[0], 1, 1000, e.updateTime);
    return Fail(keyColumn, StrFormat("\"%s\" is not an emitter setting", key.c_str()));
}

bool Reader::TypeSetting(const std::string& key, const std::vector<Token>& v, int keyColumn)
{
    TypeDef& t = *type;
    constexpr float kBig = 1e6f;
    if (key == "texture") {
        if (!Count(v, keyColumn, 1))
            return false;
        // Only textures declared above are found, since out.textures holds just what has been read
        // so far.
        for (const auto& tex : out.textures)
            if (SameName(tex->name, v[0].text)) {
                t.texture = tex;
                return true;
            }
        return Fail(v[0].column, StrFormat("no texture named \"%s\" above this line", v[0].text.c_str()));
    }
    if (key == "additive")
        return Count(v, keyColumn, 1) && Bool(v[0], t.additive);
    if (key == "rate")
        return Count(v, keyColumn, 1) && Number(v[0], 0, 100000, t.rate);
    if (key == "burst")
        return Count(v, keyColumn, 1) && Integer(v[0], 0, kMaxParticles, t.burst);
    if (key == "max")
        return Count(v, keyColumn, 1) && Integer(v[0], 1, kMaxParticles, t.max);
    if (key == "area") {
        // v holds at least one token, as checked in Setting.
        const std::string kind = Lower(v[0].text);
        if (kind == "point") {
            t.area = Area::Point;
            return Count(v, keyColumn, 1);
        }
        if (kind == "box") {
            t.area = Area::Box;
            return Count(v, keyColumn, 3) && Number(v[1], 0, 1e5f, t.areaWidth) &&
                   Number(v[2], 0, 1e5f, t.areaHeight);
        }
        // A line is stored as a Box with only its width read; areaHeight is not set here.
        if (kind == "line") {
            t.area = Area::Box;
            return Count(v, keyColumn, 2) && Number(v[1], 0, 1e5f, t.areaWidth);
        }
        // For circle and ring, the width is the radius that Spawn uses.
        if (kind == "circle" || kind == "ring") {
            t.area = kind == "circle" ? Area::Circle : Area::Ring;
            return Count(v, keyColumn, 2) && Number(v[1], 0, 1e5f, t.areaWidth);
        }
        return Fail(v[0].column,
                    StrFormat("\"%s\" is not an area (point, line, box, circle, ring)", v[0].text.c_str()));
    }
    if (key == "life") {
        // Life is in seconds, from 0 to 3600.
        if (!Range(v, keyColumn, 0, 3600, t.lifeMin, t.lifeMax))
            return false;
        return t.lifeMin <= t.lifeMax || Fail(v[0].column, "the shortest life is longer than the longest");
    }
    if (key == "speed")
        return Range(v, keyColumn, -1e5f, 1e5f, t.speedMin, t.speedMax);
    if (key == "direction")
        return Count(v, keyColumn, 1) && Number(v[0], -kBig, kBig, t.direction);
    if (key == "spread")
        return Count(v, keyColumn, 1) && Number(v[0], 0, 3600, t.spread);
    if (key == "gravity") {
        // A single value is vertical gravity and zeroes the horizontal part.
        if (v.size() == 1) {
            t.gravityX = 0;
            return Number(v[0], -kBig, kBig, t.gravityY);
        }
        return Count(v, keyColumn, 2) && Number(v[0], -kBig, kBig, t.gravityX) &&
               Number(v[1], -kBig, kBig, t.gravityY);
    }
    if (key == "drag")
        return Count(v, keyColumn, 1) && Number(v[0], 0, 1000, t.drag);
    if (key == "wander")
        return Count(v, keyColumn, 1) && Number(v[0], 0, kBig, t.wander);
    if (key == "size")
        return Range(v, keyColumn, 0, 4096, t.sizeStart, t.sizeEnd);
    if (key == "size_variation")
        return Count(v, keyColumn, 1) && Number(v[0], 0, 1, t.sizeVariation);
    if (key == "angle")
        return Range(v, keyColumn, -kBig, kBig, t.angleMin, t.angleMax);
    if (key == "spin")
        return Range(v, keyColumn, -kBig, kBig, t.spinMin, t.spinMax);
    if (key == "frame") {
        const std::string mode = Lower(v[0].text);
        if (mode == "random") {
            t.frameMode = FrameMode::Random;
            return Count(v, keyColumn, 1);
        }
        if (mode == "life") {
            t.frameMode = FrameMode::Life;
            return Count(v, keyColumn, 1);
        }
        if (mode == "cycle") {
            t.frameMode = FrameMode::Cycle;
            return Count(v, keyColumn, 2) && Number(v[1], 0, 1000, t.fps);
        }
        // Any word other than random, life or cycle is read as a fixed frame number.
        t.frameMode = FrameMode::Fixed;
        return Count(v, keyColumn, 1) && Integer(v[0], 0, kMaxFrames - 1, t.frame);
    }
    // A single colour holds for the whole life. Otherwise the values are pairs of a life fraction
    // and a colour, with fractions that never go down. Example: colour = 0 #FFFFFFFF 1 #00FFFFFF
    // fades white out.
    if (key == "colour" || key == "color") {
        t.colors.clear();
        if (v.size() == 1) {
            ColorKey k;
            if (!Colour(v[0], k))
                return false;
            t.colors.push_back(k);
            return true;
        }
        if (v.size() % 2 != 0)
            return Fail(v.back().column, "pairs of a life fraction and a colour expected");
        if (int(v.size() / 2) > kMaxColorKeys)
            return Fail(v[2 * kMaxColorKeys].column, StrFormat("more than %d colour keys", kMaxColorKeys));
        for (size_t i = 0; i < v.size(); i += 2) {
            ColorKey k;
            if (!Number(v[i], 0, 1, k.at) || !Colour(v[i + 1], k))
                return false;
            // Equal fractions are allowed and give a sudden change at that point.
            if (!t.colors.empty() && k.at < t.colors.back().at)
                return Fail(v[i].column, "colour keys go forward in life");
            t.colors.push_back(k);
        }
        return true;
    }
    return Fail(keyColumn, StrFormat("\"%s\" is not a particles setting", key.c_str()));
}

} // namespace

bool ReadPtcText(std::string_view text, FileData& out, ReadNote& error, std::vector<ReadNote>& notes)
{
    // out is reset before the read and again after a refusal, so a caller never gets a half-read
    // file; notes keep whatever was added.
    out = FileData();
    Reader reader(out, error, notes);
    if (reader.Run(text))
        return true;
    out = FileData();
    return false;
}

} // namespace Quib::Ptc
