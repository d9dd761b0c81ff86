// The player's files as a player meets them, each through the real start-up
// and Play on the generated data: a profile or settings.ini cut short, made
// of random bytes, far too large, replaced by a folder or unreadable, one
// missing, two profiles of one player, kept copies that take every name,
// a file for the profiles folder, a very long name, a full disk and a
// read-only folder. Each case checks what the player is
// shown (the message boxes, text for text), what is on disk after (the
// damaged file kept byte for byte, the fresh profile saved as usual and
// found by the next start) and that the other players' files are unchanged
// byte for byte.
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "framework/files/ProfAnyVal.h"
#include "platform/TextCodecs.h"
#include "src/Profiles.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/ProgressProbe.h"
#include "tests/playthrough/SaveInterposer.h"
#include "tests/playthrough/ScriptSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace Quib::Playthrough {
namespace {

namespace fs = std::filesystem;
using Testing::TempDir;

const std::string kSavedBefore =
    ".\nThe game goes on and tries again at every save;\nwhat was saved before stays as it was.";

// Cy was named at the first start and played nothing; Ann has opened the
// crate and taken the match; Bob has opened the crate.
// Ann plays last, so she is the one a start takes.
const std::string kSeed = kTitleToMenu + NameFirstPlayer("Cy") + CreatePlayer("Bob") + kNewGame +
                          "click_item harbour/crate\nwait 2\n" + kToMainMenu + CreatePlayer("Ann") + kNewGame +
                          "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n" + kToMainMenu;

// A player who starts again: a new game, the crate opened.
const std::string kNewGameAgain = kTitleToMenu + "mark menu\n" + kNewGame + "click_item harbour/crate\nwait 2\n" +
                                  kToMainMenu;

// The next start, read at the main menu.
const std::string kRestart = kTitleToMenu + "mark restart\n";

struct Played {
    SessionResult result;
    std::map<std::string, ProgressState> marks;
};

Played Play(const std::string& script, const std::string& home, const std::string& demo,
         const std::function<void(const std::string&)>& onMark = {})
{
    Played run;
    SessionOptions options = ScriptedSession(QUIB_GAME_DATA, script, home, demo);
    options.onMark = [&](const std::string& label) {
        run.marks[label] = ReadProgress(true);
        if (onMark)
            onMark(label);
    };
    run.result = RunSession(options);
    std::string log;
    for (const std::string& line : run.result.logTail)
        log += "\n  " + line;
    EXPECT_TRUE(run.result.ok) << run.result.error << log;
    return run;
}

std::string ProfilesOf(const std::string& home)
{
    return home + "/data/Pelleranthe/profiles";
}

// The profile file of each player, by name.
std::map<std::string, std::string> FilesByPlayer(const std::string& home)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(ProfilesOf(home))) {
        if (entry.path().extension() != ".prf" || !entry.is_regular_file())
            continue;
        std::unique_ptr<IniDocument> doc;
        if (Profiles::ReadProfileFile(entry.path().string(), doc) == Profiles::ReadResult::Ok)
            files[Utf16ToUtf8(Profiles::StoredName(*doc))] = entry.path().filename().string();
    }
    return files;
}

// Every file of the profiles folder with its bytes (folders as "<folder>").
std::map<std::string, std::string> Snapshot(const std::string& home)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(ProfilesOf(home)))
        files[entry.path().filename().string()] =
            entry.is_directory() ? std::string("<folder>") : TempDir::ReadFile(entry.path().string());
    return files;
}

std::string Boxes(const SessionResult& result)
{
    std::string all;
    for (const std::string& box : result.boxes)
        all += "\n[" + box + "]";
    return all;
}

// A player file damaged as players' machines damage files.
struct Damage {
    std::string label;
    std::function<void(const std::string& path)> apply;
    bool unreadable = false; // by its permission bits, which do not stop root
};

