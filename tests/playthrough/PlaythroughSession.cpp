/*
 * Runs one headless session of the game, either recording a walkthrough into a demo file or
 * replaying a demo file, and gathers frame checksums, the final board and profile facts into a
 * SessionResult. SessionApp hooks each update in this order: it takes the checksum of the frame
 * the last update left, runs the game's update, advances the fake clock by the pace's extra time,
 * renders one update's worth of sound, then feeds the walkthrough and checks the limits in
 * AfterSound. RunSession builds the environment around the app: a copied data folder, the process
 * arguments and the optional user folders. After the run it writes the demo, returns the game to
 * the main menu and tears everything down. FormatSums, ParseSums and FirstDifference turn the
 * checksum list into text, read it back and compare two lists.
 */
#include "tests/playthrough/PlaythroughSession.h"

#include "framework/app/DDInterface.h"
#include "framework/files/Singletone.h"
#include "framework/sound/SoundOutput.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/CommandLine.h"
#include "platform/headless/HeadlessAudio.h"
#include "src/screens/GameApp.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "src/game/ispy/ISpy.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace Quib::Playthrough {

namespace {

namespace fs = std::filesystem;

// The game with the run's hooks: the walkthrough after each update, the
// checksums between updates (the draws themselves do nothing, so that the
// pace of drawing cannot change what is summed), one update's worth of sound
// rendered after each update, the pace's extra time, and (recording) a
// board's loading finished before the loop goes on, so that it lands on the
// same update when replayed.
class SessionApp : public GameApp {
public:
    // The three references must outlive the app; extraRandom's initializer reads options, so
    // options has to stay declared before it.
    SessionApp(const SessionOptions& options, SessionResult& result, HeadlessAudioDevice& audio)
        : options(options), result(result), audio(audio)
    {
    }
    bool KeepWorkingDirectory(const std::string&) override { return true; }

    // While recording, the loop blocks after each step until loading threads finish, so a board's
    // loading completes on a fixed update that a replay can reproduce.
    bool AppStep(bool* updated) override
    {
        const bool going = GameApp::AppStep(updated);
        if (Demo().Recording())
            while (Threads().LoadingUnderWay())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        return going;
    }

    // The checksum comes before the update, so it shows the state the previous update and its
    // input produced.
    void UpdateOneFrame() override
    {
        // The frame as the last update and what came in at it left it.
        if (WindowState().InMainLoop() && !Lifecycle().Exiting())
            TakeChecksum();
        GameApp::UpdateOneFrame();
        if (clock && options.extraMaxUs > 0) {
            // A minimum above the maximum is clamped to it, which gives a span of 0 and a fixed
            // step; with min 1000 and max 3000 the span is 2000 and each update adds 1000 plus 0
            // to 2000 µs.
            const uint32_t span = options.extraMaxUs - std::min(options.extraMinUs, options.extraMaxUs);
            clock->AdvanceMicroseconds(options.extraMinUs + (span ? extraRandom() % (span + 1) : 0));
        }
        // Only a device that plays along is rendered, so a stalled device's output never moves and
        // a missing one is never touched.
        if (options.soundDevice != SoundDevice::PlaysAlong)
            return AfterSound();
        // The sound moves on with the game: as much as one update lasts.
        const size_t frames = size_t(audio.OutputRate()) * size_t(Timing().FramePeriodMs()) / 1000;
        mix.resize(2 * frames);
        music.resize(2 * frames);
        audio.Render(mix.data(), frames, music.data());
        if (options.listen && !Lifecycle().Exiting() && WindowState().InMainLoop())
            options.listen(*this, UpdateSound{mix.data(), music.data(), frames});
        AfterSound();
    }

