/*
 * Records a run's input as demo events stamped with the current update count and writes them to a
 * demo file. It later plays such a file back, handing each event out when its update comes round.
 * While recording, window messages, wheel notches, screen modes, registry outcomes and values go
 * into one event stream. Window events are held back until the screen mode is recorded or the file
 * is written. Playback needs Open first, which checks the product version; the replay and take
 * calls then consume events in order. Keys and dialogs move a fast-forward target measured against
 * the demo's length.
 */
#include "framework/app/AppDemo.h"

#include "framework/app/AppTiming.h"
#include "framework/app/DDInterface.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PathUtils.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileNames.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Quib {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Each char is cast to unsigned before tolower, because a negative value other than EOF is
    // undefined behaviour for it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// N of a name stem + N + ".dmo" (letter case aside, N plain digits); -1
// for any other name.
int NumberedDemo(std::string_view name, std::string_view stem)
{
    constexpr std::string_view kExtension = ".dmo";
    // The name must be longer than stem plus extension, so at least one digit lies between them;
    // with stem "demo", "demo.dmo" gives -1.
    if (name.size() <= stem.size() + kExtension.size())
        return -1;
    if (!EqualsNoCase(name.substr(0, stem.size()), stem) ||
        !EqualsNoCase(name.substr(name.size() - kExtension.size()), kExtension))
        return -1;
    const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - kExtension.size());
    // At most nine digits keep the number below 1,000,000,000, so it cannot overflow an int.
    // Example: stem "demo" and name "Demo12.DMO" give 12.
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

// Absolute here: rooted ("/..." or "\..."), or a drive form as demo files
// were named elsewhere ("C:\...").
bool IsAbsoluteName(const std::string& name)
{
    if (name.empty())
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return true;
    // "C:\x" and "C:/x" count as absolute; "C:x" and "x" do not.
    return name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// A relative demo file name goes into the data folder (when there is one).
std::string InDataFolder(const std::string& name)
{
    if (IsAbsoluteName(name))
        return name;
    const std::u16string folder = GetFolderWithSlash();
    // With no data folder, the name stays relative.
    return folder.empty() ? name : Utf16ToUtf8(folder) + name;
}

bool IsAskedFor(int code)
{
    // Playback hands out events with these codes only when a replay call asks for them.
    return code == DEMO_REGISTRY_READ || code == DEMO_REGISTRY_WRITE || code == DEMO_VALUE;
}

} // namespace

AppDemo::AppDemo(const AppTiming& timingOfRun) : timing(timingOfRun) {}

// ---- The mode and the file

void AppDemo::Record()
{
    // Recording and playing exclude each other; each of these two switches turns the other off.
    recording = true;
    playing = false;
}

void AppDemo::Play()
{
    playing = true;
    recording = false;
}

void AppDemo::UseFile(const std::string& name)
{
    demoFileName = InDataFolder(name);
}

void AppDemo::RecordNumbered(int keep)
{
    // Numbered recordings live in the data folder, and are counted there
    // too.
    const std::string stem = InDataFolder(demoFileStem);
    // Room is made for one file, and the new file takes the number after the highest found.
    // Example: demo3, demo4 and demo5 on disk with keep 3 delete demo3 and name the new file
    // demo6; with none on disk it is demo1.
    const int highest = RotateDemoFiles(stem, keep, true);
    demoFileName = stem + std::to_string(highest + 1) + ".dmo";
    Record();
}

void AppDemo::PlayNumbered(int back)
{
    const std::string stem = InDataFolder(demoFileStem);
    // back counts from the newest file: 0 plays the highest numbered one, 1 the one before it.
    demoFileName = stem + std::to_string(RotateDemoFiles(stem, 0, false) - back) + ".dmo";
    Play();
}

void AppDemo::PlaceFileInDataFolder()
{
    // Unlike UseFile, this always prefixes the folder text, even when that text is empty.
    if (!IsAbsoluteName(demoFileName))
        demoFileName = Utf16ToUtf8(GetFolderWithSlash()) + demoFileName;
}

