/*
 * Tests the application's developer tools against a host that records what they ask: debug keys
 * pressed as the window delivers them, the frame-rate, mouse and demo-clock overlays, the video
 * stats and system report texts, comma grouping, and the image dump to an HTML page with picture
 * files. The fixture builds a test display, points the tools' host at a RecordingHost and gives
 * that host a temporary data folder, while a fake clock starting at 1000 ms drives all timing.
 * Each request the host receives becomes a string in its calls list, and each query is answered
 * from a field the test sets, so tests compare those calls, the host's fields and the message
 * boxes the capturing sink collects.
 */
#include "framework/app/DDInterface.h"
#include "framework/app/DeveloperReports.h"
#include "framework/app/DeveloperTools.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PerfTimer.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileNames.h"
#include "platform/WindowMessages.h"
#include "platform/headless/CapturingSink.h"
#include "platform/headless/FakeClock.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Records what the tools ask of the application.
class RecordingHost : public DeveloperHost {
public:
    // Holds the application by reference so that ChangeDisplay can reach its display interface.
    explicit RecordingHost(QuibAppBase& application) : app(application) {}

    void ResetUpdateTimer() override { calls.push_back("reset timer"); }
    void SetStepMode(int mode) override
    {
        stepMode = mode;
        calls.push_back("step mode " + std::to_string(mode));
    }
    double GetUpdateSpeed() override { return speed; }
    void SetUpdateSpeed(double s) override { speed = s; }
    // Besides recording the request, sets the display interface's 3D flag when there is one, so a
    // later Shift+F8 or video stats text reads the mode this call chose.
    void ChangeDisplay(bool is3D) override
    {
        calls.push_back(is3D ? "display 3D" : "display 2D");
        if (app.DisplayInterface())
            app.DisplayInterface()->is3D = is3D;
    }
    void TakeScreenshot() override { calls.push_back("screenshot"); }
    void PlaySoundFileAsync(const std::string& file) override { calls.push_back("sound " + file); }
    VideoMemory GetVideoMemory() override { return video; }
    // Images with no entry in textures get a value-initialized TextureUsage, so only listed images
    // count toward texture memory.
    TextureUsage GetTextureUsage(const MemoryImage& image) override
    {
        auto it = textures.find(&image);
        return it == textures.end() ? TextureUsage{} : it->second;
    }
    Test3DRating Get3DRating() override { return rating; }
    int GetNumSounds() override { return 7; }
    std::string GetProductName() override { return "Pelleranthe"; }
    std::string GetProductVersion() override { return "1.0.2"; }
    uint32_t GetRunningTimeMs() override { return runningMs; }
    bool IsWindowed() override { return windowed; }
    uint32_t GetMainThreadId() override { return 0x1A2B; }
    std::string GetDataFolder() override { return dataFolder; }
    // Copies demo out even when no demo plays; the return value alone says whether one is playing.
    bool GetDemoClock(DemoClock& clock) override
    {
        clock = demo;
        return playing;
    }

    QuibAppBase& app;
    // Every action asked for, in order, as a short string compared whole against the expected
    // list.
    std::vector<std::string> calls;
    int stepMode = 0;
    double speed = 1.0;
    VideoMemory video;
    std::map<const MemoryImage*, TextureUsage> textures;
    Test3DRating rating = Test3DRating::Unsupported;
    uint32_t runningMs = 0;
    bool windowed = true;
    std::string dataFolder;
    // Filled as {demoLength, updateCount, framePeriodMs}; the clock text is the updates left times
    // the period, so {100000, 10000, 10} gives 90000 * 10 = 900000 ms, "00:15:00".
    DemoClock demo;
    bool playing = false;
};

// Bit i selects modifierKeys[i] in Press: SHIFT is VK_SHIFT, CTRL is VK_CONTROL and ALT is
// VK_MENU, so the values can be combined with |.
enum Modifier { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4 };

