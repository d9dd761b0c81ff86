// The text table over res\lang.ini: texts found exactly, missing ones logged
// once and shown as "???", the data's file never written.
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/Lang.h"
#include "tests/files/IniTestUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace Quib {
namespace {

using namespace Testing;

// Returns the byte-order mark FF FE followed by Utf16Bytes' encoding of text. The text table is
// written in this form.
std::string WideFile(const std::u16string& text)
{
    return "\xFF\xFE" + Utf16Bytes(text);
}

class LangTest : public ::testing::Test {
protected:
    LangTest() : cwd(dir.Path())
    {
        // The texts include an arrow, Chinese characters and an accented letter. An exact match
        // therefore shows the wide text was decoded correctly.
        WriteTexts(
            u"[Interface]\r\nSkip=Skip \u2192 \u4e2d\u6587 \u00e9\r\nPause=Paused\r\n[Scenes]\r\nhold=The hold\r\n");
    }
    void WriteTexts(const std::u16string& text)
    {
        dir.WriteFile("res/lang.ini", WideFile(text));
        // The cache is cleared after every write, so the next Lang that is built or reloaded reads
        // the new bytes.
        ClearDirectoryCache();
    }
    std::string DataFile() const { return TempDir::ReadFile(dir / "res/lang.ini"); }

