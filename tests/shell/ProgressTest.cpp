#include "framework/files/IniFile.h"
#include "framework/files/ProfAnyVal.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/GameControllerCommon.h"
#include "src/LevelInfo.h"
#include "src/PlayerInfo.h"
#include "src/Profiles.h"
#include "src/Scenario.h"
#include "src/UserFolders.h"

#include "tests/files/IniTestUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// A player "tester" in the profiles of a scratch folder, its file written
// as the game writes it: the moment stored by the common controller first.
// The scenario's records are forgotten around each test.
class ProgressTest : public ::testing::Test {
protected:
    ProgressTest()
    {
        delete Profiles::Existing();
        delete GameControllerCommon::Existing();
        ClearDirectoryCache();
        SetUserDataFolder(Utf8ToUtf16(dir / "user"));
        MakeDirectories(dir / "user/profiles");
        Profiles::Instance().AddProfile(u"tester");
        Open();
        Scenario::Instance().ClearLevels();
    }
    ~ProgressTest() override
    {
        Scenario::Instance().ClearLevels();
        delete Profiles::Existing();
        delete GameControllerCommon::Existing();
        SetUserDataFolder(u".");
    }

    // The registry as the game has it, with "tester" current and its
    // progress loaded.
    void Open()
    {
        Profiles& profiles = Profiles::Instance();
        profiles.SelectProfile(u"tester");
        profiles.SetSaveHook([] { GameControllerCommon::Instance().StoreMoment(); });
        GameControllerCommon::Instance().LoadProgress();
    }
    // The registry made anew: the profile is read from its file again.
    void Reopen()
    {
        delete Profiles::Existing();
        ClearDirectoryCache();
        Open();
    }
    // The profile file's value, or "(none)".
    std::string Stored(const std::string& section, const std::string& key) const
    {
        IniDocument doc;
        if (!LoadIniFile(doc, dir / "user/profiles/profile0.prf"))
            return "(none)";
        const IniSection* s = doc.FindSectionRecord(section);
        const IniEntry* entry = s ? s->FindKey(key) : nullptr;
        return entry ? entry->value : "(none)";
    }
    // A profile file of "tester" holding these values, as read next.
    void WriteProfile(const std::string& text)
    {
        delete Profiles::Existing(); // it would write what it holds
        IniDocument doc;
        ParseInto(doc, text);
        doc.GetOrAddKey(doc.AddSection("Main"), "Name").SetValue(HexEncodeW(u"tester"));
        doc.GetOrAddKey(doc.AddSection("Main"), "CRC").SetValue(std::to_string(Profiles::CheckValue(doc)));
        dir.WriteFile("user/profiles/profile0.prf", IniFormatDocument(doc));
        ClearDirectoryCache();
        Open();
    }

    TempDir dir;
    LogCapture log;
    FakeShellHost host;
};

TEST_F(ProgressTest, AFreshProfileReadsAsTheInitialValues)
{
    // The one PlayerInfo is reused when the player changes: what the last
    // player had must not stay for a profile that lacks it.
    PlayerInfo player;
    player.timePlayed = 12.0f;
    player.progress = 0.5f;
    player.gameComplete = true;
    player.showTutorial = false;
    player.currentTutorialStep = 4;
    player.tutorialHogItems = true;
    player.tutorialHogHint = true;
    player.notebook["diary"] = std::make_unique<NotebookEntry>();
    PlayerInfo fresh;
    for (PlayerInfo* p : {&player, &fresh}) {
        p->Load();
        EXPECT_TRUE(p->showTutorial);
        EXPECT_EQ(p->timePlayed, 0.0f);
        EXPECT_EQ(p->progress, 0.0f);
        EXPECT_FALSE(p->gameComplete);
        EXPECT_EQ(p->currentTutorialStep, 0);
        EXPECT_FALSE(p->tutorialHogItems);
        EXPECT_FALSE(p->tutorialHogHint);
        EXPECT_TRUE(p->notebook.empty());
    }
    // A profile holding only some values: the others start over.
    Profiles::Instance().SetString("Main", "Progress", "0.25");
    player.gameComplete = true;
    player.Load();
    EXPECT_EQ(player.progress, 0.25f);
    EXPECT_FALSE(player.gameComplete);
}

