// A scene document with every layer kind (image, animation, particles,
// text, sea) and the distortion, loaded by the scene, laid out by its
// fields, updated and drawn.
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstSceneDistortion.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/particles/EmitterFile.h"
#include "tests/quest/LayerTestSupport.h"
#include "tests/quest/QstCoreTestSupport.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Quib::Testing {
namespace {

// On failure, ASSERT_TRUE in this void helper only returns from the helper, and the calling test
// keeps running.
void WriteLayerPng(const TempDir& dir, const std::string& name, int w, int h, uint32_t argb)
{
    ImageLib::Image image;
    image.width = w;
    image.height = h;
    // make_unique_for_overwrite leaves the pixels uninitialised, so the fill that follows is
    // required. The size_t product keeps w times h from overflowing int.
    image.pixels = std::make_unique_for_overwrite<uint32_t[]>(size_t(w) * size_t(h));
    std::fill(image.pixels.get(), image.pixels.get() + size_t(w) * size_t(h), argb);
    dir.WriteFile("data/scenes/Dock/" + name + ".png", "");
    ASSERT_TRUE(ImageLib::WritePng(dir / ("data/scenes/Dock/" + name + ".png"), &image));
}

class QstSceneLayerKindsTest : public QstCoreSceneTest {
protected:
    QstSceneLayerKindsTest()
    {
        // The display is made before any scene loads pictures. The destructor clears own before
        // app, a member of this class, is destroyed.
        MakeTestDisplay(app, kDisplayLayouts[0]);
        dir.WriteFile("res/quest.ptc", "ptc 1\nemitter Fountain\n duration = 10\n particles p\n  rate = 10\n"
                                       "  life = 100\n end\nend\n");
        LoadParticleFiles();
        // Depth levels times 100 give the layer depths, so the lamp at 2 sits at 200 and the
        // flames at 300. The particles align to the lamp and are inserted right after it.
        WriteScene("Dock", R"(<Scene ambient_sounds="harbour" distortion="1">
  <Field name="main" mask="main/">
    <Item name="sea"><State name="normal"><SeaBack image="main/sea" mouse_visible="0"/></State></Item>
    <Item name="lamp"><State name="normal" image="main/lamp">
      <Anim anim_mask="main/flame/" loop="1" anim_frame_time="0.1"/>
      <Particles particles_name="Fountain" x="2" y="3" align_layer="main/lamp" insert_after="main/lamp"/>
      <Text image="main/sign" text_tag="dock_sign" align="center"/>
    </State></Item>
  </Field>
</Scene>)",
                   QstCoreLayer("main/back", 0, 0, 0) + QstCoreLayer("main/sea", 0, 100, 1) +
                       QstCoreLayer("main/lamp", 40, 40, 2) + QstCoreLayer("main/flame/1", 44, 30, 3) +
                       QstCoreLayer("main/flame/2", 45, 28, 3) + QstCoreLayer("main/sign", 100, 20, 4));
        WriteLayerPng(dir, "main/back", 200, 150, 0xFF102030u);
        WriteLayerPng(dir, "main/sea", 200, 50, 0xFF0000FFu);
        WriteLayerPng(dir, "main/lamp", 10, 20, 0xFFFFFF00u);
        WriteLayerPng(dir, "main/flame/1", 4, 6, 0xFFFF0000u);
        WriteLayerPng(dir, "main/flame/2", 3, 8, 0xFFFF8000u);
        WriteLayerPng(dir, "main/sign", 60, 20, 0x80FFFFFFu);
    }
    ~QstSceneLayerKindsTest() override
    {
        own.clear(); // their pictures go before the display
        UnloadParticleFiles();
    }

    // Collects, in the field's order, the field layers whose inner layer is a Kind, found by
    // dynamic_cast.
    template <class Kind>
    static std::vector<QstFieldLayer*> LayersOf(QstField* field)
    {
        std::vector<QstFieldLayer*> found;
        for (const auto& layer : field->layers)
            if (dynamic_cast<Kind*>(layer->GetLayer()))
                found.push_back(layer.get());
        return found;
    }

    QuibAppBase app;
};

