// The music library's entry points over the audio device: every channel,
// stream or module music alike, is one AudioStream.
#include "framework/sound/BassInstance.h"
#include "framework/sound/SoundOutput.h"

#include "platform/MessageSink.h"

#include <algorithm>
#include <cstring>

namespace Quib {

namespace {

// One open channel. `music` decides which global gain scales it, and `volume` is the channel's own
// level, which is multiplied by that gain.
struct BassChannel {
    std::unique_ptr<AudioStream> stream;
    bool music = false;
    int volume = 100; // 0..100
};

// Handles come from `next`, which starts at 1 and only grows, so no handle is reused and 0 is left
// free to mean failure.
class BassLibrary {
public:
    // With no output device this returns false, and every later Create returns 0.
    bool Init()
    {
        device = SoundOutput::Device();
        if (!device)
            OutputDebugString("Music: no audio output to play through\n");
        return device != nullptr;
    }

    bool Free()
    {
        // Clearing the map destroys every stream before the device reference is dropped.
        channels.clear();
        device.reset();
        return true;
    }

    bool Stop()
    {
        // The streams are stopped but kept, so their handles can still be played again.
        for (auto& [handle, channel] : channels)
            channel.stream->Stop();
        return true;
    }

    bool SetGlobalVolumes(int music, int stream)
    {
        // Each value is clamped to 0..100 and then scaled to a gain of 0..1, so 150 becomes 1.0
        // and -5 becomes 0.0; ApplyAll then makes open channels hear the change.
        musicGain = std::clamp(music, 0, 100) / 100.0;
        streamGain = std::clamp(stream, 0, 100) / 100.0;
        ApplyAll();
        return true;
    }

    // The global volumes are 0..100, as the channels' own.
    uint32_t SetConfig(uint32_t option, uint32_t value)
    {
        // Any other option is ignored. The value is returned unchanged even when it was clamped,
        // so 250 yields a gain of 1.0 but the call still returns 250.
        if (option != kBassConfigStreamVolume && option != kBassConfigMusicVolume)
            return value;
        (option == kBassConfigStreamVolume ? streamGain : musicGain) = std::min<uint32_t>(value, 100) / 100.0;
        ApplyAll();
        return value;
    }

    BassChannel* Find(BassHandle handle)
    {
        const auto it = channels.find(handle);
        // The pointer stays valid until this channel is erased by Free, because map nodes do not
        // move.
        return it == channels.end() ? nullptr : &it->second;
    }

    bool SetAttributes(BassHandle handle, int frequency, int volume, int pan)
    {
        BassChannel* channel = Find(handle);
        if (!channel)
            return false;
        // A value of -1 (frequency, volume) or -101 (pan) leaves that attribute as it is. Any
        // other negative frequency becomes 0.
        if (frequency != -1)
            channel->stream->SetFrequency(std::max(frequency, 0));
        if (volume != -1) {
            channel->volume = std::clamp(volume, 0, 100);
            Apply(*channel);
        }
        if (pan != -101)
            channel->stream->SetPan(std::clamp(pan, -100, 100) / 100.0);
        return true;
    }

    bool SetPosition(BassHandle handle, uint64_t position)
    {
        BassChannel* channel = Find(handle);
        if (!channel)
            return false;
        // A module position has all of the upper 32 bits set and bit 31 set. The order is in the
        // low 16 bits and the row in bits 16..30, so 0xFFFFFFFF80000003 means order 3, row 0.
        if (channel->music && (position >> 32) == 0xFFFFFFFFu && (position & 0x80000000u)) {
            // Order and row of a module. An order past the song's end (65535
            // when the player asks to play on) fails and the position stays.
            const int order = int(position & 0xFFFF), row = int(position >> 16) & 0x7FFF;
            return channel->stream->SeekOrder(order, row);
        }
        // Any other position is a byte count divided by channels times two, so 4000 on a
        // two-channel stream becomes 1000.
        return channel->stream->SetPosition(position / (uint64_t(channel->stream->Channels()) * 2));
    }

    BassHandle Create(AudioBytes bytes, std::optional<AudioFileKind> kind, bool music, uint32_t flags)
    {
        // It returns 0 with no device or no bytes. A null kind leaves the decoder to choose the
        // format.
        if (!device || !bytes)
            return 0;
        auto stream = device->CreateStream(SoundOutput::OpenDecoder(kind, std::move(bytes)));
        if (!stream)
            return 0;
        // kBassLoop is the only flag read here.
        stream->SetLooping(flags & kBassLoop);
        const BassHandle handle = next++;
        BassChannel& channel = channels[handle];
        channel.stream = std::move(stream);
        channel.music = music;
        // The new channel starts at volume 100 scaled by the current global gain of its kind.
        Apply(channel);
        return handle;
    }

    // The bytes of a file given from memory, or the file itself.
    static AudioBytes Bytes(bool memory, const void* file, uint64_t offset, uint64_t length)
    {
        // For a path, offset and length are ignored and the whole file is read. For memory,
        // exactly `length` bytes from `file + offset` are copied, and a length of 0 or above
        // kMaxFileBytes yields null.
        if (!file)
            return nullptr;
        if (!memory)
            return SoundOutput::ReadFile(static_cast<const char*>(file));
        if (length == 0 || length > SoundOutput::kMaxFileBytes)
            return nullptr;
        const auto* p = static_cast<const uint8_t*>(file) + offset;
        return std::make_shared<const std::vector<uint8_t>>(p, p + length);
    }

