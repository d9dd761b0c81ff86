// The game is played along the walkthrough (the recorded playthrough's
// script) in a child process and killed with SIGKILL at seeded moments
// spread over the run: anywhere, just after scene changes, inside saves
// (the new file written but not yet in place, or just put in place), right
// after each kind of save made in play (one that counted a milestone, added
// a journal record, followed a won puzzle, put an item into the bag, or came
// with a scene change) and inside hidden-object levels. Each time the game is
// then started again on the same folders, and:
//   - every profile and the settings read whole, with a good check value;
//   - no other player's file changed;
//   - the player's progress (scene items, inventory, journal, levels,
//     progress value, tutorial) is exactly what the running game held when
//     it wrote the player's file the last time: one moment, so that redoing
//     what is left counts each milestone once;
//   - and at least what it was at the last scene change before the kill:
//     the monotone values at least as large, the others as they were then
//     or at some moment since;
//   - Play goes on into the game.
// The child reports what the running game held after every update that
// changed it and at every write of a profile; the restarted game reports
// what it finds (the hidden-object level Play goes on with among it).
// A second test kills a shorter stretch of play that only the game following
// play writes (things found in a hidden-object level, a thing taken in a
// close-up, a puzzle half done) at seeded moments, and checks that each
// restart finds the moment the uninterrupted run wrote last before the
// kill, one the game still held in the two seconds of game time before it.
//   QUIB_KILL_SEED picks the moments; the sanitizer build runs a few only.
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "platform/SettingsFile.h"
#include "platform/TextCodecs.h"
#include "src/screens/GameApp.h"
#include "src/Profiles.h"
#include "src/screens/GameBoard.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ProgressProbe.h"
#include "tests/playthrough/SaveInterposer.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/LightRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Quib::Playthrough {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

// ---- What a child does ----

enum class KillKind {
    None,
    Anywhere,
    AfterSceneChange,
    SaveWritten,
    SaveReplaced,
    AfterSaveOfKind,
    InHiddenObjectLevel
};

const char* KindName(KillKind kind)
{
    switch (kind) {
    case KillKind::None: return "none";
    case KillKind::Anywhere: return "anywhere";
    case KillKind::AfterSceneChange: return "after a scene change";
    case KillKind::SaveWritten: return "inside a save, before the new file is in place";
    case KillKind::SaveReplaced: return "inside a save, just after a file is in place";
    case KillKind::AfterSaveOfKind: return "right after a save in play";
    case KillKind::InHiddenObjectLevel: return "inside a hidden-object level";
    }
    return "?";
}

// The kinds of save in play, by what came since the player's file was
// written before: a milestone counted, a journal record added, a close-up
// puzzle won, an item put into the bag, a scene change (the save is part of
// it), a level passed.
const char* const kSaveKinds[] = {"milestone", "journal", "puzzle", "bag", "scene"};

// Where a run is killed, counted as it goes: Anywhere at update `at`;
// AfterSceneChange `delay` updates after the `at`th scene change; the
// saves at the `at`th save of a player file; AfterSaveOfKind right after
// the `at`th save of the player's profile of kind `saveKind`;
// InHiddenObjectLevel at the `at`th update spent on a hidden-object level.
struct Kill {
    KillKind kind = KillKind::None;
    int at = 0;
    int delay = 0;
    std::string saveKind;
};

