/*
 * Checks SettingsFile, which keeps registry-style typed values (DWORD, string, binary,
 * multi-string) in a text file under the folder named by XDG_CONFIG_HOME. The tests cover the
 * key-to-path mapping, round trips through the file, bounded reads, hand-written and damaged
 * files, size limits, saves that fail under a file-size limit, problem reporting, batches,
 * deletes, and Format and Parse as inverses. Each fixture test points XDG_CONFIG_HOME at a fresh
 * temporary folder, so every path made from a key lands there. CapturingSink instances collect
 * debug lines, so a test can count exactly what was logged.
 */
#include "platform/SettingsFile.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace Quib {
namespace {

using Testing::ScopedEnv;
using Testing::TempDir;

// The string_view carries its own length, so embedded NUL bytes are copied too.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The members are built in order: the folder, then XDG_CONFIG_HOME pointing at it, then `path`.
// PathForKey therefore already sees the temporary folder.
class SettingsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.Path().c_str()};
    std::string path = SettingsFile::PathForKey("Quib Games\\Pelleranthe");
};

TEST_F(SettingsFileTest, KeysMapToFilesUnderTheConfigFolder)
{
    // Backslashes in a key become folder separators, and ".settings" is appended to the last part.
    EXPECT_EQ(path, dir.Path() + "/Quib Games/Pelleranthe.settings");
    // Leading and trailing backslashes add no empty folders.
    EXPECT_EQ(SettingsFile::PathForKey("\\Product\\"), dir.Path() + "/Product.settings");
    // An empty key yields an empty path, and a SettingsFile on an empty path writes no file (see
    // NoKeyNoFile).
    EXPECT_EQ(SettingsFile::PathForKey(""), "");
    // Nothing in a key reaches outside the folder.
    EXPECT_EQ(SettingsFile::PathForKey("..\\a/b\\."), dir.Path() + "/%2E%2E/a%2Fb/%2E.settings");
    // A byte above 0x7F is percent-encoded as its hex value.
    EXPECT_EQ(SettingsFile::PathForKey("Caf\xE9"), dir.Path() + "/Caf%E9.settings");
}