int AppDemo::RotateDemoFiles(const std::string& stem, int keep, bool deleteOldest)
{
    // The stem is split at its last slash of either kind. The base part is matched against entry
    // names, and the folder part is joined to the chosen name for the delete.
    const int slash = std::max(StringRFindChar(stem, '\\'), StringRFindChar(stem, '/'));
    const std::string folder = slash >= 0 ? stem.substr(0, size_t(slash) + 1) : std::string();
    const std::string base = stem.substr(size_t(slash + 1));
    int highest = 0;
    int lowest = INT_MAX;
    std::string lowestName;
    int count = 0;
    // Directories and names that are not base + digits + ".dmo" are skipped and do not count
    // toward keep.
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
    // Only one file, the lowest numbered, is removed per call, even when count exceeds keep; a
    // keep of 0 or 1 deletes whenever any file exists.
    if (deleteOldest && count > 0 && count >= keep)
        RemoveFile(folder + lowestName);
    // 0 when no numbered file was found.
    return highest;
}

// ---- Recording

void AppDemo::WriteHeader(bool mouseClass, int code)
{
    events.WriteHeader(timing.UpdateCount(), mouseClass, code);
}

void AppDemo::RecordEvent(const DemoEvent& event)
{
    // Outside recording the event is dropped, so replay paths may call this freely.
    if (recording)
        events.WriteEvent(timing.UpdateCount(), event);
}

void AppDemo::RecordWindowEvent(const DemoEvent& event)
{
    if (!recording)
        return;
    // Held events keep their order until ReleaseHeldWindowEvents; RecordScreenMode and Write both
    // release them.
    if (holdWindowEvents) {
        heldWindowEvents.push_back(event);
        return;
    }
    // A plain mouse position uses the compact position record; every other event, mouse-class
    // button events included, uses the full form.
    if (!event.mouseClass && event.code == DEMO_MOUSE_POSITION)
        events.WriteMousePosition(timing.UpdateCount(), event.x, event.y);
    else
        events.WriteEvent(timing.UpdateCount(), event);
}

void AppDemo::ReleaseHeldWindowEvents()
{
    // The flag is cleared first so the released events are written instead of held again. The
    // exchange empties the list before the loop, so nothing is appended to the list being
    // iterated.
    holdWindowEvents = false;
    for (const DemoEvent& held : std::exchange(heldWindowEvents, {}))
        RecordWindowEvent(held);
}

void AppDemo::RecordScreenMode(bool windowed, int rate)
{
    if (!recording)
        return;
    DemoEvent event;
    event.code = DEMO_SCREEN_MODE;
    event.flag = windowed;
    event.value = rate;
    RecordEvent(event);
    // What the window told while it was being made follows its screen mode.
    ReleaseHeldWindowEvents();
}

void AppDemo::RecordWheel(int notches)
{
    DemoEvent event;
    event.code = DEMO_MOUSE_WHEEL;
    // This goes through the window path, so it is held along with other window events.
    event.value = notches;
    RecordWindowEvent(event);
}

void AppDemo::RecordMessage(const WindowMessage& message, bool ofMainWindow, bool ofInvisibleWindow,
                            const WidgetManager& widgets)
{
    if (!recording)
        return;
    DemoEvent event;
    switch (message.message) {
    case WM_ACTIVATEAPP:
        // Activation and size changes count only for the main window.
        if (!ofMainWindow)
            return;
        event.code = DEMO_ACTIVATE;
        event.flag = message.wParam != 0;
        break;
    case WM_SIZE:
        if (!ofMainWindow)
            return;
        event.code = DEMO_MINIMISED;
        // The flag is true only for a minimise; any other size change records false.
        event.flag = message.wParam == SIZE_MINIMIZED;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        event.code = DEMO_KEY_DOWN;
        // Only the low byte of the key code is kept, while a character keeps 16 bits.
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
        // A close of the invisible window records the same DEMO_CLOSE as a close of the main one.
        if (!ofMainWindow && !ofInvisibleWindow)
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
        // Coordinates are the signed 16-bit halves of lParam, scaled by the widget manager. Every
        // mouse message first records its position as an event of its own, so the button event
        // that follows carries no coordinates.
        int x = LowWordSigned(message.lParam);
        int y = HighWordSigned(message.lParam);
        widgets.ScaleMousePoint(x, y);
        DemoEvent position;
        position.code = DEMO_MOUSE_POSITION;
        position.x = x;
        position.y = y;
        RecordWindowEvent(position);
        event.mouseClass = true;
        event.code = DEMO_MOUSE_BUTTON;
        // A down or double click sets flag along with the button; an up leaves flag false.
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
    // Any other message is not recorded.
    default: return;
    }
    RecordWindowEvent(event);
}

