/*
 * Software audio device. SoundBuffers hold PCM bytes that are shared between duplicates,
 * AudioStreams feed decoded frames through a ring, and AudioDevice creates both and drives the
 * MixerCore they share. Setters and queries take the core's mutex. A buffer joins the core's
 * playing list on its first Play and leaves it when destroyed; a stream is listed from
 * construction to destruction. Where a stream holds both locks, it takes decodeMutex before the
 * core mutex. Refills through DecodeAhead run after both are released.
 */
#include "platform/AudioDevice.h"

#include "platform/AudioMixer.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quib {

namespace {

// A power of two, so ringMask (frames minus one) wraps a ring index with a single AND.
constexpr uint64_t kStreamQueueFrames = 16384; // decoded ahead of the mixer, a power of two
// Caps a buffer at 1 GiB.
constexpr size_t kMaxBufferBytes = size_t(1) << 30;
constexpr uint32_t kFormatRateMax = 200000;

double ClampAttribute(StreamAttribute attribute, double value)
{
    switch (attribute) {
    case StreamAttribute::Volume:
        return std::clamp(value, 0.0, 1.0);
    case StreamAttribute::Pan:
        return std::clamp(value, -1.0, 1.0);
    case StreamAttribute::Frequency:
        // A frequency of zero or below becomes 0, which the queries read as the stream's native
        // rate. Example: -5 gives 0.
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

// The volume is in hundredths of a decibel, turned into an amplitude gain of 10^(v/2000). Example:
// -2000 gives 0.1. Positive volumes are capped at 0, giving 1, and kVolumeSilent or below gives
// silence.
double VolumeToGain(int volume)
{
    if (volume <= kVolumeSilent)
        return 0;
    return std::pow(10.0, std::min(volume, 0) / 2000.0);
}

void PanToGains(int pan, double& left, double& right)
{
    // A positive pan attenuates only the left side by that amount, and a negative pan only the
    // right. Example: pan 1000 gives left about 0.316 and right 1.
    left = pan > 0 ? VolumeToGain(-pan) : 1.0;
    right = pan < 0 ? VolumeToGain(pan) : 1.0;
}

// ---- SoundBuffer

struct SoundBuffer::Samples {
    // Shared by a buffer and all its duplicates, so the lock flag and the sample bytes are common
    // to them.
    SoundFormat format;
    std::vector<uint8_t> bytes;
    bool locked = false; // under the mixer's lock
};

SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<Samples> samples)
    : mCore(std::move(core)), mSamples(std::move(samples)), mVoice(std::make_unique<BufferVoice>())
{
    BufferVoice& v = *mVoice;
    const SoundFormat& f = mSamples->format;
    // The voice reads the vector's storage directly. Its bytes must not be reallocated while the
    // voice exists.
    v.data = mSamples->bytes.data();
    v.frames = uint32_t(mSamples->bytes.size() / f.BlockAlign());
    v.channels = f.channels;
    v.bits = f.bitsPerSample;
    v.rate = f.sampleRate;
    // By default the loop spans the whole buffer, with an exclusive end.
    v.loopEnd = v.frames;
    v.step = StepFor(v.rate, mCore->outputRate);
    MixerCore::UpdateGains(v);
}

SoundBuffer::~SoundBuffer()
{
    // The voice leaves the mixer's list under the lock before mVoice is destroyed, so the mixer
    // never holds a dangling pointer.
    std::lock_guard lock(mCore->mutex);
    auto& list = mCore->playing;
    list.erase(std::remove(list.begin(), list.end(), mVoice.get()), list.end());
}

const SoundFormat& SoundBuffer::Format() const { return mSamples->format; }
size_t SoundBuffer::Size() const { return mSamples->bytes.size(); }

uint8_t* SoundBuffer::Lock(size_t offset, size_t bytes, size_t* lockedBytes)
{
    std::lock_guard lock(mCore->mutex);
    const size_t size = mSamples->bytes.size();
    if (lockedBytes)
        *lockedBytes = 0;
    // Only one lock at a time across a buffer and its duplicates. An offset at or past the end, or
    // a zero length, fails.
    if (mSamples->locked || offset >= size || bytes == 0)
        return nullptr;
    mSamples->locked = true;
    // The span is clipped at the end of the buffer, with no wrap. Example: size 120, offset 100,
    // 50 bytes asked gives 20.
    if (lockedBytes)
        *lockedBytes = std::min(bytes, size - offset);
    return mSamples->bytes.data() + offset;
}

bool SoundBuffer::Unlock()
{
    std::lock_guard lock(mCore->mutex);
    // Reports whether a lock was actually released.
    const bool was = mSamples->locked;
    mSamples->locked = false;
    return was;
}

std::shared_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    // The copy shares the samples and copies volume, pan, frequency, step and loop points.
    // Position and playing state are not copied.
    std::shared_ptr<SoundBuffer> copy(new SoundBuffer(mCore, mSamples));
    std::lock_guard lock(mCore->mutex);
    BufferVoice& v = *copy->mVoice;
    v.volume = mVoice->volume;
    v.pan = mVoice->pan;
    v.frequency = mVoice->frequency;
    v.step = mVoice->step;
    v.loopStart = mVoice->loopStart;
    v.loopEnd = mVoice->loopEnd;
    MixerCore::UpdateGains(v);
    return copy;
}

bool SoundBuffer::Play(bool looping)
{
    std::lock_guard lock(mCore->mutex);
    BufferVoice& v = *mVoice;
    v.looping = looping;
    v.playing = true;
    // The listed flag keeps the voice in the list at most once. Playing again only sets looping,
    // and the position is kept.
    if (!v.listed) {
        mCore->playing.push_back(&v);
        v.listed = true;
    }
    return true;
}

void SoundBuffer::Stop()
{
    std::lock_guard lock(mCore->mutex);
    // A stopped voice stays listed until the buffer is destroyed.
    mVoice->playing = false;
}

uint32_t SoundBuffer::Status() const
{
    std::lock_guard lock(mCore->mutex);
    if (!mVoice->playing)
        return 0;
    return kSoundPlaying | (mVoice->looping ? uint32_t(kSoundLooping) : 0u);
}

size_t SoundBuffer::CurrentPosition() const
{
    std::lock_guard lock(mCore->mutex);
    // pos is a fixed-point frame count with the whole frame in its upper 32 bits. It is turned
    // into bytes through the block size.
    return size_t(mVoice->pos >> 32) * mSamples->format.BlockAlign();
}

bool SoundBuffer::SetCurrentPosition(size_t bytes)
{
    // The size never changes, so it is checked before taking the lock.
    if (bytes >= mSamples->bytes.size())
        return false;
    std::lock_guard lock(mCore->mutex);
    // The byte offset is rounded down to a whole frame, and the fraction is cleared.
    mVoice->pos = uint64_t(bytes / mSamples->format.BlockAlign()) << 32;
    return true;
}

bool SoundBuffer::SetVolume(int volume)
{
    std::lock_guard lock(mCore->mutex);
    mVoice->volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    MixerCore::UpdateGains(*mVoice);
    return true;
}

int SoundBuffer::Volume() const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->volume;
}

