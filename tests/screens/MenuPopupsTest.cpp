// The menu popups over the generated layouts: the name-entry dialog typed
// into, the profile screen's create, rename, delete and close paths, the
// options popup, the exit confirmation and the credits board.
#include "framework/app/QuibAppBase.h"
#include "framework/files/Singletone.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"
#include "framework/files/IniFile.h"
#include "src/GameResources.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/PsdPicture.h"
#include "src/screens/AboutScreen.h"
#include "src/ui/DarkBack.h"
#include "src/screens/ExitScreen.h"
#include "src/screens/Options.h"
#include "src/screens/ProfileScreen.h"
#include "src/ui/ScaleButton.h"
#include "src/screens/ScaleSlider.h"
#include "src/screens/ScreenModeTester.h"
#include "src/ui/TGameButton.h"
#include "src/screens/TPsdEditDialog.h"
#include "src/screens/TProfileItem.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Quib::MenuPopupsTests {
namespace {

using namespace Testing;

// Key codes sent through HandleKeyDown and AllowKey. The dialogs below answer OK on kEnter and
// cancel on kEscape, and only when that button exists.
constexpr int kEnter = 13;
constexpr int kEscape = 27;

// The widget's centre in screen coordinates.
Point ScreenCentre(Widget& widget)
{
    // Starts from half the widget's own size, then adds the x and y of the widget and of each
    // ancestor that is a Widget. Containers that are not Widgets add nothing. Example: a 100x40
    // button at (10,20) inside a dialog at (300,200) gives (300+10+50, 200+20+20) = (360,240).
    int sx = widget.width / 2;
    int sy = widget.height / 2;
    for (WidgetContainer* w = &widget; w; w = w->parent) {
        if (auto* asWidget = dynamic_cast<Widget*>(w)) {
            sx += asWidget->x;
            sy += asWidget->y;
        }
    }
    return Point(sx, sy);
}

// The move comes first so the pointer is over the target before the press. The down and the up
// then land at the same point with the same button code.
void ClickAt(WidgetManager& manager, Point p, ClickCode code = CLICK_LEFT)
{
    manager.HandleMouseMove(p.x, p.y);
    manager.HandleMouseDown(p.x, p.y, code);
    manager.HandleMouseUp(p.x, p.y, code);
}

// Each UTF-16 code unit is sent as its own key character, so a surrogate pair arrives as two
// calls. A refused character is dropped while the rest still go in, as "Mia Lou" becomes "MiaLou".
void Type(WidgetManager& manager, const std::u16string& text)
{
    for (char16_t ch : text)
        manager.HandleKeyChar(ch);
}

// An application with a display working in the generated data, profiles in
// a scratch folder, and real fonts for the texts.
class MenuPopupsTest : public ::testing::Test {
protected:
    // Members are built in declaration order: fresh first empties the singletons, then app and the
    // scratch folder, then cwd switches to the game data. The body sizes screen and manager to
    // 1024x768, points user data at the scratch folder and swaps in the test fonts.
    MenuPopupsTest() : cwd(QUIB_GAME_DATA)
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        app.Screen().SetAppWidth(1024);
        app.Screen().SetAppHeight(768);
        app.GetWidgetManager()->width = 1024;
        app.GetWidgetManager()->height = 768;
        const std::string path = users.Path();
        SetUserDataFolder(std::u16string(path.begin(), path.end()));
        // The four global font pointers are saved in this order and restored by index in the
        // destructor, so both orders must match. FONT_BUTTON shares the bold font.
        saved = {FONT_HEAD, FONT_TEXT, FONT_TEXT_BOLD, FONT_BUTTON};
        FONT_HEAD = &head;
        FONT_TEXT = &text;
        FONT_TEXT_BOLD = &bold;
        FONT_BUTTON = &bold;
    }
    ~MenuPopupsTest() override
    {
        // Every child still attached is detached before the fonts are restored and the singletons
        // destroyed, so no remaining widget outlives what it draws with.
        app.GetWidgetManager()->DetachAllChildren(true, false);
        FONT_HEAD = saved[0];
        FONT_TEXT = saved[1];
        FONT_TEXT_BOLD = saved[2];
        FONT_BUTTON = saved[3];
        SingletoneBase::DestroyAll();
    }

    // Updates the whole tree n times and lets the deferred deletions run.
    void Updates(int n)
    {
        // Each round updates the whole tree and then runs deferred deletes, so a widget that
        // closes during an update has left the children list by the round's end. Counts such as 40
        // give the open and close animations time to finish.
        for (int i = 0; i < n; ++i) {
            app.GetWidgetManager()->UpdateFrame();
            app.ProcessDeferredDeletes();
        }
    }

    // Only the manager's direct children are searched. That is enough here because every popup
    // under test is attached at the top level.
    template <class W>
    bool InTree(W* widget)
    {
        for (Widget* child : app.GetWidgetManager()->children)
            if (child == widget)
                return true;
        return false;
    }

    // Declared before app, so its constructor runs first and every singleton is destroyed before
    // the application is built.
    struct FreshSingletons {
        FreshSingletons() { SingletoneBase::DestroyAll(); }
    } fresh;
    QuibAppBase app;
    TempDir users;
    ScopedWorkingDirectory cwd;
    SysFont head{"DejaVu Serif", 26, true, false, false};
    SysFont text{"DejaVu Sans", 16, false, false, false};
    SysFont bold{"DejaVu Sans", 16, true, false, false};
    // The global font pointers as they were before the test, in the order head, text, bold,
    // button.
    std::vector<Font*> saved;
};

