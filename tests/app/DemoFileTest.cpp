/*
 * Checks the demo event stream and file format at the bit and byte level. Small builders make
 * DemoEvent values; WriteEvent or WriteMousePosition packs them into a DemoEventStream's buffer;
 * FormatDemoFile wraps that buffer in the file header that ParseDemoFile reads back. Bits turns a
 * buffer into a '0'/'1' string so tests can compare it against Field strings. ReadAll drives the
 * reader's Prepare and TakePending pair to list each event with its update. The later tests feed
 * cut, flipped, old-version and overlong input to ParseDemoFile and expect either a read to the
 * end or a refusal with a message.
 */
#include "framework/app/DemoFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quib {
namespace {

// The stream's bits as '0'/'1' characters in stream order.
std::string Bits(const Buffer& buffer)
{
    // A copy leaves the caller's read position alone, and reading from 0 covers every written bit
    // whatever the source had already read.
    Buffer copy = buffer;
    copy.SetReadPosition(0);
    std::string bits;
    while (!copy.AtEnd())
        bits += copy.ReadNumBits(1, false) ? '1' : '0';
    return bits;
}

// A value as count bits, least significant first.
std::string Field(int value, int count)
{
    std::string bits;
    for (int i = 0; i < count; ++i)
        bits += (uint32_t(value) >> i) & 1 ? '1' : '0';
    return bits;
}

// Builds a non-mouse event. Each builder fills only the fields its kind uses and leaves the rest
// as a default-constructed DemoEvent has them.
DemoEvent General(int code, bool flag = false, int value = 0, std::vector<uint8_t> bytes = {})
{
    DemoEvent e;
    e.code = code;
    e.flag = flag;
    e.value = value;
    e.bytes = std::move(bytes);
    return e;
}

DemoEvent Mouse(bool mouseClass, int code, int x, int y)
{
    DemoEvent e;
    e.mouseClass = mouseClass;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

// A mouse-class button event: flag says down or up, and value holds the click code, which the
// stream packs into three bits (see the right double click test).
DemoEvent Button(bool down, int clickCode)
{
    DemoEvent e;
    e.mouseClass = true;
    e.code = DEMO_MOUSE_BUTTON;
    e.flag = down;
    e.value = clickCode;
    return e;
}

// Every event read back from a stream, with the update it is due at.
std::vector<std::pair<int32_t, DemoEvent>> ReadAll(const Buffer& events, uint32_t version)
{
    DemoEventStream stream;
    stream.version = version;
    stream.buffer = events;
    stream.buffer.SetReadPosition(0);
    std::vector<std::pair<int32_t, DemoEvent>> out;
    // The guard caps the loop, so a damaged stream that never reaches its end cannot hang a test.
    for (int guard = 0; guard < 100000; ++guard) {
        // Prepare's result is not used here. needHeader still set after it means no further header
        // could be read; otherwise the pending event is taken whatever update it is due at.
        stream.Prepare(stream.lastEventUpdate);
        if (stream.needHeader)
            break; // at the end
        DemoEvent e;
        EXPECT_TRUE(stream.TakePending(e));
        // Fillers only carry time across gaps wider than a header's delta, so they are left out of
        // the list, though lastEventUpdate still includes their deltas.
        if (!(!e.mouseClass && e.code == DEMO_FILLER))
            out.emplace_back(stream.lastEventUpdate, e);
    }
    return out;
}

std::string FileBytes(const DemoFileData& demo)
{
    return FormatDemoFile(demo);
}

// A current-version demo with a screen mode at update 0 and a mouse position at update 3, the base
// that the file-level tests alter one field of.
DemoFileData SmallDemo()
{
    DemoFileData demo;
    demo.seed = 0x1234;
    demo.productVersion = "1.0.2";
    demo.updateCount = 77;
    DemoEventStream stream;
    stream.WriteEvent(0, General(DEMO_SCREEN_MODE, true, 100));
    stream.WriteMousePosition(3, 100, 200);
    demo.events = stream.buffer;
    return demo;
}

TEST(DemoFile, GapOfFortyUpdatesIsTwoFillersAndATen)
{
    DemoEventStream stream;
    stream.WriteEvent(40, General(DEMO_CLOSE));
    // The delta field is 4 bits, so a gap of 40 is split 15 + 15 + 10: two fillers with delta 15,
    // class bit 0 and code 31, then the close with the remaining 10.
    const std::string filler = Field(15, 4) + "0" + Field(31, 5);
    EXPECT_EQ(Bits(stream.buffer), filler + filler + Field(10, 4) + "0" + Field(DEMO_CLOSE, 5));
    EXPECT_EQ(stream.lastEventUpdate, 40);
    EXPECT_EQ(stream.eventCount, 2); // from -1: two fillers and the close

    auto events = ReadAll(stream.buffer, DEMO_VERSION);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 40);
    EXPECT_EQ(events[0].second.code, DEMO_CLOSE);
}

TEST(DemoFile, MouseMovesOfThirtyTwoAreAbsolute)
{
    struct Case {
        int x, y;
        bool relative;
    } cases[] = {{31, 0, true}, {32, 0, false}, {0, -31, true}, {0, -32, false}, {-31, 31, true}};
    for (const Case& c : cases) {
        DemoEventStream stream;
        stream.lastMouseX = 100;
        stream.lastMouseY = 100;
        stream.WriteMousePosition(0, 100 + c.x, 100 + c.y);
        // The reader starts from the same last position as the writer, because a relative move
        // only has meaning against it.
        DemoEventStream reader;
        reader.buffer = stream.buffer;
        reader.lastMouseX = 100;
        reader.lastMouseY = 100;
        ASSERT_TRUE(reader.Prepare(0));
        EXPECT_EQ(reader.PendingClass(), c.relative) << c.x << "," << c.y;
        DemoEvent e;
        ASSERT_TRUE(reader.TakePending(e));
        EXPECT_EQ(reader.lastMouseX, 100 + c.x);
        EXPECT_EQ(reader.lastMouseY, 100 + c.y);
        EXPECT_EQ(stream.buffer.GetBitLength(), c.relative ? 6 + 12 : 10 + 32);
    }
}

TEST(DemoFile, RightDoubleClickIsThreeBitSix)
{
    DemoEventStream stream;
    stream.WriteEvent(0, Button(true, -2));
    // Delta 0, class bit 1 for mouse, a one-bit code of 1, flag 1 for down, then -2 in three bits:
    // -2 & 7 = 6, which the reader turns back into -2.
    EXPECT_EQ(Bits(stream.buffer), Field(0, 4) + "1" + "1" + "1" + Field(6, 3));
    auto events = ReadAll(stream.buffer, DEMO_VERSION);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second.value, -2);
    EXPECT_TRUE(events[0].second.flag);
}

