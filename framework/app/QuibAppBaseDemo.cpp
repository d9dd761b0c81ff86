// Demo recording and playback.
#include "framework/app/QuibAppBase.h"

#include "framework/app/DDInterface.h"
#include "framework/app/DemoDialog.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PathUtils.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/files/StringUtils.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/SettingsFile.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace Quib {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// N of a name stem + N + ".dmo" (letter case aside, N plain digits); -1
// for any other name.
int NumberedDemo(std::string_view name, std::string_view stem)
{
    constexpr std::string_view kExtension = ".dmo";
    if (name.size() <= stem.size() + kExtension.size())
        return -1;
    if (!EqualsNoCase(name.substr(0, stem.size()), stem) ||
        !EqualsNoCase(name.substr(name.size() - kExtension.size()), kExtension))
        return -1;
    const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - kExtension.size());
    if (digits.size() > 9)
        return -1;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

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

void QuibAppBase::WriteDemoEventHeader(bool mouseClass, int code)
{
    demo_.events.WriteHeader(timing_.updateCount, mouseClass, code);
}

bool QuibAppBase::PrepareDemoEvent()
{
    return demo_.events.Prepare(timing_.updateCount);
}

void QuibAppBase::RecordDemoEvent(const DemoEvent& event)
{
    if (demo_.recording)
        demo_.events.WriteEvent(timing_.updateCount, event);
}

void QuibAppBase::RecordDemoEvent(int code)
{
    DemoEvent event;
    event.code = code;
    RecordWindowEvent(event);
}

void QuibAppBase::RecordWindowEvent(const DemoEvent& event)
{
    if (!demo_.recording)
        return;
    if (demo_.holdWindowEvents) {
        demo_.heldWindowEvents.push_back(event);
        return;
    }
    if (!event.mouseClass && event.code == DEMO_MOUSE_POSITION)
        demo_.events.WriteMousePosition(timing_.updateCount, event.x, event.y);
    else
        demo_.events.WriteEvent(timing_.updateCount, event);
}

void QuibAppBase::RecordDemoScreenMode(bool windowedFlag, int rate)
{
    if (!demo_.recording)
        return;
    DemoEvent event;
    event.code = DEMO_SCREEN_MODE;
    event.flag = windowedFlag;
    event.value = rate;
    RecordDemoEvent(event);
    // What the window told while it was being made follows its screen mode.
    ReleaseHeldWindowEvents();
}

void QuibAppBase::ReleaseHeldWindowEvents()
{
    demo_.holdWindowEvents = false;
    for (const DemoEvent& held : std::exchange(demo_.heldWindowEvents, {}))
        RecordWindowEvent(held);
}

void QuibAppBase::RecordDemoWheel(int notches)
{
    if (lifecycle_.exiting)
        return;
    DemoEvent event;
    event.code = DEMO_MOUSE_WHEEL;
    event.value = notches;
    RecordWindowEvent(event);
}

void QuibAppBase::SetReplayedMousePosition(int x, int y)
{
    demo_.replayedMousePosition.store(PackCursorPosition(x, y));
}

