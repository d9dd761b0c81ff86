/*
 * Implements the differential harness. RunCases runs seeded cases under a trace that names the
 * seed and the pixel loops. CanaryBuffer keeps a pixel area inside canary bytes, so a drawing can
 * be checked for writes outside it and compared byte for byte with a reference. Offset maps a
 * pixel to its bytes and Inside maps a byte back, which lets the reports say where a byte changed.
 */
#include "tests/support/Differential.h"

#include "framework/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace Quib::Testing {

void RunCases(const std::string& what, int count, const std::function<void(uint32_t seed)>& body, uint32_t first)
{
    const std::string loops = PixelLoopsName(ActivePixelLoops());
    for (uint32_t seed = first; seed < first + uint32_t(count); ++seed) {
        SCOPED_TRACE(what + ", case seed " + std::to_string(seed) + ", pixel loops " + loops);
        body(seed);
        // Only fatal failures stop the run; with non-fatal ones the later seeds still run.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

CanaryBuffer::CanaryBuffer(int width, int height, int bytesPerPixel, int border, int rowPadding)
    : width(width), height(height), bpp(bytesPerPixel), border(border),
      pitch((width + 2 * border) * bytesPerPixel + rowPadding), bytes(size_t(pitch) * (height + 2 * border))
{
    // The pattern follows the byte's index in the whole buffer, not in its row, matching the check
    // kCanary[i % 4]. For example, width 2, height 1, 4 bytes a pixel and border 3 give pitch 32
    // and 224 bytes.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = kCanary[i % 4];
}

uint32_t CanaryBuffer::Get(int x, int y) const
{
    uint32_t v = 0;
    // Bytes are joined low byte first, so a 2-byte pixel reads below 0x10000.
    for (int i = 0; i < bpp; ++i)
        v |= uint32_t(bytes[Offset(x, y) + size_t(i)]) << (8 * i);
    return v;
}

void CanaryBuffer::Set(int x, int y, uint32_t value)
{
    // Only the low bpp bytes of value are stored.
    for (int i = 0; i < bpp; ++i)
        bytes[Offset(x, y) + size_t(i)] = uint8_t(value >> (8 * i));
}

void CanaryBuffer::Assign(const std::vector<uint32_t>& picture)
{
    // The picture is row-major and needs width * height values.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Set(x, y, picture[size_t(y) * width + x]);
}

std::vector<uint32_t> CanaryBuffer::Pixels() const
{
    std::vector<uint32_t> out;
    out.reserve(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(Get(x, y));
    return out;
}

bool CanaryBuffer::Inside(size_t index) const
{
    // With pitch 32, border 3, bpp 4 and width 2, index 108 is row 0, column 0 and inside. Index
    // 116 is column 8, which equals width * bpp, so it is outside, as every row-padding byte is.
    const int row = int(index / pitch) - border, column = int(index % pitch) - border * bpp;
    return row >= 0 && row < height && column >= 0 && column < width * bpp;
}

std::string CanaryBuffer::CanaryDamage() const
{
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!Inside(i) && bytes[i] != kCanary[i % 4]) {
            std::ostringstream o;
            // Offsets count from the first pixel, so bytes in the left and top borders show as
            // negative.
            o << "canary byte " << int(i % pitch) - border * bpp << " of row " << int(i / pitch) - border
              << " changed";
            return o.str();
        }
    return {};
}

std::string CanaryBuffer::FirstDifference(const CanaryBuffer& other) const
{
    if (other.bytes.size() != bytes.size() || other.pitch != pitch)
        return "buffers of different shapes";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == other.bytes[i])
            continue;
        std::ostringstream o;
        if (!Inside(i)) {
            o << "canary byte " << int(i % pitch) - border * bpp << " of row " << int(i / pitch) - border
              << " got " << int(bytes[i]) << " want " << int(other.bytes[i]);
        } else {
            const int x = (int(i % pitch) - border * bpp) / bpp, y = int(i / pitch) - border;
            // std::hex stays set, so both values print in hex.
            o << "(" << x << ", " << y << ") got " << std::hex << Get(x, y) << " want " << other.Get(x, y);
        }
        return o.str();
    }
    return {};
}

void ExpectSameDrawing(const CanaryBuffer& fast, const CanaryBuffer& reference)
{
    // EXPECT rather than ASSERT, so both checks report.
    EXPECT_EQ(fast.CanaryDamage(), "") << "wrote outside the destination";
    EXPECT_EQ(fast.FirstDifference(reference), "") << "differs from the reference";
}

} // namespace Quib::Testing
