/*
 * Builds a label row whose value is a 20-pixel check box bound to a bool, and forwards a press
 * anywhere on the row to that box.
 */
#include "src/game/editor/LabeledBoolProp.h"

#include "framework/widgets/Checkbox.h"
#include "src/game/editor/BoolProp.h"
#include "src/game/editor/TextProp.h"

namespace Quib {

LabeledBoolProp::LabeledBoolProp(const std::u16string& labelText, bool* bound) : LabeledProp(labelText, nullptr, true)
{
    valueWidthMode = true;
    keepLabelWidth = true;
    fixedWidth = 20;
    auto owned = std::make_unique<BoolProp>(bound);
    boolProp = owned.get();
    SetValueProperty(std::move(owned));
    label->mouseVisible = false;
    handCursorOnHover = true;
}

void LabeledBoolProp::OnMouseDownButton(int px, int py, int button, int count)
{
    Checkbox* box = boolProp->Box();
    // Row coordinates become the box's own by subtracting the bool property's offset and then the
    // box's offset.
    box->OnMouseDownButton(px - boolProp->x - box->x, py - boolProp->y - box->y, button, count);
}

} // namespace Quib
