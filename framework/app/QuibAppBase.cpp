/*
 * Builds, starts, runs and tears down the application object. The constructor registers this
 * object globally. Initialize runs the start-up in order: data folder, command line, paks, demo,
 * settings, single instance, windows, sound, hooks. Run drives the main loop. RequestExit and the
 * destructor carry out the orderly exit and release the owned parts in dependency order. It also
 * makes display images from picture files and keeps dialogMap and dialogList in step. It maps
 * dialog buttons to application button ids. gQuibAppBase and the fatal-exit handler are
 * process-wide; the image set is walked only under ImageSetLock.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/app/RegistryString.h"
#include "framework/graphics/D3DResult.h"

#include "framework/app/AppDeveloperHost.h"
#include "framework/app/DDInterface.h"
#include "framework/app/DisplayTester.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PathUtils.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/Random.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/SettingsFile.h"
#include "platform/SingleInstance.h"
#include "platform/TextCodecs.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Quib {

// Set by the constructor; the destructor clears it only while it still points at that object.
QuibAppBase* gQuibAppBase = nullptr;

namespace {

std::mutex gFatalExitMutex;
FatalExitHandler gFatalExitHandler;

} // namespace

void SetFatalExitHandler(FatalExitHandler handler)
{
    std::lock_guard lock(gFatalExitMutex);
    gFatalExitHandler = std::move(handler);
}

QuibAppBase::QuibAppBase()
{
    // Entry i is min(i, 255), with i up to 510 for two 8-bit values: 200 + 100 reads entry 300,
    // which is 255, while 100 + 50 reads 150.
    for (int i = 0; i < 512; ++i)
        addClampTable[i] = static_cast<uint8_t>(std::min(i, 255));
    ImageLib::LoadJ2kCodec();

    config.SetProductVersion(GetProductVersion(ExecutablePath()));

    // Each global registration made here is undone in the destructor only when it still names this
    // object.
    gQuibAppBase = this;
    SetDefaultImageRegistry(this);
    widgetManager = std::make_unique<WidgetManager>(this);
    resourceManager = std::make_unique<ResourceManager>(this);
    // DeveloperTools uses this host unless a test sets its own host.
    developerTools.appHost = std::make_unique<AppDeveloperHost>(*this);
    SetWidgetApp(this);
    // The 3-D device's last error text goes to the registry (Test3D\RuntimeError).
    SetD3DRuntimeErrorWriter([this](const std::string& name, const std::string& value) {
        RegistryWriteString(
            [this](std::string_view valueName, uint32_t type, const void* data, size_t size) {
                return RegistryWrite(std::string(valueName), type, static_cast<const uint8_t*>(data),
                                     uint32_t(size));
            },
            name, value);
    });
}

std::u16string QuibAppBase::GetStringEntry(const std::string& id, const std::u16string& defaultText) const
{
    return config.StringEntry(id, defaultText);
}

void QuibAppBase::FatalExit(int exitCode)
{
    // The cursor thread is stopped first, whether the process then ends or a test handler is
    // called.
    StopCursorThread();
    FatalExitHandler handler;
    {
        std::lock_guard lock(gFatalExitMutex);
        // The handler is copied under the lock and called outside it, so it may call
        // SetFatalExitHandler itself without deadlock.
        handler = gFatalExitHandler;
    }
    // With a handler FatalExit returns, so each caller must return straight after it.
    if (handler) {
        handler(exitCode);
        return;
    }
    std::exit(exitCode);
}

void QuibAppBase::Initialize()
{
    threads.NoteMainThread();
    // Exiting is checked after each step that can begin the exit, so start-up stops where the exit
    // was asked for.
    if (lifecycle.Exiting())
        return;

    // The per-user data folder; a relative demo file name goes into it.
    SetFolderWithSlash(Utf8ToUtf16(config.DataFolder()));
    demo.PlaceFileInDataFolder();

    if (!config.CommandLineRead())
        ReadCommandLine();
    if (lifecycle.Exiting())
        return;
    // Unless the hook keeps it, the working directory becomes the program folder; the previous
    // directory is not restored.
    if (!KeepWorkingDirectory(config.ProgramFolder()) && !config.ProgramFolder().empty()) {
        std::u16string previous;
        PushCurrentDirectoryW(previous, Utf8ToUtf16(config.ProgramFolder()));
    }
    GlobalPakInterface().AddPakFile("main.pak");

    // The demo comes before the settings: a replayed run reads its settings
    // and draws its random numbers as the recorded one did.
    lifecycle.SeedRandom(GetTickCount());
    if (demo.Playing()) {
        std::string error;
        // Playback is stopped before the error is shown and the process ends.
        if (!OpenDemoFile(error)) {
            demo.StopPlaying();
            ShowFatalErrorA(error);
            FatalExit(kFatalExitCode);
            return;
        }
    }

    BeforeSettingsHook();
    LoadRegistrySettings();

    // A false claim means another copy holds the lock. OnAlreadyRunning ends this process, or
    // under a test handler marks it as exiting.
    if (!lifecycle.ClaimInstance(config.ProductKey())) {
        OnAlreadyRunning();
        if (lifecycle.Exiting())
            return;
    }

    WindowSystem& windows = GetWindowSystem();
    invisibleWindow = windows.CreateInvisibleWindow(config.WindowTitle());
    invisibleWindow->SetProcedure(this);

    cursors.CreateBuiltinCursors(windows.Cursors());
    BeforeCreateWindowHook();

    // The widget manager takes the application size before any window exists: 800 x 600 gives the
    // rects (0, 0, 800, 600).
    widgetManager->width = screen.AppWidth();
    widgetManager->height = screen.AppHeight();
    widgetManager->widgetSpaceRect = Rect(0, 0, screen.AppWidth(), screen.AppHeight());
    widgetManager->windowRect = Rect(0, 0, screen.AppWidth(), screen.AppHeight());

    const ScreenMetrics metrics = windows.Screen();
    // Full screen is forced when the application size is larger than the screen's metrics.
    screen.ForceFullScreenWhenTooLarge(metrics.width, metrics.height);

    // A failed CreateMainWindow is fatal only when no main window exists; otherwise start-up just
    // stops.
    if (!CreateMainWindow()) {
        if (!mainWindow) {
            ShowFatalErrorW(GetStringEntry("FAILED_CREATE_WINDOW", u"Failed to create the main window."));
            FatalExit(kFatalExitCode);
        }
        return;
    }
    if (lifecycle.Exiting())
        return;
    if (demo.Playing())
        ReadDemoScreenMode();

    // A sound manager already in place is kept; either way the stored volumes are applied next.
    if (!soundManager)
        soundManager = volumes.CreateSoundManager(mainWindow.get());
    SetSfxVolume(volumes.SfxVolume());
    musicInterface = CreateMusicInterface(invisibleWindow.get());
    SetMusicVolume(volumes.MusicVolume());

    if (lifecycle.ScreenSaverMode()) {
        // Cursor 11 in screen-saver mode, refreshed right after the write as every writer of the
        // cursor number must do.
        cursors.SetCursorNum(11);
        RefreshCursor();
    }
    InitHook();
    // Marked initialised only after InitHook, as the last step.
    lifecycle.MarkInitialized();
}

void QuibAppBase::OnAlreadyRunning()
{
    // With single instance off, a second copy simply runs on.
    if (!lifecycle.SingleInstanceOn())
        return;
    lifecycle.NotifyFirstCopy();
    FatalExit(0);
    // Only a test's exit handler gets here: this copy is done all the same.
    lifecycle.BeginExit();
}

void QuibAppBase::Run()
{
    if (lifecycle.Exiting())
        return;
    StartCursorThread();
    if (threads.StartLoadingOnRun())
        StartLoadingThread();
    if (mainWindow) {
        mainWindow->Show(ShowCommand::Show);
        mainWindow->SetForeground();
    }
    // The 1 ms timer resolution asked for here is given back by TimeEndPeriod once the loop has
    // ended.
    TimeBeginPeriod(1);

    // start is used both to enter the loop and to measure the run; unsigned subtraction stays
    // right across a tick-count wrap.
    const uint32_t start = TimeGetTime();
    window.EnterMainLoop(start);
    RunMainLoop();

    // Widgets queued during the last step are deleted before the loop is left and the loading
    // thread is joined.
    ProcessDeferredDeletes();
    window.LeaveMainLoop();
    WaitForLoadingThread();

    timing.WriteStatistics(TimeGetTime() - start);

    TimeEndPeriod(1);
    AfterMainLoopHook();
    SaveRegistrySettings();
}

void QuibAppBase::RequestExit()
{
    // Off the main thread only a request is recorded; the main thread's next timed step does the
    // exit.
    if (!threads.OnMainThread()) {
        lifecycle.AskExitFromOtherThread();
        return;
    }
    // BeginExit is false once exiting has begun, so a second call does nothing. This is why the
    // destructor can call RequestExit again.
    if (!lifecycle.BeginExit())
        return;
    // This exit answers a request to end that came before it (a signal).
    NoteExitBegun();
    OnExitHook();
    // A played demo's saved volumes are put back before the settings are saved.
    if (demo.Playing()) {
        SetMusicVolume(demo.SavedMusicVolume());
        SetSfxVolume(demo.SavedSfxVolume());
    }
    StopCursorThread();
    if (musicInterface)
        musicInterface->StopAllMusic();
    if (mainWindow)
        mainWindow->Show(ShowCommand::Hide);
    // Settings are written only once they were loaded, so an early exit does not write defaults
    // over the stored ones.
    if (config.RegistryLoaded())
        SaveRegistrySettings();
    UnloadJ2KCodec();
}

QuibAppBase::~QuibAppBase()
{
    RequestExit();

    // The hardware-acceleration questions: 3-D switched on during the run
    // without the capability test recommending it, then 3-D drawing that
    // lost its render target.
    const std::u16string caption = config.HardwareQuestionCaption();
    bool asked = false;
    // The first question concerns a switch to 3-D during the run.
    if (screen.Switched3D() && display) {
        bool stored = false;
        const bool recommended = display->tester && display->tester->IsClean();
        // With no stored Is3D and no clean capability test, a user now in 3-D is asked; "No" turns
        // 3-D off and writes nothing. Otherwise the current mode is written.
        if (!RegistryReadBool("Is3D", stored) && !recommended) {
            if (display->is3D) {
                const std::u16string text = GetStringEntry(
                    "HARDWARE_ACCEL_SWITCHED_ON",
                    u"Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                    u"performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration "
                    u"switched on?");
                const bool keep = ShowMessageBoxW(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
                display->is3D = keep;
                if (keep)
                    RegistryWriteBool("Is3D", true);
                asked = true;
            }
        } else {
            RegistryWriteBool("Is3D", display->is3D);
        }
    }
    // The render-target question is skipped when the first one was asked and in screen-saver mode;
    // only "No" writes Is3D false.
    if (!asked && gD3DRenderTargetFailed && !lifecycle.ScreenSaverMode()) {
        const std::u16string text = GetStringEntry(
            "HARDWARE_ACCEL_NOT_WORKING",
            u"Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
            u"graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep "
            u"Hardware Acceleration switched on?");
        if (ShowMessageBoxW(text, caption, MB_YESNO | MB_ICONQUESTION) == IDNO)
            RegistryWriteBool("Is3D", false);
    }

    // Each CloseDialog erases its entry and queues the dialog, so the loop ends with the map
    // empty.
    while (!dialogMap.empty())
        CloseDialog(dialogMap.begin()->first);
    // All step depths are left first, so the flush at depth 0 deletes every queued widget, at
    // whatever depth it was queued.
    while (deferredDeletes.StepDepth() > 0)
        deferredDeletes.LeaveStep();
    timing.ForgetSteps();
    deferredDeletes.Flush();

    // The window procedure is cleared before the window goes, so no message reaches this object
    // while it is being destroyed.
    if (invisibleWindow)
        invisibleWindow->SetProcedure(nullptr);
    invisibleWindow.reset();
    widgetManager.reset();
    if (TheWidgetApp() == this)
        SetWidgetApp(nullptr);
    SetD3DRuntimeErrorWriter(nullptr);
    // The resource manager and the overlays let go of their pictures, then
    // the shared pictures go, all while the display they belong to exists.
    resourceManager.reset();
    developerTools.overlays.ReleaseImages();
    sharedImages.Clear();
    display.reset();
    musicInterface.reset();
    soundManager.reset();
    DestroyMainWindow();

    WaitForLoadingThread();
    cursors.DestroyBuiltinCursors(GetWindowSystem().Cursors());
    {
        // Images that outlive the application belong to none from now on.
        std::lock_guard lock(ImageSetLock());
        for (MemoryImage* image : imageSet)
            image->app = nullptr;
        imageSet.clear();
    }
    if (gQuibAppBase == this)
        gQuibAppBase = nullptr;
    if (DefaultImageRegistry() == this)
        SetDefaultImageRegistry(nullptr);
    if (demo.Recording())
        WriteDemoFile();
    // The instance lock is released last, after the demo file is written, so a new copy can start.
    lifecycle.ReleaseInstance();
}

void QuibAppBase::SetDisplay(std::unique_ptr<DDInterface> newDisplay)
{
    display = std::move(newDisplay);
}

void QuibAppBase::SetMainWindow(std::unique_ptr<Window> window)
{
    mainWindow = std::move(window);
}

ImageDisplay* QuibAppBase::Display() const
{
    return display.get();
}

std::unique_ptr<DDImage> QuibAppBase::CreateImage(const std::string& fileName, bool applyNow)
{
    if (fileName.empty())
        return nullptr;
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(fileName, true);
    if (!picture)
        return nullptr;
    auto image = std::make_unique<DDImage>(display.get());
    image->textureFlags |= 8; // an 8-8-8-8 texture
    image->name = fileName;
    // An opaque picture's flags are known without a look at its pixels.
    const bool scan = applyNow && !picture->opaque;
    // A nonzero spareWord hands the decoded block over; otherwise the pixels are copied.
    if (picture->spareWord) {
        // The decoded block becomes the image's pixels: no copy.
        image->AdoptPixels(std::move(picture->pixels), picture->width, picture->height, scan);
    } else {
        image->AssignPixels(picture->pixels.get(), picture->width, picture->height, scan);
    }
    // A size other than the picture's means the pixels could not be stored, and the image is
    // discarded.
    if (image->width != picture->width || image->height != picture->height)
        return nullptr; // no room for the pixels
    if (picture->opaque)
        image->NoteOpaquePixels();
    return image;
}

void QuibAppBase::RefreshAllImages()
{
    // The lock is held over the whole walk, so the set cannot change during it.
    std::lock_guard lock(ImageSetLock());
    for (MemoryImage* image : imageSet)
        image->ReapplyStorageOptions();
}

void QuibAppBase::FreeAllImageBitBuffers()
{
    std::lock_guard lock(ImageSetLock());
    for (MemoryImage* image : imageSet)
        image->ReleaseDisplayCopy();
}

void QuibAppBase::ReleaseAllNativeImageData()
{
    std::lock_guard lock(ImageSetLock());
    for (MemoryImage* image : imageSet)
        image->ReleaseCaches();
}

std::unique_ptr<MusicInterface> QuibAppBase::CreateMusicInterface(void* window)
{
    return volumes.CreateMusicInterface(window);
}

WidgetManager* QuibAppBase::GetWidgetManager()
{
    return widgetManager.get();
}

int QuibAppBase::GetCursorNum() const
{
    return cursors.CursorNum();
}

void QuibAppBase::SetCursorNum(int number)
{
    cursors.SetCursorNum(number);
}

void QuibAppBase::ShowDialog(Dialog* dialog)
{
    if (dialog)
        ShowDialog(dialog->id, dialog);
}

// Example: dialog d shown under 5, then ShowDialog(7, d). Id 5 is closed without deleting d, any
// other dialog under 7 is closed and queued for deletion, and d is stored under 7.
void QuibAppBase::ShowDialog(int id, Dialog* dialog)
{
    if (!dialog)
        return;
    const auto shown = dialogMap.find(id);
    if (shown != dialogMap.end() && shown->second.get() == dialog)
        return; // already open
    const auto elsewhere = std::find_if(dialogMap.begin(), dialogMap.end(),
                                        [dialog](const auto& entry) { return entry.second.get() == dialog; });
    if (elsewhere != dialogMap.end())
        CloseDialog(elsewhere->first, true, false); // it moves to this id
    CloseDialog(id);

    // An unsized dialog in an 800 x 600 application gets width 400 at x 200 and y 120, with its
    // preferred height for 400.
    if (dialog->width == 0) {
        const int dialogWidth = screen.AppWidth() / 2;
        dialog->SetBounds((screen.AppWidth() - dialogWidth) / 2, screen.AppHeight() / 5, dialogWidth,
                          dialog->GetPreferredHeight(dialogWidth));
    }
    // From here the map owns the dialog; dialogList holds the same pointer in the order shown.
    dialogMap.emplace(id, std::unique_ptr<Dialog>(dialog));
    dialogList.push_back(dialog);
    widgetManager->AttachChild(dialog);
    if (dialog->IsModal()) {
        widgetManager->PushModalLayer(dialog);
        OnModalDialogOpened();
    }
}

void QuibAppBase::CloseDialog(Dialog* dialog)
{
    // By the id it is shown under (its own unless shown under another).
    for (const auto& [id, shown] : dialogMap) {
        if (shown.get() == dialog) {
            // A dialog not in the map is left alone.
            CloseDialog(id, true, true);
            return;
        }
    }
}

void QuibAppBase::CloseDialog(int dialogId)
{
    CloseDialog(dialogId, true, true);
}

bool QuibAppBase::CloseDialog(int dialogId, bool removeWidget, bool deleteWidget)
{
    const auto it = dialogMap.find(dialogId);
    if (it == dialogMap.end())
        return false;
    // Ownership leaves the map before the entry is erased, so the dialog outlives the erase.
    std::unique_ptr<Dialog> dialog = std::move(it->second);
    dialogMap.erase(it);
    dialogList.remove(dialog.get());
    if (removeWidget || deleteWidget)
        widgetManager->DetachChild(dialog.get());
    // The modal hook runs before the modal layer is popped.
    if (dialog->IsModal()) {
        OnModalDialogClosed();
        widgetManager->PopModalLayer(dialog.get());
    }
    if (deleteWidget)
        QueueDeferredDelete(dialog.release());
    else
        dialog.release(); // the caller's
    return true;
}

DialogListener* QuibAppBase::GetDialogListener()
{
    return this;
}

void QuibAppBase::OnDialogButtonPress(int dialogId, int buttonId)
{
    // For dialog 5, yes becomes button 2005 and no becomes 3005; other buttons are ignored.
    if (buttonId == DIALOG_ID_YES)
        ButtonPress(dialogId + 2000);
    else if (buttonId == DIALOG_ID_NO)
        ButtonPress(dialogId + 3000);
}

void QuibAppBase::OnDialogButtonDepress(int dialogId, int buttonId)
{
    if (buttonId == DIALOG_ID_YES)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == DIALOG_ID_NO)
        ButtonDepress(dialogId + 3000);
}

bool QuibAppBase::UsesSystemCaret() const
{
    return cursors.UsesSystemCaret();
}

void QuibAppBase::SetSystemCaret(bool shown, int x, int y)
{
    cursors.SetSystemCaret(shown, x, y);
}

// The hooks and simple answers of the base.
void QuibAppBase::OnLoadingComplete() {}
void QuibAppBase::InitHook() {}
void QuibAppBase::OnExitHook() {}
void QuibAppBase::AfterMainLoopHook() {}
void QuibAppBase::LoadingThreadProc() {}
void QuibAppBase::BeforeCreateWindowHook() {}
void QuibAppBase::ReservedHook(int) {}
void QuibAppBase::BeforeDisplayInitHook() {}
void QuibAppBase::AfterDisplayInitHook() {}
// False by default, so Initialize moves to the program folder.
bool QuibAppBase::KeepWorkingDirectory(const std::string&)
{
    return false;
}
void QuibAppBase::OnModalDialogOpened() {}
void QuibAppBase::OnModalDialogClosed() {}
void QuibAppBase::OnGotFocus() {}
void QuibAppBase::OnLostFocus() {}
bool QuibAppBase::OnRawKeyDown(int, bool, bool)
{
    return false;
}
void QuibAppBase::OnCloseRequest() {}
void QuibAppBase::OnFreshDisplayTest() {}
bool QuibAppBase::ReservedQuery(int, int)
{
    return false;
}
void QuibAppBase::BeforeSettingsHook() {}

} // namespace Quib