    // The rest of an update: the walkthrough's input, the limits, the hook.
    void AfterSound()
    {
        // Nothing is driven while the game is shutting down or outside its main loop.
        if (Lifecycle().Exiting() || !WindowState().InMainLoop())
            return;
        // lastBoard changes only on settled boards, so a board that is still loading never becomes
        // the reported ending.
        if (BoardSettled(*this))
            result.lastBoard = BoardName(*this);
        HeadlessWindow* window = windows ? windows->MainWindow() : nullptr;
        // After a close has been sent the player is no longer ticked; a failed player puts its
        // error into the result before the close.
        if (player && window && !closeSent) {
            player->Tick(*this, *window);
            if (player->Finished()) {
                if (player->Failed())
                    Stop(player->Error());
                else
                    Close();
            }
        }
        // closeSent makes this fire once; Stop keeps only the first error in any case.
        if (Timing().UpdateCount() > options.updateLimit && !closeSent)
            Stop("the run went past " + std::to_string(options.updateLimit) + " updates");
        // The short-circuit counts only updates after a replayed demo has ended; on the 501st such
        // update the run fails and exit is also requested directly.
        if (Demo().Playing() && DemoFinished() && ++updatesAfterDemo > 500) {
            Stop("the demo ended without closing the game");
            RequestExit();
        }
        if (options.onUpdate)
            options.onUpdate(*this);
    }

    // Returning false with the draw noted as skipped keeps the normal loop from drawing, so only
    // TakeChecksum draws.
    bool DrawDirtyStuff() override
    {
        // Drawing happens only for the checksums: a run as fast as updates go.
        Timing().NoteDrawSkipped();
        return false;
    }

