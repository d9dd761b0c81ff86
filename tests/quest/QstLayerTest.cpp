/*
 * Unit tests for the quest layer classes and their shared data: how a layer's alpha moves toward
 * the visibility that its data and its own flag ask for, when a hidden layer loads its picture,
 * how image and text layers hit-test against picture alpha, and how layer data reads resource
 * names, colour texts and visible-group masks. Most tests build an image layer over an in-memory
 * picture through ImageLayerOver, so no file is read. The loading tests point the data at a
 * directory with no picture and count the log lines written. A clone shares the original's data,
 * so a change made through that data reaches the clone at its next Update.
 */
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "tests/quest/LayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quib {
namespace {

using namespace Testing;

// An image layer over a loaded picture of the given size.
std::unique_ptr<QstImageLayer> ImageLayerOver(MemoryImage* picture)
{
    auto data = std::make_unique<QstImageLayerData>(0);
    // The data takes the picture through reset, so the caller hands over a freshly allocated
    // picture and must not free it afterwards.
    data->image.reset(picture);
    // Width and height come from the picture so hit tests and the rectangle check see its real
    // size. Setting loaded by hand keeps the layer from trying to load a resource that was never
    // named.
    data->width = float(picture->width);
    data->height = float(picture->height);
    data->loaded = true;
    return std::make_unique<QstImageLayer>(std::move(data));
}

TEST(QstLayerFade, HidingFadesOverTheFadeTimeOrSnapsAtOnce)
{
    auto layer = ImageLayerOver(NewSolidPicture(2, 2, 0xFF000000));
    ASSERT_EQ(layer->alpha, 1.0f);
    ASSERT_EQ(layer->data->fadeSpeed, 2.0f); // 0.5 s

    // The last argument is the immediate flag. False here asks for a fade, and true further down
    // asks for a snap.
    QstImageLayer::SetDataVisible(layer.get(), false, false);
    EXPECT_TRUE(layer->IsFading());
    layer->Update(0.25f);
    EXPECT_FLOAT_EQ(layer->alpha, 0.5f);
    layer->Update(0.2f);
    EXPECT_NEAR(layer->alpha, 0.1f, 1e-5f);
    // At alpha 0 with a hidden target, the layer no longer counts as showing.
    layer->Update(0.2f);
    EXPECT_EQ(layer->alpha, 0.0f) << "never overshoots";
    EXPECT_FALSE(layer->IsShowing());

    QstImageLayer::SetDataVisible(layer.get(), true, true);
    EXPECT_EQ(layer->alpha, 1.0f);
    EXPECT_TRUE(layer->IsTargetVisible());
}

// The immediate flag lives in the shared data. The original snaps at once, while the clone sees
// the change only at its own Update. The clone snaps only when the flag changed since it last
// looked. On the second immediate change the flag was already set, so the clone fades at 2 per
// second, and 0.1 s from 0 gives 0.2.
TEST(QstLayerFade, ClonesSnapOnlyWhenTheDataImmediateFlagChanges)
{
    auto layer = ImageLayerOver(NewSolidPicture(2, 2, 0xFF000000));
    std::unique_ptr<QstLayer> clone(layer->Clone());
    // The original owns its data, and the clone holds only the pointer. The data must therefore
    // outlive the clone; here the clone is declared after layer and so is destroyed first.
    EXPECT_EQ(clone->ownedData, nullptr) << "shares the data";
    EXPECT_EQ(layer->ownedData.get(), layer->data);
    EXPECT_EQ(clone->data, layer->data);

    // First immediate change: both snap (the clone at its next update).
    QstImageLayer::SetDataVisible(layer.get(), false, true);
    EXPECT_EQ(layer->alpha, 0.0f);
    EXPECT_EQ(clone->alpha, 1.0f);
    // A zero step is enough, because the snap depends on the flag change and not on elapsed time.
    clone->Update(0.0f);
    EXPECT_EQ(clone->alpha, 0.0f);

    // Second one: the flag was already set, so the clone fades.
    QstImageLayer::SetDataVisible(layer.get(), true, true);
    EXPECT_EQ(layer->alpha, 1.0f);
    clone->Update(0.1f);
    EXPECT_FLOAT_EQ(clone->alpha, 0.2f);
}

// With fadeSpeed 0 there is no rate to fade at, so Update puts alpha straight on the target, even
// with a zero or tiny step.
TEST(QstLayerFade, ZeroFadeTimeShowsChangesAtOnce)
{
    auto layer = ImageLayerOver(NewSolidPicture(2, 2, 0xFF000000));
    layer->data->fadeSpeed = 0.0f; // fade_time="0"
    layer->SetVisible(false, false);
    layer->Update(0.0f);
    EXPECT_EQ(layer->alpha, 0.0f);
    layer->SetVisible(true, false);
    layer->Update(0.01f);
    EXPECT_EQ(layer->alpha, 1.0f);
}

// The target is the AND of the data's shown flag, its groupVisible flag and the layer's own
// visible flag. Each row after the first clears one flag alone. SyncAlpha then sets alpha to 1 or
// 0 with no fade.
TEST(QstLayerFade, TargetNeedsShownGroupVisibleAndVisible)
{
    auto layer = ImageLayerOver(NewSolidPicture(2, 2, 0xFF000000));
    const struct {
        bool shown, group, visible, target;
    } cases[] = {{true, true, true, true}, {false, true, true, false}, {true, false, true, false},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        layer->data->shown = c.shown;
        layer->data->groupVisible = c.group;
        layer->visible = c.visible;
        EXPECT_EQ(layer->IsTargetVisible(), c.target);
        layer->SyncAlpha();
        EXPECT_EQ(layer->alpha, c.target ? 1.0f : 0.0f);
    }
}

// The resource named here does not exist. While autoLoad is unset, showing the layer does not load
// it. Once autoLoad is set, a show loads even with immediate false: it marks the data loaded
// although the file is missing, logs one not-found line joining directory and name, and leaves
// image null.
TEST(QstLayerVisibility, BecomingVisibleLoadsOnlyOnceAutoLoadIsSet)
{
    auto owned = std::make_unique<QstImageLayerData>(0);
    auto* data = owned.get();
    data->SetResource("nowhere/", "missing");
    QstImageLayer layer(std::move(owned));
    layer.SetVisible(false, true);
    layer.SetVisible(true, true);
    EXPECT_FALSE(data->loaded) << "not laid out yet";

    layer.SetVisible(false, true);
    data->autoLoad = true;
    // The log capture starts after the earlier show, so the count covers only the load that
    // follows.
    LayerLog log;
    layer.SetVisible(true, false);
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(log.Count("Image not found: \"nowhere/missing\""), 1);
    EXPECT_EQ(data->image, nullptr);
}

// Every row starts from shown false and alpha 0, which closes the route through a nonzero alpha.
// Loading then depends on groupVisible and the layer's visible flag together, so only the row with
// both set loads. No row ever sets the data's immediate flag.
TEST(QstLayerVisibility, DataVisibilityLoadsOnShowOnlyWhenTheLayerWasVisible)
{
    struct Case {
        bool otherFlag, layerVisible;
        bool loads;
    };
    // Shown set back to true: loads when (group visible and layer visible)
    // or the alpha was not 0 before.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        LayerLog log;
        auto owned = std::make_unique<QstImageLayerData>(0);
        auto* data = owned.get();
        data->SetResource("nowhere/", "x");
        QstImageLayer layer(std::move(owned));
        data->autoLoad = true;
        data->groupVisible = c.otherFlag;
        layer.visible = c.layerVisible;
        data->shown = false;
        layer.alpha = 0.0f;
        QstImageLayer::SetDataVisible(&layer, true, false);
        // LoadOnShow also needs group visible: the case without it never loads.
        EXPECT_EQ(data->loaded, c.loads) << c.otherFlag << c.layerVisible;
        EXPECT_FALSE(data->immediate);
    }
}

