/*
 * Tests streamed playback on the headless audio device, and at the end on the SDL device through
 * its dummy driver. Each test builds a stream over a decoder, mostly a ToneDecoder through Tone.
 * It drives the stream with play, pause, stop, seeks, looping and slides. Then it renders frames
 * and compares the interleaved stereo output with ToneDecoder::At samples, so frame k's left
 * sample is at index 2k and its right at 2k+1. Render, Mix and DecodeAhead are the calls that move
 * output time forward.
 */
#include "platform/headless/HeadlessAudio.h"
#include "platform/sdl/SdlAudio.h"

#include "tests/support/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace Quib {
namespace {

using namespace Testing;

// Wraps a ToneDecoder in a stream on the device; at the default 44100 rate, one output frame plays
// exactly one tone frame.
std::unique_ptr<AudioStream> Tone(AudioDevice& device, int channels, int64_t frames, int rate = 44100)
{
    return device.CreateStream(std::make_unique<ToneDecoder>(rate, channels, frames));
}

TEST(AudioStream, PlaysItsDecoderToTheEnd)
{
    // A mono tone is expected on both output sides (channel 0 for each c); a stereo tone maps
    // channel c to side c.
    for (int channels : {1, 2}) {
        HeadlessAudioDevice device;
        auto stream = Tone(device, channels, 50000); // longer than what is decoded ahead
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->Activity(), StreamActivity::Stopped);
        stream->Play(false);
        EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
        // Rendering 100 frames past the 50000 checks that the stream turns silent, not garbage,
        // once its decoder is done.
        const auto out = device.Render(50100);
        for (int k = 0; k < 50100; ++k)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(out[2 * k + c], k < 50000 ? ToneDecoder::At(k, channels == 2 ? c : 0) : 0) << k;
        EXPECT_EQ(stream->Activity(), StreamActivity::Stopped);
        EXPECT_EQ(stream->Position(), 50000u);
        // Played again, it starts over.
        stream->Play(false);
        // Play on a stream stopped at its end rewinds to tone frame 0.
        EXPECT_EQ(device.Render(1)[0], ToneDecoder::At(0, 0));
    }
}

TEST(AudioStream, PositionAtTheEndIsTheLengthWhateverTheStep)
{
    // At 88200 each output frame steps the decoder by 2, at 60000 by 60000/44100; either way the
    // position must stop at exactly 1001 rather than overshoot.
    for (int rate : {44100, 88200, 60000}) {
        HeadlessAudioDevice device;
        auto stream = Tone(device, 1, 1001, rate);
        stream->Play(false);
        // 2000 output frames cover the tone at each rate: 1001 at 44100, about 736 at 60000, about
        // 501 at 88200.
        device.Render(2000);
        EXPECT_EQ(stream->Activity(), StreamActivity::Stopped) << rate;
        EXPECT_EQ(stream->Position(), 1001u) << rate;
    }
}

TEST(AudioStream, LoopsWhenAsked)
{
    HeadlessAudioDevice device;
    auto stream = Tone(device, 1, 3000);
    stream->SetLooping(true);
    stream->Play(true);
    // 7500 frames are 2.5 laps of 3000, so the position ends at 7500 - 2 * 3000 = 1500 and the
    // stream is still playing.
    const auto out = device.Render(7500);
    for (int k = 0; k < 7500; ++k)
        ASSERT_EQ(out[2 * k], ToneDecoder::At(k % 3000, 0)) << k;
    EXPECT_EQ(stream->Position(), 1500u);
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
    // Looping turned off: it ends at the end of the lap it is in, though
    // later laps were decoded ahead already.
    stream->SetLooping(false);
    // The 1500 frames left in the current lap play out, then 100 frames are silent.
    const auto tail = device.Render(1600);
    for (int k = 0; k < 1600; ++k)
        ASSERT_EQ(tail[2 * k], k < 1500 ? ToneDecoder::At(1500 + k, 0) : 0) << k;
    EXPECT_EQ(stream->Activity(), StreamActivity::Stopped);
}

