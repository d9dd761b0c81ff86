#include "src/GameControllerCommon.h"

#include "src/Profiles.h"
#include "src/Scenario.h"
#include "src/PsdPicture.h"

#include <algorithm>

namespace Quib {

GameControllerCommon& GameControllerCommon::Instance()
{
    std::lock_guard lock(InstanceMutex());
    GameControllerCommon* instance = Singletone<GameControllerCommon>::Instance();
    if (!instance) {
        instance = new GameControllerCommon();
        SetInstance(instance);
    }
    return *instance;
}

GameControllerCommon* GameControllerCommon::Existing()
{
    std::lock_guard lock(InstanceMutex());
    return Singletone<GameControllerCommon>::Instance();
}

GameControllerCommon::GameControllerCommon() : player(std::make_unique<PlayerInfo>())
{
    progress = player.get();
}

GameControllerCommon::~GameControllerCommon()
{
    std::lock_guard lock(InstanceMutex());
    if (Singletone<GameControllerCommon>::Instance() == this)
        SetInstance(nullptr);
}

void GameControllerCommon::LoadProgress()
{
    progressOf = Profiles::Instance().CurrentFile();
    player->Load();
    Scenario::Instance().LoadAll();
}

void GameControllerCommon::SaveProgress()
{
    Profiles::Instance().SaveCurrent();
}

void GameControllerCommon::StoreMoment()
{
    // Only into the profile it was loaded from: while the profile screen
    // makes another one current, the player playing is not that one.
    if (progressOf.empty() || progressOf != Profiles::Instance().CurrentFile())
        return;
    const auto controllers = levelControllers; // a store may register a controller
    for (LevelCacheController* controller : controllers)
        controller->StoreAll();
    StoreAllLevelInfos();
    player->Save();
}

void GameControllerCommon::RegisterLevelController(LevelCacheController* controller, ControllerCallback clear)
{
    clearCallbacks[controller] = std::move(clear);
    if (std::find(levelControllers.begin(), levelControllers.end(), controller) == levelControllers.end())
        levelControllers.push_back(controller);
}

void GameControllerCommon::UnregisterLevelController(const LevelCacheController* controller)
{
    clearCallbacks.erase(controller);
    std::erase(levelControllers, controller);
}

void GameControllerCommon::ReleaseActiveLevel()
{
    // The callback may make another level active; it is cleared first so a
    // nested release cannot call it twice.
    const ControllerCallback release = releaseCallback;
    releaseCallback = ControllerCallback();
    if (release)
        release();
    activeLevel = nullptr;
}

void GameControllerCommon::ReleaseAll()
{
    ReleaseActiveLevel();
    // The caches store their levels as they let them go; the save after
    // writes them once.
    Profiles& profiles = Profiles::Instance();
    profiles.StoreWithoutWriting([this] {
        const auto callbacks = clearCallbacks; // a callback may change the map
        for (const auto& [controller, clear] : callbacks)
            if (clear)
                clear();
    });
    if (profiles.LoadCurrent())
        SaveProgress();
    // What is left of the progress is no player's until the next is loaded.
    progressOf.clear();
}

void GameControllerCommon::SetActiveLevel(LevelBase* level, ControllerCallback release)
{
    activeLevel = level;
    releaseCallback = std::move(release);
}

void GameControllerCommon::SetSharedPicture(SharedPicture which, std::unique_ptr<PsdPicture> picture)
{
    sharedPictures[which] = std::move(picture);
}

void GameControllerCommon::FreeSharedPictures()
{
    for (auto& picture : sharedPictures)
        picture.reset();
}

void LoadCommonLayouts()
{
    static const struct {
        GameControllerCommon::SharedPicture which;
        const char* folder;
    } kLayouts[] = {
        {GameControllerCommon::PICTURE_RAMKA, "data/gui/ramka/"},
        {GameControllerCommon::PICTURE_NOTEBOOK, "data/gui/notebook/"},
        {GameControllerCommon::PICTURE_INGAMEMENU, "data/gui/ingamemenu/"},
        {GameControllerCommon::PICTURE_OPTIONS, "data/gui/options/"},
    };
    GameControllerCommon& controller = GameControllerCommon::Instance();
    for (const auto& layout : kLayouts)
        controller.SetSharedPicture(layout.which, std::make_unique<PsdPicture>(layout.folder, true));
}

PsdPicture* GetTutorialFrameLayout()
{
    GameControllerCommon& controller = GameControllerCommon::Instance();
    PsdPicture* picture = controller.GetSharedPicture(GameControllerCommon::PICTURE_RAMKA_TUTORIAL);
    if (!picture) {
        controller.SetSharedPicture(GameControllerCommon::PICTURE_RAMKA_TUTORIAL,
                                    std::make_unique<PsdPicture>("data/gui/ramka_tutorial/", true));
        picture = controller.GetSharedPicture(GameControllerCommon::PICTURE_RAMKA_TUTORIAL);
    }
    return picture;
}

} // namespace Quib
