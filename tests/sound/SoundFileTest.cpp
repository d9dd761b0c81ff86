/*
 * Tests single-file loading through the manager's readers: WAV chunk handling, including
 * xor-scrambled data and source-file dependency checks, AU files with mu-law and 8-bit linear
 * data, Ogg Vorbis and MP3. Each case writes one file named "s" plus an extension into the test's
 * file set and loads the bare name "s" as id 3, so the manager must find the file by trying
 * extensions. Decoded bytes are compared with PCM built by the same helpers or, for compressed
 * formats, with reference decodes. Truncated and malformed inputs must fail the load.
 */
#include "framework/sound/SoundFileReaders.h"
#include "platform/audio/AudioDevice.h"
#include "tests/sound/SoundFixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <tremor/ivorbisfile.h>

namespace Quib::Testing {
namespace {

// Reads a whole file from the test data's sound folder. A missing file yields no characters, so
// the result is an empty string.
std::string ReadData(const std::string& name)
{
    std::ifstream in(std::string(QUIB_TEST_DATA) + "/sound/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drives the ordinary manager and a second manager built with its third argument true, which the
// MP3 test uses for fmod mode. Both share the fixture's device.
class SoundFileTest : public SoundTest {
protected:
    // Loads the one file "s<ext>" as id 3; the buffer, or null.
    SoundBuffer* Load(const std::string& extension, const std::string& bytes, bool fmod = false)
    {
        AddFiles({{"s" + extension, bytes, {}}});
        DSoundManager& m = fmod ? fmodManager : manager;
        // Every case reuses id 3, so each load replaces whatever the previous case left in that
        // slot.
        loaded = m.LoadSound(3, "s");
        // The returned flag and the presence of a buffer must agree. A load cannot report success
        // without a buffer, or fail while leaving one behind.
        EXPECT_EQ(loaded, m.Buffer(3) != nullptr);
        return m.Buffer(3).get();
    }
    void ExpectFormat(SoundBuffer* buffer, int channels, int bits, uint32_t rate)
    {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Format().channels, channels);
        EXPECT_EQ(buffer->Format().bitsPerSample, bits);
        EXPECT_EQ(buffer->Format().sampleRate, rate);
    }

    DSoundManager fmodManager{&device, &device, true};
    bool loaded = false;
};

TEST_F(SoundFileTest, WavChunks)
{
    // Four 16-bit samples, which with fmt's two channels make two stereo frames. Every passing
    // case must give back exactly these bytes.
    const std::string pcm = Pcm16({100, -200, 300, -400});
    const std::string fmt = FmtPayload(2, 32000, 16);
    // The xor cases store the data scrambled with 0x5A, so only a reader that applies the right
    // key returns pcm.
    std::string xored = pcm;
    for (char& c : xored)
        c ^= 0x5A;
    // Chunks may come in any order and unknown ones are skipped. A missing fmt falls back to 22050
    // Hz mono. Format tag 3 (the float case) and 24-bit data are refused, as is a data chunk that
    // claims 1000 bytes when only 8 follow. The last xor chunk sets the key, and a key of zero
    // leaves the data unchanged.
    const struct {
        const char* name;
        std::vector<WavChunk> chunks;
        bool ok;
        int channels;
        uint32_t rate;
    } cases[] = {
        {"fmt LIST data", {{"fmt ", fmt}, {"LIST", "abc"}, {"data", pcm}}, true, 2, 32000},
        {"odd chunk before fmt", {{"junk", "x"}, {"fmt ", fmt}, {"data", pcm}}, true, 2, 32000},
        {"long fmt", {{"fmt ", fmt + "extra"}, {"data", pcm}}, true, 2, 32000},
        {"no fmt: 22050 mono", {{"data", pcm}}, true, 1, 22050},
        {"float", {{"fmt ", FmtPayload(2, 32000, 16, 3)}, {"data", pcm}}, false, 0, 0},
        {"24 bits", {{"fmt ", FmtPayload(1, 32000, 24)}, {"data", pcm}}, false, 0, 0},
        {"no data", {{"fmt ", fmt}}, false, 0, 0},
        {"data beyond the end", {{"fmt ", fmt}, {"data", pcm, 1000}}, false, 0, 0},
        {"xor", {{"xor ", "\x5A"}, {"data", xored}}, true, 1, 22050},
        {"later xor wins", {{"xor ", "\x11"}, {"xor ", "\x5A"}, {"data", xored}}, true, 1, 22050},
        {"xor 0", {{"xor ", std::string(1, '\0')}, {"data", pcm}}, true, 1, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundBuffer* buffer = Load(".wav", MakeWav(c.chunks));
        EXPECT_EQ(loaded, c.ok);
        if (c.ok) {
            ExpectFormat(buffer, c.channels, 16, c.rate);
            EXPECT_EQ(BufferBytes(*buffer), pcm);
        }
    }
    // Not RIFF/WAVE at all, or cut short.
    const std::string good = MakeWav({{"fmt ", fmt}, {"data", pcm}});
    // Cuts at 0, 3 and 11 bytes fall inside the 12-byte RIFF/WAVE header, 20 ends just before the
    // fmt payload, and size-1 drops the last data byte. Each must fail rather than yield a partial
    // sound.
    for (size_t cut : {size_t(0), size_t(3), size_t(11), size_t(20), good.size() - 1}) {
        Load(".wav", good.substr(0, cut));
        EXPECT_FALSE(loaded) << cut;
    }
    std::string wrongMagic = good;
    // Byte 8 starts the WAVE tag after RIFF and the size field, so lowercasing that one byte must
    // make the file unreadable.
    wrongMagic[8] = 'w';
    Load(".wav", wrongMagic);
    EXPECT_FALSE(loaded);
}

TEST_F(SoundFileTest, WavDependencyOnAFileTime)
{
    const std::string source = dir.WriteFile("source.txt", "x");
    FileTime time;
    ASSERT_TRUE(GetFileLastWriteTime(source, time));
    struct stat st;
    ASSERT_EQ(stat(source.c_str(), &st), 0);
    // Rebuilds the expected value from stat: seconds plus the fixed offset, scaled to
    // 100-nanosecond ticks, plus the nanoseconds divided by 100. The result is then split into low
    // and high 32-bit halves.
    const uint64_t ticks = (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000 + st.st_mtim.tv_nsec / 100;
    EXPECT_EQ(time.dwLowDateTime, uint32_t(ticks));
    EXPECT_EQ(time.dwHighDateTime, uint32_t(ticks >> 32));
    // Preset to nonzero so the next check proves that a failed lookup zeroes both halves. The
    // dependency cases rely on this, because a missing source then matches a stored time of 0.
    FileTime missing{1, 1};
    EXPECT_FALSE(GetFileLastWriteTime(dir / "none.txt", missing));
    EXPECT_EQ(missing.dwLowDateTime | missing.dwHighDateTime, 0u);

    // Builds a dep payload: a 16-bit path length, the path bytes, then the low and high halves of
    // the expected write time.
    const auto dep = [](const std::string& path, uint32_t low, uint32_t high) {
        return Le16(uint32_t(path.size())) + path + Le32(low) + Le32(high);
    };
    const std::string pcm = Pcm16({1, 2});
    const std::string longPath(255, 'p');
    const struct {
        const char* name;
        std::string payload;
        bool ok;
    } cases[] = {
        {"unchanged source", dep(source, time.dwLowDateTime, time.dwHighDateTime), true},
        {"changed source", dep(source, time.dwLowDateTime + 1, time.dwHighDateTime), false},
        {"missing source, time 0", dep(dir / "none.txt", 0, 0), true},
        {"missing source, a time", dep(dir / "none.txt", 5, 0), false},
        // A length above 255 reads 255 bytes of path; the time follows them.
        {"long length", Le16(300) + longPath + Le32(0) + Le32(0) + std::string(37, 'q'), true},
        {"long length, a time", Le16(300) + longPath + Le32(0) + Le32(7) + std::string(37, 'q'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The load succeeds only when the stored time equals the source's current time, or 0 when
        // the source is missing.
        Load(".wav", MakeWav({{"dep ", c.payload}, {"data", pcm}}));
        EXPECT_EQ(loaded, c.ok);
    }
}

TEST_F(SoundFileTest, WavFallsThroughToTheOtherKinds)
{
    // The .wav is refused for its float format, so the load must go on to s.au. The 8-bit mono
    // 8000 Hz format proves that the AU reader produced the buffer.
    AddFiles({{"s.wav", MakeWav({{"fmt ", FmtPayload(1, 8000, 16, 3)}, {"data", Pcm16({1})}}), {}},
        {"s.au", MakeAu(2, 8000, 1, "\x01\x02"), {}}});
    ASSERT_TRUE(manager.LoadSound(3, "s"));
    ExpectFormat(manager.Buffer(3).get(), 1, 8, 8000);
}

TEST_F(SoundFileTest, MuLawRule)
{
    // Fixed points of the table: 0xFF and 0x7F decode to 0, 0x80 and 0x00 are the largest
    // magnitudes, and each byte with the top bit clear decodes to the negative of its counterpart.
    const struct {
        uint8_t byte;
        int16_t sample;
    } cases[] = {{0xFF, 0}, {0xF0, 120}, {0xEF, 128}, {0x70, -120}, {0x7F, 0}, {0x81, 30592}, {0x01, -30592},
        {0x80, 31616}, {0x00, -31616}};
    for (const auto& c : cases)
        EXPECT_EQ(MuLawToSample(c.byte), c.sample) << int(c.byte);
    // No spike: the magnitude falls steadily from 0x80 to 0xFF, and the
    // negative half mirrors it.
    for (int b = 0x81; b <= 0xFF; ++b) {
        EXPECT_LT(MuLawToSample(uint8_t(b)), MuLawToSample(uint8_t(b - 1))) << b;
        EXPECT_EQ(MuLawToSample(uint8_t(b & 0x7F)), -MuLawToSample(uint8_t(b))) << b;
    }
}

TEST_F(SoundFileTest, AuFiles)
{
    // Six bytes covering both ends of each half. mulaw is what the mu-law reader must store for
    // them, built byte by byte as little-endian 16-bit samples.
    const std::string bytes("\x00\x7F\x80\xFF\x10\xF0", 6);
    std::string mulaw;
    for (char b : bytes)
        mulaw += Le16(uint16_t(MuLawToSample(uint8_t(b))));
    // The same bytes with the top bit flipped (0x00 becomes 0x80, 0xF0 becomes 0x70); the 8-bit
    // linear reader must store this form.
    const std::string resigned("\x80\xFF\x00\x7F\x90\x70", 6);
    // MakeAu's first argument selects the encoding: 1 is mu-law, 2 is 8-bit linear, and 3, 16-bit
    // linear, is refused. A size of 0xFFFFFFFF means read to the end. A smaller size truncates the
    // data, while a larger one fails.
    const struct {
        const char* name;
        std::string file;
        bool ok;
        int channels, bits;
        std::string pcm;
    } cases[] = {
        {"mu-law", MakeAu(1, 8000, 1, bytes), true, 1, 16, mulaw},
        {"linear 8, re-signed", MakeAu(2, 8000, 2, bytes), true, 2, 8, resigned},
        {"gap before the data", MakeAu(2, 8000, 1, bytes, UINT32_MAX - 1, 7), true, 1, 8, resigned},
        {"unknown size reads to the end", MakeAu(1, 8000, 2, bytes, 0xFFFFFFFF), true, 2, 16, mulaw},
        {"shorter size", MakeAu(2, 8000, 1, bytes, 2), true, 1, 8, resigned.substr(0, 2)},
        {"size beyond the end", MakeAu(2, 8000, 1, bytes, 7), false, 0, 0, ""},
        {"16-bit linear", MakeAu(3, 8000, 1, bytes), false, 0, 0, ""},
        {"three channels", MakeAu(2, 8000, 3, bytes), false, 0, 0, ""},
        {"no data", MakeAu(2, 8000, 1, ""), false, 0, 0, ""},
        {"wrong magic", "." + MakeAu(2, 8000, 1, bytes).substr(1).replace(0, 1, "S"), false, 0, 0, ""},
        {"cut header", MakeAu(2, 8000, 1, bytes).substr(0, 20), false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundBuffer* buffer = Load(".au", c.file);
        EXPECT_EQ(loaded, c.ok);
        if (c.ok) {
            ExpectFormat(buffer, c.channels, c.bits, 8000);
            EXPECT_EQ(BufferBytes(*buffer), c.pcm);
        }
    }
}

// Tremor over a plain disk file: the reference for the pak-aware reader.
std::vector<int16_t> TremorDecode(const std::string& path, int& channels, long& rate)
{
    std::vector<int16_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (!f || ov_open(f, &vf, nullptr, 0) < 0)
        return out;
    // Channels and rate are read for the current link (-1) before decoding, and the caller checks
    // the buffer's format against them.
    channels = ov_info(&vf, -1)->channels;
    rate = ov_info(&vf, -1)->rate;
    char block[4096];
    int section = 0;
    // ov_read returns a byte count, so each block adds n/2 interleaved 16-bit samples. The loop
    // stops at end of stream (0) or on an error (negative).
    for (long n; (n = ov_read(&vf, block, sizeof block, &section)) > 0;)
        out.insert(out.end(), reinterpret_cast<int16_t*>(block), reinterpret_cast<int16_t*>(block + n));
    // ov_clear also closes the FILE that ov_open took over.
    ov_clear(&vf);
    return out;
}

std::vector<int16_t> Samples(const std::string& bytes)
{
    // An odd trailing byte is dropped, and samples are copied in host byte order.
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST_F(SoundFileTest, OggDecodesLikeTheReferenceDecoders)
{
    for (const char* name : {"tone-stereo", "tone-mono"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(QUIB_TEST_DATA) + "/sound/" + name;
        int channels = 0;
        long rate = 0;
        const std::vector<int16_t> tremor = TremorDecode(path + ".ogg", channels, rate);
        const std::vector<int16_t> oggdec = Samples(ReadData(std::string(name) + ".pcm"));
        ASSERT_FALSE(tremor.empty());

        SoundBuffer* buffer = Load(".ogg", ReadData(std::string(name) + ".ogg"));
        ASSERT_TRUE(loaded);
        ExpectFormat(buffer, channels, 16, uint32_t(rate));
        EXPECT_EQ(buffer->Format().BlockAlign(), channels * 2);
        const std::vector<int16_t> got = Samples(BufferBytes(*buffer));
        // The Tremor decode must match bit for bit, while the oggdec PCM below may differ by one
        // step per sample.
        EXPECT_EQ(got, tremor);
        ASSERT_EQ(got.size(), oggdec.size());
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(got[i] - oggdec[i]));
        EXPECT_LE(worst, 1);
    }
    const std::string ogg = ReadData("tone-mono.ogg");
    // An empty file, a 30-byte prefix and half the stream must each fail instead of yielding a
    // partial buffer.
    for (size_t cut : {size_t(0), size_t(30), ogg.size() / 2}) {
        Load(".ogg", ogg.substr(0, cut));
        EXPECT_FALSE(loaded) << cut;
    }
}

TEST_F(SoundFileTest, Mp3OnlyInFmodModeDecodesLikeTheReference)
{
    const std::string mp3 = ReadData("../audio/mono.mp3");
    const std::vector<int16_t> reference = Samples(ReadData("../audio/mono.mp3.pcm")); // mpg123
    ASSERT_FALSE(reference.empty());
    // Only the manager built with the fmod flag decodes MP3. Its output must match the reference
    // within one step per sample at 22050 Hz mono.
    SoundBuffer* buffer = Load(".mp3", mp3, true);
    ASSERT_TRUE(loaded);
    ExpectFormat(buffer, 1, 16, 22050);
    const std::vector<int16_t> got = Samples(BufferBytes(*buffer));
    ASSERT_EQ(got.size(), reference.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(std::abs(got[i] - reference[i]), 1) << i;

    // The same bytes fail on the ordinary manager.
    Load(".mp3", mp3, false);
    EXPECT_FALSE(loaded);
    // Bytes that are not MP3 fail even in fmod mode.
    Load(".mp3", "not an mp3 at all", true);
    EXPECT_FALSE(loaded);
}

} // namespace
} // namespace Quib::Testing
