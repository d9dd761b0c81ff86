/*
 * Reads and writes demo recordings. A recording is a header (magic, version, seed, product version
 * string, a marker table from version 2, the update count, and from version 3 the events' bit
 * length) followed by a bit-packed event stream. Each event is a 4-bit update delta, a class bit
 * and a 1- or 5-bit code, then data whose layout depends on the class, the code and, for mouse
 * positions, the version. DemoEventStream writes events with WriteEvent or WriteMousePosition, and
 * plays them back through Prepare for each update and TakePending while an event is due.
 * ParseDemoFile walks the whole stream with Check before accepting a file and cuts off the bits
 * after the last event.
 */
#include "framework/app/DemoFile.h"

#include "framework/files/PrintfFormat.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Quib {

namespace {

// Negative once the read position has passed the end; ReadByteRun clamps that to 0.
int32_t BitsLeft(const Buffer& buffer)
{
    return buffer.GetBitLength() - buffer.GetReadPosition();
}

// Bits the fixed part of an event's data takes (the bytes of registry reads
// and values come on top).
int FixedDataBits(uint32_t version, bool mouseClass, int code)
{
    // A move is two 6-bit deltas; a button is a flag bit and a 3-bit value.
    if (mouseClass)
        return code == DEMO_MOUSE_MOVE ? 12 : 4;
    switch (code) {
    // Two 16-bit signed coordinates from version 3; two 12-bit unsigned ones before it.
    case DEMO_MOUSE_POSITION: return version >= 3 ? 32 : 24;
    case DEMO_ACTIVATE: return 1;
    case DEMO_MINIMISED: return 8;
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP: return 8;
    // This counts only the width bit; the 8 or 16 value bits are checked once it is read. Registry
    // reads likewise check their further 64 bits only when the flag is set.
    case DEMO_CHAR: return 1;
    case DEMO_REGISTRY_READ: return 1;
    case DEMO_REGISTRY_WRITE: return 1;
    // This counts only the byte count; ReadByteRun checks the bytes themselves.
    case DEMO_VALUE: return 32;
    case DEMO_MOUSE_WHEEL: return 8;
    case DEMO_SCREEN_MODE: return 16;
    default: return 0;
    }
}

// Reads count bytes when they are all there.
bool ReadByteRun(Buffer& buffer, uint32_t count, std::vector<uint8_t>& out)
{
    // The product is taken in 64 bits: a stored count of 0x20000000 bytes is 2^32 bits, which
    // would wrap to 0 in 32 bits.
    if (uint64_t(count) * 8 > uint64_t(std::max(BitsLeft(buffer), 0)))
        return false;
    out.resize(count);
    for (uint8_t& b : out)
        b = buffer.ReadByte();
    return true;
}

void WriteByteRun(Buffer& buffer, const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes)
        buffer.WriteByte(b);
}

int ClampInt(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

} // namespace

bool IsKnownDemoEvent(bool mouseClass, int code)
{
    if (mouseClass)
        return code == DEMO_MOUSE_MOVE || code == DEMO_MOUSE_BUTTON;
    switch (code) {
    case DEMO_MOUSE_POSITION:
    case DEMO_ACTIVATE:
    case DEMO_MINIMISED:
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
    case DEMO_CHAR:
    case DEMO_CLOSE:
    case DEMO_MOUSE_ENTER:
    case DEMO_MOUSE_LEAVE:
    case DEMO_LOADING_DONE:
    case DEMO_REGISTRY_READ:
    case DEMO_REGISTRY_WRITE:
    case DEMO_VALUE:
    case DEMO_MOUSE_WHEEL:
    case DEMO_SCREEN_MODE:
    case DEMO_FILLER: return true;
    default: return false;
    }
}

// Replaces every member with that of a default-constructed stream.
void DemoEventStream::Clear()
{
    *this = DemoEventStream();
}

// A gap beyond DEMO_MAX_DELTA goes out as data-less filler events of DEMO_MAX_DELTA each: a gap of
// 2 * DEMO_MAX_DELTA + 1 gives two fillers, then a delta of 1. Fillers count in eventCount.
void DemoEventStream::WriteHeader(int32_t updateCount, bool mouseClass, int code)
{
    // An update count below the last event's (nothing should write one)
    // goes in as a delta of 0 rather than moving the stream's clock back.
    while (int64_t(updateCount) - lastEventUpdate > DEMO_MAX_DELTA) {
        buffer.WriteNumBits(DEMO_MAX_DELTA, 4);
        buffer.WriteNumBits(0, 1);
        buffer.WriteNumBits(DEMO_FILLER, 5);
        lastEventUpdate += DEMO_MAX_DELTA;
        ++eventCount;
    }
    const int delta = int(std::max<int64_t>(0, int64_t(updateCount) - lastEventUpdate));
    buffer.WriteNumBits(delta, 4);
    lastEventUpdate += delta;
    buffer.WriteNumBits(mouseClass ? 1 : 0, 1);
    // General codes take 5 bits and mouse-class codes 1, as ReadHeader expects.
    buffer.WriteNumBits(code, mouseClass ? 1 : 5);
    ++eventCount;
}

