/*
 * Shows the options popup: a layout, copied or loaded, is shifted so its "frame" layer becomes the
 * popup's origin, and buttons and sliders are built from its layers. Each change applies
 * immediately through the application or GameApp. A ScreenModeTester dialog reports mode switches
 * back to OnScreenModeChanged, which swaps the two mode buttons or shows a note when the switch
 * failed. Update steps progress toward target each frame and scales the children with it; Close
 * sets the target to 0 and dismisses the backdrop, and the popup removes itself when the animation
 * ends.
 */
#include "src/screens/Options.h"

#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/screens/GameApp.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/AmbientSet.h"
#include "src/GameControllerCommon.h"
#include "src/Sounds.h"
#include "src/PsdPicture.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"
#include "src/screens/ScaleSlider.h"
#include "src/screens/ScreenModeTester.h"

namespace Quib {

namespace {

// The index passed to PlayUiSound when the sound volume changes.
constexpr int kUiSoundPress = 4;
// Shared by the backdrop and the popup.
constexpr int kPopupZOrder = 30;

} // namespace

std::unique_ptr<PsdPicture> LoadOptionsLayout()
{
    return std::make_unique<PsdPicture>("data/gui/options/", true);
}

// A copy is used because BuildWidgets hides layers and offsets the layout, and those changes stay
// within this popup's copy.
Options::Options(PsdPicture* layoutToCopy, DarkBack* back) : backdrop(back)
{
    if (layoutToCopy)
        layout = layoutToCopy->CopySharingImages();
    else
        layout = LoadOptionsLayout();
    BuildWidgets();
    // The callback captures this, so the destructor clears it before the popup goes away.
    auto made = std::make_unique<ScreenModeTester>(
        [this](bool windowedFlag) { OnScreenModeChanged(windowedFlag); });
    tester = made.get();
    if (gQuibAppBase)
        gQuibAppBase->ShowDialog(made.release());
    else
        unshownTester = std::move(made);
}

// The tester's callback is cleared before closing, so it cannot call into a deleted popup; a
// tester never shown is simply freed.
Options::~Options()
{
    layout.reset();
    DetachAllChildren(true, false);
    if (tester) {
        tester->changed = nullptr;
        if (!unshownTester && gQuibAppBase)
            gQuibAppBase->CloseDialog(tester);
        unshownTester.reset();
        tester = nullptr;
    }
}

std::unique_ptr<ScaleButton> Options::CreateButton(int id, const std::string& normal, const std::string& over,
                                                   const char* labelKey, uint32_t labelColor)
{
    // An empty key gives an unlabelled button; the two cursor buttons use this.
    const std::u16string label = *labelKey ? Lang::Instance()("Interface", labelKey) : std::u16string();
    return CreateScaleButton(*layout, id, normal, over, this, label, Color(labelColor));
}

std::unique_ptr<ScaleSlider> Options::CreateSlider(int id, const std::string& track, const std::string& thumb)
{
    PsdPictureLayer* trackLayer = layout->FindLayer(track);
    PsdPictureLayer* thumbLayer = layout->FindLayer(thumb);
    // Both layers are hidden so only the slider paints them; a missing layer gives the slider a
    // null image.
    if (trackLayer)
        trackLayer->drawn = false;
    if (thumbLayer)
        thumbLayer->drawn = false;
    auto slider = std::make_unique<ScaleSlider>(trackLayer ? trackLayer->image : nullptr,
                                                thumbLayer ? thumbLayer->image : nullptr, id, this);
    Rect r;
    // The slider takes the track layer's rectangle as its bounds.
    layout->GetLayerRect(r, track, false);
    slider->SetBoundsRect(r);
    return slider;
}

void Options::BuildWidgets()
{
    // The "dark" layer is not drawn by the popup itself.
    layout->SetLayerDrawFlag("dark", false);
    Rect frame;
    layout->GetLayerRect(frame, "frame", false);
    SetBounds(frame.x, frame.y, frame.width, frame.height);
    // If the frame is at (200, 100), a layer at (260, 150) moves to (60, 50); every rectangle read
    // after this point is relative to the popup.
    layout->Offset(-frame.x, -frame.y);

    Lang& lang = Lang::Instance();
    layout->GetLayerRect(noteRect, "placeholders/changemode", true);
    noteText = lang("Interface", "OptionsChangeMode");
    layout->GetLayerRect(headRect, "placeholders/options", true);
    headText = lang("Interface", "OptionsHead");
    layout->GetLayerRect(soundRect, "placeholders/sound", true);
    soundText = lang("Interface", "OptionsSfx");
    layout->GetLayerRect(musicRect, "placeholders/music", true);
    musicText = lang("Interface", "OptionsMusic");
    layout->GetLayerRect(ambientRect, "placeholders/ambient", true);
    ambientText = lang("Interface", "OptionsAmbient");

    closeButton = AdoptChild(
        CreateButton(kClose, "buttons/close/close_in", "buttons/close/close_in", "OptionsBack", kDarkText));
    // Both mode buttons share kScreenMode, and only the one offering the other mode is visible.
    windowedButton = AdoptChild(CreateButton(kScreenMode, "buttons/changemode/changemode_in",
                                             "buttons/changemode/changemode_ac", "OptionsWindowed", kPaleText));
    fullScreenButton = AdoptChild(CreateButton(kScreenMode, "buttons/changemode/changemode_in",
                                               "buttons/changemode/changemode_ac", "OptionsFullScreen", kPaleText));
    // Passing the current mode matches the check, so the note is hidden and the right button is
    // shown.
    OnScreenModeChanged(gQuibAppBase ? gQuibAppBase->Screen().Windowed() : true);
    // All three states of both mode buttons are drawn 2 pixels lower.
    for (ScaleButton* b : {windowedButton, fullScreenButton}) {
        b->normalOffset.y += 2;
        b->overOffset.y += 2;
        b->downOffset.y += 2;
    }

    cursorsOnButton = AdoptChild(
        CreateButton(kCursorsOn, "buttons/cursor_on/cursor_in", "buttons/cursor_on/cursor_ac", "", kPaleText));
    cursorsOffButton = AdoptChild(
        CreateButton(kCursorsOff, "buttons/cursor_off/cursor_in", "buttons/cursor_off/cursor_ac", "", kPaleText));
    // The visible cursor button shows the current state, and pressing it switches to the other
    // one.
    const bool custom = gQuibAppBase && gQuibAppBase->Cursors().CustomCursors();
    cursorsOffButton->visible = !custom;
    cursorsOnButton->visible = custom;

    layout->GetLayerRect(cursorRect, "placeholders/cursor", true);
    cursorText = lang("Interface", "OptionsCustomCursors");

    GameApp* game = GetGameApp();
    const auto slider = [this](int id, const std::string& track, double value) {
        std::unique_ptr<ScaleSlider> made = CreateSlider(id, track, "scroll/dot");
        made->SetValue(value);
        return AdoptChild(std::move(made));
    };
    // Without an application, every volume slider starts at 0.
    musicSlider = slider(kMusic, "scroll/music_line", gQuibAppBase ? gQuibAppBase->GetMusicVolume() : 0.0);
    soundSlider = slider(kSound, "scroll/sound_line", gQuibAppBase ? gQuibAppBase->GetSfxVolume() : 0.0);
    ambientSlider = slider(kAmbient, "scroll/ambient_line", game ? game->ambientVolume : 0.0);

    // Children start at appear progress 0, in line with progress.
    AnimateChildren(0.0f);
}

void Options::AnimateChildren(float p)
{
    for (ScaleButton* b : {closeButton, windowedButton, fullScreenButton, cursorsOnButton, cursorsOffButton})
        AnimatePopupButton(*this, b, p);
    // Sliders scale about the popup's centre; null sliders are skipped.
    for (ScaleSlider* s : {soundSlider, musicSlider, ambientSlider}) {
        if (!s)
            continue;
        s->SetScale(PopupAppearScale(p), width / 2, height / 2);
        s->color = PopupAppearColor(p);
    }
}

void Options::OnScreenModeChanged(bool windowedFlag)
{
    // Without an application, the requested mode is taken as the outcome.
    const bool current = gQuibAppBase ? bool(gQuibAppBase->Screen().Windowed()) : windowedFlag;
    // When the mode differs, the buttons stay as they were so they still match the real mode.
    if (current != windowedFlag) {
        // The switch did not give the mode asked for.
        showNote = true;
        return;
    }
    showNote = false;
    if (windowedButton)
        windowedButton->visible = !windowedFlag;
    if (fullScreenButton)
        fullScreenButton->visible = windowedFlag;
}

void Options::Close()
{
    // Progress then falls toward 0 in Update, which removes the popup at the end.
    target = 0.0f;
    DismissBackdrop(backdrop);
}

void Options::ButtonDepress(int id)
{
    switch (id) {
    case kClose:
        Close();
        break;
    case kScreenMode:
        if (gQuibAppBase) {
            // The switch toggles windowed and full screen and keeps the current 3D flag.
            const bool is3D = gQuibAppBase->DisplayInterface() && gQuibAppBase->DisplayInterface()->is3D;
            gQuibAppBase->SwitchScreenMode(!gQuibAppBase->Screen().Windowed(), is3D, false);
        }
        break;
    case kCursorsOn:
        // The "on" button is the one shown while custom cursors are on, so pressing it turns them
        // off.
        if (gQuibAppBase)
            gQuibAppBase->EnableCustomCursors(false);
        cursorsOnButton->visible = false;
        cursorsOffButton->visible = true;
        break;
    case kCursorsOff:
        if (gQuibAppBase)
            gQuibAppBase->EnableCustomCursors(true);
        cursorsOffButton->visible = false;
        cursorsOnButton->visible = true;
        break;
    default:
        break;
    }
}

void Options::SliderValueChanged(int id, double value)
{
    switch (id) {
    case kMusic:
        if (gQuibAppBase)
            gQuibAppBase->SetMusicVolume(value);
        break;
    case kSound:
        if (gQuibAppBase)
            gQuibAppBase->SetSfxVolume(value);
        // A sample plays on changes made while not dragging.
        if (soundSlider && !soundSlider->dragging)
            PlayUiSound(kUiSoundPress);
        break;
    case kAmbient:
        if (GameApp* game = GetGameApp())
            game->ambientVolume = value;
        // The value is stored on GameApp first, so ApplyAmbientVolume reads the new value.
        ApplyAmbientVolume();
        break;
    default:
        break;
    }
}

void Options::Update()
{
    Widget::Update();
    // True means the popup was removed, so the children are not touched again.
    if (StepPopupOrRemove(*this, progress, target))
        return;
    AnimateChildren(progress);
    Invalidate();
}

void Options::Draw(Graphics& g)
{
    // The appear transform is applied first, so the layout and all text scale with the popup.
    ApplyPopupTransform(g, progress, width, height);
    layout->DrawAll(g);
    // The heading's returned colour is also used for the labels and the note.
    const Color text = DrawPopupHeading(g, headText, headRect, Color(kDarkText));

    g.SaveState();
    g.color = text;
    g.font = FONT_TEXT_BOLD;
    if (g.font) {
        // Labels are centred across their rectangles: a 200-wide rectangle with an 80-wide label
        // puts the text at x + 60.
        for (const auto& [label, r] : {std::pair<const std::u16string&, const Rect&>{soundText, soundRect},
                                       {musicText, musicRect},
                                       {ambientText, ambientRect}})
            g.DrawText(label, r.x + (r.width - g.TextWidth(label)) / 2, CentredBaseline(r, g.font));
        // The cursor label is left-aligned at its rectangle.
        g.DrawText(cursorText, cursorRect.x, CentredBaseline(cursorRect, g.font));
    }
    g.RestoreState();

    if (showNote) {
        g.SaveState();
        g.color = text;
        g.font = FONT_TEXT;
        if (g.font)
            g.DrawWrappedText(noteText, noteRect, -1, -1, nullptr);
        g.RestoreState();
    }
}

Options* ShowOptionsPopup(WidgetContainer* parent)
{
    PsdPicture* shared = nullptr;
    // Without a game controller, the layout is loaded from disk.
    if (GameControllerCommon* common = GameControllerCommon::Existing())
        shared = common->GetSharedPicture(GameControllerCommon::PICTURE_OPTIONS);
    // The backdrop is made with an empty delegate, and its close is then wired to the popup's
    // Close.
    auto* back = new DarkBack(Delegate(), 0);
    auto* popup = new Options(shared, back);
    back->closeDelegate = Delegate(popup, &Options::Close);
    back->zOrder = kPopupZOrder;
    popup->zOrder = kPopupZOrder;
    parent->AttachChild(back);
    parent->AttachChild(popup);
    return popup;
}

} // namespace Quib