    // log is declared first, so it is constructed before the directory and working directory and
    // destroyed after them.
    LogCapture log;
    TempDir dir;
    ScopedWorkingDirectory cwd;
};

TEST_F(LangTest, FindsTextsExactly)
{
    Lang lang;
    EXPECT_EQ(lang("Interface", "Skip"), u"Skip \u2192 \u4e2d\u6587 \u00e9");
    // Sections and keys match in any case.
    EXPECT_EQ(lang("INTERFACE", "pause"), u"Paused");
    EXPECT_EQ(lang("Scenes", "hold"), u"The hold");
    EXPECT_EQ(lang("Interface", ""), u"");
    EXPECT_FALSE(log.Contains("Lang string not found"));
    EXPECT_FALSE(log.Contains("cut short"));
}

TEST_F(LangTest, MissingTextIsReportedOnceAndTheDataStaysAsItWas)
{
    const std::string before = DataFile();
    Lang lang;
    EXPECT_EQ(lang("Interface", "Nope"), u"???");
    EXPECT_EQ(lang("Interface", "Nope"), u"???");
    EXPECT_EQ(lang("Nowhere", "Skip"), u"???");
    // Looking up the same missing pair twice logs it only once.
    EXPECT_EQ(log.Count("Lang string not found: [\"Interface\"][\"Nope\"]"), 1);
    EXPECT_EQ(log.Count("Lang string not found: [\"Nowhere\"][\"Skip\"]"), 1);
    // Looking up the missing section Nowhere does not add a section to the loaded document.
    EXPECT_EQ(lang.Document().SectionCount(), 3);
    EXPECT_EQ(DataFile(), before);
    // Nothing is written beside it either.
    EXPECT_EQ(FindOnDisk(dir / "res/*").size(), 3u); // ".", "..", lang.ini
}

TEST_F(LangTest, FirstMissingTextNamesTheFile)
{
    Lang lang;
    lang("Interface", "Nope");
    lang("Interface", "Other");
    // Only the first missing text after a load names the file. Other is missed afterwards but is
    // not reported this way.
    EXPECT_EQ(log.Count("Texts \"res\\lang.ini\" lack the text [\"Interface\"][\"Nope\"]"), 1);
    EXPECT_EQ(log.Count("Texts \"res\\lang.ini\" lack"), 1);
    // A reloaded table names it again.
    lang.Reload();
    // After Reload, the first miss names the file again.
    lang("Interface", "Third");
    EXPECT_EQ(log.Count("Texts \"res\\lang.ini\" lack"), 2);
}

TEST_F(LangTest, TableCutShortIsReportedAndWhatWasReadIsKept)
{
    // The file ends in "hold=The hold" plus CR LF, at two bytes per unit. Dropping 8 bytes removes
    // CR, LF and "ld". Dropping 3 leaves half a unit. Dropping 2 removes only the LF, which counts
    // as a whole file.
    const std::string whole = DataFile();
    // what labels the case, bytes is written as the file, and cut says whether the "end inside a
    // line" report is expected.
    struct Case {
        const char* what;
        std::string bytes;
        bool cut;
    } cases[] = {
        {"whole", whole, false},
        {"inside the last line", whole.substr(0, whole.size() - 8), true},
        {"inside a 16-bit character", whole.substr(0, whole.size() - 3), true},
        {"between CR and LF", whole.substr(0, whole.size() - 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture caseLog;
        dir.WriteFile("res/lang.ini", c.bytes);
        ClearDirectoryCache();
        Lang lang;
        // Skip comes before every cut point, so it is found in every case.
        EXPECT_NE(lang("Interface", "Skip"), u"???");
        // A second lookup must not repeat the cut report: the count stays at one or zero.
        lang("Interface", "Pause");
        EXPECT_EQ(caseLog.Count("Texts \"res\\lang.ini\" end inside a line"), c.cut ? 1 : 0);
    }
}

TEST_F(LangTest, MissingFileGivesPlaceholdersAndWritesNothing)
{
    Lang lang("res\\none.ini");
    EXPECT_TRUE(log.Contains("Can't load texts"));
    EXPECT_EQ(lang("Interface", "Skip"), u"???");
    EXPECT_FALSE(FileExists(dir / "res/none.ini"));
}

TEST_F(LangTest, ReloadReadsTheEditedFile)
{
    Lang lang;
    EXPECT_EQ(lang("Interface", "New"), u"???");
    // The new text has no line end after its last line, yet Neu is still read. Pause is gone, so
    // it now gives the placeholder.
    WriteTexts(u"[Interface]\r\nSkip=Weiter\r\nNew=Neu");
    lang.Reload();
    EXPECT_EQ(lang("Interface", "Skip"), u"Weiter");
    EXPECT_EQ(lang("Interface", "New"), u"Neu");
    EXPECT_EQ(lang("Interface", "Pause"), u"???");
}

TEST_F(LangTest, DeveloperRunRecordsMissingTextsInTheUserFolder)
{
    TempDir user;
    const std::u16string folder = Utf8ToUtf16(user.Path());
    {
        Lang lang;
        lang.SetMissingTextsFolder(folder);
        lang("Interface", "Nope");
        lang("Interface", "Nope");
        lang("Tutor", "first");
        lang("Interface", "Skip");
    }
    {
        // A later run keeps what the earlier ones recorded.
        Lang lang;
        // The second Lang adds Tutor/second to the file the first one left, and keeps the earlier
        // entries.
        lang.SetMissingTextsFolder(folder);
        lang("Tutor", "second");
    }
    IniDocumentW missing;
    ASSERT_TRUE(LoadIniFileW(missing, user / "lang_missing.ini"));
    EXPECT_EQ(missing.FindKey(u"Interface", u"Nope").Value(), u"???");
    EXPECT_EQ(missing.FindKey(u"Tutor", u"first").Value(), u"???");
    EXPECT_EQ(missing.FindKey(u"Tutor", u"second").Value(), u"???");
    EXPECT_EQ(missing.FindKey(u"Interface", u"Skip"), IniDocumentW::End());
    EXPECT_EQ(missing.FindKey(u"Interface", u"Nope").Value(), u"???");
}

TEST_F(LangTest, WithoutAFolderNothingIsRecorded)
{
    TempDir user;
    Lang lang;
    lang.SetMissingTextsFolder(Utf8ToUtf16(user.Path()));
    // Setting an empty folder switches recording off again.
    lang.SetMissingTextsFolder(u"");
    lang("Interface", "Nope");
    EXPECT_FALSE(FileExists(user / "lang_missing.ini"));
}

TEST_F(LangTest, InstanceIsMadeOnceAndReadsTheDataFile)
{
    // Instance returns the same object on every call and reads res\lang.ini from the working
    // directory that is current when it is created.
    Lang& first = Lang::Instance();
    EXPECT_EQ(&first, &Lang::Instance());
    EXPECT_EQ(first("Interface", "Pause"), u"Paused");
    delete &first; // the next test in this process gets a fresh one
}

} // namespace
} // namespace Quib