// ---- The name-entry dialog ----

TEST_F(MenuPopupsTest, NameFieldRefusesSpacesAndAnEleventhCharacterAndHidesOkWhileEmpty)
{
    // name is the caller's buffer. The edit starts from it, and each accepted text is written back
    // into it, as each case checks.
    std::u16string name = u"Old";
    auto* dialog = new TPsdEditDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "ProfDlgRenameText", &name, true);
    app.GetWidgetManager()->AttachChild(dialog);
    ASSERT_NE(dialog->edit, nullptr);
    EXPECT_EQ(dialog->edit->text, u"Old");
    EXPECT_TRUE(dialog->okButton->visible);
    // Each case offers its whole text through AllowText. accepted is whether the dialog takes it,
    // and okShown is whether OK shows afterwards. A refused text must leave both name and OK's
    // visibility as they were.
    struct Case {
        std::u16string text;
        bool accepted;
        bool okShown;
    };
    // Empty is taken but hides OK. Ten characters pass and an eleventh is refused. A space, line
    // breaks, a NUL, a lone high surrogate and U+FFFF are all refused. A valid surrogate pair
    // after a letter is taken even though it is three code units.
    const Case cases[] = {
        {u"", true, false},         {u"Anna", true, true},        {u"An na", false, true},
        {u"ABCDEFGHIJ", true, true}, {u"ABCDEFGHIJK", false, true}, {u" ", false, true},
        // What no profile could keep as a name.
        {u"An\nna", false, true},   {u"Anna\r", false, true},      {std::u16string(u"A\0", 2), false, true},
        {u"A\xD800", false, true},  {u"\xFFFF", false, true},      {u"A\xD83D\xDE00", true, true},
    };
    for (const Case& c : cases) {
        const std::u16string before = name;
        const bool okBefore = dialog->okButton->visible;
        // The failure message narrows each code unit to a char only to label the case.
        EXPECT_EQ(dialog->AllowText(0, c.text), c.accepted) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(name, c.accepted ? c.text : before);
        EXPECT_EQ(dialog->okButton->visible, c.accepted ? c.okShown : okBefore);
        // OK's disabled flag and the drawn flag of the left_button layer both follow its
        // visibility, so a hidden OK can be neither clicked nor seen.
        EXPECT_EQ(dialog->okButton->disabled, !dialog->okButton->visible);
        EXPECT_EQ(dialog->layout->FindLayer("left_button")->drawn, dialog->okButton->visible);
    }
    delete dialog;
}

// The rename dialog opens on the old name with the cursor after it and
// nothing selected: what the player types goes on from it.
TEST_F(MenuPopupsTest, RenameFieldHoldsTheOldNameUnselected)
{
    std::u16string name = u"Old";
    auto* dialog = new TPsdEditDialog("ProfDlgRenameOk", "ProfDlgRenameCancel", "ProfDlgRenameText", &name, true);
    app.GetWidgetManager()->AttachChild(dialog);
    // Attaching puts the focus on the edit field, so the typing below reaches it without a click.
    ASSERT_EQ(app.GetWidgetManager()->focusWidget, dialog->edit);
    EXPECT_EQ(dialog->edit->text, u"Old");
    Type(*app.GetWidgetManager(), u"Nina");
    // The typed text is appended after the old name, so the cursor starts at the end and nothing
    // selected is replaced.
    EXPECT_EQ(dialog->edit->text, u"OldNina");
    app.GetWidgetManager()->HandleKeyDown(kEnter);
    EXPECT_EQ(name, u"OldNina");
    delete dialog;
}

TEST_F(MenuPopupsTest, TypedNameReachesTheCallerAndEnterAnswersOk)
{
    std::u16string name;
    // The last argument is the flag the profile screen's ask hook passes as showCancel. With
    // false, Escape has no cancel to answer.
    auto* dialog = new TPsdEditDialog("ProfDlgCreateOk", "ProfDlgCreateCancel", "ProfDlgCreateText", &name, false);
    app.GetWidgetManager()->AttachChild(dialog);
    EXPECT_EQ(app.GetWidgetManager()->focusWidget, dialog->edit);
    // Enter with an empty name does nothing: OK is hidden.
    app.GetWidgetManager()->HandleKeyDown(kEnter);
    // DIALOG_NO_RESULT means the dialog is still unanswered.
    EXPECT_EQ(dialog->result, DIALOG_NO_RESULT);
    Type(*app.GetWidgetManager(), u"Mia Lou"); // the space is refused
    EXPECT_EQ(name, u"MiaLou");
    EXPECT_EQ(dialog->edit->text, u"MiaLou");
    // Escape without a cancel button does nothing either.
    app.GetWidgetManager()->HandleKeyDown(kEscape);
    EXPECT_EQ(dialog->result, DIALOG_NO_RESULT);
    app.GetWidgetManager()->HandleKeyDown(kEnter);
    EXPECT_EQ(dialog->result, TPsdEditDialog::kOk);
    delete dialog;
}