TEST(DemoFile, EveryEventRoundTripsThroughAFile)
{
    // Covers each event code with and without its optional data, a negative absolute mouse
    // position, the largest relative move, and a gap of 369 updates (31 to 400) that the writer
    // must bridge with fillers.
    const std::vector<std::pair<int32_t, DemoEvent>> written = {
        {0, General(DEMO_REGISTRY_READ, true, 4, {85, 0, 0, 0})},
        {0, General(DEMO_REGISTRY_READ)},
        {0, General(DEMO_REGISTRY_WRITE, true)},
        {0, General(DEMO_SCREEN_MODE, true, 60)},
        {1, General(DEMO_MOUSE_ENTER)},
        {1, Mouse(false, DEMO_MOUSE_POSITION, -300, 2500)},
        {2, Mouse(true, DEMO_MOUSE_MOVE, -31, 31)},
        {2, Button(false, 3)},
        {9, General(DEMO_ACTIVATE, false)},
        {9, General(DEMO_MINIMISED, true)},
        {30, General(DEMO_KEY_DOWN, false, 0x71)},
        {30, General(DEMO_KEY_UP, false, 0xFE)},
        {31, General(DEMO_CHAR, true, 0x20AC)},
        {31, General(DEMO_MOUSE_WHEEL, false, -3)},
        {31, General(DEMO_VALUE, false, 0, {3, 0, 'a', 'b', 'c'})},
        {31, General(DEMO_VALUE)},
        {400, General(DEMO_LOADING_DONE)},
        {401, General(DEMO_MOUSE_LEAVE)},
        {402, General(DEMO_CLOSE)},
    };
    DemoEventStream stream;
    for (const auto& [update, e] : written)
        stream.WriteEvent(update, e);
    DemoFileData demo;
    demo.seed = 99;
    demo.productVersion = "2.1";
    demo.markers = {{"start", 0}, {"boss", 350}};
    demo.updateCount = 410;
    demo.events = stream.buffer;

    DemoFileData read;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(FileBytes(demo), read, error)) << error;
    EXPECT_EQ(read.version, DEMO_VERSION);
    EXPECT_EQ(read.seed, 99u);
    EXPECT_EQ(read.productVersion, "2.1");
    ASSERT_EQ(read.markers.size(), 2u);
    EXPECT_EQ(read.markers[1].name, "boss");
    EXPECT_EQ(read.markers[1].updateNumber, 350);
    EXPECT_EQ(read.updateCount, 410);
    EXPECT_EQ(read.events.GetBitLength(), stream.buffer.GetBitLength());
    // Whole events are compared, so every field must come back at the update it was written for;
    // ReadAll has already dropped the fillers.
    EXPECT_EQ(ReadAll(read.events, read.version), written);
}

