// Demo recording and playback: the application's side of its demo (what
// a replayed event does to it, the values from outside it, the playback
// keys, the fast-forward and the playback dialogs).
#include "framework/app/QuibAppBase.h"

#include "framework/app/DDInterface.h"
#include "framework/app/DemoDialog.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/SettingsFile.h"
#include "platform/TextCodecs.h"
#include "platform/Window.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Quib {

namespace {

const char* DemoEventName(int code)
{
    switch (code) {
    case DEMO_REGISTRY_READ: return "registry read";
    case DEMO_REGISTRY_WRITE: return "registry write";
    case DEMO_VALUE: return "value";
    case DEMO_SCREEN_MODE: return "screen mode";
    default: return "event";
    }
}

} // namespace

// Writes the header of a recorded event: whether it belongs to the mouse class, and its code.
void QuibAppBase::WriteDemoEventHeader(bool mouseClass, int code)
{
    demo.WriteHeader(mouseClass, code);
}

bool QuibAppBase::PrepareDemoEvent()
{
    return demo.Prepare();
}

void QuibAppBase::RecordDemoEvent(const DemoEvent& event)
{
    demo.RecordEvent(event);
}

// Only the code is set; flag and value keep their defaults. The event goes through the
// window-event path, not the plain RecordDemoEvent overload.
void QuibAppBase::RecordDemoEvent(int code)
{
    DemoEvent event;
    event.code = code;
    RecordWindowEvent(event);
}

void QuibAppBase::RecordWindowEvent(const DemoEvent& event)
{
    demo.RecordWindowEvent(event);
}

void QuibAppBase::RecordDemoScreenMode(bool windowedFlag, int rate)
{
    demo.RecordScreenMode(windowedFlag, rate);
}

void QuibAppBase::ReleaseHeldWindowEvents()
{
    demo.ReleaseHeldWindowEvents();
}

// Wheel notches stop being recorded once the application has begun exiting.
void QuibAppBase::RecordDemoWheel(int notches)
{
    if (!lifecycle.Exiting())
        demo.RecordWheel(notches);
}

void QuibAppBase::SetReplayedMousePosition(int x, int y)
{
    demo.SetReplayedMousePosition(x, y);
}

// Nothing is recorded while exiting. Both flags need a non-null message window, so a message with
// no window matches neither the main window nor the invisible one.
void QuibAppBase::RecordDemoMessage(const WindowMessage& message)
{
    if (lifecycle.Exiting())
        return;
    const bool ofMain = message.window && message.window == mainWindow.get();
    const bool ofInvisible = message.window && message.window == invisibleWindow.get();
    demo.RecordMessage(message, ofMain, ofInvisible, *widgetManager);
}

// Nothing happens while not playing, or while a demo dialog holds the replay still. Otherwise
// every due event is applied in turn. The loop stops early if an applied event, such as
// DEMO_CLOSE, starts the exit.
void QuibAppBase::PlaybackDemoEvents()
{
    if (!demo.Playing() || demo.DemoDialogOpen())
        return;
    DemoEvent event;
    while (!lifecycle.Exiting() && demo.TakeDueEvent(event))
        ApplyDemoEvent(event);
}

