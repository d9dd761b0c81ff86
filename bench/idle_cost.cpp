// What the game costs while the player only looks: the processor time of
// the whole program (every thread, sound included) over some seconds of
// the main menu and of the first scene, as a share of one core, with the
// game pacing, drawing and presenting as it does for a player. It runs in
// a window of a display: a virtual X server (Xvfb) it starts when there is
// none and Xvfb is installed, else SDL's offscreen driver; the renderer is
// the game's own choice (SDL_RENDER_DRIVER chooses another). The first
// line names the road the frames took. QUIB_IDLE_SECONDS sets the seconds
// of each measurement (30 by default); QUIB_IDLE_FULL_SCREEN=1 runs the
// game full screen (the 1024 x 768 frames scaled to the display) instead
// of in its window.
#include "src/screens/GameBoard.h"
#include "bench/GameRun.h"
#include "bench/RecordingReporter.h"
#include "tests/support/TiedChild.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace Quib;

namespace {

// An X server of its own for the run, 1280 x 1024 as a small desktop,
// ending with the benchmark however that ends; `display` is empty when none
// could be started.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int number = 90;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        const std::string name = ":" + std::to_string(number);
        pid = Testing::ForkTiedChild();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            pid = 0;
            return;
        }
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
                display = name;
                return;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~VirtualDisplay()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = 0;
    std::string display;
};

GameRun* gRun = nullptr;
double gSeconds = 30;

// The game's own loop for `seconds`.
void RunLoop(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        gRun->app->AppStep(nullptr);
}

// The board made current by `enter`, a few seconds to settle, then the
// measured seconds: the iteration's processor time is the process's.
void IdleBench(benchmark::State& state, bool (*enter)(GameRun&))
{
    if (!gRun || !gRun->ok) {
        state.SkipWithError("the application did not reach the main menu");
        return;
    }
    if (!enter(*gRun)) {
        state.SkipWithError("the board did not become current");
        return;
    }
    RunLoop(3);
    const int draws = gRun->app->DisplayInterface()->presentCount;
    const double mainThread = ThreadMs();
    for (auto _ : state)
        RunLoop(gSeconds);
    state.counters["draws_per_s"] = double(gRun->app->DisplayInterface()->presentCount - draws) / gSeconds;
    state.counters["main_thread_share"] = (ThreadMs() - mainThread) / 1000.0 / gSeconds;
}

void BM_IdleMainMenu(benchmark::State& state)
{
    IdleBench(state, [](GameRun& run) {
        run.app->SwitchToBoard(std::make_unique<MainMenu>());
        return run.Settle<MainMenu>() != nullptr;
    });
}

void BM_IdleFirstScene(benchmark::State& state)
{
    IdleBench(state, [](GameRun& run) {
        run.app->SwitchToBoard(std::make_unique<GameBoard>("harbour"));
        return run.Settle<GameBoard>() != nullptr;
    });
}

BENCHMARK(BM_IdleMainMenu)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleFirstScene)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const char* seconds = std::getenv("QUIB_IDLE_SECONDS"); seconds && std::atof(seconds) > 0)
        gSeconds = std::atof(seconds);
    std::unique_ptr<VirtualDisplay> xvfb;
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) {
        xvfb = std::make_unique<VirtualDisplay>();
        if (!xvfb->display.empty())
            setenv("DISPLAY", xvfb->display.c_str(), 1);
        else
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 1;
    {
        GameEnvironment game("idle_cost", QUIB_GAME_DATA, true);
        if (game.ok) {
            const char* full = std::getenv("QUIB_IDLE_FULL_SCREEN");
            auto run = std::make_unique<GameRun>(true, false, full && *full == '1');
            run->StartAsRun();
            gRun = run.get();
            RecordingReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const DDInterface* shown = run->app->DisplayInterface();
            std::printf("idle_cost: %s%s, presenter %s, %s %d x %d\n", SDL_GetCurrentVideoDriver(),
                        xvfb && !xvfb->display.empty() ? " (Xvfb 1280 x 1024)" : "",
                        shown && shown->GetPresenter() ? shown->GetPresenter()->Name().c_str() : "none",
                        run->app->Screen().Windowed() ? "windowed" : "full screen", int(run->app->Screen().AppWidth()),
                        int(run->app->Screen().AppHeight()));
            run.reset();
            gRun = nullptr;
            // Processor time over wall time: the share of one core.
            for (const auto& [name, benchmark] : {std::pair{"idle_main_menu", "BM_IdleMainMenu"},
                                                  std::pair{"idle_first_scene", "BM_IdleFirstScene"}}) {
                const double cpu = reporter.CpuTime(benchmark), real = reporter.Time(benchmark);
                if (cpu > 0 && real > 0)
                    std::printf("ratio %s = %.3f\n", name, cpu / real);
            }
            status = 0;
        }
    }
    benchmark::Shutdown();
    return status;
}
