// Player profiles: the registry, the check value, settings.ini, and what
// happens to damaged and foreign files in the profiles folder.
#include "framework/files/IniFile.h"
#include "framework/files/PathUtils.h"
#include "framework/files/ProfAnyVal.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "tests/files/IniTestUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Each test runs in a temporary working directory with res/game.ini and an empty user/profiles
// folder. Open builds a new Profiles over them the way a fresh start of the game would.
class ProfilesTest : public ::testing::Test {
protected:
    ProfilesTest() : cwd(dir.Path())
    {
        dir.WriteFile("res/game.ini", "[Game]\r\nStartScene=hold\r\n[Options]\r\nFullScreen=1\r\n");
        MakeDirectories(dir / "user/profiles");
    }

    // The user folder as UTF-16. ProfFolder adds "\\profiles\\", with backslashes and a trailing
    // separator.
    std::u16string UserFolder() const { return Utf8ToUtf16(dir / "user"); }
    std::u16string ProfFolder() const { return UserFolder() + u"\\profiles\\"; }
    // The registry as a new start of the game makes it, whose boxes are
    // shown even where the last start showed the same.
    std::unique_ptr<Profiles> Open()
    {
        ClearDirectoryCache();
        sink.NotePlayerAction();
        return std::make_unique<Profiles>(UserFolder(), ProfFolder());
    }
    std::string PathOf(const std::string& file) const { return dir / ("user/profiles/" + file); }
    std::string Read(const std::string& file) const { return TempDir::ReadFile(PathOf(file)); }
    // A profile file whose check value matches, unless asked otherwise.
    void Write(const std::string& file, const std::string& text, bool withCrc = true)
    {
        IniDocument doc;
        // Parses the text, then adds a CRC key to Main whose value is what CheckValue computes
        // over the rest, so the file reads as whole. With withCrc false the file has no CRC key,
        // which counts as damage.
        ParseInto(doc, text);
        if (withCrc)
            doc.GetOrAddKey(doc.AddSection("Main"), "CRC").SetValue(std::to_string(Profiles::CheckValue(doc)));
        dir.WriteFile("user/profiles/" + file, IniFormatDocument(doc));
    }
    void WriteRaw(const std::string& file, const std::string& bytes)
    {
        dir.WriteFile("user/profiles/" + file, bytes);
    }
    void WriteSettings(const std::u16string& text)
    {
        // settings.ini is written as FF FE followed by the UTF-16 bytes of text, the same form the
        // game's own writer produces, as checked further down.
        dir.WriteFile("user/settings.ini", "\xFF\xFE" + Utf16Bytes(text));
    }
    // Counts the sink's debug lines that contain text. A line counts once, however often text
    // appears in it.
    int Logged(std::string_view text) const
    {
        int n = 0;
        for (const std::string& line : sink.debugLines)
            n += line.find(text) != std::string::npos;
        return n;
    }

    LogCapture logOpen; // opens the process log; the sink below gets what it writes
    CapturingSink sink;
    TempDir dir;
    ScopedWorkingDirectory cwd;
};

TEST(ProfileCheckValue, SumsValuesButNotTheCheckValueItself)
{
    struct Case {
        const char* text;
        uint16_t expected;
    };
    // Key names do not count: Name=123456789 and v=123456789 both give 19255. A CRC key is skipped
    // in any letter case and any section, and comments are ignored. 1234 in one section followed
    // by 56789 in another also gives 19255. An empty document gives 0xFFFF.
    const Case cases[] = {
        {"[Main]\nName=123456789", 19255},
        {"[Main]\nCRC=5\nv=123456789", 19255},
        {"[Main]\ncrc=5\nv=123456789", 19255},                // the reader finds it in any case
        {"[Main]\nv=1234\n[S]\nCrc=9\n; 99\nw=56789", 19255}, // in any section; comments do not count
        {"", 0xFFFF},
    };
    for (const Case& c : cases) {
        IniDocument doc;
        ParseInto(doc, c.text);
        EXPECT_EQ(Profiles::CheckValue(doc), c.expected) << c.text;
    }
}

