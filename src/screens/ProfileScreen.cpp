/*
 * The popup in which profiles are chosen, created, deleted and renamed, laid out from a PSD
 * picture with five profile rows and four scale buttons. Button presses, and Escape for back, run
 * dialogs through AskDialog. AskDialog uses the injected ask function when it is set and the modal
 * TPsdEditDialog otherwise; the results change chosenName and refresh the rows. Update drives the
 * open and close progress: a close request reports the chosen name and starts closing, and at
 * progress 0 the widget is removed and SwitchProfile saves the starting profile's progress and
 * loads the chosen one.
 */
#include "src/screens/ProfileScreen.h"
#include "platform/WindowMessages.h"

#include "framework/app/QuibAppBase.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPicture.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"
#include "src/screens/TPsdEditDialog.h"
#include "src/screens/TProfileItem.h"

namespace Quib {

namespace {

// Saves the current profile's progress and lets go of its levels.
void SaveAndRelease(const std::u16string& name)
{
    Profiles& profiles = Profiles::Instance();
    // The named profile is made current before saving, so the progress is saved while that profile
    // is current even if another was selected meanwhile.
    profiles.SelectProfile(name);
    // With no game controller yet, nothing is saved or released.
    if (GameControllerCommon* common = GameControllerCommon::Existing()) {
        common->SaveProgress();
        common->ReleaseAll();
    }
}

} // namespace

// The layout is loaded here because BuildWidgets reads its layers; the delegate later receives the
// chosen name.
ProfileScreen::ProfileScreen(std::function<void(const std::u16string&)> delegate, DarkBack* back)
    : layout(std::make_unique<PsdPicture>("data/gui/profiles/", true)), nameDelegate(std::move(delegate)),
      backdrop(back)
{
    // Focus lets OnKeyDown receive Escape.
    takesFocus = true;
    BuildWidgets();
}

ProfileScreen::~ProfileScreen()
{
    // Children are detached before the raw pointers kept to them are cleared, so none of these
    // members is left pointing into a detached child.
    layout.reset();
    DetachAllChildren(true, false);
    items.clear();
    buttons.fill(nullptr);
    backButton = nullptr;
}

void ProfileScreen::BuildWidgets()
{
    Rect frame;
    // The frame layer gives the widget's bounds, and the layout is shifted back by its origin so
    // later layer rectangles are local; a frame at (200, 100) moves a layer at (250, 130) to (50,
    // 30).
    layout->GetLayerRect(frame, "frame", false);
    SetBounds(frame.x, frame.y, frame.width, frame.height);
    layout->Offset(-frame.x, -frame.y);

    // Each row is a child; items keeps raw pointers in slot order for RefreshProfileSlots.
    for (int slot = 0; slot < kSlots; ++slot) {
        auto* item = new TProfileItem(this, *layout, slot);
        items.push_back(item);
        AttachChild(item);
    }

    Lang& lang = Lang::Instance();
    // Indexed by ButtonId, so the row order must match the enum: create, delete, rename, then
    // back.
    static const struct {
        const char* layer;
        const char* label;
        uint32_t color;
    } kButtons[] = {
        {"buttons/create/create", "ProfileCreate", kPaleText},
        {"buttons/delete/delete", "ProfileDelete", kPaleText},
        {"buttons/rename/rename", "ProfileRename", kPaleText},
        {"buttons/close/close", "ProfileBack", kDarkText},
    };
    for (int id = kCreate; id <= kBack; ++id) {
        const auto& b = kButtons[id];
        // The screen is each button's listener, so a press arrives in ButtonPress with this id.
        std::unique_ptr<ScaleButton> made = CreateScaleButton(*layout, id, std::string(b.layer) + "_in",
                                                              std::string(b.layer) + "_ac", this,
                                                              lang("Interface", b.label), Color(b.color));
        // The three action buttons draw their label 3 pixels lower in every state; the back button
        // keeps its offsets.
        if (id != kBack) {
            made->normalOffset.y += 3;
            made->overOffset.y += 3;
            made->downOffset.y += 3;
        }
        // AdoptChild takes ownership and returns the raw pointer kept in buttons or backButton.
        ScaleButton* button = AdoptChild(std::move(made));
        if (id == kBack)
            backButton = button;
        else
            buttons[size_t(id)] = button;
    }

    headText = lang("Interface", "ProfileHead");
    // Draw centres the heading and the hint in these placeholder rectangles.
    layout->GetLayerRect(headRect, "placeholders/profile", true);
    hintText = lang("Interface", "ProfileText");
    layout->GetLayerRect(hintRect, "placeholders/select", true);

    // Names are read before the rows are filled, so the current profile's row starts selected.
    InitNames();
    RefreshProfileSlots();
    // Places the children at progress 0, the value progress starts with.
    AnimateChildren(0.0f);
}

void ProfileScreen::InitNames()
{
    // startingName is the profile loaded on opening; SwitchProfile compares the final choice with
    // it.
    startingName = Profiles::Instance().CurrentName();
    chosenName = startingName;
}

void ProfileScreen::RefreshProfileSlots()
{
    // Rows take names in the order CopyKeysToVector gives them; with three profiles, slots 3 and 4
    // are cleared and show the empty text.
    const std::vector<std::u16string> names = Profiles::Instance().CopyKeysToVector();
    for (int slot = 0; slot < kSlots && slot < int(items.size()); ++slot) {
        TProfileItem* item = items[size_t(slot)];
        // A name longer than a typed one (a profile written elsewhere) is
        // listed too, shown cut to its row, so that its player can be chosen.
        if (slot < int(names.size()))
            item->name = names[size_t(slot)];
        else
            item->name.clear();
        // Only a non-empty name can be selected, so an empty chosenName leaves every row
        // unselected.
        item->selected = !item->name.empty() && item->name == chosenName;
    }
}

void ProfileScreen::EnterCreateMode()
{
    createMode = true;
    // Buttons and rows are hidden, and Draw returns early in this mode, so nothing of the screen
    // shows.
    for (ScaleButton* b : buttons)
        if (b)
            b->visible = false;
    if (backButton)
        backButton->visible = false;
    for (TProfileItem* item : items)
        item->visible = false;
}

void ProfileScreen::Close()
{
    // With target 0, Update runs the popup backwards and removes it only when progress reaches 0.
    target = 0.0f;
    DismissBackdrop(backdrop);
}

void ProfileScreen::AnimateChildren(float p)
{
    for (ScaleButton* b : buttons)
        AnimatePopupButton(*this, b, p);
    AnimatePopupButton(*this, backButton, p);
    for (TProfileItem* item : items)
        item->Animate(*this, p);
}

int ProfileScreen::AskDialog(const std::string& okKey, const std::string& cancelKey, const std::string& messageKey,
                             std::u16string* text, bool showCancel)
{
    // The real dialog blocks in RunPsdEditDialog until it is answered; callers compare the result
    // with TPsdEditDialog::kOk.
    if (ask)
        return ask(okKey, cancelKey, messageKey, text, showCancel);
    return RunPsdEditDialog(std::make_unique<TPsdEditDialog>(okKey, cancelKey, messageKey, text, showCancel));
}

void ProfileScreen::FocusBack()
{
    // After a modal dialog, focus returns here so Escape works again; nothing happens before the
    // screen has a manager.
    if (manager)
        manager->SetFocusWidget(this);
}

void ProfileScreen::CreateProfile()
{
    Profiles& profiles = Profiles::Instance();
    // With kMaxProfiles (5) profiles, only a notice is shown and no name is asked.
    if (int(profiles.CopyKeysToVector().size()) >= kMaxProfiles) {
        AskDialog("ProfDlgNoMoreOk", "", "ProfDlgNoMoreText", nullptr, false);
        FocusBack();
        return;
    }
    std::u16string name;
    // Cancel is offered only when a profile exists, so the first profile cannot be skipped.
    const int answer =
        AskDialog("ProfDlgCreateOk", "ProfDlgCreateCancel", "ProfDlgCreateText", &name, !profiles.HasNoProfiles());
    // A cancel or an empty name changes nothing.
    if (answer == TPsdEditDialog::kOk && !name.empty()) {
        if (profiles.HasProfile(name)) {
            // The injected ask gets the same keys as the real notice.
            if (ask)
                AskDialog("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false);
            else
                ShowProfileExistsDialog();
        } else if (profiles.AddProfile(name)) {
            // The new profile becomes the choice and the screen asks to close; Update then reports
            // the name and starts closing.
            chosenName = name;
            RefreshProfileSlots();
            closeRequest = true;
        } else {
            QUIB_LOG_ERROR("Profile screen: the profile could not be made");
        }
    }
    FocusBack();
}

void ProfileScreen::CreateProfileIfNone()
{
    // Runs after opening and after a delete, so the create dialog follows whenever no profile is
    // left.
    if (Profiles::Instance().HasNoProfiles())
        CreateProfile();
}

void ProfileScreen::DeleteProfile()
{
    // Nothing can be deleted without a chosen row.
    if (chosenName.empty())
        return;
    Profiles& profiles = Profiles::Instance();
    if (AskDialog("ProfDlgDeleteYes", "ProfDlgDeleteNo", "ProfDlgDeleteText", nullptr, true) == TPsdEditDialog::kOk) {
        // When the loaded profile is deleted, its progress is saved and released first, and
        // startingName is cleared so SwitchProfile does not reselect it.
        if (chosenName == startingName) {
            SaveAndRelease(startingName);
            startingName.clear();
        }
        profiles.RemoveCachedFile(chosenName);
        // After removal no row is chosen until the player picks one.
        chosenName.clear();
        RefreshProfileSlots();
    }
    FocusBack();
    // If the last profile was deleted, the create dialog opens at once.
    CreateProfileIfNone();
}

void ProfileScreen::RenameProfile()
{
    if (chosenName.empty())
        return;
    // The dialog edits this copy, starting from the current name.
    std::u16string name = chosenName;
    const int answer = AskDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "ProfDlgRenameText", &name, true);
    // Renaming to nothing or to the same name does nothing.
    if (answer == TPsdEditDialog::kOk && !name.empty() && name != chosenName) {
        Profiles& profiles = Profiles::Instance();
        if (profiles.HasProfile(name)) {
            if (ask)
                AskDialog("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false);
            else
                ShowProfileExistsDialog();
        } else if (profiles.RenameProfile(chosenName, name) == ProfileRename::Renamed) {
            profiles.SelectProfile(name);
            // If the loaded profile was renamed, startingName follows the new name so
            // SwitchProfile sees no change of profile.
            if (startingName == chosenName)
                startingName = name;
            chosenName = name;
            RefreshProfileSlots();
        } else {
            QUIB_LOG_ERROR("Profile screen: the profile could not be renamed");
        }
    }
    FocusBack();
}

void ProfileScreen::Back()
{
    // Closing needs a chosen profile; otherwise a notice asks for one and the screen stays open.
    if (!chosenName.empty())
        closeRequest = true;
    else
        AskDialog("ProfDlgAnyProfileOk", "", "ProfDlgAnyProfileText", nullptr, false);
}

void ProfileScreen::SelectItem(const std::u16string& itemName)
{
    // Every row whose name equals itemName is marked, and all others are cleared; rows call this
    // on a click.
    for (TProfileItem* item : items)
        item->selected = item->name == itemName;
    chosenName = itemName;
}

void ProfileScreen::ButtonPress(int id)
{
    switch (id) {
    case kCreate:
        CreateProfile();
        break;
    case kDelete:
        DeleteProfile();
        break;
    case kRename:
        RenameProfile();
        break;
    case kBack:
        Back();
        break;
    default:
        // Unknown ids are ignored.
        break;
    }
}

void ProfileScreen::OnKeyDown(int key)
{
    // Escape behaves like the back button, including its need for a chosen profile.
    if (key == VK_ESCAPE)
        ButtonPress(kBack);
}

void ProfileScreen::SwitchProfile()
{
    // The switch runs at most once per screen.
    if (switched)
        return;
    switched = true;
    Profiles& profiles = Profiles::Instance();
    if (chosenName.empty()) {
        // Closed by the backdrop with no name chosen: the previous profile
        // stays; when it was deleted, the first one left takes its place.
        if (!startingName.empty() && profiles.HasProfile(startingName)) {
            profiles.SelectProfile(startingName);
            return;
        }
        const std::vector<std::u16string> names = profiles.CopyKeysToVector();
        if (names.empty())
            return;
        // The first profile in list order becomes the choice and is switched to below.
        chosenName = names.front();
    }
    if (chosenName == startingName) {
        // A rename made another profile current meanwhile: the one whose
        // progress is loaded is current again.
        if (profiles.CurrentName() != startingName) {
            profiles.SelectProfile(startingName);
            profiles.SaveCurrentName();
        }
        return;
    }
    // Closed by the backdrop: the menu still shows the old name.
    if (!nameReported && nameDelegate)
        nameDelegate(chosenName);
    // The previous profile's progress is saved before another is selected; when it was deleted,
    // nothing is saved here.
    if (!startingName.empty())
        SaveAndRelease(startingName);
    profiles.SelectProfile(chosenName);
    if (GameControllerCommon* common = GameControllerCommon::Existing())
        common->LoadProgress();
    // The player is on disk at once, and is the one a next start takes.
    profiles.SaveCurrent();
    profiles.SaveCurrentName();
}

void ProfileScreen::Update()
{
    Widget::Update();
    // profileCheckDone starts true, and only the first full opening resets it to false, so the
    // create prompt appears over the fully open popup.
    if (!profileCheckDone) {
        profileCheckDone = true;
        CreateProfileIfNone();
    }
    // The name is reported once and marked as reported so SwitchProfile does not report it again;
    // input is disabled while closing.
    if (closeRequest) {
        closeRequest = false;
        if (nameDelegate)
            nameDelegate(chosenName);
        nameReported = true;
        disabled = true;
        Close();
    }
    if (StepPopupProgress(progress, target)) {
        // Reaching 1 for the first time marks the popup open; reaching 0 with target 0 ends it.
        if (progress == 1.0f && !openedOnce) {
            openedOnce = true;
            profileCheckDone = false;
        } else if (progress == 0.0f && target == 0.0f) {
            // The closed popup is removed and the chosen profile switched to; nothing more runs
            // this frame.
            RemoveAndDeleteWidget(this);
            SwitchProfile();
            return;
        }
    }
    AnimateChildren(progress);
    Invalidate();
}

void ProfileScreen::Draw(Graphics& g)
{
    // Nothing is drawn in create mode.
    if (createMode)
        return;
    ApplyPopupTransform(g, progress, width, height);
    layout->DrawAll(g);
    // The heading's returned colour is reused for the hint, so both fade together.
    const Color text = DrawPopupHeading(g, headText, headRect, Color(kDarkText));
    g.SaveState();
    g.color = text;
    g.font = FONT_TEXT_BOLD;
    // The hint is centred horizontally: a 300-wide rectangle and 120-wide text start the text 90
    // pixels in.
    if (g.font)
        g.DrawText(hintText, hintRect.x + (hintRect.width - g.TextWidth(hintText)) / 2,
                   CentredBaseline(hintRect, g.font));
    g.RestoreState();
}

} // namespace Quib
