/*
 * Drives the music players against a scripted BASS library and the headless output device. Each
 * test writes tracks into a MusicFixture, loads them by id into a BassMusicInterface and checks
 * either the rendered samples or the library calls captured by RecordedBass. The base
 * MusicInterface stays silent; the BASS player streams files and pak members, plays modules from
 * an order, fades in steps on each Update, turns volumes into hundredths and reports damaged Ogg
 * tracks by name. SetBassExports replaces the library's entry points for a test and is reset with
 * std::nullopt afterwards.
 */
#include "framework/files/PakArchiveWriter.h"
#include "framework/sound/BassMusicInterface.h"
#include "platform/headless/CapturingSink.h"
#include "tests/sound/MusicTestSupport.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/ScopedPak.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Quib::Testing {
namespace {

// Records every call the player makes through the record, from its
// construction on.
struct RecordedBass {
    // Every entry point is wrapped so its calls are logged with their arguments; the older and
    // newer variants of Init and MusicLoad log under one name, so the same expected strings serve
    // both interfaces. It must be built before the player whose construction calls it is to
    // record.
    RecordedBass()
    {
        bass = LoadBassLibrary();
        log.Wrap(bass->BASS_Init, "Init");
        log.Wrap(bass->BASS_InitOld, "Init");
        log.Wrap(bass->BASS_Start, "Start");
        log.Wrap(bass->BASS_Stop, "Stop");
        log.Wrap(bass->BASS_Free, "Free");
        log.Wrap(bass->BASS_SetConfig, "SetConfig");
        // The global-volume entry point is wrapped only when the loaded library provides it.
        if (bass->BASS_SetGlobalVolumes)
            log.Wrap(bass->BASS_SetGlobalVolumes, "SetGlobalVolumes");
        log.Wrap(bass->BASS_ChannelStop, "ChannelStop");
        log.Wrap(bass->BASS_ChannelPlay, "ChannelPlay");
        log.Wrap(bass->BASS_ChannelPause, "ChannelPause");
        log.Wrap(bass->BASS_ChannelSetAttributes, "SetAttributes");
        log.Wrap(bass->BASS_ChannelSetPosition, "SetPosition");
        log.Wrap(bass->BASS_ChannelSetFlags, "SetFlags");
        log.Wrap(bass->BASS_MusicLoad, "MusicLoad");
        log.Wrap(bass->BASS_MusicLoadOld, "MusicLoad");
        log.Wrap(bass->BASS_MusicFree, "MusicFree");
        log.Wrap(bass->BASS_StreamCreateFile, "StreamCreateFile");
        log.Wrap(bass->BASS_StreamFree, "StreamFree");
    }
    // The player is declared after this record in each test and so is destroyed first, letting its
    // destructor's calls still reach the log.
    ~RecordedBass() { ReleaseBassLibrary(); }
    BassInstance* bass;
    CallLog log;
};

TEST(MusicInterfaceTest, SilentPlayerLoadsNothingAndPlaysNothing)
{
    MusicFixture fx;
    fx.Write("theme.ogg", MusicFixture::Tone());
    MusicInterface silent;
    // The base interface loads nothing, so the later play and update have no song to act on and
    // the device stays silent.
    EXPECT_FALSE(silent.LoadMusic(1, "theme.ogg"));
    silent.PlayMusic(1, 0, false);
    silent.Update();
    EXPECT_FALSE(silent.IsPlaying(1));
    EXPECT_TRUE(fx.Silent(512));
}

TEST(MusicBassTest, StreamPlaysAtItsVolumeAndFadesExactlyToTarget)
{
    MusicFixture fx;
    fx.Write("music/Theme.OGG", MusicFixture::Tone());
    BassMusicInterface music;
    // The file is written under music/ in mixed case and asked for with a backslash; the load
    // finds it all the same.
    ASSERT_TRUE(music.LoadMusic(1, "music\\Theme.OGG"));
    music.PlayMusic(1, 0, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_LE(fx.LargestError(1000, 1.0), 1);

    music.SetSongVolume(1, 0.0);
    // From 0.0 each Update adds 0.1 toward 0.5: five updates reach it, the last lands exactly on
    // 0.5, and the fade then clears its step and sets the target to -1.
    music.FadeMusicTo(1, 0.5, 0.1);
    const double steps[] = {0.1, 0.2, 0.3, 0.4, 0.5};
    for (double want : steps) {
        music.Update();
        EXPECT_NEAR(music.FindSong(1)->volume, want, 1e-12);
    }
    EXPECT_EQ(music.FindSong(1)->volume, 0.5); // exactly on the target
    EXPECT_EQ(music.FindSong(1)->fadeDelta, 0.0);
    EXPECT_EQ(music.FindSong(1)->fadeTarget, -1.0);
    EXPECT_LE(fx.LargestError(2000, 0.5, 1000), 1);
    music.Update(); // the fade is over
    EXPECT_EQ(music.FindSong(1)->volume, 0.5);
}

TEST(MusicBassTest, RealFilesStreamThroughThePlatformDecoders)
{
    MusicFixture fx;
    // An empty opener selects the platform's own decoders.
    SoundOutput::SetDecoderOpener({});
    for (const char* name : {"stereo.ogg", "stereo16.wav", "mono.mp3"}) {
        fx.Write(name, TempDir::ReadFile(std::string(QUIB_TEST_DATA) + "/audio/" + name));
        BassMusicInterface music;
        ASSERT_TRUE(music.LoadMusic(1, name)) << name;
        music.PlayMusic(1, 0, true);
        EXPECT_TRUE(music.IsPlaying(1));
        EXPECT_FALSE(fx.Silent(4000)) << name;
        // noLoop is true, so after 8000 frames in all the short clip has ended and the song no
        // longer plays.
        fx.device->Render(4000); // 0.1 s at 22050 Hz is over by now
        EXPECT_FALSE(music.IsPlaying(1)) << name;
    }
}

TEST(MusicBassTest, ModulePlaysFromTheOrderAskedAndPlaysOnPastTheEnd)
{
    MusicFixture fx;
    fx.WriteTwoOrderModule("tune.mod");
    // The reference holds 6000 samples, that is 3000 stereo frames; the renders below are compared
    // with slices of it.
    const std::vector<int16_t> second = MusicFixture::TwoOrderModuleFrom(1, 3000);
    ASSERT_FALSE(second.empty());
    CapturingSink sink;
    BassMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "tune.mod"));
    music.PlayMusic(1, 1, false);
    // 2000 stereo frames are the first 4000 samples of the reference.
    EXPECT_EQ(fx.device->Render(2000), std::vector<int16_t>(second.begin(), second.begin() + 4000));
    // Offset -1 asks for order 65535: the seek fails, the music plays on.
    music.PlayMusic(1, -1, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(fx.device->Render(1000), std::vector<int16_t>(second.begin() + 4000, second.end()));
    // FadeIn restarts at order 1, so the next 2000 frames match the start of the reference again,
    // and it leaves the volume at 1.0.
    music.FadeIn(1, 1, 0.5, false);
    EXPECT_EQ(music.FindSong(1)->volume, 1.0); // not reset
    EXPECT_EQ(fx.device->Render(2000), std::vector<int16_t>(second.begin(), second.begin() + 4000));
    // Neither the failed seek nor the restart writes a debug line.
    EXPECT_TRUE(sink.debugLines.empty());
}

TEST(MusicBassTest, FadeOutStopsWhenFadedOnlyWhenAsked)
{
    struct Case {
        bool stop;
        bool playingAfter;
    };
    // Each case gets its own fixture and player; only the stop flag differs.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        MusicFixture fx;
        fx.Write("a.wav", MusicFixture::Tone());
        BassMusicInterface music;
        ASSERT_TRUE(music.LoadMusic(3, "a.wav"));
        music.PlayMusic(3, 0, false);
        // Fading by 0.4 per Update from 1.0 gives 0.6, 0.2, then 0.0 on the third update; only a
        // fade asked to stop stops the channel there.
        music.FadeOut(3, c.stop, 0.4);
        music.Update();
        music.Update();
        EXPECT_TRUE(music.IsPlaying(3)); // 0.2
        music.Update();
        EXPECT_EQ(music.FindSong(3)->volume, 0.0);
        EXPECT_EQ(music.IsPlaying(3), c.playingAfter) << c.stop;
        EXPECT_TRUE(fx.Silent(256));
    }
}