TEST_F(ProfilesTest, NameIsStoredInHexadecimalAndReadInEitherCase)
{
    {
        auto profiles = Open();
        ASSERT_TRUE(profiles->AddProfile(u"Ann"));
        profiles->SelectProfile(u"Ann");
        // The first free numbered file name, profile0.prf, receives Ann's saved profile.
        ASSERT_TRUE(profiles->SaveCurrent());
    }
    // Name holds each UTF-16 unit as four lower-case hexadecimal digits: "Ann" becomes 0041 006e
    // 006e.
    EXPECT_NE(Read("profile0.prf").find("Name=0041006e006e"), std::string::npos) << Read("profile0.prf");
    // Upper-case hexadecimal digits read the same way, so 0042004F0042 gives "BOB".
    Write("profile1.prf", "[Main]\nName=0042004F0042\n");
    auto profiles = Open();
    // Names are listed in sorted order.
    EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Ann", u"BOB"}));
    profiles->SelectProfile(u"BOB");
    EXPECT_TRUE(profiles->LoadCurrent());
    // Neither the save nor the load raised a box.
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(ProfilesTest, TheGameAcceptsEveryProfileItWrote)
{
    // Every hex digit in the name, and values the ini syntax would bend.
    const std::u16string name = u"\u0123\u4567\u89ab\ucdef\u00e9Z";
    // These values have leading or trailing blanks, comment-like marks, line breaks, bytes above
    // 0x7F, or no text at all. All of them must come back unchanged.
    const std::map<std::string, std::string> values = {
        {"lead", "  two blanks before"},
        {"trail", "a tab after\t"},
        {"both", " both "},
        {"url", "http://example.org/x"},
        {"block", "a /* b */ c"},
        {"slash", "ends in a slash/"},
        {"back", "ends in a backslash\\"},
        {"marks", "semi;colon #hash = equals [x]"},
        {"lines", "<a>\n  <b/>\r\n</a>"},
        {"accent", "caf\xE9 \xFF"},
        {"empty", ""},
        {"blank", " "},
    };
    {
        auto profiles = Open();
        ASSERT_TRUE(profiles->AddProfile(name));
        profiles->SelectProfile(name);
        for (const auto& [key, value] : values)
            profiles->SetString("Values", key, value);
        // A key named crc outside Main is skipped by the check value in any section. It must not
        // make the saved file fail its own check.
        profiles->SetString("Other", "crc", "not the check value");
        ASSERT_TRUE(profiles->SaveCurrent());
    }
    for (int round = 0; round < 2; ++round) {
        // The file as written, then as written again after a load.
        auto profiles = Open();
        // With a single profile and no settings.ini, that player is current.
        EXPECT_EQ(profiles->CurrentName(), name);
        ASSERT_TRUE(profiles->LoadCurrent()) << Read("profile0.prf");
        for (const auto& [key, value] : values) {
            std::string read;
            EXPECT_TRUE(profiles->Lookup("Values", key, read)) << key;
            EXPECT_EQ(read, value) << key;
        }
    }
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(ProfilesTest, EditedProfileIsKeptAsideAndThePlayerGoesOnAfresh)
{
    // Both profiles start out whole. Ann's Level is then edited after her CRC was computed, so her
    // check fails.
    Write("profile0.prf", "[Main]\nName=0041006e006e\nLevel=3\n");
    Write("profile1.prf", "[Main]\nName=0042006f0062\nLevel=5\n");
    std::string text = Read("profile0.prf");
    // "Level=3" is 7 characters and is replaced by "Level=9" of the same length, so only the value
    // changes.
    text.replace(text.find("Level=3"), 7, "Level=9");
    WriteRaw("profile0.prf", text);
    const std::string bob = Read("profile1.prf");
    {
        auto profiles = Open();
        EXPECT_EQ(profiles->CurrentName(), u"Ann");
        EXPECT_TRUE(profiles->LoadCurrent());
        // LoadCurrent runs twice but only one box appears, so the damaged file is handled only
        // once.
        EXPECT_TRUE(profiles->LoadCurrent());
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text, "Bad CRC: \"profile0.prf\"\nThe profile of Ann cannot be read.\nThe file is "
                                      "kept as \"profile0.prf.damaged\",\nand Ann starts again from the beginning "
                                      "with a new profile.");
        EXPECT_EQ(sink.boxes[0].caption, "Error!");
        // Only the icon bits of the style are compared.
        EXPECT_EQ(sink.boxes[0].style & kMessageBoxIconMask, unsigned(MB_ICONWARNING));
        // The damaged file is aside, byte for byte; a fresh Ann is on disk
        // at once, holding nothing of the damaged one.
        EXPECT_EQ(Read("profile0.prf.damaged"), text);
        std::unique_ptr<IniDocument> fresh;
        // The fresh file reads as Ok: it was written with a valid check value and holds Ann's name
        // and nothing else.
        ASSERT_EQ(Profiles::ReadProfileFile(PathOf("profile0.prf"), fresh), Profiles::ReadResult::Ok);
        EXPECT_EQ(Profiles::StoredName(*fresh), u"Ann");
        EXPECT_EQ(fresh->FindKey("Main", "Level"), IniDocument::End());
        // Values fall back to the game settings, and what is set is saved.
        EXPECT_EQ(profiles->GetString("Options", "FullScreen"), "1");
        profiles->SetString("Main", "Level", "10");
        EXPECT_TRUE(profiles->SaveCurrent());
        // The rename writes the file at once. After reopening, Anna has Level 10, and both the
        // damaged copy and Bob's file are unchanged.
        EXPECT_EQ(profiles->RenameProfile(u"Ann", u"Anna"), ProfileRename::Renamed);
    }
    EXPECT_EQ(Read("profile0.prf.damaged"), text);
    EXPECT_EQ(Read("profile1.prf"), bob);
    auto profiles = Open();
    EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Anna", u"Bob"}));
    std::string level;
    EXPECT_TRUE(profiles->Lookup("Main", "Level", level));
    EXPECT_EQ(level, "10");
    // Reopening finds nothing damaged, so no further box appears.
    EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST_F(ProfilesTest, MissingCheckValueIsDamage)
{
    // A file with no CRC key is treated like one whose check fails.
    Write("profile0.prf", "[Main]\nName=0041\n", false);
    const std::string text = Read("profile0.prf");
    // An older damaged copy stays too.
    WriteRaw("profile0.prf.damaged", "older");
    auto profiles = Open();
    EXPECT_TRUE(profiles->LoadCurrent());
    ASSERT_EQ(sink.boxes.size(), 1u);
    // .damaged is taken, so the numbering goes on at .damaged2. There is no .damaged1.
    EXPECT_NE(sink.boxes[0].text.find("kept as \"profile0.prf.damaged2\""), std::string::npos) << sink.boxes[0].text;
    EXPECT_EQ(Read("profile0.prf.damaged"), "older");
    EXPECT_EQ(Read("profile0.prf.damaged2"), text);
}

TEST_F(ProfilesTest, NewProfilesGetDistinctFreeFileNames)
{
    // profile0 and profile2 are taken and a folder holds PROFILE4.PRF. New names therefore skip 0,
    // 2 and 4: C gets 1, D gets 3 and E gets 5.
    Write("profile0.prf", "[Main]\nName=0041\n");
    Write("profile2.prf", "[Main]\nName=0042\n");
    // The folder's name differs from profile4.prf only in letter case, and it still blocks that
    // name.
    MakeDirectories(PathOf("PROFILE4.PRF")); // no profile, but its name is taken
    auto profiles = Open();
    ASSERT_TRUE(profiles->AddProfile(u"C"));
    ASSERT_TRUE(profiles->AddProfile(u"D"));
    ASSERT_TRUE(profiles->AddProfile(u"E"));
    EXPECT_EQ(profiles->Entries().at(u"C").fileName, "profile1.prf");
    EXPECT_EQ(profiles->Entries().at(u"D").fileName, "profile3.prf");
    EXPECT_EQ(profiles->Entries().at(u"E").fileName, "profile5.prf");
    // A name already in the list, or an empty name, is refused.
    EXPECT_FALSE(profiles->AddProfile(u"C"));
    EXPECT_FALSE(profiles->AddProfile(u""));
    profiles.reset();
    // The folder is left where it was.
    EXPECT_TRUE(IsDirectory(PathOf("PROFILE4.PRF")));
    // A and B come from the stored names 0041 and 0042.
    EXPECT_EQ(Open()->CopyKeysToVector(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E"}));
}

TEST_F(ProfilesTest, SettingsNameTheCurrentProfileInQuotes)
{
    Write("profile0.prf", "[Main]\nName=0041006e006e\n");
    Write("profile1.prf", "[Main]\nName=0042006f0062\n");
    struct Case {
        // A null settings means no settings.ini is written. current is the name expected to be
        // selected.
        const char16_t* settings; // null: no settings.ini
        const char16_t* current;
    };
    // Only a quoted name that matches a profile is taken. An unquoted, empty or unknown name, or a
    // Profile key in another section, falls back to the first player in name order, Ann.
    const Case cases[] = {
        {u"[Main]\r\nProfile=\"Bob\"", u"Bob"}, {u"[Main]\r\nProfile=Bob", u"Ann"}, // unquoted: the first in name
                                                                                    // order
        {u"[Main]\r\nProfile=\"Zed\"", u"Ann"},                                     // no such profile
        {u"[Main]\r\nProfile=\"\"", u"Ann"},    {u"[Other]\r\nProfile=\"Bob\"", u"Ann"}, {nullptr, u"Ann"},
    };
    for (const Case& c : cases) {
        // Each case starts without settings.ini, so a file from an earlier case cannot leak in.
        RemoveFile(dir / "user/settings.ini");
        if (c.settings)
            WriteSettings(c.settings);
        EXPECT_EQ(Open()->CurrentName(), c.current) << (c.settings ? Utf16ToUtf8(c.settings) : "none");
    }
    {
        // Selecting Bob and closing leaves settings.ini naming Bob in quotes.
        auto profiles = Open();
        profiles->SelectProfile(u"Bob");
    }
    IniDocumentW settings;
    ASSERT_TRUE(LoadIniFileW(settings, dir / "user/settings.ini"));
    EXPECT_EQ(settings.FindKey(u"Main", u"Profile").Value(), u"\"Bob\"");
}

TEST_F(ProfilesTest, NoProfilesNoCurrent)
{
    auto profiles = Open();
    EXPECT_TRUE(profiles->HasNoProfiles());
    EXPECT_FALSE(profiles->HasCurrent());
    EXPECT_FALSE(profiles->LoadCurrent());
    EXPECT_FALSE(profiles->SaveCurrent());
    std::string value = "x";
    EXPECT_FALSE(profiles->Lookup("Main", "Name", value));
    // Even with no profile, GetString falls back to res/game.ini, where StartScene is hold.
    EXPECT_EQ(profiles->GetString("Game", "StartScene"), "hold");
    EXPECT_EQ(profiles->GetString("Main", "Nothing"), "");
    // A key found nowhere gives an empty string and one debug line that names its section and key.
    EXPECT_EQ(Logged("String not found in profile: section=\"Main\"; key=\"Nothing\""), 1);
    profiles.reset();
    // Nobody was selected, so no settings.ini is written.
    EXPECT_FALSE(FileExists(dir / "user/settings.ini"));
}

TEST_F(ProfilesTest, FolderFullOfJunkIsNamedOnceAndTheDamagedKeptAside)
{
    Write("good.prf", "[Main]\nName=0041\n");
    // Each of these files cannot give a usable name. Each is expected to be moved to its own name
    // plus .damaged, with its bytes unchanged.
    const std::map<std::string, std::string> damaged = {
        {"empty.prf", ""},
        {"noname.prf", "[Main]\r\nCRC=1\r\n"},
        {"emptyname.prf", "[Main]\r\nName=\r\nCRC=65535\r\n"},
        // Names settings.ini could not hold: a control character, a line
        // break, half a surrogate pair.
        {"ctrlname.prf", "[Main]\r\nName=00410001\r\nCRC=1\r\n"},
        {"linename.prf", "[Main]\r\nName=0041000A0042\r\nCRC=1\r\n"},
        {"halfname.prf", "[Main]\r\nName=0041D800\r\nCRC=1\r\n"},
        {"binary.prf", std::string("\0\xFF\xFE[\x01=\n\n]]]", 12)},
        {"huge.prf", std::string(Profiles::kMaxProfileBytes + 1, 'x')},
    };
    // A file without the .prf ending is not read as a profile and stays as it is, even though its
    // text looks like one.
    const std::map<std::string, std::string> left = {
        {"notes.txt", "[Main]\r\nName=0058\r\n"},
    };
    // A second file of A whose check value fails: the whole one stays.
    const std::string twin = "[Main]\r\nName=0041\r\nCRC=0\r\n";
    // twin names A with a CRC of 0, which fails its check, while good.prf holds A whole.
    WriteRaw("twin.prf", twin);
    for (const auto& files : {damaged, left})
        for (const auto& [file, bytes] : files)
            WriteRaw(file, bytes);
    // A folder with a .prf name is reported but not moved: it gets no .damaged entry.
    MakeDirectories(PathOf("folder.prf"));
    // Names that would block or never end when read, and one that leads nowhere.
    ASSERT_EQ(mkfifo(PathOf("pipe.prf").c_str(), 0600), 0);
    // A link to a device and a link to a missing file are reported, like the pipe, as not a file,
    // and all three stay where they are.
    std::filesystem::create_symlink("/dev/zero", PathOf("zeros.prf"));
    std::filesystem::create_symlink(PathOf("gone.prf"), PathOf("dangling.prf"));
    {
        auto profiles = Open();
        EXPECT_EQ(profiles->CopyKeysToVector(), std::vector<std::u16string>{u"A"});
        EXPECT_EQ(profiles->Entries().at(u"A").fileName, "good.prf");
        EXPECT_TRUE(profiles->LoadCurrent());
        // empty, noname and binary have no Name key in Main.
        EXPECT_EQ(Logged("Error in profile ini: Can't find \"key\" in [Main]"), 3); // empty, noname, binary
        EXPECT_EQ(Logged("empty name"), 1);
        // ctrlname, linename and halfname hold names that settings.ini could not hold.
        EXPECT_EQ(Logged("Error in profile ini: the name in"), 3);
        EXPECT_EQ(Logged("is not a file"), 3); // pipe, zeros, dangling
        ASSERT_TRUE(profiles->AddProfile(u"B"));
        // B gets profile0.prf because no file by that name exists here; A lives in good.prf.
        EXPECT_EQ(profiles->Entries().at(u"B").fileName, "profile0.prf");
    }
    // One box at the start names every file left out, in name order.
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Error!");
    // Entries are in file-name order, with the kept-as part on an indented line. 8388609 is
    // kMaxProfileBytes plus one, the size of huge.prf.
    EXPECT_EQ(
        sink.boxes[0].text,
        "These player profiles cannot be used and are left out of the list:\n"
        "\"binary.prf\": damaged (no player's name in it),\n    kept as \"binary.prf.damaged\"\n"
        "\"ctrlname.prf\": damaged (a player's name that is not text),\n    kept as \"ctrlname.prf.damaged\"\n"
        "\"dangling.prf\": not a file\n"
        "\"empty.prf\": damaged (no player's name in it),\n    kept as \"empty.prf.damaged\"\n"
        "\"emptyname.prf\": damaged (an empty player's name),\n    kept as \"emptyname.prf.damaged\"\n"
        "\"folder.prf\": a folder, not a file\n"
        "\"halfname.prf\": damaged (a player's name that is not text),\n    kept as \"halfname.prf.damaged\"\n"
        "\"huge.prf\": damaged (8388609 bytes, more than a profile holds),\n    kept as \"huge.prf.damaged\"\n"
        "\"linename.prf\": damaged (a player's name that is not text),\n    kept as \"linename.prf.damaged\"\n"
        "\"noname.prf\": damaged (no player's name in it),\n    kept as \"noname.prf.damaged\"\n"
        "\"pipe.prf\": not a file\n"
        "\"twin.prf\": a damaged profile of A (\"good.prf\" is whole),\n    kept as \"twin.prf.damaged\"\n"
        "\"zeros.prf\": not a file");
    for (const auto& [file, bytes] : damaged) {
        EXPECT_FALSE(FileExists(PathOf(file))) << file;
        EXPECT_EQ(Read(file + ".damaged"), bytes) << file;
    }
    // Files that are not profiles are never moved.
    for (const auto& [file, bytes] : left)
        EXPECT_EQ(Read(file), bytes) << file;
    EXPECT_EQ(Read("twin.prf.damaged"), twin);
    // The next start names only what is still there.
    sink.boxes.clear();
    // The damaged files were moved on the first start. The second start still reports the folder,
    // the pipe and the links, but names nothing as damaged.
    Open();
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text.find("damaged"), std::string::npos) << sink.boxes[0].text;
    // No settings.ini was damaged, so none is kept aside.
    EXPECT_FALSE(FileExists(dir / "user/settings.ini.damaged"));
}

// Two files of one player (an old one come back, a stray copy): the one
// whose check value holds, else the one saved last, is played; the other is
// kept aside, whole, and the box names both.
TEST_F(ProfilesTest, OfTwoProfilesOfOnePlayerTheWholeElseTheNewerIsPlayed)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* label;
        const char* older; // file saved first, a millisecond before the other
        const char* newer;
        bool newerDamaged; // the newer one's check value fails
        const char* played;
        const char* reason; // of the file set aside
    };
    // The file's modification time decides, not name order: in the second case the newer file is
    // named first and is played. A stray copy loses to a newer numbered one. A newer file that
    // fails its check loses to an older whole one.
    const Case cases[] = {
        {"the old file come back", "profile1.prf", "profile2.prf", false, "profile2.prf",
         "an older profile of Ann (the newer one is \"profile2.prf\")"},
        {"the newer first in name order", "profile2.prf", "profile1.prf", false, "profile1.prf",
         "an older profile of Ann (the newer one is \"profile1.prf\")"},
        {"a stray older copy", "a.prf", "profile1.prf", false, "profile1.prf",
         "an older profile of Ann (the newer one is \"profile1.prf\")"},
        {"the newer one damaged", "profile1.prf", "profile2.prf", true, "profile1.prf",
         "a damaged profile of Ann (\"profile1.prf\" is whole)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty user folder, so earlier files and boxes do not count.
        DeleteDirectoryTree(dir / "user");
        MakeDirectories(dir / "user/profiles");
        sink.boxes.clear();
        Write("profile0.prf", "[Main]\nName=0042006f0062\n");
        Write(c.older, "[Main]\nName=0041006e006e\nLevel=1\n");
        Write(c.newer, "[Main]\nName=0041006e006e\nLevel=2\n", !c.newerDamaged);
        // One second for both: only the part of the second tells them apart.
        const auto second = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
        // Both times fall in the same whole second, 1 ms apart, so only the fraction of the second
        // separates the two files.
        fs::last_write_time(PathOf(c.older), second + std::chrono::milliseconds(100));
        fs::last_write_time(PathOf(c.newer), second + std::chrono::milliseconds(101));
        const std::string bob = Read("profile0.prf");
        const std::string kept = Read(c.played);
        // The file set aside is whichever of the two was not played.
        const std::string aside = c.played == std::string(c.older) ? c.newer : c.older;
        const std::string asideBytes = Read(aside);
        // settings.ini names Ann, so the player with two files is the one loaded.
        WriteSettings(u"[Main]\r\nProfile=\"Ann\"");
        {
            auto profiles = Open();
            EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
            EXPECT_EQ(profiles->CurrentName(), u"Ann");
            EXPECT_EQ(profiles->Entries().at(u"Ann").fileName, c.played);
            ASSERT_TRUE(profiles->LoadCurrent());
            std::string level;
            EXPECT_TRUE(profiles->Lookup("Main", "Level", level));
            // Level shows which file was loaded: the newer one holds 2, the older one 1.
            EXPECT_EQ(level, c.played == std::string(c.newer) ? "2" : "1");
        }
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text, "These player profiles cannot be used and are left out of the list:\n\"" +
                                          aside + "\": " + c.reason + ",\n    kept as \"" + aside + ".damaged\"");
        EXPECT_FALSE(FileExists(PathOf(aside)));
        EXPECT_EQ(Read(aside + ".damaged"), asideBytes);
        // Bob's file shares no name with Ann's and is left untouched.
        EXPECT_EQ(Read("profile0.prf"), bob);
        // The next start has nothing to say.
        EXPECT_EQ(Open()->Entries().at(u"Ann").fileName, c.played);
        // With the extra file gone, the next start raises no new box.
        EXPECT_EQ(sink.boxes.size(), 1u);
    }
}

// Every name a damaged file could be kept under is taken: the file stays
// where it is, and the boxes say that the copies kept before are why.
TEST_F(ProfilesTest, ACopyThatCannotBeKeptAsideForWantOfNamesIsToldSo)
{
    // This file has no CRC key, so it counts as damaged.
    Write("profile0.prf", "[Main]\nName=0041006e006e\n", false);
    const std::string damaged = Read("profile0.prf");
    WriteRaw("profile0.prf.damaged", "copy 1");
    // Together with .damaged, names .damaged2 to .damaged99 are all taken, so there is no free
    // name to move the file to.
    for (int n = 2; n <= 99; ++n)
        WriteRaw("profile0.prf.damaged" + std::to_string(n), "copy " + std::to_string(n));
    const std::string copies =
        "\"profile0.prf.damaged\" to \"profile0.prf.damaged99\"\nall hold copies kept before";
    {
        auto profiles = Open();
        // Loading still goes on with a fresh Ann, even though the damaged file cannot be moved.
        EXPECT_TRUE(profiles->LoadCurrent());
        // The save fails because the damaged profile0.prf cannot be kept aside, and its box gives
        // that reason.
        EXPECT_FALSE(profiles->SaveCurrent());
    }
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].caption, "Progress not saved");
    EXPECT_EQ(sink.boxes[0].text,
              "The progress of Ann cannot be saved:\nthe damaged \"profile0.prf\" cannot be kept "
              "aside:\n" +
                  copies +
                  ".\nThe game goes on and tries again at every save;\nwhat was "
                  "saved before stays as it was.");
    EXPECT_EQ(sink.boxes[1].text,
              "Bad CRC: \"profile0.prf\"\nThe profile of Ann cannot be read.\nThe file is left as "
              "it is:\n" +
                  copies +
                  ",\nand Ann starts again from the beginning with a new "
                  "profile.");
    // The damaged file and all 99 copies stay exactly as they were.
    EXPECT_EQ(Read("profile0.prf"), damaged);
    EXPECT_EQ(Read("profile0.prf.damaged"), "copy 1");
    EXPECT_EQ(Read("profile0.prf.damaged99"), "copy 99");
}

