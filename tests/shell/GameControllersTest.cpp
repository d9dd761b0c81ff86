// The level controllers: one active level across every kind, the caches,
// and the release and clear calls through the common controller.
#include "framework/files/Singletone.h"
#include "platform/TextCodecs.h"
#include "src/UserFolders.h"
#include "src/GameControllerDer.h"
#include "src/Profiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib {
namespace {

class TestLevel : public LevelBase {
public:
    explicit TestLevel(const std::string& name, int* builds) : LevelBase(name) { ++*builds; }
    void SaveState() override {}
    void LoadState() override {}
};

class HiddenLevel : public TestLevel {
public:
    using TestLevel::TestLevel;
};

template <class L>
class Controller : public GameControllerDer<L> {
public:
    L* Get(const std::string& name)
    {
        this->SetLevelName(name);
        return this->GetLevel([this](const std::string& n) { return std::make_unique<L>(n, &builds); });
    }
    void ForgetActiveLevel() override
    {
        ++forgets;
        GameControllerDer<L>::ForgetActiveLevel();
    }
    int builds = 0;
    int forgets = 0;
};

class ControllersTest : public ::testing::Test {
protected:
    // The player's folders are a fresh one: no profile is current.
    void SetUp() override
    {
        SingletoneBase::DestroyAll();
        SetUserDataFolder(Utf8ToUtf16(user.Path()));
    }
    void TearDown() override
    {
        SingletoneBase::DestroyAll();
        SetUserDataFolder(u".");
    }
    Testing::TempDir user;
};

TEST_F(ControllersTest, TheSameLevelTwiceIsOneObjectAndStaysActive)
{
    Controller<TestLevel> scenes;
    TestLevel* hall = scenes.Get("Hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(scenes.Get("Hall"), hall);
    EXPECT_EQ(scenes.builds, 1);
    EXPECT_EQ(scenes.forgets, 0);
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, hall);
    EXPECT_EQ(GameControllerCommon::Instance().ActiveLevelName(), "Hall");
}

TEST_F(ControllersTest, AnotherKindsLevelReleasesTheActiveOneFirst)
{
    Controller<TestLevel> scenes;
    Controller<HiddenLevel> hogs;
    TestLevel* hall = scenes.Get("Hall");
    HiddenLevel* attic = hogs.Get("Attic");
    ASSERT_NE(attic, nullptr);
    EXPECT_EQ(scenes.ActiveLevel(), nullptr);
    EXPECT_EQ(scenes.forgets, 1);
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, attic);

    // Back to the cached scene: not built again.
    EXPECT_EQ(scenes.Get("Hall"), hall);
    EXPECT_EQ(scenes.builds, 1);
    EXPECT_EQ(hogs.ActiveLevel(), nullptr);
}

TEST_F(ControllersTest, ReleaseAllClearsEveryCacheAndSavesNothingWithoutAProfile)
{
    Controller<TestLevel> scenes;
    Controller<HiddenLevel> hogs;
    scenes.Get("Hall");
    scenes.Get("Deck");
    hogs.Get("Attic");
    GameControllerCommon::Instance().ReleaseAll();
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, nullptr);
    EXPECT_EQ(scenes.CachedLevelCount(), 0u);
    EXPECT_EQ(hogs.CachedLevelCount(), 0u);
    EXPECT_EQ(hogs.ActiveLevel(), nullptr);
}

TEST_F(ControllersTest, AControllerThatGoesTakesItsActiveLevelAlong)
{
    {
        Controller<TestLevel> scenes;
        scenes.Get("Hall");
    }
    EXPECT_EQ(GameControllerCommon::Instance().activeLevel, nullptr);
    EXPECT_TRUE(GameControllerCommon::Instance().clearCallbacks.empty());
    GameControllerCommon::Instance().ReleaseActiveLevel(); // no stale callback runs
}

TEST_F(ControllersTest, AControllerThatOutlivesTheCommonOneIsClearedByTheNext)
{
    Controller<TestLevel> scenes; // lives on, as the game's controllers do
    scenes.Get("Hall");
    GameControllerCommon::Instance().ReleaseAll();
    EXPECT_EQ(scenes.CachedLevelCount(), 0u);

    // A new run: the common controller is made anew.
    SingletoneBase::DestroyAll();
    scenes.Get("Deck");
    EXPECT_EQ(scenes.CachedLevelCount(), 1u);
    GameControllerCommon::Instance().ReleaseAll();
    EXPECT_EQ(scenes.CachedLevelCount(), 0u);
    EXPECT_EQ(scenes.ActiveLevel(), nullptr);
}

// A level that stores itself (the round it is in) and then asks for the
// file, as a hidden-object level does; it notes whether the file held it
// by then.
class StoringLevel : public LevelBase {
public:
    StoringLevel(const std::string& name, std::vector<std::string>& seen, std::string file)
        : LevelBase(name), seen(seen), file(std::move(file))
    {
    }
    void SaveState() override
    {
        const std::string value = levelName + "=round" + std::to_string(seen.size() / 2);
        Profiles::Instance().SetString("Levels", levelName, value.substr(levelName.size() + 1));
        Profiles::Instance().SaveCurrent();
        const bool written = Testing::TempDir::ReadFile(file).find(value) != std::string::npos;
        seen.push_back(levelName + (written ? " written" : " held"));
    }
    void LoadState() override {}
    std::vector<std::string>& seen;
    std::string file;
};

// Its controller stores every level as it lets them go.
class StoringController : public GameControllerDer<StoringLevel> {
public:
    StoringController(std::vector<std::string>& seen, std::string file) : seen(seen), file(std::move(file)) {}
    StoringLevel* Get(const std::string& name)
    {
        SetLevelName(name);
        return GetLevel([this](const std::string& n) { return std::make_unique<StoringLevel>(n, seen, file); });
    }
    void ClearLevels() override
    {
        for (auto& [name, level] : levels)
            level->SaveState();
        GameControllerDer<StoringLevel>::ClearLevels();
    }
    void StoreAll() override
    {
        for (auto& [name, level] : levels)
            level->SaveState();
    }
    std::vector<std::string>& seen;
    std::string file;
};

TEST_F(ControllersTest, LettingEveryLevelGoWritesTheProfileOnceWithThemAll)
{
    Profiles& profiles = Profiles::Instance();
    ASSERT_TRUE(profiles.AddProfile(u"Ann"));
    profiles.SelectProfile(u"Ann");
    profiles.SetSaveHook([] { GameControllerCommon::Instance().StoreMoment(); });
    GameControllerCommon::Instance().LoadProgress();
    ASSERT_TRUE(profiles.SaveCurrent());
    const std::string file = user / "profiles/profile0.prf";
    std::vector<std::string> seen;
    StoringController hogs(seen, file);
    hogs.Get("Attic");
    hogs.Get("Cellar");

    // A save stores them as part of the moment (round 0): no write of
    // their own; letting them go stores them again (round 1), and the one
    // write comes after.
    ASSERT_TRUE(profiles.SaveCurrent());
    GameControllerCommon::Instance().ReleaseAll();
    EXPECT_EQ(seen, (std::vector<std::string>{"Attic held", "Cellar held", "Attic held", "Cellar held"}));
    const std::string written = Testing::TempDir::ReadFile(file);
    EXPECT_NE(written.find("Attic=round1"), std::string::npos) << written;
    EXPECT_NE(written.find("Cellar=round1"), std::string::npos) << written;
    profiles.SetSaveHook(nullptr);
}

} // namespace
} // namespace Quib
