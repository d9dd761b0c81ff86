#pragma once
#include <cstdint>
#include <memory>

namespace Quib {

class MusicInterface;
class SoundManager;
class Window;

// The sound settings: whether there is sound at all and through which back
// end, the music and effects volumes and the counted mutes. Every Mute
// needs an Unmute; the automatic count is the part the program added
// itself (focus loss, minimising, fast-forward).
class AppVolumes {
public:
    // Configuration, before the sound is made: no sound at all. Nothing
    // chooses the FMOD back end (useFmod).
    void SetSoundDisabled(bool value) { soundDisabled = value; }

    // The effects' sound manager for the main window (none to play
    // through when sound is disabled).
    std::unique_ptr<SoundManager> CreateSoundManager(Window* mainWindow) const;
    // The music player: a silent one when sound is disabled, the FMOD one
    // in FMOD mode, else the BASS one for the window.
    std::unique_ptr<MusicInterface> CreateMusicInterface(void* window) const;

    double MusicVolume() const { return musicVolume; }
    void SetMusicVolume(double value) { musicVolume = value; }
    double SfxVolume() const { return sfxVolume; }
    void SetSfxVolume(double value) { sfxVolume = value; }
    // What the players get of a volume: nothing while muted.
    double Audible(double volume) const { return muteCount > 0 ? 0.0 : volume; }

    void Mute(bool automatic);
    // Nothing at a count of 0; an automatic unmute never takes away more
    // than the program added.
    void Unmute(bool automatic);
    bool IsMuted() const { return muteCount > 0; }
    // Focus loss and minimising mute automatically.
    bool MutesWhenInactive() const { return muteWhenInactive; }

    // The settings' forms: volumes in hundredths, cut as they were always
    // cut (0.857 is 85); "Muted" holds only the player's own mutes.
    void LoadStoredMusicVolume(int32_t stored) { musicVolume = stored / 100.0; }
    void LoadStoredSfxVolume(int32_t stored) { sfxVolume = stored / 100.0; }
    void LoadStoredMuted(int32_t stored) { muteCount = stored; }
    int32_t StoredMusicVolume() const { return ToStored(musicVolume); }
    int32_t StoredSfxVolume() const { return ToStored(sfxVolume); }
    int32_t StoredMuted() const { return muteCount - autoMuteCount > 0 ? 1 : 0; }

private:
    // The small allowance keeps a stored value from creeping down on each
    // save (0.29 x 100 is 28.999...).
    static int32_t ToStored(double volume) { return int32_t(volume * 100.0 + 1e-6); }

    bool soundDisabled = false;
    bool useFmod = false;
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    int muteCount = 0;
    int autoMuteCount = 0;
    bool muteWhenInactive = true;
};

} // namespace Quib
