#pragma once
// What a player has done, read from the running game: the current player,
// the player values, the scenes' items and close-ups, the inventory pools,
// the journal, the passed levels and the hidden-object level being played. Written as lines of text so that a child process
// can report it, and compared by the whole-game tests of saved progress.

#include <map>
#include <set>
#include <string>

namespace Quib::Playthrough {

struct ProgressState {
    std::string player; // the current profile's name (UTF-8), empty for none
    float progress = 0.0f;
    bool complete = false;
    bool tutorial = true;
    int tutorialStep = 0;
    // "scene:item" -> state, for the items not in their start state.
    std::map<std::string, std::string> items;
    // cluster -> its entries "scene:item/state", sorted, joined with ","
    // (clusters with an empty pool are left out).
    std::map<std::string, std::string> pools;
    std::set<std::string> journal; // "journal:record"
    std::set<std::string> levels;  // passed levels
    // "scene:field" -> what the close-up keeps (its visible groups and its
    // puzzle's state) as one line of XML, for those that keep anything.
    std::map<std::string, std::string> fields;
    // scene -> the close-ups open over its view, bottom to top, joined
    // with "," (scenes with none are left out).
    std::map<std::string, std::string> closeUps;
    // The hidden-object level being played (not yet won) -> the things its
    // notepad still lists; read from the board on screen.
    std::map<std::string, int> hog;

    bool operator==(const ProgressState&) const = default;
    // The same progress, whoever's it is.
    bool SameProgress(const ProgressState& other) const;
    // Nothing done: a new player's state.
    bool IsFresh() const;

    std::string ToText() const;
    // Reads what ToText wrote; false on a line it does not know.
    bool FromText(const std::string& text);
};

// The state as the game holds it now: the items of the scenes loaded so
// far, the levels recorded so far. With allScenes, every scene of the game
// is loaded first (with the progress the profile keeps for it) and the
// levels are those the profile records.
ProgressState ReadProgress(bool allScenes);

// The hidden-object level on screen, unless it is won: its name and the
// things still listed.
std::map<std::string, int> ReadHogOnScreen();

} // namespace Quib::Playthrough
