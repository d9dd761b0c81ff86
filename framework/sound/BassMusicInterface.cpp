/*
 * Plays songs, keyed by the caller's id, through the BASS entry points that LoadBassLibrary
 * returns. LoadMusic turns a file into either a stream handle (WAV, Ogg, MP3) or a module music
 * handle and stores it in a MusicEntry, which also holds the song's volume, its ceiling and its
 * fade state. Bytes read from a pak member are kept in pakStreamCopies for as long as their stream
 * lives. PlayMusic and FadeIn start the channel, the Fade calls only set a step and a target, and
 * Update moves each fading song one step per call and pushes its volume to the channel. The
 * `newer` flag picks between the two sets of entry points (BASS_Init or BASS_InitOld, MusicLoad or
 * MusicLoadOld, SetConfig or SetGlobalVolumes).
 */
#include "framework/sound/BassMusicInterface.h"

#include "framework/files/PakInterface.h"
#include "framework/sound/SoundFileSupport.h"
#include "framework/sound/SoundOutput.h"
#include "platform/MessageSink.h"

#include <cmath>
#include <cstdio>

namespace Quib {

namespace {

std::string LowerExtension(const std::string& name)
{
    // The extension is the text after the last dot, with ASCII letters lowered: "Song.OGG" gives
    // "ogg", and a name without a dot gives "".
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

// The whole of an open file; empty when it cannot be read.
std::shared_ptr<std::vector<uint8_t>> ReadOpenFile(PakFile* file)
{
    auto block = std::make_shared<std::vector<uint8_t>>();
    // The size is measured by seeking to the end and then rewinding. A size of 0 or below, or
    // above kMaxFileBytes, leaves the block empty.
    if (PakFSeek(file, 0, SEEK_END) != 0)
        return block;
    const int32_t size = PakFTell(file);
    if (size <= 0 || size_t(size) > SoundOutput::kMaxFileBytes || PakFSeek(file, 0, SEEK_SET) != 0)
        return block;
    block->resize(size_t(size));
    // A short read empties the block, so callers test only empty(). The file stays open for the
    // caller to close.
    if (PakFRead(block->data(), 1, block->size(), file) != block->size())
        block->clear();
    return block;
}

// Position of a module at an order, row 0.
uint64_t OrderPosition(int order) { return 0xFFFFFFFF00000000ull | 0x80000000u | (uint32_t(order) & 0xFFFF); }

} // namespace

BassMusicInterface::BassMusicInterface(void* window)
{
    bass = LoadBassLibrary();
    // Without the library every song load fails, so the per-song calls find nothing to act on.
    if (!bass)
        return;
    // Starting the library leaves the output volume as it was.
    const std::shared_ptr<AudioDevice> device = SoundOutput::Device();
    const double outputVolume = device ? device->MasterVolume() : 1.0;
    // The device number, rate and buffer value are passed through as they stand.
    if (bass->newer) {
        bass->BASS_Init(1, 44100, 0, window, nullptr);
        bass->BASS_SetConfig(kBassConfigBuffer, 2000);
    } else {
        bass->BASS_InitOld(-1, 44100, 0, window);
    }
    if (device)
        device->SetMasterVolume(outputVolume);
    bass->BASS_Start();
    volumeScale = 40;
    // These flags go to every module load; they are passed as they stand.
    modLoadFlags = bass->newer ? 0x204 : 4;
}

BassMusicInterface::~BassMusicInterface()
{
    if (bass) {
        // Stop comes before Free. The library reference is released even when it never loaded.
        bass->BASS_Stop();
        bass->BASS_Free();
    }
    ReleaseBassLibrary();
}

MusicEntry* BassMusicInterface::Find(int songId)
{
    const auto it = songs.find(songId);
    return it == songs.end() ? nullptr : &it->second;
}

const MusicEntry* BassMusicInterface::FindSong(int songId) const
{
    const auto it = songs.find(songId);
    return it == songs.end() ? nullptr : &it->second;
}

void BassMusicInterface::ApplyVolume(const MusicEntry& entry)
{
    // A volume of 0.5 becomes 50. -1 and -101 leave frequency and pan untouched.
    bass->BASS_ChannelSetAttributes(entry.Channel(), -1, int(entry.volume * 100), -101);
}

void BassMusicInterface::FreeHandles(const MusicEntry& entry)
{
    // An entry is a stream when `stream` is set, otherwise a module; the stream is freed before
    // the bytes it read from are dropped.
    if (entry.stream) {
        bass->BASS_StreamFree(entry.stream);
        // The stream's bytes go with it.
        std::erase_if(pakStreamCopies, [&](const auto& copy) { return copy.second == entry.stream; });
    } else if (entry.music) {
        bass->BASS_MusicFree(entry.music);
    }
}

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (!bass)
        return false;
    const std::string ext = LowerExtension(fileName);
    MusicEntry entry;
    PakFile* file = PakFOpen(fileName);
    if (!file)
        return false;
    // What is wrong with an Ogg track; one cut short still plays, as far
    // as it goes.
    std::string damage;
    // These three extensions become streams; anything else is loaded as module music.
    if (ext == "wav" || ext == "ogg" || ext == "mp3") {
        if (ext == "ogg")
            damage = OggStreamDamage(file);
        // A member inside a pak has no path of its own, so it is read whole and handed over from
        // memory. A plain file is opened by its name.
        if (file->entry) {
            auto block = ReadOpenFile(file);
            if (!block->empty()) {
                entry.stream = bass->BASS_StreamCreateFile(true, block->data(), 0, block->size(), 0);
                // The block is recorded even when creation failed (handle 0); the failure path
                // below removes those records.
                pakStreamCopies.emplace_back(block, entry.stream);
            }
        } else {
            entry.stream = bass->BASS_StreamCreateFile(false, fileName.c_str(), 0, 0, 0);
        }
        PakFClose(file);
    } else {
        // Module music is always loaded from memory, and the file is closed before loading.
        auto block = ReadOpenFile(file);
        PakFClose(file);
        if (!block->empty()) {
            const uint32_t size = uint32_t(block->size());
            entry.music = bass->newer ? bass->BASS_MusicLoad(true, block->data(), 0, size, modLoadFlags, 0)
                                      : bass->BASS_MusicLoadOld(true, block->data(), 0, size, modLoadFlags);
        }
    }
    const bool loaded = entry.stream || entry.music;
    // Example: a damaged Ogg that still loads logs "Music x.ogg: <damage>; it plays as far as it
    // goes".
    if (!damage.empty() || !loaded)
        OutputDebugString("Music " + fileName + ": " + (damage.empty() ? "" : damage + "; ") +
                          (loaded ? "it plays as far as it goes\n" : "nothing of it can be played\n"));
    if (!loaded) {
        // Only records with handle 0, from failed stream creation, are dropped.
        std::erase_if(pakStreamCopies, [](const auto& copy) { return copy.second == 0; });
        return false;
    }
    // An id that is loaded already keeps its song; the new handle is freed.
    if (!songs.emplace(songId, entry).second)
        FreeHandles(entry);
    return true;
}

void BassMusicInterface::StartChannel(MusicEntry& entry, int offset, uint32_t musicFlags, bool noLoop)
{
    // For music, an offset of -1 becomes order 65535, which the seek rejects, so the module keeps
    // its place. Only the newer interface takes the extra music flags.
    const uint32_t loopFlags = noLoop ? 0 : kBassLoop;
    if (entry.music) {
        bass->BASS_ChannelStop(entry.music);
        bass->BASS_ChannelSetPosition(entry.music, OrderPosition(offset));
        bass->BASS_ChannelSetFlags(entry.music, loopFlags | (bass->newer ? musicFlags : 0));
        bass->BASS_ChannelPlay(entry.music, false);
    } else {
        bass->BASS_ChannelSetFlags(entry.stream, loopFlags);
        // For a stream, -1 resumes where it was; any other offset restarts from the start, and an
        // offset of 1 or more is then used as a byte position.
        bass->BASS_ChannelPlay(entry.stream, offset != -1);
        if (offset >= 1)
            bass->BASS_ChannelSetPosition(entry.stream, uint64_t(offset));
    }
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    MusicEntry* entry = Find(songId);
    if (!entry)
        return;
    // Play starts at full volume (the ceiling) and cancels any fade step. With noLoop, a later
    // fade to silence also stops the channel.
    entry->volume = entry->maxVolume;
    entry->stopWhenFaded = noLoop;
    entry->fadeDelta = 0;
    ApplyVolume(*entry);
    bass->BASS_ChannelStop(entry->Channel());
    StartChannel(*entry, offset, kBassMusicSurround | kBassMusicRamp, noLoop);
}

void BassMusicInterface::StopMusic(int songId)
{
    MusicEntry* entry = Find(songId);
    if (!entry)
        return;
    // Volume 0 and no target, so a later FadeIn rises from silence.
    entry->volume = 0;
    entry->fadeTarget = -1;
    bass->BASS_ChannelStop(entry->Channel());
}

void BassMusicInterface::PauseMusic(int songId)
{
    if (MusicEntry* entry = Find(songId))
        bass->BASS_ChannelPause(entry->Channel());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    if (MusicEntry* entry = Find(songId))
        bass->BASS_ChannelPlay(entry->Channel(), false);
}

void BassMusicInterface::StopAllMusic()
{
    // StopMusic looks each id up again and does not change the map, so the loop stays valid.
    for (auto& [id, entry] : songs)
        StopMusic(id);
}

void BassMusicInterface::UnloadMusic(int songId)
{
    MusicEntry* entry = Find(songId);
    if (!entry)
        return;
    // The entry is not used after erase, which is why the handles are freed first.
    StopMusic(songId);
    FreeHandles(*entry);
    songs.erase(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, entry] : songs)
        FreeHandles(entry);
    songs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, entry] : songs)
        if (bass->BASS_ChannelIsActive(entry.Channel()) == kBassPlaying)
            bass->BASS_ChannelPause(entry.Channel());
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, entry] : songs)
        if (bass->BASS_ChannelIsActive(entry.Channel()) == kBassPaused)
            bass->BASS_ChannelPlay(entry.Channel(), false);
}

