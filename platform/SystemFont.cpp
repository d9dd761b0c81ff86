/*
 * Turns a font request into a FreeType face and draws text with it into 16- or 32-bit surfaces.
 * Create builds a FreeTypeFont, which asks fontconfig for the family, falls back to a fixed family
 * and then to a fixed file, maps that file into memory and sizes the face from its Windows
 * vertical metrics. Measuring adds up cached per-character advances at the base size. Rendering
 * resizes the face for a scale, draws a window of one line into an 8-bit coverage map, then
 * restores the size. BlendInto clips the text cell, gets the coverage through a most-recently-used
 * cache, and BlendCoverage mixes it into the pixels field by field.
 */
#include "platform/SystemFont.h"

#include "platform/CoverageBlend.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace Quib {

// NextCodePoint moves i past each code point it decodes, surrogate pairs included.
std::u32string Utf16ToCodePoints(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += NextCodePoint(text, i);
    return out;
}

namespace {

// Asked for when fontconfig does not return the requested family; if that match fails too, this
// file is opened directly as regular and upright.
const char* const kFallbackFamily = "DejaVu Sans";
const char* const kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One FreeType library for the process; FreeType calls that create or drop
// faces are serialised through its mutex.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    std::mutex mutex;
    // A failed init leaves library null. Open then makes no face, so every font measures and
    // renders nothing.
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

FreeTypeLibrary& Library()
{
    // Built once, the first time any font is opened.
    static FreeTypeLibrary instance;
    return instance;
}

// ASCII case-insensitive equality. Open uses it to reject fontconfig's substitute when it returns
// a family other than the one asked for.
bool SameFamily(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// Asks fontconfig for a family at a weight and slant; gives the file, face
// index, the family found, and whether the face itself is bold / italic.
bool MatchFont(const std::string& family, int weight, bool italic, std::string& file, int& index,
               std::string& foundFamily, bool& isBold, bool& isItalic)
{
    // One lock for every fontconfig call here, so fonts made on different threads do not use the
    // default configuration at the same time.
    static std::mutex fcMutex;
    std::lock_guard lock(fcMutex);
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The request's weight is reduced to two choices: 600 and above asks for bold, anything else
    // for regular.
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The config and default substitutions fill in the pattern, which FcFontMatch expects before
    // it matches.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    int foundWeight = FC_WEIGHT_REGULAR, foundSlant = FC_SLANT_ROMAN;
    // The strings point into match, so they are copied into std::string before match is destroyed
    // below.
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        file = reinterpret_cast<const char*>(path);
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            foundFamily = reinterpret_cast<const char*>(name);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &foundWeight);
        FcPatternGetInteger(match, FC_SLANT, 0, &foundSlant);
        // Whether the face found is already bold or italic decides later whether Open has to
        // synthesise either.
        isBold = foundWeight >= FC_WEIGHT_DEMIBOLD;
        isItalic = foundSlant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

bool UsableScale(float scaleX, float scaleY)
{
    // Each axis must be above 0 and at most 64. Zero, negative values and NaN fail every
    // comparison here and are rejected.
    return scaleX > 0.0f && scaleY > 0.0f && scaleX <= 64.0f && scaleY <= 64.0f;
}

// A font file mapped whole for FreeType; a plain file only, so that no pipe
// in a font folder can hold the program.
class MappedFontFile {
public:
    MappedFontFile() = default;
    ~MappedFontFile()
    {
        if (data)
            munmap(data, size);
    }
    MappedFontFile(const MappedFontFile&) = delete;
    MappedFontFile& operator=(const MappedFontFile&) = delete;

    bool Map(const std::string& path)
    {
        const int fd = OpenPlainFile(path, O_RDONLY);
        if (fd < 0)
            return false;
        struct stat st;
        // An empty file cannot be mapped, and a size above LONG_MAX would not fit the FT_Long that
        // FreeType takes.
        if (fstat(fd, &st) == 0 && st.st_size > 0 && uint64_t(st.st_size) <= uint64_t(LONG_MAX)) {
            void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (view != MAP_FAILED) {
                data = view;
                size = size_t(st.st_size);
            }
        }
        // The mapping stays valid after the descriptor is closed.
        close(fd);
        return data != nullptr;
    }
    const FT_Byte* Bytes() const { return static_cast<const FT_Byte*>(data); }
    FT_Long Size() const { return FT_Long(size); }

private:
    void* data = nullptr;
    size_t size = 0;
};

class FreeTypeFont final : public SystemFont {
public:
    explicit FreeTypeFont(const SystemFontRequest& request) : SystemFont(request) { Open(); }

    // The face is dropped under the library mutex; the mapping it reads goes later with the
    // members.
    ~FreeTypeFont() override
    {
        if (face) {
            std::lock_guard lock(Library().mutex);
            FT_Done_Face(face);
        }
    }

    std::string FamilyName() const override { return family; }
    bool HasFace() const override { return face != nullptr; }
    int Height() const override { return ascent + descent; }
    int Ascent() const override { return ascent; }

    int CharAdvance(char32_t c) const override
    {
        std::lock_guard lock(mutex);
        return CachedAdvance(c);
    }

    int LineWidth(std::u16string_view text) const override
    {
        std::lock_guard lock(mutex);
        return LineWidthLocked(text, false);
    }

    // Splits at LF, CR or CR LF, keeps the widest line, and multiplies the line count by Height.
    // Example: u"ab\r\ncd\n" is two lines, because CR LF is one break and the final LF starts no
    // line. Empty text still gets one line's height.
    void MeasureText(std::u16string_view text, int& width, int& height) const override
    {
        width = 0;
        int lines = 0;
        size_t start = 0;
        while (true) {
            size_t end = start;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            // Each line takes the font mutex separately through LineWidth.
            width = std::max(width, LineWidth(text.substr(start, end - start)));
            ++lines;
            if (end >= text.size())
                break;
            start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
            if (start >= text.size())
                break; // a final line break starts no new line
        }
        height = text.empty() ? Height() : lines * Height();
    }

    TextCoverage Render(std::u16string_view text, float scaleX, float scaleY) const override
    {
        // Checked before locking: with no face or an unusable scale the coverage is empty.
        if (!face || !UsableScale(scaleX, scaleY))
            return {};
        std::lock_guard lock(mutex);
        // ScaledSize resizes the face for this call and restores it on return while the mutex is
        // still held, so other callers only ever see the base size.
        const ScaledSize size(*this, scaleX, scaleY);
        // The whole line: the window starts at 0,0, is as wide as the advances at the scaled size,
        // and is as tall as the scaled cell.
        return RenderLocked(text, scaleX, scaleY, size.scaled, 0, 0, LineWidthLocked(text, size.scaled),
                            CellHeight(scaleY));
    }

    TextCoverage RenderArea(std::u16string_view text, float scaleX, float scaleY, int left, int top, int width,
                            int height) const override
    {
        if (!face || !UsableScale(scaleX, scaleY))
            return {};
        std::lock_guard lock(mutex);
        const ScaledSize size(*this, scaleX, scaleY);
        return RenderLocked(text, scaleX, scaleY, size.scaled, left, top, width, height);
    }

private:
    void Open()
    {
        FreeTypeLibrary& lib = Library();
        if (!lib.library)
            return;
        std::string file, matchedFamily;
        int index = 0;
        bool bold = false, italic = false;
        // A match counts only when fontconfig returned the family asked for. Otherwise the
        // fallback family is asked for at the same weight and slant, and after that the fixed file
        // is used as regular and upright.
        bool found = MatchFont(request.face, request.weight, request.italic, file, index, matchedFamily, bold,
                               italic) &&
                     SameFamily(matchedFamily, request.face);
        if (!found)
            found = MatchFont(kFallbackFamily, request.weight, request.italic, file, index, matchedFamily, bold,
                              italic);
        if (!found) {
            file = kFallbackFile;
            matchedFamily = kFallbackFamily;
            index = 0;
            bold = italic = false;
        }
        // If mapping or FreeType loading fails, face stays null, which HasFace reports; family
        // stays empty.
        if (!fontFile.Map(file))
            return;
        {
            // Face creation on the shared FT_Library goes through the library's mutex.
            std::lock_guard lock(lib.mutex);
            if (FT_New_Memory_Face(lib.library, fontFile.Bytes(), fontFile.Size(), index, &face) != 0) {
                face = nullptr;
                return;
            }
        }
        family = matchedFamily;
        // Bold or italic is synthesised only when the request asks for it and the matched face
        // lacks it.
        synthBold = request.weight >= 600 && !bold;
        synthItalic = request.italic && !italic;

        // Vertical metrics as Windows takes them: usWinAscent / usWinDescent.
        double unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
        double winAscent = face->ascender, winDescent = -face->descender;
        // With no usable OS/2 table, the face's ascender and descender are used instead.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        // Metrics that add up to nothing fall back to 80% of the em for the ascent and 20% for the
        // descent.
        if (winAscent + winDescent <= 0) {
            winAscent = unitsPerEm * 0.8;
            winDescent = unitsPerEm * 0.2;
        }
        // A negative height is the em size in pixels; a positive height is the cell height (ascent
        // plus descent); 0 means -12. Example: height 20, 2048 units per em, ascent 1901 and
        // descent 483 give an em of 20 * 2048 / 2384 ≈ 17.18, an ascent of 16, a descent of 4, and
        // so Height 20.
        int requested = request.height == 0 ? -12 : request.height;
        em = requested < 0 ? double(-requested) : requested * unitsPerEm / (winAscent + winDescent);
        // Capped at 2048 pixels per em.
        em = std::min(em, 2048.0);
        double scale = em / unitsPerEm;
        ascent = int(std::lround(winAscent * scale));
        descent = int(std::lround(winDescent * scale));
        // Negated, so a positive value means below the baseline, in the same downward direction as
        // window rows.
        underlinePosition = -face->underline_position * scale;
        underlineThickness = std::max(1.0, face->underline_thickness * scale);
        // The face is left at the base size; ScaledSize changes it only around a render.
        SetSize(em, em);
    }

    void SetSize(double emX, double emY) const
    {
        // Sizes are in 26.6 fixed point at 72 dpi, so one point is one pixel and em is in pixels.
        FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(emY * 64)), 72, 72);
    }

