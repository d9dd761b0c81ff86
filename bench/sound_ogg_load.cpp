// Loads a small Ogg Vorbis sound from a pak archive into a sound buffer
// (Tremor reading through the pak layer) against plain Tremor decoding the
// same file from disk with ov_fopen and ov_read into memory.
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFileReaders.h"
#include "platform/audio/AudioDevice.h"

#include "bench/RecordingReporter.h"

#include <benchmark/benchmark.h>
#include <tremor/ivorbisfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace Quib;

namespace {

// QUIB_TEST_DATA comes from the build as a string literal and is pasted in front of the file name.
const std::string kSource = QUIB_TEST_DATA "/sound/tone-stereo.ogg";

struct Data {
    std::string archive;
    Data()
    {
        // The process id in the name keeps concurrent runs from sharing one archive.
        archive = (std::filesystem::temp_directory_path() / ("quib-bench-ogg-" + std::to_string(getpid()) + ".pak"))
                      .string();
        std::ifstream in(kSource, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // If the file is empty, the archive is not written or the pak is not added, only a message
        // is printed and the benchmarks still run. The stored name uses the same backslash form
        // that LoadOggSound is given.
        if (bytes.empty() || !WritePakArchive(archive, {{"sfx\\tone.ogg", bytes, {}}}) ||
            !GetSharedPakInterface()->AddPakFile(archive))
            std::fprintf(stderr, "no archive of %s\n", kSource.c_str());
    }
    ~Data() { std::filesystem::remove(archive); }
};

// Created on the first call, so the archive exists before the first timed iteration. It is removed
// at program exit.
Data& TheData()
{
    static Data data;
    return data;
}

void BM_OggThroughPak(benchmark::State& state)
{
    TheData();
    // The audio device and the manager are built outside the timed loop, so only the load is
    // measured.
    AudioDevice device;
    DSoundManager manager(&device, &device, false);
    for (auto _ : state) {
        if (!LoadOggSound("sfx\\tone.ogg", manager, 0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(manager.Buffer(0).get());
    }
}
BENCHMARK(BM_OggThroughPak)->Unit(benchmark::kMicrosecond);

void BM_OggPlainTremor(benchmark::State& state)
{
    for (auto _ : state) {
        OggVorbis_File vf;
        FILE* f = std::fopen(kSource.c_str(), "rb");
        if (!f || ov_open(f, &vf, nullptr, 0) < 0) {
            state.SkipWithError(("cannot decode " + kSource).c_str());
            break;
        }
        // The size is total frames × channels × 2 bytes for 16-bit samples. For example, 44100
        // stereo frames need 176400 bytes.
        std::vector<char> pcm(size_t(ov_pcm_total(&vf, -1)) * ov_info(&vf, -1)->channels * 2);
        size_t at = 0;
        int section = 0;
        // ov_read can return fewer bytes than asked for, so the loop keeps reading until the
        // buffer is full or it returns 0 at the end or a negative error.
        for (long n; at < pcm.size() && (n = ov_read(&vf, pcm.data() + at, int(pcm.size() - at), &section)) > 0;)
            at += size_t(n);
        // ov_clear also closes the FILE handed to ov_open.
        ov_clear(&vf);
        benchmark::DoNotOptimize(pcm.data());
    }
}
BENCHMARK(BM_OggPlainTremor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("sound_ogg_load", "BM_OggThroughPak", "BM_OggPlainTremor");
    return 0;
}
