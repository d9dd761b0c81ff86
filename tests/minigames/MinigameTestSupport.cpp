/*
 * Implements the fixture for demo scenes with close-up puzzles. SetUp registers the minigame kinds
 * and allows pointer warp before the base scene fixture runs, and BeforeSceneStart loads the
 * shared close-up layouts. The helpers drive the application through its widget manager and frame
 * steps. OpenPuzzle opens a close-up by a click or by a tool's use script, then waits and closes
 * the help dialog. ReloadScene saves before RestartScene, which dismisses the help only when the
 * fixture was built to. WaitAndSkip, ClickControl and ExpectWonAndSaved cover the skip control and
 * the checks after a win.
 */
#include "tests/minigames/MinigameTestSupport.h"

#include "framework/graphics/Image.h"
#include "src/game/minigames/PointerWarp.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutorDialog.h"

namespace Quib::MinigameTests {

// The flag is kept only for RestartScene.
MinigameSceneTest::MinigameSceneTest(std::string sceneName, std::u16string profileName, bool dismissTutorOnRestart)
    : SceneAppTest(std::move(sceneName), std::move(profileName)), dismissTutorOnRestart(dismissTutorOnRestart)
{
}

void MinigameSceneTest::SetUp()
{
    RegisterMinigameKinds();
    SetPointerWarpAllowed(true);
    SceneAppTest::SetUp();
}

void MinigameSceneTest::TearDown()
{
    SceneAppTest::TearDown();
    // Pointer warp is allowed again after the base teardown, so a test that turned it off does not
    // carry that into the next test.
    SetPointerWarpAllowed(true);
}

void MinigameSceneTest::BeforeSceneStart()
{
    // The close-ups' frame and buttons, as the game loads them at start.
    LoadCommonLayouts();
}

// Moving to the start before the press makes the press land where the drag begins. The moves
// interpolate with integer division: from 0 to 100 in 6 steps they go 16, 33, 50, 66, 83, 100. The
// last step always equals the target because i equals steps.
void MinigameSceneTest::Drag(int fromX, int fromY, int toX, int toY, int steps)
{
    WidgetManager& wm = *app.GetWidgetManager();
    wm.HandleMouseMove(fromX, fromY);
    wm.HandleMouseDown(fromX, fromY, CLICK_LEFT);
    for (int i = 1; i <= steps; ++i)
        wm.HandleMouseMove(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    wm.HandleMouseUp(toX, toY, CLICK_LEFT);
}

void MinigameSceneTest::CentreOf(const QstFieldMinigame* field, const MinigamePicture* picture, float& fx, float& fy)
{
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->image, nullptr) << picture->name;
    // Subtracting the field's origin turns the picture position into field coordinates, then half
    // the image size is added. A failed ASSERT returns early and leaves fx and fy unset.
    fx = picture->x - float(field->x) + float(picture->image->width) * 0.5f;
    fy = picture->y - float(field->y) + float(picture->image->height) * 0.5f;
}

QstFieldMinigame* MinigameSceneTest::OpenPuzzle(const std::string& objectName, const std::string& fieldName,
                                                const std::string& tool)
{
    if (tool.empty()) {
        int px = 0;
        int py = 0;
        // Without a tool, a click at the centre of the object's item opens the close-up.
        ItemCentre(objectName, px, py);
        Click(px, py);
    } else {
        // The tool's use script, as a drop from the inventory runs it.
        QstItem* item = QstScene::GetItemByRef(tool);
        QstItem* object = scene->GetItem(objectName);
        EXPECT_TRUE(item && object) << tool << " on " << objectName;
        if (item && object) {
            // The tool item is put into its "pool" state before its current state's OnUse runs
            // with the object's full name and state.
            item->SetState("pool", true);
            EXPECT_TRUE(item->GetCurrentState()->OnUse(object->GetFullName(), object->GetCurrentState()->name))
                << tool << " on " << objectName;
        }
    }
    // Three frames let the close-up open before it is looked up. The field is returned even when
    // the checks fail, so callers may get null.
    Frames(3);
    auto* field = dynamic_cast<QstFieldMinigame*>(scene->GetField(fieldName));
    EXPECT_NE(field, nullptr) << fieldName;
    EXPECT_TRUE(IsOnScreen(fieldName)) << fieldName;
    DismissTutor();
    return field;
}

void MinigameSceneTest::DismissTutor()
{
    // The help's backdrop takes the first click once it has faded in.
    Frames(40);
    // After the 40 frames for fading in, the scene's children are scanned for a help dialog.
    // Without one, nothing is clicked.
    bool shown = false;
    for (Widget* child : scene->children)
        shown = shown || dynamic_cast<QstTutorDialog*>(child) != nullptr;
    if (!shown)
        return;
    // A click near the corner hits the backdrop, not the close-up's controls. Forty more frames
    // let the dialog go.
    Click(2, 2);
    Frames(40);
    for (Widget* child : scene->children)
        EXPECT_EQ(dynamic_cast<QstTutorDialog*>(child), nullptr) << "the help dialog is still shown";
}

void MinigameSceneTest::ReloadScene()
{
    // Saving first means the restart loads the scene's own saved state.
    scene->SaveState();
    RestartScene();
}

void MinigameSceneTest::RestartScene(const std::string* savedText)
{
    SceneAppTest::RestartScene(savedText);
    if (dismissTutorOnRestart)
        DismissTutor();
}

void MinigameSceneTest::WaitAndSkip(QstFieldMinigame* field)
{
    QstFieldControl* skip = field->GetSkipControl();
    ASSERT_TRUE(skip->visible);
    ASSERT_NE(skip->chargePicture, nullptr);
    // Half-second frames advance the charge. The guard of 100000 frames stops a charge that never
    // fills.
    int guard = 0;
    while (skip->chargeRatio < 1.0f && guard++ < 100000)
        Frame(0.5f);
    ASSERT_EQ(skip->chargeRatio, 1.0f);
    // Five extra frames pass between full charge and the click.
    Frames(5);
    ClickControl(field, skip);
}

void MinigameSceneTest::ClickControl(QstField* field, QstFieldControl* control, int shiftX, int shiftY)
{
    ASSERT_NE(control->chargePicture, nullptr);
    // The click goes to the middle of the charge picture: control position + charge offset + half
    // the picture size, with integer halves. The shift is subtracted so that after the field adds
    // it back, the press lands there.
    ClickField(field, float(control->x + control->chargeOffsetX + control->chargePicture->width / 2 - shiftX),
               float(control->y + control->chargeOffsetY + control->chargePicture->height / 2 - shiftY));
}

void MinigameSceneTest::ExpectWonAndSaved(const std::string& fieldName, const std::string& object, bool deferredWin)
{
    auto* field = dynamic_cast<QstFieldMinigame*>(scene->GetField(fieldName));
    ASSERT_NE(field, nullptr);
    // Three hundred frames give the win actions time to run and close the close-up. A deferred win
    // leaves the field finishing and not opened. An immediate win leaves it not finishing and
    // still opened.
    Frames(300);
    EXPECT_EQ(field->IsFinishing(), deferredWin);
    EXPECT_EQ(field->IsOpened(), !deferredWin);
    EXPECT_EQ(StateOf(object), "open") << "the OnWin actions ran";
    EXPECT_FALSE(IsOnScreen(fieldName)) << "the OnWin actions closed the close-up";
    scene->SaveState();
    const std::string saved = SavedScene();
    EXPECT_NE(saved.find("name=\"" + object + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("open"), std::string::npos) << saved;
    // A won puzzle writes no puzzle state of its own.
    if (deferredWin) {
        EXPECT_EQ(saved.find("skip_time"), std::string::npos) << saved;
    }
    // None of these kind-specific attributes may appear in the saved text after a win.
    for (const char* kind : {" is_fire_mode=", " is_chain_active=", " cur_ind=", " parts="})
        EXPECT_EQ(saved.find(kind), std::string::npos) << saved;
}

} // namespace Quib::MinigameTests
