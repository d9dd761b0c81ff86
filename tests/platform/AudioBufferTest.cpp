/*
 * Tests how the headless audio device mixes sound buffers and streams. Each test renders
 * interleaved 16-bit stereo frames and checks them against gains the test works out itself. Volume
 * and pan are in hundredths of a decibel, so a gain is 10^(value/2000), and -10000 or below means
 * silence. A typical test makes a HeadlessAudioDevice, builds a buffer with MakeBuffer, sets it
 * up, calls Play and then Render. Render moves every playing buffer forward, so the order of
 * Render calls and setter calls decides what each check sees. The fast mixer is compared with the
 * one chosen by UseReferenceMixer(true), and they may differ by one step.
 */
#include "platform/headless/HeadlessAudio.h"

#include "tests/support/AudioTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace Quib {
namespace {

using namespace Testing;

// Rounds half away from zero, the way the expected sample values are rounded, and returns an int
// so it compares directly with int16_t output.
int Round(double x) { return int(std::lround(x)); }

TEST(AudioGain, VolumeInHundredthsOfDecibels)
{
    // -2000 gives one tenth because 10^(-2000/2000) = 0.1, and -602 gives 10^(-0.301) ≈ 0.50003.
    // At -10000 and below the gain is cut to zero instead of following the curve.
    for (auto [volume, gain] : {std::pair{0, 1.0}, {-2000, 0.1}, {-4000, 0.01}, {-602, 0.50003}, {-10000, 0.0},
             {-20000, 0.0}}) {
        EXPECT_NEAR(VolumeToGain(volume), gain, 1e-5) << volume;
    }
    EXPECT_EQ(VolumeToGain(-10000), 0.0); // silence, not 10^-5
    double l, r;
    // A pan toward the left keeps the left gain at 1 and lowers the right one by the pan's size:
    // pan -2000 leaves right at 10^(-1) = 0.1.
    PanToGains(-2000, l, r);
    EXPECT_DOUBLE_EQ(l, 1.0);
    EXPECT_NEAR(r, 0.1, 1e-12);
    // Full right pan silences the left channel exactly, the same way volume -10000 does.
    PanToGains(10000, l, r);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 1.0);
}

