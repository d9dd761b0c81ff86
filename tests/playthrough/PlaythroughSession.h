#pragma once
// One headless run of the game on the generated data on a fake clock that
// moves when the main loop waits (and, when asked, by more with every
// update): recording a walkthrough into a demo file, or replaying a demo
// file at a chosen pace. Both take a checksum of the drawn frame at the
// same points, between two updates whatever the pace: every
// `checksumEvery` updates and at each board change, once the board has
// settled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quib {
class GameApp;
}

namespace Quib::Playthrough {

struct WalkStep;

// What the game sounded like over one update: the mix the player hears and
// the music's share of it, interleaved 16-bit stereo.
struct UpdateSound {
    const int16_t* mix = nullptr;
    const int16_t* music = nullptr;
    size_t frames = 0;
};

struct FrameSum {
    int update = 0;
    std::string board;
    uint32_t crc = 0;
    bool operator==(const FrameSum&) const = default;
};

// How the sound device answers the game.
enum class SoundDevice {
    PlaysAlong, // one update's worth of sound is played after each update
    Stalled,    // its output never moves: no sound ever ends
    Missing,    // there is none
};

struct SessionOptions {
    std::string dataFolder;  // the generated data; the run works on a copy
    std::string demoFile;    // absolute path, written or read
    std::string walkthrough; // the script's text; empty: replay demoFile
    int checksumEvery = 100; // 0: no frame is drawn
    int updateLimit = 400000;  // a run that goes on longer fails
    std::string shotFolder;    // when set, every checksummed frame as PNG
    std::string markShotFolder; // when set, the frame at each "mark" step as <label>.png
    bool verbose = false;
    // The pace of a replay: the fake clock moves this many microseconds
    // more with every update, drawn evenly from [min, max] with the seed;
    // the playback keys typed once the game has started ("M": to the end
    // at full speed); the game speed (0.25: quarter speed).
    uint32_t extraMinUs = 0;
    uint32_t extraMaxUs = 0;
    uint32_t extraSeed = 1;
    std::string playbackKeys;
    double updateSpeed = 1.0;
    // The game plays its sound through a headless device that renders one
    // update's worth after each update; when set, this hears it, with the
    // game as it is after that update.
    std::function<void(GameApp& game, const UpdateSound& sound)> listen;
    SoundDevice soundDevice = SoundDevice::PlaysAlong; // listen hears only one that plays along
    // Called once the game has started, before its first update.
    std::function<void(GameApp& game)> started;
    // When set, the player's folders (data and settings) are kept here
    // from run to run: XDG_DATA_HOME is userHome/data, XDG_CONFIG_HOME
    // userHome/config.
    std::string userHome;
    // Called after every update of the main loop (after the walkthrough's).
    std::function<void(GameApp&)> onUpdate;
    // Called with the label of each "mark" step of the walkthrough.
    std::function<void(const std::string&)> onMark;
    // Called as each step of the walkthrough begins, before its input.
    std::function<void(GameApp&, const WalkStep&)> onStep;
};

struct SessionResult {
    bool ok = false;
    std::string error;
    std::vector<FrameSum> sums;
    std::vector<std::string> trace; // the steps as they started
    int updates = 0;
    std::string lastBoard;          // the last settled board
    std::vector<std::string> facts; // what the profile says was done
    std::vector<std::string> logTail;
    std::vector<std::string> boxes; // the message boxes shown, "caption: text"
};

SessionResult RunSession(const SessionOptions& options);

// A scripted run on the data of `dataFolder`, no frames drawn, the player's
// folders kept in `userHome`, recorded into `demoFile`.
SessionOptions ScriptedSession(const std::string& dataFolder, const std::string& script, const std::string& userHome,
                               const std::string& demoFile);

// The checksum list as text: a header comment, then per line
// "<update> <board> <crc as 8 hex digits>".
std::string FormatSums(const std::vector<FrameSum>& sums);
bool ParseSums(const std::string& text, std::vector<FrameSum>& sums, std::string& error);

// Where two lists first differ; empty when they agree.
std::string FirstDifference(const std::vector<FrameSum>& expected, const std::vector<FrameSum>& actual);

} // namespace Quib::Playthrough
