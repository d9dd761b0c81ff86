#include "framework/graphics/FilteredPieces.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RotatedSampler.h"
#include "framework/graphics/SoftwareRender.h"
#include "framework/graphics/loops/RotatedRules.h"

namespace Quib {

namespace {

constexpr size_t kMaxPieces = 512;
constexpr size_t kMaxWords = size_t(1) << 21; // 8 MB of samples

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
        const size_t i = (next + k) % n;
        if (Matches(*pieces[i], picture, sourceRect, x, y, bounds, destWidth, destHeight)) {
            next = i + 1;
            return pieces[i].get();
        }
    }
    // At most (width + 1) x (height + 1) pixels of the bounds.
    const double most = (bounds[2] + 1.0) * (bounds[3] + 1.0);
    if (!(most <= double(kMaxWords)))
        return nullptr;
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
                           piece->spans.push_back({row, column, count});
                           for (int i = 0; i < count; ++i, u += du, v += dv) {
                               Texels t;
                               ReadTexels(src, sourceRect, u, v, t);
                               const uint32_t S = t.W[0] + t.W[1] + t.W[2] + t.W[3];
                               piece->words.push_back(S << 24 | PremultipliedSample(t));
                           }
                       });
    heldWords += piece->words.size();
    pieces.push_back(std::move(piece));
    next = pieces.size();
    return pieces.back().get();
}

void FilteredPieces::Clear()
{
    pieces.clear();
    next = 0;
    heldWords = 0;
}

void StorePieceOverAlpha(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    const uint32_t* w = piece.words.data();
    for (const FilteredPieces::Span& span : piece.spans) {
        uint32_t* d = reinterpret_cast<uint32_t*>(bits + ptrdiff_t(span.row) * pitch) + span.column;
        for (int i = 0; i < span.count; ++i) {
            const uint32_t S = w[i] >> 24;
            if (S != 0)
                d[i] = StoreNormalPacked(d[i], S, w[i] & 0x00FFFFFF);
        }
        w += span.count;
    }
}

// Each channel P + ((d * (256 - S)) >> 8); the sum stays below 256.
void StorePieceOverSurface(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch)
{
    const uint32_t* w = piece.words.data();
    for (const FilteredPieces::Span& span : piece.spans) {
        uint32_t* d = reinterpret_cast<uint32_t*>(bits + ptrdiff_t(span.row) * pitch) + span.column;
        for (int i = 0; i < span.count; ++i) {
            const uint32_t S = w[i] >> 24;
            if (S == 0)
                continue;
            const uint32_t inv = 256 - S, p = d[i];
            const uint32_t rb = (((p & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF;
            const uint32_t g = (((p & 0x0000FF00) * inv) >> 8) & 0x0000FF00;
            d[i] = (w[i] & 0x00FFFFFF) + rb + g;
        }
        w += span.count;
    }
}

} // namespace Quib