TEST(DemoFile, LayoutByteForByte)
{
    DemoFileData demo;
    demo.seed = 0x01020304;
    demo.productVersion = "v1";
    demo.updateCount = 0x10;
    DemoEventStream stream;
    stream.WriteEvent(0, General(DEMO_CLOSE)); // 10 bits
    demo.events = stream.buffer;
    const std::string bytes = FileBytes(demo);
    // Multi-byte fields are little-endian, and the marker table length of 4 covers just its zero
    // count. The close's 10 bits are delta 0000, class 0 and 6 as 01100, packed from each byte's
    // lowest bit. That sets bits 6 and 7 of the first byte, giving 0xC0; the second byte holds two
    // zero bits and zero padding.
    const std::vector<uint8_t> expected = {
        0x78, 0xEF, 0xBE, 0x42, // magic
        3,    0,    0,    0,    // format version
        4,    3,    2,    1,    // seed
        2,    0,    'v',  '1',  // product version
        4,    0,    0,    0,    // marker table length
        0,    0,    0,    0,    // no markers
        0x10, 0,    0,    0,    // update count
        10,   0,    0,    0,    // event bits
        0xC0, 0x00,             // delta 0, class 0, code 6
    };
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(DemoFile, OldFilesStopWhereTheirEventsStop)
{
    // A version 2 file ends with the zero bits padding its last byte; they
    // are no "mouse to (0, 0)" event.
    DemoFileData demo = SmallDemo();
    demo.version = 2;
    // Written field by field: old files keep positions in 12 unsigned bits.
    Buffer old;
    // Each header is 4 bits of delta, a 0 class bit and a 5-bit code, the same layout the current
    // writer uses for non-mouse events.
    auto header = [&](int delta, int code) {
        old.WriteNumBits(delta, 4);
        old.WriteNumBits(0, 1);
        old.WriteNumBits(code, 5);
    };
    header(0, DEMO_SCREEN_MODE);
    // The screen mode's data as two bytes, 0 and then 75.
    old.WriteByte(0);
    old.WriteByte(75);
    header(5, DEMO_MOUSE_POSITION);
    // 4095 is the largest 12-bit value; it must come back as 4095, not as a signed -1.
    old.WriteNumBits(4095, 12);
    old.WriteNumBits(7, 12);
    header(1, DEMO_CLOSE);
    // The events take 70 bits (10 + 16 + 10 + 24 + 10), so the last byte holds 2 padding bits, and
    // the test needs at least one.
    ASSERT_NE(old.GetBitLength() % 8, 0);
    demo.events = old;

    DemoFileData read;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(FileBytes(demo), read, error)) << error;
    EXPECT_EQ(read.version, 2u);
    EXPECT_EQ(read.markers.size(), 0u);
    EXPECT_EQ(read.events.GetBitLength(), old.GetBitLength());
    auto events = ReadAll(read.events, read.version);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].second.x, 4095);
    EXPECT_EQ(events[1].second.y, 7);
    EXPECT_EQ(events[2].second.code, DEMO_CLOSE);

    // Padding that is not zero is damage.
    std::string bytes = FileBytes(demo);
    // 0x80 sets the last byte's top bit, which lies in the padding, not in any event.
    bytes.back() = char(uint8_t(bytes.back()) | 0x80);
    EXPECT_FALSE(ParseDemoFile(bytes, read, error));
    EXPECT_EQ(error, "Invalid demo file.");

    // Version 1 has no marker table.
    demo.version = 1;
    // The same events formatted as version 1 must still parse to the same three events.
    ASSERT_TRUE(ParseDemoFile(FileBytes(demo), read, error)) << error;
    EXPECT_EQ(read.version, 1u);
    EXPECT_EQ(ReadAll(read.events, 1).size(), 3u);
}