// The child's report: lines written straight to the file, so that all
// written before the kill is there.
class Report {
public:
    explicit Report(const std::string& path) : fd(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {}
    void Line(const std::string& text)
    {
        const std::string line = text + "\n";
        if (fd >= 0 && write(fd, line.data(), line.size()) != ssize_t(line.size()))
            _exit(3);
    }
    int fd;
};

// The child's state, reached from the save hook.
struct ChildRun {
    Report* report = nullptr;
    Kill kill;
    int update = 0; // the last update run
    int saves = 0;
    int sceneChanges = 0;
    int hogUpdates = 0;
    int killAtUpdate = -1; // once known
    BaseBoard* lastNext = nullptr;
    std::string lastVersion;
    std::string lastBoard;
    // The profile being written: its kinds and what the game held then.
    std::string writingKinds;
    std::string writingVersion;
    // At the last write of a profile in play.
    ProgressState lastSaved;
    bool haveLastSaved = false;
    int puzzlesWonAtLastSave = 0;
    std::map<std::string, int> savesOfKind;
};
ChildRun gChild;

// A profile, settings.ini or the settings file, or the temporary file a
// save of one writes first (its name and ".tmp-XXXXXX").
bool IsPlayerFile(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const std::string target = name.substr(0, name.find(".tmp-"));
    return target.ends_with(".prf") || target == "settings.ini" || target.ends_with(".settings");
}

// A script of the scene on screen has steps still to run (a wait and what
// follows it): a moment no restart should go on from.
bool ScriptRunning()
{
    GameApp* app = GetGameApp();
    auto* board = app ? dynamic_cast<GameBoard*>(app->CurrentBoard()) : nullptr;
    return board && board->scene && board->scene->runningActions.Busy();
}

// What the game holds, when it changed: "quiet" when no script runs.
void ReportVersion(bool always)
{
    const std::string text = ReadProgress(false).ToText() + (ScriptRunning() ? "busy" : "quiet");
    if (!always && text == gChild.lastVersion)
        return;
    gChild.lastVersion = text;
    const size_t mark = text.rfind('\n') + 1;
    gChild.report->Line("version " + std::to_string(gChild.update) + " " + text.substr(mark) + "\n" +
                        text.substr(0, mark) + "end");
}

[[noreturn]] void KillNow(const std::string& where)
{
    ReportVersion(true);
    gChild.report->Line("kill " + where + " (" + std::to_string(gChild.sceneChanges) + " scene changes, " +
                        std::to_string(gChild.saves) + " saves, " + std::to_string(gChild.hogUpdates) +
                        " updates in hidden-object levels)");
    kill(getpid(), SIGKILL);
    _exit(4); // not reached
}

// The close-up puzzles won in the scenes loaded so far.
int PuzzlesWon()
{
    int won = 0;
    if (QstGameControllerScene* scenes = QstGameControllerScene::Existing())
        for (const auto& [name, scene] : scenes->Scenes())
            for (const auto& [fieldName, field] : scene->fields)
                if (auto* puzzle = dynamic_cast<QstFieldMinigame*>(field.get()); puzzle && puzzle->IsFinishing())
                    ++won;
    return won;
}

// What a write of the player's profile brings since the one before, as
// kSaveKinds names it; "-" for nothing new.
std::string SaveKindsOf(GameApp& app, const ProgressState& now)
{
    std::vector<std::string> kinds;
    const bool sameOne = gChild.haveLastSaved && gChild.lastSaved.player == now.player;
    const ProgressState before = sameOne ? gChild.lastSaved : ProgressState();
    if (now.progress > before.progress + 1e-6f)
        kinds.push_back("milestone");
    for (const std::string& record : now.journal)
        if (!before.journal.count(record)) {
            kinds.push_back("journal");
            break;
        }
    if (PuzzlesWon() > gChild.puzzlesWonAtLastSave)
        kinds.push_back("puzzle");
    auto entries = [](const ProgressState& s) {
        std::set<std::string> all;
        for (const auto& [cluster, joined] : s.pools) {
            std::istringstream in(joined);
            for (std::string entry; std::getline(in, entry, ',');)
                all.insert(entry);
        }
        return all;
    };
    const std::set<std::string> had = entries(before);
    for (const std::string& entry : entries(now))
        if (!had.count(entry)) {
            kinds.push_back("bag");
            break;
        }
    if (dynamic_cast<GameBoard*>(app.NextBoard()) && app.NextBoard() != gChild.lastNext)
        kinds.push_back("scene");
    for (const std::string& level : now.levels)
        if (!before.levels.count(level)) {
            kinds.push_back("level");
            break;
        }
    if (ScriptRunning())
        kinds.push_back("mid-script");
    std::string joined;
    for (const std::string& kind : kinds)
        joined += (joined.empty() ? "" : ",") + kind;
    return joined.empty() ? "-" : joined;
}

int OnSave(SaveStage stage, int fd, const char* target)
{
    if (!gChild.report || stage == SaveStage::Opening)
        return 0;
    std::string path;
    if (stage == SaveStage::Written) {
        char link[4096];
        const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        if (length <= 0)
            return 0;
        path.assign(link, size_t(length));
    } else {
        path = target ? target : "";
    }
    if (!IsPlayerFile(path))
        return 0;
    const bool profile = fs::path(path).filename().string().find(".prf") != std::string::npos;
    if (stage == SaveStage::Written) {
        ++gChild.saves;
        if (profile) {
            // What the game holds now is what the file holds; at the exit the
            // game is being taken down and is not read.
            GameApp* app = GetGameApp();
            gChild.writingKinds = "exit";
            gChild.writingVersion.clear();
            if (app && !app->Lifecycle().Exiting()) {
                const ProgressState now = ReadProgress(false);
                gChild.writingKinds = SaveKindsOf(*app, now);
                gChild.writingVersion = now.ToText();
            }
        }
        if (gChild.kill.kind == KillKind::SaveWritten && gChild.saves == gChild.kill.at)
            KillNow("save " + std::to_string(gChild.saves) + " written " + path);
    } else {
        gChild.report->Line("save " + std::to_string(gChild.update) + " " + std::to_string(gChild.saves) + " " +
                            fs::path(path).filename().string());
        std::vector<std::string> kinds;
        if (profile && !gChild.writingVersion.empty()) {
            gChild.report->Line("saved " + std::to_string(gChild.update) + " " + gChild.writingKinds + "\n" +
                                gChild.writingVersion + "end");
            gChild.lastSaved.FromText(gChild.writingVersion);
            gChild.haveLastSaved = true;
            gChild.puzzlesWonAtLastSave = PuzzlesWon();
            std::istringstream in(gChild.writingKinds);
            for (std::string kind; std::getline(in, kind, ',');)
                kinds.push_back(kind);
            gChild.writingVersion.clear();
        }
        if (gChild.kill.kind == KillKind::SaveReplaced && gChild.saves == gChild.kill.at)
            KillNow("save " + std::to_string(gChild.saves) + " replaced " + path);
        for (const std::string& kind : kinds)
            if (++gChild.savesOfKind[kind] == gChild.kill.at && gChild.kill.kind == KillKind::AfterSaveOfKind &&
                kind == gChild.kill.saveKind)
                KillNow("right after " + kind + " save " + std::to_string(gChild.kill.at) + " " + path);
    }
    return 0;
}

void OnUpdate(GameApp& app)
{
    const int update = gChild.update = app.Timing().UpdateCount();
    const Kill& kill = gChild.kill;
    // A new game board has had its start (its Init), which saves.
    if (app.NextBoard() != gChild.lastNext) {
        gChild.lastNext = app.NextBoard();
        if (auto* board = dynamic_cast<GameBoard*>(gChild.lastNext)) {
            ++gChild.sceneChanges;
            gChild.report->Line("scene " + std::to_string(update) + " " +
                                (board->scene ? board->scene->GetSceneName() : "?"));
            if (kill.kind == KillKind::AfterSceneChange && gChild.sceneChanges == kill.at)
                gChild.killAtUpdate = update + kill.delay;
        }
    }
    const std::string name = BoardName(app);
    if (BoardSettled(app) && name != gChild.lastBoard) {
        gChild.lastBoard = name;
        gChild.report->Line("board " + std::to_string(update) + " " + name);
    }
    if (name.rfind("ISpy", 0) == 0 && ++gChild.hogUpdates == kill.at && kill.kind == KillKind::InHiddenObjectLevel)
        gChild.killAtUpdate = update;
    if (kill.kind == KillKind::Anywhere)
        gChild.killAtUpdate = kill.at;
    ReportVersion(false);
    if (gChild.killAtUpdate >= 0 && update >= gChild.killAtUpdate)
        KillNow("update " + std::to_string(update));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in a forked child and never returns: plays the script on the
// folders of `home`, reporting into `reportPath`, killed as `kill` says.
[[noreturn]] void PlayInChild(const std::string& script, const std::string& home, const std::string& reportPath,
                              Kill kill, const std::function<void(const std::string&)>& onMark = {})
{
    std::error_code ignored;
    fs::create_directories(fs::path(reportPath).parent_path(), ignored);
    Testing::KeepTemporaryFilesIn(fs::path(reportPath).parent_path().string());
    const int log = open((reportPath + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    Report report(reportPath);
    gChild = ChildRun();
    gChild.report = &report;
    gChild.kill = kill;
    gSaveHook = &OnSave;
    SessionOptions options = ScriptedSession(QUIB_GAME_DATA, script, home, reportPath + ".dmo");
    options.onUpdate = &OnUpdate;
    options.onMark = onMark ? onMark : [](const std::string& label) {
        gChild.report->Line("mark " + std::to_string(gChild.update) + " " + label);
    };
    const SessionResult result = RunSession(options);
    gSaveHook = nullptr;
    for (const std::string& box : result.boxes)
        report.Line("box " + box);
    report.Line("last " + result.lastBoard);
    report.Line("done " + std::to_string(result.updates) + " " + (result.ok ? "ok" : "failed: " + result.error));
    _exit(0);
}

// ---- What the parent reads back ----

struct Version {
    int update = 0;
    ProgressState state;
    std::string kinds; // of a save: what it brought
};

struct ChildReport {
    std::vector<Version> versions;
    std::vector<std::pair<int, std::string>> scenes; // update, scene
    std::vector<std::pair<int, std::string>> boards; // update, board settled on
    std::vector<std::pair<int, int>> saves;          // update, save number (replaced)
    std::vector<Version> saved;                       // each write of a profile in play
    std::vector<std::string> boxes;
    std::string last;    // the last settled board
    std::string done;    // "<updates> ok" or "<updates> failed: ..."
    std::string killed;  // where the kill landed, empty when none
    int updates = 0;
    std::map<std::string, int> marks; // the script's marks, by the update they came at
};

ChildReport ReadReport(const std::string& path)
{
    ChildReport report;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string rest = line.size() > kind.size() ? line.substr(kind.size() + 1) : std::string();
        if (kind == "version" || kind == "saved") {
            Version version;
            words >> version.update >> version.kinds;
            std::string text;
            while (std::getline(in, line) && line != "end")
                text += line + "\n";
            version.state.FromText(text);
            (kind == "version" ? report.versions : report.saved).push_back(std::move(version));
        } else if (kind == "scene" || kind == "board") {
            int update = 0;
            std::string name;
            words >> update >> name;
            (kind == "scene" ? report.scenes : report.boards).push_back({update, name});
        } else if (kind == "save") {
            int update = 0, number = 0;
            words >> update >> number;
            report.saves.push_back({update, number});
        } else if (kind == "box") {
            report.boxes.push_back(rest);
        } else if (kind == "last") {
            report.last = rest;
        } else if (kind == "done") {
            report.done = rest;
            report.updates = std::atoi(rest.c_str());
        } else if (kind == "kill") {
            report.killed = rest;
        } else if (kind == "mark") {
            int update = 0;
            std::string label;
            words >> update >> label;
            report.marks[label] = update;
        }
    }
    return report;
}

// The files of the player's folders: the profiles by the player's name.
std::map<std::string, std::string> ProfileFilesByPlayer(const std::string& home)
{
    std::map<std::string, std::string> files;
    const fs::path folder = fs::path(home) / "data/Pelleranthe/profiles";
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".prf")
            continue;
        IniDocument doc;
        if (!LoadIniFile(doc, entry.path().string()))
            continue;
        files[Utf16ToUtf8(Profiles::StoredName(doc))] = ReadText(entry.path().string());
    }
    return files;
}

// Every player file reads whole: the profiles with their check value, the
// settings file undamaged, settings.ini naming a player who exists.
std::string CheckFilesWhole(const std::string& home)
{
    std::string errors;
    const fs::path user = fs::path(home) / "data/Pelleranthe";
    std::set<std::u16string> players;
    for (const auto& entry : fs::directory_iterator(user / "profiles")) {
        if (entry.path().extension() != ".prf")
            continue;
        std::unique_ptr<IniDocument> doc;
        if (Profiles::ReadProfileFile(entry.path().string(), doc) != Profiles::ReadResult::Ok)
            errors += " " + entry.path().filename().string() + " does not read whole;";
        else
            players.insert(Profiles::StoredName(*doc));
    }
    if (fs::exists(user / "settings.ini")) {
        IniDocumentW settings;
        auto current = IniDocumentW::End();
        if (LoadIniFileW(settings, (user / "settings.ini").string()))
            current = settings.FindKey(u"Main", u"Profile");
        const std::u16string quoted = current == IniDocumentW::End() ? std::u16string() : current.Value();
        if (quoted.size() < 3 || !players.count(quoted.substr(1, quoted.size() - 2)))
            errors += " settings.ini names no player;";
    }
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(home) / "config")) {
        if (entry.path().extension() != ".settings")
            continue;
        SettingsFile settings(entry.path().string());
        if (settings.WasDamaged())
            errors += " " + entry.path().filename().string() + " is damaged;";
    }
    return errors;
}