class DeveloperToolsTest : public ::testing::Test {
protected:
    DeveloperToolsTest()
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        // The tools call back through host, so it is set before any test presses a key.
        app.GetDeveloperTools().host = &host;
        host.dataFolder = dir.Path() + "/";
    }
    ~DeveloperToolsTest() override
    {
        // PerfTimer's timing state is queried without an instance, so a timing left running by a
        // test is stopped here to keep it from reaching the next test.
        if (PerfTimer::IsTiming())
            PerfTimer::StopTiming();
    }

    // A key pressed the way the window delivers it: modifiers down, the key
    // down and offered to the debug keys, then everything up again.
    bool Press(int key, int modifiers = NONE)
    {
        WidgetManager& wm = *app.GetWidgetManager();
        const int modifierKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
        for (int i = 0; i < 3; ++i)
            if (modifiers & (1 << i))
                wm.HandleKeyDown(modifierKeys[i]);
        wm.HandleKeyDown(key);
        // Called between the key's down and up so the tools see the modifiers and the key as held;
        // the result says whether the tools used up the key.
        const bool handled = app.DebugKey(key);
        wm.HandleKeyUp(key);
        for (int i = 0; i < 3; ++i)
            if (modifiers & (1 << i))
                wm.HandleKeyUp(modifierKeys[i]);
        return handled;
    }
    DebugOverlays& Overlays() { return app.GetDeveloperTools().overlays; }

    // Members are built in declaration order: the fake clock and sink exist before the
    // application, and host comes after app because it binds a reference to it.
    ScopedFakeClock clock{1000};
    CapturingSink sink;
    TempDir dir;
    QuibAppBase app;
    RecordingHost host{app};
};

// One row of the key table: key, Modifier bits, the expected handled result, the host calls it
// should make and the step mode left afterwards.
struct KeyCase {
    int key;
    int modifiers;
    bool handled;
    std::vector<std::string> calls;
    int stepMode;
};

TEST_F(DeveloperToolsTest, KeysDoTheirActionsAndSayWhetherTheyAreUsedUp)
{
    // F10 sets step mode 1; Shift+F10 sets step mode 0 and then resets the timer; F11 takes a
    // screenshot; Shift+F8 switches to 3D; R, Shift+Q and F12 make no call and are not used up.
    const KeyCase cases[] = {
        {VK_F10, NONE, true, {"step mode 1"}, 1},
        {VK_F10, SHIFT, true, {"step mode 0", "reset timer"}, 0},
        {VK_F11, NONE, true, {"screenshot"}, 0},
        {VK_F8, SHIFT, true, {"display 3D"}, 0},
        {'R', NONE, false, {}, 0},
        {'Q', SHIFT, false, {}, 0},
        {VK_F12, NONE, false, {}, 0},
    };
    for (const KeyCase& c : cases) {
        // Cleared before every row so each row is checked only against its own calls and step
        // mode.
        host.calls.clear();
        host.stepMode = 0;
        EXPECT_EQ(Press(c.key, c.modifiers), c.handled) << c.key << "/" << c.modifiers;
        EXPECT_EQ(host.calls, c.calls) << c.key << "/" << c.modifiers;
        EXPECT_EQ(host.stepMode, c.stepMode) << c.key << "/" << c.modifiers;
    }
    // Only the Shift+F8 row shows a box; pressing it again reads the 3D flag ChangeDisplay set and
    // switches back, so the new box says OFF.
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Mode Switch");
    EXPECT_EQ(sink.boxes[0].text, "3D-Mode: ON");
    EXPECT_TRUE(Press(VK_F8, SHIFT));
    EXPECT_EQ(sink.boxes.back().text, "3D-Mode: OFF");
}

TEST_F(DeveloperToolsTest, CtrlF10TogglesTheUpdateSpeed)
{
    // Ctrl+F10 turns 0.25 into 1.0 and every other speed, 0.5 and 2.0 included, into 0.25, without
    // touching the step mode.
    for (double from : {1.0, 0.25, 0.5, 2.0}) {
        host.speed = from;
        EXPECT_TRUE(Press(VK_F10, CTRL));
        EXPECT_DOUBLE_EQ(host.speed, from == 0.25 ? 1.0 : 0.25) << from;
    }
    EXPECT_EQ(host.stepMode, 0);
}

TEST_F(DeveloperToolsTest, F2TimesTheProgramAndShowsTheReport)
{
    // F2 starts timing and resets the update timer but is not used up, so the key still goes on to
    // the application.
    EXPECT_FALSE(Press(VK_F2));
    EXPECT_TRUE(PerfTimer::IsTiming());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset timer"}));
    {
        // 4 ms pass inside the Work scope and 4 ms outside it, giving a total of 8.00 with Work at
        // 50% of the time.
        PerfScope scope("Work");
        clock.Advance(4);
    }
    clock.Advance(4);
    EXPECT_FALSE(Press(VK_F2, SHIFT));
    EXPECT_FALSE(PerfTimer::IsTiming());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Perf Results");
    EXPECT_EQ(sink.boxes[0].text, "Total Time: 8.00\nWork (1 calls, %50.00 time): 4.00 (4.00 avg, 4.00 longest)\n");
    // Shift+F2 stops the timing, shows the report and resets the timer a second time.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reset timer", "reset timer"}));
}