// The damages every player file is tried with; `seed` picks the random bytes.
std::vector<Damage> FileDamages(uint32_t seed)
{
    std::string random(4096, '\0');
    for (char& c : random)
        c = char((seed = seed * 214013u + 2531011u) >> 16);
    return {
        {"cut to half its length", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
        {"random bytes",
         [random](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc) << random; }},
        {"50 MB", [](const std::string& path) { fs::resize_file(path, 50u << 20); }},
        {"a folder in its place",
         [](const std::string& path) {
             fs::remove(path);
             fs::create_directory(path);
         }},
        {"no read permission", [](const std::string& path) { fs::permissions(path, fs::perms::none); }, true},
    };
}

class PlayerFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        seed = std::make_unique<TempDir>();
        const Played run = Play(kSeed, seed->Path() + "/home", *seed / "seed.dmo");
        ASSERT_TRUE(run.result.boxes.empty()) << Boxes(run.result);
    }
    static void TearDownTestSuite() { seed.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(seed);
        home = work / "home";
        fs::copy(seed->Path() + "/home", home, fs::copy_options::recursive);
        files = FilesByPlayer(home);
        ASSERT_EQ(files.size(), 3u); // Ann, Bob and Cy, named at the first start
        before = Snapshot(home);
    }
    void TearDown() override
    {
        gSaveHook = nullptr;
        // A folder left unreadable or unwritable must not stop the clean-up.
        fs::permissions(ProfilesOf(home), fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::directory_iterator(ProfilesOf(home)))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }

    // Each case of a table starts from the players' files as the seed left
    // them; false for a case that cannot be made here.
    bool StartCase(bool first, bool byPermissions = false)
    {
        if (byPermissions && geteuid() == 0)
            return false; // permission bits do not stop root
        if (!first) {
            TearDown();
            fs::remove_all(home);
            SetUp();
        }
        return true;
    }
    std::string PathOf(const std::string& player) { return ProfilesOf(home) + "/" + files.at(player); }
    // The other players' files as they were before the run.
    void ExpectUnchanged(const std::vector<std::string>& players)
    {
        for (const std::string& player : players)
            EXPECT_EQ(TempDir::ReadFile(PathOf(player)), before.at(files.at(player))) << player;
    }
    // No save left a temporary file behind.
    void ExpectNoTemporaryFiles()
    {
        for (const auto& entry : fs::recursive_directory_iterator(home))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }

    static inline std::unique_ptr<TempDir> seed;
    TempDir work;
    std::string home;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> before;
};

// Ann's file damaged or unreadable in several ways: she is told by name at
// the start, starts a new game that is saved as usual, and finds it at the
// next start; the damaged file stays, byte for byte.
TEST_F(PlayerFiles, AnnWhoseFileCannotBeReadIsToldAndGoesOnAfresh)
{
    struct Expected {
        bool keptAside;     // moved aside to <file>.damaged; else left where it was
        std::string reason; // the start box's reason; empty: the bad-check-value box
    };
    const std::map<std::string, Expected> expected = {
        {"cut to half its length", {true, ""}},
        {"random bytes", {true, "damaged (no player's name in it)"}},
        {"50 MB", {true, "damaged (52428800 bytes, more than a profile holds)"}},
        {"a folder in its place", {false, "a folder, not a file"}},
        {"no read permission", {false, "Permission denied"}},
    };
    const std::vector<Damage> damages = FileDamages(54);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        if (!StartCase(&damage == &damages.front(), damage.unreadable))
            continue;
        const Expected& c = expected.at(damage.label);
        const std::string ann = PathOf("Ann");
        const std::string annFile = files.at("Ann");
        damage.apply(ann);
        const std::string damaged = fs::is_directory(ann) ? std::string("<folder>") : TempDir::ReadFile(ann);

        const Played run = Play(kNewGameAgain, home, work / "run.dmo");
        ASSERT_TRUE(run.marks.count("menu"));
        EXPECT_EQ(run.marks.at("menu").player, "Ann");
        EXPECT_TRUE(run.marks.at("menu").IsFresh()) << run.marks.at("menu").ToText();
        const std::string kept = annFile + ".damaged";
        std::string told;
        if (c.reason.empty())
            told = "Error!: Bad CRC: \"" + annFile + "\"\nThe profile of Ann cannot be read.\nThe file is kept as \"" +
                   kept + "\",\nand Ann starts again from the beginning with a new profile.";
        else
            told = "Error!: These player profiles cannot be used and are left out of the list:\n\"" +
                   annFile + "\": " + c.reason + (c.keptAside ? ",\n    kept as \"" + kept + "\"" : std::string()) +
                   "\nThe profile of Ann cannot be read:\nAnn starts again from the beginning with a new profile.";
        EXPECT_EQ(run.result.boxes, std::vector<std::string>{told}) << Boxes(run.result);

        // On disk: the damaged file whole, where the box says.
        const std::string keptPath = ProfilesOf(home) + "/" + (c.keptAside ? kept : annFile);
        if (damaged == "<folder>")
            EXPECT_TRUE(fs::is_directory(keptPath));
        else
            EXPECT_EQ(TempDir::ReadFile(keptPath), damaged);
        ExpectUnchanged({"Bob", "Cy"});
        ExpectNoTemporaryFiles();

        // The next start finds Ann's new game (the crate open, nothing in
        // the bag), and has nothing more to say about her.
        const Played again = Play(kRestart, home, work / "restart.dmo");
        ASSERT_TRUE(again.marks.count("restart"));
        const ProgressState& found = again.marks.at("restart");
        EXPECT_EQ(found.player, "Ann");
        EXPECT_EQ(found.items.count("harbour:crate") ? found.items.at("harbour:crate") : "", "open")
            << found.ToText();
        EXPECT_TRUE(found.pools.empty()) << found.ToText();
        for (const std::string& box : again.result.boxes)
            EXPECT_EQ(box.find("Ann"), std::string::npos) << box;
        EXPECT_EQ(again.result.boxes.empty(), c.keptAside) << Boxes(again.result);
        ExpectUnchanged({"Bob", "Cy"});
    }
}

