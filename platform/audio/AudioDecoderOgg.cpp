// Ogg Vorbis through Tremor, reading the bytes in memory through callbacks.
// Mono and stereo streams; a chained stream plays while its links keep the
// first link's rate and channels and ends where one changes them.
#include "platform/audio/AudioDecoderFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ogg/ogg.h>
#include <string>
#include <tremor/ivorbisfile.h>
#include <vector>

namespace Quib::AudioDecoding {

namespace {

constexpr const char* kKind = "ogg";
// Frames an open decodes to tell that the stream gives audio.
constexpr size_t kProbeFrames = 256;

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    // Whole items only, as fread gives them.
    auto& reader = *static_cast<MemoryReader*>(source);
    const size_t items = size_t(std::min<uint64_t>(count, (reader.bytes->size() - reader.pos) / size));
    return reader.Read(ptr, items * size) / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->pos); }

// Whether a valid page (its checksum right) begins at `at`; its header
// type flags then go to `flags`.
bool PageAt(const std::vector<uint8_t>& bytes, size_t at, int& flags)
{
    constexpr size_t kFixed = 27;
    if (bytes.size() - at < kFixed || std::memcmp(bytes.data() + at, "OggS", 4) != 0)
        return false;
    const size_t segments = bytes[at + 26];
    if (bytes.size() - at < kFixed + segments)
        return false;
    size_t bodySize = 0;
    for (size_t i = 0; i < segments; ++i)
        bodySize += bytes[at + kFixed + i];
    const size_t headerSize = kFixed + segments;
    if (bytes.size() - at - headerSize < bodySize)
        return false;
    unsigned char header[kFixed + 255];
    std::memcpy(header, bytes.data() + at, headerSize);
    ogg_page page{header, long(headerSize), const_cast<unsigned char*>(bytes.data() + at + headerSize),
                  long(bodySize)};
    ogg_page_checksum_set(&page);
    if (std::memcmp(header + 22, bytes.data() + at + 22, 4) != 0)
        return false;
    flags = bytes[at + 5];
    return true;
}

// Whether a page that starts a stream comes after one that does not,
// looking at every byte (a page may hide inside another's data): a chained
// stream, or damage that reads as one.
bool StartsALaterStream(const std::vector<uint8_t>& bytes)
{
    bool pastStarts = false;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        const void* found = std::memchr(bytes.data() + at, 'O', bytes.size() - at);
        if (!found)
            break;
        at = size_t(static_cast<const uint8_t*>(found) - bytes.data());
        int flags = 0;
        if (!PageAt(bytes, at, flags))
            continue;
        if (!(flags & 2))
            pastStarts = true;
        else if (pastStarts)
            return true;
    }
    return false;
}

std::string OvError(long code)
{
    switch (code) {
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "internal fault";
    case OV_EIMPL: return "feature not implemented";
    case OV_EINVAL: return "invalid argument";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EBADHEADER: return "bad header";
    case OV_EVERSION: return "Vorbis version mismatch";
    case OV_ENOTAUDIO: return "not audio";
    case OV_EBADPACKET: return "bad packet";
    case OV_EBADLINK: return "bad link";
    case OV_ENOSEEK: return "not seekable";
    default: return "error " + std::to_string(code);
    }
}

