// Scene state in the player's profile, the scene registry and its recent
// scenes, the pools' records, and the return from hidden-object levels.
#include "src/Profiles.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "framework/files/ProcessLog.h"
#include "tests/quest/QstCoreTestSupport.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// The test scene: "box" starts "closed" through start_state, "lamp" has none and loads in its
// first state "normal", as the checks below expect, and three fields, of which one is on screen
// before any popup opens (hence the counts of 1, 2 and 3 on onScreenFields).
const char* const kHallXml = R"(<Scene ambient_sounds="x">)"
                             R"(<Item name="box" start_state="closed"><State name="closed"/><State name="open"/></Item>)"
                             R"(<Item name="lamp"><State name="normal"/><State name="lit"/><State name="pool"/></Item>)"
                             R"(<Field name="main" mask="main/"/><Field name="cupboard" mask="cupboard/"/>)"
                             R"(<Field name="drawer" mask="drawer/"/></Scene>)";

class QstSceneStateTest : public QstCoreSceneTest {
protected:
    std::string Stored(const std::string& scene)
    {
        std::string value = "<none>";
        Profiles::Instance().Lookup("Scenes", scene, value);
        return value;
    }
};

// Three saves in turn: nothing changed, one item changed, and that item changed back.
TEST_F(QstSceneStateTest, OnlyChangedItemsAreStoredAndAChangeBackClearsTheValue)
{
    WriteScene("Hall", kHallXml);
    QstScene* hall = LoadOwn("Hall");
    // Freshly loaded, every item is in its start state, so the save finds nothing that differs.
    hall->SaveState();
    EXPECT_EQ(Stored("Hall"), "<none>"); // nothing to store, no key made

    ASSERT_TRUE(hall->GetItem("box")->SetState("open", true));
    hall->SaveState();
    // Only the changed box is written; the lamp, still in its first state, is left out.
    EXPECT_EQ(Stored("Hall"), "<Scene>\n    <Item state=\"open\" name=\"box\" />\n</Scene>\n");

    // Back in its start_state the box no longer differs, so the next save has nothing to write for
    // it.
    hall->GetItem("box")->SetState("closed", true);
    hall->SaveState();
    EXPECT_EQ(Stored("Hall"), ""); // the key stays, empty
}