// A buffer at the output rate comes out sample for sample, scaled by its
// volume and pan; both mixers agree within one step.
TEST(AudioBuffer, PlaysAtItsLevelAndPanInEveryLayout)
{
    // One layout to play: sample width, channel count, volume and pan in hundredths of a decibel.
    struct Case {
        int bits, channels, volume, pan;
    };
    // The cases cover both sample widths, mono and stereo, attenuation, panning to each side, and
    // full silence.
    for (const Case& c : {Case{16, 1, 0, 0}, Case{16, 1, -600, 0}, Case{16, 2, -1000, 3000}, Case{16, 2, 0, -10000},
             Case{8, 1, -300, -1500}, Case{8, 2, 0, 0}, Case{8, 2, -10000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, volume " << c.volume
                                        << ", pan " << c.pan);
        // The fields go in the order channels, bits, rate. 44100 is the rate these buffers play at
        // sample for sample, so no resampling is involved.
        const SoundFormat format{c.channels, c.bits, 44100};
        const int frames = 600;
        std::vector<int> samples(frames * c.channels);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = c.bits == 8 ? int(i * 7 % 256) : int(i * 977 % 60000) - 30000;
        // Each mixer gets its own device, so each renders the same buffer from a fresh start.
        HeadlessAudioDevice fast, plain;
        plain.UseReferenceMixer(true);
        std::vector<int16_t> out[2];
        for (int m = 0; m < 2; ++m) {
            HeadlessAudioDevice& device = m == 0 ? fast : plain;
            auto buffer = MakeBuffer(device, format, samples);
            ASSERT_TRUE(buffer);
            buffer->SetVolume(c.volume);
            buffer->SetPan(c.pan);
            ASSERT_TRUE(buffer->Play(false));
            // Ten frames past the end check that a buffer played without looping goes silent after
            // its last frame.
            out[m] = device.Render(frames + 10);
        }
        // Expected gains for the mix. For volume -1000 and pan 3000, g = 10^(-0.5) ≈ 0.316. Left
        // becomes g·10^(-1.5) = 0.01 and right stays at g.
        const double g = c.volume <= -10000 ? 0.0 : std::pow(10.0, c.volume / 2000.0);
        const double gl = c.pan > 0 ? g * std::pow(10.0, -c.pan / 2000.0) : g;
        // A pan of -10000 or below silences the right channel completely, matching the zero cut of
        // VolumeToGain.
        const double gr = c.pan < 0 ? (c.pan <= -10000 ? 0.0 : g * std::pow(10.0, c.pan / 2000.0)) : g;
        for (int k = 0; k < frames + 10; ++k) {
            for (int ch = 0; ch < 2; ++ch) {
                int s = 0;
                if (k < frames) {
                    // A mono buffer feeds its one sample to both output channels, while a stereo
                    // buffer feeds each channel from its own sample.
                    s = samples[k * c.channels + (c.channels == 2 ? ch : 0)];
                    // 8-bit samples are centred on 128 and widened to 16 bits: 0 becomes -32768
                    // and 255 becomes 32512.
                    if (c.bits == 8)
                        s = (s - 128) * 256;
                }
                const int expected = Round(s * (ch == 0 ? gl : gr));
                // A tolerance of one allows each mixer its own rounding of the scaled sample.
                ASSERT_NEAR(out[0][2 * k + ch], expected, 1) << "frame " << k << " channel " << ch;
                ASSERT_NEAR(out[1][2 * k + ch], expected, 1) << "frame " << k << " channel " << ch;
            }
        }
    }
}

// Builds a mono 16-bit buffer whose frame i holds (i+1)·step, so any output sample tells which
// frame produced it. With step 10, frame 0 gives 10 and frame 99 gives 1000. No frame holds zero,
// so silence can never be mistaken for a frame.
std::shared_ptr<SoundBuffer> Ramp(AudioDevice& device, int frames, uint32_t rate = 44100, int step = 10)
{
    std::vector<int> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = (i + 1) * step;
    return MakeBuffer(device, SoundFormat{1, 16, rate}, samples);
}

TEST(AudioBuffer, LoopsStopsAndEnds)
{
    HeadlessAudioDevice device;
    auto buffer = Ramp(device, 100);
    buffer->Play(true);
    // Play(true) sets the playing and looping flags together.
    EXPECT_EQ(buffer->Status(), uint32_t(kSoundPlaying | kSoundLooping));
    auto out = device.Render(250);
    for (int k = 0; k < 250; ++k)
        ASSERT_EQ(out[2 * k], (k % 100 + 1) * 10) << k;
    // 250 frames of looping leave it at frame 50. Positions are in bytes, and a mono 16-bit frame
    // is 2 bytes, so the position is 100.
    EXPECT_EQ(buffer->CurrentPosition(), 50u * 2);

    // Stop keeps the position; Play goes on from there.
    buffer->Stop();
    // Stop clears the looping flag as well as the playing one.
    EXPECT_EQ(buffer->Status(), 0u);
    out = device.Render(10);
    // A stopped buffer adds nothing to the mix and keeps its place at byte 100.
    EXPECT_EQ(out, std::vector<int16_t>(20, 0));
    EXPECT_EQ(buffer->CurrentPosition(), 100u);
    // Playing resumes at frame 50 (510). Frame 99 (1000) lands on output frame 49, and then the
    // buffer ends.
    buffer->Play(false);
    EXPECT_EQ(buffer->Status(), uint32_t(kSoundPlaying));
    out = device.Render(60);
    EXPECT_EQ(out[0], 510);
    EXPECT_EQ(out[2 * 49], 1000);
    EXPECT_EQ(out[2 * 50], 0); // ended: silence, stopped, back at the start
    EXPECT_EQ(buffer->Status(), 0u);
    EXPECT_EQ(buffer->CurrentPosition(), 0u);
}

// A 300-frame buffer is still playing after 299 frames. Mixing the 300th frame ends it within that
// same Render call.
TEST(AudioBuffer, EndsExactlyWhenItsLastFrameIsMixed)
{
    HeadlessAudioDevice device;
    auto buffer = Ramp(device, 300);
    buffer->Play(false);
    device.Render(299);
    EXPECT_EQ(buffer->Status(), uint32_t(kSoundPlaying));
    device.Render(1);
    EXPECT_EQ(buffer->Status(), 0u);
}

TEST(AudioBuffer, LoopPointsGoRoundTheirRange)
{
    HeadlessAudioDevice device;
    auto buffer = Ramp(device, 10);
    // An empty range and an end past the 10 frames are both refused.
    EXPECT_FALSE(buffer->SetLoopPoints(5, 5));
    EXPECT_FALSE(buffer->SetLoopPoints(2, 11));
    // Start 6 and end 10 loop frames 6 to 9 (values 70 to 100). Playing from frame 0 runs to the
    // end first and then repeats that range.
    ASSERT_TRUE(buffer->SetLoopPoints(6, 10));
    buffer->Play(true);
    const auto out = device.Render(18);
    const int expected[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 8, 9, 10, 7, 8, 9, 10};
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(out[2 * k], expected[k] * 10) << k;
}

TEST(AudioBuffer, PositionSetAndGetInBytes)
{
    HeadlessAudioDevice device;
    // A stereo 16-bit frame is 4 bytes, so this 100-frame buffer holds 400 bytes.
    auto buffer = MakeBuffer(device, SoundFormat{2, 16, 44100}, std::vector<int>(2 * 100, 1000));
    // An offset inside a frame rounds down to the start of that frame: 162 becomes 160.
    EXPECT_TRUE(buffer->SetCurrentPosition(4 * 40 + 2)); // inside frame 40
    EXPECT_EQ(buffer->CurrentPosition(), 4u * 40);
    // Byte 400 is frame 100, one past the last frame, so it is refused and the position stays at
    // frame 40.
    EXPECT_FALSE(buffer->SetCurrentPosition(400));
    buffer->Play(false);
    device.Render(25);
    // 40 + 25 = 65 frames, which is 260 bytes.
    EXPECT_EQ(buffer->CurrentPosition(), 4u * 65);
    const auto out = device.Render(40);
    // 35 frames remain, so output frame 34 is the last one with sound.
    EXPECT_EQ(out[2 * 34], 1000);
    EXPECT_EQ(out[2 * 35], 0);
}

TEST(AudioBuffer, DuplicatesShareSamplesNotPositionOrSettings)
{
    HeadlessAudioDevice device;
    auto original = Ramp(device, 100);
    original->SetVolume(-2000);
    original->SetFrequency(22050);
    // The copy starts with the original's volume and frequency. After that, changing one does not
    // affect the other.
    auto copy = original->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Volume(), -2000);
    EXPECT_EQ(copy->Frequency(), 22050u);
    copy->SetVolume(0);
    copy->SetFrequency(0);
    EXPECT_EQ(original->Volume(), -2000);

    // New samples written through the original sound in the copy.
    size_t locked;
    // Lock returns a pointer into the shared samples and stores the length it granted in locked.
    uint8_t* p = original->Lock(0, 2, &locked);
    ASSERT_TRUE(p);
    // While the original holds the lock, the copy cannot lock the same samples.
    EXPECT_EQ(copy->Lock(0, 2, &locked), nullptr); // one lock at a time over shared samples
    const int16_t s = 12345;
    std::memcpy(p, &s, 2);
    EXPECT_TRUE(original->Unlock());
    // A second Unlock fails because no lock is held.
    EXPECT_FALSE(original->Unlock());

    // Each buffer has its own position: the copy starts at frame 0 and the original at frame 50.
    copy->SetCurrentPosition(0);
    original->SetCurrentPosition(2 * 50);
    copy->Play(false);
    auto out = device.Render(1);
    // Only the copy plays, and its frame 0 holds the value written through the original.
    EXPECT_EQ(out[0], 12345);
    // The original is not playing, so it stays at byte 100. The copy moved one 2-byte frame.
    EXPECT_EQ(original->CurrentPosition(), 100u);
    EXPECT_EQ(copy->CurrentPosition(), 2u);
    copy.reset(); // a playing duplicate can go at any time
    out = device.Render(1);
    // Once the copy is gone, nothing is playing and the next frame is silent.
    EXPECT_EQ(out[0], 0);
}