void QuibAppBase::ApplyDemoEvent(const DemoEvent& event)
{
    WidgetManager& manager = *widgetManager;
    // The position is read once, before dispatch. Moves, presses and releases all use it, so a
    // button event lands where the last recorded mouse position left the pointer.
    const int x = demo.Events().lastMouseX; // moved already by a mouse event
    const int y = demo.Events().lastMouseY;
    // A move reaches the widgets as a live mouse message's does: a drag
    // while a button is held.
    const auto move = [&] {
        SetReplayedMousePosition(x, y);
        if (manager.buttonsOnPressed != 0)
            manager.HandleMouseDrag(x, y);
        else
            manager.SetMousePosition(x, y);
    };
    // Mouse-class events split three ways. A move is one case. Otherwise a true flag is a press
    // and a false flag a release, and event.value is passed as the button.
    if (event.mouseClass) {
        if (event.code == DEMO_MOUSE_MOVE)
            move();
        else if (event.flag)
            manager.HandleMouseDown(x, y, event.value);
        else
            manager.HandleMouseUp(x, y, event.value);
        return;
    }
    switch (event.code) {
    case DEMO_MOUSE_POSITION: move(); break;
    // Activation is ignored while exiting. Regaining focus in full screen redraws every widget.
    // Losing focus while a URL is being opened counts as that opening finished.
    case DEMO_ACTIVATE:
        if (lifecycle.Exiting())
            break;
        window.SetActive(event.flag);
        OnActiveChanged();
        if (window.Active() && !screen.Windowed())
            manager.InvalidateAll();
        if (window.UrlOpening() && !window.Active())
            OnOpenUrlDone(window.UrlBeingOpened());
        break;
    // Minimising also changes activity, so OnActiveChanged runs after the minimised state is
    // applied.
    case DEMO_MINIMISED:
        if (lifecycle.Exiting())
            break;
        ApplyMinimised(event.flag);
        OnActiveChanged();
        break;
    case DEMO_KEY_DOWN: manager.HandleKeyDown(event.value); break;
    case DEMO_KEY_UP: manager.HandleKeyUp(event.value); break;
    case DEMO_CHAR: manager.HandleKeyChar(char16_t(event.value)); break;
    case DEMO_CLOSE: RequestExit(); break;
    // The cursor is refreshed after the inside flag changes, so it reflects the new state.
    case DEMO_MOUSE_ENTER:
        window.SetMouseInside(true);
        RefreshCursor();
        break;
    case DEMO_MOUSE_LEAVE:
        manager.HandleMouseExit();
        window.SetMouseInside(false);
        RefreshCursor();
        break;
    case DEMO_LOADING_DONE: demo.NoteLoadingReplayed(); break;
    case DEMO_REGISTRY_READ:
    case DEMO_REGISTRY_WRITE:
    case DEMO_VALUE:
        // Read whole (its data is consumed), so the stream stays in step.
        QUIB_LOG_ERROR("Demo out of step: a recorded %s at update %d was not asked for", DemoEventName(event.code),
                       timing.UpdateCount());
        break;
    case DEMO_MOUSE_WHEEL: manager.HandleMouseWheel(event.value); break;
    // Applies the same two values that ReadDemoScreenMode takes at start-up.
    case DEMO_SCREEN_MODE:
        screen.SetWindowedWanted(event.flag);
        timing.TakeReplayedRefreshRate(event.value);
        break;
    default: break; // fillers
    }
}

// Window events recorded before the screen mode are applied in order first. Then the recorded
// screen mode, if there is one, sets the wanted windowed state and the refresh rate.
void QuibAppBase::ReadDemoScreenMode()
{
    if (!demo.Playing())
        return;
    DemoEvent event;
    while (demo.TakeStartUpWindowEvent(event))
        ApplyDemoEvent(event);
    if (demo.TakeStartUpScreenMode(event)) {
        screen.SetWindowedWanted(event.flag);
        timing.TakeReplayedRefreshRate(event.value);
    }
}

// PrepareDemoEvent runs only while playing; the short-circuit keeps it from running while
// recording or idle.
bool QuibAppBase::DemoEventDueNow()
{
    return demo.Playing() && PrepareDemoEvent();
}

bool QuibAppBase::DemoFinished()
{
    return demo.Finished();
}

