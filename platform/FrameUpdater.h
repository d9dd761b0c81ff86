#pragma once
// Keeps a picture in memory that a window shows (a window's own surface)
// up to date with the frames presented into it, touching only what changed.
// A frame lands in a rectangle of the picture (its place), one to one or
// scaled with linear filtering; everything outside the place is black. The
// updater finds the rectangles where the next frame differs from the one it
// showed last and redraws only their part of the place. One to one, the
// place itself holds the frame shown last (what else writes into the
// picture there is drawn over where it differs); scaled, the updater keeps
// a copy, and as a scaled pixel is a function of the whole frame's mapping,
// a partial redraw gives the very pixels a whole one would.

#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quib {

class FrameUpdater {
public:
    // Pixels of `bytesPerPixel` bytes, rows `pitch` bytes apart.
    struct Pixels {
        uint8_t* bits = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
    };
    struct Frame {
        const uint8_t* bits = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
    };

    // Whether frames of that pixel size can be shown in a place of a size
    // other than their own (scaling takes 32-bit pixels).
    static bool CanShow(int bytesPerPixel, bool scaled);

    // Brings `target` up to date with `frame` shown in `place` (inside the
    // target). The whole target is drawn when `whole` is set, on the first
    // update and whenever the target, its size, the place, the frame's
    // size or its pixel size differ from the last update's; otherwise only
    // the rectangles where the frame changed. False (nothing drawn) when
    // the frame cannot be shown there: an empty or outside place, a pixel
    // size that differs from the target's, or one CanShow refuses.
    bool Update(const Frame& frame, const Pixels& target, const ScreenRect& place, bool whole);
    // The target's rectangles the last successful update drew (the whole
    // target when it drew everything; none when nothing changed).
    const std::vector<ScreenRect>& Drawn() const { return drawn; }
    // The next update draws everything.
    void Invalidate() { valid = false; }

private:
    // The rectangles where the frame differs from the one shown last: the
    // kept copy, or with a target (one to one only) the target's place, into
    // which each changed band is copied at once.
    void FindChanges(const Frame& frame, const Pixels* target);
    void DrawWhole(const Pixels& target, const Frame& frame);
    // The target's pixels of the place's row y.
    uint8_t* PlaceRow(const Pixels& target, int y) const;
    // Scaled: draws the part of the place that depends on the frame's
    // `changed` rectangle from the kept copy; the target's rectangle drawn.
    ScreenRect DrawPart(const Pixels& target, const ScreenRect& changed);
    void MakeScaleTables();

    bool valid = false;
    const uint8_t* targetBits = nullptr;
    int targetWidth = 0, targetHeight = 0, targetPitch = 0;
    ScreenRect place;
    int width = 0, height = 0, bytes = 0; // of the frame kept
    std::vector<uint8_t> shown;             // scaled: the frame last shown, rows packed
    std::vector<ScreenRect> changed;        // in frame pixels
    std::vector<ScreenRect> drawn;          // in target pixels
    // For scaling: per column and row of the place, the first of the two
    // frame pixels it mixes, the second, and the second's weight (0-255).
    std::vector<int> column0, column1, row0, row1;
    std::vector<uint32_t> columnWeight, rowWeight;
    std::vector<uint32_t> mixed; // a row of the frame mixed with the next
    int pairedColumns = 0;       // the columns whose second pixel follows the first
    std::vector<uint16_t> pairWeights;

};

} // namespace Quib
