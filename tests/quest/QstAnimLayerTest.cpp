/*
 * Tests how an animated layer steps through frames: no frame until the first update, then the
 * index is elapsed time over frameTime; a one-shot holds its last frame and later flags finished,
 * and a loop wraps to frame 0 with the timer reset. AnimData builds a loaded row of 2 x 2 solid
 * frames, and FrameIndex turns the current frame pointer into its position in that row. Other
 * cases cover non-positive frame times, restart and clone, hidden layers, alpha hit tests and
 * drawing at a frame's offset.
 */
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "tests/quest/LayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quib {
namespace {

using namespace Testing;

// Frames of 2 x 2 pixels side by side, frame i at (2 i, 0), with the
// given pixel word, loaded.
std::unique_ptr<QstAnimLayerData> AnimData(int frames, float frameTime, bool loop, uint32_t pixel = 0xFF000000)
{
    auto data = std::make_unique<QstAnimLayerData>(0);
    for (int i = 0; i < frames; ++i) {
        QstAnimFrame frame;
        frame.name = "anim/" + std::to_string(i);
        // Each frame owns its picture; the pixel word's top byte gives the alpha used by the hit
        // tests.
        frame.image.reset(NewSolidPicture(2, 2, pixel));
        // Frame i starts 2 i pixels right of the box corner, so the box is 2 * frames wide.
        frame.x = float(2 * i);
        data->frames.push_back(std::move(frame));
    }
    data->frameTime = frameTime;
    data->loop = loop;
    data->width = float(2 * frames);
    data->height = 2;
    data->loaded = true;
    return data;
}

int FrameIndex(const QstAnimLayer& layer)
{
    // Pointer difference from the start of frames; -1 means no frame chosen yet.
    return layer.currentFrame ? int(layer.currentFrame - layer.animData->frames.data()) : -1;
}

TEST(QstAnimLayer, OneShotStopsOnItsLastFrame)
{
    QstAnimLayer layer(AnimData(5, 0.125f, false));
    EXPECT_EQ(FrameIndex(layer), -1) << "no frame before the first update";
    // 0.125 s per update moves one frame each; frame 4 is reached on update 4, but finished is set
    // only on update 5, once the last frame's own time has run out.
    const int expected[] = {1, 2, 3, 4, 4, 4};
    for (int step = 0; step < 6; ++step) {
        layer.Update(0.125f);
        EXPECT_EQ(FrameIndex(layer), expected[step]) << "update " << step + 1;
        EXPECT_EQ(layer.finished, step >= 4) << "update " << step + 1;
    }
}

TEST(QstAnimLayer, LoopShowsTheFirstFrameAgainAndDropsTheExcess)
{
    QstAnimLayer layer(AnimData(5, 0.125f, true));
    for (int step = 0; step < 4; ++step)
        layer.Update(0.125f);
    EXPECT_EQ(FrameIndex(layer), 4);
    // The fifth update wraps to frame 0 with the timer at exactly zero, not carrying leftover
    // time.
    layer.Update(0.125f);
    EXPECT_EQ(FrameIndex(layer), 0);
    EXPECT_EQ(layer.frameTimer, 0.0f);
    EXPECT_FALSE(layer.finished);
    // 0.2 s is between one and two frame times, so the loop moves one frame.
    layer.Update(0.2f);
    EXPECT_EQ(FrameIndex(layer), 1);
}

TEST(QstAnimLayer, ZeroFrameTimeStaysOnTheFirstFrame)
{
    // Zero and negative frame times both hold frame 0 however much time passes.
    for (float frameTime : {0.0f, -1.0f}) {
        QstAnimLayer layer(AnimData(3, frameTime, false));
        layer.Update(0.5f);
        layer.Update(0.5f);
        EXPECT_EQ(FrameIndex(layer), 0) << frameTime;
    }
}

TEST(QstAnimLayer, RestartClearsTheFinishedStateAndClonesStartAfresh)
{
    QstAnimLayer layer(AnimData(2, 0.1f, false));
    // 1.0 s runs far past both 0.1 s frames, leaving the one-shot finished on frame 1.
    layer.Update(1.0f);
    ASSERT_TRUE(layer.finished);
    ASSERT_EQ(FrameIndex(layer), 1);
    layer.alpha = 0.25f;

    // A clone starts fresh (no frame, not finished, timer zero) whatever the source's state.
    std::unique_ptr<QstLayer> clone(layer.Clone());
    auto* animClone = static_cast<QstAnimLayer*>(clone.get());
    EXPECT_EQ(FrameIndex(*animClone), -1);
    EXPECT_FALSE(animClone->finished);
    EXPECT_EQ(animClone->frameTimer, 0.0f);

    layer.SyncAlpha(); // the restart slot
    EXPECT_EQ(FrameIndex(layer), 0);
    EXPECT_FALSE(layer.finished);
    EXPECT_EQ(layer.alpha, 0.25f) << "the alpha is left alone";
    layer.Update(0.1f);
    EXPECT_EQ(FrameIndex(layer), 1) << "plays again";
}

TEST(QstAnimLayer, HiddenLayersKeepTheirTimer)
{
    QstAnimLayer layer(AnimData(4, 0.1f, false));
    // Hidden, the layer still advances: 0.25 s at 0.1 s a frame reaches frame 2.
    layer.SetVisible(false, true);
    layer.Update(0.25f);
    EXPECT_EQ(FrameIndex(layer), 2);
}

TEST(QstAnimLayer, HitTestNeedsAlphaAboveThreshold)
{
    // Alpha bytes 0x20 and 0x21: only 0x21 hits, so a pixel counts only when its alpha is above
    // 0x20.
    for (uint32_t alpha : {0x20u, 0x21u}) {
        QstAnimLayer layer(AnimData(2, 0.1f, false, alpha << 24));
        EXPECT_FALSE(layer.HitTest(1, 1)) << "no frame yet";
        // A zero-length update is enough to select frame 0.
        layer.Update(0.0f);
        EXPECT_EQ(layer.HitTest(1, 1), alpha == 0x21u) << alpha;
        // (2, 1) lies inside the 4 x 2 box but outside frame 0's 2 x 2 picture.
        EXPECT_FALSE(layer.HitTest(2, 1)) << "beyond the frame's picture";
    }
}

TEST(QstAnimLayer, DrawsTheCurrentFrameAtItsOffset)
{
    QstAnimLayer layer(AnimData(2, 0.1f, false));
    // Frame 1 gets its own pixel word so its drawing can be told from frame 0's.
    static_cast<MemoryImage*>(layer.animData->frames[1].image.get())->AssignPixels(std::vector<uint32_t>(4, 0xFF00FF00u).data(), 2, 2, true);
    MemoryImage target(nullptr);
    target.AssignPixels(std::vector<uint32_t>(8 * 4, 0xFFFFFFFFu).data(), 8, 4, true);
    Graphics g(&target);
    g.color = Color::White;
    g.ReplaceClip(0, 0, 8, 4);
    DrawTransform t;
    t.Translate(2 + 2, 1 + 1); // layer at (2, 1), box 4 x 2: centre (4, 2)
    layer.Draw(g, t, nullptr);
    // No frame yet, so the all-ones target stays untouched at the layer corner.
    EXPECT_EQ(target.GetPixel(2, 1), 0xFFFFFFFFu) << "nothing before the first update";

    layer.Update(0.1f); // second frame, 2 pixels right of the box's corner
    layer.Draw(g, t, nullptr);
    // Frame 1 covers board x 2 + 2 = 4 to 5, so column 3 keeps the target's pixel.
    EXPECT_EQ(target.GetPixel(3, 1), 0xFFFFFFFFu);
    // All bits outside 8 to 15 must equal the frame's word; those bits may lose a little to
    // blending but stay at least 0xF0.
    EXPECT_EQ(target.GetPixel(4, 1) & 0xFFFF00FFu, 0xFF000000u) << std::hex << target.GetPixel(4, 1);
    EXPECT_GE(target.GetPixel(4, 1) >> 8 & 0xFF, 0xF0u);
    // (6, 2) is just right of the frame, which covers x 4 to 5 and y 1 to 2.
    EXPECT_EQ(target.GetPixel(6, 2), 0xFFFFFFFFu);
}

} // namespace
} // namespace Quib