// The restarted game's state `found` against what the killed run held:
// at least the state at its last scene change.
std::string CheckAtLeast(const ChildReport& killed, const ProgressState& found)
{
    const std::vector<Version>& versions = killed.versions;
    if (versions.empty())
        return "the killed run reported nothing";
    // Before the first scene change the player's progress is what the files
    // held at the start (the run may not even have read it yet): only the
    // player must be one of those of the run.
    if (killed.scenes.empty()) {
        for (const Version& v : versions)
            if (v.state.player == found.player)
                return std::string();
        return "the restart's player is " + found.player + ", none of the run's";
    }
    // The versions the restart may show: the one held when the last scene
    // change began (the last before its update) and every one since.
    std::vector<const Version*> allowed;
    const Version* base = &versions.front();
    const int sceneUpdate = killed.scenes.back().first;
    for (const Version& v : versions) {
        if (v.update < sceneUpdate)
            base = &v;
        else
            allowed.push_back(&v);
    }
    allowed.insert(allowed.begin(), base);
    std::vector<const ProgressState*> same;
    for (const Version* v : allowed)
        if (v->state.player == found.player)
            same.push_back(&v->state);
    if (same.empty())
        return "the restart's player is " + found.player + ", not the one playing then";

    std::string errors;
    if (base->state.player == found.player) {
        const ProgressState& then = base->state;
        if (found.progress + 1e-5f < then.progress)
            errors += " progress " + std::to_string(found.progress) + " < " + std::to_string(then.progress) + ";";
        if (then.complete && !found.complete)
            errors += " the game is no longer complete;";
        for (const std::string& record : then.journal)
            if (!found.journal.count(record))
                errors += " journal record " + record + " lost;";
        for (const std::string& level : then.levels)
            if (!found.levels.count(level))
                errors += " level " + level + " no longer passed;";
    }
    // The rest as it was at one of those moments, value by value.
    auto checkMap = [&](const char* what, auto member) {
        std::set<std::string> keys;
        for (const ProgressState* s : same)
            for (const auto& [key, value] : s->*member)
                keys.insert(key);
        for (const auto& [key, value] : found.*member)
            keys.insert(key);
        for (const std::string& key : keys) {
            auto valueIn = [&](const ProgressState& s) {
                auto it = (s.*member).find(key);
                return it == (s.*member).end() ? std::string("(start)") : it->second;
            };
            const std::string now = valueIn(found);
            bool ok = false;
            std::string seen;
            for (const ProgressState* s : same) {
                ok = ok || valueIn(*s) == now;
                seen += " " + valueIn(*s);
            }
            if (!ok)
                errors += std::string(" ") + what + " " + key + " is " + now + ", was" + seen + ";";
        }
    };
    checkMap("item", &ProgressState::items);
    checkMap("pool", &ProgressState::pools);
    bool tutorialSeen = false;
    for (const ProgressState* s : same)
        tutorialSeen = tutorialSeen || (s->tutorial == found.tutorial && s->tutorialStep == found.tutorialStep);
    if (!tutorialSeen)
        errors += " the tutorial is at " + std::to_string(found.tutorialStep) + ", a step it never had then;";
    return errors;
}