TEST_F(DeveloperToolsTest, AltRReloadsTheConstantsOrClearsTheKeys)
{
    WidgetManager& wm = *app.GetWidgetManager();
    // X is held before Alt+R, so finding all 255 key entries zero afterwards shows the failed
    // reload clears keys outside the combination too.
    wm.HandleKeyDown('X');
    // Nothing to reload here: the reload fails and every key is let go.
    wm.HandleKeyDown(VK_MENU);
    wm.HandleKeyDown('R');
    // DebugKey is called directly, not through Press, so Alt and R are still down when the tools
    // clear the keys.
    EXPECT_FALSE(app.DebugKey('R'));
    for (int key = 0; key < 255; ++key)
        ASSERT_EQ(wm.keyTable[key], 0) << key;
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DeveloperToolsTest, F3SwitchesTheOverlaysAndShiftF3TheirKind)
{
    // F3 turns the overlays on and off; Shift+F3 turns them on and moves to the next kind, from
    // FPS to mouse and back; none of these presses is used up.
    EXPECT_FALSE(Press(VK_F3));
    EXPECT_TRUE(Overlays().on);
    EXPECT_EQ(Overlays().kind, DebugOverlays::KIND_FPS);
    EXPECT_FALSE(Press(VK_F3));
    EXPECT_FALSE(Overlays().on);
    EXPECT_FALSE(Press(VK_F3, SHIFT));
    EXPECT_TRUE(Overlays().on);
    EXPECT_EQ(Overlays().kind, DebugOverlays::KIND_MOUSE);
    EXPECT_FALSE(Press(VK_F3, SHIFT));
    EXPECT_TRUE(Overlays().on);
    EXPECT_EQ(Overlays().kind, DebugOverlays::KIND_FPS);
}

TEST_F(DeveloperToolsTest, TheRateShowsZeroFirstThenFramesPerSecond)
{
    Press(VK_F3);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().text, u"FPS: 0");
    ASSERT_NE(Overlays().image, nullptr);
    // Forty updates 25 ms apart span 1000 ms; the text stays at 0 until the fortieth update
    // completes the second, then shows 40 and the frame counter starts over at 0.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(25);
        app.GetDeveloperTools().UpdateOverlays(app);
        if (i < 39) {
            ASSERT_EQ(Overlays().text, u"FPS: 0") << i;
        }
    }
    EXPECT_EQ(Overlays().text, u"FPS: 40");
    EXPECT_EQ(Overlays().frames, 0);

    // Off: nothing is counted.
    Press(VK_F3);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().frames, 0);
}

TEST_F(DeveloperToolsTest, TheMouseOverlayFollowsTheManager)
{
    Press(VK_F3, SHIFT);
    // The mouse overlay reads the widget manager's coordinates on each update and shows them as
    // "x,y".
    app.GetWidgetManager()->mouseX = 12;
    app.GetWidgetManager()->mouseY = 345;
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().text, u"12,345");
    app.GetWidgetManager()->mouseX = 13;
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().text, u"13,345");
}