// A file where the profiles folder belongs is told at the start, kept
// aside whole, and the folder made, so that the players' progress is saved.
TEST_F(ProfilesTest, AFileInPlaceOfTheProfilesFolderIsToldAndKeptAside)
{
    DeleteDirectoryTree(dir / "user/profiles");
    // A plain file now sits where the profiles folder should be.
    dir.WriteFile("user/profiles", "not a folder");
    {
        auto profiles = Open();
        // No folder means no profiles. The file is moved to profiles.damaged and a new folder is
        // made.
        EXPECT_TRUE(profiles->HasNoProfiles());
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].caption, "Error!");
        EXPECT_EQ(sink.boxes[0].text,
                  "The profiles folder \"" + (dir / "user/profiles") +
                      "\" is a file, not a folder;\nit is kept as \"profiles.damaged\",\nand a new "
                      "folder holds the profiles from now on.");
        // The folder now exists, so adding Ann and saving her succeed.
        ASSERT_TRUE(profiles->AddProfile(u"Ann"));
        profiles->SelectProfile(u"Ann");
        EXPECT_TRUE(profiles->SaveCurrent());
    }
    EXPECT_EQ(TempDir::ReadFile(dir / "user/profiles.damaged"), "not a folder");
    EXPECT_EQ(Open()->CurrentName(), u"Ann");
    // The next start finds a real folder and raises no new box.
    EXPECT_EQ(sink.boxes.size(), 1u);
}