TEST_F(ProgressTest, PlayerValuesAndNotebookAreSavedToTheProfileAndReadBack)
{
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    player.timePlayed = 3723.5f;
    player.progress = 0.25f;
    player.gameComplete = true;
    player.showTutorial = false;
    player.currentTutorialStep = 7;
    player.tutorialHogItems = true;
    auto diary = std::make_unique<NotebookEntry>();
    diary->number = 3;
    diary->flag = true;
    diary->values = {{"a", 1}, {"b", 2}};
    player.notebook["diary"] = std::move(diary);
    player.notebook["map"] = std::make_unique<NotebookEntry>();
    GameControllerCommon::Instance().SaveProgress();

    EXPECT_EQ(Stored("Notebook", "diary"), "3,1,a,1,b,2");
    EXPECT_EQ(Stored("Notebook", "map"), "0,0");
    EXPECT_EQ(Stored("Main", "Notebook"), "diary,map");
    EXPECT_EQ(Stored("Main", "Progress"), "0.25");
    EXPECT_EQ(Stored("Levels", "TimePlayed"), "3723.5");
    EXPECT_EQ(Stored("Main", "TimePlayed"), "(none)");
    EXPECT_EQ(Stored("Main", "IsShowTutorial"), "0");
    EXPECT_EQ(Stored("Main", "CurTutor"), "7");

    Reopen();
    PlayerInfo back;
    back.Load();
    EXPECT_EQ(back.timePlayed, 3723.5f);
    EXPECT_EQ(back.progress, 0.25f);
    EXPECT_TRUE(back.gameComplete);
    EXPECT_FALSE(back.showTutorial);
    EXPECT_EQ(back.currentTutorialStep, 7);
    EXPECT_TRUE(back.tutorialHogItems);
    EXPECT_FALSE(back.tutorialHogHint);
    ASSERT_EQ(back.notebook.size(), 2u);
    EXPECT_EQ(back.notebook["diary"]->number, 3);
    EXPECT_TRUE(back.notebook["diary"]->flag);
    EXPECT_EQ(back.notebook["diary"]->values, (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}}));
}

TEST_F(ProgressTest, TheProgressGoesOnlyIntoTheProfileItWasLoadedFrom)
{
    // The profile screen makes another player current while this one's
    // progress is loaded (browsing, a rename): a save then writes that
    // player's file without it.
    Profiles& profiles = Profiles::Instance();
    ASSERT_TRUE(profiles.AddProfile(u"other"));
    GameControllerCommon::Instance().Player().progress = 0.5f;
    profiles.SelectProfile(u"other");
    profiles.SaveCurrent();
    std::string value;
    EXPECT_FALSE(profiles.Lookup("Main", "Progress", value));
    profiles.SelectProfile(u"tester");
    GameControllerCommon::Instance().SaveProgress();
    EXPECT_EQ(Stored("Main", "Progress"), "0.5");
    // Once its levels are let go, the progress is nobody's.
    GameControllerCommon::Instance().ReleaseAll();
    GameControllerCommon::Instance().Player().progress = 0.75f;
    GameControllerCommon::Instance().SaveProgress();
    EXPECT_EQ(Stored("Main", "Progress"), "0.5");
}

TEST_F(ProgressTest, ProgressPartsAddUpAndABadCountIsGuarded)
{
    struct Case {
        const char* parts; // null: the key is missing
        int calls;
        float want;
        bool logged;
    };
    const Case cases[] = {
        {"4", 4, 1.0f, false},      {nullptr, 11, 0.5f, false}, // 22 by default
        {"0", 11, 0.5f, true},                                  // no division by zero: the default is used
        {"-3", 1, 1.0f / 22, true}, {"2", 5, 2.5f, false},      // the count goes on past the whole
    };
    for (const Case& c : cases) {
        LogCapture caseLog;
        host.settings.clear();
        if (c.parts)
            host.settings["Game:ProgressParts"] = c.parts;
        // The common controller's player: a new one for each case.
        delete GameControllerCommon::Existing();
        GameControllerCommon::Instance().LoadProgress();
        PlayerInfo& player = GameControllerCommon::Instance().Player();
        player.ResetValues();
        for (int i = 0; i < c.calls; ++i)
            player.AddProgressPart();
        EXPECT_NEAR(player.progress, c.want, 1e-6) << (c.parts ? c.parts : "none");
        EXPECT_EQ(caseLog.Contains("ProgressParts"), c.logged) << (c.parts ? c.parts : "none");
        // The save asked for waits for an update where no script runs.
        const std::string before = TempDir::ReadFile(dir / "user/profiles/profile0.prf");
        Profiles::Instance().AutoSave(0.01f, false);
        EXPECT_EQ(TempDir::ReadFile(dir / "user/profiles/profile0.prf"), before);
        Profiles::Instance().AutoSave(0.01f, true);
        EXPECT_NEAR(std::stof(Stored("Main", "Progress")), c.want, 1e-5) << (c.parts ? c.parts : "none");
    }
}

