/*
 * Keeps one level record per name, made on first request and filled from the profile's Levels
 * section when a stored text exists. Records are owned in the base's creation-order list and
 * looked up through a name index kept beside it. Passing a level writes its record back and asks
 * for a save, and the next start of that level may release the active level so it is rebuilt.
 */
#include "src/Scenario.h"

#include "src/GameShellHost.h"
#include "src/Profiles.h"

namespace Quib {

namespace {

constexpr const char* kLevels = "Levels";

} // namespace

Scenario& Scenario::Instance()
{
    static Scenario scenario;
    return scenario;
}

std::unique_ptr<LevelInfoBase> Scenario::CreateLevelInfo(const std::string& name)
{
    auto info = std::make_unique<LevelInfo>(name);
    // The index keeps only a raw pointer; the caller gets ownership, and GetLevelInfo moves it
    // into levels.
    index[name] = info.get();
    return info;
}

void Scenario::ClearLevels()
{
    // Both containers are emptied together, so the index never points at a deleted record.
    index.clear();
    ScenarioBase::ClearLevels();
}

void Scenario::LoadAll()
{
    ClearLevels();
    GetGameShellHost().RestoreLevelStates();
}

LevelInfo* Scenario::GetLevelInfo(const std::string& name)
{
    auto found = index.find(name);
    if (found != index.end())
        return found->second;
    std::unique_ptr<LevelInfoBase> info = CreateLevelInfo(name);
    std::string text;
    if (Profiles::Instance().Lookup(kLevels, name, text))
        info->Parse(text);
    levels.push_back(std::move(info));
    // The index entry was added by CreateLevelInfo, so this finds the record just moved into
    // levels.
    return index[name];
}

void Scenario::SetLevelPassed(const std::string& name)
{
    LevelInfo* info = GetLevelInfo(name);
    info->passed = true;
    Profiles::Instance().SetString(kLevels, name, info->Serialize());
    Profiles::Instance().RequestSave();
    // Set after the save is requested, so the flag is not part of the stored text.
    info->reloadOnStart = true;
}

void Scenario::StartLevel(const std::string& name)
{
    LevelInfo* info = GetLevelInfo(name);
    GameShellHost& host = GetGameShellHost();
    if (host.HasActiveLevel() && info->reloadOnStart) {
        info->reloadOnStart = false;
        host.ReleaseActiveLevel();
    }
    host.ShowLevelBoard(name);
}

void StoreAllLevelInfos()
{
    Profiles& profile = Profiles::Instance();
    if (!profile.LoadCurrent())
        return;
    for (const auto& level : Scenario::Instance().levels)
        profile.SetString(kLevels, level->levelName, level->Serialize());
}

} // namespace Quib