void QuibAppBase::RecordDemoMessage(const WindowMessage& message)
{
    if (!demo_.recording || lifecycle_.exiting)
        return;
    const bool ofMainWindow = message.window && message.window == mainWindow.get();
    DemoEvent event;
    switch (message.message) {
    case WM_ACTIVATEAPP:
        if (!ofMainWindow)
            return;
        event.code = DEMO_ACTIVATE;
        event.flag = message.wParam != 0;
        break;
    case WM_SIZE:
        if (!ofMainWindow)
            return;
        event.code = DEMO_MINIMISED;
        event.flag = message.wParam == SIZE_MINIMIZED;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        event.code = DEMO_KEY_DOWN;
        event.value = int(message.wParam & 0xFF);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        event.code = DEMO_KEY_UP;
        event.value = int(message.wParam & 0xFF);
        break;
    case WM_CHAR:
        event.code = DEMO_CHAR;
        event.flag = true;
        event.value = int(message.wParam & 0xFFFF);
        break;
    case WM_CLOSE:
        if (!ofMainWindow && !(message.window && message.window == invisibleWindow.get()))
            return;
        event.code = DEMO_CLOSE;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        // Replayed straight into the widget manager: application
        // coordinates, so a replay does not depend on the window's size.
        int x = LowWordSigned(message.lParam);
        int y = HighWordSigned(message.lParam);
        widgetManager->ScaleMousePoint(x, y);
        DemoEvent position;
        position.code = DEMO_MOUSE_POSITION;
        position.x = x;
        position.y = y;
        RecordWindowEvent(position);
        event.mouseClass = true;
        event.code = DEMO_MOUSE_BUTTON;
        switch (message.message) {
        case WM_LBUTTONDOWN: event.flag = true, event.value = CLICK_LEFT; break;
        case WM_LBUTTONDBLCLK: event.flag = true, event.value = CLICK_LEFT_DOUBLE; break;
        case WM_RBUTTONDOWN: event.flag = true, event.value = CLICK_RIGHT; break;
        case WM_RBUTTONDBLCLK: event.flag = true, event.value = CLICK_RIGHT_DOUBLE; break;
        case WM_MBUTTONDOWN: event.flag = true, event.value = CLICK_MIDDLE; break;
        case WM_LBUTTONUP: event.value = CLICK_LEFT; break;
        case WM_RBUTTONUP: event.value = CLICK_RIGHT; break;
        case WM_MBUTTONUP: event.value = CLICK_MIDDLE; break;
        default: return; // a move: its position is all
        }
        break;
    }
    default: return;
    }
    RecordWindowEvent(event);
}

void QuibAppBase::PlaybackDemoEvents()
{
    if (!demo_.playing || demo_.demoDialogOpen)
        return;
    // An event whose header was the last bits of the stream is applied too.
    while (!lifecycle_.exiting && PrepareDemoEvent()) {
        DemoEvent event;
        if (!demo_.events.TakePending(event))
            break;
        ApplyDemoEvent(event);
    }
}

void QuibAppBase::ApplyDemoEvent(const DemoEvent& event)
{
    WidgetManager& manager = *widgetManager;
    const int x = demo_.events.lastMouseX; // moved already by a mouse event
    const int y = demo_.events.lastMouseY;
    // A move reaches the widgets as a live mouse message's does: a drag
    // while a button is held.
    const auto move = [&] {
        SetReplayedMousePosition(x, y);
        if (manager.buttonsOnPressed != 0)
            manager.HandleMouseDrag(x, y);
        else
            manager.SetMousePosition(x, y);
    };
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
    case DEMO_ACTIVATE:
        if (lifecycle_.exiting)
            break;
        window_.active = event.flag;
        OnActiveChanged();
        if (window_.active && !screen_.windowed)
            manager.InvalidateAll();
        if (window_.urlOpening && !window_.active)
            OnOpenUrlDone(window_.urlBeingOpened);
        break;
    case DEMO_MINIMISED:
        if (lifecycle_.exiting)
            break;
        ApplyMinimised(event.flag);
        OnActiveChanged();
        break;
    case DEMO_KEY_DOWN: manager.HandleKeyDown(event.value); break;
    case DEMO_KEY_UP: manager.HandleKeyUp(event.value); break;
    case DEMO_CHAR: manager.HandleKeyChar(char16_t(event.value)); break;
    case DEMO_CLOSE: RequestExit(); break;
    case DEMO_MOUSE_ENTER:
        window_.mouseInside = true;
        RefreshCursor();
        break;
    case DEMO_MOUSE_LEAVE:
        manager.HandleMouseExit();
        window_.mouseInside = false;
        RefreshCursor();
        break;
    case DEMO_LOADING_DONE: demo_.loadingEventReplayed = true; break;
    case DEMO_REGISTRY_READ:
    case DEMO_REGISTRY_WRITE:
    case DEMO_VALUE:
        // Read whole (its data is consumed), so the stream stays in step.
        QUIB_LOG_ERROR("Demo out of step: a recorded %s at update %d was not asked for", DemoEventName(event.code),
                       timing_.updateCount);
        break;
    case DEMO_MOUSE_WHEEL: manager.HandleMouseWheel(event.value); break;
    case DEMO_SCREEN_MODE:
        screen_.windowedWanted = event.flag;
        timing_.refreshRate = event.value;
        break;
    default: break; // fillers
    }
}