TEST_F(MenuPopupsTest, ANoticeCentresItsOnlyButtonAndIgnoresRightClicks)
{
    auto* both = new TPsdEditDialog("ProfDlgDeleteYes", "ProfDlgDeleteNo", "ProfDlgDeleteText", nullptr, true);
    // An empty cancel key with false gives no cancel button, and a null name pointer gives no edit
    // field. Its layout then hides the right_button and profile_bar layers.
    auto* notice = new TPsdEditDialog("ProfDlgExistsOk", "", "ProfDlgExistsText", nullptr, false);
    ASSERT_NE(both->cancelButton, nullptr);
    EXPECT_EQ(notice->cancelButton, nullptr);
    EXPECT_EQ(notice->edit, nullptr);
    EXPECT_FALSE(notice->layout->FindLayer("right_button")->drawn);
    EXPECT_FALSE(notice->layout->FindLayer("profile_bar")->drawn);
    EXPECT_TRUE(both->layout->FindLayer("right_button")->drawn);
    // Halfway between the two places of the two-button dialog.
    const int middle = (both->okButton->x + both->cancelButton->x + both->cancelButton->width) / 2;
    EXPECT_NEAR(notice->okButton->x + notice->okButton->width / 2, middle, 1);
    app.GetWidgetManager()->AttachChild(notice);
    // A right click on OK leaves the notice unanswered; only the left click answers.
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*notice->okButton), CLICK_RIGHT);
    EXPECT_EQ(notice->result, DIALOG_NO_RESULT);
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*notice->okButton));
    EXPECT_EQ(notice->result, TPsdEditDialog::kOk);
    delete notice;
    // Escape cancels where there is a cancel button.
    app.GetWidgetManager()->AttachChild(both);
    // AllowKey is given the Escape code directly; with a cancel button present it sets kCancel.
    both->AllowKey(0, kEscape);
    EXPECT_EQ(both->result, TPsdEditDialog::kCancel);
    delete both;
}

// ---- The profile screen ----

// A script of answers: each question is answered by typing the text (when
// the dialog has a name field) and pressing Enter, or by Escape.
struct Answer {
    // Compared with the key the screen actually asks, so a question out of order fails the test.
    // typed is used only when the dialog has an edit field. ok chooses Enter or the OK button,
    // otherwise Escape or the cancel button.
    std::string messageKey; // the question expected
    std::u16string typed;
    bool ok = true;
};

class ProfileScreenTest : public MenuPopupsTest {
protected:
    ProfileScreen* Open(bool createMode = false)
    {
        // The backdrop is made without a close delegate because the screen, which takes the
        // backdrop, does not exist yet. The delegate is wired to ProfileScreen::Close once it
        // does.
        back = new DarkBack(Delegate(), 0);
        screen = new ProfileScreen([this](const std::u16string& n) { delegateNames.push_back(n); }, back);
        if (createMode)
            screen->EnterCreateMode();
        back->closeDelegate = Delegate(screen, &ProfileScreen::Close);
        // Replaces the screen's questions with a real dialog answered at once from the front of
        // answers. Its result is returned synchronously, so each ButtonPress below runs its whole
        // chain of questions before returning. Every question is logged in asked, with "+cancel"
        // when cancel is offered.
        screen->ask = [this](const std::string& okKey, const std::string& cancelKey, const std::string& messageKey,
                             std::u16string* name, bool showCancel) {
            asked.push_back(messageKey + (showCancel ? "+cancel" : ""));
            // The dialog lives only for this call, and its result is read before the unique_ptr
            // deletes it.
            auto dialog = std::make_unique<TPsdEditDialog>(okKey, cancelKey, messageKey, name, showCancel);
            app.GetWidgetManager()->AttachChild(dialog.get());
            // A question that was not expected, or one asked with no answers left, fails the test.
            // The hook then returns kCancel so the screen goes on as if declined.
            if (answers.empty() || answers.front().messageKey != messageKey) {
                ADD_FAILURE() << "unexpected question " << messageKey;
                return int(TPsdEditDialog::kCancel);
            }
            const Answer a = answers.front();
            answers.pop_front();
            if (dialog->edit) {
                // Clear what is there, then type.
                dialog->edit->SetText(u"", true);
                Type(*app.GetWidgetManager(), a.typed);
            }
            // With an edit field the focus is on it, so Enter and Escape reach the dialog.
            if (dialog->edit) {
                app.GetWidgetManager()->HandleKeyDown(a.ok ? kEnter : kEscape);
            } else {
                // Without a name field the keys are not the dialog's: click.
                TGameButton* button = a.ok || !dialog->cancelButton ? dialog->okButton : dialog->cancelButton;
                ClickAt(*app.GetWidgetManager(), ScreenCentre(*button));
            }
            return int(dialog->result);
        };
        // The backdrop goes in first and the screen after it. Clicks near a corner such as (5,5),
        // outside the screen, reach the backdrop.
        app.GetWidgetManager()->AttachChild(back);
        app.GetWidgetManager()->AttachChild(screen);
        return screen;
    }
    // The profiles made, one of them current, the screen open and faded in.
    void OpenWith(std::initializer_list<const char16_t*> names, const char16_t* current)
    {
        // ASSERT inside a void helper only returns from the helper. That is why callers wrap
        // OpenWith in ASSERT_NO_FATAL_FAILURE, which stops the test too.
        Profiles& profiles = Profiles::Instance();
        for (const char16_t* n : names)
            ASSERT_TRUE(profiles.AddProfile(n)) << Utf16ToUtf8(n);
        profiles.SelectProfile(current);
        Open();
        // 40 updates let the screen finish opening before the test acts.
        Updates(40);
    }
    // [Main] Profile of settings.ini on disk; "(none)" when missing.
    static std::u16string NamedInSettingsIni()
    {
        // The value comes back as stored, quotes included, which is why the tests compare it with
        // "\"Ann\"".
        IniDocumentW settings;
        if (!LoadIniFileW(settings, FileInFolder(UserDataFolder(), "settings.ini")))
            return u"(none)";
        auto current = settings.FindKey(u"Main", u"Profile");
        return current == IniDocumentW::End() ? u"(none)" : current.Value();
    }
    // Runs until the screen has gone (or n updates).
    void RunUntilClosed(int n = 200)
    {
        // Stops as soon as the screen has left the manager's children. A screen that never closes
        // is given up on after n rounds, and the caller's checks then fail.
        for (int i = 0; i < n && InTree(screen); ++i)
            Updates(1);
    }

