// The player's profile as the recorded playthrough plays back: how often a
// minute of play (update time) the game puts the file in place, and what
// one write costs (the moment stored, the file made, flushed to the disk
// and renamed over the old one) beside a look that finds nothing new (the
// moment stored and compared with the file), which the game makes once a
// second while nothing changes.
#include "framework/app/QuibAppBase.h"
#include "framework/files/Singletone.h"
#include "framework/sound/SoundOutput.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/CommandLine.h"
#include "platform/MessageSink.h"
#include "platform/WindowSystem.h"
#include "platform/headless/CapturingSink.h"
#include "platform/headless/FakeClock.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "src/GameControllerCommon.h"
#include "src/Profiles.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/screens/GameApp.h"
#include "src/screens/MainMenu.h"
#include "src/ui/HintTimer.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Quib;

namespace {

namespace fs = std::filesystem;

// The updates at which a profile file was put in place; counted while set.
std::vector<int>* gWrites = nullptr;
GameApp* gGame = nullptr;

} // namespace

// Every file the program puts in place passes here.
extern "C" int rename(const char* from, const char* to)
{
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && gWrites && gGame && gGame->WindowState().InMainLoop() && to &&
        fs::path(to).extension() == ".prf")
        gWrites->push_back(gGame->Timing().UpdateCount());
    return result;
}

namespace {

// The game as the playthrough test replays it: nothing drawn, the folders
// of a scratch home.
class ReplayApp : public GameApp {
public:
    ReplayApp() { Screen().SetAuto3D(false); }
    bool KeepWorkingDirectory(const std::string&) override { return true; }
    bool DrawDirtyStuff() override
    {
        Timing().NoteDrawSkipped();
        return false;
    }
};

struct Replay {
    std::string home;
    std::unique_ptr<ScopedFakeClock> clock;
    std::unique_ptr<HeadlessWindowSystem> windows;
    CapturingSink sink;
    std::unique_ptr<ReplayApp> app;
    std::vector<int> writes;
    int updates = 0;
    bool ok = false;
};

// The recorded playthrough played back to its end; the game is kept, its
// profile loaded, for the write benchmarks.
Replay& ThePlaythrough()
{
    static Replay replay;
    static const bool played = [] {
        const char* data = std::getenv("QUIB_GAME_DATA");
        const std::string dataFolder = data && *data ? data : QUIB_GAME_DATA;
        const std::string demo = std::string(QUIB_TEST_DATA) + "/playthrough/playthrough.dmo";
        if (!fs::exists(fs::path(dataFolder) / "res" / "game.ini") || !fs::exists(demo)) {
            std::fprintf(stderr, "profile_writes: no generated data in %s or no %s\n", dataFolder.c_str(),
                         demo.c_str());
            return false;
        }
        std::string pattern = "/tmp/profile_writes.XXXXXX";
        if (!mkdtemp(pattern.data()))
            return false;
        replay.home = pattern;
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            fs::create_directories(replay.home + "/" + name);
            setenv(name, (replay.home + "/" + name).c_str(), 1);
        }
        // The data as the game sees it: a copy it may write into.
        fs::copy(dataFolder, replay.home + "/game", fs::copy_options::recursive);
        fs::current_path(replay.home + "/game");
        replay.clock = std::make_unique<ScopedFakeClock>(100000);
        replay.windows = std::make_unique<HeadlessWindowSystem>();
        SetWindowSystem(replay.windows.get());
        SetMessageSink(&replay.sink);
        SoundOutput::SetDevice(std::make_shared<HeadlessAudioDevice>());
        const std::string demoArgument = "-demofile=" + demo;
        const char* arguments[] = {"pelleranthe", "-play", demoArgument.c_str()};
        SetProcessArguments(3, arguments);

        replay.app = std::make_unique<ReplayApp>();
        gGame = replay.app.get();
        // As the recording began: the process's hint timer and sea made anew.
        GetHintTimer();
        QstSeaLayer::SetSeaClock(0.0f);
        replay.app->Initialize();
        GetHintTimer() = HintTimer();
        if (!replay.app->Lifecycle().Initialized())
            return false;
        gWrites = &replay.writes;
        replay.app->Run();
        gWrites = nullptr;
        replay.updates = replay.app->Timing().UpdateCount();
        return Profiles::Instance().LoadCurrent();
    }();
    replay.ok = played;
    return replay;
}

// A write of the moment: the player's time played moves on, so that each
// save finds something new.
void BM_ProfileWrite(benchmark::State& state)
{
    if (!ThePlaythrough().ok) {
        state.SkipWithError("no playthrough");
        return;
    }
    Profiles& profiles = Profiles::Instance();
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    for (auto _ : state) {
        player.timePlayed += 1.0f;
        benchmark::DoNotOptimize(profiles.SaveCurrent());
    }
}
BENCHMARK(BM_ProfileWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The once-a-second look while nothing changes.
void BM_ProfileLookNothingNew(benchmark::State& state)
{
    if (!ThePlaythrough().ok) {
        state.SkipWithError("no playthrough");
        return;
    }
    Profiles& profiles = Profiles::Instance();
    profiles.SaveCurrent();
    for (auto _ : state)
        benchmark::DoNotOptimize(profiles.SaveCurrent());
}
BENCHMARK(BM_ProfileLookNothingNew)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void Finish()
{
    Replay& replay = ThePlaythrough();
    if (replay.app) {
        ReplayApp& app = *replay.app;
        app.Demo().StopPlaying();
        if (app.Lifecycle().Initialized() && !dynamic_cast<MainMenu*>(app.CurrentBoard())) {
            app.SwitchToBoard(std::make_unique<MainMenu>());
            for (int i = 0; i < 5000 && !dynamic_cast<MainMenu*>(app.CurrentBoard()); ++i) {
                replay.clock->Advance(10);
                app.DoUpdateFrames();
                app.ProcessDeferredDeletes();
            }
        }
        if (dynamic_cast<MainMenu*>(app.CurrentBoard()))
            QstGameControllerScene::Instance().ClearLevels();
        replay.app.reset();
        gGame = nullptr;
    }
    SoundOutput::SetDevice(nullptr);
    SingletoneBase::DestroyAll();
    ClearProcessArguments();
    SetMessageSink(nullptr);
    SetWindowSystem(nullptr);
    replay.windows.reset();
    replay.clock.reset();
    fs::current_path("/");
    if (!replay.home.empty())
        fs::remove_all(replay.home);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const Replay& replay = ThePlaythrough();
    if (replay.ok) {
        const double minutes = double(replay.updates) * double(replay.app->Timing().PeriodMs()) / 60000.0;
        std::printf("profile writes: %zu in the recorded playthrough's %d updates (%.2f minutes of play): %.1f a "
                    "minute\n",
                    replay.writes.size(), replay.updates, minutes, double(replay.writes.size()) / minutes);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Finish();
    return replay.ok ? 0 : 1;
}
