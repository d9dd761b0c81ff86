/*
 * Provides base widget behaviour: bounds, visibility, disabled state, focus and a colour table
 * that grows on demand. Changes to these invalidate the widget, and some also ask the manager to
 * re-hover the mouse or pass it the mouse position. Mouse presses and releases arrive as click
 * codes and are split into a button index and a click count before the per-button handlers run.
 * Tab and Shift-Tab move the focus along the tabNext and tabPrev links. The file also has helpers
 * that draw centred or shadowed text, colour-coded text blocks and numbers cut from a strip of ten
 * digit cells.
 */
#include "framework/widgets/Widget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace Quib {

namespace {

// Returned for colour indices that are not set, and used to fill the gaps when the table grows.
const Color kOpaqueBlack(0, 0, 0, 255);

// The button index (0 left, 1 right, 2 middle) and count of a click code.
void ConvertClick(ClickCode code, int& button, int& count)
{
    if (code == CLICK_MIDDLE) {
        button = 2;
        count = 1;
    } else {
        // Negative codes are right-button clicks, and the count keeps the code's sign, so -2 gives
        // button 1 with count -2.
        button = code < 0 ? 1 : 0;
        count = code;
    }
}

// Packs alpha, red, green and blue from the high byte down. Example: opaque red becomes
// 0xFFFF0000, which is negative as an int32_t.
int32_t PackColor(const Color& c)
{
    return static_cast<int32_t>((static_cast<uint32_t>(c.alpha & 255) << 24) |
                                (static_cast<uint32_t>(c.red & 255) << 16) |
                                (static_cast<uint32_t>(c.green & 255) << 8) | static_cast<uint32_t>(c.blue & 255));
}

// Turns the colour-codes flag on for a call and back afterwards.
class ColorCodesOn {
public:
    explicit ColorCodesOn(Graphics& g) : graphics(g), saved(g.colorCodes) { g.colorCodes = true; }
    ~ColorCodesOn() { graphics.colorCodes = saved; }
    ColorCodesOn(const ColorCodesOn&) = delete;
    ColorCodesOn& operator=(const ColorCodesOn&) = delete;

private:
    Graphics& graphics;
    bool saved;
};

} // namespace

Widget::Widget() = default;

// Takes the widget out of its parent's child list.
Widget::~Widget()
{
    if (parent)
        parent->DetachChild(this);
}

void Widget::OnOrderChanged() {}

void Widget::SetVisible(bool isVisible)
{
    // An unchanged value causes neither an invalidation nor a re-hover.
    if (visible == isVisible)
        return;
    visible = isVisible;
    if (visible)
        Invalidate();
    else
        InvalidateFully();
    if (manager)
        manager->RehoverMouse();
}

void Widget::SetColors(const Color* newColors, int count)
{
    // Clearing first drops any old entries beyond count.
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, newColors[i]);
    Invalidate();
}

void Widget::SetColorsRGB(const int rgb[][3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rgb[i][0], rgb[i][1], rgb[i][2], 255));
    Invalidate();
}

// Negative indices are ignored. Example: setting index 3 on an empty table leaves entries 0 to 2
// opaque black.
void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= colors.size())
        colors.resize(static_cast<size_t>(index) + 1, kOpaqueBlack);
    colors[static_cast<size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int index, const Color& fallback) const
{
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return fallback;
    return colors[static_cast<size_t>(index)];
}

const Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return kOpaqueBlack;
    return colors[static_cast<size_t>(index)];
}

// Disabling hands the widget to the manager's OnChildDetached. Enabling re-sends the mouse
// position when the mouse lies inside the bounds.
void Widget::SetDisabled(bool isDisabled)
{
    if (disabled == isDisabled)
        return;
    disabled = isDisabled;
    if (disabled && manager)
        manager->OnChildDetached(this);
    Invalidate();
    if (!disabled && manager && ContainsPoint(manager->mouseX, manager->mouseY))
        manager->SetMousePosition(manager->mouseX, manager->mouseY);
}

// Number 1 for the hand, else 0; it needs a manager and falls back to the global application.
void Widget::SetHandCursor(bool hand)
{
    if (!manager)
        return;
    WidgetApp* app = manager->app ? manager->app : TheWidgetApp();
    if (!app)
        return;
    app->SetCursorNum(hand ? 1 : 0);
    app->RefreshCursor();
}

void Widget::SetBoundsRect(const Rect& r)
{
    SetBounds(r.x, r.y, r.width, r.height);
}

// Equal bounds return at once. Otherwise the old area is invalidated before the move and the new
// area after it.
void Widget::SetBounds(int newX, int newY, int newWidth, int newHeight)
{
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    InvalidateFully();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    Invalidate();
    if (manager)
        manager->RehoverMouse();
}

void Widget::MoveTo(int newX, int newY)
{
    SetBounds(newX, newY, width, height);
}

bool Widget::TakesFocus()
{
    return takesFocus;
}

void Widget::DrawOverlayAt(Graphics& g, int)
{
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics&) {}

void Widget::OnFocusGained()
{
    hasFocus = true;
}

void Widget::OnFocusLost()
{
    hasFocus = false;
}

void Widget::OnKeyChar(char16_t) {}

