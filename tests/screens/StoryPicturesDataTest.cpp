// The story's pictures, checked on the generated data as the player sees
// them: the storm's clouds pass over the harbour as one mass; the credits'
// title scrolls up over open sea and sky, never over the boats or their
// lamps; in the last movie the keeper's boat shows one light, its lantern
// and its glow together, never a glow beside the boat.
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/DDImage.h"
#include "framework/widgets/movie/MovieScript.h"
#include "framework/widgets/movie/TextMoviePlayer.h"
#include "src/PsdPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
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

// The storm's clouds are one dark mass as they roll over the harbour and on
// out to sea: in every frame, across the middle of their band (away from
// its thinning ends and its ragged edges), no light of the dusk sky behind
// them shows through, no pink patch in a storm.
TEST_F(StoryPictures, TheStormsCloudsShowNoGapOfDuskSkyAsTheyPass)
{
    std::ifstream file(std::string(QUIB_GAME_DATA) + "/res/movies/storm.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MovieScript script;
    std::string error;
    ASSERT_TRUE(ParseMovieScript(text, script, error)) << error;
    const auto clouds = std::find_if(script.layers.begin(), script.layers.end(),
                                     [](const MovieLayer& layer) { return layer.name == "cloud"; });
    ASSERT_NE(clouds, script.layers.end());
    ASSERT_FALSE(clouds->keys.empty());
    std::unique_ptr<DDImage> band = app.CreateImage(script.images[clouds->image].path, true);
    ASSERT_NE(band, nullptr);
    TextMoviePlayer player;
    ASSERT_TRUE(player.LoadMovie("res\\movies\\storm.dat"));
    ASSERT_TRUE(player.Play());
    const int width = script.width, height = script.height;
    int checked = 0;
    for (int frame = clouds->keys.front().frame; frame <= clouds->keys.back().frame; frame += 5) {
        for (int step = 0; step < 10000 && player.IsPlaying() && player.CurrentFrame() < frame; ++step) {
            if (player.IsWaiting())
                player.SetVariable("myPlay", "1");
            player.Advance(10);
        }
        if (player.CurrentFrame() != frame)
            break;
        // Where the band lies now, between its keys.
        auto next = std::upper_bound(clouds->keys.begin(), clouds->keys.end(), frame,
                                     [](int f, const MovieKey& key) { return f < key.frame; });
        const MovieKey& from = *(next - 1);
        const MovieKey& to = next == clouds->keys.end() ? from : *next;
        const double t = to.frame == from.frame ? 0.0 : double(frame - from.frame) / double(to.frame - from.frame);
        const double bx = from.x + (to.x - from.x) * t, by = from.y + (to.y - from.y) * t;
        const int x0 = std::max(0, int(bx + band->width * 0.15)),
                  x1 = std::min(width, int(bx + band->width * 0.85));
        const int y0 = std::max(0, int(by + band->height * 0.35)),
                  y1 = std::min(height, int(by + band->height * 0.7));
        if (x0 >= x1 || y0 >= y1)
            continue;
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF000000u);
        player.Draw(MovieSurface{pixels.data(), width, height, width}, MovieRect{0, 0, width, height});
        int pink = 0, firstX = 0, firstY = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
                if (int((p >> 16) & 0xFF) - int(p & 0xFF) > 8 && pink++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        ++checked;
        EXPECT_EQ(pink, 0) << "frame " << frame << ": pink sky under the storm's clouds, the first at " << firstX
                           << "," << firstY;
    }
    EXPECT_GE(checked, 40);
}

} // namespace
} // namespace Quib::Testing
