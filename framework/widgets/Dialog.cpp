/*
 * Builds a draggable message box from a header, a body, an optional footer and a button mode. The
 * constructor creates zero, one or two DialogButtons and seeds the colour table, and two of its
 * entries are forwarded to the buttons. The buttons are not children of the dialog: they are
 * attached to and detached from the same WidgetManager alongside it, SetBounds places them in
 * manager coordinates, and OnOrderChanged keeps them above it. GetPreferredHeight and Draw walk
 * the same header, body, footer and button layout, and both create default fonts first. A button
 * release stores its id in result and tells the listener, and WaitForResult steps the application
 * until that happens, using a shared Lifeline in case the dialog is deleted during a step.
 */
#include "framework/widgets/Dialog.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Quib {

// Held by the dialog and by any running WaitForResult; the destructor writes to it, so a waiter
// can still read the outcome after the dialog is gone.
struct Dialog::Lifeline {
    bool alive = true;
    int32_t result = DIALOG_NO_RESULT; // the result the dialog died with
};

Dialog::Dialog(int dialogId, bool isModal, std::u16string headerText, std::u16string bodyText,
               std::u16string footerText, int mode)
    : header(std::move(headerText)), footer(std::move(footerText)), body(std::move(bodyText)), buttonMode(mode),
      id(dialogId), modal(isModal), lifeline(std::make_shared<Lifeline>())
{
    if (WidgetApp* app = TheWidgetApp())
        dialogListener = app->GetDialogListener();

    transparentParts = true;
    translucent = true;
    overlayPriority = 1;

    // An unknown mode leaves both buttons null, so no button row is laid out, drawn or positioned.
    // In footer mode the footer text becomes the single button's label and is not drawn as a
    // separate line.
    switch (buttonMode) {
    case DIALOG_BUTTONS_YES_NO:
        yesButton = std::make_unique<DialogButton>(DIALOG_ID_YES, this);
        yesButton->label = u"YES";
        noButton = std::make_unique<DialogButton>(DIALOG_ID_NO, this);
        noButton->label = u"NO";
        break;
    case DIALOG_BUTTONS_OK_CANCEL:
        yesButton = std::make_unique<DialogButton>(DIALOG_ID_OK, this);
        yesButton->label = u"OK";
        noButton = std::make_unique<DialogButton>(DIALOG_ID_CANCEL, this);
        noButton->label = u"CANCEL";
        break;
    case DIALOG_BUTTONS_FOOTER:
        yesButton = std::make_unique<DialogButton>(DIALOG_ID_YES, this);
        yesButton->label = footer;
        break;
    default: break;
    }

    // Entries 3 and 4 also become the buttons' label colours.
    const Color initial[DIALOG_COLOR_COUNT] = {
        Color(255, 255, 255), Color(255, 255, 0), Color(255, 255, 255), Color(0, 0, 0),
        Color(0, 0, 0),       Color(80, 80, 80),  Color(255, 255, 255),
    };
    // Runs after the buttons exist, so SetColor can pass entries 3 and 4 on to them as label
    // colours.
    for (int i = 0; i < DIALOG_COLOR_COUNT; ++i)
        Dialog::SetColor(i, initial[i]);
}

Dialog::~Dialog()
{
    // Copied before alive is cleared, so a WaitForResult that outlives the dialog returns the id
    // of the button that closed it.
    lifeline->result = result;
    lifeline->alive = false;
    // Detached here, while the buttons still exist, so that they leave the
    // manager with the dialog.
    if (parent)
        parent->DetachChild(this);
}

// Skips missing buttons, so callers need no mode checks; yes is always visited before no.
template <typename F>
void Dialog::ForEachButton(F&& f)
{
    if (yesButton)
        f(*yesButton);
    if (noButton)
        f(*noButton);
}

void Dialog::SetButtonFont(Font* newFont)
{
    ForEachButton([newFont](DialogButton& b) { b.SetFont(newFont); });
}

void Dialog::SetTitleFont(Font* newFont)
{
    // SetTitleFont and SetTextFont keep a clone, so the caller keeps ownership of its font;
    // passing null drops the font and EnsureFonts then makes the default one again.
    headerFont = newFont ? newFont->Clone() : nullptr;
}

void Dialog::SetTextFont(Font* newFont)
{
    bodyFont = newFont ? newFont->Clone() : nullptr;
}

// GetPreferredHeight and Draw call this before they dereference either font.
void Dialog::EnsureFonts()
{
    if (!headerFont)
        headerFont = std::make_unique<SysFont>("Arial Unicode MS", 14, 0);
    if (!bodyFont)
        bodyFont = std::make_unique<SysFont>("Arial Unicode MS", 12, 0);
}

