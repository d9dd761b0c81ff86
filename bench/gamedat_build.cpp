// Packs the generated data tree into game.dat, and the same files into an
// uncompressed tar archive with the tar program; the ratio by wall time,
// and once more by processor time (tar's own, taken from its process).
#include "src/BuildGameDat.h"

#include "framework/files/ProcessLog.h"
#include "platform/FileNames.h"

#include "bench/RecordingReporter.h"
#include "tests/support/TiedChild.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Quib;

namespace {

namespace fs = std::filesystem;

// The data tree is written by the generator into a scratch folder, which
// the benchmark may change; QUIB_GAME_DATA names an existing tree to copy
// instead.
struct Tree {
    fs::path dir;     // holds "data"
    fs::path scratch; // removed at the end
};

Tree& TheTree()
{
    static Tree tree = [] {
        Tree t;
        t.scratch = fs::temp_directory_path() / ("quib-bench-gamedat-" + std::to_string(getpid()));
        fs::create_directories(t.scratch);
        if (const char* given = std::getenv("QUIB_GAME_DATA")) {
            fs::copy(fs::path(given) / "data", t.scratch / "data", fs::copy_options::recursive);
        } else {
            const fs::path source = fs::path(QUIB_TEST_DATA).parent_path().parent_path();
            // Debian's interpreter first: the set-up gives it Pillow and numpy.
            const char* python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
            const std::string command = std::string(python) + " '" + (source / "tools/gen_data.py").string() +
                                        "' --src '" + (source / "data-src").string() + "' --out '" +
                                        (t.scratch / "tree").string() + "' --stamp '" +
                                        (t.scratch / "stamp").string() + "' --jobs 3 > /dev/null";
            std::error_code ec;
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "the data generator failed\n");
            else
                fs::rename(t.scratch / "tree" / "data", t.scratch / "data", ec);
        }
        t.dir = t.scratch;
        return t;
    }();
    return tree;
}

// The processor time tar took per archive, one entry per repetition (its
// own process, ending with the benchmark: the benchmark's processor time
// does not count it).
std::vector<double> gTarCpuMs;

void BM_BuildGameDat(benchmark::State& state)
{
    Tree& tree = TheTree();
    if (!fs::is_directory(tree.dir / "data")) {
        state.SkipWithError("no data tree");
        return;
    }
    SetWorkingDirectory(tree.dir.string());
    for (auto _ : state)
        if (!BuildGameDat())
            state.SkipWithError("game.dat not built");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(tree.dir / "game.dat")));
}
BENCHMARK(BM_BuildGameDat)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_TarArchive(benchmark::State& state)
{
    Tree& tree = TheTree();
    const std::string out = (tree.dir / "data.tar").string();
    const std::string dir = tree.dir.string();
    if (!fs::is_directory(tree.dir / "data")) {
        state.SkipWithError("no data tree");
        return;
    }
    double childMs = 0;
    for (auto _ : state) {
        const pid_t pid = Testing::ForkTiedChild();
        if (pid == 0) {
            execlp("tar", "tar", "-cf", out.c_str(), "-C", dir.c_str(), "data", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage used{};
        if (pid < 0 || wait4(pid, &status, 0, &used) != pid || status != 0)
            state.SkipWithError("tar failed");
        childMs += (double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e6 + double(used.ru_utime.tv_usec) +
                    double(used.ru_stime.tv_usec)) /
                   1000.0;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(out)));
    if (state.iterations() > 0)
        gTarCpuMs.push_back(childMs / double(state.iterations()));
}
BENCHMARK(BM_TarArchive)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("gamedat_build", "BM_BuildGameDat", "BM_TarArchive");
    // By processor time, which other load on the machine does not lengthen.
    if (!gTarCpuMs.empty() && reporter.CpuTime("BM_BuildGameDat") > 0) {
        std::sort(gTarCpuMs.begin(), gTarCpuMs.end());
        std::printf("ratio gamedat_build_cpu = %.3f\n",
                    reporter.CpuTime("BM_BuildGameDat") / gTarCpuMs[gTarCpuMs.size() / 2]);
    }
    std::error_code ec;
    fs::remove_all(TheTree().scratch, ec);
    return 0;
}