// Returns true on every call that finds fast-forward under way, and false otherwise. After the
// fast-forward ends, a call that gets EndFastForwardMute's go-ahead stops the sounds and lifts the
// mute.
bool QuibAppBase::DemoFastForward(double framesPerPresent, double)
{
    if (demo.FastForwarding()) {
        // The next step pumps messages and applies what is due.
        timing.FinishStep();
        // The demo grants the mute only when it reports the start of a fast-forward, so Mute is
        // not called on every pass.
        if (demo.StartFastForwardMute())
            Mute(true);
        // Updates run back to back without waiting for real time. The loop returns when a recorded
        // event is due, when a draw is due by the clock, when the target is reached, or when the
        // application exits.
        for (;;) {
            ResetUpdateTimer();
            // No update while a recorded event is due: the next message
            // step applies it.
            if (!DoUpdateFrames())
                return true;
            // Each present owes framesPerPresent - 1 extra frames; 2.5, for example, adds 1.5. In
            // every pass of the inner loop, due events are applied before the extra update, so an
            // update never runs past a recorded event.
            timing.AddFraction(framesPerPresent - 1);
            ProcessDeferredDeletes();
            while (timing.FractionOwed()) {
                PlaybackDemoEvents();
                if (!DoUpdateFrames())
                    break;
                ProcessDeferredDeletes();
                timing.TakeFraction();
            }
            UpdateFrameFraction(float(framesPerPresent));
            ProcessDeferredDeletes();
            if (demo.FastForwardDrawDue(TimeGetTime())) {
                DrawDirtyStuff();
                return true;
            }
            if (demo.FastForwardTargetReached() || lifecycle.Exiting())
                return true;
        }
    }
    // Sounds still playing from the skipped stretch are stopped before the volume comes back.
    if (demo.EndFastForwardMute()) {
        if (soundManager)
            soundManager->StopAllSounds();
        Unmute(true);
    }
    return false;
}

// The seed stored in the demo file seeds the random numbers, so a replay draws the same values it
// drew while recording. On failure, error is filled by Open and nothing is seeded.
bool QuibAppBase::OpenDemoFile(std::string& error)
{
    uint32_t seed = 0;
    if (!demo.Open(config.ProductVersion(), seed, error))
        return false;
    lifecycle.SeedRandom(seed);
    return true;
}

// Stores the random seed and the product version, the two values that OpenDemoFile reads back.
void QuibAppBase::WriteDemoFile()
{
    demo.Write(lifecycle.RandomSeed(), config.ProductVersion());
}

int QuibAppBase::RotateDemoFiles(const std::string& stem, int keep, bool deleteOldest)
{
    return AppDemo::RotateDemoFiles(stem, keep, deleteOldest);
}

// While recording, the vector supplies the value; while playing, it may be replaced with the
// recorded bytes.
void QuibAppBase::RecordOrReplayValue(std::vector<uint8_t>& value)
{
    demo.RecordOrReplayValue(value, window.ClosedByUser());
}

// A yes/no is stored as one byte, 0 or 1. If the replay gives back any other size, the mismatch is
// logged and the live value is used instead.
bool QuibAppBase::RecordOrReplayBool(bool value)
{
    std::vector<uint8_t> bytes{uint8_t(value ? 1 : 0)};
    RecordOrReplayValue(bytes);
    if (bytes.size() != 1) {
        QUIB_LOG_ERROR("Demo out of step: a recorded value of %d bytes for a yes/no", int(bytes.size()));
        return value;
    }
    return bytes[0] != 0;
}

// The text is stored behind a 16-bit little-endian length, and texts are cut at 65535 bytes. For
// example, "abc" becomes 03 00 'a' 'b' 'c', 5 bytes in all. A replayed buffer whose size is not 2
// plus its stored length is rejected, and the live text is returned.
std::string QuibAppBase::RecordOrReplayString(const std::string& value)
{
    const size_t length = std::min<size_t>(value.size(), 0xFFFF);
    std::vector<uint8_t> bytes(2 + length);
    bytes[0] = uint8_t(length);
    bytes[1] = uint8_t(length >> 8);
    std::copy_n(value.begin(), length, bytes.begin() + 2);
    RecordOrReplayValue(bytes);
    const size_t stored = bytes.size() >= 2 ? size_t(bytes[0]) | size_t(bytes[1]) << 8 : 0;
    if (bytes.size() < 2 || bytes.size() != 2 + stored) {
        QUIB_LOG_ERROR("Demo out of step: a recorded value of %d bytes for a text", int(bytes.size()));
        return value;
    }
    return std::string(bytes.begin() + 2, bytes.end());
}

