/*
 * Tests that load real picture files from a fixture copied into a scratch working directory. The
 * fixture builds a load context from the copied layered picture, much as a scene would. Data
 * objects are read from XML against that context, then loaded, hit-tested through their layers and
 * released. Other tests cover logging of missing pictures and exporting inventory icons.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageLib.h"
#include "platform/FileNames.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/PsdPicture.h"
#include "tests/quest/LayerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quib {
namespace {

using namespace Testing;

// The fixture picture tests/data/quest/layers/pic/ copied into a scratch
// working directory, read into a load context as a scene does.
class QstLayerLoadTest : public ::testing::Test {
protected:
    // Members start in declaration order, so the scratch directory exists before cwd moves into
    // it. The relative path "pic\\" is then read from the copy.
    QstLayerLoadTest() : cwd(dir.Path())
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        std::filesystem::copy(std::string(QUIB_TEST_DATA) + "/quest/layers/pic", dir / "pic",
                              std::filesystem::copy_options::recursive);
        PsdPicture picture("pic\\", false);
        context.directory = picture.directory;
        for (const auto& layer : picture.layers)
            context.layers.push_back(LayerInfo(layer->name, layer->z * 100, float(layer->x), float(layer->y)));
    }

    QuibAppBase app;
    TempDir dir;
    ScopedWorkingDirectory cwd;
    SLoadLayerDataCont context;
};

TEST_F(QstLayerLoadTest, ImageLoadsItsPictureAndHitsItsPixels)
{
    LayerXml xml("<Image image=\"door/1\"/>");
    auto owned = std::make_unique<QstImageLayerData>(0);
    auto* data = owned.get();
    QstImageLayer layer(std::move(owned));
    TPoint<float> pos;
    ASSERT_TRUE(data->DoInitFromXML(xml.Cursor(), context, "", pos, nullptr));
    EXPECT_EQ(pos, TPoint<float>(10, 20));
    EXPECT_EQ(data->z, 100);
    data->Load();
    ASSERT_NE(data->image, nullptr);
    EXPECT_EQ(data->width, 4.0f);
    EXPECT_EQ(data->height, 4.0f);
    // Hit tests use layer-local pixels: (0, 0) is opaque, (1, 1) is the transparent pixel and (4,
    // 0) lies past the 4-wide picture.
    EXPECT_TRUE(layer.HitTest(0, 0));
    EXPECT_FALSE(layer.HitTest(1, 1)) << "the transparent pixel";
    EXPECT_FALSE(layer.HitTest(4, 0));
    // Release drops the image but keeps the size.
    data->Release();
    EXPECT_EQ(data->image, nullptr);
    EXPECT_EQ(data->width, 4.0f) << "the size stays known";
}

TEST_F(QstLayerLoadTest, AnimationFramesLoadAndSpanTheirUnion)
{
    LayerXml xml("<Anim anim_mask=\"door/\"/>");
    auto owned = std::make_unique<QstAnimLayerData>(0);
    auto* data = owned.get();
    QstAnimLayer layer(std::move(owned));
    TPoint<float> pos;
    ASSERT_TRUE(data->DoInitFromXML(xml.Cursor(), context, "", pos, nullptr));
    // pos is the top-left of the union of both frames, which spans 6 × 5 once loaded.
    EXPECT_EQ(pos, TPoint<float>(8, 20));
    data->Load();
    ASSERT_EQ(data->frames.size(), 2u);
    EXPECT_NE(data->frames[0].image, nullptr);
    EXPECT_NE(data->frames[1].image, nullptr);
    EXPECT_EQ(data->width, 6.0f);
    EXPECT_EQ(data->height, 5.0f);
    layer.Update(0.0f);
    EXPECT_TRUE(layer.HitTest(2, 0)) << "frame 1 sits 2 pixels right";
    EXPECT_FALSE(layer.HitTest(3, 1)) << "its transparent pixel";
    EXPECT_FALSE(layer.HitTest(0, 0)) << "outside frame 1";
    data->Release();
    EXPECT_EQ(data->frames[0].image, nullptr);
}

TEST_F(QstLayerLoadTest, MissingPicturesAreLoggedAndLeaveNoImage)
{
    LayerLog log;
    QstImageLayerData data(0);
    // "door/3" is absent from the fixture, so the load logs the directory joined to the name. The
    // width set beforehand survives.
    data.SetResource(context.directory, "door/3");
    data.width = 7;
    data.Load();
    EXPECT_EQ(data.image, nullptr);
    EXPECT_EQ(data.width, 7.0f);
    EXPECT_EQ(log.Count("Image not found: \"pic\\door/3\""), 1);
}

TEST_F(QstLayerLoadTest, ExportsInventoryIcons)
{
    QstImageLayerData image(0);
    image.SetResource(context.directory, "door/2");
    int w = 0, h = 0;
    // The icon is written as a PNG under data\\PoolItems, following the picture's directory and
    // name, and w and h receive its 5 × 3 size.
    const std::string path = image.ExportPoolImage(w, h);
    EXPECT_EQ(path, "data\\PoolItems\\pic\\door/2.png");
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // The returned path uses backslashes, so it is converted before being resolved and read back.
    const auto written = ImageLib::ReadPng(ResolveExistingPath(ToSlashes(path)));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width, 5);
    EXPECT_EQ(written->pixels[0], 0xFF00FF00u);

    QstAnimLayerData anim(0);
    anim.directory = context.directory;
    // An animation exports its first frame's picture, and with no frames it returns an empty path.
    EXPECT_EQ(anim.ExportPoolImage(w, h), "") << "no frames";
    QstAnimFrame frame;
    frame.name = "door/1";
    anim.frames.push_back(std::move(frame));
    EXPECT_EQ(anim.ExportPoolImage(w, h), "data\\PoolItems\\pic\\door/1.png");
    EXPECT_EQ(w, 4);
}

} // namespace
} // namespace Quib
