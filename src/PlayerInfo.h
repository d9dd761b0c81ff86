#pragma once
#include "src/PlayerInfoBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quib {

// One notebook entry: a number, a flag and numbers by name.
struct NotebookEntry {
    int32_t number = 0;
    bool flag = false;
    std::map<std::string, int32_t> values;
};

// The player's progress in the current profile:
//   [Levels] TimePlayed ("%g"),
//   [Main] Progress ("%g"), IsGameComplete, IsShowTutorial,
//   TutorialHogItems, TutorialHogHint ("1"/"0"), CurTutor ("%d"),
//   Notebook (the entry names joined with ","),
//   [Notebook] <entry> = number,flag[,name,number]...
// Earlier builds kept the time played as [Main] TimePlayed; it is read
// from there when [Levels] has none.
class PlayerInfo : public PlayerInfoBase {
public:
    // [Game] ProgressParts when the setting is missing or below 1.
    static constexpr int kDefaultProgressParts = 22;

    PlayerInfo() { ResetValues(); }
    PlayerInfo(const PlayerInfo&) = delete;
    PlayerInfo& operator=(const PlayerInfo&) = delete;

    // Writes every value into the current profile (no file write).
    void Save() override;
    // Reads them back; a missing key gives the initial value.
    void Load() override;
    // progress += 1 / [Game] ProgressParts (at most 1), then stores the
    // values and asks for the profile to be saved.
    void AddProgressPart();

    // The values of a new player.
    void ResetValues();

    float timePlayed; // seconds
    std::map<std::string, std::unique_ptr<NotebookEntry>> notebook;
    float progress; // 0..1
    bool gameComplete;
    bool showTutorial;
    int32_t currentTutorialStep;
    bool tutorialHogItems;
    bool tutorialHogHint;

private:
    int progressParts = 0; // read once; 0 until then
};

} // namespace Quib
