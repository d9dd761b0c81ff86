// The scene editor's outlines: a selected item's layers drawn with a black
// halo and a coloured rim, moved from selection to selection. The rim takes
// the picture's shape in the outline's colour, which the 3-D drawing does
// (the software blitters leave that draw mode out).
#include "framework/graphics/Graphics.h"
#include "tests/support/Screen3D.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/QstEditorSelection.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "tests/quest/LayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

constexpr uint32_t kBackground = 0xFF204060u;

// A field of two white 10 x 10 pictures at (20, 20) and (50, 20), drawn
// over a dark canvas.
class EditorOutline : public ::testing::Test {
protected:
    EditorOutline() : field(nullptr)
    {
        for (float x : {20.0f, 50.0f}) {
            MemoryImage* picture = NewSolidPicture(10, 10, 0xFFFFFFFFu);
            auto data = std::make_unique<QstImageLayerData>(0);
            data->image.reset(picture);
            data->width = 10.0f;
            data->height = 10.0f;
            data->loaded = true;
            auto layer = std::make_unique<QstImageLayer>(std::move(data));
            layer->x = x;
            layer->y = 20.0f;
            field.layers.emplace_back(new QstFieldLayer(std::move(layer)));
        }
        field.SetBounds(0, 0, 80, 50);
        field.alpha = 1.0f;
        listed = {&a, &b};
        selection.items = &listed;
    }
    uint32_t DrawnAt(int x, int y)
    {
        TestScreen screen(kDisplayLayouts[0], 80, 50, true);
        Graphics g(&screen.screen);
        g.color = Color(0x20, 0x40, 0x60, 255);
        g.FillRectangle(0, 0, 80, 50);
        g.color = Color(255, 255, 255, 255);
        field.Draw(g);
        return screen.Picture()[size_t(y) * 80 + size_t(x)];
    }
    QstFieldLayer* LayerA() { return field.layers[0].get(); }
    QstFieldLayer* LayerB() { return field.layers[1].get(); }

    QstField field;
    QstItem a{nullptr, "a"};
    QstItem b{nullptr, "b"};
    std::vector<QstItem*> listed;
    QstEditorSelection selection;
};

TEST_F(EditorOutline, TheSelectionGetsARimAndAHaloAndTheChosenItemADeeperRim)
{
    EXPECT_EQ(DrawnAt(19, 25), kBackground) << "nothing selected, nothing outlined";
    selection.chosen = 1; // the editor has chosen b
    QstScene::RebindItemDrawers(selection, &a, LayerA(), nullptr);
    EXPECT_EQ(DrawnAt(25, 25), 0xFFFFFFFFu) << "the layer itself";
    EXPECT_EQ(DrawnAt(19, 25), 0xFFFA5555u) << "the rim one pixel out";
    EXPECT_EQ(DrawnAt(29 + 1, 25), 0xFFFA5555u);
    EXPECT_EQ(DrawnAt(17, 25), 0xFF000000u) << "the halo three pixels out";
    EXPECT_EQ(DrawnAt(25, 32), 0xFF000000u);
    EXPECT_EQ(DrawnAt(14, 25), kBackground);
    EXPECT_EQ(DrawnAt(49, 25), kBackground) << "b is not selected";
    EXPECT_EQ(selection.item, &a);
    EXPECT_EQ(selection.layers[0], LayerA());

    // b, the chosen one: the deeper red; a, still listed, keeps a white rim.
    QstScene::RebindItemDrawers(selection, &b, LayerB(), nullptr);
    EXPECT_EQ(DrawnAt(49, 25), 0xFFF22222u);
    EXPECT_EQ(DrawnAt(19, 25), 0xFFFFFFFFu);
    EXPECT_EQ(DrawnAt(17, 25), 0xFF000000u);

    // b no longer listed and nothing selected: b's outline goes.
    listed = {&a};
    QstScene::RebindItemDrawers(selection, nullptr, nullptr, nullptr);
    EXPECT_EQ(DrawnAt(49, 25), kBackground);
    EXPECT_EQ(DrawnAt(47, 25), kBackground);
    EXPECT_EQ(DrawnAt(19, 25), 0xFFFFFFFFu) << "a's white rim stays";
    EXPECT_EQ(selection.item, nullptr);
}

TEST_F(EditorOutline, WithAnEmptyListEverySelectionTakesThePaleRim)
{
    listed.clear();
    selection.chosen = 0;
    QstScene::RebindItemDrawers(selection, &a, LayerA(), LayerB());
    EXPECT_EQ(DrawnAt(19, 25), 0xFFFA5555u);
    EXPECT_EQ(DrawnAt(49, 25), 0xFFFA5555u);
    // Selected again elsewhere: a is not listed, so its outline goes.
    QstScene::RebindItemDrawers(selection, &b, nullptr, nullptr);
    EXPECT_EQ(DrawnAt(19, 25), kBackground);
}

} // namespace
} // namespace Quib
