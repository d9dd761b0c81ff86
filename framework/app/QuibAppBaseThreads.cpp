// The cursor and loading threads, cursors, screen modes, volumes, shared
// images, screenshots and the debug keys of the loop.
#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PathUtils.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Quib {

// ---- Cursor thread

void QuibAppBase::StartCursorThread()
{
    // The threads object gets the body to run and a test on lifecycle.Exiting().
    threads.StartCursorThread([this] { CursorThreadProc(); }, [this] { return lifecycle.Exiting(); });
}

void QuibAppBase::StopCursorThread()
{
    threads.StopCursorThread();
}

bool QuibAppBase::CursorClientPosition(int& x, int& y)
{
    // During playback the replayed position is used and the call always succeeds.
    if (demo.Playing()) {
        demo.ReplayedMousePosition(x, y);
        return true;
    }
    // mainWindow is read under MainWindowMutex; without a window there is no position.
    std::lock_guard lock(threads.MainWindowMutex());
    if (!mainWindow)
        return false;
    mainWindow->GetLastMousePosition(x, y);
    return true;
}

void QuibAppBase::CursorThreadProc()
{
    int x = 0, y = 0;
    DDInterface* target = display.get();
    // Short-circuiting means the position is asked for only when a display exists and
    // CursorMayMove allows it.
    if (target && timing.CursorMayMove(TimeGetTime()) && CursorClientPosition(x, y)) {
        const uint64_t position = PackCursorPosition(x, y);
        // x and y are packed into one 64-bit value, so they change together in one atomic store.
        // The store is skipped when that spot is already drawn.
        if (position != target->drawnCursorPosition.load())
            target->cursorPosition.store(position);
    }
}

// ---- Loading thread

void QuibAppBase::StartLoadingThread()
{
    threads.StartLoadingThread([this] { LoadingThreadMain(); });
}

void QuibAppBase::LoadingThreadMain()
{
    LoadingThreadProc();
    // The time is taken after LoadingThreadProc returns, counted in GetTickCount milliseconds from
    // lifecycle.LoadTime().
    OutputDebugString(StrFormat("Resource Loading Time: %d\r\n", int(GetTickCount() - lifecycle.LoadTime())));
}

void QuibAppBase::WaitForLoadingThread()
{
    threads.WaitForLoadingThread();
}

double QuibAppBase::GetLoadingProgress()
{
    return threads.LoadingProgress();
}

// ---- Cursors

bool QuibAppBase::SetCustomCursorImage(int cursorNumber, Image* image)
{
    return cursors.SetCustomCursorImage(cursorNumber, image);
}

void QuibAppBase::RefreshCursor()
{
    if (!display)
        return;
    CursorSituation situation;
    // Only the arrow shows while the window is hidden or the mouse is outside it.
    situation.arrowOnly = window.Hidden() || !window.MouseInside();
    situation.demoPlaying = demo.Playing();
    if (situation.demoPlaying) {
        int x = 0, y = 0;
        if (mainWindow)
            mainWindow->GetLastMousePosition(x, y);
        const Rect& area = display->presentRect;
        // The test is half-open: with x = 0 and width 800, columns 0 to 799 are inside and 800 is
        // not.
        situation.pointerOverApp = x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
    }
    // A changed cursor asks for a present so that it gets drawn.
    if (cursors.Show(GetWindowSystem().Cursors(), *display, situation))
        timing.RequestPresent();
}

void QuibAppBase::EnableCustomCursors(bool enable)
{
    cursors.SetCustomCursors(enable);
    RefreshCursor();
}

// ---- Display and screen mode

