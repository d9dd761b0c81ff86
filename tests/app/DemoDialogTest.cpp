/*
 * Drives the Jump To Time and Marker List dialogs modally through a ScriptedApp, whose AppStep
 * runs one queued input step per step and ends the loop once the queue is empty. A Recorder
 * procedure logs each init and command call the dialog makes and then reacts to it, for example by
 * setting text, adding list lines or calling EndDialog. The tests check what the Show functions
 * return, the order of procedure calls, the layout in dialog units, list scrolling, and that the
 * dialog leaves DialogMap when it ends. The file also checks that RegistryWriteString writes a
 * settings value or calls a write function.
 */
#include "framework/app/DemoDialog.h"
#include "framework/app/MarkerListBox.h"
#include "framework/app/QuibAppBase.h"
#include "framework/app/RegistryString.h"
#include "framework/graphics/Font.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/SettingsFile.h"
#include "platform/WindowMessages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// An application whose loop runs scripted steps, one per application
// step, and closes when they are used up.
class ScriptedApp : public QuibAppBase {
public:
    // A fixed 800 x 600 widget space gives the dialog layout and the click coordinates a known
    // screen.
    ScriptedApp()
    {
        GetWidgetManager()->width = 800;
        GetWidgetManager()->height = 600;
        GetWidgetManager()->widgetSpaceRect = Rect(0, 0, 800, 600);
        GetWidgetManager()->windowRect = Rect(0, 0, 800, 600);
    }

    // Returning false when the queue is empty lets the modal loop end; with no steps at all a
    // dialog returns -1, as ADialogTheApplicationLeavesGivesMinusOne shows.
    bool AppStep(bool* updated) override
    {
        if (updated)
            *updated = false;
        if (steps.empty())
            return false;
        // Each step runs between EnterStep and LeaveStep of DeferredDeletes, just as a normal
        // application step is bracketed.
        DeferredDeletes().EnterStep();
        // The step leaves the queue before it runs, so a step that pushes more steps or looks at
        // the queue does not see itself.
        const std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
        DeferredDeletes().LeaveStep();
        // Counts only the steps that actually ran; JumpToTimeTakesTheTypedTextOnEnter expects 3.
        ++stepsRun;
        return true;
    }

    std::deque<std::function<void()>> steps;
    int stepsRun = 0;
};

// The defaulted equality lets EXPECT_EQ compare whole vectors of calls.
struct ProcedureCall {
    int message;
    int control;
    int code;
    bool operator==(const ProcedureCall&) const = default;
};

// Screen position plus half the size, rounded down; a widget 61 wide at x 100 gives x 130.
Point Centre(const Widget& w)
{
    const Point p = w.GetScreenPosition();
    return Point(p.x + w.width / 2, p.y + w.height / 2);
}

class DemoDialogTest : public ::testing::Test {
protected:
    // A procedure recording its calls and handing the dialog to `onCall`.
    DemoDialog::Procedure Recorder(std::function<void(DemoDialog&, const ProcedureCall&)> onCall)
    {
        // Each call stores the dialog so that later steps can reach the open dialog, and passes
        // onCall the entry just recorded.
        return [this, onCall](DemoDialog& d, int message, int control, int code) {
            dialog = &d;
            calls.push_back({message, control, code});
            onCall(d, calls.back());
        };
    }
    // Move, press and release all happen at one point with the same click code, so the full click
    // lands on the widget under p.
    void Click(const Point& p, ClickCode code)
    {
        WidgetManager& wm = *app.GetWidgetManager();
        wm.HandleMouseMove(p.x, p.y);
        wm.HandleMouseDown(p.x, p.y, code);
        wm.HandleMouseUp(p.x, p.y, code);
    }

    ScriptedApp app;
    DemoDialog* dialog = nullptr;
    std::vector<ProcedureCall> calls;
};

TEST_F(DemoDialogTest, JumpToTimeTakesTheTypedTextOnEnter)
{
    std::u16string entered;
    // Each key goes in its own application step, and Enter goes last so that both characters are
    // already in the edit.
    app.steps.push_back([&] { app.GetWidgetManager()->HandleKeyChar(u'2'); });
    app.steps.push_back([&] { app.GetWidgetManager()->HandleKeyChar(u':'); });
    app.steps.push_back([&] { app.GetWidgetManager()->HandleKeyDown(VK_RETURN); });
    // Init fills in "1:30" and selects it, so the first typed character replaces the whole
    // selection.
    const int result = ShowJumpToTimeDialog(app, Recorder([&](DemoDialog& d, const ProcedureCall& call) {
                                                if (call.message == DEMO_DIALOG_INIT) {
                                                    d.SetItemText(DEMO_ID_ITEM, u"1:30");
                                                    d.SelectItemText(DEMO_ID_ITEM);
                                                } else if (call.control == DEMO_ID_OK) {
                                                    entered = d.GetItemText(DEMO_ID_ITEM, 500);
                                                    d.EndDialog(DEMO_ID_OK);
                                                }
                                            }));
    EXPECT_EQ(result, DEMO_ID_OK);
    EXPECT_EQ(entered, u"2:"); // the selected text was replaced
    // Typed characters call no procedure; only init and the OK command reach it.
    EXPECT_EQ(calls, (std::vector<ProcedureCall>{{DEMO_DIALOG_INIT, 0, 0}, {DEMO_DIALOG_COMMAND, DEMO_ID_OK, 0}}));
    EXPECT_EQ(app.stepsRun, 3);
    EXPECT_TRUE(app.DialogMap().empty()); // closed
}