TEST_F(SettingsFileTest, ValuesOfEveryTypeSurviveASaveAndARead)
{
    const uint8_t guid[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xFF};
    {
        SettingsFile file(path);
        EXPECT_FALSE(file.WasDamaged());
        EXPECT_TRUE(file.WriteDWord("MusicVolume", 85));
        // The negative DWORD must come back as -1.
        EXPECT_TRUE(file.WriteDWord("PreferredX", -1));
        EXPECT_TRUE(file.WriteString("DemoJumpTime", "1:30"));
        EXPECT_TRUE(file.Write("Test3D\\DisplayGUID", REG_BINARY, guid, sizeof guid));
        // The quote, backslash, newline and high bytes in this string exercise every escape the
        // file format needs.
        EXPECT_TRUE(file.WriteString("Test3D\\FailureReason", "Caf\xE9 \"x\"\\ \n\x81"));
        // The multi-string's five bytes include both of its NUL terminators.
        EXPECT_TRUE(file.Write("Test3D\\Deeper\\Multi", REG_MULTI_SZ, "a\0b\0\0", 5));
        // The file exists with no call to Save, so each write saves on its own.
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    SettingsFile file(path);
    EXPECT_FALSE(file.WasDamaged());
    int32_t number = 0;
    EXPECT_TRUE(file.ReadDWord("MusicVolume", number));
    EXPECT_EQ(number, 85);
    EXPECT_TRUE(file.ReadDWord("preferredx", number)); // names are found whatever their case
    EXPECT_EQ(number, -1);
    std::string text;
    EXPECT_TRUE(file.ReadString("DemoJumpTime", text));
    EXPECT_EQ(text, "1:30");
    EXPECT_TRUE(file.ReadString("TEST3D\\FailureReason", text));
    EXPECT_EQ(text, "Caf\xE9 \"x\"\\ \n\x81");
    SettingsValue value;
    ASSERT_TRUE(file.Read("Test3D\\DisplayGUID", value));
    EXPECT_EQ(value.type, uint32_t(REG_BINARY));
    EXPECT_EQ(value.data, std::vector<uint8_t>(guid, guid + 16));
    ASSERT_TRUE(file.Read("Test3D\\Deeper\\Multi", value));
    EXPECT_EQ(value.type, uint32_t(REG_MULTI_SZ));
    EXPECT_EQ(value.data, Bytes(std::string_view("a\0b\0\0", 5)));
    // A DWORD is not a string and the other way round.
    EXPECT_FALSE(file.ReadString("MusicVolume", text));
    EXPECT_FALSE(file.ReadDWord("DemoJumpTime", number));
    EXPECT_FALSE(file.ReadDWord("Missing", number));
    // A value under a sub-key is separate from a top-level value with the same name.
    EXPECT_FALSE(file.ReadDWord("Test3D\\MusicVolume", number)); // sub-keys keep their own values
}

TEST_F(SettingsFileTest, ReadsIntoABufferNeverPassItsSize)
{
    SettingsFile file(path);
    ASSERT_TRUE(file.WriteString("Test3D\\Warning", "Low video memory."));
    ASSERT_TRUE(file.WriteBool("Is3D", true));
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    uint32_t type = 0, size = sizeof buffer;
    // When the buffer is too small, the read fails, sets size to the bytes needed, and leaves the
    // buffer untouched.
    EXPECT_FALSE(file.ReadInto("Test3D\\Warning", type, buffer, size));
    // The 17 characters plus a NUL give the 18 bytes needed.
    EXPECT_EQ(size, 18u); // the text and its terminator
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
    char large[32];
    size = sizeof large;
    ASSERT_TRUE(file.ReadInto("Test3D\\Warning", type, large, size));
    EXPECT_EQ(type, uint32_t(REG_SZ));
    EXPECT_EQ(size, 18u);
    EXPECT_STREQ(large, "Low video memory.");
    size = 0;
    // A null buffer with size 0 still reports the value's type and size, and returns true.
    EXPECT_TRUE(file.ReadInto("Is3D", type, nullptr, size));
    // WriteBool stores a 4-byte REG_DWORD.
    EXPECT_EQ(type, uint32_t(REG_DWORD));
    EXPECT_EQ(size, 4u);
    bool on = false;
    EXPECT_TRUE(file.ReadBool("Is3D", on));
    EXPECT_TRUE(on);
    size = sizeof large;
    EXPECT_FALSE(file.ReadInto("Missing", type, large, size));
}

TEST_F(SettingsFileTest, StringsAlwaysComeBackWithOneTerminator)
{
    SettingsFile file(path);
    struct Case {
        std::string_view written;
        std::string_view read;
    };
    const Case cases[] = {
        {std::string_view("abc\0", 4), std::string_view("abc\0", 4)},
        {"abc", std::string_view("abc\0", 4)}, // written without one: terminated all the same
        {std::string_view("a\0b\0", 4), std::string_view("a\0b\0", 4)},
        {"", std::string_view("\0", 1)},
    };
    for (const Case& c : cases) {
        // Each case is read back by a second SettingsFile, so the stored terminator handling is
        // the one on disk.
        ASSERT_TRUE(file.Write("Text", REG_SZ, c.written.data(), c.written.size()));
        SettingsFile again(path);
        SettingsValue value;
        ASSERT_TRUE(again.Read("Text", value));
        EXPECT_EQ(value.data, Bytes(c.read));
    }
}

TEST_F(SettingsFileTest, HandWrittenFilesAreRead)
{
    // This hand-written file uses a UTF-8 byte order mark, CRLF line ends, '#' and ';' comments,
    // and spaces around names and '='. It also has a type tag in upper case, a hex DWORD, a padded
    // and differently cased section name, doubled and trailing backslashes, binary bytes split by
    // spaces and commas, and a value typed by number.
    dir.WriteFile("Quib Games/Pelleranthe.settings",
                  "\xEF\xBB\xBF# written by hand\r\n"
                  "; another comment\r\n"
                  "  \"MusicVolume\"=dword: 0x20   # hex\r\n"
                  "\"SfxVolume\" = DWORD:4294967295\r\n"
                  "\"Title\" = string:\"Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\"\r\n"
                  "\r\n"
                  "[ Test3D ]\r\n"
                  "\"DisplayGUID\" = binary:00 11,22 ff\r\n"
                  "[test3d\\\\Deeper\\]\r\n"
                  "\"Raw\" = hex(1):41\r\n");
    SettingsFile file(path);
    EXPECT_FALSE(file.WasDamaged());
    int32_t number = 0;
    EXPECT_TRUE(file.ReadDWord("MusicVolume", number));
    EXPECT_EQ(number, 32);
    EXPECT_TRUE(file.ReadDWord("SfxVolume", number));
    // The decimal 4294967295 fills all 32 bits and reads back as -1.
    EXPECT_EQ(number, -1);
    std::string text;
    EXPECT_TRUE(file.ReadString("Title", text));
    // UTF-8 text becomes single bytes. The é becomes 0xE9 and the euro sign 0x80, while a
    // character with no single-byte form becomes '?'.
    EXPECT_EQ(text, "Caf\xE9 \x80 ?");
    SettingsValue value;
    ASSERT_TRUE(file.Read("Test3D\\DisplayGUID", value));
    // Binary bytes may be separated by spaces or commas, as in the DisplayGUID line.
    EXPECT_EQ(value.data, std::vector<uint8_t>({0x00, 0x11, 0x22, 0xFF}));
    // A REG_SZ given in hex gets its terminator too.
    ASSERT_TRUE(file.Read("Test3D\\Deeper\\Raw", value));
    EXPECT_EQ(value.type, uint32_t(REG_SZ));
    EXPECT_EQ(value.data, Bytes(std::string_view("A\0", 2)));
}

TEST_F(SettingsFileTest, DamagedFilesFallBackToDefaultsAndAreRewrittenWhole)
{
    // The first case starts with a valid line, so a single bad line rejects the whole file.
    const char* damaged[] = {
        "\"MusicVolume\" = dword:85\n\"SfxVolume\" = dword:\n", // no number
        "\"MusicVolume\" = dword:4294967296\n",                 // out of range
        "\"MusicVolume\" = dword:-2147483649\n",                // out of range
        "\"Name = string:\"x\"\n",                              // quote not closed as meant
        "\"Name\" = string:\"x\n",                              // no closing quote
        "\"Name\" = string:\"\\q\"\n",                          // unknown escape
        "\"Name\" = binary:123\n",                              // half a byte
        "\"Name\" = float:1.5\n",                               // unknown type
        "\"Name\" dword:1\n",                                   // no '='
        "[Test3D\n",                                            // no ']'
        "[]\n",                                                 // no name
        "MusicVolume = dword:85\n",                             // unquoted name
        "\"Sub\\Name\" = dword:1\n",                            // backslash in a value name
        "\"A\" = dword:1 2\n",                                  // text after the value
    };
    int n = 0;
    for (const char* text : damaged) {
        dir.WriteFile("Quib Games/Pelleranthe.settings", text);
        CapturingSink sink;
        SettingsFile file(path);
        EXPECT_TRUE(file.WasDamaged()) << text;
        // Nothing is kept from a damaged file, not even its valid lines.
        EXPECT_TRUE(file.Contents().sections.empty() || file.Contents().sections[0].entries.empty()) << text;
        int32_t number = 0;
        EXPECT_FALSE(file.ReadDWord("MusicVolume", number)) << text;
        // A single debug line is logged, naming the path and saying the file is damaged.
        ASSERT_EQ(sink.debugLines.size(), 1u) << text;
        EXPECT_NE(sink.debugLines[0].find("damaged"), std::string::npos);
        EXPECT_NE(sink.debugLines[0].find(path), std::string::npos);

        // The next write rewrites the whole file; the damaged one is kept
        // beside the copies kept before, under the name the line gave.
        const std::string kept = path + ".damaged" + (++n > 1 ? std::to_string(n) : "");
        EXPECT_TRUE(sink.debugLines[0].ends_with("kept as " + kept + "\n")) << sink.debugLines[0];
        EXPECT_TRUE(file.WriteDWord("InProgress", 1));
        // The damaged file is set aside once, by the first write. The second write only rewrites
        // the settings.
        EXPECT_TRUE(file.WriteDWord("InProgress", 2)); // keeps no second copy
        SettingsFile again(path);
        EXPECT_FALSE(again.WasDamaged()) << text;
        EXPECT_TRUE(again.ReadDWord("InProgress", number));
        // The kept copy holds the damaged text exactly as it was.
        EXPECT_EQ(TempDir::ReadFile(kept), text);
    }
    // Every copy is still whole, and there is no other.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(TempDir::ReadFile(path + ".damaged" + (i ? std::to_string(i + 1) : "")), damaged[i]);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged" + std::to_string(n + 1)));
}

TEST_F(SettingsFileTest, OversizedFilesAreDamagedWithoutBeingReadWhole)
{
    // Two bytes of comment marker push the file just past kMaxFileBytes, so the reader refuses it
    // by size.
    std::string huge = "# ";
    huge.append(SettingsFile::kMaxFileBytes, 'x');
    dir.WriteFile("Quib Games/Pelleranthe.settings", huge);
    CapturingSink sink;
    SettingsFile file(path);
    EXPECT_TRUE(file.WasDamaged());
    // Nothing a write asks may make a file the reader would refuse.
    std::string big(SettingsFile::kMaxFileBytes / 4, 'y');
    // A binary value of kMaxFileBytes / 4 bytes is the largest one a write accepts. A single byte
    // more is refused.
    EXPECT_FALSE(file.Write("Big", REG_BINARY, big.data(), big.size() + 1));
    EXPECT_TRUE(file.Write("Big", REG_BINARY, big.data(), big.size())); // half the room in hex
    // A second value of the same size is refused, because the two together would make a file the
    // reader refuses.
    EXPECT_FALSE(file.Write("Big2", REG_BINARY, big.data(), big.size()));
    EXPECT_FALSE(file.HasValue("Big2"));
    EXPECT_TRUE(file.WriteString("Small", "ok"));
    // The rewritten file replaces the oversized one, and it now loads without damage.
    EXPECT_FALSE(SettingsFile(path).WasDamaged());
}

// Files may grow only so far for the life of a scope (a full disk as far
// as the writer can tell).
class ScopedFileSizeLimit {
public:
    // Only the soft limit is lowered. Ignoring SIGXFSZ makes a write past the limit fail with an
    // error instead of ending the process.
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The destructor restores the saved limit and the earlier SIGXFSZ handler.
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldSignal);
    }

