// The FMOD entry points over the audio device: samples are static buffers,
// a channel plays a duplicate of one, module songs are streams.
#include "framework/sound/FmodInstance.h"
#include "framework/sound/MusicCache.h"
#include "framework/sound/SoundOutput.h"

#include "platform/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Quib {

// A loaded or allocated sample: the static buffer holding its data, mode flags built by ModeOf,
// the defaults GetDefaults returns, and its length in frames as GetLength reports it.
struct FmodSample {
    std::shared_ptr<SoundBuffer> buffer;
    uint32_t mode = 0;
    int frequency = 0;
    int volume = 255, pan = 128, priority = 0;
    uint32_t frames = 0;
};

// A module song; the stream is owned and freed with it.
struct FmodSong {
    std::unique_ptr<AudioStream> stream;
};

namespace {

// Hundredths of a decibel for a linear 0..100 level.
int LevelToVolume(int level)
{
    // Level 0 or below is silent and 100 or above is full; between them, 50 gives 2000 *
    // log10(0.5), rounded to -602, never lower than kVolumeSilent.
    if (level <= 0)
        return kVolumeSilent;
    if (level >= 100)
        return kVolumeFull;
    return std::max(kVolumeSilent, int(std::lround(2000.0 * std::log10(level / 100.0))));
}

uint32_t ModeOf(const SoundFormat& format, uint32_t loopMode)
{
    return (format.bitsPerSample == 8 ? kFmod8Bits : kFmod16Bits) |
        (format.channels == 1 ? kFmodMono : kFmodStereo) | loopMode;
}

// Each channel holds its own duplicate of the sample's buffer, so one sample can play on several
// channels at once. Pausing stops the buffer, so paused tells a paused channel from a stopped one.
struct FmodChannel {
    std::shared_ptr<SoundBuffer> buffer;
    bool looping = false;
    bool paused = false;
};

class FmodLibrary {
public:
    // Every later call that creates something checks device, so after a failed Init loads and
    // allocations give null.
    bool Init()
    {
        device = SoundOutput::Device();
        if (!device)
            OutputDebugString("Sound: no audio output to play through\n");
        return device != nullptr;
    }

    // Afterwards, pointers handed out earlier no longer pass Has or Song, so calls that take them
    // fail instead of reaching freed memory.
    void Close()
    {
        channels.clear();
        samples.clear();
        songs.clear();
        device.reset();
    }

    // A file the music cache can parse is taken as raw PCM in its own format; anything else is
    // decoded to 16-bit samples. Decoding stops once the sample cap is reached, keeping what was
    // decoded, and a file that decodes to nothing gives null.
    FmodSample* Load(const char* name)
    {
        if (!device || !name)
            return nullptr;
        AudioBytes bytes = SoundOutput::ReadFile(name);
        if (!bytes)
            return nullptr;
        if (const auto wav = MusicCache::Parse(bytes)) {
            const SoundFormat format{wav->channels, wav->bitsPerSample, wav->sampleRate};
            return Add(format, wav->bytes->data() + wav->dataOffset, wav->dataSize);
        }
        std::unique_ptr<AudioDecoder> decoder = SoundOutput::OpenDecoder(std::nullopt, std::move(bytes));
        if (!decoder)
            return nullptr;
        const SoundFormat format{decoder->Channels(), 16, uint32_t(decoder->SampleRate())};
        if (!format.IsValid())
            return nullptr;
        std::vector<int16_t> pcm;
        const size_t maxSamples = SoundOutput::kMaxFileBytes / 2;
        const size_t chunk = 4096;
        while (pcm.size() < maxSamples) {
            const size_t at = pcm.size();
            pcm.resize(at + chunk * size_t(format.channels));
            const size_t got = decoder->Read(pcm.data() + at, chunk);
            pcm.resize(at + got * size_t(format.channels));
            if (got == 0)
                break;
        }
        if (pcm.empty())
            return nullptr;
        return Add(format, reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2);
    }

