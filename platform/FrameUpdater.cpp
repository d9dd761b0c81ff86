#include "platform/FrameUpdater.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Quib {

namespace {

// Rows compared as one band, and the width of the pieces a changed row is
// narrowed by.
constexpr int kBand = 8;
constexpr int kPiece = 16;

// a + (b - a) * weight / 256, rounded, in each of the four 8-bit channels.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight)
{
    if (weight == 0)
        return a;
    const uint32_t keep = 256 - weight;
    const uint32_t rb =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// Mix over a run of pixels: out[i] = Mix(a[i], b[i], weight), four pixels
// to a vector where the processor has SSE2 (the same sums, lane by lane).
void MixRun(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, uint32_t weight)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(short(weight));
    const __m128i keep = _mm_set1_epi16(short(256 - weight));
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), keep),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), w)),
                          half),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), keep),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), w)),
                          half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i)
        out[i] = Mix(a[i], b[i], weight);
}

// out[u] = Mix(row[first[u]], row[first[u] + 1], weight[u]) for u in
// [from, to), where the second pixel of each pair is the one after the
// first; `pairWeights` holds each u's 256 - weight four times, then its
// weight four times. Four pixels to a vector where the processor has SSE2
// (the same sums); the rest one by one.
void MixPairs(const uint32_t* row, const int* first, const uint32_t* weight, const uint16_t* pairWeights,
              uint32_t* out, int from, int to)
{
    int u = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // The pair's weighted sum in the lower four lanes.
    const auto pair = [&](int at) {
        const __m128i pixels =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[at])), zero);
        const __m128i weighted =
            _mm_mullo_epi16(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + 8 * at)));
        return _mm_add_epi16(weighted, _mm_srli_si128(weighted, 8));
    };
    for (; u + 4 <= to; u += 4) {
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(pair(u), pair(u + 1)), half), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(pair(u + 2), pair(u + 3)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + u), _mm_packus_epi16(lo, hi));
    }
#else
    (void)pairWeights;
#endif
    for (; u < to; ++u)
        out[u] = Mix(row[first[u]], row[first[u] + 1], weight[u]);
}

// For each of `to` places along an axis of `from` frame pixels: the frame
// position of its centre, (i + 0.5) * from / to - 0.5 in 1/65536ths, kept
// within the frame; the two pixels it lies between and the weight of the
// second.
void AxisTable(int from, int to, std::vector<int>& first, std::vector<int>& second, std::vector<uint32_t>& weight)
{
    first.resize(size_t(to));
    second.resize(size_t(to));
    weight.resize(size_t(to));
    const int64_t last = int64_t(from - 1) << 16;
    for (int i = 0; i < to; ++i) {
        int64_t at = (int64_t(2 * i + 1) * from << 16) / (2 * int64_t(to)) - 32768;
        at = std::clamp<int64_t>(at, 0, last);
        first[size_t(i)] = int(at >> 16);
        second[size_t(i)] = std::min(int(at >> 16) + 1, from - 1);
        weight[size_t(i)] = uint32_t(at >> 8) & 0xFFu;
    }
}

void FillBlack(const FrameUpdater::Pixels& target, int left, int top, int right, int bottom)
{
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * size_t(target.bytesPerPixel);
    for (int y = top; y < bottom; ++y)
        std::memset(target.bits + size_t(y) * size_t(target.pitch) + size_t(left) * size_t(target.bytesPerPixel), 0,
                    bytes);
}

} // namespace

bool FrameUpdater::CanShow(int bytesPerPixel, bool scaled)
{
    return scaled ? bytesPerPixel == 4 : bytesPerPixel == 2 || bytesPerPixel == 4;
}

