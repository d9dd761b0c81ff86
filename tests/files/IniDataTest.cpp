/*
 * Exercises IniData, which parses section and key lines into lowered names and comma-split values,
 * merges repeated sections and keys, and loads files from disk or from a mounted archive. Its
 * readers keep a cursor for each key: naming a key starts at its first value, and an empty key
 * name continues from the current key of the current section. Number readers parse the value under
 * the cursor and return the default when no value is left. WriteFile prints sections with CRLF
 * line ends, and loading that output back gives the same data.
 */
#include "framework/files/IniData.h"
#include "framework/files/PakArchiveWriter.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

using Strings = std::vector<std::string>;

// Every section as "[name]" followed by "key=v1|v2|..." entries.
Strings Dump(IniData& ini)
{
    // Flattens the data so that one comparison covers section order, key order and every value,
    // including empty ones.
    Strings out;
    Strings sections;
    ini.GetSectionNames(sections);
    for (const std::string& name : sections) {
        out.push_back("[" + name + "]");
        IniDataSection* section = ini.SelectSection(name);
        for (const IniDataKey& key : section->keys) {
            std::string line = key.name + "=";
            for (size_t i = 0; i < key.values.size(); ++i)
                line += (i ? "|" : "") + key.values[i];
            out.push_back(line);
        }
    }
    return out;
}

struct ParseCase {
    const char* name;
    const char* text;
    Strings dump;
};

TEST(IniData, ParsingTable)
{
    // As the cases show, a line holding both '[' and ']' is a section header wherever they sit. A
    // line with neither '=' nor brackets is dropped. Blanks, but not tabs, are trimmed around keys
    // and values.
    const ParseCase cases[] = {
        {"mixed case is lowered, blanks trimmed", "[Main]\r\nTitle = Hello World ,  Big Day \r\n",
         {"[main]", "title=hello world|big day"}},
        {"a section selected again keeps one copy", "[a]\nx=1\n[b]\n[a]\nx=2\n", {"[a]", "x=2", "[b]"}},
        {"brackets in a value make a section line", "[a]\nk = [inner] = 3\n", {"[a]", "[inner]"}},
        {"closing bracket before the opening one", "[a]\n]x[rest=1\n", {"[a]", "[rest=1]"}},
        {"section names are not trimmed", "[ s ]\n", {"[ s ]"}},
        {"nothing after the equals sign", "[a]\nk=\nc=,\n", {"[a]", "k=", "c=|"}},
        {"empty pieces kept", "[a]\nk = a, b,, c\n", {"[a]", "k=a|b||c"}},
        {"tabs are not trimmed", "[a]\n\tk\t = \tv\t\n", {"[a]", "\tk\t=\tv\t"}},
        {"no comment syntax", "[a]\n;k=1\n#n=2\n; plain\n", {"[a]", ";k=1", "#n=2"}},
        {"empty key name", "[a]\n=5\n", {"[a]", "=5"}},
        {"keys before any section are ignored", "k=1\n[a]\nj=2\n", {"[a]", "j=2"}},
        {"lone carriage returns cut lines too", "[a]\rx=1\r\r\ry=2", {"[a]", "x=1", "y=2"}},
        {"empty text", "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        IniData ini;
        // Each case loads from a real file, so these results include LoadFile's handling of the
        // text, such as lowering values.
        ini.LoadFile(dir.WriteFile("t.ini", c.text));
        EXPECT_EQ(Dump(ini), c.dump);
    }
}

TEST(IniData, NulByteEndsParsing)
{
    TempDir dir;
    IniData ini;
    // The explicit length of 13 keeps the NUL inside the string. Parsing stops at the NUL, so the
    // [b] after it is never read.
    ini.LoadFile(dir.WriteFile("t.ini", std::string("[a]\nx=1\0\n[b]\n", 13)));
    EXPECT_EQ(Dump(ini), (Strings{"[a]", "x=1"}));
}

TEST(IniData, LoadingMergesAndKeepsTheFileName)
{
    TempDir dir;
    IniData ini;
    ini.LoadFile(dir.WriteFile("one.ini", "[a]\nx=1\ny=2\n"));
    // The y=9 at the top of two.ini has no section and is dropped. [A] merges into a, and Y=3
    // replaces y=2 in its existing place.
    ini.LoadFile(dir.WriteFile("two.ini", "y=9\n[A]\nY=3\n[b]\nz=4\n"));
    // The key line at the top of the second file has no section of its own.
    EXPECT_EQ(Dump(ini), (Strings{"[a]", "x=1", "y=3", "[b]", "z=4"}));
    EXPECT_EQ(ini.fileName, dir / "two.ini");
    // A missing file still becomes fileName, but it adds and removes nothing.
    ini.LoadFile(dir / "missing.ini");
    EXPECT_EQ(ini.fileName, dir / "missing.ini");
    EXPECT_EQ(Dump(ini), (Strings{"[a]", "x=1", "y=3", "[b]", "z=4"}));
}

TEST(IniData, FileFoundWithoutRegardToCase)
{
    TempDir dir;
    dir.WriteFile("Res/Game.ini", "[g]\nk=v\n");
    ScopedWorkingDirectory cwd(dir.Path());
    IniData ini;
    // Backslashes and a different case still find Res/Game.ini on disk.
    ini.LoadFile("res\\game.INI");
    EXPECT_EQ(ini.GetString("g", "k"), "v");
}

TEST(IniData, ArchiveMemberComesBeforeTheDiskFile)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    ScopedPak pak;
    ASSERT_TRUE(WritePakArchive(dir / "game.dat", {{"res\\game.ini", "[Game]\r\nFrom = Archive\r\n", {}}}));
    ASSERT_TRUE(pak->AddPakFile("game.dat"));
    dir.WriteFile("res/game.ini", "[game]\nfrom = disk\n");
    IniData ini;
    // With the archive mounted, its member is read instead of the disk file, and the value comes
    // back lowered.
    ini.LoadFile("res/GAME.ini");
    EXPECT_EQ(ini.GetString("game", "from"), "archive");
}

