// The generated data tree, read back through the game's and the framework's
// own readers: every layered picture, settings file, text, font, sound,
// music track and the resource manifest, and every name the data refers to.
#include "framework/files/IniData.h"
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/files/XMLParser.h"
#include "framework/graphics/BMFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/SoundFileSupport.h"
#include "platform/headless/CapturingSink.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/TextCodecs.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/PsdPicture.h"
#include "src/particles/EmitterFile.h"
#include "src/particles/ParticleParams.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// The generated data folder, fixed at build time. The fixture makes it the working directory, so
// relative "res\..." and "data\..." paths resolve inside it.
const std::string kData = QUIB_GAME_DATA;

// Files below the data folder whose name is `name` (any case), as relative
// paths with backslashes.
std::vector<std::string> FindFiles(const std::string& name)
{
    // The walk is recursive and compares the name without case. Paths are made relative with
    // backslashes, and the result is sorted so it does not depend on directory order.
    std::vector<std::string> out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kData)) {
        if (entry.is_regular_file() && EqualsNoCase(entry.path().filename().string(), name.c_str())) {
            std::string rel = fs::relative(entry.path(), kData).string();
            std::replace(rel.begin(), rel.end(), '/', '\\');
            out.push_back(rel);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class GameDataTest : public ::testing::Test {
protected:
    // The app gets the first display layout before any test runs, because pictures and images are
    // created through it.
    GameDataTest() : cwd(kData) { MakeTestDisplay(app, kDisplayLayouts[0]); }

    QuibAppBase app;
    ScopedWorkingDirectory cwd;
};

TEST_F(GameDataTest, EveryLayeredPictureLoadsWithAllItsImages)
{
    const std::vector<std::string> files = FindFiles("layers.ini");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        // Drops "layers.ini" and keeps the trailing backslash; for example
        // "data\gui\main_menu\layers.ini" gives "data\gui\main_menu\".
        const std::string folder = file.substr(0, file.size() - std::string("layers.ini").size());
        PsdPicture picture(folder, true);
        EXPECT_FALSE(picture.layers.empty()) << folder;
        // An empty problem string means PsdPicture reported nothing about this folder.
        EXPECT_EQ(picture.problem, "") << folder;
        IniData ini;
        ini.LoadFile(file);
        // The layers are the file's last section ("layers" in the screen
        // layouts, the picture's name in the hidden-object levels).
        std::vector<std::string> sections;
        ini.GetSectionNames(sections);
        ASSERT_FALSE(sections.empty()) << folder;
        for (const auto& layer : picture.layers) {
            ASSERT_NE(layer->image, nullptr) << folder << layer->name;
            // The generator writes each layer's size as numbers 3 and 4.
            int x = 0, y = 0, width = -1, height = -1;
            // Width and height start at -1, so a missing or short line leaves them there and the
            // size check fails. The first two numbers are read only to reach the third and fourth.
            std::sscanf(ini.GetString(sections.back(), layer->name).c_str(), "%d %d %d %d", &x, &y, &width, &height);
            EXPECT_EQ(layer->image->width, width) << folder << layer->name;
            EXPECT_EQ(layer->image->height, height) << folder << layer->name;
            // No layer may end more than 64 pixels past the 1024 x 768 screen.
            EXPECT_LE(layer->x + layer->image->width, 1024 + 64) << folder << layer->name;
            EXPECT_LE(layer->y + layer->image->height, 768 + 64) << folder << layer->name;
        }
    }
}

// The checks that report damaged files say nothing of the generated ones:
// layouts and their pictures, fonts, music pages and the text table.
TEST_F(GameDataTest, WholeFilesDrawNoDamageReport)
{
    TempDir logDir;
    // The process log goes to a scratch folder, and the sink collects the debug lines checked at
    // the end.
    ProcessLog::GetInstance()->Open(logDir / "log.html");
    CapturingSink sink;
    for (const std::string& file : FindFiles("layers.ini"))
        PsdPicture picture(file.substr(0, file.size() - std::string("layers.ini").size()), true);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kData)) {
        const std::string extension = StringToLower(entry.path().extension().string());
        const std::string path = entry.path().string();
        if (extension == ".jpg") {
            EXPECT_TRUE(ImageLib::ReadJpeg(path)) << path;
        } else if (extension == ".fnt") {
            EXPECT_TRUE(BMFont(path).IsLoaded()) << path;
        } else if (extension == ".ogg") {
            PakFile* file = PakFOpen(path);
            ASSERT_TRUE(file) << path;
            EXPECT_EQ(OggStreamDamage(file), "") << path;
            PakFClose(file);
        }
    }
    // Asking for one text makes Lang read the text table, so any report about it is logged too.
    Lang texts;
    texts("Interface", "Skip");
    for (const std::string& line : sink.debugLines) {
        // A debug line containing any of these phrases counts as a damage report.
        for (const char* report : {"cut short", "damaged data", "end inside", "ends inside"})
            EXPECT_EQ(line.find(report), std::string::npos) << line;
    }
}

