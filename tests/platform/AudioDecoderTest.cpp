/*
 * Tests OpenAudioDecoder on WAV, Ogg, MP3 and module data, with the kind given and with the kind
 * guessed from the bytes. Decoded interleaved 16-bit samples are compared with raw reference
 * files, with reading straight through, and with hand-built or damaged inputs. Helpers build RIFF
 * WAV files chunk by chunk, patch Ogg pages and redo their checksums, and read decoders to the end
 * in uneven pieces. Tests that count log lines create a CapturingSink before the open or seek and
 * then read its debugLines. LengthFrames reports -1 for an unknown length, Seek moves by frame,
 * and module decoders also seek by order and row.
 */
#include "platform/audio/AudioDecoder.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/AudioTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

// Fixtures under tests/data/audio: stereo16.wav (sox: two tones, 22050 Hz,
// 0.1 s); stereo.ogg (oggenc of it) with stereo.ogg.pcm (oggdec's raw
// output); mono.mp3 (lame -V 9 of its channels summed) with mono.mp3.pcm
// (mpg123's raw output).

namespace Quib {
namespace {

using Testing::TinyModule;

std::vector<uint8_t> ReadFileBytes(const std::string& name)
{
    // Reads the whole file from the audio fixture folder. A file that cannot be opened gives an
    // empty vector rather than an error.
    std::ifstream in(std::string(QUIB_TEST_DATA) + "/audio/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wraps the bytes in the shared, read-only vector that decoders take as AudioBytes.
AudioBytes Bytes(std::vector<uint8_t> bytes) { return std::make_shared<const std::vector<uint8_t>>(std::move(bytes)); }
AudioBytes Fixture(const std::string& name) { return Bytes(ReadFileBytes(name)); }

std::vector<int16_t> LittleEndianSamples(const uint8_t* p, size_t bytes)
{
    // Each sample is two bytes, low byte first. A trailing odd byte is dropped.
    std::vector<int16_t> out(bytes / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(p[2 * i] | p[2 * i + 1] << 8);
    return out;
}

std::vector<int16_t> PcmFixture(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(name);
    return LittleEndianSamples(bytes.data(), bytes.size());
}

// Reads to the end in uneven pieces; stops after `limit` frames.
std::vector<int16_t> DecodeAll(AudioDecoder& decoder, size_t limit = 1 << 22)
{
    std::vector<int16_t> out;
    // The buffer has room for 333 frames of two channels. Mono decoders use only the first half.
    std::vector<int16_t> piece(333 * 2);
    // limit counts frames, not samples. Reading stops at the first Read that returns zero.
    for (size_t total = 0; total < limit;) {
        const size_t got = decoder.Read(piece.data(), 333);
        if (got == 0)
            break;
        EXPECT_LE(got, 333u);
        // Only got frames of samples were written, so only those are copied.
        out.insert(out.end(), piece.begin(), piece.begin() + ptrdiff_t(got) * decoder.Channels());
        total += got;
    }
    return out;
}

int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    int most = 0;
    // Compares only the shared prefix and subtracts as int, so the difference of two int16_t
    // values cannot overflow.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Gives 1 for signals that are proportional to each other, and 0 when either signal is all zeros,
// which avoids dividing by zero.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// --- hand-made files ---

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    // Little-endian 16-bit value: low byte first.
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// Little-endian 32-bit value, written as two 16-bit halves, low half first.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Writes the four tag characters without a terminator.
void PutTag(std::vector<uint8_t>& v, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(tag[i]));
}

// The defaults describe plain integer PCM: 8-bit mono at 11025 Hz.
struct WavFormat {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 11025;
    uint16_t bits = 8;
};

// The byte rate and block size are derived from the other fields: stereo 16-bit at 11025 Hz gives
// 44100 bytes per second and 4 bytes per frame. A stated size above 16 pads the chunk with zeros,
// while 14 cuts off the bits field.
std::vector<uint8_t> FmtChunk(const WavFormat& f, uint32_t size = 16)
{
    std::vector<uint8_t> v;
    PutTag(v, "fmt ");
    Put32(v, size);
    Put16(v, f.tag);
    Put16(v, f.channels);
    Put32(v, f.rate);
    Put32(v, f.rate * f.channels * f.bits / 8);
    Put16(v, uint16_t(f.channels * f.bits / 8));
    Put16(v, f.bits);
    v.resize(8 + size, 0);
    return v;
}

// Writes the size as given, even when it does not match the body, and adds no pad byte. This lets
// tests state false sizes.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body, uint32_t statedSize)
{
    std::vector<uint8_t> v;
    PutTag(v, tag);
    Put32(v, statedSize);
    v.insert(v.end(), body.begin(), body.end());
    return v;
}
// Uses the true size and adds the pad byte that keeps an odd-sized chunk on an even offset.
std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> v = Chunk(tag, body, uint32_t(body.size()));
    if (body.size() % 2)
        v.push_back(0); // pad byte
    return v;
}

// The RIFF size starts as zero and is patched once all chunks are in: the total minus the 8 bytes
// of tag and size.
std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks)
{
    std::vector<uint8_t> v;
    PutTag(v, "RIFF");
    Put32(v, 0);
    PutTag(v, "WAVE");
    for (const auto& c : chunks)
        v.insert(v.end(), c.begin(), c.end());
    const uint32_t riffSize = uint32_t(v.size() - 8);
    std::memcpy(v.data() + 4, &riffSize, 4);
    return v;
}

// --- each kind against its reference ---

TEST(AudioDecoder, WavDecodesTheSoxFileExactly)
{
    const AudioBytes file = Fixture("stereo16.wav");
    // A 44-byte header followed by 2205 stereo 16-bit frames of 4 bytes each, which is 0.1 s at
    // 22050 Hz.
    ASSERT_EQ(file->size(), 44u + 2205 * 4);
    auto decoder = OpenAudioDecoder(AudioFileKind::Wav, file);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), 22050);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->LengthFrames(), 2205);
    // WAV samples must come out exactly as the bytes after the header.
    EXPECT_EQ(DecodeAll(*decoder), LittleEndianSamples(file->data() + 44, 2205 * 4));
}

