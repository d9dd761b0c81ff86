/*
 * Builds and runs the main menu board. On start it adds five buttons from the layout, renders the
 * current player's name into an image, hides both back layers so Draw can place effects between
 * them, and starts the looping particle effects. Update opens the profile screen when a request is
 * pending, steps every effect by a fixed amount, spawns lightarrow effects at random places after
 * random waits and steps the "fx/" flashing layers. Draw paints in this order: back, sky and
 * lightarrows, flashing lights, second back, fixed effects, the rest of the layout, then the
 * turned name. The buttons are owned by a vector and attached as children.
 */
#include "src/screens/MainMenu.h"

#include "src/game/ispy/ISpy.h"

#include "framework/core/Point.h"
#include "framework/files/FloatRange.h"
#include "framework/files/FloatTransformer.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"
#include "src/screens/GameApp.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPicture.h"
#include "src/particles/ParticlesCommon.h"
#include "src/screens/AboutScreen.h"
#include "src/screens/ContinueRequest.h"
#include "src/ui/DarkBack.h"
#include "src/screens/ExitScreen.h"
#include "src/screens/Options.h"
#include "src/screens/ProfileScreen.h"
#include "src/screens/MovieStartData.h"
#include "src/ui/RequiredLayer.h"
#include "src/ui/TGameButton.h"

#include <algorithm>