TEST_F(DemoDialogTest, JumpToTimeIsLaidOutInDialogUnitsAndItsButtonsAnswer)
{
    Rect okBounds, cancelBounds, editBounds, bounds;
    // The bounds are read while the dialog is open, and then the Cancel button is clicked.
    app.steps.push_back([&] {
        bounds = dialog->GetBounds();
        okBounds = dialog->yesButton->GetBounds();
        cancelBounds = dialog->noButton->GetBounds();
        editBounds = dialog->edit->GetBounds();
        Click(Centre(*dialog->noButton), CLICK_LEFT);
    });
    // The dialog returns whatever EndDialog is given, here the control id times ten, not the
    // button's own id.
    const int result = ShowJumpToTimeDialog(app, Recorder([](DemoDialog& d, const ProcedureCall& call) {
                                                if (call.message == DEMO_DIALOG_COMMAND)
                                                    d.EndDialog(call.control * 10);
                                            }));
    EXPECT_EQ(result, DEMO_ID_CANCEL * 10);
    EXPECT_EQ(calls.back(), (ProcedureCall{DEMO_DIALOG_COMMAND, DEMO_ID_CANCEL, 0}));
    ASSERT_NE(dialog, nullptr);
    // 4 horizontal and 8 vertical units per base unit of the font.
    const DemoDialog units(DemoDialog::JUMP_TO_TIME, nullptr);
    const int bx = units.baseUnitX;
    const int by = units.baseUnitY;
    // Dialog units become pixels as units * baseUnitX / 4 across and units * baseUnitY / 8 down,
    // rounded down; with a baseUnitX of 6, 190 units would be 285 pixels.
    EXPECT_EQ(Point(bounds.x, bounds.y), Point(10 * bx / 4, 10 * by / 8));
    EXPECT_EQ(editBounds.width, 190 * bx / 4);
    EXPECT_EQ(editBounds.height, 15 * by / 8);
    EXPECT_EQ(okBounds.width, 60 * bx / 4);
    // The buttons' left edges lie 100 and 30 units in, and each is rounded on its own before the
    // difference is taken.
    EXPECT_EQ(cancelBounds.x - okBounds.x, 100 * bx / 4 - 30 * bx / 4);
    EXPECT_EQ(cancelBounds.y, okBounds.y);
    EXPECT_EQ(dialog->yesButton->label, u"Ok");
    EXPECT_EQ(dialog->noButton->label, u"Cancel");
    EXPECT_EQ(dialog->header, u"Jump To Time");
}

TEST_F(DemoDialogTest, WithoutAProcedureOkAndEscapeEndTheDialog)
{
    // Without a procedure, Escape ends the dialog with CANCEL and clicking the OK button ends it
    // with OK.
    app.steps.push_back([&] { app.GetWidgetManager()->HandleKeyDown(VK_ESCAPE); });
    EXPECT_EQ(ShowJumpToTimeDialog(app, nullptr), DEMO_ID_CANCEL);
    app.steps.push_back([&] {
        // No procedure runs, so the dialog is reached through DialogMap under its fixed id.
        DemoDialog* d = static_cast<DemoDialog*>(app.DialogMap().at(DemoDialog::kJumpToTimeDialogId).get());
        Click(Centre(*d->yesButton), CLICK_LEFT);
    });
    EXPECT_EQ(ShowJumpToTimeDialog(app, nullptr), DEMO_ID_OK);
}

TEST_F(DemoDialogTest, ADialogTheApplicationLeavesGivesMinusOne)
{
    // No steps are queued, so AppStep returns false at once; the dialog gives -1 and is removed.
    EXPECT_EQ(ShowMarkerListDialog(app, nullptr), -1);
    EXPECT_TRUE(app.DialogMap().empty());
}