TEST(AudioStream, LoopingTurnedOnAfterTheDecoderEndedGoesRound)
{
    HeadlessAudioDevice device;
    auto stream = Tone(device, 1, 1000);
    stream->Play(false); // all 1000 frames decoded at once
    stream->SetLooping(true);
    // Output frame 2400 is past two wraps of the 1000-frame tone, so it carries tone frame 2400 %
    // 1000 = 400.
    const auto out = device.Render(2500);
    EXPECT_EQ(out[2 * 2400], ToneDecoder::At(400, 0));
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
}

TEST(AudioStream, DamagedOggLoopsWhatDecodesOfIt)
{
    // Cut inside the last of its two pages of sound: the first page plays.
    std::string file = TempDir::ReadFile(std::string(QUIB_TEST_DATA) + "/sound/noise-mono.ogg");
    file.resize(file.size() - 100);
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(file.begin(), file.end());
    auto through = OpenAudioDecoder(AudioFileKind::Ogg, bytes);
    ASSERT_TRUE(through);
    std::vector<int16_t> all(22050);
    // A separate decoder over the same bytes measures one lap: the frames that decode before the
    // damage, strictly between 0 and 22050.
    const size_t lap = through->Read(all.data(), all.size());
    ASSERT_GT(lap, 0u);
    ASSERT_LT(lap, 22050u);

    HeadlessAudioDevice device(11025); // the file's rate: one output frame per decoded frame
    auto stream = device.CreateStream(OpenAudioDecoder(AudioFileKind::Ogg, bytes));
    ASSERT_TRUE(stream);
    stream->SetLooping(true);
    stream->Play(true);
    const auto out = device.Render(3 * lap);
    bool heard = false;
    // Each frame in the first two laps must equal the frame one lap later, so the stream loops on
    // just the decodable part; heard rules out an all-silent output passing.
    for (size_t k = 0; k < 2 * lap; ++k) {
        ASSERT_EQ(out[2 * (k + lap)], out[2 * k]) << k;
        heard = heard || out[2 * k] != 0;
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
}

TEST(AudioStream, PausesStopsAndSeeks)
{
    HeadlessAudioDevice device;
    auto stream = Tone(device, 2, 100000);
    stream->Play(false);
    device.Render(1000);
    stream->Pause();
    EXPECT_EQ(stream->Activity(), StreamActivity::Paused);
    // A paused stream renders silence (500 frames are 1000 zero samples) and its position stays at
    // 1000.
    EXPECT_EQ(device.Render(500), std::vector<int16_t>(1000, 0));
    EXPECT_EQ(stream->Position(), 1000u);
    stream->Resume();
    // Index 1 is the right side, which carries the stereo tone's channel 1.
    EXPECT_EQ(device.Render(1)[1], ToneDecoder::At(1000, 1));

    stream->Stop();
    EXPECT_EQ(stream->Activity(), StreamActivity::Stopped);
    stream->Resume(); // only a paused stream resumes
    EXPECT_EQ(stream->Activity(), StreamActivity::Stopped);
    // The Resume above rendered one frame, so the stream stopped at 1001; Stop keeps that
    // position.
    stream->Play(false); // on from where it stopped
    EXPECT_EQ(device.Render(1)[0], ToneDecoder::At(1001, 0));

    EXPECT_TRUE(stream->SetPosition(70000));
    EXPECT_EQ(stream->Position(), 70000u);
    EXPECT_EQ(device.Render(1)[0], ToneDecoder::At(70000, 0));
    // 200000 lies past the tone's 100000 frames, so the seek is refused; Play(true) then restarts
    // from frame 0.
    EXPECT_FALSE(stream->SetPosition(200000));
    stream->Play(true);
    EXPECT_EQ(device.Render(1)[0], ToneDecoder::At(0, 0));
}

TEST(AudioStream, SeekingAModuleByOrderDropsWhatWasDecodedAhead)
{
    const auto module = std::make_shared<const std::vector<uint8_t>>(TinyModule(2, false, 2));
    auto reference = OpenAudioDecoder(module);
    ASSERT_TRUE(reference);
    const uint64_t orderFrames = 42336;
    // The reference decoder gives order 1's start frame and its first 3000 stereo frames to
    // compare against.
    ASSERT_EQ(reference->SeekOrder(1, 0), orderFrames);
    std::vector<int16_t> second(2 * 3000);
    ASSERT_EQ(reference->Read(second.data(), 3000), 3000u);

    HeadlessAudioDevice device;
    auto stream = device.CreateStream(OpenAudioDecoder(module));
    ASSERT_TRUE(stream);
    stream->Play(false);
    device.Render(1000); // order 0 is queued well beyond this
    EXPECT_TRUE(stream->SeekOrder(1, 0));
    EXPECT_EQ(stream->Position(), orderFrames);
    // 2000 frames are 4000 samples, equal to the start of order 1: nothing of the order 0 audio
    // decoded ahead leaks through.
    EXPECT_EQ(device.Render(2000), std::vector<int16_t>(second.begin(), second.begin() + 4000));
    // A position the song does not have leaves it playing on.
    EXPECT_FALSE(stream->SeekOrder(2, 0));
    EXPECT_EQ(stream->Position(), orderFrames + 2000);
    EXPECT_EQ(device.Render(1000), std::vector<int16_t>(second.begin() + 4000, second.end()));
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
}

TEST(AudioStream, StallsWhenTheMixerOvertakesTheDecoding)
{
    HeadlessAudioDevice device;
    auto stream = Tone(device, 1, 100000);
    stream->Play(false);
    std::vector<int16_t> out(2 * 20000);
    // Frame 19999 is silent because the decoded-ahead audio ran out before it; DecodeAhead
    // refills, and one mixed frame brings the stream back to Playing.
    device.Mix(out.data(), 20000); // more than is decoded ahead, without decoding
    EXPECT_EQ(stream->Activity(), StreamActivity::Stalled);
    EXPECT_EQ(out[2 * 19999], 0);
    device.DecodeAhead();
    device.Mix(out.data(), 1);
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
}

TEST(AudioStream, VolumePanAndFrequency)
{
    HeadlessAudioDevice device;
    // A 22050 tone on a 44100 output plays at half step, so output frame 1 is the mean of tone
    // frames 0 and 1.
    auto stream = Tone(device, 1, 100000, 22050);
    stream->SetVolume(0.5);
    // Pan 0.25 scales only the left by 0.75, so the left of frame 0 is At(0) * 0.5 * 0.75 and the
    // right At(0) * 0.5.
    stream->SetPan(0.25); // the left side at 0.75
    EXPECT_EQ(stream->Frequency(), 22050.0);
    stream->Play(false);
    auto out = device.Render(2);
    EXPECT_EQ(out[0], std::lround(ToneDecoder::At(0, 0) * 0.5 * 0.75));
    EXPECT_EQ(out[1], std::lround(ToneDecoder::At(0, 0) * 0.5));
    EXPECT_EQ(out[3], std::lround((ToneDecoder::At(0, 0) + ToneDecoder::At(1, 0)) / 2.0 * 0.5));
    stream->SetFrequency(44100);
    stream->SetVolume(1);
    stream->SetPan(0);
    // Two half steps put the stream at tone frame 1, which this frame plays at full step, volume
    // and centre.
    out = device.Render(1);
    EXPECT_EQ(out[0], ToneDecoder::At(1, 0));
    // Out-of-range values clamp: volume 7 to 1, pan -3 to -1.
    stream->SetVolume(7);
    EXPECT_EQ(stream->Volume(), 1.0);
    stream->SetPan(-3);
    EXPECT_EQ(stream->Pan(), -1.0);
}

// A slide moves in output time, a chunk at a time, and lands exactly on its
// target when its time is up.
TEST(AudioStream, SlidesReachTheirTargetsExactlyAtTheirEnd)
{
    struct Case {
        StreamAttribute attribute;
        double from, to, half;
    };
    // half is the linear midpoint: (1 + 0.25) / 2 = 0.625, (-1 + 1) / 2 = 0, (44100 + 11025) / 2 =
    // 27562.5. Volume starts at 1 and frequency at the tone's 44100 unset; pan is set explicitly.
    for (const Case& c : {Case{StreamAttribute::Volume, 1.0, 0.25, 0.625}, Case{StreamAttribute::Pan, -1.0, 1.0, 0},
             Case{StreamAttribute::Frequency, 44100, 11025, 27562.5}}) {
        HeadlessAudioDevice device;
        auto stream = Tone(device, 1, 1000000);
        auto value = [&] {
            return c.attribute == StreamAttribute::Volume ? stream->Volume()
                : c.attribute == StreamAttribute::Pan     ? stream->Pan()
                                                          : stream->Frequency();
        };
        if (c.attribute == StreamAttribute::Pan)
            stream->SetPan(c.from);
        stream->Play(false);
        // The slide time is in milliseconds: 1000 ms is the 44100 frames rendered below.
        stream->Slide(c.attribute, c.to, 1000);
        EXPECT_TRUE(stream->IsSliding(c.attribute));
        EXPECT_TRUE(stream->IsSliding());
        EXPECT_EQ(value(), c.from);
        device.Render(22050);
        EXPECT_EQ(value(), c.half);
        // One frame short of the full 44100 the slide is unfinished; the last frame lands exactly
        // on the target.
        device.Render(22049);
        EXPECT_TRUE(stream->IsSliding(c.attribute));
        EXPECT_NE(value(), c.to);
        device.Render(1);
        EXPECT_EQ(value(), c.to);
        EXPECT_FALSE(stream->IsSliding(c.attribute));
        EXPECT_FALSE(stream->IsSliding());
    }
}

TEST(AudioStream, SlideLevelIsHeardAndSettingEndsIt)
{
    HeadlessAudioDevice device;
    auto stream = Tone(device, 1, 1000000);
    stream->Play(false);
    stream->Slide(StreamAttribute::Volume, 0, 100);
    // 100 ms at 44100 is 4410 frames, after which the volume is 0 and the next frames are silent.
    device.Render(4410);
    const auto out = device.Render(10);
    EXPECT_EQ(out, std::vector<int16_t>(20, 0));
    stream->Slide(StreamAttribute::Volume, 1, 100);
    device.Render(100);
    // Setting the volume mid-slide ends the slide, so 0.5 still holds after 10000 more frames.
    stream->SetVolume(0.5);
    EXPECT_FALSE(stream->IsSliding());
    device.Render(10000);
    EXPECT_EQ(stream->Volume(), 0.5);
    stream->Slide(StreamAttribute::Volume, 0.2, 0); // no time: at once
    EXPECT_EQ(stream->Volume(), 0.2);
    EXPECT_FALSE(stream->IsSliding());
}

TEST(AudioStream, OutlivesItsDevice)
{
    std::unique_ptr<AudioStream> stream;
    std::shared_ptr<SoundBuffer> buffer;
    {
        HeadlessAudioDevice device;
        stream = Tone(device, 2, 1000);
        buffer = device.CreateBuffer(SoundFormat{}, 100);
        stream->Play(false);
        buffer->Play(true);
    }
    // The stream and buffer keep their state and still take Stop after the device has gone out of
    // scope.
    EXPECT_EQ(stream->Activity(), StreamActivity::Playing);
    buffer->Stop();
    stream->Stop();
}

TEST(SdlAudio, PlaysThroughTheDummyDriver)
{
    // The last argument 0 keeps any driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto device = SdlAudioDevice::Open();
    ASSERT_TRUE(device);
    auto buffer = MakeBuffer(*device, SoundFormat{1, 16, 22050}, std::vector<int>(500, 1000));
    buffer->Play(true);
    auto stream = Tone(*device, 2, 400000);
    stream->SetLooping(true);
    stream->Play(false);
    // The output pulls the mix on its own thread, and the streams are
    // decoded ahead on another: wait for a good second of output.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms until 60000 frames have played, giving up after 10 seconds.
    while (device->FramesPlayed() < 60000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(device->FramesPlayed(), 60000u);
    // A position past 50000 shows that the decoding thread kept refilling the stream after its
    // first decode-ahead.
    EXPECT_GT(stream->Position(), 50000u); // well past what was decoded ahead at the start
    EXPECT_NE(stream->Activity(), StreamActivity::Stopped);
    EXPECT_EQ(buffer->Status(), uint32_t(kSoundPlaying | kSoundLooping));
}

} // namespace
} // namespace Quib
