// The program itself (src/Main.cpp), started as a player starts it, on
// damaged copies of the generated data:
//   - a fatal error (a damaged font, a damaged or missing demo file, a
//     missing resource manifest, an unknown option) shows its box and ends
//     with a code other than 0;
//   - a scene that is not there is told at the start in one box that names
//     it, and the console shows no markup of the log;
//   - a pipe in place of a file the program opens is told as a missing
//     file is, and never holds the start;
//   - a log linked to /dev/null is written nowhere else;
//   - a settings file that cannot be used is told in the log;
//   - on a real X display (a virtual one), SIGTERM ends a game whose message
//     box is up at once, the box (SDL shows it from a child process) goes
//     with the game, and it holds no lock that would keep the next start out;
//     so does SIGTERM or Ctrl+C at any moment of the start and around the
//     box's opening;
//   - a sound output that takes no samples holds no end: SIGTERM, the end
//     of a demo file played back and a fatal error end the program within
//     seconds, with its exit code and its files whole;
//   - a console that takes no more (a full pipe, one whose reader has gone)
//     holds up neither the game nor its end.
// Without the offscreen video driver's window the boxes go to stderr as
// "[caption] text".
#include "tests/reliability/ReliabilitySupport.h"
#include "tests/support/ConsolePipe.h"
#include "tests/support/DeveloperProfile.h"
#include "tests/support/GameProgram.h"
#include "tests/support/LightRun.h"
#include "tests/support/NotPlainFiles.h"
#include "tests/support/Orphans.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quib::Reliability {
namespace {

using namespace Testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The program ended at a fatal error, in one box, which begins with `box`
// and names `names`.
void ExpectOneFatalBox(Program& program, const std::string& box, const std::string& names)
{
    const std::string output = program.Output();
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == kFatalExitCode)
        << Describe(program.Status()) << "\n"
        << output;
    EXPECT_EQ(Count(output, "[FATAL ERROR] "), 1u) << output;
    const size_t at = output.find(box);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find(names, at), std::string::npos) << output;
}

