#include "framework/graphics/ImageLibInternal.h"
#include <cstring>

namespace Quib::ImageLib {

using namespace Detail;

namespace {

// Buffered byte reading over a pak file.
class ByteReader {
public:
    explicit ByteReader(PakFile* file) : file(file) {}

    // Next byte, or -1 at the end of the file.
    int Byte()
    {
        if (pos == end && !Refill())
            return -1;
        return buffer[pos++];
    }

    bool Read(uint8_t* out, size_t count)
    {
        while (count > 0) {
            if (pos == end && !Refill())
                return false;
            size_t n = std::min(count, end - pos);
            std::memcpy(out, buffer + pos, n);
            pos += n;
            out += n;
            count -= n;
        }
        return true;
    }

    // Skips a list of sub-blocks up to its terminator.
    bool SkipSubBlocks()
    {
        uint8_t block[255];
        for (;;) {
            int n = Byte();
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!Read(block, size_t(n)))
                return false;
        }
    }

private:
    bool Refill()
    {
        pos = 0;
        end = PakFRead(buffer, 1, sizeof buffer, file);
        return end > 0;
    }

    PakFile* file;
    uint8_t buffer[4096];
    size_t pos = 0;
    size_t end = 0;
};

int Word(const uint8_t* p) { return p[0] | p[1] << 8; }

// Colour table of 2^(bits + 1) entries, each opaque 0xFFRRGGBB.
bool ReadColorTable(ByteReader& in, int flags, uint32_t* table, int& count)
{
    count = 2 << (flags & 7);
    uint8_t rgb[256 * 3];
    if (!in.Read(rgb, size_t(count) * 3))
        return false;
    for (int i = 0; i < count; ++i)
        table[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

// Least-significant-bit-first codes from the image's data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteReader& in) : in(in) {}

    bool Next(int size, int& code)
    {
        while (bits < size) {
            if (left == 0) {
                int n = ended ? -1 : in.Byte();
                if (n <= 0) {
                    ended = true;
                    return false;
                }
                left = n;
            }
            int b = in.Byte();
            if (b < 0) {
                ended = true;
                return false;
            }
            --left;
            acc |= uint32_t(b) << bits;
            bits += 8;
        }
        code = int(acc & ((1u << size) - 1));
        acc >>= size;
        bits -= size;
        return true;
    }

private:
    ByteReader& in;
    uint32_t acc = 0;
    int bits = 0;
    int left = 0;
    bool ended = false;
};

// Places decoded indices row by row, in the four passes when interlaced.
class PixelPlacer {
public:
    PixelPlacer(Image& image, const uint32_t* colors, bool interlaced)
        : image(image), colors(colors), interlaced(interlaced), row(image.pixels.get())
    {
    }

    bool Done() const { return done; }

    void Put(int index)
    {
        row[x] = colors[index];
        if (++x == image.width)
            NextRow();
    }

private:
    void NextRow()
    {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        x = 0;
        if (!interlaced) {
            y += 1;
        } else {
            y += kStep[pass];
            while (y >= image.height && ++pass < 4)
                y = kStart[pass];
        }
        if (y >= image.height)
            done = true;
        else
            row = image.pixels.get() + size_t(y) * size_t(image.width);
    }

    Image& image;
    const uint32_t* colors;
    bool interlaced;
    uint32_t* row;
    int x = 0;
    int y = 0;
    int pass = 0;
    bool done = false;
};

constexpr int kTableSize = 4096;
constexpr int kMaxMinimumCodeSize = 11;

// Standard GIF LZW; stops quietly at the end code, at a bad code or when
// the data runs out, leaving the pixels not reached as they are.
void DecodeLzw(ByteReader& in, int minimumCodeSize, PixelPlacer& out)
{
    uint16_t prefix[kTableSize];
    uint16_t suffix[kTableSize];
    uint16_t stack[kTableSize + 1];
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i)
        suffix[i] = uint16_t(i);

    CodeReader codes(in);
    int size = minimumCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    int previousFirst = 0;
    int code;
    while (!out.Done() && codes.Next(size, code)) {
        if (code == clear) {
            size = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        if (previous < 0) {
            if (code > clear)
                return;
            out.Put(code);
            previous = previousFirst = code;
            continue;
        }
        if (code > next)
            return;
        int sp = 0;
        int current = code;
        if (code == next) {
            if (next >= kTableSize)
                return;
            stack[sp++] = uint16_t(previousFirst);
            current = previous;
        }
        while (current >= clear) {
            stack[sp++] = suffix[current];
            current = prefix[current];
        }
        stack[sp++] = uint16_t(current);
        int first = current;
        while (sp > 0 && !out.Done())
            out.Put(stack[--sp]);
        // A full table takes no more entries until the next clear code.
        if (next < kTableSize) {
            prefix[next] = uint16_t(previous);
            suffix[next] = uint16_t(first);
            ++next;
            if (next >= (1 << size) && size < 12)
                ++size;
        }
        previous = code;
        previousFirst = first;
    }
}

// The first image of an opened GIF87a or GIF89a file, at the image's own
// size; null when the file is not one or is damaged before its pixels.
std::unique_ptr<Image> DecodeGif(PakFile* file)
{
    ByteReader in(file);

    uint8_t header[13];
    if (!in.Read(header, sizeof header) ||
        (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0))
        return nullptr;
    uint32_t globalTable[256];
    int globalCount = 0;
    if ((header[10] & 0x80) && !ReadColorTable(in, header[10], globalTable, globalCount))
        return nullptr;

    int transparent = -1;
    for (;;) {
        int b = in.Byte();
        if (b < 0 || b == 0x3B)
            return nullptr;
        if (b == 0x2C)
            break;
        if (b != 0x21)
            continue;
        int label = in.Byte();
        if (label < 0)
            return nullptr;
        if (label != 0xF9) {
            if (!in.SkipSubBlocks())
                return nullptr;
            continue;
        }
        // Graphic control: the last sub-block holds the packed field and,
        // in its fourth byte, the transparent index.
        uint8_t block[255];
        int last = 0;
        for (;;) {
            int n = in.Byte();
            if (n < 0 || !in.Read(block, size_t(n)))
                return nullptr;
            if (n == 0)
                break;
            last = n;
        }
        if (last >= 4 && (block[0] & 1))
            transparent = block[3];
    }

    uint8_t descriptor[9];
    if (!in.Read(descriptor, sizeof descriptor))
        return nullptr;
    int width = Word(descriptor + 4);
    int height = Word(descriptor + 6);
    int flags = descriptor[8];
    if (width == 0 || height == 0)
        return nullptr;

    // Every possible code maps to a colour: entries past the table are
    // opaque black, the transparent index is transparent black.
    uint32_t colors[kTableSize];
    uint32_t localTable[256];
    const uint32_t* table = globalTable;
    int count = globalCount;
    if ((flags & 0x80)) {
        if (!ReadColorTable(in, flags, localTable, count))
            return nullptr;
        table = localTable;
    }
    for (int i = 0; i < kTableSize; ++i)
        colors[i] = i < count ? table[i] : 0xFF000000u;
    if (transparent >= 0)
        colors[transparent] = 0;

    int minimumCodeSize = in.Byte();
    if (minimumCodeSize > kMaxMinimumCodeSize)
        return nullptr;
    std::unique_ptr<Image> image = NewImage(width, height);
    if (!image)
        return nullptr;
    std::memset(image->pixels.get(), 0, size_t(width) * size_t(height) * 4);
    if (minimumCodeSize >= 0) {
        PixelPlacer placer(*image, colors, (flags & 0x40) != 0);
        DecodeLzw(in, minimumCodeSize, placer);
    }
    return image;
}

} // namespace

std::unique_ptr<Image> ReadGif(const std::string& path)
{
    PakHandle file = OpenForReading(path);
    if (!file)
        return nullptr;
    std::unique_ptr<Image> image = DecodeGif(file.get());
    if (!image)
        LogUnreadablePicture(path, "not a GIF picture, or damaged before its pixels");
    return image;
}

} // namespace Quib::ImageLib
