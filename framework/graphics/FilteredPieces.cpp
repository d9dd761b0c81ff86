/*
 * Builds and caches the covered pixels of a picture drawn through a rotated sampling pass, then
 * blends a cached piece onto a 32-bit pixel buffer. Samples first looks for a cached piece whose
 * every input matches, including the picture's changeCount. Otherwise it walks the destination
 * spans, reads four texels per pixel and keeps runs of pixels whose coverage sum S is nonzero.
 * Each kept pixel becomes one word: S shifted into the top byte, and the premultiplied sample in
 * the low 24 bits. The store functions replay those runs with a chosen blend rule.
 */
#include "framework/graphics/FilteredPieces.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RotatedSampler.h"
#include "framework/graphics/SoftwareRender.h"
#include "framework/graphics/loops/RotatedRules.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Quib {

namespace {

// Reaching this many cached pieces empties the whole cache before the next piece is added.
constexpr size_t kMaxPieces = 512;
// Budget for the words held across all pieces, counted by heldWords.
constexpr size_t kMaxWords = size_t(1) << 21; // 8 MB of samples

// A piece is reused only when all inputs are exactly equal, so any changed bound, offset or
// picture edit forces a new piece.
bool Matches(const FilteredPieces::Piece& p, const MemoryImage& picture, const Rect& sourceRect, float x, float y,
             const double* bounds, int destWidth, int destHeight)
{
    for (int k = 0; k < 4; ++k)
        if (p.bounds[k] != bounds[k])
            return false;
    return p.picture == &picture && p.changeCount == picture.changeCount && p.pictureWidth == picture.width &&
           p.pictureHeight == picture.height && p.x == x && p.y == y && p.sourceRect == sourceRect &&
           p.destWidth == destWidth && p.destHeight == destHeight;
}

} // namespace

const FilteredPieces::Piece* FilteredPieces::Samples(const MemoryImage& picture, const PixelSource& src,
                                                     const Rect& sourceRect, float x, float y, const double* bounds,
                                                     int destWidth, int destHeight)
{
    // Pieces come back in the order they were taken: look at the next first.
    for (size_t k = 0, n = pieces.size(); k < n; ++k) {
        // Starting at next makes a repeated request order hit on the first test; with 3 pieces and
        // next = 2 the order is 2, 0, 1.
        const size_t i = (next + k) % n;
        if (Matches(*pieces[i], picture, sourceRect, x, y, bounds, destWidth, destHeight)) {
            // next may become n here; the modulo wraps it on the next lookup.
            next = i + 1;
            return pieces[i].get();
        }
    }
    // At most (width + 1) x (height + 1) pixels of the bounds.
    const double most = (bounds[2] + 1.0) * (bounds[3] + 1.0);
    // Written as a negated test so a NaN estimate is rejected along with oversized ones; callers
    // get nullptr and must handle it.
    if (!(most <= double(kMaxWords)))
        return nullptr;
    // The estimate is an upper bound; heldWords adds only the words actually kept.
    if (pieces.size() >= kMaxPieces || heldWords + size_t(most) > kMaxWords)
        Clear();
    auto piece = std::make_unique<Piece>();
    piece->picture = &picture;
    piece->changeCount = picture.changeCount;
    piece->pictureWidth = picture.width;
    piece->pictureHeight = picture.height;
    piece->sourceRect = sourceRect;
    for (int k = 0; k < 4; ++k)
        piece->bounds[k] = bounds[k];
    piece->x = x;
    piece->y = y;
    piece->destWidth = destWidth;
    piece->destHeight = destHeight;
    using namespace RotatedSampling;
    ForEachRotatedSpan(destWidth, destHeight, bounds, sourceRect, x, y, 0.0, 0.0f, 0.0f,
                       [&](int row, int column, int count, int32_t u, int32_t v, int32_t du, int32_t dv) {
                           // Uncovered pixels (S = 0) are left out: they keep the destination.
                           bool open = false;
                           for (int i = 0; i < count; ++i, u += du, v += dv) {
                               Texels t;
                               ReadTexels(src, sourceRect, u, v, t);
                               const uint32_t S = t.W[0] + t.W[1] + t.W[2] + t.W[3];
                               // Closing the run makes the next covered pixel start a new span at
                               // its own column.
                               if (S == 0) {
                                   open = false;
                                   continue;
                               }
                               if (!open)
                                   piece->spans.push_back({row, column + i, 0});
                               open = true;
                               // Words are appended in span order, so the word count always equals
                               // the sum of span counts, which StorePiece relies on.
                               ++piece->spans.back().count;
                               piece->words.push_back(S << 24 | PremultipliedSample(t));
                           }
                       });
    heldWords += piece->words.size();
    pieces.push_back(std::move(piece));
    // With next equal to the size, the next lookup starts from index 0.
    next = pieces.size();
    return pieces.back().get();
}