// Keys act only during playback. Speed changes by a factor of 1.5 per step: Faster takes 1.0 to
// 1.5, then 2.25, and Slower divides by the same factor.
void QuibAppBase::HandlePlaybackKey(int key)
{
    if (!demo.Playing())
        return;
    switch (demo.HandleKey(key)) {
    case PlaybackRequest::Faster: timing.SetUpdateSpeed(timing.UpdateSpeed() * 1.5); break;
    case PlaybackRequest::Slower: timing.SetUpdateSpeed(timing.UpdateSpeed() / 1.5); break;
    case PlaybackRequest::NormalSpeed: timing.SetUpdateSpeed(1.0); break;
    case PlaybackRequest::ResetTimer: ResetUpdateTimer(); break;
    // The demo is handed the current music and effects volumes and returns the toggled ones.
    case PlaybackRequest::ToggleSound:
        SetMusicVolume(demo.ToggleMusicVolume(GetMusicVolume()));
        SetSfxVolume(demo.ToggleSfxVolume(GetSfxVolume()));
        break;
    case PlaybackRequest::None: break;
    }
}

// The text stays empty if there is no settings file or no stored entry. Anything longer than 1000
// characters is cut.
std::string QuibAppBase::GetDemoJumpTimeText()
{
    std::string text;
    if (SettingsFile* file = Settings())
        file->ReadString("DemoJumpTime", text);
    if (text.size() > 1000)
        text.resize(1000);
    return text;
}

// The entry is cut to 500 characters, the same limit the dialog reads with. It is saved for next
// time and then used for the jump.
void QuibAppBase::SetDemoJumpTime(const std::string& entered)
{
    const std::string text = entered.substr(0, 500);
    if (SettingsFile* file = Settings())
        file->WriteString("DemoJumpTime", text);
    demo.JumpToTimeBeforeEnd(text);
}

std::vector<std::pair<std::string, int32_t>> QuibAppBase::GetDemoMarkerLines() const
{
    return demo.MarkerLines();
}

void QuibAppBase::JumpToDemoMarker(int32_t updateNumber)
{
    demo.JumpToMarker(updateNumber);
}

namespace {

// While a demo dialog is open: the replay stands still, and what its
// widgets knew of the keys and the mouse, and the picture under the
// dialog, are put back afterwards.
class DemoDialogScope {
public:
    // Copies the widgets' key table and mouse position. It then copies the screen into a
    // system-memory surface. If creating or filling that copy fails, the copy is dropped and only
    // the widget state will be restored. The dialog-open flag is set last.
    explicit DemoDialogScope(QuibAppBase& owner) : app(owner), manager(*owner.GetWidgetManager())
    {
        std::copy(std::begin(manager.keyTable), std::end(manager.keyTable), std::begin(keys));
        mouseX = manager.mouseX;
        mouseY = manager.mouseY;
        screen = app.DisplayInterface() ? app.DisplayInterface()->ScreenSurface() : nullptr;
        if (screen) {
            SurfaceDesc desc;
            desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            desc.width = screen->Width();
            desc.height = screen->Height();
            desc.caps = DDSCAPS_SYSTEMMEMORY;
            if (Failed(DisplaySurface::Create(desc, screen->Format(), &saved)) ||
                Failed(saved->Blt(nullptr, screen, nullptr, DDBLT_WAIT)))
                Drop();
        }
        app.Demo().SetDemoDialogOpen(true);
    }
    // Clears the dialog flag, restores the keys and the mouse, and puts the saved picture back
    // only if the same screen surface is still there. It then releases the copy, marks every
    // widget for redrawing, and resets the update timer.
    ~DemoDialogScope()
    {
        app.Demo().SetDemoDialogOpen(false);
        std::copy(std::begin(keys), std::end(keys), std::begin(manager.keyTable));
        manager.SetMousePosition(mouseX, mouseY);
        // A screen made anew meanwhile (a mode switch) is drawn whole anyway.
        if (saved && app.DisplayInterface() && app.DisplayInterface()->ScreenSurface() == screen)
            screen->Blt(nullptr, saved, nullptr, DDBLT_WAIT);
        Drop();
        manager.InvalidateAll();
        // The time the dialog was open is not caught up.
        app.ResetUpdateTimer();
    }
    DemoDialogScope(const DemoDialogScope&) = delete;
    DemoDialogScope& operator=(const DemoDialogScope&) = delete;

private:
    // Releasing and nulling the copy together lets the constructor's failure path and the
    // destructor both call this without a double release.
    void Drop()
    {
        if (saved)
            saved->Release();
        saved = nullptr;
    }