    // checksumEvery of 0 or less disables checksums, and lastSumUpdate stops a second sum on the
    // same update.
    void TakeChecksum()
    {
        if (!GetWidgetManager() || !GetWidgetManager()->screenImage || Timing().UpdateCount() == lastSumUpdate ||
            options.checksumEvery <= 0)
            return;
        // Summing waits for a settled board: no transition, no loading screen and no pending
        // switch.
        if (!CurrentBoard() || Transformer() || GetLoadingScreen() || NextBoard() != CurrentBoard())
            return;
        const std::string board = BoardName(*this);
        // On the same board a sum is due every checksumEvery updates; a new board is summed at
        // once, e.g. with 100, summed at 200 on harbour, the next comes at 300, or at 250 if pier
        // settles then.
        if (board == lastSumBoard && Timing().UpdateCount() - lastSumUpdate < options.checksumEvery)
            return;
        if (!DrawFrame())
            return;
        // Only the colour: the alpha byte of an opaque screen is not part of the picture.
        uint32_t crc = uint32_t(crc32(0L, Z_NULL, 0));
        // Three bytes per pixel: the low, second and third bytes of each 32-bit word, with the top
        // byte dropped.
        std::vector<uint8_t> row(size_t(frame.width) * 3);
        for (int y = 0; y < frame.height; ++y) {
            const uint32_t* line = frame.pixels.get() + size_t(y) * size_t(frame.width);
            for (int x = 0; x < frame.width; ++x) {
                row[size_t(x) * 3] = uint8_t(line[x]);
                row[size_t(x) * 3 + 1] = uint8_t(line[x] >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(line[x] >> 16);
            }
            // crc32 continues from the running value, so summing row by row equals summing all
            // rows at once.
            crc = uint32_t(crc32(crc, row.data(), uInt(row.size())));
        }
        result.sums.push_back({Timing().UpdateCount(), board, crc});
        if (!options.shotFolder.empty()) {
            char name[64];
            // Files are named by the zero-padded update, e.g. update 250 gives /000250.png.
            std::snprintf(name, sizeof name, "/%06d.png", Timing().UpdateCount());
            ImageLib::WritePng(options.shotFolder + name, &frame);
        }
        lastSumUpdate = Timing().UpdateCount();
        lastSumBoard = board;
    }

    // Draws the frame and reads it back into `frame`; false when there is
    // no screen to read.
    bool DrawFrame()
    {
        // Invalidating everything forces a full redraw, so the picture shows the whole current
        // state rather than only what changed.
        GetWidgetManager()->InvalidateAll();
        GetWidgetManager()->DrawScreen();
        // The frame as drawn, read back from the screen image.
        DDImage* drawn = DisplayInterface() ? DisplayInterface()->screenImage.get() : nullptr;
        if (!drawn)
            return false;
        frame.width = drawn->width;
        frame.height = drawn->height;
        // Each dimension counts as at least 1, so the buffer is never zero-sized; it is
        // reallocated only when the size changes.
        const size_t count = size_t(std::max(drawn->width, 1)) * size_t(std::max(drawn->height, 1));
        if (frameWords != count) {
            frame.pixels = std::make_unique<uint32_t[]>(count);
            frameWords = count;
        }
        if (!drawn->ReadPictureInto(frame.pixels.get()))
            return false;
        return true;
    }

    // The frame as it is now into the file.
    void WriteFrame(const std::string& path)
    {
        if (GetWidgetManager() && GetWidgetManager()->screenImage && DrawFrame())
            ImageLib::WritePng(path, &frame);
    }

    // Idempotent through closeSent; the headless main window is asked to close where there is one,
    // otherwise the app is asked to exit.
    void Close()
    {
        if (closeSent)
            return;
        closeSent = true;
        if (HeadlessWindow* window = windows ? windows->MainWindow() : nullptr)
            window->RequestClose();
        else
            RequestExit();
    }
    // Only the first reason is kept; later ones still close the game but leave the error as it
    // was.
    void Stop(const std::string& why)
    {
        if (result.error.empty())
            result.error = why;
        Close();
    }

    const SessionOptions& options;
    SessionResult& result;
    HeadlessAudioDevice& audio;
    std::vector<int16_t> mix, music;
    // Set by RunSession after construction; both are checked for null before use.
    HeadlessWindowSystem* windows = nullptr;
    FakeClock* clock = nullptr;
    std::minstd_rand extraRandom{options.extraSeed};
    // Present only when recording; a replay is driven by the demo alone.
    std::unique_ptr<WalkthroughPlayer> player;
    bool closeSent = false;
    // Starts at -1 so update 0 is not taken as already summed.
    int lastSumUpdate = -1;
    std::string lastSumBoard;
    int updatesAfterDemo = 0;
    ImageLib::Image frame;
    size_t frameWords = 0; // the size of frame.pixels
};

// Reads the profile singleton and the quest items after the run; progress has three decimals, e.g.
// 0.5 gives "progress 0.500". Items that are missing or have no state are left out, and the order
// of the list fixes the order of the facts.
void CollectFacts(SessionResult& result)
{
    if (GameControllerCommon::Instance().Player().gameComplete)
        result.facts.push_back("game complete");
    char progress[32];
    std::snprintf(progress, sizeof progress, "progress %.3f", double(GameControllerCommon::Instance().Player().progress));
    result.facts.push_back(progress);
    // The hidden-object levels (sign, bench, wreck, cabin), the close-up
    // puzzles (the chest's lock, the study's and the workshop's objects) and
    // the story's steps, to the boat's mast and wheel.
    for (const char* ref : {"harbour:sign", "harbour:lantern", "harbour:crate", "harbour:chest", "harbour:study_door",
                            "pier:wreck", "pier:boat", "pier:lamp", "pier:boathouse", "pier:locker", "study:musicbox",
                            "study:bureau", "study:safe", "study:door", "study:tiles", "workshop:bench",
                            "workshop:jigsaw", "workshop:telescope", "workshop:burner", "workshop:winch",
                            "workshop:sarcophagus", "deck:logbook", "deck:mast", "deck:farlight", "deck:wheel",
                            "hold:cabin", "hold:oil"}) {
        QstItem* item = QstScene::GetItemByRef(ref);
        if (item && item->GetCurrentState())
            result.facts.push_back(std::string(ref) + " " + item->GetCurrentState()->GetName());
    }
}

} // namespace

// checksumEvery 0 means no frame is drawn; every other option keeps its default.
SessionOptions ScriptedSession(const std::string& dataFolder, const std::string& script, const std::string& userHome,
                               const std::string& demoFile)
{
    SessionOptions options;
    options.dataFolder = dataFolder;
    options.demoFile = demoFile;
    options.walkthrough = script;
    options.checksumEvery = 0;
    options.userHome = userHome;
    return options;
}

SessionResult RunSession(const SessionOptions& options)
{
    SessionResult result;
    // A non-empty walkthrough means recording; a script that fails to parse returns with its error
    // and ok false.
    const bool record = !options.walkthrough.empty();
    std::vector<WalkStep> steps;
    if (record && !ParseWalkthrough(options.walkthrough, steps, result.error))
        return result;

    Testing::HeadlessAppEnvironment env;
    std::optional<Testing::ScopedEnv> dataHome, configHome;
    if (!options.userHome.empty()) {
        // The scoped variables are restored when RunSession returns.
        dataHome.emplace("XDG_DATA_HOME", (options.userHome + "/data").c_str());
        configHome.emplace("XDG_CONFIG_HOME", (options.userHome + "/config").c_str());
    }
    Testing::ScopedPak pak;
    Testing::TempDir data;
    std::error_code failure;
    // The run works on a temporary copy, which then becomes the working directory, so the source
    // folder is never altered.
    fs::copy(options.dataFolder, data.Path(), fs::copy_options::recursive, failure);
    if (failure) {
        result.error = "cannot copy the data folder " + options.dataFolder + ": " + failure.message();
        return result;
    }
    Testing::ScopedWorkingDirectory cwd(data.Path());
    // Singletons from any earlier run are destroyed so this run starts from fresh state.
    SingletoneBase::DestroyAll();
    const std::string demoArgument = "-demofile=" + options.demoFile;
    const char* arguments[] = {"pelleranthe", record ? "-record" : "-play", demoArgument.c_str()};
    SetProcessArguments(3, arguments);

    auto audio = std::make_shared<HeadlessAudioDevice>();
    // With Missing no device is set, so the game has none; the device is cleared again once the
    // app is gone.
    if (options.soundDevice != SoundDevice::Missing)
        SoundOutput::SetDevice(audio);
    {
        auto app = std::make_unique<SessionApp>(options, result, *audio);
        app->windows = &env.windows;
        app->clock = &env.clock;
        if (record) {
            app->player = std::make_unique<WalkthroughPlayer>(std::move(steps));
            app->player->onMark = options.onMark;
            app->player->onStep = options.onStep;
            if (!options.markShotFolder.empty()) {
                // The raw pointer stays valid because the player, and so this callback, is owned
                // by the app; the wrapper writes the shot, then calls the caller's onMark.
                SessionApp* shooter = app.get();
                app->player->onMark = [shooter, &options](const std::string& label) {
                    shooter->WriteFrame(options.markShotFolder + "/" + label + ".png");
                    if (options.onMark)
                        options.onMark(label);
                };
            }
        }
        // Resetting the swell before Initialize starts every run at the same phase.
        QstSeaLayer::SetSeaClock(0.0f); // the sea's swell, kept for the process
        app->Initialize();
        app->Timing().SetUpdateSpeed(options.updateSpeed);
        // The playback keys are typed once, before the first update.
        if (HeadlessWindow* window = env.windows.MainWindow(); window && !options.playbackKeys.empty())
            window->Type(options.playbackKeys);
        if (options.started && app->Lifecycle().Initialized())
            options.started(*app);
        // A fatal exit or a failed initialization skips the run; the texts of the message boxes
        // shown are appended to the error.
        if (!env.fatalExits.empty() || !app->Lifecycle().Initialized()) {
            result.error = "the game did not start";
            for (const auto& box : env.sink.boxes)
                result.error += ": " + box.text;
        } else {
            app->Run();
        }
        result.updates = app->Timing().UpdateCount();
        if (app->player)
            result.trace = app->player->Trace();
        CollectFacts(result);
        // Scenes hold pictures of this run's display: they go before it,
        // once no board shows one. The demo is written first; what follows
        // is no part of it.
        if (app->Demo().Recording())
            app->WriteDemoFile(); // the recording ends with it
        app->Demo().StopPlaying();
        if (app->Lifecycle().Initialized() && !dynamic_cast<MainMenu*>(app->CurrentBoard())) {
            app->SwitchToBoard(std::make_unique<MainMenu>());
            // Up to 5000 updates of 10 ms each run until the menu is current and settled, waiting
            // on loading threads and freeing deferred deletions along the way.
            for (int i = 0; i < 5000 && !(dynamic_cast<MainMenu*>(app->CurrentBoard()) && BoardSettled(*app)); ++i) {
                if (app->Threads().LoadingUnderWay())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                env.clock.Advance(10);
                app->DoUpdateFrames();
                app->ProcessDeferredDeletes();
            }
        }
        // Levels are cleared only once the menu has actually been reached.
        if (dynamic_cast<MainMenu*>(app->CurrentBoard()))
            QstGameControllerScene::Instance().ClearLevels();
        // The app is destroyed inside this scope, before the sound device is cleared.
        app.reset();
    }
    SoundOutput::SetDevice(nullptr);
    for (const auto& box : env.sink.boxes)
        result.boxes.push_back(box.caption + ": " + box.text);
    const auto& lines = env.sink.debugLines;
    // Keeps the last 30 debug lines; with 45 lines this starts at index 15.
    for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
        result.logTail.push_back(lines[i]);
    // Destroying the singletons again leaves none behind for the next run.
    SingletoneBase::DestroyAll();
    result.ok = result.error.empty();
    return result;
}

std::string FormatSums(const std::vector<FrameSum>& sums)
{
    std::ostringstream out;
    out << "# Frame checksums of the recorded playthrough: update, board, CRC-32 of the drawn frame.\n";
    for (const FrameSum& sum : sums) {
        char crc[16];
        // %08x zero-pads, e.g. 255 becomes 000000ff. Board names must contain no spaces, because
        // ParseSums reads them as single words.
        std::snprintf(crc, sizeof crc, "%08x", sum.crc);
        out << sum.update << ' ' << sum.board << ' ' << crc << '\n';
    }
    return out.str();
}

// sums is cleared first; on a damaged line it keeps the lines before it, and the reported number
// counts every line, skipped ones included.
bool ParseSums(const std::string& text, std::vector<FrameSum>& sums, std::string& error)
{
    sums.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        FrameSum sum;
        std::string crc;
        // The CRC must be exactly 8 characters, so "12" fails; words after it are ignored.
        if (!(words >> sum.update >> sum.board >> crc) || crc.size() != 8) {
            error = "checksum line " + std::to_string(number) + " is damaged: " + line;
            return false;
        }
        sum.crc = uint32_t(std::stoul(crc, nullptr, 16));
        sums.push_back(sum);
    }
    return true;
}