// The restarted game's state `found` against the last write of that
// player's profile in the killed run: exactly what the game held then.
std::string CheckOneMoment(const ChildReport& killed, const ProgressState& found)
{
    const Version* last = nullptr;
    for (const Version& v : killed.saved)
        if (v.state.player == found.player)
            last = &v;
    // Nothing of that player written in the run: the files it began with.
    if (!last)
        return std::string();
    if (found.SameProgress(last->state))
        return std::string();
    return " not the moment of the last save (update " + std::to_string(last->update) + ", " + last->kinds +
           "), which held:\n" + last->state.ToText();
}

// ---- The run ----

// The last lines of a child's output, for a failure's message.
std::string Tail(const std::string& path)
{
    const std::string text = ReadText(path);
    size_t at = text.size();
    for (int lines = 0; lines < 30 && at > 0; ++lines)
        at = text.rfind('\n', at - 1);
    return text.substr(at == std::string::npos ? 0 : at);
}

// The walkthrough names its player in the name box a first start opens by
// itself; beside Ann no such box opens, and the player is made through the
// main menu's name tag.
std::string Walkthrough()
{
    std::string text = ReadText(QUIB_WALKTHROUGH);
    const std::string named = "\ntype Marin\n";
    const size_t at = text.find(named);
    if (at != std::string::npos)
        text.replace(at, named.size(), "\nclick_button profiles\nwait 1.5\nclick_button create\nwait 1" + named);
    return text;
}