TEST_F(DeveloperToolsTest, OverlaysAreDrawnAtTheBottomRight)
{
    host.playing = true;
    host.demo = {100000, 10000, 10};
    Press(VK_F3);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().clockText, u"00:15:00");
    DDImage* rate = Overlays().image.get();
    DDImage* clockImage = Overlays().clockImage.get();
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(clockImage, nullptr);
    EXPECT_EQ(rate->width, 50);
    EXPECT_GT(rate->height, 4);

    // A white 300 x 200 target with the screen size set to match, since the overlays are placed
    // from the application's width and height.
    MemoryImage target(nullptr);
    std::vector<uint32_t> white(300 * 200, 0xFFFFFFFF);
    target.AssignPixels(white.data(), 300, 200, true);
    app.Screen().SetAppWidth(300);
    app.Screen().SetAppHeight(200);
    app.GetDeveloperTools().DrawOverlays(app, &target);
    // The 50-pixel rate box sits 10 pixels in from the right and bottom: x = 300 - 50 - 10 = 240.
    const int rateX = 300 - 50 - 10;
    const int rateY = 200 - rate->height - 10;
    EXPECT_EQ(target.GetPixel(rateX, rateY), 0xFF000000u);     // its black top left corner
    EXPECT_EQ(target.GetPixel(rateX - 1, rateY), 0xFFFFFFFFu); // nothing left of it
    // One row below the box's bottom right pixel is still white, so the box is exactly its image's
    // height.
    EXPECT_EQ(target.GetPixel(rateX + 49, rateY + rate->height), 0xFFFFFFFFu);
    const int clockX = 300 - clockImage->width - 10;
    // The clock box sits above the rate box with a 5-pixel gap: 10 + rate height + 5 above the
    // bottom edge, plus its own height.
    const int clockY = 200 - rate->height - clockImage->height - 15;
    EXPECT_EQ(target.GetPixel(clockX, clockY), 0xFF000000u);
    EXPECT_EQ(target.GetPixel(clockX, clockY - 1), 0xFFFFFFFFu);
    bool text = false;
    // Any pixel inside the rate box that is not black shows that the text was drawn over the black
    // background.
    for (int y = 0; y < rate->height; ++y)
        for (int x = 0; x < 50; ++x)
            text = text || target.GetPixel(rateX + x, rateY + y) != 0xFF000000u;
    EXPECT_TRUE(text); // "FPS: 0" in white
}

TEST_F(DeveloperToolsTest, TheDemoClockIsRedrawnOncePerPlayedSecond)
{
    host.playing = true;
    host.speed = 2.0;
    // 366100 updates left at 10 ms each are 3661000 ms, so the first clock text is "01:01:01".
    host.demo = {360000 + 6100, 0, 10};
    Press(VK_F3);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().clockText, u"01:01:01");
    host.demo.updateCount = 100;
    // At speed 2.0 a played second takes 500 real milliseconds, so at 499 ms the text stays even
    // though 100 updates were played; at 500 ms it becomes (366100 - 100) * 10 = 3660000 ms,
    // "01:01:00".
    clock.Advance(499);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().clockText, u"01:01:01"); // not due at twice the speed before 500 ms
    clock.Advance(1);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().clockText, u"01:01:00");
    // An update count past the demo's length shows "00:00:00" rather than a negative time.
    host.demo.updateCount = 999999; // past the end
    clock.Advance(500);
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_EQ(Overlays().clockText, u"00:00:00");

    // No demo: no clock drawn.
    host.playing = false;
    app.GetDeveloperTools().UpdateOverlays(app);
    EXPECT_FALSE(Overlays().clockShown);
}

TEST_F(DeveloperToolsTest, VideoStatsCountTheTexturesByFormat)
{
    // Three images with textures: 300 KB and 2 KB in A8R8G8B8 give "2 - 302 KB", 5000 KB in
    // Palette8 give "1 - 5,000 KB", 5,302 KB in all; video memory of 64 MB with 16 MB free shows
    // 49,152 of 65,536 KB.
    auto a = std::make_unique<DDImage>(app.DisplayInterface());
    auto b = std::make_unique<DDImage>(app.DisplayInterface());
    auto c = std::make_unique<DDImage>(app.DisplayInterface());
    host.textures[a.get()] = {300 * 1024, TEXTURE_A8R8G8B8};
    host.textures[b.get()] = {2048, TEXTURE_A8R8G8B8};
    host.textures[c.get()] = {5000 * 1024, TEXTURE_PALETTE8};
    host.video = {uint64_t(64) << 20, uint64_t(16) << 20};
    host.rating = Test3DRating::Recommended;
    app.DisplayInterface()->is3D = true;
    // Taken from the application's image set, so the expected count includes these three and any
    // image the application made itself.
    const size_t images = app.imageSet.size();
    EXPECT_TRUE(Press(VK_F8));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Video Stats");
    EXPECT_EQ(sink.boxes[0].text, "3D-Mode is ON (3D is Recommended on this system)\r\n\r\n"
                                  "Num Images: " +
                                      std::to_string(images) +
                                      "\r\n"
                                      "Num Sounds: 7\r\n"
                                      "Video Memory: 49,152/65,536 KB\r\n"
                                      "Texture Memory: 5,302 KB\r\n"
                                      "A8R8G8B8: 2 - 302 KB\r\n"
                                      "A4R4G4B4: 0 - 0 KB\r\n"
                                      "R5G6B5: 0 - 0 KB\r\n"
                                      "Palette8: 1 - 5,000 KB\r\n");
    host.rating = Test3DRating::Supported;
    app.DisplayInterface()->is3D = false;
    EXPECT_EQ(VideoStatsText(app, host).find("3D-Mode is OFF (3D is Supported on this system)\r\n\r\nNum"), 0u);
}