// Bob's file cut short while Ann plays: nothing is said until Bob is
// chosen; then he is told, and his new game is his.
TEST_F(PlayerFiles, AnotherPlayersDamagedFileIsToldWhenHeIsChosen)
{
    const std::string bob = PathOf("Bob");
    fs::resize_file(bob, fs::file_size(bob) / 2);
    const std::string damaged = TempDir::ReadFile(bob);
    const Played run = Play(kTitleToMenu + "mark ann\n" + ChoosePlayer("Bob") + "mark bob\n" + kNewGame +
                             "click_item harbour/crate\nwait 2\nclick_item harbour/match\nwait 2\n" + kToMainMenu,
                         home, work / "run.dmo");
    ASSERT_TRUE(run.marks.count("bob"));
    EXPECT_EQ(run.marks.at("ann").player, "Ann");
    EXPECT_EQ(run.marks.at("bob").player, "Bob");
    EXPECT_TRUE(run.marks.at("bob").IsFresh()) << run.marks.at("bob").ToText();
    EXPECT_EQ(run.result.boxes,
              std::vector<std::string>{"Error!: Bad CRC: \"" + files.at("Bob") +
                                       "\"\nThe profile of Bob cannot be read.\nThe file is kept as \"" +
                                       files.at("Bob") + ".damaged\",\nand Bob starts again from the beginning with a "
                                       "new profile."})
        << Boxes(run.result);
    EXPECT_EQ(TempDir::ReadFile(bob + ".damaged"), damaged);
    ExpectUnchanged({"Ann", "Cy"});
    const Played again = Play(kRestart, home, work / "restart.dmo");
    const ProgressState& found = again.marks.at("restart");
    EXPECT_EQ(found.player, "Bob");
    EXPECT_EQ(found.pools.size(), 1u) << found.ToText(); // the match
    EXPECT_TRUE(again.result.boxes.empty()) << Boxes(again.result);
}