void BassMusicInterface::FadeMusicTo(int songId, double target, double speed)
{
    MusicEntry* entry = Find(songId);
    if (!entry || target == entry->volume)
        return;
    // Speed is taken as a magnitude and the sign comes from the direction: from 0.8 to 0.5 at 0.1,
    // the steps are 0.7, 0.6, 0.5.
    entry->fadeDelta = target < entry->volume ? -speed : speed;
    entry->fadeTarget = target;
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    MusicEntry* entry = Find(songId);
    if (!entry)
        return;
    // The volume is not reset; the fade rises from the current level, with no target, until Update
    // caps it at maxVolume.
    entry->fadeDelta = speed;
    entry->stopWhenFaded = noLoop;
    bass->BASS_ChannelStop(entry->Channel());
    ApplyVolume(*entry);
    // A module with offset -1 restarts from its beginning. Anything else goes through StartChannel
    // with ramping only.
    if (entry->music && offset == -1)
        bass->BASS_ChannelPlay(entry->music, true);
    else
        StartChannel(*entry, offset, kBassMusicRamp, noLoop);
}

void BassMusicInterface::FadeOut(int songId, bool stopWhenFaded, double speed)
{
    MusicEntry* entry = Find(songId);
    if (!entry)
        return;
    // At volume 0 no fade is started, so Update never stops that channel even when stopWhenFaded
    // is set.
    if (entry->volume != 0) {
        entry->fadeTarget = -1;
        entry->fadeDelta = -speed;
    }
    entry->stopWhenFaded = stopWhenFaded;
}