    // Allocates a buffer of length frames with nothing written into it; from the caller's mode
    // only the loop flags are kept, and the format flags are rebuilt from the format.
    FmodSample* Alloc(int length, uint32_t mode, int frequency, int volume, int pan, int priority)
    {
        if (!device || length <= 0 || frequency <= 0)
            return nullptr;
        const SoundFormat format{mode & kFmodMono ? 1 : 2, mode & kFmod8Bits ? 8 : 16, uint32_t(frequency)};
        FmodSample* sample = Add(format, nullptr, size_t(length) * size_t(format.BlockAlign()));
        if (sample) {
            sample->mode = ModeOf(format, mode & (kFmodLoopOff | kFmodLoopNormal));
            sample->volume = volume;
            sample->pan = pan;
            sample->priority = priority;
        }
        return sample;
    }

    // Destroys the sample; channels that were playing it keep their own duplicates and go on.
    void Free(FmodSample* sample)
    {
        std::erase_if(samples, [&](const auto& s) { return s.get() == sample; });
    }
    // Every entry point taking a sample checks it here first, so a pointer not in the list is
    // refused before use.
    bool Has(const FmodSample* sample) const
    {
        return sample &&
               std::any_of(samples.begin(), samples.end(), [&](const auto& s) { return s.get() == sample; });
    }

    // A negative channel picks the lowest free number: with 0, 1 and 3 in use it gives 2. A used
    // channel's buffer is stopped and replaced. If duplication fails, the map entry operator[]
    // just made is erased so no channel is left without a buffer.
    int Play(int channel, FmodSample* sample)
    {
        if (!Has(sample))
            return -1;
        if (channel < 0) {
            channel = 0;
            while (channels.count(channel))
                ++channel;
        }
        FmodChannel& c = channels[channel];
        if (c.buffer)
            c.buffer->Stop();
        c.buffer = sample->buffer->Duplicate();
        if (!c.buffer) {
            channels.erase(channel);
            return -1;
        }
        c.looping = sample->mode & kFmodLoopNormal;
        c.paused = false;
        c.buffer->Play(c.looping);
        return channel;
    }

    FmodChannel* Channel(int channel)
    {
        const auto it = channels.find(channel);
        return it == channels.end() ? nullptr : &it->second;
    }

    // The channel is removed, so later volume, pause and IsPlaying calls on it fail or report not
    // playing.
    bool Stop(int channel)
    {
        FmodChannel* c = Channel(channel);
        if (!c)
            return false;
        c->buffer->Stop();
        channels.erase(channel);
        return true;
    }

    // Only a change of state acts: pausing stops the buffer, and resuming plays it again with the
    // channel's loop flag.
    bool SetPaused(int channel, bool paused)
    {
        FmodChannel* c = Channel(channel);
        if (!c)
            return false;
        if (paused && !c->paused)
            c->buffer->Stop();
        else if (!paused && c->paused)
            c->buffer->Play(c->looping);
        c->paused = paused;
        return true;
    }

    // A playing buffer is played again to take the new loop flag; a paused one takes it when
    // resumed.
    bool SetLoopMode(int channel, uint32_t mode)
    {
        FmodChannel* c = Channel(channel);
        if (!c)
            return false;
        c->looping = mode & kFmodLoopNormal;
        if (c->buffer->Status() & kSoundPlaying)
            c->buffer->Play(c->looping);
        return true;
    }

    // The module file is read and decoded into a stream owned by the new song.
    FmodSong* LoadSong(const char* name)
    {
        if (!device || !name)
            return nullptr;
        auto stream = device->CreateStream(
            SoundOutput::OpenDecoder(AudioFileKind::Module, SoundOutput::ReadFile(name)));
        if (!stream)
            return nullptr;
        auto song = std::make_unique<FmodSong>();
        song->stream = std::move(stream);
        return songs.insert(std::move(song)).first->get();
    }

    // Returns the song only when this library owns it, so a stale pointer gives null.
    FmodSong* Song(FmodSong* song)
    {
        for (const auto& s : songs)
            if (s.get() == song)
                return song;
        return nullptr;
    }