void QuibAppBase::ReadDemoScreenMode()
{
    if (!demo_.playing)
        return;
    const auto askedFor = [](int code) {
        return code == DEMO_REGISTRY_READ || code == DEMO_REGISTRY_WRITE || code == DEMO_VALUE;
    };
    // Files of earlier builds may hold events of the window, made while it
    // was being made, before its screen mode: they apply as they come.
    while (PrepareDemoEvent() && (demo_.events.PendingClass() || (demo_.events.PendingCode() != DEMO_SCREEN_MODE &&
                                                                  !askedFor(demo_.events.PendingCode())))) {
        DemoEvent event;
        if (!demo_.events.TakePending(event))
            break;
        ApplyDemoEvent(event);
    }
    if (!PrepareDemoEvent() || demo_.events.PendingClass() || demo_.events.PendingCode() != DEMO_SCREEN_MODE) {
        QUIB_LOG_ERROR("Demo out of step: no recorded screen mode at start-up");
        return;
    }
    DemoEvent event;
    if (demo_.events.TakePending(event)) {
        screen_.windowedWanted = event.flag;
        timing_.refreshRate = event.value;
    }
}

bool QuibAppBase::DemoEventDueNow()
{
    return demo_.playing && PrepareDemoEvent();
}

bool QuibAppBase::DemoFinished()
{
    return demo_.events.needHeader && demo_.events.buffer.AtEnd();
}

bool QuibAppBase::DemoFastForward(double framesPerPresent, double)
{
    // Playing to the end stops where the recording stopped; after that
    // updates would only run on at full speed with nothing to replay.
    if (demo_.playToEnd && DemoFinished())
        demo_.playToEnd = false;
    if (timing_.updateCount < demo_.fastForwardTarget || demo_.playToEnd) {
        // The next step pumps messages and applies what is due.
        timing_.frameState = FRAME_DONE;
        if (!demo_.drawNow && !demo_.fastForwardMuted) {
            demo_.fastForwardMuted = true;
            Mute(true);
        }
        for (;;) {
            ResetUpdateTimer();
            // No update while a recorded event is due: the next message
            // step applies it.
            if (!DoUpdateFrames())
                return true;
            timing_.fractionAccumulator += framesPerPresent - 1;
            ProcessDeferredDeletes();
            while (timing_.fractionAccumulator >= 1) {
                PlaybackDemoEvents();
                if (!DoUpdateFrames())
                    break;
                ProcessDeferredDeletes();
                timing_.fractionAccumulator -= 1;
            }
            UpdateFrameFraction(float(framesPerPresent));
            ProcessDeferredDeletes();
            const uint32_t now = TimeGetTime();
            if (demo_.drawNow || now - demo_.lastFastForwardDraw >= 1000) {
                demo_.drawNow = false;
                demo_.lastFastForwardDraw = now;
                DrawDirtyStuff();
                return true;
            }
            // The target itself is not passed.
            if ((timing_.updateCount >= demo_.fastForwardTarget && !demo_.playToEnd) || lifecycle_.exiting)
                return true;
        }
    }
    if (demo_.fastForwardMuted) {
        demo_.fastForwardMuted = false;
        if (soundManager)
            soundManager->StopAllSounds();
        Unmute(true);
    }
    return false;
}

