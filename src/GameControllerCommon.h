#pragma once
#include "framework/files/Singletone.h"
#include "src/LevelBase.h"
#include "src/PlayerInfo.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quib {

class PsdPicture;

// What a level controller registers with the common controller.
using ControllerCallback = std::function<void()>;

// A level controller with a cache of levels the common controller clears
// and whose state it stores into the profile with every save.
class LevelCacheController {
public:
    virtual ~LevelCacheController() = default;
    virtual void ClearLevels() = 0;
    // The state of every cached level into the current profile (no write).
    virtual void StoreAll() {}
};

// The active level (one across every level kind), the release and cache-clear
// calls of the level controllers, and the player's progress.
class GameControllerBase {
public:
    virtual ~GameControllerBase() = default;
    virtual void LoadProgress() = 0;
    virtual void SaveProgress() = 0;

    LevelBase* activeLevel = nullptr;
    PlayerInfoBase* progress = nullptr;
    ControllerCallback releaseCallback;
    // One per level controller, by the controller's address.
    std::map<const LevelCacheController*, ControllerCallback> clearCallbacks;
    // The level controllers in the order they registered, for the saves.
    std::vector<LevelCacheController*> levelControllers;
};

// The game-wide controller: progress, the active level, the shared screen
// pictures. One instance, made on first use and destroyed with the other
// singletons at exit.
class GameControllerCommon : public GameControllerBase, public Singletone<GameControllerCommon> {
public:
    static constexpr size_t kSharedPictureCount = 5;
    enum SharedPicture : size_t { PICTURE_RAMKA, PICTURE_NOTEBOOK, PICTURE_INGAMEMENU, PICTURE_OPTIONS,
                                  PICTURE_RAMKA_TUTORIAL };

    static GameControllerCommon& Instance();
    // The instance when one exists (null after exit has destroyed it).
    static GameControllerCommon* Existing();

    GameControllerCommon();
    ~GameControllerCommon() override;

    // PlayerInfo::Load, then Scenario::LoadAll.
    void LoadProgress() override;
    // Writes the profile file (Profiles::SaveCurrent), whose save hook
    // stores the moment first (StoreMoment).
    void SaveProgress() override;
    // The one moment of the game into the current profile, without writing
    // it: every level controller's levels (in the order the controllers
    // registered), the level records, then the player values. The profile
    // registry's save hook. Nothing unless the current profile is the one
    // the progress was loaded from (LoadProgress; ReleaseAll lets go).
    void StoreMoment();
    // Registers a level controller: its cache clear and its store; a
    // controller registered before keeps its place.
    void RegisterLevelController(LevelCacheController* controller, ControllerCallback clear);
    void UnregisterLevelController(const LevelCacheController* controller);
    // Calls and clears the release callback; no level is active afterwards.
    void ReleaseActiveLevel();
    // Releases the active level, clears every level cache, and saves the
    // progress when a profile is current.
    void ReleaseAll();
    // Makes the level the active one, released through the callback.
    void SetActiveLevel(LevelBase* level, ControllerCallback release);
    // The name of the active level; empty when none is.
    std::string ActiveLevelName() const { return activeLevel ? activeLevel->levelName : std::string(); }

    // The shared pictures; null when not loaded.
    PsdPicture* GetSharedPicture(SharedPicture which) const { return sharedPictures[which].get(); }
    void SetSharedPicture(SharedPicture which, std::unique_ptr<PsdPicture> picture);
    // Frees every shared picture.
    void FreeSharedPictures();

    PlayerInfo& Player() { return *player; }

private:
    std::unique_ptr<PlayerInfo> player;
    std::string progressOf; // the profile file the progress was loaded from
    std::array<std::unique_ptr<PsdPicture>, kSharedPictureCount> sharedPictures;
};

// Loads data/gui/ramka/, notebook/, ingamemenu/ and options/ (with their
// images) into the common controller.
void LoadCommonLayouts();
// The shared layout data/gui/ramka_tutorial/, loaded on first use.
PsdPicture* GetTutorialFrameLayout();

} // namespace Quib
