/*
 * Lays a text label and an optional value property side by side. LayoutAll picks the label width
 * before the base layout; Relayout places both, takes the row height from the taller one and
 * centres each vertically.
 */
#include "src/game/editor/LabeledProp.h"

#include "src/game/editor/TextProp.h"

#include <algorithm>

namespace Quib {

LabeledProp::LabeledProp(const std::u16string& labelText, std::unique_ptr<PropertyBase> valueProp, bool keepWidth)
    : keepLabelWidth(keepWidth)
{
    leftMargin = topMargin = rightMargin = bottomMargin = 0;
    spacing = 6;
    label = Add(std::make_unique<TextProp>(labelText));
    SetValueProperty(std::move(valueProp));
}

void LabeledProp::SetValueProperty(std::unique_ptr<PropertyBase> newValue)
{
    if (!newValue)
        return;
    value = Add(std::move(newValue));
}

void LabeledProp::LayoutAll(int newX, int newY, int newWidth)
{
    const int inner = newWidth - rightMargin - leftMargin;
    // Value-width mode leaves the value fixedWidth, else a fixed label width wins, else a
    // fraction, half by default; inner 200, spacing 6 and fixedWidth 20 in value mode give a label
    // of 174.
    if (valueWidthMode)
        labelWidth = inner - fixedWidth - spacing;
    else if (fixedWidth != 0)
        labelWidth = fixedWidth;
    else if (labelFraction == 0.0f)
        labelWidth = int(inner * 0.5f);
    else
        labelWidth = int(inner * labelFraction);
    if (!keepLabelWidth)
        labelWidth = label->MeasureWidth(labelWidth);
    PropertyBase::LayoutAll(newX, newY, newWidth);
}

void LabeledProp::Relayout(PropertyBase*)
{
    label->LayoutAll(leftMargin, topMargin, labelWidth);
    if (value)
        value->LayoutAll(label->x + labelWidth + spacing, topMargin,
                         width - rightMargin - labelWidth - spacing - leftMargin);
    // The height is set before centring, which uses the new row height.
    UpdateHeight();
    auto centre = [this](PropertyBase* p) {
        if (p)
            p->MoveTo(p->x, (height - p->height) / 2 + topMargin - bottomMargin);
    };
    centre(label);
    centre(value);
}

void LabeledProp::UpdateHeight()
{
    const int row = std::max(label->height, value ? value->height : 0);
    height = topMargin + bottomMargin + row;
}

} // namespace Quib
