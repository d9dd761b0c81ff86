// The plain mixer the fast one is checked against: one output frame at a
// time, every voice read a frame at a time through its own layout, in
// double precision, with the gains worked out afresh from the settings.
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

double BufferSample(const BufferVoice& v, uint32_t frame, int channel)
{
    const int c = v.channels == 2 ? channel : 0;
    // Byte offset of one sample: for a 16-bit stereo voice, frame 3's right channel is (3*2+1)*2 =
    // 14.
    const size_t byte = (size_t(frame) * v.channels + c) * (v.bits / 8);
    if (v.bits == 8)
        return (int(v.data[byte]) - 128) * 256.0;
    // Assembled little-endian from two bytes, so data need not be aligned for int16_t.
    return double(int16_t(uint16_t(v.data[byte] | (v.data[byte + 1] << 8))));
}

double StreamSample(const StreamVoice& s, uint64_t frame, int channel)
{
    const int c = s.channels == 2 ? channel : 0;
    // Finds the slot by remainder rather than through ringMask, as At does.
    return s.ring[(frame % s.ringFrames) * s.channels + c];
}

// frac is the fraction in 1/2^32: 0x80000000 gives the midpoint of a and b.
double Lerp(double a, double b, uint32_t frac) { return a + (b - a) * (frac / 4294967296.0); }

} // namespace

void MixerCore::MixChunkReference(int16_t* out, size_t n, int16_t* streamsOut)
{
    // Rounds half away from zero after the same clamp to 16 bits as the fast path.
    const auto store = [this](double value) { return int16_t(std::lround(std::clamp(value * master, -32768.0, 32767.0))); };
    for (size_t k = 0; k < n; ++k) {
        double sum[2] = {0, 0};
        double streamSum[2] = {0, 0};
        for (BufferVoice* v : playing) {
            if (!v->playing)
                continue;
            double gain[2];
            PanToGains(v->pan, gain[0], gain[1]);
            const uint32_t idx = uint32_t(v->pos >> 32), next = v->Next(idx);
            for (int c = 0; c < 2; ++c)
                sum[c] += VolumeToGain(v->volume) * gain[c] *
                    Lerp(BufferSample(*v, idx, c), BufferSample(*v, next, c), uint32_t(v->pos));
            v->pos += v->step;
            // Settled after every frame, so a loop wraps and a finished buffer stops before the
            // next output frame.
            v->Settle();
        }
        for (const auto& sp : streams) {
            StreamVoice& s = *sp;
            if (s.state != StreamActivity::Playing)
                continue;
            // Cleared only on a chunk's first frame, so a stall on any frame of the chunk remains
            // set.
            if (k == 0)
                s.stalled = false;
            const uint64_t written = s.written.load();
            const bool ended = s.ended.load();
            const uint64_t idx = s.frame;
            // With the frame or its successor not yet decoded, this frame adds silence and the
            // position stays.
            if (idx >= written || (idx + 1 == written && !ended)) {
                s.stalled = s.stalled || !ended;
                // Still publishes consumed, and stops an ended stream that has nothing left.
                s.Settle();
                continue;
            }
            const uint64_t next = idx + 1 < written ? idx + 1 : idx;
            // Linear pan: pan 0.5 with volume 1 gives left 0.5 and right 1.
            const double gain[2] = {s.volume * (s.pan > 0 ? 1 - s.pan : 1), s.volume * (s.pan < 0 ? 1 + s.pan : 1)};
            for (int c = 0; c < 2; ++c)
                streamSum[c] += gain[c] * Lerp(StreamSample(s, idx, c), StreamSample(s, next, c), s.frac);
            s.Advance(s.step);
            s.Settle();
        }
        for (int c = 0; c < 2; ++c) {
            // out gets buffers and streams together; streamsOut gets the streams' share alone.
            out[2 * k + c] = store(sum[c] + streamSum[c]);
            if (streamsOut)
                streamsOut[2 * k + c] = store(streamSum[c]);
        }
    }
}

} // namespace Quib