bool SoundBuffer::SetPan(int pan)
{
    std::lock_guard lock(mCore->mutex);
    mVoice->pan = std::clamp(pan, kPanLeft, kPanRight);
    MixerCore::UpdateGains(*mVoice);
    return true;
}

int SoundBuffer::Pan() const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->pan;
}

bool SoundBuffer::SetFrequency(uint32_t hz)
{
    std::lock_guard lock(mCore->mutex);
    BufferVoice& v = *mVoice;
    v.frequency = hz == 0 ? 0 : std::clamp(hz, kFrequencyMin, kFrequencyMax);
    // A frequency of 0 goes back to the sample rate for both the step and the Frequency query.
    v.step = StepFor(v.frequency ? v.frequency : v.rate, mCore->outputRate);
    return true;
}

uint32_t SoundBuffer::Frequency() const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->frequency ? mVoice->frequency : mVoice->rate;
}

bool SoundBuffer::SetLoopPoints(uint32_t startFrame, uint32_t endFrame)
{
    std::lock_guard lock(mCore->mutex);
    // Rejects an empty or backwards loop, and an end past the buffer's frames.
    if (startFrame >= endFrame || endFrame > mVoice->frames)
        return false;
    mVoice->loopStart = startFrame;
    mVoice->loopEnd = endFrame;
    return true;
}

