/*
 * Keeps the player's progress, tutorial state and notebook in the current profile through the
 * Profiles singleton. Save writes TimePlayed to [Levels] and the other values to [Main]. Each
 * notebook entry goes under its own name in [Notebook], and the names are listed comma-separated
 * under Notebook in [Main]. Load resets every value and reads the same keys back. AddProgressPart
 * adds one share of the configured number of parts and saves.
 */
#include "src/PlayerInfo.h"

#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "src/GameShellHost.h"
#include "src/Profiles.h"

#include <vector>

namespace Quib {

namespace {

constexpr const char* kMainSection = "Main";

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

bool ReadFloat(const char* section, const char* key, float& value)
{
    std::string text;
    // Returns whether the key was found, so Load can fall back to another section.
    if (!Profiles::Instance().Lookup(section, key, text))
        return false;
    value = float(ParseDoubleC(text));
    return true;
}

void ReadInt(const char* key, int32_t& value)
{
    std::string text;
    if (Profiles::Instance().Lookup(kMainSection, key, text))
        value = int32_t(ParseLongC(text));
}

void ReadFlag(const char* key, bool& value)
{
    std::string text;
    if (Profiles::Instance().Lookup(kMainSection, key, text))
        value = text == "1";
}

} // namespace

void PlayerInfo::ResetValues()
{
    timePlayed = 0.0f;
    progress = 0.0f;
    gameComplete = false;
    // The tutorial starts switched on, so a profile without IsShowTutorial shows it.
    showTutorial = true;
    currentTutorialStep = 0;
    tutorialHogItems = false;
    tutorialHogHint = false;
    notebook.clear();
}

void PlayerInfo::Save()
{
    Profiles& profile = Profiles::Instance();
    // Nothing is written when the current profile cannot be loaded.
    if (!profile.LoadCurrent())
        return;
    profile.SetString("Levels", "TimePlayed", StrFormat("%g", timePlayed));
    profile.SetString(kMainSection, "Progress", StrFormat("%g", progress));
    profile.SetString(kMainSection, "IsGameComplete", Flag(gameComplete));
    profile.SetString(kMainSection, "IsShowTutorial", Flag(showTutorial));
    profile.SetString(kMainSection, "CurTutor", StrFormat("%d", currentTutorialStep));
    profile.SetString(kMainSection, "TutorialHogItems", Flag(tutorialHogItems));
    profile.SetString(kMainSection, "TutorialHogHint", Flag(tutorialHogHint));
    std::string names;
    for (const auto& [name, entry] : notebook) {
        if (!names.empty())
            names += ",";
        names += name;
        // An entry with number 3, the flag set and values {a: 2} is written as "3,1,a,2".
        std::string text = StrFormat("%d,%d", entry->number, int(entry->flag));
        for (const auto& [key, number] : entry->values)
            text += StrFormat(",%s,%d", key, number);
        profile.SetString("Notebook", name, text);
    }
    profile.SetString(kMainSection, "Notebook", names);
}

void PlayerInfo::Load()
{
    // What the profile does not hold starts over: nothing of the player
    // loaded before may stay.
    ResetValues();

    Profiles& profile = Profiles::Instance();
    // Profiles of earlier builds keep it in [Main].
    if (!ReadFloat("Levels", "TimePlayed", timePlayed))
        ReadFloat(kMainSection, "TimePlayed", timePlayed);
    ReadFloat(kMainSection, "Progress", progress);
    ReadFlag("IsGameComplete", gameComplete);
    ReadFlag("IsShowTutorial", showTutorial);
    ReadInt("CurTutor", currentTutorialStep);
    ReadFlag("TutorialHogItems", tutorialHogItems);
    ReadFlag("TutorialHogHint", tutorialHogHint);

    std::string names;
    profile.Lookup(kMainSection, "Notebook", names);
    std::vector<std::string> entryNames;
    SplitCommaTrimmed(names, entryNames);
    for (const std::string& name : entryNames) {
        if (name.empty())
            continue;
        auto entry = std::make_unique<NotebookEntry>();
        std::string text;
        profile.Lookup("Notebook", name, text);
        std::vector<std::string> fields;
        SplitCommaTrimmed(text, fields);
        if (fields.size() > 0)
            entry->number = int32_t(ParseLongC(fields[0]));
        if (fields.size() > 1)
            entry->flag = fields[1] == "1";
        // Fields after the first two are read as pairs of key and number; a trailing key without a
        // number is dropped.
        for (size_t i = 2; i + 1 < fields.size(); i += 2)
            entry->values[fields[i]] = int32_t(ParseLongC(fields[i + 1]));
        // When a name is listed twice, the last entry read is kept.
        notebook[name] = std::move(entry);
    }
}

void PlayerInfo::AddProgressPart()
{
    // Zero means the count has not been read yet, so the game ini is read only once. A value below
    // 1 falls back to the default. With 4 parts, each call adds 0.25.
    if (progressParts == 0) {
        progressParts = GetGameShellHost().GetGameIniInt("ProgressParts", "Game", -1, kDefaultProgressParts);
        if (progressParts < 1) {
            QUIB_LOG_ERROR("[Game] ProgressParts=%d is not a number of parts; %d is used", progressParts,
                           kDefaultProgressParts);
            progressParts = kDefaultProgressParts;
        }
    }
    progress += 1.0f / float(progressParts);
    Save();
    // Written with the rest of the moment once the script that counted the
    // part has run.
    Profiles::Instance().RequestSave();
}

} // namespace Quib
