// The program: the game application in a real window with sound.
#include "platform/CommandLine.h"
#include "platform/MessageSink.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlMessageSink.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/Singletone.h"
#include "framework/sound/SoundOutput.h"
#include "src/screens/GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace Quib;

namespace {

// How long the end waits for the sound output to let go.
constexpr auto kSoundCloseLimit = std::chrono::seconds(2);

// The end, once everything is written (the player files, the settings, the
// log, the report on the console): the sound output closes. An output that
// takes no more samples (an audio server stopped or suspended, a device
// unplugged) can hold that close for good, so it gets a short time on a
// thread of its own, and when it does not finish the process ends all the
// same, with its exit code. SIGTERM or Ctrl+C meanwhile ends it at once,
// with that code too.
void CloseSoundOutput(SdlAudioDevice* sound, int exitCode)
{
    // Not every stream: SDL's disk output writes through one of its own.
    std::fflush(stdout);
    std::fflush(stderr);
    SdlMessageSink::EndAtSignalWith(exitCode);
    if (!sound)
        return;
    std::promise<void> closed;
    std::future<void> done = closed.get_future();
    std::thread closer([sound, &closed] {
        sound->CloseOutput();
        closed.set_value();
    });
    if (done.wait_for(kSoundCloseLimit) != std::future_status::ready)
        _exit(exitCode);
    closer.join();
}

} // namespace

int main(int argc, char** argv)
{
    auto system = SdlWindowSystem::Create();
    if (!system) {
        std::fprintf(stderr, "pelleranthe: no window system could be opened\n");
        return 1;
    }
    SetWindowSystem(system.get());
    SetProcessArguments(argc, argv);
    SdlMessageSink sink(system.get());
    SetMessageSink(&sink);
    // Without a sound device the game runs silent.
    const std::shared_ptr<SdlAudioDevice> sound = SdlAudioDevice::Open();
    SoundOutput::SetDevice(sound);
    // What std::exit does, the sound output closed as at the ordinary end.
    SetFatalExitHandler([output = sound.get()](int exitCode) {
        SingletoneBase::DestroyAll();
        CloseSoundOutput(output, exitCode);
        std::exit(exitCode);
    });
    int exitCode = 0;
    {
        auto app = std::make_unique<GameApp>();
        app->Initialize();
        app->Run();
        exitCode = app->Lifecycle().ExitCode();
    }
    // The game's singletons (profiles, texts, controllers) write and go
    // while the file layer is still there.
    SingletoneBase::DestroyAll();
    CloseSoundOutput(sound.get(), exitCode);
    SetFatalExitHandler(nullptr);
    SoundOutput::SetDevice(nullptr);
    SetMessageSink(nullptr);
    SetWindowSystem(nullptr);
    return exitCode;
}
