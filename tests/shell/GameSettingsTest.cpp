// The game settings accessors over res\game.ini, and the path aliases of
// data/common.ini.
#include "framework/files/IniData.h"
#include "framework/files/PakInterface.h"
#include "platform/FileNames.h"
#include "src/GameSettings.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace Quib {
namespace {

using namespace Testing;

// Each test starts in a fresh temporary directory that holds its own res/game.ini. The global
// settings that LoadGameSettings fills therefore come from that file alone.
class GameSettingsTest : public ::testing::Test {
protected:
    // cwd is built from dir's path. The two members are constructed in declaration order, so dir
    // has to stay declared before cwd.
    GameSettingsTest() : cwd(dir.Path())
    {
        // The file has one line for each behaviour the tests check: keys in mixed case, keys with
        // several values, a value too short for a rectangle, text where a number belongs, a number
        // with a blank before it, and three sections.
        dir.WriteFile("res/game.ini", "[Game]\r\n"
                                      "AUTOCREATEPAK=1\r\n"
                                      "NotepadLines=12,26\r\n"
                                      "HintNotepad=3,4,ff00ff,1.5,2.5,3.5\r\n"
                                      "Notepad=ff2b0e00,7,8\r\n"
                                      "MovieTextRect=1,2,3,4\r\n"
                                      "Short=1,2,3\r\n"
                                      "Bad=abc\r\n"
                                      "Neg= -7\r\n"
                                      "HintTime=60.5\r\n"
                                      "ProfileDir=Saves,Two\r\n"
                                      "[Options]\r\n"
                                      "FullScreen=0\r\n"
                                      "[Clusters]\r\n"
                                      "Town=hold,street\r\n");
        // The directory cache is cleared first, so the file written just above is seen when
        // LoadGameSettings looks it up.
        ClearDirectoryCache();
        // Called with no argument, it reads the default settings path, which resolves to the
        // res/game.ini written here.
        LoadGameSettings();
    }
    // Loading a file that does not exist leaves the global settings empty. A later test in the
    // same process then sees none of this fixture's values.
    ~GameSettingsTest() override { LoadGameSettings("res\\none.ini"); }

