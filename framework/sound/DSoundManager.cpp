/*
 * Manages a fixed table of kMaxSounds loaded sound buffers, each with its file name and a base
 * volume and pan, and kMaxChannels slots that own the DSoundInstances handed out. The file readers
 * fill a slot by calling back into CreateSoundBuffer. GetSoundInstance wraps a buffer in an
 * instance on a free channel slot, and slots are reused once their instance reports itself
 * released. Without a device, files are still read into a throwaway device and then dropped, and
 * instances are silent. An optional Fmod library is loaded for MP3 loading, and its reference is
 * closed and released in the destructor.
 */
#include "framework/sound/DSoundManager.h"

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/FmodInstance.h"
#include "framework/sound/SoundFileReaders.h"
#include "platform/audio/AudioDevice.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace Quib {

DSoundManager::DSoundManager(AudioDevice* audioDevice, void* window, bool useFmod)
    : fmod(useFmod)
{
    baseVolumes.fill(1.0);
    basePans.fill(0);
    // Without a window or device, Fmod is not loaded and nothing is released later, though `fmod`
    // still allows MP3 attempts.
    if (!window || !audioDevice)
        return;
    device = audioDevice;
    if (fmod) {
        fmodReference = true;
        if (FmodInstance* fmodLibrary = LoadFmodLibrary()) {
            fmodLibrary->FSOUND_SetHWND(window);
            fmodLibrary->FSOUND_SetBufferSize(200);
            fmodLibrary->FSOUND_Init(44100, 64, 2);
        }
    }
}

DSoundManager::~DSoundManager()
{
    // The instances are dropped before the sound buffers.
    ReleaseChannels();
    ReleaseSounds();
    if (fmodReference) {
        if (FmodInstance* fmodLibrary = CurrentFmodInstance())
            fmodLibrary->FSOUND_Close();
        ReleaseFmodLibrary();
    }
}

bool DSoundManager::IsInitialized()
{
    return device != nullptr;
}

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    // A name already loaded returns its id. Otherwise the highest free id is tried, and a failed
    // load returns -1 with that id left free.
    for (int id = 0; id < kMaxSounds; ++id)
        if (fileNames[id] == name)
            return id;
    for (int id = kMaxSounds - 1; id >= 0; --id)
        if (!buffers[id])
            return LoadSound(id, name) ? id : -1;
    return -1;
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& name)
{
    if (id >= unsigned(kMaxSounds))
        return false;
    // Any sound already at the id is dropped first. The extensions are tried in order (wav, mp3
    // only with Fmod, ogg, au), and the first that loads wins.
    ReleaseSound(id);
    // The name is recorded only for a sound that loaded: a failed id stays
    // free and nameless, so it is never handed out under this name.
    const bool loaded = LoadWavSound(name + ".wav", *this, id) ||
        (fmod && LoadMp3Sound(name + ".mp3", *this, id)) || LoadOggSound(name + ".ogg", *this, id) ||
        LoadAuSound(name + ".au", *this, id);
    if (loaded && device) {
        fileNames[id] = name;
    } else {
        // Without a device nothing is kept: the file was read only to
        // answer as a device would, so that the game goes the same way.
        buffers[id].reset();
        fileNames[id].clear();
    }
    return loaded;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    // Instances already made keep the sound through their own `source` reference.
    if (id >= unsigned(kMaxSounds) || !buffers[id])
        return;
    buffers[id].reset();
    fileNames[id].clear();
}

void DSoundManager::SetVolume(double value)
{
    volume = value;
    // Live instances are re-levelled at once.
    for (auto& channel : channels)
        if (channel)
            channel->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    if (id >= unsigned(kMaxSounds))
        return false;
    // Only instances made after this call pick up the new base value.
    baseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= unsigned(kMaxSounds))
        return false;
    basePans[id] = pan;
    return true;
}

void DSoundManager::PurgeFinished()
{
    for (auto& channel : channels)
        if (channel && channel->IsReleased())
            channel.reset();
}

int DSoundManager::FindFreeChannel()
{
    const uint32_t now = TimeGetTime();
    // Purging runs at most once per interval. The unsigned subtraction still works when the clock
    // wraps.
    if (now - lastPurgeTime > kPurgeIntervalMs) {
        PurgeFinished();
        lastPurgeTime = now;
    }
    for (int i = 0; i < kMaxChannels; ++i) {
        if (!channels[i])
            return i;
        // A slot is reused only once its instance reports itself released.
        if (channels[i]->IsReleased()) {
            channels[i].reset();
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= unsigned(kMaxSounds))
        return nullptr;
    const int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    // With a device an unloaded id gives null; without one a silent instance is returned for any
    // id.
    if (device && !buffers[id])
        return nullptr;
    auto instance = std::make_unique<DSoundInstance>(this, device ? buffers[id] : nullptr);
    DSoundInstance* result = instance.get();
    channels[channel] = std::move(instance);
    result->SetBasePan(basePans[id]);
    result->SetBaseVolume(baseVolumes[id]);
    // The pointer stays owned by the slot and is valid until that slot is reused.
    return result;
}

void DSoundManager::ReleaseSounds()
{
    for (auto& buffer : buffers)
        buffer.reset();
}

void DSoundManager::ReleaseChannels()
{
    for (auto& channel : channels)
        channel.reset();
}

double DSoundManager::GetMasterVolume()
{
    const double level = device ? device->MasterVolume() : masterVolumeNoDevice;
    // The level is rounded to the nearest 1/65535 step.
    return std::round(level * 65535.0) / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    // The output volume is kept in 1/65535 steps, as a mixer control holds it.
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    // Truncated to a step: 0.5 becomes 32767/65535.
    const double level = double(uint32_t(clamped * 65535.0)) / 65535.0;
    if (device)
        device->SetMasterVolume(level);
    else
        masterVolumeNoDevice = level;
}

void DSoundManager::Reserved() {}

// The audio device shares the output with other programs whatever the
// window: there is no cooperative level to set.
void DSoundManager::SetCooperativeWindow(void*) {}

void DSoundManager::StopAllSounds()
{
    for (auto& channel : channels) {
        if (channel) {
            const bool autoRelease = channel->AutoRelease();
            channel->Stop();
            // Stop clears auto-release, so it is restored here; stopped auto-release instances are
            // then released at their next poll.
            channel->SetAutoRelease(autoRelease);
        }
    }
}

int DSoundManager::GetFreeSoundId()
{
    // The lowest free id is returned, while FindOrLoadSound fills from the top.
    for (int id = 0; id < kMaxSounds; ++id)
        if (!buffers[id])
            return id;
    return -1;
}

int DSoundManager::GetNumSounds()
{
    return int(std::count_if(buffers.begin(), buffers.end(), [](const auto& b) { return b != nullptr; }));
}

std::shared_ptr<SoundBuffer> DSoundManager::CreateSoundBuffer(unsigned int id, const SoundFormat& format, size_t bytes)
{
    if (id >= unsigned(kMaxSounds))
        return nullptr;
    // Without a device a throwaway device is made once, so readers behave the same. Any buffer
    // already at the id is replaced.
    if (!device && !unheard)
        unheard = std::make_unique<AudioDevice>();
    buffers[id] = (device ? device : unheard.get())->CreateBuffer(format, bytes);
    return buffers[id];
}

std::shared_ptr<SoundBuffer> DSoundManager::DuplicateBuffer(const SoundBuffer& source)
{
    return source.Duplicate();
}

} // namespace Quib