private:
    rlimit old{};
    sighandler_t oldSignal;
};

TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileAndKeepsTheValue)
{
    SettingsFile file(path);
    ASSERT_TRUE(file.WriteDWord("MusicVolume", 50));
    const std::string before = TempDir::ReadFile(path);
    {
        // Eight spare bytes cannot hold the 200-character value. The unsaved value also stays in
        // memory, so the next save fails as well, since it still includes that value.
        ScopedFileSizeLimit full(before.size() + 8);
        CapturingSink sink;
        EXPECT_FALSE(file.WriteString("Long", std::string(200, 'z')));
        EXPECT_FALSE(file.WriteDWord("MusicVolume", 60));
        EXPECT_FALSE(sink.debugLines.empty());
    }
    // A failed save leaves the previous file byte for byte.
    EXPECT_EQ(TempDir::ReadFile(path), before);
    int32_t number = 0;
    // The value is kept in memory even though it was not saved.
    EXPECT_TRUE(file.ReadDWord("MusicVolume", number));
    EXPECT_EQ(number, 60);
    // Nothing but the file itself is left in the folder.
    size_t files = 0;
    // Exactly one entry means no temporary or partial file was left behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path() + "/Quib Games"))
        ++files;
    EXPECT_EQ(files, 1u);
    // The values not saved go out with the next save.
    EXPECT_TRUE(file.Save());
    SettingsFile again(path);
    EXPECT_TRUE(again.ReadDWord("MusicVolume", number));
    EXPECT_EQ(number, 60);
    EXPECT_TRUE(again.HasValue("Long"));
}

