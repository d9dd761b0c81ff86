// The demo scene "harbour" opened in the scene editor: its layers' property
// pages edit the editor's copy, and the player's profile never changes.
#include "framework/files/ProcessLog.h"
#include "framework/files/Singletone.h"
#include "framework/widgets/EditWidget.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/GameControllerCommon.h"
#include "src/game/editor/BoolProp.h"
#include "src/game/editor/ColorProp.h"
#include "src/game/editor/LabeledBoolProp.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/LayerListProp.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/QstPropertyPage.h"
#include "src/game/editor/TextProp.h"
#include "src/game/quest/DrawAbres.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "tests/support/GameProfileSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Quib::Testing {
namespace {

// Each test runs on the GameProfileTest setup with the profile name "sailor".
class SceneEditorHarbourTest : public GameProfileTest {
protected:
    SceneEditorHarbourTest() : GameProfileTest(u"sailor") {}
    // Clears the editor singleton's levels, so a harbour loaded in one test does not carry into
    // the next.
    ~SceneEditorHarbourTest() override { QstGameControllerSceneEditor::Instance().ClearLevels(); }

    // The first labelled row with that label, searched depth first.
    static LabeledProp* FindRow(PropertyBase* page, const std::u16string& label)
    {
        // Searches depth first: a child is checked and then searched through before its next
        // sibling, so the first matching row in page order wins.
        for (PropertyBase* child : page->Properties()) {
            if (auto* row = dynamic_cast<LabeledProp*>(child); row && row->Label()->text == label)
                return row;
            if (LabeledProp* inner = FindRow(child, label))
                return inner;
        }
        return nullptr;
    }
    template <class T>
    static T* FindKind(PropertyBase* page)
    {
        // Looks only at the page's direct children, unlike FindRow.
        for (PropertyBase* child : page->Properties())
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }
    static void Type(EditProp* prop, const std::u16string& keys)
    {
        // Clears the field, then feeds each character through OnKeyChar as keypresses would. The
        // checks after each call read the model at once, with no separate commit step.
        prop->Field()->SetText(u"", true);
        for (char16_t c : keys)
            prop->Field()->OnKeyChar(c);
    }
    // The first image layer of the editor's main field.
    static QstLayer* FirstImageLayer(QstScene* scene)
    {
        // Returns null when the scene has no "main" field, or when no field layer there holds
        // image data. Field layers whose GetLayer is null are skipped.
        QstField* main = scene->GetField("main");
        if (!main)
            return nullptr;
        for (const auto& fieldLayer : main->layers)
            if (QstLayer* layer = fieldLayer->GetLayer(); layer && dynamic_cast<QstImageLayerData*>(layer->data))
                return layer;
        return nullptr;
    }
};

TEST_F(SceneEditorHarbourTest, PropertyEditorsChangeTheEditedLayers)
{
    QstGameControllerSceneEditor& editors = QstGameControllerSceneEditor::Instance();
    // SetLevelName picks the level the editor singleton works on, and GetCurrentEditor then
    // returns the editor for that level.
    editors.SetLevelName("harbour");
    QstSceneEditor* editor = editors.GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->LoadFailed());
    EXPECT_EQ(editors.GetCurrentEditor(), editor); // the active one comes back
    QstLayer* layer = FirstImageLayer(editor);
    ASSERT_NE(layer, nullptr);

    QstPropertyPage page;
    std::string title;
    // Fills the page with the layer's rows and names the page through title.
    layer->DoAddProperties(&page, title);
    EXPECT_EQ(title, "Image layer");
    // Gives the rows their places in a 400-wide page before any of them is pressed.
    page.LayoutAll(0, 0, 400);