void DemoEventStream::WriteData(Buffer& out, const DemoEvent& event)
{
    if (event.mouseClass) {
        if (event.code == DEMO_MOUSE_MOVE) {
            // Each value is clamped to its field's signed range: 6 bits hold -32 to 31, 3 bits
            // hold -4 to 3.
            out.WriteNumBits(ClampInt(event.x, -32, 31), 6);
            out.WriteNumBits(ClampInt(event.y, -32, 31), 6);
        } else {
            out.WriteNumBits(event.flag ? 1 : 0, 1);
            out.WriteNumBits(ClampInt(event.value, -4, 3), 3);
        }
        return;
    }
    switch (event.code) {
    case DEMO_MOUSE_POSITION:
        out.WriteNumBits(ClampInt(event.x, INT16_MIN, INT16_MAX), 16);
        out.WriteNumBits(ClampInt(event.y, INT16_MIN, INT16_MAX), 16);
        break;
    case DEMO_ACTIVATE:
    case DEMO_REGISTRY_WRITE: out.WriteNumBits(event.flag ? 1 : 0, 1); break;
    case DEMO_MINIMISED: out.WriteByte(event.flag ? 1 : 0); break;
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP: out.WriteNumBits(event.value, 8); break;
    case DEMO_CHAR:
        // Always written wide; the narrow form is read for older files.
        out.WriteNumBits(1, 1);
        out.WriteNumBits(event.value, 16);
        break;
    case DEMO_REGISTRY_READ:
        out.WriteNumBits(event.flag ? 1 : 0, 1);
        // The value, the byte count and the bytes follow only when the flag is set.
        if (event.flag) {
            out.WriteNumBits(event.value, 32);
            out.WriteNumBits(int32_t(event.bytes.size()), 32);
            WriteByteRun(out, event.bytes);
        }
        break;
    case DEMO_VALUE:
        out.WriteNumBits(int32_t(event.bytes.size()), 32);
        WriteByteRun(out, event.bytes);
        break;
    case DEMO_MOUSE_WHEEL: out.WriteNumBits(ClampInt(event.value, -128, 127), 8); break;
    case DEMO_SCREEN_MODE:
        out.WriteByte(event.flag ? 1 : 0);
        // The value is kept within one byte, 0 to 255.
        out.WriteByte(uint8_t(ClampInt(event.value, 0, 255)));
        break;
    default: break; // no data
    }
}

void DemoEventStream::WriteEvent(int32_t updateCount, const DemoEvent& event)
{
    WriteHeader(updateCount, event.mouseClass, event.code);
    WriteData(buffer, event);
}

void DemoEventStream::WriteMousePosition(int32_t updateCount, int x, int y)
{
    // Clamped first, so the position remembered below is the one a reader rebuilds from the event.
    x = ClampInt(x, INT16_MIN, INT16_MAX);
    y = ClampInt(y, INT16_MIN, INT16_MAX);
    DemoEvent event;
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    // Within DEMO_RELATIVE_LIMIT on both axes the move is stored as a short delta, otherwise as an
    // absolute position: from (100, 100), a move to (110, 95) is stored as (10, -5) when the limit
    // exceeds 10.
    if (std::abs(dx) < DEMO_RELATIVE_LIMIT && std::abs(dy) < DEMO_RELATIVE_LIMIT) {
        event.mouseClass = true;
        event.code = DEMO_MOUSE_MOVE;
        event.x = dx;
        event.y = dy;
    } else {
        event.code = DEMO_MOUSE_POSITION;
        event.x = x;
        event.y = y;
    }
    WriteEvent(updateCount, event);
    lastMouseX = x;
    lastMouseY = y;
}