TEST(IniData, StringReaders)
{
    IniData ini;
    ini.Parse("[main]\ntitle = hello world ,  big day \nempty=\n");
    // GetString joins all values with ',' alone, since the parser already trimmed the blanks.
    // Section and key names match in any case.
    EXPECT_EQ(ini.GetString("Main", "TITLE"), "hello world,big day");
    // GetStringDefault returns one value and advances the key's cursor. Empty names then reuse the
    // current section and key, and once past the last value the default comes back.
    EXPECT_EQ(ini.GetStringDefault("MAIN", "Title", "none"), "hello world");
    EXPECT_EQ(ini.GetStringDefault("", "", "none"), "big day");
    EXPECT_EQ(ini.GetStringDefault("", "", "none"), "none");
    EXPECT_EQ(ini.GetStringDefault("", "", "none"), "none");
    // Selecting the key again starts over.
    EXPECT_EQ(ini.GetStringDefault("", "title", "none"), "hello world");
    EXPECT_EQ(ini.GetString("main", "missing"), "");
    EXPECT_EQ(ini.GetStringDefault("main", "missing", "d"), "d");
    EXPECT_EQ(ini.GetString("main", "empty"), "");
    // A present key with nothing after '=' gives "" instead of the default.
    EXPECT_EQ(ini.GetStringDefault("main", "empty", "d"), "");

    Strings values = {"old"};
    // GetValues replaces the whole vector. For a missing key it leaves the old contents.
    ini.GetValues(values, "title", "main");
    EXPECT_EQ(values, (Strings{"hello world", "big day"}));
    values = {"old"};
    ini.GetValues(values, "missing", "main");
    EXPECT_EQ(values, (Strings{"old"}));

    Strings keys;
    ini.GetKeyNames("MAIN", keys);
    EXPECT_EQ(keys, (Strings{"title", "empty"}));
}

TEST(IniData, ReadersWithoutSectionGiveDefaults)
{
    IniData ini;
    EXPECT_EQ(ini.GetString("", "k"), "");
    EXPECT_EQ(ini.GetStringDefault("", "k", "d"), "d");
    Strings values = {"x"};
    ini.GetValues(values, "k", "");
    EXPECT_EQ(values, (Strings{"x"}));
    Strings keys;
    ini.GetKeyNames("", keys);
    EXPECT_TRUE(keys.empty());
    // A null section makes each number reader return its default.
    EXPECT_EQ(IniData::NextInt(nullptr, "k", 7), 7);
    EXPECT_EQ(IniData::NextFloat(nullptr, "k", 1.5f), 1.5f);
    EXPECT_EQ(IniData::ReadHex(nullptr, "k", 3), 3);
    // Asking for a section that is not there adds an empty one.
    EXPECT_EQ(ini.GetString("new", "k"), "");
    Strings sections;
    ini.GetSectionNames(sections);
    EXPECT_EQ(sections, (Strings{"new"}));
}