TEST(MusicBassTest, ActivityThroughPauseResumeAndStop)
{
    MusicFixture fx;
    fx.Write("a.ogg", MusicFixture::Tone());
    fx.Write("b.ogg", MusicFixture::Tone());
    RecordedBass rec;
    BassMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "a.ogg"));
    ASSERT_TRUE(music.LoadMusic(2, "b.ogg"));
    // Handles are read from the songs so the expected call strings carry the real ids.
    const BassHandle a = music.FindSong(1)->stream, b = music.FindSong(2)->stream;
    music.PlayMusic(1, 0, false);
    EXPECT_EQ(rec.bass->BASS_ChannelIsActive(a), kBassPlaying);
    EXPECT_EQ(rec.bass->BASS_ChannelIsActive(b), kBassStopped);
    // Take empties the log, so the next Take holds only the calls of the pause.
    rec.log.Take();
    music.PauseAllMusic();
    // Only the playing song a is paused; b, which never started, gets no call.
    EXPECT_EQ(rec.log.Take(), std::vector<std::string>{"ChannelPause(" + std::to_string(a) + ")"});
    EXPECT_EQ(rec.bass->BASS_ChannelIsActive(a), kBassPaused);
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_TRUE(fx.Silent(256));
    music.ResumeAllMusic();
    // Resume passes false as the restart flag, so playback continues where the pause left it.
    EXPECT_EQ(rec.log.Take(), std::vector<std::string>{"ChannelPlay(" + std::to_string(a) + ", false)"});
    EXPECT_TRUE(music.IsPlaying(1));
    music.StopMusic(1);
    EXPECT_EQ(rec.bass->BASS_ChannelIsActive(a), kBassStopped);
    EXPECT_EQ(music.FindSong(1)->volume, 0.0);
}

