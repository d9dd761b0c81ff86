/*
 * Tests the HTML log writer and the process log built on it by writing to files in a temporary
 * folder and comparing the bytes, while a capturing sink collects the lines sent to the debugger.
 * EntryBytes strips the fixed page head and the closing body tag, so the writer tests compare only
 * the markup that one entry adds. The process log fixture reads the body only after destroying the
 * log, which closes the file. Those tests cover the machine description written on open, source
 * positions that serve one entry, escaping, entries from two threads, and the flood control that
 * writes a repeated entry a few times and then counts the rest. Last, the singleton list is
 * checked to destroy its members newest first.
 */
#include "framework/files/HtmlLogWriter.h"
#include "framework/files/ProcessLogWin32.h"
#include "framework/files/Singletone.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

namespace Quib {
namespace {

using namespace Testing;

// Every log file must begin with exactly this head, style sheet included; it is compared byte for
// byte, so a change to the writer's head must be repeated here.
const std::string kHead =
    "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
    "<meta http-equiv=Content-Language content=ru><style>\r\nbody {font-family:verdana;}\r\n"
    "hr { size:1px;color:000000 }\r\n"
    "div.error { border-width:0 0 0 0px;border-style:solid;border-color:FF0000;color:AA0000;background:#CCCCCC;"
    "font-weight:bold;padding-bottom:0px; }\r\n"
    "span.info { color:000000; }\r\n"
    "div.block { border-width:1px;border-style:solid;border-color:000000;padding:3px;margin-bottom:5px; }\r\n"
    " div.blockhead { border-width:0px;padding:3px; font-weight:bold ;color:000000;background:#DDDDDD;}\r\n "
    "</style></head><body>";

// The bytes one entry adds to the file.
std::string EntryBytes(std::string_view text, int flags)
{
    // A fresh folder and writer on each call make this entry the only content between the head and
    // the closing tag.
    TempDir dir;
    HtmlLogWriter writer;
    EXPECT_TRUE(writer.Open(dir / "log.html"));
    writer.WriteEntry(text, flags);
    writer.Close();
    std::string all = TempDir::ReadFile(dir / "log.html");
    EXPECT_EQ(all.substr(0, kHead.size()), kHead);
    EXPECT_EQ(all.substr(all.size() - 7), "</body>");
    // Drops the head and the seven characters of "</body>".
    return all.substr(kHead.size(), all.size() - kHead.size() - 7);
}

TEST(HtmlLogWriter, EntryMarkupForEachFlag)
{
    CapturingSink sink;
    const std::string font = "<font face=\"Verdana\" size=\"2\" color=\"#000000\">";
    // Each case pairs a flag set with the exact bytes expected. Some flags change the font face,
    // size or colour; others wrap the text in span, div, b, i or u tags, or drop the trailing
    // <br>. The two size flags together give the default size. A trailing newline is removed and
    // an inner one becomes \r\n. Text passed with no flags is written without escaping.
    struct {
        int flags;
        const char* text;
        std::string want;
    } cases[] = {
        {0x4000, "abc", font + "<span class=\"info\">abc</span>\r\n<br></font>"},
        {0x2001 | 0x100, "x",
         "<font face=\"Verdana\" size=\"2\" color=\"#ff0000\"><div class=\"error\"><b>x</b></div>\r\n</font>"},
        {0, "t", font + "t<br></font>"},
        {0x1 | 0x2 | 0x4 | 0x20, "t", "<font face=\"Verdana\" size=\"2\" color=\"#7fff7f\">t<br></font>"},
        {0x10 | 0x800, "t", "<font face=\"fixedsys\" size=\"2\" color=\"#0000ff\">t<br></font>"},
        {0x40, "t", "<font face=\"Verdana\" size=\"3\" color=\"#000000\">t<br></font>"},
        {0x80, "t", "<font face=\"Verdana\" size=\"1\" color=\"#000000\">t<br></font>"},
        {0x40 | 0x80, "t", font + "t<br></font>"},
        {0x100 | 0x200 | 0x400, "t", font + "<b><i><u>t</b></i></u><br></font>"},
        {0x8000, "head", font + "<div class=\"block\"><div class=\"blockhead\">head</div>\r\n</font>"},
        {0x10000, "", font + "</div>\r\n</font>"},
        {0x4000 | 0x1000, "t", font + "<span class=\"info\">t</font>"},
        {0x1000, "t", font + "t</font>"},
        {0x2000 | 0x4000 | 0x8000, "t", font + "<div class=\"error\">t</div>\r\n</font>"},
        {0x4000, "line\n", font + "<span class=\"info\">line</span>\r\n<br></font>"},
        {0x4000, "a\nb", font + "<span class=\"info\">a\r\nb</span>\r\n<br></font>"},
        {0, "<a name='crash'>", font + "<a name='crash'><br></font>"},
    };
    // On failure the case's flags are printed in hex, so the failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(EntryBytes(c.text, c.flags), c.want) << std::hex << c.flags;
}

TEST(HtmlLogWriter, LongTextIsCutAndGoesToTheDebugger)
{
    CapturingSink sink;
    // 1500 characters exceed what one entry holds: the file keeps 1023 of them before the <br>,
    // and the debugger gets a single line of 1022 characters plus a newline.
    std::string text(1500, 'x');
    std::string bytes = EntryBytes(text, 0);
    EXPECT_NE(bytes.find(std::string(1023, 'x') + "<br>"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string(1024, 'x')), std::string::npos);
    ASSERT_EQ(sink.debugLines.size(), 1u);
    EXPECT_EQ(sink.debugLines[0], std::string(1022, 'x') + "\n");
    sink.debugLines.clear();
    // An entry with empty text sends nothing to the debugger.
    EntryBytes("", 0x10000);
    EXPECT_TRUE(sink.debugLines.empty());
    // A cut never leaves half an escape.
    std::string escaped = std::string(1020, 'y') + "&amp;z";
    bytes = EntryBytes(escaped, 0);
    EXPECT_NE(bytes.find(std::string(1020, 'y') + "<br>"), std::string::npos);
}

TEST(HtmlLogWriter, SecondOpenIsRefusedAndClosedWriterDropsEntries)
{
    TempDir dir;
    HtmlLogWriter writer;
    // Written before Open, so it is dropped.
    writer.WriteEntry("dropped", 0);
    ASSERT_TRUE(writer.Open(dir / "log.html"));
    // A second Open fails while a file is open and leaves the first file in use, which ends up
    // holding only the head and the closing tag.
    EXPECT_FALSE(writer.Open(dir / "other.html"));
    writer.Close();
    EXPECT_EQ(TempDir::ReadFile(dir / "log.html"), kHead + "</body>");
}

TEST(HtmlLogWriter, UnwritableFolderFallsBackToTheWorkingDirectory)
{
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.Path());
    HtmlLogWriter writer;
    // The folder does not exist, so Open falls back to the working directory with the same file
    // name, and Path reports where the file went.
    ASSERT_TRUE(writer.Open(dir.Path() + "\\no\\such\\folder\\Log.html"));
    EXPECT_EQ(writer.Path(), dir / "Log.html");
}

class ProcessLogTest : public ::testing::Test {
protected:
    // A new log in a new file, and nothing caught yet.
    void StartLog()
    {
        // A new log object each time, because a log that is already open refuses a second Open.
        log = std::make_unique<ProcessLogWin32>();
        sink.debugLines.clear();
        // Removing the old file means the body read later holds only this case's entries.
        std::filesystem::remove(dir / "log.html");
        ASSERT_TRUE(log->Open(dir / "log.html"));
    }
    std::string ReadBody()
    {
        // Destroying the log closes the file, which writes any held count and the closing tag
        // before the file is read.
        log.reset();
        std::string all = TempDir::ReadFile(dir / "log.html");
        EXPECT_EQ(all.substr(0, kHead.size()), kHead);
        return all.substr(kHead.size());
    }
    CapturingSink sink;
    TempDir dir;
    // The fixture's log starts unopened; each test opens it itself.
    std::unique_ptr<ProcessLogWin32> log = std::make_unique<ProcessLogWin32>();
};

TEST_F(ProcessLogTest, OpenDescribesTheMachine)
{
    // Logged before Open, so it must not appear in the file.
    log->LogInfo("before open");
    ASSERT_TRUE(log->Open(dir / "log.html"));
    EXPECT_FALSE(log->Open(dir / "log.html"));
    std::string body = ReadBody();
    EXPECT_EQ(body.find("before open"), std::string::npos);
    const std::string info = "<font face=\"Verdana\" size=\"2\" color=\"#000000\"><span class=\"info\">";
    const std::string end = "</span>\r\n<br></font>";
    // The body must be exactly this: the system time and a link to the crash anchor, then a block
    // of system lines (build, Windows version, CPU count and speed, one line of any text, physical
    // memory sizes, the IE and ADO versions, user and admin rights), then the closing div of the
    // block.
    std::string pattern = info + R"(System time: \[\d\d-\d\d-\d\d \d\d:\d\d:\d\d\])" + end + info +
                          "Go to: <a href='#crash'>Crash dump</a>" + end +
                          "<font face=\"Verdana\" size=\"2\" color=\"#000000\"><div class=\"block\"><div "
                          "class=\"blockhead\">System information</div>\r\n</font>" +
                          info + R"(.* build=\d+)" + end + info + R"(WinMajor=\d+ WinMinor=\d+)" + end + info +
                          R"(CPUs: [1-9]\d* Speed=\d+)" + end + info + R"(.*)" + end + info +
                          R"(Total size of physical memory=[1-9]\d*M)" + end + info +
                          R"(Size of physical memory available=\d+M)" + end + info + R"(IE version: 0\.0\.0\.0)" +
                          end + info + R"(ADO version: 0\.0\.0\.0)" + end + info + R"(User=.* \(Admin rights=[01]\))" +
                          end + "<font face=\"Verdana\" size=\"2\" color=\"#000000\"></div>\r\n</font></body>";
    EXPECT_TRUE(std::regex_match(body, std::regex(pattern))) << body;
    // The console gets the lines as their entries are written: words, but
    // for the link to the crash dump, which is the page's own line.
    const std::string crash = "Go to: <a href='#crash'>Crash dump</a>\n";
    for (const std::string& line : sink.debugLines) {
        if (line != crash) {
            EXPECT_EQ(line.find_first_of("<>"), std::string::npos) << line;
        }
    }
    // The link is sent to the debugger once only, as it stands on the page.
    EXPECT_EQ(std::count(sink.debugLines.begin(), sink.debugLines.end(), crash), 1);
}

TEST_F(ProcessLogTest, ErrorBlockNamesTheSourcePosition)
{
    ASSERT_TRUE(log->Open(dir / "log.html"));
    // The arguments are file, compile stamp, function and line; the error uses all four, in the
    // block head and in the four error lines after it.
    log->SetSourcePos("src/Thing.cpp", "Dec 10 2026 12:00:00", "void Thing<int>::Load()", 42);
    // The formatted argument is escaped, so "a<b>" is written as "a&lt;b&gt;"; the function name
    // is escaped the same way.
    log->LogErrorAt("cannot read %s (%d)", "a<b>.png", 7);
    std::string body = ReadBody();
    // The match runs from the block the error opens to the end of the body; the block head reads
    // file(line), then the time to milliseconds, then the message.
    std::string block = body.substr(body.find("<div class=\"block\"><div class=\"blockhead\">src/Thing.cpp"));
    const std::string font = "<font face=\"Verdana\" size=\"2\" color=\"#000000\">";
    std::string pattern =
        R"(<div class="block"><div class="blockhead">src/Thing\.cpp\(42\) : \d\d:\d\d:\d\d\.\d\d\d : )"
        R"(cannot read a&lt;b&gt;\.png \(7\)</div>\r\n</font>)" +
        font + R"(<div class="error">>>>>>Module: /.*</div>\r\n</font>)" + font +
        R"(<div class="error">>>>>>File: src/Thing\.cpp\(42\)</div>\r\n</font>)" + font +
        R"(<div class="error">>>>>>Func: void Thing&lt;int&gt;::Load\(\)</div>\r\n</font>)" + font +
        R"(<div class="error">>>>>>Compiled at: Dec 10 2026 12:00:00</div>\r\n</font>)" + font +
        R"(</div>\r\n</font></body>)";
    EXPECT_TRUE(std::regex_match(block, std::regex(pattern))) << block;
}

TEST_F(ProcessLogTest, FlagsChooseThePrefixes)
{
    ASSERT_TRUE(log->Open(dir / "log.html"));
    // A source position serves the one entry after it.
    log->SetSourcePos("f.cpp", "", "", 7);
    // Each entry uses up the position set just before it. LOG_NO_TIME drops the time, and
    // LOG_NO_SOURCE drops the file and line. LOG_BLOCK_START puts the bare text in a block head.
    log->LogFlags(0, "plain");
    log->SetSourcePos("f.cpp", "", "", 7);
    log->LogFlags(LOG_NO_TIME, "no time");
    log->SetSourcePos("f.cpp", "", "", 7);
    log->LogFlags(LOG_NO_SOURCE, "no source");
    log->SetSourcePos("f.cpp", "", "", 7);
    log->LogFlags(LOG_NO_TIME | LOG_NO_SOURCE, "bare");
    log->SetSourcePos("f.cpp", "", "", 7);
    log->LogFlags(LOG_BLOCK_START, "block");
    log->SetSourcePos("f.cpp", "", "", 7);
    // The argument is inserted as text, so its own % signs are never read as a format.
    log->LogInfo("%s", "100%sure %d");
    // Without LOG_MARKUP the text is escaped; with it, the markup is written as given.
    log->LogFlags(LOG_NO_TIME | LOG_NO_SOURCE, "a<b> & c");
    log->LogFlags(LOG_NO_TIME | LOG_NO_SOURCE | LOG_MARKUP, "<a name='crash'></a>");
    log->LogFlags(LOG_NO_TIME | LOG_NO_SOURCE | LOG_MARKUP, "see <a href='#x'>x &amp; y</a>");
    std::string body = ReadBody();
    const char* patterns[] = {
        R"(>f\.cpp\(7\) : \d\d:\d\d:\d\d\.\d\d\d : plain<br>)",
        R"(>f\.cpp\(7\) : no time<br>)",
        R"(>\d\d:\d\d:\d\d\.\d\d\d : no source<br>)",
        R"(>bare<br>)",
        R"(<div class="blockhead">block</div>)",
        R"(<span class="info">f\.cpp\(7\) : \d\d:\d\d:\d\d\.\d\d\d : 100%sure %d</span>)",
        R"(>a&lt;b&gt; &amp; c<br>)",
        R"(><a name='crash'></a><br>)",
    };
    // Each pattern need only appear somewhere in the body, in any order.
    for (const char* p : patterns)
        EXPECT_TRUE(std::regex_search(body, std::regex(p))) << p;
    // The debugger gets the text unescaped, and markup as its words.
    EXPECT_NE(std::find(sink.debugLines.begin(), sink.debugLines.end(), "a<b> & c\n"), sink.debugLines.end());
    // The markup entry reaches the debugger with its tags removed and "&amp;" turned back into
    // "&".
    EXPECT_NE(std::find(sink.debugLines.begin(), sink.debugLines.end(), "see x & y\n"), sink.debugLines.end());
    // (The link to the crash dump is the one line it gets as the page has it.)
    for (const std::string& line : sink.debugLines) {
        if (line != "a<b> & c\n" && line != "Go to: <a href='#crash'>Crash dump</a>\n") {
            EXPECT_EQ(line.find('<'), std::string::npos) << line;
        }
    }
}

// After an error entry, later ordinary entries name no source position:
// each names only the one set for it.
TEST_F(ProcessLogTest, SourcePositionBelongsToItsOwnEntryOnly)
{
    ASSERT_TRUE(log->Open(dir / "log.html"));
    log->SetSourcePos("src/Profiles.cpp", "", "", 177);
    // The error uses up the position, so the two entries after it carry only the time.
    log->LogErrorAt("Bad CRC: \"%s\"", "profile1.prf");
    log->LogInfo("Loaded sound: \"%s\"", "tick");
    log->LogFlags(0, "plain line");
    log->SetSourcePos("src/Sounds.cpp", "", "", 58);
    log->LogInfo("Loaded sound: \"%s\"", "bell");
    // This entry follows one that had a position, yet it has none of its own.
    log->LogInfo("next");
    const std::string body = ReadBody();
    EXPECT_TRUE(std::regex_search(body, std::regex(R"(blockhead">src/Profiles\.cpp\(177\) : [0-9:.]+ : Bad CRC)")));
    EXPECT_TRUE(std::regex_search(body, std::regex(R"(<span class="info">[0-9:.]+ : Loaded sound: "tick"</span>)")))
        << body;
    EXPECT_TRUE(std::regex_search(body, std::regex(R"(>[0-9:.]+ : plain line<br>)"))) << body;
    EXPECT_TRUE(std::regex_search(
        body, std::regex(R"(<span class="info">src/Sounds\.cpp\(58\) : [0-9:.]+ : Loaded sound: "bell")")));
    EXPECT_TRUE(std::regex_search(body, std::regex(R"(<span class="info">[0-9:.]+ : next</span>)"))) << body;
    // Nowhere an empty position.
    EXPECT_EQ(body.find("(0) :"), std::string::npos);
    // Once the first "Loaded sound" entry is written, the Profiles.cpp position never appears
    // again.
    EXPECT_EQ(body.find("Profiles.cpp(177)", body.find("Loaded sound")), std::string::npos);
}

TEST_F(ProcessLogTest, EntriesFromTwoThreadsStayWhole)
{
    ASSERT_TRUE(log->Open(dir / "log.html"));
    // A format of its own per entry (the same text): the log bounds the
    // entries of one call.
    auto writer = [this](char c) {
        for (int i = 0; i < 200; ++i) {
            // The formats run from "%1s" to "%200s". Every width is below the 300 characters, so
            // each gives the text unpadded, yet each call differs. No entry is folded, and all 400
            // must be written.
            const std::string format = "%" + std::to_string(i + 1) + "s";
            log->LogFlags(LOG_NO_TIME | LOG_NO_SOURCE, format.c_str(), std::string(300, c));
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::string body = ReadBody();
    std::regex entry("<font face=\"Verdana\" size=\"2\" color=\"#000000\">(a{300}|b{300})<br></font>");
    auto begin = std::sregex_iterator(body.begin(), body.end(), entry);
    // Exactly 400 whole entries of a single letter show that no entry was split or mixed with
    // another.
    EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 400);
}

// A damaged file that repeats one fault costs a few entries: an entry of one
// call (format and source position) is written a few times in a row with
// the same text and fifty times in all; the rest is counted, and the count
// written with the last of them before the next entry, or at the close.
TEST_F(ProcessLogTest, EntriesOfOneCauseAreWrittenAFewTimesThenCounted)
{
    struct Case {
        const char* label;
        int floods;                             // calls, each that many times
        std::function<void(int call, int i)> log; // the i-th entry of a call
        std::vector<std::string> written;       // texts expected, in order (a regex each)
    };
    // Every error sets the same position and format, so only its text varies from case to case.
    const auto error = [this](int line, const std::string& text) {
        log->SetSourcePos("src/Scene.cpp", "", "", line);
        log->LogErrorAt("the profile names a field that does not exist: \"%s\"", text);
    };
    // One text: it is written three times, then the other 99,997 are counted. A text each: q0 to
    // q49 are written, and the remaining 99,950 are counted on q99999, the last of them. Two
    // calls: each is written three times, alternating with the other, then each is counted at
    // 99,997 before "next".
    const Case cases[] = {
        {"one text", 1, [&](int, int) { error(382, "q"); },
         {"does not exist: \"q\"", "does not exist: \"q\"", "does not exist: \"q\"",
          "does not exist: \"q\" \\(and 99997 more like it\\)", "next"}},
        {"a text each", 1, [&](int, int i) { error(382, "q" + std::to_string(i)); },
         {"\"q0\"", "\"q49\"", "\"q99999\" \\(and 99950 more like it\\)", "next"}},
        {"two calls", 2,
         [&](int call, int) {
             if (call == 0)
                 error(382, "q");
             else
                 log->LogInfo("Try to load from profile visible group that does not exists: \"%s\"", "g");
         },
         {"\"q\"", "\"g\"", "\"q\"", "\"g\"", "\"q\"", "\"g\"", "\"q\" \\(and 99997 more like it\\)",
          "\"g\" \\(and 99997 more like it\\)", "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(StartLog());
        // In the two-call case the calls alternate within each round.
        for (int i = 0; i < 100000; ++i)
            for (int call = 0; call < c.floods; ++call)
                c.log(call, i);
        // The entry that follows makes the held counts be written before it.
        log->LogInfo("next");
        const size_t debugLines = sink.debugLines.size();
        const std::string body = ReadBody();
        // 100,000 calls still leave the body under 100,000 bytes and the debugger under 600 lines.
        EXPECT_LT(body.size(), 100000u);
        EXPECT_LT(debugLines, 600u);
        size_t at = 0;
        for (const std::string& text : c.written) {
            std::smatch match;
            const std::string rest = body.substr(at);
            ASSERT_TRUE(std::regex_search(rest, match, std::regex(text))) << text << "\n" << rest.substr(0, 2000);
            // Each search starts after the previous match, so the texts must appear in this order.
            at += size_t(match.position(0) + match.length(0));
        }
    }
}

// The count of entries held back is written when the log closes, and a
// call whose entries differ now and then is written when its text changes.
TEST_F(ProcessLogTest, HeldEntriesAreCountedAtTheClose)
{
    ASSERT_TRUE(log->Open(dir / "log.html"));
    for (int i = 0; i < 10; ++i)
        log->LogInfo("Loaded sound: \"%s\"", "tick");
    for (const char* name : {"bell", "chime", "thud", "gull", "waves"})
        log->LogInfo("Loaded sound: \"%s\"", name);
    for (int i = 0; i < 10; ++i)
        log->LogInfo("Loaded sound: \"%s\"", "last");
    const std::string body = ReadBody();
    for (const char* text : {"\"tick\" \\(and 7 more like it\\)", "\"bell\"", "\"waves\"",
                             "\"last\" \\(and 7 more like it\\)</span>\r\n<br></font></body>"})
        EXPECT_TRUE(std::regex_search(body, std::regex(text))) << text << "\n" << body;
    const std::regex tick("\"tick\"");
    // Of the ten "tick" entries, three are written plainly and one carries the count of the other
    // seven: four in all.
    EXPECT_EQ(std::distance(std::sregex_iterator(body.begin(), body.end(), tick), std::sregex_iterator()), 4);
}

// An entry held back as long as an entry can be keeps its count whole, in
// the file and in the debugger's copy: the text gives way, never inside an
// escape.
TEST_F(ProcessLogTest, TheCountOfALongEntryIsWrittenWhole)
{
    struct Case {
        const char* label;
        std::string text;
        // The page's text is 1022 characters less 15 of time and 21 of count, which leaves 986.
        // Each "<" escapes to four characters, so 246 fit, or 984. In the third case "&amp;" needs
        // five but only three remain, so the text stops after the 983 y's. Text of 987 characters
        // is cut to 986.
        size_t kept; // the characters of the page's text that the entry keeps
    };
    // An entry holds the time (15 characters) and the count (21) around
    // the text, in 1022 characters, as the debugger's copy does.
    const Case cases[] = {
        {"plain", std::string(4000, 'x'), 986},
        {"escaped", std::string(4000, '<'), 984},
        {"an escape where the text is cut", std::string(983, 'y') + std::string(100, '&'), 983},
        {"as long as fits", std::string(986, 'z'), 986},
        {"one more", std::string(987, 'z'), 986},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(StartLog());
        for (int i = 0; i < 10; ++i)
            log->LogInfo("%s", c.text);
        log->LogInfo("next");
        const std::string body = ReadBody();
        const std::string count = " (and 7 more like it)";
        const size_t end = body.find(count + "</span>");
        ASSERT_NE(end, std::string::npos) << body.substr(body.size() - std::min<size_t>(body.size(), 3000));
        // 19 is the length of "<span class=\"info\">".
        const size_t start = body.rfind("<span class=\"info\">", end) + 19;
        const std::string entry = body.substr(start, end + count.size() - start);
        EXPECT_LE(entry.size(), HtmlLogWriter::kMaxEntry);
        // The 15 characters of time and the count are skipped, leaving the kept text to compare
        // with the start of the escaped input.
        EXPECT_EQ(entry.substr(15, entry.size() - 15 - count.size()),
                  HtmlLogWriter::EscapeHtml(c.text).substr(0, c.kept));
        const auto debug = std::find_if(sink.debugLines.begin(), sink.debugLines.end(),
                                        [](const std::string& line) { return line.find("more like it") != line.npos; });
        ASSERT_NE(debug, sink.debugLines.end());
        EXPECT_TRUE(debug->ends_with(count + "\n")) << *debug;
        EXPECT_LE(debug->size(), HtmlLogWriter::kMaxEntry);
        // The debugger's copy is unescaped, so what lies between its time and its count and
        // newline must be a prefix of the raw text.
        EXPECT_TRUE(c.text.starts_with(debug->substr(15, debug->size() - 16 - count.size()))) << *debug;
    }
}

TEST(ProcessLog, OneInstanceCreatedOnFirstUse)
{
    // The first call creates the log, and later calls return the same pointer.
    ProcessLog* log = ProcessLog::GetInstance();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(ProcessLog::GetInstance(), log);
    // The log was never opened, so this entry is dropped.
    log->LogInfo("not open: dropped");
}

TEST(Singletone, DestroyedNewestFirst)
{
    // Static, so the destructor of the local struct can reach it.
    static std::vector<int> order;
    struct Item : SingletoneBase {
        explicit Item(int n) : n(n) {}
        ~Item() override { order.push_back(n); }
        int n;
    };
    // The process log may already be listed; take it out of this test.
    delete ProcessLog::GetInstance();
    // Not deleted here: DestroyAll destroys them, and each destructor records its number.
    new Item(1);
    new Item(2);
    new Item(3);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    Item onStack(4); // leaves the list by itself
}

} // namespace
} // namespace Quib
