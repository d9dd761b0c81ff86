/*
 * Pulls the mix in blocks of at most 1024 frames, decoding ahead before each block as an output
 * callback would, through the reference or the fast mixer.
 */
#include "platform/headless/HeadlessAudio.h"

#include <algorithm>

namespace Quib {

void HeadlessAudioDevice::Render(int16_t* out, size_t frames, int16_t* streamsOut)
{
    constexpr size_t kBlock = 1024; // what an output callback asks for at a time
    while (frames > 0) {
        const size_t n = std::min(frames, kBlock);
        DecodeAhead();
        if (reference)
            MixReference(out, n, streamsOut);
        else
            Mix(out, n, streamsOut);
        // Each frame is two interleaved samples, so both pointers move 2 * n.
        out += 2 * n;
        if (streamsOut)
            streamsOut += 2 * n;
        frames -= n;
    }
}

std::vector<int16_t> HeadlessAudioDevice::Render(size_t frames)
{
    std::vector<int16_t> out(2 * frames);
    Render(out.data(), frames);
    return out;
}

} // namespace Quib