TEST_F(DeveloperToolsTest, TheSystemReportNamesProductTimeModeAndThread)
{
    // Two hours, three minutes, four seconds and 999 ms; the milliseconds are dropped, giving
    // "02:03:04", and the thread id is written in upper-case hex.
    host.runningMs = (2 * 3600 + 3 * 60 + 4) * 1000 + 999;
    EXPECT_EQ(app.BuildSystemReport(), "Product: Pelleranthe\r\nVersion: 1.0.2\r\nTime Loaded: 02:03:04\r\n"
                                       "Fullscreen: No\r\nPrimary ThreadId: 1A2B\r\n");
    host.windowed = false;
    EXPECT_NE(BuildSystemReport(host).find("\r\nFullscreen: Yes\r\n"), std::string::npos);
}

TEST(CommaSeparate64, GroupsThreeDigits)
{
    EXPECT_EQ(CommaSeparate64(0), "0");
    EXPECT_EQ(CommaSeparate64(999), "999");
    EXPECT_EQ(CommaSeparate64(1000), "1,000");
    // The largest unsigned 64-bit value, to check grouping over all twenty digits.
    EXPECT_EQ(CommaSeparate64(18446744073709551615ull), "18,446,744,073,709,551,615");
}

// The dump's page, without the date line.
std::string PageAfterDate(const std::string& page)
{
    // When the marker is missing the whole page is returned, so a mismatch shows the full page in
    // the failure message.
    const size_t at = page.find("</B></FONT><BR>");
    return at == std::string::npos ? page : page.substr(at);
}

TEST(ImageDump, WithoutImagesThePageHoldsOnlyTheTotals)
{
    CapturingSink sink;
    TempDir dir;
    QuibAppBase app;
    RecordingHost host(app);
    host.dataFolder = dir.Path();
    ASSERT_TRUE(app.imageSet.empty());
    app.GetDeveloperTools().host = &host;
    // A folder left from before is replaced.
    dir.WriteFile("_dump/old.png", "x");
    ASSERT_TRUE(DumpLoadedImages(app, host));
    const std::string page = TempDir::ReadFile(dir / "_dump/imagelist.html");
    EXPECT_EQ(page.find("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>"), 0u);
    EXPECT_EQ(PageAfterDate(page),
              "</B></FONT><BR>Total Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"
              "<TR><TD>Totals</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
              "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>&nbsp;</TD></TR>"
              "</TABLE></CENTER></BODY></HTML>");
    EXPECT_FALSE(FileExists(dir / "_dump/old.png"));
}

