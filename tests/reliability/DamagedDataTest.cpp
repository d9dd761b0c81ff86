// Damaged data: one generated file at a time is cut short, has bytes
// flipped, is removed or (a scene) nests elements past all sense, in a copy
// of the data folder, and the game starts on it (with sound, on a headless
// device) and is led over the boards that read the file. It must not
// crash or hang, and what it reports (the log, the debugger output, a
// message box) must name the file. The player gets the boxes the case
// expects (for a scene that cannot load, one more when the scene is asked
// for), a scene's box names its file in its caption, a fatal error ends
// with a code other than 0, and no ordinary log entry carries the source
// position of another entry.
// Each case runs in a process of its own, a few at a time, under a time
// bound. QUIB_DAMAGE_FILTER=text runs only the cases whose name has it.
#include "tests/reliability/ReliabilitySupport.h"

#include "framework/files/StringUtils.h"
#include "framework/sound/SoundOutput.h"
#include "platform/FileNames.h"
#include "platform/headless/HeadlessAudio.h"
#include "src/BuildGameDat.h"
#include "src/game/quest/QstBoardHooks.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "src/UserFolders.h"
#include "tests/support/DeveloperProfile.h"
#include "tests/support/LightRun.h"
#include "tests/support/NotPlainFiles.h"
#include "tests/support/TiedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace Quib::Reliability {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

enum class Damage { Truncate, Flip, Remove, Nest, Empty, CutAt, Pipe, Socket, DeviceLink };

const char* DamageName(Damage d)
{
    switch (d) {
    case Damage::Truncate: return "cut short";
    case Damage::Flip: return "bytes flipped";
    case Damage::Remove: return "removed";
    case Damage::Nest: return "nested deep";
    case Damage::Empty: return "emptied";
    case Damage::CutAt: return "cut at";
    case Damage::Pipe: return "a pipe";
    case Damage::Socket: return "a socket";
    case Damage::DeviceLink: return "a link to a device";
    }
    return "?";
}

// The special file a damage puts in the file's place, if any.
std::optional<NotPlainFile> NotPlainFileOf(Damage d)
{
    switch (d) {
    case Damage::Pipe: return NotPlainFile::Pipe;
    case Damage::Socket: return NotPlainFile::Socket;
    case Damage::DeviceLink: return NotPlainFile::DeviceLink;
    default: return std::nullopt;
    }
}

struct DamageCase {
    const char* file; // relative to the data folder
    Damage damage;
    const char* scene = "harbour"; // the scene visited after the menu; "" for none
    const char* hog = "";          // a hidden-object level visited after it
    const char* movie = "";        // a movie played after that
    bool packed = false;           // the data is in game.dat (the file is game.dat itself)
    // False where the damage cannot be told from good data (a flipped
    // sample of a sound): then the game need only go on.
    bool mustReport = true;
    // The message boxes the player gets.
    int boxes = 0;
    // The scene cannot load: going to it tells the player so (one of the boxes).
    bool sceneRefused = false;
    // The file is a demo file (the recorded playthrough) that the game is
    // started to play back.
    bool demo = false;
    // The start ends with a fatal error.
    bool fatal = false;
    // The start of the text of a box the player must get.
    std::string box = "";
    // Damage::CutAt: the bytes kept; a negative number, the bytes cut off
    // the end.
    long cutAt = 0;
    // A text the log (log.html) must hold.
    const char* logged = "";
};

// A file of the market level, visited from the menu: the level's box names
// it and begins to tell the problem so.
DamageCase MarketCase(const char* file, Damage damage, const std::string& problem, long cutAt = 0)
{
    return {.file = file,
            .damage = damage,
            .scene = "",
            .hog = "market",
            .boxes = 1,
            .box = "Error: The hidden-object picture \"" + std::string(file) +
                   "\" cannot be read as it should: " + problem,
            .cutAt = cutAt};
}

