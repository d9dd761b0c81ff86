/*
 * Keeps a child check box in step with a bound bool: a toggle by the user goes through SetValue,
 * and ShowValue pushes the cached value back into the box.
 */
#include "src/game/editor/BoolProp.h"

#include "framework/widgets/Checkbox.h"

namespace Quib {

BoolProp::BoolProp(bool* bound) : ValEditorBase<bool, PropertyBase>(bound, false, nullptr)
{
    leftMargin = rightMargin = bottomMargin = 0;
    topMargin = 20;
    checkbox = std::make_unique<Checkbox>(this);
    checkbox->SetChecked(cachedValue, false);
    AttachChild(checkbox.get());
}

BoolProp::~BoolProp() = default;

void BoolProp::LayoutAll(int newX, int newY, int newWidth)
{
    PropertyBase::LayoutAll(newX, newY, newWidth);
    // With zero margins a right-aligned box in a 300-wide row sits at x 280.
    checkbox->SetBounds(rightAligned ? width - rightMargin - 20 : leftMargin, 0, 20, 20);
}

void BoolProp::CheckboxChecked(int, bool checked)
{
    SetValue(checked);
}

void BoolProp::ShowValue()
{
    checkbox->SetChecked(cachedValue, false);
}

} // namespace Quib
