// MPEG audio (layers I-III, mostly MP3) through libmpg123, reading the bytes
// in memory through its handle reader, always to signed 16-bit samples.
// Gapless (LAME/Xing info frame) trimming is on; ID3v2 tags are skipped
// unread. A stream that changes its rate or channels part way ends there.
#include "platform/audio/AudioDecoderFormats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mpg123.h>
#include <mutex>
#include <string>
#include <vector>

namespace Quib::AudioDecoding {

namespace {

constexpr const char* kMp3Kind = "mp3";

mpg123_ssize_t ReadMp3Memory(void* source, void* buffer, size_t count)
{
    return mpg123_ssize_t(static_cast<MemoryReader*>(source)->Read(buffer, count));
}

off_t SeekMp3Memory(void* source, off_t offset, int whence)
{
    return off_t(static_cast<MemoryReader*>(source)->Seek(int64_t(offset), whence));
}

class Mp3Decoder final : public ForwardDecoder {
public:
    explicit Mp3Decoder(AudioBytes bytes) { source.bytes = std::move(bytes); }
    ~Mp3Decoder() override { CloseHandle(); }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    bool Open()
    {
        if (!OpenHandle())
            return false;
        // A full scan of the frames gives the exact length; it is cheap for
        // bytes in memory. The scan changes a few samples of what the
        // handle then decodes, so decoding starts on a fresh one.
        if (mpg123_scan(handle) != MPG123_OK) {
            Log(kMp3Kind, std::string("no MPEG audio frames: ") + mpg123_strerror(handle));
            return false;
        }
        long formatRate = 0;
        int formatChannels = 0, encoding = 0;
        if (mpg123_getformat(handle, &formatRate, &formatChannels, &encoding) != MPG123_OK) {
            Log(kMp3Kind, std::string("no MPEG audio frames: ") + mpg123_strerror(handle));
            return false;
        }
        if (encoding != MPG123_ENC_SIGNED_16 || formatChannels < 1 || formatChannels > 2 || formatRate < 1 ||
            formatRate > kMaxSampleRate) {
            Log(kMp3Kind, "unexpected output format");
            return false;
        }
        rate = int(formatRate);
        channels = formatChannels;
        const off_t streamLength = mpg123_length(handle);
        length = streamLength >= 0 ? CappedLength(kMp3Kind, int64_t(streamLength), channels) : -1;
        return Restart();
    }

    int SampleRate() const override { return rate; }
    int Channels() const override { return channels; }
    int64_t LengthFrames() const override { return length; }

    size_t Read(int16_t* out, size_t frames) override
    {
        frames = FramesWithin(length, pos, frames);
        const size_t frameBytes = size_t(channels) * 2;
        size_t done = 0;
        // Each call either gives samples or consumes input; the count of
        // calls without samples is a guard against a decoder that does
        // neither.
        for (int idle = 0; done < frames && !ended && idle < 10000;) {
            size_t got = 0;
            const int result = mpg123_read(handle, out + done * size_t(channels),
                                           std::min<size_t>((frames - done) * frameBytes, 1 << 20), &got);
            done += got / frameBytes;
            idle = got ? 0 : idle + 1;
            if (result == MPG123_OK)
                continue;
            if (result == MPG123_NEW_FORMAT) {
                long formatRate = 0;
                int formatChannels = 0, encoding = 0;
                if (mpg123_getformat(handle, &formatRate, &formatChannels, &encoding) != MPG123_OK ||
                    formatRate != rate || formatChannels != channels || encoding != MPG123_ENC_SIGNED_16) {
                    Log(kMp3Kind, "the stream changes its format; it ends there");
                    ended = true;
                }
                continue;
            }
            if (result != MPG123_DONE)
                Log(kMp3Kind, std::string("decoding stopped: ") + mpg123_strerror(handle));
            ended = true;
        }
        pos += done;
        return done;
    }

private:
    bool OpenHandle()
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        CloseHandle();
        source.pos = 0;
        pos = 0;
        ended = false;
        int error = MPG123_OK;
        handle = mpg123_new(nullptr, &error);
        if (!handle) {
            Log(kMp3Kind, std::string("no decoder: ") + mpg123_plain_strerror(error));
            return false;
        }
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_GAPLESS, 0);
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(handle, ReadMp3Memory, SeekMp3Memory, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle, &source) != MPG123_OK) {
            Log(kMp3Kind, std::string("cannot open: ") + mpg123_strerror(handle));
            return false;
        }
        return true;
    }

    // libmpg123's own seek does not give the samples of decoding through
    // (in VBR files it may land on silence). A fresh decoder decodes as the
    // first one did.
    bool Restart() override
    {
        long formatRate = 0;
        int formatChannels = 0, encoding = 0;
        if (!OpenHandle() || mpg123_getformat(handle, &formatRate, &formatChannels, &encoding) != MPG123_OK ||
            formatRate != rate || formatChannels != channels) {
            Log(kMp3Kind, "cannot start again");
            ended = true;
            return false;
        }
        return true;
    }

    std::string_view Kind() const override { return kMp3Kind; }

    void CloseHandle()
    {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
        handle = nullptr;
    }

    MemoryReader source;
    mpg123_handle* handle = nullptr;
    bool ended = false;
    int rate = 0;
    int channels = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(AudioBytes bytes) { return OpenDecoder<Mp3Decoder>(std::move(bytes)); }

} // namespace Quib::AudioDecoding