    // The face at a scaled size for the life of this object.
    struct ScaledSize {
        const FreeTypeFont& font;
        const bool scaled;
        ScaledSize(const FreeTypeFont& f, float scaleX, float scaleY)
            : font(f), scaled(scaleX != 1.0f || scaleY != 1.0f)
        {
            if (scaled)
                font.SetSize(font.em * scaleX, font.em * scaleY);
        }
        ~ScaledSize()
        {
            if (scaled)
                font.SetSize(font.em, font.em);
        }
    };

    int CellHeight(float scaleY) const { return int(std::ceil(Height() * scaleY)); }

    // The glyph at the face's current size into the slot, emboldened when
    // the face is synthetic bold; false when it cannot be loaded.
    bool LoadGlyph(char32_t c) const
    {
        // The glyph goes into face->glyph, the one slot every load shares, so it must be used
        // before the next load. Every caller holds the font mutex.
        if (!face || FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
            return false;
        if (synthBold)
            FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }

    // The advance is in 26.6 fixed point; adding 32 before shifting rounds to the nearest pixel.
    // Example: 672 (10.5 px) gives (672 + 32) >> 6 = 11.
    int SlotAdvance() const { return int((face->glyph->advance.x + 32) >> 6); }

    // Advance at the face's current size; 0 for a glyph that cannot be loaded.
    int LoadAdvance(char32_t c) const { return LoadGlyph(c) ? SlotAdvance() : 0; }

    // Advance at the unscaled size, remembered: measuring text asks for the
    // same few characters again and again.
    int CachedAdvance(char32_t c) const
    {
        if (auto it = advances.find(c); it != advances.end())
            return it->second;
        // At 4096 entries the whole map is dropped rather than evicting one entry, which keeps its
        // size bounded.
        if (advances.size() >= 4096)
            advances.clear();
        const int advance = LoadAdvance(c);
        advances.emplace(c, advance);
        return advance;
    }

    int LineWidthLocked(std::u16string_view text, bool scaled) const
    {
        int64_t width = 0;
        for (size_t i = 0; i < text.size();) {
            const char32_t c = NextCodePoint(text, i);
            // Scaled widths skip the cache, which holds advances at the base size only.
            width += scaled ? LoadAdvance(c) : CachedAdvance(c);
        }
        // Summed in 64 bits and clamped to 0..INT32_MAX, so a very long text cannot wrap the int.
        return int(std::clamp<int64_t>(width, 0, INT32_MAX));
    }

    // The window (left, top, width, height) of the line's coverage. Glyphs
    // wholly left or right of it are only measured.
    TextCoverage RenderLocked(std::u16string_view text, float scaleX, float scaleY, bool scaled, int left, int top,
                              int width, int height) const
    {
        TextCoverage out;
        // A window with zero or negative size, or with more pixels than kMaxCoveragePixels, gives
        // an empty coverage.
        if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxCoveragePixels)
            return out;
        out.width = width;
        out.height = height;
        out.alpha = std::make_unique<uint8_t[]>(size_t(width) * size_t(height));
        const int scaledAscent = int(std::lround(ascent * scaleY));
        // How far a glyph's ink may reach past its advance.
        const int64_t reach = int64_t(std::ceil(em * std::max(scaleX, scaleY))) + 2;
        const int64_t right = int64_t(left) + width;
        int64_t pen = 0;
        bool pastWindow = false;
        for (size_t i = 0; i < text.size();) {
            // Once the pen is more than reach past the window's right edge, no later glyph can put
            // ink in it. The loop stops there, and the underline runs to the window's edge.
            if (pen - reach >= right) {
                pastWindow = true;
                break;
            }
            const char32_t c = NextCodePoint(text, i);
            // At base size the cached advance lets glyphs well left of the window be skipped
            // without loading them. Scaled text has no cached advances, so every glyph is loaded.
            if (!scaled && pen + CachedAdvance(c) + reach <= left) {
                pen += CachedAdvance(c);
                continue;
            }
            // A glyph that cannot be loaded adds no advance.
            if (!LoadGlyph(c))
                continue;
            FT_GlyphSlot slot = face->glyph;
            const int advance = SlotAdvance();
            // A glyph whose advance plus reach ends before the window is only measured. The
            // oblique shear is applied to the outline before rendering.
            if (pen + advance + reach > left) {
                if (synthItalic)
                    FT_GlyphSlot_Oblique(slot);
                // The bitmap is placed by the pen and its bearing. Its top is set relative to the
                // scaled ascent, so the baseline sits scaledAscent rows down the cell, shifted by
                // the window's left and top.
                if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)
                    Stamp(out, slot->bitmap, pen + slot->bitmap_left - left,
                          int64_t(scaledAscent) - slot->bitmap_top - top);
            }
            pen += advance;
        }
        if (request.underline)
            Underline(out, scaledAscent - top, scaleY, -int64_t(left), pastWindow ? right - left : pen - left);
        return out;
    }

    static void Stamp(TextCoverage& out, const FT_Bitmap& bitmap, int64_t left, int64_t top)
    {
        // Only 8-bit gray bitmaps are copied. Pixels outside the window are dropped, and where
        // glyphs overlap the larger coverage wins instead of the two adding up.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return;
        for (int row = 0; row < int(bitmap.rows); ++row) {
            const int64_t y = top + row;
            if (y < 0 || y >= out.height)
                continue;
            const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            uint8_t* dst = out.alpha.get() + size_t(y) * size_t(out.width);
            for (int col = 0; col < int(bitmap.width); ++col) {
                const int64_t x = left + col;
                if (x >= 0 && x < out.width)
                    dst[x] = std::max(dst[x], src[col]);
            }
        }
    }

    // The underline below the baseline, from x = start to end (window pixels).
    void Underline(TextCoverage& out, int baseline, float scaleY, int64_t start, int64_t end) const
    {
        // The top row is the baseline plus the scaled position, raised by half the thickness so
        // the line is centred on that position. Example: position 2 and thickness 1.5 at scale 1
        // give round(1.25) = 1 row below the baseline, with round(1.5) = 2 rows.
        const int top = baseline + int(std::lround(underlinePosition * scaleY - underlineThickness * scaleY / 2));
        const int rows = std::max(1, int(std::lround(underlineThickness * scaleY)));
        // Clamped to the window; a span that ends up empty draws nothing.
        const int64_t from = std::max<int64_t>(start, 0), to = std::min<int64_t>(end, out.width);
        if (from >= to)
            return;
        for (int y = std::max(0, top); y < std::min(out.height, top + rows); ++y)
            std::memset(out.alpha.get() + size_t(y) * size_t(out.width) + size_t(from), 255, size_t(to - from));
    }

    MappedFontFile fontFile; // outlives the face
    FT_Face face = nullptr;
    std::string family;
    double em = 16;
    int ascent = 0;
    int descent = 0;
    double underlinePosition = 0;
    double underlineThickness = 1;
    bool synthBold = false;
    bool synthItalic = false;
    mutable std::unordered_map<char32_t, int> advances; // unscaled, under mutex
    mutable std::mutex mutex; // a face is used by one thread at a time
};