    bool FreeSong(FmodSong* song)
    {
        return std::erase_if(songs, [&](const auto& s) { return s.get() == song; }) != 0;
    }

private:
    // The copy uses the length the lock returned, which may be less than asked. frames divides
    // bytes by the block size: 176400 bytes of 16-bit stereo give 44100.
    FmodSample* Add(const SoundFormat& format, const uint8_t* data, size_t bytes)
    {
        auto buffer = device->CreateBuffer(format, bytes);
        if (!buffer)
            return nullptr;
        if (data) {
            size_t locked = 0;
            uint8_t* p = buffer->Lock(0, bytes, &locked);
            if (!p)
                return nullptr;
            std::memcpy(p, data, locked);
            buffer->Unlock();
        }
        auto sample = std::make_unique<FmodSample>();
        sample->buffer = std::move(buffer);
        sample->mode = ModeOf(format, kFmodLoopOff);
        sample->frequency = int(format.sampleRate);
        sample->frames = uint32_t(bytes / size_t(format.BlockAlign()));
        samples.push_back(std::move(sample));
        return samples.back().get();
    }

    std::shared_ptr<AudioDevice> device;
    std::vector<std::unique_ptr<FmodSample>> samples;
    std::set<std::unique_ptr<FmodSong>> songs;
    std::map<int, FmodChannel> channels;
};

} // namespace