// ---- AudioStream

AudioStream::AudioStream(std::shared_ptr<MixerCore> core, std::unique_ptr<AudioDecoder> decoder)
    : mCore(std::move(core)), mVoice(std::make_shared<StreamVoice>())
{
    StreamVoice& s = *mVoice;
    s.channels = decoder->Channels();
    s.rate = decoder->SampleRate();
    s.length = decoder->LengthFrames();
    s.decoder = std::move(decoder);
    s.ringFrames = kStreamQueueFrames;
    // The ring holds kStreamQueueFrames interleaved frames, zero-filled.
    s.ringMask = kStreamQueueFrames - 1;
    s.ring.assign(kStreamQueueFrames * s.channels, 0);
    // Gains are set before the voice is listed, so no one else can see it yet.
    mCore->UpdateGains(s);
    std::lock_guard lock(mCore->mutex);
    mCore->streams.push_back(mVoice);
}

AudioStream::~AudioStream()
{
    std::lock_guard lock(mCore->mutex);
    auto& list = mCore->streams;
    // The decode pass keeps its own shared pointers, so a voice removed here stays alive until
    // that pass ends.
    list.erase(std::remove(list.begin(), list.end(), mVoice), list.end());
}

int AudioStream::SampleRate() const { return mVoice->rate; }
int AudioStream::Channels() const { return mVoice->channels; }
int64_t AudioStream::LengthFrames() const { return mVoice->length; }

void AudioStream::Play(bool restart)
{
    bool atEnd;
    {
        std::lock_guard lock(mCore->mutex);
        // At the end means decoding finished and the mixer has used every frame written.
        atEnd = mVoice->ended.load() && mVoice->frame >= mVoice->written.load();
    }
    // A stream that played to its end starts again.
    if (restart || atEnd)
        SetPosition(0);
    // The ring is refilled before the state turns Playing, so the mixer starts with data.
    MixerCore::DecodeAhead(*mVoice);
    std::lock_guard lock(mCore->mutex);
    mVoice->state = StreamActivity::Playing;
    mVoice->stalled = false;
}

void AudioStream::Stop()
{
    std::lock_guard lock(mCore->mutex);
    mVoice->state = StreamActivity::Stopped;
}

void AudioStream::Pause()
{
    std::lock_guard lock(mCore->mutex);
    // Only a playing stream pauses, and Resume only leaves Paused. Stop works from any state.
    if (mVoice->state == StreamActivity::Playing)
        mVoice->state = StreamActivity::Paused;
}

void AudioStream::Resume()
{
    std::lock_guard lock(mCore->mutex);
    if (mVoice->state == StreamActivity::Paused)
        mVoice->state = StreamActivity::Playing;
}

StreamActivity AudioStream::Activity() const
{
    std::lock_guard lock(mCore->mutex);
    // Stalled is derived from the stalled flag and is never stored in state.
    if (mVoice->state == StreamActivity::Playing && mVoice->stalled)
        return StreamActivity::Stalled;
    return mVoice->state;
}