TEST_F(DemoDialogTest, MarkerListReportsTheLineDoubleClicked)
{
    int64_t target = -1;
    // A single click in the middle of the second line only moves the selection and calls no
    // procedure.
    app.steps.push_back([&] {
        MarkerListBox& list = *dialog->list;
        const Point origin = list.GetScreenPosition();
        const int lineHeight = list.GetFont().Height();
        Click(Point(origin.x + 20, origin.y + lineHeight + lineHeight / 2), CLICK_LEFT); // selects only
    });
    app.steps.push_back([&] {
        MarkerListBox& list = *dialog->list;
        const Point origin = list.GetScreenPosition();
        const int lineHeight = list.GetFont().Height();
        Click(Point(origin.x + 20, origin.y + 2 * lineHeight + 1), CLICK_LEFT_DOUBLE);
    });
    const int result = ShowMarkerListDialog(
        app, Recorder([&](DemoDialog& d, const ProcedureCall& call) {
            if (call.message == DEMO_DIALOG_INIT) {
                // The third argument is kept as the line's data, and GetListData returns it.
                d.AddListLine(DEMO_ID_ITEM, u"start (00:10:00)", 100);
                d.AddListLine(DEMO_ID_ITEM, u"middle (00:05:00)", 30100);
                d.AddListLine(DEMO_ID_ITEM, u"a marker with a name far too long for the list (00:01:00)", 54100);
            } else if (call.control == DEMO_ID_ITEM && call.code == DEMO_NOTIFY_DOUBLE_CLICK) {
                target = d.GetListData(DEMO_ID_ITEM, d.GetListSelection(DEMO_ID_ITEM));
                d.EndDialog(DEMO_ID_OK);
            }
        }));
    EXPECT_EQ(result, DEMO_ID_OK);
    EXPECT_EQ(target, 54100);
    EXPECT_EQ(calls.size(), 2u); // the single click told nothing
    ASSERT_NE(dialog, nullptr);
}

TEST_F(DemoDialogTest, MarkerListScrollsToItsWidestLineAndLastLine)
{
    MarkerListBox* list = nullptr;
    int extent = 0, width = 0, lines = 0;
    // Read inside a step while the list is open, because the dialog is gone once the Show function
    // returns.
    bool vertical = false, horizontal = false;
    app.steps.push_back([&] {
        list = dialog->list.get();
        extent = list->extent;
        width = list->width;
        lines = int(list->lines.size());
        vertical = list->verticalBar->visible;
        horizontal = list->horizontalBar->visible;
        // With a procedure, Escape arrives as a CANCEL command, and the procedure must end the
        // dialog itself.
        app.GetWidgetManager()->HandleKeyDown(VK_ESCAPE);
    });
    const int result = ShowMarkerListDialog(app, Recorder([&](DemoDialog& d, const ProcedureCall& call) {
                                                if (call.message == DEMO_DIALOG_INIT) {
                                                    for (int i = 0; i < 200; ++i)
                                                        d.AddListLine(DEMO_ID_ITEM,
                                                                      std::u16string(i == 50 ? 120 : 5, u'W'), i);
                                                } else if (call.control == DEMO_ID_CANCEL) {
                                                    d.EndDialog(DEMO_ID_CANCEL);
                                                }
                                            }));
    EXPECT_EQ(result, DEMO_ID_CANCEL);
    EXPECT_EQ(lines, 200);
    // extent is the width of the widest line, and exceeding the list's width is what makes the
    // horizontal bar visible.
    EXPECT_GT(extent, width);
    EXPECT_TRUE(vertical);
    EXPECT_TRUE(horizontal);
}

TEST(RegistryWriteString, WritesTheTextAsAStringValue)
{
    TempDir dir;
    SettingsFile settings(dir / "key.settings");
    EXPECT_TRUE(RegistryWriteString(settings, "DemoJumpTime", "1:30"));
    EXPECT_TRUE(RegistryWriteString(settings, "Test3D\\RuntimeError", "DrawPrimitive: DDERR_GENERIC"));
    // A fresh SettingsFile on the same path shows that the values reached the file itself.
    SettingsFile reread(dir / "key.settings");
    std::string text;
    ASSERT_TRUE(reread.ReadString("DemoJumpTime", text));
    EXPECT_EQ(text, "1:30");
    ASSERT_TRUE(reread.ReadString("Test3D\\RuntimeError", text));
    EXPECT_EQ(text, "DrawPrimitive: DDERR_GENERIC");

    // Through a write function: the bytes and their count, as REG_SZ.
    std::vector<std::string> writes;
    // The write function records name, type and bytes, and refuses only the name "refused".
    const RegistryWriteFunction write = [&](std::string_view name, uint32_t type, const void* data, size_t size) {
        writes.push_back(std::string(name) + "/" + std::to_string(type) + "/" +
                         std::string(static_cast<const char*>(data), size));
        return name != "refused";
    };
    // The text goes out as exactly its own bytes with type 1, with no terminator added: "xyz" is
    // three bytes.
    EXPECT_TRUE(RegistryWriteString(write, "A", "xyz"));
    // Empty text still makes the call with zero bytes, and the function's refusal comes back as
    // false.
    EXPECT_FALSE(RegistryWriteString(write, "refused", ""));
    // An empty write function gives false and records nothing.
    EXPECT_FALSE(RegistryWriteString(RegistryWriteFunction(), "A", "x"));
    EXPECT_EQ(writes, (std::vector<std::string>{"A/1/xyz", "refused/1/"}));
}

} // namespace
} // namespace Quib
