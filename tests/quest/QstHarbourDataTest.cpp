// The generated demo scene "harbour" loads through the scene loader from the
// game's data tree, and its scripts change item states as the player would.
#include "framework/files/ProcessLog.h"
#include "framework/files/Singletone.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"
#include "src/game/quest/actions/QstActionData.h"
#include "tests/support/GameProfileSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Tests run on GameProfileTest for a profile named sailor, with helpers that flatten caught
// message boxes and read an item's current state name.
class QstHarbourDataTest : public GameProfileTest {
protected:
    QstHarbourDataTest() : GameProfileTest(u"sailor") {}
    std::string Boxes() const
    {
        std::string all;
        // Each text is followed by "|": boxes A and B give "A|B|", and no box gives an empty
        // string.
        for (const auto& box : sink.boxes)
            all += box.text + "|";
        return all;
    }
    static std::string StateOf(QstScene* scene, const char* item)
    {
        QstItem* found = scene->GetItem(item);
        return found && found->GetCurrentState() ? found->GetCurrentState()->name : "<none>";
    }
};

TEST_F(QstHarbourDataTest, TheHarbourLoadsWithItsFieldsItemsAndScripts)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    // Start makes harbour the active scene; a null result is reported together with any boxes
    // loading raised.
    controller.Start("harbour");
    QstScene* harbour = controller.GetActiveScene();
    ASSERT_NE(harbour, nullptr) << Boxes();
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(harbour->GetClusterName(), "harbour");
    for (const char* field : {"main", "chest", "lock", "pool"})
        EXPECT_NE(harbour->GetField(field), nullptr) << field;
    // Only main is on screen at first; the close-ups wait to be opened.
    ASSERT_EQ(harbour->onScreenFields.size(), 1u);
    EXPECT_EQ(harbour->onScreenFields[0]->name, "main");
    EXPECT_EQ(harbour->items.size(), 12u);
    // What a new game starting here runs: the intro movie.
    EXPECT_NE(harbour->FindActionData("StartAction"), nullptr);
    // Every layer kind: images, an animation and particles in the lit
    // lantern, the sea, a text, and the distortion over them.
    EXPECT_NE(harbour->distortion, nullptr);
    EXPECT_EQ(harbour->GetItem("lantern")->GetState("lit")->layers.size(), 3u);
    EXPECT_EQ(harbour->GetItem("sea")->GetCurrentState()->layers.size(), 1u);
    EXPECT_EQ(harbour->GetItem("sign")->GetCurrentState()->layers.size(), 2u); // the board and its text
    EXPECT_EQ(StateOf(harbour, "crate"), "closed");
    EXPECT_EQ(StateOf(harbour, "match"), "off");
    EXPECT_EQ(StateOf(harbour, "lantern"), "dark");
    EXPECT_EQ(StateOf(harbour, "key"), "off");
    // Every state image names a layer of the picture, and each is shown by a field.
    EXPECT_NE(harbour->FindPsdLayer("main/back"), nullptr);
    EXPECT_EQ(harbour->GetItem("crate")->GetState("closed")->layers.size(), 1u);
    EXPECT_NE(harbour->FindActionData("crate.closed_OnClick"), nullptr);
    EXPECT_NE(harbour->FindActionData("match.pool_OnUse00"), nullptr);
}