TEST_F(GameDataTest, MainMenuHasEveryLayerTheMenuLooksUp)
{
    PsdPicture menu("data\\gui\\main_menu\\", true);
    // The names the menu looks up: the two backs, the name field, then five buttons in three
    // states each, 18 names in all.
    std::vector<std::string> names = {"_back", "_back2", "buttons/player_name"};
    for (const char* button : {"play", "here", "Options", "Credits", "exit"})
        for (const char* state : {"_in", "_ac", "_dn"})
            names.push_back(std::string("buttons/") + button + state);
    for (const std::string& name : names) {
        PsdPictureLayer* layer = menu.FindLayer(name);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_NE(layer->image, nullptr) << name;
    }
    PsdPictureLayer* back = menu.FindLayer("_back");
    EXPECT_EQ(back->image->width, 1024);
    EXPECT_EQ(back->image->height, 768);
    // The back must share the z of the first layer in the list, which the message takes to be the
    // lowest.
    EXPECT_EQ(back->z, menu.layers.front()->z) << "the back is the lowest layer";
    size_t flashing = 0;
    for (const auto& layer : menu.layers)
        flashing += layer->name.rfind("fx/", 0) == 0;
    EXPECT_GE(flashing, 3u);
    // Hovered and pressed pictures of a button differ from its normal one.
    for (const char* button : {"play", "exit", "here"}) {
        Image* in = menu.FindLayer(std::string("buttons/") + button + "_in")->image;
        for (const char* state : {"_ac", "_dn"}) {
            auto* other = static_cast<DDImage*>(menu.FindLayer(std::string("buttons/") + button + state)->image);
            auto* normal = static_cast<DDImage*>(in);
            // A size difference alone counts. Otherwise every third pixel in each direction is
            // compared, which is enough to catch a picture that is the same as the normal one.
            bool differs = other->width != normal->width || other->height != normal->height;
            for (int y = 0; !differs && y < normal->height; y += 3)
                for (int x = 0; !differs && x < normal->width; x += 3)
                    differs = other->GetPixel(x, y) != normal->GetPixel(x, y);
            EXPECT_TRUE(differs) << button << state;
        }
    }
}