    DarkBack* back = nullptr;
    ProfileScreen* screen = nullptr;
    // Every name the screen hands back through its callback, in order.
    std::vector<std::u16string> delegateNames;
    std::vector<std::string> asked;
    // Answers are taken from the front, one per question asked.
    std::deque<Answer> answers;
};

TEST_F(ProfileScreenTest, WithoutProfilesANameIsAskedAtOnceTypedAndMadeCurrent)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_TRUE(profiles.HasNoProfiles());
    answers = {{"ProfDlgCreateText", u"Mia"}};
    Open(true);
    // The first question comes only after the opening, between the 33rd and the 36th update. Until
    // then asked stays empty.
    Updates(33); // opening: no question yet
    EXPECT_TRUE(asked.empty());
    Updates(3);
    // No "+cancel": with no profile yet, the player cannot decline to make one.
    EXPECT_EQ(asked, (std::vector<std::string>{"ProfDlgCreateText"})); // no cancel without a profile
    RunUntilClosed();
    EXPECT_FALSE(InTree(screen));
    // The screen closes by itself after the create and hands the new name back exactly once.
    EXPECT_EQ(delegateNames, (std::vector<std::u16string>{u"Mia"}));
    EXPECT_EQ(profiles.CurrentName(), u"Mia");
    EXPECT_TRUE(profiles.HasProfile(u"Mia"));
}

TEST_F(ProfileScreenTest, CreateRefusesATakenNameAndASixthProfile)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Ann"));
    // Bob is taken, so the create question is followed by an OK-only notice. No profile is added
    // and the screen stays open.
    answers = {{"ProfDlgCreateText", u"Bob"}, {"ProfDlgExistsText", u""}};
    screen->ButtonPress(ProfileScreen::kCreate);
    EXPECT_EQ(asked, (std::vector<std::string>{"ProfDlgCreateText+cancel", "ProfDlgExistsText"}));
    EXPECT_EQ(profiles.CopyKeysToVector().size(), 2u);
    EXPECT_FALSE(screen->closeRequest);
    // Three more added directly make five. The next create is refused before any name is asked,
    // showing only the no-more notice.
    for (const char16_t* n : {u"Cy", u"Di", u"Ed"})
        ASSERT_TRUE(profiles.AddProfile(n));
    asked.clear();
    answers = {{"ProfDlgNoMoreText", u""}};
    screen->ButtonPress(ProfileScreen::kCreate);
    EXPECT_EQ(asked, (std::vector<std::string>{"ProfDlgNoMoreText"}));
    EXPECT_EQ(profiles.CopyKeysToVector().size(), 5u);
}

TEST_F(ProfileScreenTest, RenameKeepsTheProfileCurrentAndBackHandsTheNewNameToTheMenu)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Bob"));
    // Slots follow the order the profiles were made, and the current one is selected. Slot 2 has
    // no name: it is a free place.
    EXPECT_EQ(screen->items[1]->name, u"Bob");
    EXPECT_TRUE(screen->items[1]->selected);
    EXPECT_FALSE(screen->items[0]->selected);
    EXPECT_TRUE(screen->items[2]->name.empty());
    answers = {{"ProfDlgRenameText", u"Carla"}};
    screen->ButtonPress(ProfileScreen::kRename);
    EXPECT_TRUE(profiles.HasProfile(u"Carla"));
    EXPECT_FALSE(profiles.HasProfile(u"Bob"));
    EXPECT_EQ(profiles.CurrentName(), u"Carla");
    // The renamed profile was current, so both the current profile and startingName follow the
    // rename. The menu is told only when the screen closes.
    EXPECT_EQ(screen->startingName, u"Carla");
    EXPECT_TRUE(delegateNames.empty()); // the menu learns it on Back
    // Escape is sent to the manager, not to a dialog; on the screen it acts as Back.
    app.GetWidgetManager()->HandleKeyDown(kEscape); // Escape is Back
    RunUntilClosed();
    EXPECT_EQ(delegateNames, (std::vector<std::u16string>{u"Carla"}));
    EXPECT_EQ(profiles.CurrentName(), u"Carla");
}

