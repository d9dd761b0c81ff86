// Loads a 1024 x 768 RGBA PNG and a 1024 x 768 JPEG through LoadImageFile
// from a pak archive, and decodes the same files with plain libpng and
// libjpeg calls from memory.
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageLib.h"

#include "bench/PlainDecode.h"
#include "bench/RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

using namespace Quib;

namespace {

// Builds one generated picture, encodes it as a PNG and a JPEG in a scratch folder and packs both
// into a pak archive registered with the shared pak interface. Then, for each format, it times
// loading the file by name through LoadImageFile against decoding the same bytes from memory with
// the plain decoders. The first benchmark to call TheData pays for this set-up outside its timed
// loop. main prints one ratio per format and removes the scratch folder.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The scratch folder, and the encoded bytes that both the archive and the plain decoders use.
struct Data {
    std::filesystem::path dir;
    std::string png;
    std::string jpeg;
};

// Smooth shapes with some grain, like a painted scene.
Data& TheData()
{
    // The static initialiser runs once, so the files are written and the archive is registered a
    // single time per process.
    static Data data = [] {
        Data d;
        // The process id in the folder name keeps runs that happen at the same time apart.
        d.dir = std::filesystem::temp_directory_path() / ("quib-bench-image-" + std::to_string(getpid()));
        std::filesystem::create_directories(d.dir);
        ImageLib::Image image;
        image.width = kWidth;
        image.height = kHeight;
        image.pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(kWidth) * kHeight);
        // A fixed seed gives the same grain, and so the same file sizes, on every run.
        std::mt19937 rng(2);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Red is 128 plus or minus 100, plus grain from 0 to 8, so it stays between 28 and
                // 236. Green stays between 38 and 226.
                int r = int(128 + 100 * std::sin(x * 0.013) * std::cos(y * 0.021)) + int(rng() % 9);
                int g = int(128 + 90 * std::sin((x + y) * 0.008)) + int(rng() % 9);
                int b = (x ^ y) & 0xFF;
                // 64-pixel tiles where (x/64 + y/64) % 3 is 0 are opaque; the rest take alpha from
                // the diagonal. For example, x=64, y=0 gives 1, so alpha is 64.
                int a = (x / 64 + y / 64) % 3 == 0 ? 255 : (x + y) % 256;
                image.pixels[size_t(y) * kWidth + x] = uint32_t(a) << 24 | uint32_t(r & 0xFF) << 16 |
                                                       uint32_t(g & 0xFF) << 8 | uint32_t(b);
            }
        ImageLib::WritePng((d.dir / "pic.png").string(), &image);
        ImageLib::WriteJpeg((d.dir / "pic.jpg").string(), &image);
        // The written files are read back so that memory and archive hold identical bytes.
        d.png = ReadWholeFile(d.dir / "pic.png");
        d.jpeg = ReadWholeFile(d.dir / "pic.jpg");
        std::string archive = (d.dir / "bench.pak").string();
        WritePakArchive(archive, {{"data\\pic.png", d.png, {}}, {"data\\pic.jpg", d.jpeg, {}}});
        // A failed registration only warns; the pak benchmarks still run.
        if (!GetSharedPakInterface()->AddPakFile(archive))
            std::fprintf(stderr, "archive not loaded\n");
        return d;
    }();
    return data;
}

void BM_LoadPngFromPak(benchmark::State& state)
{
    // Called only for its side effect of making the archive before any timing.
    TheData();
    for (auto _ : state) {
        auto image = ImageLib::LoadImageFile("data\\pic.png", false);
        benchmark::DoNotOptimize(image->pixels);
    }
}
BENCHMARK(BM_LoadPngFromPak)->Unit(benchmark::kMillisecond);

void BM_PlainPngFromMemory(benchmark::State& state)
{
    const std::string& bytes = TheData().png;
    for (auto _ : state) {
        // break ends the loop after the first failed decode.
        if (!PlainDecodePng(bytes, false)) {
            state.SkipWithError("png");
            break;
        }
    }
}
BENCHMARK(BM_PlainPngFromMemory)->Unit(benchmark::kMillisecond);

void BM_LoadJpegFromPak(benchmark::State& state)
{
    TheData();
    for (auto _ : state) {
        auto image = ImageLib::LoadImageFile("data\\pic.jpg", false);
        benchmark::DoNotOptimize(image->pixels);
    }
}
BENCHMARK(BM_LoadJpegFromPak)->Unit(benchmark::kMillisecond);

void BM_PlainJpegFromMemory(benchmark::State& state)
{
    const std::string& bytes = TheData().jpeg;
    for (auto _ : state) {
        PlainDecodeJpeg(bytes);
    }
}
BENCHMARK(BM_PlainJpegFromMemory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("image_load_png", "BM_LoadPngFromPak", "BM_PlainPngFromMemory");
    reporter.PrintRatio("image_load_jpeg", "BM_LoadJpegFromPak", "BM_PlainJpegFromMemory");
    std::error_code ec;
    // The error_code overload makes a failed removal leave no exception at exit.
    std::filesystem::remove_all(TheData().dir, ec);
    return 0;
}