bool QuibAppBase::OpenDemoFile(std::string& error)
{
    PakFile* file = PakFOpen(demo_.demoFileName);
    if (!file) {
        error = "Demo file not found: " + demo_.demoFileName;
        return false;
    }
    // One byte more than any file may have tells a file too large.
    std::string bytes;
    char chunk[65536];
    size_t got = 0;
    while (bytes.size() <= DEMO_MAX_FILE_BYTES && (got = PakFRead(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    PakFClose(file);

    DemoFileData data;
    if (!ParseDemoFile(bytes, data, error))
        return false;
    if (data.productVersion != config_.productVersion) {
        error = "This demo file appears to be for '" + data.productVersion + "'";
        return false;
    }
    lifecycle_.randomSeed = data.seed;
    MersenneSeed(lifecycle_.randomSeed);
    srand(lifecycle_.randomSeed);
    demo_.demoMarkers = std::move(data.markers);
    demo_.demoLength = data.updateCount;
    demo_.events.Clear();
    demo_.events.version = data.version;
    demo_.events.buffer = std::move(data.events);
    demo_.loadingEventReplayed = false;
    return true;
}

void QuibAppBase::WriteDemoFile()
{
    if (!demo_.recording)
        return;
    ReleaseHeldWindowEvents();
    DemoFileData data;
    data.seed = lifecycle_.randomSeed;
    data.productVersion = config_.productVersion;
    data.markers = demo_.demoMarkers;
    data.updateCount = timing_.updateCount;
    data.events = demo_.events.buffer;
    const std::string bytes = FormatDemoFile(data);
    const std::string folder = GetDirectoryPart(demo_.demoFileName);
    if (!folder.empty())
        MakeDirectories(folder);
    AtomicFileWriter writer(demo_.demoFileName);
    if (!writer.IsOpen() || !writer.Write(bytes) || !writer.Commit())
        QUIB_LOG_ERROR("The demo file \"%s\" could not be written", demo_.demoFileName.c_str());
}

int QuibAppBase::RotateDemoFiles(const std::string& stem, int keep, bool deleteOldest)
{
    const int slash = std::max(StringRFindChar(stem, '\\'), StringRFindChar(stem, '/'));
    const std::string folder = slash >= 0 ? stem.substr(0, size_t(slash) + 1) : std::string();
    const std::string base = stem.substr(size_t(slash + 1));
    int highest = 0;
    int lowest = INT_MAX;
    std::string lowestName;
    int count = 0;
    for (const DiskFindEntry& entry : FindOnDisk(stem + "*.dmo")) {
        const int number = entry.isDirectory ? -1 : NumberedDemo(entry.name, base);
        if (number < 0)
            continue;
        ++count;
        highest = std::max(highest, number);
        if (number < lowest) {
            lowest = number;
            lowestName = entry.name;
        }
    }
    if (deleteOldest && count > 0 && count >= keep)
        RemoveFile(folder + lowestName);
    return highest;
}

void QuibAppBase::RecordOrReplayValue(std::vector<uint8_t>& value)
{
    if (demo_.playing) {
        if (window_.closedByUser)
            return;
        if (!PrepareDemoEvent() || demo_.events.PendingClass() || demo_.events.PendingCode() != DEMO_VALUE) {
            QUIB_LOG_ERROR("Demo out of step: no recorded value at update %d", timing_.updateCount);
            return;
        }
        DemoEvent event;
        if (demo_.events.TakePending(event))
            value = std::move(event.bytes);
        return;
    }
    DemoEvent event;
    event.code = DEMO_VALUE;
    event.bytes = value;
    RecordDemoEvent(event);
}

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

std::string QuibAppBase::RecordOrReplayString(const std::string& value)
{
    const size_t length = std::min<size_t>(value.size(), 0xFFFF);
    std::vector<uint8_t> bytes{uint8_t(length), uint8_t(length >> 8)};
    bytes.insert(bytes.end(), value.begin(), value.begin() + std::ptrdiff_t(length));
    RecordOrReplayValue(bytes);
    const size_t stored = bytes.size() >= 2 ? size_t(bytes[0]) | size_t(bytes[1]) << 8 : 0;
    if (bytes.size() < 2 || bytes.size() != 2 + stored) {
        QUIB_LOG_ERROR("Demo out of step: a recorded value of %d bytes for a text", int(bytes.size()));
        return value;
    }
    return std::string(bytes.begin() + 2, bytes.end());
}

void QuibAppBase::HandlePlaybackKey(int key)
{
    if (!demo_.playing)
        return;
    const int32_t period = std::max(timing_.framePeriodMs, 1);
    switch (key) {
    case '+': timing_.updateSpeed *= 1.5; break;
    case '-': timing_.updateSpeed /= 1.5; break;
    case '=': timing_.updateSpeed = 1.0; break;
    case '0': demo_.fastForwardTarget = demo_.demoLength; break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
        static constexpr int32_t kBeforeEndMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
        demo_.fastForwardTarget = demo_.demoLength - kBeforeEndMs[key - '4'] / period;
        break;
    }
    case 'M':
    case 'm': demo_.playToEnd = true; break;
    case 'N':
    case 'n':
        demo_.fastForwardTarget = timing_.updateCount + 1;
        demo_.drawNow = true;
        break;
    case 'P':
    case 'p':
        demo_.playbackPaused = !demo_.playbackPaused;
        ResetUpdateTimer();
        break;
    case 'S':
    case 's':
        if (GetMusicVolume() != 0.0) {
            demo_.savedMusicVolume = GetMusicVolume();
            SetMusicVolume(0.0);
        } else {
            SetMusicVolume(demo_.savedMusicVolume);
        }
        if (GetSfxVolume() != 0.0) {
            demo_.savedSfxVolume = GetSfxVolume();
            SetSfxVolume(0.0);
        } else {
            SetSfxVolume(demo_.savedSfxVolume);
        }
        break;
    case 'J':
    case 'j': demo_.pendingDemoDialog = 'J'; break;
    case 'L':
    case 'l': demo_.pendingDemoDialog = 'L'; break;
    default: break;
    }
}

std::string QuibAppBase::GetDemoJumpTimeText()
{
    std::string text;
    if (SettingsFile* file = Settings())
        file->ReadString("DemoJumpTime", text);
    if (text.size() > 1000)
        text.resize(1000);
    return text;
}

void QuibAppBase::SetDemoJumpTime(const std::string& entered)
{
    const std::string text = entered.substr(0, 500);
    if (SettingsFile* file = Settings())
        file->WriteString("DemoJumpTime", text);
    // "h:m:s", "m:s" or "s": each field is worth 60 of the next.
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        seconds = std::clamp<int64_t>(seconds * 60 + std::atoi(text.substr(start, colon - start).c_str()),
                                      -INT32_MAX, INT32_MAX);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    const int64_t updates = (seconds + 1) * 1000 / std::max(timing_.framePeriodMs, 1);
    demo_.fastForwardTarget = int32_t(std::clamp<int64_t>(int64_t(demo_.demoLength) - updates, INT32_MIN, INT32_MAX));
}

std::vector<std::pair<std::string, int32_t>> QuibAppBase::GetDemoMarkerLines() const
{
    std::vector<std::pair<std::string, int32_t>> lines;
    for (const DemoMarker& marker : demo_.demoMarkers) {
        if (marker.updateNumber <= timing_.updateCount)
            continue;
        const int64_t t = (int64_t(demo_.demoLength) - marker.updateNumber) * timing_.framePeriodMs;
        lines.emplace_back(StrFormat("%s (%02d:%02d:%02d)", marker.name.c_str(), int(t / 3600000),
                                     int(t / 60000 % 60), int(t / 1000 % 60)),
                           marker.updateNumber);
    }
    return lines;
}

void QuibAppBase::JumpToDemoMarker(int32_t updateNumber)
{
    if (updateNumber > timing_.updateCount)
        demo_.fastForwardTarget = updateNumber;
}

namespace {

// While a demo dialog is open: the replay stands still, and what its
// widgets knew of the keys and the mouse, and the picture under the
// dialog, are put back afterwards.
class DemoDialogScope {
public:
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
    DisplaySurface* screen = nullptr; // not owned
    DisplaySurface* saved = nullptr;  // the picture under the dialog
};

} // namespace

void QuibAppBase::ShowJumpToTimeDialog()
{
    if (!demo_.playing || demo_.demoDialogOpen)
        return;
    DemoDialogScope scope(*this);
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
    if (!demo_.playing || demo_.demoDialogOpen)
        return;
    DemoDialogScope scope(*this);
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

bool QuibAppBase::OpenPendingDemoDialog()
{
    const int which = std::exchange(demo_.pendingDemoDialog, 0);
    if (!demo_.playing || demo_.demoDialogOpen || which == 0)
        return false;
    if (which == 'J')
        ShowJumpToTimeDialog();
    else
        ShowMarkerListDialog();
    return true;
}

} // namespace Quib
