#pragma once
// A demo scene with close-up puzzles in a headless application: the scene
// fixture plus the puzzles' frame, help dialog and skip control.
#include "src/game/minigames/QstFieldMinigame.h"
#include "tests/support/SceneAppTestSupport.h"

#include <string>

namespace Quib {
class ImgPart;
class QstFieldControl;
}

namespace Quib::MinigameTests {

class MinigameSceneTest : public Testing::SceneAppTest {
protected:
    // dismissTutorOnRestart: a restart also closes the help dialog.
    MinigameSceneTest(std::string sceneName, std::u16string profileName, bool dismissTutorOnRestart);

    void SetUp() override;
    void TearDown() override;
    void BeforeSceneStart() override;

    // A left press at one screen point, moves in steps, the release at the
    // other.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 6);
    // Opens the close-up by a click on its object in the main field (or,
    // with a tool, by using that inventory item, "scene:item", on it) and
    // closes the help dialog when one comes.
    QstFieldMinigame* OpenPuzzle(const std::string& objectName, const std::string& fieldName,
                                 const std::string& tool = std::string());
    void DismissTutor();
    // The centre of a picture in the field's coordinates.
    static void CentreOf(const QstFieldMinigame* field, const MinigamePicture* picture, float& fx, float& fy);
    // Saves the scene into the profile, forgets it and loads it again.
    void ReloadScene();
    void RestartScene(const std::string* savedText = nullptr);
    // Waits on the skip control, then presses it with the mouse.
    void WaitAndSkip(QstFieldMinigame* field);
    // After a win: the win actions ran once, the close-up went and the
    // profile keeps the object open and no puzzle state. A puzzle that runs
    // its win actions at once (not through the deferred win) is not marked
    // finishing and keeps only the base's attributes.
    void ExpectWonAndSaved(const std::string& fieldName, const std::string& object, bool deferredWin = true);
    // Presses one of the field's controls (close or skip) with the mouse,
    // the mouse put off by a shift the field adds to it.
    void ClickControl(QstField* field, QstFieldControl* control, int shiftX = 0, int shiftY = 0);

private:
    bool dismissTutorOnRestart;
};

} // namespace Quib::MinigameTests

namespace Quib::StudyPuzzleTests {
// The study demo scene.
class StudyTest : public MinigameTests::MinigameSceneTest {
protected:
    StudyTest() : MinigameSceneTest("study", u"solver", false) {}
};
} // namespace Quib::StudyPuzzleTests

namespace Quib::WorkshopPuzzleTests {
// The workshop demo scene.
class WorkshopTest : public MinigameTests::MinigameSceneTest {
protected:
    WorkshopTest() : MinigameSceneTest("workshop", u"maker", true) {}
};
} // namespace Quib::WorkshopPuzzleTests
