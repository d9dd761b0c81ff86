/*
 * Keeps music by song id in a map whose entries hold either a module song, played through the
 * FMUSIC calls, or a sample, played through the FSOUND calls on the channel numbered by the song
 * id. All calls go through the FMOD record acquired in the constructor; when it is null every load
 * fails, so no entry exists to act on. The heard level is master volume times entry volume times a
 * scale of 100, and fades move an entry's volume by fadeDelta once per Update, so Update must run
 * regularly for fades to progress. Samples come through the music cache, decoded from Ogg only
 * when no cached file loads.
 */
#include "framework/sound/FModMusicInterface.h"

#include "framework/files/PathUtils.h"
#include "framework/sound/MusicCache.h"
#include "platform/MessageSink.h"

#include <cstring>

namespace Quib {

namespace {

struct SampleFormat {
    int channels;
    int bits;
    int BlockAlign() const { return channels * bits / 8; }
};

// Anything not flagged mono is stereo and anything not 8-bit is 16-bit, so a mono 16-bit mode
// gives 2 bytes per frame.
SampleFormat FormatOf(uint32_t mode) { return {mode & kFmodMono ? 1 : 2, mode & kFmod8Bits ? 8 : 16}; }

} // namespace

FModMusicInterface::FModMusicInterface() : fmod(LoadFmodLibrary()) {}

// Entries are freed while the record is still held; the release is made even when acquisition gave
// null.
FModMusicInterface::~FModMusicInterface()
{
    // Songs are freed with the player.
    if (fmod)
        UnloadAllMusic();
    ReleaseFmodLibrary();
}

FModMusicEntry* FModMusicInterface::Find(int songId)
{
    const auto it = songs.find(songId);
    return it == songs.end() ? nullptr : &it->second;
}

const FModMusicEntry* FModMusicInterface::FindSong(int songId) const
{
    const auto it = songs.find(songId);
    return it == songs.end() ? nullptr : &it->second;
}

// The product lands in the 0..100 range both volume calls take; e.g. master 0.5 and entry volume
// 0.8 give 40. A sample's volume is set on channel songId, so it only takes effect once that
// channel exists.
void FModMusicInterface::ApplyVolume(int songId, const FModMusicEntry& entry)
{
    if (entry.song)
        fmod->FMUSIC_SetMasterVolume(entry.song, int(masterVolume * entry.volume * moduleVolumeScale));
    else
        fmod->FSOUND_SetVolume(songId, int(masterVolume * entry.volume * sampleVolumeScale));
}

// A song takes precedence over a sample; an entry with neither frees nothing.
void FModMusicInterface::Free(const FModMusicEntry& entry)
{
    if (entry.song)
        fmod->FMUSIC_FreeSong(entry.song);
    else if (entry.sample)
        fmod->FSOUND_Sample_Free(entry.sample);
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (!fmod)
        return false;
    FModMusicEntry entry;
    entry.song = fmod->FMUSIC_LoadSong(fileName.c_str());
    if (!entry.song)
        return false;
    // An id that is loaded already keeps its song; the new one is freed.
    if (!songs.emplace(songId, entry).second)
        Free(entry);
    return true;
}

// Playing on channel songId replaces whatever that channel held; the loop mode is set afterwards
// because it acts on an existing channel.
void FModMusicInterface::StartSample(int songId, const FModMusicEntry& entry)
{
    fmod->FSOUND_PlaySound(songId, entry.sample);
    fmod->FSOUND_SetLoopMode(songId, entry.loop ? kFmodLoopNormal : kFmodLoopOff);
}

// Restarts at full entry volume and cancels any fade. A song gets its volume before playing, a
// sample only after StartSample, because the channel volume call fails until the channel exists.
// Looping value 2 loops and 1 plays once; the order offset is set after the song starts.
void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    FModMusicEntry* entry = Find(songId);
    if (!entry)
        return;
    entry->volume = entry->maxVolume;
    entry->fadeDelta = 0;
    if (entry->song) {
        ApplyVolume(songId, *entry);
        fmod->FMUSIC_SetLooping(entry->song, noLoop ? 1 : 2);
        fmod->FMUSIC_PlaySong(entry->song);
        fmod->FMUSIC_SetOrder(entry->song, offset);
    } else {
        StartSample(songId, *entry);
        ApplyVolume(songId, *entry);
    }
}

// The entry stays loaded; its volume drops to 0 so a later FadeIn rises from silence.
void FModMusicInterface::StopMusic(int songId)
{
    FModMusicEntry* entry = Find(songId);
    if (!entry)
        return;
    entry->volume = 0;
    if (entry->song)
        fmod->FMUSIC_StopSong(entry->song);
    else
        fmod->FSOUND_StopSound(songId);
}

void FModMusicInterface::PauseMusic(int songId)
{
    FModMusicEntry* entry = Find(songId);
    if (entry && entry->song)
        fmod->FMUSIC_SetPaused(entry->song, true);
    else if (entry)
        fmod->FSOUND_SetPaused(songId, true);
}

