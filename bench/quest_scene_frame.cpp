// A whole quest scene frame at 1024 x 768 in the software path: the scene
// update (fields, layers, particles, animation, sea clock, distortion) and
// the widget tree's draw of the main view with a close-up open over it.
// The scene: an opaque backdrop, a sea strip (SeaBack), twelve translucent
// item pictures, an animated flame, a particle fountain, a text sign, and a
// popup field with its own backdrop and three items; once without and once
// with the scene distortion. Each frame's time is printed as a ratio to
// five full-frame memcpys, as bench_display_frame does.

#include "framework/app/DDInterface.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/Singletone.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/UserFolders.h"
#include "src/game/quest/QstScene.h"
#include "src/particles/EmitterFile.h"
#include "bench/FrameCopies.h"
#include "bench/RecordingReporter.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Quib;

namespace {

// Screen size used by the backdrop picture, the display image, the scene bounds and the memcpy
// baseline, so the opaque backdrop covers exactly one frame.
constexpr int kW = 1024, kH = 768;

// Set once in main from the mkdtemp result before any file is written. WriteFile and WritePicture
// place their relative names under it, and main removes it after the run.
std::string gFolder; // the scratch working directory

// Creates any missing parent directories first. Binary mode keeps the "\r\n" line ends of the ini
// files byte for byte.
void WriteFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(gFolder) / name;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Fills the pixels in row-major order by calling argbAt(x, y) for each one, then saves them as
// PNG. The name carries the scene directory, so "Quay/main/sea" lands in
// data/scenes/Quay/main/sea.png. make_unique_for_overwrite skips zeroing because the loop writes
// every pixel.
template <class F>
void WritePicture(const std::string& name, int w, int h, F argbAt)
{
    ImageLib::Image image;
    image.width = w;
    image.height = h;
    image.pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels[size_t(y) * size_t(w) + size_t(x)] = argbAt(x, y);
    const std::filesystem::path path = std::filesystem::path(gFolder) / ("data/scenes/" + name + ".png");
    std::filesystem::create_directories(path.parent_path());
    ImageLib::WritePng(path.string(), &image);
}

// A round picture with a soft rim.
uint32_t Round(int x, int y, int size, uint32_t tint)
{
    // The centre and the radius depend on size. For size 96, c = 47.5 and r = 43.2.
    const double c = (size - 1) / 2.0, r = size * 0.45;
    // Coverage falls linearly over three pixels inside the radius. A pixel at distance 41.7 from
    // the centre gets (43.2 - 41.7) / 3 = 0.5, which becomes alpha 128. Anything further out than
    // r gets alpha 0.
    const double cover = std::clamp((r - std::hypot(x - c, y - c)) / 3.0, 0.0, 1.0);
    // The colour is the tint xored with a small x, y pattern. Masking to 24 bits keeps that
    // pattern out of the alpha byte.
    return uint32_t(cover * 255 + 0.5) << 24 | ((tint ^ uint32_t(x * 3 + y)) & 0xFFFFFF);
}

// One layers.ini entry: the name, x, y, four zero fields and z last. For example,
// LayerLine("main/sea", 0, 548, 1) gives "main/sea = 0 548 0 0 0 0 1\r\n".
std::string LayerLine(const std::string& name, int x, int y, int z)
{
    return name + " = " + std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0 " + std::to_string(z) + "\r\n";
}

// The scene documents "Quay" (plain) and "QuayRipple" (distortion on) over
// one layered picture each.
void WriteScenes()
{
    // The sea starts at y 548, so its 220 rows end at 768, the bottom edge of the screen.
    std::string layers = LayerLine("main/back", 0, 0, 0) + LayerLine("main/sea", 0, 548, 1);
    std::string items;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "main/thing" + std::to_string(i);
        // Things sit 80 pixels apart from x 40, so thing 11 is at x 920 and its 96-pixel picture
        // ends at 1016. y steps by 37 through five rows, and z runs from 10 to 21, between the sea
        // and the lamp.
        layers += LayerLine(name, 40 + 80 * i, 300 + 37 * (i % 5), 10 + i);
        items += "<Item name=\"thing" + std::to_string(i) + "\"><State name=\"normal\" image=\"" + name + "\"/></Item>";
    }
    // Four frames under the "main/flame/" prefix, which the lamp's Anim names as its anim_mask.
    // Each frame is shifted by a pixel or two.
    for (int i = 1; i <= 4; ++i)
        layers += LayerLine("main/flame/" + std::to_string(i), 600 + i, 180 - 2 * i, 30);
    layers += LayerLine("main/lamp", 590, 270, 29) + LayerLine("main/sign", 120, 120, 31);
    // The 500 x 400 box backdrop at 262, 184 is centred on the 1024 x 768 screen. Its z of 40 and
    // above puts it and its items over every main layer.
    layers += LayerLine("box/back", 262, 184, 40);
    // The items land at x 320, 450 and 580, y 330. The last one ends at 690, inside the backdrop's
    // 262 to 762 span.
    for (int i = 0; i < 3; ++i)
        layers += LayerLine("box/item" + std::to_string(i), 320 + 130 * i, 330, 41 + i);
    // Both documents share this body; only the opening Scene tag differs. The lamp item carries
    // the flame animation at 0.08 s per frame and the Fountain emitter from res/bench.ptc. The
    // sign's words come from the "sign" entry in res/lang.ini.
    const std::string body =
        "<Field name=\"main\" mask=\"main/\">" + items +
        "<Item name=\"sea\"><State name=\"normal\"><SeaBack image=\"main/sea\" mouse_visible=\"0\"/></State></Item>"
        "<Item name=\"lamp\"><State name=\"normal\" image=\"main/lamp\">"
        "<Anim anim_mask=\"main/flame/\" loop=\"1\" anim_frame_time=\"0.08\"/>"
        "<Particles particles_name=\"Fountain\" x=\"30\" y=\"0\" align_layer=\"main/lamp\" "
        "insert_after=\"main/lamp\"/></State></Item>"
        "<Item name=\"sign\"><State name=\"normal\"><Text image=\"main/sign\" text_tag=\"sign\" align=\"center\"/>"
        "</State></Item></Field>"
        "<Field name=\"box\" mask=\"box/\"><Item name=\"a\"><State name=\"normal\" image=\"box/item0\"/></Item>"
        "<Item name=\"b\"><State name=\"normal\" image=\"box/item1\"/></Item>"
        "<Item name=\"c\"><State name=\"normal\" image=\"box/item2\"/></Item></Field></Scene>";
    // Each scene gets its own full copy of every picture under data/scenes/<scene>/, next to its
    // xml and layers.ini.
    for (const char* scene : {"Quay", "QuayRipple"}) {
        const bool ripple = std::string(scene) == "QuayRipple";
        WriteFile(std::string("data/scenes/") + scene + ".xml",
                  std::string("<Scene ambient_sounds=\"none\"") + (ripple ? " distortion=\"1\"" : "") + ">" + body);
        WriteFile(std::string("data/scenes/") + scene + "/layers.ini", "[layers]\r\n" + layers);
        const std::string dir = scene;
        WritePicture(dir + "/main/back", kW, kH, [](int x, int y) {
            // The backdrop's alpha byte is always 0xFF.
            return 0xFF000000u | uint32_t((x * 7 + y) & 255) << 16 | uint32_t((y * 3) & 255) << 8 | uint32_t(x & 63);
        });
        WritePicture(dir + "/main/sea", kW, 220, [](int x, int y) {
            // The top 24 rows of the sea fade in: row 0 has alpha 0, row 23 has 230, and every row
            // below is 255.
            const uint32_t a = y < 24 ? uint32_t(y * 10) : 255u;
            return a << 24 | 0x103060u | uint32_t((x + y) & 31) << 8;
        });
        for (int i = 0; i < 12; ++i)
            WritePicture(dir + "/main/thing" + std::to_string(i), 96, 96,
                         [i](int x, int y) { return Round(x, y, 96, 0x406080u * uint32_t(i + 1)); });
        for (int i = 1; i <= 4; ++i)
            WritePicture(dir + "/main/flame/" + std::to_string(i), 48 - 2 * i, 90 + 2 * i,
                         [](int x, int y) { return Round(x, y % 48, 44, 0xFF9020u); });
        // Using y % 60 stacks two 60-pixel rounds in the 120-pixel lamp.
        WritePicture(dir + "/main/lamp", 60, 120, [](int x, int y) { return Round(x, y % 60, 60, 0x806040u); });
        WritePicture(dir + "/main/sign", 240, 60, [](int, int) { return 0xFF5A3C1Eu; });
        WritePicture(dir + "/box/back", 500, 400, [](int x, int y) { return 0xFF000000u | uint32_t(x ^ y) * 0x10101u; });
        for (int i = 0; i < 3; ++i)
            WritePicture(dir + "/box/item" + std::to_string(i), 110, 110,
                         [i](int x, int y) { return Round(x, y, 110, 0x20A040u << i); });
    }
    // A looping emitter named Fountain, so particles keep coming in every timed frame. Its texture
    // is built from a dot shape rather than read from a picture.
    WriteFile("res/bench.ptc", "ptc 1\ntexture dot\n shape = dot\n size = 8\nend\nemitter Fountain\n loop = on\n"
                               " particles p\n  texture = dot\n  rate = 60\n  life = 1.5\n  speed = 40 80\n"
                               "  direction = 90\n  spread = 40\n  gravity = 0 60\n end\nend\n");
    // Both scene names are listed under the Quay cluster.
    WriteFile("res/game.ini", "[Game]\r\nGenerateHintIds=0\r\n[Clusters]\r\nQuay=Quay, QuayRipple\r\n");
    // The text shown by the item whose text_tag is "sign".
    WriteFile("res/lang.ini", "[TextLayers]\r\nsign=The quay of the bench\r\n");
}

