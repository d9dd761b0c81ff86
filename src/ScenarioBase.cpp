/*
 * Holds the level records in creation order, with default clearing, loading and starting, and a
 * linear search by name.
 */
#include "src/ScenarioBase.h"

namespace Quib {

void ScenarioBase::ClearLevels()
{
    levels.clear();
}

void ScenarioBase::LoadAll()
{
    ClearLevels();
}

void ScenarioBase::Start(const std::string& name)
{
    StartLevel(name);
}

LevelInfoBase* ScenarioBase::FindLevel(const std::string& name) const
{
    for (const auto& level : levels)
        if (level->levelName == name)
            return level.get();
    return nullptr;
}

} // namespace Quib
