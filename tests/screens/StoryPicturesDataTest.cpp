// The story's closing pictures, checked on the generated data as the player
// sees them: the credits' title scrolls up over open sea and sky, never over
// the boats or their lamps; in the last movie the keeper's boat shows one
// light, its lantern and its glow together, never a glow beside the boat.
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/movie/TextMoviePlayer.h"
#include "src/PsdPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quib::Testing {
namespace {

// The glass of a burning lamp and its bright core: strong, warm light.
bool LampLight(uint32_t argb)
{
    const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    return r >= 200 && g >= 130 && r - b >= 70;
}

class StoryPictures : public ::testing::Test {
protected:
    StoryPictures() : cwd(QUIB_GAME_DATA) { MakeTestDisplay(app, kDisplayLayouts[0]); }

    QuibAppBase app;
    ScopedWorkingDirectory cwd;
};

// The title is the widest thing that scrolls: every column it covers, from
// the bottom of the screen to the top, is clear of lamp light.
TEST_F(StoryPictures, TheCreditsTitleRisesOverOpenSeaAndSkyOnly)
{
    PsdPicture credits("data\\gui\\credits\\", true);
    PsdPictureLayer* back = credits.FindLayer("_back");
    PsdPictureLayer* title = credits.FindLayer("logos");
    ASSERT_TRUE(back && title);
    auto* picture = dynamic_cast<MemoryImage*>(back->image);
    auto* letters = dynamic_cast<MemoryImage*>(title->image);
    ASSERT_TRUE(picture && letters);
    int left = letters->width, right = -1;
    for (int y = 0; y < letters->height; ++y)
        for (int x = 0; x < letters->width; ++x)
            if ((letters->GetPixel(x, y) >> 24) > 16) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right) << "the title has no letters";
    left += title->x;
    right += title->x;
    int lit = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = std::max(left, 0); x <= std::min(right, picture->width - 1); ++x)
            if (LampLight(picture->GetPixel(x, y)) && lit++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(lit, 0) << "lamp light under the title's path (" << left << " to " << right << "), the first at "
                      << firstX << "," << firstY;
}

// The sizes of the patches of lamp light in the frame's left part, where the
// keeper's boat sails in (the light-ship rides on the right).
std::vector<int> LightPatches(const std::vector<uint32_t>& pixels, int width, int height, int right)
{
    std::vector<char> seen(pixels.size(), 0);
    std::vector<int> patches;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < right; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            if (seen[at] || !LampLight(pixels[at]))
                continue;
            int size = 0;
            std::vector<size_t> todo{at};
            seen[at] = 1;
            while (!todo.empty()) {
                const size_t p = todo.back();
                todo.pop_back();
                ++size;
                const int px = int(p % size_t(width)), py = int(p / size_t(width));
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= right || ny >= height)
                        continue;
                    const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                    if (!seen[n] && LampLight(pixels[n])) {
                        seen[n] = 1;
                        todo.push_back(n);
                    }
                }
            }
            patches.push_back(size);
        }
    return patches;
}

// While the boat sails out to the light-ship and lies beside it, its lantern
// on the mast and the glow the movie lays over it are one light (its lit
// portlights are specks beside it).
TEST_F(StoryPictures, TheKeepersBoatCarriesItsOneLightInTheLastMovie)
{
    TextMoviePlayer player;
    ASSERT_TRUE(player.LoadMovie("res\\movies\\mov_22.dat"));
    ASSERT_TRUE(player.Play());
    constexpr int kWidth = 1024, kHeight = 576;
    for (const int frame : {100, 160}) {
        SCOPED_TRACE(frame);
        for (int step = 0; step < 10000 && player.IsPlaying() && player.CurrentFrame() < frame; ++step) {
            if (player.IsWaiting())
                player.SetVariable("myPlay", "1");
            player.Advance(10);
        }
        ASSERT_EQ(player.CurrentFrame(), frame);
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF000000u);
        player.Draw(MovieSurface{pixels.data(), kWidth, kHeight, kWidth}, MovieRect{0, 0, kWidth, kHeight});
        std::string sizes;
        int lights = 0;
        for (const int size : LightPatches(pixels, kWidth, kHeight, 600)) {
            sizes += " " + std::to_string(size);
            lights += size >= 30 ? 1 : 0;
        }
        EXPECT_EQ(lights, 1) << "patches of lamp light, in pixels:" << sizes;
    }
}

} // namespace
} // namespace Quib::Testing