// HitTest accepts any nonzero alpha byte, even 1, and rejects x 4 and x -1 outside the 4-wide
// picture. IsInRect includes both ends: for this 4 by 3 picture, (4, 3) is inside and x 5 is not.
// The rectangle therefore reaches one pixel past the last column and row that HitTest reads.
TEST(QstLayerHitTest, ImagePixelsAndRectangleEnds)
{
    // Alpha 0 at column 0, 1 at column 1, opaque elsewhere.
    auto layer = ImageLayerOver(NewLayerPicture(4, 3, [](int x, int) -> uint32_t {
        return x == 0 ? 0x00FFFFFFu : x == 1 ? 0x01000000u : 0xFF000000u;
    }));
    EXPECT_FALSE(layer->HitTest(0, 1));
    EXPECT_TRUE(layer->HitTest(1, 1)) << "alpha 1";
    EXPECT_TRUE(layer->HitTest(3, 2));
    EXPECT_FALSE(layer->HitTest(4, 1));
    EXPECT_FALSE(layer->HitTest(-1, 1));
    EXPECT_TRUE(layer->IsInRect(4, 3)) << "both ends included";
    EXPECT_FALSE(layer->IsInRect(5, 3));
    EXPECT_FALSE(layer->IsInRect(-1, 0));
}

// The text layer hit-tests against its own picture. Column 1 has alpha 0 and misses, and x 3 lies
// past the 3-wide picture and also misses.
TEST(QstLayerHitTest, TextLayerUsesItsPictureAlpha)
{
    auto data = std::make_unique<QstTextLayerData>(0);
    data->image.reset(NewLayerPicture(3, 1, [](int x, int) -> uint32_t { return x == 1 ? 0x00FFFFFFu : 0x80000000u; }));
    data->loaded = true;
    data->width = 3;
    data->height = 1;
    QstTextLayer layer(std::move(data));
    EXPECT_TRUE(layer.HitTest(0, 0));
    EXPECT_FALSE(layer.HitTest(1, 0));
    EXPECT_FALSE(layer.HitTest(3, 0)) << "0 outside the picture";
}

