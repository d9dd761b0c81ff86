#pragma once
#include <memory>
#include <string_view>

namespace Quib {

// The font SDL's message box draws its text with on X11 (a font set of
// 12 points, medium, upright), measured as the box measures it, on a
// connection of its own to the display. Characters the font cannot show in
// this process's locale (the box, in a process of its own, may take another
// one) count as twice the font's widest character.
class X11MessageFont {
public:
    // Null when there is no X display or no such font.
    static std::unique_ptr<X11MessageFont> Open();
    ~X11MessageFont();
    X11MessageFont(const X11MessageFont&) = delete;
    X11MessageFont& operator=(const X11MessageFont&) = delete;

    // The width of one character, given by its UTF-8 bytes.
    int CharWidth(std::string_view utf8) const;
    // The most a row of text takes in the box's height: the font's tallest
    // line and the gap the box leaves between rows.
    int RowHeight() const { return rowHeight; }

private:
    X11MessageFont() = default;

    void* display = nullptr; // Display*
    void* fontSet = nullptr; // XFontSet
    int unknownWidth = 0;
    int rowHeight = 0;
};

} // namespace Quib
