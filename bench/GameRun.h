#pragma once
// The game application on the generated data in an SDL window, for the
// benchmarks that run the whole game: a scratch home for its settings,
// profiles and log, SDL's window system, a quiet message sink, and the
// application brought to its main menu. Only programs that link SDL
// include this.
#include "framework/app/DDInterface.h"
#include "framework/files/Singletone.h"
#include "framework/sound/SoundOutput.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/MessageSink.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/screens/GameApp.h"
#include "src/screens/MainMenu.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace Quib {

// Keeps the game's log lines and boxes off the benchmark's output; counts
// the lines so that a run that went wrong can say so.
class QuietSink : public MessageSink {
public:
    void DebugOutput(std::string_view text) override
    {
        ++lines;
        last = text;
    }
    int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override
    {
        std::fprintf(stderr, "message box \"%.*s\": %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                     text.data());
        return DefaultAnswer(style);
    }
    long lines = 0;
    std::string last;
};

// The calling thread's processor time in ms: unlike the wall clock, not
// lengthened when other programs take the processor.
inline double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The generated data (QUIB_GAME_DATA in the environment names another
// folder) as the working folder, a scratch home, SDL's window system and
// the quiet sink, until the object goes. `ok` tells whether all is there.
class GameEnvironment {
public:
    GameEnvironment(const char* program, const std::string& builtData, bool sound)
    {
        const char* data = std::getenv("QUIB_GAME_DATA");
        const std::string dataFolder = data && *data ? data : builtData;
        if (!std::filesystem::exists(std::filesystem::path(dataFolder) / "res" / "game.ini")) {
            std::fprintf(stderr, "%s: no generated data in %s (build the target game_data)\n", program,
                         dataFolder.c_str());
            return;
        }
        std::string pattern = std::string("/tmp/") + program + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        home = pattern;
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string dir = home + "/" + name;
            std::filesystem::create_directories(dir);
            setenv(name, dir.c_str(), 1);
        }
        system = SdlWindowSystem::Create();
        if (!system) {
            std::fprintf(stderr, "%s: SDL's window system could not be opened\n", program);
            return;
        }
        SetWindowSystem(system.get());
        const char* arguments[] = {program};
        SetProcessArguments(1, arguments);
        SetMessageSink(&sink);
        if (sound)
            SoundOutput::SetDevice(std::shared_ptr<AudioDevice>(SdlAudioDevice::Open()));
        std::filesystem::current_path(dataFolder);
        ok = true;
    }
    ~GameEnvironment()
    {
        if (system) {
            SingletoneBase::DestroyAll();
            SoundOutput::SetDevice(nullptr);
            SetMessageSink(nullptr);
            ClearProcessArguments();
            SetWindowSystem(nullptr);
        }
        system.reset();
        std::filesystem::current_path("/");
        if (!home.empty())
            std::filesystem::remove_all(home);
    }

    bool ok = false;
    std::string home;
    QuietSink sink;
    std::unique_ptr<SdlWindowSystem> system;
};

class BenchApp : public GameApp {
public:
    explicit BenchApp(bool sound) { Volumes().SetSoundDisabled(!sound); }
    bool KeepWorkingDirectory(const std::string&) override { return true; }
};

// The game application in its own window, on its main menu (past the
// logos), until the object goes. In the software path (3-D off), full
// screen when asked (else as the game chooses); `work` measures the work alone: no wait for the
// display's refresh, before a draw or in a present, where the game would
// wait.
class GameRun {
public:
    GameRun(bool sound, bool work, bool fullScreen = false)
    {
        app = std::make_unique<BenchApp>(sound);
        app->RegistryWriteDWord("Is3D", 0);
        if (fullScreen)
            app->RegistryWriteDWord("ScreenMode", 1);
        app->Initialize();
        if (work) {
            app->Timing().SetWaitForVSync(false);
            // Full screen with smooth updates, the game asks the presenter
            // to wait for the display's refresh (SDL's software renderer
            // waits out a refresh interval on the clock): here a present
            // shows the frame and returns.
            if (app->DisplayInterface() && app->DisplayInterface()->GetPresenter() &&
                !app->DisplayInterface()->GetPresenter()->SetVSync(false))
                std::fprintf(stderr, "the presenter keeps waiting for the refresh\n");
        }
        app->WindowState().SetActive(true); // the window has the focus: the boards do not pause
        app->OnGotFocus();
        app->GetWidgetManager()->OnAppFocusGained();
        ok = app->DisplayInterface() && !app->DisplayInterface()->is3D && app->DisplayInterface()->screenImage;
        app->SwitchToBoard(std::make_unique<MainMenu>());
        ok = ok && Settle<MainMenu>();
        if (!ok) {
            const BaseBoard* board = app->CurrentBoard();
            std::fprintf(stderr, "the start ended on %s (display %s, 3-D %d, transition %d, loading %d)\n",
                         board ? typeid(*board).name() : "no board",
                         app->DisplayInterface() ? "made" : "missing",
                         app->DisplayInterface() ? int(app->DisplayInterface()->is3D) : -1,
                         app->Transformer() != nullptr, app->GetLoadingScreen() != nullptr);
        }
    }
    ~GameRun()
    {
        // A board showing a scene goes before the scenes do.
        if (app && app->CurrentBoard() && !dynamic_cast<MainMenu*>(app->CurrentBoard())) {
            app->SwitchToBoard(std::make_unique<MainMenu>());
            Settle<MainMenu>();
        }
        QstGameControllerScene::Instance().ClearLevels();
        app.reset();
    }

    // As the game's own run starts its loop: the cursor thread, the window
    // shown and brought forward.
    void StartAsRun()
    {
        app->StartCursorThread();
        if (Window* window = app->MainWindow()) {
            window->Show(ShowCommand::Show);
            window->SetForeground();
        }
        app->WindowState().EnterMainLoop(TimeGetTime());
    }

    // One update and the deferred deletes.
    void Update()
    {
        app->DoUpdateFrames();
        app->ProcessDeferredDeletes();
    }
    bool StepUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Update();
            // The boards' time is the real time between updates (and a
            // loading thread works meanwhile).
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The board once it is current, loaded and its transition done.
    template <class Board>
    Board* Settle()
    {
        StepUntil([&] {
            return dynamic_cast<Board*>(app->CurrentBoard()) && !app->Transformer() && !app->GetLoadingScreen();
        });
        return dynamic_cast<Board*>(app->CurrentBoard());
    }

    std::unique_ptr<BenchApp> app;
    bool ok = false;
};

} // namespace Quib