// Ann's file gone: as with a name settings.ini holds but no file has, the
// first player in name order is taken, and nothing is damaged or lost.
TEST_F(PlayerFiles, AMissingProfileLeavesTheFirstPlayer)
{
    fs::remove(PathOf("Ann"));
    const Played run = Play(kTitleToMenu + "mark menu\nclick_button play\nwait_board GameBoard:harbour\nwait 2\n"
                                        "click_item harbour/match\nwait 2\n" + kToMainMenu,
                         home, work / "run.dmo");
    EXPECT_EQ(run.marks.at("menu").player, "Bob");
    EXPECT_TRUE(run.result.boxes.empty()) << Boxes(run.result);
    ExpectUnchanged({"Cy"});
    const Played again = Play(kRestart, home, work / "restart.dmo");
    EXPECT_EQ(again.marks.at("restart").player, "Bob");
    EXPECT_EQ(again.marks.at("restart").pools.size(), 1u) << again.marks.at("restart").ToText();
    EXPECT_EQ(FilesByPlayer(home).size(), 2u);
}

// Saves that fail, as on a full disk or in a folder that cannot be written:
// Ann is told once, with the folder and the system's reason, her last good
// file stays whole, and the next save after the disk has room again goes
// through.
struct FailingDisk {
    static inline std::string folder;
    static inline int error = 0;
    static inline SaveStage stage = SaveStage::Written;

    static int Hook(SaveStage at, int fd, const char* path)
    {
        if (at != stage || error == 0)
            return 0;
        std::string file = path ? path : "";
        if (at == SaveStage::Written) {
            char link[4096];
            const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
            file.assign(link, size_t(std::max<ssize_t>(length, 0)));
        }
        return file.rfind(folder, 0) == 0 ? error : 0;
    }
};

TEST_F(PlayerFiles, AFullDiskOrAReadOnlyFolderIsToldOnceAndTheLastGoodFileStays)
{
    struct Case {
        const char* label;
        SaveStage stage;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"a full disk", SaveStage::Written, ENOSPC, "No space left on device"},
        {"a read-only disk", SaveStage::Opening, EROFS, "Read-only file system"},
        {"a folder without write permission", SaveStage::Opening, 0, "Permission denied"},
    };
    // Play goes on into the harbour (a save), lights the lantern (a
    // milestone, a save), and back to the menu; the disk then has room
    // again, and the next Play saves.
    const std::string script = kTitleToMenu + "click_button play\nwait_board GameBoard:harbour\nwait 2\n"
                                              "use_item match harbour/lantern\nwait 3\n" +
                               kToMainMenu + "mark freed\nclick_button play\nwait_board GameBoard:harbour\nwait 2\n" +
                               kToMainMenu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool chmodded = c.error == 0;
        if (!StartCase(&c == &cases[0], chmodded))
            continue;
        const std::string data = home + "/data/Pelleranthe";
        FailingDisk::folder = data + "/";
        FailingDisk::error = c.error;
        FailingDisk::stage = c.stage;
        gSaveHook = &FailingDisk::Hook;
        if (chmodded)
            fs::permissions(ProfilesOf(home), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        const std::string annBefore = TempDir::ReadFile(PathOf("Ann"));
        std::map<std::string, std::string> atFreed;
        const Played run = Play(script, home, work / "run.dmo", [&](const std::string&) {
            atFreed = Snapshot(home);
            FailingDisk::error = 0;
            if (chmodded)
                fs::permissions(ProfilesOf(home), fs::perms::owner_write, fs::perm_options::add);
        });
        gSaveHook = nullptr;
        ASSERT_FALSE(atFreed.empty()) << "the script did not reach its mark";
        // While the disk was full: nothing written, the old files whole.
        EXPECT_EQ(atFreed, before);
        EXPECT_EQ(run.result.boxes, std::vector<std::string>{"Progress not saved: The progress of Ann cannot be saved:"
                                                             "\nthe folder \"" + ProfilesOf(home) +
                                                             "\" cannot be written\n(" + c.reason + ")" + kSavedBefore})
            << Boxes(run.result);
        ExpectUnchanged({"Bob", "Cy"});
        ExpectNoTemporaryFiles();
        // Then saved as usual: the lantern lit.
        EXPECT_NE(TempDir::ReadFile(PathOf("Ann")), annBefore);
        const Played again = Play(kRestart, home, work / "restart.dmo");
        const ProgressState& found = again.marks.at("restart");
        EXPECT_EQ(found.player, "Ann");
        EXPECT_EQ(found.items.count("harbour:lantern") ? found.items.at("harbour:lantern") : "", "lit")
            << found.ToText();
        EXPECT_TRUE(again.result.boxes.empty()) << Boxes(again.result);
    }
}

