// The frame updater: frames shown one to one and scaled into a picture
// with black around them, and later frames drawn only where they changed,
// to the same pixels a whole drawing gives.
#include "platform/FrameUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Quib {
namespace {

// A picture of w x h pixels of `bytes` bytes, rows padded by a few bytes.
struct Picture {
    // Each row is padded by 12 bytes, so code that treats rows as contiguous lands in the wrong
    // place. For example, 40 pixels of 4 bytes give a pitch of 172, not 160. The 0xCD fill makes
    // any pixel the updater never writes stand out, because the bars around the place are expected
    // to be 0.
    Picture(int w, int h, int bytes) : width(w), height(h), bytesPerPixel(bytes), pitch(w * bytes + 12)
    {
        data.assign(size_t(pitch) * size_t(h), 0xCD);
    }
    // Copies only bytesPerPixel bytes into a zeroed word, so for 2-byte pictures the upper bytes
    // of the result stay zero.
    uint32_t At(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, data.data() + size_t(y) * size_t(pitch) + size_t(x) * size_t(bytesPerPixel),
                    size_t(bytesPerPixel));
        return v;
    }
    void Set(int x, int y, uint32_t v)
    {
        std::memcpy(data.data() + size_t(y) * size_t(pitch) + size_t(x) * size_t(bytesPerPixel), &v,
                    size_t(bytesPerPixel));
    }
    // Both views point into `data`, so the Picture must outlive the updater's use of them and must
    // not be resized in between; the fields go in the order pointer, pitch, width, height, bytes
    // per pixel.
    FrameUpdater::Frame AsFrame() const { return {data.data(), pitch, width, height, bytesPerPixel}; }
    FrameUpdater::Pixels AsTarget() { return {data.data(), pitch, width, height, bytesPerPixel}; }

    int width, height, bytesPerPixel, pitch;
    std::vector<uint8_t> data;
};

// A fixed seed makes the same frame every run. Random neighbours differ, so any row or column
// placed one off shows up. 16-bit pixels are masked to their 16 bits.
Picture Noise(int w, int h, int bytes, uint32_t seed)
{
    Picture p(w, h, bytes);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, uint32_t(random()) & (bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu));
    return p;
}

// Right and bottom are exclusive: {5, 7, 45, 37} holds x 5..44 and y 7..36.
bool Inside(const ScreenRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Linear filtering as a GPU samples a texture of clamped edges: the centre
// of a target pixel mapped into the frame, the four pixels around it mixed
// by distance.
uint32_t Sampled(const Picture& frame, const ScreenRect& place, int x, int y)
{
    // Takes the target pixel's centre relative to the place, scales it by frame width over place
    // width, and moves it to texel-centre coordinates. For a 64-wide frame in an 80-wide place at
    // left 0, x = 10 gives 10.5 * 64 / 80 - 0.5 = 7.9. The clamp keeps positions past the edge on
    // the edge texels.
    const double fx = std::clamp((x - place.left + 0.5) * frame.width / place.Width() - 0.5, 0.0, frame.width - 1.0);
    const double fy = std::clamp((y - place.top + 0.5) * frame.height / place.Height() - 0.5, 0.0, frame.height - 1.0);
    // The clamp keeps fx and fy non-negative, so int() truncation equals floor; 7.9 gives x0 = 7
    // and ax = 0.9.
    const int x0 = int(fx), y0 = int(fy);
    // At the last column or row both samples are the same texel, so no read goes past the frame.
    const int x1 = std::min(x0 + 1, frame.width - 1), y1 = std::min(y0 + 1, frame.height - 1);
    const double ax = fx - x0, ay = fy - y0;
    uint32_t out = 0;
    // Each of the four bytes is filtered on its own, including the top byte.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = [&](int px, int py) { return double((frame.At(px, py) >> shift) & 255); };
        const double top = c(x0, y0) * (1 - ax) + c(x1, y0) * ax;
        const double bottom = c(x0, y1) * (1 - ax) + c(x1, y1) * ax;
        // Rounds to nearest; the updater may round differently, hence the 2-level tolerance in the
        // scaled test.
        out |= uint32_t(std::lround(top * (1 - ay) + bottom * ay)) << shift;
    }
    return out;
}

// Takes the largest difference over all four byte channels, so one bad channel fails the check.
int MostChannelDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