TEST_F(ProgressTest, LevelRecordsAreStoredAndReadBack)
{
    Scenario& scenario = Scenario::Instance();
    LevelInfo* hall = scenario.GetLevelInfo("Hall");
    EXPECT_FALSE(hall->passed);
    hall->value = 0.5f;
    scenario.SetLevelPassed("Hall");
    Profiles::Instance().AutoSave(0.01f, true);
    EXPECT_EQ(Stored("Levels", "Hall"), "1,0.500");
    EXPECT_EQ(scenario.GetLevelInfo("Hall"), hall);
    EXPECT_TRUE(hall->reloadOnStart);

    scenario.GetLevelInfo("Cellar")->value = 0.25f;
    StoreAllLevelInfos();
    Profiles::Instance().SaveCurrent();
    EXPECT_EQ(Stored("Levels", "Cellar"), "0,0.250");

    // LoadAll forgets the records; they are read again from the profile.
    Reopen();
    const int restores = host.restores;
    scenario.LoadAll();
    EXPECT_EQ(host.restores, restores + 1);
    EXPECT_TRUE(scenario.levels.empty());
    EXPECT_EQ(scenario.FindLevel("Hall"), nullptr);
    LevelInfo* again = scenario.GetLevelInfo("Hall");
    EXPECT_TRUE(again->passed);
    EXPECT_FALSE(again->reloadOnStart);
    EXPECT_EQ(again->value, 0.5f);
    EXPECT_EQ(scenario.FindLevel("Hall"), again);
}

TEST_F(ProgressTest, PassingALevelThatHasNoRecordMakesOne)
{
    Scenario::Instance().SetLevelPassed("Attic");
    Profiles::Instance().AutoSave(0.01f, true);
    ASSERT_NE(Scenario::Instance().FindLevel("Attic"), nullptr);
    EXPECT_TRUE(Scenario::Instance().FindLevel("Attic")->passed);
    EXPECT_EQ(Stored("Levels", "Attic"), "1,0.000");
}

TEST_F(ProgressTest, StartingAPassedActiveLevelRebuildsItOnce)
{
    Scenario& scenario = Scenario::Instance();
    scenario.SetLevelPassed("Hall");
    host.activeLevel = true;
    scenario.StartLevel("Hall");
    EXPECT_EQ(host.releases, 1);
    host.activeLevel = true; // the board made it active again
    scenario.Start("Hall");
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(host.boards, (std::vector<std::string>{"Hall", "Hall"}));
}

TEST_F(ProgressTest, TheTimePlayedOfAnOlderProfileIsStillRead)
{
    struct Case {
        const char* file;
        float want;
    };
    const Case cases[] = {
        {"[Levels]\r\nTimePlayed=125.5\r\n", 125.5f},
        {"[Main]\r\nTimePlayed=7\r\n", 7.0f}, // as the earlier builds kept it
        {"[Main]\r\nTimePlayed=7\r\n[Levels]\r\nTimePlayed=125.5\r\n", 125.5f},
        {"[Main]\r\nProgress=0.5\r\n", 0.0f},
    };
    for (const Case& c : cases) {
        WriteProfile(c.file);
        PlayerInfo player;
        player.Load();
        EXPECT_EQ(player.timePlayed, c.want) << c.file;
    }
}

TEST(LevelInfoTest, ParseAndSerialize)
{
    struct Case {
        const char* text;
        bool passed;
        float value;
        const char* back;
    };
    const Case cases[] = {
        {"1,0.500", true, 0.5f, "1,0.500"}, {"0,2", false, 2.0f, "0,2.000"}, {"1", true, 0.0f, "1,0.000"},
        {"2,1", false, 1.0f, "0,1.000"},    {"x,y", false, 0.0f, "0,0.000"}, {"", false, 0.0f, "0,0.000"},
    };
    for (const Case& c : cases) {
        LevelInfo info("L");
        info.Parse(c.text);
        EXPECT_EQ(info.passed, c.passed) << c.text;
        EXPECT_EQ(info.value, c.value) << c.text;
        EXPECT_EQ(info.Serialize(), c.back) << c.text;
    }
}

} // namespace
} // namespace Quib::Testing