TEST(MusicBassTest, ConstructionVolumesAndPlayCallsOfTheNewerInterface)
{
    MusicFixture fx;
    fx.Write("theme.ogg", MusicFixture::Tone());
    fx.Write("tune.xm", MusicFixture::Tone());
    RecordedBass rec;
    {
        BassMusicInterface music;
        // Construction makes exactly these three calls, in this order.
        EXPECT_EQ(rec.log.Take(),
            (std::vector<std::string>{"Init(1, 44100, 0, null, null)", "SetConfig(0, 2000)", "Start()"}));
        music.SetVolume(1.0);
        // Volume 1.0 becomes 100 in both global settings.
        EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"SetConfig(6, 100)", "SetConfig(5, 100)"}));

        ASSERT_TRUE(music.LoadMusic(1, "theme.ogg"));
        ASSERT_TRUE(music.LoadMusic(2, "tune.xm"));
        const auto loads = rec.log.Take();
        ASSERT_EQ(loads.size(), 2u);
        // A loose file is streamed from disk: the memory flag is false and no length is passed.
        EXPECT_EQ(loads[0], "StreamCreateFile(false, ptr, 0, 0, 0)");
        // The module is loaded from memory with the file's full length; its flags are fixed by the
        // expected string.
        EXPECT_EQ(loads[1], "MusicLoad(true, ptr, 0, " + std::to_string(MusicFixture::Tone().size()) + ", 516, 0)");

        const std::string s = std::to_string(music.FindSong(1)->stream), m = std::to_string(music.FindSong(2)->music);
        struct Case {
            int id, offset;
            bool noLoop;
            std::vector<std::string> calls;
        };
        // For the stream, looping sets flag 4 and plays with restart, noLoop sets 0 and plays
        // without restart, and a positive offset is applied by SetPosition after the play. The
        // module is stopped twice and positioned before its flags are set.
        const Case cases[] = {
            {1, 0, false, {"SetAttributes(" + s + ", -1, 100, -101)", "ChannelStop(" + s + ")", "SetFlags(" + s + ", 4)",
                              "ChannelPlay(" + s + ", true)"}},
            {1, -1, true, {"SetAttributes(" + s + ", -1, 100, -101)", "ChannelStop(" + s + ")", "SetFlags(" + s + ", 0)",
                              "ChannelPlay(" + s + ", false)"}},
            {1, 5000, false, {"SetAttributes(" + s + ", -1, 100, -101)", "ChannelStop(" + s + ")",
                                 "SetFlags(" + s + ", 4)", "ChannelPlay(" + s + ", true)", "SetPosition(" + s + ", 5000)"}},
            {2, 0, false, {"SetAttributes(" + m + ", -1, 100, -101)", "ChannelStop(" + m + ")", "ChannelStop(" + m + ")",
                              "SetPosition(" + m + ", 18446744071562067968)", "SetFlags(" + m + ", 33284)",
                              "ChannelPlay(" + m + ", false)"}},
        };
        for (const Case& c : cases) {
            music.PlayMusic(c.id, c.offset, c.noLoop);
            EXPECT_EQ(rec.log.Take(), c.calls) << c.id << " " << c.offset;
        }
        // Byte 5000 of 16-bit stereo is frame 1250.
        music.PlayMusic(1, 5000, false);
        // The offset-5000 play is rendered briefly to check the song still plays after the seek.
        fx.device->Render(10);
        EXPECT_EQ(music.IsPlaying(1), true);
        rec.log.Take();
    }
    // Leaving the scope destroys the player, which stops and frees the library.
    EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"Stop()", "Free()"}));
}

