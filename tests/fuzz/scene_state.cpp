// Any bytes as the saved state of a scene of the game's data: the first
// line names the scene (one of data/scenes/), the rest is its [Scenes]
// value in the player's profile. The scene loads with that state, as when
// a game is continued, and its state is saved as on leaving it, into the
// profile file. Loaded again from that file, the scene must save the same
// state.
// The target works in a folder of its own: give it absolute paths.
#include "FuzzSupport.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Singletone.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace Quib;

// The player's folder. At exit the game's objects go first: the profiles
// write themselves into the folder as they go.
struct UserFolder : Fuzz::ScratchFolder {
    ~UserFolder() { SingletoneBase::DestroyAll(); }
};

const Fuzz::ScratchFolder& User()
{
    static UserFolder user;
    return user;
}

// The scenes of the game's data; the game's data folder becomes the
// working folder, a scratch folder the player's.
const std::set<std::string>& Scenes()
{
    static const std::set<std::string> scenes = [] {
#ifdef QUIB_GAME_DATA
        std::filesystem::current_path(QUIB_GAME_DATA);
#endif
        std::set<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("data/scenes", ignored))
            if (entry.path().extension() == ".xml")
                names.insert(entry.path().stem().string());
        if (names.empty())
            Fuzz::Fail("no scenes: the target runs on the generated game data");
        SetUserDataFolder(Utf8ToUtf16(User().Path()));
        ProcessLog::GetInstance()->Open(User().Path() + "/log.html");
        LoadGameSettings();
        return names;
    }();
    return scenes;
}

// The scene loaded as on continuing a game, then left: its state is saved
// into the profile and the profile to its file. The saved state.
std::string LoadAndLeave(const std::string& name)
{
    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    controller.ClearLevels();
    if (!controller.GetOrLoadScene(name))
        Fuzz::Fail("no scene object");
    controller.ClearLevels();
    Profiles& profiles = Profiles::Instance();
    if (!profiles.SaveCurrent())
        Fuzz::Fail("the profile was not saved");
    std::string state;
    profiles.Lookup("Scenes", name, state);
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::set<std::string>& scenes = Scenes();
    static CapturingSink quiet; // a state that does not fit is logged; nobody needs to see it
    quiet.debugLines.clear();
    quiet.boxes.clear();

    const std::string bytes(Fuzz::Text(data, size));
    const size_t line = bytes.find('\n');
    const std::string name = bytes.substr(0, line);
    if (!scenes.count(name))
        return 0;
    const std::string state = line == std::string::npos ? std::string() : bytes.substr(line + 1);

    // A new player holding only that state.
    delete &Profiles::Instance();
    User().Clear();
    ClearDirectoryCache();
    Profiles& profiles = Profiles::Instance();
    profiles.AddProfile(u"Player");
    profiles.SelectProfile(u"Player");
    profiles.SetString("Scenes", name, state);
    const std::string saved = LoadAndLeave(name);

    // The game started again on the profile file.
    delete &Profiles::Instance();
    ClearDirectoryCache();
    if (Profiles::Instance().CurrentName() != u"Player")
        Fuzz::Fail("the player was not selected again");
    if (LoadAndLeave(name) != saved)
        Fuzz::Fail("a saved scene state loads to a different state");
    return 0;
}