TEST_F(QstHarbourDataTest, ClicksAndUsesRunTheScripts)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    QstScene* harbour = controller.GetOrLoadScene("harbour");
    ASSERT_NE(harbour, nullptr);
    // The click and use scripts here need the cluster's pool, taken from the controller by cluster
    // name.
    harbour->SetPool(controller.GetPoolData(harbour->GetClusterName()));

    harbour->GetItem("crate")->GetCurrentState()->OnClick();
    // One update after the click lets the script's actions take effect before the states are
    // checked.
    harbour->UpdateScene(0.01f);
    EXPECT_EQ(StateOf(harbour, "crate"), "open");
    EXPECT_EQ(StateOf(harbour, "match"), "normal");

    // The locked chest only says so; the hairpin opens its lock's close-up.
    harbour->GetItem("chest")->GetCurrentState()->OnClick();
    EXPECT_EQ(harbour->onScreenFields.size(), 1u);
    // The hairpin is put in its pool state first; OnUse takes the target as scene:item and the
    // target's current state name.
    harbour->GetItem("hairpin")->SetState("pool", true);
    EXPECT_TRUE(harbour->GetItem("hairpin")->GetCurrentState()->OnUse("harbour:chest", "locked"));
    ASSERT_EQ(harbour->onScreenFields.size(), 2u);
    EXPECT_EQ(harbour->GetTopField()->name, "lock");

    // The match in the inventory lights the lantern and the quay's lamps.
    harbour->GetField("main")->SetGroupVisible("quay_lights", false, true);
    harbour->GetItem("match")->SetState("pool", true);
    // A use runs only when the target's state matches: "lit" is refused, "dark" accepted.
    EXPECT_FALSE(harbour->GetItem("match")->GetCurrentState()->OnUse("harbour:lantern", "lit"));
    EXPECT_TRUE(harbour->GetItem("match")->GetCurrentState()->OnUse("harbour:lantern", "dark"));
    harbour->UpdateScene(0.01f);
    EXPECT_EQ(StateOf(harbour, "lantern"), "lit");
    EXPECT_TRUE(harbour->GetField("main")->FindVisibleGroup("quay_lights")->visible);

    // The state survives the profile.
    harbour->SaveState();
    // A separate scene object reloads the level and the saved state; the lock close-up opened
    // earlier counts as the second on-screen field.
    QstScene again("harbour");
    again.LoadLevel();
    again.LoadState();
    EXPECT_EQ(StateOf(&again, "crate"), "open");
    EXPECT_EQ(StateOf(&again, "lantern"), "lit");
    EXPECT_EQ(again.onScreenFields.size(), 2u);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(QstHarbourDataTest, HintsFindTheThingsToDo)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    // Hint data is prepared before the scene is loaded and asked.
    controller.PrepareHints();
    QstScene* harbour = controller.GetOrLoadScene("harbour");
    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    harbour->CollectActionable(clicks, uses);
    std::vector<std::string> items;
    for (const QstClickTarget& click : clicks)
        items.push_back(click.item ? click.item->GetName() : "?");
    ASSERT_FALSE(items.empty());
    EXPECT_NE(std::find(items.begin(), items.end(), "crate"), items.end());
    // The opened chest shows a close-up with something to do: offered first.
    harbour->GetItem("chest")->SetState("open", true);
    harbour->GetItem("key")->SetState("normal", true);
    clicks.clear();
    uses.clear();
    harbour->CollectActionable(clicks, uses);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.front().item->GetName(), "chest");
}

TEST_F(QstHarbourDataTest, AClickWithNothingToDoShowsTheHintAndTheHintButtonFindsWork)
{
    QstScene* harbour = QstGameControllerScene::Instance().GetOrLoadScene("harbour");
    std::vector<std::u16string> shown;
    // Messages go into the vector instead of the screen; the float argument is ignored.
    harbour->messageDelegate = [&shown](const std::u16string& text, float) { shown.push_back(text); };

    QstItemState* dark = harbour->GetItem("lantern")->GetCurrentState();
    std::string popup;
    dark->OnClick(); // no click group: its hint text
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"The lantern is dark. Something could light it.");
    EXPECT_EQ(dark->hintId, "harbour.main/lantern_dark");
    // A state with only a hint gives the hint cursor; scripted states give the use cursor; the
    // open chest gives the close-up cursor and writes "chest" into popup.
    EXPECT_EQ(dark->GetCursorType(popup, nullptr), QST_CURSOR_HINT);
    EXPECT_EQ(harbour->GetItem("crate")->GetCurrentState()->GetCursorType(popup, nullptr), QST_CURSOR_USE);
    EXPECT_EQ(harbour->GetItem("chest")->GetCurrentState()->GetCursorType(popup, nullptr), QST_CURSOR_USE);
    EXPECT_EQ(harbour->GetItem("chest")->GetState("open")->GetCursorType(popup, nullptr), QST_CURSOR_CLOSEUP);
    EXPECT_EQ(popup, "chest");

    // The emptied crate has its own text.
    QstItemState* open = harbour->GetItem("crate")->GetState("open");
    open->OnClick();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], u"Nothing else in the crate.");
    EXPECT_EQ(open->hintId, "harbour.main/crate_open");
    // A state whose hint text is missing shows its hint id, never "???".
    open->hintId = "harbour.main/crate_gone";
    open->OnClick();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], u"harbour.main/crate_gone");
    // True here because the scene still has work for the hint button to point at.
    EXPECT_TRUE(harbour->ShowHint());
}