// One colour field of a surface pixel, with the text colour's value scaled
// to the field's range.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t target = 0;

    // shift becomes the position of the mask's lowest set bit, and fieldMask is left as the
    // field's largest value. target is the colour byte rescaled to that range with rounding.
    // Example: 565 green has mask 0x07E0, shift 5 and largest value 63, so 200 becomes (200 * 63 +
    // 127) / 255 = 49.
    Field(uint32_t fieldMask, uint32_t value) : mask(fieldMask)
    {
        while (fieldMask && !(fieldMask & 1)) {
            fieldMask >>= 1;
            ++shift;
        }
        target = (value * fieldMask + 127) / 255;
    }

    // The field moved toward the text colour by weight / 255.
    uint32_t Blend(uint32_t pixel, uint32_t weight) const
    {
        // A format without this field leaves the pixel as it was.
        if (!mask)
            return pixel;
        const uint32_t old = (pixel & mask) >> shift;
        // Mixes target and old value by weight / 255 with rounding: a weight of 255 gives the
        // target, and 0 gives the old value.
        const uint32_t mixed = (target * weight + old * (255 - weight) + 127) / 255;
        return (pixel & ~mask) | ((mixed << shift) & mask);
    }
};

} // namespace

// Always builds a FreeTypeFont, even one without a face; HasFace tells the two apart.
std::unique_ptr<SystemFont> SystemFont::Create(const SystemFontRequest& request)
{
    return std::make_unique<FreeTypeFont>(request);
}