TEST(MusicBassTest, FadeInStartsTheChannelAndStopsAtTheMaximum)
{
    MusicFixture fx;
    fx.Write("tune.xm", MusicFixture::Tone());
    fx.Write("a.ogg", MusicFixture::Tone());
    RecordedBass rec;
    BassMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "tune.xm"));
    ASSERT_TRUE(music.LoadMusic(2, "a.ogg"));
    const std::string m = std::to_string(music.FindSong(1)->music);
    rec.log.Take();
    // FadeIn stops the channel, sets its volume to 0 and plays with restart when offset is -1;
    // with offset 3 and noLoop the module is stopped again, positioned and flagged, then played
    // without restart.
    music.FadeIn(1, -1, 0.3, false);
    EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"ChannelStop(" + m + ")", "SetAttributes(" + m + ", -1, 0, -101)",
                                  "ChannelPlay(" + m + ", true)"}));
    music.FadeIn(1, 3, 0.3, true);
    EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"ChannelStop(" + m + ")", "SetAttributes(" + m + ", -1, 0, -101)",
                                  "ChannelStop(" + m + ")", "SetPosition(" + m + ", 18446744071562067971)",
                                  "SetFlags(" + m + ", 512)", "ChannelPlay(" + m + ", false)"}));

    music.SetSongMaxVolume(2, 0.8);
    music.FadeIn(2, 0, 0.3, false);
    // Song 2 rises by 0.3 per Update but is capped at its 0.8 maximum: 0.3, 0.6, then 0.8, where
    // the fade ends and the song keeps playing.
    const double steps[] = {0.3, 0.6, 0.8, 0.8};
    for (double want : steps) {
        music.Update();
        EXPECT_NEAR(music.FindSong(2)->volume, want, 1e-12);
    }
    EXPECT_EQ(music.FindSong(2)->fadeDelta, 0.0);
    EXPECT_TRUE(music.IsPlaying(2));
}