TEST(FrameUpdater, OneToOneFramesLandExactlyWithBlackAround)
{
    struct Case {
        int bytes;
        ScreenRect place;
        int targetW, targetH;
    };
    // Covers both pixel sizes, each either filling the target or offset with bars; the 16-bit
    // offset case has bars only at the sides.
    const Case cases[] = {
        {4, {0, 0, 40, 30}, 40, 30},
        {4, {5, 7, 45, 37}, 52, 40},
        {2, {0, 0, 40, 30}, 40, 30},
        {2, {12, 0, 52, 30}, 64, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes at " + std::to_string(c.place.left) + "," +
                     std::to_string(c.place.top));
        const Picture frame = Noise(40, 30, c.bytes, 7);
        Picture target(c.targetW, c.targetH, c.bytes);
        FrameUpdater updater;
        // A new updater draws the whole target, bars included, as one rectangle.
        ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), c.place, false));
        ASSERT_EQ(updater.Drawn().size(), 1u);
        EXPECT_EQ(updater.Drawn()[0], (ScreenRect{0, 0, c.targetW, c.targetH}));
        // Every target pixel is checked: inside the place it is the frame pixel shifted by the
        // place's corner, outside it is 0, not the 0xCD fill.
        for (int y = 0; y < c.targetH; ++y)
            for (int x = 0; x < c.targetW; ++x)
                ASSERT_EQ(target.At(x, y), Inside(c.place, x, y) ? frame.At(x - c.place.left, y - c.place.top) : 0u)
                    << x << "," << y;
    }
}

// Only the rectangles around the changes are drawn: a pixel of the
// picture outside them is not written, every changed pixel is inside one,
// and the picture equals the new frame.
TEST(FrameUpdater, LaterFramesAreDrawnOnlyWhereTheyChanged)
{
    // The 256 x 192 place at (8, 4) in a 272 x 200 target leaves bars of 8 at the sides and 4
    // above and below.
    const ScreenRect place{8, 4, 264, 196};
    Picture frame = Noise(256, 192, 4, 11);
    Picture target(272, 200, 4);
    FrameUpdater updater;
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));

    // Nothing changed: nothing drawn.
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
    // The same frame a second time draws nothing.
    EXPECT_TRUE(updater.Drawn().empty());

    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::pair<int, int>> changed;
        // Draws 1 to 4 spots of up to 6 x 6. Limiting x below 250 and y below 186 keeps every spot
        // inside the 256 x 192 frame (249 + 6 = 255).
        const int spots = 1 + int(random() % 4);
        for (int i = 0; i < spots; ++i) {
            const int x = int(random() % 250), y = int(random() % 186), w = 1 + int(random() % 6),
                      h = 1 + int(random() % 6);
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx) {
                    // XOR with 0x00808080 flips the top bit of the three low bytes, so the pixel
                    // always differs from its old value. Positions are recorded in target
                    // coordinates.
                    frame.Set(xx, yy, frame.At(xx, yy) ^ 0x00808080u);
                    changed.emplace_back(xx + place.left, yy + place.top);
                }
        }
        // Copy of the target before the update, used to catch writes outside the drawn rectangles.
        const Picture before = target;
        ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
        const std::vector<ScreenRect>& drawn = updater.Drawn();
        ASSERT_FALSE(drawn.empty());
        long area = 0;
        for (const ScreenRect& r : drawn)
            area += long(r.Width()) * r.Height();
        // At most 4 x 36 = 144 pixels change, far below a quarter of the target (13600 pixels).
        EXPECT_LT(area, 272L * 200 / 4) << "a few small changes draw a small part";
        for (const std::pair<int, int>& spot : changed) {
            const int x = spot.first, y = spot.second;
            ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const ScreenRect& r) { return Inside(r, x, y); }))
                << x << "," << y;
        }
        // Checks every pixel: the whole picture must match the frame with black bars, and pixels
        // outside every drawn rectangle must be byte-for-byte what they were before.
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                const bool redrawn =
                    std::any_of(drawn.begin(), drawn.end(), [&](const ScreenRect& r) { return Inside(r, x, y); });
                ASSERT_EQ(target.At(x, y), Inside(place, x, y) ? frame.At(x - place.left, y - place.top) : 0u)
                    << x << "," << y;
                if (!redrawn) {
                    ASSERT_EQ(target.At(x, y), before.At(x, y)) << "changed outside the drawn rectangles at " << x
                                                                << "," << y;
                }
            }
    }
}

// One to one, the picture itself is the frame shown last: what else wrote
// into the place is drawn over, and only there, at the next update.
TEST(FrameUpdater, OneToOnePixelsChangedBehindItsBackAreDrawnAgain)
{
    const ScreenRect place{8, 4, 264, 196};
    const Picture frame = Noise(256, 192, 4, 11);
    Picture target(272, 200, 4);
    FrameUpdater updater;
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
    // Written straight into the target inside the place, over frame pixel (92, 46), since 100 - 8
    // = 92 and 50 - 4 = 46.
    target.Set(100, 50, 0x12345678u);
    target.Set(3, 2, 0x00ABCDEFu); // outside the place: not the frame's
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
    // The frame did not change, yet the stray pixel must be replaced by the frame's own.
    EXPECT_EQ(target.At(100, 50), frame.At(92, 46));
    EXPECT_EQ(target.At(3, 2), 0x00ABCDEFu);
    const std::vector<ScreenRect>& drawn = updater.Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Inside(drawn[0], 100, 50));
    // One rectangle of at most 16 x 8 = 128 pixels around the stray pixel.
    EXPECT_LE(long(drawn[0].Width()) * drawn[0].Height(), 16L * 8);
}

