/*
 * A bit stream over a byte vector. Bits go in and come out least significant first: writes append
 * at writeBitPos, reads advance readBitPos, and dataBitSize is the furthest bit written or
 * assigned. Shorts, longs and strings are built on WriteByte and ReadByte, which split an
 * unaligned byte over two data bytes. Multi-byte values are little-endian, strings carry a 16-bit
 * length, and reads past the data give zeros.
 */
#include "framework/files/Buffer.h"

#include <algorithm>
#include <climits>

namespace Quib {

void Buffer::Clear()
{
    data.clear();
    dataBitSize = 0;
    readBitPos = 0;
    writeBitPos = 0;
}

void Buffer::SetReadPosition(int32_t bit)
{
    readBitPos = std::clamp(bit, 0, dataBitSize);
}

void Buffer::Assign(const uint8_t* bytes, size_t size, int64_t bitLength)
{
    constexpr int64_t kMaxBits = int64_t(INT32_MAX) - 7; // keeps (bits + 7) / 8 in range
    // Example: 3 bytes with bitLength 20 copy all 3 bytes; with bitLength 100 the length is cut to
    // the 24 bits the bytes hold.
    bitLength = std::clamp<int64_t>(bitLength, 0, std::min<int64_t>(int64_t(size) * 8, kMaxBits));
    data.assign(bytes, bytes + (bitLength + 7) / 8);
    if (bitLength % 8 != 0)
        data.back() &= uint8_t((1u << (bitLength % 8)) - 1);
    dataBitSize = int32_t(bitLength);
    writeBitPos = dataBitSize;
    readBitPos = 0;
}

void Buffer::WriteNumBits(int32_t value, int count)
{
    count = std::clamp(count, 0, 32);
    for (int i = 0; i < count; ++i) {
        // Writing only appends, so an aligned position is one past the last byte and needs a fresh
        // zero byte.
        if (writeBitPos % 8 == 0)
            data.push_back(0);
        if ((uint32_t(value) >> i) & 1)
            data[writeBitPos / 8] |= uint8_t(1 << (writeBitPos % 8));
        ++writeBitPos;
    }
    dataBitSize = std::max(dataBitSize, writeBitPos);
}

void Buffer::WriteByte(uint8_t value)
{
    int shift = writeBitPos % 8;
    if (shift == 0) {
        data.push_back(value);
    } else {
        // Example: at bit offset 3, 0xAB puts its low five bits (0x58 after the shift) into the
        // current byte and its high three bits (5) into a new byte.
        data[writeBitPos / 8] |= uint8_t(value << shift);
        data.push_back(uint8_t(value >> (8 - shift)));
    }
    writeBitPos += 8;
    dataBitSize = std::max(dataBitSize, writeBitPos);
}

void Buffer::WriteBytes(const uint8_t* data, int length)
{
    for (int i = 0; i < length; ++i)
        WriteByte(data[i]);
}

void Buffer::WriteShort(int16_t value)
{
    WriteByte(uint8_t(value));
    WriteByte(uint8_t(uint16_t(value) >> 8));
}

void Buffer::WriteLong(int32_t value)
{
    for (int i = 0; i < 4; ++i)
        WriteByte(uint8_t(uint32_t(value) >> (8 * i)));
}

void Buffer::WriteString(const std::string& text)
{
    // The length field has 16 bits: a longer string is cut so the stream stays readable.
    uint16_t length = uint16_t(std::min<size_t>(text.size(), 0xFFFF));
    WriteShort(int16_t(length));
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), length);
}

void Buffer::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

int32_t Buffer::ReadNumBits(int count, bool signExtend)
{
    count = std::clamp(count, 0, 32);
    uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count; ++i) {
        // Reading stops at the end of the bytes; the missing bits stay 0 and the position does not
        // move.
        if (size_t(readBitPos / 8) >= data.size())
            break;
        lastBit = (data[readBitPos / 8] >> (readBitPos % 8)) & 1;
        if (lastBit)
            result |= 1u << i;
        ++readBitPos;
    }
    // The last bit read is copied upward: four bits reading 1010 give 0xFFFFFFFA, which is -6.
    if (signExtend && lastBit && count < 32)
        result |= ~0u << count;
    return int32_t(result);
}

uint8_t Buffer::ReadByte()
{
    // An unaligned byte needs the following data byte too.
    if (size_t((readBitPos + 7) / 8) >= data.size())
        return 0;
    // The position does not move when the read fails, so every later read also returns 0.
    int shift = readBitPos % 8;
    size_t k = size_t(readBitPos / 8);
    uint8_t result = shift == 0 ? data[k] : uint8_t((data[k] >> shift) | (data[k + 1] << (8 - shift)));
    readBitPos += 8;
    return result;
}

int16_t Buffer::ReadShort()
{
    uint16_t low = ReadByte();
    uint16_t high = ReadByte();
    return int16_t(low | high << 8);
}

int32_t Buffer::ReadLong()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(ReadByte()) << (8 * i);
    return int32_t(value);
}

void Buffer::ReadBytes(uint8_t* data, int length)
{
    for (int i = 0; i < length; ++i)
        data[i] = ReadByte();
}

std::string Buffer::ReadString()
{
    // The length is unsigned, as written.
    uint16_t length = uint16_t(ReadShort());
    std::string text(length, '\0');
    ReadBytes(reinterpret_cast<uint8_t*>(text.data()), length);
    return text;
}

bool Buffer::ReadBoolean() { return ReadByte() != 0; }

} // namespace Quib