TEST(AudioBuffer, FrequencyResamples)
{
    HeadlessAudioDevice device;
    // At 22050 Hz on 44100 Hz output, the buffer moves half a frame per output frame.
    auto buffer = Ramp(device, 100, 22050); // 10, 20, 30, ...
    EXPECT_EQ(buffer->Frequency(), 22050u);
    buffer->Play(false);
    auto out = device.Render(6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[2 * k], 10 + 5 * k) << k; // halfway frames interpolated
    buffer->SetFrequency(44100 * 2);
    out = device.Render(3);
    // At 88200 Hz it moves two frames per output, giving frames 3, 5 and 7: 40, 60, 80.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[2 * k], 40 + 20 * k) << k;
    // Frequencies outside the range are clamped to kFrequencyMin and kFrequencyMax.
    buffer->SetFrequency(50);
    EXPECT_EQ(buffer->Frequency(), kFrequencyMin);
    buffer->SetFrequency(1000000);
    EXPECT_EQ(buffer->Frequency(), kFrequencyMax);
}

TEST(AudioBuffer, MasterVolumeScalesEverything)
{
    HeadlessAudioDevice device;
    auto a = MakeBuffer(device, SoundFormat{1, 16, 44100}, std::vector<int>(64, 8000));
    // The 8-bit stereo buffer at 148 adds (148 − 128)·256 = 5120 to the mono buffer's 8000, for
    // 13120 in total.
    auto b = MakeBuffer(device, SoundFormat{2, 8, 44100}, std::vector<int>(128, 128 + 20));
    a->Play(true);
    b->Play(true);
    device.SetMasterVolume(0.5);
    auto out = device.Render(4);
    // Half master volume gives 6560.
    EXPECT_EQ(out[0], (8000 + 20 * 256) / 2);
    device.SetMasterVolume(2.0);
    // SetMasterVolume clamps values above 1.0.
    EXPECT_EQ(device.MasterVolume(), 1.0);
    out = device.Render(4);
    EXPECT_EQ(out[0], 8000 + 20 * 256);
    device.SetMasterVolume(0);
    out = device.Render(4);
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
}

