// The game listened to: the recorded playthrough replayed with its sound,
// which is captured board by board (main menu, scene, close-up,
// hidden-object level, movie, credits). Music plays in each at the level
// the default settings give the track's own level, the clicks that play an
// effect are heard, hardly a sample clips; and with every volume at 0 a run
// through the same boards is silent.
#include "framework/files/IniData.h"
#include "framework/sound/BassMusicInterface.h"
#include "platform/audio/AudioDecoder.h"
#include "src/screens/GameApp.h"
#include "src/game/Musics.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/AboutScreen.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "src/screens/Movie.h"
#include "src/ui/TGameButton.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/playthrough/PlaythroughSession.h"
#include "tests/playthrough/Walkthrough.h"
#include "tests/support/AudioTestSupport.h"
#include "tests/support/LightRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace Quib::Playthrough {
namespace {

using Testing::ToDb;

const std::vector<std::string> kKinds = {"main menu", "scene", "close-up", "hidden-object level", "movie", "credits"};

// The kind of board the player is on, once it has settled; empty between boards.
std::string BoardKind(GameApp& game)
{
    if (!BoardSettled(game))
        return {};
    BaseBoard* board = game.CurrentBoard();
    if (dynamic_cast<MainMenu*>(board))
        return "main menu";
    if (auto* scene = dynamic_cast<GameBoard*>(board))
        // "main" is the scene's own view; any other field is a close-up over it.
        return scene->scene && scene->scene->GetTopField() && scene->scene->GetTopField()->GetName() != "main"
                   ? "close-up"
                   : "scene";
    if (dynamic_cast<ISpy*>(board))
        return "hidden-object level";
    if (dynamic_cast<Movie*>(board))
        return "movie";
    if (dynamic_cast<AboutScreen*>(board))
        return "credits";
    return {};
}

// The music volume law: the player takes the volume in hundredths, linear.
double MusicGain(double volume) { return std::trunc(volume * 100 + 1e-9) / 100; }

// The effects' law: hundredths of a decibel from (log10(9v + 1) - 1) x 2333,
// silent below -20 dB.
double EffectGain(double volume)
{
    const int attenuation = int((std::log10(9 * volume + 1) - 1) * 2333);
    return attenuation < -2000 ? 0 : std::pow(10.0, attenuation / 2000.0);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<AudioDecoder> OpenFile(const std::string& path)
{
    const std::string bytes = ReadText(path);
    if (bytes.empty())
        return nullptr;
    return OpenAudioDecoder(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

// The loudest sample of a sound file of the game.
int PeakOf(const std::string& path)
{
    auto decoder = OpenFile(path);
    int peak = 0;
    std::vector<int16_t> block(8192);
    while (decoder)
        if (const size_t n = decoder->Read(block.data(), block.size() / size_t(decoder->Channels())))
            for (size_t i = 0; i < n * size_t(decoder->Channels()); ++i)
                peak = std::max(peak, std::abs(int(block[i])));
        else
            break;
    return peak;
}

// A track's own level: the mean square of its samples, block by block of
// `frames` frames (the length of an update).
std::vector<double> BlockPowers(const std::string& path, size_t frames)
{
    std::vector<double> powers;
    auto decoder = OpenFile(path);
    if (!decoder)
        return powers;
    const size_t channels = size_t(decoder->Channels());
    std::vector<int16_t> block(frames * channels);
    while (size_t n = decoder->Read(block.data(), frames)) {
        double sum = 0;
        for (size_t i = 0; i < n * channels; ++i)
            sum += double(block[i]) * block[i];
        powers.push_back(sum / double(frames * channels));
    }
    return powers;
}

struct KindSound {
    double musicSquares = 0, expectedSquares = 0, mixSquares = 0;
    size_t steadySamples = 0, samples = 0, clipped = 0, loud = 0;
};

struct Press {
    int update;
    std::string kind;
    double expectedPeak; // of the quietest effect the click may play
};

// Hears a run: per board kind the music's share while one track plays at
// its full song volume, with what the track and the volume law give for
// the same stretch; the whole mix; the presses that play an effect and
// the loudest effect (the mix without the music) of every update.
class Listener {
public:
    explicit Listener(const std::string& data) : data(data)
    {
        IniData ini;
        ini.LoadFile(data + "/res/sounds.ini");
        ini.GetValues(tracks, "musiclist", "music");
        pressPeak = PeakOf(data + "/data/sound/press.wav");
        hogPeak = std::min(PeakOf(data + "/data/sound/thud.wav"), PeakOf(data + "/data/sound/pick.wav"));
    }

    void Hear(GameApp& game, const UpdateSound& sound)
    {
        const std::string kind = BoardKind(game);
        const size_t samples = 2 * sound.frames;
        double effectPeak = 0;
        for (size_t i = 0; i < samples; ++i)
            effectPeak = std::max(effectPeak, std::abs(double(sound.mix[i]) - sound.music[i]));
        effectPeaks.push_back(effectPeak);
        NotePresses(game, kind);
        Measure(game, kind, sound);
        // The songs move on by what was rendered; a track that (re)starts
        // begins at its first frame.
        Musics* musics = game.GetMusics();
        if (musics && musics->CurrentTrack() != lastTrack && musics->CurrentTrack() >= 0)
            positions[musics->CurrentTrack()] = sound.frames;
        else if (musics && musics->CurrentTrack() >= 0)
            positions[musics->CurrentTrack()] += sound.frames;
        lastTrack = musics ? musics->CurrentTrack() : -1;
        ++update;
    }

    std::map<std::string, KindSound> kinds;
    std::vector<Press> presses;
    std::vector<double> effectPeaks; // per update
    std::vector<std::string> tracks;

private:
    void NotePresses(GameApp& game, const std::string& kind)
    {
        Widget* pressed = game.GetWidgetManager() ? game.GetWidgetManager()->pressedWidget : nullptr;
        if (pressed && pressed != lastPressed && !kind.empty()) {
            const double sfx = EffectGain(game.GetSfxVolume());
            if (auto* button = dynamic_cast<TGameButton*>(pressed); button && button->HasHoverSound())
                presses.push_back({update, kind, pressPeak * sfx});
            else if (auto* hog = dynamic_cast<ISpy*>(pressed); hog && hog == game.CurrentBoard() &&
                     !hog->IsInExitZone(game.GetWidgetManager()->mouseY))
                presses.push_back({update, kind, hogPeak * sfx});
        }
        lastPressed = pressed;
    }

    void Measure(GameApp& game, const std::string& kind, const UpdateSound& sound)
    {
        if (kind.empty())
            return;
        KindSound& k = kinds[kind];
        const size_t samples = 2 * sound.frames;
        for (size_t i = 0; i < samples; ++i) {
            const int s = sound.mix[i];
            k.mixSquares += double(s) * s;
            k.clipped += s >= 32767 || s <= -32768;
            k.loud += std::abs(s) > 64;
        }
        k.samples += samples;
        // Steady: the current track alone is heard, at its full song volume.
        auto* bass = dynamic_cast<BassMusicInterface*>(game.GetMusicInterface());
        Musics* musics = game.GetMusics();
        if (!bass || !musics || musics->CurrentTrack() < 0 || musics->CurrentTrack() != lastTrack)
            return;
        const int current = musics->CurrentTrack();
        for (int id = 0; id < int(tracks.size()); ++id) {
            const MusicEntry* song = bass->FindSong(id);
            const bool heard = song && bass->IsPlaying(id) && song->volume > 0;
            if (id == current ? !(heard && song->volume == song->maxVolume) : heard)
                return;
        }
        std::vector<double>& powers = Powers(current);
        const size_t block = positions[current] / sound.frames;
        if (block >= powers.size())
            return;
        const double gain = MusicGain(game.GetMusicVolume()) * bass->FindSong(current)->volume;
        for (size_t i = 0; i < samples; ++i)
            k.musicSquares += double(sound.music[i]) * sound.music[i];
        k.expectedSquares += gain * gain * powers[block] * double(samples);
        k.steadySamples += samples;
    }

    std::vector<double>& Powers(int track)
    {
        auto found = powers.find(track);
        if (found == powers.end())
            found = powers.emplace(track, BlockPowers(data + "/data/music/" + tracks[size_t(track)], 441)).first;
        return found->second;
    }

    std::string data;
    int update = 0;
    int lastTrack = -1;
    Widget* lastPressed = nullptr;
    double pressPeak = 0, hogPeak = 0;
    std::map<int, size_t> positions;
    std::map<int, std::vector<double>> powers;
};

double Db(double squares, size_t samples) { return ToDb(std::sqrt(squares / double(std::max<size_t>(samples, 1))) / 32768); }

TEST(Listening, ThePlaythroughSoundsAsTheDefaultSettingsSay)
{
    const std::string folder = QUIB_PLAYTHROUGH_DIR;
    ASSERT_TRUE(std::filesystem::exists(folder + "/playthrough.dmo")) << "run scripts/record-playthrough.sh";
    Testing::TempDir work;
    std::filesystem::copy_file(folder + "/playthrough.dmo", work / "playthrough.dmo");
    Listener listener(QUIB_GAME_DATA);
    ASSERT_GE(listener.tracks.size(), 3u);
    SessionOptions options;
    options.dataFolder = QUIB_GAME_DATA;
    options.demoFile = work / "playthrough.dmo";
    options.checksumEvery = 1 << 30; // no frames are needed here
    double musicVolume = -1, sfxVolume = -1;
    options.listen = [&](GameApp& game, const UpdateSound& sound) {
        musicVolume = game.GetMusicVolume();
        sfxVolume = game.GetSfxVolume();
        listener.Hear(game, sound);
    };
    const SessionResult result = RunSession(options);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(BoardMatches(result.lastBoard, "AboutScreen")) << result.lastBoard;
    // The first start's settings.
    EXPECT_NEAR(musicVolume, 0.3, 1e-6);
    EXPECT_NEAR(sfxVolume, 0.3, 1e-6);

    size_t samples = 0, clipped = 0;
    for (const std::string& kind : kKinds) {
        SCOPED_TRACE(kind);
        const KindSound& k = listener.kinds[kind];
        samples += k.samples;
        clipped += k.clipped;
        const double music = Db(k.musicSquares, k.steadySamples), expected = Db(k.expectedSquares, k.steadySamples);
        std::printf("%-20s music %6.1f dBFS (expected %6.1f) over %5.1f s; whole mix %6.1f dBFS over %5.1f s\n",
                    kind.c_str(), music, expected, double(k.steadySamples) / 2 / 44100, Db(k.mixSquares, k.samples),
                    double(k.samples) / 2 / 44100);
        // Music plays on every kind of board, at the level the settings give the track.
        EXPECT_GE(k.steadySamples, size_t(2 * 44100 * 2)) << "no steady music";
        EXPECT_NEAR(music, expected, 6.0);
    }
    // Hardly a sample clips.
    ASSERT_GT(samples, 0u);
    EXPECT_LT(double(clipped) / double(samples), 0.001) << clipped << " of " << samples;

    // Every press of a button with a sound, every click into a hidden-object
    // picture, is heard within a quarter of a second: the effect's peak
    // reaches half what its file and the volume law give.
    std::map<std::string, int> heard, pressed;
    for (const Press& press : listener.presses) {
        double peak = 0;
        for (size_t u = size_t(press.update); u < listener.effectPeaks.size() && u < size_t(press.update) + 25; ++u)
            peak = std::max(peak, listener.effectPeaks[u]);
        ++pressed[press.kind];
        heard[press.kind] += peak >= press.expectedPeak / 2;
        EXPECT_GE(peak, press.expectedPeak / 2) << "the press at update " << press.update << " on the " << press.kind;
    }
    for (const char* kind : {"main menu", "close-up", "hidden-object level"})
        EXPECT_GT(pressed[kind], 0) << kind;
    for (const auto& [kind, count] : pressed)
        std::printf("%-20s %d of %d presses heard\n", kind.c_str(), heard[kind], count);
}

// With every volume at 0 nothing is heard on any board: the walkthrough's
// road from the title through the intro, the harbour, a close-up and a
// hidden-object level, then back to the main menu and the credits.
TEST(Listening, WithEveryVolumeAtZeroEveryBoardIsSilent)
{
    const std::string script = std::string(R"(
wait_board TitleScreen
click 512 384
wait 1
click 512 384
wait_board MainMenu
)") + (Testing::LightTestRun() ? "" : R"(
wait 1.5
type Marin
wait 1.5
click_button play
wait_board Movie:intro
wait 3
skip_movie
wait_board GameBoard:harbour
wait 2
click_item harbour/crate
wait 2
click_item harbour/match
wait 2
use_item match harbour/lantern
wait 2
click_button journal
wait 2
click 4 4
wait 1.5
click_item harbour/sign
wait_board ISpy:market
solve_hog
wait_board GameBoard:harbour
wait 2
use_item hairpin harbour/chest
solve_field harbour/lock
click_item harbour/key
wait 1
click_close harbour/chest
wait 1
click_button menu
wait 1.5
click 512 476
wait_board MainMenu
wait 1
)") + R"(
click_button credits
wait_board AboutScreen
wait 3
)";
    Testing::TempDir work;
    SessionOptions options;
    options.dataFolder = QUIB_GAME_DATA;
    options.demoFile = work / "silent.dmo";
    options.walkthrough = script;
    options.checksumEvery = 1 << 30;
    options.started = [](GameApp& game) {
        game.SetMusicVolume(0);
        game.SetSfxVolume(0);
        game.ambientVolume = 0;
    };
    std::map<std::string, size_t> samples;
    size_t loud = 0;
    options.listen = [&](GameApp& game, const UpdateSound& sound) {
        const std::string kind = BoardKind(game);
        samples[kind] += 2 * sound.frames;
        for (size_t i = 0; i < 2 * sound.frames; ++i)
            loud += sound.mix[i] != 0;
    };
    const SessionResult result = RunSession(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(loud, 0u);
    for (const std::string& kind : kKinds) {
        if (!Testing::LightTestRun() || kind == "main menu" || kind == "credits") {
            EXPECT_GT(samples[kind], 0u) << kind;
        }
    }
}

} // namespace
} // namespace Quib::Playthrough