TEST(AudioDecoder, WavReadsEightBitAfterOddChunksWithTheirPadBytes)
{
    WavFormat format;
    // The odd-sized LIST is padded to 4 bytes, fmt states 18 bytes with two zeros of extension,
    // the one-byte junk chunk is padded, the 5-byte data is padded, and another chunk follows the
    // data.
    const auto wav = Riff({Chunk("LIST", {1, 2, 3}), FmtChunk(format, 18), Chunk("junk", {'d'}),
                           Chunk("data", {0, 128, 255, 1, 127}), Chunk("LIST", {9})});
    auto decoder = OpenAudioDecoder(Bytes(wav));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), 11025);
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->LengthFrames(), 5);
    // Each 8-bit value x becomes (x − 128)·256: 0 → -32768, 128 → 0, 255 → 32512, 1 → -32512, 127
    // → -256. The data's pad byte is not read as a sixth sample.
    EXPECT_EQ(DecodeAll(*decoder), (std::vector<int16_t>{-32768, 0, 32512, -32512, -256}));
}

TEST(AudioDecoder, OggMatchesOggdecWithinOneStep)
{
    auto decoder = OpenAudioDecoder(AudioFileKind::Ogg, Fixture("stereo.ogg"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), 22050);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->LengthFrames(), 2205);
    const std::vector<int16_t> reference = PcmFixture("stereo.ogg.pcm");
    const std::vector<int16_t> decoded = DecodeAll(*decoder);
    ASSERT_EQ(decoded.size(), reference.size());
    // Ogg decoding may differ from the reference by one step of rounding.
    EXPECT_LE(MaxDifference(decoded, reference), 1);
}

TEST(AudioDecoder, Mp3MatchesMpg123AndTheSourceSignal)
{
    auto decoder = OpenAudioDecoder(AudioFileKind::Mp3, Fixture("mono.mp3"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), 22050);
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->LengthFrames(), 2205); // the encoder's delay and padding are trimmed
    const std::vector<int16_t> decoded = DecodeAll(*decoder);
    const std::vector<int16_t> reference = PcmFixture("mono.mp3.pcm");
    ASSERT_EQ(decoded.size(), reference.size());
    EXPECT_EQ(decoded, reference);

    // What was encoded: the two channels of the WAV fixture summed.
    const AudioBytes wav = Fixture("stereo16.wav");
    const std::vector<int16_t> stereo = LittleEndianSamples(wav->data() + 44, 2205 * 4);
    std::vector<int16_t> source(2205);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = int16_t(std::clamp(stereo[2 * i] + stereo[2 * i + 1], -32768, 32767));
    // Lossy encoding changes the samples, so only the waveform's shape is compared.
    EXPECT_GT(Correlation(decoded, source), 0.9);
}

