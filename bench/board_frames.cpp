// The frame time of each kind of board of the game at 1024 x 768 in the
// software path: the main menu, the harbour with its chest close-up open,
// a hidden-object level and a movie playing. The game application runs on
// the generated data in a window of SDL's offscreen driver (no display
// needed), 3-D off, without sound, and without waiting for the display's
// refresh. One iteration is one update of the widget tree, the screen
// drawn and the frame presented (the software cursor put on, the frame
// shown in the window). Each board's time is printed as a ratio to five
// full-frame memcpys, as bench_display_frame does, and once more by
// processor time (the "_cpu" ratios, which other load on the machine does
// not lengthen); its split into update, draw and present goes into
// counters (processor ms of the main thread).
//
// The quest scene alone, on a scene made for the purpose, is measured by
// bench_quest_scene_frame; here the scene is the whole board of the game
// with its interface.

#include "framework/widgets/FlashWidget.h"
#include "src/Profiles.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/GameBoard.h"
#include "src/screens/Movie.h"
#include "src/screens/ScreenBoardHooks.h"
#include "bench/FrameCopies.h"
#include "bench/GameRun.h"
#include "bench/RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BOARD_FRAMES_CALLGRIND 1
#endif

using namespace Quib;

namespace {

constexpr int kW = 1024, kH = 768;

// The game on its main menu, and the processor time its frames took:
// update, draw and present added up.
class FrameRun : public GameRun {
public:
    FrameRun() : GameRun(false, true) {}

    // One frame: update, draw, present.
    void Frame()
    {
        const double t0 = ThreadMs();
        Update();
        const double t1 = ThreadMs();
        app->GetWidgetManager()->DrawScreen();
        const double t2 = ThreadMs();
        app->Redraw(nullptr);
        const double t3 = ThreadMs();
        updateMs += t1 - t0;
        drawMs += t2 - t1;
        presentMs += t3 - t2;
        ++frames;
    }
    void ResetTimes()
    {
        updateMs = drawMs = presentMs = 0;
        frames = 0;
    }

    double updateMs = 0, drawMs = 0, presentMs = 0;
    long frames = 0;
};

FrameRun* gRun = nullptr; // the one application of the program
QuietSink* gSink = nullptr;

// Runs the frames of a board made ready by `enter`; `keep` is called between
// iterations (its time not counted) and may start the board's content anew.
void BoardBench(benchmark::State& state, const std::function<bool(FrameRun&)>& enter,
                const std::function<bool(FrameRun&, long)>& keep = nullptr)
{
    FrameRun& run = *gRun;
    if (!run.ok) {
        state.SkipWithError("the application did not reach the main menu in the software path");
        return;
    }
    if (!enter(run)) {
        const std::string error = "the board did not become current; last log line: " + gSink->last;
        state.SkipWithError(error.c_str());
        return;
    }
    BaseBoard* board = run.app->CurrentBoard();
    for (int i = 0; i < 60; ++i)
        run.Frame(); // its animations going, its pictures touched once
    run.ResetTimes();
#ifdef BOARD_FRAMES_CALLGRIND
    // Under callgrind: BENCH_PROFILE_FRAMES=N counts N steady frames of the
    // first board run (with --instr-atstart=no --filter) and ends the program.
    if (const char* prof = std::getenv("BENCH_PROFILE_FRAMES")) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0, n = std::atoi(prof); i < n; ++i)
            run.Frame();
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS;
        std::_Exit(0);
    }
#endif
    long n = 0;
    for (auto _ : state) {
        run.Frame();
        benchmark::ClobberMemory();
        ++n;
        if (keep) {
            state.PauseTiming();
            const bool going = keep(run, n);
            state.ResumeTiming();
            if (!going) {
                state.SkipWithError("the board did not stay");
                break;
            }
        }
        if (run.app->CurrentBoard() != board) {
            state.SkipWithError("the board changed while measured");
            break;
        }
    }
    if (run.frames > 0) {
        state.counters["update_ms"] = run.updateMs / double(run.frames);
        state.counters["draw_ms"] = run.drawMs / double(run.frames);
        state.counters["present_ms"] = run.presentMs / double(run.frames);
    }
}

