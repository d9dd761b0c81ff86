/*
 * Reads an XML resource manifest into three maps of image, sound and font records keyed by id,
 * grouped by the id of each Resources section, and then loads, unloads and looks up those records
 * by group. ParseManifest descends through ParseResourcesGroup and ParseResources to one parser
 * per resource type. Each of those registers its record through ParseCommonResource: the map owns
 * the record, and the current group's list holds a raw pointer to it. Loading walks a group's list
 * with a cursor that StartLoadResources sets, one resource per LoadNextResource call, and
 * LoadResources drives the cursor to the end. Errors latch: after the first RecordError, later
 * ones are ignored until a load clears the latch.
 */
#include "framework/app/ResourceManager.h"

#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PerfScope.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/files/XMLParser.h"
#include "framework/graphics/BMFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/SoundManager.h"
#include "platform/SystemVersion.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Quib {

namespace {

// Attribute and element text is narrowed to Windows-1252 for the record fields and the error
// texts.
std::string Narrow(std::u16string_view text)
{
    return Utf16ToWindows1252(text);
}

const std::u16string* FindAttribute(const XMLElement& element, const char16_t* name)
{
    // Returns a pointer into the element's attribute map, valid while the element lives, or
    // nullptr when the attribute is absent. An attribute that is present but empty is still found.
    const auto it = element.attributes.find(name);
    return it == element.attributes.end() ? nullptr : &it->second;
}

bool HasAttribute(const XMLElement& element, const char16_t* name)
{
    return FindAttribute(element, name) != nullptr;
}

std::string AttributeText(const XMLElement& element, const char16_t* name)
{
    // An absent attribute and an empty one both give "".
    const std::u16string* value = FindAttribute(element, name);
    return value ? Narrow(*value) : std::string();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The leading decimal integer of the text, as atoi reads it; 0 without one,
// held to the int range.
int32_t LeadingInt(std::string_view text, bool* found = nullptr)
{
    // Leading blanks are skipped and an optional sign read. The value is held at INT32_MAX + 1
    // while digits are read, so a long run of digits cannot overflow and "-2147483648" gives
    // exactly INT32_MIN.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    }
    if (found)
        *found = digits;
    if (negative)
        value = -value;
    // Examples: "  -12abc" gives -12 with found true, "99999999999" gives 2147483647, and "x"
    // gives 0 with found false.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// "%x": the leading hexadecimal number (an optional 0x before it), its low
// 32 bits; false without one.
bool LeadingHex(std::string_view text, uint32_t& out)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The 0x is skipped only when a hex digit follows it, so "0x" alone reads its 0 as the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        IsHexDigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint32_t value = 0;
    bool digits = false;
    for (; i < text.size() && IsHexDigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        // Unsigned arithmetic keeps the low 32 bits of a longer number. A minus sign gives the
        // two's complement: "-1" gives 0xFFFFFFFF, and "ff00ff" gives 0xFF00FF.
        value = value * 16 + HexDigitValue(static_cast<unsigned char>(text[i]));
    }
    if (!digits)
        return false;
    out = negative ? 0u - value : value;
    return true;
}

// A comma list: the leading integer of the text and of the text after
// every comma ("" gives one 0, "4,,7" gives 4, 0, 7).
void ReadCommaList(std::string_view text, std::vector<int32_t>& out)
{
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Each piece ends at the next comma, and LeadingInt skips its leading blanks, so "4x, 7"
        // gives 4 and 7.
        out.push_back(LeadingInt(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
}

// Default path or id prefix: the value without one trailing '\' or '/'.
std::string WithoutTrailingSlash(std::string text)
{
    // Only one trailing slash goes: "gfx//" becomes "gfx/".
    if (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    return text;
}

// The file name of a path without its folder and extension.
std::string BaseNameOf(const std::string& path)
{
    // Either slash ends the folder, and a dot before it is ignored: "art\hero.png" gives "hero",
    // "v1.2/file" gives "file", and ".hidden" gives "".
    const size_t slash = path.find_last_of("\\/");
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const size_t end = dot == std::string::npos || dot < begin ? path.size() : dot;
    return path.substr(begin, end - begin);
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded; any other byte must match exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = char(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

// Fills in an animation: cel count, frame map, per-frame delays and the
// total time.
void CompleteAnimation(ImageAnimation& anim, int32_t celCount, int32_t beginDelay, int32_t endDelay)
{
    // A cel count below 1 still gives one frame, and a frame delay below 1 becomes 1.
    anim.frameCount = celCount > 0 ? celCount : 1;
    if (anim.frameDelay <= 0)
        anim.frameDelay = 1;
    // Ping-pong replaces any frame map read from the manifest: 4 cels give 0,1,2,3,2,1, so six
    // frames. A single frame keeps the map as read.
    if (anim.type == ImageAnimation::TYPE_PINGPONG && anim.frameCount > 1) {
        const int32_t n = anim.frameCount;
        anim.frameMap.clear();
        for (int32_t i = 0; i < n; ++i)
            anim.frameMap.push_back(i);
        for (int32_t i = n - 2; i >= 1; --i)
            anim.frameMap.push_back(i);
    }
    // A non-empty map sets the frame count to its length.
    if (!anim.frameMap.empty())
        anim.frameCount = int32_t(std::min<size_t>(anim.frameMap.size(), INT32_MAX));
    if (beginDelay > 0)
        SetAtGrow(anim.perFrameDelays, 0, beginDelay);
    if (endDelay > 0)
        SetAtGrow(anim.perFrameDelays, anim.frameCount - 1, endDelay);

    int64_t total = 0;
    // Without per-frame delays every frame lasts frameDelay, and the total is worked out in 64
    // bits before being capped to INT32_MAX.
    if (anim.perFrameDelays.empty()) {
        total = int64_t(anim.frameCount) * anim.frameDelay;
    } else {
        // The delay list is cut or padded to the frame count, and entries below 1 take frameDelay:
        // "20,0" with three frames and a frameDelay of 10 gives 20, 10, 10 and a total of 40.
        anim.perFrameDelays.resize(size_t(anim.frameCount), 0);
        for (int32_t& delay : anim.perFrameDelays) {
            if (delay < 1)
                delay = anim.frameDelay;
            total += delay;
        }
    }
    anim.totalTime = int32_t(std::min<int64_t>(total, INT32_MAX));
}

} // namespace

// ---- Records

void ResourceManager::ImageRes::Unload()
{
    image.Release();
}

void ResourceManager::SoundRes::Unload()
{
    // The sound is released only when it has an id and a sound manager can be reached. The id
    // always goes back to -1, which LoadNextResource reads as not loaded.
    if (soundId >= 0 && manager)
        if (SoundManager* sounds = manager->Sounds())
            sounds->ReleaseSound(unsigned(soundId));
    soundId = -1;
}

void ResourceManager::FontRes::Unload()
{
    font.reset();
}

// ---- The manager

ResourceManager::ResourceManager(QuibAppBase* application) : app(application) {}

SoundManager* ResourceManager::Sounds() const
{
    // An explicitly set sound manager comes first; otherwise the application's is used, or none
    // without an application.
    if (soundManager)
        return soundManager;
    return app ? app->GetSoundManager() : nullptr;
}

ResourceManager::~ResourceManager()
{
    // Every record is unloaded before its map is cleared, so its sound id goes back to the sound
    // manager.
    for (ResMap* map : {&imageMap, &soundMap, &fontMap}) {
        for (auto& [id, res] : *map)
            res->Unload();
        map->clear();
    }
    groups.clear();
    currentList = nullptr;
    parser.reset();
}

bool ResourceManager::RecordError(const std::string& text)
{
    if (hasFailed)
        return false;
    hasFailed = true;
    errorText = text;
    if (parser) {
        if (parser->lineNum > 0)
            errorText += StrFormat(" on Line %d", parser->lineNum);
        if (!parser->GetFileName().empty())
            errorText += " in File '" + parser->GetFileName() + "'";
    }
    return false;
}

bool ResourceManager::RecordLoadError(const BaseRes& res, const std::string& text)
{
    // The manifest is read by now: the log tells where the resource is declared.
    QUIB_LOG_ERROR("%s (resource %s of group %s, line %d of \"%s\")", text, res.id, res.group, res.manifestLine,
                   res.manifestFile);
    // The log gets every failed resource, even when an error is already latched; errorText keeps
    // only the first.
    return RecordError(text);
}

// ---- Reading the manifest

bool ResourceManager::ParseManifest(const std::string& fileName)
{
    // Each call makes a new parser and drops it at the end, so errors recorded later carry no line
    // or file.
    parser = std::make_unique<XMLParser>();
    // Comments are handed out, so that one inside a resource element is
    // found like any other stray element.
    parser->allowComments = true;
    if (!parser->OpenFile(fileName)) {
        // The parser is dropped before the error is recorded, so the message names no line.
        parser.reset();
        return RecordError("Resource file not found: " + fileName);
    }

    XMLElement element;
    // Anything before the first start element is skipped. When the parser has failed, its own
    // error is recorded first, and the latch then ignores the generic one.
    for (;;) {
        if (!parser->NextElement(&element)) {
            // An empty document, or one that breaks before its root.
            if (parser->hasFailed)
                RecordError(Narrow(parser->GetErrorText()));
            RecordError("Expecting ResourceManifest tag");
            break;
        }
        if (element.type == XMLElement::TYPE_START) {
            if (element.value != u"ResourceManifest")
                RecordError("Expecting ResourceManifest tag");
            break;
        }
    }

    // hasFailed is not cleared here, so a failure latched before this call makes it fail too.
    if (!hasFailed)
        ParseResourcesGroup();
    // A parser failure at any depth is recorded here unless an earlier error is already held.
    if (parser->hasFailed)
        RecordError(Narrow(parser->GetErrorText()));
    parser.reset();
    return !hasFailed;
}

bool ResourceManager::ParseResourcesGroup()
{
    XMLElement element;
    // End tags and comments at this level are passed over, including the root's end tag.
    while (parser && !parser->hasFailed && parser->NextElement(&element)) {
        if (element.type == XMLElement::TYPE_START) {
            if (element.value != u"Resources") {
                RecordError("Invalid Section '" + Narrow(element.value) + "'");
                break;
            }
            currentGroup = AttributeText(element, u"id");
            // A second Resources section with the same id adds to the same list.
            currentList = &groups[currentGroup];
            if (currentGroup.empty()) {
                RecordError("No id specified.");
                break;
            }
            // ParseResources returns true at the section's end tag, and reading goes on with the
            // next section.
            if (!ParseResources())
                break;
        } else if (element.type == XMLElement::TYPE_TEXT) {
            RecordError("Element Not Expected '" + Narrow(element.value) + "'");
            break;
        }
    }
    return !hasFailed;
}

bool ResourceManager::ParseResources()
{
    XMLElement element;
    for (;;) {
        // A document that ends inside a section records the parser's error if it has one;
        // otherwise "Unexpected End of File" is recorded.
        if (!parser->NextElement(&element)) {
            // A document that ends inside a group is cut short.
            if (!parser->hasFailed)
                RecordError("Unexpected End of File");
            return false;
        }
        if (element.type == XMLElement::TYPE_START) {
            bool ok;
            if (element.value == u"Image")
                ok = ParseImageResource(element);
            else if (element.value == u"Sound")
                ok = ParseSoundResource(element);
            else if (element.value == u"Font")
                ok = ParseFontResource(element);
            else if (element.value == u"SetDefaults")
                ok = ParseSetDefaults(element);
            else
                return RecordError("Invalid Section '" + Narrow(element.value) + "'");
            if (!ok)
                return false;
            // A resource element may hold nothing: the element right after it must be its end tag.
            if (!parser->NextElement(&element)) {
                if (!parser->hasFailed)
                    RecordError("Unexpected End of File");
                return false;
            }
            if (element.type != XMLElement::TYPE_END)
                return RecordError("Unexpected element found.");
        } else if (element.type == XMLElement::TYPE_TEXT) {
            return RecordError("Element Not Expected '" + Narrow(element.value) + "'");
        } else if (element.type == XMLElement::TYPE_END) {
            return true;
        }
    }
}

bool ResourceManager::ParseCommonResource(const XMLElement& element, std::unique_ptr<BaseRes> res, ResMap& map)
{
    // A path starting with '!' is kept without the default path; "!program" marks a record that
    // loading skips.
    const std::string path = AttributeText(element, u"path");
    if (path.empty())
        return RecordError("No path specified.");
    res->attributes = element.attributes;
    if (path[0] == '!') {
        res->path = path;
        res->program = path == "!program";
    } else {
        res->path = defaultPath + path;
    }
    // Without an id attribute the id is the base name of the full path. With a default path of
    // "gfx/" and a prefix of "IMAGE_", a path of "hero.png" becomes "gfx/hero.png" with the id
    // "IMAGE_hero".
    if (const std::u16string* id = FindAttribute(element, u"id"))
        res->id = defaultIdPrefix + Narrow(*id);
    else
        res->id = defaultIdPrefix + BaseNameOf(res->path);
    res->group = currentGroup;
    if (parser) {
        res->manifestLine = parser->lineNum;
        res->manifestFile = parser->GetFileName();
    }
    // An id may appear once per map, so an image and a sound may share one. A refused record is
    // destroyed when res goes out of scope.
    if (map.count(res->id))
        return RecordError("Resource already defined.");
    // The raw pointer stays valid because the map now owns the record. The id is copied first so
    // the map key is not read from a record being moved.
    BaseRes* defined = res.get();
    const std::string id = res->id;
    map[id] = std::move(res);
    if (currentList)
        currentList->push_back(defined);
    return true;
}

void ResourceManager::Undefine(ResMap& map, BaseRes* res)
{
    // The record is taken out of every group's list and then destroyed with its map entry, so
    // callers must not use their pointer afterwards.
    for (auto& [name, list] : groups)
        list.remove(res);
    map.erase(res->id);
}

bool ResourceManager::ParseSoundResource(const XMLElement& element)
{
    auto res = std::make_unique<SoundRes>();
    res->type = ResType_Sound;
    // Setting the manager lets Unload reach the sound manager to release the id.
    res->manager = this;
    // Taken before the move; it stays valid because the map owns the record once
    // ParseCommonResource succeeds.
    SoundRes* sound = res.get();
    if (!ParseCommonResource(element, std::move(res), soundMap))
        return false;

    if (const std::u16string* volume = FindAttribute(element, u"volume")) {
        size_t used = 0;
        const double value = ParseDoubleC(Narrow(*volume), &used);
        // Only a value from which a number was read replaces the default volume.
        if (used > 0)
            sound->volume = value;
    }
    if (const std::u16string* pan = FindAttribute(element, u"pan")) {
        bool found = false;
        const int32_t value = LeadingInt(Narrow(*pan), &found);
        // Only a pan with digits is kept, so "abc" leaves the default while "0" sets 0.
        if (found)
            sound->pan = value;
    }
    return true;
}

bool ResourceManager::ParseImageResource(const XMLElement& element)
{
    auto res = std::make_unique<ImageRes>();
    res->type = ResType_Image;
    ImageRes* image = res.get();
    if (!ParseCommonResource(element, std::move(res), imageMap))
        return false;

    // Whether 3D is on is read when the manifest is parsed, so nobits3d and nobits2d follow the
    // display in use at that time.
    const bool display3D = app && app->DisplayInterface() && app->DisplayInterface()->is3D;
    // These flags depend only on whether the attribute is present, not on its value.
    image->palletize = !HasAttribute(element, u"nopal");
    image->a4r4g4b4 = HasAttribute(element, u"a4r4g4b4");
    image->a8r8g8b8 = HasAttribute(element, u"a8r8g8b8");
    image->minSubdivide = HasAttribute(element, u"minsubdivide");
    image->ddsurface = HasAttribute(element, u"ddsurface");
    image->purgeBits = HasAttribute(element, u"nobits") || (HasAttribute(element, u"nobits3d") && display3D) ||
                       (HasAttribute(element, u"nobits2d") && !display3D);
    // The alpha image and alpha grid paths always get the default path, even when they start with
    // '!'.
    if (const std::u16string* alpha = FindAttribute(element, u"alphaimage"))
        image->alphaImage = defaultPath + Narrow(*alpha);
    if (const std::u16string* color = FindAttribute(element, u"alphacolor")) {
        uint32_t value = 0;
        if (LeadingHex(Narrow(*color), value))
            image->alphaColor = value & 0xFFFFFF; // a colour; the alpha comes from the picture
    }
    if (const std::u16string* variant = FindAttribute(element, u"variant"))
        image->variant = Narrow(*variant);
    if (const std::u16string* grid = FindAttribute(element, u"alphagrid"))
        image->alphaGrid = defaultPath + Narrow(*grid);
    if (const std::u16string* rows = FindAttribute(element, u"rows"))
        image->rows = LeadingInt(Narrow(*rows));
    if (const std::u16string* cols = FindAttribute(element, u"cols"))
        image->cols = LeadingInt(Narrow(*cols));
    if (image->rows < 1 || image->cols < 1 || image->rows > kMaxCelGrid || image->cols > kMaxCelGrid) {
        // Cels are cut by dividing by the grid: a grid of no cels (or of
        // more cels than any picture has pixels) is refused.
        const std::string text = StrFormat("Invalid cel grid: rows %d and cols %d must be from 1 to %d.",
                                           image->rows, image->cols, kMaxCelGrid);
        // The message is formatted before Undefine, since Undefine destroys the record the message
        // reads from.
        Undefine(imageMap, image);
        return RecordError(text);
    }

    ImageAnimation& anim = image->animation;
    if (const std::u16string* type = FindAttribute(element, u"anim")) {
        const std::string name = Narrow(*type);
        // The animation type is matched without regard to ASCII case.
        if (EqualsNoCaseAscii(name, "none"))
            anim.type = ImageAnimation::TYPE_NONE;
        else if (EqualsNoCaseAscii(name, "once"))
            anim.type = ImageAnimation::TYPE_ONCE;
        else if (EqualsNoCaseAscii(name, "loop"))
            anim.type = ImageAnimation::TYPE_LOOP;
        else if (EqualsNoCaseAscii(name, "pingpong"))
            anim.type = ImageAnimation::TYPE_PINGPONG;
        else
            return RecordError("Invalid animation type.");
    }
    if (anim.type != ImageAnimation::TYPE_NONE) {
        int32_t beginDelay = 0;
        int32_t endDelay = 0;
        if (const std::u16string* delay = FindAttribute(element, u"framedelay"))
            anim.frameDelay = LeadingInt(Narrow(*delay));
        if (const std::u16string* delay = FindAttribute(element, u"begindelay"))
            beginDelay = LeadingInt(Narrow(*delay));
        if (const std::u16string* delay = FindAttribute(element, u"enddelay"))
            endDelay = LeadingInt(Narrow(*delay));
        if (const std::u16string* delays = FindAttribute(element, u"perframedelay"))
            ReadCommaList(Narrow(*delays), anim.perFrameDelays);
        if (const std::u16string* map = FindAttribute(element, u"framemap"))
            ReadCommaList(Narrow(*map), anim.frameMap);
        // The cel count is the larger of rows and cols, so a strip of 1 by 8 or of 8 by 1 gives 8
        // cels, and so does a grid of 2 by 8.
        CompleteAnimation(anim, std::max(image->rows, image->cols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ParseFontResource(const XMLElement& element)
{
    auto res = std::make_unique<FontRes>();
    res->type = ResType_Font;
    FontRes* font = res.get();
    if (!ParseCommonResource(element, std::move(res), fontMap))
        return false;

    font->imagePath = AttributeText(element, u"image");
    font->tags = AttributeText(element, u"tags");
    // A path such as "!sys:Arial" starts with '!', so it got no default path; what follows the
    // prefix is the face name, and the size is read from the size attribute.
    if (font->path.compare(0, 5, "!sys:") == 0) {
        font->sysFont = true;
        font->path = font->path.substr(5);
        font->pointSize = HasAttribute(element, u"size") ? LeadingInt(AttributeText(element, u"size")) : 0;
        // A system font without a face name or a size is not kept.
        const char* error = font->path.empty() ? "No path specified."
                            : font->pointSize <= 0 ? "SysFont needs point size"
                                                   : nullptr;
        if (error) {
            Undefine(fontMap, font);
            return RecordError(error);
        }
        font->bold = HasAttribute(element, u"bold");
        font->italic = HasAttribute(element, u"italic");
        font->underline = HasAttribute(element, u"underline");
    }
    return true;
}

bool ResourceManager::ParseSetDefaults(const XMLElement& element)
{
    if (const std::u16string* path = FindAttribute(element, u"path"))
        defaultPath = WithoutTrailingSlash(Narrow(*path)) + "/";
    // The defaults apply to every later resource in document order, across sections, since nothing
    // resets them per group.
    if (const std::u16string* prefix = FindAttribute(element, u"idprefix"))
        defaultIdPrefix = WithoutTrailingSlash(Narrow(*prefix));
    return true;
}

// ---- Loading

void ResourceManager::StartLoadResources(const std::string& group)
{
    errorText.clear();
    hasFailed = false;
    currentGroup = group;
    // An unknown group is created empty, so loading it succeeds without loading anything.
    currentList = &groups[group];
    loadCursor = currentList->begin();
}

bool ResourceManager::LoadNextResource()
{
    // Returns true when one resource was loaded, and false on failure or at the end of the group;
    // callers tell these apart through hasFailed and the cursor.
    if (hasFailed || !currentList)
        return false;
    while (loadCursor != currentList->end()) {
        // The cursor moves on before the load, so a resource that fails is not retried on the next
        // call.
        BaseRes* res = *loadCursor++;
        if (res->program)
            continue;
        switch (res->type) {
        case ResType_Image: {
            auto* image = static_cast<ImageRes*>(res);
            // Resources that are already loaded are skipped, so loading a group again loads only
            // what is missing.
            if (!image->image.GetRecordImage())
                return DoLoadImage(image);
            break;
        }
        case ResType_Sound: {
            auto* sound = static_cast<SoundRes*>(res);
            if (sound->soundId == -1)
                return DoLoadSound(sound);
            break;
        }
        case ResType_Font: {
            auto* font = static_cast<FontRes*>(res);
            if (!font->font)
                return DoLoadFont(font);
            break;
        }
        default: break;
        }
    }
    return false;
}

bool ResourceManager::LoadResources(const std::string& group)
{
    errorText.clear();
    hasFailed = false;
    StartLoadResources(group);
    // A failure is kept and the rest of the group still loads, so that every
    // missing resource is reported at once.
    std::string firstError;
    bool failed = false;
    // The latch is cleared after each failure so that the next resource can fail and be logged
    // too. The loop ends when a call neither fails nor loads and the cursor is at the end.
    for (;;) {
        const bool loaded = LoadNextResource();
        if (hasFailed) {
            if (!failed)
                firstError = errorText;
            failed = true;
            errorText.clear();
            hasFailed = false;
        } else if (!loaded && (!currentList || loadCursor == currentList->end())) {
            break; // the end of the group
        }
    }
    // If the second of three resources fails, the other two still load, the first error is
    // returned, and the group is not marked as loaded.
    if (failed) {
        errorText = firstError;
        hasFailed = true;
        return false;
    }
    loadedGroups.insert(group);
    return true;
}

std::string ResourceManager::SharedImageVariant(const ImageRes& res)
{
    const ImageAnimation& anim = res.animation;
    // A plain resource shares its image by variant alone. Any alpha, grid or animation setting
    // builds a key of every such field, so the same file loaded with different settings gets its
    // own shared image, whose pixels DoLoadImage may change.
    if (res.alphaImage.empty() && res.alphaGrid.empty() && res.alphaColor == 0xFFFFFF && res.rows == 1 &&
        res.cols == 1 && anim.type == ImageAnimation::TYPE_NONE)
        return res.variant;
    // Characters no file name or variant of the manifest holds keep the
    // description apart from any plain variant.
    std::string key = res.variant;
    key += '\x01';
    key += res.alphaImage;
    key += '\x01';
    key += res.alphaGrid;
    key += StrFormat("\x01%d\x01%d\x01%06X", res.rows, res.cols, res.alphaColor);
    if (anim.type != ImageAnimation::TYPE_NONE) {
        key += StrFormat("\x01%d\x01%d\x01%d\x01", anim.type, anim.frameDelay, anim.frameCount);
        for (int32_t delay : anim.perFrameDelays)
            key += StrFormat("%d,", delay);
        key += '\x01';
        for (int32_t cel : anim.frameMap)
            key += StrFormat("%d,", cel);
    }
    return key;
}

bool ResourceManager::DoLoadImage(ImageRes* res)
{
    PerfScope perf("ResourceManager:GetImage");
    SharedImageRef ref;
    bool created = false;
    if (app) {
        // The alpha colour is set only for the duration of this call and reset to 0xFFFFFF after
        // it.
        ImageLib::AlphaOnlyColor = res->alphaColor;
        ref = app->GetSharedImage(res->path, SharedImageVariant(*res), &created);
        ImageLib::AlphaOnlyColor = 0xFFFFFF;
    }
    DDImage* image = ref.GetRecordImage();
    // Without an application no image is fetched, and the load fails.
    if (!image)
        return RecordLoadError(*res, StrFormat("Failed to load image: %s", res->path));

    // Alpha is merged only into a newly created shared image; a reused one shares the same key,
    // alpha files included, and so already holds it.
    if (created) {
        if (!res->alphaImage.empty() && !LoadAlphaImage(res, image))
            return false;
        if (!res->alphaGrid.empty() && !LoadAlphaGridImage(res, image))
            return false;
    }

    image->ApplyBitsChange();
    res->image = ref;
    image->purgeBits = res->purgeBits;

    if (res->ddsurface) {
        PerfScope surfacePerf("ResourceManager:DDSurface");
        image->ApplyBitsChange();
        // An image with a surface and no alpha is kept on the surface, and its bits are purged.
        if (!image->hasAlpha) {
            image->keepOnSurface = true;
            image->purgeBits = true;
        }
    }
    if (res->palletize) {
        PerfScope palettePerf("ResourceManager:Palletize");
        // When a surface already exists, palettizing waits on a flag; otherwise it is tried at
        // once.
        if (image->surface)
            image->wantPalette = true;
        else
            image->TryPalettize();
    }
    if (res->a4r4g4b4)
        image->textureFlags |= 0x4;
    if (res->a8r8g8b8)
        image->textureFlags |= 0x8;
    if (res->minSubdivide)
        image->textureFlags |= 0x1;
    // Each image gets its own copy of the animation.
    if (res->animation.type != ImageAnimation::TYPE_NONE)
        image->animation = std::make_unique<ImageAnimation>(res->animation);
    image->rows = res->rows;
    image->cols = res->cols;
    // Bits are released last, after everything that reads them.
    if (image->purgeBits)
        image->ReleaseBits();

    ResourceLoadedHook(res);
    return true;
}

bool ResourceManager::LoadAlphaImage(ImageRes* res, DDImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha;
    {
        PerfScope perf("ResourceManager::GetImage");
        alpha = ImageLib::LoadImageFile(res->alphaImage, false);
    }
    if (!alpha)
        return RecordLoadError(*res, StrFormat("Failed to load image: %s", res->alphaImage));
    // The alpha image must be exactly the image's size.
    if (alpha->width != image->width || alpha->height != image->height)
        return RecordLoadError(*res,
                               StrFormat("AlphaImage size mismatch between %s and %s", res->path, res->alphaImage));
    uint32_t* pixels = image->Pixels();
    if (!pixels)
        return RecordLoadError(*res, StrFormat("Failed to load image: %s", res->path));
    const size_t count = size_t(image->width) * size_t(image->height);
    // The alpha byte comes from the low 8 bits of the alpha picture's pixel and the colour is
    // kept: 0xFF336699 with an alpha pixel of 0x00000080 gives 0x80336699.
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | ((alpha->pixels[i] & 0xFF) << 24);
    image->NotePixelsEdited();
    return true;
}

bool ResourceManager::LoadAlphaGridImage(ImageRes* res, DDImage* image)
{
    std::unique_ptr<ImageLib::Image> grid = ImageLib::LoadImageFile(res->alphaGrid, false);
    if (!grid)
        return RecordLoadError(*res, StrFormat("Failed to load image: %s", res->alphaGrid));
    // The grid is the size of one cel and is applied to every cel. An image of 256 by 64 with 2
    // rows and 4 cols needs a 64 by 32 grid. Integer division means a 258-wide image needs the
    // same grid, and its 2 leftover columns keep their alpha.
    if (res->rows < 1 || res->cols < 1 || grid->width != image->width / res->cols ||
        grid->height != image->height / res->rows)
        return RecordLoadError(*res, StrFormat("GridAlphaImage size mismatch between %s and %s", res->path,
                                               res->alphaGrid));
    uint32_t* pixels = image->Pixels();
    if (!pixels)
        return RecordLoadError(*res, StrFormat("Failed to load image: %s", res->path));
    const int32_t w = grid->width;
    const int32_t h = grid->height;
    for (int32_t row = 0; row < res->rows; ++row)
        for (int32_t col = 0; col < res->cols; ++col)
            for (int32_t y = 0; y < h; ++y) {
                // Line y of the cel at row and col starts (row * h + y) image widths down and col
                // * w pixels across.
                uint32_t* line = pixels + size_t(row * h + y) * size_t(image->width) + size_t(col * w);
                const uint32_t* source = grid->pixels.get() + size_t(y) * size_t(w);
                for (int32_t x = 0; x < w; ++x)
                    line[x] = (line[x] & 0x00FFFFFF) | ((source[x] & 0xFF) << 24);
            }
    image->NotePixelsEdited();
    return true;
}

bool ResourceManager::DoLoadFont(FontRes* res)
{
    PerfScope perf("ResourceManager:DoLoadFont");
    std::unique_ptr<Font> font;
    if (res->sysFont) {
        // Bold is dropped on Windows 9x.
        const bool bold = res->bold && !IsWindows9x();
        font = std::make_unique<SysFont>(res->path, res->pointSize, bold, res->italic, res->underline);
    } else if (res->imagePath.empty()) {
        // "!ref:" clones another font, which must already be loaded, so in a group it must come
        // after the font it copies.
        if (res->path.compare(0, 5, "!ref:") == 0) {
            const std::string refId = res->path.substr(5);
            Font* source = FindLoadedFont(refId);
            if (!source)
                return RecordLoadError(*res, "Ref font not found: " + refId);
            font = source->Clone();
        } else {
            font = std::make_unique<BMFont>(res->path);
        }
    }
    // A font drawn from a picture (image and tags) has no loader here: it
    // fails like a font that does not load.
    if (font && font->IsLoaded()) {
        res->font = std::move(font);
        // The timing ends before the hook, so the hook's time is not counted in it.
        perf.End();
        ResourceLoadedHook(res);
        return true;
    }
    return RecordLoadError(*res, StrFormat("Failed to load font: %s", res->path));
}

bool ResourceManager::DoLoadSound(SoundRes* res)
{
    PerfScope perf("ResourceManager:LoadSound");
    SoundManager* sounds = Sounds();
    if (!sounds)
        return RecordLoadError(*res, StrFormat("Failed to load sound: %s", res->path));
    const int id = sounds->GetFreeSoundId();
    if (id < 0)
        return RecordLoadError(*res, "Out of free sound ids");
    if (!sounds->LoadSound(unsigned(id), res->path))
        return RecordLoadError(*res, StrFormat("Failed to load sound: %s", res->path));
    // A negative volume keeps the sound's base volume, and a pan of 0 sets none.
    if (res->volume >= 0.0)
        sounds->SetBaseVolume(unsigned(id), res->volume);
    if (res->pan != 0)
        sounds->SetBasePan(unsigned(id), res->pan);
    // The id is stored only once loading succeeds, so a failed sound stays marked as not loaded.
    res->soundId = id;
    ResourceLoadedHook(res);
    return true;
}

// Runs after each successful load with that record; in this base it does nothing.
void ResourceManager::ResourceLoadedHook(BaseRes*) {}

// ---- Unloading

void ResourceManager::DeleteResources(const std::string& group)
{
    // An empty group name unloads all groups. Records stay defined and in their groups, so a later
    // LoadResources loads them again.
    DeleteResourceMap(imageMap, group);
    DeleteResourceMap(soundMap, group);
    DeleteResourceMap(fontMap, group);
    if (group.empty())
        loadedGroups.clear();
    else
        loadedGroups.erase(group);
}

void ResourceManager::DeleteResourceMap(ResMap& map, const std::string& group)
{
    for (auto& [id, res] : map)
        if (group.empty() || res->group == group)
            res->Unload();
}

// ---- Getters

SharedImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    const auto it = imageMap.find(id);
    if (it != imageMap.end()) {
        // A record that is defined but not loaded also throws.
        auto* res = static_cast<ImageRes*>(it->second.get());
        if (res->image.GetImage())
            return res->image;
    }
    // The exception carries errorText, which is an earlier message when one is already latched.
    RecordError(StrFormat("Image resource not found: %s", id));
    throw ResourceManagerException(errorText);
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    const auto it = soundMap.find(id);
    if (it != soundMap.end()) {
        auto* res = static_cast<SoundRes*>(it->second.get());
        if (res->soundId != -1)
            return res->soundId;
    }
    RecordError(StrFormat("Sound resource not found: %s", id));
    throw ResourceManagerException(errorText);
}

Font* ResourceManager::GetFontThrow(const std::string& id)
{
    const auto it = fontMap.find(id);
    if (it != fontMap.end()) {
        auto* res = static_cast<FontRes*>(it->second.get());
        if (res->font)
            return res->font.get();
    }
    RecordError(StrFormat("Font resource not found: %s", id));
    throw ResourceManagerException(errorText);
}

Font* ResourceManager::FindLoadedFont(const std::string& id)
{
    // Returns nullptr both for an unknown id and for a font that is not loaded, and records no
    // error.
    const auto it = fontMap.find(id);
    if (it == fontMap.end())
        return nullptr;
    return static_cast<FontRes*>(it->second.get())->font.get();
}

} // namespace Quib