// settings.ini damaged in several ways no longer says who played last:
// nobody else's profile is played in Ann's place. The start says so in one
// box and the list opens by itself; a click beside it does not close it.
// Bob is chosen and played; settings.ini is kept aside whole, the new one
// names Bob, and Ann's and Cy's files are unchanged.
TEST_F(PlayerFiles, ADamagedSettingsFileLeavesTheChoiceOfPlayerToThePlayer)
{
    const std::map<std::string, std::string> reasons = {
        {"cut to half its length", "cut short"},
        {"cut inside the name", "cut short"},
        {"random bytes", "not text"},
        {"50 MB", "larger than " + std::to_string(Profiles::kMaxSettingsBytes) + " bytes"},
        {"a folder in its place", "a folder, not a file"},
        {"no read permission", "Permission denied"},
    };
    std::vector<Damage> damages = FileDamages(61);
    damages.push_back(
        {"cut inside the name", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 4); }});
    const std::string script = kTitleToMenu + "wait 1\nmark menu\nclick 8 8\nwait 1\nmark beside\n" +
                               "click_profile Bob\nwait 0.5\nclick_button back\nwait 1.5\nmark chosen\n" +
                               "click_button play\nwait_board GameBoard:harbour\nwait 2\n"
                               "click_item harbour/match\nwait 2\n" +
                               kToMainMenu;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        if (!StartCase(&damage == &damages.front(), damage.unreadable))
            continue;
        const std::string settings = home + "/data/Pelleranthe/settings.ini";
        damage.apply(settings);
        const std::string damaged = fs::is_directory(settings) ? std::string("<folder>")
                                                               : TempDir::ReadFile(settings);
        const std::string bob = TempDir::ReadFile(PathOf("Bob"));

        const Played run = Play(script, home, work / "run.dmo");
        ASSERT_TRUE(run.marks.count("chosen"));
        EXPECT_EQ(run.marks.at("menu").player, "");
        EXPECT_EQ(run.marks.at("beside").player, "");
        EXPECT_EQ(run.marks.at("chosen").player, "Bob");
        EXPECT_EQ(run.result.boxes,
                  std::vector<std::string>{"Error!: \"settings.ini\" is damaged (" + reasons.at(damage.label) +
                                           "):\nthe game cannot tell who played last.\nChoose your player in the "
                                           "list;\nthe damaged file is then kept as \"settings.ini.damaged\"."})
            << Boxes(run.result);

        // On disk: the damaged file whole, aside; the new one names Bob,
        // whose file holds what he played; nobody else's file changed.
        if (damaged == "<folder>")
            EXPECT_TRUE(fs::is_directory(settings + ".damaged"));
        else
            EXPECT_EQ(TempDir::ReadFile(settings + ".damaged"), damaged);
        IniDocumentW named;
        ASSERT_TRUE(LoadIniFileW(named, settings));
        EXPECT_EQ(named.FindKey(u"Main", u"Profile").Value(), u"\"Bob\"");
        EXPECT_NE(TempDir::ReadFile(PathOf("Bob")), bob);
        ExpectUnchanged({"Ann", "Cy"});
        ExpectNoTemporaryFiles();

        const Played again = Play(kRestart, home, work / "restart.dmo");
        const ProgressState& found = again.marks.at("restart");
        EXPECT_EQ(found.player, "Bob");
        EXPECT_EQ(found.pools.size(), 1u) << found.ToText(); // the match
        EXPECT_TRUE(again.result.boxes.empty()) << Boxes(again.result);
        ExpectUnchanged({"Ann", "Cy"});
    }
}