// What goes wrong reaches the reporter, those met before it is set (the
// file is read before the log opens) once it is; of a run of failed saves
// the first is told, and a save that fails after one that worked is told
// again.
TEST_F(SettingsFileTest, ProblemsReachTheReporterOnceEachRun)
{
    // The file is damaged when the constructor reads it, which happens before a reporter exists.
    dir.WriteFile("Quib Games/Pelleranthe.settings", "\"MusicVolume\" = dword:\n");
    CapturingSink sink;
    SettingsFile file(path);
    std::vector<std::string> told;
    file.SetProblemReporter([&](const std::string& problem) { told.push_back(problem); });
    // Setting the reporter delivers the problem already met.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Settings: " + path + " is damaged (line 1: ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("the damaged one kept as " + path + ".damaged"), std::string::npos);
    const std::string before = TempDir::ReadFile(path);
    {
        // A limit of 4 bytes makes every save fail.
        ScopedFileSizeLimit full(4);
        EXPECT_FALSE(file.WriteDWord("MusicVolume", 60));
        EXPECT_FALSE(file.WriteDWord("SoundVolume", 70));
        EXPECT_FALSE(file.WriteDWord("Windowed", 1));
    }
    EXPECT_EQ(TempDir::ReadFile(path), before);
    const std::string failed = "Settings: " + path + " could not be written; the old file is left as it was";
    // Three failed saves in a row produce one report.
    EXPECT_EQ(told, (std::vector<std::string>{told[0], failed}));
    // A save that works resets this, so the next failure is reported again.
    EXPECT_TRUE(file.WriteDWord("MusicVolume", 61));
    {
        ScopedFileSizeLimit full(4);
        EXPECT_FALSE(file.WriteDWord("MusicVolume", 62));
    }
    EXPECT_EQ(told, (std::vector<std::string>{told[0], failed, failed}));
    // Each also went to the debug output.
    EXPECT_EQ(sink.debugLines.size(), 3u);
    // The damaged file was kept once, whatever the saves that failed.
    EXPECT_EQ(TempDir::ReadFile(path + ".damaged"), "\"MusicVolume\" = dword:\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged2"));
}

