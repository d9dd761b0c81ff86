// The tutorial: steps read from the scene document, the player's position
// in them, the hooks that gate clicks, uses and closings, and its boxes.
#include "framework/graphics/Image.h"
#include "framework/widgets/Widget.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/QstXmlElement.h"
#include "tests/quest/PoolTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace Quib::Testing {
namespace {

// The player's tutorial state lives in the single GameControllerCommon instance and is shared by
// every test. The fixture therefore sets it to shown, step 0, both before and after each test. The
// frame gives every box its back, text and close layers.
class TutorTest : public ::testing::Test {
protected:
    TutorTest()
    {
        Player().showTutorial = true;
        Player().currentTutorialStep = 0;
        frame.layers.push_back(MakeOpaqueLayer("_back", 100, 100, 200, 100));
        frame.layers.push_back(MakeOpaqueLayer("text", 110, 110, 180, 50));
        frame.layers.push_back(MakeOpaqueLayer("close/close_in", 150, 170, 80, 20));
        frame.layers.push_back(MakeOpaqueLayer("close/close_ac", 150, 170, 80, 20));
        tutor.frameLayout = &frame;
    }
    ~TutorTest() override
    {
        // Detaches the boxes the tutor added to owner before the members are destroyed.
        owner.DetachAllChildren(true, false);
        Player().showTutorial = true;
        Player().currentTutorialStep = 0;
    }
    static PlayerInfo& Player() { return GameControllerCommon::Instance().Player(); }
    // Builds a bare step of the given kind, with text key "tut" and centre (300, 300). Tests then
    // set only the fields they exercise.
    static QstTutorStep Step(QstTutorStepKind kind, const std::string& item = "", const std::string& state = "")
    {
        QstTutorStep step;
        step.kind = kind;
        step.itemName = item;
        step.itemState = state;
        step.textKey = "tut";
        step.centerX = 300;
        step.centerY = 300;
        return step;
    }
    // The boxes the owner holds that are not closing.
    int OpenBoxes()
    {
        int n = 0;
        // Counts only children that are QstTutorialBox and are not closing. A box that is fading
        // out but still attached is not counted.
        for (Widget* child : owner.children) {
            auto* box = dynamic_cast<QstTutorialBox*>(child);
            n += box && !box->closing;
        }
        return n;
    }

