// The volume sliders of the options popup, heard at the mixer's output of
// the running game: a music tone, an ambient loop and an effect, each on a
// frequency of its own, are measured while the sliders are dragged with the
// mouse. Each slider moves the level of its own kind by what the volume law
// gives, and leaves the others as they were; the music slider's ends give
// the tone as it is and silence.
#include "framework/sound/SoundOutput.h"
#include "platform/headless/HeadlessAudio.h"
#include "src/AmbientSet.h"
#include "src/Sounds.h"
#include "src/screens/Options.h"
#include "src/screens/ScaleSlider.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/AudioTestSupport.h"
#include "tests/support/GameFlowSupport.h"

#include <cmath>

namespace Quib::Testing {
namespace {

constexpr double kMusicHz = 500, kAmbientHz = 1100, kEffectHz = 2700;
constexpr double kAmplitude = 12000;

// The effects' and ambience's law: hundredths of a decibel from
// (log10(9v + 1) - 1) x 2333, silent below -20 dB.
double EffectGain(double volume)
{
    const int attenuation = int((std::log10(9 * volume + 1) - 1) * 2333);
    return attenuation < -2000 ? 0 : std::pow(10.0, attenuation / 2000.0);
}

struct Levels {
    double music, ambient, effect; // amplitudes, in sample units
    bool musicSilent;
};

class OptionsSliders : public GameFlowTest {
protected:
    OptionsSliders() : device(std::make_shared<HeadlessAudioDevice>()) { SoundOutput::SetDevice(device); }
    ~OptionsSliders() override { SoundOutput::SetDevice(nullptr); }

    void PrepareData() override
    {
        DestroyAmbientSetCache(); // AmbientMul is read anew from this game's settings
        Sounds::Instance().UnloadAll(); // the table keeps ids of an earlier game's sounds
        data.WriteFile("data/music/leveltone.wav", MakeWav16(Sine(kMusicHz, kAmplitude, 2, 44100, 44100 * 8), 2));
        data.WriteFile("data/sound/ambtone.wav", MakeWav16(Sine(kAmbientHz, kAmplitude, 1, 44100, 44100 * 2)));
        // The effect outlasts a measurement and ends before the next.
        data.WriteFile("data/sound/sfxtone.wav", MakeWav16(Sine(kEffectHz, kAmplitude, 1, 44100, 44100 * 7 / 10)));
        data.WriteFile("data/ambient/tones.ini", "[ambtone]\r\nloop=1\r\nvolume=1\r\nfade=0\r\n");
        // The sound slider's sample is the effect tone; no playlist plays.
        data.WriteFile("res/sounds.ini", "[sounds]\r\nbuttonPress=sfxtone\r\nambtone=ambtone\r\n"
                                         "[Music]\r\nMusicList=leveltone.wav\r\n");
    }
    void PrepareApp(GameFlowApp& game) override { game.Volumes().SetSoundDisabled(false); }

    // Drags the slider's thumb to the screen's x and lets it go.
    void Drag(ScaleSlider* slider, int toX)
    {
        WidgetManager& wm = *app->GetWidgetManager();
        const Point at = slider->GetScreenPosition();
        const int x = at.x + slider->ThumbPosition() + slider->ThumbLength() / 2, y = at.y + slider->height / 2;
        wm.HandleMouseMove(x, y);
        Steps(1);
        wm.HandleMouseDown(x, y, CLICK_LEFT);
        Steps(1);
        wm.HandleMouseMove(toX, y);
        Steps(1);
        wm.HandleMouseUp(toX, y, CLICK_LEFT);
        Steps(1);
    }

    // Half a second of the game's sound (of the 0.8 s that pass), with an
    // effect played as the game plays them, measured at each kind's frequency.
    Levels Listen(bool playEffect = true)
    {
        if (playEffect)
            PlaySoundEffect("buttonPress");
        std::vector<int16_t> mix, music;
        for (int i = 0; i < 80; ++i) {
            app->Step(env.clock, 10);
            std::vector<int16_t> part(2 * 441), share(2 * 441);
            device->Render(part.data(), 441, share.data());
            if (i >= 10 && i < 60) { // the mixer has caught up with the starts
                mix.insert(mix.end(), part.begin(), part.end());
                music.insert(music.end(), share.begin(), share.end());
            }
        }
        const size_t frames = mix.size() / 2;
        return {ToneAmplitude(mix.data(), frames, kMusicHz, 44100), ToneAmplitude(mix.data(), frames, kAmbientHz, 44100),
                ToneAmplitude(mix.data(), frames, kEffectHz, 44100), AllZero(music)};
    }

