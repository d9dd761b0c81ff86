/*
 * Implements sound buffers and streams that a shared MixerCore mixes into output. A SoundBuffer
 * keeps its PCM bytes in a Samples block, which Duplicate shares, and owns a BufferVoice of its
 * own that it adds to the core's playing list. An AudioStream owns a StreamVoice holding a decoder
 * and a ring of decoded frames; DecodeAhead fills the ring and the mixer consumes it. core->mutex
 * guards everything the mixer reads, and voice->decodeMutex guards the decoder. Where both are
 * held, decodeMutex is taken first. AudioDevice creates the core and checks formats before it
 * makes buffers or streams.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioMixer.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quib {

namespace {

// A power of two, so ringMask (16383) can wrap ring indexes in place of a modulus.
constexpr uint64_t kStreamQueueFrames = 16384; // decoded ahead of the mixer, a power of two
constexpr size_t kMaxBufferBytes = size_t(1) << 30;
constexpr uint32_t kFormatRateMax = 200000;

// A frequency of 0 or less becomes 0, which the stream reads as its own decoder rate (see
// Frequency below).
double ClampAttribute(StreamAttribute attribute, double value)
{
    switch (attribute) {
    case StreamAttribute::Volume:
        return std::clamp(value, 0.0, 1.0);
    case StreamAttribute::Pan:
        return std::clamp(value, -1.0, 1.0);
    case StreamAttribute::Frequency:
        return value <= 0 ? 0 : std::clamp(value, double(kFrequencyMin), double(kFrequencyMax));
    }
    return value;
}

} // namespace

bool SoundFormat::IsValid() const
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
        sampleRate >= kFrequencyMin && sampleRate <= kFormatRateMax;
}

// Volume is in hundredths of a decibel: -2000 gives 10^-1 = 0.1, anything above 0 gives 1.0, and
// kVolumeSilent or below gives 0.
double VolumeToGain(int volume)
{
    if (volume <= kVolumeSilent)
        return 0;
    return std::pow(10.0, std::min(volume, 0) / 2000.0);
}

// Only the side away from the pan is lowered: pan 1000 leaves right at 1.0 and sets left to
// VolumeToGain(-1000), about 0.316.
void PanToGains(int pan, double& left, double& right)
{
    left = pan > 0 ? VolumeToGain(-pan) : 1.0;
    right = pan < 0 ? VolumeToGain(pan) : 1.0;
}

// ---- SoundBuffer

struct SoundBuffer::Samples {
    SoundFormat format;
    // Shared by a buffer and its duplicates, so a write through Lock is heard in all of them.
    std::vector<uint8_t> bytes;
    bool locked = false; // under the mixer's lock
};

// The frame count is the byte size divided by the block size, and the loop initially spans the
// whole buffer.
SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> mixer, std::shared_ptr<Samples> source)
    : core(std::move(mixer)), samples(std::move(source)), voice(std::make_unique<BufferVoice>())
{
    BufferVoice& v = *voice;
    const SoundFormat& f = samples->format;
    v.data = samples->bytes.data();
    v.frames = uint32_t(samples->bytes.size() / f.BlockAlign());
    v.channels = f.channels;
    v.bits = f.bitsPerSample;
    v.rate = f.sampleRate;
    v.loopEnd = v.frames;
    v.step = StepFor(v.rate, core->outputRate);
    MixerCore::UpdateGains(v);
}

// Removing the pointer under the mixer's lock leaves the list with no pointer to this voice once
// it is freed.
SoundBuffer::~SoundBuffer()
{
    std::lock_guard lock(core->mutex);
    auto& list = core->playing;
    list.erase(std::remove(list.begin(), list.end(), voice.get()), list.end());
}

const SoundFormat& SoundBuffer::Format() const { return samples->format; }
size_t SoundBuffer::Size() const { return samples->bytes.size(); }

// One lock at a time per Samples. The call gives null when a lock is held, when offset is past the
// end or when bytes is 0. The locked size stops at the end: with size 1000, offset 900 and 200
// bytes asked, 100 are given.
uint8_t* SoundBuffer::Lock(size_t offset, size_t bytes, size_t* lockedBytes)
{
    std::lock_guard lock(core->mutex);
    const size_t size = samples->bytes.size();
    if (lockedBytes)
        *lockedBytes = 0;
    if (samples->locked || offset >= size || bytes == 0)
        return nullptr;
    samples->locked = true;
    if (lockedBytes)
        *lockedBytes = std::min(bytes, size - offset);
    return samples->bytes.data() + offset;
}

// Gives whether a lock was held, so a second Unlock returns false.
bool SoundBuffer::Unlock()
{
    std::lock_guard lock(core->mutex);
    const bool was = samples->locked;
    samples->locked = false;
    return was;
}

// The copy shares the bytes and the lock flag, and takes over volume, pan, frequency, step and
// loop points, but not the position or playing state; it starts stopped and unlisted.
std::shared_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    std::shared_ptr<SoundBuffer> copy(new SoundBuffer(core, samples));
    std::lock_guard lock(core->mutex);
    BufferVoice& v = *copy->voice;
    v.volume = voice->volume;
    v.pan = voice->pan;
    v.frequency = voice->frequency;
    v.step = voice->step;
    v.loopStart = voice->loopStart;
    v.loopEnd = voice->loopEnd;
    MixerCore::UpdateGains(v);
    return copy;
}

// The listed flag keeps the voice from being pushed twice. Stop only clears playing, so a voice
// stays in the list until its buffer is destroyed.
bool SoundBuffer::Play(bool looping)
{
    std::lock_guard lock(core->mutex);
    BufferVoice& v = *voice;
    v.looping = looping;
    v.playing = true;
    if (!v.listed) {
        core->playing.push_back(&v);
        v.listed = true;
    }
    return true;
}

void SoundBuffer::Stop()
{
    std::lock_guard lock(core->mutex);
    voice->playing = false;
}

uint32_t SoundBuffer::Status() const
{
    std::lock_guard lock(core->mutex);
    if (!voice->playing)
        return 0;
    return kSoundPlaying | (voice->looping ? uint32_t(kSoundLooping) : 0u);
}

size_t SoundBuffer::CurrentPosition() const
{
    std::lock_guard lock(core->mutex);
    // pos is a 32.32 fixed-point frame: its top 32 bits are whole frames, so a pos of 3 << 32 in
    // stereo 16-bit gives 12 bytes.
    return size_t(voice->pos >> 32) * samples->format.BlockAlign();
}

bool SoundBuffer::SetCurrentPosition(size_t bytes)
{
    // The byte size never changes after creation, so this check needs no lock.
    if (bytes >= samples->bytes.size())
        return false;
    std::lock_guard lock(core->mutex);
    // The position rounds down to a frame, and the fraction is cleared: 10 bytes with a 4-byte
    // block give frame 2.
    voice->pos = uint64_t(bytes / samples->format.BlockAlign()) << 32;
    return true;
}

bool SoundBuffer::SetVolume(int volume)
{
    std::lock_guard lock(core->mutex);
    voice->volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    MixerCore::UpdateGains(*voice);
    return true;
}

int SoundBuffer::Volume() const
{
    std::lock_guard lock(core->mutex);
    return voice->volume;
}

bool SoundBuffer::SetPan(int pan)
{
    std::lock_guard lock(core->mutex);
    voice->pan = std::clamp(pan, kPanLeft, kPanRight);
    MixerCore::UpdateGains(*voice);
    return true;
}

int SoundBuffer::Pan() const
{
    std::lock_guard lock(core->mutex);
    return voice->pan;
}

bool SoundBuffer::SetFrequency(uint32_t hz)
{
    std::lock_guard lock(core->mutex);
    BufferVoice& v = *voice;
    // 0 returns the voice to the buffer's own rate, and the step is recomputed from whichever rate
    // applies.
    v.frequency = hz == 0 ? 0 : std::clamp(hz, kFrequencyMin, kFrequencyMax);
    v.step = StepFor(v.frequency ? v.frequency : v.rate, core->outputRate);
    return true;
}

uint32_t SoundBuffer::Frequency() const
{
    std::lock_guard lock(core->mutex);
    return voice->frequency ? voice->frequency : voice->rate;
}

bool SoundBuffer::SetLoopPoints(uint32_t startFrame, uint32_t endFrame)
{
    std::lock_guard lock(core->mutex);
    // Rejects an empty or reversed loop and any end past the buffer.
    if (startFrame >= endFrame || endFrame > voice->frames)
        return false;
    voice->loopStart = startFrame;
    voice->loopEnd = endFrame;
    return true;
}

// ---- AudioStream

AudioStream::AudioStream(std::shared_ptr<MixerCore> mixer, std::unique_ptr<AudioDecoder> decoder)
    : core(std::move(mixer)), voice(std::make_shared<StreamVoice>())
{
    // Every field is set before the voice goes into the core's list, which happens under the lock,
    // so the mixer never sees a half-built stream.
    StreamVoice& s = *voice;
    s.channels = decoder->Channels();
    s.rate = decoder->SampleRate();
    s.length = decoder->LengthFrames();
    s.decoder = std::move(decoder);
    s.ringFrames = kStreamQueueFrames;
    s.ringMask = kStreamQueueFrames - 1;
    s.ring.assign(kStreamQueueFrames * s.channels, 0);
    core->UpdateGains(s);
    std::lock_guard lock(core->mutex);
    core->streams.push_back(voice);
}

AudioStream::~AudioStream()
{
    std::lock_guard lock(core->mutex);
    auto& list = core->streams;
    list.erase(std::remove(list.begin(), list.end(), voice), list.end());
}

int AudioStream::SampleRate() const { return voice->rate; }
int AudioStream::Channels() const { return voice->channels; }
int64_t AudioStream::LengthFrames() const { return voice->length; }

void AudioStream::Play(bool restart)
{
    bool atEnd;
    {
        std::lock_guard lock(core->mutex);
        // The stream is at its end once the decoder has ended and the mixer has caught up with
        // every frame written.
        atEnd = voice->ended.load() && voice->frame >= voice->written.load();
    }
    // A stream that played to its end starts again.
    if (restart || atEnd)
        SetPosition(0);
    // The ring is filled ahead before the state becomes Playing.
    MixerCore::DecodeAhead(*voice);
    std::lock_guard lock(core->mutex);
    voice->state = StreamActivity::Playing;
    voice->stalled = false;
}

void AudioStream::Stop()
{
    std::lock_guard lock(core->mutex);
    voice->state = StreamActivity::Stopped;
}

void AudioStream::Pause()
{
    std::lock_guard lock(core->mutex);
    if (voice->state == StreamActivity::Playing)
        voice->state = StreamActivity::Paused;
}

void AudioStream::Resume()
{
    std::lock_guard lock(core->mutex);
    if (voice->state == StreamActivity::Paused)
        voice->state = StreamActivity::Playing;
}

StreamActivity AudioStream::Activity() const
{
    std::lock_guard lock(core->mutex);
    // Stalled is reported only for a stream that is meant to be playing.
    if (voice->state == StreamActivity::Playing && voice->stalled)
        return StreamActivity::Stalled;
    return voice->state;
}

// Turning looping on after the decoder ended rewinds the decoder and continues writing from the
// current written frame. Turning it off cuts the ring at the next lap boundary: with firstSeam
// 1000, lapFrames 500 and frame 1700, the seam is 1000 + (700 / 500 + 1) * 500 = 2000. A seam not
// past frame, as when lapFrames is 0, cuts nothing.
void AudioStream::SetLooping(bool loop)
{
    {
        std::lock_guard lock(voice->decodeMutex);
        voice->looping = loop;
        // Already decoded to the end: go round from here on.
        if (loop && voice->ended.load() && voice->decoder->Seek(0)) {
            voice->justLooped = true;
            voice->ended = false;
            voice->NoteSeam(voice->written.load());
        }
        // Laps decoded ahead beyond the one playing are dropped.
        if (!loop && voice->seamed) {
            std::lock_guard lock(core->mutex);
            StreamVoice& s = *voice;
            uint64_t seam = s.firstSeam;
            if (s.frame >= s.firstSeam)
                seam = s.lapFrames == 0 ? s.frame
                                        : s.firstSeam + ((s.frame - s.firstSeam) / s.lapFrames + 1) * s.lapFrames;
            if (seam > s.frame && seam <= s.lastSeam) {
                s.written = seam;
                s.ended = true;
                s.lastSeam = seam;
            }
        }
    }
    MixerCore::DecodeAhead(*voice);
}

bool AudioStream::Looping() const { return voice->looping.load(); }

uint64_t AudioStream::Position() const
{
    std::lock_guard lock(core->mutex);
    const StreamVoice& s = *voice;
    // A step of more than a frame may carry the mixer past the last frame.
    uint64_t f = s.baseFrame + (std::min(s.frame, s.written.load()) - s.baseAbs);
    if (s.length > 0 && f > uint64_t(s.length))
        f %= uint64_t(s.length);
    return f;
}

bool AudioStream::SetPosition(uint64_t frame)
{
    return Reposition([frame](AudioDecoder& decoder) {
        return decoder.Seek(frame) ? std::optional<uint64_t>(frame) : std::nullopt;
    });
}

bool AudioStream::SeekOrder(int order, int row)
{
    return Reposition([order, row](AudioDecoder& decoder) { return decoder.SeekOrder(order, row); });
}

// The decoder seek and the reset of the ring indexes happen under decodeMutex together. The mixer
// jumps to written, dropping the queued frames, and the new frames map onto the position the seek
// returned.
bool AudioStream::Reposition(const std::function<std::optional<uint64_t>(AudioDecoder&)>& seek)
{
    {
        std::lock_guard decodeLock(voice->decodeMutex);
        const std::optional<uint64_t> frame = seek(*voice->decoder);
        if (!frame)
            return false;
        std::lock_guard lock(core->mutex);
        StreamVoice& s = *voice;
        const uint64_t w = s.written.load();
        s.frame = w;
        s.frac = 0;
        s.consumed = w;
        s.baseAbs = w;
        s.baseFrame = *frame;
        s.ended = false;
        s.justLooped = false;
        s.seamed = false;
        s.stalled = false;
    }
    MixerCore::DecodeAhead(*voice);
    return true;
}

namespace {

// A direct set cancels any slide on the same attribute.
void SetStreamAttribute(MixerCore& core, StreamVoice& s, StreamAttribute attribute, double value)
{
    std::lock_guard lock(core.mutex);
    s.slides[int(attribute)].active = false;
    core.SetAttribute(s, attribute, value);
}

} // namespace

void AudioStream::SetVolume(double volume) { SetStreamAttribute(*core, *voice, StreamAttribute::Volume, volume); }
void AudioStream::SetPan(double pan) { SetStreamAttribute(*core, *voice, StreamAttribute::Pan, pan); }
void AudioStream::SetFrequency(double hz) { SetStreamAttribute(*core, *voice, StreamAttribute::Frequency, hz); }

double AudioStream::Volume() const
{
    std::lock_guard lock(core->mutex);
    return voice->volume;
}

double AudioStream::Pan() const
{
    std::lock_guard lock(core->mutex);
    return voice->pan;
}

double AudioStream::Frequency() const
{
    std::lock_guard lock(core->mutex);
    return voice->frequency > 0 ? voice->frequency : voice->rate;
}

void AudioStream::Slide(StreamAttribute attribute, double target, uint32_t ms)
{
    std::lock_guard lock(core->mutex);
    StreamVoice& s = *voice;
    ::Quib::Slide& slide = s.slides[int(attribute)];
    target = ClampAttribute(attribute, target);
    // Milliseconds are converted to output frames, rounded: 100 ms at 44100 Hz gives 4410. A
    // result of 0 sets the target at once.
    const uint64_t frames = (uint64_t(ms) * core->outputRate + 500) / 1000;
    if (frames == 0) {
        slide.active = false;
        core->SetAttribute(s, attribute, target);
        return;
    }
    // The slide starts from the current value; an unset frequency starts from the decoder rate.
    const double now = attribute == StreamAttribute::Volume ? s.volume
        : attribute == StreamAttribute::Pan                 ? s.pan
        : s.frequency > 0                                   ? s.frequency
                                                            : s.rate;
    slide = {true, now, target, frames, 0};
}

bool AudioStream::IsSliding(StreamAttribute attribute) const
{
    std::lock_guard lock(core->mutex);
    return voice->slides[int(attribute)].active;
}

bool AudioStream::IsSliding() const
{
    std::lock_guard lock(core->mutex);
    const auto& sl = voice->slides;
    // One slide for each attribute, indexed by its value.
    return sl[0].active || sl[1].active || sl[2].active;
}

// ---- AudioDevice

AudioDevice::AudioDevice(uint32_t outputRate) : core(std::make_shared<MixerCore>(outputRate)) {}

AudioDevice::~AudioDevice() = default;

uint32_t AudioDevice::OutputRate() const { return core->outputRate; }

std::shared_ptr<SoundBuffer> AudioDevice::CreateBuffer(const SoundFormat& format, size_t bytes)
{
    // Refuses invalid formats, empty sizes, sizes that are not whole frames, and sizes over 1 GiB.
    if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0 || bytes > kMaxBufferBytes) {
        OutputDebugString("Sound buffer refused: " + std::to_string(format.channels) + " channels, " +
            std::to_string(format.bitsPerSample) + " bits, " + std::to_string(format.sampleRate) + " Hz, " +
            std::to_string(bytes) + " bytes\n");
        return nullptr;
    }
    auto samples = std::make_shared<SoundBuffer::Samples>();
    samples->format = format;
    // Filled with silence: 0x80 is the midpoint of unsigned 8-bit samples, and 0 that of signed
    // 16-bit ones.
    samples->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(core, std::move(samples)));
}

std::unique_ptr<AudioStream> AudioDevice::CreateStream(std::unique_ptr<AudioDecoder> decoder)
{
    if (!decoder)
        return nullptr;
    const int channels = decoder->Channels(), rate = decoder->SampleRate();
    if ((channels != 1 && channels != 2) || rate < int(kFrequencyMin) || rate > int(kFormatRateMax)) {
        OutputDebugString("Stream refused: " + std::to_string(channels) + " channels, " + std::to_string(rate) +
            " Hz\n");
        return nullptr;
    }
    return std::unique_ptr<AudioStream>(new AudioStream(core, std::move(decoder)));
}

void AudioDevice::SetMasterVolume(double volume)
{
    std::lock_guard lock(core->mutex);
    core->master = std::clamp(volume, 0.0, 1.0);
}

double AudioDevice::MasterVolume() const
{
    std::lock_guard lock(core->mutex);
    return core->master;
}

void AudioDevice::Mix(int16_t* out, size_t frames, int16_t* streamsOut)
{
    core->Mix(out, frames, false, streamsOut);
}
void AudioDevice::MixReference(int16_t* out, size_t frames, int16_t* streamsOut)
{
    core->Mix(out, frames, true, streamsOut);
}

// The list is copied under the core's lock so decoding runs without it. The copied shared pointers
// keep a voice alive while it decodes, even if its stream is destroyed in the meantime.
void AudioDevice::DecodeAhead()
{
    std::lock_guard decoding(decodeMutex);
    {
        std::lock_guard lock(core->mutex);
        decodeList.assign(core->streams.begin(), core->streams.end());
    }
    for (const auto& s : decodeList)
        MixerCore::DecodeAhead(*s);
    decodeList.clear(); // a stream released meanwhile goes now, not at the next pass
}

} // namespace Quib