TEST_F(ProfileScreenTest, ClickingASlotChoosesItAndDeletingTheLastProfileAsksForANewOne)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Ann"));
    // An empty slot ignores the click.
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[3]));
    EXPECT_EQ(screen->chosenName, u"Ann");
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[1]));
    EXPECT_EQ(screen->chosenName, u"Bob");
    EXPECT_TRUE(screen->items[1]->selected);
    EXPECT_FALSE(screen->items[0]->selected);
    // Delete answered No keeps everything.
    answers = {{"ProfDlgDeleteText", u"", false}};
    screen->ButtonPress(ProfileScreen::kDelete);
    EXPECT_TRUE(profiles.HasProfile(u"Bob"));
    answers = {{"ProfDlgDeleteText", u""}};
    screen->ButtonPress(ProfileScreen::kDelete);
    EXPECT_FALSE(profiles.HasProfile(u"Bob"));
    // Deleting the chosen profile clears chosenName, while startingName stays Ann because she
    // still exists.
    EXPECT_TRUE(screen->chosenName.empty());
    EXPECT_EQ(screen->startingName, u"Ann");
    // Back without a choice only tells so.
    asked.clear();
    answers = {{"ProfDlgAnyProfileText", u""}};
    // Back with nothing chosen only shows a notice, and the screen stays open.
    screen->ButtonPress(ProfileScreen::kBack);
    EXPECT_EQ(asked, (std::vector<std::string>{"ProfDlgAnyProfileText"}));
    EXPECT_FALSE(screen->closeRequest);
    // Deleting the current and last profile clears the starting name and
    // asks for a new name without a cancel button.
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[0]));
    asked.clear();
    answers = {{"ProfDlgDeleteText", u""}, {"ProfDlgCreateText", u"Zoe"}};
    screen->ButtonPress(ProfileScreen::kDelete);
    // The delete offers cancel, but the create that follows it does not, as on a first start.
    EXPECT_EQ(asked, (std::vector<std::string>{"ProfDlgDeleteText+cancel", "ProfDlgCreateText"}));
    EXPECT_TRUE(screen->startingName.empty());
    RunUntilClosed();
    EXPECT_EQ(profiles.CopyKeysToVector(), (std::vector<std::u16string>{u"Zoe"}));
    EXPECT_EQ(profiles.CurrentName(), u"Zoe");
}

TEST_F(ProfileScreenTest, ABackdropClickWithNoNameChosenKeepsThePreviousProfile)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Ann"));
    // SelectItem chooses Bob without a click, as the slot click would.
    screen->SelectItem(u"Bob");
    answers = {{"ProfDlgDeleteText", u""}}; // Bob goes: no name is chosen now
    screen->ButtonPress(ProfileScreen::kDelete);
    ASSERT_TRUE(screen->chosenName.empty());
    // (5,5) lies outside the screen, on the backdrop. With no name chosen, closing leaves Ann
    // current and hands no name to the menu.
    ClickAt(*app.GetWidgetManager(), Point(5, 5)); // the backdrop
    RunUntilClosed();
    EXPECT_FALSE(InTree(screen));
    EXPECT_TRUE(delegateNames.empty());
    EXPECT_EQ(profiles.CurrentName(), u"Ann");
}

TEST_F(ProfileScreenTest, ABackdropClickAfterChoosingAnotherSlotSwitchesAndTellsTheMenu)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Ann"));
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[1]));
    // The backdrop click closes like Back: the chosen Bob becomes current and is handed to the
    // menu.
    ClickAt(*app.GetWidgetManager(), Point(5, 5));
    RunUntilClosed();
    EXPECT_EQ(profiles.CurrentName(), u"Bob");
    EXPECT_EQ(delegateNames, (std::vector<std::u16string>{u"Bob"}));
}

TEST_F(ProfileScreenTest, AfterRenamingAnotherAndChoosingTheFirstAgainBackKeepsTheFirstCurrent)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", u"Bob"}, u"Ann"));
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[1]));
    answers = {{"ProfDlgRenameText", u"Cy"}};
    screen->ButtonPress(ProfileScreen::kRename);
    // The rename makes Cy current. Choosing Ann afterwards must still switch back to her on Back.
    ASSERT_EQ(profiles.CurrentName(), u"Cy"); // a rename makes the renamed one current
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*screen->items[0]));
    ASSERT_EQ(screen->chosenName, u"Ann");
    screen->ButtonPress(ProfileScreen::kBack);
    RunUntilClosed();
    EXPECT_FALSE(InTree(screen));
    // The menu shows Ann, and Ann (whose progress is loaded) is current.
    EXPECT_EQ(delegateNames, (std::vector<std::u16string>{u"Ann"}));
    EXPECT_EQ(profiles.CurrentName(), u"Ann");
    // What the game saves now goes into Ann's file, never into Cy's; and a
    // next start takes Ann.
    profiles.SetString("Main", "Progress", "0.5");
    ASSERT_TRUE(profiles.SaveCurrent());
    for (const auto& [name, progress] : {std::pair<std::u16string, std::string>{u"Ann", "0.5"}, {u"Cy", ""}}) {
        std::unique_ptr<IniDocument> doc;
        // Entries() maps a profile name to its file name inside the profiles folder; at() requires
        // the name to be listed.
        ASSERT_EQ(Profiles::ReadProfileFile(FileInFolder(ProfilesFolder(), profiles.Entries().at(name).fileName), doc),
                  Profiles::ReadResult::Ok)
            << Utf16ToUtf8(name);
        auto it = doc->FindKey("Main", "Progress");
        EXPECT_EQ(it == IniDocument::End() ? std::string() : it.Value(), progress) << Utf16ToUtf8(name);
    }
    // settings.ini must name Ann, so a next start loads her and not Cy.
    EXPECT_EQ(NamedInSettingsIni(), u"\"Ann\"");
}

