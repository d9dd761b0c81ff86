#pragma once
// Decodes any bytes as one kind of audio file: a decoder that opens must
// describe a playable stream, stop within a bounded number of frames, and
// give the same first samples again after seeking back to the start.
#include "FuzzSupport.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/MessageSink.h"

#include <cstring>
#include <optional>

namespace Quib::Fuzz {

// The decoders' log lines, dropped: damaged input makes many.
class SilentSink : public MessageSink {
public:
    void DebugOutput(std::string_view) override {}
    int ShowMessageBox(std::string_view, std::string_view, unsigned style) override { return DefaultAnswer(style); }
};

// What a check read from the start of a stream: the frames, interleaved
// as two channels at most, and where the decoder stands after the check
// (nothing when unknown).
struct DecodedStart {
    std::vector<int16_t> samples;
    size_t frames = 0;
    std::optional<uint64_t> at;
};

// Checks an open decoder: it describes a playable stream, stops within a
// bounded number of frames and gives the same first samples again after
// seeking back to the start. Reads at most `mostFrames`: enough to run
// through a small file, few enough to stay quick. What it read goes to
// `start`.
inline void CheckDecoder(AudioDecoder& decoder, bool exactRestart, size_t mostFrames, DecodedStart* start = nullptr)
{
    const int channels = decoder.Channels();
    if (channels < 1 || channels > 2 || decoder.SampleRate() < 1 || decoder.SampleRate() > 768000)
        Fail("a decoder describes no playable stream");
    const int64_t length = decoder.LengthFrames();
    if (length < -1 || length > int64_t((uint64_t(256) << 20) / (2 * uint64_t(channels))))
        Fail("a stated length beyond the cap");

    constexpr size_t kPiece = 4096;
    std::vector<int16_t> first(kPiece * 2), piece(kPiece * 2);
    size_t total = 0, firstFrames = 0;
    while (total < mostFrames) {
        const size_t got = decoder.Read(total ? piece.data() : first.data(), kPiece);
        if (got > kPiece)
            Fail("read more frames than asked");
        if (!total)
            firstFrames = got;
        if (start)
            start->samples.insert(start->samples.end(), (total ? piece : first).begin(),
                                  (total ? piece : first).begin() + ptrdiff_t(got * size_t(channels)));
        total += got;
        if (got == 0)
            break;
    }
    if (length >= 0 && total > uint64_t(length))
        Fail("read beyond the stated length");

    const bool restarted = decoder.Seek(0);
    if (exactRestart && !restarted)
        Fail("no seek back to the start");
    if (restarted) {
        const size_t again = decoder.Read(piece.data(), kPiece);
        if (exactRestart && (again != firstFrames ||
                             std::memcmp(piece.data(), first.data(), again * size_t(channels) * 2) != 0))
            Fail("the start decodes differently after a seek");
    }
    const bool halfway = decoder.Seek(total / 2);
    const size_t last = decoder.Read(piece.data(), 16);
    if (start) {
        start->frames = total;
        start->at = halfway ? std::optional<uint64_t>(total / 2 + last) : std::nullopt;
    }
}

inline int DecodeAudio(const uint8_t* data, size_t size, AudioFileKind kind, bool exactRestart,
                       size_t mostFrames = 1 << 16)
{
    static SilentSink sink;
    SetMessageSink(&sink);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    if (std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(kind, bytes))
        CheckDecoder(*decoder, exactRestart, mostFrames);
    SetMessageSink(nullptr);
    return 0;
}

} // namespace Quib::Fuzz