TEST(MusicBassTest, OlderInterfaceUsesItsArgumentListsAndGlobalVolumes)
{
    MusicFixture fx;
    fx.Write("tune.mod", MusicFixture::Tone());
    // With BASS_SetConfig removed and Init and MusicLoad given the older argument lists, the
    // library reports the older interface (newer is false).
    LibraryExports exports = DefaultBassExports();
    exports.erase("BASS_SetConfig");
    exports["BASS_Init"] = std::function<bool(int, uint32_t, uint32_t, void*)>(
        [](int, uint32_t, uint32_t, void*) { return true; });
    // The scripted MusicLoad returns handle 7 for any file.
    auto load = [](bool, const void*, uint32_t, uint32_t, uint32_t) { return BassHandle(7); };
    exports["BASS_MusicLoad"] = std::function<BassHandle(bool, const void*, uint32_t, uint32_t, uint32_t)>(load);
    SetBassExports(exports);
    {
        RecordedBass rec;
        EXPECT_FALSE(rec.bass->newer);
        BassMusicInterface music;
        EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"Init(-1, 44100, 0, null)", "Start()"}));
        music.SetVolume(1.0);
        music.SetVolume(0.5);
        // The older interface sets the global volumes instead, at 40 for 1.0 and 20 for 0.5.
        EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"SetGlobalVolumes(40, 40, 40)", "SetGlobalVolumes(20, 20, 20)"}));
        ASSERT_TRUE(music.LoadMusic(1, "tune.mod"));
        EXPECT_EQ(rec.log.Take(), std::vector<std::string>{"MusicLoad(true, ptr, 0, " +
                                      std::to_string(MusicFixture::Tone().size()) + ", 4)"});
        music.PlayMusic(1, 2, false);
        const auto calls = rec.log.Take();
        ASSERT_FALSE(calls.empty());
        // With the older interface the module's SetFlags carries 4 alone, where the newer
        // interface adds module flags.
        EXPECT_EQ(calls[4], "SetFlags(7, 4)"); // no extra module flags
    }
    SetBassExports(std::nullopt);
}

TEST(MusicBassTest, ReloadingAnIdKeepsTheFirstSongAndFreesTheNewHandle)
{
    MusicFixture fx;
    fx.Write("a.ogg", MusicFixture::Tone());
    fx.Write("b.xm", MusicFixture::Tone());
    RecordedBass rec;
    BassMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "a.ogg"));
    const BassHandle first = music.FindSong(1)->stream;
    rec.log.Take();
    // A second load under a used id still succeeds, but the new handle, the one after first, is
    // freed with MusicFree and song 1 keeps its first stream.
    EXPECT_TRUE(music.LoadMusic(1, "b.xm"));
    const auto calls = rec.log.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "MusicFree(" + std::to_string(first + 1) + ")");
    EXPECT_EQ(music.FindSong(1)->stream, first);
    EXPECT_EQ(rec.bass->BASS_ChannelIsActive(first + 1), kBassStopped);
    // Freeing that handle again fails, so it is really gone.
    EXPECT_FALSE(rec.bass->BASS_MusicFree(first + 1)); // gone
}

TEST(MusicBassTest, PakMembersStreamFromMemoryAndUnloadFreesThem)
{
    MusicFixture fx;
    ScopedPak pak;
    const std::string archive = fx.Write("main.pak", BuildPakArchive({{"music\\intro.ogg", MusicFixture::Tone(), {}}}));
    // Once the pak is added, the track exists only inside the archive.
    ASSERT_TRUE(pak->AddPakFile(archive));
    RecordedBass rec;
    BassMusicInterface music;
    rec.log.Take();
    ASSERT_TRUE(music.LoadMusic(4, "music\\intro.ogg"));
    // A pak member is streamed from memory: the memory flag is true and the member's full length
    // is passed.
    EXPECT_EQ(rec.log.Take(), std::vector<std::string>{"StreamCreateFile(true, ptr, 0, " +
                                  std::to_string(MusicFixture::Tone().size()) + ", 0)"});
    music.PlayMusic(4, 0, false);
    EXPECT_LE(fx.LargestError(500, 1.0), 1);
    const std::string h = std::to_string(music.FindSong(4)->stream);
    rec.log.Take();
    music.UnloadMusic(4);
    // UnloadMusic stops the channel before freeing the stream, and the song is gone from the table
    // afterwards.
    EXPECT_EQ(rec.log.Take(), (std::vector<std::string>{"ChannelStop(" + h + ")", "StreamFree(" + h + ")"}));
    EXPECT_EQ(music.FindSong(4), nullptr);
    // A name found neither on disk nor in the pak fails to load.
    EXPECT_FALSE(music.LoadMusic(5, "music\\missing.ogg"));
}