    // X and Y: typed numbers land in the layer; its position prints back.
    LabeledProp* xRow = FindRow(&page, u"X");
    LabeledProp* yRow = FindRow(&page, u"Y");
    ASSERT_TRUE(xRow && yRow);
    auto* xField = dynamic_cast<FloatProp*>(xRow->Value());
    auto* yField = dynamic_cast<FloatProp*>(yRow->Value());
    ASSERT_TRUE(xField && yField);
    EXPECT_EQ(xField->Field()->text, FloatProp::FormatText(layer->x));
    // The typed text reaches the layer with no further call: "123.5" and "-7" become the floats
    // checked below.
    Type(xField, u"123.5");
    Type(yField, u"-7");
    EXPECT_FLOAT_EQ(layer->x, 123.5f);
    EXPECT_FLOAT_EQ(layer->y, -7.0f);
    layer->x = 40.25f; // moved elsewhere: the field follows
    // Update re-reads the layer, and FormatText prints 40.25 without trailing zeros.
    xField->Update();
    EXPECT_EQ(xField->Field()->text, u"40.25");
    float parsed = 0.0f;
    // Parsing the printed text gives the layer's value back exactly.
    ASSERT_TRUE(FloatProp::ParseText(xField->Field()->text, parsed));
    EXPECT_FLOAT_EQ(parsed, layer->x);

    // The data's flags and colour.
    QstLayerData* data = layer->data;
    auto* disabled = dynamic_cast<LabeledBoolProp*>(FindRow(&page, u"Disabled"));
    ASSERT_NE(disabled, nullptr);
    const bool wasDisabled = data->disabled;
    // The check compares against the old value, so the press flips the flag whichever way it
    // started.
    disabled->OnMouseDownButton(1, 1, 1, 1);
    EXPECT_EQ(data->disabled, !wasDisabled);
    auto* colour = FindKind<ColorProp>(&page);
    ASSERT_NE(colour, nullptr);
    // The eight digits read as alpha, red, green, blue: 0x80 = 128 alpha, 0xFF red, 0x20 = 32
    // green and 0x00 blue, giving Color(255, 32, 0, 128).
    Type(colour->Hex(), u"80FF2000");
    EXPECT_EQ(data->color, Color(255, 32, 0, 128));
    uint32_t packed = 0;
    ASSERT_TRUE(HexProp::ParseText(colour->Hex()->Field()->text, packed));
    EXPECT_EQ(packed, 0x80FF2000u);
    // The Width row holds a TextProp that shows the data's width in the same float format as the X
    // field.
    auto* width = dynamic_cast<TextProp*>(FindRow(&page, u"Width")->Value());
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text, FloatProp::FormatText(data->width));

    // The layer list holds every layer of the scene's picture.
    auto* list = FindKind<LayerListProp>(&page);
    ASSERT_NE(list, nullptr);
    size_t rows = 0;
    // Sums the layers of the root and of every nested group, so layers listed only in subgroups
    // are counted too.
    std::function<void(LayerListPropRoutines::Group*)> count = [&](LayerListPropRoutines::Group* g) {
        rows += g->layers.size();
        for (auto& [i, child] : g->groups)
            count(child.get());
    };
    count(list->Root());
    // The total equals the number of layers in the editor's load context.
    EXPECT_EQ(rows, editor->loadContext.layers.size());
    EXPECT_GT(rows, 0u);
}