DDInterface* QuibAppBase::ChangeDisplay(bool is3D, bool reinitialise)
{
    if (!display)
        return nullptr;
    // When the mode already matches, nothing changes and no switch is noted.
    if (display->is3D == is3D)
        return display.get();
    screen.NoteSwitched3D();
    display->is3D = is3D;
    // Without reinitialise, only the flag and the noted switch change; the display is not rebuilt
    // here.
    if (!reinitialise)
        return display.get();
    const int result = InitDisplay();
    if (result != RESULT_OK) {
        // A failed 3D start falls back to 2D. A failed 2D start cannot recurse further and ends in
        // the fatal error.
        if (is3D)
            return ChangeDisplay(false, true);
        ShowFatalErrorW(GetStringEntry("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                        Utf8ToUtf16(DisplayResultName(result)) + u" " + Utf8ToUtf16(display->errorText));
        FatalExit(kFatalExitCode);
        return display.get();
    }
    // On success the images are rebuilt, the widgets take the new screen image, and everything is
    // invalidated.
    RefreshAllImages();
    widgetManager->screenImage = display->screenImage.get();
    widgetManager->InvalidateAll();
    return display.get();
}

void QuibAppBase::SwitchScreenMode(bool wantWindow, bool is3D, bool force)
{
    // When Switch reports no change, only the display is rebuilt and the window is kept.
    if (!screen.Switch(wantWindow, force)) {
        ChangeDisplay(is3D, true);
        return;
    }
    ChangeDisplay(is3D, false);
    CreateMainWindow();
    if (mainWindow) {
        // While a URL is being opened, the new window is shown without taking focus.
        if (window.UrlOpening()) {
            mainWindow->Show(ShowCommand::ShowNoActivate);
        } else {
            mainWindow->Show(ShowCommand::ShowNormal);
            mainWindow->SetForeground();
        }
    }
    // The sound manager is told about the newly created window.
    if (soundManager)
        soundManager->SetCooperativeWindow(mainWindow.get());
    ResetUpdateTimer();
}

void QuibAppBase::SwitchScreenModeWindowed(bool wantWindow)
{
    // The current 3D setting is kept; with no display, 2D is asked for.
    SwitchScreenMode(wantWindow, display && display->is3D, false);
}

void QuibAppBase::RefreshScreenMode()
{
    // force makes Switch act even when the wanted mode is already in use.
    SwitchScreenMode(screen.WindowedWanted(), display && display->is3D, true);
}

void QuibAppBase::UseVideoMemoryBackBuffer(bool use)
{
    if (!screen.UseVideoMemoryBackBuffer(use) || !display)
        return;
    display->UseVideoMemoryBackBuffer(use);
    widgetManager->screenImage = display->screenImage.get();
    widgetManager->InvalidateAll();
}

void QuibAppBase::HideApp()
{
    // Only the music object is silenced; the volumes object keeps its setting, so ApplyVolumes can
    // bring it back.
    if (musicInterface)
        musicInterface->SetVolume(0);
    if (mainWindow)
        mainWindow->Show(ShowCommand::Hide);
    window.Hide();
    RefreshCursor();
}

// ---- Volumes

void QuibAppBase::SetMusicVolume(double volume)
{
    volumes.SetMusicVolume(volume);
    // volumes keeps the volume as set, while the music gets volumes.Audible of it.
    if (musicInterface)
        musicInterface->SetVolume(volumes.Audible(volume));
}

void QuibAppBase::SetSfxVolume(double volume)
{
    volumes.SetSfxVolume(volume);
    if (soundManager)
        soundManager->SetVolume(volumes.Audible(volume));
}

void QuibAppBase::ApplyVolumes()
{
    SetMusicVolume(volumes.MusicVolume());
    SetSfxVolume(volumes.SfxVolume());
}

void QuibAppBase::Mute(bool automatic)
{
    volumes.Mute(automatic);
    // Both volumes are set again through their setters, so music and sound pick up the new mute
    // state.
    ApplyVolumes();
}

void QuibAppBase::Unmute(bool automatic)
{
    volumes.Unmute(automatic);
    ApplyVolumes();
}

bool QuibAppBase::IsMuted()
{
    return volumes.IsMuted();
}

double QuibAppBase::GetMusicVolume()
{
    return volumes.MusicVolume();
}

double QuibAppBase::GetSfxVolume()
{
    return volumes.SfxVolume();
}

double QuibAppBase::GetMasterVolume()
{
    return soundManager ? soundManager->GetMasterVolume() : 0.0;
}

void QuibAppBase::SetMasterVolume(double volume)
{
    if (soundManager)
        soundManager->SetMasterVolume(volume);
}

void QuibAppBase::PlaySample(int id, int pan)
{
    // Negative ids stop here, before the unsigned cast would turn -1 into a huge id.
    if (!soundManager || id < 0)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(unsigned(id))) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

void QuibAppBase::PlaySample(int id)
{
    if (!soundManager || id < 0)
        return;
    if (SoundInstance* instance = soundManager->GetSoundInstance(unsigned(id)))
        instance->Play(false, true);
}

// ---- Shared images

SharedImageRef QuibAppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* created)
{
    return sharedImages.GetSharedImage(fileName, variant, created);
}

void QuibAppBase::PurgeReleasedSharedImages()
{
    sharedImages.PurgeReleasedSharedImages();
}

// ---- Screenshots and debug keys

std::string QuibAppBase::TakeScreenshot()
{
    if (!display || !display->drawSurface)
        return {};
    // Screenshots go to an "_screenshots" folder under the application folder, or under the
    // current directory when that is empty. Backslashes are turned to '/'.
    std::string folder = Utf16ToUtf8(GetFolderWithSlash());
    if (folder.empty())
        folder = AddTrailingSlash(GetCurrentDir());
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "_screenshots";
    MkdirTree(folder);
    folder += '/';

    int highest = 0;
    std::error_code error;
    // With the error_code overload, an unlistable folder gives an empty loop, and numbering starts
    // at 1.
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = file.path().filename().string();
        int number = 0;
        char rest[8] = {};
        // Only names of the form image<N>.png count: at least "image", one digit and ".png", so
        // longer than 9 characters. "image12.png" gives 12, while "image12.png.bak" leaves
        // ".png.ba" in rest and is skipped.
        if (name.size() > 9 && name.compare(0, 5, "image") == 0 &&
            std::sscanf(name.c_str() + 5, "%d%7s", &number, rest) == 2 && std::string(rest) == ".png")
            highest = std::max(highest, number);
    }

    // The DDImage borrows the display's draw surface and is detached before it goes out of scope.
    DDImage lent(display.get());
    lent.AttachSurface(display->drawSurface);
    ImageLib::Image picture;
    picture.width = lent.width;
    picture.height = lent.height;
    // The max with 1 keeps the buffer non-empty for a zero-sized surface.
    picture.pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(std::max(lent.width, 1)) *
                                                                size_t(std::max(lent.height, 1)));
    std::string path = folder + "image" + std::to_string(highest + 1) + ".png";
    // A failed read or write returns an empty path.
    if (!lent.ReadPictureInto(picture.pixels.get()) || !ImageLib::WritePng(path, &picture))
        path.clear();
    lent.AttachSurface(nullptr);
    ResetUpdateTimer();
    return path;
}

bool QuibAppBase::DebugKey(int key)
{
    return developerTools.DebugKey(*this, key);
}

} // namespace Quib
