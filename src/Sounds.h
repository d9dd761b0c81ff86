#pragma once
#include "framework/files/IniDocument.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quib {

class SoundInstance;

// Sound names of res\sounds.ini [sounds] (name = file, file, ...; each file
// under data\sound\ without its extension), loaded through the
// application's sound manager on first use; a play picks one file of the
// name at random.
class Sounds {
public:
    static Sounds& Instance();

    Sounds() = default;
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // Reads res\sounds.ini into the definitions.
    void LoadIni();
    // Loads every file of the name (empty names in the list skipped); one
    // of its ids at random, or -1.
    int Load(const std::string& name);
    // Load unless the name is loaded already.
    void Preload(const std::string& name);
    // Plays one file of the name; volume -1 keeps the sound's own volume,
    // pan -1 (left) .. 1 (right). A volume of exactly 0 plays nothing
    // unless forced. Without auto-release the caller owns the instance.
    // The same random numbers are drawn whether or not a channel is free.
    SoundInstance* Play(const std::string& name, bool autoRelease, bool looping, bool force, double volume,
                        double pan);

    // Play in two steps, for a caller that tries again later: the file
    // picked at random (the name loaded on first use), as its place in the
    // name's list, or -1; then that file started, drawing nothing. Null
    // when the name is not loaded (any more) or no channel is free; only
    // the second case is logged, when asked.
    int PickFile(const std::string& name);
    SoundInstance* StartFile(const std::string& name, int file, bool autoRelease, bool looping, double volume,
                             double pan, bool logNoChannel = true);
    // Releases every loaded sound and forgets the names; the definitions stay.
    void UnloadAll();

    bool IsLoaded(const std::string& name) const { return loaded.count(name) != 0; }
    const std::vector<int32_t>* LoadedIds(const std::string& name) const;

private:
    // Loads the files of the name into its entry; false (logged) when the
    // name is not declared, a file does not load, or none is listed.
    bool LoadFiles(const std::string& name);

    IniDocument definitions;
    std::map<std::string, std::vector<int32_t>> loaded;
};

// Plays the name once, centred, at the application's sound-effect volume.
void PlaySoundEffect(const std::string& name);

// The interface sounds: 0 and 4 "buttonPress", 1 "buttonEnter", 2 and 3
// "pause", 7 "KeyPick", 8 "KeyPlaceRight", 9 "KeyPlace", 10 "SpyMove";
// any other type plays nothing.
void PlayUiSound(int type);

} // namespace Quib