TEST(IniData, NumberReaders)
{
    IniData ini;
    ini.Parse("[n]\nints = 1, -2, x, 3\nfloats = 1.5, abc\nhex = ff, 0x1f, 123456789, G1\n"
              "pos = 10, 20, 30\nrect = 1,2,3,4\n");
    IniDataSection* s = ini.SelectSection("n");

    EXPECT_EQ(IniData::NextInt(s, "ints", -1), 1);
    EXPECT_EQ(IniData::NextInt(s, "", -1), -2);
    // A value that is not a number reads as 0, not as the default.
    EXPECT_EQ(IniData::NextInt(s, "", -1), 0); // not a number
    EXPECT_EQ(IniData::NextInt(s, "", -1), 3);
    EXPECT_EQ(IniData::NextInt(s, "", -1), -1);
    // The fourth argument moves the cursor, so index 1 reads -2 again.
    EXPECT_EQ(IniData::NextInt(s, "", -1, 1), -2);
    // An index past the values leaves the cursor there.
    EXPECT_EQ(IniData::NextInt(s, "", -9, 4), -9);
    EXPECT_EQ(s->currentKey->cursor, 4u);
    EXPECT_EQ(IniData::NextInt(s, "", -9), -9);
    // Naming a missing key clears currentKey, so the empty-name read after it also gives the
    // default.
    EXPECT_EQ(IniData::NextInt(s, "missing", -5), -5);
    EXPECT_EQ(s->currentKey, nullptr);
    EXPECT_EQ(IniData::NextInt(s, "", -6), -6);

    EXPECT_FLOAT_EQ(IniData::NextFloat(s, "floats", 9.f), 1.5f);
    // "abc" reads as 0, as in NextInt. The next read is past the end and gives the default 9.
    EXPECT_FLOAT_EQ(IniData::NextFloat(s, "", 9.f), 0.f);
    EXPECT_FLOAT_EQ(IniData::NextFloat(s, "", 9.f), 9.f);

    // Each hex digit adds four bits, and a 0x prefix is accepted. Only the low 32 bits stay, so
    // "123456789" keeps 23456789. In "G1" the G counts as 0 before the 1.
    EXPECT_EQ(IniData::ReadHex(s, "hex", -1), 0xFF);
    EXPECT_EQ(IniData::ReadHex(s, "", -1), 0x1F);
    EXPECT_EQ(IniData::ReadHex(s, "", -1), 0x23456789); // the ninth digit pushes the first out
    EXPECT_EQ(IniData::ReadHex(s, "", -1), 0x01);       // a non-digit adds 0 but shifts
    EXPECT_EQ(IniData::ReadHex(s, "", -1), -1);

    Point defPoint;
    defPoint.x = 7;
    defPoint.y = 8;
    Point p = IniData::ReadPoint(s, "pos", defPoint);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    // ReadPoint needs two values. With only 30 left it returns the default and leaves the cursor
    // at 2.
    p = IniData::ReadPoint(s, "", defPoint); // one value left
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(s->currentKey->cursor, 2u);

    Rect defRect;
    defRect.x = -1;
    Rect r = IniData::ReadRect(s, "rect", defRect);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(s->currentKey->cursor, 4u);
    IniData::NextInt(s, "rect", 0, 1); // three left
    r = IniData::ReadRect(s, "", defRect);
    EXPECT_EQ(r.x, -1);
    // With fewer than four values left, ReadRect returns the default and leaves the cursor where
    // it was.
    EXPECT_EQ(s->currentKey->cursor, 2u);
}

TEST(IniData, CurrentSectionSurvivesNewSections)
{
    IniData ini;
    // The test holds this pointer across a thousand new sections, so a section must keep its
    // address once it has been created.
    IniDataSection* first = ini.SelectSection("first");
    ini.Parse("[first]\nk=1\n");
    for (int i = 0; i < 1000; ++i)
        ini.SelectSection("s" + std::to_string(i));
    EXPECT_EQ(first->name, "first");
    EXPECT_EQ(IniData::NextInt(first, "k", 0), 1);
}