// Another player with progress of her own, current when the runs begin:
// the walkthrough's player is new beside her.
const std::string kSeedScript = kTitleToMenu + NameFirstPlayer("Ann") + kNewGame +
                                "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n" + kToMainMenu;

// The next start: what the game holds at the main menu, then Play, and the
// hidden-object level Play goes on with, if any.
const std::string kRestartScript =
    kTitleToMenu + "mark restart\nclick_button play\nwait 4\nmark restart-play\n";

// A child forked to play, ending with this process; its pid.
template <class F>
pid_t Fork(F run)
{
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = Testing::ForkTiedChild();
    if (pid == 0)
        run(); // never returns
    return pid;
}

// A child's end; its status.
int WaitFor(pid_t pid)
{
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

// The seed of the moments: QUIB_KILL_SEED, else the test's own.
uint32_t KillSeed(uint32_t fallback)
{
    const char* seedText = std::getenv("QUIB_KILL_SEED");
    return seedText && *seedText ? uint32_t(std::strtoul(seedText, nullptr, 0)) : fallback;
}

// The game started again on the folders of `folder` in a child, which
// writes what it finds into folder/restart-found; its pid.
pid_t Restart(const std::string& folder)
{
    return Fork([folder] {
        const std::string found = folder + "/restart-found";
        PlayInChild(kRestartScript, folder + "/home", folder + "/restart", {}, [found](const std::string& label) {
            if (label == "restart") {
                std::ofstream(found) << ReadProgress(true).ToText();
                return;
            }
            ProgressState state;
            state.FromText(ReadText(found));
            state.hog = ReadHogOnScreen();
            std::ofstream(found) << state.ToText();
        });
    });
}

struct Episode {
    int number = 0;
    Kill kill;
    std::string what; // where the kill is meant to land, for messages
    std::string folder;
    pid_t pid = -1;
    int phase = 0; // 0 waiting, 1 killed run, 2 restart, 3 done
    std::map<std::string, std::string> othersBefore;
    ChildReport killedReport;
    std::chrono::steady_clock::time_point started;
    std::string errors; // what went wrong, empty when it survived
};

// What the caller checks beyond the files a kill left and the restart.
struct EpisodeChecks {
    std::function<void(Episode&)> afterKill;
    std::function<void(Episode&, const ProgressState& found)> afterRestart;
};

struct EpisodesRun {
    double killedSeconds = 0, restartSeconds = 0;
    int tempsLeft = 0; // temporary files of cut saves still there after a restart
};

// Plays `script` in each episode's folder (a copy of the seed's, made by
// `copySeed`) until its kill, up to `parallel` at a time; checks the files
// the kill left (each whole, no other player's changed), starts the game
// again on them and checks the restart (it cleared away what cut saves
// left, showed no box, and Play went into the game); then the caller's
// checks. An episode survived when its errors stay empty.
EpisodesRun PlayEpisodes(std::vector<Episode>& episodes, size_t parallel, const std::string& script,
                         const std::function<void(const std::string&)>& copySeed, const EpisodeChecks& checks)
{
    EpisodesRun run;
    size_t running = 0, next = 0, done = 0;
    std::map<pid_t, Episode*> byPid;
    while (done < episodes.size()) {
        while (running < parallel && next < episodes.size()) {
            Episode& e = episodes[next++];
            copySeed(e.folder);
            for (const auto& [player, bytes] : ProfileFilesByPlayer(e.folder + "/home"))
                e.othersBefore[player] = bytes;
            const Kill kill = e.kill;
            const std::string folder = e.folder;
            e.started = std::chrono::steady_clock::now();
            e.pid = Fork([&] { PlayInChild(script, folder + "/home", folder + "/report", kill); });
            EXPECT_GT(e.pid, 0);
            if (e.pid <= 0)
                return run;
            e.phase = 1;
            byPid[e.pid] = &e;
            ++running;
        }
        int status = 0;
        const pid_t pid = wait(&status);
        EXPECT_GT(pid, 0);
        if (pid <= 0 || !byPid.count(pid))
            return run;
        Episode& e = *byPid.at(pid);
        byPid.erase(pid);
        const std::string label = "kill " + std::to_string(e.number) + " (" + e.what + ")";
        const double childSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - e.started).count();
        e.started = std::chrono::steady_clock::now();
        (e.phase == 1 ? run.killedSeconds : run.restartSeconds) += childSeconds;
        if (e.phase == 1) {
            e.killedReport = ReadReport(e.folder + "/report");
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
                e.errors += " the run was not killed (" + e.killedReport.done + ");";
            // The files as the kill left them.
            e.errors += CheckFilesWhole(e.folder + "/home");
            const auto now = ProfileFilesByPlayer(e.folder + "/home");
            for (const auto& [player, bytes] : e.othersBefore) {
                const auto it = now.find(player);
                if (it == now.end() || it->second != bytes)
                    e.errors += " the file of " + player + ", who was not playing, changed;";
            }
            if (checks.afterKill)
                checks.afterKill(e);
            // The next start on the same folders.
            e.pid = Restart(e.folder);
            EXPECT_GT(e.pid, 0);
            if (e.pid <= 0)
                return run;
            e.phase = 2;
            byPid[e.pid] = &e;
            continue;
        }
        // The restart: what it found, and where Play took it.
        --running;
        ++done;
        e.phase = 3;
        // The restart's own saves clear away what the killed save left.
        for (const auto& entry : fs::recursive_directory_iterator(e.folder + "/home"))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++run.tempsLeft;
                e.errors += " " + entry.path().filename().string() + " is still there after the restart;";
            }
        const ChildReport restart = ReadReport(e.folder + "/restart");
        const bool intoGame = restart.last.rfind("GameBoard", 0) == 0 || restart.last.rfind("ISpy", 0) == 0 ||
                              restart.last.rfind("Movie", 0) == 0;
        if (restart.done.substr(restart.done.find(' ') + 1) != "ok")
            e.errors += " the restart went wrong: " + restart.done + ";";
        if (!restart.boxes.empty())
            e.errors += " the restart showed a box: " + restart.boxes.front() + ";";
        if (!intoGame)
            e.errors += " Play led to " + restart.last + ";";
        ProgressState found;
        if (!found.FromText(ReadText(e.folder + "/restart-found")))
            e.errors += " the restart's report is damaged;";
        else if (checks.afterRestart)
            checks.afterRestart(e, found);
        EXPECT_EQ(e.errors, "") << label << ", killed " << e.killedReport.killed << "; found:\n" << found.ToText();
    }
    return run;
}