bool FrameUpdater::Update(const Frame& frame, const Pixels& target, const ScreenRect& area, bool whole)
{
    drawn.clear();
    const bool scaled = area.Width() != frame.width || area.Height() != frame.height;
    if (!frame.bits || !target.bits || frame.width <= 0 || frame.height <= 0 || area.Width() <= 0 ||
        area.Height() <= 0 || area.left < 0 || area.top < 0 || area.right > target.width ||
        area.bottom > target.height || frame.bytesPerPixel != target.bytesPerPixel ||
        !CanShow(frame.bytesPerPixel, scaled)) {
        valid = false;
        return false;
    }
    const size_t rowBytes = size_t(frame.width) * size_t(frame.bytesPerPixel);
    if (whole || !valid || target.bits != targetBits || target.width != targetWidth ||
        target.height != targetHeight || target.pitch != targetPitch || !(area == place) ||
        frame.width != width || frame.height != height || frame.bytesPerPixel != bytes) {
        targetBits = target.bits;
        targetWidth = target.width;
        targetHeight = target.height;
        targetPitch = target.pitch;
        place = area;
        width = frame.width;
        height = frame.height;
        bytes = frame.bytesPerPixel;
        if (scaled) {
            shown.resize(rowBytes * size_t(frame.height));
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(shown.data() + size_t(y) * rowBytes, frame.bits + size_t(y) * size_t(frame.pitch),
                            rowBytes);
            MakeScaleTables();
        } else {
            // One to one, the target's place is the frame last shown.
            shown.clear();
            shown.shrink_to_fit();
        }
        DrawWhole(target, frame);
        valid = true;
        return true;
    }
    if (!scaled) {
        FindChanges(frame, &target);
        for (const ScreenRect& rect : changed)
            drawn.push_back({place.left + rect.left, place.top + rect.top, place.left + rect.right,
                             place.top + rect.bottom});
        return true;
    }
    FindChanges(frame, nullptr);
    for (const ScreenRect& rect : changed) {
        const size_t runBytes = size_t(rect.Width()) * size_t(bytes);
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memcpy(shown.data() + size_t(y) * rowBytes + size_t(rect.left) * size_t(bytes),
                        frame.bits + size_t(y) * size_t(frame.pitch) + size_t(rect.left) * size_t(bytes), runBytes);
        const ScreenRect drawnRect = DrawPart(target, rect);
        if (drawnRect.Width() > 0 && drawnRect.Height() > 0)
            drawn.push_back(drawnRect);
    }
    return true;
}

void FrameUpdater::FindChanges(const Frame& frame, const Pixels* target)
{
    changed.clear();
    const size_t pixelBytes = size_t(bytes);
    const size_t rowBytes = size_t(width) * pixelBytes;
    // Row y of the frame last shown: the target's own row one to one.
    const auto shownAt = [&](int y) -> uint8_t* {
        return target ? PlaceRow(*target, y) : shown.data() + size_t(y) * rowBytes;
    };
    for (int top = 0; top < height; top += kBand) {
        const int bottom = std::min(height, top + kBand);
        int left = width, right = 0;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* now = frame.bits + size_t(y) * size_t(frame.pitch);
            const uint8_t* shownRow = shownAt(y);
            if (std::memcmp(now, shownRow, rowBytes) == 0)
                continue;
            // Runs of four equal pieces are passed in one comparison.
            constexpr int kRun = 4 * kPiece;
            int l = 0;
            while (l + kRun <= width && std::memcmp(now + size_t(l) * pixelBytes, shownRow + size_t(l) * pixelBytes,
                                                    size_t(kRun) * pixelBytes) == 0)
                l += kRun;
            while (std::memcmp(now + size_t(l) * pixelBytes, shownRow + size_t(l) * pixelBytes,
                               size_t(std::min(kPiece, width - l)) * pixelBytes) == 0)
                l += kPiece;
            int r = width;
            while (r - kRun >= l &&
                   std::memcmp(now + size_t(r - kRun) * pixelBytes, shownRow + size_t(r - kRun) * pixelBytes,
                               size_t(kRun) * pixelBytes) == 0)
                r -= kRun;
            for (;;) {
                const int s = std::max(l, r - kPiece);
                if (std::memcmp(now + size_t(s) * pixelBytes, shownRow + size_t(s) * pixelBytes,
                                size_t(r - s) * pixelBytes) != 0)
                    break;
                r = s;
            }
            left = std::min(left, l);
            right = std::max(right, r);
        }
        if (left >= right)
            continue;
        if (target) {
            // One to one: the band goes to the picture while its rows are
            // at hand.
            const size_t runBytes = size_t(right - left) * pixelBytes;
            for (int y = top; y < bottom; ++y)
                std::memcpy(shownAt(y) + size_t(left) * pixelBytes,
                            frame.bits + size_t(y) * size_t(frame.pitch) + size_t(left) * pixelBytes, runBytes);
        }
        // A band under the last one whose columns meet it joins it.
        if (!changed.empty()) {
            ScreenRect& last = changed.back();
            if (last.bottom == top && left <= last.right && right >= last.left) {
                last.left = std::min(last.left, left);
                last.right = std::max(last.right, right);
                last.bottom = bottom;
                continue;
            }
        }
        changed.push_back({left, top, right, bottom});
    }
}