void FilteredPieces::Clear()
{
    pieces.clear();
    next = 0;
    heldWords = 0;
}

namespace {

// Stores each pixel of the piece (all covered) by store(d, S, P).
template <class Store>
void StorePiece(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch, Store store)
{
    const uint32_t* w = piece.words.data();
    for (const FilteredPieces::Span& span : piece.spans) {
        // pitch is in bytes, while column counts 32-bit pixels.
        uint32_t* d = reinterpret_cast<uint32_t*>(bits + ptrdiff_t(span.row) * pitch) + span.column;
        for (int i = 0; i < span.count; ++i)
            d[i] = store(d[i], w[i] >> 24, w[i] & 0x00FFFFFF);
        w += span.count;
    }
}

} // namespace

void StorePieceOverAlpha(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    StorePiece(piece, bits, pitch, [](uint32_t d, uint32_t S, uint32_t P) { return StoreNormalPacked(d, S, P); });
}

namespace {

// Each channel P + ((d * (256 - S)) >> 8); the sum stays below 256.
inline uint32_t OverSurface(uint32_t d, uint32_t S, uint32_t P)
{
    const uint32_t inv = 256 - S;
    // Red and blue share one multiply and green gets another; the top byte of d is dropped. For S
    // = 128, a channel of 200 scales to 100 before P is added.
    return P + ((((d & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) + ((((d & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
}

} // namespace

void StorePieceOverSurfacePlain(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    StorePiece(piece, bits, pitch, OverSurface);
}

#ifdef __SSE2__
// The plain rule four pixels at a time: every pixel is covered (S >= 1), so
// d * (256 - S) fits 16 bits.
void StorePieceOverSurface(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    auto inverse = [&](__m128i words) {
        // After unpacking, word 3 of each pixel holds S; both shuffles copy it to all four channel
        // lanes.
        const __m128i S = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xFF), 0xFF);
        return _mm_sub_epi16(full, S);
    };
    const uint32_t* w = piece.words.data();
    for (const FilteredPieces::Span& span : piece.spans) {
        uint32_t* d = reinterpret_cast<uint32_t*>(bits + ptrdiff_t(span.row) * pitch) + span.column;
        int i = 0;
        for (; i + 4 <= span.count; i += 4) {
            const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // lo handles the first two pixels and hi the last two, each as 16-bit lanes.
            const __m128i lo = _mm_srli_epi16(
                _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), inverse(_mm_unpacklo_epi8(wv, zero))), 8);
            const __m128i hi = _mm_srli_epi16(
                _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), inverse(_mm_unpackhi_epi8(wv, zero))), 8);
            // Masking the packed result drops the scaled alpha lane before adding P, matching
            // OverSurface.
            const __m128i out = _mm_add_epi32(_mm_and_si128(wv, keep), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
        // The last zero to three pixels of a span use the scalar rule.
        for (; i < span.count; ++i)
            d[i] = OverSurface(d[i], w[i] >> 24, w[i] & 0x00FFFFFF);
        w += span.count;
    }
}
#else
// Without SSE2 the scalar loop does all of the work.
void StorePieceOverSurface(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    StorePieceOverSurfacePlain(piece, bits, pitch);
}
#endif

} // namespace Quib