void AppDemo::RecordRegistryWrite(bool written)
{
    DemoEvent event;
    event.code = DEMO_REGISTRY_WRITE;
    event.flag = written;
    RecordEvent(event);
}

void AppDemo::RecordRegistryRead(bool found, uint32_t type, const uint8_t* data, uint32_t size)
{
    DemoEvent event;
    event.code = DEMO_REGISTRY_READ;
    event.flag = found;
    if (found) {
        event.value = int(type);
        // The bytes are stored only when the value was found; a miss records no type and no bytes.
        event.bytes.assign(data, data + size);
    }
    RecordEvent(event);
}

void AppDemo::Write(uint32_t seed, const std::string& productVersion)
{
    if (!recording)
        return;
    // Held window events are flushed first so the file includes them.
    ReleaseHeldWindowEvents();
    DemoFileData data;
    data.seed = seed;
    data.productVersion = productVersion;
    data.markers = demoMarkers;
    data.updateCount = timing.UpdateCount();
    data.events = events.buffer;
    const std::string bytes = FormatDemoFile(data);
    const std::string folder = GetDirectoryPart(demoFileName);
    if (!folder.empty())
        MakeDirectories(folder);
    // Any failure to open, write or commit is logged, not returned.
    AtomicFileWriter writer(demoFileName);
    if (!writer.IsOpen() || !writer.Write(bytes) || !writer.Commit())
        QUIB_LOG_ERROR("The demo file \"%s\" could not be written", demoFileName.c_str());
    // Recording ends whether or not the write succeeded, so a second Write does nothing.
    recording = false;
}

// ---- Playback