void Damage(const std::string& path, bool remove)
{
    if (remove) {
        fs::remove(path);
        return;
    }
    std::string bytes = TempDir::ReadFile(path);
    for (size_t i = 7; i < std::min<size_t>(bytes.size(), 4096); i += 13)
        bytes[i] = char(~bytes[i]);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(Program, FatalErrorsShowTheirBoxAndEndWithAFailureCode)
{
    struct Case {
        const char* what;
        const char* file; // damaged in the data copy ("" for none)
        bool remove;
        const char* option; // "" for none; "DEMO" plays the damaged demo file
        const char* box;    // what the fatal box says (its first line begins so)
        const char* names;  // the file (or option) the text names
    } cases[] = {
        {"a damaged font", "data/fonts/head.fnt", false, "", "[FATAL ERROR] Failed to load font: ", "head.fnt"},
        {"a damaged demo file", "play.dmo", false, "DEMO", "[FATAL ERROR] ", "play.dmo"},
        {"a missing demo file", "", false, "DEMO", "[FATAL ERROR] Demo file not found: ", "play.dmo"},
        {"no resource manifest", "data/properties/resources.xml", true, "",
         "[FATAL ERROR] Resource file not found: ", "resources.xml"},
        {"an unknown option", "", false, "-bogus", "[FATAL ERROR] Invalid command line parameter: -bogus",
         "-bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        std::vector<std::string> arguments;
        if (std::string(c.option) == "DEMO") {
            if (*c.file)
                fs::copy_file(std::string(QUIB_TEST_DATA) + "/playthrough/playthrough.dmo",
                              home.data + "/" + c.file);
            arguments = {"-play", "-demofile=" + home.data + "/play.dmo"};
        } else if (*c.option) {
            arguments = {c.option};
        }
        if (*c.file)
            Damage(home.data + "/" + c.file, c.remove);
        Program program(home, arguments);
        ASSERT_TRUE(program.WaitForEnd(kStartLimit)) << "still running: " << program.Output();
        ExpectOneFatalBox(program, c.box, c.names);
    }
}

// The start goes on to the window; SIGTERM then ends the game as usual, with
// no fatal box. False (a failure added) when there is no window or the game
// does not end.
bool RunsToItsWindowAndEndsAtSigterm(Program& program)
{
    if (!program.WaitForOutput("Presenter: ", kStartLimit)) {
        ADD_FAILURE() << "no window: " << program.Output();
        return false;
    }
    kill(program.Pid(), SIGTERM);
    if (!program.WaitForEnd(std::chrono::seconds(30))) {
        ADD_FAILURE() << "SIGTERM held back: " << program.Output();
        return false;
    }
    const std::string output = program.Output();
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << Describe(program.Status()) << "\n"
        << output;
    EXPECT_EQ(Count(output, "[FATAL ERROR] "), 0u) << output;
    return true;
}

// A pipe in place of a file the program reads (or writes in place) would
// hold it in its open for good, deaf to SIGTERM. It is told as a missing or
// unreadable file is: the start ends with the same box, or goes on and ends
// at SIGTERM.
TEST(Program, APipeInPlaceOfAFileIsToldAsAMissingFileIs)
{
    struct Case {
        const char* what;
        const char* file;  // made a pipe, in the program's home
        bool demo;         // played as the demo file
        const char* box;   // the fatal box's first line begins so; "" when the start goes on
        const char* names; // what the box names, or the line the output shows when the start goes on
    } cases[] = {
        {"the settings", "config/Oaken Hill/Pelleranthe.settings", false, "",
         "/Pelleranthe.settings cannot be read (not a file); the settings start from their defaults"},
        {"a demo file to play", "game/play.dmo", true, "[FATAL ERROR] Demo file not found: ", "play.dmo"},
        {"the game's settings", "game/res/game.ini", false, "", ""},
        {"a font", "game/data/fonts/default.fnt", false, "[FATAL ERROR] Failed to load font: ", "default.fnt"},
        {"the resource manifest", "game/data/properties/resources.xml", false,
         "[FATAL ERROR] Resource file not found: ", "resources.xml"},
        {"the log, written", "share/Pelleranthe/log.html", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const std::string pipe = home.dir / c.file;
        fs::create_directories(fs::path(pipe).parent_path());
        fs::remove(pipe);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
        std::vector<std::string> arguments;
        if (c.demo)
            arguments = {"-play", "-demofile=" + pipe};
        Program program(home, arguments);
        if (*c.box) {
            if (program.WaitForEnd(kStartLimit))
                ExpectOneFatalBox(program, c.box, c.names);
            else
                ADD_FAILURE() << "still running: " << program.Output();
            continue;
        }
        if (RunsToItsWindowAndEndsAtSigterm(program) && *c.names) {
            EXPECT_NE(program.Output().find(c.names), std::string::npos) << program.Output();
        }
    }
}

// A settings file that cannot be used (damaged, or no file) is told in the
// log, not only on the debug output: the player's volumes and screen mode
// start from their defaults, and the log says why, once. It is kept aside
// at the next save; a folder, which cannot be, is told once over the saves
// of the start and the end.
TEST(Program, ASettingsFileThatCannotBeUsedIsToldInTheLog)
{
    struct Case {
        const char* what;
        std::optional<NotPlainFile> is; // else a file of this text
        const char* text;
        const char* logged;
    } cases[] = {
        {"damaged", std::nullopt, "\"MusicVolume\" = dword:85\n\"SoundVol",
         "/Pelleranthe.settings is damaged (line 2: "},
        {"a pipe", NotPlainFile::Pipe, "", "/Pelleranthe.settings cannot be read (not a file); the settings start from "
                                           "their defaults"},
        {"a link to a device", NotPlainFile::DeviceLink, "",
         "/Pelleranthe.settings cannot be read (not a file); the settings start from their defaults"},
        {"a folder", NotPlainFile::Folder, "", "/Pelleranthe.settings could not be kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        const std::string settings = home.dir / "config/Oaken Hill/Pelleranthe.settings";
        fs::create_directories(fs::path(settings).parent_path());
        if (c.is)
            ASSERT_TRUE(MakeNotPlainFile(settings, *c.is));
        else
            home.dir.WriteFile("config/Oaken Hill/Pelleranthe.settings", c.text);
        Program program(home, {});
        if (!RunsToItsWindowAndEndsAtSigterm(program))
            continue;
        EXPECT_EQ(Count(home.Log(), c.logged), 1u) << home.Log();
    }
}

// A log linked to /dev/null silences the log: the program writes no
// log.html anywhere else (not in its data folder, nor in the documents
// folder), and the link stays.
TEST(Program, ALogLinkedToTheNullDeviceIsWrittenNowhereElse)
{
    ProgramHome home;
    const std::string link = home.dir / "share/Pelleranthe/log.html";
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink("/dev/null", link);
    Program program(home, {});
    ASSERT_TRUE(RunsToItsWindowAndEndsAtSigterm(program));
    std::vector<std::string> logs;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.dir.Path())) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "log.html")
            logs.push_back(entry.path().string());
    }
    EXPECT_EQ(logs, std::vector<std::string>{link});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "/dev/null");
}