TEST_F(GameDataTest, GameSettingsHaveWorkingValues)
{
    IniData ini;
    ini.LoadFile("res\\game.ini");
    IniDataSection* game = ini.SelectSection("game");
    // Each key only has to be present in [game]; the values that matter are checked after the
    // loop.
    for (const char* key : {"profiledir",
                            "autocreatepak",
                            "createdeveloperprofile",
                            "progressparts",
                            "ambientmul",
                            "generatehintids",
                            "skiphog",
                            "hinttime",
                            "minigameskiptime",
                            "screenfade",
                            "moviefadeintime",
                            "moviefadeouttime",
                            "timeperchar",
                            "timeperstringadd",
                            "reloadsoundsbeforemovie",
                            "movietextrect",
                            "itemsinhog",
                            "placeallspheres",
                            "hintnorandomrecord",
                            "notepad",
                            "notepadposition",
                            "notepadlines",
                            "notepadcolwidth",
                            "notepaditemsincol",
                            "hintcolor",
                            "hintnotepad",
                            "gameitemsleftpos",
                            "startscene"}) {
        std::vector<std::string> keys;
        ini.GetKeyNames("game", keys);
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    // The default of 0 makes a missing value fail each "greater than" check. The developer profile
    // flag must be exactly zero.
    EXPECT_GT(IniData::NextFloat(game, "ambientmul", 0), 0.0f);
    EXPECT_EQ(IniData::NextInt(game, "createdeveloperprofile", 0), 0);
    EXPECT_GT(IniData::NextInt(game, "progressparts", 0), 0);
    EXPECT_GT(IniData::NextFloat(game, "hinttime", 0), 0.0f);
    // A default of -1 in every field makes a missing or unreadable rectangle fail the width and
    // height checks.
    const Rect notepad = IniData::ReadRect(game, "notepadposition", Rect(-1, -1, -1, -1));
    EXPECT_GT(notepad.width, 0);
    EXPECT_GT(notepad.height, 0);
    const Rect subtitles = IniData::ReadRect(game, "movietextrect", Rect(-1, -1, -1, -1));
    EXPECT_GT(subtitles.width, 0);
    EXPECT_GT(IniData::NextInt(game, "notepadlines", 0, 0), 0);
    EXPECT_GT(IniData::NextInt(game, "notepaditemsincol", 0), 0);
    EXPECT_FALSE(ini.GetString("game", "startscene").empty());
    // Every value under [screeneffect] must be one of these seven names, and a "default" key must
    // be among them.
    const std::set<std::string> transitions = {"none",    "fade",     "slide",     "page",
                                               "fade_in", "to_movie", "from_movie"};
    std::vector<std::string> effects;
    ini.GetKeyNames("screeneffect", effects);
    EXPECT_NE(std::find(effects.begin(), effects.end(), "default"), effects.end());
    for (const std::string& key : effects)
        EXPECT_EQ(transitions.count(ini.GetString("screeneffect", key)), 1u) << key;
}

TEST_F(GameDataTest, PathAliasesNameFilesThatExist)
{
    // The raw text has to hold the section header, so an empty key list below cannot pass for a
    // file that lacks the section.
    const std::string text = TempDir::ReadFile(kData + "/data/common.ini");
    ASSERT_NE(text.find("[common]"), std::string::npos);
    IniData ini;
    ini.LoadFile("data/common.ini");
    std::vector<std::string> keys;
    ini.GetKeyNames("common", keys);
    for (const std::string& key : keys) {
        // Each alias's target is opened through the pak layer; a null result means the named file
        // does not exist.
        PakFile* file = PakFOpen(ini.GetString("common", key));
        EXPECT_NE(file, nullptr) << key;
        if (file)
            PakFClose(file);
    }
}

TEST_F(GameDataTest, OwnKindEffectsAreWholeParameterBlocksOfTheirSource)
{
    struct Case {
        const char* name;
        int cel;
        bool normalBlend;
        float duration;
        float lifeMin, lifeMax;
    };
    const Case cases[] = {{"burner_flame", 13, false, -1.0f, 0.6f, 1.1f}, {"mummy_dust", 4, true, 0.6f, 1.1f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = TempDir::ReadFile(kData + "/data/particles/" + c.name);
        // Each effect file is exactly one parameter block of ParticleParams::kSize bytes, no more
        // and no less.
        ASSERT_EQ(bytes.size(), ParticleParams::kSize);
        const ParticleParams p =
            ParticleParams::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(p.cel, c.cel);
        EXPECT_EQ(p.IsNormalBlend(), c.normalBlend);
        EXPECT_FLOAT_EQ(p.duration, c.duration);
        EXPECT_FLOAT_EQ(p.lifeMin, c.lifeMin);
        EXPECT_FLOAT_EQ(p.lifeMax, c.lifeMax);
        EXPECT_GT(p.rate, 0);
        EXPECT_FLOAT_EQ(p.direction, 0.0f) << "upward";
        EXPECT_GT(p.startColor[3], 0.5f);
        EXPECT_FLOAT_EQ(p.endColor[3], 0.0f) << "fading out";
    }
    // The source's own file is not copied among the effects.
    EXPECT_FALSE(fs::exists(kData + "/data/particles/own.toml"));
}

TEST_F(GameDataTest, TextsAreSixteenBitWithEveryKeyTheScreensAsk)
{
    const std::string bytes = TempDir::ReadFile(kData + "/res/lang.ini");
    ASSERT_GE(bytes.size(), 2u);
    // The bytes FF FE open the file, the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    IniDocumentW lang;
    ASSERT_TRUE(LoadIniFileW(lang, "res\\lang.ini"));
    // Lines must end in CR LF.
    EXPECT_EQ(lang.LineEnd(), u"\r\n");
    const std::vector<std::pair<const char*, const char*>> asked = {
        {"Interface", "Skip"},
        {"Interface", "Pause"},
        {"Interface", "Menu"},
        {"Interface", "FieldSkip"},
        {"Interface", "FieldClose"},
        {"Interface", "MovieSkip"},
        {"Interface", "MovieFast"},
        {"Interface", "ExitConfirm"},
        {"Interface", "ProfileHead"},
        {"Interface", "ProfileText"},
        {"Interface", "ProfileCreate"},
        {"Interface", "EmptyProfileText"},
        {"Interface", "OptionsSfx"},
        {"Interface", "OptionsMusic"},
        {"Interface", "OptionsAmbient"},
        {"Interface", "OptionsCustomCursors"},
        {"Interface", "NotepadTitle"},
        {"Interface", "GameItemsLeft"},
        {"Interface", "HintToolTip"},
        {"Credits", "Head1"},
        {"Credits", "Text1"},
        {"Credits", "Head2"},
        {"Credits", "Text2"},
        {"Credits", "Click"},
        {"Credits", "Continue"},
    };
    for (const auto& [section, key] : asked) {
        EXPECT_TRUE(lang.Contains(section, key)) << section << "/" << key;
        const std::u16string value = lang.FindKey(StringToWString(section), StringToWString(key)).Value();
        EXPECT_FALSE(value.empty()) << section << "/" << key;
        EXPECT_NE(value, u"???") << section << "/" << key;
    }
}

TEST_F(GameDataTest, GameShellReadsItsSettingsThroughItsAccessors)
{
    LoadGameSettings();
    EXPECT_GT(GetGameIniInt("ProgressParts", "Game", -1, 0), 0);
    EXPECT_EQ(GetGameIniInt("CreateDeveloperProfile", "Game", -1, 0), 0);
    EXPECT_GT(GetGameIniFloat("AmbientMul", "Game", 0.0f), 0.0f);
    EXPECT_GT(GetGameIniFloat("HintTime", "Game", 0.0f), 0.0f);
    EXPECT_GT(GetGameIniFloat("ScreenFade", "Game", 0.0f), 0.0f);
    EXPECT_GT(GetGameIniFloat("TimePerChar", "Game", 0.0f), 0.0f);
    EXPECT_GT(GetGameIniInt("ItemsInHog", "Game", -1, 0), 0);
    EXPECT_GT(GetGameIniRect("MovieTextRect", "Game", Rect()).width, 0);
    EXPECT_GT(GetGameIniRect("NotepadPosition", "Game", Rect()).height, 0);
    EXPECT_NE(GetGameIniValue("Notepad", "Game", 0), 0);
    EXPECT_EQ(GetGameIniInt("", "", -1, -1), 0);
    EXPECT_EQ(GetGameIniInt("", "", -1, -1), 0);
    EXPECT_NE(GetGameIniInt("NotepadLines", "Game", 2, -1), -1);
    EXPECT_NE(GetGameIniValue("HintColor", "Game", 0), 0);
    GetGameIniPoint("HintNotepad", "Game", Point(-1, -1));
    EXPECT_NE(GetGameIniValue("", "", 0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(GetGameIniFloat("", "", -1.0f), 0.0f) << i;
    EXPECT_NE(GetGameIniPoint("GameItemsLeftPos", "Game", Point(-1, -1)), Point(-1, -1));
    EXPECT_EQ(GetGameIniString("FullScreen", "Options"), "0");
    EXPECT_EQ(GetGameIniString("default", "ScreenEffect"), "fade");
    LoadGameSettings("res\\none.ini");

    // LoadCommonIni fills the scoped pak's alias map, which must get exactly one alias for each
    // key in [common].
    ScopedPak pak;
    LoadCommonIni();
    IniData common;
    common.LoadFile("data/common.ini");
    std::vector<std::string> aliases;
    common.GetKeyNames("common", aliases);
    EXPECT_EQ(pak->pathAliases.size(), aliases.size());
}

TEST_F(GameDataTest, GameShellReadsItsTextsAndTheProfilesSettingsCopy)
{
    Lang lang;
    EXPECT_EQ(lang("Interface", "Skip"), u"Click anywhere to skip");
    EXPECT_EQ(lang("Interface", "GameItemsLeft"), u"Left to find: %d");

    TempDir user;
    const std::u16string folder = Utf8ToUtf16(user.Path());
    // A fresh user folder, so the values checked come from the data and not from an earlier
    // profile.
    Profiles profiles(folder, folder + u"\\profiles\\");
    EXPECT_EQ(profiles.GetString("Game", "StartScene"), "harbour");
    EXPECT_EQ(profiles.GetString("Options", "FullScreen"), "0");
}

// Decodes the whole file; the number of frames, the loudest sample and the
// loudest of the first and of the last millisecond.
struct Decoded {
    int64_t frames = 0;
    int rate = 0;
    int peak = 0;
    int start = 0, end = 0;
};

Decoded Decode(const std::string& path, AudioFileKind kind)
{
    Decoded out;
    const std::string bytes = PakReadWholeFile(path);
    // A missing or empty file returns all zeros; a rate of 0 is what makes the sound test try the
    // Ogg file instead.
    if (bytes.empty())
        return out;
    auto data = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(kind, data);
    if (!decoder)
        return out;
    out.rate = decoder->SampleRate();
    const size_t channels = size_t(decoder->Channels());
    // The number of samples in one millisecond across all channels; for example 44100 Hz stereo
    // gives 44 * 2 = 88.
    const size_t edge = size_t(out.rate / 1000) * channels;
    std::vector<int16_t> buffer(4096 * 2), last;
    while (size_t n = decoder->Read(buffer.data(), 4096)) {
        for (size_t i = 0; i < n * channels; ++i) {
            out.peak = std::max(out.peak, std::abs(int(buffer[i])));
            // The start is taken only from the first block read, while frames is still 0, and only
            // from its first `edge` samples.
            if (out.frames == 0 && i < edge)
                out.start = std::max(out.start, std::abs(int(buffer[i])));
        }
        out.frames += int64_t(n);
        last.insert(last.end(), buffer.begin(), buffer.begin() + ptrdiff_t(n * channels));
        // Only the tail is kept. Once it passes two milliseconds it is cut back to one; with edge
        // 88, a 4096-frame stereo read leaves 8192 samples, cut to 88.
        if (last.size() > 2 * edge)
            last.erase(last.begin(), last.end() - ptrdiff_t(edge));
    }
    // The end is the peak of the last `edge` samples, or of all of them when fewer were kept.
    for (size_t i = last.size() > edge ? last.size() - edge : 0; i < last.size(); ++i)
        out.end = std::max(out.end, std::abs(int(last[i])));
    return out;
}

TEST_F(GameDataTest, SoundTableNamesSoundsThatDecode)
{
    IniData ini;
    ini.LoadFile("res\\sounds.ini");
    std::vector<std::string> names;
    ini.GetKeyNames("sounds", names);
    // The interface sounds the game plays by name.
    for (const char* name :
         {"buttonpress", "buttonenter", "pause", "keypick", "keyplaceright", "keyplace", "spymove"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const std::string& name : names) {
        std::vector<std::string> files;
        // A name may list several files; each one is checked.
        ini.GetValues(files, name, "sounds");
        ASSERT_FALSE(files.empty()) << name;
        for (const std::string& file : files) {
            // WAV, or Ogg Vorbis where the game ships it so.
            Decoded sound = Decode("data\\sound\\" + file + ".wav", AudioFileKind::Wav);
            // A rate of 0 means the WAV was missing or did not open, so the Ogg of the same name
            // is tried.
            if (sound.rate == 0)
                sound = Decode("data\\sound\\" + file + ".ogg", AudioFileKind::Ogg);
            // Each file must last between a twentieth of a second and ten seconds, and peak above
            // 3000.
            EXPECT_GT(sound.frames, sound.rate / 20) << file;
            EXPECT_GT(sound.peak, 3000) << file << " is nearly silent";
            EXPECT_LT(sound.frames, int64_t(sound.rate) * 10) << file;
        }
    }
    // Ambient sets play names of the table.
    for (const std::string& file : FindFiles("harbour.ini")) {
        IniData set;
        set.LoadFile(file);
        std::vector<std::string> sections;
        set.GetSectionNames(sections);
        EXPECT_FALSE(sections.empty());
        // Every section of each harbour.ini must be a name from the sound table.
        for (const std::string& section : sections)
            EXPECT_NE(std::find(names.begin(), names.end(), section), names.end()) << section;
    }
}

TEST_F(GameDataTest, MusicTracksDecodeAndPlaylistsNameThem)
{
    IniData ini;
    ini.LoadFile("res\\sounds.ini");
    std::vector<std::string> tracks;
    ini.GetValues(tracks, "musiclist", "music");
    ASSERT_GE(tracks.size(), 2u);
    // The two tracks start-up preloads as music ids 0 and 1 (a loaded id
    // keeps its song), so the list names them there.
    EXPECT_EQ(tracks[0], "track02ispy.ogg");
    EXPECT_EQ(tracks[1], "track01boevik.ogg");
    for (const std::string& track : tracks) {
        const Decoded music = Decode("data\\music\\" + track, AudioFileKind::Ogg);
        // Each track must last longer than a minute and peak above 8000.
        EXPECT_GT(music.frames, int64_t(music.rate) * 60) << track;
        EXPECT_GT(music.peak, 8000) << track;
        // From silence to silence: a track follows another, or itself, without a click.
        EXPECT_LT(music.start, 100) << track;
        EXPECT_LT(music.end, 100) << track;
    }
    std::vector<std::string> playlists;
    ini.GetKeyNames("music", playlists);
    EXPECT_NE(std::find(playlists.begin(), playlists.end(), "menu"), playlists.end());
    for (const std::string& name : playlists) {
        // The "musiclist" key holds the track list itself, so it is skipped as a playlist.
        if (name == "musiclist")
            continue;
        std::vector<std::string> items;
        ini.GetValues(items, name, "music");
        int numbers = 0;
        for (const std::string& item : items) {
            // These two words are skipped. Every other item must be a number that indexes the
            // track list, and each playlist needs at least one.
            if (item == "rand" || item == "play_first_once")
                continue;
            ++numbers;
            const int track = std::atoi(item.c_str());
            EXPECT_TRUE(track >= 0 && track < int(tracks.size())) << name << ": " << item;
        }
        EXPECT_GT(numbers, 0) << name;
    }
}

TEST_F(GameDataTest, BitmapFontsLoadWithTheirPages)
{
    const std::vector<std::string> files = FindFiles("default.fnt");
    // Exactly one default.fnt in the whole data tree.
    ASSERT_EQ(files.size(), 1u);
    for (const fs::directory_entry& entry : fs::directory_iterator(kData + "/data/fonts")) {
        if (entry.path().extension() != ".fnt")
            continue;
        const std::string path = "data\\fonts\\" + entry.path().filename().string();
        BMFont bmfont(path);
        ASSERT_TRUE(bmfont.IsLoaded()) << path;
        ASSERT_FALSE(bmfont.pages.empty()) << path;
        for (size_t i = 0; i < bmfont.pages.size(); ++i)
            EXPECT_NE(bmfont.Page(i), nullptr) << path << " page " << i;
        const BMFontData& data = bmfont.Data();
        // Each font's line height must exceed its base.
        EXPECT_GT(data.lineHeight, data.base) << path;
        // Each font needs glyphs for plain and accented Latin letters, the euro sign, the
        // typographic apostrophe, a period, a question mark and a digit.
        for (char16_t c : std::u16string(u"Aa\u00e9\u00df\u20ac\u2019.?0"))
            EXPECT_EQ(data.glyphs.count(int32_t(c)), 1u) << path << " " << int(c);
        // A wider advance for 'W' than for 'i' shows the font is proportional.
        EXPECT_GT(bmfont.GetCharAdvance('W', 0), bmfont.GetCharAdvance('i', 0)) << path;
    }
}

std::string Narrow(const std::u16string& text)
{
    return WStringToString(text);
}

TEST_F(GameDataTest, ManifestDefinesEveryBoundResourceAndEachLoads)
{
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("data\\properties\\resources.xml"));
    XMLElement element;
    std::string group;
    std::set<std::string> groups;
    std::map<std::string, std::map<std::u16string, std::u16string>> fonts, images, sounds;
    bool root = false;
    // Only start tags are read. Each resource is stored under its kind by id, and emplace
    // returning false flags a duplicate id.
    while (parser.NextElement(&element)) {
        if (element.type != XMLElement::TYPE_START)
            continue;
        const std::string name = Narrow(element.value);
        if (name == "ResourceManifest") {
            root = true;
        } else if (name == "Resources") {
            group = Narrow(element.attributes[u"id"]);
            groups.insert(group);
        } else if (name == "Font" || name == "Image" || name == "Sound") {
            // The bound ones in "Common", the others in "Game".
            const std::string id = Narrow(element.attributes[u"id"]);
            // Ids starting with FONT_LOG or IMAGE_SHIP, and every Sound, belong to "Game"; every
            // other resource belongs to "Common".
            EXPECT_EQ(group, id.rfind("FONT_LOG", 0) == 0 || id.rfind("IMAGE_SHIP", 0) == 0 || name == "Sound"
                                 ? "Game"
                                 : "Common")
                << id;
            auto& map = name == "Font" ? fonts : name == "Image" ? images : sounds;
            EXPECT_TRUE(map.emplace(id, element.attributes).second);
        } else {
            ADD_FAILURE() << "unexpected element " << name;
        }
    }
    EXPECT_FALSE(parser.hasFailed) << Narrow(parser.GetErrorText());
    EXPECT_TRUE(root);
    EXPECT_EQ(groups, (std::set<std::string>{"Common", "Game"}));

    for (const char* id :
         {"FONT_BUTTON", "FONT_CORBEL", "FONT_DEFAULT", "FONT_HEAD", "FONT_TEXT", "FONT_TEXT_BOLD"}) {
        ASSERT_EQ(fonts.count(id), 1u) << id;
        const std::string path = Narrow(fonts[id][u"path"]);
        std::unique_ptr<Font> font;
        // A "!sys:" path names a system font after its five-character prefix, with a size
        // attribute and bold when the attribute is present. Any other path is a bitmap font file.
        if (path.rfind("!sys:", 0) == 0) {
            const int size = std::atoi(Narrow(fonts[id][u"size"]).c_str());
            EXPECT_GT(size, 0) << id;
            font = std::make_unique<SysFont>(path.substr(5), size, fonts[id].count(u"bold") > 0, false, false);
        } else {
            font = std::make_unique<BMFont>(path);
        }
        EXPECT_TRUE(font->IsLoaded()) << id << " " << path;
        EXPECT_GT(font->Height(), 8) << id;
    }
    EXPECT_EQ(fonts.size(), 7u); // and the log's font

    for (const char* id : {"IMAGE_BUTTON_CROSS",
                           "IMAGE_BUTTON_SKIP",
                           "IMAGE_BUTTON_SKIP_OVER",
                           "IMAGE_CURSOR_AIM",
                           "IMAGE_CURSOR_AIM_HIT",
                           "IMAGE_CURSOR_AIM_MISS",
                           "IMAGE_CURSOR_ARROW",
                           "IMAGE_CURSOR_ARROW_RED",
                           "IMAGE_CURSOR_DOOR",
                           "IMAGE_CURSOR_HAND",
                           "IMAGE_CURSOR_HAND2",
                           "IMAGE_CURSOR_ITEM",
                           "IMAGE_CURSOR_MAGNIFIER",
                           "IMAGE_DARK_BACK",
                           "IMAGE_FIELD_BORDER",
                           "IMAGE_HINT",
                           "IMAGE_HINT_CIRCLE",
                           "IMAGE_HINT_RECH",
                           "IMAGE_LINE",
                           "IMAGE_LOOP",
                           "IMAGE_PARTS"}) {
        ASSERT_EQ(images.count(id), 1u) << id;
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(Narrow(images[id][u"path"]), true);
        ASSERT_NE(picture, nullptr) << id;
        // Rows and cols default to 1. The picture must split evenly into that grid, so 4 cols need
        // a width divisible by 4.
        const int rows = images[id].count(u"rows") ? std::atoi(Narrow(images[id][u"rows"]).c_str()) : 1;
        const int cols = images[id].count(u"cols") ? std::atoi(Narrow(images[id][u"cols"]).c_str()) : 1;
        EXPECT_EQ(picture->width % cols, 0) << id;
        EXPECT_EQ(picture->height % rows, 0) << id;
    }
    EXPECT_EQ(images.size(), 22u); // and the ship's lamp
    // The manifest's sounds name synthesised effects (without the extension:
    // the sound manager finds the Ogg or the WAV file).
    EXPECT_FALSE(sounds.empty());
    for (auto& [id, attributes] : sounds) {
        std::string path = Narrow(attributes[u"path"]);
        // Backslashes become slashes so std::filesystem finds the file on this platform.
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_TRUE(fs::exists(kData + "/" + path + ".ogg") || fs::exists(kData + "/" + path + ".wav")) << id;
    }
    // The backdrop covers the board; drawn at half strength it darkens it.
    std::unique_ptr<ImageLib::Image> dark = ImageLib::LoadImageFile(Narrow(images["IMAGE_DARK_BACK"][u"path"]),
                                                                    true);
    EXPECT_EQ(dark->width, 1024);
    EXPECT_EQ(dark->height, 768);
}

// Whether a pixel of the picture is drawn solid (the shadows, at most half
// opaque, are not).
bool Solid(const ImageLib::Image& picture, int x, int y, uint32_t least = 128)
{
    // Coordinates outside the picture count as not solid, so the scans may step past the edges.
    // Alpha is the top byte of each pixel.
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
           (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] >> 24) >= least;
}

// The game centres every cursor picture on the mouse (the display its
// cursor image, the cursor widget its picture: the pixel (width / 2,
// height / 2) on the mouse), so where each picture points is its middle:
// the arrows' tip (their first solid pixel), the pointing hand's fingertip
// (the middle of its top row), the fist that grips (the middle of its
// mass), the magnifier's lens and the aims (the middle between the first
// solid pixels met from the middle on each side, or of the whole cross).
// The door stands for where a click leads and points nowhere. The display
// draws no more of its cursor than 128 x 128 pixels about the mouse.
TEST_F(GameDataTest, EveryCursorPicturePointsWithItsMiddle)
{
    enum class Mark { Tip, Fingertip, Mass, Lens, Cross };
    struct Case {
        const char* file;
        Mark mark;
    };
    const Case cases[] = {
        {"cursor_arrow", Mark::Tip},        {"cursor_arrow_red", Mark::Tip},  {"cursor_hand", Mark::Fingertip},
        {"cursor_hand_closed", Mark::Mass}, {"cursor_magnifier", Mark::Lens}, {"cursor_aim", Mark::Cross},
        {"cursor_aim_hit", Mark::Cross},    {"cursor_aim_miss", Mark::Cross},
    };
    // The edges drawn (the tip's outline among them), not the soft shadows.
    constexpr uint32_t kSolid = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string("data\\images\\") + c.file + ".png";
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, false);
        ASSERT_NE(picture, nullptr);
        const ImageLib::Image& p = *picture;
        EXPECT_LE(p.width, 128);
        EXPECT_LE(p.height, 128);
        // The bounds start inverted so the first solid pixel sets them. The tip is the first solid
        // pixel in row order, topmost and then leftmost.
        int left = p.width, top = p.height, right = -1, bottom = -1, count = 0;
        double sumX = 0.0, sumY = 0.0;
        int tipX = -1, tipY = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (!Solid(p, x, y, kSolid))
                    continue;
                if (tipY < 0)
                    tipX = x, tipY = y;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                sumX += x, sumY += y, ++count;
            }
        // More than 100 solid pixels are required, so a nearly empty picture fails.
        ASSERT_GT(count, 100);
        const int midX = p.width / 2, midY = p.height / 2;
        double pointX = 0.0, pointY = 0.0;
        switch (c.mark) {
        case Mark::Tip: pointX = tipX, pointY = tipY; break;
        case Mark::Fingertip: {
            // From the tip, the run is extended right while pixels stay solid; the fingertip is
            // the middle of that run.
            int last = tipX;
            while (Solid(p, last + 1, tipY, kSolid))
                ++last;
            pointX = (tipX + last) / 2.0, pointY = tipY;
            // A finger, not the hand's top: a few pixels wide, the hand
            // far below it.
            EXPECT_LE(last - tipX, 8);
            EXPECT_GE(bottom - tipY, 30);
            break;
        }
        case Mark::Mass: pointX = sumX / count, pointY = sumY / count; break;
        case Mark::Lens: {
            // The glass is clear enough to see through: the rim is met first.
            auto reach = [&](int dx, int dy) {
                int k = 0;
                while (k < 64 && !Solid(p, midX + dx * k, midY + dy * k, kSolid))
                    ++k;
                return k;
            };
            const int l = reach(-1, 0), r = reach(1, 0), u = reach(0, -1), d = reach(0, 1);
            ASSERT_LT(std::max({l, r, u, d}), 64);
            EXPECT_GE(std::min({l, r, u, d}), 6); // a lens, not its rim
            // Halfway between the rims; for example l = 10 and r = 14 give midX + 2.
            pointX = midX + (r - l) / 2.0, pointY = midY + (d - u) / 2.0;
            break;
        }
        // The middle of the bounding box of all solid pixels.
        case Mark::Cross: pointX = (left + right) / 2.0, pointY = (top + bottom) / 2.0; break;
        }
        // The point found must lie within one pixel of (width / 2, height / 2).
        EXPECT_LE(std::abs(pointX - midX), 1.0) << pointX << " for " << midX;
        EXPECT_LE(std::abs(pointY - midY), 1.0) << pointY << " for " << midY;
    }
}