void AudioStream::SetLooping(bool loop)
{
    {
        std::lock_guard lock(mVoice->decodeMutex);
        mVoice->looping = loop;
        // Already decoded to the end: go round from here on.
        if (loop && mVoice->ended.load() && mVoice->decoder->Seek(0)) {
            mVoice->justLooped = true;
            mVoice->ended = false;
            mVoice->NoteSeam(mVoice->written.load());
        }
        // Laps decoded ahead beyond the one playing are dropped.
        if (!loop && mVoice->seamed) {
            std::lock_guard lock(mCore->mutex);
            StreamVoice& s = *mVoice;
            // Finds the first lap boundary after the playing frame. Example: firstSeam 1000,
            // lapFrames 500, frame 1700 gives seam 2000. Before the first seam, firstSeam itself
            // is used. When lapFrames is 0 the seam equals the frame, and nothing is cut.
            uint64_t seam = s.firstSeam;
            if (s.frame >= s.firstSeam)
                seam = s.lapFrames == 0 ? s.frame
                                        : s.firstSeam + ((s.frame - s.firstSeam) / s.lapFrames + 1) * s.lapFrames;
            // Cutting written back to the seam discards the laps decoded beyond it and ends the
            // stream there.
            if (seam > s.frame && seam <= s.lastSeam) {
                s.written = seam;
                s.ended = true;
                s.lastSeam = seam;
            }
        }
    }
    MixerCore::DecodeAhead(*mVoice);
}

bool AudioStream::Looping() const { return mVoice->looping.load(); }

uint64_t AudioStream::Position() const
{
    std::lock_guard lock(mCore->mutex);
    const StreamVoice& s = *mVoice;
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

bool AudioStream::Reposition(const std::function<std::optional<uint64_t>(AudioDecoder&)>& seek)
{
    {
        std::lock_guard decodeLock(mVoice->decodeMutex);
        // The decoder seeks under decodeMutex, so the seek never runs alongside decoding.
        const std::optional<uint64_t> frame = seek(*mVoice->decoder);
        if (!frame)
            return false;
        std::lock_guard lock(mCore->mutex);
        StreamVoice& s = *mVoice;
        const uint64_t w = s.written.load();
        // The ring is not cleared. Playback jumps to the written count, which skips frames already
        // decoded, and only frames decoded after the seek are heard.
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
    MixerCore::DecodeAhead(*mVoice);
    return true;
}

namespace {

void SetStreamAttribute(MixerCore& core, StreamVoice& s, StreamAttribute attribute, double value)
{
    std::lock_guard lock(core.mutex);
    // A direct set cancels any slide running on that attribute.
    s.slides[int(attribute)].active = false;
    core.SetAttribute(s, attribute, value);
}

} // namespace

void AudioStream::SetVolume(double volume) { SetStreamAttribute(*mCore, *mVoice, StreamAttribute::Volume, volume); }
void AudioStream::SetPan(double pan) { SetStreamAttribute(*mCore, *mVoice, StreamAttribute::Pan, pan); }
void AudioStream::SetFrequency(double hz) { SetStreamAttribute(*mCore, *mVoice, StreamAttribute::Frequency, hz); }

double AudioStream::Volume() const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->volume;
}

double AudioStream::Pan() const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->pan;
}

double AudioStream::Frequency() const
{
    std::lock_guard lock(mCore->mutex);
    // A frequency of 0 reads as the native rate.
    return mVoice->frequency > 0 ? mVoice->frequency : mVoice->rate;
}

void AudioStream::Slide(StreamAttribute attribute, double target, uint32_t ms)
{
    std::lock_guard lock(mCore->mutex);
    StreamVoice& s = *mVoice;
    ::Quib::Slide& slide = s.slides[int(attribute)];
    target = ClampAttribute(attribute, target);
    // The duration is turned into output frames, rounded. Example: 250 ms at 44100 Hz gives 11025
    // frames. A zero result sets the target at once.
    const uint64_t frames = (uint64_t(ms) * mCore->outputRate + 500) / 1000;
    if (frames == 0) {
        slide.active = false;
        mCore->SetAttribute(s, attribute, target);
        return;
    }
    // The slide starts from the current value; a frequency of 0 starts from the native rate.
    const double now = attribute == StreamAttribute::Volume ? s.volume
        : attribute == StreamAttribute::Pan                 ? s.pan
        : s.frequency > 0                                   ? s.frequency
                                                            : s.rate;
    slide = {true, now, target, frames, 0};
}

