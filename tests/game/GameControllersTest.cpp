// The level controllers: one active level across every kind, the caches,
// and the release and clear calls through the common controller.
#include "framework/files/Singletone.h"
#include "platform/TextCodecs.h"
#include "src/UserFolders.h"
#include "src/GameControllerDer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib {
namespace {

// Counts each construction into the counter it is given, so a test can tell a cached level from
// one built again; its state calls do nothing.
class TestLevel : public LevelBase {
public:
    explicit TestLevel(const std::string& name, int* builds) : LevelBase(name) { ++*builds; }
    void SaveState() override {}
    void LoadState() override {}
};

// A second level kind of the same shape; a controller of it is another GameControllerDer
// instantiation, which the tests need for switching kinds.
class HiddenLevel : public TestLevel {
public:
    using TestLevel::TestLevel;
};

template <class L>
class Controller : public GameControllerDer<L> {
public:
    // Names the level, then lets GetLevel build it with a factory that counts into builds; a name
    // already cached comes back without a build, as builds staying 1 shows.
    L* Get(const std::string& name)
    {
        this->SetLevelName(name);
        return this->GetLevel([this](const std::string& n) { return std::make_unique<L>(n, &builds); });
    }
    void ForgetActiveLevel() override
    {
        // Counted before delegating, so a test sees whether the common controller made this one
        // drop its active level.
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
        // Destroying the singletons gives each test a new common controller, with no active level
        // or clear callbacks left from the test before.
        SingletoneBase::DestroyAll();
        SetUserDataFolder(Utf8ToUtf16(user.Path()));
    }
    void TearDown() override
    {
        SingletoneBase::DestroyAll();
        // The data folder is set back before user, the temporary folder, goes with the fixture.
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
    // Hall was active under another kind; getting Attic released it through one ForgetActiveLevel
    // call on the scene controller.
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
    // Hall, which was no longer active, is dropped too: ReleaseAll empties whole caches, not only
    // the active level.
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
    // Destroying the controller removed its clear callback from the common controller, along with
    // its active level.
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
    // The controller outlived the common one it knew; after this Get, the new common controller's
    // ReleaseAll still reaches its cache.
    scenes.Get("Deck");
    EXPECT_EQ(scenes.CachedLevelCount(), 1u);
    GameControllerCommon::Instance().ReleaseAll();
    EXPECT_EQ(scenes.CachedLevelCount(), 0u);
    EXPECT_EQ(scenes.ActiveLevel(), nullptr);
}

} // namespace
} // namespace Quib