// Many sections and keys: a name read again still finds its first entry.
TEST(IniData, LongFileMergesRepeatedNames)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    text += "[big]\n";
    for (int i = 0; i < 20000; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // [S7] and [BIG] merge into s7 and big. In s7, k is replaced and j is added; in big, the last
    // of 20000 keys is replaced.
    text += "[S7]\nk=again\nj=new\n[BIG]\nK19999=last\n";
    IniData ini;
    ini.Parse(text);

    Strings sections;
    ini.GetSectionNames(sections);
    // The count is the 20000 numbered sections plus big; the repeated names added no sections.
    ASSERT_EQ(sections.size(), 20001u);
    EXPECT_EQ(sections[7], "s7");
    EXPECT_EQ(ini.GetString("s7", "k"), "again");
    EXPECT_EQ(ini.GetString("s7", "j"), "new");
    EXPECT_EQ(ini.GetString("s19999", "k"), "19999");
    Strings keys;
    ini.GetKeyNames("big", keys);
    ASSERT_EQ(keys.size(), 20000u);
    EXPECT_EQ(keys.back(), "k19999");
    EXPECT_EQ(ini.GetString("big", "k19999"), "last");
    EXPECT_EQ(ini.GetString("big", "k0"), "0");
}

TEST(IniData, WriteFileUsesCrLf)
{
    TempDir dir;
    IniData ini;
    ini.Parse("[a]\nk = 1, 2\nEmpty=\n[b]\n");
    ini.SelectSection("fresh");
    ASSERT_TRUE(ini.WriteFile(dir / "out.ini"));
    // Keys are written as "name = v1,v2", with values joined by ',' alone. Every section ends with
    // a blank line, and the empty section fresh is written too.
    EXPECT_EQ(TempDir::ReadFile(dir / "out.ini"),
              "[a]\r\nk = 1,2\r\nempty = \r\n\r\n[b]\r\n\r\n[fresh]\r\n\r\n");

    // Written data reads back the same.
    IniData again;
    again.LoadFile(dir / "out.ini");
    EXPECT_EQ(Dump(again), Dump(ini));
}

TEST(IniData, SectionNamesWithBracketsReadBackWhole)
{
    TempDir dir;
    IniData ini;
    ini.Parse("[a]\nk=1\n]x[b]c\nk=2\n[b]\nj=3\n[p[q]\nm=4\n]y[u]v[w]\nn=5\n");
    // When a ']' comes before the first '[', the name is everything after that '[' up to the end
    // of the line. Otherwise the name ends at the closing ']'. So "]x[b]c" names "b]c" and "[p[q]"
    // names "p[q".
    ASSERT_EQ(Dump(ini), (Strings{"[a]", "k=1", "[b]c]", "k=2", "[b]", "j=3", "[p[q]", "m=4", "[u]v[w]]", "n=5"}));
    ASSERT_TRUE(ini.WriteFile(dir / "out.ini"));
    // Names containing ']' are written after a leading "][" with no closing bracket, which the
    // rule above reads back whole. "p[q" is written in the usual form.
    EXPECT_EQ(TempDir::ReadFile(dir / "out.ini"),
              "[a]\r\nk = 1\r\n\r\n][b]c\r\nk = 2\r\n\r\n[b]\r\nj = 3\r\n\r\n[p[q]\r\nm = 4\r\n\r\n"
              "][u]v[w]\r\nn = 5\r\n\r\n");
    IniData again;
    again.LoadFile(dir / "out.ini");
    EXPECT_EQ(Dump(again), Dump(ini)) << "no section merged into another";
}

TEST(IniData, WriteFileWithoutNameUsesTheLoadedName)
{
    TempDir dir;
    std::string path = dir.WriteFile("Game.ini", "[a]\nx=1\n");
    {
        IniData ini;
        ini.LoadFile(path);
        ini.Parse("[A]\nY=Two\n"); // names are lowered, values only by LoadFile
        // Destroying the object then writes to the path loaded last, as the file read below shows.
        ini.saveOnDestroy = true;
    }
    EXPECT_EQ(TempDir::ReadFile(path), "[a]\r\nx = 1\r\ny = Two\r\n\r\n");
}

TEST(IniData, WriteIntoAMissingFolderFails)
{
    TempDir dir;
    IniData ini;
    ini.Parse("[a]\nx=1\n");
    // WriteFile reports false rather than creating the missing folders.
    EXPECT_FALSE(ini.WriteFile(dir / "no/such/folder/out.ini"));
}

} // namespace
} // namespace Quib