TEST_F(ProfileScreenTest, AChosenPlayerIsOnDiskAndNamedForTheNextStartAtOnce)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann"}, u"Ann"));
    answers = {{"ProfDlgCreateText", u"Bob"}};
    screen->ButtonPress(ProfileScreen::kCreate);
    RunUntilClosed();
    ASSERT_EQ(profiles.CurrentName(), u"Bob");
    // A crash now must not lose the new player nor start as another one.
    std::unique_ptr<IniDocument> doc;
    // No SaveCurrent is called here. Closing the screen alone must leave Bob's file readable and
    // settings.ini naming him.
    EXPECT_EQ(Profiles::ReadProfileFile(FileInFolder(ProfilesFolder(), profiles.Entries().at(u"Bob").fileName), doc),
              Profiles::ReadResult::Ok);
    EXPECT_EQ(NamedInSettingsIni(), u"\"Bob\"");
}

// A player whose name is longer than a typed one (a profile written
// elsewhere, 32,750 characters) is listed: the row shows the start of the
// name, cut on one line at the row's end, and a click on it chooses the
// player.
TEST_F(ProfileScreenTest, ANameTooLongForItsRowShowsItsStartAndItsPlayerCanBeChosen)
{
    std::u16string longName;
    // The phrase is repeated and then cut to exactly 32,750 code units, far more than the ten a
    // typed name may have.
    while (longName.size() < 32750)
        longName += u"Bartholomew of the Harbour ";
    longName.resize(32750);
    Profiles& profiles = Profiles::Instance();
    ASSERT_NO_FATAL_FAILURE(OpenWith({u"Ann", longName.c_str()}, u"Ann"));
    TProfileItem* row = screen->items[1];
    ASSERT_EQ(row->name, longName);
    const int w = row->width, h = row->height;
    // Renders the row alone into a w by h image with the given name, restores the row's real name,
    // and returns the pixels row by row.
    auto drawn = [&](const std::u16string& name) {
        const std::u16string kept = row->name;
        row->name = name;
        MemoryImage target(nullptr);
        target.Resize(w, h);
        Graphics g(&target);
        g.ReplaceClip(0, 0, w, h);
        row->Draw(g);
        row->name = kept;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(target.GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> shown = drawn(longName);
    const std::vector<uint32_t> free = drawn(u"");
    const std::vector<uint32_t> start = drawn(longName.substr(0, ProfileScreen::kMaxNameLength));
    // blank, a name of one space, is the reference, so ink counts only pixels where glyphs differ
    // from it. free is the empty name, which shows the free place's text.
    const std::vector<uint32_t> blank = drawn(u" ");
    // The name's text: the pixels where the row differs from a blank name.
    struct Ink {
        // left and top start far above any pixel, and right and bottom start at -1. A right of -1
        // therefore means nothing differed from blank.
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    };
    auto inkOf = [&](const std::vector<uint32_t>& image) {
        Ink ink;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image[size_t(y * w + x)] != blank[size_t(y * w + x)]) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    };
    const Ink name = inkOf(shown), first = inkOf(start), none = inkOf(free);
    ASSERT_GE(first.right, 0);
    ASSERT_GE(name.right, 0) << "the row shows nothing";
    EXPECT_NE(name.right, none.right) << "the row shows the free place's text";
    // The first characters as a name of their own draw the same.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < first.right - 2; ++x)
            ASSERT_EQ(shown[size_t(y * w + x)], start[size_t(y * w + x)]) << x << "," << y;
    // More of the name follows, up to the row's end, on the same line.
    const Rect textRow(38, 15, w - 70, h - 40);
    EXPECT_GT(name.right, first.right + 10);
    EXPECT_LE(name.right, textRow.x + textRow.width);
    EXPECT_GT(name.right, textRow.x + textRow.width - 30);
    // The ink may be at most four pixels taller than the prefix's, so the name stays on one line
    // and is not wrapped.
    EXPECT_LE(name.bottom - name.top, first.bottom - first.top + 4) << "one line";

    ClickAt(*app.GetWidgetManager(), ScreenCentre(*row));
    // The click chooses the full name, not the part drawn. That full name is what the menu and
    // Profiles get back.
    EXPECT_EQ(screen->chosenName, longName);
    EXPECT_TRUE(row->selected);
    screen->ButtonPress(ProfileScreen::kBack);
    RunUntilClosed();
    EXPECT_FALSE(InTree(screen));
    EXPECT_EQ(delegateNames, (std::vector<std::u16string>{longName}));
    EXPECT_EQ(profiles.CurrentName(), longName);
}

TEST_F(ProfileScreenTest, InCreateModeNothingOfTheScreenIsSeen)
{
    // Each round opens a fresh backdrop and screen, then detaches everything, so the two modes do
    // not share widgets.
    for (bool createMode : {false, true}) {
        Open(createMode);
        Updates(34);
        for (TProfileItem* item : screen->items)
            EXPECT_EQ(item->visible, !createMode);
        EXPECT_EQ(screen->backButton->visible, !createMode);
        EXPECT_EQ(screen->items[0]->emptyText, u"A free place");
        MemoryImage target(nullptr);
        target.Resize(screen->width, screen->height);
        Graphics g(&target);
        g.ReplaceClip(0, 0, screen->width, screen->height);
        screen->Draw(g);
        int painted = 0;
        // Every seventh pixel in each direction is sampled, and those whose top byte is nonzero
        // are counted. In create mode the screen must paint none of them.
        for (int y = 0; y < target.height; y += 7)
            for (int x = 0; x < target.width; x += 7)
                painted += (target.GetPixel(x, y) >> 24) != 0;
        EXPECT_EQ(painted > 0, !createMode) << createMode;
        app.GetWidgetManager()->DetachAllChildren(true, false);
    }
}

// ---- Options ----

TEST_F(MenuPopupsTest, OptionsSlidersSetTheVolumesAndTheCursorSwitchFlips)
{
    // Set before the popup is built, since its sliders and switches start from these values.
    app.SetMusicVolume(0.25);
    app.SetSfxVolume(0.5);
    app.Cursors().SetCustomCursors(true);
    auto* back = new DarkBack(Delegate(), 0);
    auto* options = new Options(nullptr, back);
    back->closeDelegate = Delegate(options, &Options::Close);
    app.GetWidgetManager()->AttachChild(back);
    app.GetWidgetManager()->AttachChild(options);
    EXPECT_NEAR(options->musicSlider->value, 0.25, 1e-9);
    EXPECT_NEAR(options->soundSlider->value, 0.5, 1e-9);
    EXPECT_TRUE(options->cursorsOnButton->visible);
    EXPECT_FALSE(options->cursorsOffButton->visible);
    // Windowed now: the full-screen button shows.
    EXPECT_TRUE(options->fullScreenButton->visible);
    EXPECT_FALSE(options->windowedButton->visible);
    Updates(40);

    options->musicSlider->SetValue(0.75);
    // Volumes change through SliderValueChanged with the slider's id. The sound value is given
    // without moving its slider.
    options->SliderValueChanged(Options::kMusic, 0.75);
    options->SliderValueChanged(Options::kSound, 0.125);
    EXPECT_NEAR(app.GetMusicVolume(), 0.75, 1e-9);
    EXPECT_NEAR(app.GetSfxVolume(), 0.125, 1e-9);
    // Clicking the visible "on" button turns custom cursors off and swaps which button shows. The
    // "off" button then turns them back on.
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*options->cursorsOnButton));
    EXPECT_FALSE(app.Cursors().CustomCursors());
    EXPECT_FALSE(options->cursorsOnButton->visible);
    EXPECT_TRUE(options->cursorsOffButton->visible);
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*options->cursorsOffButton));
    EXPECT_TRUE(app.Cursors().CustomCursors());

    // A switch that did not give the mode asked for shows the note and
    // leaves the buttons; a good one hides it again.
    options->OnScreenModeChanged(false);
    EXPECT_TRUE(options->showNote);
    EXPECT_TRUE(options->fullScreenButton->visible);
    options->OnScreenModeChanged(true);
    EXPECT_FALSE(options->showNote);

    // Its tester is one of the application's dialogs until it closes.
    ScreenModeTester* tester = options->tester;
    ASSERT_NE(tester, nullptr);
    EXPECT_EQ(app.DialogMap().count(ScreenModeTester::kDialogId), 1u);
    ClickAt(*app.GetWidgetManager(), ScreenCentre(*options->closeButton));
    Updates(40);
    EXPECT_FALSE(InTree(options));
    EXPECT_FALSE(InTree(back));
    EXPECT_EQ(app.DialogMap().count(ScreenModeTester::kDialogId), 0u);
}

