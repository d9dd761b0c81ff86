// Any bytes as a player's profile file and, after a line "====", as the
// settings.ini that names the current player. The game's values are read
// from the profile as at the start of a game: the player's values and
// notebook, every journal kept in it and every level record. They are
// saved as the game saves them; the files written must select the same
// player, keep the rest of settings.ini (a damaged one names nobody, and
// is kept aside, whole, once the player has chosen), and read back to
// values that save to the same profile.
#include "FuzzSupport.h"
#include "ProfileFuzz.h"
#include "framework/files/IniFile.h"
#include "framework/files/StringUtils.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/LevelInfo.h"
#include "src/PlayerInfo.h"
#include "src/Scenario.h"
#include "src/game/quest/QstBookRecord.h"

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Quib;

// The game's profile registry on the scratch player folder, gone with the
// object (writing what it holds, as at the game's exit).
class Registry {
public:
    explicit Registry(const std::u16string& folder)
    {
        SetUserDataFolder(folder);
        ClearDirectoryCache();
    }
    ~Registry() { delete Profiles::Existing(); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    Profiles& operator*() const { return Profiles::Instance(); }
};

using Keys = std::vector<std::tuple<std::string, std::string, std::string>>;
using KeysW = std::vector<std::tuple<std::u16string, std::u16string, std::u16string>>;

// The values of a game as read from the current profile, and saved into it
// again: the player, the journals of the notebook, the level records.
struct GameValues {
    float timePlayed = 0, progress = 0;
    bool gameComplete = false, showTutorial = false, tutorialHogItems = false, tutorialHogHint = false;
    int32_t tutorialStep = 0;
    std::vector<std::tuple<std::string, int32_t, bool, std::vector<std::pair<std::string, int32_t>>>> journals;
    std::vector<std::tuple<std::string, bool, float>> levels;

};

// The same values but for the rounding of the written numbers (time,
// progress, level values), which the saved text itself shows.
bool SameButRounding(const GameValues& a, const GameValues& b)
{
    if (a.levels.size() != b.levels.size())
        return false;
    for (size_t i = 0; i < a.levels.size(); ++i)
        if (std::get<0>(a.levels[i]) != std::get<0>(b.levels[i]) || std::get<1>(a.levels[i]) != std::get<1>(b.levels[i]))
            return false;
    return std::tie(a.gameComplete, a.showTutorial, a.tutorialHogItems, a.tutorialHogHint, a.tutorialStep, a.journals) ==
           std::tie(b.gameComplete, b.showTutorial, b.tutorialHogItems, b.tutorialHogHint, b.tutorialStep, b.journals);
}

GameValues LoadAndSave(Profiles& profiles)
{
    GameValues values;
    PlayerInfo player;
    player.Load();
    // Every journal the notebook holds is read as a journal opening reads
    // it, and stored again as adding a record stores it.
    for (auto& [name, entry] : player.notebook) {
        QstBookRecord record;
        record.Read(*entry);
        record.Write(*entry);
        values.journals.emplace_back(name, record.page, record.isNew, record.entries);
    }
    Scenario& scenario = Scenario::Instance();
    scenario.ClearLevels();
    // [Levels] holds the level records and the player's time played.
    for (const auto& [section, key, value] : Fuzz::KeysOf(*profiles.Entries().at(profiles.CurrentName()).document))
        if (section == "Levels" && key != "TimePlayed")
            scenario.GetLevelInfo(key);
    for (const auto& level : scenario.levels) {
        const auto* info = static_cast<const LevelInfo*>(level.get());
        values.levels.emplace_back(info->levelName, info->passed, info->value);
    }
    StoreAllLevelInfos();
    player.Save();
    scenario.ClearLevels();
    values.timePlayed = player.timePlayed;
    values.progress = player.progress;
    values.gameComplete = player.gameComplete;
    values.showTutorial = player.showTutorial;
    values.tutorialHogItems = player.tutorialHogItems;
    values.tutorialHogHint = player.tutorialHogHint;
    values.tutorialStep = player.currentTutorialStep;
    return values;
}

// The keys of settings.ini other than the current player's name.
KeysW OtherSettings(const std::string& path)
{
    IniDocumentW settings;
    LoadIniFileW(settings, path);
    KeysW keys = Fuzz::KeysOf(settings);
    std::erase_if(keys, [](const auto& key) {
        return EqualsNoCase(Utf16ToUtf8(std::get<0>(key)), "Main") && EqualsNoCase(Utf16ToUtf8(std::get<1>(key)), "Profile");
    });
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ScratchFolder user;
    static CapturingSink quiet; // damaged profiles are reported; nobody needs to see it
    Fuzz::StartUserFolder(user, quiet);
    const std::string bytes(Fuzz::Text(data, size));
    const size_t split = bytes.find("\n====\n");
    user.Write("profiles/profile0.prf", bytes.substr(0, split));
    if (split != std::string::npos)
        user.Write("settings.ini", bytes.substr(split + 6));
    ClearDirectoryCache();
    const std::string settingsPath = user.Path() + "/settings.ini";
    const KeysW otherSettings = OtherSettings(settingsPath);

    const std::u16string folder = Utf8ToUtf16(user.Path());
    std::u16string name;
    GameValues first;
    Keys saved;
    bool chosen = false;
    {
        const Registry registry(folder);
        Profiles& profiles = *registry;
        // A damaged settings.ini names nobody: the player chooses, here the
        // one profile there is.
        if (profiles.LastPlayerUnknown()) {
            if (profiles.HasCurrent())
                Fuzz::Fail("a player was taken from a damaged settings.ini");
            profiles.SelectProfile(profiles.CopyKeysToVector().front());
            chosen = true;
        }
        if (!profiles.LoadCurrent())
            return 0;
        name = profiles.CurrentName();
        first = LoadAndSave(profiles);
        if (!profiles.SaveCurrent())
            Fuzz::Fail("a loaded profile was not saved");
        saved = Fuzz::KeysOf(*profiles.Entries().at(name).document);
    }
    // A settings.ini the game finds damaged is kept whole beside the new
    // one, which holds the player's name alone; any other keeps the rest.
    const std::string damagedSettings = Fuzz::ReadBack(settingsPath + ".damaged");
    if (chosen != std::filesystem::exists(settingsPath + ".damaged"))
        Fuzz::Fail(chosen ? "the damaged settings.ini was not kept aside" : "a whole settings.ini was kept aside");
    if (chosen) {
        if (split == std::string::npos || damagedSettings != bytes.substr(split + 6))
            Fuzz::Fail("the damaged settings.ini was not kept whole");
        if (!OtherSettings(settingsPath).empty())
            Fuzz::Fail("the settings.ini written for a damaged one holds more than the player's name");
    } else if (OtherSettings(settingsPath) != otherSettings) {
        Fuzz::Fail("saving the player's name changed the rest of settings.ini");
    }

    const Registry registry(folder);
    Profiles& again = *registry;
    if (again.CurrentName() != name)
        Fuzz::Fail("settings.ini did not select the saved player");
    if (!again.LoadCurrent())
        Fuzz::Fail("a profile the game wrote does not load");
    const GameValues second = LoadAndSave(again);
    if (Fuzz::KeysOf(*again.Entries().at(name).document) != saved)
        Fuzz::Fail("the saved values saved again differently");
    if (!SameButRounding(first, second))
        Fuzz::Fail("the saved values read back differently");
    return 0;
}