// A second profile of Ann: her old file come back after she started
// afresh, an older copy of her file, a stray file holding her name. The
// one saved last is played, the other kept aside whole, and the box names
// both.
TEST_F(PlayerFiles, OfTwoProfilesOfOnePlayerTheNewerIsPlayedAndTheOtherKeptAside)
{
    struct Case {
        const char* label;
        const char* twin; // the other file, holding a fresh game of Ann's
        bool twinIsNewer;
    };
    const Case cases[] = {
        {"her old file come back, her new one fresh", "profile7.prf", true},
        {"an older fresh copy after hers in name order", "profile7.prf", false},
        {"a stray older a.prf", "a.prf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartCase(&c == &cases[0]);
        // Cy's file, which holds a game not begun, made Ann's.
        IniDocument fresh;
        ASSERT_TRUE(LoadIniFile(fresh, PathOf("Cy")));
        fresh.GetOrAddKey(fresh.AddSection("Main"), "Name").SetValue(HexEncodeW(u"Ann"));
        fresh.GetOrAddKey(fresh.AddSection("Main"), "CRC").SetValue(std::to_string(Profiles::CheckValue(fresh)));
        const std::string twin = ProfilesOf(home) + "/" + c.twin;
        ASSERT_TRUE(SaveIniFile(twin, fresh));
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(twin, now - std::chrono::hours(c.twinIsNewer ? 1 : 2));
        fs::last_write_time(PathOf("Ann"), now - std::chrono::hours(c.twinIsNewer ? 2 : 1));
        const std::string played = c.twinIsNewer ? c.twin : files.at("Ann");
        const std::string aside = c.twinIsNewer ? files.at("Ann") : c.twin;
        const std::string asideBytes = TempDir::ReadFile(ProfilesOf(home) + "/" + aside);

        const Played run = Play(kTitleToMenu + "mark menu\n", home, work / "run.dmo");
        ASSERT_TRUE(run.marks.count("menu"));
        const ProgressState& found = run.marks.at("menu");
        EXPECT_EQ(found.player, "Ann");
        EXPECT_EQ(found.IsFresh(), c.twinIsNewer) << found.ToText();
        EXPECT_EQ(run.result.boxes,
                  std::vector<std::string>{"Error!: These player profiles cannot be used and are left out of the "
                                           "list:\n\"" +
                                           aside + "\": an older profile of Ann (the newer one is \"" + played +
                                           "\"),\n    kept as \"" + aside + ".damaged\""})
            << Boxes(run.result);
        EXPECT_FALSE(fs::exists(ProfilesOf(home) + "/" + aside));
        EXPECT_EQ(TempDir::ReadFile(ProfilesOf(home) + "/" + aside + ".damaged"), asideBytes);
        EXPECT_EQ(FilesByPlayer(home).at("Ann"), played);
        ExpectUnchanged({"Bob", "Cy"});

        const Played again = Play(kRestart, home, work / "restart.dmo");
        EXPECT_EQ(again.marks.at("restart").IsFresh(), c.twinIsNewer) << again.marks.at("restart").ToText();
        EXPECT_TRUE(again.result.boxes.empty()) << Boxes(again.result);
    }
}

// Ann's file damaged while every name a damaged file is kept under is taken
// by copies kept before: the boxes say that those copies are why her file
// stays where it is and her progress cannot be saved; nothing is lost.
TEST_F(PlayerFiles, KeptCopiesThatTakeEveryNameAreToldAsTheReason)
{
    const std::string ann = PathOf("Ann");
    const std::string annFile = files.at("Ann");
    fs::resize_file(ann, fs::file_size(ann) / 2);
    const std::string damaged = TempDir::ReadFile(ann);
    for (int n = 1; n <= 99; ++n)
        work.WriteFile("copies/" + annFile + ".damaged" + (n > 1 ? std::to_string(n) : ""),
                       "copy " + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(work / "copies"))
        fs::copy_file(entry.path(), ProfilesOf(home) + "/" + entry.path().filename().string());

    const Played run = Play(kNewGameAgain, home, work / "run.dmo");
    const std::string copies = "\"" + annFile + ".damaged\" to \"" + annFile +
                               ".damaged99\"\nall hold copies kept before";
    EXPECT_EQ(run.result.boxes,
              (std::vector<std::string>{"Progress not saved: The progress of Ann cannot be saved:\nthe damaged \"" +
                                            annFile + "\" cannot be kept aside:\n" + copies + kSavedBefore,
                                        "Error!: Bad CRC: \"" + annFile +
                                            "\"\nThe profile of Ann cannot be read.\nThe file is left as it is:\n" +
                                            copies +
                                            ",\nand Ann starts again from the beginning with a new "
                                            "profile."}))
        << Boxes(run.result);
    EXPECT_EQ(TempDir::ReadFile(ann), damaged);
    for (const auto& entry : fs::directory_iterator(work / "copies"))
        EXPECT_EQ(TempDir::ReadFile(ProfilesOf(home) + "/" + entry.path().filename().string()),
                  TempDir::ReadFile(entry.path().string()));
    ExpectUnchanged({"Bob", "Cy"});
    ExpectNoTemporaryFiles();
}

// The profiles folder replaced by a file: told at the start, the file kept
// aside whole, and the new player's progress saved in a new folder.
TEST_F(PlayerFiles, AFileInPlaceOfTheProfilesFolderIsToldAtTheStart)
{
    fs::rename(ProfilesOf(home), work / "players");
    const std::string file = "not a folder\n";
    work.WriteFile("file", file);
    fs::copy_file(work / "file", ProfilesOf(home));
    const Played run = Play(kTitleToMenu + NameFirstPlayer("Dee") + kNewGame +
                                "click_item harbour/crate\nwait 2\n" + kToMainMenu,
                            home, work / "run.dmo");
    EXPECT_EQ(run.result.boxes,
              std::vector<std::string>{
                  "Error!: The profiles folder \"" + ProfilesOf(home) +
                  "\" is a file, not a folder;\nit is kept as \"profiles.damaged\",\nand a new "
                  "folder holds the profiles from now on."})
        << Boxes(run.result);
    EXPECT_EQ(TempDir::ReadFile(home + "/data/Pelleranthe/profiles.damaged"), file);
    EXPECT_EQ(FilesByPlayer(home).size(), 1u);
    const Played again = Play(kRestart, home, work / "restart.dmo");
    const ProgressState& found = again.marks.at("restart");
    EXPECT_EQ(found.player, "Dee");
    EXPECT_EQ(found.items.count("harbour:crate") ? found.items.at("harbour:crate") : "", "open") << found.ToText();
    EXPECT_TRUE(again.result.boxes.empty()) << Boxes(again.result);
}

// A player's name as long as 32,750 characters, in a profile whose check
// value is right: settings.ini holds it, so every start finds that player
// again, with nothing to say.
TEST_F(PlayerFiles, APlayerWithAVeryLongNameIsFoundAgainAtEveryStart)
{
    const std::u16string name(32750, u'L');
    IniDocument doc;
    ASSERT_TRUE(LoadIniFile(doc, PathOf("Cy")));
    doc.GetOrAddKey(doc.AddSection("Main"), "Name").SetValue(HexEncodeW(name));
    doc.GetOrAddKey(doc.AddSection("Main"), "CRC").SetValue(std::to_string(Profiles::CheckValue(doc)));
    ASSERT_TRUE(SaveIniFile(ProfilesOf(home) + "/long.prf", doc));
    IniDocumentW settings;
    settings.GetOrAddKey(settings.AddSection(u"Main"), u"Profile").SetValue(u"\"" + name + u"\"");
    const std::string settingsPath = home + "/data/Pelleranthe/settings.ini";
    ASSERT_TRUE(SaveIniFileW(settingsPath, settings));
    const std::string written = TempDir::ReadFile(settingsPath);
    ASSERT_GT(written.size(), 64u << 10);
    for (int start = 0; start < 2; ++start) {
        const Played run = Play(kRestart, home, work / "run.dmo");
        EXPECT_EQ(run.marks.at("restart").player, Utf16ToUtf8(name)) << start;
        EXPECT_TRUE(run.result.boxes.empty()) << Boxes(run.result);
        EXPECT_EQ(TempDir::ReadFile(settingsPath), written);
        EXPECT_FALSE(fs::exists(settingsPath + ".damaged"));
        ExpectUnchanged({"Ann", "Bob", "Cy"});
    }
}

} // namespace
} // namespace Quib::Playthrough