TEST(KillAnywhere, ProgressSurvivesSigkillAtAnyMomentOfThePlaythrough)
{
    const bool light = Testing::LightTestRun();
    std::mt19937 random(KillSeed(40));
    TempDir work;
    const auto began = std::chrono::steady_clock::now();

    // The folders every run begins with: Ann, her progress saved.
    const std::string seed = work / "seed";
    {
        const pid_t pid = Fork([&] { PlayInChild(kSeedScript, seed + "/home", seed + "/report", {}); });
        ASSERT_GT(pid, 0);
        WaitFor(pid);
        const ChildReport report = ReadReport(seed + "/report");
        ASSERT_EQ(report.done.substr(report.done.find(' ') + 1), "ok") << report.done << Tail(seed + "/report.log");
        ASSERT_TRUE(ProfileFilesByPlayer(seed + "/home").count("Ann"));
    }

    const std::string walkthrough = Walkthrough();
    auto copySeed = [&](const std::string& folder) {
        fs::create_directories(folder);
        fs::copy(seed + "/home", folder + "/home", fs::copy_options::recursive);
    };
    // The run uninterrupted: how long it is, how many scene changes, saves
    // and updates on hidden-object levels it has. The light run spares it
    // and kills early in the run.
    int updates = 3000, sceneChanges = 2, runningSaves = 6, hogUpdates = 150;
    // Saves of the player's profile in play, by kind; the light run takes the
    // first of each.
    std::map<std::string, int> savesOfKind;
    for (const char* kind : kSaveKinds)
        savesOfKind[kind] = 1;
    if (!light) {
        copySeed(work / "reference");
        const std::string folder = work / "reference";
        const pid_t pid = Fork([&] { PlayInChild(walkthrough, folder + "/home", folder + "/report", {}); });
        ASSERT_GT(pid, 0);
        WaitFor(pid);
        const ChildReport reference = ReadReport(folder + "/report");
        ASSERT_EQ(reference.done.substr(reference.done.find(' ') + 1), "ok")
            << reference.done << Tail(folder + "/report.log");
        updates = reference.updates;
        sceneChanges = int(reference.scenes.size());
        hogUpdates = 0;
        for (size_t i = 0; i < reference.boards.size(); ++i)
            if (reference.boards[i].second.rfind("ISpy", 0) == 0)
                hogUpdates += (i + 1 < reference.boards.size() ? reference.boards[i + 1].first : reference.updates) -
                              reference.boards[i].first;
        // The saves while the game runs (not those of its exit).
        runningSaves = 0;
        for (const auto& [update, number] : reference.saves)
            if (update < reference.updates)
                runningSaves = number;
        ASSERT_GT(sceneChanges, 3);
        ASSERT_GT(runningSaves, 3);
        ASSERT_GT(hogUpdates, 100);
        savesOfKind.clear();
        for (const Version& save : reference.saved) {
            std::istringstream in(save.kinds);
            for (std::string kind; std::getline(in, kind, ',');)
                ++savesOfKind[kind];
            // No moment of the game counts more than its milestones add up to.
            EXPECT_LE(save.state.progress, 1.0f + 1e-5f) << save.state.ToText();
            // Saves in play wait for the script that asked for them to end;
            // only a scene change (a script's last step) saves inside one.
            if (save.kinds.find("mid-script") != std::string::npos) {
                EXPECT_NE(save.kinds.find("scene"), std::string::npos)
                    << "a save at update " << save.update << " (" << save.kinds << ") in the middle of a script";
            }
        }
        for (const char* kind : kSaveKinds)
            ASSERT_GT(savesOfKind[kind], 0) << "the walkthrough makes no save of kind " << kind;
    }

    // The moments, seeded and spread over the run.
    std::vector<Episode> episodes;
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, std::max(low, high))(random); };
    auto add = [&](KillKind kind, int at, int delay = 0, const std::string& saveKind = std::string()) {
        Episode e;
        e.number = int(episodes.size());
        e.kill = {kind, at, delay, saveKind};
        e.folder = work / ("kill" + std::to_string(e.number));
        episodes.push_back(e);
    };
    for (int i = 0; i < (light ? 1 : 8); ++i)
        add(KillKind::Anywhere, uniform(300, updates - 1));
    for (int i = 0; i < (light ? 1 : 8); ++i)
        add(KillKind::AfterSceneChange, uniform(1, sceneChanges), uniform(0, 15));
    for (int i = 0; i < (light ? 1 : 8); ++i)
        add(i % 2 ? KillKind::SaveReplaced : KillKind::SaveWritten, uniform(1, runningSaves));
    for (int i = 0; i < (light ? 1 : 6); ++i)
        add(KillKind::InHiddenObjectLevel, uniform(1, hogUpdates - 1));
    for (const char* kind : kSaveKinds)
        for (int i = 0; i < (light ? 1 : 2); ++i)
            add(KillKind::AfterSaveOfKind, light ? 1 : uniform(1, savesOfKind[kind]), 0, kind);

    // Up to four at a time: a run killed, its folders checked, the game
    // started again on them and what it finds compared.
    for (Episode& e : episodes)
        e.what = std::string(KindName(e.kill.kind)) + (e.kill.saveKind.empty() ? "" : " " + e.kill.saveKind) +
                 ", at " + std::to_string(e.kill.at);
    int savesCut = 0;
    EpisodeChecks checks;
    checks.afterKill = [&](Episode& e) {
        for (const auto& entry : fs::recursive_directory_iterator(e.folder + "/home"))
            savesCut += entry.path().filename().string().find(".tmp-") != std::string::npos;
    };
    checks.afterRestart = [&](Episode& e, const ProgressState& found) {
        e.errors += CheckAtLeast(e.killedReport, found);
        e.errors += CheckOneMoment(e.killedReport, found);
    };
    const EpisodesRun run = PlayEpisodes(episodes, light ? 2 : 4, walkthrough, copySeed, checks);
    std::map<KillKind, int> survived;
    for (const Episode& e : episodes)
        if (e.phase == 3 && e.errors.empty())
            ++survived[e.kill.kind];

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    int total = 0;
    std::ostringstream kinds;
    for (const auto& [kind, count] : survived) {
        total += count;
        kinds << ", " << count << " " << KindName(kind);
    }
    std::ostringstream saveKinds;
    for (const auto& [kind, count] : savesOfKind)
        saveKinds << (saveKinds.tellp() > 0 ? ", " : "") << count << " " << kind;
    std::cout << "kill anywhere: " << total << " of " << episodes.size() << " kills survived" << kinds.str() << "; "
              << savesCut << " saves cut short (" << run.tempsLeft << " temporary files left after the restarts); the run " << updates << " updates, " << sceneChanges
              << " scene changes, " << runningSaves << " saves (of the profile in play: " << saveKinds.str() << "), " << hogUpdates << " updates in hidden-object levels; "
              << seconds
              << " s" << (light ? " (light run: early moments only)" : "") << " (the killed runs " << run.killedSeconds << " s, the restarts " << run.restartSeconds << " s)\n";
    EXPECT_EQ(size_t(total), episodes.size());
    EXPECT_GE(episodes.size(), light ? 9u : 40u);
    EXPECT_GT(savesCut, 0) << "no kill landed inside a save";
}