    TempDir dir;
    ScopedWorkingDirectory cwd;
};

TEST_F(GameSettingsTest, KeysMatchInAnyCase)
{
    EXPECT_EQ(GetGameIniInt("AutoCreatePak", "Game"), 1);
    EXPECT_EQ(GetGameIniInt("autocreatepak", "GAME"), 1);
    EXPECT_EQ(GetGameIniString("FullScreen", "Options"), "0");
    // HintTime is present, so the default of 120 is not used and 60.5 is read.
    EXPECT_FLOAT_EQ(GetGameIniFloat("HintTime", "Game", 120.0f), 60.5f);
}

TEST_F(GameSettingsTest, MissingSectionsKeysAndValuesGiveTheDefault)
{
    // ItemsInHog is not in the file. The fourth argument, 15, is the default it falls back to.
    EXPECT_EQ(GetGameIniInt("ItemsInHog", "Game", -1, 15), 15);
    EXPECT_EQ(GetGameIniInt("AutoCreatePak", "Nowhere", -1, 42), 42);
    EXPECT_FLOAT_EQ(GetGameIniFloat("Missing", "Game", 0.1f), 0.1f);
    EXPECT_EQ(GetGameIniValue("Missing", "Game", 0x1234), 0x1234);
    EXPECT_EQ(GetGameIniString("Missing", "Game", "x"), "x");
    EXPECT_EQ(GetGameIniPoint("Missing", "Game", Point(5, 6)), Point(5, 6));
    // Position 2 of a key with two values.
    EXPECT_EQ(GetGameIniInt("NotepadLines", "Game", 2, -1), -1);
    // Positions count from zero. Over "12,26", position 1 gives 26, position 0 gives 12, and
    // position 2 lies past the end and gives the default.
    EXPECT_EQ(GetGameIniInt("NotepadLines", "Game", 1, -1), 26);
    EXPECT_EQ(GetGameIniInt("NotepadLines", "Game", 0, -1), 12);
    // Text that is not a number reads as 0; blanks before a sign are skipped.
    EXPECT_EQ(GetGameIniInt("Bad", "Game", -1, 9), 0);
    // The blank after the equals sign is skipped, so the value is -7 and not the default 9.
    EXPECT_EQ(GetGameIniInt("Neg", "Game", -1, 9), -7);
}

// A call with an empty key and section goes on from where the previous call on the same line
// stopped. The order of the calls is therefore part of what is checked.
TEST_F(GameSettingsTest, EmptyNamesReadOnAlongTheSameLine)
{
    // The point takes the first two values, 3 and 4, and leaves the read position at ff00ff.
    EXPECT_EQ(GetGameIniPoint("HintNotepad", "Game", Point(0, 0)), Point(3, 4));
    // GetGameIniValue reads ff00ff as hexadecimal.
    EXPECT_EQ(GetGameIniValue("", "", 0), 0xff00ff);
    EXPECT_FLOAT_EQ(GetGameIniFloat("", "", 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(GetGameIniFloat("", "", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(GetGameIniFloat("", "", 0.0f), 3.5f);
    // After the sixth value the line is used up, so the default -1 comes back.
    EXPECT_FLOAT_EQ(GetGameIniFloat("", "", -1.0f), -1.0f);

    // A colour in hexadecimal, then two decimal values.
    EXPECT_EQ(uint32_t(GetGameIniValue("Notepad", "Game", 0)), 0xff2b0e00u);
    // After the hexadecimal colour, the next two continuation reads give 7 and then 8.
    EXPECT_EQ(GetGameIniInt("", "", -1, 0), 7);
    EXPECT_EQ(GetGameIniInt("", "", -1, 0), 8);
    // Naming the key again starts at its first value.
    EXPECT_EQ(uint32_t(GetGameIniValue("Notepad", "", 0)), 0xff2b0e00u);
}

// A rectangle needs four values and a point needs two.
TEST_F(GameSettingsTest, RectanglesAndPointsNeedAllTheirValues)
{
    EXPECT_EQ(GetGameIniRect("MovieTextRect", "Game", Rect(0, 0, 0, 0)), Rect(1, 2, 3, 4));
    // Too few values: the whole default, and the read position stays.
    EXPECT_EQ(GetGameIniRect("Short", "Game", Rect(9, 9, 9, 9)), Rect(9, 9, 9, 9));
    // The failed rectangle read consumed nothing, so this read still starts at Short's first
    // value, 1. The point after it then takes 2 and 3.
    EXPECT_EQ(GetGameIniInt("", "", -1, 0), 1);
    EXPECT_EQ(GetGameIniPoint("", "", Point(8, 8)), Point(2, 3));
    // Short has only three values, all of them now read, so this point finds nothing and returns
    // its default.
    EXPECT_EQ(GetGameIniPoint("", "", Point(8, 8)), Point(8, 8));
}

TEST_F(GameSettingsTest, StringsAndKeyLists)
{
    // The whole value, lower-cased as the file is read.
    EXPECT_EQ(GetGameIniString("ProfileDir", "Game"), "saves,two");
    // The value is returned whole, commas included.
    EXPECT_EQ(GetGameIniString("Town", "Clusters"), "hold,street");
    std::vector<std::string> clusters;
    // The section is named in lower case and the key comes back as "town", which matches how the
    // file is lower-cased when it is read.
    GetGameSettings().GetKeyNames("clusters", clusters);
    EXPECT_EQ(clusters, std::vector<std::string>{"town"});
}

TEST_F(GameSettingsTest, ReloadingReadsTheEditedFile)
{
    // The file is rewritten and the cache cleared before loading, so the new file replaces the
    // whole table. AutoCreatePak is not in it and falls back to 5.
    dir.WriteFile("res/game.ini", "[Game]\r\nHintTime=10\r\n");
    ClearDirectoryCache();
    LoadGameSettings();
    EXPECT_FLOAT_EQ(GetGameIniFloat("HintTime", "Game", 0.0f), 10.0f);
    EXPECT_EQ(GetGameIniInt("AutoCreatePak", "Game", -1, 5), 5);

    // Loading a missing file empties the settings. Even a continuation read on an empty name then
    // finds nothing and gives its default of 6.
    LoadGameSettings("res\\missing.ini");
    EXPECT_EQ(GetGameIniInt("HintTime", "Game", -1, 5), 5);
    EXPECT_EQ(GetGameIniInt("", "", -1, 6), 6);
}

// Returns up to 64 bytes of a pak member, or "(none)" when PakFOpen finds nothing. This lets an
// alias be checked by the content of its target.
std::string ReadMember(const std::string& name)
{
    PakFile* file = PakFOpen(name);
    if (!file)
        return "(none)";
    char buffer[64] = {};
    size_t n = PakFRead(buffer, 1, sizeof buffer, file);
    PakFClose(file);
    return std::string(buffer, n);
}

TEST(CommonIni, AliasesOpenTheirTargets)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    ScopedPak pak;
    dir.WriteFile("data/b.png", "B");
    dir.WriteFile(
        "data/common.ini",
        "[common]\r\ndata\\a.png=data\\b.png\r\ndata/c.png = data/B.png\r\n[other]\r\ndata\\d.png=data\\b.png\r\n");
    ClearDirectoryCache();
    // This stale alias is overwritten by the entry in the [common] section of common.ini.
    pak->pathAliases["DATA\\A.PNG"] = "DATA\\OLD.PNG";
    // Only the [common] section is read. data\d.png from [other] gets no alias, so it opens
    // nothing.
    LoadCommonIni();
    EXPECT_EQ(ReadMember("data/a.png"), "B");
    // A name written with slashes is stored as look-ups find it.
    EXPECT_EQ(ReadMember("DATA\\C.PNG"), "B");
    EXPECT_EQ(ReadMember("data\\d.png"), "(none)");
    // The two aliases are A.PNG (replaced) and C.PNG (added). Keys are upper-cased with
    // backslashes. C's target keeps its slash but is upper-cased.
    EXPECT_EQ(pak->pathAliases.size(), 2u);
    EXPECT_EQ(pak->pathAliases["DATA\\A.PNG"], "DATA\\B.PNG");
    EXPECT_EQ(pak->pathAliases["DATA\\C.PNG"], "DATA/B.PNG");
}

TEST(CommonIni, WrittenAliasesReadBackTheSame)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    {
        ScopedPak pak;
        pak->pathAliases["DATA\\X.PNG"] = "DATA\\Y.PNG";
        pak->pathAliases["DATA\\A.JPG"] = "DATA\\B.JPG";
        MakeDirectory("data");
        // Aliases are written under [common] in key order (A.JPG before X.PNG), one per CRLF-ended
        // line.
        ASSERT_TRUE(WriteCommonIni());
        EXPECT_EQ(TempDir::ReadFile(dir / "data/common.ini"),
                  "[common]\r\nDATA\\A.JPG=DATA\\B.JPG\r\nDATA\\X.PNG=DATA\\Y.PNG\r\n");
        // A folder that is not there: nothing is written, and it says so.
        EXPECT_FALSE(WriteCommonIni("nowhere/common.ini"));
    }
    // A new pak is created once the first one has gone out of scope. Loading the written file
    // gives back exactly the two aliases.
    ScopedPak fresh;
    LoadCommonIni();
    EXPECT_EQ(fresh->pathAliases,
              (std::map<std::string, std::string>{{"DATA\\A.JPG", "DATA\\B.JPG"}, {"DATA\\X.PNG", "DATA\\Y.PNG"}}));
    // No file: no alias, no complaint.
    ScopedPak empty;
    // A missing file leaves the alias map empty.
    LoadCommonIni("data/none.ini");
    EXPECT_TRUE(empty->pathAliases.empty());
}

} // namespace
} // namespace Quib