// The application with its display and the screen image the widgets draw
// into; one scene attached, its popup field open.
struct SceneFrame {
    // Declared first, so it is destroyed last, after the screen image that was built on its
    // display interface.
    QuibAppBase app;
    std::unique_ptr<DDImage> screen;
    // Installed as FONT_TEXT for the sign text. The destructor clears FONT_TEXT before this member
    // is destroyed.
    SysFont font{"DejaVu Sans", 14, false, false, false};
    std::unique_ptr<QstScene> scene;

    explicit SceneFrame(const char* name)
    {
        // The display must exist before the pixel format is set, the screen image is built and the
        // particle textures are loaded.
        app.SetDisplay(std::make_unique<DDInterface>(&app));
        // A 32-bit layout with 8-bit red, green and blue masks.
        app.DisplayInterface()->SetPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
        app.Screen().SetAppWidth(kW);
        app.Screen().SetAppHeight(kH);
        screen = std::make_unique<DDImage>(app.DisplayInterface());
        screen->Resize(kW, kH);
        screen->ForceTransparencyFlags(false, false);
        // DrawScreen draws into this image, because no window exists.
        app.GetWidgetManager()->screenImage = screen.get();
        FONT_TEXT = &font;
        // The emitters' textures belong to this display: loaded after it,
        // unloaded before it.
        LoadParticleFiles();
        // The scene is created by name, loaded and sized to the whole screen, then attached to the
        // widget manager before its layers are loaded and the box field is opened as a popup.
        scene = std::make_unique<QstScene>(name);
        scene->LoadLevel();
        scene->SetBounds(0, 0, kW, kH);
        app.GetWidgetManager()->AttachChild(scene.get());
        QstScene::LoadLayers(scene.get());
        scene->AddPopupField("box", true);
        // Sixty steps of 0.01 s put 0.6 s of scene time behind the first timed frame.
        for (int i = 0; i < 60; ++i)
            Step(); // the popup opened and faded in, the particles in the air
    }
    ~SceneFrame()
    {
        // Detached before the reset, so the widget manager is not left pointing at a destroyed
        // scene. The particle files are unloaded after the scene and before the members, including
        // the display, are destroyed.
        app.GetWidgetManager()->DetachChild(scene.get());
        scene.reset();
        UnloadParticleFiles();
        FONT_TEXT = nullptr;
    }
    void Step()
    {
        // A fixed 0.01 s step makes every timed frame do the same simulation work, whatever the
        // wall-clock time per iteration.
        scene->UpdateScene(0.01f);
        app.GetWidgetManager()->DrawScreen();
    }
};

