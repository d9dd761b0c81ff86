/*
 * Passes the developer host's requests on to the application object and its parts. Timing
 * controls, display changes, screenshots and message boxes go straight through, and the queries
 * read the configuration, screen, lifecycle, threads, demo and sound manager. No method keeps
 * state of its own: each answer is taken fresh from one of these parts when it is asked.
 */
#include "framework/app/AppDeveloperHost.h"

#include "framework/app/QuibAppBase.h"
#include "framework/files/PathUtils.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/sound/SoundManager.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"

#include <functional>
#include <thread>

namespace Quib {

void AppDeveloperHost::ResetUpdateTimer()
{
    app.ResetUpdateTimer();
}

void AppDeveloperHost::SetStepMode(int mode)
{
    app.Timing().SetStepMode(mode);
}

double AppDeveloperHost::GetUpdateSpeed()
{
    return app.Timing().UpdateSpeed();
}

void AppDeveloperHost::SetUpdateSpeed(double speed)
{
    app.Timing().SetUpdateSpeed(speed);
}

void AppDeveloperHost::ChangeDisplay(bool is3D)
{
    app.ChangeDisplay(is3D, true);
}

void AppDeveloperHost::TakeScreenshot()
{
    app.TakeScreenshot();
}

void AppDeveloperHost::ShowMessageBoxA(const std::string& text, const std::string& caption)
{
    app.ShowMessageBoxA(text, caption, MB_OK);
}

TextureUsage AppDeveloperHost::GetTextureUsage(const MemoryImage& image)
{
    // An image with no texture data, or whose texture format is 0, reports an empty usage.
    if (!image.textureData || image.textureData->format == 0)
        return {};
    return {image.textureData->textureMemory, image.textureData->format};
}

int AppDeveloperHost::GetNumSounds()
{
    // Without a sound manager the count is 0.
    return app.GetSoundManager() ? app.GetSoundManager()->GetNumSounds() : 0;
}

std::string AppDeveloperHost::GetProductName()
{
    return app.Config().ProductKey();
}

std::string AppDeveloperHost::GetProductVersion()
{
    return app.Config().ProductVersion();
}

uint32_t AppDeveloperHost::GetRunningTimeMs()
{
    // Milliseconds since the lifecycle was constructed. The unsigned subtraction stays right
    // across a tick-count wrap: a load time of 4294967000 and a now of 296 give 592.
    return GetTickCount() - app.Lifecycle().LoadTime();
}

bool AppDeveloperHost::IsWindowed()
{
    return app.Screen().Windowed();
}

uint32_t AppDeveloperHost::GetMainThreadId()
{
    // Thread ids have no number here: the hash of the main thread's id
    // names it.
    return uint32_t(std::hash<std::thread::id>{}(app.Threads().MainThreadId()));
}

std::string AppDeveloperHost::GetDataFolder()
{
    const std::string folder = Utf16ToUtf8(GetFolderWithSlash());
    // When no folder is found, the working directory with a trailing slash is returned instead.
    return folder.empty() ? AddTrailingSlash(GetCurrentDir()) : folder;
}

bool AppDeveloperHost::GetDemoClock(DemoClock& clock)
{
    // The clock is filled only during playback; otherwise it is left untouched and false is
    // returned.
    if (!app.Demo().Playing())
        return false;
    clock.demoLength = app.Demo().DemoLength();
    clock.updateCount = app.Timing().UpdateCount();
    clock.framePeriodMs = app.Timing().FramePeriodMs();
    return true;
}

} // namespace Quib