bool AppDemo::Open(const std::string& productVersion, uint32_t& seed, std::string& error)
{
    PakFile* file = PakFOpen(demoFileName);
    if (!file) {
        error = "Demo file not found: " + demoFileName;
        return false;
    }
    // One byte more than any file may have tells a file too large.
    std::string bytes;
    char chunk[65536];
    size_t got = 0;
    // Reading stops once the buffer has grown past DEMO_MAX_FILE_BYTES, so an oversized file is
    // read only just beyond the limit, and the parser sees the excess.
    while (bytes.size() <= DEMO_MAX_FILE_BYTES && (got = PakFRead(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    PakFClose(file);

    DemoFileData data;
    std::string reason;
    if (!ParseDemoFile(bytes, data, error, &reason)) {
        // Before the log opens: the debugger output names the file.
        OutputDebugString(StrFormat("The demo file \"%s\" is refused: %s%s%s\n", demoFileName, error,
                                    reason.empty() ? "" : " ", reason));
        // A version this program does not read is our own refusal: it names
        // the file too.
        if (error != kInvalidDemoFile)
            error = TextNamingFile(error, demoFileName);
        return false;
    }
    // A file made for another product version is refused, and the message names that version.
    if (data.productVersion != productVersion) {
        error = "This demo file appears to be for '" + data.productVersion + "'";
        OutputDebugString(StrFormat("The demo file \"%s\" is refused: %s\n", demoFileName, error));
        return false;
    }
    // Seed, markers, length and the event stream are replaced only on success; a refused file
    // leaves them as they were.
    seed = data.seed;
    demoMarkers = std::move(data.markers);
    demoLength = data.updateCount;
    events.Clear();
    events.version = data.version;
    events.buffer = std::move(data.events);
    loadingEventReplayed = false;
    return true;
}

bool AppDemo::Prepare()
{
    // True when an event is due at the current update count.
    return events.Prepare(timing.UpdateCount());
}

bool AppDemo::DueIs(int code)
{
    // A due mouse-class event never matches, whatever its code.
    return Prepare() && !events.PendingClass() && events.PendingCode() == code;
}

bool AppDemo::TakeDueEvent(DemoEvent& event)
{
    return Prepare() && events.TakePending(event);
}

bool AppDemo::TakeStartUpWindowEvent(DemoEvent& event)
{
    // Files of earlier builds may hold events of the window, made while it
    // was being made, before its screen mode: they apply as they come.
    if (!Prepare() || !(events.PendingClass() ||
                        (events.PendingCode() != DEMO_SCREEN_MODE && !IsAskedFor(events.PendingCode()))))
        return false;
    return events.TakePending(event);
}

bool AppDemo::TakeStartUpScreenMode(DemoEvent& event)
{
    // Any other event due here is logged as out of step and left in place.
    if (!DueIs(DEMO_SCREEN_MODE)) {
        QUIB_LOG_ERROR("Demo out of step: no recorded screen mode at start-up");
        return false;
    }
    return events.TakePending(event);
}

bool AppDemo::ReplayRegistryWrite(const std::string& name, bool closedByUser)
{
    // Nothing is written; the recorded outcome is returned.
    if (closedByUser)
        return true;
    if (!DueIs(DEMO_REGISTRY_WRITE)) {
        QUIB_LOG_ERROR("Demo out of step: no recorded registry write for \"%s\"", name.c_str());
        return false;
    }
    DemoEvent event;
    // The recorded flag is the outcome, so a failed write replays as false.
    return events.TakePending(event) && event.flag;
}

bool AppDemo::ReplayRegistryRead(const std::string& name, bool closedByUser, uint32_t& type, uint8_t* data,
                                 uint32_t& size)
{
    // A closed program reads nothing and consumes nothing.
    if (closedByUser)
        return false;
    if (!DueIs(DEMO_REGISTRY_READ)) {
        QUIB_LOG_ERROR("Demo out of step: no recorded registry read for \"%s\"", name.c_str());
        return false;
    }
    DemoEvent event;
    if (!events.TakePending(event) || !event.flag)
        return false;
    // The recorded value goes only into a buffer it fits.
    const uint32_t length = uint32_t(event.bytes.size());
    // When the value does not fit, nothing is copied and the result is false, yet size and type
    // are still set so the caller learns the length needed. Example: 12 recorded bytes and a size
    // of 8 give false and size 12.
    const bool fits = data && length <= size;
    if (fits && length)
        std::memcpy(data, event.bytes.data(), length);
    type = uint32_t(event.value);
    size = length;
    return fits;
}

void AppDemo::RecordOrReplayValue(std::vector<uint8_t>& value, bool closedByUser)
{
    // During playback the recorded bytes overwrite value; otherwise a copy of value is recorded,
    // which RecordEvent drops unless recording.
    if (playing) {
        if (closedByUser)
            return;
        if (!DueIs(DEMO_VALUE)) {
            QUIB_LOG_ERROR("Demo out of step: no recorded value at update %d", timing.UpdateCount());
            return;
        }
        DemoEvent event;
        // If the take fails, value stays as passed.
        if (events.TakePending(event))
            value = std::move(event.bytes);
        return;
    }
    DemoEvent event;
    event.code = DEMO_VALUE;
    event.bytes = value;
    RecordEvent(event);
}

void AppDemo::SetReplayedMousePosition(int x, int y)
{
    // x and y are packed into one value, so one load returns a matching pair.
    replayedMousePosition.store(PackCursorPosition(x, y));
}

void AppDemo::ReplayedMousePosition(int& x, int& y) const
{
    UnpackCursorPosition(replayedMousePosition.load(), x, y);
}

// ---- Playback keys

PlaybackRequest AppDemo::HandleKey(int key)
{
    switch (key) {
    case '+': return PlaybackRequest::Faster;
    case '-': return PlaybackRequest::Slower;
    case '=': return PlaybackRequest::NormalSpeed;
    // '0' fast-forwards to the recording's end.
    case '0': fastForwardTarget = demoLength; break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
        static constexpr int32_t kBeforeEndMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
        // Keys '4' to '9' target 120, 90, 60, 30, 10 and 5 seconds before the end, converted into
        // updates. Example with a 10 ms period: '6' gives demoLength - 6000.
        fastForwardTarget = demoLength - kBeforeEndMs[key - '4'] / timing.PeriodMs();
        break;
    }
    case 'M':
    case 'm': playToEnd = true; break;
    case 'N':
    case 'n':
        // 'N' steps one update and asks for an immediate draw.
        fastForwardTarget = timing.UpdateCount() + 1;
        drawNow = true;
        break;
    case 'P':
    // Pause toggles, and the caller is asked to reset its timer.
    case 'p': playbackPaused = !playbackPaused; return PlaybackRequest::ResetTimer;
    case 'S':
    case 's': return PlaybackRequest::ToggleSound;
    case 'J':
    // J and L only leave a dialog request for TakePendingDialog.
    case 'j': pendingDemoDialog = 'J'; break;
    case 'L':
    case 'l': pendingDemoDialog = 'L'; break;
    default: break;
    }
    return PlaybackRequest::None;
}

double AppDemo::ToggleMusicVolume(double current)
{
    return ToggleVolume(current, savedMusicVolume);
}

double AppDemo::ToggleSfxVolume(double current)
{
    return ToggleVolume(current, savedSfxVolume);
}

double AppDemo::ToggleVolume(double current, double& saved)
{
    // A zero level restores the saved one; a nonzero level is saved and muted. Example: 0.7
    // returns 0 and saves 0.7, and a following call with 0 returns 0.7.
    if (current == 0.0)
        return saved;
    saved = current;
    return 0.0;
}

// ---- Fast-forward

bool AppDemo::FastForwarding()
{
    // Playing to the end stops where the recording stopped; after that
    // updates would only run on at full speed with nothing to replay.
    if (playToEnd && Finished())
        playToEnd = false;
    // True while the update count is below the target, or while playing to the end.
    return timing.UpdateCount() < fastForwardTarget || playToEnd;
}

bool AppDemo::StartFastForwardMute()
{
    // A single step ('N' sets drawNow) or an existing mute gets no new mute; the result is true
    // only on the call that starts one.
    if (drawNow || fastForwardMuted)
        return false;
    fastForwardMuted = true;
    return true;
}

bool AppDemo::FastForwardDrawDue(uint32_t now)
{
    // During fast-forward a frame is drawn at most once per 1000 units of now unless one was asked
    // for; the unsigned subtraction stays right across a wrap of now.
    if (!drawNow && now - lastFastForwardDraw < 1000)
        return false;
    drawNow = false;
    lastFastForwardDraw = now;
    return true;
}

bool AppDemo::FastForwardTargetReached() const
{
    // The target itself is not passed.
    return timing.UpdateCount() >= fastForwardTarget && !playToEnd;
}

bool AppDemo::EndFastForwardMute()
{
    // True only when StartFastForwardMute had muted, so the caller unmutes once.
    return std::exchange(fastForwardMuted, false);
}

// ---- Dialogs

void AppDemo::JumpToTimeBeforeEnd(const std::string& text)
{
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        // Colon-separated fields each multiply the running total by 60 before adding: "1:30" gives
        // 90 and "2:00:00" gives 7200. atoi reads a non-number field as 0, and the clamp keeps the
        // total within 32 bits.
        const size_t colon = text.find(':', start);
        seconds = std::clamp<int64_t>(seconds * 60 + std::atoi(text.substr(start, colon - start).c_str()),
                                      -INT32_MAX, INT32_MAX);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // One second is added before converting to updates. Example: "1:30" with a 10 ms period gives
    // 9100 updates, so the target is demoLength - 9100, clamped to int32.
    const int64_t updates = (seconds + 1) * 1000 / timing.PeriodMs();
    fastForwardTarget = int32_t(std::clamp<int64_t>(int64_t(demoLength) - updates, INT32_MIN, INT32_MAX));
}

std::vector<std::pair<std::string, int32_t>> AppDemo::MarkerLines() const
{
    std::vector<std::pair<std::string, int32_t>> lines;
    for (const DemoMarker& marker : demoMarkers) {
        // Markers at or before the current update are left out.
        if (marker.updateNumber <= timing.UpdateCount())
            continue;
        // t is the time from the marker to the end in milliseconds, shown as hours, minutes and
        // seconds; 3723000 shows as 01:02:03.
        const int64_t t = (int64_t(demoLength) - marker.updateNumber) * timing.FramePeriodMs();
        lines.emplace_back(StrFormat("%s (%02d:%02d:%02d)", marker.name.c_str(), int(t / 3600000),
                                     int(t / 60000 % 60), int(t / 1000 % 60)),
                           marker.updateNumber);
    }
    return lines;
}

void AppDemo::JumpToMarker(int32_t updateNumber)
{
    // Only a marker ahead of the current update moves the target, so playback never goes back.
    if (updateNumber > timing.UpdateCount())
        fastForwardTarget = updateNumber;
}

int AppDemo::TakePendingDialog()
{
    // Returns the dialog letter once and clears it; 0 when none is pending.
    return std::exchange(pendingDemoDialog, 0);
}

} // namespace Quib
