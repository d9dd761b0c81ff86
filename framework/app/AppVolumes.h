#pragma once

namespace Quib {

class QuibAppBase;

// The sound settings: whether there is sound at all, the music and effects
// volumes and the counted mutes.
class AppVolumes {
public:
    void SetSoundDisabled(bool value) { soundDisabled = value; }
    bool UseFmod() const { return useFmod; }
    void SetUseFmod(bool value) { useFmod = value; }
    double MusicVolume() const { return musicVolume; }
    void SetMusicVolume(double value) { musicVolume = value; }
    double SfxVolume() const { return sfxVolume; }
    void SetSfxVolume(double value) { sfxVolume = value; }
    int MuteCount() const { return muteCount; }
    void SetMuteCount(int value) { muteCount = value; }
    int AutoMuteCount() const { return autoMuteCount; }
    void SetAutoMuteCount(int value) { autoMuteCount = value; }

private:
    friend class QuibAppBase; // its own code works on the fields

    bool soundDisabled = false;
    bool useFmod = false; // FMOD mode; only the constructor writes it
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    int muteCount = 0;
    int autoMuteCount = 0;
    bool muteWhenInactive = true;
};

} // namespace Quib