TEST(AudioDecoder, ModuleRendersItsLengthAtFortyFourKilohertzStereo)
{
    auto decoder = OpenAudioDecoder(AudioFileKind::Module, Bytes(TinyModule()));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), 44100);
    EXPECT_EQ(decoder->Channels(), 2);
    const std::vector<int16_t> decoded = DecodeAll(*decoder);
    const int64_t frames = int64_t(decoded.size() / 2);
    // The module lasts about 0.96 s at 44100 Hz, within 1%.
    EXPECT_NEAR(double(decoder->LengthFrames()), 0.96 * 44100, 44100 * 0.01);
    // The reported length matches exactly the number of frames decoded.
    EXPECT_EQ(frames, decoder->LengthFrames());
    const int16_t loudest = *std::max_element(decoded.begin(), decoded.end());
    EXPECT_GT(loudest, 1000); // the square wave is heard, played once
}

TEST(AudioDecoder, ModuleLongerThanTheCapHasUnknownLength)
{
    // 128 orders of 64 rows of 31 ticks at 32 BPM: five and a half hours.
    CapturingSink sink;
    // Opening without a kind guesses it. Past the cap the length is -1, with one log line
    // explaining why.
    auto decoder = OpenAudioDecoder(Bytes(TinyModule(128, true)));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->LengthFrames(), -1);
    ASSERT_EQ(sink.debugLines.size(), 1u);
    EXPECT_NE(sink.debugLines[0].find("beyond the cap"), std::string::npos);
    std::vector<int16_t> samples(2 * 4096);
    // The length is unknown but decoding still works. Seeking to frame 2^40 is refused.
    EXPECT_EQ(decoder->Read(samples.data(), 4096), 4096u);
    EXPECT_FALSE(decoder->Seek(uint64_t(1) << 40));
}

TEST(AudioDecoder, ModuleSeeksToAnOrderAsPlayingThroughReachesIt)
{
    // Two orders of 0.96 s, the second an octave above the first.
    const AudioBytes module = Bytes(TinyModule(2, false, 2));
    auto through = OpenAudioDecoder(AudioFileKind::Module, module);
    ASSERT_TRUE(through);
    const std::vector<int16_t> whole = DecodeAll(*through);
    // One order is 0.96 s at 44100 Hz: 0.96 · 44100 = 42336 frames.
    const size_t orderFrames = 42336;
    // Two orders of two channels each.
    ASSERT_EQ(whole.size(), 2 * 2 * orderFrames);
    const std::vector<int16_t> first(whole.begin(), whole.begin() + 2 * orderFrames);
    const std::vector<int16_t> second(whole.begin() + 2 * orderFrames, whole.end());
    ASSERT_NE(first, second);

    // A jump starts the note afresh (its volume ramps up) where playing
    // through changes the note of a sample already sounding: the same
    // samples once the ramp is over, and the same every time.
    CapturingSink sink;
    auto seeked = OpenAudioDecoder(module);
    ASSERT_TRUE(seeked);
    // SeekOrder returns the frame where the order starts.
    EXPECT_EQ(seeked->SeekOrder(1, 0), orderFrames);
    const std::vector<int16_t> jumped = DecodeAll(*seeked);
    ASSERT_EQ(jumped.size(), second.size());
    // 2048 frames of two channels.
    const size_t ramp = 2 * 2048;
    EXPECT_EQ(std::vector<int16_t>(jumped.begin() + ramp, jumped.end()),
              std::vector<int16_t>(second.begin() + ramp, second.end()));
    // The jump must sound much closer to the second order than to the first, even during the ramp.
    EXPECT_LT(MaxDifference(jumped, second), MaxDifference(jumped, first) / 2);
    // Back from the end, and from a fresh start.
    EXPECT_EQ(seeked->SeekOrder(1, 0), orderFrames);
    EXPECT_EQ(DecodeAll(*seeked), jumped);
    auto fresh = OpenAudioDecoder(module);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->SeekOrder(1, 0), orderFrames);
    EXPECT_EQ(DecodeAll(*fresh), jumped);
    // The start, exactly as the first time.
    EXPECT_EQ(seeked->SeekOrder(0, 0), 0u);
    EXPECT_EQ(DecodeAll(*seeked), whole);

    // Positions the song does not have: refused quietly, the position kept.
    struct Case {
        int order, row;
    };
    // Positions the song lacks: an order past the last one, a huge order, a negative order, row 64
    // of a 64-row pattern, and a negative row.
    for (const Case c : {Case{2, 0}, Case{65535, 0}, Case{-1, 0}, Case{1, 64}, Case{0, -1}}) {
        SCOPED_TRACE(std::to_string(c.order) + "," + std::to_string(c.row));
        // The decoder sits 1000 frames before order 1, so the remaining audio is the last
        // orderFrames + 1000 frames. A refused SeekOrder must leave exactly that.
        ASSERT_TRUE(seeked->Seek(orderFrames - 1000));
        EXPECT_FALSE(seeked->SeekOrder(c.order, c.row));
        const std::vector<int16_t> rest = DecodeAll(*seeked);
        EXPECT_EQ(rest, std::vector<int16_t>(whole.end() - 2 * (orderFrames + 1000), whole.end()));
    }
    // Refused positions write no log lines.
    EXPECT_TRUE(sink.debugLines.empty());

    // Decoders of other kinds have no orders.
    auto wav = OpenAudioDecoder(Fixture("stereo16.wav"));
    ASSERT_TRUE(wav);
    EXPECT_FALSE(wav->SeekOrder(0, 0));
}