// ---- The saved game follows play ----

// A stretch of play the game writes only by following it: things found in
// the market's hidden-object level a few seconds apart, the key taken in
// the sea chest's close-up and kept in hand a while before it closes, the
// harbour master's safe half keyed in. Ann's progress is there beside it.
const std::string kFollowScript =
    kTitleToMenu + CreatePlayer("Marin") + kNewGame +
    "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n"
    "use_item match harbour/lantern\nwait 2\n"
    "click_button journal\nwait 2\nclick 4 4\nwait 1.5\n"
    "click_item harbour/sign\nwait_board ISpy:market\nmark hog\nwait 1\n"
    "find_hog 1\nwait 1.5\nfind_hog 1\nwait 1.5\nfind_hog 1\nwait 2\nmark hog-found\n"
    "solve_hog\nwait_board GameBoard:harbour\nwait 2\n"
    "use_item hairpin harbour/chest\nsolve_field harbour/lock\nclick_item harbour/key\nmark key\nwait 3\n"
    "click_close harbour/chest\nwait 2\n"
    "use_item harbour:key harbour/study_door\nclick_item harbour/study_door\nwait_board study\n"
    "click_item study/safe\nmark safe\nsolve_field study/safe 2\nwait 3\n";

// Updates in two seconds of game time.
constexpr int kTwoSeconds = 200;