bool AudioStream::IsSliding(StreamAttribute attribute) const
{
    std::lock_guard lock(mCore->mutex);
    return mVoice->slides[int(attribute)].active;
}

bool AudioStream::IsSliding() const
{
    std::lock_guard lock(mCore->mutex);
    const auto& sl = mVoice->slides;
    return sl[0].active || sl[1].active || sl[2].active;
}

// ---- AudioDevice

AudioDevice::AudioDevice(uint32_t outputRate) : mCore(std::make_shared<MixerCore>(outputRate)) {}

AudioDevice::~AudioDevice() = default;

uint32_t AudioDevice::OutputRate() const { return mCore->outputRate; }

std::shared_ptr<SoundBuffer> AudioDevice::CreateBuffer(const SoundFormat& format, size_t bytes)
{
    // Refuses an invalid format, an empty buffer, a size that is not whole frames, or more than
    // kMaxBufferBytes.
    if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0 || bytes > kMaxBufferBytes) {
        OutputDebugString("Sound buffer refused: " + std::to_string(format.channels) + " channels, " +
            std::to_string(format.bitsPerSample) + " bits, " + std::to_string(format.sampleRate) + " Hz, " +
            std::to_string(bytes) + " bytes\n");
        return nullptr;
    }
    auto samples = std::make_shared<SoundBuffer::Samples>();
    samples->format = format;
    // Fills with silence: the centre value 0x80 for unsigned 8-bit samples, 0 for 16-bit.
    samples->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(mCore, std::move(samples)));
}

std::unique_ptr<AudioStream> AudioDevice::CreateStream(std::unique_ptr<AudioDecoder> decoder)
{
    if (!decoder)
        return nullptr;
    const int channels = decoder->Channels(), rate = decoder->SampleRate();
    // A stream must be mono or stereo, with a rate within the buffer limits.
    if ((channels != 1 && channels != 2) || rate < int(kFrequencyMin) || rate > int(kFormatRateMax)) {
        OutputDebugString("Stream refused: " + std::to_string(channels) + " channels, " + std::to_string(rate) +
            " Hz\n");
        return nullptr;
    }
    return std::unique_ptr<AudioStream>(new AudioStream(mCore, std::move(decoder)));
}

void AudioDevice::SetMasterVolume(double volume)
{
    std::lock_guard lock(mCore->mutex);
    mCore->master = std::clamp(volume, 0.0, 1.0);
}

double AudioDevice::MasterVolume() const
{
    std::lock_guard lock(mCore->mutex);
    return mCore->master;
}

void AudioDevice::Mix(int16_t* out, size_t frames, int16_t* streamsOut) { mCore->Mix(out, frames, false, streamsOut); }
void AudioDevice::MixReference(int16_t* out, size_t frames, int16_t* streamsOut)
{
    mCore->Mix(out, frames, true, streamsOut);
}

void AudioDevice::DecodeAhead()
{
    // mDecodeMutex keeps passes from overlapping. Streams are copied under the core mutex, then
    // decoded with only each stream's own locking, so the mixer is not blocked.
    std::lock_guard decoding(mDecodeMutex);
    {
        std::lock_guard lock(mCore->mutex);
        mDecodeList.assign(mCore->streams.begin(), mCore->streams.end());
    }
    for (const auto& s : mDecodeList)
        MixerCore::DecodeAhead(*s);
    mDecodeList.clear(); // a stream released meanwhile goes now, not at the next pass
}

} // namespace Quib