namespace Quib {

namespace {

// The wait is drawn between 1 and 3 and counts down by kLightarrowStep each update, so it lasts
// 100 to 300 updates.
constexpr FloatRange kLightarrowWait{1.0f, 3.0f};
// Each lightarrow starts at a random point with x and y taken from these ranges.
constexpr FloatRange kLightarrowX{0.0f, 1024.0f};
constexpr FloatRange kLightarrowY{30.0f, 200.0f};
const Color kNameColor(255, 243, 152);

std::unique_ptr<ParticlesCommon> StartLooping(const char* name, float x, float y, float rewind)
{
    // Looping effects stay for the board's whole life, because Update removes only passing
    // effects, and only once they finish.
    std::unique_ptr<ParticlesCommon> effect = CreateParticlesByName(name);
    effect->SetLooping(true);
    effect->StartAt(TPoint<float>(x, y));
    effect->Rewind(rewind);
    return effect;
}

template <class... A>
void LogInfo(const char* format, const A&... args)
{
    ProcessLog::GetInstance()->LogInfo(format, args...);
}

} // namespace

MainMenu::MainMenu() : BaseBoard(false), layout(std::make_unique<PsdPicture>(kLayoutFolder, false))
{
    // Only the first wait is drawn here, and Update draws each later one when it starts a
    // lightarrow.
    lightarrowTimer = kLightarrowWait.Random();
}

MainMenu::~MainMenu()
{
    buttons.clear(); // each leaves the tree as it goes
    // Popups still open (profiles, options, exit) go with the menu.
    DetachAllChildren(true, false);
}

void MainMenu::LoadImages()
{
    layout->LoadFlaggedImages();
}

void MainMenu::OnLeft()
{
    layout->UpdateFlagged();
}

void MainMenu::AddMenuButton(int id, const std::string& normal, const std::string& over, const std::string& down)
{
    // Every layer name gets the "buttons/" prefix, and the button gets an empty label.
    std::unique_ptr<TGameButton> button = CreateGameButton(*layout, id, "buttons/" + normal, "buttons/" + over,
                                                           this, u"");
    if (PsdPictureLayer* pressed = layout->FindLayer("buttons/" + down)) {
        button->downImage = pressed->image;
        // The offset is the pressed layer's position relative to the button's own position.
        button->downOffset = Point(pressed->x - button->x, pressed->y - button->y);
        // The button draws it now; the layout would show it all the time.
        pressed->drawn = false;
    }
    // The button becomes a child of the board and is also owned by the vector, which the
    // destructor clears first.
    AttachChild(button.get());
    buttons.push_back(std::move(button));
}

void MainMenu::OnStart()
{
    AddMenuButton(kPlay, "play_in", "play_ac", "play_dn");
    AddMenuButton(kProfiles, "here_in", "here_ac", "here_dn");
    AddMenuButton(kOptions, "Options_in", "Options_ac", "Options_dn");
    AddMenuButton(kCredits, "Credits_in", "Credits_ac", "Credits_dn");
    AddMenuButton(kExit, "exit_in", "exit_ac", "exit_dn");

    RequireLayoutLayer(*layout, "buttons/player_name");
    // This rectangle's x is where the name is centred and its y is the name's baseline, as
    // SetPlayerName uses them.
    layout->GetLayerRect(namePlaceholder, "buttons/player_name", true);
    SetPlayerName(Profiles::Instance().CurrentName());

    backLayer = layout->FindLayer("_back");
    back2Layer = layout->FindLayer("_back2");
    // Draw paints both back layers itself around the effects, so the layout must not draw them as
    // well.
    if (backLayer)
        backLayer->drawn = false;
    if (back2Layer)
        back2Layer->drawn = false;

    // The sky is kept apart from the fixed effects because Draw paints it behind the flashing
    // layers and back2.
    skyEffect = StartLooping("1_Sky", 900.0f, 120.0f, 60.0f);
    fixedEffects.push_back(StartLooping("12_lght_l", 330.0f, 230.0f, 5.0f));
    fixedEffects.push_back(StartLooping("hg_house_2", 710.0f, 285.0f, 5.0f));

    // The list is cleared before it is filled, and every layer whose name starts with "fx/" is
    // added to it.
    flashingLayers.clear();
    for (const auto& layer : layout->layers) {
        if (layer->name.starts_with("fx/"))
            flashingLayers.emplace_back(layer.get());
    }
}

void MainMenu::SetPlayerName(const std::u16string& name)
{
    playerName = name;
    // The old image is dropped first, so a missing font leaves no name drawn rather than the
    // previous one.
    nameImage.reset();
    Font* font = FONT_TEXT_BOLD;
    if (!font) {
        QUIB_LOG_ERROR("Main menu: no font for the player's name");
        return;
    }
    // A name longer than a typed one (a profile written elsewhere) shows as
    // much of its start as a typed name can hold, a surrogate pair kept whole.
    const std::u16string_view shown = StartOfText16(name, size_t(ProfileScreen::kMaxNameLength));
    const int textWidth = font->WidthOfText(shown, 1.0f, 1.0f, 0.0f);
    nameAscent = font->Ascent();
    nameImage = std::make_unique<MemoryImage>();
    // Negative sizes become zero, and a zero-sized image is neither painted on nor drawn.
    nameImage->Resize(std::max(textWidth, 0), std::max(font->Height(), 0));
    if (nameImage->width > 0 && nameImage->height > 0) {
        std::unique_ptr<Graphics> g = NewGraphicsForImage(nameImage.get());
        g->ClearArea(nameImage->width, nameImage->height);
        g->font = font;
        g->color = Color::White;
        g->DrawText(shown, 0, nameAscent);
    }
    // The image is centred on the placeholder's x, so a 120-wide name at x 500 starts at 440, and
    // y puts the baseline on the placeholder's y.
    nameX = int32_t(float(namePlaceholder.x) - float(nameImage->width) * 0.5f);
    nameY = namePlaceholder.y - nameAscent;
}

void MainMenu::OnBecameCurrent()
{
    // The profile screen opens on the next Update, not here.
    if (noProfile)
        openProfilesRequest = true;
}

void MainMenu::Update()
{
    // The flag is cleared before the screen is shown, so each request opens it only once.
    if (openProfilesRequest) {
        openProfilesRequest = false;
        // With players to choose from, the list; else a new player's name.
        ShowProfileScreen(Profiles::Instance().HasNoProfiles());
    }
    if (skyEffect)
        skyEffect->Update(kEffectStep);
    // Finished lightarrows are erased as they end, and erase returns the next iterator, which
    // keeps the loop valid.
    for (auto it = passingEffects.begin(); it != passingEffects.end();) {
        (*it)->Update(kEffectStep);
        if ((*it)->IsFinished())
            it = passingEffects.erase(it);
        else
            ++it;
    }
    for (auto& effect : fixedEffects)
        effect->Update(kEffectStep);

    // Each update moves the timer toward zero by kLightarrowStep. When the call returns true, a
    // lightarrow starts and a new wait is drawn, so a wait of 2 lasts 200 updates.
    if (ApproachFloat(lightarrowTimer, kLightarrowStep, 0.0f)) {
        lightarrowTimer = kLightarrowWait.Random();
        std::unique_ptr<ParticlesCommon> effect = CreateParticlesByName("lightarrow");
        const float ax = kLightarrowX.Random();
        const float ay = kLightarrowY.Random();
        effect->StartAt(TPoint<float>(ax, ay));
        passingEffects.push_back(std::move(effect));
    }

    for (FlashingLayer& flashing : flashingLayers)
        flashing.Step();

    ++updateCount;
    Invalidate();
}

void MainMenu::Draw(Graphics& g)
{
    // This layer is drawn here by hand because OnStart hid it from DrawAll.
    layout->DrawLayer(backLayer, g, Point());
    if (skyEffect)
        skyEffect->Draw(&g);
    for (auto& effect : passingEffects)
        effect->Draw(&g);

    // With colorizing on, the colour's alpha fades each flashing layer, and layers at alpha zero
    // are skipped.
    g.colorizeImages = true;
    for (const FlashingLayer& flashing : flashingLayers) {
        if (flashing.alpha == 0.0f)
            continue;
        g.color = ColorWithAlpha(flashing.alpha, Color::White);
        layout->DrawLayer(flashing.layer, g, Point());
    }
    g.colorizeImages = false;
    layout->DrawLayer(back2Layer, g, Point());

    for (auto& effect : fixedEffects)
        effect->Draw(&g);
    // The hidden layers, meaning the backs and the pressed pictures, are left to their own
    // drawing, and the rest of the layout comes on top of the effects.
    layout->DrawAll(g);

    // A missing font leaves nameImage null, and an empty name leaves it zero wide.
    if (nameImage && nameImage->width > 0) {
        g.colorizeImages = true;
        g.color = kNameColor;
        // Turned about the middle of the name's baseline, the placeholder.
        g.DrawImageRotatedAbout(nameImage.get(), float(nameX), float(nameY), float(nameImage->width / 2),
                                float(nameAscent), nullptr, kNameAngle);
        g.colorizeImages = false;
    }
}

void MainMenu::ShowProfileScreen(bool createMode)
{
    auto* back = new DarkBack(Delegate(), 0);
    // When the profile screen reports a name, it renders that name into the menu's name image.
    auto* screen = new ProfileScreen([this](const std::u16string& name) { SetPlayerName(name); }, back);
    if (createMode)
        screen->EnterCreateMode();
    // With nobody current, a click beside the list does not close it:
    // the player chooses.
    if (Profiles::Instance().HasCurrent())
        back->closeDelegate = Delegate(screen, &ProfileScreen::Close);
    // The dark back is attached before the screen.
    AttachChild(back);
    AttachChild(screen);
    // Focus is set only when attaching has given the screen a manager.
    if (screen->manager)
        screen->manager->SetFocusWidget(screen);
}

void MainMenu::ButtonDepress(int id)
{
    switch (id) {
    case kPlay:
        Play();
        break;
    case kProfiles:
        ShowProfileScreen(false);
        break;
    case kOptions:
        ShowOptionsPopup(this);
        break;
    case kCredits:
        ShowCredits();
        break;
    case kExit:
        ShowExitScreen(this);
        break;
    default:
        break;
    }
}

// Play and StartRequest: MainMenuPlay.cpp.

void ShowMainMenu()
{
    // Without an application nothing happens.
    if (GameApp* app = GetGameApp())
        app->SwitchToBoard(std::make_unique<MainMenu>());
}

} // namespace Quib
