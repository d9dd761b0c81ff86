// The storage builders of a 1024 x 768 picture with transparent, translucent
// and opaque areas: the display copy in a 32-bit and a 16-bit layout, the
// bits rebuilt from a display copy, the two run tables, and palettising a
// picture of 200 colours. The peer is memcpy of the same picture, the least
// any pass over its pixels can cost.

#include "bench/RecordingReporter.h"
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Quib;

namespace {

// Times each storage a MemoryImage builds from a 1024 x 768 picture of soft-edged round sprites,
// against a plain memcpy of the same words. Each benchmark makes a Fixture that sets the display's
// pixel layout and hands the picture to the image. Before each call it clears the member that the
// call fills, so every iteration builds that storage again. Benchmarks that need a display copy
// make it once before timing. main prints every builder's ratio to BM_Memcpy.
constexpr int kW = 1024, kH = 768;

// Round sprites on a transparent ground: runs of every alpha class.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> words(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Distance from the centre of the 128-pixel cell the pixel lies in, so the sprites
            // repeat on a grid.
            const double d = std::hypot((x % 128) - 63.5, (y % 128) - 63.5);
            // Coverage is 1 up to a distance of 52 and 0 from 56, linear between. At d=54 it is
            // 0.5, so a = 128; this gives opaque, translucent and transparent runs.
            const double cover = std::clamp((56.0 - d) / 4.0, 0.0, 1.0);
            const uint32_t a = uint32_t(cover * 255 + 0.5);
            words[size_t(y) * kW + x] = (a << 24) | (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) |
                                        uint32_t((x + y) & 255);
        }
    return words;
}

// The app is declared before the image, so the image, which is made with the app's address, is
// destroyed first.
struct Fixture {
    explicit Fixture(bool sixteen)
    {
        app.SetDisplay(std::make_unique<DDInterface>(&app));
        // 16-bit layout with 5-6-5 masks; the other layout is 8 bits per channel.
        if (sixteen)
            app.DisplayInterface()->SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
        else
            app.DisplayInterface()->SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        pixels = Picture();
        image = std::make_unique<MemoryImage>(&app);
        image->AssignPixels(pixels.data(), kW, kH, true);
    }
    QuibAppBase app;
    std::vector<uint32_t> pixels;
    std::unique_ptr<MemoryImage> image;
};

void DisplayCopy(benchmark::State& state, bool sixteen)
{
    Fixture f(sixteen);
    for (auto _ : state) {
        f.image->nativeAlpha.reset();
        benchmark::DoNotOptimize(f.image->GetDisplayFormatPixels(f.app.DisplayInterface()));
    }
}
void BM_DisplayCopy32(benchmark::State& state) { DisplayCopy(state, false); }
void BM_DisplayCopy16(benchmark::State& state) { DisplayCopy(state, true); }

void BM_BitsFromDisplayCopy(benchmark::State& state)
{
    Fixture f(false);
    // The display copy is made before timing, so the loop rebuilds only the bits from it.
    f.image->GetDisplayFormatPixels(f.app.DisplayInterface());
    for (auto _ : state) {
        f.image->bits.reset();
        benchmark::DoNotOptimize(f.image->Pixels());
    }
}

void BM_AlphaRunTable(benchmark::State& state)
{
    Fixture f(false);
    for (auto _ : state) {
        f.image->rlAlpha.reset();
        benchmark::DoNotOptimize(f.image->GetAlphaRunTable());
    }
}

void BM_AdditiveRunTable(benchmark::State& state)
{
    Fixture f(false);
    // The display copy is made once, so only the additive table is timed.
    f.image->GetDisplayFormatPixels(f.app.DisplayInterface());
    for (auto _ : state) {
        f.image->rlAdditive.reset();
        benchmark::DoNotOptimize(f.image->GetAdditiveRunTable(f.app.DisplayInterface()));
    }
}

void BM_Palettize(benchmark::State& state)
{
    Fixture f(false);
    std::vector<uint32_t> few(f.pixels.size());
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = 0xFF000000u | uint32_t((i * 2654435761u) % 200) * 0x010101u;
    for (auto _ : state) {
        // The assignment sits inside the timed loop, so its cost counts toward palettising.
        f.image->AssignPixels(few.data(), kW, kH, false);
        benchmark::DoNotOptimize(f.image->TryPalettize());
    }
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> from = Picture(), to(from.size());
    for (auto _ : state) {
        // 1024 * 768 * 4 = 3,145,728 bytes a pass.
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        // Together with DoNotOptimize, this keeps the compiler from dropping the copy.
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DisplayCopy32)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_DisplayCopy16)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BitsFromDisplayCopy)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_AlphaRunTable)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_AdditiveRunTable)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Palettize)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The application objects run without a display.
    static Quib::HeadlessWindowSystem windows;
    // Set before any benchmark makes a QuibAppBase.
    Quib::SetWindowSystem(&windows);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each builder is set beside memcpy under its printed name.
    for (auto [name, ours] : {std::pair{"image_display_copy_32", "BM_DisplayCopy32"},
                              std::pair{"image_display_copy_16", "BM_DisplayCopy16"},
                              std::pair{"image_bits_from_display_copy", "BM_BitsFromDisplayCopy"},
                              std::pair{"image_alpha_run_table", "BM_AlphaRunTable"},
                              std::pair{"image_additive_run_table", "BM_AdditiveRunTable"},
                              std::pair{"image_palettize", "BM_Palettize"}})
        reporter.PrintRatio(name, ours, "BM_Memcpy");
    return 0;
}