// Pairs are compared up to the shorter length and the first mismatch is named with its index; if
// only the lengths differ, the first unmatched entry of the longer list is named, e.g. 2 recorded
// against 1 replayed names expected[1].
std::string FirstDifference(const std::vector<FrameSum>& expected, const std::vector<FrameSum>& actual)
{
    const size_t common = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < common; ++i) {
        const FrameSum& e = expected[i];
        const FrameSum& a = actual[i];
        if (e == a)
            continue;
        char text[256];
        // snprintf truncates the message to 255 characters if the board names are long.
        std::snprintf(text, sizeof text,
                      "checksum %zu differs: recorded update %d on %s (%08x), replayed update %d on %s (%08x)", i,
                      e.update, e.board.c_str(), e.crc, a.update, a.board.c_str(), a.crc);
        return text;
    }
    if (expected.size() != actual.size()) {
        const bool shorter = actual.size() < expected.size();
        const FrameSum& first = shorter ? expected[common] : actual[common];
        return std::string(shorter ? "the replay stopped before" : "the replay went on past") +
               " the recorded checksums: first unmatched at update " + std::to_string(first.update) + " on " +
               first.board + " (" + std::to_string(expected.size()) + " recorded, " +
               std::to_string(actual.size()) + " replayed)";
    }
    return std::string();
}

} // namespace Quib::Playthrough