// A screen that cannot be built from its layout ends the game as a missing
// resource does, after the title, with its scenes already in memory: the
// exit is orderly (no crash while the objects of static life go).
TEST(Program, AMainMenuWithoutItsLayoutEndsTheGameAsAMissingResourceDoes)
{
    ProgramHome home;
    Testing::StartWithADeveloperProfile(home.data);
    Damage(home.data + "/data/gui/main_menu/layers.ini", true);
    Program program(home, {});
    ASSERT_TRUE(program.WaitForEnd(kStartLimit)) << "still running: " << program.Output();
    const std::string output = program.Output();
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == kFatalExitCode)
        << Describe(program.Status()) << "\n"
        << output;
    EXPECT_EQ(Count(output, "[FATAL ERROR] "), 1u) << output;
    EXPECT_NE(output.find("[FATAL ERROR] Image resource not found: buttons/play_in in File "
                          "'data\\gui\\main_menu\\layers.ini'"),
              std::string::npos)
        << output;
    EXPECT_NE(home.Log().find("Layered picture \"data\\gui\\main_menu\\layers.ini\": not found"), std::string::npos);
}

TEST(Program, AMissingSceneIsToldAtTheStartByName)
{
    ProgramHome home;
    // A player who goes on: her scene is loaded at the start.
    Testing::StartWithADeveloperProfile(home.data);
    fs::remove(home.data + "/data/scenes/harbour.xml");
    Program program(home, {});
    const std::string box = "[Xml error (\"data\\scenes\\harbour.xml\")!] Can't load file";
    ASSERT_TRUE(program.WaitForOutput(box, kStartLimit)) << program.Output();
    // The title runs on; the player asked for nothing more.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(program.Pid(), SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(std::chrono::seconds(30)));
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0) << Describe(program.Status());
    const std::string output = program.Output();
    EXPECT_EQ(Count(output, "[Xml error"), 1u) << output;
    // The console carries the log's lines, the link to the crash dump as the log writes it.
    EXPECT_EQ(Count(output, "<a "), 1u) << output;
    EXPECT_NE(output.find("Go to: <a href='#crash'>Crash dump</a>"), std::string::npos) << output;
    // The log knows it too, and its ordinary lines name no source position.
    const std::string log = home.Log();
    EXPECT_NE(log.find("Scene \"harbour\" failed to load from \"data\\scenes\\harbour.xml\""), std::string::npos);
    EXPECT_EQ(BorrowedSourcePositions(log), "");
}

