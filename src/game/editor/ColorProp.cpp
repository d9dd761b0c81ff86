/*
 * Edits a Color in place through four 0..255 sliders and a packed hex field. Each slider or hex
 * change writes the colour and calls Refresh, which pushes every channel back into the sliders and
 * the packed value into the hex field, except while the hex field is itself the source. Draw adds
 * a header swatch showing the colour opaque beside a strip that shows it over white and black.
 */
#include "src/game/editor/ColorProp.h"

#include "framework/graphics/Graphics.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/SliderProp.h"

#include <cmath>

namespace Quib {

int ClampChannel(float value)
{
    // The negated test also sends NaN to 0; 12.7 gives 12, 300 gives 255 and -3 gives 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(std::trunc(value));
}

ColorProp::ColorProp(const std::u16string& blockTitle, Color* edited)
    : PropertyBlock(blockTitle, true, false), color(edited), swatchInset(headerTopPad)
{
    headerBottomPad = 12;
    headerTopPad = 12;
    headerRightPad = 5 + 6 + 30;
    spacing = 15 / 2;
    static const char16_t* const names[4] = {u"R", u"G", u"B", u"A"};
    // Member-function pointers let one loop build all four rows, each slider calling its own
    // channel handler.
    void (ColorProp::*handlers[4])(float) = {&ColorProp::OnRed, &ColorProp::OnGreen, &ColorProp::OnBlue,
                                             &ColorProp::OnAlpha};
    for (int i = 0; i < 4; ++i) {
        auto handler = handlers[i];
        auto slider = std::make_unique<SliderProp>(
            0.0f, [this, handler](float v) { (this->*handler)(v); }, 0.0f, 255.0f);
        sliders[i] = slider.get();
        AddProperty(std::make_unique<LabeledProp>(names[i], std::move(slider), false));
    }
    hex = Add(std::make_unique<HexProp>([this](uint32_t v) { OnHexChanged(v); }));
    Refresh();
}

void ColorProp::OnRed(float value)
{
    if (color)
        color->red = ClampChannel(value);
    Refresh();
}

void ColorProp::OnGreen(float value)
{
    if (color)
        color->green = ClampChannel(value);
    Refresh();
}

void ColorProp::OnBlue(float value)
{
    if (color)
        color->blue = ClampChannel(value);
    Refresh();
}

void ColorProp::OnAlpha(float value)
{
    if (color)
        color->alpha = ClampChannel(value);
    Refresh();
}

void ColorProp::OnHexChanged(uint32_t v)
{
    if (color) {
        color->red = int((v >> 16) & 0xff);
        color->green = int((v >> 8) & 0xff);
        color->blue = int(v & 0xff);
        // The top byte is alpha: 0x80FF0000 gives alpha 128, red 255, green and blue 0.
        color->alpha = int(v >> 24);
    }
    // The field being typed into keeps its text.
    fromHex = true;
    Refresh();
    fromHex = false;
}

void ColorProp::Refresh()
{
    if (!color)
        return;
    SetSliderValue(sliders[0], float(color->red));
    SetSliderValue(sliders[1], float(color->green));
    SetSliderValue(sliders[2], float(color->blue));
    SetSliderValue(sliders[3], float(color->alpha));
    // Packed as AARRGGBB; alpha 255, red 16, green 32 and blue 48 give 0xFF102030.
    const uint32_t packed = ((uint32_t(color->alpha & 0xff) * 256u + uint32_t(color->red & 0xff)) * 256u +
                             uint32_t(color->green & 0xff)) * 256u + uint32_t(color->blue & 0xff);
    if (!fromHex)
        SetNumValue(hex, packed);
}

void ColorProp::LayoutAll(int newX, int newY, int newWidth)
{
    PropertyBlock::LayoutAll(newX, newY, newWidth);
    // The 30-pixel swatch sits swatchInset from the header's right edge and is as tall as the
    // header less both insets.
    swatchX = width - swatchInset - 30;
    swatchY = swatchInset;
    swatchWidth = 30;
    swatchHeight = headerHeight - 2 * swatchInset;
}

void ColorProp::Draw(Graphics& g)
{
    PropertyBlock::Draw(g);
    if (!color)
        return;
    const int sx = swatchX, sy = swatchY, sh = swatchHeight;
    // t is 20: the first 20 pixels show the colour opaque, the last 10 show it with its alpha over
    // a white top half and a black bottom half.
    const int t = 30 * 2 / 3;
    g.color = Color(255, 255, 255, 255);
    g.FillRectangle(sx + t, sy, 10, sh / 2);
    g.color = Color(0, 0, 0, 255);
    g.FillRectangle(sx + t, sy + sh / 2, 10, sh - sh / 2);
    // Zero alpha leaves the white and black halves bare.
    if (color->alpha != 0) {
        g.color = *color;
        g.FillRectangle(sx + t, sy, 10, sh);
    }
    g.color = Color(color->red, color->green, color->blue, 255);
    g.FillRectangle(sx, sy, 20, sh);
    g.color = Color(0xff999999u);
    g.OutlineRectangle(sx, sy, 30, sh);
}

} // namespace Quib
