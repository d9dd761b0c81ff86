// The program: the game application in a real window with sound.
#include "platform/CommandLine.h"
#include "platform/ConsoleWriter.h"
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

// How long the end waits for the sound output and the console to let go.
constexpr auto kEndLimit = std::chrono::seconds(2);

// The end, once everything is written (the player files, the settings, the
// log, the report on the console): the console gets the last of its text
// and the sound output closes. Either can hold the end for good (a console
// that takes no more, such as a pipe nobody reads; an output that takes no
// more samples, such as an audio server stopped or suspended, or a device
// unplugged), so they get a short time, the sound on a thread of its own,
// and when they do not finish the process ends all the same, with its exit
// code. SIGTERM or Ctrl+C meanwhile ends it at once, with that code too.
void EndOutputs(SdlAudioDevice* sound, int exitCode)
{
    SdlMessageSink::EndAtSignalWith(exitCode);
    const auto until = std::chrono::steady_clock::now() + kEndLimit;
    std::promise<void> closed;
    std::future<void> done = closed.get_future();
    std::thread closer([sound, &closed] {
        // stdio's own buffers, which the console may not take either. Not
        // every stream: SDL's disk output writes through one of its own.
        std::fflush(stdout);
        std::fflush(stderr);
        if (sound)
            sound->CloseOutput();
        closed.set_value();
    });
    const bool consoleDone = ConsoleWriter::Stderr().Drain(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
    if (!consoleDone || done.wait_until(until) != std::future_status::ready)
        _exit(exitCode);
    closer.join();
}

} // namespace

int main(int argc, char** argv)
{
    // A signal that comes while the game starts finds its handlers.
    SdlMessageSink::CatchEndSignals();
    auto system = SdlWindowSystem::Create();
    if (!system) {
        ConsoleWriter::Stderr().Write("pelleranthe: no window system could be opened\n");
        return 1;
    }
    SetWindowSystem(system.get());
    SetProcessArguments(argc, argv);
    SdlMessageSink sink(system.get());
    SetMessageSink(&sink);
    // Without a sound device the game runs silent.
    const std::shared_ptr<SdlAudioDevice> sound = SdlAudioDevice::Open();
    SoundOutput::SetDevice(sound);
    // What std::exit does, the console and the sound output ended as at the
    // ordinary end.
    SetFatalExitHandler([output = sound.get()](int exitCode) {
        SingletoneBase::DestroyAll();
        EndOutputs(output, exitCode);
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
    EndOutputs(sound.get(), exitCode);
    SetFatalExitHandler(nullptr);
    SoundOutput::SetDevice(nullptr);
    SetMessageSink(nullptr);
    SetWindowSystem(nullptr);
    return exitCode;
}
