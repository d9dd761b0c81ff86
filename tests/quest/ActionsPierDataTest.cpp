// The generated demo scene "pier" loads from the game's data tree and its
// scripts play through: the lamp and the boat, the wreck's rope, the storm's
// tripped lights and the fuse box, the sail.
#include "framework/files/ProcessLog.h"
#include "framework/files/Singletone.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldVisibleGroup.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/particles/cGlobalParticles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

class QaPierBoards : public QstBoardHooks {
public:
    QaPierBoards() { QstBoardHooks::Set(this); }
    ~QaPierBoards() override { QstBoardHooks::Set(nullptr); }
    void StartHOG(const std::string& level, const SBackFromHOGData& data) override
    {
        calls.push_back("hog " + level);
        back = data;
    }
    void StartMovie(const std::string& movie, const SMovieReturnData& data) override
    {
        calls.push_back("movie " + movie + " " + data.onDoneGroup);
    }
    void GoToScene(const std::string& scene) override { calls.push_back("scene " + scene); }
    std::vector<std::string> calls;
    SBackFromHOGData back;
};

class ActionsPierDataTest : public ::testing::Test {
protected:
    ActionsPierDataTest() : cwd(QUIB_GAME_DATA)
    {
        SingletoneBase::DestroyAll();
        ClearDirectoryCache();
        ProcessLog::GetInstance()->Open(user / "log.html");
        SetUserDataFolder(Utf8ToUtf16(user.Path()));
        LoadGameSettings();
        Profiles::Instance().AddProfile(u"deckhand");
        Profiles::Instance().SelectProfile(u"deckhand");
    }
    ~ActionsPierDataTest() override
    {
        QstGameControllerScene::Instance().ClearLevels();
        SingletoneBase::DestroyAll();
        SetUserDataFolder(u".");
    }
    static QstScene* Pier() { return QstGameControllerScene::Instance().GetOrLoadScene("pier"); }
    static std::string StateOf(QstScene* scene, const char* item)
    {
        QstItem* found = scene->GetItem(item);
        return found && found->GetCurrentState() ? found->GetCurrentState()->name : "<none>";
    }
    static void Click(QstScene* scene, const char* item)
    {
        QstItem* found = scene->GetItem(item);
        ASSERT_NE(found, nullptr) << item;
        scene->RunAction(found, std::string(item) + "." + found->GetCurrentState()->name + "_OnClick");
    }
    static void Frames(QstScene* scene, int count)
    {
        for (int i = 0; i < count; ++i)
            scene->UpdateScene(0.1f);
    }

    TempDir user;
    ScopedWorkingDirectory cwd;
    CapturingSink sink;
    QaPierBoards boards;
};

TEST_F(ActionsPierDataTest, ThePierLoadsAndItsScriptsPlayThrough)
{
    QstScene* pier = Pier();
    ASSERT_FALSE(pier->LoadFailed());
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_TRUE(pier->refusedActionData.empty());
    QstPoolData* pool = QstGameControllerScene::Instance().GetPoolData(pier->GetClusterName());
    EXPECT_EQ(pier->GetClusterName(), "harbour");
    QstField* main = pier->GetField("main");

    // The lamp is dry and the boat unseen until the workshop's oil can fills it.
    Click(pier, "lamp");
    EXPECT_EQ(StateOf(pier, "lamp"), "dark");
    EXPECT_EQ(StateOf(pier, "boat"), "dark");
    QstItem* oil = QstScene::GetItemByRef("workshop:oilcan");
    ASSERT_NE(oil, nullptr);
    oil->SetState("pool", true);
    const size_t effects = cGlobalParticles::Instance()->EffectCount();
    EXPECT_TRUE(oil->GetCurrentState()->OnUse("pier:lamp", "dark"));
    EXPECT_EQ(StateOf(pier, "lamp"), "lit");
    EXPECT_EQ(StateOf(pier, "boat"), "adrift");
    // The sparkles run on their own: no handle holds them.
    ASSERT_EQ(cGlobalParticles::Instance()->EffectCount(), effects + 1);
    EXPECT_EQ(cGlobalParticles::Instance()->RefAt(effects), nullptr);

    // The wreck's level: winning it puts the rope into the bag, as its dialog says.
    Click(pier, "wreck");
    ASSERT_EQ(boards.calls, std::vector<std::string>{"hog hog_pier"});
    EXPECT_FALSE(boards.back.noToPool);
    pier->BackFromHOG(boards.back, pool);
    EXPECT_EQ(StateOf(pier, "wreck"), "searched");
    EXPECT_TRUE(pool->HasItem(pier->GetItem("rope")));

    // The rope moors the boat; a moment later its sail goes up.
    EXPECT_TRUE(pier->GetItem("rope")->GetCurrentState()->OnUse("pier:boat", "adrift"));
    EXPECT_EQ(StateOf(pier, "boat"), "moored");
    EXPECT_FALSE(pool->HasItem(pier->GetItem("rope")));
    EXPECT_EQ(StateOf(pier, "sail"), "off");
    Frames(pier, 12);
    EXPECT_EQ(StateOf(pier, "sail"), "normal");
    EXPECT_TRUE(pier->runningActions.Empty());

    // The storm trips the pier's lights; only the fuse box's lever closes
    // its close-up, and it brings them back.
    Click(pier, "locker");
    EXPECT_EQ(pier->onScreenFields.size(), 1u) << "all is in order before the storm";
    Click(pier, "sign");
    ASSERT_EQ(boards.calls.size(), 2u);
    EXPECT_EQ(boards.calls[1], "movie storm pier_storm_OnDone");
    pier->RunAction(nullptr, "pier_storm_OnDone");
    EXPECT_FALSE(main->FindVisibleGroup("lights")->visible);
    EXPECT_EQ(StateOf(pier, "locker"), "tripped");
    Click(pier, "locker");
    ASSERT_EQ(pier->onScreenFields.back(), pier->GetField("locker"));
    EXPECT_FALSE(pier->GetField("locker")->closable);
    Click(pier, "lever");
    EXPECT_EQ(StateOf(pier, "lever"), "down");
    EXPECT_EQ(StateOf(pier, "locker"), "shut");
    EXPECT_TRUE(main->FindVisibleGroup("lights")->visible);

    // The sail waits for the study's chart and the workshop's compass.
    Click(pier, "sail");
    EXPECT_EQ(boards.calls.size(), 2u);
    for (const char* ref : {"study:chart", "workshop:compass"}) {
        QstItem* item = QstScene::GetItemByRef(ref);
        ASSERT_NE(item, nullptr) << ref;
        item->SetState("pool", true);
    }
    Click(pier, "sail");
    ASSERT_EQ(boards.calls.size(), 3u);
    EXPECT_EQ(boards.calls[2], "movie voyage pier_voyage_OnDone");
    Frames(pier, 20);
    EXPECT_TRUE(pier->runningActions.Empty());
}

} // namespace
} // namespace Quib::Testing