DemoReadResult DemoEventStream::ReadHeader(Buffer& in, int& delta, bool& mouseClass, int& code)
{
    const int32_t left = BitsLeft(in);
    // End comes only at a clean boundary; 1 to 5 bits cannot hold the 4-bit delta, the class bit
    // and the shortest code.
    if (left <= 0)
        return DemoReadResult::End;
    if (left < 6)
        return DemoReadResult::Truncated;
    delta = in.ReadNumBits(4, false);
    mouseClass = in.ReadNumBits(1, false) != 0;
    const int codeBits = mouseClass ? 1 : 5;
    if (BitsLeft(in) < codeBits)
        return DemoReadResult::Truncated;
    code = in.ReadNumBits(codeBits, false);
    // An unknown code still returns its delta and class, which Check uses to name the update.
    return IsKnownDemoEvent(mouseClass, code) ? DemoReadResult::Ok : DemoReadResult::Unknown;
}

DemoReadResult DemoEventStream::ReadData(Buffer& in, uint32_t version, bool mouseClass, int code, DemoEvent& event)
{
    // The event is reset, so fields a code does not carry keep their defaults.
    event = DemoEvent();
    event.mouseClass = mouseClass;
    event.code = code;
    if (!IsKnownDemoEvent(mouseClass, code))
        return DemoReadResult::Unknown;
    // One check covers the fixed bits; variable parts are checked as their sizes become known.
    if (BitsLeft(in) < FixedDataBits(version, mouseClass, code))
        return DemoReadResult::Truncated;
    if (mouseClass) {
        if (code == DEMO_MOUSE_MOVE) {
            event.x = in.ReadNumBits(6, true);
            event.y = in.ReadNumBits(6, true);
        } else {
            event.flag = in.ReadNumBits(1, false) != 0;
            event.value = in.ReadNumBits(3, true);
        }
        return DemoReadResult::Ok;
    }
    switch (code) {
    case DEMO_MOUSE_POSITION:
        if (version >= 3) {
            event.x = in.ReadNumBits(16, true);
            event.y = in.ReadNumBits(16, true);
        } else {
            // Older files hold unsigned 12-bit coordinates.
            event.x = in.ReadNumBits(12, false);
            event.y = in.ReadNumBits(12, false);
        }
        break;
    case DEMO_ACTIVATE:
    case DEMO_REGISTRY_WRITE: event.flag = in.ReadNumBits(1, false) != 0; break;
    case DEMO_MINIMISED: event.flag = in.ReadByte() != 0; break;
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP: event.value = in.ReadNumBits(8, false); break;
    case DEMO_CHAR: {
        // The flag picks a 16-bit or an 8-bit character.
        event.flag = in.ReadNumBits(1, false) != 0;
        const int bits = event.flag ? 16 : 8;
        if (BitsLeft(in) < bits)
            return DemoReadResult::Truncated;
        event.value = in.ReadNumBits(bits, false);
        break;
    }
    case DEMO_REGISTRY_READ:
        event.flag = in.ReadNumBits(1, false) != 0;
        if (event.flag) {
            // Room for the 32-bit value and the 32-bit byte count.
            if (BitsLeft(in) < 64)
                return DemoReadResult::Truncated;
            event.value = in.ReadNumBits(32, false);
            const uint32_t size = uint32_t(in.ReadNumBits(32, false));
            if (!ReadByteRun(in, size, event.bytes))
                return DemoReadResult::Truncated;
        }
        break;
    case DEMO_VALUE: {
        const uint32_t count = uint32_t(in.ReadNumBits(32, false));
        if (!ReadByteRun(in, count, event.bytes))
            return DemoReadResult::Truncated;
        break;
    }
    case DEMO_MOUSE_WHEEL: event.value = in.ReadNumBits(8, true); break;
    case DEMO_SCREEN_MODE:
        event.flag = in.ReadByte() != 0;
        event.value = in.ReadByte();
        break;
    default: break; // no data
    }
    return DemoReadResult::Ok;
}

bool DemoEventStream::Prepare(int32_t updateCount)
{
    // A header is read only once the previous event has been taken, so calls for later updates
    // keep waiting on the same pending event.
    if (needHeader) {
        if (buffer.AtEnd())
            return false;
        headerPosition = buffer.GetReadPosition();
        int delta = 0;
        bool mouseClass = false;
        int code = 0;
        if (ReadHeader(buffer, delta, mouseClass, code) != DemoReadResult::Ok) {
            // Checked when the file was opened; a stream that goes wrong
            // anyway ends here.
            buffer.SetReadPosition(buffer.GetBitLength());
            return false;
        }
        // The clock moves by the delta as soon as the header is read; further events on the same
        // update carry deltas of 0.
        lastEventUpdate += delta;
        pendingClass = mouseClass;
        pendingCode = code;
        needHeader = false;
        ++eventCount;
    }
    // True when the pending event is due on this update. The event is taken with TakePending, and
    // Prepare is called again for any more on the same update.
    return updateCount == lastEventUpdate;
}