    std::shared_ptr<HeadlessAudioDevice> device;
};

TEST_F(OptionsSliders, EachSliderMovesTheLevelOfItsOwnKindAlone)
{
    app->SwitchToBoard(std::make_unique<MainMenu>());
    ASSERT_NE(Settled<MainMenu>(), nullptr);
    // The headless window never had the focus: the game muted itself as it does then.
    while (app->IsMuted())
        app->Unmute(true);
    auto* game = app.get();
    ASSERT_TRUE(game->GetMusicInterface()->LoadMusic(50, "data\\music\\leveltone.wav"));
    game->GetMusicInterface()->PlayMusic(50, 0, false);
    AmbientSet* tones = LoadAmbientSet("tones");
    tones->StartAll();
    auto* options = new Options(nullptr, nullptr);
    app->GetWidgetManager()->AttachChild(options);
    Steps(60); // fully open

    // The first start's settings: 0.3 for each.
    const double mul = 0.8; // [Game] AmbientMul of the generated settings
    Levels now = Listen();
    EXPECT_NEAR(ToDb(now.music / kAmplitude), ToDb(0.3), 0.5);
    EXPECT_NEAR(ToDb(now.ambient / kAmplitude), ToDb(EffectGain(0.3 * mul)), 0.5);
    EXPECT_NEAR(ToDb(now.effect / kAmplitude), ToDb(EffectGain(0.3)), 0.5);

    struct Move {
        const char* what;
        ScaleSlider* slider;
        bool right; // to the right end, else the left
    };
    const int far = 2000;
    for (const Move& move : {Move{"music to its right end", options->musicSlider, true},
                             Move{"sound to its right end", options->soundSlider, true},
                             Move{"ambience to its left end", options->ambientSlider, false},
                             Move{"music to its left end", options->musicSlider, false},
                             Move{"ambience to its right end", options->ambientSlider, true},
                             Move{"sound to its left end", options->soundSlider, false}}) {
        SCOPED_TRACE(move.what);
        const Levels before = now;
        Drag(move.slider, move.right ? far : -far);
        const double value = move.right ? 1.0 : 0.0;
        EXPECT_EQ(move.slider->value, value);
        // The sound slider plays its sample as it is let go; the others are
        // heard with an effect played after the move.
        now = Listen(move.slider != options->soundSlider);
        const bool music = move.slider == options->musicSlider, ambient = move.slider == options->ambientSlider,
                   effect = move.slider == options->soundSlider;
        if (music) {
            EXPECT_DOUBLE_EQ(app->GetMusicVolume(), value);
            if (value == 0) {
                EXPECT_TRUE(now.musicSilent);
            } else {
                EXPECT_NEAR(ToDb(now.music / kAmplitude), 0.0, 0.5);
            }
        } else if (before.music > 1) {
            EXPECT_NEAR(ToDb(now.music / before.music), 0.0, 0.1);
        } else {
            EXPECT_TRUE(now.musicSilent);
        }
        if (ambient && value == 0) {
            EXPECT_LT(now.ambient, 1.0);
        } else if (ambient) {
            EXPECT_NEAR(ToDb(now.ambient / kAmplitude), ToDb(EffectGain(value * mul)), 0.5);
        } else if (before.ambient > 1) {
            EXPECT_NEAR(ToDb(now.ambient / before.ambient), 0.0, 0.1);
        } else {
            EXPECT_LT(now.ambient, 1.0);
        }
        if (effect) {
            EXPECT_DOUBLE_EQ(app->GetSfxVolume(), value);
            if (value == 0) {
                EXPECT_LT(now.effect, 1.0);
            } else {
                EXPECT_NEAR(ToDb(now.effect / kAmplitude), ToDb(EffectGain(value)), 0.5);
            }
        } else if (before.effect > 1) {
            EXPECT_NEAR(ToDb(now.effect / before.effect), 0.0, 0.1);
        } else {
            EXPECT_LT(now.effect, 1.0);
        }
    }
    options->Close();
    Steps(60);
    ReleaseAmbientSet(tones);
    game->GetMusicInterface()->StopAllMusic();
}

} // namespace
} // namespace Quib::Testing
