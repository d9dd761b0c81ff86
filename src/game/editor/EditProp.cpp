/*
 * Hosts a text field and filters its input: single characters pass by the enabled classes, whole
 * texts are refused for a second minus or point, and each accepted text is reported to
 * OnTextAccepted and then OnTextChanged for derived editors.
 */
#include "src/game/editor/EditProp.h"

#include "framework/widgets/EditWidget.h"
#include "src/GameResources.h"

#include <algorithm>

namespace Quib {

EditProp::EditProp()
{
    leftMargin = rightMargin = bottomMargin = 0;
    topMargin = 20;
    mouseVisible = false;
    field = std::make_unique<EditWidget>(this);
    if (FONT_DEFAULT)
        field->SetFont(FONT_DEFAULT, nullptr);
    AttachChild(field.get());
}

EditProp::~EditProp() = default;

void EditProp::LayoutAll(int newX, int newY, int newWidth)
{
    PropertyBase::LayoutAll(newX, newY, newWidth);
    field->SetBounds(leftMargin, 0, width - rightMargin - leftMargin, 20);
}

void EditProp::OnTextChanged(const std::u16string&) {}

void EditProp::OnTextAccepted(const std::u16string&) {}

void EditProp::EditTextEntered(int, const std::u16string& text)
{
    // An entered text is passed on as a change only, without OnTextAccepted.
    OnTextChanged(text);
}

bool EditProp::AllowChar(int, char16_t c)
{
    if (allowAny)
        return true;
    // With allowAny off only enabled classes pass; with digits and point allowed, '3' and '.' pass
    // but 'x' does not.
    if (allowDigits && c >= u'0' && c <= u'9')
        return true;
    if (allowHex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
        return true;
    if (allowMinus && c == u'-')
        return true;
    if (allowPoint && c == u'.')
        return true;
    if (allowLetters && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
        return true;
    return false;
}

bool EditProp::AllowText(int, const std::u16string& newText)
{
    if (!allowAny) {
        // A minus counts only in first place: '-12' passes, '1-2' is refused.
        if (allowMinus && newText.size() > 1 && newText.find(u'-', 1) != std::u16string::npos)
            return false;
        // '1.5' passes, '1.5.2' is refused.
        if (allowPoint && std::count(newText.begin(), newText.end(), u'.') > 1)
            return false;
    }
    OnTextAccepted(newText);
    // The field has no change notice of its own: every accepted text is a
    // change.
    OnTextChanged(newText);
    return true;
}

} // namespace Quib
