#pragma once
// What the preview tools share: the game application run in a real window,
// in the folder the tool was started in.
#include "framework/files/Singletone.h"
#include "platform/CommandLine.h"
#include "platform/MessageSink.h"
#include "platform/sdl/SdlMessageSink.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "src/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Quib {

// Opens the window system, makes the application, initialises and runs it,
// and tears everything down again. The application reads its own options;
// the tool's are not among them. 1 when no window system opens.
inline int RunPreviewApp(const char* toolName, char* argv0, const std::function<std::unique_ptr<GameApp>()>& make)
{
    auto system = SdlWindowSystem::Create();
    if (!system) {
        std::fprintf(stderr, "%s: no window system could be opened\n", toolName);
        return 1;
    }
    SetWindowSystem(system.get());
    std::string stay = "-changedir=\"" + std::filesystem::current_path().string() + "\"";
    char* appArgs[] = {argv0, stay.data()};
    SetProcessArguments(2, appArgs);
    SdlMessageSink sink(system.get());
    SetMessageSink(&sink);
    {
        std::unique_ptr<GameApp> app = make();
        app->Initialize();
        app->Run();
    }
    SingletoneBase::DestroyAll();
    SetMessageSink(nullptr);
    SetWindowSystem(nullptr);
    return 0;
}

} // namespace Quib