// Tremor's own seeks can decode a stale page into its stream state on
// damaged input, so a seek decodes forward from a fresh open instead. Its
// seekable open (which measures the length) loses memory when a later link
// of a chained stream is damaged; a stream with a later link is therefore
// opened as a plain stream, of unknown length.
class OggDecoder final : public ForwardDecoder {
public:
    explicit OggDecoder(AudioBytes bytes) { source.bytes = std::move(bytes); }
    ~OggDecoder() override { Close(); }
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    bool Open()
    {
        chained = StartsALaterStream(*source.bytes);
        if (!OpenStream())
            return false;
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > kMaxSampleRate) {
            Log(kKind, info ? std::to_string(info->channels) + " channels at " + std::to_string(info->rate) +
                                  " Hz: only mono or stereo at a sane rate"
                            : "no stream information");
            return false;
        }
        channels = info->channels;
        rate = int(info->rate);
        length = chained ? -1 : CappedLength(kKind, ov_pcm_total(&file, -1), channels);
        // A stream that decodes nothing is refused: after its end the
        // libraries' state is not to be trusted, by a read or a seek. What
        // the probe decodes is the start of the first read, so the stream
        // is opened and its decoder set up once.
        int16_t probe[2 * kProbeFrames];
        const size_t probedFrames = Read(probe, kProbeFrames);
        if (probedFrames == 0) {
            Log(kKind, "no audio decodes from the stream");
            return false;
        }
        probed.assign(probe, probe + probedFrames * size_t(channels));
        probedAt = 0;
        pos = 0;
        return true;
    }

    int SampleRate() const override { return rate; }
    int Channels() const override { return channels; }
    int64_t LengthFrames() const override { return length; }

    size_t Read(int16_t* out, size_t frames) override
    {
        frames = FramesWithin(length, pos, frames);
        size_t done = 0;
        if (probedAt < probed.size()) {
            done = std::min(frames, (probed.size() - probedAt) / size_t(channels));
            std::memcpy(out, probed.data() + probedAt, done * size_t(channels) * 2);
            probedAt += done * size_t(channels);
        }
        const size_t frameBytes = size_t(channels) * 2;
        // Each hole skips data, so the tries are bounded by the bytes; the
        // count is a second guard.
        for (int holes = 0; done < frames && !ended;) {
            const size_t want = std::min<size_t>((frames - done) * frameBytes, 1 << 20);
            int currentLink = 0;
            const long got = ov_read(&file, reinterpret_cast<char*>(out + done * size_t(channels)), int(want),
                                     &currentLink);
            if (got == OV_HOLE && ++holes < 1000)
                continue;
            if (got <= 0) {
                if (got < 0)
                    Log(kKind, "decoding stopped: " + OvError(got));
                ended = true;
                break;
            }
            if (currentLink != link) {
                const vorbis_info* info = ov_info(&file, currentLink);
                if (!info || info->channels != channels || info->rate != rate) {
                    Log(kKind, "a chained stream changes its format; it ends there");
                    ended = true;
                    break;
                }
                link = currentLink;
            }
            done += size_t(got) / frameBytes;
        }
        pos += done;
        return done;
    }

private:
    bool OpenStream()
    {
        source.pos = 0;
        const ov_callbacks callbacks{ReadMemory, chained ? nullptr : SeekMemory, nullptr, TellMemory};
        const int result = ov_open_callbacks(&source, &file, nullptr, 0, callbacks);
        if (result < 0) {
            Log(kKind, "cannot open the stream: " + OvError(result));
            return false;
        }
        open = true;
        ended = false;
        pos = 0;
        probed.clear();
        probedAt = 0;
        link = file.current_link;
        return true;
    }

    void Close()
    {
        if (open)
            ov_clear(&file);
        open = false;
    }

    bool Restart() override
    {
        Close();
        const vorbis_info* info = OpenStream() ? ov_info(&file, -1) : nullptr;
        if (!info || info->channels != channels || info->rate != rate) {
            Log(kKind, "cannot start again");
            ended = true;
            return false;
        }
        return true;
    }

    std::string_view Kind() const override { return kKind; }

    MemoryReader source;
    OggVorbis_File file{};
    bool open = false;
    bool chained = false;
    bool ended = false;
    int channels = 0;
    int rate = 0;
    int link = 0;
    std::vector<int16_t> probed; // what the open decoded, read first
    size_t probedAt = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenOggDecoder(AudioBytes bytes) { return OpenDecoder<OggDecoder>(std::move(bytes)); }

} // namespace Quib::AudioDecoding