constexpr const char* kMarketPic = "data/hog/market/pic.ini";
constexpr const char* kMarketLayers = "data/hog/market/layers.ini";
// The market's layers.ini cut at a byte near the end of its objects: no
// box, nothing but pic.ini names it.
DamageCase LacksObjectsCase(long cutAt)
{
    return {.file = kMarketLayers,
            .damage = Damage::CutAt,
            .scene = "",
            .hog = "market",
            .mustReport = false,
            .cutAt = cutAt,
            .logged = "data/hog/market/pic.ini has entries for 7 objects without layers ("};
}

// Files of every kind the game reads: texts and settings, layouts, scene
// descriptions, pictures, fonts, sounds and music, movies, particles, the
// archive and demo files.
const DamageCase kDamageCases[] = {
    {"res/game.ini", Damage::Remove},
    // A scene that is not there: told at the start and when it is asked for.
    {.file = "data/scenes/harbour.xml", .damage = Damage::Remove, .boxes = 2, .sceneRefused = true},
    // A text table cut short ends inside a line; the first text it lacks
    // also names it.
    {"res/lang.ini", Damage::Truncate, "harbour"},
    {"res/sounds.ini", Damage::Remove},
    // The layout ends inside a line: told naming it; the scene, lacking
    // layers, is refused (its description names pictures it lacks: a box
    // tells each one the reading meets before the load fails).
    {.file = "data/scenes/harbour/layers.ini",
     .damage = Damage::Truncate,
     .boxes = 4,
     .sceneRefused = true,
     .box = "Error: The scene picture \"data\\scenes\\harbour\\layers.ini\" cannot be read as it should: it ends "
            "inside line 20 (\"main/sign_board = 550 530 170\"), as if cut short; the layers before it are kept, "
            "and that line is read as far as it goes, with default values for what it lacks."},
    // A screen that cannot be built from its layout is told as a missing
    // resource is, naming the layout, and the program ends.
    {.file = "data/gui/main_menu/layers.ini",
     .damage = Damage::Remove,
     .boxes = 1,
     .fatal = true,
     .box = "FATAL ERROR: Image resource not found: buttons/play_in in File 'data\\gui\\main_menu\\layers.ini'"},
    {.file = "data/gui/main_menu/layers.ini",
     .damage = Damage::Flip,
     .boxes = 1,
     .fatal = true,
     .box = "FATAL ERROR: Image resource not found: buttons/"},
    {.file = "data/gui/main_menu/layers.ini", .damage = Damage::Truncate, .boxes = 1, .fatal = true},
    {.file = "data/gui/main_menu/layers.ini", .damage = Damage::Empty, .boxes = 1, .fatal = true},
    // A scene's picture that cannot be read as it should is told naming
    // it; the scene's description then names each layer it lacks, a box
    // each (17 where the picture holds nothing).
    {.file = "data/scenes/study/layers.ini",
     .damage = Damage::Flip,
     .scene = "study",
     .boxes = 18,
     .box = "Error: The scene picture \"data\\scenes\\study\\layers.ini\" cannot be read as it should: line 1 is "
            "not a layer (\"[layers\xA2\"), and 97 more such lines."},
    {.file = "data/scenes/study/layers.ini",
     .damage = Damage::Truncate,
     .scene = "study",
     .boxes = 2,
     .box = "Error: The scene picture \"data\\scenes\\study\\layers.ini\" cannot be read as it should: it ends "
            "inside line 36 (\"buro/knob1 \"), as if cut short; the layers before it are kept, and that line is left out."},
    {.file = "data/scenes/study/layers.ini",
     .damage = Damage::Remove,
     .scene = "study",
     .boxes = 18,
     .box = "Error: The scene picture \"data\\scenes\\study\\layers.ini\" cannot be read as it should: not found."},
    {.file = "data/scenes/study/layers.ini",
     .damage = Damage::Empty,
     .scene = "study",
     .boxes = 18,
     .box = "Error: The scene picture \"data\\scenes\\study\\layers.ini\" cannot be read as it should: empty."},
    {.file = "data/scenes/harbour.xml", .damage = Damage::Truncate, .boxes = 2, .sceneRefused = true},
    {.file = "data/scenes/harbour.xml", .damage = Damage::Flip, .boxes = 2, .sceneRefused = true},
    // Elements nested far deeper than the XML parser's descent survives.
    {.file = "data/scenes/harbour.xml", .damage = Damage::Nest, .boxes = 2, .sceneRefused = true},
    {.file = "data/properties/resources.xml", .damage = Damage::Flip, .boxes = 1, .fatal = true},
    {.file = "data/images/cursor_arrow.png", .damage = Damage::Truncate, .boxes = 1, .fatal = true},
    {"data/gui/main_menu/_back.jpg", Damage::Flip},
    // A JPEG cut short decodes to a picture with its lower part grey, and
    // the decoder's warning is reported.
    {"data/scenes/harbour/main/back.jpg", Damage::Truncate, "harbour"},
    {"data/scenes/harbour/main/crate_closed.png", Damage::Flip},
    // A descriptor cut short holds fewer characters than it declares; told
    // in the log.
    {.file = "data/fonts/text.fnt",
     .damage = Damage::Truncate,
     .logged = "text.fnt: the descriptor is cut short (201 characters declared, 75 read)"},
    {.file = "data/fonts/head.fnt", .damage = Damage::Flip, .boxes = 1, .fatal = true},
    // An empty one is told as one cut short.
    {.file = "data/fonts/button.fnt",
     .damage = Damage::Empty,
     .logged = "button.fnt: the descriptor is cut short (no characters read)"},
    {.file = "data/fonts/default.fnt",
     .damage = Damage::Empty,
     .logged = "default.fnt: the descriptor is cut short (no characters read)"},
    // Cut in its kerning pairs, and inside the last of them.
    {.file = "data/fonts/button.fnt",
     .damage = Damage::CutAt,
     .cutAt = 19800,
     .logged = "button.fnt: the descriptor is cut short (69 kerning pairs declared, 36 read)"},
    {.file = "data/fonts/default.fnt",
     .damage = Damage::CutAt,
     .cutAt = -5,
     .logged = "default.fnt: the descriptor is cut short (it ends inside its last line)"},
    {"data/fonts/head_0.png", Damage::Remove},
    {"data/music/track01boevik.ogg", Damage::Flip},
    // Music cut short lacks its end-of-stream page; it plays, ending sooner.
    {"data/music/track03harbour.ogg", Damage::Truncate, "harbour"},
    {"data/sound/waves.ogg", Damage::Truncate},
    // Flipped samples are other samples.
    {"data/sound/press.wav", Damage::Flip, "harbour", "", "", false, false},
    {"res/movies/intro.dat", Damage::Truncate, "", "", "intro"},
    {"res/movies/storm.dat", Damage::Flip, "", "", "storm"},
    {"res/effects.ptc", Damage::Flip},
    // A level's object list that reads badly, or cannot be opened, is told
    // naming it and is never written back; the level opens with the
    // entries that read.
    MarketCase(kMarketPic, Damage::Truncate,
               "it ends inside line 7 (\"trash\"), as if cut short; the entries before it are kept, and that line is left out."),
    MarketCase(kMarketPic, Damage::Empty, "empty."),
    MarketCase(kMarketPic, Damage::CutAt, "no entry in its section [market].", 9),
    MarketCase(kMarketPic, Damage::CutAt,
               "it ends inside line 4 (\"trash/coin2 = silver_coin,1.00,0,1.0\"), as if cut short; "
               "the entries before it are kept, and that line is read as far as it goes, with default values for what it lacks.",
               120),
    MarketCase(kMarketPic, Damage::CutAt,
               "it ends inside line 10 (\"trash/grapes = g\"), as if cut short; the entries "
               "before it are kept, and that line is read as far as it goes, with default values for what it lacks.",
               300),
    MarketCase(kMarketPic, Damage::Pipe, "cannot be opened (not a file)."),
    MarketCase(kMarketPic, Damage::Socket, "cannot be opened (not a file)."),
    MarketCase(kMarketPic, Damage::DeviceLink, "cannot be opened (not a file)."),
    {"data/hog/market/back.jpg", Damage::Remove, "", "market"},
    // A level's picture that cannot be read as it should is told as a
    // scene's is, naming the file and its line; the level opens with the
    // layers that read.
    {.file = "data/hog/market/layers.ini",
     .damage = Damage::Truncate,
     .scene = "",
     .hog = "market",
     .boxes = 1,
     .box = "Error: The hidden-object picture \"data/hog/market/layers.ini\" cannot be read as it should: it ends "
            "inside line 18 (\"clutter21 = 625 453 \"), as if cut short; the layers before it are kept, "
            "and that line is read as far as it goes, with default values for what it lacks."},
    // Ending without a line end, it is cut inside its last line, however
    // whole that line reads: inside its last number, right after it, or
    // with only the file's last line end gone.
    MarketCase(kMarketLayers, Damage::CutAt,
               "it ends inside line 37 (\"trash/onion = 536 146 46 50 0 255 7\"), as if cut short; the layers before "
               "it are kept, and that line is read as far as it goes, with default values for what it lacks.",
               1299),
    MarketCase(kMarketLayers, Damage::CutAt,
               "it ends inside line 37 (\"trash/onion = 536 146 46 50 0 255 73\"), as if cut short; the layers "
               "before it are kept, and that line is read as far as it goes, with default values for what it lacks.",
               1300),
    MarketCase(kMarketLayers, Damage::CutAt,
               "it ends inside line 50 (\"front0 = 0 0 944 109 0 255 90\"), as if cut short; the layers before it "
               "are kept, and that line is read as far as it goes, with default values for what it lacks.",
               -2),
    // Cut right after a line's end, it reads whole: the level goes on
    // without the objects it lacks, whose entries pic.ini keeps, and the log
    // names them.
    LacksObjectsCase(1302),
    {.file = "data/hog/market/layers.ini",
     .damage = Damage::Flip,
     .scene = "",
     .hog = "market",
     .boxes = 1,
     .box = "Error: The hidden-object picture \"data/hog/market/layers.ini\" cannot be read as it should: line 1 is "
            "not a layer (\"[market\xA2\")"},
    // The only data there is: the start ends, telling why.
    {.file = "game.dat", .damage = Damage::Flip, .packed = true, .boxes = 1, .fatal = true},
    {.file = "game.dat", .damage = Damage::Truncate, .packed = true, .boxes = 1, .fatal = true},
    // Refused before the start goes on.
    {.file = "play.dmo", .damage = Damage::Flip, .scene = "", .boxes = 1, .demo = true, .fatal = true},
    {.file = "play.dmo", .damage = Damage::Truncate, .scene = "", .boxes = 1, .demo = true, .fatal = true},
};