// Blends pixel by pixel, without the zero skipping of BlendCoverage, using the same mix. Any bit
// count other than 32 is read and written as 16-bit pixels.
void BlendCoverageReference(const SurfaceDesc& target, const TextCoverage& coverage, int64_t left, int64_t top,
                            uint32_t color)
{
    const uint32_t bitCount = target.format.bitCount, alpha = color >> 24;
    const SurfacePixelFormat& f = target.format;
    const Field red(f.redMask, (color >> 16) & 0xFF), green(f.greenMask, (color >> 8) & 0xFF),
        blue(f.blueMask, color & 0xFF);
    for (int py = 0; py < coverage.height; ++py) {
        uint8_t* row = static_cast<uint8_t*>(target.bits) + ptrdiff_t(top + py) * target.pitch;
        for (int px = 0; px < coverage.width; ++px) {
            // The coverage byte is scaled by the colour's alpha, which is its top byte.
            const uint32_t weight = coverage.At(px, py) * alpha / 255;
            if (!weight)
                continue;
            const int64_t at = left + px;
            uint32_t pixel = bitCount == 32 ? reinterpret_cast<uint32_t*>(row)[at]
                                                   : reinterpret_cast<uint16_t*>(row)[at];
            // Red, green and blue are mixed in turn; each step changes only the bits of its own
            // mask.
            pixel = blue.Blend(green.Blend(red.Blend(pixel, weight), weight), weight);
            if (bitCount == 32)
                reinterpret_cast<uint32_t*>(row)[at] = pixel;
            else
                reinterpret_cast<uint16_t*>(row)[at] = uint16_t(pixel);
        }
    }
}