    PoolLogCapture log;
    PsdPicture frame;
    Widget owner;
    // This member is declared last, so it is destroyed first, while the frame and owner it points
    // to still exist.
    QstTutor tutor{&owner};
};

TEST_F(TutorTest, ClickStepLetsOnlyItsItemThroughAndThenAdvances)
{
    tutor.steps = {Step(QstTutorStepKind::Click, "harbour:door", "closed"),
                   Step(QstTutorStepKind::CloseClick)};
    tutor.StartStep();
    EXPECT_EQ(OpenBoxes(), 1);
    // An item that does not match, or the right item in the wrong state, is refused and leaves the
    // step at 0.
    EXPECT_FALSE(tutor.OnClickTarget("harbour:crate", "closed"));
    EXPECT_FALSE(tutor.OnClickTarget("harbour:door", "open"));
    EXPECT_FALSE(tutor.IsClickAllowed("harbour:crate", "closed"));
    EXPECT_TRUE(tutor.IsClickAllowed("harbour:door", "closed"));
    EXPECT_EQ(Player().currentTutorialStep, 0);
    // Only the exact item and state pass, advancing the step from 0 to 1. One box stays open, now
    // for the second step.
    EXPECT_TRUE(tutor.OnClickTarget("harbour:door", "closed"));
    EXPECT_EQ(Player().currentTutorialStep, 1);
    EXPECT_EQ(OpenBoxes(), 1);
    tutor.OnCloseClick();
    // Two steps are done out of two, so the tutorial is finished and no box is left open.
    EXPECT_EQ(Player().currentTutorialStep, 2);
    EXPECT_TRUE(tutor.IsFinished());
    EXPECT_EQ(OpenBoxes(), 0);
    // Finished: everything is let through.
    EXPECT_TRUE(tutor.OnClickTarget("harbour:crate", "x"));
    EXPECT_TRUE(tutor.AllowUse("a:b", "", "c:d", ""));
    EXPECT_FALSE(tutor.IsCloseDisabled());
}

TEST_F(TutorTest, StepIndexPastTheLastStepMatchesEverything)
{
    tutor.steps = {Step(QstTutorStepKind::Click, "harbour:door")};
    // With step 7 and only one step, the index is past the end, so MatchesStep accepts any kind,
    // item and state.
    Player().currentTutorialStep = 7;
    EXPECT_TRUE(tutor.MatchesStep(QstTutorStepKind::Use, "x:y", "z"));
    EXPECT_TRUE(tutor.IsFinished());
    Player().currentTutorialStep = -3; // damaged profile
    // A tutor built while the saved step is negative starts at step 0, as current shows, and is
    // not finished.
    QstTutor fresh(&owner);
    fresh.steps = tutor.steps;
    EXPECT_FALSE(fresh.IsFinished());
    EXPECT_EQ(fresh.current, 0);
}

TEST_F(TutorTest, UseStepChecksTheDraggedItemAndStepsBackOnAFailedDrag)
{
    QstTutorStep get = Step(QstTutorStepKind::GetDrag, "harbour:rope");
    QstTutorStep use = Step(QstTutorStepKind::Use, "harbour:boat", "tied");
    use.dragName = "harbour:rope";
    use.prevTutorialOnReset = true;
    tutor.steps = {get, use};
    // Picking up the rope on the GetDrag step advances to step 1.
    EXPECT_TRUE(tutor.OnGetDrag("harbour:rope", "pool"));
    ASSERT_EQ(Player().currentTutorialStep, 1);
    // The Use step names the rope as its drag, so using the anchor on the boat is refused and the
    // step does not advance.
    EXPECT_FALSE(tutor.AllowUse("harbour:boat", "tied", "harbour:anchor", "pool"));
    // StepBack returns to the GetDrag step. This step has prevTutorialOnReset set.
    tutor.StepBack();
    EXPECT_EQ(Player().currentTutorialStep, 0);
    tutor.OnGetDrag("harbour:rope", "pool");
    // Once the rope is dragged again, the matching use is allowed and moves past the last step to
    // 2.
    EXPECT_TRUE(tutor.AllowUse("harbour:boat", "tied", "harbour:rope", "pool"));
    EXPECT_EQ(Player().currentTutorialStep, 2);
}

TEST_F(TutorTest, StepWithoutBoxWaitsSilently)
{
    QstTutorStep silent = Step(QstTutorStepKind::BookClick);
    // With noBox set, StartStep opens nothing and box stays null. The step still waits for its own
    // event.
    silent.noBox = true;
    tutor.steps = {silent, Step(QstTutorStepKind::WinMinigame)};
    tutor.StartStep();
    EXPECT_EQ(OpenBoxes(), 0);
    EXPECT_EQ(tutor.box, nullptr);
    // A minigame win is not this step's kind, so it is ignored. The book click advances, and the
    // next step, which has a box, opens one.
    tutor.OnWinMinigame();
    EXPECT_EQ(Player().currentTutorialStep, 0);
    tutor.OnBookClick();
    EXPECT_EQ(Player().currentTutorialStep, 1);
    EXPECT_EQ(OpenBoxes(), 1);
}

TEST_F(TutorTest, WinHogStepWaitsForAWonLevelOnly)
{
    QstTutorStep hog = Step(QstTutorStepKind::Click, "harbour:chest");
    // nextOnWinHog lets the matching click through without advancing; only OnWinHog advances.
    // closeFieldDisabled makes IsCloseDisabled true while this step is current.
    hog.nextOnWinHog = true;
    hog.closeFieldDisabled = true;
    tutor.steps = {hog};
    EXPECT_TRUE(tutor.IsCloseDisabled());
    EXPECT_TRUE(tutor.OnClickTarget("harbour:chest", "x"));
    EXPECT_EQ(Player().currentTutorialStep, 0);
    tutor.OnWinHog();
    EXPECT_EQ(Player().currentTutorialStep, 1);
}

TEST_F(TutorTest, BoxClosesItselfAfterItsTimeOut)
{
    QstTutorStep step = Step(QstTutorStepKind::CloseClick);
    step.timeOut = 3.0f;
    QstTutorialBox box(nullptr, &frame, step);
    // A 3-second time-out leaves the box open through 299 updates and starts it closing on the
    // 300th. So in this test each update counts as a hundredth of a second.
    for (int i = 0; i < 299; ++i)
        box.Update();
    EXPECT_FALSE(box.closing);
    box.Update();
    EXPECT_TRUE(box.closing);
}

TEST_F(TutorTest, BoxCloseButtonEndsTheTutorial)
{
    tutor.steps = {Step(QstTutorStepKind::CloseClick), Step(QstTutorStepKind::CloseClick)};
    tutor.StartStep();
    ASSERT_NE(tutor.box, nullptr);
    // Pressing the box's close button turns the tutorial off and counts it as finished, even
    // though a second step remains.
    tutor.box->ButtonDepress(0);
    EXPECT_FALSE(Player().showTutorial);
    EXPECT_TRUE(tutor.IsFinished());
}

TEST_F(TutorTest, BoxIsLaidOutAroundItsCentreAndArrow)
{
    QstTutorStep step = Step(QstTutorStepKind::CloseClick);
    step.centerX = 400;
    step.centerY = 300;
    step.arrowX = 250;
    step.arrowY = 180;
    std::unique_ptr<PsdPictureLayer> arrowLayer = MakeOpaqueLayer("arrow", 0, 0, 40, 30);
    step.arrow = std::move(arrowLayer->ownedImage);
    arrowLayer->ReleaseImage();
    QstTutorialBox box(nullptr, &frame, step);
    // The box starts at the arrow point (250, 180). The frame back is 200 wide and is centred on x
    // 400, so the back spans 300 to 500. That gives width 500 − 250 and back offset 300 − 250 =
    // 50. The text layer sits 10 right of the back, giving 60.
    EXPECT_EQ(box.x, 250);
    EXPECT_EQ(box.y, 180);
    EXPECT_EQ(box.width, 400 + 100 - 250);
    EXPECT_EQ(box.backgroundX, 300 - 250);
    EXPECT_EQ(box.textRect.x, 50 + 10);
    EXPECT_TRUE(box.AcceptsPoint(box.backgroundX + 5, box.backgroundY + 5));
    // The point (2, 2) lies on the arrow inside the box's rectangle, yet it is not accepted.
    EXPECT_FALSE(box.AcceptsPoint(2, 2)); // the arrow takes no clicks
}

class TutorReadTest : public TutorTest {
protected:
    // Records each error message. The handler returns false, and the tests expect reading to stop
    // at the first error.
    QstXmlErrorHandler Collect()
    {
        return {[this](const std::string& error, TiXmlElement*) {
            errors.push_back(error);
            return false;
        }};
    }
    // Each call adds four more layers, all at (40, 60), for the arrow and dialog_center names to
    // be looked up in. Tests that read again reuse these layers.
    bool Read(const char* xml)
    {
        document.Parse(xml);
        QstXmlElement root(document.RootElement(), Collect());
        for (const char* name : {"a_door", "c_door", "a_box", "c_box"}) {
            PsdLayerInfo info;
            info.name = name;
            info.x = 40;
            info.y = 60;
            context.layers.emplace_back(info);
        }
        return reader.DoInitFromXML(root, context);
    }