TEST_F(DeveloperToolsTest, TheDumpListsEveryImageLargestFirstWithItsFiles)
{
    // A palettized picture with its display copy, a plain one with a
    // texture, and one of no pixels.
    auto palettized = std::make_unique<DDImage>(app.DisplayInterface());
    // A 4 x 4 picture of only two colours, so it can be palettized; asking for its display-format
    // pixels adds the copy that appears as NativeAlpha.
    std::vector<uint32_t> two(16, 0xFF00FF00);
    two[5] = 0xFFFF0000;
    palettized->AssignPixels(two.data(), 4, 4, true);
    ASSERT_TRUE(palettized->TryPalettize());
    ASSERT_NE(palettized->GetDisplayFormatPixels(app.DisplayInterface()), nullptr);
    // The angle brackets must come out escaped as &lt; and &gt; in the page.
    palettized->name = "images/<two>.png";
    auto plain = std::make_unique<DDImage>(app.DisplayInterface());
    std::vector<uint32_t> grey(64 * 32, 0x80808080);
    plain->AssignPixels(grey.data(), 64, 32, true);
    plain->FlagVolatile(true);
    host.textures[plain.get()] = {16384, TEXTURE_A4R4G4B4};
    auto empty = std::make_unique<DDImage>(app.DisplayInterface());
    // Three images, the one of no pixels included, so the dump has three rows besides the totals.
    ASSERT_EQ(app.imageSet.size(), 3u);

    // Shift+F11 writes the dump and is used up.
    EXPECT_TRUE(Press(VK_F11, SHIFT));
    const std::string page = TempDir::ReadFile(dir / "_dump/imagelist.html");
    // The plain picture's 64 * 32 * 4 = 8,192 pixel bytes plus its 16,384-byte texture make
    // 24,576, more than the palettized one's 2,064, so it is listed first as img0000.
    const uint64_t plainTotal = 64 * 32 * 4 + 16384;
    const uint64_t palettizedTotal = 16 + 1024 + 1024;
    EXPECT_NE(page.find("Total Image Allocation: " + CommaSeparate64(plainTotal + palettizedTotal) + " bytes<BR>"),
              std::string::npos);
    const std::string row0 = "<TR><TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>"
                             "<TD ALIGN=RIGHT>64 x 32<BR>24,576 bytes</TD><TD>mBits<BR>8,192</TD><TD>&nbsp;</TD>"
                             "<TD>&nbsp;</TD><TD>Texture<BR>16,384<BR>A4R4G4B4</TD><TD>Volatile</TD><TD>&nbsp;</TD>"
                             "<TD>HasAlpha</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                             "<TD>&nbsp;</TD></TR>";
    EXPECT_NE(page.find(row0), std::string::npos) << page;
    const std::string row1 = "<TR><TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>"
                             "<TD ALIGN=RIGHT>4 x 4<BR>2,064 bytes</TD><TD>&nbsp;</TD><TD>Palletized<BR>1,040</TD>"
                             "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                             "<TD>&nbsp;</TD><TD>NativeAlpha<BR>1,024</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                             "<TD>images/&lt;two&gt;.png</TD></TR>";
    EXPECT_NE(page.find(row1), std::string::npos) << page;
    // The image of no pixels has its row, a note and no files.
    EXPECT_NE(page.find("<TR><TD>(no pixels)</TD><TD ALIGN=RIGHT>0 x 0<BR>0 bytes</TD>"), std::string::npos);
    // The totals add both pictures, 24,576 + 2,064 = 26,640, and then split them into pixel bytes,
    // palette bytes and texture bytes.
    EXPECT_NE(page.find("<TR><TD>Totals</TD><TD>26,640</TD><TD>8,192</TD><TD>1,040</TD><TD>0</TD><TD>16,384</TD>"),
              std::string::npos);
    // The image of no pixels would be number 2, but no picture or thumbnail is written for it.
    EXPECT_FALSE(FileExists(dir / "_dump/img0002.png"));
    EXPECT_FALSE(FileExists(dir / "_dump/thumb0002.jpg"));

    // The pictures and their thumbnails, read back.
    std::unique_ptr<ImageLib::Image> png = ImageLib::ReadPng(dir / "_dump/img0001.png");
    ASSERT_NE(png, nullptr);
    // The palettized picture is saved with its original colours, the red pixel at index 5
    // included.
    EXPECT_EQ(std::vector<uint32_t>(png->pixels.get(), png->pixels.get() + 16), two);
    std::unique_ptr<ImageLib::Image> thumb = ImageLib::ReadJpeg(dir / "_dump/thumb0000.jpg");
    ASSERT_NE(thumb, nullptr);
    // The 64 x 32 picture still gets a 64 x 64 thumbnail, the size the page's IMG tags give.
    EXPECT_EQ(thumb->width, 64);
    EXPECT_EQ(thumb->height, 64);
    ASSERT_NE(ImageLib::ReadPng(dir / "_dump/img0000.png"), nullptr);
}

TEST_F(DeveloperToolsTest, ADumpFolderThatCannotBeMadeIsGivenUpAtOnce)
{
    // The data folder is a plain file, so "_dump" cannot be created inside it; the dump fails
    // after showing exactly one box that names the folder.
    host.dataFolder = dir.WriteFile("a-file", "x"); // "_dump" would go inside a file
    EXPECT_FALSE(DumpLoadedImages(app, host));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Image Dump");
    EXPECT_NE(sink.boxes[0].text.find("_dump"), std::string::npos);
}

} // namespace
} // namespace Quib