void FModMusicInterface::ResumeMusic(int songId)
{
    FModMusicEntry* entry = Find(songId);
    if (entry && entry->song)
        fmod->FMUSIC_SetPaused(entry->song, false);
    else if (entry)
        fmod->FSOUND_SetPaused(songId, false);
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [id, entry] : songs)
        StopMusic(id);
}

// Free comes before erase, since erasing destroys the entry the pointer refers to.
void FModMusicInterface::UnloadMusic(int songId)
{
    FModMusicEntry* entry = Find(songId);
    if (!entry)
        return;
    StopMusic(songId);
    Free(*entry);
    songs.erase(songId);
}

void FModMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, entry] : songs)
        Free(entry);
    songs.clear();
}

// Unlike PlayMusic, the current volume is kept and rises by speed on each Update: from 0 with
// speed 0.01 and maxVolume 1 it reaches full after 100 Updates. A song already playing, or a
// sample whose channel reports playing, is not restarted; an offset of -1 leaves the position as
// it is.
void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    FModMusicEntry* entry = Find(songId);
    if (!entry)
        return;
    entry->fadeDelta = speed;
    if (entry->song) {
        ApplyVolume(songId, *entry);
        fmod->FMUSIC_SetLooping(entry->song, noLoop ? 1 : 2);
        if (!fmod->FMUSIC_IsPlaying(entry->song))
            fmod->FMUSIC_PlaySong(entry->song);
        if (offset != -1)
            fmod->FMUSIC_SetOrder(entry->song, offset);
    } else {
        if (!fmod->FSOUND_IsPlaying(songId))
            StartSample(songId, *entry);
        ApplyVolume(songId, *entry);
    }
}

// Only sets the fade; Update lowers the volume and makes any stop once it falls below 0.
void FModMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    if (FModMusicEntry* entry = Find(songId)) {
        entry->fadeDelta = -speed;
        entry->stopWhenFaded = stopWhenFaded;
    }
}

void FModMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, entry] : songs) {
        entry.fadeDelta = -speed;
        entry.stopWhenFaded = stopWhenFaded;
    }
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    if (FModMusicEntry* entry = Find(songId)) {
        entry->volume = volume;
        ApplyVolume(songId, *entry);
    }
}

bool FModMusicInterface::IsPlaying(int songId)
{
    FModMusicEntry* entry = Find(songId);
    if (!entry)
        return false;
    return entry->song ? fmod->FMUSIC_IsPlaying(entry->song) : fmod->FSOUND_IsPlaying(songId);
}

void FModMusicInterface::SetVolume(double volume)
{
    masterVolume = volume;
    for (auto& [id, entry] : songs)
        ApplyVolume(id, entry);
}

// A rising fade stops at maxVolume. A falling one ends below 0: from 0.05 with delta -0.1 the
// volume reaches -0.05, is set to 0, the fade ends, and the song or channel stops if
// stopWhenFaded. A volume landing on exactly 0 keeps fading and stops on the next Update.
void FModMusicInterface::Update()
{
    for (auto& [id, entry] : songs) {
        if (entry.fadeDelta == 0)
            continue;
        entry.volume += entry.fadeDelta;
        if (entry.volume > entry.maxVolume) {
            entry.volume = entry.maxVolume;
            entry.fadeDelta = 0;
        } else if (entry.volume < 0) {
            entry.volume = 0;
            entry.fadeDelta = 0;
            if (entry.stopWhenFaded && entry.song)
                fmod->FMUSIC_StopSong(entry.song);
            else if (entry.stopWhenFaded)
                fmod->FSOUND_StopSound(id);
        }
        ApplyVolume(id, entry);
    }
}

FmodSample* FModMusicInterface::LoadCachedMusicSample(const std::string& name)
{
    if (!fmod)
        return nullptr;
    // An empty cache path means no caching: the Ogg file is loaded directly and nothing is
    // written. The directory is made ahead of the later write.
    const std::string cachePath = MusicCache::PathFor(name);
    if (!cachePath.empty()) {
        MkdirTree(GetDirectoryPart(cachePath));
        if (FmodSample* cached = fmod->FSOUND_Sample_Load(kFmodFree, cachePath.c_str(), 0, 0))
            return cached;
    }
    const std::string oggName = name + ".ogg";
    FmodSample* sample = fmod->FSOUND_Sample_Load(kFmodFree, oggName.c_str(), 0, 0);
    if (!sample)
        OutputDebugString("Music " + oggName + ": nothing of it can be played\n");
    if (!sample || cachePath.empty())
        return sample;
    // The cache file takes the sample's format and default frequency; its data size is frames
    // times bytes per frame, e.g. 44100 stereo 16-bit frames give 176400 bytes.
    const SampleFormat format = FormatOf(fmod->FSOUND_Sample_GetMode(sample));
    int frequency = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const uint64_t dataSize = uint64_t(fmod->FSOUND_Sample_GetLength(sample)) * uint64_t(format.BlockAlign());
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // The size must fit the int the lock call takes; when the lock fails, the sample is still
    // returned, uncached.
    if (dataSize > 0 && dataSize <= 0x7FFFFFFF &&
        fmod->FSOUND_Sample_Lock(sample, 0, int(dataSize), &first, &second, &firstLength, &secondLength)) {
        // A region shorter than the data would give a file whose header lies.
        MusicCache::Write(cachePath, format.channels, format.bits, uint32_t(frequency),
            firstLength >= dataSize ? static_cast<const uint8_t*>(first) : nullptr, uint32_t(dataSize));
        fmod->FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
    }
    return sample;
}

