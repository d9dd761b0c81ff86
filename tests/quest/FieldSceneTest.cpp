// Close-up fields in a loaded scene (tests/data/quest/fields/Pier): pixel
// hit tests, cursor kinds under the mouse, a popup opening, fading and
// closing on the update clock, exit labels and the actionable targets.
#include "framework/app/QuibAppBase.h"
#include "platform/FileNames.h"
#include "src/Lang.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorStep.h"
#include "tests/quest/PoolTestSupport.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "tests/quest/QstCoreTestSupport.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quib::QfieldsTest {
namespace {

// The texts file is 16-bit with a byte-order mark.
std::string Utf16File(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    // After the two marker bytes, each character becomes its own byte followed by a zero byte;
    // this holds only for characters below 128.
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Builds a display, copies the fields test data into the scene directory and writes a lang file
// holding the Town square text. It then loads Pier with its layers; main is Pier's field named
// main.
class FieldScene : public Testing::QstCoreSceneTest {
protected:
    FieldScene()
    {
        MakeTestDisplay(app, Testing::kDisplayLayouts[0]);
        std::filesystem::create_directories(dir / "data/scenes");
        std::filesystem::copy(std::string(QUIB_TEST_DATA) + "/quest/fields", dir / "data/scenes",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        dir.WriteFile("res/lang.ini", Utf16File("[Scenes]\r\nscene_Square=Town square\r\n"));
        // The cache is cleared only after the files are written, before Lang reloads and the scene
        // loads; the exit label test depends on the reloaded text.
        ClearDirectoryCache();
        Lang::Instance().Reload();
        scene = LoadOwn("Pier");
        QstScene::LoadLayers(scene);
        main = scene->GetField("main");
    }

    // own belongs to the base class, so its members are destroyed after app. Clearing it here
    // frees the scenes while the display still exists.
    ~FieldScene() override { own.clear(); } // the pictures go before the display

    // Scene picture coordinates to the main field's.
    int MainX(int px) const { return px - main->x; }
    // Both subtract the main field's position, turning scene picture coordinates into the field
    // coordinates the mouse handlers take.
    int MainY(int py) const { return py - main->y; }

    // Each frame advances 1/60 s; the fade counts below are in these frames.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            scene->UpdateScene(1.0f / 60.0f);
    }

    QuibAppBase app;
    QstScene* scene = nullptr;
    QstField* main = nullptr;
};

TEST_F(FieldScene, PierLoadsWithItsFieldsLaidOut)
{
    ASSERT_FALSE(scene->LoadFailed());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    // Four fields load, but only main is on screen before any popup opens.
    EXPECT_EQ(scene->fields.size(), 4u);
    ASSERT_EQ(scene->onScreenFields.size(), 1u);
    EXPECT_EQ(main->layers.size(), 6u); // back, the crate's two states, door, drawer, ring
    EXPECT_EQ(main->GetBounds().x, -20);
    // By the layout tests' rule, a union 64 wide starting at x 0 gives x -20 and a width of 64 + 1
    // + 40.
    EXPECT_EQ(main->GetBounds().width, 64 + 41);
    ASSERT_NE(scene->GetField("desk"), nullptr);
    EXPECT_EQ(scene->GetField("desk")->FindVisibleGroup("lamp")->members.size(), 1u);
}

TEST_F(FieldScene, CursorKindsFollowWhatIsUnderTheMouseAndHolesMiss)
{
    struct Case {
        int x, y; // scene picture coordinates
        EQstCursorType kind;
        const char* item; // hovered item, "" for a plain layer
    };
    // (18,18) lies within the crate's outline but hits the back, so hits follow the pictures'
    // pixels and not only their rectangles.
    const Case cases[] = {
        {12, 12, QST_CURSOR_USE, "crate"},
        {18, 18, QST_CURSOR_NONE, ""}, // the crate's transparent middle shows the back
        {44, 20, QST_CURSOR_LEAVE, "door"},
        {14, 33, QST_CURSOR_CLOSEUP, "drawer"},
        {60, 45, QST_CURSOR_NONE, ""},
    };
    for (const Case& c : cases) {
        main->OnMouseMove(MainX(c.x), MainY(c.y));
        ASSERT_NE(main->hoveredLayer, nullptr) << c.x << "," << c.y;
        std::string item, state;
        const bool isItem = main->hoveredLayer->GetItemAndState(item, state);
        // Item names come back prefixed with the scene name, as in Pier:crate.
        EXPECT_EQ(isItem ? item : "", *c.item ? "Pier:" + std::string(c.item) : "") << c.x << "," << c.y;
        // For the crate the test requires only some cursor, not a particular kind.
        if (c.kind != QST_CURSOR_USE)
            EXPECT_EQ(main->cursorType, c.kind) << c.x << "," << c.y;
        else
            EXPECT_NE(main->cursorType, QST_CURSOR_NONE) << c.x << "," << c.y;
    }
}

TEST_F(FieldScene, AClickOpensThePopupWhichFadesInAndClosesOnEscape)
{
    main->OnMouseMove(MainX(14), MainY(33));
    ASSERT_EQ(main->cursorType, QST_CURSOR_CLOSEUP);
    main->OnMouseDownButton(MainX(14), MainY(33), 0, 1);
    main->OnMouseUpButton(MainX(14), MainY(33), 0, 1);
    EXPECT_EQ(main->cursorType, QST_CURSOR_NONE); // the arrow until the mouse moves
    // The popup is on top after one frame.
    Frames(1);
    QstField* desk = scene->GetField("desk");
    ASSERT_EQ(scene->GetTopField(), desk);
    EXPECT_TRUE(desk->closable);
    EXPECT_TRUE(desk->framed);
    // Fading in moves 0.03 per frame (see the next test), so 34 frames reach 1 and 40 leave room.
    Frames(40);
    EXPECT_FLOAT_EQ(desk->alpha, 1.0f);
    ASSERT_EQ(scene->onScreenFields.size(), 2u);

    desk->OnKeyDown(27);
    // Fading out at 0.03 per frame leaves 1 - 33 × 0.03 = 0.01 after 33 frames, so the field is
    // still on screen. The 34th frame closes it and takes it off screen.
    Frames(33);
    EXPECT_EQ(scene->onScreenFields.size(), 2u);
    Frames(1);
    EXPECT_TRUE(desk->IsClosed());
    ASSERT_EQ(scene->onScreenFields.size(), 1u);
    EXPECT_EQ(scene->GetTopField(), main);

    // Shown again, it fades in from nothing.
    ASSERT_EQ(scene->AddPopupField("desk", true), desk);
    // Reopening returns the same field object with its alpha reset to 0.
    EXPECT_FLOAT_EQ(desk->alpha, 0.0f);
    EXPECT_FALSE(desk->IsClosed());
}

TEST_F(FieldScene, AFieldShownTwiceIsOnScreenAndUpdatedOnce)
{
    QstField* desk = scene->AddPopupField("desk", true);
    ASSERT_NE(desk, nullptr);
    // The second call adds a second on-screen entry, yet one frame moves alpha by a single step of
    // 0.03 (1.8 per second at 1/60 s), not two.
    scene->AddPopupField("desk", true);
    EXPECT_EQ(scene->onScreenFields.size(), 2u);
    Frames(1);
    EXPECT_NEAR(desk->alpha, 0.03f, 1e-6f);
}

TEST_F(FieldScene, ExitsGetOneLabelNamedAfterTheirDestination)
{
    Frames(1);
    ASSERT_EQ(main->exitLabels.size(), 1u);
    // The text is the scene_Square entry written to the lang file in the fixture.
    EXPECT_EQ(main->exitLabels[0].text, u"Town square");
    EXPECT_EQ(main->exitLabels[0].state, scene->GetItem("door")->GetCurrentState());
    // The mouse near the exit shows its label; moving away hides it again.
    main->OnMouseMove(MainX(44), MainY(20));
    EXPECT_TRUE(main->exitLabels[0].hovered);
    Frames(20);
    ASSERT_EQ(main->exitLabels.size(), 1u);
    // Twenty frames fade the label fully in.
    EXPECT_FLOAT_EQ(main->exitLabels[0].alpha, 1.0f);
    main->OnMouseMove(MainX(5), MainY(45));
    EXPECT_FALSE(main->exitLabels[0].hovered);
    Frames(20);
    // After the mouse moves away the label is either removed or faded to 0; either passes.
    EXPECT_TRUE(main->exitLabels.empty() || main->exitLabels[0].alpha == 0.0f);
}

// ring1 and ring2 open each other through four items each.
TEST_F(FieldScene, FieldsThatOpenEachOtherOfferNothingAndEndTheSearch)
{
    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    scene->CollectActionable(clicks, uses);
    // ring1 and ring2 lead only to each other, so a click that merely opens ring1 is never
    // offered.
    for (const QstClickTarget& click : clicks)
        EXPECT_NE(click.opens, "ring1") << "a loop of close-ups holds nothing to do";
    bool crateOffered = false;
    for (const QstClickTarget& click : clicks)
        crateOffered = crateOffered || click.item == scene->GetItem("crate");
    EXPECT_TRUE(crateOffered);
}

TEST_F(FieldScene, ActionsSwitchVisibleGroupsAndTheProfileKeepsThem)
{
    QstField* desk = scene->GetField("desk");
    EXPECT_TRUE(scene->SetGroupVisible("lamp", false, true));
    QstLayer* lamp = desk->FindVisibleGroup("lamp")->members[0]->GetLayer();
    EXPECT_FALSE(lamp->data->groupVisible);
    // The lamp's alpha is already 0 right after the call, with no frame run.
    EXPECT_FLOAT_EQ(lamp->alpha, 0.0f);
    // An unknown group name returns false.
    EXPECT_FALSE(scene->SetGroupVisible("nothing", false, true));
    desk->DisableClose();
    // The group's visibility and the hidden close control are saved here for the reload below.
    scene->SaveState();

    QstScene* again = LoadOwn("Pier");
    // A freshly loaded Pier restores both from the saved state.
    again->LoadState();
    QstField* restored = again->GetField("desk");
    EXPECT_FALSE(restored->FindVisibleGroup("lamp")->visible);
    EXPECT_FALSE(restored->FindVisibleGroup("lamp")->members[0]->GetLayer()->data->groupVisible);
    EXPECT_TRUE(restored->closeHidden);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FieldScene, ItemLayersOfferClicksAndUsesUnlessHiddenOrWithoutHint)
{
    QstPoolData pool;
    scene->SetPool(&pool);
    QstItem* rope = scene->GetItem("rope");
    QstItem* crate = scene->GetItem("crate");
    // With the rope in the pool, use targets can be offered.
    pool.AddItem(rope, "pool", "", nullptr, true, nullptr, nullptr);
    // Counts click and use targets for one item; every use found must pair the rope from the pool
    // with the main field.
    auto offered = [&](QstItem* item) {
        std::vector<QstClickTarget> clicks;
        std::vector<QstUseTarget> uses;
        scene->CollectActionable(clicks, uses);
        int clickCount = 0;
        int useCount = 0;
        for (const QstClickTarget& c : clicks)
            clickCount += c.item == item;
        for (const QstUseTarget& u : uses) {
            useCount += u.item == item;
            EXPECT_EQ(u.poolItem, rope);
            EXPECT_EQ(u.field, main);
        }
        return std::make_pair(clickCount, useCount);
    };
    EXPECT_EQ(offered(crate), std::make_pair(1, 1));
    EXPECT_EQ(offered(scene->GetItem("door")), std::make_pair(0, 1)); // clicks that leave are not offered

    crate->GetCurrentState()->noHint = true;
    // noHint removes only the click; the use stays.
    EXPECT_EQ(offered(crate), std::make_pair(0, 1));
    crate->GetCurrentState()->noHint = false;

    for (QstFieldItemLayer* layer : crate->GetCurrentState()->layers)
        QstImageLayer::SetDataGroupVisible(layer->GetLayer(), false, true);
    EXPECT_EQ(offered(crate), std::make_pair(0, 0));
    // The pool is local to the test, so the scene is detached from it before it goes out of scope.
    scene->SetPool(nullptr);
}

// Using the rope from the inventory: on nothing the drag ends; on the crate
// the use runs, and the rope stays in hand while the door, another of its
// targets, is still shown.
TEST_F(FieldScene, ADraggedItemIsUsedOnTheItemUnderTheMouse)
{
    QstPoolData pool;
    scene->SetPool(&pool);
    QstItem* rope = scene->GetItem("rope");
    ASSERT_NE(rope, nullptr);
    pool.AddItem(rope, "pool", "", nullptr, true, nullptr, nullptr);
    ASSERT_TRUE(pool.HasItem(rope));
    auto drop = [&](int px, int py) {
        main->OnMouseMove(MainX(px), MainY(py));
        main->OnMouseDownButton(MainX(px), MainY(py), 0, 1);
        main->OnMouseUpButton(MainX(px), MainY(py), 0, 1);
        Frames(1);
    };

    pool.StartDrag(rope);
    EXPECT_EQ(main->cursorType, QST_CURSOR_NONE);
    drop(60, 45); // the back: no use target
    // A drop with no use target ends the drag and leaves the crate shut.
    EXPECT_EQ(pool.GetDraggedItem(), nullptr);
    EXPECT_EQ(scene->GetItem("crate")->GetCurrentState()->name, "shut");

    pool.StartDrag(rope);
    // The use on the crate switches it to its open state.
    drop(12, 12);
    EXPECT_EQ(scene->GetItem("crate")->GetCurrentState()->name, "open");
    EXPECT_EQ(pool.GetDraggedItem(), rope) << "the door is still a target in view";

    drop(44, 20); // inside the door's label circle, the layer under it is the door
    EXPECT_EQ(pool.GetDraggedItem(), rope) << "using it on the door again keeps the door a target";
    pool.RemoveItem(rope);
    // Once the rope is removed from the pool, a drop over the door releases it.
    drop(44, 20);
    EXPECT_EQ(pool.GetDraggedItem(), nullptr) << "an item no longer in the pool is not held";
    scene->SetPool(nullptr);
}

// A tutorial step on the crate: other items show no cursor and ignore
// clicks, the crate's click completes the step; a step that disables closing
// keeps a popup open against Escape but not against a forced close.
TEST_F(FieldScene, TheTutorialGatesCursorsClicksAndClosing)
{
    PsdPicture frame;
    // The tutor's frame picture: a back plate and a text area.
    frame.layers.push_back(Testing::MakeOpaqueLayer("_back", 100, 100, 200, 100));
    frame.layers.push_back(Testing::MakeOpaqueLayer("text", 110, 110, 180, 50));
    auto* tutor = new QstTutor(scene);
    tutor->frameLayout = &frame;
    QstTutorStep click;
    click.kind = QstTutorStepKind::Click;
    click.itemName = "Pier:crate";
    click.noBox = true;
    QstTutorStep close;
    close.kind = QstTutorStepKind::CloseClick;
    close.closeFieldDisabled = true;
    close.noBox = true;
    tutor->steps = {click, close};
    scene->tutorial.reset(tutor);
    // The player singleton holds tutorial progress, so the test sets it here and resets it at the
    // end.
    GameControllerCommon::Instance().Player().showTutorial = true;
    GameControllerCommon::Instance().Player().currentTutorialStep = 0;

    main->OnMouseMove(MainX(44), MainY(25)); // the door, below its label's circle
    main->OnMouseMove(MainX(14), MainY(33)); // the drawer
    // Under the crate step, the drawer, another item, shows no cursor.
    EXPECT_EQ(main->cursorType, QST_CURSOR_NONE);
    main->OnMouseDownButton(MainX(14), MainY(33), 0, 1);
    main->OnMouseUpButton(MainX(14), MainY(33), 0, 1);
    Frames(1);
    EXPECT_EQ(scene->onScreenFields.size(), 1u) << "the drawer's click was refused";

    main->OnMouseMove(MainX(12), MainY(12));
    // The crate, target of the step, shows a cursor.
    EXPECT_NE(main->cursorType, QST_CURSOR_NONE);
    main->OnMouseDownButton(MainX(12), MainY(12), 0, 1);
    main->OnMouseUpButton(MainX(12), MainY(12), 0, 1);
    Frames(1);
    EXPECT_EQ(scene->GetItem("crate")->GetCurrentState()->name, "open");
    // The crate's click both opens it and advances the step to 1.
    EXPECT_EQ(GameControllerCommon::Instance().Player().currentTutorialStep, 1);

    QstField* desk = scene->AddPopupField("desk", true);
    ASSERT_NE(desk, nullptr);
    desk->OnKeyDown(27);
    // The CloseClick step disables closing, so Escape leaves targetAlpha at 1.
    EXPECT_FLOAT_EQ(desk->targetAlpha, 1.0f);
    desk->Close(true);
    // Close(true) closes the popup regardless of the step.
    EXPECT_FLOAT_EQ(desk->targetAlpha, 0.0f);
    // The forced close also completes the step, moving it to 2.
    EXPECT_EQ(GameControllerCommon::Instance().Player().currentTutorialStep, 2);
    // Reset so the singleton's tutorial state does not carry into later tests.
    scene->tutorial.reset();
    GameControllerCommon::Instance().Player().currentTutorialStep = 0;
}

} // namespace
} // namespace Quib::QfieldsTest
