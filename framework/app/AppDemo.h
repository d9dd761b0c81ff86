#pragma once
#include "framework/app/DemoFile.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Quib {

class QuibAppBase;

// The demo being recorded or played back: its file, the event stream and
// its markers, and the playback's speed, pause and fast-forward.
class AppDemo {
public:
    const std::string& DemoFileName() const { return demoFileName; }
    void SetDemoFileName(const std::string& value) { demoFileName = value; }
    bool Recording() const { return recording; }
    void SetRecording(bool value) { recording = value; }
    bool Playing() const { return playing; }
    void SetPlaying(bool value) { playing = value; }
    bool LoadingEventReplayed() const { return loadingEventReplayed; }
    bool PlaybackPaused() const { return playbackPaused; }
    int DemoLength() const { return demoLength; }
    void SetDemoLength(int value) { demoLength = value; }
    int FastForwardTarget() const { return fastForwardTarget; }
    void SetFastForwardTarget(int value) { fastForwardTarget = value; }
    bool PlayToEnd() const { return playToEnd; }
    bool DrawNow() const { return drawNow; }
    bool FastForwardMuted() const { return fastForwardMuted; }
    double SavedMusicVolume() const { return savedMusicVolume; }
    void SetSavedSfxVolume(double value) { savedSfxVolume = value; }
    DemoEventStream& Events() { return events; }
    const DemoEventStream& Events() const { return events; }
    std::vector<DemoMarker>& DemoMarkers() { return demoMarkers; }
    const std::vector<DemoMarker>& DemoMarkers() const { return demoMarkers; }
    bool DemoDialogOpen() const { return demoDialogOpen; }
    void SetDemoDialogOpen(bool value) { demoDialogOpen = value; }

private:
    friend class QuibAppBase; // its own code works on the fields

    std::string demoFileName = "quibapp.dmo";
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
    std::string demoFileStem = "quibapp"; // of numbered demo files
    DemoEventStream events;               // the event stream and its cursors
    // Recording while the main window is being made: the window's own
    // events wait in heldWindowEvents until its screen mode is written.
    bool holdWindowEvents = false;
    std::vector<DemoEvent> heldWindowEvents;
    std::vector<DemoMarker> demoMarkers;
    uint32_t lastFastForwardDraw = 0;
    int pendingDemoDialog = 0; // 'J' or 'L' asked for, 0 for none
    bool demoDialogOpen = false;
};

} // namespace Quib