// settings.ini holds any name a profile holds, even one as long as a
// profile can hold, of characters written with an escape: the player is
// found again at the next start.
TEST_F(ProfilesTest, TheSettingsHoldTheLongestNameAProfileCanHold)
{
    // In the file each name unit takes four hexadecimal characters, and 32 bytes are left for the
    // rest of the file: (8388608 - 32) / 4 = 2097144 characters.
    const size_t longest = (Profiles::kMaxProfileBytes - 32) / 4;
    const std::u16string name(longest, u'/');
    IniDocument doc;
    doc.GetOrAddKey(doc.AddSection("Main"), "Name").SetValue(HexEncodeW(name));
    doc.GetOrAddKey(doc.AddSection("Main"), "CRC").SetValue(std::to_string(Profiles::CheckValue(doc)));
    WriteRaw("profile1.prf", IniFormatDocument(doc));
    // The profile fits within kMaxProfileBytes, so it is read as whole.
    ASSERT_LE(std::filesystem::file_size(PathOf("profile1.prf")), Profiles::kMaxProfileBytes);
    Write("profile0.prf", "[Main]\nName=0041006e006e\n");
    Open()->SelectProfile(name);
    // settings.ini holds more than 4 bytes per character, twice the two bytes of plain UTF-16.
    // This shows each slash was written with an escape.
    EXPECT_GT(std::filesystem::file_size(dir / "user/settings.ini"), 4 * longest);
    EXPECT_TRUE(Open()->CurrentName() == name);
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_FALSE(FileExists(dir / "user/settings.ini.damaged"));
}