TEST_F(QstSceneStateTest, ItemsAndPopupsComeBackInOrder)
{
    WriteScene("Hall", kHallXml);
    QstScene* first = LoadOwn("Hall");
    first->GetItem("lamp")->SetState("lit", true);
    // Popups opened drawer first, then cupboard; draw_fields keeps that order, comma-joined.
    first->AddPopupField("drawer", true);
    first->AddPopupField("cupboard", true);
    first->SaveState();
    EXPECT_NE(Stored("Hall").find("draw_fields=\"drawer,cupboard\""), std::string::npos) << Stored("Hall");

    // A second, separately loaded instance of the same scene shows that the state comes only from
    // the profile.
    QstScene* second = LoadOwn("Hall");
    second->LoadState();
    EXPECT_EQ(second->GetItem("lamp")->GetCurrentState()->name, "lit");
    EXPECT_EQ(second->GetItem("box")->GetCurrentState()->name, "closed");
    // Three fields: the one on screen from loading, then the popups in the saved order.
    ASSERT_EQ(second->onScreenFields.size(), 3u);
    EXPECT_EQ(second->onScreenFields[1]->name, "drawer");
    EXPECT_EQ(second->onScreenFields[2]->name, "cupboard");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(QstSceneStateTest, AnUnclosableCloseUpSavedOpenStaysUnclosableWhenRestored)
{
    WriteScene("Hall", kHallXml);
    QstScene* first = LoadOwn("Hall");
    first->AddPopupField("drawer", true);
    // DisableFieldClose succeeds on an open popup; saving then records the field as unclosable
    // with its close control hidden.
    ASSERT_TRUE(first->DisableFieldClose("drawer"));
    first->SaveState();

    QstScene* second = LoadOwn("Hall");
    second->LoadState();
    ASSERT_EQ(second->onScreenFields.size(), 2u);
    QstField* drawer = second->onScreenFields[1];
    EXPECT_EQ(drawer->name, "drawer");
    EXPECT_FALSE(drawer->closable);
    EXPECT_TRUE(drawer->closeHidden);
    EXPECT_FALSE(drawer->controls[0]->visible);
    EXPECT_EQ(drawer->controls[0]->alpha, 0.0f); // hidden at once, not faded out
    // Escape does not close it either.
    drawer->OnKeyDown(27);
    // One update of a full second gives any close started by the key time to finish, so the count
    // below would drop if the key had closed the field.
    second->UpdateScene(1.0f);
    EXPECT_EQ(second->onScreenFields.size(), 2u);
    EXPECT_FALSE(drawer->IsClosed());
}

TEST_F(QstSceneStateTest, ASceneThatFailedToLoadLeavesItsStoredStateAsItWas)
{
    // The player's progress in a scene whose document is broken for now.
    const std::string kept = "<Scene>\n    <Item state=\"open\" name=\"box\" />\n</Scene>\n";
    // Seeded progress for a scene named "Broken" whose document is never written, so starting it
    // fails.
    Profiles::Instance().SetString("Scenes", "Broken", kept);
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    controller.Start("Broken");
    // A failed start leaves no active scene, but the registry still holds the scene object,
    // flagged by LoadFailed.
    EXPECT_EQ(controller.GetActiveScene(), nullptr);
    ASSERT_NE(controller.FindLoadedScene("Broken"), nullptr);
    EXPECT_TRUE(controller.FindLoadedScene("Broken")->LoadFailed());
    WriteScene("Hall", kHallXml);
    // Starting a working scene afterwards makes the save run with a live scene beside the failed
    // one.
    controller.Start("Hall");
    ASSERT_NE(controller.GetActiveScene(), nullptr);
    // Neither saving the levels nor clearing the registry may write over the kept value of the
    // scene that never loaded.
    controller.SaveLevels();
    EXPECT_EQ(Stored("Broken"), kept);
    controller.ClearLevels();
    EXPECT_EQ(Stored("Broken"), kept);
}

TEST_F(QstSceneStateTest, AStaleProfileStopsAtTheFirstUnknownItemAndSkipsUnknownPopups)
{
    WriteScene("Hall", kHallXml);
    QstScene* hall = LoadOwn("Hall");
    // The stored value names draw_fields "gone,drawer" and three items, the middle one, "vase",
    // unknown to the scene.
    Profiles::Instance().SetString("Scenes", "Hall",
                                   "<Scene draw_fields=\"gone,drawer\">\n    <Item state=\"open\" name=\"box\" />\n"
                                   "    <Item state=\"x\" name=\"vase\" />\n    <Item state=\"lit\" name=\"lamp\" />\n"
                                   "</Scene>\n");
    hall->LoadState();
    // The box, read before the unknown item, is restored; the lamp after it is not.
    EXPECT_EQ(hall->GetItem("box")->GetCurrentState()->name, "open");
    EXPECT_EQ(hall->GetItem("lamp")->GetCurrentState()->name, "normal"); // after the unknown one
    ASSERT_EQ(sink.boxes.size(), 1u);
    // rfind from position 0 checks that the box text starts with this message.
    EXPECT_EQ(sink.boxes[0].text.rfind("Try to load from profile item that does not exists: \"vase\"", 0), 0u);
    EXPECT_EQ(hall->onScreenFields.size(), 1u); // the restoring ended before the popups

    // Only the popup list is stale: the unknown name is logged and skipped.
    ClearCaught();
    // Now no unknown item stops the restore, so it reaches the popups: "gone" costs one log entry
    // and no box, and "drawer" still opens.
    Profiles::Instance().SetString("Scenes", "Hall", "<Scene draw_fields=\"gone,drawer\" />\n");
    hall->LoadState();
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(LogCount("the profile names a field that does not exist: \"gone\""), 1);
    ASSERT_EQ(hall->onScreenFields.size(), 2u);
    EXPECT_EQ(hall->onScreenFields[1]->name, "drawer");
}

// A damaged profile that names a hundred thousand things the scene lacks,
// or one popup a thousand times over, costs a log of a few lines and one
// box, and the restoring goes on to its end.
TEST_F(QstSceneStateTest, AFloodOfStaleNamesCostsOneBoxAndASmallLog)
{
    // Three floods of 100000 entries each: names gone0 to gone99999, "drawer" 100000 times, and
    // 100000 VisibleGroup elements g0 to g99999 inside the field "drawer".
    std::string unknownFields, repeatedField, unknownGroups;
    for (int i = 0; i < 100000; ++i) {
        unknownFields += (i ? ",gone" : "gone") + std::to_string(i);
        repeatedField += i ? ",drawer" : "drawer";
        unknownGroups += "<VisibleGroup name=\"g" + std::to_string(i) + "\" is_visible=\"1\" exception=\"\"/>";
    }
    // boxes is the number of message boxes the case must raise; counted is a text the case's log
    // must contain.
    struct Case {
        const char* label;
        std::string state;
        size_t boxes;
        const char* counted; // the text of the count entry
    };
    // The two count entries name the last of their flood, gone99999 or g99999, so the whole list
    // was read, and give how many more were held back instead of being logged one by one.
    const Case cases[] = {
        {"unknown drawn fields", "<Scene draw_fields=\"" + unknownFields + ",drawer\"/>", 0,
         "does not exist: \"gone99999\" (and 99950 more like it)"},
        {"one drawn field over and over", "<Scene draw_fields=\"" + repeatedField + "\"/>", 1, ""},
        {"unknown visible groups", "<Scene><Field name=\"drawer\">" + unknownGroups + "</Field></Scene>", 0,
         "visible group that does not exists: \"g99999\" (field \"drawer\") (and 99950 more like it)"},
    };
    WriteScene("Hall", kHallXml);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QstScene* hall = LoadOwn("Hall");
        ClearCaught();
        // The log's size before the case lets the check below read only what this case wrote.
        const size_t before = TempDir::ReadFile(dir / "log.html").size();
        Profiles::Instance().SetString("Scenes", "Hall", c.state);
        hall->LoadState();
        // Only the draw_fields cases open a popup; the visible groups case leaves the field list
        // alone.
        if (std::string(c.label) != "unknown visible groups") {
            ASSERT_EQ(hall->onScreenFields.size(), 2u);
            EXPECT_EQ(hall->onScreenFields[1]->name, "drawer");
        }
        EXPECT_EQ(sink.boxes.size(), c.boxes) << ::testing::PrintToString(BoxTexts());
        ProcessLog::GetInstance()->LogInfo("done"); // after the count of what was held
        const std::string written = TempDir::ReadFile(dir / "log.html").substr(before);
        // Under 1u << 20, that is 1048576 bytes of log, and under 1000 debug lines for 100000 bad
        // names.
        EXPECT_LT(written.size(), 1u << 20);
        EXPECT_LT(sink.debugLines.size(), 1000u);
        // On a miss the failure prints the last 2000 characters of what was written.
        EXPECT_NE(written.find(c.counted), std::string::npos) << written.substr(written.size() - 2000);
    }
}