    bool Free(BassHandle handle, bool music)
    {
        BassChannel* channel = Find(handle);
        // A handle of the other kind is refused, so a stream cannot be freed through
        // BASS_MusicFree.
        if (!channel || channel->music != music)
            return false;
        channels.erase(handle);
        return true;
    }

private:
    void Apply(BassChannel& channel)
    {
        // A channel volume of 50 with a music gain of 0.4 gives 0.2.
        channel.stream->SetVolume(channel.volume / 100.0 * (channel.music ? musicGain : streamGain));
    }
    void ApplyAll()
    {
        for (auto& [handle, channel] : channels)
            Apply(channel);
    }

    std::shared_ptr<AudioDevice> device;
    std::map<BassHandle, BassChannel> channels;
    BassHandle next = 1;
    double musicGain = 1.0, streamGain = 1.0;
};

} // namespace

LibraryExports DefaultBassExports()
{
    // Every lambda holds the shared library, so it lives as long as any export does. Init's
    // device, rate, flags and window arguments, and BASS_SetGlobalVolumes' middle argument, are
    // ignored.
    auto lib = std::make_shared<BassLibrary>();
    LibraryExports e;
    AddExport<bool(int, uint32_t, uint32_t, void*, const void*)>(
        e, "BASS_Init", [lib](int, uint32_t, uint32_t, void*, const void*) { return lib->Init(); });
    AddExport<bool()>(e, "BASS_Free", [lib] { return lib->Free(); });
    AddExport<bool()>(e, "BASS_Stop", [lib] { return lib->Stop(); });
    AddExport<bool()>(e, "BASS_Start", [] { return true; });
    AddExport<bool(int, int, int)>(
        e, "BASS_SetGlobalVolumes", [lib](int music, int, int stream) { return lib->SetGlobalVolumes(music, stream); });
    AddExport<uint32_t(uint32_t, uint32_t)>(
        e, "BASS_SetConfig", [lib](uint32_t option, uint32_t value) { return lib->SetConfig(option, value); });
    AddExport<bool(BassHandle)>(e, "BASS_ChannelStop", [lib](BassHandle h) {
        BassChannel* c = lib->Find(h);
        // The comma expression stops the stream and then yields true; an unknown handle gives
        // false.
        return c && (c->stream->Stop(), true);
    });
    AddExport<bool(BassHandle, bool)>(e, "BASS_ChannelPlay", [lib](BassHandle h, bool restart) {
        BassChannel* c = lib->Find(h);
        return c && (c->stream->Play(restart), true);
    });
    AddExport<bool(BassHandle)>(e, "BASS_ChannelPause", [lib](BassHandle h) {
        BassChannel* c = lib->Find(h);
        return c && (c->stream->Pause(), true);
    });
    AddExport<bool(BassHandle, int, int, int)>(e, "BASS_ChannelSetAttributes",
        [lib](BassHandle h, int frequency, int volume, int pan) { return lib->SetAttributes(h, frequency, volume, pan); });
    AddExport<bool(BassHandle, uint64_t)>(
        e, "BASS_ChannelSetPosition", [lib](BassHandle h, uint64_t position) { return lib->SetPosition(h, position); });
    AddExport<bool(BassHandle, uint32_t)>(e, "BASS_ChannelSetFlags", [lib](BassHandle h, uint32_t flags) {
        BassChannel* c = lib->Find(h);
        return c && (c->stream->SetLooping(flags & kBassLoop), true);
    });
    AddExport<uint32_t(BassHandle)>(e, "BASS_ChannelIsActive", [lib](BassHandle h) {
        BassChannel* c = lib->Find(h);
        // An unknown handle reports kBassStopped.
        return c ? uint32_t(c->stream->Activity()) : kBassStopped;
    });
    AddExport<BassHandle(bool, const void*, uint32_t, uint32_t, uint32_t, uint32_t)>(e, "BASS_MusicLoad",
        [lib](bool memory, const void* file, uint32_t offset, uint32_t length, uint32_t flags, uint32_t) {
            // Offset and length are 32-bit here and the last argument is ignored; the kind is
            // fixed to a module.
            return lib->Create(BassLibrary::Bytes(memory, file, offset, length), AudioFileKind::Module, true, flags);
        });
    AddExport<bool(BassHandle)>(e, "BASS_MusicFree", [lib](BassHandle h) { return lib->Free(h, true); });
    // Amplification is not modelled by the mixer: accepted for a music.
    AddExport<bool(BassHandle, uint32_t, uint32_t)>(e, "BASS_MusicSetAttribute", [lib](BassHandle h, uint32_t, uint32_t) {
        const BassChannel* c = lib->Find(h);
        // True only for a music handle; the attribute and value are discarded.
        return c && c->music;
    });
    AddExport<BassHandle(bool, const void*, uint64_t, uint64_t, uint32_t)>(e, "BASS_StreamCreateFile",
        [lib](bool memory, const void* file, uint64_t offset, uint64_t length, uint32_t flags) {
            // The kind is left to the decoder, and the channel is counted as a stream for volume
            // and freeing.
            return lib->Create(BassLibrary::Bytes(memory, file, offset, length), std::nullopt, false, flags);
        });
    AddExport<bool(BassHandle)>(e, "BASS_StreamFree", [lib](BassHandle h) { return lib->Free(h, false); });
    return e;
}

} // namespace Quib
