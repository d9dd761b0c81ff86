// RIFF WAVE with PCM samples: 8-bit unsigned or 16-bit signed, mono or
// stereo. Chunks other than "fmt " and "data" are skipped, each followed by
// its pad byte when its size is odd. A "data" chunk that runs past the end
// of the file is cut at the end, to whole frames.
#include "platform/audio/AudioDecoderFormats.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quib::AudioDecoding {

namespace {

constexpr const char* kWavKind = "wav";

// Reads little-endian regardless of host order; for example the bytes 0x10 0x00 0x00 0x00 give 16,
// and U16 of 0x01 0x80 gives 0x8001.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Keeps the whole file and reads samples straight out of the data chunk, so a seek only sets the
// frame position.
class WavDecoder final : public AudioDecoder {
public:
    WavDecoder(AudioBytes bytes, int rate, int channels, int bits, uint64_t dataStart, uint64_t frames)
        : bytes(std::move(bytes)), rate(rate), channels(channels), bits(bits), dataStart(dataStart),
          frames(frames)
    {
    }

    int SampleRate() const override { return rate; }
    int Channels() const override { return channels; }
    int64_t LengthFrames() const override { return int64_t(frames); }

    size_t Read(int16_t* out, size_t maxFrames) override
    {
        // Seek accepts no position past frames, and each Read advances by at most frames - pos, so
        // the subtraction cannot wrap; at the end it gives 0 frames.
        const size_t n = size_t(std::min<uint64_t>(maxFrames, frames - pos));
        const size_t samples = n * size_t(channels);
        // Byte offset of the current frame: stereo 16-bit at pos 100 starts 100 * 2 * 2 = 400
        // bytes into the data.
        const uint8_t* in = bytes->data() + dataStart + pos * uint64_t(channels) * uint64_t(bits / 8);
        // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (bits == 8) {
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t((int(in[i]) - 128) * 256);
        } else {
            for (size_t i = 0; i < samples; ++i)
                out[i] = int16_t(U16(in + 2 * i));
        }
        pos += n;
        return n;
    }

    bool Seek(uint64_t frame) override
    {
        // frame == frames is accepted: it places the position at the end, and the next Read gives
        // nothing.
        if (frame > frames)
            return false;
        pos = frame;
        return true;
    }

private:
    AudioBytes bytes;
    int rate;
    int channels;
    int bits;
    uint64_t dataStart;
    uint64_t frames;
    uint64_t pos = 0;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(AudioBytes bytes)
{
    const uint8_t* const file = bytes->data();
    const uint64_t size = bytes->size();
    if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) {
        Log(kWavKind, "not a RIFF WAVE file");
        return nullptr;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0;
    uint64_t dataStart = 0, dataSize = 0;
    bool haveData = false;
    // The RIFF size is often wrong in files written by streaming tools; the
    // chunks run to the end of the bytes.
    for (uint64_t pos = 12; pos + 8 <= size && !(haveFormat && haveData);) {
        const uint8_t* header = file + pos;
        // The loop condition keeps 8 header bytes within the file, so size - body cannot wrap;
        // present is the part of the body the file really holds.
        const uint64_t chunkSize = U32(header + 4);
        const uint64_t body = pos + 8;
        const uint64_t present = std::min(chunkSize, size - body);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // Only the tag, channels, rate and bits (at offset 14) are read; the byte rate and
            // block align fields in between are not checked.
            if (present < 16) {
                Log(kWavKind, "format chunk too short");
                return nullptr;
            }
            const uint16_t tag = U16(file + body);
            channels = U16(file + body + 2);
            const uint32_t samplesPerSecond = U32(file + body + 4);
            bits = U16(file + body + 14);
            if (tag != 1) {
                Log(kWavKind, "format tag " + std::to_string(tag) + " is not PCM");
                return nullptr;
            }
            if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) {
                Log(kWavKind, std::to_string(channels) + " channels of " + std::to_string(bits) +
                               " bits: only mono or stereo, 8 or 16 bits");
                return nullptr;
            }
            if (samplesPerSecond < 1 || samplesPerSecond > uint32_t(kMaxSampleRate)) {
                Log(kWavKind, "sample rate " + std::to_string(samplesPerSecond) + " out of range");
                return nullptr;
            }
            rate = int(samplesPerSecond);
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            if (present < chunkSize)
                Log(kWavKind, "data chunk of " + std::to_string(chunkSize) + " bytes cut to the " +
                               std::to_string(present) + " in the file");
            dataStart = body;
            dataSize = present;
            haveData = true;
        }
        if (present < chunkSize)
            break; // nothing follows a chunk that runs past the end
        // An odd chunk is followed by one pad byte: a chunk of 5 bytes puts the next header at
        // body + 6.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || !haveData) {
        Log(kWavKind, haveFormat ? "no data chunk" : "no format chunk");
        return nullptr;
    }
    // A partial last frame is dropped: 1001 bytes of stereo 16-bit give 1001 / 4 = 250 frames.
    const uint64_t frameBytes = uint64_t(channels) * uint64_t(bits / 8);
    return std::make_unique<WavDecoder>(std::move(bytes), rate, channels, bits, dataStart, dataSize / frameBytes);
}

} // namespace Quib::AudioDecoding