TEST(AudioBuffer, MixIsClippedOnceAtTheEnd)
{
    HeadlessAudioDevice device;
    // 30000 + 30000 − 30000 = 30000 when only the final sum is clipped. Clipping after each voice
    // would give 32767 − 30000 = 2767.
    auto a = MakeBuffer(device, SoundFormat{1, 16, 44100}, std::vector<int>(8, 30000));
    auto b = MakeBuffer(device, SoundFormat{1, 16, 44100}, std::vector<int>(8, 30000));
    auto c = MakeBuffer(device, SoundFormat{1, 16, 44100}, std::vector<int>(8, -30000));
    a->Play(false);
    b->Play(false);
    c->Play(false);
    const auto out = device.Render(1);
    EXPECT_EQ(out[0], 30000); // not clipped between voices
}

TEST(AudioBuffer, BadRequestsAreRefused)
{
    HeadlessAudioDevice device;
    // Refused cases, in order: three channels, 24 bits, a 50 Hz rate, 6 bytes (not a whole number
    // of 4-byte stereo frames), zero bytes, and 2^40 bytes.
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{3, 16, 44100}, 12));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{1, 24, 44100}, 12));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{1, 16, 50}, 12));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{2, 16, 44100}, 6));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{1, 16, 44100}, 0));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{1, 16, 44100}, size_t(1) << 40));
    auto buffer = device.CreateBuffer(SoundFormat{1, 8, 8000}, 10);
    ASSERT_TRUE(buffer);
    size_t locked = 99;
    // Offset 10 is the end of a 10-byte buffer, so the lock fails and locked is set to 0. A lock
    // that runs past the end is cut to the 6 bytes after offset 4.
    EXPECT_EQ(buffer->Lock(10, 1, &locked), nullptr);
    EXPECT_EQ(locked, 0u);
    EXPECT_NE(buffer->Lock(4, 100, &locked), nullptr);
    EXPECT_EQ(locked, 6u);
    buffer->Unlock();
    // Volume above 0 is clamped to 0, and pan below the left limit is clamped to kPanLeft.
    buffer->SetVolume(500);
    EXPECT_EQ(buffer->Volume(), 0);
    buffer->SetPan(-20000);
    EXPECT_EQ(buffer->Pan(), kPanLeft);
    // CreateStream refuses a null decoder and a ToneDecoder whose second argument is 3. The random
    // test below draws 1 or 2 for that argument.
    EXPECT_FALSE(device.CreateStream(nullptr));
    EXPECT_FALSE(device.CreateStream(std::make_unique<ToneDecoder>(44100, 3, 10)));
}

