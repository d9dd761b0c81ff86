/*
 * A modal message box built from the data/gui/dialog/ layout, with a centred message, an OK
 * button, an optional cancel button and an optional name field tied to the caller's string. Each
 * edit of the field passes through AllowText. AllowText refuses unusable names, copies accepted
 * text into the caller's string and shows OK only for non-empty text. Enter and Escape go the same
 * way as a left click, and RunPsdEditDialog shows the dialog and blocks until it is answered.
 */
#include "src/screens/TPsdEditDialog.h"
#include "platform/WindowMessages.h"

#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/PsdPicture.h"
#include "src/ui/TGameButton.h"

namespace Quib {

namespace {

constexpr int kKeyEnter = 13;

void MoveLayer(PsdPicture& layout, const char* name, int dx)
{
    // A missing layer is skipped.
    if (PsdPictureLayer* layer = layout.FindLayer(name))
        layer->x += dx;
}

} // namespace

TPsdEditDialog::TPsdEdit::TPsdEdit(EditListener* editListener) : EditWidget(editListener)
{
    // Colours 0 and 1 are fully transparent.
    SetColor(0, Color(0, 0, 0, 0));
    SetColor(1, Color(0, 0, 0, 0));
    SetColor(2, Color(kTextColor));
    SetColor(3, Color(255, 243, 152, 175));
}

TPsdEditDialog::TPsdEditDialog(const std::string& okKey, const std::string& cancelKey,
                               const std::string& messageKey, std::u16string* text, bool showCancel)
    : Dialog(0, true, u"", u"", u"", 0), resultText(text),
      layout(std::make_unique<PsdPicture>("data/gui/dialog/", true))
{
    layout->SetLayerFlag("buttons/", false);
    Rect back;
    // As in the profile screen, the back layer gives the bounds and the layout is shifted so
    // rectangles are local.
    layout->GetLayerRect(back, "back", false);
    SetBounds(back.x, back.y, back.width, back.height);
    layout->Offset(-back.x, -back.y);
    layout->GetLayerRect(messageRect, "dialog", true);

    Lang& lang = Lang::Instance();
    message = lang("Interface", messageKey);

    std::unique_ptr<TGameButton> ok = CreateGameButton(*layout, kOk, "buttons/ok/ok_in", "buttons/ok/ok_ac", this,
                                                       lang("Interface", okKey));
    ok->font = FONT_BUTTON;
    ok->SetColor(0, Color(kButtonTextColor));
    ok->SetColor(1, Color(kButtonTextColor));
    okButton = AdoptChild(std::move(ok));

    // Cancel is built even when hidden, because its place is used to centre OK.
    std::unique_ptr<TGameButton> cancel = CreateGameButton(*layout, kCancel, "buttons/close/close_in",
                                                           "buttons/close/close_ac", this,
                                                           cancelKey.empty() ? std::u16string()
                                                                             : lang("Interface", cancelKey));
    cancel->font = FONT_BUTTON;
    cancel->SetColor(0, Color(kButtonTextColor));
    cancel->SetColor(1, Color(kButtonTextColor));
    if (showCancel) {
        cancelButton = AdoptChild(std::move(cancel));
        hasCancel = true;
    } else {
        layout->SetLayerDrawFlag("right_button", false);
        // One button, centred between the two places.
        const int d = (cancel->width + okButton->x - cancel->x - okButton->width) / 2;
        okButton->MoveTo(okButton->x - d, okButton->y);
        MoveLayer(*layout, "left_button", -d);
        hasCancel = false;
    }

    layout->GetLayerRect(back, "profile_name", true);
    if (text) {
        edit = new TPsdEdit(this);
        edit->SetFont(FONT_BUTTON, nullptr);
        const Font* font = FONT_BUTTON;
        // The field is one font line high, or the placeholder's height without the font.
        edit->SetBounds(back.x, back.y, back.width, font ? font->Height() : back.height);
        AttachChild(edit);
        const std::u16string start = *text;
        edit->SetText(start, true);
        // The starting text goes through AllowText so OK's state matches it: an empty start leaves
        // OK hidden.
        AllowText(0, edit->text);
    } else {
        layout->SetLayerDrawFlag("profile_bar", false);
    }
}

TPsdEditDialog::~TPsdEditDialog()
{
    layout.reset();
    DetachAllChildren(true, false);
    edit = nullptr;
    okButton = nullptr;
    cancelButton = nullptr;
}

void TPsdEditDialog::OnAttachedToManager(WidgetManager* widgetManager)
{
    Dialog::OnAttachedToManager(widgetManager);
    // Once attached, typing goes straight to the name field.
    if (edit && widgetManager)
        widgetManager->SetFocusWidget(edit);
}

void TPsdEditDialog::Draw(Graphics& g)
{
    layout->DrawAll(g);
    g.color = Color(kTextColor);
    g.font = FONT_HEAD;
    if (!g.font)
        return;
    g.DrawText(message, messageRect.x + (messageRect.width - g.TextWidth(message)) / 2,
               CentredBaseline(messageRect, g.font));
}

void TPsdEditDialog::ButtonPressByMouse(int id, int mouseButton)
{
    // Only mouse button 0 acts; key presses reuse these methods with 0.
    if (mouseButton == 0)
        Dialog::ButtonPress(id);
}

void TPsdEditDialog::ButtonDepressByMouse(int id, int mouseButton)
{
    if (mouseButton == 0)
        Dialog::ButtonDepress(id);
}

bool TPsdEditDialog::AllowKey(int, int key)
{
    if (key == kKeyEnter) {
        // Enter confirms only while OK is visible, so never with an empty name.
        if (okButton && okButton->visible)
            ButtonDepressByMouse(kOk, 0);
    } else if (key == VK_ESCAPE) {
        if (hasCancel)
            ButtonDepressByMouse(kCancel, 0);
    }
    // Every key is passed on to the field.
    return true;
}

bool TPsdEditDialog::AllowText(int, const std::u16string& newText)
{
    // A text that no profile could keep as a name (a line end, half a
    // surrogate pair, ...) is refused like a space.
    if (newText.find(u' ') != std::u16string::npos || int(newText.size()) > maxNameLength ||
        !Profiles::IsPlayerName(newText))
        return false;
    if (okButton) {
        // An empty text hides and disables OK, and its layer follows.
        okButton->disabled = newText.empty();
        okButton->visible = !okButton->disabled;
        layout->SetLayerDrawFlag("left_button", okButton->visible);
    }
    // The caller's string tracks each accepted edit, so callers must check the answer before using
    // it.
    if (resultText)
        *resultText = newText;
    return true;
}

int RunPsdEditDialog(std::unique_ptr<TPsdEditDialog> dialog)
{
    // Without an application the dialog is not shown and DIALOG_NO_RESULT is returned, which
    // callers treat as not OK.
    if (!gQuibAppBase)
        return DIALOG_NO_RESULT;
    // WaitForResult is called through the released pointer, because the application owns the
    // dialog once it is shown.
    TPsdEditDialog* shown = dialog.release(); // the application owns it from here
    gQuibAppBase->ShowDialog(shown);
    return shown->WaitForResult(true);
}

void ShowProfileExistsDialog()
{
    RunPsdEditDialog(std::make_unique<TPsdEditDialog>("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false));
}

} // namespace Quib