namespace {

// The rows of BlendCoverage for one pixel size: clear coverage skipped
// eight bytes at a time.
template <typename Pixel>
void BlendCoverageRows(const SurfaceDesc& target, const TextCoverage& coverage, int64_t left, int64_t top,
                       uint32_t alpha, const Field& red, const Field& green, const Field& blue)
{
    const int width = coverage.width;
    for (int py = 0; py < coverage.height; ++py) {
        Pixel* row = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(target.bits) + ptrdiff_t(top + py) * target.pitch) +
                     left;
        const uint8_t* cover = coverage.alpha.get() + size_t(py) * size_t(width);
        int px = 0;
        while (px < width) {
            // While eight coverage bytes remain, they are tested as one 64-bit word, and all zero
            // skips them. memcpy reads the word without needing alignment.
            if (px + 8 <= width) {
                uint64_t eight;
                std::memcpy(&eight, cover + px, 8);
                if (!eight) {
                    px += 8;
                    continue;
                }
            }
            const uint32_t weight = cover[px] * alpha / 255;
            if (weight) {
                const uint32_t pixel = row[px];
                row[px] = Pixel(blue.Blend(green.Blend(red.Blend(pixel, weight), weight), weight));
            }
            ++px;
        }
    }
}

} // namespace

void BlendCoverage(const SurfaceDesc& target, const TextCoverage& coverage, int64_t left, int64_t top, uint32_t color)
{
    const uint32_t alpha = color >> 24;
    const SurfacePixelFormat& f = target.format;
    const Field red(f.redMask, (color >> 16) & 0xFF), green(f.greenMask, (color >> 8) & 0xFF),
        blue(f.blueMask, color & 0xFF);
    // Nothing is drawn when there is no coverage data or the colour is fully transparent. Bit
    // counts other than 16 and 32 are ignored below.
    if (!coverage.alpha || !alpha)
        return;
    if (f.bitCount == 32)
        BlendCoverageRows<uint32_t>(target, coverage, left, top, alpha, red, green, blue);
    else if (f.bitCount == 16)
        BlendCoverageRows<uint16_t>(target, coverage, left, top, alpha, red, green, blue);
}