// ---- A box on a real X display ----

// The processes whose parent is the given one.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atol(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...: the name may hold blanks, so from its end.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent && state != 'Z')
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

std::string ExecutableOf(pid_t pid)
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// SDL's box process, a child of the game that runs no program of its own;
// -1 when there is none.
pid_t BoxChildOf(pid_t game)
{
    const std::string program = fs::canonical(QUIB_GAME_PROGRAM).string();
    pid_t box = -1;
    for (pid_t child : ChildrenOf(game))
        if (ExecutableOf(child) == program)
            box = child;
    return box;
}

// Waits until the program shows a box: its box process appears and stays.
pid_t WaitForBoxChild(Program& program, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    pid_t seen = -1;
    while (Clock::now() < until) {
        const pid_t box = BoxChildOf(program.Pid());
        if (box > 0 && box == seen)
            return box;
        seen = box;
        if (program.WaitForEnd(std::chrono::milliseconds(0)))
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return -1;
}

TEST(Program, AMessageBoxDiesWithItsGameAndSigtermEndsTheGameAtOnce)
{
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual X server (Xvfb, Debian package xvfb) to show a box on";
    Subreaper subreaper;
    // The start stops at a fatal box, after the lock was taken and the window made.
    ProgramHome home;
    fs::remove(home.data + "/data/properties/resources.xml");
    const std::vector<std::pair<std::string, std::string>> x11 = {{"SDL_VIDEODRIVER", "x11"},
                                                                  {"DISPLAY", display.Display()}};

    {
        SCOPED_TRACE("SIGTERM while the box is up");
        Program game(home, {}, x11);
        const pid_t box = WaitForBoxChild(game, kStartLimit);
        ASSERT_GT(box, 0) << "no box shown: " << game.Output();
        // The box waits for a click.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_FALSE(game.WaitForEnd(std::chrono::milliseconds(0))) << game.Output();
        kill(game.Pid(), SIGTERM);
        if (game.WaitForEnd(std::chrono::seconds(5))) {
            EXPECT_TRUE(WIFSIGNALED(game.Status()) && WTERMSIG(game.Status()) == SIGTERM)
                << Describe(game.Status());
        } else {
            ADD_FAILURE() << "SIGTERM was held back while the box was up";
            kill(game.Pid(), SIGKILL);
            game.WaitForEnd(std::chrono::seconds(5));
        }
        EXPECT_TRUE(OrphanEnds(box, std::chrono::seconds(5))) << "the box outlived its game";
    }
    {
        SCOPED_TRACE("SIGKILL while the box is up, then the next start");
        Program game(home, {}, x11);
        const pid_t box = WaitForBoxChild(game, kStartLimit);
        ASSERT_GT(box, 0) << "no box shown: " << game.Output();
        kill(game.Pid(), SIGKILL);
        ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(5)));
        EXPECT_TRUE(OrphanEnds(box, std::chrono::seconds(5), false)) << "the box outlived its game";
        // Nothing holds the lock: the next start gets as far as its own box
        // instead of ending at once as if another copy ran.
        Program next(home, {}, x11);
        const pid_t nextBox = WaitForBoxChild(next, kStartLimit);
        EXPECT_GT(nextBox, 0) << "the next start showed no box: " << Describe(next.Status()) << " "
                              << next.Output();
        kill(next.Pid(), SIGTERM);
        EXPECT_TRUE(next.WaitForEnd(std::chrono::seconds(5)));
        for (pid_t orphan : {box, nextBox})
            if (orphan > 0)
                OrphanEnds(orphan, std::chrono::seconds(5));
    }
}