TEST_F(ProfilesTest, ThePlayerWhoseFileCannotBeReadGoesOnAfreshByName)
{
    Write("profile0.prf", "[Main]\nName=0042006f0062\n");
    const std::string bob = Read("profile0.prf");
    // Ann's file is random bytes; settings.ini still names her.
    std::string junk(5000, '\0');
    // A fixed seed and recurrence give the same 5000 bytes on every run.
    uint32_t state = 7;
    for (char& c : junk)
        c = char((state = state * 214013u + 2531011u) >> 16);
    WriteRaw("profile1.prf", junk);
    // settings.ini still names Ann, although her only file is junk.
    WriteSettings(u"[Main]\r\nProfile=\"Ann\"");
    {
        auto profiles = Open();
        // Ann stays current and in the list even though her file was moved aside. The box adds a
        // line about her fresh start.
        EXPECT_EQ(profiles->CurrentName(), u"Ann");
        EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text,
                  "These player profiles cannot be used and are left out of the list:\n"
                  "\"profile1.prf\": damaged (no player's name in it),\n    kept as \"profile1.prf.damaged\"\n"
                  "The profile of Ann cannot be read:\nAnn starts again from the beginning with a new profile.");
        // The fresh Ann is on disk at once.
        const std::string file = profiles->Entries().at(u"Ann").fileName;
        std::unique_ptr<IniDocument> doc;
        // Her fresh profile is already on disk under the file name her entry records.
        ASSERT_EQ(Profiles::ReadProfileFile(PathOf(file), doc), Profiles::ReadResult::Ok) << file;
        EXPECT_EQ(Profiles::StoredName(*doc), u"Ann");
    }
    EXPECT_EQ(Read("profile1.prf.damaged"), junk);
    EXPECT_EQ(Read("profile0.prf"), bob);
    // The next start finds the fresh file and raises no new box.
    EXPECT_EQ(Open()->CurrentName(), u"Ann");
    EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST_F(ProfilesTest, AFailedSaveIsToldOnceWithTheFolderAndTheReasonAndTriedAgain)
{
    Write("profile0.prf", "[Main]\nName=0041006e006e\nLevel=3\n");
    const std::string before = Read("profile0.prf");
    auto profiles = Open();
    ASSERT_TRUE(profiles->LoadCurrent());
    // The profiles folder becomes a file: nothing can be written in it.
    const std::string folder = dir / "user/profiles";
    // The real folder is moved out and a file takes its name. Every save then fails with the
    // system's "Not a directory".
    std::filesystem::rename(folder, dir / "kept");
    dir.WriteFile("user/profiles", "a file where the folder was");
    ClearDirectoryCache();
    profiles->SetString("Main", "Level", "4");
    EXPECT_FALSE(profiles->SaveCurrent());
    profiles->SetString("Main", "Level", "5");
    // The second failure raises no further box, only another log line.
    EXPECT_FALSE(profiles->SaveCurrent());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Progress not saved");
    EXPECT_EQ(sink.boxes[0].text, "The progress of Ann cannot be saved:\nthe folder \"" + folder +
                                      "\" cannot be written\n(Not a directory).\nThe game goes on and tries again at "
                                      "every save;\nwhat was saved before stays as it was.");
    EXPECT_EQ(sink.boxes[0].style & kMessageBoxIconMask, unsigned(MB_ICONWARNING));
    // There is at least one log line for each failed save.
    EXPECT_GE(Logged("Can't save profile"), 2);
    // The folder back: the next save goes through, and says nothing.
    std::filesystem::remove(folder);
    // With the folder restored, the next save can go through.
    std::filesystem::rename(dir / "kept", folder);
    ClearDirectoryCache();
    // The failed saves left the earlier file unchanged.
    EXPECT_EQ(Read("profile0.prf"), before);
    EXPECT_TRUE(profiles->SaveCurrent());
    EXPECT_EQ(sink.boxes.size(), 1u);
    std::string level;
    EXPECT_TRUE(Open()->Lookup("Main", "Level", level));
    // The last value set, 5, is the one saved.
    EXPECT_EQ(level, "5");
}

TEST_F(ProfilesTest, EveryWriteOfTheCurrentProfileStoresTheMomentFirst)
{
    Write("profile0.prf", "[Main]\nName=0041\n");
    auto profiles = Open();
    ASSERT_TRUE(profiles->LoadCurrent());
    int stored = 0;
    // The hook runs before each write of the current profile, and whatever it sets is written
    // along with it.
    profiles->SetSaveHook([&] {
        ++stored;
        profiles->SetString("Main", "Moment", std::to_string(stored));
        // A save asked for while the moment is stored writes nothing.
        EXPECT_TRUE(profiles->SaveCurrent());
    });
    // The hook ran exactly once, even though it asked for a save from inside itself.
    EXPECT_TRUE(profiles->SaveCurrent());
    EXPECT_EQ(stored, 1);
    EXPECT_NE(Read("profile0.prf").find("Moment=1"), std::string::npos);
    // Renaming the current profile writes it as a save does.
    EXPECT_EQ(profiles->RenameProfile(u"A", u"Al"), ProfileRename::Renamed);
    // The rename ran the hook a second time and wrote Moment=2.
    EXPECT_EQ(stored, 2);
    EXPECT_NE(Read("profile0.prf").find("Moment=2"), std::string::npos);
    // The hook refers to profiles and stored by reference, so it is removed before they go out of
    // scope.
    profiles->SetSaveHook(nullptr);
}

