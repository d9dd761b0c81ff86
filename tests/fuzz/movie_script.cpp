// Reads any bytes as a text movie from a pak archive, plays it with its
// waits answered now and then and the speed switched, and draws every frame
// into a picture through a clip: nothing outside the clip may change.
#include "FuzzSupport.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/widgets/movie/MovieScript.h"
#include "framework/widgets/movie/TextMoviePlayer.h"

#include <vector>

using namespace Quib;

namespace {

// Pictures of a few pixels, sized by their names; a name holding "missing"
// cannot be loaded.
class FuzzImages : public ImageRegistry {
public:
    // No display is handed to the player; pictures come only from CreateImage.
    ImageDisplay* Display() const override { return nullptr; }
    std::unique_ptr<DDImage> CreateImage(const std::string& fileName, bool applyNow) override
    {
        // A null result lets scripts that name a "missing" picture reach the player's load-failure
        // path.
        if (fileName.find("missing") != std::string::npos)
            return nullptr;
        // Size follows the name's length: "a.png" (5 characters) gives 1 by 3 pixels, and no
        // picture is larger than 5 by 3.
        const int w = 1 + int(fileName.size() % 5);
        const int h = 1 + int(fileName.size() % 3);
        std::vector<uint32_t> words(size_t(w * h));
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = i % 2 ? 0xFF8040C0u : 0x7F20E010u;
        auto image = std::make_unique<DDImage>(nullptr);
        image->AssignPixels(words.data(), w, h, applyNow);
        return image;
    }
};

// Serves as both site and event sink of one player; a null rectangle passes unchecked, while a
// given one must have area.
class Events : public MovieSite, public MovieEventSink {
public:
    explicit Events(TextMoviePlayer& player) : player(player) {}
    void InvalidateMovieRect(const MovieRect* rect) override
    {
        if (rect && (rect->width <= 0 || rect->height <= 0))
            Fuzz::Fail("empty invalidation rectangle");
    }
    void OnMovieCommand(const std::string& command, const std::string& argument) override
    {
        // A "next" command sets myPlay to its argument, so a script can answer its own waits.
        if (command == "next")
            player.SetVariable("myPlay", argument);
    }

private:
    TextMoviePlayer& player;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = Fuzz::Text(data, size);
    {
        MovieScript script;
        std::string error;
        // rfind at position 0 tests for a prefix: every parse error must begin with "line ".
        if (!ParseMovieScript(text, script, error) && error.rfind("line ", 0) != 0)
            Fuzz::Fail("parse error without a line number");
    }

    static FuzzImages images;
    // The registry is put back only after the pak and player of the inner block are gone.
    ImageRegistry* oldRegistry = DefaultImageRegistry();
    SetDefaultImageRegistry(&images);
    {
        Fuzz::FuzzPak pak({{"res\\movies\\fuzz.dat", std::string(text), {}}});
        TextMoviePlayer player;
        Events events(player);
        player.SetSite(&events);
        player.SetEventSink(&events);
        if (player.LoadMovie("res/movies/FUZZ.dat")) {
            player.Play();
            constexpr int kW = 24, kH = 18;
            // Every pixel starts as one marker word; after playing, any changed pixel outside the
            // clip fails.
            std::vector<uint32_t> pixels(kW * kH, 0x11223344u);
            const MovieRect clip{3, 2, 15, 11};
            // The 400-step cap ends movies that loop forever.
            for (int step = 0; step < 400 && player.IsPlaying(); ++step) {
                if (step % 7 == 3)
                    player.SetVariable("myPlay", "1");
                // Speed switches at steps 10, 60, 110, 160 and so on: fast at 10 and 110, normal
                // at 60 and 160.
                if (step % 50 == 10)
                    player.SetVariable("_root.speed", step % 100 == 10 ? "fast" : "normal");
                // Every fifth step advances by the larger amount, so long jumps and short ones
                // both occur.
                player.Advance(uint32_t(step % 5 == 0 ? 250 : 40));
                player.Draw({pixels.data(), kW, kH, kW}, clip);
            }
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    // With this clip, inside means x from 3 to 17 and y from 2 to 12.
                    const bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y &&
                                        y < clip.y + clip.height;
                    if (!inside && pixels[size_t(y * kW + x)] != 0x11223344u)
                        Fuzz::Fail("drawn outside the clip");
                }
        }
    }
    SetDefaultImageRegistry(oldRegistry);
    return 0;
}