// The Ogg pages of a stream: where each begins.
std::vector<size_t> OggPageStarts(const std::string& bytes)
{
    // Each Ogg page has a 27-byte header whose byte 26 counts the segments; the segment table that
    // follows gives each segment's length, and their sum is the page body. The walk stops once
    // fewer than 27 bytes remain.
    std::vector<size_t> starts;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        starts.push_back(at);
        const size_t segments = uint8_t(bytes[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += uint8_t(bytes[at + 27 + i]);
        at += 27 + segments + body;
    }
    return starts;
}

// The check reads the page structure only: what the decoder makes of the
// rest is its own affair (a track cut short plays as far as it decodes).
TEST(MusicBassTest, OggTrackCutShortIsToldByName)
{
    const std::string whole = TempDir::ReadFile(std::string(QUIB_TEST_DATA) + "/sound/tone-stereo.ogg");
    const std::vector<size_t> pages = OggPageStarts(whole);
    ASSERT_EQ(pages.size(), 3u); // the sound lies all in the last page
    const std::string longer = TempDir::ReadFile(std::string(QUIB_TEST_DATA) + "/sound/noise-mono.ogg");
    const std::vector<size_t> longerPages = OggPageStarts(longer);
    ASSERT_EQ(longerPages.size(), 4u); // two pages of sound
    const std::string nothing = "nothing of it can be played";
    const std::string cutAt = "the last page is cut short (at byte ";
    // The told text names the byte where the damaged page begins; a track whose earlier pages hold
    // sound still loads and plays as far as it goes, while one with nothing playable fails to
    // load.
    struct Case {
        const char* what;
        std::string bytes;
        std::string told; // empty: nothing
    } cases[] = {
        {"whole", whole, ""},
        {"cut inside the last page", whole.substr(0, whole.size() - 100), cutAt + "3710); " + nothing},
        {"cut after a page", whole.substr(0, pages.back()),
         "the stream ends without its end-of-stream page; " + nothing},
        {"cut inside the last page's header", whole.substr(0, pages.back() + 10), cutAt + "3710); " + nothing},
        {"cut inside a segment table", whole.substr(0, pages[1] + 30), cutAt + "58); " + nothing},
        {"longer track cut inside its last page", longer.substr(0, longer.size() - 100),
         cutAt + std::to_string(longerPages.back()) + "); it plays as far as it goes"},
        {"not an Ogg stream", std::string(2000, 'x'), nothing},
        {"pages end, then no page", whole + std::string(100, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicFixture fx;
        SoundOutput::SetDecoderOpener({}); // the real decoders
        fx.Write("music/track.ogg", c.bytes);
        CapturingSink sink;
        BassMusicInterface music;
        const bool loaded = music.LoadMusic(1, "music\\track.ogg");
        // Loading succeeds unless the told text says nothing can be played.
        EXPECT_EQ(loaded, c.told.find(nothing) == std::string::npos);
        std::string said;
        // Only lines starting with "Music " count, so other debug output does not affect the
        // check.
        for (const std::string& line : sink.debugLines)
            if (line.rfind("Music ", 0) == 0)
                said += line;
        EXPECT_EQ(said, c.told.empty() ? "" : "Music music\\track.ogg: " + c.told + "\n");
    }
}

// Damaged tracks the fuzzers found, on the looping path the game plays
// music by: each is silence and a line naming it, never corrupted memory
// (the sanitizer build runs this too). A sound track beside them loops.
TEST(MusicBassTest, DamagedOggTrackLoopsInSilenceAndIsToldByName)
{
    const std::string seeds = std::string(QUIB_TEST_DATA) + "/../fuzz/seeds/audio_ogg/";
    for (const char* name : {"seek_start_stale_page.ogg", "seek_stale_page.ogg", "chained_damaged_link.ogg"}) {
        SCOPED_TRACE(name);
        MusicFixture fx;
        SoundOutput::SetDecoderOpener({});
        fx.Write(std::string("music/") + name, TempDir::ReadFile(seeds + name));
        CapturingSink sink;
        BassMusicInterface music;
        const std::string fileName = std::string("music\\") + name;
        // Each damaged track fails to load, yet PlayMusic is still called, and three seconds at
        // 44100 Hz must stay silent.
        EXPECT_FALSE(music.LoadMusic(1, fileName));
        music.PlayMusic(1, 0, false);
        EXPECT_TRUE(fx.Silent(3 * 44100));
        EXPECT_FALSE(music.IsPlaying(1));
        std::string said;
        for (const std::string& line : sink.debugLines)
            if (line.rfind("Music ", 0) == 0)
                said += line;
        EXPECT_EQ(said, "Music " + fileName + ": nothing of it can be played\n");
    }
}

TEST(MusicBassTest, SongVolumesAreAppliedInHundredths)
{
    MusicFixture fx;
    fx.Write("a.ogg", MusicFixture::Tone());
    RecordedBass rec;
    BassMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "a.ogg"));
    music.PlayMusic(1, 0, false);
    const std::string h = std::to_string(music.FindSong(1)->stream);
    struct Case {
        double start, max, volume;
        int level;
    };
    // The max lowers the current volume only when it is above: 0.8 with max 0.3 drops to 0.3 and
    // is sent as 30; 0.1 stays and is sent as 10.
    for (const Case c : {Case{0.8, 0.3, 0.3, 30}, Case{0.1, 0.3, 0.1, 10}, Case{1.0, 1.0, 1.0, 100}}) {
        music.SetSongVolume(1, c.start);
        rec.log.Take();
        music.SetSongMaxVolume(1, c.max);
        EXPECT_EQ(music.FindSong(1)->volume, c.volume);
        EXPECT_EQ(rec.log.Take(),
            std::vector<std::string>{"SetAttributes(" + h + ", -1, " + std::to_string(c.level) + ", -101)"});
    }
    music.SetSongVolume(1, 0.25);
    fx.device->Render(64);
    EXPECT_LE(fx.LargestError(1000, 0.25, 64), 1);
}

// The volume law from the master music volume to the output: the library
// takes the volume in hundredths as its global music and stream volumes,
// so 1.0 plays the track as it is. Measured on a test tone through the
// whole music path.
TEST(MusicLevel, TheMasterVolumeGivesItsGainAtTheMixersOutput)
{
    MusicFixture fx;
    constexpr double kAmplitude = 16000;
    fx.Write("music/tone.wav", MakeWav16(Sine(1000, kAmplitude, 2, 44100, 44100 * 4), 2));
    SoundOutput::SetDecoderOpener({}); // the platform's own decoders
    // A sine's RMS is its amplitude over √2; dividing by 32768 gives the level relative to full
    // scale, in dB.
    const double toneDb = ToDb(kAmplitude / std::sqrt(2.0) / 32768.0);
    struct Case {
        double volume, gain;
    };
    // The volume is truncated to hundredths: 0.857 gives 0.85, and 0.3f, a float a little above
    // 0.3, still gives 0.3.
    for (const Case c : {Case{0.0, 0.0}, Case{0.3, 0.3}, Case{0.5, 0.5}, Case{1.0, 1.0}, Case{double(0.3f), 0.3},
                         Case{0.857, 0.85}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume);
        BassMusicInterface music;
        music.SetVolume(c.volume);
        ASSERT_TRUE(music.LoadMusic(1, "music\\tone.wav"));
        music.PlayMusic(1, 0, false);
        fx.device->Render(441); // past the first block
        const std::vector<int16_t> out = fx.device->Render(44100);
        // A zero gain must give all-zero output; otherwise the level must be the tone's level plus
        // the gain in dB, within half a dB.
        if (c.gain == 0)
            EXPECT_TRUE(AllZero(out));
        else
            EXPECT_NEAR(RmsDb(out), toneDb + ToDb(c.gain), 0.5);
    }
}

TEST(MusicBassTest, MissingEntryPointLeavesThePlayerSilent)
{
    MusicFixture fx;
    fx.Write("a.ogg", MusicFixture::Tone());
    CapturingSink sink;
    LibraryExports exports = DefaultBassExports();
    // With one entry point removed the player stays silent: the load fails and later calls do
    // nothing.
    exports.erase("BASS_ChannelPlay");
    SetBassExports(exports);
    {
        BassMusicInterface music;
        EXPECT_FALSE(music.LoadMusic(1, "a.ogg"));
        music.PlayMusic(1, 0, false);
        music.SetVolume(1.0);
    }
    SetBassExports(std::nullopt);
    // One message box names the missing function, and once the player is gone no library instance
    // is left.
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "BASS_ChannelPlay function not found in the music library");
    EXPECT_EQ(CurrentBassInstance(), nullptr);
}

} // namespace
} // namespace Quib::Testing
