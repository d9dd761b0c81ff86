/*
 * Holds the helpers shared by the sound-file readers: reads of an exact size, little- or
 * big-endian integers from a pak file, the number of bytes left, a page walk that reports a
 * damaged Ogg stream, and creation of a locked buffer for a sound's PCM. Each read helper returns
 * false on a short read and then leaves its value unset. OggStreamDamage seeks back to the
 * position it started from before it returns.
 */
#include "framework/sound/SoundFileSupport.h"

#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFileReaders.h"
#include "platform/audio/AudioDevice.h"

#include <cstdio>
#include <cstring>

namespace Quib {

bool ReadBytes(PakFile* file, void* out, size_t size)
{
    // A zero size succeeds without calling PakFRead.
    return size == 0 || PakFRead(out, 1, size, file) == size;
}

bool ReadU16Le(PakFile* file, uint16_t& value)
{
    uint8_t b[2];
    if (!ReadBytes(file, b, 2))
        return false;
    // The bytes 34 12 give 0x1234.
    value = uint16_t(b[0] | b[1] << 8);
    return true;
}

bool ReadU32Le(PakFile* file, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ReadU32Be(PakFile* file, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    // Big-endian: the bytes 12 34 56 78 give 0x12345678.
    value = uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
    return true;
}

int64_t RemainingBytes(PakFile* file)
{
    const int32_t here = PakFTell(file);
    // The result is -1 when the position is unknown, when either seek fails, or when the end lies
    // before the position.
    if (here < 0 || PakFSeek(file, 0, SEEK_END) != 0)
        return -1;
    const int32_t end = PakFTell(file);
    if (PakFSeek(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return int64_t(end) - here;
}

std::string OggStreamDamage(PakFile* file)
{
    // The walk is measured from the caller's current position, not from the start of the file.
    const int32_t start = PakFTell(file);
    const int64_t size = RemainingBytes(file);
    if (start < 0 || size <= 0)
        return {};
    std::string damage;
    int64_t pos = 0;
    uint8_t lastFlags = 0;
    int pages = 0;
    while (pos < size) {
        // Header: "OggS", version, flags, granule (8), serial, sequence,
        // checksum (4 each), segment count, then the segment table.
        uint8_t header[27];
        uint8_t table[255];
        if (pos + 27 > size || PakFSeek(file, int32_t(start + pos), SEEK_SET) != 0 ||
            !ReadBytes(file, header, sizeof header)) {
            damage = "the last page is cut short (at byte " + std::to_string(pos) + ")";
            break;
        }
        // A block that is not a page ends the walk without setting any damage.
        if (std::memcmp(header, "OggS", 4) != 0)
            break; // not a page: not for this check to judge
        const size_t segments = header[26];
        int64_t body = 0;
        if (pos + 27 + int64_t(segments) > size || !ReadBytes(file, table, segments)) {
            damage = "the last page is cut short (at byte " + std::to_string(pos) + ")";
            break;
        }
        // The body length is the sum of the lacing values, each from 0 to 255.
        for (size_t i = 0; i < segments; ++i)
            body += table[i];
        if (pos + 27 + int64_t(segments) + body > size) {
            damage = "the last page is cut short (at byte " + std::to_string(pos) + ")";
            break;
        }
        lastFlags = header[5];
        ++pages;
        pos += 27 + int64_t(segments) + body;
        // Flag 0x04 marks the end-of-stream page. The check runs only when the walk lands exactly
        // on the end.
        if (pos == size && !(lastFlags & 0x04))
            damage = "the stream ends without its end-of-stream page";
    }
    PakFSeek(file, start, SEEK_SET);
    // When not one whole page was read, nothing is reported, even if the data was cut short.
    return pages > 0 ? damage : std::string();
}

uint8_t* CreateLockedSoundBuffer(DSoundManager& manager, unsigned int id, const SoundFormat& format,
    uint64_t bytes, std::shared_ptr<SoundBuffer>& buffer)
{
    // Rejects an invalid format, an empty sound, a sound over the limit, or a partial frame.
    if (!format.IsValid() || bytes == 0 || bytes > kMaxSoundBytes || bytes % format.BlockAlign() != 0)
        return nullptr;
    buffer = manager.CreateSoundBuffer(id, format, size_t(bytes));
    if (!buffer)
        return nullptr;
    size_t locked = 0;
    uint8_t* p = buffer->Lock(0, size_t(bytes), &locked);
    // A lock that returns fewer bytes than asked for is undone, and null is returned; buffer stays
    // set.
    if (p && locked != bytes) {
        buffer->Unlock();
        return nullptr;
    }
    return p;
}

} // namespace Quib
