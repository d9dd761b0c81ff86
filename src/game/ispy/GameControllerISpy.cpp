#include "src/game/ispy/GameControllerISpy.h"

#include "src/GameControllerCommon.h"

#include <memory>

namespace Quib {

GameControllerISpy& GameControllerISpy::Instance()
{
    // Never destroyed: its levels are let go by ClearLevels (the common
    // controller's ReleaseAll at exit); a destructor running after the
    // pictures' registries are gone would touch them.
    static auto* controller = new GameControllerISpy();
    return *controller;
}

TLevel* GameControllerISpy::GetCurrentLevel()
{
    // The common controller may have been made anew since this one
    // registered its clear call (a new run of the shell in one process).
    if (!GameControllerCommon::Instance().clearCallbacks.count(this))
        RegisterForClear();
    return GetLevel([](const std::string& name) {
        auto level = std::make_unique<TLevel>(name);
        level->Load();
        return level;
    });
}

void GameControllerISpy::ClearLevels()
{
    for (auto& [name, level] : levels)
        level->SaveState();
    GameControllerDer<TLevel>::ClearLevels();
}

void GameControllerISpy::UnloadLevels()
{
    StoreAll();
}

void GameControllerISpy::StoreAll()
{
    // Whether a level is active or not: a scene is usually the active level
    // by now, and the levels visited before are still to be stored.
    for (auto& [name, level] : levels)
        level->SaveState();
}

TLevel* GameControllerISpy::FindLevel(const std::string& name) const
{
    auto it = levels.find(name);
    return it == levels.end() ? nullptr : it->second.get();
}

} // namespace Quib