TEST(DemoFile, LongProductVersionsKeepTheRestInPlace)
{
    DemoFileData demo = SmallDemo();
    // 300 does not fit in one byte. The two-byte length (300 = 0x012C) must carry it so that the
    // marker table, update count and events after it are still found.
    demo.productVersion = std::string(300, 'x');
    DemoFileData read;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(FileBytes(demo), read, error)) << error;
    EXPECT_EQ(read.productVersion, demo.productVersion);
    EXPECT_EQ(read.seed, demo.seed);
    EXPECT_EQ(read.updateCount, 77);
    EXPECT_EQ(ReadAll(read.events, read.version).size(), 2u);
}

TEST(DemoFile, RefusesUnknownVersionsAndCodes)
{
    std::string error;
    DemoFileData read;
    // Versions 1 to 3 are read elsewhere in these tests. Here 0, the next one up and two high
    // values are each refused, with the version named in the message.
    for (uint32_t version : {0u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
        std::string bytes = FileBytes(SmallDemo());
        // Bytes 4 to 7 are the format version, written low byte first.
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char(version >> (8 * i));
        EXPECT_FALSE(ParseDemoFile(bytes, read, error));
        EXPECT_NE(error.find("Unsupported demo file version " + std::to_string(version)), std::string::npos)
            << error;
    }
    // Codes with no event behind them in the 5-bit non-mouse code space. Each comes after a key
    // down at update 0, with a header of delta 4, so the reason names update 4.
    for (int code : {10, 13, 17, 19, 20, 22, 24, 30}) {
        DemoFileData demo = SmallDemo();
        DemoEventStream stream;
        stream.WriteEvent(0, General(DEMO_KEY_DOWN));
        stream.WriteHeader(4, false, code);
        demo.events = stream.buffer;
        std::string reason;
        EXPECT_FALSE(ParseDemoFile(FileBytes(demo), read, error, &reason));
        EXPECT_EQ(error, "Invalid demo file.");
        EXPECT_EQ(reason, "Unknown event code " + std::to_string(code) + " at update 4.");
    }
    EXPECT_FALSE(ParseDemoFile("not a demo", read, error));
    EXPECT_EQ(error, "Invalid demo file.");
}

TEST(DemoFile, CountsAreBoundedByWhatIsLeft)
{
    // A value event that claims four billion bytes.
    DemoFileData demo = SmallDemo();
    DemoEventStream stream;
    stream.WriteHeader(0, false, DEMO_VALUE);
    // -1 in 32 bits is 0xFFFFFFFF, a byte count far beyond the single byte that follows it.
    stream.buffer.WriteNumBits(-1, 32);
    stream.buffer.WriteByte(1);
    demo.events = stream.buffer;
    DemoFileData read;
    std::string error;
    std::string reason;
    EXPECT_FALSE(ParseDemoFile(FileBytes(demo), read, error, &reason));
    EXPECT_EQ(error, "Invalid demo file.");
    EXPECT_NE(reason.find("end inside an event"), std::string::npos) << reason;

    // A registry read whose size runs past the end.
    stream.Clear();
    stream.WriteEvent(0, General(DEMO_REGISTRY_READ, true, 4, {1, 2, 3, 4}));
    Buffer cut;
    // Keeps all the bytes but gives a bit length 8 short, so the stream ends inside the four data
    // bytes.
    cut.Assign(stream.buffer.GetDataPtr(), size_t(stream.buffer.GetByteSize()), stream.buffer.GetBitLength() - 8);
    demo.events = cut;
    EXPECT_FALSE(ParseDemoFile(FileBytes(demo), read, error));

    // More markers counted than the table holds, and a table longer than
    // the file.
    demo = SmallDemo();
    demo.markers = {{"a", 1}, {"b", 2}};
    std::string bytes = FileBytes(demo);
    // Magic, format version and seed (4 bytes each), the 2-byte product version length and its
    // characters, then the 4-byte marker table length; the count comes right after.
    const size_t countAt = 4 + 4 + 4 + 2 + demo.productVersion.size() + 4;
    // A count of 3 in a table sized for 2 must be refused rather than read past the table.
    bytes[countAt] = 3;
    EXPECT_FALSE(ParseDemoFile(bytes, read, error));
    EXPECT_EQ(error, "Invalid demo file.");
    bytes[countAt] = 2;
    ASSERT_TRUE(ParseDemoFile(bytes, read, error)) << error;
    // This is the top byte of the little-endian table length; 0x7F there makes the length over 2
    // billion bytes, longer than the file.
    bytes[countAt - 1] = char(0x7F);
    EXPECT_FALSE(ParseDemoFile(bytes, read, error));
}

TEST(DemoFile, EveryCutOrFlippedFileIsReadOrRefusedCleanly)
{
    const std::string whole = FileBytes(SmallDemo());
    DemoFileData read;
    std::string error;
    // Every proper prefix, from empty to one byte short, is refused with a message.
    for (size_t length = 0; length < whole.size(); ++length) {
        error.clear();
        EXPECT_FALSE(ParseDemoFile(whole.substr(0, length), read, error)) << length;
        EXPECT_FALSE(error.empty());
    }
    // Version 3 stores its bit count: a byte more or less is damage.
    std::string reason;
    EXPECT_FALSE(ParseDemoFile(whole + '\0', read, error, &reason));
    EXPECT_EQ(error, "Invalid demo file.");
    EXPECT_EQ(reason, "Its events are not the length it gives.");
    // Each single bit flip either fails with a message or yields a file whose events ReadAll reads
    // to the end within its guard.
    for (size_t i = 0; i < whole.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = whole;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            if (ParseDemoFile(flipped, read, error))
                ReadAll(read.events, read.version); // reads to its end
            else
                EXPECT_FALSE(error.empty());
        }
    }
}