TEST_F(QstSceneStateTest, AMalformedValueRestoresNothingAndShowsNothing)
{
    WriteScene("Hall", kHallXml);
    QstScene* hall = LoadOwn("Hall");
    // 40000 nested Item elements that never close.
    std::string deep = "<Scene>";
    for (int i = 0; i < 40000; ++i)
        deep += "<Item name=\"box\" state=\"open\">";
    // In turn: cut off inside a tag, the wrong root, no XML at all, an item without a name, and
    // the deep nesting; the box must stay "closed" after each.
    for (const std::string& value :
         {std::string("<Scene><Item"), std::string("<Other/>"), std::string("not xml at all"),
          std::string("<Scene><Item state=\"open\"/></Scene>"), deep}) {
        Profiles::Instance().SetString("Scenes", "Hall", value);
        hall->LoadState();
        EXPECT_EQ(hall->GetItem("box")->GetCurrentState()->name, "closed") << value.substr(0, 40);
    }
    EXPECT_EQ(sink.boxes.size(), 1u); // the item without a name
    // Nested past what the parser's descent survives: refused unread, in the log.
    EXPECT_EQ(LogCount("Scene \"Hall\": the state kept in the profile is not restored: "
                       "Elements nested deeper than 256 levels (line 1)"),
              1);
}

