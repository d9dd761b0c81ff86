/*
 * Wraps one property in a box padded 4 pixels at the sides and 2 above and below, filled and
 * framed in the given colours.
 */
#include "src/game/editor/BorderProp.h"

#include "framework/graphics/Graphics.h"

namespace Quib {

BorderProp::BorderProp(std::unique_ptr<PropertyBase> child, const Color& frame, const Color& fill)
    : frameColor(frame), fillColor(fill)
{
    leftMargin = 4;
    topMargin = 2;
    rightMargin = 4;
    bottomMargin = 2;
    mouseVisible = false;
    AddProperty(std::move(child));
}

void BorderProp::Draw(Graphics& g)
{
    // A colour with zero alpha is skipped, so either the fill or the frame can be turned off.
    if (fillColor.alpha != 0) {
        g.color = fillColor;
        g.FillRectangle(0, 0, width, height);
    }
    if (frameColor.alpha != 0) {
        g.color = frameColor;
        g.OutlineRectangle(0, 0, width - 1, height - 1);
    }
}

} // namespace Quib