TEST_F(ProfilesTest, TheMomentIsWrittenWithinASecondOfAChangeAndOnlyThen)
{
    Write("profile0.prf", "[Main]\nName=0041\n");
    auto profiles = Open();
    ASSERT_TRUE(profiles->LoadCurrent());
    std::string moment;
    // The hook copies the step's moment into the profile at every write, so the file shows which
    // step wrote it.
    profiles->SetSaveHook([&] { profiles->SetString("Main", "Moment", moment); });
    // Whether a file was put in place since the last look: a save writes a
    // new file beside the old one, then renames it over it.
    struct stat seen{};
    // A save puts a new file in place, so a changed inode on profile0.prf means a write happened
    // since the last call.
    auto written = [&] {
        struct stat now{};
        stat(PathOf("profile0.prf").c_str(), &now);
        const bool anew = now.st_ino != seen.st_ino;
        seen = now;
        return anew;
    };
    // Records the inode of the file as Write left it, before the first step.
    written();
    struct Step {
        const char* what;
        const char* moment;
        float seconds; // of update time
        bool quiet;    // no script runs
        bool request;  // a save asked for first
        bool writes;
    };
    // The steps run in order and share one timer. Two half seconds add up to the second a change
    // must wait. A change made while a script runs waits however long it runs. A requested save is
    // written at the next quiet update, and only if something changed.
    const Step steps[] = {
        {"a change waits out the second", "2", 0.5f, true, false, false},
        {"a change written once it has passed", "2", 0.5f, true, false, true},
        {"nothing new writes nothing", "2", 2.0f, true, false, false},
        {"a change inside a script waits", "3", 1.5f, false, false, false},
        {"a change written when the script has ended", "3", 0.01f, true, false, true},
        {"a save asked for inside a script waits", "4", 0.01f, false, true, false},
        {"a save asked for written at the next quiet update", "4", 0.01f, true, false, true},
        {"a save asked for with nothing new writes nothing", "4", 0.01f, true, true, false},
    };
    // onDisk is the moment last written. It starts as "(none)" because the file from Write has no
    // Moment.
    std::string onDisk = "(none)";
    for (const Step& step : steps) {
        moment = step.moment;
        if (step.request)
            profiles->RequestSave();
        profiles->AutoSave(step.seconds, step.quiet);
        EXPECT_EQ(written(), step.writes) << step.what;
        if (step.writes)
            onDisk = step.moment;
        std::string stored = "(none)";
        // A fresh Profiles reads the file back, which checks the stored value and not just that a
        // file was replaced.
        Open()->Lookup("Main", "Moment", stored);
        EXPECT_EQ(stored, onDisk) << step.what;
    }
    // A file changed behind the game's back holds the moment again at the
    // next save, though nothing changed in the game.
    const std::string kept = Read("profile0.prf");
    // An added line end changes the bytes but not the values. The next AutoSave still rewrites the
    // file and restores exactly the earlier bytes.
    WriteRaw("profile0.prf", kept + "\r\n");
    written();
    profiles->AutoSave(1.0f, true);
    EXPECT_TRUE(written());
    EXPECT_EQ(Read("profile0.prf"), kept);
    profiles->SetSaveHook(nullptr);
}

// A settings.ini that cannot be read no longer says who played last:
// nobody is current (the player chooses in the list), one box says so, and
// the file is kept aside, whole, once a player is chosen.
TEST_F(ProfilesTest, DamagedSettingsNameNobodyAndAreKeptAsideOnceAPlayerIsChosen)
{
    Write("profile0.prf", "[Main]\nName=0041006e006e\n");
    Write("profile1.prf", "[Main]\nName=0042006f0062\n");
    std::string random(3000, '\0');
    // A fixed seed gives the same 3000 bytes on every run.
    uint32_t state = 3;
    for (char& c : random)
        c = char((state = state * 214013u + 2531011u) >> 16);
    const std::string good = "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"Bob\"");
    // A whole settings text with more than kMaxSettingsBytes after it, so it goes past the size
    // limit.
    const std::string large = good + "\r\0" + std::string(Profiles::kMaxSettingsBytes, 'x');
    struct Case {
        const char* label;
        std::string bytes;
        std::string reason;
    };
    // Cutting 3 bytes leaves half a UTF-16 unit, which is not text. Cutting 4 removes the closing
    // quote and the last letter, which is reported as cut short.
    const Case cases[] = {
        {"random bytes", random, "not text"},
        {"cut inside a character", good.substr(0, good.size() - 3), "not text"},
        {"cut inside the name", good.substr(0, good.size() - 4), "cut short"},
        {"larger than settings are", large,
         "larger than " + std::to_string(Profiles::kMaxSettingsBytes) + " bytes"},
        {"a control character", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"Bob\"\x01"), "not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sink.boxes.clear();
        // Each case starts without a kept copy, so the box asks for settings.ini.damaged and not a
        // numbered name.
        RemoveFile(dir / "user/settings.ini.damaged");
        dir.WriteFile("user/settings.ini", c.bytes);
        {
            auto profiles = Open();
            // Damaged settings leave nobody current, not even the first player.
            EXPECT_EQ(profiles->CurrentName(), u"");
            EXPECT_TRUE(profiles->LastPlayerUnknown());
            EXPECT_FALSE(profiles->LoadCurrent());
            ASSERT_EQ(sink.boxes.size(), 1u);
            EXPECT_EQ(sink.boxes[0].caption, "Error!");
            EXPECT_EQ(sink.boxes[0].text,
                      "\"settings.ini\" is damaged (" + c.reason +
                          "):\nthe game cannot tell who played last.\nChoose your player in the "
                          "list;\nthe damaged file is then kept as \"settings.ini.damaged\".");
        }
        // Nobody chosen: the file stays as it was, and says the same again.
        EXPECT_EQ(TempDir::ReadFile(dir / "user/settings.ini"), c.bytes);
        // The damaged file is not moved until a player is chosen.
        EXPECT_FALSE(FileExists(dir / "user/settings.ini.damaged"));
        auto profiles = Open();
        // The second start shows the same box again, because the file is still there.
        EXPECT_EQ(sink.boxes.size(), 2u);
        profiles->SelectProfile(u"Bob");
        EXPECT_FALSE(profiles->LastPlayerUnknown());
        // Saving the chosen name moves the damaged file to settings.ini.damaged with its bytes
        // unchanged, and writes a good settings.ini.
        ASSERT_TRUE(profiles->SaveCurrentName());
        EXPECT_EQ(TempDir::ReadFile(dir / "user/settings.ini.damaged"), c.bytes);
        EXPECT_EQ(TempDir::ReadFile(dir / "user/settings.ini"), good);
        profiles.reset();
        EXPECT_EQ(Open()->CurrentName(), u"Bob");
        // After the good file is written, the next start raises no box.
        EXPECT_EQ(sink.boxes.size(), 2u);
    }
    // Names that would block or never end when read.
    for (const char* label : {"a pipe", "a link to a device"}) {
        SCOPED_TRACE(label);
        sink.boxes.clear();
        RemoveFile(dir / "user/settings.ini");
        RemoveFile(dir / "user/settings.ini.damaged");
        if (label == std::string("a pipe"))
            ASSERT_EQ(mkfifo((dir / "user/settings.ini").c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", dir / "user/settings.ini");
        auto profiles = Open();
        EXPECT_TRUE(profiles->LastPlayerUnknown());
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_NE(sink.boxes[0].text.find("(not a file)"), std::string::npos) << sink.boxes[0].text;
        profiles->SelectProfile(u"Bob");
        ASSERT_TRUE(profiles->SaveCurrentName());
        EXPECT_EQ(TempDir::ReadFile(dir / "user/settings.ini"), good);
        // The pipe or the link itself is moved aside, not the thing it points to.
        EXPECT_EQ(std::filesystem::symlink_status(dir / "user/settings.ini.damaged").type(),
                  label == std::string("a pipe") ? std::filesystem::file_type::fifo
                                                 : std::filesystem::file_type::symlink);
        RemoveFile(dir / "user/settings.ini.damaged");
    }
    // A folder in its place, with an older damaged copy beside it: both kept.
    dir.WriteFile("user/settings.ini.damaged", "older");
    RemoveFile(dir / "user/settings.ini");
    // A folder now takes the settings file's name, while an older copy holds .damaged.
    MakeDirectories(dir / "user/settings.ini");
    sink.boxes.clear();
    {
        auto profiles = Open();
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text,
                  "\"settings.ini\" is damaged (a folder, not a file):\nthe game cannot tell who "
                  "played last.\nChoose your player in the list;\nthe damaged file is then kept "
                  "as \"settings.ini.damaged2\".");
        // Choosing Ann moves the folder to .damaged2 and keeps the older .damaged.
        profiles->SelectProfile(u"Ann");
    }
    EXPECT_EQ(TempDir::ReadFile(dir / "user/settings.ini.damaged"), "older");
    EXPECT_TRUE(IsDirectory(dir / "user/settings.ini.damaged2"));
    EXPECT_EQ(Open()->CurrentName(), u"Ann");
}