void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, entry] : songs) {
        // Songs already at 0 get a step too. The next Update takes them below 0, clamps them, and
        // stops them if asked to.
        entry.fadeDelta = -speed;
        entry.stopWhenFaded = stopWhenFaded;
        entry.fadeTarget = -1;
    }
}

void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    if (MusicEntry* entry = Find(songId)) {
        // No clamp to maxVolume or to 0 here.
        entry->volume = volume;
        ApplyVolume(*entry);
    }
}

void BassMusicInterface::SetSongMaxVolume(int songId, double volume)
{
    if (MusicEntry* entry = Find(songId)) {
        entry->maxVolume = volume;
        // A current volume above the new ceiling is lowered to it.
        entry->volume = std::min(entry->volume, volume);
        ApplyVolume(*entry);
    }
}

bool BassMusicInterface::IsPlaying(int songId)
{
    MusicEntry* entry = Find(songId);
    // A paused song counts as not playing.
    return entry && bass->BASS_ChannelIsActive(entry->Channel()) == kBassPlaying;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (!bass)
        return;
    if (bass->newer) {
        // The newer interface gets a 0..100 level (negative becomes 0) for both kinds. The older
        // one gets volumeScale times the volume, so 0.5 gives 20 at scale 40, and only if that
        // entry point exists.
        const uint32_t level = uint32_t(std::max(0.0, volume * 100));
        bass->BASS_SetConfig(kBassConfigMusicVolume, level);
        bass->BASS_SetConfig(kBassConfigStreamVolume, level);
    } else if (bass->BASS_SetGlobalVolumes) {
        const int level = int(volumeScale * volume);
        bass->BASS_SetGlobalVolumes(level, level, level);
    }
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplify)
{
    if (MusicEntry* entry = Find(songId))
        bass->BASS_MusicSetAttribute(entry->Channel(), kBassMusicAmplify, uint32_t(std::max(0.0, amplify * 100)));
}

void BassMusicInterface::Update()
{
    for (auto& [id, entry] : songs) {
        if (entry.fadeDelta == 0)
            continue;
        const double before = entry.volume;
        entry.volume += entry.fadeDelta;
        if (entry.fadeTarget >= 0) {
            // The fade ends on the step that reaches or crosses the target,
            // and ends exactly there.
            const double was = before - entry.fadeTarget, now = entry.volume - entry.fadeTarget;
            // From 0.2 toward 0.5 in steps of 0.2: 0.4 is still below (-0.1), 0.6 is above (+0.1),
            // so the sign flips and the volume is set to 0.5.
            if (std::abs(now) < 1e-9 || (was < 0) != (now < 0)) {
                entry.volume = entry.fadeTarget;
                entry.fadeTarget = -1;
                entry.fadeDelta = 0;
            }
        } else if (entry.volume > entry.maxVolume) {
            entry.volume = entry.maxVolume;
            entry.fadeDelta = 0;
        } else if (entry.volume < 0) {
            entry.volume = 0;
            entry.fadeDelta = 0;
            if (entry.stopWhenFaded)
                bass->BASS_ChannelStop(entry.Channel());
        }
        ApplyVolume(entry);
    }
}

} // namespace Quib