    TiXmlDocument document;
    SLoadLayerDataCont context;
    std::vector<std::string> errors;
    QstTutor reader{&owner};
};

TEST_F(TutorReadTest, StepsAreReadInOrderAndOtherElementsSkipped)
{
    // The Wait element makes no step, so two steps are read. The test expects hide_by_click and
    // no_box to set their flags even when their values are "0" and empty.
    ASSERT_TRUE(Read("<Tutorial>"
                     "<Click item_name=\"harbour:door\" item_state=\"\" lang_id=\"t1\" arrow=\"a_door\" "
                     "dialog_center=\"c_door\" hide_by_click=\"0\"/>"
                     "<Wait time=\"1\"/>"
                     "<Use item_name=\"harbour:box\" item_state=\"shut\" drag_name=\"harbour:key\" drag_state=\"\" "
                     "lang_id=\"t2\" arrow=\"a_box\" dialog_center=\"c_box\" time_out=\"2.5\" no_box=\"\"/>"
                     "</Tutorial>"));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(reader.steps.size(), 2u);
    EXPECT_EQ(reader.steps[0].kind, QstTutorStepKind::Click);
    EXPECT_TRUE(reader.steps[0].hideByClick);
    // The arrow position comes from the a_door layer at x 40, and that layer is then marked used.
    EXPECT_EQ(reader.steps[0].arrowX, 40);
    EXPECT_EQ(reader.steps[1].kind, QstTutorStepKind::Use);
    EXPECT_EQ(reader.steps[1].dragName, "harbour:key");
    EXPECT_EQ(reader.steps[1].itemState, "shut");
    EXPECT_FLOAT_EQ(reader.steps[1].timeOut, 2.5f);
    EXPECT_TRUE(reader.steps[1].noBox);
    EXPECT_FALSE(reader.steps[1].prevTutorialOnReset);
    EXPECT_TRUE(context.layers[0].used);
    // After a successful read, the first step's box is already open.
    EXPECT_NE(reader.box, nullptr); // the first step's box
}

TEST_F(TutorReadTest, ErrorsEndTheReadingWithTheStepsBefore)
{
    // The second element names a missing arrow layer. That gives one error, and reading stops with
    // only the first step kept and no box opened.
    EXPECT_FALSE(Read("<Tutorial>"
                      "<BookClick lang_id=\"t1\" arrow=\"a_door\" dialog_center=\"c_door\"/>"
                      "<Click item_name=\"harbour:door\" item_state=\"\" lang_id=\"t2\" arrow=\"nowhere\" "
                      "dialog_center=\"c_door\"/>"
                      "<BookClick lang_id=\"t3\" arrow=\"a_door\" dialog_center=\"c_door\"/>"
                      "</Tutorial>"));
    EXPECT_EQ(errors, (std::vector<std::string>{"Can't find arrow layer: nowhere"}));
    EXPECT_EQ(reader.steps.size(), 1u);
    EXPECT_EQ(reader.box, nullptr);

    errors.clear();
    // A fresh tutor reads a Use element with no drag_name from the same context, so a_door and
    // c_door are still found. The only error is the missing attribute.
    QstTutor other(&owner);
    TiXmlDocument doc;
    doc.Parse("<Tutorial><Use item_name=\"a:b\" item_state=\"\" lang_id=\"x\" arrow=\"a_door\" "
              "dialog_center=\"c_door\"/></Tutorial>");
    QstXmlElement root(doc.RootElement(), Collect());
    EXPECT_FALSE(other.DoInitFromXML(root, context));
    EXPECT_EQ(errors, (std::vector<std::string>{"Attribute \"drag_name\" not found"}));
}

TEST_F(TutorTest, HogHelpBorrowsTheLayoutsPictures)
{
    PsdPicture hogLayout;
    hogLayout.layers.push_back(MakeOpaqueLayer("tut/a_03", 20, 30, 40, 40));
    hogLayout.layers.push_back(MakeOpaqueLayer("tut/b_03", 300, 300, 100, 60));
    {
        // In its own scope, so the tutor is destroyed before the layout's picture is checked.
        QstTutor hogTutor(&owner);
        hogTutor.ShowHogHelp3(&hogLayout);
        ASSERT_EQ(owner.children.size(), 1u);
        auto* box = dynamic_cast<QstTutorialBox*>(owner.children.front());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->hideByClick);
        EXPECT_TRUE(box->hasTimeOut);
        EXPECT_FLOAT_EQ(box->timeOut, 5.0f);
        // The box's arrow is the very image object of the layout's tut/a_03 layer.
        EXPECT_EQ(box->arrow.get(), hogLayout.layers[0]->image);
    }
    // After the box is detached and the tutor has gone, the layout's layer image is still readable
    // at its 40-pixel width.
    owner.DetachAllChildren(true, false);
    // The layout still owns a picture it can draw.
    EXPECT_EQ(hogLayout.layers[0]->image->width, 40);
}

} // namespace
} // namespace Quib::Testing
