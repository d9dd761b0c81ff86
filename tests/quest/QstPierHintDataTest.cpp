// The generated pier in a headless application, its pictures loaded: where
// the compass points. It points at what can be done now, never at a thing
// whose click only says why nothing can be done yet: not at the dry lamp
// (whose bubble says where its oil is), nor at the sails while the chart or
// the compass is missing; at the oil can's use once the workshop's bench has
// given it.
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstTarget.h"
#include "tests/support/SceneAppTestSupport.h"

#include <string>
#include <vector>

namespace Quib::Testing {
namespace {

class QstPierHints : public SceneAppTest {
protected:
    QstPierHints() : SceneAppTest("pier", u"deckhand") {}
    // The items the compass may point at: clicks first, then uses.
    std::vector<std::string> Targets()
    {
        Frames(100); // pictures that have just appeared fade in first
        std::vector<QstClickTarget> clicks;
        std::vector<QstUseTarget> uses;
        scene->CollectActionable(clicks, uses);
        std::vector<std::string> names;
        for (const QstClickTarget& click : clicks)
            names.push_back(click.item->GetName());
        for (const QstUseTarget& use : uses)
            names.push_back(use.item->GetName() + "<" + use.poolItem->GetFullName());
        return names;
    }
};

TEST_F(QstPierHints, TheCompassPointsOnlyAtWhatCanBeDone)
{
    using Names = std::vector<std::string>;
    // Before the storm: the storm board and the wreck.
    EXPECT_EQ(Targets(), (Names{"sign", "wreck"}));
    // The storm has passed, the lights are back, the wreck is searched, the
    // boathouse key is not yet found: nothing to do here (the signpost
    // leads back to the harbour).
    scene->GetItem("sign")->SetState("read", true);
    scene->GetItem("wreck")->SetState("searched", true);
    EXPECT_EQ(Targets(), Names{});
    EXPECT_FALSE(scene->ShowHint());
    // The boathouse key opens the boathouse, which leads on to the workshop:
    // the dry lamp only tells where its oil is.
    QstItem* key = QstScene::GetItemByRef("study:boat_key");
    ASSERT_NE(key, nullptr);
    key->SetState("pool", true);
    scene->GetPool()->AddItem(key, "pool", "", nullptr, false, nullptr, nullptr);
    EXPECT_EQ(Targets(), Names{"boathouse<study:boat_key"});
    ASSERT_TRUE(key->GetCurrentState()->OnUse("pier:boathouse", "locked"));
    EXPECT_EQ(StateOf("lamp"), "dry");
    EXPECT_EQ(Targets(), Names{});
    EXPECT_FALSE(scene->ShowHint());
    // The bench's oil can in the bag (its win puts the lamp back to "dark"):
    // the oil can's use on the lamp.
    QstItem* oil = QstScene::GetItemByRef("workshop:oilcan");
    ASSERT_NE(oil, nullptr);
    oil->SetState("pool", true);
    scene->GetPool()->AddItem(oil, "pool", "", nullptr, false, nullptr, nullptr);
    scene->GetItem("lamp")->SetState("dark", true);
    EXPECT_EQ(Targets(), Names{"lamp<workshop:oilcan"});
    // The boat moored, its sails up, the chart in the bag but not the
    // compass: a click on the sails only says so.
    ASSERT_TRUE(oil->GetCurrentState()->OnUse("pier:lamp", "dark"));
    scene->GetItem("boat")->SetState("moored", true);
    scene->GetItem("sail")->SetState("normal", true);
    QstItem* chart = QstScene::GetItemByRef("study:chart");
    ASSERT_NE(chart, nullptr);
    chart->SetState("pool", true);
    scene->GetPool()->AddItem(chart, "pool", "", nullptr, false, nullptr, nullptr);
    EXPECT_EQ(Targets(), Names{});
}

} // namespace
} // namespace Quib::Testing