// A byte changed anywhere in a row, together with one at the row's far end
// (so that both ends of the change are searched for), of 16-bit and 32-bit
// pixels, in rows short and long whose length is no multiple of the
// comparison's steps: a rectangle holding both pixels and little more is
// drawn, and the picture equals the frame.
TEST(FrameUpdater, TheChangedPartOfARowIsFoundAnywhereInIt)
{
    for (const int bytes : {2, 4}) {
        for (const int w : {53, 203}) {
            const int h = 19;
            const ScreenRect place{3, 2, 3 + w, 2 + h};
            Picture frame = Noise(w, h, bytes, 17);
            // With the place at (3, 2), the bars are 3 columns left, 2 right, 2 above and 2 below.
            Picture target(w + 5, h + 4, bytes);
            FrameUpdater updater;
            ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
            // Columns sit on both sides of 16, 32, 64 and 128, plus the row's last two. Those at
            // or past w are skipped, so 53-wide rows stop at 51 and 52.
            for (const int x :
                 {0, 1, 3, 4, 15, 16, 31, 32, 35, 36, 47, 48, 63, 64, 65, 127, 128, 138, 139, 140, w - 2, w - 1}) {
                if (x >= w)
                    continue;
                for (const int y : {0, 7, 8, h - 1}) {
                    // Each byte of the pixel changes in turn, so a change confined to a single
                    // byte must still be found.
                    for (int byte = 0; byte < bytes; ++byte) {
                        SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(w) + " wide, pixel " +
                                     std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(byte));
                        // Picks the row's far end from x. For w = 53, x = 26 is not below 26, so
                        // the partner is column 0, and the change spans 0..26.
                        const int other = x < w / 2 ? w - 1 : 0;
                        // The XORs build up across iterations, but the update after each one
                        // brings the target level, so only these two pixels differ now.
                        frame.Set(x, y, frame.At(x, y) ^ (0x5Au << (8 * byte)));
                        frame.Set(other, y, frame.At(other, y) ^ (0xA5u << (8 * (bytes - 1 - byte))));
                        ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), place, false));
                        const std::vector<ScreenRect>& drawn = updater.Drawn();
                        ASSERT_EQ(drawn.size(), 1u);
                        EXPECT_TRUE(Inside(drawn[0], place.left + x, place.top + y));
                        EXPECT_TRUE(Inside(drawn[0], place.left + other, place.top + y));
                        // The width allows 32 columns of slack beyond the span: x = 4 with partner
                        // 52 allows up to 80.
                        EXPECT_LE(drawn[0].Width(), std::abs(x - other) + 32);
                        // Only one row differs, yet up to 8 rows may be drawn.
                        EXPECT_LE(drawn[0].Height(), 8);
                        for (int yy = 0; yy < h; ++yy)
                            for (int xx = 0; xx < w; ++xx)
                                ASSERT_EQ(target.At(place.left + xx, place.top + yy), frame.At(xx, yy))
                                    << xx << "," << yy;
                    }
                }
            }
        }
    }
}

TEST(FrameUpdater, ScaledFramesAreFilteredLinearlyWithBlackBars)
{
    struct Case {
        int frameW, frameH;
        ScreenRect place;
        int targetW, targetH;
    };
    // The last case scales unequally: 30 to 97 columns (about 3.23) and 20 to 39 rows (1.95).
    const Case cases[] = {
        {64, 48, {0, 0, 80, 60}, 80, 60},       // 1.25, as 1024 x 768 in 1280 x 960
        {64, 48, {0, 8, 80, 68}, 80, 76},       // with bars above and below
        {64, 48, {16, 0, 144, 96}, 160, 96},    // twice, bars at the sides
        {64, 48, {0, 0, 40, 30}, 40, 30},       // smaller
        {30, 20, {3, 2, 100, 41}, 104, 44},     // unequal scales
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + " x " + std::to_string(c.frameH) + " into " +
                     std::to_string(c.place.Width()) + " x " + std::to_string(c.place.Height()));
        const Picture frame = Noise(c.frameW, c.frameH, 4, 3);
        Picture target(c.targetW, c.targetH, 4);
        FrameUpdater updater;
        ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), c.place, false));
        // Bars must be exactly 0; inside the place each channel must be within 2 levels of the
        // reference filter.
        for (int y = 0; y < c.targetH; ++y)
            for (int x = 0; x < c.targetW; ++x) {
                if (!Inside(c.place, x, y)) {
                    ASSERT_EQ(target.At(x, y), 0u) << "bar at " << x << "," << y;
                    continue;
                }
                ASSERT_LE(MostChannelDifference(target.At(x, y), Sampled(frame, c.place, x, y)), 2) << x << "," << y;
            }
    }
}

