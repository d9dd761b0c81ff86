#pragma once
#include "framework/sound/SoundManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quib {

class AudioDevice;
class DSoundInstance;
class SoundBuffer;
struct SoundFormat;

// The sound manager over the platform audio device: one static buffer per
// loaded id, 32 channels of instances. Without a window or a device it
// keeps nothing (a sound is read only to tell whether it loads) and hands
// out silent instances.
class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;
    static constexpr uint32_t kPurgeIntervalMs = 1000;

    // The device must outlive the manager; null means no
    // sound output. The FMOD entry points are called in FMOD mode only.
    DSoundManager(AudioDevice* device, void* window, bool fmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsInitialized() override;
    int FindOrLoadSound(const std::string& name) override;
    bool LoadSound(unsigned int id, const std::string& name) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned int id, double volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Reserved() override;
    void SetCooperativeWindow(void* window) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The sound-effects volume given to SetVolume.
    double Volume() const { return volume; }
    bool FmodMode() const { return fmod; }
    AudioDevice* Device() const { return device; }
    // The id's buffer (null when free) and recorded name.
    const std::shared_ptr<SoundBuffer>& Buffer(unsigned int id) const { return buffers.at(id); }
    const std::string& FileName(unsigned int id) const { return fileNames.at(id); }

    // For the sound-file readers: a new buffer in the id's slot (replacing
    // what was there), or null.
    std::shared_ptr<SoundBuffer> CreateSoundBuffer(unsigned int id, const SoundFormat& format, size_t bytes);
    // A copy of a buffer for a new instance; null when it cannot be made.
    virtual std::shared_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source);

private:
    int FindFreeChannel();
    void PurgeFinished();

    std::array<std::shared_ptr<SoundBuffer>, kMaxSounds> buffers;
    std::array<std::string, kMaxSounds> fileNames;
    std::array<double, kMaxSounds> baseVolumes;
    std::array<int, kMaxSounds> basePans;
    std::array<std::unique_ptr<DSoundInstance>, kMaxChannels> channels;
    double volume = 1.0;
    uint32_t lastPurgeTime = 0;
    AudioDevice* device = nullptr;
    std::unique_ptr<AudioDevice> unheard; // without a device: where a sound is read to see that it loads
    bool fmod;
    bool fmodReference = false; // one reference to the FMOD record, taken in FMOD mode
    double masterVolumeNoDevice = 1.0;
};

} // namespace Quib