TEST_F(SceneEditorHarbourTest, EditingLeavesThePlayersProfileAlone)
{
    // The player has been in the harbour and saved.
    QstGameControllerScene& game = QstGameControllerScene::Instance();
    // The game controller plays the harbour, gains a "pool" popup field and saves, which leaves a
    // harbour entry under Scenes in the profile.
    game.Start("harbour");
    QstScene* played = game.GetActiveScene();
    ASSERT_NE(played, nullptr);
    played->AddPopupField("pool", true);
    game.SaveLevels();
    Profiles& profile = Profiles::Instance();
    std::string savedScene;
    ASSERT_TRUE(profile.Lookup("Scenes", "harbour", savedScene));
    // LastScene and Pools are kept so they can be compared after the editor stores.
    const std::string lastScene = profile.GetString("Main", "LastScene");
    const std::string pools = profile.GetString("Main", "Pools");

    QstGameControllerSceneEditor& editors = QstGameControllerSceneEditor::Instance();
    editors.SetLevelName("harbour");
    QstSceneEditor* editor = editors.GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    // The editor loads its own scene object, separate from the one being played.
    ASSERT_NE(static_cast<QstScene*>(editor), played);
    QstLayer* layer = FirstImageLayer(editor);
    ASSERT_NE(layer, nullptr);
    QstPropertyPage page;
    std::string title;
    layer->DoAddProperties(&page, title);
    page.LayoutAll(0, 0, 400);
    // Moves the editor's layer to 999 through the X row, a change the played scene must not see.
    Type(dynamic_cast<FloatProp*>(FindRow(&page, u"X")->Value()), u"999");
    editor->AddPopupField("chest", true); // an edited state the player never had
    // After the editor adds "chest", the two scenes hold different pools.
    EXPECT_NE(editor->GetPool(), played->GetPool());

    // StoreAll and ClearLevels run the editor's store path. The profile entries read back below
    // must still match what the game saved.
    editors.StoreAll();
    editors.ClearLevels();
    std::string after;
    ASSERT_TRUE(profile.Lookup("Scenes", "harbour", after));
    EXPECT_EQ(after, savedScene);
    EXPECT_EQ(profile.GetString("Main", "LastScene"), lastScene);
    EXPECT_EQ(profile.GetString("Main", "Pools"), pools);
    // The player's own scene was not touched either.
    EXPECT_NE(FirstImageLayer(played)->x, 999.0f);
}

TEST_F(SceneEditorHarbourTest, SelectingAnItemOutlinesItsLayersAndTheLastOneKeepsAWhiteRimWhileListed)
{
    QstGameControllerSceneEditor& editors = QstGameControllerSceneEditor::Instance();
    editors.SetLevelName("harbour");
    QstSceneEditor* editor = editors.GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    QstItem* crate = editor->GetItem("crate");
    QstItem* chest = editor->GetItem("chest");
    ASSERT_TRUE(crate && chest);
    QstFieldLayer* crateLayer = crate->GetCurrentState()->layers.at(0);
    QstFieldLayer* chestLayer = chest->GetCurrentState()->layers.at(0);
    // Returns null when a layer has no extra drawing, or has one that is not a DrawAbres outline.
    auto outline = [](QstFieldLayer* layer) { return dynamic_cast<DrawAbres*>(layer->GetExtraDraw()); };

    // chest sits at index 1 of listedItems, the same index set in selection.chosen.
    editor->listedItems = {crate, chest};
    editor->selection.chosen = 1;
    // The newly selected crate is outlined in the lighter red.
    editor->SelectItem(crate);
    ASSERT_NE(outline(crateLayer), nullptr);
    EXPECT_EQ(outline(crateLayer)->color, Color(250, 85, 85, 255));
    // Selecting chest, the chosen entry, outlines it in the darker red. crate is still listed, so
    // its outline turns white instead of going away.
    editor->SelectItem(chest);
    ASSERT_NE(outline(chestLayer), nullptr);
    EXPECT_EQ(outline(chestLayer)->color, Color(242, 34, 34, 255)) << "the chosen item";
    ASSERT_NE(outline(crateLayer), nullptr);
    EXPECT_EQ(outline(crateLayer)->color, Color(255, 255, 255, 255)) << "listed: a white rim";
    // With chest removed from listedItems and nothing selected, chest loses its outline and the
    // selection's item becomes null.
    editor->listedItems = {crate};
    editor->SelectItem(nullptr);
    EXPECT_EQ(outline(chestLayer), nullptr) << "no longer listed";
    EXPECT_EQ(editor->selection.item, nullptr);
}

} // namespace
} // namespace Quib::Testing
