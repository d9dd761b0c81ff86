/*
 * Checks how the application keeps its settings in a settings file found from a
 * backslash-separated key, and how it reads the command line. The fixture points XDG_CONFIG_HOME
 * at a temporary folder, so the path from SettingsFile::PathForKey lies inside it. Tests store raw
 * file text, run LoadRegistrySettings or SaveRegistrySettings and then read the stored values
 * back. LoadRegistrySettings brings values into range and writes "InProgress" = 1, and saving
 * writes "InProgress" = 0. While a demo records, settings reads and writes go into the demo, and a
 * "-play" run answers them from the demo instead of the file.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/files/PathUtils.h"
#include "platform/CommandLine.h"
#include "platform/FileNames.h"
#include "platform/SettingsFile.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Quib {
namespace {

using namespace Testing;

// An application whose settings live in a fresh folder.
struct SettingsFixture : ::testing::Test {
    TempDir dir;
    // This member is declared after the temporary folder, so the folder exists when the variable
    // is set.
    ScopedEnv config{"XDG_CONFIG_HOME", dir.Path().c_str()};
    CapturingSink sink;
    // The test with no key checks that no "Quib Test" entry appears in the folder.
    static constexpr char kKey[] = "Quib Test\\Settings";

    std::string SettingsPath() const { return SettingsFile::PathForKey(kKey); }
    void Store(const std::string& text) const
    {
        // The settings file's folder may not exist yet, so it is created first.
        MakeDirectories(GetDirectoryPart(SettingsPath()));
        // Binary mode writes the given newlines unchanged.
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }
    SettingsContents Stored() const { return SettingsFile(SettingsPath()).Contents(); }
    // A recording into the folder, and its replay as a "-play" run opens it.
    std::string DemoPath() const { return dir / "settings.dmo"; }
    void Record(QuibAppBase& app) const
    {
        app.HandleCmdLineParam("-record", "");
        app.HandleCmdLineParam("-demofile", DemoPath());
    }
    void Play(QuibAppBase& app) const
    {
        app.HandleCmdLineParam("-play", "");
        app.HandleCmdLineParam("-demofile", DemoPath());
        std::string error;
        // The demo file must open before any replayed settings read.
        ASSERT_TRUE(app.OpenDemoFile(error)) << error;
    }
    int32_t StoredDWord(const char* name) const
    {
        // The settings file leaves the value untouched when the name is missing, so -12345 means
        // "not stored".
        int32_t value = -12345;
        SettingsFile(SettingsPath()).ReadDWord(name, value);
        return value;
    }
};

TEST_F(SettingsFixture, LoadReadsEachValueAndMarksTheRunInProgress)
{
    // Values are stored as whole hundredths, so 50 reads back as a volume of 0.5. ScreenMode 1
    // means the player does not want a window.
    Store("\"MusicVolume\" = dword:50\n\"SfxVolume\" = dword:20\n\"ScreenMode\" = dword:1\n"
          "\"Muted\" = dword:1\n\"PreferredX\" = dword:10\n\"PreferredY\" = dword:-20\n"
          "\"CustomCursors\" = dword:1\n\"WaitForVSync\" = dword:1\n\"InProgress\" = dword:1\n");
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.LoadRegistrySettings();
    EXPECT_TRUE(app.Config().RegistryLoaded());
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), 0.5);
    EXPECT_DOUBLE_EQ(app.Volumes().SfxVolume(), 0.2);
    EXPECT_FALSE(app.Screen().WindowedWanted());
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(app.WindowState().PreferredX(), 10);
    EXPECT_EQ(app.WindowState().PreferredY(), -20);
    EXPECT_TRUE(app.Cursors().CustomCursors());
    EXPECT_TRUE(app.Timing().WaitForVSync());
    // Loading marks the run as in progress in the file.
    EXPECT_EQ(StoredDWord("InProgress"), 1);
}

// Values of the wrong type are ignored, and the start values stay: music at 0.85, windowed, and no
// preferred X (-1).
TEST_F(SettingsFixture, MissingOrForeignValuesKeepTheStartValues)
{
    Store("\"MusicVolume\" = string:\"50\"\n\"ScreenMode\" = binary:01000000\n");
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.LoadRegistrySettings();
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), 0.85);
    EXPECT_TRUE(app.Screen().WindowedWanted());
    EXPECT_EQ(app.WindowState().PreferredX(), -1);
}

TEST_F(SettingsFixture, HandEditedValuesAreBroughtIntoRange)
{
    // The out-of-range values come back as 1.0, 0.0 and 32767. Muted 9 is stored as a single mute.
    Store("\"MusicVolume\" = dword:500\n\"SfxVolume\" = dword:-7\n\"PreferredX\" = dword:99999\n"
          "\"Muted\" = dword:9\n");
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.LoadRegistrySettings();
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), 1.0);
    EXPECT_DOUBLE_EQ(app.Volumes().SfxVolume(), 0.0);
    EXPECT_EQ(app.WindowState().PreferredX(), 32767);
    // One mute, not nine: a single unmute lets the sound through.
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
}

// 0.857 is stored as 85, so the fraction is dropped, while 0.29, which is 28.999... hundredths, is
// stored as 29. Only the player's own mute is saved.
TEST_F(SettingsFixture, SaveWritesEveryValueOnce)
{
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.Volumes().SetMusicVolume(0.857);
    app.Volumes().SetSfxVolume(0.29); // 28.999... in hundredths
    app.Screen().SetWindowedWanted(false);
    app.Mute(false); // the player's own
    app.Mute(true);  // the program's: not kept
    app.Cursors().SetCustomCursors(true);
    app.Timing().SetWaitForVSync(true);
    app.SaveRegistrySettings();
    EXPECT_EQ(StoredDWord("MusicVolume"), 85);
    EXPECT_EQ(StoredDWord("SfxVolume"), 29);
    EXPECT_EQ(StoredDWord("Muted"), 1);
    EXPECT_EQ(StoredDWord("ScreenMode"), 1);
    EXPECT_EQ(StoredDWord("PreferredX"), -1); // no place of the player's yet
    EXPECT_EQ(StoredDWord("PreferredY"), -1);
    EXPECT_EQ(StoredDWord("CustomCursors"), 1);
    EXPECT_EQ(StoredDWord("InProgress"), 0);
    EXPECT_EQ(StoredDWord("WaitForVSync"), 1);

    // A volume read back and saved again stays where it was; so does the
    // window's place.
    {
        // The scope ends this SettingsFile object before the next application reads the file.
        SettingsFile stored(SettingsPath());
        ASSERT_TRUE(stored.WriteDWord("PreferredX", 40));
        ASSERT_TRUE(stored.WriteDWord("PreferredY", 50));
    }
    QuibAppBase again;
    again.Config().SetRegistryKey(kKey);
    again.LoadRegistrySettings();
    // A load followed by a save writes back what was read, so neither the volumes nor the window's
    // place drift.
    again.SaveRegistrySettings();
    EXPECT_EQ(StoredDWord("SfxVolume"), 29);
    EXPECT_EQ(StoredDWord("MusicVolume"), 85);
    EXPECT_EQ(StoredDWord("PreferredX"), 40);
    EXPECT_EQ(StoredDWord("PreferredY"), 50);
}

// Without a registry key, nothing is read or written, Settings() stays null and no folder is made.
TEST_F(SettingsFixture, NoKeyNoSettings)
{
    QuibAppBase app;
    app.LoadRegistrySettings();
    app.SaveRegistrySettings();
    uint8_t buffer[4];
    uint32_t type = 0;
    uint32_t size = 4;
    EXPECT_FALSE(app.RegistryRead("MusicVolume", type, buffer, size));
    EXPECT_FALSE(app.RegistryWriteBool("Is3D", true));
    EXPECT_EQ(app.Settings(), nullptr);
    EXPECT_FALSE(FileExists(dir.Path() + "/Quib Test"));
}

// In screen saver mode, loading writes no "InProgress" mark, so the file is never created.
TEST_F(SettingsFixture, ScreenSaversLeaveNoInProgressMark)
{
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.HandleCmdLineParam("-screensaver", "");
    app.LoadRegistrySettings();
    EXPECT_FALSE(FileExists(SettingsPath()));
}

// A name with a backslash is stored as value "RuntimeError" under the subkey "Test3D".
TEST_F(SettingsFixture, SubKeysAndBufferSizes)
{
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    const std::string text = "D3D error";
    ASSERT_TRUE(app.RegistryWrite("Test3D\\RuntimeError", REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                                  uint32_t(text.size() + 1)));
    const SettingsContents stored = Stored();
    const SettingsValue* value = stored.Find("Test3D", "RuntimeError");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, uint32_t(REG_SZ));

    uint8_t small[4] = {7, 7, 7, 7};
    uint32_t type = 0;
    uint32_t size = sizeof small;
    EXPECT_FALSE(app.RegistryRead("Test3D\\RuntimeError", type, small, size));
    // "D3D error" plus its terminating zero needs 10 bytes, and that need is handed back through
    // size.
    EXPECT_EQ(size, text.size() + 1); // the length needed
    EXPECT_EQ(small[0], 7);           // nothing copied
    uint8_t big[32] = {};
    size = sizeof big;
    ASSERT_TRUE(app.RegistryRead("Test3D\\RuntimeError", type, big, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(big)), text);

    EXPECT_TRUE(app.RegistryDeleteValue(u"Test3D\\RuntimeError"));
    EXPECT_EQ(Stored().Find("Test3D", "RuntimeError"), nullptr);
}

// One bad line makes the whole file count as damaged, so even its valid MusicVolume of 10 is
// ignored. Saving rewrites the whole file, and 0.4 is stored as 40.
TEST_F(SettingsFixture, DamagedFileGivesDefaultsAndIsRewrittenWhole)
{
    Store("\"MusicVolume\" = dword:10\nthis is not a settings line\n");
    QuibAppBase app;
    app.Config().SetRegistryKey(kKey);
    app.LoadRegistrySettings();
    EXPECT_DOUBLE_EQ(app.Volumes().MusicVolume(), 0.85);
    app.Volumes().SetMusicVolume(0.4);
    app.SaveRegistrySettings();
    SettingsFile reread(SettingsPath());
    EXPECT_FALSE(reread.WasDamaged());
    int32_t music = 0;
    EXPECT_TRUE(reread.ReadDWord("MusicVolume", music));
    EXPECT_EQ(music, 40);
}

// The recording captures each settings read, including a read that found nothing. The replay
// answers from those records even though the file has changed since.
TEST_F(SettingsFixture, ReadsAndWritesReplayFromTheDemo)
{
    Store("\"MusicVolume\" = dword:30\n\"PreferredX\" = dword:12\n");
    {
        QuibAppBase app;
        app.Config().SetRegistryKey(kKey);
        Record(app);
        app.LoadRegistrySettings(); // reads, then "InProgress" = 1
        app.WriteDemoFile();
    }
    // The settings change afterwards; the replay sees what was recorded.
    Store("\"MusicVolume\" = dword:90\n\"SfxVolume\" = dword:5\n");
    QuibAppBase player;
    player.Config().SetRegistryKey(kKey);
    Play(player);
    player.LoadRegistrySettings();
    EXPECT_DOUBLE_EQ(player.Volumes().MusicVolume(), 0.3);
    // SfxVolume was recorded as not found, so the default stays despite the 5 now in the file.
    EXPECT_DOUBLE_EQ(player.Volumes().SfxVolume(), 0.85); // recorded as not found
    EXPECT_EQ(player.WindowState().PreferredX(), 12);
    // The replay has used up every recorded event.
    EXPECT_TRUE(player.Demo().Events().buffer.AtEnd());
    EXPECT_TRUE(player.Demo().Events().needHeader);
    EXPECT_EQ(StoredDWord("InProgress"), -12345); // nothing written during playback
    EXPECT_EQ(StoredDWord("MusicVolume"), 90);
    // Deleting a value during playback fails.
    EXPECT_FALSE(player.RegistryDeleteValue(u"MusicVolume"));
}

// The recording holds an 8-byte write and an 8-byte read of "Blob". The replay answers them in
// that order.
TEST_F(SettingsFixture, ReplayedReadsFitTheCallersBuffer)
{
    {
        QuibAppBase app;
        app.Config().SetRegistryKey(kKey);
        Record(app);
        const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        app.RegistryWrite("Blob", REG_BINARY, eight, 8);
        uint8_t buffer[8];
        uint32_t type = 0;
        uint32_t size = 8;
        ASSERT_TRUE(app.RegistryRead("Blob", type, buffer, size));
        app.WriteDemoFile();
    }
    QuibAppBase player;
    player.Config().SetRegistryKey(kKey);
    Play(player);
    // The replayed write returns its recorded result without looking at the data it is given.
    EXPECT_TRUE(player.RegistryWrite("Blob", REG_BINARY, nullptr, 0)); // the recorded success
    uint8_t small[4] = {9, 9, 9, 9};
    uint32_t type = 0;
    uint32_t size = 4;
    // A recorded read larger than the caller's buffer fails, reports the 8 bytes needed and copies
    // nothing.
    EXPECT_FALSE(player.RegistryRead("Blob", type, small, size));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(small[3], 9);
    // Out of step from here on: a read with no recorded read fails.
    size = 4;
    // The one recorded read has been used, so this read has no record to answer it.
    EXPECT_FALSE(player.RegistryRead("Blob", type, small, size));
}

// Records the parameters the command line hands over.
struct ParamApp : QuibAppBase {
    void HandleCmdLineParam(const std::string& name, const std::string& value) override
    {
        params.push_back({name, value});
    }
    std::vector<CommandLineParam> params;
};

// Quotes keep blanks inside a token and are removed, and "=" splits a token into name and value. A
// closing quote also ends a token, so "\"-a b\"c" gives two parameters.
TEST(CommandLine, SplitKeepsQuotedBlanksAndDropsEquals)
{
    struct Case {
        std::string text;
        std::vector<CommandLineParam> params;
    } cases[] = {
        {"-demofile=\"C:\\my demos\\a.dmo\" -play", {{"-demofile", "C:\\my demos\\a.dmo"}, {"-play", ""}}},
        {"  -record   -screensaver ", {{"-record", ""}, {"-screensaver", ""}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        {"\"-a b\"c", {{"-a b", ""}, {"c", ""}}},
        {"=x -y", {{"-y", ""}}}, // a value without a name is dropped
        {"", {}},
    };
    for (const Case& c : cases) {
        ParamApp app;
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.params, c.params) << c.text;
    }
}

TEST(CommandLine, ArgumentsReachTheHandlerInOrder)
{
    ParamApp app;
    // The program name is not handed to the handler, and a value containing a blank stays whole.
    // The arguments are cleared afterwards so that no other test sees them.
    SetProcessArguments(3, std::vector<const char*>{"prog", "-demofile=/a b/c.dmo", "-split"}.data());
    app.ReadCommandLine();
    ClearProcessArguments();
    EXPECT_TRUE(app.Config().CommandLineRead());
    EXPECT_EQ(app.params, (std::vector<CommandLineParam>{{"-demofile", "/a b/c.dmo"}, {"-split", ""}}));
}

TEST(CommandLine, OptionsSetTheirModes)
{
    CapturingSink sink;
    int exitCode = -1;
    // The handler catches the fatal exit code instead of letting the process end.
    SetFatalExitHandler([&](int code) { exitCode = code; });
    QuibAppBase app;
    app.HandleCmdLineParam("-record", "");
    EXPECT_TRUE(app.Demo().Recording());
    // Choosing "-play" turns recording off.
    app.HandleCmdLineParam("-play", "");
    EXPECT_TRUE(app.Demo().Playing());
    EXPECT_FALSE(app.Demo().Recording());
    QuibAppBase saver; // its boxes would go to a log
    saver.HandleCmdLineParam("-screensaver", "");
    EXPECT_TRUE(saver.Lifecycle().ScreenSaverMode());
    EXPECT_FALSE(saver.Lifecycle().SingleInstanceOn());
    app.HandleCmdLineParam("-changedir", "/tmp/x");
    EXPECT_EQ(app.Config().ProgramFolder(), "/tmp/x");

    // A relative demo file name is joined to the folder set here, while an absolute one is kept as
    // it is. The folder is cleared again before the next check.
    SetFolderWithSlash(u"/data/Product/");
    app.HandleCmdLineParam("-demofile", "my.dmo");
    EXPECT_EQ(app.Demo().DemoFileName(), "/data/Product/my.dmo");
    app.HandleCmdLineParam("-demofile", "/abs/my.dmo");
    EXPECT_EQ(app.Demo().DemoFileName(), "/abs/my.dmo");
    SetFolderWithSlash(u"");
    EXPECT_TRUE(sink.boxes.empty());

    // An unknown option shows a "FATAL ERROR" box and calls the exit handler with kFatalExitCode.
    app.HandleCmdLineParam("-bogus", "1");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Invalid command line parameter: -bogus");
    EXPECT_EQ(sink.boxes[0].caption, "FATAL ERROR");
    EXPECT_EQ(exitCode, kFatalExitCode);
    SetFatalExitHandler(nullptr);
}

TEST(CommandLine, CrashEndsTheProgram)
{
    // The "threadsafe" style runs the death test in a new run of the test program. The empty
    // pattern accepts any output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QuibAppBase app;
            app.HandleCmdLineParam("-crash", "");
        },
        "");
}

// The folder holds demos 1, 2 (upper case) and 3, plus two names without a number, which are left
// alone. "-recnum 3" records to the next number, 4, and keeps three numbered demos, so demo 1 is
// deleted.
TEST(CommandLine, NumberedDemosRotate)
{
    TempDir dir;
    for (const char* name : {"quibapp1.dmo", "QUIBAPP2.DMO", "quibapp3.dmo", "quibapp.dmo", "quibappx.dmo"})
        dir.WriteFile(name, "x");
    // The folder is set as UTF-16, converted from the path's Windows-1252 text, and it is cleared
    // again at the end of the test.
    SetFolderWithSlash(Windows1252ToUtf16(dir.Path() + "/"));
    QuibAppBase app;
    app.HandleCmdLineParam("-recnum", "3");
    EXPECT_TRUE(app.Demo().Recording());
    EXPECT_EQ(app.Demo().DemoFileName(), dir.Path() + "/quibapp4.dmo");
    EXPECT_FALSE(FileExists(dir / "quibapp1.dmo"));
    EXPECT_TRUE(FileExists(dir / "quibapp3.dmo"));

    // "-playnum n" picks the n-th newest numbered demo: 1 gives demo 3 and 2 gives demo 2.
    app.HandleCmdLineParam("-playnum", "1");
    EXPECT_TRUE(app.Demo().Playing());
    EXPECT_EQ(app.Demo().DemoFileName(), dir.Path() + "/quibapp3.dmo"); // the newest there is
    app.HandleCmdLineParam("-playnum", "2");
    EXPECT_EQ(app.Demo().DemoFileName(), dir.Path() + "/quibapp2.dmo");
    app.HandleCmdLineParam("-playnum", "-4"); // below 1 counts as 1
    EXPECT_EQ(app.Demo().DemoFileName(), dir.Path() + "/quibapp3.dmo");
    app.HandleCmdLineParam("-recnum", "0"); // keeps 5: nothing deleted
    EXPECT_EQ(app.Demo().DemoFileName(), dir.Path() + "/quibapp4.dmo");
    EXPECT_TRUE(FileExists(dir / "quibapp2.dmo"));
    SetFolderWithSlash(u"");

    // With no matching demo files, rotation reports 0.
    EXPECT_EQ(QuibAppBase::RotateDemoFiles(dir.Path() + "/none", 1, true), 0);
}

} // namespace
} // namespace Quib