// Steps until `reached` holds, the program ends or time is up, looking
// every millisecond or two.
bool WaitClosely(Program& program, const std::function<bool()>& reached, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!reached()) {
        if (Clock::now() > until || program.WaitForEnd(std::chrono::milliseconds(0)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether the process has a handler of its own for the signal.
bool Catches(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// SIGTERM or Ctrl+C at any moment from the program's start on, and around a
// box's opening, ends the game as one sent while the box is up does: a
// request to end that came before the box (queued for the main loop, which
// then waits for the box) would wait for the box to be closed. The box
// opens at the start (a profile linked to /dev/zero cannot be read), some
// time after the log opens; a first start measures that time, and the
// signals go at moments swept in small steps across it, besides one long
// before (also with SDL's own handlers off) and one with the box up. Others
// go in the first moments: as the program is executed, and in small steps
// from when it first catches SIGTERM, as SDL's window system starts, until
// before its window is made. Should the machine's pace make every signal
// of a sweep miss its span, more go until one lands there.
TEST(Program, SigtermOrCtrlCAroundABoxOpeningEndsTheGameAtOnce)
{
    VirtualDisplay display;
    if (display.Display().empty())
        GTEST_SKIP() << "no virtual X server (Xvfb, Debian package xvfb) to show a box on";
    using Environment = std::vector<std::pair<std::string, std::string>>;
    const Environment x11 = {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Display()}};
    // The moments a signal is timed from.
    struct Moment {
        std::string name;
        std::function<bool(Program&)> reached;
    };
    const auto shown = [](const std::string& text) {
        return Moment{"\"" + text + "\"",
                      [text](Program& game) { return game.Output().find(text) != std::string::npos; }};
    };
    const Moment logOpened = shown("User="), windowMade = shown("Presenter: ");
    const std::string program = fs::canonical(QUIB_GAME_PROGRAM).string();
    const Moment executed{"the exec", [&](Program& game) { return ExecutableOf(game.Pid()) == program; }};
    const Moment catchesSigterm{"SIGTERM caught", [&](Program& game) {
                                    return ExecutableOf(game.Pid()) == program && Catches(game.Pid(), SIGTERM);
                                }};
    // Where signals landed: before the program made its window; after that,
    // before the box's process or with it.
    struct Landed {
        int inTheStart = 0, beforeBox = 0, withBox = 0;
    };
    // One start: the signal goes `wait` after the moment, and ends the game
    // within seconds, by that signal, as it does with the box up. With
    // `measure`, the time from the moment to the box is measured first.
    const auto signalAt = [&](const Moment& after, std::chrono::milliseconds wait, int sig, Landed& landed,
                              std::chrono::milliseconds* measure = nullptr, Environment more = {}) {
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM " : "SIGINT ") + std::to_string(wait.count()) +
                     " ms after " + after.name + (more.empty() ? "" : ", with " + more.front().first));
        Environment environment = x11;
        environment.insert(environment.end(), more.begin(), more.end());
        ProgramHome home;
        const std::string profiles = home.dir / "share/Pelleranthe/profiles";
        fs::create_directories(profiles);
        fs::create_symlink("/dev/zero", profiles + "/profile0.prf");
        Program game(home, {}, environment);
        const auto reached = [&] { return after.reached(game); };
        ASSERT_TRUE(WaitClosely(game, reached, kStartLimit)) << game.Output();
        const auto seen = Clock::now();
        if (measure) {
            while (BoxChildOf(game.Pid()) < 0 && Clock::now() < seen + kStartLimit &&
                   !game.WaitForEnd(std::chrono::milliseconds(0)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *measure = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - seen);
        }
        std::this_thread::sleep_until(seen + wait);
        if (!windowMade.reached(game))
            landed.inTheStart += 1;
        else
            (BoxChildOf(game.Pid()) > 0 ? landed.withBox : landed.beforeBox) += 1;
        kill(game.Pid(), sig);
        ASSERT_TRUE(game.WaitForEnd(std::chrono::seconds(10))) << "the signal waited for the box";
        const int status = game.Status();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << Describe(status) << "\n" << game.Output();
    };
    // The sanitizer build's light run takes fewer starts, in longer steps.
    const bool light = LightTestRun();
    const int startStep = light ? 35 : 15, sweepStep = light ? 35 : 10, sweepStarts = light ? 5 : 11;
    constexpr int kMoreStarts = 4;
    const auto alternating = [](int i) { return i % 2 ? SIGINT : SIGTERM; };

    Landed start, others, sweep;
    signalAt(executed, std::chrono::milliseconds(0), SIGINT, others);
    for (int i = 0; i * startStep < 40; ++i)
        signalAt(catchesSigterm, std::chrono::milliseconds(i * startStep), alternating(i), start);
    for (int more = 0; start.inTheStart == 0 && more < kMoreStarts; ++more)
        signalAt(catchesSigterm, std::chrono::milliseconds(0), SIGTERM, start);

    std::chrono::milliseconds toBox{0};
    signalAt(logOpened, std::chrono::milliseconds(0), SIGTERM, others, &toBox);
    ASSERT_GT(toBox.count(), 0);
    signalAt(windowMade, std::chrono::milliseconds(0), SIGINT, others);
    // SDL's own handlers off, as the environment can ask.
    signalAt(windowMade, std::chrono::milliseconds(0), SIGTERM, others, nullptr, {{"SDL_NO_SIGNAL_HANDLERS", "1"}});
    // The sweep follows the box's opening, which moves with the machine's
    // pace: after a signal before the box's process the next goes later,
    // after one with it earlier, by a step that doubles while the side
    // stays the same, so that the signals go to and fro across the opening.
    auto wait = toBox - std::chrono::milliseconds(100);
    auto stride = std::chrono::milliseconds(sweepStep);
    bool wasBefore = true;
    for (int i = 0; i < sweepStarts + (sweep.beforeBox == 0 ? kMoreStarts : 0); ++i) {
        const int beforeBox = sweep.beforeBox;
        signalAt(logOpened, wait, alternating(i), sweep);
        const bool before = sweep.beforeBox > beforeBox;
        stride = i > 0 && before == wasBefore ? stride * 2 : std::chrono::milliseconds(sweepStep);
        wasBefore = before;
        wait = std::max(std::chrono::milliseconds(0), before ? wait + stride : wait - stride);
    }

    std::printf("signals in the start before the window: %d; the box %lld ms after the log opened, signals of "
                "the sweep across it before its process: %d, with it: %d\n",
                start.inTheStart, static_cast<long long>(toBox.count()), sweep.beforeBox, sweep.withBox);
    EXPECT_GT(start.inTheStart, 0) << "no signal came after the program caught SIGTERM and before its window";
    EXPECT_GT(sweep.beforeBox, 0) << "no signal of the sweep came before the box's process";
}

// ---- A sound output that takes no samples

// A named pipe in place of the sound card (SDL's disk output writes into
// it), held open here and never read: once it is full, SDL's audio thread
// blocks in its write for good, as it does when an audio server stops
// taking samples or a device goes away mid-write.
class StalledSoundOutput {
public:
    explicit StalledSoundOutput(std::string path) : path(std::move(path))
    {
        if (mkfifo(this->path.c_str(), 0600) == 0)
            fd = open(this->path.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~StalledSoundOutput()
    {
        if (fd >= 0)
            close(fd);
    }
    StalledSoundOutput(const StalledSoundOutput&) = delete;
    StalledSoundOutput& operator=(const StalledSoundOutput&) = delete;

    bool Ready() const { return fd >= 0; }
    std::vector<std::pair<std::string, std::string>> Environment() const
    {
        return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}};
    }
    // Whether the pipe is full (SDL writes 4 KB at a time) within the time.
    bool WaitUntilFull(std::chrono::milliseconds limit) const
    {
        const int capacity = fcntl(fd, F_GETPIPE_SZ);
        const auto until = Clock::now() + limit;
        for (;;) {
            int queued = 0;
            if (ioctl(fd, FIONREAD, &queued) == 0 && queued + 4096 > capacity)
                return true;
            if (Clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::string path;
    int fd = -1;
};

// The program's end waits a short time for a sound output that takes no
// samples, then ends all the same, with the exit code it would have had
// and everything written: at SIGTERM (on the title screen, recording a
// demo file), at the end of that demo file played back, and at a fatal
// error (no resource manifest). The runs go in turn in one home; the pipe
// is full from the first run on, so the output stalls at once.
TEST(Program, ASoundOutputThatTakesNoSamplesHoldsUpNoEnd)
{
    ProgramHome home;
    Testing::StartWithADeveloperProfile(home.data);
    StalledSoundOutput sound(home.dir / "sound");
    ASSERT_TRUE(sound.Ready());
    const std::string user = home.dir / "share/Pelleranthe";
    // The orderly exit and the wait for the sound, on a loaded machine.
    constexpr auto kEndLimit = std::chrono::seconds(20);
    const char* const playerFiles[] = {"profiles/profile0.prf", "settings.ini"};
    std::map<std::string, std::string> recorded;

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* removed; // a data file removed first ("" for none)
        bool sigterm;        // sent on the title screen, once the pipe is full
        int exitCode;
        bool playback; // its player files (in the playback folder) are the recording's
    } cases[] = {
        {"SIGTERM, recording", {"-record", "-demofile=stalled.dmo"}, "", true, 0, false},
        {"the recording played back to its end", {"-play", "-demofile=stalled.dmo"}, "", false, 0, true},
        {"a fatal error", {}, "data/properties/resources.xml", false, kFatalExitCode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.removed)
            fs::remove(home.data + "/" + c.removed);
        Program game(home, c.arguments, sound.Environment());
        auto ending = Clock::now();
        if (c.sigterm) {
            ASSERT_TRUE(game.WaitForOutput("Presenter: ", kStartLimit)) << game.Output();
            ASSERT_TRUE(sound.WaitUntilFull(std::chrono::seconds(30))) << "the sound output took every sample";
            ending = Clock::now();
            kill(game.Pid(), SIGTERM);
        }
        const bool ended = game.WaitForEnd(c.sigterm ? kEndLimit : kStartLimit + kEndLimit);
        const double took = std::chrono::duration<double>(Clock::now() - ending).count();
        ASSERT_TRUE(ended) << "still running " << took << " s later: " << game.Output();
        std::printf("%s: ended %.1f s %s\n", c.what, took, c.sigterm ? "after SIGTERM" : "after the start");
        const std::string output = game.Output();
        EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == c.exitCode)
            << Describe(game.Status()) << "\n"
            << output;
        // The log's last line and, at an ordinary end, the report on the console.
        const std::string log = home.Log();
        EXPECT_EQ(log.substr(log.size() - std::min<size_t>(log.size(), 7)), "</body>");
        if (c.exitCode == 0) {
            EXPECT_NE(output.find("Update Count  = "), std::string::npos) << output;
        }
        for (const char* file : playerFiles) {
            const std::string bytes = TempDir::ReadFile(user + (c.playback ? "/_playback/" : "/") + file);
            EXPECT_FALSE(bytes.empty()) << file;
            if (c.sigterm) {
                recorded[file] = bytes;
            } else if (c.playback) {
                EXPECT_EQ(bytes, recorded[file]) << file;
            }
        }
    }
}

// ---- A console that takes no more

// The console copy of the debug output holds nothing up. With its stderr
// (or its stdout and stderr, as `2>&1 |` makes them) a pipe that is full
// and never read, or whose reader has gone, the game goes on to its main
// menu (where the developer's profile is written) and ends at SIGTERM as
// usual, with its exit code and its files whole; a reader that keeps up
// gets the whole console text, the end's report too. The pipe's file
// description keeps its mode. The starts run side by side.
TEST(Program, AConsoleThatTakesNoMoreHoldsNothingUp)
{
    enum class Reader { None, Gone, KeepsUp };
    struct Case {
        const char* what;
        bool stdoutToo;
        Reader reader;
    } cases[] = {
        {"stderr a full pipe never read", false, Reader::None},
        {"stdout and stderr one full pipe never read", true, Reader::None},
        {"stderr a pipe whose reader has gone", false, Reader::Gone},
        {"stderr a pipe read as it comes", false, Reader::KeepsUp},
    };
    struct Start {
        ProgramHome home;
        ConsolePipe console;
        std::optional<Program> game;
        std::string read;
        std::thread reader;
        ~Start()
        {
            game.reset();
            console.CloseWrite();
            if (reader.joinable())
                reader.join();
        }
    };
    std::vector<std::unique_ptr<Start>> starts;
    for (const Case& c : cases) {
        auto& start = *starts.emplace_back(std::make_unique<Start>());
        ASSERT_GE(start.console.write, 0);
        Testing::StartWithADeveloperProfile(start.home.data);
        if (c.reader == Reader::None)
            start.console.Fill();
        else if (c.reader == Reader::Gone)
            start.console.CloseRead();
        start.game.emplace(start.home, std::vector<std::string>{}, std::vector<std::pair<std::string, std::string>>{},
                           ConsoleEnds{c.stdoutToo ? start.console.write : -1, start.console.write});
        if (c.reader == Reader::KeepsUp)
            start.reader = std::thread([&start] { start.read = start.console.ReadAll(); });
    }
    // Each to its main menu, and SIGTERM there; then the ends, side by side too.
    std::vector<std::optional<Clock::time_point>> signalled(starts.size());
    const auto until = Clock::now() + kStartLimit;
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        Program& game = *starts[i]->game;
        const std::string profile = starts[i]->home.dir / "share/Pelleranthe/profiles/profile0.prf";
        while (!fs::exists(profile) && Clock::now() < until && !game.WaitForEnd(std::chrono::milliseconds(0)))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (game.WaitForEnd(std::chrono::milliseconds(0))) {
            ADD_FAILURE() << "ended before its main menu: " << Describe(game.Status());
        } else if (!fs::exists(profile)) {
            ADD_FAILURE() << "held before its main menu";
        } else {
            kill(game.Pid(), SIGTERM);
            signalled[i] = Clock::now();
        }
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const Case& c = cases[i];
        Start& start = *starts[i];
        SCOPED_TRACE(c.what);
        Program& game = *start.game;
        const std::string user = start.home.dir / "share/Pelleranthe";
        const bool ended = signalled[i] && game.WaitForEnd(std::chrono::seconds(20));
        if (signalled[i] && !ended)
            ADD_FAILURE() << "SIGTERM held back";
        if (ended) {
            std::printf("%s: ended within %.1f s of SIGTERM\n", c.what,
                        std::chrono::duration<double>(Clock::now() - *signalled[i]).count());
            EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == 0) << Describe(game.Status());
            const std::string log = start.home.Log();
            EXPECT_EQ(log.substr(log.size() - std::min<size_t>(log.size(), 7)), "</body>");
            for (const char* file : {"/profiles/profile0.prf", "/settings.ini"})
                EXPECT_FALSE(TempDir::ReadFile(user + file).empty()) << file;
        }
        EXPECT_FALSE(start.console.NonBlocking()) << "the console's mode changed";
        start.console.CloseWrite();
        start.game.reset();
        if (start.reader.joinable()) {
            start.reader.join();
            for (const char* text : {"Presenter: ", "Update Count  = "})
                EXPECT_NE(start.read.find(text), std::string::npos) << start.read;
            EXPECT_EQ(start.read.find("left out"), std::string::npos) << start.read;
        }
    }
}

} // namespace
} // namespace Quib::Reliability
