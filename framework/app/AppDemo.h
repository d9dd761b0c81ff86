#pragma once
#include "framework/app/DemoFile.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quib {

class AppTiming;
class WidgetManager;
struct WindowMessage;

// What a playback key asks of the application beyond the demo itself.
enum class PlaybackRequest : uint8_t { None, Faster, Slower, NormalSpeed, ResetTimer, ToggleSound };

// The demo being recorded or played back: its file, the event stream and
// its markers, stamped by the update count (the clock of demos), and the
// playback's speed keys, pause, sound toggle, fast-forward and dialogs.
class AppDemo {
public:
    // The update count and frame period come from the timing.
    explicit AppDemo(const AppTiming& timing);

    // ---- The mode and the file, as the command line gives them
    bool Recording() const { return recording; }
    bool Playing() const { return playing; }
    const std::string& DemoFileName() const { return demoFileName; }
    void Record();
    void Play();
    // The file stopped being played (it could not be read).
    void StopPlaying() { playing = false; }
    // A file of its own name; a relative name goes into the data folder.
    void UseFile(const std::string& name);
    // Records into the next numbered file of the data folder, keeping at
    // most keep of them there; plays the one back numbers before the
    // newest (0 the newest).
    void RecordNumbered(int keep);
    void PlayNumbered(int back);
    // At the start, once the data folder is known: a relative name goes
    // into it.
    void PlaceFileInDataFolder();
    // Over the files stem + N + ".dmo" in the stem's folder (the working
    // directory for a bare stem): the highest N, 0 when there is none.
    // With deleteOldest, when keep or more exist, the lowest is deleted.
    static int RotateDemoFiles(const std::string& stem, int keep, bool deleteOldest);

    // ---- Recording, at the update count
    void WriteHeader(bool mouseClass, int code);
    // One event (when recording).
    void RecordEvent(const DemoEvent& event);
    // An event of the window's input and state (a mouse position as
    // DEMO_MOUSE_POSITION with its x and y). While the main window is being
    // made these wait for its screen mode, so that a file holds the screen
    // mode right after the registry and value events of the start, where a
    // player takes it.
    void RecordWindowEvent(const DemoEvent& event);
    // The window is being made: its events wait (when recording).
    void HoldWindowEvents() { holdWindowEvents = recording; }
    // Writes the window's events that waited, and holds no more.
    void ReleaseHeldWindowEvents();
    // The screen mode of a display set-up; the window's events that waited
    // follow it.
    void RecordScreenMode(bool windowed, int rate);
    void RecordWheel(int notches);
    // A window message before it is applied (when recording): mouse
    // positions in application coordinates (the manager scales them), so
    // that a replay does not depend on the window's size.
    void RecordMessage(const WindowMessage& message, bool ofMainWindow, bool ofInvisibleWindow,
                       const WidgetManager& widgets);
    void RecordRegistryWrite(bool written);
    void RecordRegistryRead(bool found, uint32_t type, const uint8_t* data, uint32_t size);
    // Writes the file when recording, whole or not at all (a log line
    // then); the recording ends with it.
    void Write(uint32_t seed, const std::string& productVersion);

