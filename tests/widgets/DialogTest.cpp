/*
 * Tests the Dialog widget and its DialogButton: the buttons each mode makes, colours, layout,
 * preferred height, fonts, drawing, order in the manager, press and release reporting, dragging
 * with clamping, and the WaitForResult loop driven through TestWidgetApp's scripted step. The
 * QuibAppDialogs tests use DialogApp, a QuibAppBase that records its own button handlers, to check
 * ShowDialog, CloseDialog and the mapping of dialog buttons to application button ids. Clicks go
 * to the manager as move, down and up at one point.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/SystemFont.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;
using Calls = std::vector<std::string>;

// Copies the children into a vector so that a test can compare their whole order in one
// expression.
std::vector<Widget*> Children(const WidgetContainer& c)
{
    return std::vector<Widget*>(c.children.begin(), c.children.end());
}

// The centre uses integer halves, so odd sizes round down: x 10 and width 5 give 12.
Point Centre(const Widget& w)
{
    return Point(w.x + w.width / 2, w.y + w.height / 2);
}

// Move, down and up all go to the same point, in that order, as one click.
void Click(WidgetManager& wm, const Point& p, ClickCode code = CLICK_LEFT)
{
    wm.HandleMouseMove(p.x, p.y);
    wm.HandleMouseDown(p.x, p.y, code);
    wm.HandleMouseUp(p.x, p.y, code);
}

// Records what a dialog reports.
struct DialogLog : DialogListener {
    // Each call is recorded as text, so a test compares the whole sequence with one vector.
    void OnDialogButtonPress(int dialogId, int buttonId) override
    {
        calls.push_back("press " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void OnDialogButtonDepress(int dialogId, int buttonId) override
    {
        calls.push_back("depress " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    Calls calls;
};

// The application with its own button handlers recorded.
class DialogApp : public QuibAppBase {
public:
    // The manager's size is set along with the screen's, so ShowDialog centres within 800 by 600:
    // a 400-wide dialog lands at x 200.
    DialogApp()
    {
        Screen().SetAppWidth(800);
        Screen().SetAppHeight(600);
        GetWidgetManager()->width = 800;
        GetWidgetManager()->height = 600;
    }
    // Records the application's own button ids. Dialog buttons reach these as 2000 or 3000 plus
    // the dialog id.
    void ButtonPress(int id) override { calls.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id) override
    {
        calls.push_back("depress " + std::to_string(id));
        // onDepress runs after the call is recorded, so a handler that closes the dialog still
        // leaves the depress in calls.
        if (onDepress)
            onDepress(id);
    }
    Calls calls;
    std::function<void(int)> onDepress;
};

// Modes 1 to 3 give a yes button with id 1000, and modes 1 and 2 also give a no button with id
// 1001. Mode 3's single button is labelled with the footer text, and modes 0 and 4 make no
// buttons.
TEST(Dialog, ButtonModesMakeTheirButtons)
{
    struct Case {
        int mode;
        const char16_t* first;
        const char16_t* second;
    };
    TestWidgetApp app;
    for (const Case& c : {Case{1, u"YES", u"NO"}, Case{2, u"OK", u"CANCEL"}, Case{3, u"Go on", nullptr},
                          Case{0, nullptr, nullptr}, Case{4, nullptr, nullptr}}) {
        Dialog d(5, false, u"Head", u"Body", u"Go on", c.mode);
        ASSERT_EQ(d.yesButton != nullptr, c.first != nullptr) << c.mode;
        ASSERT_EQ(d.noButton != nullptr, c.second != nullptr) << c.mode;
        if (c.first) {
            EXPECT_EQ(d.yesButton->id, 1000);
            EXPECT_EQ(d.yesButton->label, c.first);
            EXPECT_EQ(d.yesButton->listener, static_cast<ButtonListener*>(&d));
            EXPECT_TRUE(d.yesButton->handCursorOnHover);
            // The dialog's button colours reach the buttons.
            EXPECT_EQ(d.yesButton->colors[0], d.colors[3]);
            EXPECT_EQ(d.yesButton->colors[1], d.colors[4]);
        }
        if (c.second) {
            EXPECT_EQ(d.noButton->id, 1001);
            EXPECT_EQ(d.noButton->label, c.second);
        }
    }
}

TEST(Dialog, SetColorGivesTheButtonLabelColoursToBothButtons)
{
    TestWidgetApp app;
    Dialog d(1, false, u"", u"", u"", 1);
    // Dialog colour slot 4 becomes slot 1 of both buttons and slot 3 becomes their slot 0. Slot 5
    // is not passed on, so the yes button keeps the default 212,212,212.
    d.SetColor(4, Color(1, 2, 3));
    EXPECT_EQ(d.yesButton->colors[1], Color(1, 2, 3));
    EXPECT_EQ(d.noButton->colors[1], Color(1, 2, 3));
    d.SetColor(3, Color(4, 5, 6));
    EXPECT_EQ(d.yesButton->colors[0], Color(4, 5, 6));
    EXPECT_EQ(d.noButton->colors[0], Color(4, 5, 6));
    d.SetColor(5, Color(7, 8, 9));
    EXPECT_EQ(d.yesButton->colors[5], Color(212, 212, 212));
}

TEST(Dialog, ButtonsAreLaidOutAlongTheBottom)
{
    TestWidgetApp app;
    Dialog two(1, false, u"", u"", u"", 2);
    two.SetBounds(100, 50, 300, 200);
    // Default layout: 24 in from each side with a gap of 8, so each button is (300 - 48 - 8) / 2 =
    // 122 wide. The yes button sits at 100 + 24 = 124 and the no button at 124 + 122 + 8 = 254.
    // The row is 24 high and 24 above the bottom: 50 + 200 - 24 - 24 = 202.
    EXPECT_EQ(two.yesButton->GetBounds(), Rect(124, 202, 122, 24));
    EXPECT_EQ(two.noButton->GetBounds(), Rect(254, 202, 122, 24));

    Dialog one(2, false, u"", u"", u"Fine", 3);
    one.SetBounds(100, 50, 300, 200);
    // A single button takes the whole row: 300 - 48 = 252.
    EXPECT_EQ(one.yesButton->GetBounds(), Rect(124, 202, 252, 24));

    Dialog framed(3, false, u"", u"", u"", 1);
    framed.frameInsets = {5, 6, 7, 8};
    framed.buttonSideMargin = 10;
    framed.buttonGap = 4;
    framed.buttonHeight = 30;
    // In these numbers the first inset adds to x, the third narrows the row and the fourth raises
    // it. So x = 100 + 5 + 10 + 24 = 139, y = 250 - 8 - 24 - 30 = 188, and the no button starts at
    // 139 + 108 + 4 = 251.
    framed.SetBounds(100, 50, 300, 200);
    // (300 - 20 - 24 - 7 - 5 - 24 - 4) / 2 = 108 wide.
    EXPECT_EQ(framed.yesButton->GetBounds(), Rect(139, 188, 108, 30));
    EXPECT_EQ(framed.noButton->GetBounds(), Rect(251, 188, 108, 30));

    // Moving lays them out again.
    two.MoveTo(0, 0);
    // At (0, 0): x = 0 + 24 = 24 and y = 0 + 200 - 24 - 24 = 152.
    EXPECT_EQ(two.yesButton->GetBounds(), Rect(24, 152, 122, 24));
}

TEST(Dialog, PreferredHeightAddsTheTextBlocksAndTheButtonRow)
{
    TestWidgetApp app;
    const std::u16string body = u"A body long enough to wrap over more than one line of the dialog, surely.";
    Dialog probe(1, false, u"Head", body, u"", 0);
    probe.GetPreferredHeight(400); // makes the fonts
    Font& hf = *probe.headerFont;
    Font& bf = *probe.bodyFont;
    Graphics g;
    g.font = &bf;
    // The body wraps to 348 pixels for a preferred width of 400, one body line advance per line.
    const int wrapped = g.MeasureWrappedText(348, body, bf.LineAdvance(), nullptr);
    ASSERT_GT(wrapped, bf.LineAdvance()); // more than one line
    // A header counts its height without the font's extra line gap.
    const int headerPart = hf.Height() - hf.ExtraLineGap();

    struct Case {
        const char16_t* header;
        const char16_t* bodyText;
        const char16_t* footer;
        int mode;
        int expect;
    };
    // The base is 48. A header adds headerPart, plus 10 when a body follows. A footer adds its own
    // line only when it is not the button label (modes 2 and 0), with 8 before it if text precedes
    // it. A button row adds 24 + 8, plus 8 before it when there is text.
    const Case cases[] = {
        {u"Head", body.c_str(), u"", 0, 48 + headerPart + 10 + wrapped},
        {u"", body.c_str(), u"", 0, 48 + wrapped},
        {u"Head", u"", u"", 0, 48 + headerPart},
        {u"", u"", u"", 0, 48},
        {u"", u"", u"", 2, 48 + 24 + 8},
        {u"Head", body.c_str(), u"Foot", 2, 48 + headerPart + 10 + wrapped + 8 + hf.LineAdvance() + 8 + 24 + 8},
        {u"Head", body.c_str(), u"Foot", 3, 48 + headerPart + 10 + wrapped + 8 + 24 + 8},
        {u"", u"", u"Foot", 0, 48 + hf.LineAdvance()},
    };
    for (const Case& c : cases) {
        Dialog d(1, false, c.header, c.bodyText, c.footer, c.mode);
        // The message adds the first code unit of header and footer, 0 when empty, to tell the
        // cases apart.
        EXPECT_EQ(d.GetPreferredHeight(400), c.expect) << c.mode << " " << int(c.header[0]) << int(c.footer[0]);
    }
}

// Title and text fonts become new font objects with the same height, while the button font pointer
// is handed to both buttons as it is.
TEST(Dialog, FontsAreCopiedForTextAndSharedForButtons)
{
    TestWidgetApp app;
    Dialog d(1, false, u"", u"", u"", 1);
    SysFont font("Arial", 9, 0);
    d.SetTitleFont(&font);
    d.SetTextFont(&font);
    ASSERT_NE(d.headerFont, nullptr);
    EXPECT_NE(d.headerFont.get(), &font);
    EXPECT_EQ(d.headerFont->Height(), font.Height());
    EXPECT_NE(d.bodyFont.get(), &font);
    d.SetButtonFont(&font);
    EXPECT_EQ(d.yesButton->font, &font);
    EXPECT_EQ(d.noButton->font, &font);
}

// Pixels of a pure-ish colour channel mix.
int CountPixels(MemoryImage& image, const std::function<bool(int r, int g, int b)>& match)
{
    int n = 0;
    const uint32_t* p = image.Pixels();
    // Each pixel is read as a word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    for (int i = 0; i < image.width * image.height; ++i)
        n += match((p[i] >> 16) & 255, (p[i] >> 8) & 255, p[i] & 255) ? 1 : 0;
    return n;
}

TEST(Dialog, FooterLineIsDrawnUnlessItLabelsTheButton)
{
    TestWidgetApp app;
    // Colour slot 2 is set to pure green below. Green pixels are expected only in mode 2, where
    // the footer is a line of its own; in mode 3 the footer is the button's label.
    auto green = [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; };
    for (int mode : {2, 3}) {
        Dialog d(1, false, u"Header", u"Body text", u"FOOTER", mode);
        d.SetBounds(0, 0, 400, 300);
        d.SetColor(2, Color(0, 255, 0));
        MemoryImage image(nullptr);
        image.Resize(400, 300);
        Graphics g(&image);
        d.Draw(g);
        EXPECT_EQ(CountPixels(image, green) > 0, mode == 2) << mode;
        // The panel: face inside the outline, half-transparent shadow outside.
        const uint32_t* p = image.Pixels();
        // The indices are y * 400 + x, at (15, 20), (12, 12) and (395, 100); the last sits right
        // of the panel, and its alpha byte is 128.
        EXPECT_EQ(p[20 * 400 + 15], 0xFF505050u);
        EXPECT_EQ(p[12 * 400 + 12], 0xFFFFFFFFu);
        EXPECT_EQ(p[100 * 400 + 395] >> 24, 128u);
    }
}

TEST(Dialog, BackgroundImageIsDrawnFramedIntoThePanel)
{
    TestWidgetApp app;
    MemoryImage background(nullptr);
    background.Resize(30, 30);
    Dialog d(1, false, u"", u"", u"", 0);
    d.backgroundImage = &background;
    d.frameInsets = {2, 3, 4, 5};
    d.SetBounds(0, 0, 100, 80);
    RecordingImage image(100, 80);
    Graphics g(&image);
    d.Draw(g);
    // Nothing of the rectangle panel, only pieces of the image.
    ASSERT_FALSE(image.calls.empty());
    // Every recorded call is checked, so any rectangle fill or outline anywhere in the drawing
    // fails.
    for (const SlotCall& c : image.calls) {
        EXPECT_NE(c.slot, "FillRectangle");
        EXPECT_NE(c.slot, "OutlineRectangle");
    }
}

// Attaching the dialog puts its two buttons right after it and before anything attached later.
// Raising it brings the buttons along, and detaching takes all three out and clears the buttons'
// manager.
TEST(Dialog, ButtonsFollowTheDialogIntoAndOutOfTheManagerAndInOrder)
{
    TestWidgetApp app;
    WidgetManager& wm = *app.manager;
    Widget other;
    other.SetBounds(0, 0, 10, 10);
    auto d = std::make_unique<Dialog>(1, false, u"", u"", u"", 1);
    d->SetBounds(100, 100, 300, 200);
    wm.AttachChild(d.get());
    wm.AttachChild(&other);
    EXPECT_EQ(Children(wm), (std::vector<Widget*>{d.get(), d->yesButton.get(), d->noButton.get(), &other}));
    EXPECT_EQ(d->yesButton->manager, &wm);
    wm.RaiseToTop(d.get());
    EXPECT_EQ(Children(wm).front(), &other);
    EXPECT_EQ(Children(wm)[1], d.get()); // the buttons right above the dialog
    wm.DetachChild(d.get());
    EXPECT_EQ(Children(wm), (std::vector<Widget*>{&other}));
    EXPECT_EQ(d->yesButton->manager, nullptr);

    // Deleting a dialog still attached takes its buttons out too.
    wm.AttachChild(d.get());
    d.reset();
    EXPECT_EQ(Children(wm), (std::vector<Widget*>{&other}));
}

// Dialog 9 in mode 2: clicking the no button reports press then depress with id 1001, and the
// release stores 1001 as the result.
TEST(Dialog, ReportsItsButtonsAndStoresTheResultOnRelease)
{
    TestWidgetApp app;
    DialogLog log;
    Dialog d(9, false, u"", u"", u"", 2);
    d.dialogListener = &log;
    d.SetBounds(100, 100, 300, 200);
    app.manager->AttachChild(&d);
    Click(*app.manager, Centre(*d.noButton));
    EXPECT_EQ(log.calls, (Calls{"press 9 1001", "depress 9 1001"}));
    EXPECT_EQ(d.result, 1001);
    // Other ids are ignored.
    log.calls.clear();
    d.ButtonPress(5);
    d.ButtonDepress(5);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(d.result, 1001);
    // Released off the button: pressed, no result.
    Dialog e(10, false, u"", u"", u"", 2);
    e.dialogListener = &log;
    // Placed lower so the two dialogs do not overlap: y 400 to 550 against 100 to 300.
    e.SetBounds(100, 400, 300, 150);
    app.manager->AttachChild(&e);
    const Point p = Centre(*e.yesButton);
    app.manager->HandleMouseMove(p.x, p.y);
    app.manager->HandleMouseDown(p.x, p.y, CLICK_LEFT);
    // Down and up happen at different points; the up at (700, 10) is off the yes button.
    app.manager->HandleMouseMove(700, 10);
    app.manager->HandleMouseUp(700, 10, CLICK_LEFT);
    EXPECT_EQ(log.calls, (Calls{"press 10 1000"}));
    EXPECT_EQ(e.result, DIALOG_NO_RESULT);
}

// No TestWidgetApp exists yet, so TheWidgetApp() is null while button calls, waits and a drag run.
TEST(Dialog, WithoutListenerAndWithoutApplicationNothingCrashes)
{
    ASSERT_EQ(TheWidgetApp(), nullptr);
    Dialog d(3, true, u"Head", u"Body", u"", 1);
    EXPECT_EQ(d.dialogListener, nullptr);
    d.ButtonPress(1000);
    d.ButtonDepress(1001);
    EXPECT_EQ(d.result, 1001);
    // A result is already stored, so the wait returns it with no application to step.
    EXPECT_EQ(d.WaitForResult(true), 1001);
    d.OnMouseDownButton(5, 5, 0, 1); // a drag without an application for the cursor
    d.OnMouseDrag(10, 10);
    d.OnMouseUpButton(10, 10, 0, 1);
    EXPECT_FALSE(d.dragging);
    Dialog fresh(4, true, u"", u"", u"", 0);
    EXPECT_EQ(fresh.WaitForResult(true), DIALOG_NO_RESULT);

    // Clicked through a manager whose application gives no listener.
    TestWidgetApp app;
    Dialog shown(5, false, u"", u"", u"", 1);
    shown.SetBounds(0, 0, 300, 200);
    app.manager->AttachChild(&shown);
    Click(*app.manager, Centre(*shown.yesButton));
    EXPECT_EQ(shown.result, 1000);
}

// One drag scenario: the button used, where the mouse goes after grabbing at (150, 120), whether a
// drag starts, and the dialog's top-left afterwards.
struct DragCase {
    const char* name;
    ClickCode code;
    Point to;
    bool drags;
    Point expect; // the dialog's position after the move
};

TEST(Dialog, DragsWithSingleLeftOrMiddleClickWithinTheManager)
{
    // The dialog is 200 by 100 at (100, 100) in an 800 by 600 manager, grabbed at (150, 120), so
    // moving to (180, 140) moves it by 30, 20. The position clamps to -8 at left and top, and to
    // 800 - 200 + 8 = 608 and 600 - 100 + 8 = 508 at right and bottom.
    const DragCase cases[] = {
        {"left by 30,20", CLICK_LEFT, {180, 140}, true, {130, 120}},
        {"far left and up", CLICK_LEFT, {-900, -900}, true, {-8, -8}},
        {"far right and down", CLICK_LEFT, {5000, 5000}, true, {608, 508}},
        {"middle", CLICK_MIDDLE, {180, 140}, true, {130, 120}},
        {"right", CLICK_RIGHT, {180, 140}, false, {100, 100}},
        {"double", CLICK_LEFT_DOUBLE, {180, 140}, false, {100, 100}},
    };
    for (const DragCase& c : cases) {
        TestWidgetApp app(800, 600);
        Dialog d(1, false, u"", u"", u"", 1);
        d.SetBounds(100, 100, 200, 100);
        app.manager->AttachChild(&d);
        const Rect yesBefore = d.yesButton->GetBounds();
        app.manager->HandleMouseMove(150, 120);
        app.manager->HandleMouseDown(150, 120, c.code);
        EXPECT_EQ(d.dragging, c.drags) << c.name;
        app.manager->HandleMouseMove(c.to.x, c.to.y);
        EXPECT_EQ(Point(d.x, d.y), c.expect) << c.name;
        EXPECT_EQ(d.yesButton->x - d.x, yesBefore.x - 100) << c.name; // the buttons came along
        if (c.drags) {
            // The grab point stays at least 8 inside the left and top edges and at most width - 9
            // or height - 9 from them.
            EXPECT_GE(d.grabX, 8) << c.name;
            EXPECT_LE(d.grabX, d.width - 9) << c.name;
            EXPECT_GE(d.grabY, 8) << c.name;
            EXPECT_LE(d.grabY, d.height - 9) << c.name;
        }
        app.manager->HandleMouseUp(c.to.x, c.to.y, c.code);
        EXPECT_FALSE(d.dragging) << c.name;
        // A drag refreshes the cursor twice, with number 2 as it starts and 0 as it ends; a press
        // that does not drag refreshes nothing.
        EXPECT_EQ(app.cursorRefreshes, c.drags ? (std::vector<int>{2, 0}) : std::vector<int>{}) << c.name;
    }
}

TEST(Dialog, GrabPointStaysInsideAfterAStoppedDrag)
{
    TestWidgetApp app(800, 600);
    Dialog d(1, false, u"", u"", u"", 0);
    d.SetBounds(100, 100, 200, 100);
    app.manager->AttachChild(&d);
    app.manager->HandleMouseMove(110, 110);
    app.manager->HandleMouseDown(110, 110, CLICK_LEFT); // grab (10, 10)
    app.manager->HandleMouseMove(-400, 110);            // stops at -8
    EXPECT_EQ(d.x, -8);
    EXPECT_EQ(d.grabX, 8); // -510 + 100 + 8 would leave the dialog
    EXPECT_EQ(d.grabY, 10);
    // Moving back right follows from the clamped grab point: the mouse is
    // 58 into the dialog, 50 past the grab point.
    app.manager->HandleMouseMove(50, 110);
    // x = 50 - 8 = 42.
    EXPECT_EQ(d.x, 42);
}

// WaitForResult steps the application until a result appears. The click in step 3 stores 1000, and
// the loop ends after that step; with close set, the application's CloseDialog gets id 6.
TEST(Dialog, WaitForResultEndsOnAResultAndClosesWhenAsked)
{
    for (bool close : {false, true}) {
        TestWidgetApp app;
        Dialog d(6, true, u"", u"", u"", 2);
        d.SetBounds(100, 100, 300, 200);
        app.manager->AttachChild(&d);
        // The step always returns true, so only the click ends the loop.
        app.onAppStep = [&d](TestWidgetApp& a) {
            if (a.appSteps == 3)
                Click(*a.manager, Centre(*d.yesButton));
            return true;
        };
        EXPECT_EQ(d.WaitForResult(close), 1000);
        EXPECT_EQ(app.appSteps, 3);
        EXPECT_EQ(app.closedDialogs, close ? std::vector<int>{6} : std::vector<int>{});
        app.manager->DetachChild(&d);
    }
}

// Three ways the wait ends with no result: the dialog detached during a step, the application's
// step returning false, and the dialog never attached.
TEST(Dialog, WaitForResultEndsWithNoResultOnDetachOrApplicationExit)
{
    {
        TestWidgetApp app;
        Dialog d(6, false, u"", u"", u"", 2);
        app.manager->AttachChild(&d);
        app.onAppStep = [&d](TestWidgetApp& a) {
            if (a.appSteps == 2)
                a.manager->DetachChild(&d);
            return true;
        };
        EXPECT_EQ(d.WaitForResult(true), DIALOG_NO_RESULT);
        EXPECT_EQ(app.appSteps, 2);
        // Taken out by someone else: its id is not closed again (it may
        // belong to a new dialog by now).
        EXPECT_TRUE(app.closedDialogs.empty());
    }
    {
        TestWidgetApp app;
        Dialog d(7, false, u"", u"", u"", 2);
        app.manager->AttachChild(&d);
        // Steps 1 to 3 return true and step 4 returns false, so four steps run; with close set, id
        // 7 is then closed.
        app.onAppStep = [](TestWidgetApp& a) { return a.appSteps < 4; };
        EXPECT_EQ(d.WaitForResult(true), DIALOG_NO_RESULT);
        EXPECT_EQ(app.appSteps, 4);
        EXPECT_EQ(app.closedDialogs, std::vector<int>{7});
        app.manager->DetachChild(&d);
    }
    {
        // Not shown at all: no step runs.
        TestWidgetApp app;
        Dialog d(8, false, u"", u"", u"", 2);
        EXPECT_EQ(d.WaitForResult(false), DIALOG_NO_RESULT);
        EXPECT_EQ(app.appSteps, 0);
    }
}

// The step clicks the no button and then deletes the dialog. The wait still returns the 1001 the
// click stored and closes no id, and the deletion took the dialog and its buttons out of the
// manager.
TEST(Dialog, WaitForResultSurvivesTheDialogBeingDeletedDuringAStep)
{
    TestWidgetApp app;
    auto* d = new Dialog(6, false, u"", u"", u"", 2);
    d->SetBounds(100, 100, 300, 200);
    app.manager->AttachChild(d);
    app.onAppStep = [&d](TestWidgetApp& a) {
        Click(*a.manager, Centre(*d->noButton));
        delete d;
        return true;
    };
    EXPECT_EQ(d->WaitForResult(true), 1001);
    EXPECT_TRUE(app.closedDialogs.empty());
    EXPECT_TRUE(app.manager->children.empty());
}

// Dialog buttons.

struct NoListener : ButtonListener {};

// With no frame image the button makes seven recorded calls, the first filling the whole 10 by 6
// area in 212,212,212.
TEST(DialogButton, WithoutAFrameImageDrawsLikeAButton)
{
    NoListener listener;
    DialogButton b(1000, &listener);
    b.width = 10;
    b.height = 6;
    RecordingImage image(10, 6);
    Graphics g(&image);
    b.Draw(g);
    ASSERT_EQ(image.calls.size(), 7u);
    EXPECT_EQ(image.calls[0].rect, Rect(0, 0, 10, 6));
    EXPECT_EQ(image.calls[0].color, Color(212, 212, 212));
}

// Drawn once up and once pressed and hovered: each call of the down drawing sits 2 right and 3
// lower. The frame image comes first and the label last.
TEST(DialogButton, AWholeFrameImageMovesWithTheLabelWhenDown)
{
    NoListener listener;
    MemoryImage frame(nullptr);
    frame.Resize(30, 30);
    SysFont font("Arial", 10, 0);
    auto draw = [&](bool down) {
        DialogButton b(1000, &listener);
        b.width = 90;
        b.height = 30;
        b.frameImage = &frame;
        b.label = u"OK";
        b.SetFont(&font);
        b.downShiftX = 2;
        b.downShiftY = 3;
        b.pressed = b.hovered = down;
        RecordingImage image(200, 100);
        Graphics g(&image);
        g.transX = g.transY = 10;
        b.Draw(g);
        EXPECT_EQ(g.transX, 10.0f); // the shift is undone
        return image.calls;
    };
    const std::vector<SlotCall> up = draw(false);
    const std::vector<SlotCall> down = draw(true);
    ASSERT_GT(up.size(), 1u);
    ASSERT_EQ(up.size(), down.size());
    for (size_t i = 0; i < up.size(); ++i) {
        EXPECT_EQ(down[i].x, up[i].x + 2) << i;
        EXPECT_EQ(down[i].y, up[i].y + 3) << i;
    }
    EXPECT_EQ(up.front().source, &frame);
    EXPECT_NE(up.back().source, &frame); // the label last
}

// The sheet holds four 30-wide parts side by side: normal, over, down and disabled. Each frame
// piece must come from the part for the state. A disabled rect of height 0 counts as no disabled
// part, so the normal part is used.
TEST(DialogButton, SheetLooksPickTheirPartAndOnlyTheLabelMovesWhenDown)
{
    NoListener listener;
    MemoryImage sheet(nullptr);
    sheet.Resize(120, 30);
    const Rect normalPart(0, 0, 30, 30), overPart(30, 0, 30, 30), downPart(60, 0, 30, 30),
        disabledPart(90, 0, 30, 30);
    struct Case {
        const char* name;
        bool pressed, hovered, disabled;
        Rect disabledRect;
        Rect part;
    };
    const Case cases[] = {
        {"normal", false, false, false, disabledPart, normalPart},
        {"hovered", false, true, false, disabledPart, overPart},
        {"down", true, true, false, disabledPart, downPart},
        {"disabled", false, false, true, disabledPart, disabledPart},
        {"disabled without a part", false, false, true, Rect(90, 0, 30, 0), normalPart},
    };
    for (const Case& c : cases) {
        DialogButton b(1000, &listener);
        b.width = 90;
        b.height = 30;
        b.frameImage = &sheet;
        b.normalRect = normalPart;
        b.overRect = overPart;
        b.downRect = downPart;
        b.disabledRect = c.disabledRect;
        b.label = u"OK";
        b.labelOffsetX = 4;
        b.labelOffsetY = -2;
        b.pressed = c.pressed;
        b.hovered = c.hovered;
        b.disabled = c.disabled;
        RecordingImage image(200, 100);
        Graphics g(&image);
        g.transX = g.transY = 10;
        b.Draw(g);
        ASSERT_NE(b.font, nullptr) << c.name;
        // No font was given, so Draw made one.
        EXPECT_EQ(static_cast<SysFont*>(b.font)->Platform()->Request().height, -16) << c.name; // 12 points
        ASSERT_GT(image.calls.size(), 1u) << c.name;
        // Every call but the last is a frame piece; the last is the label.
        for (size_t i = 0; i + 1 < image.calls.size(); ++i) {
            const SlotCall& call = image.calls[i];
            EXPECT_EQ(call.source, &sheet) << c.name;
            const Rect inside = call.sourceRect.Intersection(c.part);
            EXPECT_EQ(inside, call.sourceRect) << c.name << " piece " << i;
        }
        const bool down = c.pressed && c.hovered && !c.disabled;
        const Font& f = *b.font;
        const int ascent = f.Ascent();
        // The label is centred in the 90-wide button plus labelOffsetX 4. Its baseline is
        // labelOffsetY -2 plus half of ascent + 30 - ascent / 6 - extra line gap - 1.
        const int labelX = (90 - f.WidthOfText(u"OK", 1, 1, 0)) / 2 + 4;
        const int labelY = -2 + (ascent + 30 - ascent / 6 - f.ExtraLineGap() - 1) / 2;
        const SlotCall& label = image.calls.back();
        // Only the label moves when down, by 1 each way. The recorded y is the baseline less the
        // ascent, and 10 is the graphics translation.
        EXPECT_EQ(label.x, 10 + labelX + (down ? 1 : 0)) << c.name;
        EXPECT_EQ(label.y, 10 + labelY - ascent + (down ? 1 : 0)) << c.name;
    }
}

// The application side: showing, closing and the listener mapping.

TEST(QuibAppDialogs, ShowDialogSizesAnUnsizedDialogAndPushesAModalLayer)
{
    DialogApp app;
    WidgetManager& wm = *app.GetWidgetManager();
    // A dialog made while the application exists gets the application as its listener.
    auto* d = new Dialog(4, true, u"Question", u"Are you sure?", u"", 1);
    EXPECT_EQ(d->dialogListener, static_cast<DialogListener*>(&app));
    app.ShowDialog(d);
    // An unsized dialog becomes 400 wide and centred, (800 - 400) / 2 = 200, with its preferred
    // height for that width.
    EXPECT_EQ(d->GetBounds(), Rect(200, 120, 400, d->GetPreferredHeight(400)));
    EXPECT_EQ(Children(wm), (std::vector<Widget*>{d, d->yesButton.get(), d->noButton.get()}));
    // The modal dialog is the base of the one layer; the later non-modal dialog adds none.
    EXPECT_EQ(wm.modalBase, d);
    EXPECT_EQ(app.DialogMap().at(4).get(), d);
    EXPECT_EQ(app.DialogList(), (std::list<Dialog*>{d}));

    // A sized, non-modal dialog keeps its bounds and pushes no layer.
    auto* e = new Dialog(5, false, u"", u"", u"", 0);
    e->SetBounds(1, 2, 30, 40);
    app.ShowDialog(e);
    EXPECT_EQ(e->GetBounds(), Rect(1, 2, 30, 40));
    EXPECT_EQ(wm.modalBase, d);
    EXPECT_EQ(wm.modalLayers.size(), 1u);
    EXPECT_EQ(app.DialogList(), (std::list<Dialog*>{d, e}));
}

TEST(QuibAppDialogs, ShowingAnIdAgainClosesTheOldDialog)
{
    DialogApp app;
    auto* first = new Dialog(4, true, u"", u"", u"", 2);
    auto* second = new Dialog(4, true, u"", u"", u"", 2);
    app.ShowDialog(first);
    // Showing the same dialog again changes nothing. A different dialog with the same id replaces
    // it, detaches the old one and queues it for deferred deletion, and one modal layer remains.
    app.ShowDialog(first); // already open: nothing
    EXPECT_EQ(app.DialogList().size(), 1u);
    app.ShowDialog(second);
    EXPECT_EQ(app.DialogMap().at(4).get(), second);
    EXPECT_EQ(app.DialogList(), (std::list<Dialog*>{second}));
    EXPECT_EQ(first->manager, nullptr);
    EXPECT_TRUE(app.DeferredDeletes().Contains(first));
    EXPECT_EQ(app.GetWidgetManager()->modalBase, second);
    EXPECT_EQ(app.GetWidgetManager()->modalLayers.size(), 1u);
    app.FlushDeferredDeletes();
}

TEST(QuibAppDialogs, CloseDialogDetachesPopsTheLayerAndDefersTheDeletion)
{
    DialogApp app;
    WidgetManager& wm = *app.GetWidgetManager();
    Widget beneath;
    beneath.SetBounds(0, 0, 800, 600);
    beneath.takesFocus = true;
    wm.AttachChild(&beneath);
    wm.SetFocusWidget(&beneath);
    auto* d = new Dialog(4, true, u"", u"", u"", 2);
    app.ShowDialog(d);
    // Opening the modal layer clears the focus, and closing it hands the focus back to the widget
    // that had it.
    EXPECT_EQ(wm.focusWidget, nullptr); // the layer took the focus
    app.CloseDialog(99);                // no such dialog: nothing
    EXPECT_EQ(app.DialogList().size(), 1u);
    app.CloseDialog(4);
    EXPECT_TRUE(app.DialogMap().empty());
    EXPECT_TRUE(app.DialogList().empty());
    EXPECT_EQ(Children(wm), (std::vector<Widget*>{&beneath}));
    EXPECT_EQ(wm.modalBase, nullptr);
    EXPECT_TRUE(wm.modalLayers.empty());
    EXPECT_EQ(wm.focusWidget, &beneath); // given back
    EXPECT_TRUE(app.DeferredDeletes().Contains(d));
    // Only this flush deletes the dialog; CloseDialog just queued it.
    app.FlushDeferredDeletes();
    EXPECT_TRUE(app.DeferredDeletes().Empty());
    wm.DetachChild(&beneath);
}

TEST(QuibAppDialogs, DialogButtonsBecomeTheApplicationsButtonIds)
{
    struct Case {
        bool second;
        int id;
    };
    // Dialog 4's yes button reaches the application as 2000 + 4 = 2004 and its no button as 3000 +
    // 4 = 3004. Dialog button ids 7 and 1002 reach no application handler.
    for (const Case& c : {Case{false, 2004}, Case{true, 3004}}) {
        DialogApp app;
        auto* d = new Dialog(4, true, u"", u"Really?", u"", 1);
        app.ShowDialog(d);
        Click(*app.GetWidgetManager(), Centre(c.second ? *d->noButton : *d->yesButton));
        const std::string id = std::to_string(c.id);
        EXPECT_EQ(app.calls, (Calls{"press " + id, "depress " + id}));
        EXPECT_EQ(d->result, c.second ? 1001 : 1000);
    }
    DialogApp app;
    app.OnDialogButtonPress(4, 7);
    app.OnDialogButtonDepress(4, 1002);
    EXPECT_TRUE(app.calls.empty());
}

TEST(QuibAppDialogs, AButtonMayCloseItsOwnDialogFromItsHandler)
{
    DialogApp app;
    WidgetManager& wm = *app.GetWidgetManager();
    auto* d = new Dialog(4, true, u"", u"Quit?", u"", 1);
    app.ShowDialog(d);
    // 3004 - 3000 gives dialog 4, so the dialog closes during its own button's release; the
    // manager must then hold no pressed or hover pointer to it.
    app.onDepress = [&app](int id) { app.CloseDialog(id - 3000); };
    const Point p = Centre(*d->noButton);
    Click(wm, p);
    EXPECT_EQ(app.calls, (Calls{"press 3004", "depress 3004"}));
    EXPECT_TRUE(wm.children.empty());
    EXPECT_EQ(wm.pressedWidget, nullptr);
    EXPECT_EQ(wm.hoverWidget, nullptr);
    app.FlushDeferredDeletes();
    // The mouse goes on over where the dialog was.
    wm.HandleMouseMove(p.x + 1, p.y);
    Click(wm, p);
    EXPECT_EQ(app.calls.size(), 2u);
}

TEST(QuibAppDialogs, OpenDialogsGoWithTheApplication)
{
    // Two dialogs are still open when the application is destroyed: it deletes them and
    // unregisters itself as the widget application.
    auto app = std::make_unique<DialogApp>();
    app->ShowDialog(new Dialog(1, true, u"", u"", u"", 2));
    app->ShowDialog(new Dialog(2, false, u"", u"", u"", 1));
    app.reset(); // the leak checker sees anything left behind
    EXPECT_EQ(TheWidgetApp(), nullptr);
}

} // namespace
} // namespace Quib