void SceneFrameBench(benchmark::State& state, const char* name)
{
    // Construction, including the sixty warm-up frames, happens outside the timed loop.
    SceneFrame frame(name);
    for (auto _ : state) {
        frame.Step();
        // Keeps the drawn screen pixels from being treated as dead stores.
        benchmark::ClobberMemory();
    }
}

void BM_QuestSceneFrame(benchmark::State& state)
{
    SceneFrameBench(state, "Quay");
}

void BM_QuestSceneFrameDistorted(benchmark::State& state)
{
    SceneFrameBench(state, "QuayRipple");
}

// Five full-frame copies of the back buffer.
void BM_FiveFrameCopies(benchmark::State& state)
{
    RunFiveFrameCopies(state, kW, kH);
}

// The scene runs in milliseconds with 0.3 s warm-up and three repetitions. The baseline uses the
// same settings, so the printed ratios compare like runs.
BENCHMARK(BM_QuestSceneFrame)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(3);
BENCHMARK(BM_QuestSceneFrameDistorted)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(3);
BENCHMARK(BM_FiveFrameCopies)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    // The application objects run without a display.
    static Quib::HeadlessWindowSystem windows;
    Quib::SetWindowSystem(&windows);
    benchmark::Initialize(&argc, argv);
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array, not a
    // literal.
    char pattern[] = "/tmp/quest_scene_frame.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    gFolder = pattern;
    // Files are written through gFolder paths before the working directory moves there. The
    // directory cache is cleared only after that move.
    WriteScenes();
    SetWorkingDirectory(gFolder);
    ClearDirectoryCache();
    SetUserDataFolder(Utf8ToUtf16(gFolder + "/user"));
    LoadGameSettings();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each scene's frame time is printed over the five-copy baseline, once plain and once with
    // distortion.
    reporter.PrintRatio("quest_scene_frame", "BM_QuestSceneFrame", "BM_FiveFrameCopies");
    reporter.PrintRatio("quest_scene_frame_distorted", "BM_QuestSceneFrameDistorted", "BM_FiveFrameCopies");
    // Singletons are torn down before the scratch folder that their files came from is removed.
    SingletoneBase::DestroyAll();
    std::filesystem::remove_all(gFolder);
    benchmark::Shutdown();
    return 0;
}
