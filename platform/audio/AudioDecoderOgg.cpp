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
    explicit OggDecoder(AudioBytes bytes) { mSource.bytes = std::move(bytes); }
    ~OggDecoder() override { Close(); }
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    bool Open()
    {
        mChained = StartsALaterStream(*mSource.bytes);
        if (!OpenStream())
            return false;
        const vorbis_info* info = ov_info(&mFile, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > kMaxSampleRate) {
            Log(kKind, info ? std::to_string(info->channels) + " channels at " + std::to_string(info->rate) +
                                  " Hz: only mono or stereo at a sane rate"
                            : "no stream information");
            return false;
        }
        mChannels = info->channels;
        mRate = int(info->rate);
        mLength = mChained ? -1 : CappedLength(kKind, ov_pcm_total(&mFile, -1), mChannels);
        // A stream that decodes nothing is refused: after its end the
        // libraries' state is not to be trusted, by a read or a seek. What
        // the probe decodes is the start of the first read, so the stream
        // is opened and its decoder set up once.
        int16_t probe[2 * kProbeFrames];
        const size_t probed = Read(probe, kProbeFrames);
        if (probed == 0) {
            Log(kKind, "no audio decodes from the stream");
            return false;
        }
        mProbed.assign(probe, probe + probed * size_t(mChannels));
        mProbedAt = 0;
        mPos = 0;
        return true;
    }

    int SampleRate() const override { return mRate; }
    int Channels() const override { return mChannels; }
    int64_t LengthFrames() const override { return mLength; }

    size_t Read(int16_t* out, size_t frames) override
    {
        frames = FramesWithin(mLength, mPos, frames);
        size_t done = 0;
        if (mProbedAt < mProbed.size()) {
            done = std::min(frames, (mProbed.size() - mProbedAt) / size_t(mChannels));
            std::memcpy(out, mProbed.data() + mProbedAt, done * size_t(mChannels) * 2);
            mProbedAt += done * size_t(mChannels);
        }
        const size_t frameBytes = size_t(mChannels) * 2;
        // Each hole skips data, so the tries are bounded by the bytes; the
        // count is a second guard.
        for (int holes = 0; done < frames && !mEnded;) {
            const size_t want = std::min<size_t>((frames - done) * frameBytes, 1 << 20);
            int link = 0;
            const long got = ov_read(&mFile, reinterpret_cast<char*>(out + done * size_t(mChannels)), int(want), &link);
            if (got == OV_HOLE && ++holes < 1000)
                continue;
            if (got <= 0) {
                if (got < 0)
                    Log(kKind, "decoding stopped: " + OvError(got));
                mEnded = true;
                break;
            }
            if (link != mLink) {
                const vorbis_info* info = ov_info(&mFile, link);
                if (!info || info->channels != mChannels || info->rate != mRate) {
                    Log(kKind, "a chained stream changes its format; it ends there");
                    mEnded = true;
                    break;
                }
                mLink = link;
            }
            done += size_t(got) / frameBytes;
        }
        mPos += done;
        return done;
    }

private:
    bool OpenStream()
    {
        mSource.pos = 0;
        const ov_callbacks callbacks{ReadMemory, mChained ? nullptr : SeekMemory, nullptr, TellMemory};
        const int result = ov_open_callbacks(&mSource, &mFile, nullptr, 0, callbacks);
        if (result < 0) {
            Log(kKind, "cannot open the stream: " + OvError(result));
            return false;
        }
        mOpen = true;
        mEnded = false;
        mPos = 0;
        mProbed.clear();
        mProbedAt = 0;
        mLink = mFile.current_link;
        return true;
    }

    void Close()
    {
        if (mOpen)
            ov_clear(&mFile);
        mOpen = false;
    }

    bool Restart() override
    {
        Close();
        const vorbis_info* info = OpenStream() ? ov_info(&mFile, -1) : nullptr;
        if (!info || info->channels != mChannels || info->rate != mRate) {
            Log(kKind, "cannot start again");
            mEnded = true;
            return false;
        }
        return true;
    }

    std::string_view Kind() const override { return kKind; }

    MemoryReader mSource;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mChained = false;
    bool mEnded = false;
    int mChannels = 0;
    int mRate = 0;
    int mLink = 0;
    std::vector<int16_t> mProbed; // what the open decoded, read first
    size_t mProbedAt = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenOggDecoder(AudioBytes bytes) { return OpenDecoder<OggDecoder>(std::move(bytes)); }

} // namespace Quib::AudioDecoding