// Starts each box in the report.
constexpr const char* kBoxMark = "=== box ";

std::string CaseName(const DamageCase& c)
{
    return std::string(c.file) + " " + DamageName(c.damage) +
           (c.damage == Damage::CutAt ? " " + std::to_string(c.cutAt) : std::string());
}

// Damages the file in place: cut to a third or at a byte, or a run of
// bytes inverted in its first part (where the headers and descriptions
// are), or removed, or emptied, or (an XML file) forty thousand elements
// opened inside its root element, or replaced by a pipe, a socket or a link
// to a device.
void DamageFile(const std::string& path, const DamageCase& c)
{
    const Damage damage = c.damage;
    if (const std::optional<NotPlainFile> special = NotPlainFileOf(damage)) {
        ASSERT_TRUE(MakeNotPlainFile(path, *special)) << path;
        return;
    }
    if (damage == Damage::Remove) {
        fs::remove(path);
        return;
    }
    if (damage == Damage::Empty) {
        std::ofstream(path, std::ios::binary | std::ios::trunc);
        return;
    }
    std::string bytes = TempDir::ReadFile(path);
    if (damage == Damage::Truncate) {
        bytes.resize(bytes.size() / 3);
    } else if (damage == Damage::CutAt) {
        bytes.resize(size_t(c.cutAt < 0 ? long(bytes.size()) + c.cutAt : c.cutAt));
    } else if (damage == Damage::Nest) {
        std::string nested = "\n";
        for (int i = 0; i < 40000; ++i)
            nested += "<a>";
        const size_t root = bytes.find('>', bytes.find("<Scene"));
        bytes.insert(root == std::string::npos ? bytes.size() : root + 1, nested);
    } else {
        const size_t span = std::min<size_t>(bytes.size(), 4096);
        for (size_t i = 7; i < span; i += 13)
            bytes[i] = char(~bytes[i]);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The child's part: the game started on the damaged copy and led over the
// boards; everything it reported goes to the report file. Never returns.
[[noreturn]] void PlayOnDamagedData(const DamageCase& c, const std::string& dataRoot, const std::string& report)
{
    KeepTemporaryFilesIn(fs::path(report).parent_path().string());
    HeadlessAppEnvironment env;
    TailSink sink(100000);
    ScopedPak pak;
    ScopedWorkingDirectory cwd(dataRoot);
    auto device = std::make_shared<HeadlessAudioDevice>();
    SoundOutput::SetDevice(device);
    std::string progress;
    auto writeReport = [&](const std::string& ending) {
        std::ofstream out(report, std::ios::binary | std::ios::trunc);
        out << "ending: " << ending << "\nreached: " << progress << "\n";
        out << "--- log.html\n" << TempDir::ReadFile(env.temp / "data/Pelleranthe/log.html") << "\n";
        out << "--- output\n";
        for (const std::string& line : sink.tail)
            out << line << (line.empty() || line.back() != '\n' ? "\n" : "");
        out << "--- boxes " << sink.boxes << "\n";
        for (const std::string& box : sink.shownBoxes)
            out << kBoxMark << box << "\n";
    };
    // As in the program, a fatal error ends the process, with its code.
    SetFatalExitHandler([&](int code) {
        writeReport("fatal exit " + std::to_string(code));
        _exit(code);
    });

    auto app = std::make_unique<ReliabilityGameApp>();
    app->Volumes().SetSoundDisabled(false);
    if (c.demo) {
        app->HandleCmdLineParam("-play", "");
        app->HandleCmdLineParam("-demofile", dataRoot + "/" + c.file);
    }
    app->Initialize();
    // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
    if (app->MainWindow())
        app->MainWindow()->Show(ShowCommand::ShowNoActivate);
    app->WindowState().SetActive(true);
    app->OnGotFocus();
    std::vector<int16_t> mix(2 * 441);
    long steps = 0;
    auto step = [&] {
        if (app->GetLoadingScreen())
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        env.clock.Advance(10);
        app->DoUpdateFrames();
        // One frame in a few is drawn: enough to draw every picture shown.
        if (++steps % 8 == 0)
            app->DrawDirtyStuff();
        app->ProcessDeferredDeletes();
        device->Render(mix.data(), 441);
    };
    auto settle = [&](int limit) {
        for (int i = 0; i < limit; ++i) {
            if (app->CurrentBoard() && !app->Transformer() && !app->GetLoadingScreen() &&
                (!app->NextBoard() || app->NextBoard() == app->CurrentBoard()))
                return;
            step();
        }
    };
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    };
    settle(2000);
    play(200);
    progress += "title ";
    app->SwitchToBoard(std::make_unique<MainMenu>());
    settle(2000);
    play(100);
    progress += "menu ";
    if (*c.scene) {
        app->SwitchToBoard(std::make_unique<GameBoard>(c.scene));
        settle(3000);
        play(200);
        progress += std::string("scene ") + c.scene + " ";
    }
    if (QstBoardHooks* hooks = QstBoardHooks::Get()) {
        if (*c.hog) {
            SBackFromHOGData back;
            back.sceneName = "harbour";
            hooks->StartHOG(c.hog, back);
            settle(3000);
            play(200);
            progress += std::string("hidden-object ") + c.hog + " ";
        }
        if (*c.movie) {
            SMovieReturnData back;
            back.nextScene = back.sceneName = "harbour";
            hooks->StartMovie(c.movie, back);
            settle(3000);
            play(600);
            progress += std::string("movie ") + c.movie + " ";
        }
    }
    app->WaitForLoadingThread();
    app.reset();
    SingletoneBase::DestroyAll();
    SoundOutput::SetDevice(nullptr);
    writeReport("ran through");
    _exit(0);
}

struct CaseRun {
    const DamageCase* c = nullptr;
    std::unique_ptr<TempDir> dir;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started, ended;
    int status = 0;
    bool timedOut = false;
    // The damaged file as the damage left it.
    fs::file_type damagedType = fs::file_type::none;
    std::string damagedBytes;
};

// Whether a report line names the file: by its name, or (as the layered
// pictures and the tables name their parts) by its folder and its name
// without the extension.
bool LineNamesFile(std::string line, const std::string& file)
{
    for (char& c : line)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    const fs::path path(StringToLower(file));
    if (line.find(path.filename().string()) != std::string::npos)
        return true;
    const std::string stem = path.stem().string();
    const std::string folder = path.parent_path().filename().string();
    for (size_t at = line.find(stem); at != std::string::npos; at = line.find(stem, at + 1)) {
        const size_t end = at + stem.size();
        const bool whole = (at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1]))) &&
                           (end == line.size() || !std::isalnum(static_cast<unsigned char>(line[end])));
        if (whole && line.find(folder) != std::string::npos)
            return true;
    }
    return false;
}