uint8_t* FrameUpdater::PlaceRow(const Pixels& target, int y) const
{
    return target.bits + size_t(place.top + y) * size_t(target.pitch) + size_t(place.left) * size_t(bytes);
}

void FrameUpdater::MakeScaleTables()
{
    AxisTable(width, place.Width(), column0, column1, columnWeight);
    AxisTable(height, place.Height(), row0, row1, rowWeight);
    // The columns before the right edge mix a pixel with the next one.
    pairedColumns = int(std::find(column0.begin(), column0.end(), width - 1) - column0.begin());
    pairWeights.resize(columnWeight.size() * 8);
    for (size_t u = 0; u < columnWeight.size(); ++u)
        for (size_t lane = 0; lane < 4; ++lane) {
            pairWeights[8 * u + lane] = uint16_t(256 - columnWeight[u]);
            pairWeights[8 * u + 4 + lane] = uint16_t(columnWeight[u]);
        }
}

void FrameUpdater::DrawWhole(const Pixels& target, const Frame& frame)
{
    FillBlack(target, 0, 0, target.width, place.top);
    FillBlack(target, 0, place.top, place.left, place.bottom);
    FillBlack(target, place.right, place.top, target.width, place.bottom);
    FillBlack(target, 0, place.bottom, target.width, target.height);
    if (place.Width() == width && place.Height() == height) {
        const size_t rowBytes = size_t(width) * size_t(bytes);
        for (int y = 0; y < height; ++y)
            std::memcpy(PlaceRow(target, y), frame.bits + size_t(y) * size_t(frame.pitch), rowBytes);
    } else
        DrawPart(target, {0, 0, width, height});
    drawn.assign(1, {0, 0, target.width, target.height});
}

ScreenRect FrameUpdater::DrawPart(const Pixels& target, const ScreenRect& changed)
{
    // The place's columns and rows that mix a pixel of the rectangle: their
    // first pixel lies from one before it to its last one.
    const auto span = [](const std::vector<int>& first, int from, int to) {
        const auto begin = std::lower_bound(first.begin(), first.end(), from - 1);
        const auto end = std::upper_bound(begin, first.end(), to - 1);
        return std::pair<int, int>(int(begin - first.begin()), int(end - first.begin()));
    };
    const auto [u0, u1] = span(column0, changed.left, changed.right);
    const auto [v0, v1] = span(row0, changed.top, changed.bottom);
    if (u0 >= u1 || v0 >= v1)
        return {};
    // Each row of the place mixes two rows of the frame, then each of its
    // pixels two pixels of that mix; the frame's columns it takes:
    const int first = column0[size_t(u0)], last = column1[size_t(u1 - 1)];
    mixed.resize(size_t(width));
    const auto* shownPixels = reinterpret_cast<const uint32_t*>(shown.data());
    for (int v = v0; v < v1; ++v) {
        const uint32_t* rowAbove = shownPixels + size_t(row0[size_t(v)]) * size_t(width);
        const uint32_t wy = rowWeight[size_t(v)];
        const uint32_t* mixedRow = rowAbove;
        if (wy != 0) {
            const uint32_t* rowBelow = shownPixels + size_t(row1[size_t(v)]) * size_t(width);
            MixRun(rowAbove + first, rowBelow + first, mixed.data() + first, last - first + 1, wy);
            mixedRow = mixed.data();
        }
        auto* out = reinterpret_cast<uint32_t*>(target.bits + size_t(place.top + v) * size_t(target.pitch)) +
                    place.left;
        const int paired = std::clamp(pairedColumns, u0, u1);
        MixPairs(mixedRow, column0.data(), columnWeight.data(), pairWeights.data(), out, u0, paired);
        for (int u = paired; u < u1; ++u)
            out[u] = Mix(mixedRow[column0[size_t(u)]], mixedRow[column1[size_t(u)]], columnWeight[size_t(u)]);
    }
    return {place.left + u0, place.top + v0, place.left + u1, place.top + v1};
}

} // namespace Quib
