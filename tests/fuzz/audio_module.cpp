// Decodes any bytes as a tracker module. Loading one is slow, and every
// seek back loads it again, so one decoder serves every check and seeks
// back only a few times; only the first rows are rendered. Then seeks by
// order: a seek lands within the stated length, or is refused and keeps
// the position.
#include "AudioFuzz.h"

#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Quib;
    static Fuzz::SilentSink sink;
    SetMessageSink(&sink);
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(AudioFileKind::Module, bytes);
    if (!decoder) {
        SetMessageSink(nullptr);
        return 0;
    }
    Fuzz::DecodedStart start;
    Fuzz::CheckDecoder(*decoder, true, 1 << 13, &start);

    // Likely refusals first: while the position is known, each refused
    // seek is checked against what reading through gave, read on from
    // where the decoder stands.
    constexpr std::pair<int, int> kOrderRows[] = {{-1, 0}, {65535, 1}, {255, 0}, {1, 64}, {0, 64},
                                                  {1, 0},  {0, 1},     {3, 63},  {1, 1},  {3, 0}};
    constexpr uint64_t kStep = 64;
    constexpr int kMostSeeksBack = 2;
    const int64_t length = decoder->LengthFrames();
    int16_t piece[2 * kStep];
    uint64_t at = start.at.value_or(0);
    bool known = start.at && at + kStep <= start.frames;
    int seeksBack = 0;
    for (const auto& [order, row] : kOrderRows) {
        if (!known && start.frames >= kStep && seeksBack < kMostSeeksBack) {
            ++seeksBack;
            if (!decoder->Seek(kStep))
                Fuzz::Fail("no seek within what was read");
            at = kStep;
            known = at + kStep <= start.frames;
        }
        const std::optional<uint64_t> frame = decoder->SeekOrder(order, row);
        if (frame && length >= 0 && *frame >= uint64_t(length))
            Fuzz::Fail("an order at or past the stated length");
        if (frame && order < 0)
            Fuzz::Fail("a negative order accepted");
        const size_t got = decoder->Read(piece, kStep);
        if (!known)
            continue;
        if (frame) {
            known = false;
            continue;
        }
        if (got != kStep || std::memcmp(piece, start.samples.data() + 2 * at, got * 4) != 0)
            Fuzz::Fail("a refused seek moved the position");
        at += got;
        known = at + kStep <= start.frames;
    }
    SetMessageSink(nullptr);
    return 0;
}