bool DemoEventStream::TakePending(DemoEvent& event)
{
    if (needHeader)
        return false;
    // Set before the read, so a failed read does not leave the same header pending.
    needHeader = true;
    if (ReadData(buffer, version, pendingClass, pendingCode, event) != DemoReadResult::Ok) {
        buffer.SetReadPosition(buffer.GetBitLength());
        return false;
    }
    // Mouse events move the tracked position as WriteMousePosition did when recording: moves add,
    // positions replace.
    if (event.mouseClass && event.code == DEMO_MOUSE_MOVE) {
        lastMouseX += event.x;
        lastMouseY += event.y;
    } else if (!event.mouseClass && event.code == DEMO_MOUSE_POSITION) {
        lastMouseX = event.x;
        lastMouseY = event.y;
    }
    return true;
}

bool DemoEventStream::Check(const Buffer& events, uint32_t version, int32_t& endBit, std::string& reason)
{
    // Works on a copy read from bit 0, so the caller's read position is left alone.
    Buffer in = events;
    in.SetReadPosition(0);
    int64_t update = 0;
    DemoEvent event;
    for (;;) {
        const int32_t start = in.GetReadPosition();
        int delta = 0;
        bool mouseClass = false;
        int code = 0;
        DemoReadResult result = ReadHeader(in, delta, mouseClass, code);
        if (result == DemoReadResult::End) {
            endBit = start;
            return true;
        }
        // Unknown events still advance the clock, so the message names the right update.
        if (result == DemoReadResult::Ok || result == DemoReadResult::Unknown)
            update += delta;
        if (result == DemoReadResult::Ok)
            result = ReadData(in, version, mouseClass, code, event);
        if (result == DemoReadResult::Ok && update > INT32_MAX)
            result = DemoReadResult::Truncated; // a clock no recording reaches
        if (result == DemoReadResult::Ok)
            continue;
        if (result == DemoReadResult::Unknown) {
            // Both mouse-class codes are known: this is a general one.
            reason = StrFormat("Unknown event code %d at update %d.", code, int32_t(update));
            return false;
        }
        // Without a stored length, the zero bits that pad the last byte
        // are not an event.
        const int32_t rest = events.GetBitLength() - start;
        // Example: 19 bits of events stored in 3 bytes leave 5 zero bits. The header read there
        // fails, and because those bits are all zero the stream ends at bit 19. A zero header
        // needs 10 bits, so padding of up to 7 bits can never read as an event.
        if (version < 3 && rest < 8) {
            in.SetReadPosition(start);
            if (in.ReadNumBits(rest, false) == 0) {
                endBit = start;
                return true;
            }
        }
        reason = StrFormat("The events end inside an event at update %d.", int32_t(update));
        return false;
    }
}

std::string FormatDemoFile(const DemoFileData& demo)
{
    // An out-of-range version is written as the nearest supported one, and the later fields follow
    // that clamped version.
    const uint32_t version = std::clamp<uint32_t>(demo.version, 1, DEMO_VERSION);
    Buffer out;
    out.WriteLong(int32_t(DEMO_MAGIC));
    out.WriteLong(int32_t(version));
    out.WriteLong(int32_t(demo.seed));
    // Cut to 65535 bytes so that the length fits the 16-bit field.
    const size_t versionLength = std::min<size_t>(demo.productVersion.size(), 0xFFFF);
    out.WriteShort(int16_t(uint16_t(versionLength)));
    out.WriteBytes(reinterpret_cast<const uint8_t*>(demo.productVersion.data()), int(versionLength));
    if (version >= 2) {
        // Built apart so that its byte length can be written ahead of it.
        Buffer table;
        table.WriteLong(int32_t(demo.markers.size()));
        for (const DemoMarker& marker : demo.markers) {
            table.WriteString(marker.name);
            table.WriteLong(marker.updateNumber);
        }
        out.WriteLong(table.GetByteSize());
        if (table.GetByteSize() > 0)
            out.WriteBytes(table.GetDataPtr(), table.GetByteSize());
    }
    out.WriteLong(demo.updateCount);
    if (version >= 3)
        out.WriteLong(demo.events.GetBitLength());
    if (demo.events.GetByteSize() > 0)
        out.WriteBytes(demo.events.GetDataPtr(), demo.events.GetByteSize());
    if (out.GetByteSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(out.GetDataPtr()), size_t(out.GetByteSize()));
}