// While an item is carried the pointer is the arrow, and the picture drawn
// at the pointer (its pixel (1, 3) on the mouse) is what the item hangs
// by: it starts at the arrow's tip as the display draws it (centred on the
// mouse) and is a thin cord, not a second pointer beside the arrow, and it
// ends at the item's middle, 70 pixels right of and below the mouse
// whatever the item's size.
TEST_F(GameDataTest, TheCarriedItemHangsFromThePointerByACord)
{
    std::unique_ptr<ImageLib::Image> arrow = ImageLib::LoadImageFile("data\\images\\cursor_arrow.png", false);
    std::unique_ptr<ImageLib::Image> cord = ImageLib::LoadImageFile("data\\images\\cursor_item.png", false);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(cord, nullptr);
    int arrowArea = 0, cordArea = 0;
    // The arrow's tip, its first solid pixel, from the mouse.
    int tipX = -1, tipY = -1;
    for (int y = 0; y < arrow->height; ++y)
        for (int x = 0; x < arrow->width; ++x) {
            if (!Solid(*arrow, x, y))
                continue;
            ++arrowArea;
            if (tipY < 0)
                tipX = x - arrow->width / 2, tipY = y - arrow->height / 2;
        }
    ASSERT_GT(arrowArea, 100);
    bool atTheTip = false, atTheItem = false;
    for (int y = 0; y < cord->height; ++y)
        for (int x = 0; x < cord->width; ++x) {
            if (!Solid(*cord, x, y))
                continue;
            ++cordArea;
            // From the mouse, the cord's pixel (1, 3).
            const int mx = x - 1, my = y - 3;
            // The cord must touch the tip within 2 pixels and reach the item's middle within 4.
            atTheTip = atTheTip || (std::abs(mx - tipX) <= 2 && std::abs(my - tipY) <= 2);
            atTheItem = atTheItem || (std::abs(mx - 70) <= 4 && std::abs(my - 70) <= 4);
        }
    EXPECT_TRUE(atTheTip);
    EXPECT_TRUE(atTheItem);
    // Over 20 pixels, so an empty cord fails; the bound below is int(6 * 98.99) = 593.
    EXPECT_GT(cordArea, 20);
    // A thin cord and its ring, not a pointer: no more pixels than a line
    // 6 wide from the tip to the item's middle.
    EXPECT_LT(cordArea, int(6 * std::hypot(70.0, 70.0)));
}