void Widget::OnKeyDown(int key)
{
    if (key != KEYCODE_TAB || !manager)
        return;
    Widget* target = manager->IsKeyDown(KEYCODE_SHIFT) ? tabPrev : tabNext;
    if (target)
        manager->SetFocusWidget(target);
}

void Widget::OnKeyUp(int) {}
void Widget::OnMouseEnter() {}
void Widget::OnMouseLeave() {}
void Widget::OnMouseMove(int, int) {}
void Widget::OnMouseDownButton(int, int, int, int) {}

void Widget::OnMouseDown(int px, int py, ClickCode code)
{
    int button = 0;
    int count = 0;
    ConvertClick(code, button, count);
    OnMouseDownButton(px, py, button, count);
}

void Widget::OnMouseUpButton(int, int, int, int) {}

// OnMouseUpAt runs before the per-button handler.
void Widget::OnMouseUp(int px, int py, ClickCode code)
{
    OnMouseUpAt(px, py);
    int button = 0;
    int count = 0;
    ConvertClick(code, button, count);
    OnMouseUpButton(px, py, button, count);
}

void Widget::OnMouseUpAt(int, int) {}
void Widget::OnMouseDrag(int, int) {}
void Widget::OnMouseWheel(int) {}

bool Widget::AcceptsPoint(int, int)
{
    return true;
}

// The returned box covers both copies. Example: text 100 wide at y 50, offset (2, -3), ascent 12
// and height 16 give y 35, width 102 and height 19.
Rect Widget::DrawCenteredTextShadowed(Graphics& g, int textY, std::u16string_view text, const Color& textColor,
                                      const Color& shadowColor, const Point& offset)
{
    const int textWidth = g.TextWidth(text);
    // Goes negative when the text is wider than the widget.
    const int textX = (width - textWidth) / 2;
    g.color = shadowColor;
    g.DrawText(text, textX + offset.x, textY + offset.y);
    g.color = textColor;
    g.DrawText(text, textX, textY);
    const int ascent = g.font ? g.font->Ascent() : 0;
    const int fontHeight = g.font ? g.font->Height() : 0;
    return Rect(textX + std::min(offset.x, 0), textY + std::min(offset.y, 0) - ascent,
                textWidth + std::abs(offset.x), fontHeight + std::abs(offset.y));
}

Rect Widget::DrawCenteredText(Graphics& g, int textY, std::u16string_view text)
{
    const int textWidth = g.TextWidth(text);
    const int textX = (width - textWidth) / 2;
    g.DrawText(text, textX, textY);
    const int ascent = g.font ? g.font->Ascent() : 0;
    const int fontHeight = g.font ? g.font->Height() : 0;
    return Rect(textX, textY - ascent, textWidth, fontHeight);
}

int Widget::DrawTextInRect(Graphics& g, std::u16string_view text, int textX, int textY, int textWidth,
                           int justification, bool draw, int start, int length)
{
    ColorCodesOn codes(g);
    // The current colour is passed packed as the starting colour.
    return g.DrawTextInWidth(text, textX, textY, textWidth, justification, draw, start, length, PackColor(g.color));
}

int Widget::DrawWrappedText(Graphics& g, const Rect& r, std::u16string_view text, int lineSpacing,
                            int justification)
{
    ColorCodesOn codes(g);
    return g.DrawWrappedText(text, r, lineSpacing, justification, nullptr);
}

int Widget::GetWrappedTextHeight(Graphics& g, int textWidth, std::u16string_view text, int lineSpacing)
{
    return g.MeasureWrappedText(textWidth, text, lineSpacing, nullptr);
}

int Widget::CountDigits(int n)
{
    int count = 1;
    // The 64-bit power cannot overflow near INT_MAX. Example: 999 gives 3 and 1000 gives 4; 0 and
    // negative numbers give 1.
    for (int64_t power = 10; power <= n; power *= 10)
        ++count;
    return count;
}

// The strip holds the cells 0 to 9 from left to right. Each digit is clipped to one cell, and the
// image is shifted left by cell * digit. Example: 305 on a strip 100 wide uses cells of 10 and
// draws 3, 0 and 5, each 10 + spacing apart.
void Widget::DrawDigitStrip(Graphics& g, int number, int stripX, int stripY, Image* strip, int spacing)
{
    if (!strip || number < 0)
        return;
    const int cell = strip->width / 10;
    const int digits = CountDigits(number);
    int divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    int advance = 0;
    for (int i = 0; i < digits; ++i, divisor /= 10) {
        const int digit = (number / divisor) % 10;
        Graphics cellGraphics(g);
        cellGraphics.NarrowClip(stripX + advance, stripY, cell, strip->height);
        cellGraphics.DrawImageAt(strip, stripX + advance - cell * digit, stripY);
        advance += spacing + cell;
    }
}

bool Widget::ContainsPoint(int px, int py)
{
    // Half-open, compared against the widget's own x and y.
    return px >= x && px < x + width && py >= y && py < y + height;
}

Rect Widget::GetInnerBounds()
{
    // Shrinks the bounds by the four insets.
    return Rect(x + insetLeft, y + insetTop, width - insetRight - insetLeft, height - insetBottom - insetTop);
}

} // namespace Quib