// The fast mixer against the plain one over seeded random scenes: buffers
// of every layout at random rates, volumes, pans, loops and positions, and
// streams, changed between renders.
TEST(AudioMixer, FastMixerMatchesTheReference)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        HeadlessAudioDevice devices[2];
        devices[1].UseReferenceMixer(true);
        std::vector<int16_t> out[2], music[2];
        const bool tap = seed % 2 == 0; // even seeds also take the streams' share
        for (int m = 0; m < 2; ++m) {
            // Both devices draw from generators with the same seed, so they build the same scene.
            // This only holds while both passes make the same pick calls in the same order.
            std::mt19937 rng(seed);
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            HeadlessAudioDevice& device = devices[m];
            device.SetMasterVolume(pick(30, 100) / 100.0);
            std::vector<std::shared_ptr<SoundBuffer>> buffers;
            std::vector<std::unique_ptr<AudioStream>> streams;
            const int voices = pick(1, 40);
            for (int v = 0; v < voices; ++v) {
                // A braced initializer evaluates its elements left to right, so channels, width
                // and rate are drawn in a fixed order.
                const SoundFormat format{pick(1, 2), pick(0, 1) ? 16 : 8, uint32_t(pick(4000, 96000))};
                std::vector<int> samples(size_t(pick(1, 3000)) * format.channels);
                for (int& s : samples)
                    s = format.bitsPerSample == 8 ? pick(0, 255) : pick(-32768, 32767);
                auto buffer = MakeBuffer(device, format, samples);
                ASSERT_TRUE(buffer);
                // About one voice in six is silenced with -10000.
                buffer->SetVolume(pick(0, 5) == 0 ? -10000 : pick(-3000, 0));
                buffer->SetPan(pick(-10000, 10000));
                if (pick(0, 2) == 0)
                    buffer->SetFrequency(pick(100, 100000));
                const uint32_t frames = uint32_t(samples.size() / format.channels);
                // Loop points are set only when there are more than 2 frames. The loop end is
                // either the last frame or the one before it.
                if (frames > 2 && pick(0, 1))
                    buffer->SetLoopPoints(uint32_t(pick(0, int(frames) - 2)), frames - uint32_t(pick(0, 1)));
                // The start position is a whole frame, given in bytes through BlockAlign.
                buffer->SetCurrentPosition(size_t(pick(0, int(frames) - 1)) * format.BlockAlign());
                buffer->Play(pick(0, 1));
                buffers.push_back(buffer);
            }
            for (int s = pick(0, 3); s > 0; --s) {
                auto stream = device.CreateStream(
                    std::make_unique<ToneDecoder>(pick(8000, 96000), pick(1, 2), pick(1, 40000)));
                stream->SetVolume(pick(0, 100) / 100.0);
                stream->SetPan(pick(-100, 100) / 100.0);
                stream->SetLooping(pick(0, 1));
                if (pick(0, 1))
                    stream->Slide(StreamAttribute::Frequency, pick(100, 100000), uint32_t(pick(1, 500)));
                stream->Play(false);
                streams.push_back(std::move(stream));
            }
            for (int round = 0; round < 4; ++round) {
                const size_t frames = size_t(pick(1, 9000));
                std::vector<int16_t> part(2 * frames), share(2 * frames);
                // A non-null third argument makes Render also write the streams' share of the mix.
                // On odd seeds share stays all zeros on both devices.
                device.Render(part.data(), frames, tap ? share.data() : nullptr);
                out[m].insert(out[m].end(), part.begin(), part.end());
                music[m].insert(music[m].end(), share.begin(), share.end());
                // Between renders, one random buffer gets a new frequency, and a quarter of the
                // time it is also stopped.
                auto& b = buffers[size_t(pick(0, voices - 1))];
                b->SetFrequency(pick(100, 100000));
                if (pick(0, 3) == 0)
                    b->Stop();
            }
        }
        ASSERT_EQ(out[0].size(), out[1].size());
        for (size_t i = 0; i < out[0].size(); ++i) {
            // Every sample of the mix and of the streams' share must agree within one step.
            ASSERT_NEAR(out[0][i], out[1][i], 1) << "sample " << i;
            ASSERT_NEAR(music[0][i], music[1][i], 1) << "sample " << i;
        }
    }
}