// Must match Draw's layout. Example with zero frame insets, 24-pixel content insets, header, body
// and two buttons: 48, plus header height less its extra gap, plus headerSpacing 10, plus the
// wrapped body height, plus 8 + 24 + 8 for the button row.
int Dialog::GetPreferredHeight(int forWidth)
{
    EnsureFonts();
    int h = contentInsets.bottom + contentInsets.top + frameInsets.bottom + frameInsets.top;
    bool placed = false;
    if (!header.empty()) {
        h += headerFont->Height() - headerFont->ExtraLineGap();
        placed = true;
    }
    if (!body.empty()) {
        if (placed)
            h += headerSpacing;
        Graphics g;
        g.font = bodyFont.get();
        // The extra 4 pixels match the 2-pixel left offset and 4-pixel narrowing of the body
        // rectangle in Draw, so text wraps the same way in both.
        const int textWidth = forWidth - contentInsets.right - contentInsets.left - frameInsets.right -
                              frameInsets.left - 4;
        h += GetWrappedTextHeight(g, textWidth, body, bodyFont->LineAdvance() + extraLineSpacing);
        placed = true;
    }
    // Footer mode is excluded because the footer is then the button's label, not a line of text.
    if (!footer.empty() && buttonMode != DIALOG_BUTTONS_FOOTER) {
        if (placed)
            h += 8;
        h += headerFont->LineAdvance();
        placed = true;
    }
    if (yesButton || noButton)
        h += (placed ? 8 : 0) + buttonHeight + 8;
    return h;
}

bool Dialog::IsModal()
{
    return modal;
}

int Dialog::WaitForResult(bool close)
{
    WidgetApp* app = TheWidgetApp();
    if (!app)
        return result; // nothing can run the loop
    // A step may delete the dialog (a listener closing it while no outer
    // step defers the deletion): the lifeline tells, and keeps its result.
    const std::shared_ptr<Lifeline> life = lifeline;
    // A null manager means the dialog is no longer shown, so the loop stops; so does a result set
    // by ButtonDepress.
    while (manager && result == DIALOG_NO_RESULT) {
        const bool running = app->AppStep(nullptr);
        // Once the dialog is deleted, none of its members may be touched, manager and result
        // included, so the result kept in the lifeline is returned straight away.
        if (!life->alive)
            return life->result;
        if (!running)
            break;
    }
    // A dialog already taken out of the tree was closed by someone else; its
    // id may now belong to a new dialog.
    if (close && manager)
        app->CloseDialog(id);
    return life->alive ? result : life->result;
}

void Dialog::OnScreenModeChanged(bool) {}

void Dialog::OnAttachedToManager(WidgetManager* widgetManager)
{
    Widget::OnAttachedToManager(widgetManager);
    // The buttons share the dialog's manager rather than being its children; OnDetachedFromManager
    // undoes this, and the destructor relies on that to remove them.
    ForEachButton([widgetManager](DialogButton& b) { widgetManager->AttachChild(&b); });
}

void Dialog::OnDetachedFromManager(WidgetManager* widgetManager)
{
    Widget::OnDetachedFromManager(widgetManager);
    ForEachButton([widgetManager](DialogButton& b) { widgetManager->DetachChild(&b); });
}

void Dialog::Draw(Graphics& g)
{
    EnsureFonts();
    const Rect panel(frameInsets.left, frameInsets.top, width - frameInsets.right - frameInsets.left,
                     height - frameInsets.bottom - frameInsets.top);
    if (backgroundImage) {
        g.DrawImageFramed(Rect(0, 0, backgroundImage->width, backgroundImage->height), panel, backgroundImage,
                          Rect(imageInsets.left, imageInsets.top, imageInsets.right, imageInsets.bottom));
    } else {
        g.color = GetColorOr(DIALOG_COLOR_OUTLINE, Color(255, 255, 255));
        // The outline and fill are inset by 12 pixels so that the half-transparent shadow strips
        // along the right and bottom edges fall outside them.
        g.OutlineRectangle(12, 12, width - 25, height - 25);
        g.color = GetColorOr(DIALOG_COLOR_BKG, Color(80, 80, 80));
        g.FillRectangle(13, 13, width - 26, height - 26);
        g.color = Color(0, 0, 0, 128); // shadow along the right and bottom edges
        g.FillRectangle(width - 12, 24, 12, height - 36);
        g.FillRectangle(24, height - 12, width - 24, 12);
    }

    int textY = frameInsets.top + contentInsets.top;
    if (!header.empty()) {
        // textY is moved down to the header's baseline for drawing, then on to the bottom of its
        // line plus headerSpacing, where the body starts.
        textY += headerFont->Ascent() - headerFont->ExtraLineGap();
        g.font = headerFont.get();
        g.color = GetColor(DIALOG_COLOR_HEADER);
        DrawCenteredText(g, textY, header);
        textY += headerFont->Height() - headerFont->Ascent() + headerSpacing;
    }

    g.font = bodyFont.get();
    g.color = GetColor(DIALOG_COLOR_LINES);
    const Rect bodyRect(frameInsets.left + contentInsets.left + 2, textY,
                        width - contentInsets.right - frameInsets.left - contentInsets.left - frameInsets.right - 4,
                        0);
    textY += DrawWrappedText(g, bodyRect, body, bodyFont->LineAdvance() + extraLineSpacing, bodyJustify);

    if (!footer.empty() && buttonMode != DIALOG_BUTTONS_FOOTER) {
        textY += headerFont->LineAdvance() + 8;
        g.font = headerFont.get();
        g.color = GetColor(DIALOG_COLOR_FOOTER);
        DrawCenteredText(g, textY, footer);
    }
}

