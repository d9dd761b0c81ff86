/*
 * A popup menu with resume, options and main-menu buttons, laid out from a copy of a layout
 * picture that shares its images. The constructor sizes the widget to the "_back" layer and shifts
 * the whole layout so that the layer sits at the origin, so every rectangle read afterwards is
 * relative to the widget. Each update steps the appear animation and, unless that step returns
 * true, scales the buttons with its progress. Main menu and options call delegates given by the
 * creator, while resume only closes the popup.
 */
#include "src/screens/InGameMenu.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/PsdPicture.h"
#include "src/PsdPictureLayer.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

namespace Quib {

namespace {

constexpr uint32_t kMenuTextColor = 0xff2b0e00;

} // namespace

InGameMenu::InGameMenu(PsdPicture* source, std::function<void()> mainMenu, std::function<void()> options,
                       DarkBack* back)
    : layout(source ? source->CopySharingImages() : std::make_unique<PsdPicture>()),
      mainMenuDelegate(std::move(mainMenu)), optionsDelegate(std::move(options))
{
    appear.darkBack = back;
    Rect backRect;
    layout->GetLayerRect(backRect, "_back", false);
    SetBoundsRect(backRect);
    // The bounds and the layout now share the back's corner, so the title and button rectangles
    // come out in widget coordinates.
    layout->Offset(-backRect.x, -backRect.y);
    layout->GetLayerRect(titleRect, "menu", true);
    title = Lang::Instance()("Interface", "Menu");
    resumeButton = CreateButton(kResume, "resume/resume_in", "resume/resume_ac", "Resume");
    optionsButton = CreateButton(kOptions, "options/options_in", "options/options_ac", "Options");
    mainMenuButton = CreateButton(kMainMenu, "mainmenu/mainmenu_in", "mainmenu/mainmenu_ac", "MainMenu");
    // The buttons start at progress zero before the first update reaches them.
    AnimateChildren(0.0f);
}

InGameMenu::~InGameMenu()
{
    DetachAllChildren(true, false);
}

ScaleButton* InGameMenu::CreateButton(int id, const std::string& normal, const std::string& over,
                                      const char* labelKey)
{
    // The label comes from the "Interface" texts under the given key, and AdoptChild's result is
    // what the member pointer keeps.
    return AdoptChild(CreateScaleButton(*layout, id, normal, over, this, Lang::Instance()("Interface", labelKey),
                                        Color(kMenuTextColor)));
}

void InGameMenu::AnimateChildren(float p)
{
    AnimatePopupButton(*this, mainMenuButton, p);
    AnimatePopupButton(*this, optionsButton, p);
    AnimatePopupButton(*this, resumeButton, p);
}

void InGameMenu::Update()
{
    Widget::Update();
    // When the appear step returns true, this update stops here and the buttons and picture are
    // left as they were.
    if (appear.Update(*this))
        return;
    AnimateChildren(appear.progress);
    Invalidate();
}

void InGameMenu::Draw(Graphics& g)
{
    // The layout and the title are both drawn under the transform set from the appear progress.
    ApplyPopupTransform(g, appear.progress, width, height);
    layout->DrawAll(g);
    // RestoreState undoes the colour and font changes made for the title.
    g.SaveState();
    g.ModulateColor(Color(kMenuTextColor));
    g.font = FONT_HEAD;
    // With no head font the title is skipped, but the layout is still drawn.
    if (g.font) {
        const int textWidth = g.TextWidth(title);
        // The title is centred in the "menu" rectangle, so a 200-wide rectangle with 120-wide text
        // starts the text 40 pixels in.
        g.DrawText(title, titleRect.x + (titleRect.width - textWidth) / 2, CentredBaseline(titleRect, g.font));
    }
    g.RestoreState();
}

void InGameMenu::ButtonDepressByMouse(int id, int)
{
    switch (id) {
    case kMainMenu:
        // A button whose delegate is missing does nothing.
        if (mainMenuDelegate)
            mainMenuDelegate();
        break;
    case kOptions:
        if (optionsDelegate)
            optionsDelegate();
        break;
    // Resume starts the closing animation and calls no delegate.
    case kResume: Close(); break;
    default: break;
    }
}

void InGameMenu::Close()
{
    appear.Close();
}

} // namespace Quib