// All exports share one FmodLibrary through the captured shared pointer, which lives as long as
// any export. The buffer-size and window calls accept anything and do nothing.
LibraryExports DefaultFmodExports()
{
    auto lib = std::make_shared<FmodLibrary>();
    LibraryExports e;
    AddExport<bool(int)>(e, "_FSOUND_SetBufferSize@4", [](int) { return true; });
    AddExport<bool(void*)>(e, "_FSOUND_SetHWND@4", [](void*) { return true; });
    AddExport<bool(int, int, uint32_t)>(e, "_FSOUND_Init@12", [lib](int, int, uint32_t) { return lib->Init(); });
    AddExport<void()>(e, "_FSOUND_Close@0", [lib] { lib->Close(); });
    AddExport<FmodSample*(int, const char*, uint32_t, int)>(
        e, "_FSOUND_Sample_Load@16", [lib](int, const char* name, uint32_t, int) { return lib->Load(name); });
    AddExport<FmodSample*(int, int, uint32_t, int, int, int, int)>(e, "_FSOUND_Sample_Alloc@28",
        [lib](int, int length, uint32_t mode, int frequency, int volume, int pan, int priority) {
            return lib->Alloc(length, mode, frequency, volume, pan, priority);
        });
    AddExport<void(FmodSample*)>(e, "_FSOUND_Sample_Free@4", [lib](FmodSample* s) { lib->Free(s); });
    // The whole range comes back as one region; the second region is always null with length 0.
    AddExport<bool(FmodSample*, int, int, void**, void**, uint32_t*, uint32_t*)>(e, "_FSOUND_Sample_Lock@28",
        [lib](FmodSample* s, int offset, int length, void** first, void** second, uint32_t* firstLength,
            uint32_t* secondLength) {
            if (!lib->Has(s) || offset < 0 || length <= 0)
                return false;
            size_t locked = 0;
            uint8_t* p = s->buffer->Lock(size_t(offset), size_t(length), &locked);
            if (!p)
                return false;
            if (first)
                *first = p;
            if (firstLength)
                *firstLength = uint32_t(locked);
            if (second)
                *second = nullptr;
            if (secondLength)
                *secondLength = 0;
            return true;
        });
    AddExport<bool(FmodSample*, void*, void*, uint32_t, uint32_t)>(e, "_FSOUND_Sample_Unlock@20",
        [lib](FmodSample* s, void*, void*, uint32_t, uint32_t) { return lib->Has(s) && s->buffer->Unlock(); });
    // The inclusive end frame becomes an exclusive end, hence end + 1; an end before start is
    // refused.
    AddExport<bool(FmodSample*, int, int)>(e, "_FSOUND_Sample_SetLoopPoints@12", [lib](FmodSample* s, int start, int end) {
        return lib->Has(s) && start >= 0 && end >= start && s->buffer->SetLoopPoints(uint32_t(start), uint32_t(end) + 1);
    });
    AddExport<uint32_t(FmodSample*)>(
        e, "_FSOUND_Sample_GetLength@4", [lib](FmodSample* s) { return lib->Has(s) ? s->frames : 0u; });
    AddExport<bool(FmodSample*, int*, int*, int*, int*)>(e, "_FSOUND_Sample_GetDefaults@20",
        [lib](FmodSample* s, int* frequency, int* volume, int* pan, int* priority) {
            if (!lib->Has(s))
                return false;
            if (frequency)
                *frequency = s->frequency;
            if (volume)
                *volume = s->volume;
            if (pan)
                *pan = s->pan;
            if (priority)
                *priority = s->priority;
            return true;
        });
    AddExport<uint32_t(FmodSample*)>(e, "_FSOUND_Sample_GetMode@4", [lib](FmodSample* s) { return lib->Has(s) ? s->mode : 0u; });
    AddExport<int(int, FmodSample*)>(e, "_FSOUND_PlaySound@8", [lib](int channel, FmodSample* s) { return lib->Play(channel, s); });
    AddExport<bool(int)>(e, "_FSOUND_StopSound@4", [lib](int channel) { return lib->Stop(channel); });
    // The 0..100 level becomes hundredths of a decibel through LevelToVolume.
    AddExport<bool(int, int)>(e, "_FSOUND_SetVolume@8", [lib](int channel, int volume) {
        FmodChannel* c = lib->Channel(channel);
        return c && c->buffer->SetVolume(LevelToVolume(volume));
    });
    AddExport<bool(int, bool)>(e, "_FSOUND_SetPaused@8", [lib](int channel, bool paused) { return lib->SetPaused(channel, paused); });
    AddExport<bool(int, uint32_t)>(e, "_FSOUND_SetLoopMode@8", [lib](int channel, uint32_t mode) { return lib->SetLoopMode(channel, mode); });
    // A paused channel counts as playing, so FadeIn does not restart a paused sample.
    AddExport<bool(int)>(e, "_FSOUND_IsPlaying@4", [lib](int channel) {
        FmodChannel* c = lib->Channel(channel);
        return c && (c->paused || (c->buffer->Status() & kSoundPlaying));
    });
    AddExport<FmodSong*(const char*)>(e, "_FMUSIC_LoadSong@4", [lib](const char* name) { return lib->LoadSong(name); });
    AddExport<bool(FmodSong*)>(e, "_FMUSIC_FreeSong@4", [lib](FmodSong* song) { return lib->FreeSong(song); });
    AddExport<bool(FmodSong*)>(e, "_FMUSIC_PlaySong@4", [lib](FmodSong* song) {
        // The comma expressions make these calls return true once the song is found.
        return lib->Song(song) && (song->stream->Play(true), true);
    });
    AddExport<bool(FmodSong*)>(e, "_FMUSIC_StopSong@4", [lib](FmodSong* song) {
        return lib->Song(song) && (song->stream->Stop(), true);
    });
    // Only 2 loops; the music interface passes 1 for play-once.
    AddExport<bool(FmodSong*, int)>(e, "_FMUSIC_SetLooping@8", [lib](FmodSong* song, int looping) {
        return lib->Song(song) && (song->stream->SetLooping(looping == 2), true);
    });
    AddExport<bool(FmodSong*, int)>(e, "_FMUSIC_SetOrder@8", [lib](FmodSong* song, int order) {
        return lib->Song(song) && song->stream->SeekOrder(order, 0);
    });
    AddExport<bool(FmodSong*, bool)>(e, "_FMUSIC_SetPaused@8", [lib](FmodSong* song, bool paused) {
        if (!lib->Song(song))
            return false;
        paused ? song->stream->Pause() : song->stream->Resume();
        return true;
    });
    AddExport<bool(FmodSong*, int)>(e, "_FMUSIC_SetMasterVolume@8", [lib](FmodSong* song, int volume) {
        // Volumes are clamped to 0..100 and scaled to 0..1, so 150 plays at full.
        return lib->Song(song) && (song->stream->SetVolume(std::clamp(volume, 0, 100) / 100.0), true);
    });
    AddExport<bool(FmodSong*)>(e, "_FMUSIC_IsPlaying@4", [lib](FmodSong* song) {
        if (!lib->Song(song))
            return false;
        // A stalled stream still counts as playing.
        const StreamActivity a = song->stream->Activity();
        return a == StreamActivity::Playing || a == StreamActivity::Stalled;
    });
    return e;
}

} // namespace Quib
