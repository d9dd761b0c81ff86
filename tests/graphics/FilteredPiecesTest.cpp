// A frame border drawn with its resampled pieces kept against the same
// border drawn afresh, into pictures with alpha.

#include "framework/app/QuibAppBase.h"
#include "framework/graphics/FilteredPieces.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/support/Differential.h"
#include "tests/support/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

std::unique_ptr<MemoryImage> Picture(QuibAppBase& app, const std::vector<uint32_t>& words, int w, int h)
{
    auto image = std::make_unique<MemoryImage>(&app);
    image->AssignPixels(words.data(), w, h, true);
    return image;
}

// Frames of a border at rest, over a background that changes between
// frames, then with the picture changed, then moved and narrowed.
TEST(FilteredPieces, KeptBorderMatchesTheBorderDrawnAfresh)
{
    QuibAppBase app;
    RunCases("kept border", 25, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        const int pw = RandomInt(rng, 3, 30), ph = RandomInt(rng, 3, 30);
        std::vector<uint32_t> words = RandomPicture(rng, pw, ph, RandomInt(rng, 0, 3) == 0);
        auto frame = Picture(app, words, pw, ph);
        const int W = 72, H = 56;
        const std::vector<uint32_t> background = RandomPicture(rng, W, H, RandomInt(rng, 0, 1) == 0);
        auto kept = Picture(app, background, W, H), fresh = Picture(app, background, W, H);
        FilteredPieces pieces;
        float tx = float(RandomDouble(rng, -8, 8)), ty = float(RandomDouble(rng, -8, 8));
        Rect box(0, RandomInt(rng, 0, 6), RandomInt(rng, 10, W), RandomInt(rng, 10, H - 6));
        for (int n = 0; n < 5; ++n) {
            if (n == 3) {
                words = RandomPicture(rng, pw, ph);
                frame->AssignPixels(words.data(), pw, ph, true);
            } else if (n == 4) {
                tx += 0.25f;
                box.width -= 3;
            }
            for (MemoryImage* target : {kept.get(), fresh.get()}) {
                Graphics g(target);
                g.transX = tx;
                g.transY = ty;
                g.DrawImageNineSliceStretched(frame.get(), box, target == kept.get() ? &pieces : nullptr);
            }
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(kept->GetPixel(x, y), fresh->GetPixel(x, y)) << "frame " << n << " at " << x << ", " << y;
            // What lies under the next frame's border changes.
            const Rect spot = RandomRectIn(rng, W, H);
            const Color c(RandomInt(rng, 0, 255), RandomInt(rng, 0, 255), RandomInt(rng, 0, 255), RandomInt(rng, 0, 255));
            kept->FillRectangle(spot, c, DRAWMODE_NORMAL);
            fresh->FillRectangle(spot, c, DRAWMODE_NORMAL);
        }
        EXPECT_GT(pieces.PieceCount(), 0u);
    });
}

// The vector store over a surface against its plain form: spans of every
// length from one pixel, coverage from 1 to 255.
TEST(FilteredPieces, SurfaceStoreMatchesItsPlainForm)
{
    RunCases("surface store", 40, [&](uint32_t seed) {
        std::mt19937 rng(seed);
        const int W = 40, H = 6;
        FilteredPieces::Piece piece;
        for (int row = 0; row < H; ++row)
            for (int column = RandomInt(rng, 0, 3); column < W;) {
                const int count = RandomInt(rng, 1, std::min(13, W - column));
                piece.spans.push_back({row, column, count});
                for (int i = 0; i < count; ++i) {
                    // The sample's colour premultiplied by its coverage.
                    const uint32_t S = uint32_t(RandomInt(rng, 1, 255));
                    uint32_t P = 0;
                    for (int c = 0; c < 3; ++c)
                        P |= uint32_t(RandomInt(rng, 0, int(S * 255 / 256))) << (8 * c);
                    piece.words.push_back(S << 24 | P);
                }
                column += count + RandomInt(rng, 1, 4);
            }
        std::vector<uint32_t> fast = RandomPicture(rng, W, H), plain = fast;
        StorePieceOverSurface(piece, reinterpret_cast<uint8_t*>(fast.data()), W * 4);
        StorePieceOverSurfacePlain(piece, reinterpret_cast<uint8_t*>(plain.data()), W * 4);
        ASSERT_EQ(fast, plain);
    });
}

} // namespace
} // namespace Quib