// Looks for an entry with the exact text, scale and window. A hit moves to the front, so the back
// of the list is the least recently used. Rendering happens outside cacheMutex, so two threads can
// render the same text and both results are stored.
std::shared_ptr<const TextCoverage> SystemFont::CoverageFor(std::u16string_view text, float scaleX, float scaleY,
                                                           int left, int top, int width, int height) const
{
    {
        std::lock_guard lock(cacheMutex);
        for (auto it = coverageCache.begin(); it != coverageCache.end(); ++it) {
            if (it->left == left && it->top == top && it->width == width && it->height == height &&
                it->scaleX == scaleX && it->scaleY == scaleY && it->text == text) {
                coverageCache.splice(coverageCache.begin(), coverageCache, it);
                return coverageCache.front().coverage;
            }
        }
    }
    auto coverage = std::make_shared<const TextCoverage>(RenderArea(text, scaleX, scaleY, left, top, width, height));
    // The cost is the coverage bytes plus the text's UTF-16 bytes. An entry costing more than a
    // quarter of the byte budget is returned without being cached.
    const size_t bytes = size_t(coverage->width) * size_t(coverage->height) + text.size() * sizeof(char16_t);
    if (bytes > kCoverageCacheBytes / 4)
        return coverage; // too large to keep
    std::lock_guard lock(cacheMutex);
    coverageCache.push_front({std::u16string(text), scaleX, scaleY, left, top, width, height, coverage, bytes});
    coverageCacheBytes += bytes;
    // Evicts from the back until both the entry limit and the byte limit hold.
    while (coverageCache.size() > kCoverageCacheEntries || coverageCacheBytes > kCoverageCacheBytes) {
        coverageCacheBytes -= coverageCache.back().bytes;
        coverageCache.pop_back();
    }
    return coverage;
}

void SystemFont::BlendInto(const SurfaceDesc& target, std::u16string_view text, uint32_t color, int x, int y,
                           int clipX, int clipY, int clipWidth, int clipHeight, float scaleX, float scaleY) const
{
    const uint32_t bitCount = target.format.bitCount;
    const int64_t targetWidth = target.width, targetHeight = target.height;
    if (!target.bits || (bitCount != 16 && bitCount != 32) || !UsableScale(scaleX, scaleY) ||
        text.empty())
        return;
    const uint32_t alpha = color >> 24;
    if (alpha == 0)
        return;
    // Only the part of the cell inside the clip and the surface is rendered.
    const int64_t cellHeight = int64_t(std::ceil(double(Height()) * scaleY));
    // The window's top-left corner is the latest of the text origin, the clip origin and 0 on each
    // axis.
    const int64_t left = std::max<int64_t>({x, clipX, 0});
    const int64_t top = std::max<int64_t>({y, clipY, 0});
    int64_t right = std::min<int64_t>(int64_t(clipX) + clipWidth, targetWidth);
    if (scaleX == 1.0f) // ink ends well within a cell height of the last advance
        right = std::min<int64_t>(right, int64_t(x) + LineWidth(text) + Height());
    const int64_t bottom = std::min<int64_t>({int64_t(y) + cellHeight, int64_t(clipY) + clipHeight, targetHeight});
    // Nothing is drawn for an empty window, or when the window's offset inside the cell would not
    // fit an int.
    if (right <= left || bottom <= top || left - x > INT32_MAX || top - y > INT32_MAX)
        return;
    const std::shared_ptr<const TextCoverage> cached =
        CoverageFor(text, scaleX, scaleY, int(left - x), int(top - y), int(right - left), int(bottom - top));
    if (!cached || !cached->alpha)
        return;
    const TextCoverage& coverage = *cached;
    // The coverage is placed at surface coordinates left and top, the window's corner.
    BlendCoverage(target, coverage, left, top, color);
}

} // namespace Quib