// A scaled picture drawn in parts, frame after frame, is the very picture
// the last frame drawn whole gives.
TEST(FrameUpdater, ScaledPartsEqualAWholeDrawing)
{
    // A 128 x 96 frame into 160 x 120 is 1.25 both ways, leaving bars of 16 rows above and below
    // in 152.
    const ScreenRect place{0, 16, 160, 136};
    Picture frame = Noise(128, 96, 4, 21);
    Picture parts(160, 152, 4);
    FrameUpdater updater;
    ASSERT_TRUE(updater.Update(frame.AsFrame(), parts.AsTarget(), place, false));
    std::mt19937 random(9);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int spots = 1 + int(random() % 5);
        for (int i = 0; i < spots; ++i) {
            const int x = int(random() % 128), y = int(random() % 96);
            // Clipped so a spot never passes the frame's right or bottom edge; for x = 125 the
            // width is at most 3.
            const int w = std::min(1 + int(random() % 9), 128 - x), h = std::min(1 + int(random() % 9), 96 - y);
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    frame.Set(xx, yy, uint32_t(random()));
        }
        ASSERT_TRUE(updater.Update(frame.AsFrame(), parts.AsTarget(), place, false));
        // A fresh updater draws the frame whole for the exact comparison. A scaled pixel mixes up
        // to four frame pixels, so parts drawn must cover every pixel touching a change and round
        // the same way.
        Picture whole(160, 152, 4);
        FrameUpdater fresh;
        ASSERT_TRUE(fresh.Update(frame.AsFrame(), whole.AsTarget(), place, false));
        for (int y = 0; y < 152; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(parts.At(x, y), whole.At(x, y)) << x << "," << y;
    }
}

TEST(FrameUpdater, ANewPlaceOrTargetIsDrawnWholeAndWhatCannotBeShownIsRefused)
{
    const Picture frame = Noise(32, 24, 4, 1);
    Picture target(48, 32, 4);
    FrameUpdater updater;
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), {0, 0, 32, 24}, false));
    // A moved place means a whole redraw: the old corner (0, 0) becomes bar black and the frame
    // now starts at (4, 4).
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), {4, 4, 36, 28}, false));
    ASSERT_EQ(updater.Drawn().size(), 1u);
    EXPECT_EQ(updater.Drawn()[0], (ScreenRect{0, 0, 48, 32}));
    EXPECT_EQ(target.At(0, 0), 0u) << "the old place is black";
    EXPECT_EQ(target.At(4, 4), frame.At(0, 0));
    Picture other(48, 32, 4);
    // The same place but another target picture is drawn whole as well.
    ASSERT_TRUE(updater.Update(frame.AsFrame(), other.AsTarget(), {4, 4, 36, 28}, false));
    EXPECT_EQ(updater.Drawn().size(), 1u);
    EXPECT_EQ(other.At(4, 4), frame.At(0, 0));

    Picture small(16, 16, 4);
    // A 32 x 24 place does not fit in a 16 x 16 target, so the update is refused.
    EXPECT_FALSE(updater.Update(frame.AsFrame(), small.AsTarget(), {0, 0, 32, 24}, false)) << "outside the target";
    // Left equals right, so the place has zero width.
    EXPECT_FALSE(updater.Update(frame.AsFrame(), target.AsTarget(), {4, 4, 4, 28}, false)) << "empty place";
    Picture narrow(48, 32, 2);
    // The frame has 4-byte pixels but the target has 2-byte pixels.
    EXPECT_FALSE(updater.Update(frame.AsFrame(), narrow.AsTarget(), {0, 0, 32, 24}, false)) << "other pixel size";
    const Picture frame16 = Noise(32, 24, 2, 1);
    // A 16-bit frame one to one is accepted (first test), but scaled to 40 x 30 it is refused.
    EXPECT_FALSE(updater.Update(frame16.AsFrame(), narrow.AsTarget(), {0, 0, 40, 30}, false)) << "16-bit scaled";
    // After a refusal the next frame is drawn whole.
    ASSERT_TRUE(updater.Update(frame.AsFrame(), target.AsTarget(), {4, 4, 36, 28}, false));
    // The refusals leave the updater drawing the whole target on the next good frame.
    EXPECT_EQ(updater.Drawn().size(), 1u);
    EXPECT_EQ(updater.Drawn()[0], (ScreenRect{0, 0, 48, 32}));
}

} // namespace
} // namespace Quib
