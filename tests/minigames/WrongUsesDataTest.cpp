// The generated scenes in a headless application: a thing taken from the bag
// and pressed onto another, where the story invites the try (a key on the
// safe's keyhole, the chart on the mummy, the burning torch on the lifted
// lid): the hero answers with the story's line and nothing else changes, or
// the use does what a click there does. The compass never offers the tries
// that only answer. Any other wrong use stays silent.
#include "src/Lang.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstTarget.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "tests/support/SceneAppTestSupport.h"

#include <map>
#include <vector>

namespace Quib::Testing {
namespace {

struct WrongUseCase {
    const char* scene;   // where the player stands
    const char* used;    // the bag's thing, "scene:item", in its "pool" state
    const char* target;  // an item of the scene
    const char* closeUp; // the close-up the target lies in, or "" for the scene's view
    std::vector<std::pair<const char*, const char*>> story; // "scene:item" -> state, before the try
    const char* said;  // the bubble's key in section MsgBubble, or "" for silence
    const char* opens; // the close-up the try opens, or ""
    const char* movie; // the movie it starts, or ""
};

std::ostream& operator<<(std::ostream& out, const WrongUseCase& c)
{
    return out << c.used << " on " << c.scene << ":" << c.target;
}

const std::vector<std::pair<const char*, const char*>> kChartAndSails = {{"pier:lamp", "lit"},
                                                                         {"pier:boat", "moored"},
                                                                         {"pier:sail", "normal"},
                                                                         {"study:chart", "pool"}};
const std::vector<std::pair<const char*, const char*>> kLidLifted = {{"workshop:winch", "open"},
                                                                     {"workshop:sarcophagus", "closed"}};

const WrongUseCase kWrongUses[] = {
    {"harbour", "harbour:match", "sign", "", {{"harbour:sign", "dark"}}, "BoardMatch", "", ""},
    {"harbour", "harbour:hairpin", "study_door", "", {}, "StudyDoorHairpin", "", ""},
    {"pier", "harbour:key", "boathouse", "", {}, "BoathouseOtherKey", "", ""},
    {"pier", "study:key", "boathouse", "", {}, "BoathouseOtherKey", "", ""},
    {"study", "study:key", "safe", "", {}, "SafeNoKey", "", ""},
    {"study", "harbour:hairpin", "safe", "", {}, "SafeNoKey", "", ""},
    {"study", "study:key", "safe_keyhole", "safe", {}, "SafeNoKey", "", ""},
    {"study", "harbour:hairpin", "safe_keyhole", "safe", {}, "SafeNoKey", "", ""},
    {"study", "study:boat_key", "bureau", "", {}, "BureauNoKey", "", ""},
    {"study", "study:key", "bureau_keyhole", "buro", {}, "BureauNoKey", "", ""},
    {"workshop", "study:chart", "sarcophagus", "", kLidLifted, "ChartMummy", "", ""},
    {"workshop", "study:chart", "mummy", "mummy", kLidLifted, "ChartMummy", "", ""},
    {"pier", "study:chart", "sail", "", kChartAndSails, "NeedCompass", "", ""},
    {"pier",
     "workshop:compass",
     "sail",
     "",
     {{"pier:boat", "moored"}, {"pier:sail", "normal"}},
     "NeedChart",
     "",
     ""},
    // What a click there does: the torch wakes the mummy in its close-up;
    // chart and compass in the bag, the sails set out.
    {"workshop", "workshop:torch", "sarcophagus", "", kLidLifted, "MummyWakes", "mummy", ""},
    {"pier",
     "workshop:compass",
     "sail",
     "",
     {{"pier:boat", "moored"}, {"pier:sail", "normal"}, {"study:chart", "pool"}},
     "",
     "",
     "voyage"},
    // Nothing invites these: silence, as before.
    {"harbour", "harbour:match", "crate", "", {{"harbour:crate", "open"}}, "", "", ""},
    {"study", "study:chart", "safe", "", {{"study:safe", "open"}}, "", "", ""},
};

class QstWrongUses : public SceneAppTest, public QstBoardHooks, public ::testing::WithParamInterface<WrongUseCase> {
protected:
    QstWrongUses() : SceneAppTest(GetParam().scene, u"newcomer") {}
    void SetUp() override
    {
        RegisterMinigameKinds();
        QstBoardHooks::Set(this);
        SceneAppTest::SetUp();
    }
    // The harbour's tutorial lets nothing but its own step through.
    void BeforeSceneStart() override { GameControllerCommon::Instance().Player().showTutorial = false; }
    void TearDown() override
    {
        SceneAppTest::TearDown();
        QstBoardHooks::Set(nullptr);
    }
    void StartHOG(const std::string& level, const SBackFromHOGData&) override
    {
        boards.push_back("level " + level);
    }
    void StartMovie(const std::string& movie, const SMovieReturnData&) override
    {
        boards.push_back("movie " + movie);
    }
    void GoToScene(const std::string& scene) override { boards.push_back("scene " + scene); }

