/*
 * Opens its own connection to the X display, builds a font set from the box's font pattern, and
 * derives from the set's extents a fallback width and a row height. CharWidth then measures single
 * UTF-8 characters against that font set. The destructor frees the font set before closing the
 * display it was made on.
 */
#include "platform/sdl/X11MessageFont.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace Quib {

namespace {

// The font set SDL's box asks for.
constexpr char kBoxFontSet[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

} // namespace

std::unique_ptr<X11MessageFont> X11MessageFont::Open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    char** missing = nullptr;
    int missingCount = 0;
    char* defaultText = nullptr;
    XFontSet fontSet = XCreateFontSet(display, kBoxFontSet, &missing, &missingCount, &defaultText);
    // The list of missing charsets is freed whether or not a font set came back, since a set can
    // still be made with some charsets missing.
    if (missing)
        XFreeStringList(missing);
    if (!fontSet) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<X11MessageFont> font(new X11MessageFont());
    font->display = display;
    font->fontSet = fontSet;
    const XFontSetExtents* extents = XExtentsOfFontSet(fontSet);
    // Example: a widest logical width of 7 is raised to the floor of 8 and doubled to 16; no
    // extents also give 16.
    font->unknownWidth = 2 * std::max<int>(extents ? extents->max_logical_extent.width : 0, 8);
    constexpr int kRowGap = 2;
    // Example: a tallest logical height of 15 gives a row of 17.
    font->rowHeight = std::max<int>(extents ? extents->max_logical_extent.height : 0, 8) + kRowGap;
    return font;
}

X11MessageFont::~X11MessageFont()
{
    XFreeFontSet(static_cast<Display*>(display), static_cast<XFontSet>(fontSet));
    XCloseDisplay(static_cast<Display*>(display));
}

int X11MessageFont::CharWidth(std::string_view utf8) const
{
    if (utf8.empty())
        return 0;
    XRectangle ink{}, logical{};
    Xutf8TextExtents(static_cast<XFontSet>(fontSet), utf8.data(), int(utf8.size()), &ink, &logical);
    // A zero width with a non-ASCII lead byte is taken as a character the font cannot show here;
    // an ASCII character of zero width stays 0.
    if (logical.width == 0 && static_cast<unsigned char>(utf8[0]) >= 0x80)
        return unknownWidth;
    return logical.width;
}

} // namespace Quib