// The lines of the report that name the file, and whether any does.
bool NamesTheFile(const std::string& report, const std::string& file, std::string& lines)
{
    bool named = false;
    size_t at = report.find("--- output");
    while (at != std::string::npos && at < report.size()) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos)
            end = report.size();
        const std::string line = report.substr(at, end - at);
        if (LineNamesFile(line, file)) {
            named = true;
            if (lines.size() < 600)
                lines += "    " + line.substr(0, 200) + "\n";
        }
        at = end + 1;
    }
    return named;
}

// The boxes of a report, "caption: text" each.
std::vector<std::string> BoxesOf(const std::string& report)
{
    std::vector<std::string> boxes;
    const std::string mark = std::string("\n") + kBoxMark;
    for (size_t at = report.find(mark); at != std::string::npos;) {
        const size_t start = at + mark.size();
        const size_t next = report.find(mark, start);
        std::string box = report.substr(start, next == std::string::npos ? std::string::npos : next - start);
        while (!box.empty() && box.back() == '\n')
            box.pop_back();
        boxes.push_back(std::move(box));
        at = next;
    }
    return boxes;
}

bool BoxNamesFile(const std::string& box, const std::string& file)
{
    std::istringstream lines(box);
    for (std::string line; std::getline(lines, line);)
        if (LineNamesFile(line, file))
            return true;
    return false;
}