bool ParseDemoFile(std::string_view bytes, DemoFileData& demo, std::string& error, std::string* reason)
{
    demo = DemoFileData();
    if (reason)
        reason->clear();
    // Every malformed file gets kInvalidDemoFile; the optional reason adds detail where a check
    // gives some.
    auto invalid = [&](std::string why = std::string()) {
        error = kInvalidDemoFile;
        if (reason)
            *reason = std::move(why);
        return false;
    };
    if (bytes.size() > DEMO_MAX_FILE_BYTES)
        return invalid(StrFormat("It is larger than %d MB.", int(DEMO_MAX_FILE_BYTES >> 20)));
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    size_t pos = 0;
    auto left = [&] { return size - pos; };
    // Fixed-size fields go through a Buffer over the bytes they take.
    auto readLong = [&](uint32_t& value) {
        if (left() < 4)
            return false;
        // Each long goes through a Buffer, so it is decoded the way Buffer writes it.
        Buffer field;
        field.Assign(data + pos, 4, 32);
        value = uint32_t(field.ReadLong());
        pos += 4;
        return true;
    };

    uint32_t magic = 0;
    if (!readLong(magic) || magic != DEMO_MAGIC)
        return invalid();
    if (!readLong(demo.version))
        return invalid();
    // An unsupported version gets its own message and leaves the reason empty.
    if (demo.version < 1 || demo.version > DEMO_VERSION) {
        error = StrFormat("Unsupported demo file version %u (this program reads versions 1 to %u).", demo.version,
                          DEMO_VERSION);
        return false;
    }
    if (!readLong(demo.seed) || left() < 2)
        return invalid();
    // The whole stored version string, however long, so that what follows
    // it is read where it is.
    const size_t versionLength = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
    // The two length bytes are read low byte first.
    pos += 2;
    if (left() < versionLength)
        return invalid();
    demo.productVersion.assign(reinterpret_cast<const char*>(data + pos), versionLength);
    pos += versionLength;

    // What must follow the marker table: the update count, the bit count
    // (version 3) and at least one byte of events.
    const size_t tail = (demo.version >= 3 ? 8 : 4) + 1;
    if (demo.version >= 2) {
        uint32_t tableLength = 0;
        // Example: in a version 3 file with 30 bytes left after the table length, tail is 9 and
        // the table may take at most 21 bytes. left() < tail is tested first, so left() - tail
        // cannot wrap.
        if (!readLong(tableLength) || left() < tail || tableLength > left() - tail)
            return invalid();
        Buffer table;
        table.Assign(data + pos, tableLength, int64_t(tableLength) * 8);
        pos += tableLength;
        // A huge count cannot run away: the loop stops when the table runs out, and the count
        // check below then rejects the file.
        const uint32_t count = uint32_t(table.ReadLong());
        for (uint32_t i = 0; i < count; ++i) {
            if (table.AtEnd())
                break;
            if (BitsLeft(table) < 16)
                return invalid();
            const int32_t before = table.GetReadPosition();
            // The name length is peeked and the position restored, so that the length field, the
            // name and the 4-byte update number are checked to fit before ReadString reads them.
            const uint32_t nameLength = uint16_t(table.ReadShort());
            table.SetReadPosition(before);
            if (int64_t(BitsLeft(table)) < (2 + int64_t(nameLength) + 4) * 8)
                return invalid();
            DemoMarker marker;
            marker.name = table.ReadString();
            marker.updateNumber = table.ReadLong();
            demo.markers.push_back(std::move(marker));
        }
        if (demo.markers.size() != count)
            return invalid();
    }

    uint32_t updateCount = 0;
    if (!readLong(updateCount))
        return invalid();
    demo.updateCount = int32_t(updateCount);
    // Before version 3 the events are every remaining byte.
    int64_t bitLength = int64_t(left()) * 8;
    if (demo.version >= 3) {
        uint32_t bits = 0;
        // The stored bit count must round up to exactly the bytes left: 19 bits need 3 bytes.
        if (!readLong(bits) || (uint64_t(bits) + 7) / 8 != left())
            return invalid("Its events are not the length it gives.");
        bitLength = bits;
    }
    // At least one byte of events is required.
    if (left() == 0)
        return invalid();
    demo.events.Assign(data + pos, left(), bitLength);
    int32_t endBit = 0;
    std::string why;
    if (!DemoEventStream::Check(demo.events, demo.version, endBit, why))
        return invalid(std::move(why));
    // Bits after the last event, such as zero padding in older files, are cut off, so playback
    // ends where Check ended.
    if (endBit != demo.events.GetBitLength())
        demo.events.Assign(data + pos, left(), endBit);
    return true;
}

} // namespace Quib
