/*
 * Shows each logo listed under "logolist" in logo\logo.ini for kSecondsPerLogo seconds, then
 * switches to the main menu. UpdateBoard advances the clock. Draw picks the logo and its alpha
 * from the clock through LogoIndexAt and AlphaAt. A key or a click sets a skip target at the end
 * of the current logo.
 */
#include "src/screens/TitleScreen.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/IniData.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "src/screens/GameApp.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/screens/MainMenu.h"

#include <algorithm>
#include <cmath>

namespace Quib {

TitleScreen::TitleScreen() : BaseBoard(false)
{
    IniData list;
    list.LoadFile("logo\\logo.ini");
    std::vector<std::string> names;
    list.GetValues(names, "logolist", "game");
    for (const std::string& name : names) {
        // Empty names and failed images are left out, so the list can be shorter than the ini's.
        if (name.empty() || !gQuibAppBase)
            continue;
        if (std::unique_ptr<DDImage> image = gQuibAppBase->CreateImage(name, true))
            logos.push_back(std::move(image));
    }
}

TitleScreen::~TitleScreen()
{
    logos.clear();
    DetachAllChildren(true, true);
}

void TitleScreen::OnAttachedToManager(WidgetManager* widgetManager)
{
    BaseBoard::OnAttachedToManager(widgetManager);
    if (logos.empty())
        Leave();
}

void TitleScreen::UpdateBoard(float seconds)
{
    // While skipping, the clock runs kSkipSpeed times faster and stops at the target; the end
    // check waits for the next update.
    if (skipping) {
        if (ApproachFloat(clock, kSkipSpeed * seconds, skipTarget))
            skipping = false;
        return;
    }
    if (ApproachFloat(clock, seconds, kSecondsPerLogo * float(logos.size())))
        Leave();
}

void TitleScreen::SkipLogo()
{
    if (skipping)
        return;
    skipping = true;
    // This is the end of the current logo: at clock 5, -5 / 4 truncates to -1, so the target is 4
    // * 2 = 8.
    skipTarget = kSecondsPerLogo * (1.0f - std::trunc(-clock / kSecondsPerLogo));
}

void TitleScreen::OnKeyDown(int key)
{
    (void)key;
    SkipLogo();
}

void TitleScreen::OnMouseDown(int px, int py, ClickCode code)
{
    (void)px, (void)py, (void)code;
    SkipLogo();
}

void TitleScreen::Leave()
{
    // Both the attach hook and the clock can call this, but only the first call switches boards.
    if (left)
        return;
    left = true;
    GoToMainMenu();
}

void TitleScreen::GoToMainMenu()
{
    auto menu = std::make_unique<MainMenu>();
    if (!Profiles::Instance().LoadCurrent())
        menu->noProfile = true;
    if (GameApp* app = GetGameApp())
        app->SwitchToBoard(std::move(menu));
}

int TitleScreen::LogoIndexAt(float at) const
{
    for (size_t i = 0; i < logos.size(); ++i)
        if (at / kSecondsPerLogo < float(i + 1))
            return int(i);
    return -1;
}

int TitleScreen::AlphaAt(float at, int index)
{
    // The phase within the logo runs from 0 to 1, so the sine rises to 1 and falls back: 1 s into
    // logo 0 gives sin(pi / 4) * 255, about 180.
    const double alpha = std::sin((at / kSecondsPerLogo - float(index)) * 3.1415925) * 255.0;
    return std::clamp(int(alpha), 0, 255);
}

void TitleScreen::Draw(Graphics& g)
{
    g.color = Color(0, 0, 0, 255);
    g.FillRectangle(0, 0, width, height);
    if (!logos.empty()) {
        g.colorizeImages = true;
        const int index = LogoIndexAt(clock);
        if (index >= 0) {
            g.color = Color(255, 255, 255, AlphaAt(clock, index));
            g.DrawImageStretched(logos[size_t(index)].get(), Rect(0, 0, width, height));
        }
    }
    g.colorizeImages = false;
    g.color = Color(0x80, 0x80, 0x80, 0xff);
    g.font = FONT_TEXT_BOLD;
    if (g.font)
        g.DrawTextInWidth(Lang::Instance()("Interface", "Skip"), 0, 750, width, 0, true, 0, -1, -1);
}

} // namespace Quib