TEST_F(QstSceneStateTest, RecentScenesReleaseTheImagesOfTheSceneLeftBehind)
{
    // Three one-field scenes, enough for the two-entry recent list to push a scene out.
    for (const char* name : {"hall", "cellar", "garden"})
        WriteScene(name, R"(<Scene ambient_sounds="x"><Field name="main" mask="main/"/></Scene>)");
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    QstScene* hall = Registry("hall");
    // Loading hall's layers by hand lets the test watch when the controller releases them.
    QstScene::LoadLayers(hall);
    ASSERT_TRUE(hall->layersLoaded);

    controller.Start("hall");
    controller.Start("cellar");
    controller.Start("hall");
    // The list keeps the last two scenes started, oldest first; starting hall again moves it to
    // the end instead of adding it twice, and its layers stay loaded.
    EXPECT_EQ(controller.RecentScenes(), (std::list<std::string>{"cellar", "hall"}));
    EXPECT_TRUE(hall->layersLoaded);
    std::string last;
    Profiles::Instance().Lookup("Main", "LastScene", last);
    // The last scene is stored as "scene:" followed by its name.
    EXPECT_EQ(last, "scene:hall");

    controller.Start("hall"); // already last: only LastScene is written
    EXPECT_EQ(controller.RecentScenes(), (std::list<std::string>{"cellar", "hall"}));

    // garden pushes cellar out of the two; hall, still listed, keeps its layers.
    controller.Start("garden");
    EXPECT_EQ(controller.RecentScenes(), (std::list<std::string>{"hall", "garden"}));
    EXPECT_TRUE(hall->layersLoaded);
    // cellar pushes hall out, and only then are hall's layers released.
    controller.Start("cellar");
    EXPECT_EQ(controller.RecentScenes(), (std::list<std::string>{"garden", "cellar"}));
    EXPECT_FALSE(hall->layersLoaded);
    EXPECT_EQ(controller.FindLoadedScene("hall"), hall); // kept, with its items
}

TEST_F(QstSceneStateTest, TheActiveSceneIsTheLevelNamedAndFailedScenesAreNeverActive)
{
    WriteScene("Hall", kHallXml);
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    controller.Start("Hall");
    QstScene* hall = controller.GetActiveScene();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(controller.GetActiveScene(), hall);
    // The common controller's activeLevel points at the same scene.
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, hall);
    // Names from the settings come lower-cased: the same scene object.
    EXPECT_EQ(controller.GetOrLoadScene("hall"), hall);

    // No document is written for "Broken": the start fails with one box, and both the active scene
    // and activeLevel are cleared rather than left on Hall.
    controller.Start("Broken");
    EXPECT_EQ(controller.GetActiveScene(), nullptr);
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't load file"});
}