    // Every item of the loaded scenes and what the bag holds.
    std::map<std::string, std::string> Moment() const
    {
        std::map<std::string, std::string> moment;
        for (const auto& [name, loaded] : QstGameControllerScene::Instance().Scenes())
            if (loaded)
                for (const auto& [itemName, item] : loaded->items)
                    moment[item->GetFullName()] = item->GetCurrentState() ? item->GetCurrentState()->name : "";
        std::vector<QstPoolItemInfo> bag;
        scene->GetPool()->CollectItems(bag);
        for (const QstPoolItemInfo& entry : bag)
            moment["bag " + entry.item->GetFullName()] = entry.state;
        return moment;
    }

    // A puzzle's help, shown as its close-up opens, closed as a player
    // closes it: a click on its backdrop once it has faded in.
    void DismissHelp()
    {
        auto help = [this] {
            return std::any_of(scene->children.begin(), scene->children.end(),
                               [](Widget* child) { return dynamic_cast<QstTutorDialog*>(child) != nullptr; });
        };
        Frames(40);
        if (!help())
            return;
        Click(2, 2);
        Frames(40);
        ASSERT_FALSE(help()) << "the help is still shown";
    }

    // A screen point where the target's picture takes the mouse in the
    // field on top.
    bool TargetPoint(QstItem* item, int& px, int& py)
    {
        QstField* field = scene->GetTopField();
        const Point origin = field->GetScreenPosition();
        for (QstFieldItemLayer* layer : item->GetCurrentState()->layers) {
            if (!layer || layer->GetField() != field)
                continue;
            const FRect r = layer->GetRect();
            for (int y = int(r.y); y < int(r.y + r.height); ++y)
                for (int x = int(r.x); x < int(r.x + r.width); ++x)
                    if (field->FindLayerAt(x, y) == layer) {
                        px = origin.x + x;
                        py = origin.y + y;
                        return true;
                    }
        }
        return false;
    }

    std::vector<std::string> boards;
};

TEST_P(QstWrongUses, TheStoryAnswersTheTriesItInvitesAndTheCompassNeverOffersThem)
{
    const WrongUseCase& c = GetParam();
    for (const auto& [ref, state] : c.story) {
        QstItem* item = QstScene::GetItemByRef(ref);
        ASSERT_NE(item, nullptr) << ref;
        ASSERT_TRUE(item->SetState(state, true)) << ref << " " << state;
        if (std::string(state).rfind("pool", 0) == 0)
            scene->GetPool()->AddItem(item, state, "", nullptr, true, nullptr, nullptr);
    }
    QstItem* used = QstScene::GetItemByRef(c.used);
    ASSERT_NE(used, nullptr);
    scene->GetPool()->AddItem(used, "pool", "", nullptr, true, nullptr, nullptr);
    if (*c.closeUp) {
        ASSERT_NE(scene->AddPopupField(c.closeUp, true), nullptr);
        DismissHelp();
    }
    Frames(100); // pictures that have just appeared fade in first
    QstItem* target = scene->GetItem(c.target);
    ASSERT_NE(target, nullptr);
    const std::string targetState = target->GetCurrentState()->name;

    std::vector<QstClickTarget> clicks;
    std::vector<QstUseTarget> uses;
    scene->CollectActionable(clicks, uses);
    const bool offered = std::any_of(uses.begin(), uses.end(), [&](const QstUseTarget& use) {
        return use.poolItem == used && use.item == target;
    });
    EXPECT_EQ(offered, *c.opens != '\0') << "only a try that moves the play on is a hint";

    std::vector<std::u16string> said;
    scene->messageDelegate = [&said](const std::u16string& text, float) { said.push_back(text); };
    const auto before = Moment();
    const size_t fields = scene->onScreenFields.size();
    int px = 0, py = 0;
    ASSERT_TRUE(TargetPoint(target, px, py)) << "nowhere to press " << c.target;
    scene->GetPool()->StartDrag(used);
    MoveTo(px, py);
    Click(px, py);
    Frames(5);

    std::vector<std::u16string> expected;
    if (*c.said)
        expected.push_back(Lang::Instance()("MsgBubble", c.said));
    EXPECT_EQ(said, expected);
    EXPECT_EQ(boards,
              *c.movie ? std::vector<std::string>{std::string("movie ") + c.movie} : std::vector<std::string>{});
    if (*c.opens) {
        EXPECT_EQ(scene->GetTopField()->name, c.opens);
        EXPECT_EQ(scene->onScreenFields.size(), fields + 1);
    } else {
        EXPECT_EQ(scene->onScreenFields.size(), fields);
        EXPECT_EQ(Moment(), before) << "an answer changes nothing";
    }
    EXPECT_EQ(target->GetCurrentState()->name, targetState);
}

INSTANTIATE_TEST_SUITE_P(Story, QstWrongUses, ::testing::ValuesIn(kWrongUses));

} // namespace
} // namespace Quib::Testing