TEST(AudioDecoder, ModulePlaysAnOrderOfAnotherSubSong)
{
    // Order 0 jumps back to itself, so order 1 starts a sub-song of its
    // own (a module holding several tunes): it plays as in the song where
    // order 0 leads to it.
    std::vector<uint8_t> bytes = TinyModule(2, false, 2);
    const size_t jump = 1084 + 7 * 16 + 2; // pattern 0, row 7, channel 1: the effect
    ASSERT_EQ(bytes[jump], 0x0D);
    // The byte at the offset named above is checked before it is overwritten, so a wrong offset
    // fails the ASSERT instead of quietly changing another byte.
    bytes[jump] = 0x0B;
    auto tunes = OpenAudioDecoder(Bytes(bytes));
    auto song = OpenAudioDecoder(Bytes(TinyModule(2, false, 2)));
    ASSERT_TRUE(tunes && song);
    // Only the first tune counts toward the length: one order of 42336 frames.
    EXPECT_EQ(tunes->LengthFrames(), 42336); // the first tune
    ASSERT_TRUE(tunes->SeekOrder(1, 0));
    ASSERT_TRUE(song->SeekOrder(1, 0));
    EXPECT_EQ(DecodeAll(*tunes), DecodeAll(*song));
}

// --- guessing the kind ---