TEST(DemoFile, RecordingThatEndsWithoutDataStillEnds)
{
    // The last event has no data: its header is the end of the stream.
    DemoEventStream stream;
    // The 20-update gap that follows becomes a filler at 15 and the close with delta 5.
    stream.WriteEvent(0, General(DEMO_SCREEN_MODE, true, 100));
    stream.WriteEvent(20, General(DEMO_CLOSE));
    DemoEventStream reader;
    reader.buffer = stream.buffer;
    ASSERT_TRUE(reader.Prepare(0));
    DemoEvent e;
    ASSERT_TRUE(reader.TakePending(e));
    EXPECT_FALSE(reader.Prepare(0)); // the filler at 15 is read, not due yet
    EXPECT_TRUE(reader.Prepare(15));
    ASSERT_TRUE(reader.TakePending(e));
    EXPECT_FALSE(reader.Prepare(15));
    EXPECT_TRUE(reader.buffer.AtEnd()); // the close's header was the last bits
    EXPECT_TRUE(reader.Prepare(20));
    ASSERT_TRUE(reader.TakePending(e));
    EXPECT_EQ(e.code, DEMO_CLOSE);
    // The close was the last event, so nothing becomes pending at any later update.
    EXPECT_FALSE(reader.Prepare(21));
}

} // namespace
} // namespace Quib