TEST_F(MenuPopupsTest, OptionsThumbsStartWhereTheStoredVolumesAre)
{
    struct Case {
        double music, sound;
    };
    // The cases include both ends of the range, 0 and 1.
    for (const Case c : {Case{0.0, 1.0}, Case{0.3, 0.85}, Case{0.62, 0.07}}) {
        SCOPED_TRACE(c.music);
        app.SetMusicVolume(c.music);
        app.SetSfxVolume(c.sound);
        auto* options = new Options(nullptr, nullptr);
        app.GetWidgetManager()->AttachChild(options);
        Updates(40); // fully open
        for (const auto& [slider, stored, track] :
             {std::tuple<ScaleSlider*, double, const char*>{options->musicSlider, c.music, "scroll/music_line"},
              {options->soundSlider, c.sound, "scroll/sound_line"}}) {
            SCOPED_TRACE(track);
            Rect r;
            // Each slider must sit exactly on its track layer in the popup's layout.
            options->layout->GetLayerRect(r, track, false);
            EXPECT_EQ(Rect(slider->x, slider->y, slider->width, slider->height), r);
            EXPECT_NEAR(slider->value, stored, 1e-9);
            // The thumb travels the track length less its own length, and its position is the
            // stored value times that travel, truncated. Example: length 300 and thumb 40 give
            // 260, and 0.3 puts it at 78.
            const int range = slider->Length() - slider->ThumbLength();
            ASSERT_GT(range, 0);
            EXPECT_EQ(slider->ThumbPosition(), int(stored * range));
            // Taking the thumb and letting it go leaves it where it was.
            const Point at = options->GetScreenPosition();
            const int tx = at.x + slider->x + slider->ThumbPosition() + slider->ThumbLength() / 2;
            const int ty = at.y + slider->y + slider->height / 2;
            ClickAt(*app.GetWidgetManager(), Point(tx, ty));
            EXPECT_NEAR(slider->value, stored, 1e-9);
        }
        // This popup has no backdrop, so it is closed directly and must leave the tree within 40
        // updates.
        options->Close();
        Updates(40);
        EXPECT_FALSE(InTree(options));
    }
}