TEST(AudioDecoder, GuessesEachKindFromTheFirstBytes)
{
    struct Case {
        AudioBytes bytes;
        AudioFileKind kind;
    };
    const Case cases[] = {{Fixture("stereo16.wav"), AudioFileKind::Wav},
                          {Fixture("stereo.ogg"), AudioFileKind::Ogg},
                          {Fixture("mono.mp3"), AudioFileKind::Mp3},
                          {Bytes(TinyModule()), AudioFileKind::Module}};
    for (const Case& c : cases) {
        // Each fixture must decode the same whether its kind is guessed or given.
        auto guessed = OpenAudioDecoder(c.bytes);
        auto told = OpenAudioDecoder(c.kind, c.bytes);
        ASSERT_TRUE(guessed && told) << int(c.kind);
        EXPECT_EQ(DecodeAll(*guessed), DecodeAll(*told)) << int(c.kind);
    }
    // An MP3 without an ID3 tag starts with a frame header.
    const AudioBytes mp3 = Fixture("mono.mp3");
    // This makes the guess for MP3 run on the frame-header path.
    ASSERT_EQ((*mp3)[0], 0xFF);
    CapturingSink sink;
    // Text, empty bytes and null are each refused with one log line, three in total.
    EXPECT_FALSE(OpenAudioDecoder(Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'})));
    EXPECT_FALSE(OpenAudioDecoder(Bytes({})));
    EXPECT_FALSE(OpenAudioDecoder(nullptr));
    EXPECT_EQ(sink.debugLines.size(), 3u);
}

// --- seeking ---

TEST(AudioDecoder, SeekContinuesWithTheSamplesOfReadingThrough)
{
    struct Case {
        const char* name;
        AudioBytes bytes;
    };
    const Case cases[] = {{"wav", Fixture("stereo16.wav")},
                          {"ogg", Fixture("stereo.ogg")},
                          {"mp3", Fixture("mono.mp3")},
                          {"module", Bytes(TinyModule())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = OpenAudioDecoder(c.bytes);
        ASSERT_TRUE(decoder);
        const std::vector<int16_t> whole = DecodeAll(*decoder);
        const size_t channels = size_t(decoder->Channels());
        const uint64_t length = whole.size() / channels;
        // Reading through must give exactly the reported length.
        ASSERT_EQ(int64_t(length), decoder->LengthFrames());
        // Backwards, forwards, and to the very start after the end.
        for (uint64_t frame : {length / 2, length / 3, length - 100, length * 3 / 4, uint64_t(0)}) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(decoder->Seek(frame));
            const std::vector<int16_t> rest = DecodeAll(*decoder);
            const std::vector<int16_t> expected(whole.begin() + ptrdiff_t(frame * channels), whole.end());
            EXPECT_EQ(rest, expected);
        }
        // Seeking to exactly the end is allowed and then reads nothing. The sink collects any log
        // lines the two refused seeks write.
        EXPECT_TRUE(decoder->Seek(length));
        int16_t sample[2];
        EXPECT_EQ(decoder->Read(sample, 1), 0u);
        CapturingSink sink;
        EXPECT_FALSE(decoder->Seek(length + 1));
        EXPECT_FALSE(decoder->Seek(UINT64_MAX));
    }
}

// A freshly opened Ogg stream gives the samples of decoding through in
// pieces of any size, and after a seek from its start, whether the frame
// lies among the first ones the open already decoded or beyond them.
TEST(AudioDecoder, FreshOggGivesTheSamplesOfReadingThroughInAnyPieces)
{
    const AudioBytes bytes = Fixture("stereo.ogg");
    auto reference = OpenAudioDecoder(AudioFileKind::Ogg, bytes);
    ASSERT_TRUE(reference);
    const std::vector<int16_t> whole = DecodeAll(*reference);
    ASSERT_EQ(whole.size(), 2u * 2205);
    // Read sizes include 1 and values on both sides of 256, and start frames lie on both sides of
    // 256 too. Every pairing is checked on a freshly opened decoder.
    for (size_t piece : {size_t(1), size_t(7), size_t(255), size_t(256), size_t(257), size_t(4096)}) {
        for (uint64_t start : {uint64_t(0), uint64_t(100), uint64_t(256), uint64_t(300)}) {
            SCOPED_TRACE(std::to_string(piece) + " frames a read from frame " + std::to_string(start));
            auto decoder = OpenAudioDecoder(AudioFileKind::Ogg, bytes);
            ASSERT_TRUE(decoder);
            if (start > 0) {
                ASSERT_TRUE(decoder->Seek(start));
            }
            std::vector<int16_t> got;
            std::vector<int16_t> buffer(piece * 2);
            // Reads until Read returns zero. No read may exceed the requested piece.
            for (size_t n; (n = decoder->Read(buffer.data(), piece)) > 0;) {
                ASSERT_LE(n, piece);
                got.insert(got.end(), buffer.begin(), buffer.begin() + ptrdiff_t(n * 2));
            }
            EXPECT_EQ(got, std::vector<int16_t>(whole.begin() + ptrdiff_t(start * 2), whole.end()));
        }
    }
}

// --- damaged input ---

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size)
{
    // Only ever shortens: a size past the end leaves the bytes unchanged.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

TEST(AudioDecoder, DamagedWavIsRefusedOrCutToTheBytesPresent)
{
    // Seven bytes are 7 frames of 8-bit mono. In stereo 16-bit, 4 bytes per frame means only one
    // whole frame fits and the other 3 bytes are dropped.
    const std::vector<uint8_t> samples{10, 20, 30, 40, 50, 60, 70};
    WavFormat stereo16;
    stereo16.channels = 2;
    stereo16.bits = 16;
    // Builds a default WavFormat with one field changed by the given lambda.
    auto with = [](auto change) {
        WavFormat f;
        change(f);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t frames; // -1: refused
    };
    // Header-only is the 12 bytes of RIFF, size and WAVE. The fmt chunk spans bytes 12 to 36, so a
    // cut at 30 falls inside it, and the data header spans 36 to 44, so a cut at 40 falls inside
    // that. A stated data size past the file is cut to the 7 bytes present. The LIST chunk states
    // a size whose skip passes the end of this small file.
    const Case cases[] = {
        {"plain", Riff({FmtChunk({}), Chunk("data", samples)}), 7},
        {"format after data", Riff({Chunk("data", samples), FmtChunk({})}), 7},
        {"stereo 16-bit keeps whole frames", Riff({FmtChunk(stereo16), Chunk("data", samples)}), 1},
        {"data size beyond the file", Riff({FmtChunk({}), Chunk("data", samples, 0xFFFFFFFF)}), 7},
        {"data size zero", Riff({FmtChunk({}), Chunk("data", {}, 0)}), 0},
        {"header only", Truncated(Riff({FmtChunk({}), Chunk("data", samples)}), 12), -1},
        {"cut inside the format", Truncated(Riff({FmtChunk({}), Chunk("data", samples)}), 30), -1},
        {"cut inside the data header", Truncated(Riff({FmtChunk({}), Chunk("data", samples)}), 40), -1},
        {"no format", Riff({Chunk("data", samples)}), -1},
        {"no data", Riff({FmtChunk({})}), -1},
        {"huge chunk before the data", Riff({Chunk("LIST", {1, 2}, 0xFFFFFFF0), FmtChunk({}), Chunk("data", samples)}), -1},
        {"format too short", Riff({FmtChunk({}, 14), Chunk("data", samples)}), -1},
        {"floating point", Riff({FmtChunk(with([](WavFormat& f) { f.tag = 3; })), Chunk("data", samples)}), -1},
        {"no channels", Riff({FmtChunk(with([](WavFormat& f) { f.channels = 0; })), Chunk("data", samples)}), -1},
        {"six channels", Riff({FmtChunk(with([](WavFormat& f) { f.channels = 6; })), Chunk("data", samples)}), -1},
        {"24 bits", Riff({FmtChunk(with([](WavFormat& f) { f.bits = 24; })), Chunk("data", samples)}), -1},
        {"rate zero", Riff({FmtChunk(with([](WavFormat& f) { f.rate = 0; })), Chunk("data", samples)}), -1},
        {"rate huge", Riff({FmtChunk(with([](WavFormat& f) { f.rate = 0xFFFFFFFF; })), Chunk("data", samples)}), -1},
        {"wrong magic", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturingSink sink;
        auto decoder = OpenAudioDecoder(AudioFileKind::Wav, Bytes(c.bytes));
        if (c.frames < 0) {
            EXPECT_FALSE(decoder);
            // Every refusal writes exactly one log line, and it names the WAV decoder.
            ASSERT_EQ(sink.debugLines.size(), 1u);
            EXPECT_NE(sink.debugLines[0].find("AudioDecoder wav: "), std::string::npos);
            continue;
        }
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->LengthFrames(), c.frames);
        // Reading through gives length times channels samples.
        EXPECT_EQ(DecodeAll(*decoder).size(), size_t(c.frames) * size_t(decoder->Channels()));
    }
}

// Ogg's page checksum (polynomial 0x04C11DB7, no reflection, start 0).
uint32_t OggCrc(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // Each byte enters at the top of the register and is shifted through eight times, high bit
        // first.
        crc ^= uint32_t(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void PutOggChecksum(uint8_t* page, size_t size)
{
    // The page's checksum field (bytes 22 to 25) must be zero while the page is summed. The result
    // is then stored low byte first.
    std::memset(page + 22, 0, 4);
    const uint32_t crc = OggCrc(page, size);
    for (int i = 0; i < 4; ++i)
        page[22 + i] = uint8_t(crc >> (8 * i));
}

// The file with its audio page (the last) sent twice, the second time
// stating `granule` for its end: a stream of two pages whose length is
// worked out from that granule position.
std::vector<uint8_t> WithRepeatedLastPage(std::vector<uint8_t> ogg, uint64_t granule)
{
    // Scans every offset for the capture pattern and keeps the last match as the last page.
    size_t last = 0;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0)
            last = i;
    std::vector<uint8_t> page(ogg.begin() + ptrdiff_t(last), ogg.end());
    ogg[last + 5] &= ~4; // no longer the end of the stream
    // The first copy's flags changed, so its checksum is redone.
    PutOggChecksum(ogg.data() + last, page.size());
    // Byte 18 is the low byte of the page sequence number, so the copy follows the original in
    // sequence.
    page[18]++; // page sequence number
    // The granule position is in bytes 6 to 13, low byte first.
    for (int i = 0; i < 8; ++i)
        page[6 + i] = uint8_t(granule >> (8 * i));
    PutOggChecksum(page.data(), page.size());
    ogg.insert(ogg.end(), page.begin(), page.end());
    return ogg;
}

TEST(AudioDecoder, StatedOggLengthBeyondTheCapIsUnknown)
{
    const std::vector<uint8_t> ogg = ReadFileBytes("stereo.ogg");
    auto twice = OpenAudioDecoder(Bytes(WithRepeatedLastPage(ogg, 4000)));
    ASSERT_TRUE(twice);
    // A stated granule of 4000 is taken as the length.
    EXPECT_EQ(twice->LengthFrames(), 4000); // the pages are taken

    CapturingSink sink;
    // A stated end of 2^40 frames is past the cap, so the length is -1 and a log line is written.
    auto decoder = OpenAudioDecoder(Bytes(WithRepeatedLastPage(ogg, uint64_t(1) << 40)));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->LengthFrames(), -1);
    EXPECT_FALSE(sink.debugLines.empty());
    const size_t frames = DecodeAll(*decoder).size() / 2;
    // The repeated page adds audio, but nowhere near the stated amount: more than one copy's 2205
    // frames and fewer than three copies' worth.
    EXPECT_GT(frames, 2205u);
    EXPECT_LT(frames, 3 * 2205u);
}

// The pages of an Ogg file, each as its bytes.
std::vector<std::vector<uint8_t>> OggPages(const std::vector<uint8_t>& ogg)
{
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        // A page is its 27-byte header, plus the segment count stored in byte 26, plus the sum of
        // the lacing values that follow. Scanning stops once fewer than 27 bytes remain.
        size_t size = 27 + ogg[at + 26];
        for (size_t i = 0; i < ogg[at + 26]; ++i)
            size += ogg[at + 27 + i];
        pages.emplace_back(ogg.begin() + ptrdiff_t(at), ogg.begin() + ptrdiff_t(at + size));
        at += size;
    }
    return pages;
}

// The file's pages with another serial number: a second link to chain.
std::vector<uint8_t> AsLink(const std::vector<uint8_t>& ogg, uint32_t serial, size_t pageCount)
{
    std::vector<uint8_t> out;
    std::vector<std::vector<uint8_t>> pages = OggPages(ogg);
    // SIZE_MAX keeps every page, and smaller counts keep only the first ones.
    pages.resize(std::min(pages.size(), pageCount));
    for (std::vector<uint8_t>& page : pages) {
        // The serial number is in bytes 14 to 17. Changing it means the checksum must be redone.
        for (int i = 0; i < 4; ++i)
            page[14 + i] = uint8_t(serial >> (8 * i));
        PutOggChecksum(page.data(), page.size());
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

TEST(AudioDecoder, ChainedOggPlaysItsLinksAndStopsAtADamagedOne)
{
    const std::vector<uint8_t> ogg = ReadFileBytes("stereo.ogg");
    auto single = OpenAudioDecoder(Fixture("stereo.ogg"));
    ASSERT_TRUE(single);
    const std::vector<int16_t> once = DecodeAll(*single);

    // Two whole links play one after the other; their length is not worked out.
    std::vector<uint8_t> chained = ogg;
    const std::vector<uint8_t> second = AsLink(ogg, 0x5EC0D, SIZE_MAX);
    chained.insert(chained.end(), second.begin(), second.end());
    auto both = OpenAudioDecoder(Bytes(chained));
    ASSERT_TRUE(both);
    // A chained file reports -1 because its length is not worked out.
    EXPECT_EQ(both->LengthFrames(), -1);
    std::vector<int16_t> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(DecodeAll(*both), twice);
    // once.size()/2 is the 2205 frames of one link, so this seeks 10 frames into the second link.
    // That is stereo sample once.size() + 20 of the joined output.
    ASSERT_TRUE(both->Seek(once.size() / 2 + 10));
    EXPECT_EQ(DecodeAll(*both), std::vector<int16_t>(twice.begin() + ptrdiff_t(once.size() + 20), twice.end()));

    // A second link that ends after its first page: the first still plays.
    CapturingSink sink;
    std::vector<uint8_t> damaged = ogg;
    // The second link is cut after its first page.
    const std::vector<uint8_t> start = AsLink(ogg, 0x5EC0D, 1);
    damaged.insert(damaged.end(), start.begin(), start.end());
    auto first = OpenAudioDecoder(Bytes(damaged));
    ASSERT_TRUE(first);
    // The first link plays in full, both on reading through and after seeking back to the start.
    EXPECT_EQ(DecodeAll(*first), once);
    ASSERT_TRUE(first->Seek(0));
    EXPECT_EQ(DecodeAll(*first), once);
}

// Damaged files of the library-decoded kinds: each opens to null with a log
// line, or decodes a bounded number of frames.
TEST(AudioDecoder, DamagedCompressedFilesNeverCrash)
{
    const std::vector<uint8_t> ogg = ReadFileBytes("stereo.ogg");
    const std::vector<uint8_t> mp3 = ReadFileBytes("mono.mp3");
    const std::vector<uint8_t> mod = TinyModule();
    // XORs every seventh byte from `from` onward, changing the bytes without moving them.
    auto flipped = [](std::vector<uint8_t> bytes, size_t from) {
        for (size_t i = from; i < bytes.size(); i += 7)
            bytes[i] = uint8_t(bytes[i] ^ 0x5A);
        return bytes;
    };
    // ID3 sizes use 7 bits per byte, so four 0x7F bytes state 2^28 − 1 bytes, far more than
    // follow.
    std::vector<uint8_t> hugeId3{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    hugeId3.insert(hugeId3.end(), mp3.begin(), mp3.end());
    // Either accepts both outcomes for inputs whose damage may or may not stop the open.
    enum Opens { No, Yes, Either };
    struct Case {
        const char* what;
        AudioFileKind kind;
        std::vector<uint8_t> bytes;
        Opens opens;
    };
    const Case cases[] = {
        {"ogg magic only", AudioFileKind::Ogg, {'O', 'g', 'g', 'S'}, No},
        {"ogg first page only", AudioFileKind::Ogg, Truncated(ogg, 58), No},
        {"ogg cut in the setup header", AudioFileKind::Ogg, Truncated(ogg, ogg.size() / 2), No},
        {"ogg cut in the audio", AudioFileKind::Ogg, Truncated(ogg, ogg.size() - 100), Either},
        {"ogg audio scrambled", AudioFileKind::Ogg, flipped(ogg, ogg.size() - 300), Either},
        {"mp3 given as ogg", AudioFileKind::Ogg, mp3, No},
        {"mp3 cut to the first frame header", AudioFileKind::Mp3, Truncated(mp3, 4), No},
        {"mp3 cut in half", AudioFileKind::Mp3, Truncated(mp3, mp3.size() / 2), Either},
        {"mp3 scrambled", AudioFileKind::Mp3, flipped(mp3, 200), Yes},
        {"mp3 behind an ID3 tag stating 256 MB", AudioFileKind::Mp3, hugeId3, Either},
        {"ogg given as mp3", AudioFileKind::Mp3, ogg, No},
        {"module without its pattern", AudioFileKind::Module, Truncated(mod, 1084), Either},
        {"module cut in its sample", AudioFileKind::Module, Truncated(mod, mod.size() - 10), Yes},
        {"wav given as module", AudioFileKind::Module, ReadFileBytes("stereo16.wav"), No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturingSink sink;
        auto decoder = OpenAudioDecoder(c.kind, Bytes(c.bytes));
        if (c.opens != Either) {
            EXPECT_EQ(bool(decoder), c.opens == Yes);
        }
        if (!decoder) {
            // A refused open must log, and its first line must start with "AudioDecoder ". An
            // rfind at position 0 is a starts-with test.
            ASSERT_FALSE(sink.debugLines.empty());
            EXPECT_EQ(sink.debugLines[0].rfind("AudioDecoder ", 0), 0u);
            continue;
        }
        const size_t frames = DecodeAll(*decoder).size() / size_t(decoder->Channels());
        const int64_t length = decoder->LengthFrames();
        // Decoding must end: within the stated length when known, otherwise within ten seconds at
        // the decoder's rate.
        EXPECT_LE(frames, length >= 0 ? uint64_t(length) : uint64_t(decoder->SampleRate()) * 10);
    }
}

} // namespace
} // namespace Quib