// A folder in the file's place can be neither kept aside nor replaced:
// each is told once, however many saves follow, and the folder stays.
TEST_F(SettingsFileTest, AFolderInItsPlaceIsToldOnceOverEverySave)
{
    // The directory sits exactly where the settings file should be.
    std::filesystem::create_directories(path);
    CapturingSink sink;
    SettingsFile file(path);
    std::vector<std::string> told;
    file.SetProblemReporter([&](const std::string& problem) { told.push_back(problem); });
    for (int volume = 0; volume < 4; ++volume)
        EXPECT_FALSE(file.WriteDWord("MusicVolume", volume));
    EXPECT_FALSE(file.Save());
    // Four failed writes and a Save still produce one report for each of the three problems: the
    // failed read, the failed move aside, and the failed write.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Settings: " + path +
                            " cannot be read (a folder, not a file); the settings start from their defaults",
                        "Settings: the damaged " + path + " could not be kept",
                        "Settings: " + path + " could not be written; the old file is left as it was",
                    }));
    EXPECT_EQ(sink.debugLines.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST_F(SettingsFileTest, BatchesSaveOnceAtTheirEnd)
{
    SettingsFile file(path);
    {
        // Inside a batch, writes change memory only. The file is written once, when the batch is
        // destroyed.
        SettingsFile::Batch batch(file);
        file.WriteDWord("MusicVolume", 1);
        file.WriteDWord("SfxVolume", 2);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    int32_t number = 0;
    SettingsFile again(path);
    EXPECT_TRUE(again.ReadDWord("SfxVolume", number));
    EXPECT_EQ(number, 2);
}

TEST_F(SettingsFileTest, DeletedValuesAreGoneFromTheFile)
{
    SettingsFile file(path);
    file.WriteDWord("Is3D", 1);
    file.WriteString("Test3D\\RuntimeError", "Clear: DDERR_GENERIC");
    // A value is found whatever the case of its name, so it is gone after one delete and the
    // second delete finds nothing.
    EXPECT_TRUE(file.DeleteValue("is3d"));
    EXPECT_FALSE(file.DeleteValue("Is3D"));
    EXPECT_TRUE(file.DeleteValue("Test3D\\RuntimeError"));
    // A fresh read shows both deletes reached the disk.
    SettingsFile again(path);
    EXPECT_FALSE(again.HasValue("Is3D"));
    EXPECT_FALSE(again.HasValue("Test3D\\RuntimeError"));
}

TEST_F(SettingsFileTest, UnstorableValuesAreRefused)
{
    CapturingSink sink;
    SettingsFile file(path);
    // A DWORD needs exactly 4 bytes.
    EXPECT_FALSE(file.Write("Short", REG_DWORD, "ab", 2));
    // A ']' in a key name is refused here, because it would end a section header in the file.
    EXPECT_FALSE(file.Write("Bad]Key\\Name", REG_DWORD, "abcd", 4));
    // Null data with a nonzero size is refused.
    EXPECT_FALSE(file.Write("Null", REG_BINARY, nullptr, 3));
    EXPECT_FALSE(file.HasValue("Short"));
    // None of the three refusals creates the file, and each one logs a line.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(sink.debugLines.size(), 3u);
}

TEST_F(SettingsFileTest, NoKeyNoFile)
{
    SettingsFile file("");
    // With no path, writes report failure.
    EXPECT_TRUE(file.WriteDWord("MusicVolume", 1) == false);
    // Nothing is created in the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SettingsText, FormatThenParseGivesTheSameContents)
{
    SettingsContents contents;
    // These contents include a name with quotes and a control byte, a value with a high byte, a
    // tab and a NUL, an empty binary value, and a 2-byte DWORD. They also include an unknown type
    // 99, all of which the text form must carry exactly.
    contents.Set("", "A", {REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}});
    contents.Set("", "Odd \"name\" \x01", {REG_SZ, Bytes(std::string_view("\x9D\t\0x\0", 5))});
    contents.Set("Sub", "Empty", {REG_BINARY, {}});
    contents.Set("Sub\\Deeper", "Short DWORD", {REG_DWORD, {1, 2}});
    contents.Set("Sub", "Type 99", {99, {1}});
    const std::string text = SettingsFile::Format(contents);
    SettingsContents back;
    std::string error;
    ASSERT_TRUE(SettingsFile::Parse(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back, contents) << text;
    // Formatting what was parsed gives the same text, so Format and Parse are stable together.
    EXPECT_EQ(SettingsFile::Format(back), text);
}

TEST(SettingsText, ParseErrorsNameTheLine)
{
    SettingsContents contents;
    std::string error;
    EXPECT_FALSE(SettingsFile::Parse("# fine\n\"A\" = dword:1\n\"B\" = dword:x\n", contents, error));
    // A parse error starts with "line" and the number of the failing line, here the third line.
    EXPECT_EQ(error.rfind("line 3", 0), 0u) << error;
}

} // namespace
} // namespace Quib
