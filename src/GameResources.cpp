/*
 * Binds named fonts and images from a ResourceManager to global handles, and lets them go again.
 * Two tables pair each resource id with the address of its global. BindResources walks both tables
 * and stores what the manager returns. For each image it also keeps a SharedImageRef, so the
 * picture stays referenced while its raw pointer is in use. UnbindResources clears the particle
 * sprite sheet first, then every handle and every reference.
 */
#include "src/GameResources.h"

#include "framework/app/ResourceManager.h"
#include "framework/app/SharedImageRef.h"
#include "src/particles/Particles.h"

#include <array>

namespace Quib {

Font* FONT_BUTTON = nullptr;
Font* FONT_CORBEL = nullptr;
Font* FONT_DEFAULT = nullptr;
Font* FONT_HEAD = nullptr;
Font* FONT_TEXT = nullptr;
Font* FONT_TEXT_BOLD = nullptr;

Image* IMAGE_BUTTON_CROSS = nullptr;
Image* IMAGE_BUTTON_SKIP = nullptr;
Image* IMAGE_BUTTON_SKIP_OVER = nullptr;
Image* IMAGE_CURSOR_AIM = nullptr;
Image* IMAGE_CURSOR_AIM_HIT = nullptr;
Image* IMAGE_CURSOR_AIM_MISS = nullptr;
Image* IMAGE_CURSOR_ARROW = nullptr;
Image* IMAGE_CURSOR_ARROW_RED = nullptr;
Image* IMAGE_CURSOR_DOOR = nullptr;
Image* IMAGE_CURSOR_HAND = nullptr;
Image* IMAGE_CURSOR_HAND2 = nullptr;
Image* IMAGE_CURSOR_ITEM = nullptr;
Image* IMAGE_CURSOR_MAGNIFIER = nullptr;
Image* IMAGE_DARK_BACK = nullptr;
Image* IMAGE_FIELD_BORDER = nullptr;
Image* IMAGE_HINT = nullptr;
Image* IMAGE_HINT_CIRCLE = nullptr;
Image* IMAGE_HINT_RECH = nullptr;
Image* IMAGE_LINE = nullptr;
Image* IMAGE_LOOP = nullptr;
Image* IMAGE_PARTS = nullptr;

namespace {

struct FontBinding {
    const char* id;
    Font** handle;
};
struct ImageBinding {
    const char* id;
    Image** handle;
};

// The ids are the exact names asked of the manager. The element count in the array type must equal
// the rows listed, since any extra slots would be value-initialised with a null id and a null
// handle.
const std::array<FontBinding, 6> kFonts{{
    {"FONT_BUTTON", &FONT_BUTTON},
    {"FONT_CORBEL", &FONT_CORBEL},
    {"FONT_DEFAULT", &FONT_DEFAULT},
    {"FONT_HEAD", &FONT_HEAD},
    {"FONT_TEXT", &FONT_TEXT},
    {"FONT_TEXT_BOLD", &FONT_TEXT_BOLD},
}};
// gImageRefs is indexed in step with this table, so both arrays must keep the same size (21).
const std::array<ImageBinding, 21> kImages{{
    {"IMAGE_BUTTON_CROSS", &IMAGE_BUTTON_CROSS},
    {"IMAGE_BUTTON_SKIP", &IMAGE_BUTTON_SKIP},
    {"IMAGE_BUTTON_SKIP_OVER", &IMAGE_BUTTON_SKIP_OVER},
    {"IMAGE_CURSOR_AIM", &IMAGE_CURSOR_AIM},
    {"IMAGE_CURSOR_AIM_HIT", &IMAGE_CURSOR_AIM_HIT},
    {"IMAGE_CURSOR_AIM_MISS", &IMAGE_CURSOR_AIM_MISS},
    {"IMAGE_CURSOR_ARROW", &IMAGE_CURSOR_ARROW},
    {"IMAGE_CURSOR_ARROW_RED", &IMAGE_CURSOR_ARROW_RED},
    {"IMAGE_CURSOR_DOOR", &IMAGE_CURSOR_DOOR},
    {"IMAGE_CURSOR_HAND", &IMAGE_CURSOR_HAND},
    {"IMAGE_CURSOR_HAND2", &IMAGE_CURSOR_HAND2},
    {"IMAGE_CURSOR_ITEM", &IMAGE_CURSOR_ITEM},
    {"IMAGE_CURSOR_MAGNIFIER", &IMAGE_CURSOR_MAGNIFIER},
    {"IMAGE_DARK_BACK", &IMAGE_DARK_BACK},
    {"IMAGE_FIELD_BORDER", &IMAGE_FIELD_BORDER},
    {"IMAGE_HINT", &IMAGE_HINT},
    {"IMAGE_HINT_CIRCLE", &IMAGE_HINT_CIRCLE},
    {"IMAGE_HINT_RECH", &IMAGE_HINT_RECH},
    {"IMAGE_LINE", &IMAGE_LINE},
    {"IMAGE_LOOP", &IMAGE_LOOP},
    {"IMAGE_PARTS", &IMAGE_PARTS},
}};

// The bound pictures stay referenced while their handles are in use.
std::array<SharedImageRef, 21> gImageRefs;

} // namespace

void BindResources(ResourceManager& manager)
{
    for (const FontBinding& font : kFonts)
        *font.handle = manager.GetFontThrow(font.id);
    for (size_t i = 0; i < kImages.size(); ++i) {
        // The reference is stored before the raw pointer is taken from it, so each handle points
        // at an image the reference array keeps.
        gImageRefs[i] = manager.GetImageThrow(kImages[i].id);
        *kImages[i].handle = gImageRefs[i].GetImage();
    }
    // The own-kind particle effects draw their cels from this sheet.
    Particles::SetSpriteSheet(IMAGE_PARTS);
}

void UnbindResources()
{
    // The sprite sheet is cleared before IMAGE_PARTS is nulled and its reference dropped, so the
    // particles never keep a pointer to an image that is no longer referenced.
    Particles::SetSpriteSheet(nullptr);
    for (const FontBinding& font : kFonts)
        *font.handle = nullptr;
    for (size_t i = 0; i < kImages.size(); ++i) {
        *kImages[i].handle = nullptr;
        // Assigning an empty reference lets go of the image; its handle was nulled just before, so
        // no global points at it afterwards.
        gImageRefs[i] = SharedImageRef();
    }
}

} // namespace Quib