// The writer puts the byte-order mark first and line ends only between
// lines, so a file it wrote ends with the player's name in its quotes, the
// quotes inside the name escaped: a file cut anywhere is told, and nobody
// is taken from it, whatever the name holds and whoever else plays. Files
// written by hand in other ways, and by the game before it escaped those
// quotes, still name whom they name, or nobody.
TEST_F(ProfilesTest, EveryCutOfTheSettingsTheGameWroteIsDamage)
{
    // Each player's name is the start of another's, up to a quote, a
    // backslash or a blank.
    const std::u16string players[] = {
        u"Ann", u"Bob", u"a", u"a\"b", u"Ann\" the \"second", u"q\\", u"q\\\"", u"\"", u"\"\"", u"x\" ",
        u"x\" y", u"#;//", u"\\\"/*"};
    // Profiles profile0 to profile12 are written, one for each name, each name hex-encoded.
    for (size_t i = 0; i < std::size(players); ++i)
        Write("profile" + std::to_string(i) + ".prf", "[Main]\nName=" + HexEncodeW(players[i]) + "\n");
    std::map<std::u16string, std::string> written;
    // For each player, settings.ini is written by selecting them. Every shorter prefix of that
    // file, from zero bytes up, must then be reported as damaged and name nobody.
    for (const std::u16string& current : players) {
        SCOPED_TRACE(Utf16ToUtf8(current));
        RemoveFile(dir / "user/settings.ini");
        Open()->SelectProfile(current);
        const std::string whole = TempDir::ReadFile(dir / "user/settings.ini");
        written[current] = whole;
        sink.boxes.clear();
        EXPECT_EQ(Open()->CurrentName(), current);
        EXPECT_TRUE(sink.boxes.empty());
        for (size_t length = 0; length < whole.size(); ++length) {
            dir.WriteFile("user/settings.ini", whole.substr(0, length));
            sink.boxes.clear();
            auto profiles = Open();
            EXPECT_EQ(profiles->CurrentName(), u"") << length;
            EXPECT_TRUE(profiles->LastPlayerUnknown()) << length;
            EXPECT_EQ(sink.boxes.size(), 1u) << length;
        }
    }
    // Removing profiles 5 onward leaves Ann, Bob, a, a"b and Ann" the "second.
    for (size_t i = 5; i < std::size(players); ++i)
        RemoveFile(PathOf("profile" + std::to_string(i) + ".prf"));
    const std::string whole = written[u"Bob"];
    // Bob's file is exactly the mark, the [Main] line, CR LF and the quoted name, with no line end
    // after it.
    ASSERT_EQ(whole, "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"Bob\""));
    // A quote inside the name is written as a backslash followed by a quote.
    EXPECT_EQ(written[u"a\"b"], "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"a\\\"b\""));
    struct Case {
        const char* label;
        std::string bytes;
        const char16_t* current;
    };
    const Case cases[] = {
        {"whole", whole, u"Bob"},
        // As the game wrote them before: whole, and cut where it named
        // another player (which no longer tells from a file naming him).
        {"quotes in the name bare", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"a\"b\""), u"a\"b"},
        {"bare quotes cut", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"a\""), u"a"},
        {"bare quotes among blanks", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"Ann\" the \"second\""),
         u"Ann\" the \"second"},
        // A last quote escaped, which the file does not end in.
        {"an escaped quote before the line end", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"a\\\"b\\\"\r\n"),
         u"a\"b"},
        {"a line end after the name", whole + Utf16Bytes(u"\r\n"), u"Bob"},
        {"line feeds alone", "\xFF\xFE" + Utf16Bytes(u"[Main]\nProfile=\"Bob\""), u"Bob"},
        {"no byte-order mark", Utf16Bytes(u"[Main]\r\nProfile=\"Bob\""), u"Bob"},
        {"more after the name", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"Bob\"\r\n\r\n[Other]\r\nx=1"),
         u"Bob"},
        // No name, but whole: the first player, as without settings.ini.
        {"no quotes", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=Bob"), u"Ann"},
        {"empty quotes", "\xFF\xFE" + Utf16Bytes(u"[Main]\r\nProfile=\"\""), u"Ann"},
        {"another section", "\xFF\xFE" + Utf16Bytes(u"[Other]\r\nProfile=\"Bob\""), u"Ann"},
    };
    for (const Case& c : cases) {
        dir.WriteFile("user/settings.ini", c.bytes);
        sink.boxes.clear();
        auto profiles = Open();
        EXPECT_EQ(profiles->CurrentName(), c.current) << c.label;
        // Each of these forms is read without a box.
        EXPECT_TRUE(sink.boxes.empty()) << c.label;
    }
}

TEST_F(ProfilesTest, RenameRefusesTakenNamesAndReachesTheFile)
{
    Write("profile0.prf", "[Main]\nName=0041006e006e\n");
    Write("profile1.prf", "[Main]\nName=0042006f0062\n");
    WriteSettings(u"[Main]\r\nProfile=\"Bob\"");
    {
        auto profiles = Open();
        // The refused renames (name taken, no such profile, empty name) leave the list unchanged.
        EXPECT_EQ(profiles->RenameProfile(u"Ann", u"Bob"), ProfileRename::NameTaken);
        EXPECT_EQ(profiles->RenameProfile(u"Zed", u"Zoe"), ProfileRename::NoSuchProfile);
        EXPECT_EQ(profiles->RenameProfile(u"Ann", u""), ProfileRename::EmptyName);
        EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
        // A profile not loaded yet, and the current one.
        EXPECT_EQ(profiles->RenameProfile(u"Ann", u"Cleo"), ProfileRename::Renamed);
        EXPECT_EQ(profiles->RenameProfile(u"Bob", u"Al"), ProfileRename::Renamed);
        // Renaming the current profile keeps it current under its new name.
        EXPECT_EQ(profiles->CurrentName(), u"Al");
        EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Al", u"Cleo"}));
        // Written at once.
        IniDocument doc;
        ASSERT_TRUE(LoadIniFile(doc, PathOf("profile0.prf")));
        // The new name is in the file at once, without waiting for a save.
        EXPECT_EQ(Profiles::StoredName(doc), u"Cleo");
        std::unique_ptr<IniDocument> checked;
        // The renamed file still passes its check, so its check value was updated along with the
        // name.
        EXPECT_EQ(Profiles::ReadProfileFile(PathOf("profile0.prf"), checked), Profiles::ReadResult::Ok);
    }
    auto profiles = Open();
    EXPECT_EQ(profiles->CopyKeysToVector(), (std::vector<std::u16string>{u"Al", u"Cleo"}));
    // settings.ini follows the rename, so Al is still current at the next start.
    EXPECT_EQ(profiles->CurrentName(), u"Al");
}