    QuibAppBase& app;
    WidgetManager& manager;
    uint8_t keys[sizeof(WidgetManager::keyTable)] = {};
    int mouseX = 0;
    int mouseY = 0;
    DisplaySurface* screen = nullptr;
    DisplaySurface* saved = nullptr;  // the picture under the dialog
};

} // namespace

// Opens only during playback with no demo dialog already open. The scope lasts for the whole call
// to the dialog function.
void QuibAppBase::ShowJumpToTimeDialog()
{
    if (!demo.Playing() || demo.DemoDialogOpen())
        return;
    DemoDialogScope scope(*this);
    // On init, the field shows the saved jump text, selected. OK saves the text and jumps; Cancel
    // just closes.
    Quib::ShowJumpToTimeDialog(*this, [this](DemoDialog& dialog, int message, int control, int) {
        if (message == DEMO_DIALOG_INIT) {
            dialog.SetItemText(DEMO_ID_ITEM, AnsiToWString(GetDemoJumpTimeText()));
            dialog.SelectItemText(DEMO_ID_ITEM);
        } else if (control == DEMO_ID_OK) {
            SetDemoJumpTime(WStringToString(dialog.GetItemText(DEMO_ID_ITEM, 500)));
            dialog.EndDialog(DEMO_ID_OK);
        } else if (control == DEMO_ID_CANCEL) {
            dialog.EndDialog(DEMO_ID_CANCEL);
        }
    });
}

void QuibAppBase::ShowMarkerListDialog()
{
    if (!demo.Playing() || demo.DemoDialogOpen())
        return;
    DemoDialogScope scope(*this);
    // Each marker line carries its update number as list data. A double-click jumps to the
    // selected line if there is one, and closes the dialog either way.
    Quib::ShowMarkerListDialog(*this, [this](DemoDialog& dialog, int message, int control, int code) {
        if (message == DEMO_DIALOG_INIT) {
            for (const auto& [text, update] : GetDemoMarkerLines())
                dialog.AddListLine(DEMO_ID_ITEM, AnsiToWString(text), update);
        } else if (control == DEMO_ID_ITEM && code == DEMO_NOTIFY_DOUBLE_CLICK) {
            const int line = dialog.GetListSelection(DEMO_ID_ITEM);
            if (line >= 0)
                JumpToDemoMarker(int32_t(dialog.GetListData(DEMO_ID_ITEM, line)));
            dialog.EndDialog(DEMO_ID_OK);
        } else if (control == DEMO_ID_CANCEL) {
            dialog.EndDialog(DEMO_ID_CANCEL);
        }
    });
}

// The pending request is taken before the checks, so it is used up even when no dialog can open.
// 'J' opens the jump dialog; any other nonzero request opens the marker list.
bool QuibAppBase::OpenPendingDemoDialog()
{
    const int which = demo.TakePendingDialog();
    if (!demo.Playing() || demo.DemoDialogOpen() || which == 0)
        return false;
    if (which == 'J')
        ShowJumpToTimeDialog();
    else
        ShowMarkerListDialog();
    return true;
}

} // namespace Quib