// The restart's state `found` against the reference run killed at update
// `killedAt`: the moment it wrote last before then, one moment, and one the
// game still held (or held again) in the two seconds before the kill; the
// moments of a script that runs are none.
std::string CheckRecent(const ChildReport& reference, int killedAt, const ProgressState& found)
{
    const Version* written = nullptr;
    for (const Version& v : reference.saved)
        if (v.update < killedAt) // a save reports the update before the one it came in
            written = &v;
    if (!written)
        return std::string(); // nothing written yet: the files the run began with
    auto same = [](const ProgressState& a, const ProgressState& b) { return a.player == b.player && a.SameProgress(b); };
    if (!same(found, written->state))
        return " not the moment written last before the kill (update " + std::to_string(written->update) +
               "), which held:\n" + written->state.ToText();
    const int from = killedAt - kTwoSeconds;
    bool held = written->update >= from;
    const Version* before = nullptr;
    for (const Version& v : reference.versions) {
        if (v.kinds != "quiet")
            continue;
        if (v.update <= from)
            before = &v;
        else if (v.update <= killedAt)
            held = held || same(v.state, written->state);
    }
    held = held || (before && same(before->state, written->state));
    return held ? std::string()
                : " the moment found was written at update " + std::to_string(written->update) +
                      ", and play had moved on from it more than two seconds before the kill";
}

TEST(KillAnywhere, ThePlayOnDiskIsNoOlderThanTwoSecondsWhereverTheGameIsKilled)
{
    const bool light = Testing::LightTestRun();
    const uint32_t seedValue = KillSeed(61);
    std::mt19937 random(seedValue);
    TempDir work;
    const auto began = std::chrono::steady_clock::now();
    auto runWhole = [&](const std::string& script, const std::string& folder) {
        const pid_t pid = Fork([&] { PlayInChild(script, folder + "/home", folder + "/report", {}); });
        EXPECT_GT(pid, 0);
        WaitFor(pid);
        return ReadReport(folder + "/report");
    };

    // Ann's folders, then the stretch played through on a copy of them.
    const std::string seed = work / "seed";
    const ChildReport seeded = runWhole(kSeedScript, seed);
    ASSERT_EQ(seeded.done.substr(seeded.done.find(' ') + 1), "ok") << seeded.done << Tail(seed + "/report.log");
    auto copySeed = [&](const std::string& folder) {
        fs::create_directories(folder);
        fs::copy(seed + "/home", folder + "/home", fs::copy_options::recursive);
    };
    copySeed(work / "reference");
    const ChildReport reference = runWhole(kFollowScript, work / "reference");
    ASSERT_EQ(reference.done.substr(reference.done.find(' ') + 1), "ok")
        << reference.done << Tail(work / "reference/report.log");
    ASSERT_FALSE(reference.scenes.empty());
    for (const char* mark : {"hog", "hog-found", "key", "safe"})
        ASSERT_TRUE(reference.marks.count(mark)) << mark;

    // The moments: anywhere from the first scene on, and in each stretch
    // where the game is written only by following play.
    struct Stretch {
        const char* name;
        int from, to, kills;
    };
    const int end = reference.updates - 1;
    const Stretch stretches[] = {
        {"anywhere", reference.scenes.front().first, end, light ? 1 : 6},
        {"in the level after finds", reference.marks.at("hog") + 100, reference.marks.at("hog-found"), light ? 1 : 8},
        {"with the chest's key taken", reference.marks.at("key"), reference.marks.at("key") + 500, light ? 1 : 5},
        {"at the safe", reference.marks.at("safe"), end, light ? 1 : 5},
    };
    std::vector<Episode> episodes;
    std::ostringstream moments;
    for (const Stretch& stretch : stretches)
        for (int i = 0; i < stretch.kills; ++i) {
            Episode e;
            e.number = int(episodes.size());
            e.kill.kind = KillKind::Anywhere;
            e.kill.at = std::uniform_int_distribution<int>(stretch.from, std::max(stretch.from, stretch.to))(random);
            e.what = std::string(stretch.name) + ", update " + std::to_string(e.kill.at);
            e.folder = work / ("kill" + std::to_string(e.number));
            moments << (episodes.empty() ? "" : ", ") << e.kill.at;
            episodes.push_back(e);
        }
    std::cout << "play on disk: seed " << seedValue << " (QUIB_KILL_SEED), kills at updates " << moments.str()
              << " of " << reference.updates << "\n";

    // Up to four at a time: a run killed, its files checked, the game
    // started again on them and what it finds compared with the reference.
    int inLevel = 0, withKey = 0, safeHalf = 0;
    EpisodeChecks checks;
    checks.afterRestart = [&](Episode& e, const ProgressState& found) {
        e.errors += CheckRecent(reference, e.kill.at, found);
        // What the kill would have lost before the game followed play.
        inLevel += !found.hog.empty() && found.hog.begin()->second < 12;
        withKey += found.pools.count("harbour") && found.pools.at("harbour").find("harbour:key/") != std::string::npos;
        for (const auto& [field, state] : found.fields)
            safeHalf += field == "study:safe" && state.find("cur_combination=\"3") != std::string::npos;
    };
    PlayEpisodes(episodes, light ? 2 : 4, kFollowScript, copySeed, checks);
    int survived = 0;
    for (const Episode& e : episodes)
        survived += e.phase == 3 && e.errors.empty();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "play on disk: " << survived << " of " << episodes.size()
              << " restarts found the moment written last, no older than two seconds; " << inLevel
              << " went on in the hidden-object level with things found, " << withKey
              << " had the chest's key in the bag, " << safeHalf << " found the safe half keyed in; " << seconds
              << " s\n";
    EXPECT_EQ(size_t(survived), episodes.size());
    EXPECT_GE(episodes.size(), light ? 4u : 20u);
    if (!light) {
        EXPECT_GT(inLevel, 0);
        EXPECT_GT(withKey, 0);
        EXPECT_GT(safeHalf, 0);
    }
}

} // namespace
} // namespace Quib::Playthrough