// What the game lets in as a player's name, the next start reads back; a
// name no profile can keep is refused when it is added or given.
TEST_F(ProfilesTest, NamesTheNextStartCouldNotReadAreRefusedWhenGiven)
{
    struct Case {
        const char* label;
        std::u16string name;
        bool kept;
    };
    // Control characters, lone or reversed surrogates, U+FFFF and U+FFFE are refused. A proper
    // surrogate pair, U+FFFD and quotes, blanks and escapes are kept.
    const Case cases[] = {
        {"a zero", std::u16string(u"a\0b", 3), false},
        {"a line feed", u"a\nb", false},
        {"a carriage return", u"a\r", false},
        {"a tab", u"\tb", false},
        {"a control character", u"a\x01", false},
        {"a high surrogate alone", u"a\xD800", false},
        {"a low surrogate alone", u"\xDC00" u"a", false},
        {"a pair the wrong way round", u"\xDC00\xD800", false},
        {"U+FFFF", u"a\xFFFF", false},
        {"U+FFFE", u"\xFFFE", false},
        {"a surrogate pair", u"a\xD83D\xDE00", true},
        {"U+FFFD", u"\xFFFD", true},
        {"quotes, blanks and escapes", u" \"#;\\ /", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // IsPlayerName's answer must match what both AddProfile and RenameProfile accept below.
        EXPECT_EQ(Profiles::IsPlayerName(c.name), c.kept);
        for (const bool renamed : {false, true}) {
            // Each case and mode starts from a user folder that holds only Ann.
            std::filesystem::remove_all(dir / "user");
            MakeDirectories(dir / "user/profiles");
            Write("profile0.prf", "[Main]\nName=0041006e006e\n");
            {
                auto profiles = Open();
                // A refused rename returns NotText, and Ann stays as she was.
                if (renamed)
                    EXPECT_EQ(profiles->RenameProfile(u"Ann", c.name),
                              c.kept ? ProfileRename::Renamed : ProfileRename::NotText);
                else
                    EXPECT_EQ(profiles->AddProfile(c.name), c.kept);
                profiles->SelectProfile(c.kept ? c.name : u"Ann");
            }
            sink.boxes.clear();
            auto profiles = Open();
            // Renaming replaces Ann, while adding keeps her next to the new name. The list is
            // sorted to match CopyKeysToVector.
            std::vector<std::u16string> names{c.kept ? c.name : u"Ann"};
            if (!renamed && c.kept)
                names.insert(names.begin(), u"Ann");
            std::sort(names.begin(), names.end());
            EXPECT_EQ(profiles->CopyKeysToVector(), names) << renamed;
            EXPECT_EQ(profiles->CurrentName(), c.kept ? c.name : u"Ann") << renamed;
            // Skipped lists the files left out at the start. None are left out here.
            EXPECT_TRUE(profiles->Skipped().empty()) << renamed;
            EXPECT_TRUE(sink.boxes.empty()) << renamed;
        }
    }
}

TEST_F(ProfilesTest, DeletingRemovesTheFileAndTheCurrentProfile)
{
    Write("profile0.prf", "[Main]\nName=0041\n");
    auto profiles = Open();
    // B exists only in memory, yet removing it succeeds.
    ASSERT_TRUE(profiles->AddProfile(u"B")); // not written yet
    EXPECT_TRUE(profiles->RemoveCachedFile(u"B"));
    EXPECT_TRUE(profiles->RemoveCachedFile(u"A"));
    // A is already gone, so removing it again fails.
    EXPECT_FALSE(profiles->RemoveCachedFile(u"A"));
    EXPECT_FALSE(FileExists(PathOf("profile0.prf")));
    // Removing the current profile leaves nobody current.
    EXPECT_FALSE(profiles->HasCurrent());
    EXPECT_TRUE(profiles->HasNoProfiles());
}

TEST_F(ProfilesTest, ExitWritesLoadedAndNewProfilesIntoAFreshFolder)
{
    // The whole user folder is gone. Destroying the Profiles at the end of the block writes
    // Developer's profile and settings into newly made folders.
    DeleteDirectoryTree(dir / "user");
    {
        auto profiles = Open();
        ASSERT_TRUE(profiles->AddProfile(u"Developer"));
        profiles->SelectProfile(u"Developer");
        profiles->SetString("Options", "FullScreen", "0");
        EXPECT_EQ(profiles->GetString("Options", "FullScreen"), "0");
        EXPECT_EQ(profiles->GetString("Game", "StartScene"), "hold");
    }
    auto profiles = Open();
    EXPECT_EQ(profiles->CurrentName(), u"Developer");
    std::string value;
    // Lookup matches section and key in any letter case.
    ASSERT_TRUE(profiles->Lookup("options", "fullscreen", value));
    EXPECT_EQ(value, "0");
    // Lookup reads only the profile, so a key the profile lacks gives false.
    EXPECT_FALSE(profiles->Lookup("Options", "Missing", value));
}

TEST_F(ProfilesTest, InstanceUsesTheUserFolders)
{
    Write("profile0.prf", "[Main]\nName=0041\n");
    SetUserDataFolder(UserFolder());
    // The profiles folder is the user data folder with "\\profiles\\" added.
    EXPECT_EQ(ProfilesFolder(), ProfFolder());
    ClearDirectoryCache();
    Profiles& profiles = Profiles::Instance();
    EXPECT_EQ(&profiles, &Profiles::Instance());
    EXPECT_EQ(profiles.CurrentName(), u"A");
    // The instance is freed so that a later Instance call builds a new one. The data folder is
    // then set back to ".".
    delete &profiles;
    SetUserDataFolder(u".");
}

TEST_F(ProfilesTest, XmlErrorsNameTheNode)
{
    TiXmlDocument xml;
    xml.Parse("<scene>\n  <item name=\"x\"/>\n</scene>");
    const TiXmlNode* item = xml.FirstChildElement("scene")->FirstChildElement("item");
    // ReportProfileXmlError returns false both with a node and without one.
    EXPECT_FALSE(ReportProfileXmlError("Item not found", item));
    EXPECT_FALSE(ReportProfileXmlError("No pool", nullptr));
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].caption, "Xml error (load from profile)!");
    EXPECT_EQ(sink.boxes[0].text, "Item not found\nline 2, column 3: item");
    EXPECT_EQ(sink.boxes[1].text, "No pool");
    EXPECT_EQ(Logged("(load from profile; line 2, column 3: item): Item not found\n"), 1);
    // Without a node the box and the log carry only the message.
    EXPECT_EQ(Logged("(load from profile): No pool\n"), 1);
}

TEST_F(ProfilesTest, XmlErrorsShowEachBoxAndLogTheProfileFile)
{
    Write("profile0.prf", "[Main]\nName=0041\n");
    SetUserDataFolder(UserFolder());
    ClearDirectoryCache();
    // With an instance open over this folder, the log lines name the current profile's file.
    Profiles& profiles = Profiles::Instance();
    TiXmlDocument xml;
    xml.Parse("<Pool>\n<PoolPlace/>\n</Pool>");
    EXPECT_FALSE(ReportProfileXmlError("Attribute \"item\" not found", xml.RootElement()->FirstChildElement()));
    EXPECT_FALSE(ReportProfileXmlError("Attribute \"item_state\" not found", nullptr));
    delete &profiles;
    SetUserDataFolder(u".");

    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[0].caption, "Xml error (load from profile)!");
    EXPECT_EQ(sink.boxes[0].text, "Attribute \"item\" not found\nline 2, column 1: PoolPlace");
    EXPECT_EQ(sink.boxes[1].text, "Attribute \"item_state\" not found");
    const std::string file = dir / "user/profiles/profile0.prf";
    // Each message is logged once, together with the full path of the current profile.
    EXPECT_EQ(Logged("Xml error in the profile \"" + file + "\": Attribute \"item\" not found"), 1);
    EXPECT_EQ(Logged("Xml error in the profile \"" + file + "\": Attribute \"item_state\" not found"), 1);
}

} // namespace
} // namespace Quib