TEST_F(QstSceneLayerKindsTest, EveryKindLoadsStacksAndDraws)
{
    QstScene* scene = LoadOwn("Dock");
    ASSERT_FALSE(scene->LoadFailed()) << ::testing::PrintToString(BoxTexts());
    ASSERT_NE(scene->distortion, nullptr);
    QstField* main = scene->GetField("main");
    ASSERT_NE(main, nullptr);

    ASSERT_EQ(LayersOf<QstSeaLayer>(main).size(), 1u);
    ASSERT_EQ(LayersOf<QstAnimLayer>(main).size(), 1u);
    ASSERT_EQ(LayersOf<QstParticlesLayer>(main).size(), 1u);
    ASSERT_EQ(LayersOf<QstTextLayer>(main).size(), 1u);
    QstFieldLayer* anim = LayersOf<QstAnimLayer>(main)[0];
    QstFieldLayer* particles = LayersOf<QstParticlesLayer>(main)[0];
    QstFieldLayer* sea = LayersOf<QstSeaLayer>(main)[0];
    // Depths: the lamp picture (200) with the particles one above it, the
    // flame frames at 300, the sign's text at 400; the field keeps them in
    // ascending order.
    EXPECT_EQ(particles->GetDepth(), 201);
    EXPECT_EQ(anim->GetDepth(), 300);
    EXPECT_EQ(LayersOf<QstTextLayer>(main)[0]->GetDepth(), 400);
    EXPECT_TRUE(std::is_sorted(main->layers.begin(), main->layers.end(),
                               [](const auto& a, const auto& b) { return a->GetDepth() < b->GetDepth(); }));
    // The particle x 2 and y 3 are offsets from the aligned lamp at (40, 40).
    EXPECT_EQ(particles->GetLayer()->x, 42.0f);
    EXPECT_EQ(particles->GetLayer()->y, 43.0f);
    EXPECT_FALSE(sea->GetLayer()->data->mouseVisible);

    // Once the pictures load, the animation's size is the union of its frames. In x it spans 44 to
    // 45 + 3 = 48, giving 4. In y, frame 1 spans 30 to 36 and frame 2 spans 28 to 36, giving 8.
    QstScene::LoadLayers(scene);
    EXPECT_EQ(anim->GetLayer()->data->width, 4.0f) << "frames at x 44 and 45, 4 and 3 wide";
    EXPECT_EQ(anim->GetLayer()->data->height, 8.0f);
    // At 0.1 s a frame, 0.15 s falls in the second frame. The distortion's time advances by the
    // same step.
    scene->UpdateScene(0.15f);
    auto* animLayer = static_cast<QstAnimLayer*>(anim->GetLayer());
    ASSERT_NE(animLayer->currentFrame, nullptr);
    EXPECT_EQ(animLayer->currentFrame->name, "main/flame/2");
    EXPECT_FLOAT_EQ(scene->distortion->time, 0.15f);
    EXPECT_NE(static_cast<QstParticlesLayer*>(particles->GetLayer())->effect, nullptr);

    std::unique_ptr<MemoryImage> canvas(NewSolidPicture(200, 150, 0xFF000000u));
    Graphics g(canvas.get());
    g.color = Color::White;
    g.ReplaceClip(0, 0, 200, 150);
    // The widget tree draws a field translated to its place.
    g.transX = float(main->x);
    g.transY = float(main->y);
    main->Draw(g);
    EXPECT_EQ(canvas->GetPixel(5, 5), 0xFF102030u) << "the backdrop";
    // The sea sits at y 100 and is 50 high, so row 135 is sea. Only the blue byte is checked, and
    // any value above 0xC0 passes.
    EXPECT_EQ(canvas->GetPixel(100, 135) & 0xFFFFFF00u, 0xFF000000u) << "the sea, blue";
    EXPECT_GT(canvas->GetPixel(100, 135) & 0xFFu, 0xC0u);
    // The lamp covers x 40 to 49 and y 40 to 59, so (45, 55) is inside it.
    EXPECT_EQ(canvas->GetPixel(45, 55), 0xFFFFFF00u) << "the lamp";
    // The second flame frame (orange, 3 wide at x 45), moved a pixel or two
    // by the ripple.
    int orange = 0;
    // Row 32 lies inside frame 2 (y 28 to 36). Scanning x 40 to 51 leaves room for the shift.
    for (int x = 40; x < 52; ++x)
        orange += (canvas->GetPixel(x, 32) & 0xFFFFFF00u) == 0xFFFF8000u;
    EXPECT_GE(orange, 2);
    // The sign picture covers (130, 30) at 0x80 alpha. Finding the backdrop there shows the
    // picture was skipped.
    EXPECT_EQ(canvas->GetPixel(130, 30), 0xFF102030u) << "the sign's picture is not drawn, only its text";
    // Every graphics state that the draw saved was restored.
    EXPECT_EQ(g.SavedStateCount(), 0u);
}

} // namespace
} // namespace Quib::Testing
