/*
 * Shows the quit question as a popup over a dark backdrop. The constructor takes its bounds from
 * the "back" layer of the exit picture, moves the layout to its own origin and builds the yes and
 * no buttons as children. Update steps progress toward target with the popup helpers and scales
 * the buttons with it. Close sets target to 0 so the popup shrinks, and dismisses the backdrop;
 * yes asks the app to exit.
 */
#include "src/screens/ExitScreen.h"
#include "platform/WindowMessages.h"

#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/PsdPicture.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

namespace Quib {

ExitScreen::ExitScreen(DarkBack* back) : layout(std::make_unique<PsdPicture>("data/gui/exit/", true)), backdrop(back)
{
    layout->SetLayerDrawFlag("dark", false);
    Rect bounds;
    layout->GetLayerRect(bounds, "back", false);
    SetBounds(bounds.x, bounds.y, bounds.width, bounds.height);
    // The layout moves to the widget's own origin, so the text rectangle read next is local.
    layout->Offset(-bounds.x, -bounds.y);
    layout->GetLayerRect(textRect, "text", true);
    text = Lang::Instance()("Interface", "ExitConfirm");
    takesFocus = true;
    yesButton = AdoptChild(CreateButton(kYes, "buttons/yes/yes_in", "buttons/yes/yes_ac", "Yes"));
    // The pressed-state layers are kept out of DrawAll.
    layout->SetLayerDrawFlag("buttons/yes/yes_dn", false);
    noButton = AdoptChild(CreateButton(kNo, "buttons/no/no_in", "buttons/no/no_ac", "No"));
    layout->SetLayerDrawFlag("buttons/no/no_dn", false);
    // The buttons start at progress 0, to match the popup's start.
    AnimateChildren(0.0f);
}

ExitScreen::~ExitScreen()
{
    layout.reset();
    DetachAllChildren(true, false);
    yesButton = noButton = nullptr;
}

std::unique_ptr<ScaleButton> ExitScreen::CreateButton(int id, const std::string& normal, const std::string& over,
                                                      const char* labelKey)
{
    return CreateScaleButton(*layout, id, normal, over, this, Lang::Instance()("Interface", labelKey),
                             Color(kTextColor));
}

void ExitScreen::AnimateChildren(float p)
{
    AnimatePopupButton(*this, yesButton, p);
    AnimatePopupButton(*this, noButton, p);
}

void ExitScreen::Close()
{
    target = 0.0f;
    DismissBackdrop(backdrop);
}

void ExitScreen::Update()
{
    Widget::Update();
    if (StepPopupOrRemove(*this, progress, target))
        return;
    AnimateChildren(progress);
    Invalidate();
}

void ExitScreen::Draw(Graphics& g)
{
    ApplyPopupTransform(g, progress, width, height);
    layout->DrawAll(g);
    // Saving and restoring keeps the colour, font and colorize changes from reaching later
    // drawing.
    g.SaveState();
    g.colorizeImages = true;
    g.color = MultiplyColors(g.color, Color(kTextColor));
    g.font = FONT_HEAD;
    g.DrawWrappedText(text, textRect, -1, 0, nullptr);
    g.RestoreState();
}

void ExitScreen::OnKeyDown(int key)
{
    // Escape quits, like the yes button.
    if (key == VK_ESCAPE)
        ButtonPress(kYes);
}

void ExitScreen::ButtonPress(int id)
{
    if (id == kYes) {
        // The application's own way out, which also stops its threads.
        if (gQuibAppBase)
            gQuibAppBase->RequestExit();
    } else if (id == kNo) {
        Close();
    }
}

ExitScreen* ShowExitScreen(WidgetContainer* parent)
{
    // The backdrop starts without a close delegate and gets the popup's Close once the popup
    // exists, because each refers to the other.
    auto* back = new DarkBack(Delegate(), 0);
    auto* popup = new ExitScreen(back);
    back->closeDelegate = Delegate(popup, &ExitScreen::Close);
    parent->AttachChild(back);
    parent->AttachChild(popup);
    // Focus is set only when attaching gave the popup a manager.
    if (popup->manager)
        popup->manager->SetFocusWidget(popup);
    return popup;
}

} // namespace Quib