void Dialog::OnOrderChanged()
{
    if (!manager)
        return;
    WidgetManager* m = manager;
    // Each reorder puts the buttons back above the dialog, so they are never hidden behind it.
    ForEachButton([this, m](DialogButton& b) { m->PlaceChildAbove(&b, this); });
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    if (index == DIALOG_COLOR_BUTTON_TEXT)
        ForEachButton([&color](DialogButton& b) { b.SetColor(BUTTON_COLOR_LABEL, color); });
    else if (index == DIALOG_COLOR_BUTTON_TEXT_HILITE)
        ForEachButton([&color](DialogButton& b) { b.SetColor(BUTTON_COLOR_LABEL_HILITE, color); });
}

void Dialog::SetBounds(int newX, int newY, int newWidth, int newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    const int left = frameInsets.left + contentInsets.left;
    const int right = frameInsets.right + contentInsets.right;
    // The row sits on the bottom content edge. It uses newX and newY because the buttons live in
    // manager coordinates. Example: width 300, zero frame insets, 24-pixel content insets, side
    // margin 0, gap 8: each button is (300 - 48 - 8) / 2 = 122 wide, at newX + 24 and newX + 154.
    const int buttonY = newY + newHeight - contentInsets.bottom - frameInsets.bottom - buttonHeight;
    if (yesButton && noButton) {
        const int buttonWidth = (newWidth - 2 * buttonSideMargin - right - left - buttonGap) / 2;
        const int firstX = newX + left + buttonSideMargin;
        yesButton->SetBounds(firstX, buttonY, buttonWidth, buttonHeight);
        noButton->SetBounds(firstX + buttonWidth + buttonGap, buttonY, buttonWidth, buttonHeight);
    } else if (yesButton) {
        // A single button spans the full width inside the insets and ignores buttonSideMargin.
        yesButton->SetBounds(newX + left, buttonY, newWidth - right - left, buttonHeight);
    }
}

void Dialog::OnMouseDownButton(int px, int py, int, int count)
{
    if (count != 1)
        return; // a single left click or a middle click
    if (WidgetApp* app = TheWidgetApp()) {
        app->SetCursorNum(2);
        app->RefreshCursor();
    }
    grabX = px;
    grabY = py;
    dragging = true;
}

void Dialog::OnMouseDrag(int px, int py)
{
    if (!dragging || !manager)
        return;
    const int oldX = x;
    const int oldY = y;
    // The dialog may hang at most 8 pixels past any edge of the manager.
    const int newX = std::max(-8, std::min(x + px - grabX, manager->width - width + 8));
    const int newY = std::max(-8, std::min(y + py - grabY, manager->height - height + 8));
    // The grab point becomes the pointer's position relative to the moved dialog, kept 8 pixels
    // inside its edges. Without clamping it stays unchanged: x 100, grab 20, pointer 50 gives newX
    // 130 and grab 50 + 100 - 130 = 20. When clamped at -8 from x 0 with pointer 5, the grab
    // becomes 13.
    grabX = std::max(8, std::min(px + oldX - newX, width - 9));
    grabY = std::max(8, std::min(py + oldY - newY, height - 9));
    MoveTo(newX, newY);
}

void Dialog::OnMouseUpButton(int, int, int, int)
{
    if (!dragging)
        return;
    if (WidgetApp* app = TheWidgetApp()) {
        app->SetCursorNum(0);
        app->RefreshCursor();
    }
    dragging = false;
}

void Dialog::ButtonPress(int buttonId)
{
    // OK and Cancel share these ids, so both two-button modes pass; other ids are ignored.
    if (buttonId != DIALOG_ID_YES && buttonId != DIALOG_ID_NO)
        return;
    if (dialogListener)
        dialogListener->OnDialogButtonPress(id, buttonId);
}

void Dialog::ButtonDepress(int buttonId)
{
    if (buttonId != DIALOG_ID_YES && buttonId != DIALOG_ID_NO)
        return;
    // Only the release sets the result, which ends a WaitForResult loop; ButtonPress merely
    // notifies.
    result = buttonId;
    if (dialogListener)
        dialogListener->OnDialogButtonDepress(id, buttonId);
}

} // namespace Quib
