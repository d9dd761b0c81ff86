/*
 * A modal dialog of one of two kinds: jump-to-time, with a text field and Ok and Cancel buttons,
 * or marker list, with a list box. Its sizes are in dialog units taken from its control font.
 * Button releases, Escape and Return, text entered in the field and list double-clicks all become
 * calls to Command. Command hands every command to the caller's procedure when there is one, and
 * otherwise ends the dialog on OK or Cancel with that id as the result. ShowDemoDialog builds,
 * lays out and shows a dialog, focuses its control, sends the procedure DEMO_DIALOG_INIT and waits
 * for the result.
 */
#include "framework/app/DemoDialog.h"

#include "framework/app/MarkerListBox.h"
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace Quib {

namespace {

const char16_t* CaptionOf(DemoDialog::Kind kind)
{
    return kind == DemoDialog::JUMP_TO_TIME ? u"Jump To Time" : u"Marker List";
}

} // namespace

// Only the jump-to-time kind passes the base the OK and Cancel button flags; the marker list
// passes 0.
DemoDialog::DemoDialog(Kind dialogKind, Procedure dialogProcedure)
    : Dialog(dialogKind == JUMP_TO_TIME ? kJumpToTimeDialogId : kMarkerListDialogId, true, CaptionOf(dialogKind),
             u"", u"", dialogKind == JUMP_TO_TIME ? DIALOG_BUTTONS_OK_CANCEL : 0),
      kind(dialogKind), procedure(std::move(dialogProcedure)),
      controlFont(std::make_unique<SysFont>("Tahoma", 8, 0))
{
    // The dialog answers to its procedure, not to the application's
    // button handlers.
    dialogListener = nullptr;
    headerFont = std::make_unique<SysFont>("Tahoma", 10, true, false, false);
    bodyFont = controlFont->Clone();

    // The dialog base units of the font: its average letter width and its
    // height.
    const int letters = controlFont->WidthOfText(std::u16string_view(
                                                     u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                                                 1.0f, 1.0f, 0.0f);
    // Half the average letter width, rounded up: a 156-pixel alphabet gives 156 / 26 = 6, then (6
    // + 1) / 2 = 3. Both base units are at least 1, so a unit conversion never multiplies by zero.
    baseUnitX = std::max(1, (letters / 26 + 1) / 2);
    baseUnitY = std::max(1, controlFont->Height());

    if (kind == JUMP_TO_TIME) {
        yesButton->label = u"Ok";
        noButton->label = u"Cancel";
        edit = std::make_unique<EditWidget>(this);
        edit->id = DEMO_ID_ITEM;
        edit->SetFont(controlFont.get(), nullptr);
        AttachChild(edit.get());
    } else {
        list = std::make_unique<MarkerListBox>();
        list->font = controlFont->Clone();
        // The clicked index is dropped; the selection stays readable through GetListSelection.
        list->onDoubleClick = [this](int) { Command(DEMO_ID_ITEM, DEMO_NOTIFY_DOUBLE_CLICK); };
        list->onKey = [this](int key) { OnKeyDown(key); };
        AttachChild(list.get());
    }
}

DemoDialog::~DemoDialog()
{
    // Out of the tree while the controls still exist.
    if (parent)
        parent->DetachChild(this);
    if (edit)
        DetachChild(edit.get());
    if (list)
        DetachChild(list.get());
}

void DemoDialog::EndDialog(int dialogResult)
{
    // DIALOG_NO_RESULT becomes -1, as in ShowDemoDialog; any other value, such as DEMO_ID_OK, is
    // kept as it is.
    result = dialogResult == DIALOG_NO_RESULT ? -1 : dialogResult;
}

void DemoDialog::Command(int controlId, int code)
{
    // A procedure sees every command, OK and Cancel included, and the dialog is not ended here
    // when one is set.
    if (procedure) {
        procedure(*this, DEMO_DIALOG_COMMAND, controlId, code);
        return;
    }
    if (controlId == DEMO_ID_OK || controlId == DEMO_ID_CANCEL)
        EndDialog(controlId);
}

void DemoDialog::SetItemText(int controlId, const std::u16string& text)
{
    if (controlId == DEMO_ID_ITEM && edit)
        edit->SetText(text, true);
}

std::u16string DemoDialog::GetItemText(int controlId, size_t maxChars) const
{
    if (controlId != DEMO_ID_ITEM || !edit)
        return std::u16string();
    // A maxChars past the end of the text returns the whole text.
    return edit->text.substr(0, maxChars);
}

void DemoDialog::SelectItemText(int controlId)
{
    if (controlId != DEMO_ID_ITEM || !edit)
        return;
    // Selects everything: the anchor at the start and the cursor after the last character.
    edit->anchor = 0;
    edit->cursor = int(edit->text.size());
    edit->Invalidate();
}

void DemoDialog::AddListLine(int controlId, const std::u16string& text, int64_t data)
{
    if (controlId == DEMO_ID_ITEM && list)
        list->AddLine(text, data);
}

int DemoDialog::GetListSelection(int controlId) const
{
    return controlId == DEMO_ID_ITEM && list ? list->selected : -1;
}

int64_t DemoDialog::GetListData(int controlId, int index) const
{
    // Returns -1 for the wrong id, for a dialog without a list and for an index outside the lines.
    if (controlId != DEMO_ID_ITEM || !list || index < 0 || size_t(index) >= list->lines.size())
        return -1;
    return list->lines[size_t(index)].data;
}

int DemoDialog::UnitsToPixelsX(int units) const
{
    // Four horizontal units per base unit: 200 units at a base of 3 give 600 / 4 = 150 pixels.
    return units * baseUnitX / 4;
}

int DemoDialog::UnitsToPixelsY(int units) const
{
    // Eight vertical units per base unit: 50 units at a font height of 13 give 650 / 8 = 81
    // pixels.
    return units * baseUnitY / 8;
}

void DemoDialog::Layout(int unitsX, int unitsY, int unitsW, int unitsH)
{
    const int left = frameInsets.left + contentInsets.left;
    // The client area starts below the caption, which takes the header font's height less its
    // extra line gap, plus the header spacing.
    const int top = frameInsets.top + contentInsets.top + headerFont->Height() - headerFont->ExtraLineGap() +
                    headerSpacing;
    // clientArea is set before SetBounds, because SetBounds places the controls from it.
    clientArea = Rect(left, top, UnitsToPixelsX(unitsW), UnitsToPixelsY(unitsH));
    // The dialog's position is given in units too; its size wraps the client area in both sets of
    // insets.
    SetBounds(UnitsToPixelsX(unitsX), UnitsToPixelsY(unitsY),
              left + clientArea.width + contentInsets.right + frameInsets.right,
              top + clientArea.height + contentInsets.bottom + frameInsets.bottom);
}

void DemoDialog::SetBounds(int newX, int newY, int newWidth, int newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    const int cx = clientArea.x;
    const int cy = clientArea.y;
    // Controls inside the dialog are placed relative to it; absolute ones also add the dialog's
    // own position.
    auto place = [&](Widget* w, bool absolute, int ux, int uy, int uw, int uh) {
        w->SetBounds((absolute ? newX : 0) + cx + UnitsToPixelsX(ux),
                     (absolute ? newY : 0) + cy + UnitsToPixelsY(uy), UnitsToPixelsX(uw), UnitsToPixelsY(uh));
    };
    if (edit)
        place(edit.get(), false, 5, 5, 190, 15);
    if (list)
        place(list.get(), false, 5, 5, 190, 195);
    // The buttons live beside the dialog in the manager.
    if (yesButton)
        place(yesButton.get(), true, 30, 25, 60, 15);
    if (noButton)
        place(noButton.get(), true, 100, 25, 60, 15);
}

// A press does nothing; buttons act on release, in ButtonDepress.
void DemoDialog::ButtonPress(int) {}

void DemoDialog::ButtonDepress(int buttonId)
{
    if (buttonId == DIALOG_ID_OK)
        Command(DEMO_ID_OK, DEMO_NOTIFY_CLICKED);
    else if (buttonId == DIALOG_ID_CANCEL)
        Command(DEMO_ID_CANCEL, DEMO_NOTIFY_CLICKED);
}

void DemoDialog::OnKeyDown(int key)
{
    // Return confirms only in the jump-to-time kind; Escape cancels in both kinds.
    if (key == VK_ESCAPE)
        Command(DEMO_ID_CANCEL, DEMO_NOTIFY_CLICKED);
    else if (key == VK_RETURN && kind == JUMP_TO_TIME)
        Command(DEMO_ID_OK, DEMO_NOTIFY_CLICKED);
}

void DemoDialog::EditTextEntered(int, const std::u16string&)
{
    // Entering text in the field confirms the dialog, as Ok does.
    Command(DEMO_ID_OK, DEMO_NOTIFY_CLICKED);
}

bool DemoDialog::AllowKey(int, int virtualKey)
{
    // Escape cancels the dialog and is refused; every other key is allowed.
    if (virtualKey == VK_ESCAPE) {
        Command(DEMO_ID_CANCEL, DEMO_NOTIFY_CLICKED);
        return false;
    }
    return true;
}

namespace {

int ShowDemoDialog(QuibAppBase& app, DemoDialog::Kind kind, DemoDialog::Procedure procedure)
{
    auto* dialog = new DemoDialog(kind, std::move(procedure));
    // Laid out in units before it is shown: 200 by 50 for jump-to-time, 200 by 200 for the marker
    // list.
    dialog->Layout(10, 10, 200, kind == DemoDialog::JUMP_TO_TIME ? 50 : 200);
    app.ShowDialog(dialog); // the application owns it from here
    if (WidgetManager* manager = app.GetWidgetManager()) {
        if (dialog->edit)
            manager->SetFocusWidget(dialog->edit.get());
        else if (dialog->list)
            manager->SetFocusWidget(dialog->list.get());
    }
    // The procedure's init call comes only after the dialog is shown and its control has focus.
    if (dialog->procedure)
        dialog->procedure(*dialog, DEMO_DIALOG_INIT, 0, 0);
    const int result = dialog->WaitForResult(true);
    // DIALOG_NO_RESULT comes back as -1; any other result is the id the dialog ended with.
    return result == DIALOG_NO_RESULT ? -1 : result;
}

} // namespace

int ShowJumpToTimeDialog(QuibAppBase& app, DemoDialog::Procedure procedure)
{
    return ShowDemoDialog(app, DemoDialog::JUMP_TO_TIME, std::move(procedure));
}

int ShowMarkerListDialog(QuibAppBase& app, DemoDialog::Procedure procedure)
{
    return ShowDemoDialog(app, DemoDialog::MARKER_LIST, std::move(procedure));
}

} // namespace Quib