TEST_F(QstSceneStateTest, AFirstLoadedSceneComesBackWithTheProgressTheProfileKeeps)
{
    // The game starts again: the profile holds the scene's state, the
    // registry has not loaded the scene yet.
    WriteScene("Hall", kHallXml);
    // The key is the lower-case name the scene is then loaded by.
    Profiles::Instance().SetString("Scenes", "hall",
                                   "<Scene>\n    <Item state=\"open\" name=\"box\" />\n    "
                                   "<Item state=\"lit\" name=\"lamp\" />\n</Scene>\n");
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    // The first load applies the stored state to the new scene.
    QstScene* hall = controller.GetOrLoadScene("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetItem("box")->GetCurrentState()->name, "open");
    EXPECT_EQ(hall->GetItem("lamp")->GetCurrentState()->name, "lit");
    // Loaded once: a later look-up keeps what changed since.
    hall->GetItem("box")->SetState("closed", true);
    EXPECT_EQ(controller.GetOrLoadScene("hall"), hall);
    EXPECT_EQ(hall->GetItem("box")->GetCurrentState()->name, "closed");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(QstSceneStateTest, PoolsAreStoredPerClusterWithTheirList)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    // GetPoolData makes an empty pool for each new cluster name.
    controller.GetPoolData("harbour");
    controller.GetPoolData("town");
    controller.SavePools();
    Profiles& profiles = Profiles::Instance();
    // Main/Pools lists the clusters with a pool, comma-joined.
    EXPECT_EQ(profiles.GetString("Main", "Pools"), "harbour,town");
    std::string value;
    EXPECT_FALSE(profiles.Lookup("Pools", "harbour", value)); // empty and never stored: no key
    // A stale value under town is replaced by the empty pool's "" on the next save.
    profiles.SetString("Pools", "town", "old");
    controller.SavePools();
    EXPECT_TRUE(profiles.Lookup("Pools", "town", value));
    EXPECT_EQ(value, ""); // an old value is cleared
}

TEST_F(QstSceneStateTest, TheReturnRecordHoldsItsItemByNameAndReadsBackExactly)
{
    SBackFromHOGData data;
    data.sceneName = "Hall";
    data.wonActions = "box.closed_Won";
    data.itemRef = "Hall:box";
    data.foundItems = {"lamp", "coin"};
    data.noToPool = true;
    data.hogItem = "chest";
    // Fields in the order sceneName, wonActions, itemRef, noToPool as 1 or 0, hogItem, the number
    // of found items, then each found item: here 2 followed by lamp and coin.
    const std::string text = data.Serialize();
    EXPECT_EQ(text, "Hall,box.closed_Won,Hall:box,1,chest,2,lamp,coin");
    SBackFromHOGData back;
    ASSERT_TRUE(back.Deserialize(text));
    EXPECT_EQ(back.Serialize(), text);

    // Rejected: empty, too few fields, a count of 3 with two items, a negative count, a count that
    // is no number, and a count of 1 with no item after it.
    for (const char* bad : {"", "a,b,c", "Hall,w,,0,h,3,a,b", "Hall,w,,0,h,-1", "Hall,w,,0,h,x", "Hall,w,,0,h,1"}) {
        // Each try works on a copy of a good record; a failed Deserialize must leave it as it was,
        // so it still serializes to text.
        SBackFromHOGData untouched = back;
        EXPECT_FALSE(untouched.Deserialize(bad)) << bad;
        EXPECT_EQ(untouched.Serialize(), text);
    }
    // Names holding commas and backslashes read back as they were.
    SBackFromHOGData odd;
    odd.sceneName = "Hall,east";
    odd.wonActions = "a,b";
    odd.itemRef = "Hall,east:box\\";
    odd.hogItem = ",";
    odd.foundItems = {"a,b", "\\", ""};
    const std::string oddText = odd.Serialize();
    // A comma inside a value is written as backslash-comma and a backslash as two backslashes; the
    // empty third found item leaves the text ending in its separating comma.
    EXPECT_EQ(oddText, "Hall\\,east,a\\,b,Hall\\,east:box\\\\,0,\\,,3,a\\,b,\\\\,");
    SBackFromHOGData oddBack;
    ASSERT_TRUE(oddBack.Deserialize(oddText));
    EXPECT_EQ(oddBack.sceneName, odd.sceneName);
    EXPECT_EQ(oddBack.wonActions, odd.wonActions);
    EXPECT_EQ(oddBack.itemRef, odd.itemRef);
    EXPECT_EQ(oddBack.hogItem, odd.hogItem);
    EXPECT_EQ(oddBack.foundItems, odd.foundItems);

    // Records written before names were escaped still read: their
    // backslashes are part of the names.
    struct Old {
        const char* text;
        const char* itemRef;
        std::vector<std::string> found;
    };
    // In these texts a backslash before a letter, before a separating comma or standing alone
    // stays in the name: "box\x", "box\" and a found item "\".
    for (const Old& old : {Old{"Hall,w,Hall:box\\x,0,h,1,a\\b", "Hall:box\\x", {"a\\b"}},
                           Old{"Hall,w,Hall:box\\,0,h,2,a,b\\", "Hall:box\\", {"a", "b\\"}},
                           Old{"Hall,w,,0,h,1,\\", "", {"\\"}}}) {
        SBackFromHOGData back;
        ASSERT_TRUE(back.Deserialize(old.text)) << old.text;
        EXPECT_EQ(back.itemRef, old.itemRef) << old.text;
        EXPECT_EQ(back.foundItems, old.found) << old.text;
        // Written anew, the names come out escaped and still read back the same.
        SBackFromHOGData again;
        ASSERT_TRUE(again.Deserialize(back.Serialize())) << old.text;
        EXPECT_EQ(again.foundItems, old.found) << old.text;
    }

    SBackFromHOGData none;
    // Empty strings and a count of 0 make a valid record; with no itemRef GetItem finds nothing.
    EXPECT_TRUE(none.Deserialize("Hall,,,0,,0"));
    EXPECT_TRUE(none.foundItems.empty());
    EXPECT_EQ(none.GetItem(), nullptr);
}

TEST_F(QstSceneStateTest, WinningALevelPutsTheFoundItemsIntoThePoolInTheirPoolState)
{
    WriteScene("Hall", kHallXml);
    QstScene* hall = Registry("Hall");
    SBackFromHOGData data;
    data.sceneName = "Hall";
    // SetItem keeps the item as a "scene:item" text reference.
    data.SetItem(hall->GetItem("box"));
    EXPECT_EQ(data.itemRef, "Hall:box");
    data.foundItems = {"lamp", "ghost"};
    QstPoolData pool;
    // BackFromHOG moves each found item into the pool in its "pool" state; "ghost" is not in the
    // scene and is only logged.
    hall->BackFromHOG(data, &pool);
    EXPECT_EQ(hall->GetItem("lamp")->GetCurrentState()->name, "pool");
    EXPECT_TRUE(pool.HasItem(hall->GetItem("lamp")));
    EXPECT_EQ(LogCount("Failed to get item \"ghost\" ()"), 1);

    // The item is found again after the registry was emptied and the scene loaded anew.
    QstGameControllerScene::Instance().ClearLevels();
    // After the registry is emptied, GetItem loads the scene again by the reference and finds the
    // item attached to a listener.
    QstItem* again = data.GetItem();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetListener(), nullptr);
    EXPECT_EQ(again->GetFullName(), "Hall:box");

    // No to pool: the items stay where they are.
    data.noToPool = true;
    QstScene* fresh = Registry("Hall");
    // The reloaded scene has its state back from the profile.
    EXPECT_EQ(fresh->GetItem("lamp")->GetCurrentState()->name, "pool");
    // The lamp is set back to "normal" so the check after BackFromHOG can see whether it moved.
    fresh->GetItem("lamp")->SetState("normal", true);
    QstPoolData other;
    fresh->BackFromHOG(data, &other);
    EXPECT_EQ(fresh->GetItem("lamp")->GetCurrentState()->name, "normal");
    EXPECT_FALSE(other.HasItem(fresh->GetItem("lamp")));
}

} // namespace
} // namespace Quib::Testing