    // ---- Playback
    // Reads and checks the file: a file of another product version is
    // refused. The seed to play with, or false with the text to show.
    bool Open(const std::string& productVersion, uint32_t& seed, std::string& error);
    // Reads the next event header when needed; true when the pending event
    // is due at the update count.
    bool Prepare();
    // The event due now is the application's own of this code.
    bool DueIs(int code);
    // The event due now, taken; an event whose header ends the stream
    // included.
    bool TakeDueEvent(DemoEvent& event);
    // The start of a replay: what the window told before its screen mode
    // in files of earlier builds, one by one; then the screen mode (false,
    // with a log line, when it is not there).
    bool TakeStartUpWindowEvent(DemoEvent& event);
    bool TakeStartUpScreenMode(DemoEvent& event);
    // Every recorded event has been applied.
    bool Finished() const { return events.needHeader && events.buffer.AtEnd(); }
    const DemoEventStream& Events() const { return events; }
    // The recorded outcome of a registry write and read, at the same
    // point of the run as recorded. After the player closed the window
    // none is read: a write succeeds, a read finds nothing.
    bool ReplayRegistryWrite(const std::string& name, bool closedByUser);
    bool ReplayRegistryRead(const std::string& name, bool closedByUser, uint32_t& type, uint8_t* data,
                            uint32_t& size);
    // A value from outside the program: recorded as it is, or replaced by
    // the recorded one during playback (left alone, with a log line, when
    // the demo is out of step).
    void RecordOrReplayValue(std::vector<uint8_t>& value, bool closedByUser);
    void NoteLoadingReplayed() { loadingEventReplayed = true; }
    bool LoadingEventReplayed() const { return loadingEventReplayed; }
    // The mouse position of the last replayed event, for the cursor
    // thread.
    void SetReplayedMousePosition(int x, int y);
    void ReplayedMousePosition(int& x, int& y) const;
    int DemoLength() const { return demoLength; }

    // ---- Playback keys
    // A character typed during playback: "+" "-" "=" speed, "0" and "4" to
    // "9" fast to the end or to 120, 90, 60, 30, 10, 5 seconds before it,
    // "M" play to the end, "N" one update, "P" pause, "S" the sound, "J"
    // and "L" the dialogs.
    PlaybackRequest HandleKey(int key);
    // A replay that stands still: paused, or under one of its dialogs.
    bool HeldStill() const { return playing && (playbackPaused || demoDialogOpen); }
    // The sound toggle of the music and of the effects: a volume goes to 0
    // and is kept, or the kept one comes back.
    double ToggleMusicVolume(double current);
    double ToggleSfxVolume(double current);
    // What the sound toggle kept (0 until it kept anything).
    double SavedMusicVolume() const { return savedMusicVolume; }
    double SavedSfxVolume() const { return savedSfxVolume; }

    // ---- Fast-forward, first in each timed step
    // Short of the target, or playing to the end (which stops where the
    // recording stopped).
    bool FastForwarding();
    // True when the fast-forward mutes now: once, and not for a single
    // update.
    bool StartFastForwardMute();
    // A frame is shown once a second, or at once for a single update.
    bool FastForwardDrawDue(uint32_t now);
    bool FastForwardTargetReached() const;
    // True when the fast-forward's mute is to end.
    bool EndFastForwardMute();

    // ---- The "Jump To Time" and "Marker List" dialogs
    // A time before the end, fields separated by ':' ("h:m:s", "m:s" or
    // "s"), fast-forwards to a second before it.
    void JumpToTimeBeforeEnd(const std::string& text);
    // A line per marker still ahead, with its update number.
    std::vector<std::pair<std::string, int32_t>> MarkerLines() const;
    void JumpToMarker(int32_t updateNumber);
    // 'J' or 'L' when a playback key asked for its dialog, once; else 0.
    int TakePendingDialog();
    bool DemoDialogOpen() const { return demoDialogOpen; }
    void SetDemoDialogOpen(bool value) { demoDialogOpen = value; }

private:
    static double ToggleVolume(double current, double& saved);

    const AppTiming& timing;
    std::string demoFileName = "quibapp.dmo";
    std::string demoFileStem = "quibapp"; // of numbered demo files
    bool recording = false;
    bool playing = false;
    bool loadingEventReplayed = false;
    bool playbackPaused = false;
    int demoLength = 0;
    int fastForwardTarget = 0;
    bool playToEnd = false;
    bool drawNow = false;
    bool fastForwardMuted = false;
    double savedMusicVolume = 0.0;
    double savedSfxVolume = 0.0;
    std::atomic<uint64_t> replayedMousePosition{0};
    DemoEventStream events;
    bool holdWindowEvents = false;
    std::vector<DemoEvent> heldWindowEvents;
    std::vector<DemoMarker> demoMarkers;
    uint32_t lastFastForwardDraw = 0;
    int pendingDemoDialog = 0;
    bool demoDialogOpen = false;
};

} // namespace Quib
