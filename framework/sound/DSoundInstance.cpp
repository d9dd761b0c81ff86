/*
 * One playing instance of a loaded sound, on its own duplicate of the sound's buffer, so instances
 * of the same sound play independently. The heard level is the instance volume × the sound's base
 * volume × the manager's volume, turned into attenuation, and the pan is the base pan plus the
 * instance pan. An instance ends by Release, or on its own once it finishes if Play asked for
 * auto-release, which IsReleased notices when the manager polls it.
 */
#include "framework/sound/DSoundInstance.h"

#include "framework/files/ProcessLog.h"
#include "framework/sound/DSoundManager.h"
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace Quib {

DSoundInstance::DSoundInstance(DSoundManager* owner, const std::shared_ptr<SoundBuffer>& sound)
    : manager(owner), source(sound)
{
    // A null source or a failed duplicate leaves no buffer: every call then does nothing, and
    // baseFrequency keeps its default.
    if (source) {
        buffer = manager->DuplicateBuffer(*source);
        if (buffer)
            baseFrequency = buffer->Frequency();
        else
            QUIB_LOG_ERROR("Sound buffer could not be duplicated; the instance stays silent");
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

int DSoundInstance::Attenuation(double level)
{
    // The level is mapped onto 1..10 and its log onto -1..0, times 2333. Level 1 gives 0, 0.5
    // gives -605, 0.1 gives -1682, and 0 gives -2333, which is below -2000 and so silent; NaN and
    // levels below -1/9 are silent too.
    const double x = 9.0 * level + 1.0;
    if (!(x > 0.0))
        return kVolumeSilent;
    const int a = int(std::min((std::log10(x) - 1.0) * 2333.0, 1e9)); // truncated toward zero
    return a < -2000 ? kVolumeSilent : a;
}

uint32_t DSoundInstance::PitchedFrequency(uint32_t baseFrequency, double semitones)
{
    double f = std::pow(1.0594630943592953, semitones) * double(baseFrequency);
    // The negated test also sends NaN to the minimum. 0 semitones returns the base unchanged when
    // it is in range.
    if (!(f >= double(kFrequencyMin)))
        f = kFrequencyMin;
    if (f > double(kFrequencyMax))
        f = kFrequencyMax;
    return uint32_t(f);
}

void DSoundInstance::ApplyVolume()
{
    if (buffer)
        buffer->SetVolume(Attenuation(volume * baseVolume * manager->Volume()));
}

void DSoundInstance::ApplyPan()
{
    if (buffer) {
        // The sum is taken in 64 bits and clamped, so INT32_MAX plus 10 gives INT32_MAX rather
        // than overflowing.
        const int64_t totalPan = int64_t(basePan) + pan;
        buffer->SetPan(int(std::clamp<int64_t>(totalPan, INT32_MIN, INT32_MAX)));
    }
}

void DSoundInstance::Release()
{
    Stop();
    released = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    baseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    basePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (buffer)
        buffer->SetFrequency(PitchedFrequency(baseFrequency, semitones));
}

void DSoundInstance::SetVolume(double value)
{
    volume = value;
    ApplyVolume();
}

void DSoundInstance::SetPan(int value)
{
    pan = value;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool releaseWhenDone)
{
    // Stop rewinds to position 0, so each Play starts from the beginning. `played` is set even on
    // a silent instance, which then returns false.
    Stop();
    autoRelease = releaseWhenDone;
    played = true;
    return buffer && buffer->Play(looping);
}

void DSoundInstance::Stop()
{
    if (buffer) {
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        // Stopping clears auto-release, so a stopped instance is not auto-released unless the
        // caller restores the flag.
        autoRelease = false;
    }
}

bool DSoundInstance::IsPlaying()
{
    return played && buffer && (buffer->Status() & kSoundPlaying) != 0;
}

bool DSoundInstance::IsReleased()
{
    // The release is detected only when this is polled: once an auto-release instance has played
    // and stopped, the first poll releases it.
    if (!released && autoRelease && played && !IsPlaying())
        Release();
    return released;
}

double DSoundInstance::GetVolume()
{
    return volume;
}

} // namespace Quib