// The streams' share of a mix is what the streams alone would have mixed:
// the same music on a device without the buffers, at every master volume.
TEST(AudioMixer, TheStreamsShareIsTheMixOfTheStreamsAlone)
{
    // The same check runs with each mixer.
    for (const bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference mixer" : "fast mixer");
        HeadlessAudioDevice full, alone;
        for (HeadlessAudioDevice* device : {&full, &alone}) {
            device->UseReferenceMixer(reference);
            device->SetMasterVolume(0.6);
        }
        // Only the full device gets this looping buffer, so the two devices differ only by the
        // buffer.
        const std::vector<int> loud(4000, 20000);
        auto buffer = MakeBuffer(full, SoundFormat{1, 16, 22050}, loud);
        ASSERT_TRUE(buffer);
        buffer->Play(true);
        std::unique_ptr<AudioStream> streams[2];
        for (int d = 0; d < 2; ++d) {
            // Both devices get the same stream with the same settings.
            streams[d] = (d == 0 ? full : alone).CreateStream(std::make_unique<ToneDecoder>(32000, 2, 30000));
            ASSERT_TRUE(streams[d]);
            streams[d]->SetVolume(0.7);
            streams[d]->SetPan(-0.25);
            streams[d]->Play(false);
        }
        std::vector<int16_t> mix(2 * 12000), share(2 * 12000);
        full.Render(mix.data(), 12000, share.data());
        // What the streams alone produce on a device without the buffer.
        const std::vector<int16_t> expected = alone.Render(12000);
        int differ = 0;
        for (size_t i = 0; i < share.size(); ++i) {
            ASSERT_NEAR(share[i], expected[i], 1) << "sample " << i;
            differ += mix[i] != share[i];
        }
        // More than 10000 of the 24000 mix samples must differ from the share, which shows the
        // buffer reached the mix but not the share.
        EXPECT_GT(differ, 10000); // the buffer is in the mix, not in the share
    }
}

} // namespace
} // namespace Quib