TEST_F(GameDataTest, LogoListNamesFullScreenPictures)
{
    IniData ini;
    ini.LoadFile("logo\\logo.ini");
    std::vector<std::string> logos;
    // The logo list is read from the values under the [game] key of logo.ini.
    ini.GetValues(logos, "logolist", "game");
    ASSERT_GE(logos.size(), 1u);
    for (const std::string& logo : logos) {
        // Each logo is loaded through the app, as the game does, and must fill the 1024 x 768
        // screen.
        std::unique_ptr<DDImage> image(app.CreateImage(logo, true));
        ASSERT_NE(image, nullptr) << logo;
        EXPECT_EQ(image->width, 1024) << logo;
        EXPECT_EQ(image->height, 768) << logo;
    }
    // The last logo is up until the main menu comes, and a click on it only
    // skips it: it must not pass for the menu, whose harbour it shows. Below
    // the title it is far darker than the menu's picture.
    std::unique_ptr<ImageLib::Image> card = ImageLib::LoadImageFile(logos.back(), false);
    std::unique_ptr<ImageLib::Image> menu = ImageLib::LoadImageFile("data\\gui\\main_menu\\_back.jpg", false);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->width, card->width);
    ASSERT_EQ(menu->height, card->height);
    // Sums R, G and B over the lower half of the picture, ignoring alpha.
    auto light = [](const ImageLib::Image& picture) {
        double sum = 0.0;
        for (int y = picture.height / 2; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return sum;
    };
    // The card's lower half must have less than 70% of the menu's light.
    EXPECT_LT(light(*card), light(*menu) * 0.7);
}

TEST_F(GameDataTest, ParticleLibrariesOpenWithTheirEmitters)
{
    size_t files = 0;
    // Counts the .ptc files in res, or 0 when there is no res folder, in which case
    // LoadParticleFiles must load none.
    if (fs::is_directory(kData + "/res")) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kData + "/res"))
            files += entry.path().extension() == ".ptc";
    }
    // The emitter list is global; loading and unloading are paired so the list is empty again for
    // any later test.
    LoadParticleFiles();
    EXPECT_EQ(EmitterFiles().size(), files);
    for (const std::unique_ptr<EmitterFile>& file : EmitterFiles()) {
        int emitters = 0;
        for (const std::unique_ptr<EmitterGroup>& group : file->groups)
            emitters += group->Count();
        EXPECT_GT(emitters, 0) << file->Name();
    }
    UnloadParticleFiles();
}

} // namespace
} // namespace Quib