bool FModMusicInterface::LoadMusicSample(int songId, const std::string& name, bool loop)
{
    FmodSample* sample = LoadCachedMusicSample(name);
    if (!sample)
        return false;
    FModMusicEntry entry;
    entry.sample = sample;
    entry.loop = loop;
    if (!songs.emplace(songId, entry).second)
        Free(entry);
    return true;
}

bool FModMusicInterface::LoadMusicWithLoop(int songId, const std::string& introName, const std::string& loopName,
    bool loop)
{
    FmodSample* intro = LoadCachedMusicSample(introName);
    FmodSample* part = LoadCachedMusicSample(loopName);
    // Frees both loaded parts; it runs on every exit, success included, since their data is copied
    // into the joined sample.
    auto freeParts = [&] {
        if (intro)
            fmod->FSOUND_Sample_Free(intro);
        if (part)
            fmod->FSOUND_Sample_Free(part);
    };
    if (!intro || !part) {
        freeParts();
        return false;
    }
    int introFrequency = 0, partFrequency = 0;
    fmod->FSOUND_Sample_GetDefaults(intro, &introFrequency, nullptr, nullptr, nullptr);
    fmod->FSOUND_Sample_GetDefaults(part, &partFrequency, nullptr, nullptr, nullptr);
    const uint32_t mode = fmod->FSOUND_Sample_GetMode(intro);
    const uint32_t introLength = fmod->FSOUND_Sample_GetLength(intro);
    const uint32_t partLength = fmod->FSOUND_Sample_GetLength(part);
    const uint64_t frameBytes = uint64_t(FormatOf(mode).BlockAlign());
    const uint64_t totalFrames = uint64_t(introLength) + partLength;
    // Both parts must share frequency and mode flags so their bytes join frame for frame.
    if (introFrequency != partFrequency || mode != fmod->FSOUND_Sample_GetMode(part) ||
        totalFrames * frameBytes > 0x7FFFFFFF) {
        freeParts();
        return false;
    }
    FmodSample* joined = fmod->FSOUND_Sample_Alloc(kFmodFree, int(totalFrames), mode | kFmodLoopNormal,
                                                   introFrequency, 255, 128, 0);
    if (!joined) {
        freeParts();
        return false;
    }
    void* dest[2] = {};
    uint32_t destLength[2] = {};
    if (fmod->FSOUND_Sample_Lock(joined, 0, int(totalFrames * frameBytes), &dest[0], &dest[1], &destLength[0],
                                 &destLength[1])) {
        // Locks a source whole and copies it to byte offset at, clamped to what remains of the
        // destination region; e.g. a 1000-frame 16-bit stereo intro puts the loop part at byte
        // 4000.
        auto copy = [&](FmodSample* from, uint64_t frames, uint64_t at) {
            void* src[2] = {};
            uint32_t srcLength[2] = {};
            if (!fmod->FSOUND_Sample_Lock(from, 0, int(frames * frameBytes), &src[0], &src[1], &srcLength[0],
                                          &srcLength[1]))
                return;
            const uint64_t bytes = std::min<uint64_t>(srcLength[0], destLength[0] > at ? destLength[0] - at : 0);
            if (src[0] && dest[0])
                std::memcpy(static_cast<uint8_t*>(dest[0]) + at, src[0], size_t(bytes));
            fmod->FSOUND_Sample_Unlock(from, src[0], src[1], srcLength[0], srcLength[1]);
        };
        copy(intro, introLength, 0);
        copy(part, partLength, uint64_t(introLength) * frameBytes);
        fmod->FSOUND_Sample_Unlock(joined, dest[0], dest[1], destLength[0], destLength[1]);
    }
    freeParts();
    // Loop points are inclusive frames: an intro of 1000 and a part of 500 loop over frames 1000
    // through 1499, so the intro plays once.
    fmod->FSOUND_Sample_SetLoopPoints(joined, int(introLength), int(totalFrames) - 1);
    FModMusicEntry entry;
    entry.sample = joined;
    entry.loop = loop;
    if (!songs.emplace(songId, entry).second)
        Free(entry);
    return true;
}

} // namespace Quib
