/*
 * Tests the platform shims for time, message boxes, debug output, text wrapping and user folders.
 * ScopedFakeClock installs a fake clock for its scope, behind TimeGetTime, GetTickCount and Sleep,
 * and the system clock returns after it. CapturingSink records boxes and debug lines while it
 * lives and answers boxes from its answers queue. With the queue empty, it answers IDYES to a
 * yes/no box and IDOK otherwise. ScopedEnv sets a variable for its scope, or unsets it when given
 * nullptr.
 */
#include "platform/Folders.h"
#include "platform/headless/CapturingSink.h"
#include "platform/headless/FakeClock.h"
#include "tests/support/ScopedEnv.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Quib {
namespace {

TEST(Clock, FakeClockMovesOnSleepAndWrapsAt32Bits)
{
    // Starting 16 ms below the 32-bit wrap, a 0x20 ms sleep gives 0xFFFFFFF0 + 0x20 mod 2^32 =
    // 0x10.
    ScopedFakeClock clock(0xFFFFFFF0u);
    EXPECT_EQ(TimeGetTime(), 0xFFFFFFF0u);
    GetClock().Sleep(0x20);
    EXPECT_EQ(TimeGetTime(), 0x10u); // wrapped like timeGetTime
    EXPECT_EQ(GetClock().PerformanceFrequency(), 1000000u);
}

TEST(Clock, SystemClockIsBackAfterTheFakeOne)
{
    {
        ScopedFakeClock clock(5);
        EXPECT_EQ(TimeGetTime(), 5u);
    }
    EXPECT_NE(dynamic_cast<SystemClock*>(&GetClock()), nullptr);
}

TEST(Clock, TickCountAndSleepUseTheInstalledClock)
{
    ScopedFakeClock clock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    // Sleep advances the fake clock instead of waiting: 1000 + 250 = 1250.
    Sleep(250);
    EXPECT_EQ(GetTickCount(), 1250u);
    EXPECT_EQ(TimeGetTime(), GetTickCount());
}

TEST(Clock, TimerPeriodRequestsAreCountedInPairs)
{
    // The counts are global, so they are reset first to keep calls from earlier tests out.
    ResetTimerPeriodCalls();
    EXPECT_EQ(TimeBeginPeriod(1), 0u);
    EXPECT_EQ(GetTimerPeriodCalls().begun, 1u);
    EXPECT_EQ(GetTimerPeriodCalls().ended, 0u);
    EXPECT_EQ(TimeEndPeriod(1), 0u);
    const TimerPeriodCalls calls = GetTimerPeriodCalls();
    EXPECT_EQ(calls.begun, 1u);
    EXPECT_EQ(calls.ended, 1u);
    EXPECT_EQ(calls.lastPeriodMs, 1u);
}

TEST(MessageSink, WideBoxesReachNarrowSinksInWindows1252)
{
    CapturingSink sink;
    // é becomes byte 0xE9 and € becomes 0x80; the ideograph has no Windows-1252 code and becomes
    // '?'. With no scripted answer, an OK/Cancel box returns IDOK.
    EXPECT_EQ(ShowMessageBoxW(u"Caf\u00e9 \u20ac \u65e5", u"T\u00eftle", MB_OKCANCEL), IDOK);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Caf\xE9 \x80 ?");
    EXPECT_EQ(sink.boxes[0].caption, "T\xEFtle");
    EXPECT_EQ(sink.boxes[0].style, unsigned(MB_OKCANCEL));
}

TEST(MessageSink, CapturesBoxesAndAnswersFromTheScript)
{
    CapturingSink sink;
    OutputDebugString("hello");
    // Answers are taken in order: the first yes/no box takes IDNO, and the second finds the queue
    // empty and gets IDYES.
    sink.answers.push_back(IDNO);
    EXPECT_EQ(ShowMessageBox("Quit?", "Game", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessageBox("Again?", "Game", MB_YESNO), IDYES);
    EXPECT_EQ(ShowMessageBox("Done", "Game"), IDOK);
    ASSERT_EQ(sink.debugLines.size(), 1u);
    EXPECT_EQ(sink.debugLines[0], "hello");
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_EQ(sink.boxes[0].caption, "Game");
}

// Our own texts about a file name it on a last line, unless they do already.
TEST(MessageSink, TextsNameTheirFileOnce)
{
    EXPECT_EQ(TextNamingFile("Can't load file", "data\\scenes\\harbour.xml"),
              "Can't load file\nFile: data\\scenes\\harbour.xml");
    // The text already names the file if case and slash direction are ignored, so nothing is
    // appended; a trailing line end is not doubled, and an empty file name adds nothing.
    EXPECT_EQ(TextNamingFile("Failed to load font: data/fonts/HEAD.fnt", "data\\fonts\\head.fnt"),
              "Failed to load font: data/fonts/HEAD.fnt");
    EXPECT_EQ(TextNamingFile("a\n", "x.ini"), "a\nFile: x.ini");
    EXPECT_EQ(TextNamingFile("a", ""), "a");
}

// Long lines of a box are broken into rows that fit, at a blank where one
// fits, else between characters (a path); what fits is left as it was. Of
// more rows than a box holds, the last one kept ends in "...", within the
// row. Here every character is 1 wide and 'W' 3, rows are 10 wide.
TEST(MessageSink, LongLinesAreBrokenIntoRowsThatFit)
{
    const auto width = [](std::string_view c) { return c == "W" ? 3 : 1; };
    const auto repeat = [](const std::string& part, int times) {
        std::string whole;
        for (int i = 0; i < times; ++i)
            whole += part;
        return whole;
    };
    const std::string e = "\xC3\xA9", dash = "\xE2\x80\x94"; // two and three bytes
    // For example, the path has no blank, so it breaks between characters into rows of exactly 10,
    // "data\scene", "s\harbour\" and "layers.ini". "WWWW WW" breaks after WWW (9) because a fourth
    // W would make 12, and "W WW" is 3 + 1 + 6 = 10. 95 x's in 2 rows keep 10, then 7 plus "..."
    // to stay within the row.
    struct Case {
        const char* what;
        std::string text;
        std::string rows;
        // INT_MAX means no limit on rows.
        int most = INT_MAX; // rows the box holds
    } cases[] = {
        {"a line that fits", "Can't load", "Can't load"},
        {"line ends and empty lines", "one\r\n\r\ntwo\nthree\n", "one\r\n\r\ntwo\nthree\n"},
        {"words", "one two three four five", "one two\nthree four\nfive"},
        {"a blank where the row ends", "abcdefghij klm", "abcdefghij\nklm"},
        {"a path", "data\\scenes\\harbour\\layers.ini", "data\\scene\ns\\harbour\\\nlayers.ini"},
        {"words, then a path", "in data/a/long/path/name.png now", "in\ndata/a/lon\ng/path/nam\ne.png now"},
        {"wide characters", "WWWW WW", "WWW\nW WW"},
        {"characters of several bytes kept whole", repeat(e, 6) + repeat(dash, 5),
         repeat(e, 6) + repeat(dash, 4) + "\n" + dash},
        {"a long line between short ones, CR LF", "a\r\nbbbbbbbbbbbb\r\nc", "a\r\nbbbbbbbbbb\nbb\r\nc"},
        {"as many rows as the box holds", "one two three", "one two\nthree", 2},
        {"words past the rows", "one two three four five", "one two\nthree f...", 2},
        {"a long word past the rows", std::string(95, 'x'), std::string(10, 'x') + "\n" + std::string(7, 'x') + "...",
         2},
        {"many short lines, CR LF", "a\r\nb\r\nc\r\nd", "a\r\nb...", 2},
        {"only line ends past the rows", "a\nb\r\n\n", "a\nb", 2},
        {"wide characters before the ellipsis", "WWWW WW", "WW...", 1},
        {"characters of several bytes kept whole before the ellipsis", repeat(e, 6) + repeat(dash, 5),
         repeat(e, 6) + dash + "...", 1},
        {"an empty row kept last", "a\n\nb", "a\n...", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageLines(c.text, 10, width, c.most), c.rows) << c.what;
    // A character 5 wide never fits a row 2 wide, yet each one still goes out, one per row.
    EXPECT_EQ(WrapMessageLines("abc", 2, [](std::string_view) { return 5; }), "a\nb\nc")
        << "a character wider than the row gets a row of its own";
}

// A box that says again what one already said, with nothing to answer, is
// not shown again until the player presses a key or a button: a thousand
// repeats of one fault wait for one click. Questions, and other texts or
// captions, are all shown.
TEST(MessageSink, ABoxRepeatedWithoutThePlayerActingIsShownOnce)
{
    CapturingSink sink;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ShowMessageBox("Try to add field \"lock\", thats already on screen", "Error"), IDOK);
    for (int i = 0; i < 3; ++i)
        ShowMessageBoxW(u"Try to add field \"lock\", thats already on screen", u"Error", MB_ICONWARNING);
    ShowMessageBox("Try to add field \"lock\", thats already on screen", "Other caption");
    ShowMessageBox("Try to add field \"safe\", thats already on screen", "Error");
    sink.answers = {IDNO, IDNO};
    EXPECT_EQ(ShowMessageBox("Keep the old file?", "Game", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessageBox("Keep the old file?", "Game", MB_YESNO), IDNO);
    // After the player acts, the same box is shown once more.
    NotePlayerAction();
    ShowMessageBox("Try to add field \"lock\", thats already on screen", "Error");
    std::vector<std::string> texts;
    for (const CapturingSink::Box& box : sink.boxes)
        texts.push_back(box.caption + ": " + box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Error: Try to add field \"lock\", thats already on screen",
                                               "Other caption: Try to add field \"lock\", thats already on screen",
                                               "Error: Try to add field \"safe\", thats already on screen",
                                               "Game: Keep the old file?", "Game: Keep the old file?",
                                               "Error: Try to add field \"lock\", thats already on screen"}));
}

using Testing::ScopedEnv;

TEST(Folders, FollowTheXdgVariables)
{
    // The trailing slash of HOME is dropped. An unset XDG_DATA_HOME falls back to
    // HOME/.local/share, and a relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    ScopedEnv home("HOME", "/home/player/");
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv config("XDG_CONFIG_HOME", "relative/not/used");
        EXPECT_EQ(DocumentsFolder(), "/home/player");
        EXPECT_EQ(AppDataFolder(), "/home/player/.local/share");
        EXPECT_EQ(ConfigFolder(), "/home/player/.config");
    }
    ScopedEnv data("XDG_DATA_HOME", "/data/here");
    // An absolute XDG_DATA_HOME is used as it is.
    EXPECT_EQ(AppDataFolder(), "/data/here");
}

} // namespace
} // namespace Quib