// In this table, mouseVisible is false exactly for the names that contain _fx. Disabled is true
// exactly where the part after the last slash starts with an underscore. A name without a slash is
// never disabled, and an underscore on an earlier segment (a/_b/c) does not count. Directory and
// name are stored apart and come back unchanged.
TEST(QstLayerData, NamingRules)
{
    struct Case {
        const char* name;
        bool mouseVisible, disabled;
    };
    const Case cases[] = {
        {"items/_shadow_fx", false, true}, {"items/lamp", true, false}, {"fx", true, false},
        {"_fx", false, false},             {"a/_", true, true},         {"a_/", true, false},
        {"_top", true, false},             {"a/b/_c", true, true},      {"a/_b/c", true, false},
    };
    for (const Case& c : cases) {
        QstImageLayerData data(0);
        data.SetResource("dir/", c.name);
        EXPECT_EQ(data.mouseVisible, c.mouseVisible) << c.name;
        EXPECT_EQ(data.disabled, c.disabled) << c.name;
        EXPECT_EQ(data.directory, "dir/");
        EXPECT_EQ(data.GetResName(), c.name);
    }
}

// Digits are read as ARGB: "80FF0000" gives alpha 0x80 = 128 and red 255. With six digits or
// fewer, alpha stays 255, so "0" is opaque black. Lower-case digits are accepted. Empty text,
// non-hex text and nine digits fail.
TEST(QstLayerData, ColourTexts)
{
    struct Case {
        const char* text;
        bool ok;
        Color color;
    };
    const Case cases[] = {
        {"80FF0000", true, Color(255, 0, 0, 128)},
        {"FF0000", true, Color(255, 0, 0, 255)}, // six digits: opaque
        {"ff2b0e00", true, Color(43, 14, 0, 255)},
        {"0", true, Color(0, 0, 0, 255)},
        {"00FFFFFF", true, Color(255, 255, 255, 0)},
        {"FFFFFFFF", true, Color(255, 255, 255, 255)},
        {"", false, Color(1, 2, 3, 4)},
        {"zz", false, Color(1, 2, 3, 4)},
        {"1FFFFFFFF", false, Color(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        // out starts at a marker value so the failing rows can check that ParseColor left it
        // untouched.
        Color out(1, 2, 3, 4);
        EXPECT_EQ(QstLayerData::ParseColor(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(QstLayerData, ReloadingReleasesThePictureItReplaces)
{
    // A picture set as loaded, then the resource moves: the old picture is
    // released (not leaked) before the new one is looked for.
    auto owned = std::make_unique<QstImageLayerData>(0);
    auto* data = owned.get();
    QstImageLayer layer(std::move(owned));
    data->image.reset(NewSolidPicture(2, 2, 0xFF000000));
    data->loaded = true;
    // The capture starts after the picture was set by hand, so its single count belongs to the
    // reload. After the reload, loaded stays true even though the new picture was not found.
    LayerLog log;
    data->SetResource("other/", "pic");
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->image, nullptr);
    EXPECT_EQ(log.Count("Image not found: \"other/pic\""), 1);
    // Release clears loaded even when there is no picture to free.
    data->Release();
    EXPECT_FALSE(data->loaded);
}

// An image matches the mask door/ for its resource door/open but not window/, and an empty mask
// matches anything. An animation needs every frame to match: "door" covers all three frames,
// door_x/1 included. "door/" covers only two of the three, so the test fails and logs the count
// together with the first frame's name. "window" matches no frame.
TEST(QstLayerData, VisibleGroupsOfImagesAndAnimations)
{
    QstImageLayerData image(0);
    image.SetResource("d/", "door/open");
    EXPECT_TRUE(image.DoIsInVisibleGroup("g", "door/"));
    EXPECT_TRUE(image.DoIsInVisibleGroup("g", ""));
    EXPECT_FALSE(image.DoIsInVisibleGroup("g", "window/"));

    QstAnimLayerData anim(0);
    for (const char* name : {"door/1", "door/2", "door_x/1"}) {
        QstAnimFrame frame;
        frame.name = name;
        anim.frames.push_back(std::move(frame));
    }
    EXPECT_TRUE(anim.DoIsInVisibleGroup("g", "door"));
    LayerLog log;
    EXPECT_FALSE(anim.DoIsInVisibleGroup("grp", "door/"));
    EXPECT_EQ(log.Count("DoIsInVisibleGroup(theGroupName=\"grp\", theMask=\"door/\") match 2/3 layers for Anim "
                        "layer (\"door/1\")"),
              1);
    EXPECT_FALSE(anim.DoIsInVisibleGroup("g", "window"));
}

} // namespace
} // namespace Quib