TEST(OptionsSaved, ChangesInThePopupComeBackOnTheNextStart)
{
    HeadlessAppEnvironment env;
    {
        TestApp first;
        // Both applications use the same registry key, so the second reads what the first saved.
        first.Config().SetRegistryKey("Quib Test\\Options");
        first.Cursors().SetCustomCursors(true);
        auto options = std::make_unique<Options>(nullptr, nullptr);
        options->SliderValueChanged(Options::kMusic, 0.3);
        options->SliderValueChanged(Options::kSound, 0.6);
        // Releasing the cursors-on button switches to the system cursor, just as clicking it does
        // in the popup.
        options->ButtonDepress(Options::kCursorsOn); // the system cursor from now on
        // The popup is destroyed and deferred deletes run before the settings are saved.
        options.reset();
        first.ProcessDeferredDeletes();
        first.SaveRegistrySettings();
    }
    TestApp second;
    second.Config().SetRegistryKey("Quib Test\\Options");
    second.LoadRegistrySettings();
    // The tolerance allows for volumes that do not come back bit for bit from storage.
    EXPECT_NEAR(second.GetMusicVolume(), 0.3, 0.01);
    EXPECT_NEAR(second.GetSfxVolume(), 0.6, 0.01);
    EXPECT_FALSE(second.Cursors().CustomCursors());
    // The next popup starts from what was kept.
    Options again(nullptr, nullptr);
    EXPECT_NEAR(again.musicSlider->value, 0.3, 0.01);
    EXPECT_NEAR(again.soundSlider->value, 0.6, 0.01);
    EXPECT_TRUE(again.cursorsOffButton->visible);
    EXPECT_FALSE(again.cursorsOnButton->visible);
}

// ---- Exit confirmation ----

TEST_F(MenuPopupsTest, ExitNoClosesYesAndEscapeQuit)
{
    struct Case {
        const char* name;
        // The action picks how the popup is answered; quits is whether the application must then
        // be exiting.
        int action; // 0 no button, 1 yes button, 2 Escape, 3 backdrop
        bool quits;
    };
    const Case cases[] = {{"no", 0, false}, {"yes", 1, true}, {"escape", 2, true}, {"backdrop", 3, false}};
    for (const Case& c : cases) {
        // The flag is reset so a quit from the previous case cannot carry into this one.
        app.Lifecycle().SetExiting(false);
        ExitScreen* popup = ShowExitScreen(app.GetWidgetManager());
        Updates(40);
        switch (c.action) {
        case 0:
            ClickAt(*app.GetWidgetManager(), ScreenCentre(*popup->noButton));
            break;
        case 1:
            ClickAt(*app.GetWidgetManager(), ScreenCentre(*popup->yesButton));
            break;
        case 2:
            app.GetWidgetManager()->HandleKeyDown(kEscape);
            break;
        default:
            // (3,3) lies outside the popup, on its backdrop. Clicking there closes the popup like
            // No.
            ClickAt(*app.GetWidgetManager(), Point(3, 3));
            break;
        }
        EXPECT_EQ(bool(app.Lifecycle().Exiting()), c.quits) << c.name;
        // A popup that did not quit must close within 40 updates. After a quit it stays, so the
        // tree is cleared by hand before the next case.
        if (!c.quits) {
            Updates(40);
            EXPECT_FALSE(InTree(popup)) << c.name;
        } else {
            app.GetWidgetManager()->DetachAllChildren(true, false);
        }
    }
    // Reset once more so the fixture's teardown does not run in an exiting state.
    app.Lifecycle().SetExiting(false);
}

// ---- Credits ----

TEST_F(MenuPopupsTest, CreditsRenderOnceScrollAndStopAfterTheLogos)
{
    // Not attached to the manager: it is driven only by direct calls to SetBounds, Update, Draw
    // and the mouse handler.
    AboutScreen credits;
    credits.SetBounds(0, 0, 1024, 768);
    ASSERT_NE(credits.creditsImage, nullptr);
    EXPECT_GT(credits.creditsImage->width, 100);
    EXPECT_GT(credits.creditsImage->height, 40);
    ASSERT_NE(credits.logosLayer, nullptr);
    EXPECT_FALSE(credits.logosLayer->drawn);
    EXPECT_FALSE(credits.fadeLayer->drawn);
    // The scroll starts at the screen's height, so the credits begin just below the bottom edge.
    EXPECT_EQ(credits.scrollPosition, 768.0f);
    const int total = credits.creditsImage->height + credits.logosLayer->image->height;
    // The scroll must stop on exactly this update and not one before. Example: a credits image
    // 1000 high and logos 200 high give total 1200 and 2 * (768 + 1200) + 1 = 3937 updates. After
    // 3936 it still scrolls.
    const int updates = 2 * (768 + total) + 1;
    for (int i = 0; i < updates - 1; ++i)
        credits.Update();
    EXPECT_TRUE(credits.scrolling);
    credits.Update();
    EXPECT_FALSE(credits.scrolling);
    // Drawing never leaves the picture.
    MemoryImage target(nullptr);
    target.Resize(1024, 768);
    Graphics g(&target);
    g.ReplaceClip(0, 0, 1024, 768);
    credits.Draw(g);
    // A click leaves once, whenever it comes.
    credits.OnMouseDownButton(10, 10, 0, 1);
    credits.OnMouseDownButton(10, 10, 0, 1);
    EXPECT_TRUE(credits.leaving);
}

} // namespace
} // namespace Quib::MenuPopupsTests