// A scene's box names its file in its caption ("Xml error (\"file\")!"),
// its text is the error and where in the document; the player gets the
// boxes the case expects: one more (the scene cannot be played) when a scene
// that failed is asked for. A fatal box names the file, but for a demo file
// refused as "Invalid demo file.": the output names that one.
void CheckBoxes(const DamageCase& c, const std::string& report)
{
    const std::string name = CaseName(c);
    const std::vector<std::string> boxes = BoxesOf(report);
    int aboutFile = 0, notices = 0;
    for (const std::string& box : boxes) {
        SCOPED_TRACE(name + ": box \"" + box + "\"");
        const std::string xmlCaption = "Xml error (\"";
        if (box.rfind(xmlCaption, 0) == 0) {
            EXPECT_NE(box.find("\")!: "), std::string::npos);
            EXPECT_EQ(box.find("\nFile: "), std::string::npos);
        }
        const bool notice = box.rfind("Error: Scene \"", 0) == 0 &&
                            box.find("\" failed to load from \"") != std::string::npos;
        if (notice)
            ++notices;
        else if (BoxNamesFile(box, c.file))
            ++aboutFile;
    }
    EXPECT_EQ(int(boxes.size()), c.boxes) << name << ": boxes shown:\n" << ::testing::PrintToString(boxes);
    EXPECT_EQ(notices, c.sceneRefused ? 1 : 0) << name << ": boxes telling that the scene cannot be played";
    if (c.fatal) {
        const bool refusedDemo = c.demo && boxes.size() == 1 && boxes[0] == "FATAL ERROR: Invalid demo file.";
        EXPECT_EQ(aboutFile, refusedDemo ? 0 : 1) << name << ": the fatal box names the file";
    }
    if (!c.box.empty()) {
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) { return box.starts_with(c.box); }))
            << name << ": no box begins \"" << c.box << "\"; boxes:\n" << ::testing::PrintToString(boxes);
    }
}