void BM_MainMenuFrame(benchmark::State& state)
{
    BoardBench(state, [](FrameRun& run) {
        run.app->SwitchToBoard(std::make_unique<MainMenu>());
        return run.Settle<MainMenu>() != nullptr;
    });
}

void BM_SceneCloseUpFrame(benchmark::State& state)
{
    BoardBench(state, [](FrameRun& run) {
        run.app->SwitchToBoard(std::make_unique<GameBoard>("harbour"));
        GameBoard* board = run.Settle<GameBoard>();
        if (!board || !board->scene)
            return false;
        // A later repetition finds the close-up still open in the
        // harbour's scene.
        QstScene& scene = *board->scene;
        const QstField* chest = scene.GetField("chest");
        const auto& shown = scene.onScreenFields;
        if (chest && std::find(shown.begin(), shown.end(), chest) != shown.end())
            return true;
        return scene.AddPopupField("chest", true) != nullptr;
    });
}

void BM_HiddenObjectFrame(benchmark::State& state)
{
    BoardBench(state, [](FrameRun& run) {
        SBackFromHOGData back;
        back.sceneName = "harbour";
        EnterHogLevel("market", back);
        return run.Settle<ISpy>() != nullptr;
    });
}

void BM_MovieFrame(benchmark::State& state)
{
    BoardBench(
        state,
        [](FrameRun& run) {
            SMovieReturnData back;
            back.sceneName = "harbour";
            back.nextScene = "harbour";
            StartMovieBoard("intro", back);
            return run.Settle<Movie>() != nullptr;
        },
        [](FrameRun& run, long n) {
            // Started again well before its end, which would leave the board.
            if (n % 600 != 0)
                return true;
            auto* movie = dynamic_cast<Movie*>(run.app->CurrentBoard());
            return movie && movie->flash && movie->flash->StartAnimation(movie->moviePath);
        });
}

// Five full-frame copies of the back buffer.
void BM_FiveFrameCopies(benchmark::State& state)
{
    RunFiveFrameCopies(state, kW, kH);
}

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->Repetitions(3);
BENCHMARK(BM_SceneCloseUpFrame)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->Repetitions(3);
BENCHMARK(BM_HiddenObjectFrame)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->Repetitions(3);
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->Repetitions(3);
BENCHMARK(BM_FiveFrameCopies)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // No display needed: SDL's offscreen window and its software renderer,
    // unless the caller chose others. Without a GPU, SDL would put the
    // window's own surface on an OpenGL renderer of Mesa's software
    // rasterizer, which costs more than the frame itself: as in the tests,
    // it stays a plain surface.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    GameEnvironment game("board_frames", QUIB_GAME_DATA, false);
    if (!game.ok)
        return 1;
    gSink = &game.sink;
    auto run = std::make_unique<FrameRun>();
    gRun = run.get();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    run.reset();
    gRun = nullptr;
    reporter.PrintRatio("board_frame_main_menu", "BM_MainMenuFrame", "BM_FiveFrameCopies");
    reporter.PrintRatio("board_frame_scene_closeup", "BM_SceneCloseUpFrame", "BM_FiveFrameCopies");
    reporter.PrintRatio("board_frame_hidden_object", "BM_HiddenObjectFrame", "BM_FiveFrameCopies");
    reporter.PrintRatio("board_frame_movie", "BM_MovieFrame", "BM_FiveFrameCopies");
    const std::pair<const char*, const char*> boards[] = {{"main_menu", "BM_MainMenuFrame"},
                                                          {"scene_closeup", "BM_SceneCloseUpFrame"},
                                                          {"hidden_object", "BM_HiddenObjectFrame"},
                                                          {"movie", "BM_MovieFrame"}};
    for (const auto& [name, benchmark] : boards) {
        const double ours = reporter.CpuTime(benchmark);
        const double peer = reporter.CpuTime("BM_FiveFrameCopies");
        if (ours > 0 && peer > 0)
            std::printf("ratio board_frame_%s_cpu = %.3f\n", name, ours / peer);
    }
    benchmark::Shutdown();
    return 0;
}
