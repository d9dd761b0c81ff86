/*
 * Checks QstField's fade, control alphas, effect cleanup and drawing, driving the field directly
 * with fixed 0.016 s updates. The fade tests count updates until the alpha is exactly 0 or 1. The
 * drawing tests hand the field TestLayers and read back the colour, origin and scale that each
 * layer recorded. A separate check paints into a zeroed picture to show that the frame and close
 * control appear only on a framed, closable field.
 */
#include "tests/quest/FieldTestSupport.h"

#include "src/game/quest/QstFieldLayerExtraDraw.h"

#include <gtest/gtest.h>

namespace Quib::QfieldsTest {
namespace {

// The loop compares floats exactly, so it ends only if the field lands on the target itself. The
// limit makes a field that never gets there return 100 instead of hanging.
int UpdatesUntil(QstField& field, float alpha, int limit = 100)
{
    int n = 0;
    while (field.alpha != alpha && n < limit) {
        field.Update(0.016f);
        ++n;
    }
    return n;
}

TEST(FieldFade, ANewFieldFadesInInThirtyFourUpdatesAndOutAgain)
{
    QstField field(nullptr);
    field.Open();
    EXPECT_EQ(UpdatesUntil(field, 1.0f), 34);
    // A non-immediate close does not close at once; IsClosed turns true only when the fade reaches
    // 0.
    field.Close(false);
    EXPECT_FALSE(field.IsClosed());
    EXPECT_EQ(UpdatesUntil(field, 0.0f), 34);
    EXPECT_TRUE(field.IsClosed());
}

TEST(FieldFade, OpenedAndClosedInOneFrameIsClosedOnTheFirstUpdate)
{
    QstField field(nullptr);
    field.Open();
    // Closing in the same frame as opening still needs one Update before IsClosed reports true.
    field.Close(true);
    field.Update(0.016f);
    EXPECT_TRUE(field.IsClosed());
}

TEST(FieldFade, ReversingMidwayFadesBackFromTheAlphaReached)
{
    QstField field(nullptr);
    field.Open();
    for (int i = 0; i < 10; ++i)
        field.Update(0.016f);
    // After 10 updates of 0.03 this is about 0.3. One closing update must lower it to about 0.27,
    // not restart from 1.
    const float reached = field.alpha;
    field.Close(false);
    field.Update(0.016f);
    EXPECT_NEAR(field.alpha, reached - 0.03f, 1e-5f);
    field.Open();
    // Forty updates are more than the 34 a full fade-in needs, so alpha must be back at exactly 1.
    for (int i = 0; i < 40; ++i)
        field.Update(0.016f);
    EXPECT_FLOAT_EQ(field.alpha, 1.0f);
    EXPECT_FALSE(field.IsClosed());
}

TEST(FieldFade, OpenShowsTheControlsAtOnceAndTheyFadeAtOnePerSecond)
{
    QstField field(nullptr);
    field.closable = true;
    field.Open();
    EXPECT_FLOAT_EQ(field.GetCloseControl()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(field.GetSkipControl()->alpha, 0.0f);
    // Hiding the close control fades it instead of cutting it off: half a second lowers alpha from
    // 1 to 0.5.
    field.GetCloseControl()->SetVisible(false, false);
    field.Update(0.5f);
    EXPECT_FLOAT_EQ(field.GetCloseControl()->alpha, 0.5f);
    // A charge time of 0 keeps the ratio and the control is ready at once.
    EXPECT_FLOAT_EQ(field.GetSkipControl()->chargeRatio, 1.0f);
    EXPECT_FLOAT_EQ(field.GetSkipControl()->readyLevel, 1.0f);
}

TEST(FieldFade, EffectWidgetsAreDeletedWhenTheFieldHasClosed)
{
    struct Effect : Widget {
        explicit Effect(int* count) : deleted(count) {}
        ~Effect() override { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    QstField field(nullptr);
    auto* kept = new Effect(&deleted);
    auto* gone = new Effect(&deleted);
    field.AddEffect(kept);
    field.AddEffect(gone);
    // The effect is detached before it is deleted so the field holds no pointer to freed memory.
    // Only the kept effect is left to be deleted on close.
    field.DetachChild(gone); // removed itself earlier
    delete gone;
    EXPECT_EQ(deleted, 1);
    field.Close(true);
    field.Update(0.016f);
    EXPECT_TRUE(field.childWidgets.empty());
    EXPECT_TRUE(field.children.empty());
    // One deletion came from the test and one from the field on the closing update.
    EXPECT_EQ(deleted, 2);
}

// --- Drawing ---

class CountingHook : public QstFieldLayerExtraDraw {
public:
    void Before(Graphics&) override { calls += "B"; }
    void After(Graphics&) override { calls += "A"; }
    bool DrawsLayer() override { return drawsLayer; }
    std::string calls;
    bool drawsLayer = true;
};

TEST(FieldDraw, LayersTakeTheOpeningGreyAndAlpha)
{
    struct Case {
        float fieldAlpha;
        float layerAlpha;
        Color expected;
    };
    // The colour channels run from 100 to 255 with the field alpha: 100 + 155 × 0.5 = 177.5, cut
    // to 177. The alpha is 255 × field × layer, so 0.5 gives 127. Layer alpha leaves the channels
    // at 255.
    const Case cases[] = {
        {0.0f, 1.0f, Color(100, 100, 100, 0)},
        {0.5f, 1.0f, Color(177, 177, 177, 127)},
        {1.0f, 1.0f, Color(255, 255, 255, 255)},
        {1.0f, 0.5f, Color(255, 255, 255, 127)},
    };
    MemoryImage target(nullptr);
    target.Resize(64, 64);
    for (const Case& c : cases) {
        // A fresh field per case keeps alpha and layers from leaking between cases; only the
        // target picture is reused.
        QstField field(nullptr);
        std::unique_ptr<TestLayer> made = MakeLayer(1, 4, 6, 10, 20);
        TestLayer* drawn = made.get();
        drawn->alpha = c.layerAlpha;
        field.layers.emplace_back(new QstFieldLayer(std::move(made)));
        field.SetBounds(0, 0, 64, 64);
        field.alpha = c.fieldAlpha;
        Graphics g(&target);
        field.Draw(g);
        ASSERT_EQ(drawn->draws, 1);
        EXPECT_EQ(drawn->drawnColor, c.expected) << c.fieldAlpha << " " << c.layerAlpha;
        EXPECT_FLOAT_EQ(drawn->originX, 9.0f);
        EXPECT_FLOAT_EQ(drawn->originY, 16.0f);
        // Every state Draw saves must be restored, including the scale.
        EXPECT_EQ(g.SavedStateCount(), 0u);
        EXPECT_FLOAT_EQ(g.scaleX, 1.0f);
    }
}

TEST(FieldDraw, HooksWrapTheLayerAndInvisibleLayersAreSkipped)
{
    MemoryImage target(nullptr);
    target.Resize(32, 32);
    QstField field(nullptr);
    std::unique_ptr<TestLayer> shownMade = MakeLayer(1, 0, 0, 4, 4);
    std::unique_ptr<TestLayer> hiddenMade = MakeLayer(2, 0, 0, 4, 4);
    TestLayer* shown = shownMade.get();
    TestLayer* hidden = hiddenMade.get();
    hidden->alpha = 0.0f;
    auto shownLayer = std::make_unique<QstFieldLayer>(std::move(shownMade));
    auto hiddenLayer = std::make_unique<QstFieldLayer>(std::move(hiddenMade));
    auto* hook = new CountingHook();
    auto* hiddenHook = new CountingHook();
    shownLayer->SetExtraDraw(std::unique_ptr<CountingHook>(hook));
    hiddenLayer->SetExtraDraw(std::unique_ptr<CountingHook>(hiddenHook));
    field.layers.push_back(std::move(shownLayer));
    field.layers.push_back(std::move(hiddenLayer));
    field.alpha = 1.0f;
    Graphics g(&target);
    field.Draw(g);
    EXPECT_EQ(hook->calls, "BA");
    EXPECT_EQ(shown->draws, 1);
    // A layer with alpha 0 is skipped before its hook, so the hook sees no calls at all.
    EXPECT_EQ(hiddenHook->calls, "");
    EXPECT_EQ(hidden->draws, 0);
    // With drawsLayer false the hook still wraps the second pass, but the layer's draw count stays
    // at 1.
    hook->drawsLayer = false;
    field.Draw(g);
    EXPECT_EQ(hook->calls, "BABA");
    EXPECT_EQ(shown->draws, 1);
    // The field sets the hook's layer links before calling it.
    EXPECT_EQ(hook->fieldLayer, field.layers[0].get());
    EXPECT_EQ(hook->layer, shown);
}

TEST(FieldDraw, MainFieldDrawsNoFrameAndNoControls)
{
    // The frame picture must be in place before Layout, which reads it.
    FrameLayoutScope frame;
    MemoryImage target(nullptr);
    target.Resize(300, 300);
    target.ZeroPixels();
    QstField field(nullptr);
    field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
    field.Layout();
    field.MoveTo(0, 0);
    field.framed = false;
    field.closable = false;
    field.alpha = 1.0f;
    field.Open();
    Graphics g(&target);
    // Unframed and unclosable, DrawOverChildren paints nothing in the zeroed target.
    field.DrawOverChildren(g);
    int painted = 0;
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 300; ++px)
            painted += target.GetPixel(px, py) != 0;
    EXPECT_EQ(painted, 0);

    // A framed popup paints its frame and its close control.
    field.framed = true;
    field.closable = true;
    field.Open();
    Graphics g2(&target);
    field.DrawOverChildren(g2);
    EXPECT_NE(target.GetPixel(70, 100), 0u); // frame
    EXPECT_NE(target.GetPixel(60, 130), 0u); // close control
    EXPECT_EQ(g2.SavedStateCount(), 0u);
}

} // namespace
} // namespace Quib::QfieldsTest