TEST_F(QstHarbourDataTest, TheIdleGlintWaitsForItsCountdown)
{
    QstScene* harbour = QstGameControllerScene::Instance().GetOrLoadScene("harbour");
    // A fresh scene draws its glint countdown between 4 and 8 seconds.
    EXPECT_GE(harbour->hintGlintCountdown, 4.0f);
    EXPECT_LE(harbour->hintGlintCountdown, 8.0f);
    harbour->hintGlintCountdown = 1.0f;
    harbour->UpdateScene(0.5f);
    // 1.0 - 0.5 leaves 0.5, still above zero, so no glint yet.
    EXPECT_FLOAT_EQ(harbour->hintGlintCountdown, 0.5f);
    harbour->hintGlintCountdown = 0.3f;
    harbour->UpdateScene(0.5f); // passes zero: a glint and a new countdown
    // 0.3 - 0.5 passes zero, so the countdown is drawn again in the same 4 to 8 range.
    EXPECT_GE(harbour->hintGlintCountdown, 4.0f);
    EXPECT_LE(harbour->hintGlintCountdown, 8.0f);
    harbour->distortion->time = 0.0f;
    // The distortion clock advances by each update's dt: 0 + 0.25.
    harbour->UpdateScene(0.25f);
    EXPECT_FLOAT_EQ(harbour->distortion->time, 0.25f);
}

TEST_F(QstHarbourDataTest, WinningTheMarketReadsTheBoardAndPutsTheHairpinIntoThePool)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    QstScene* harbour = controller.GetOrLoadScene("harbour");
    QstPoolData* pool = controller.GetPoolData(harbour->GetClusterName());
    harbour->SetPool(pool);
    std::string popup;
    // Readable by the lantern's light only.
    EXPECT_EQ(harbour->GetItem("sign")->GetCurrentState()->GetCursorType(popup, nullptr), QST_CURSOR_USE);
    harbour->GetItem("lantern")->SetState("lit", true);
    EXPECT_EQ(harbour->GetItem("sign")->GetCurrentState()->GetCursorType(popup, nullptr), QST_CURSOR_HOG);

    std::string won;
    // The win action is found by its seven-character "_WinHOG" suffix; with several, the last one
    // iterated is kept.
    for (const auto& [name, data] : harbour->actionData)
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_WinHOG") == 0)
            won = name;
    ASSERT_FALSE(won.empty());
    // What the return from the HOG level carries: scene, win action, the item that started it, the
    // found items and the item handed over.
    SBackFromHOGData back;
    back.sceneName = "harbour";
    back.wonActions = won;
    back.SetItem(harbour->GetItem("sign"));
    back.foundItems = {"hairpin"};
    back.hogItem = "hairpin";
    // As the level hands it back after "continue": through its text form.
    SBackFromHOGData restored;
    // Only the restored copy is passed on, so any field lost in the text form fails the checks
    // below.
    ASSERT_TRUE(restored.Deserialize(back.Serialize()));
    harbour->BackFromHOG(restored, pool);
    // The update lets the win actions finish: the sign is read and the hairpin is in the pool.
    harbour->UpdateScene(0.01f);
    EXPECT_EQ(StateOf(harbour, "sign"), "read");
    EXPECT_EQ(StateOf(harbour, "hairpin"), "pool");
    EXPECT_TRUE(pool->HasItem(harbour->GetItem("hairpin")));
}

TEST_F(QstHarbourDataTest, AStatePictureClonesTheLayersOfThatState)
{
    QstScene* harbour = QstGameControllerScene::Instance().GetOrLoadScene("harbour");
    ASSERT_NE(harbour, nullptr);
    // A standalone drawing of one item's state, apart from that item's state in the scene.
    QstItemStateDraw picture(harbour->GetItem("key"));
    picture.SetState("pool", true);
    ASSERT_NE(picture.state, nullptr);
    EXPECT_EQ(picture.state->name, "pool");
    ASSERT_EQ(picture.layers.size(), 1u);
    EXPECT_EQ(picture.layers[0]->x, 0.0f); // moved to the rectangle's corner
    EXPECT_EQ(picture.layers[0]->y, 0.0f);

    // An unknown state empties the drawing and logs one debug line naming the state and the item.
    picture.SetState("lost", true);
    EXPECT_EQ(picture.state, nullptr);
    EXPECT_TRUE(picture.layers.empty());
    int logged = 0;
    // Matches the exact message text, so a second logging of it would break the count of one.
    for (const std::string& line : sink.debugLines)
        logged += line.find("Try to set state \"lost\" for QstItemStateDraw, that doesn't exists (item=\"key\")") !=
                  std::string::npos;
    EXPECT_EQ(logged, 1);
}

} // namespace
} // namespace Quib::Testing
