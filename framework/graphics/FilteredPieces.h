#pragma once
// Bilinear samples of pictures drawn unturned at a fractional place, kept to
// draw them again while the picture, the place, the clip and the size of the
// destination stay the same (a frame drawn every frame at rest).

#include "framework/core/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quib {

class MemoryImage;
struct PixelSource;

class FilteredPieces {
public:
    struct Span {
        int row, column, count;
    };
    // One draw's samples: per pixel the coverage S in the top byte over the
    // colour premultiplied by it (the resampler's sample before its store);
    // the spans hold the covered pixels only.
    struct Piece {
        const MemoryImage* picture = nullptr;
        int32_t changeCount = 0;
        int pictureWidth = 0, pictureHeight = 0;
        Rect sourceRect;
        double bounds[4] = {};
        float x = 0, y = 0;
        int destWidth = 0, destHeight = 0;
        std::vector<Span> spans;
        std::vector<uint32_t> words; // the spans' pixels one after another
    };

    // The samples of `picture`'s sourceRect drawn at (x, y) into a
    // destWidth x destHeight image, in the box `bounds` (RotatedBlitBounds),
    // taken now when not held. Null when they would not fit in the cache.
    const Piece* Samples(const MemoryImage& picture, const PixelSource& src, const Rect& sourceRect, float x, float y,
                         const double* bounds, int destWidth, int destHeight);
    void Clear();
    size_t PieceCount() const { return pieces.size(); }

private:
    std::vector<std::unique_ptr<Piece>> pieces;
    size_t next = 0;      // where the last found piece's successor is
    size_t heldWords = 0; // words of all pieces
};

// The resampler's store rules replayed from a piece (pitch in bytes): over
// 32-bit pixels with alpha, and over a 32-bit surface without alpha.
void StorePieceOverAlpha(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch);
void StorePieceOverSurface(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch);
// StorePieceOverSurface one pixel at a time: the plain form of its vector loop.
void StorePieceOverSurfacePlain(const FilteredPieces::Piece& piece, uint8_t* bits, ptrdiff_t pitch);

} // namespace Quib