// Only an entry written with a source position names one: ordinary lines
// (the info entries) never carry the position of an error before them.
void CheckLogPositions(const std::string& name, const std::string& report, bool demo)
{
    const size_t from = report.find("--- log.html\n");
    const size_t to = report.find("--- output\n");
    ASSERT_NE(from, std::string::npos);
    const std::string log = report.substr(from, to - from);
    // (A demo file is refused before the log is opened.)
    EXPECT_TRUE(demo || log.find("<span class=\"info\">") != std::string::npos)
        << name << ": the log holds no entry";
    EXPECT_EQ(BorrowedSourcePositions(log), "") << name << ": ordinary entries name a source position";
}

TEST(DamagedData, EveryDamagedFileIsReportedByNameWithoutACrashOrAHang)
{
    const char* filter = std::getenv("QUIB_DAMAGE_FILTER");
    const auto timeLimit = std::chrono::seconds(UnderSanitizer() ? 240 : 60);
    const size_t parallel = size_t(std::max<long>(1, EnvNumber("QUIB_DAMAGE_JOBS", 3)));

    // An archive of the data, made once, for the cases that damage it.
    TempDir packedData;
    {
        SingletoneBase::DestroyAll();
        TailSink sink;
        ScopedPak pak;
        CopyGameData(packedData.Path());
        ScopedWorkingDirectory cwd(packedData.Path());
        ASSERT_TRUE(BuildGameDat());
        fs::remove_all(packedData / "data");
        SingletoneBase::DestroyAll();
    }

    // The sanitizer build's light run plays one case of each damage to each
    // file: the others differ only in where a cut falls.
    std::vector<CaseRun> runs;
    std::set<std::pair<std::string, Damage>> played;
    for (const DamageCase& c : kDamageCases) {
        if (filter && CaseName(c).find(filter) == std::string::npos)
            continue;
        if (Testing::LightTestRun() && !played.emplace(c.file, c.damage).second)
            continue;
        runs.emplace_back().c = &c;
    }

    auto start = [&](CaseRun& run) {
        run.dir = std::make_unique<TempDir>();
        const std::string root = *run.dir / "game";
        if (run.c->packed)
            fs::copy(packedData.Path(), root, fs::copy_options::recursive);
        else
            CopyGameData(root);
        // The game is stepped here, where nothing answers the name box a
        // first start opens: it starts with a player.
        Testing::StartWithADeveloperProfile(root);
        if (run.c->demo)
            fs::copy_file(std::string(QUIB_TEST_DATA) + "/playthrough/playthrough.dmo", root + "/" + run.c->file);
        DamageFile(root + "/" + run.c->file, *run.c);
        run.damagedType = FileTypeAt(root + "/" + run.c->file);
        if (run.damagedType == fs::file_type::regular)
            run.damagedBytes = TempDir::ReadFile(root + "/" + run.c->file);
        std::cout.flush();
        run.started = std::chrono::steady_clock::now();
        run.pid = ForkTiedChild();
        if (run.pid == 0)
            PlayOnDamagedData(*run.c, root, *run.dir / "report.txt");
    };

    size_t next = 0, finished = 0;
    std::vector<CaseRun*> active;
    while (finished < runs.size()) {
        while (active.size() < parallel && next < runs.size()) {
            start(runs[next]);
            ASSERT_GT(runs[next].pid, 0);
            active.push_back(&runs[next++]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto it = active.begin(); it != active.end();) {
            CaseRun& run = **it;
            pid_t done = waitpid(run.pid, &run.status, WNOHANG);
            if (done == 0 && std::chrono::steady_clock::now() - run.started > timeLimit) {
                run.timedOut = true;
                kill(run.pid, SIGKILL);
                done = waitpid(run.pid, &run.status, 0);
            }
            if (done == run.pid) {
                run.ended = std::chrono::steady_clock::now();
                ++finished;
                it = active.erase(it);
            } else {
                ++it;
            }
        }
    }

    int reported = 0;
    for (const CaseRun& run : runs) {
        const DamageCase& c = *run.c;
        const std::string name = CaseName(c);
        const std::string report = TempDir::ReadFile(*run.dir / "report.txt");
        const double seconds =
            std::chrono::duration<double>(run.ended - run.started).count();
        EXPECT_FALSE(run.timedOut) << name << ": still running after the time bound";
        EXPECT_TRUE(WIFEXITED(run.status)) << name << ": ended by signal "
                                           << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
        const int code = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
        // A fatal error is no success.
        if (c.fatal) {
            EXPECT_EQ(report.rfind("ending: fatal exit " + std::to_string(kFatalExitCode) + "\n", 0), 0u)
                << name << ": " << report.substr(0, report.find('\n'));
            EXPECT_EQ(code, kFatalExitCode) << name;
        } else {
            EXPECT_EQ(report.rfind("ending: ran through\n", 0), 0u)
                << name << ": " << report.substr(0, report.find('\n'));
            EXPECT_EQ(code, 0) << name;
        }
        CheckBoxes(c, report);
        CheckLogPositions(name, report, c.demo);
        if (*c.logged) {
            const std::string log = report.substr(0, report.find("--- output\n"));
            EXPECT_NE(log.find(c.logged), std::string::npos)
                << name << ": the log does not hold \"" << c.logged << "\"";
        }
        // What read badly is never written back.
        const std::string damaged = *run.dir / ("game/" + std::string(c.file));
        EXPECT_EQ(FileTypeAt(damaged), run.damagedType) << name << ": the damaged file was replaced";
        if (run.damagedType == fs::file_type::regular) {
            EXPECT_TRUE(TempDir::ReadFile(damaged) == run.damagedBytes)
                << name << ": the damaged file was rewritten";
        }
        std::string lines;
        const bool named = NamesTheFile(report, c.file, lines);
        if (c.mustReport) {
            EXPECT_TRUE(named) << name << ": nothing reported names the file";
        }
        if (!named) {
            // What it did say, for the one who looks into it.
            const size_t output = report.find("--- output\n");
            const std::string said = output == std::string::npos ? report : report.substr(output);
            std::cout << said.substr(said.size() > 3000 ? said.size() - 3000 : 0) << "\n";
        }
        reported += named;
        const size_t endingEnd = report.find('\n');
        std::cout << "damaged " << name << ": " << (named ? "reported" : "NOT reported") << ", "
                  << report.substr(0, endingEnd == std::string::npos ? 0 : endingEnd) << " (" << int(seconds)
                  << " s)\n"
                  << lines;
    }
    std::cout << "damaged data: " << runs.size() << " files damaged, " << reported << " reported by name\n";
}

} // namespace
} // namespace Quib::Reliability
