/*
 * Reads the inventory strip's geometry from named picture layers and drives its motion each frame:
 * the slide that hides and shows it, the horizontal scroll of its cell row, and the magnification
 * of the cells near the mouse. Read fills the layout fields once. StepSlide and StepScroll advance
 * the motion state. Magnify writes each place's targetScale, and LayoutPlaces then eases every
 * place toward that scale and stacks the places left to right from cellX minus scroll. The hit
 * tests allow for SlideOffset, so they follow the strip as it slides. The places vector belongs to
 * the caller; these methods only read it or rewrite its geometry fields.
 */
#include "src/game/quest/QstPoolStrip.h"

#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Image.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPixelAlpha.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/particles/ParticlesCommon.h"
#include "src/particles/ParticlesRef.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

namespace {

// Finds a layer by name. A null picture or a missing layer sets both output coordinates to zero
// and returns null, so callers always get defined positions.
Image* LayerImage(PsdPicture* picture, const char* name, int32_t& x, int32_t& y)
{
    PsdPictureLayer* layer = picture ? picture->FindLayer(name) : nullptr;
    if (!layer) {
        x = y = 0;
        return nullptr;
    }
    x = layer->x;
    y = layer->y;
    return layer->image;
}

} // namespace

void QstPoolStrip::Read(PsdPicture* picture, int32_t designHeight)
{
    // The strip starts fully hidden with no show drive, so it comes into view only once StepSlide
    // has raised showDrive above zero.
    slide = 1.0f;
    showDrive = 0.0f;
    image = LayerImage(picture, "inventory/inventory", x, y);
    width = image ? image->width : 0;
    // Runs from the strip's top down to the bottom of the design screen; for example, designHeight
    // 768 and y 668 give 100.
    visibleHeight = designHeight - y;
    // The other layers' positions are relative to the strip.
    auto fromStrip = [&](const char* name, int32_t& rx, int32_t& ry) {
        Image* layerImage = LayerImage(picture, name, rx, ry);
        // Turns board coordinates into strip coordinates. A missing layer therefore ends at (-x,
        // -y), not at (0, 0).
        rx -= x;
        ry -= y;
        return layerImage;
    };
    lowArrowImage = fromStrip("inventory/lowarrow", lowArrowX, lowArrowY);
    lowerLineImage = fromStrip("inventory/lowerline", lowerLineX, lowerLineY);
    overlayImage = fromStrip("inventory/place", overlayX, overlayY);
    cellImage = fromStrip("inventory/1", cellX, cellY);
    cellWidth = cellImage ? cellImage->width : 0;
    cellHeight = cellImage ? cellImage->height : 0;
    PsdPictureLayer* second = picture ? picture->FindLayer("inventory/2") : nullptr;
    // The distance from the first cell's right edge to the second cell layer's left edge, in strip
    // coordinates, clamped so that overlapping cells give zero. For example, cellX 10, cellWidth
    // 60 and the second layer 80 to the right of the strip give 10. Without a second layer the gap
    // is 0.
    gap = second ? std::max(0, second->x - x - cellX - cellWidth) : 0;
    // The window starts one gap to the left of and above the first cell and spans kWindowCells
    // steps of cell plus gap. With width 60 and gap 10 that is 5 × 70 = 350 wide and cellHeight +
    // 10 high.
    windowX = float(cellX - gap);
    windowY = float(cellY - gap);
    windowWidth = float(kWindowCells * (cellWidth + gap));
    windowHeight = float(cellHeight + gap);

    hoveredScale = kHoveredScale;
    // Seven cells at this scale span 5 × cellWidth − 2 × gap. With width 60 and gap 10 the scale
    // is (300 − 20) / 420 ≈ 0.667, and the neighbour scale, halfway from there to 1, is ≈ 0.833.
    // Without a cell layer the scale is 1.
    normalScale = cellWidth > 0 ? float(5 * cellWidth - 2 * gap) / float(7 * cellWidth) : 1.0f;
    neighbourScale = 1.0f - (1.0f - normalScale) * 0.5f;
}

float QstPoolStrip::SlideOffset() const
{
    // A cosine ease: slide 0 gives 0, slide 0.5 gives half the distance (50 of 100), and slide 1
    // gives the whole distance. The rate of change is zero at both ends, so the strip starts and
    // stops gently.
    return slideDistance * (1.0f - std::cos(std::numbers::pi_v<float> * slide)) / 2.0f;
}

TPoint<float> QstPoolStrip::FlightTarget() const
{
    // For example, x 100, width 400, y 600 and visibleHeight 100 give (300, 690).
    return TPoint<float>(float(x) + float(width) / 2.0f, float(y) + 0.9f * float(visibleHeight));
}

bool QstPoolStrip::IsOver(int px, int py) const
{
    // Only the strip body is tested with the slide offset. The low arrow and the lower line are
    // tested at fixed positions, just as Draw paints them without the offset. The offset is
    // truncated to whole pixels.
    const int offset = int(SlideOffset());
    return PictureAlphaAt(image, px, py - offset) > 0x14 ||
           PictureAlphaAt(lowArrowImage, px - lowArrowX, py - lowArrowY) > 0x14 ||
           PictureAlphaAt(lowerLineImage, px - lowerLineX, py - lowerLineY) > 0x14;
}

bool QstPoolStrip::StepSlide(float dt, bool dragging, bool hinted, bool lockedHidden)
{
    // The idle timer restarts while the mouse hovers or a drag is under way. Otherwise it counts
    // up and stops at kIdleLimit, so it never grows without bound.
    if (hovered || dragging)
        idleTime = 0.0f;
    else
        idleTime = std::min(kIdleLimit, idleTime + dt);

    // The drive steps by 0.3 per call, not scaled by dt, toward +1 while the strip is hovered or
    // has been idle for less than the limit, and toward −1 after that. Its sign decides whether
    // the strip shows, and its size sets how fast it slides.
    ApproachFloat(showDrive, 0.3f, (hovered || idleTime < kIdleLimit) ? 1.0f : -1.0f);

    // A hint shows the strip even when the drive is negative; lockedHidden overrides both the
    // drive and the hint.
    const bool shown = (showDrive > 0.0f || hinted) && !lockedHidden;
    const float target = shown ? 0.0f : 1.0f;
    // Once slide sits exactly on its target, slide is left alone and the call reports no movement,
    // so callers can skip work.
    if (slide == target)
        return false;
    // Moves at 2 × |showDrive| per second. At full drive a whole slide takes half a second; just
    // after the drive changes sign the strip creeps.
    ApproachFloat(slide, 2.0f * std::fabs(showDrive) * dt, target);
    return true;
}

float QstPoolStrip::PointerScroll(const std::vector<QstPoolPlace>& places, float mx) const
{
    // The total counts a gap after every place, including the last.
    float total = 0.0f;
    for (const QstPoolPlace& place : places)
        total += place.width + float(gap);
    // The distance a cell centre can travel across the window. For example, window 350, gap 10 and
    // cell 60 give 270. A span of zero or less pins the fraction at 0.
    const float span = windowWidth - 2.0f * float(gap) - float(cellWidth);
    // The mouse maps from the first cell's centre (fraction 0) to the far end of the span
    // (fraction 1). With cellX 10 and mx 175: (175 − 10 − 30) / 270 = 0.5, so a 700-wide row
    // scrolls (700 − 350) × 0.5 = 175.
    const float f = span > 0.0f ? std::clamp(((mx - float(cellX)) - float(cellWidth) / 2.0f) / span, 0.0f, 1.0f)
                                : 0.0f;
    return (total - windowWidth) * f;
}

std::optional<float> QstPoolStrip::CentringScroll(const std::vector<QstPoolPlace>& places,
                                                  const QstItem* item) const
{
    if (!item)
        return std::nullopt;
    // before adds up the widths and gaps of the places ahead of the item's first place. rowWidth
    // adds up every place, with gaps only between places. The loop keeps going after a match so
    // that rowWidth covers the whole row.
    float before = 0.0f, own = 0.0f, rowWidth = 0.0f;
    bool found = false;
    for (size_t i = 0; i < places.size(); ++i) {
        const QstPoolPlace& place = places[i];
        rowWidth += place.width + (i + 1 < places.size() ? float(gap) : 0.0f);
        if (found)
            continue;
        if (place.entry && place.entry->item == item) {
            found = true;
            own = place.width;
        } else {
            before += place.width + float(gap);
        }
    }
    // For example, three places 60 wide with a gap of 10 and the item in the middle: before 70,
    // own 60, row 200, window 350. That gives 70 + 30 − 175 = −75 within [−150, 0]. A negative
    // scroll moves the row to the right.
    if (!found)
        return std::nullopt;
    // A row narrower than the window keeps its bounds in order.
    const float hi = rowWidth - windowWidth;
    return std::clamp(before + own / 2.0f - windowWidth / 2.0f, std::min(0.0f, hi), std::max(0.0f, hi));
}

void QstPoolStrip::StepScroll(float target, float dt)
{
    // Each step covers ten times the remaining distance per second, with a floor of 150 per second
    // so the last pixels still close. At dt 0.016, a distance of 300 gives a step of 48 and a
    // distance of 5 gives 2.4.
    ApproachFloat(scroll, std::max(10.0f * std::fabs(scroll - target) * dt, 150.0f * dt), target);
}

void QstPoolStrip::LimitMagnification(size_t placeCount)
{
    // With kMagnifyAbove places or fewer, both lesser scales take hoveredScale, so every place
    // stays at full size. Only Read sets them back.
    if (placeCount <= kMagnifyAbove) {
        normalScale = hoveredScale;
        neighbourScale = hoveredScale;
    }
}

void QstPoolStrip::LayoutPlaces(std::vector<QstPoolPlace>& places, float dt) const
{
    // Places run left to right from the first cell's x, shifted left by scroll, and are centred
    // vertically on the cell row moved down by the slide offset.
    float px = float(cellX) - scroll;
    const float cy = float(cellY) + float(cellHeight) / 2.0f + SlideOffset();
    for (QstPoolPlace& place : places) {
        // Scale eases toward the target that Magnify set, at up to 2 scale units per second.
        ApproachFloat(place.scale, 2.0f * dt, place.targetScale);
        const float w = float(cellWidth) * place.scale, h = float(cellHeight) * place.scale;
        place.x = px;
        place.y = cy - h / 2.0f;
        place.width = w;
        place.height = h;
        // The next place starts after this place's scaled width plus one unscaled gap.
        px += w + float(gap);
        if (QstPoolEntry* entry = place.entry.get()) {
            QstItemStateDraw& picture = *entry->picture;
            // The entry's picture is centred inside its place.
            picture.x = place.x + (w - picture.w) / 2.0f;
            picture.y = place.y + (h - picture.h) / 2.0f;
            float fit = 1.0f;
            // fit shrinks the picture, and never enlarges it, so it fits inside the place's base
            // size less 20 on each axis. For example, base 80 and a picture 100 wide give 0.6. A
            // zero-sized picture keeps a fit of 1.
            if (picture.w > 0.0f && picture.h > 0.0f)
                fit = std::min({1.0f, (float(place.baseWidth) - 20.0f) / picture.w,
                                (float(place.baseHeight) - 20.0f) / picture.h});
            entry->scale = place.scale * fit;
            // The hint effect lives in board coordinates, so the strip's x and y are added to the
            // picture's centre.
            if (entry->hintEffect && entry->hintEffect->effect)
                entry->hintEffect->effect->MoveTo(TPoint<float>(float(x) + picture.x + picture.w / 2.0f,
                                                                float(y) + picture.y + picture.h / 2.0f),
                                                  false);
        }
    }
}

void QstPoolStrip::Magnify(std::vector<QstPoolPlace>& places, float mx, float my,
                           const std::function<void(const QstPoolPlace& place)>& hovered) const
{
    const float offset = SlideOffset();
    // The window test takes the slide offset off the mouse y, because the window geometry is
    // stored for the unslid strip.
    const bool mouseInWindow = mx >= windowX && mx < windowX + windowWidth && my - offset >= windowY &&
                               my - offset < windowY + windowHeight;
    ptrdiff_t hoveredIndex = -1;
    for (size_t i = 0; i < places.size(); ++i) {
        QstPoolPlace& place = places[i];
        // Every place under the mouse is told to the callback. Only the first one found gets its
        // neighbours shrunk less.
        if (mouseInWindow && PlaceHitArea(places, i, mx, my)) {
            place.targetScale = hoveredScale;
            if (hoveredIndex < 0)
                hoveredIndex = ptrdiff_t(i);
            hovered(place);
        } else {
            place.targetScale = normalScale;
        }
    }
    // Done after the loop because the loop has set every place it missed to normalScale, including
    // the neighbours.
    if (hoveredIndex >= 0) {
        const size_t i = size_t(hoveredIndex);
        places[i].targetScale = hoveredScale;
        if (i > 0)
            places[i - 1].targetScale = neighbourScale;
        if (i + 1 < places.size())
            places[i + 1].targetScale = neighbourScale;
    }
}

bool QstPoolStrip::PlaceHitArea(const std::vector<QstPoolPlace>& places, size_t i, float px, float py) const
{
    const float offset = SlideOffset();
    // The window check uses the unslid y. The place rectangles already include the slide offset
    // from LayoutPlaces, so the raw py is tested against them.
    const float wy = py - offset;
    if (px < windowX || px >= windowX + windowWidth || wy < windowY || wy >= windowY + windowHeight)
        return false;
    const QstPoolPlace& p = places[i];
    auto inside = [&](float rx, float ry, float rw, float rh) {
        return px >= rx && px < rx + rw && py >= ry && py < ry + rh;
    };
    if (inside(p.x, p.y, p.width, p.height))
        return true;
    // The right half of the gap before this place belongs to it. For example, a left neighbour
    // ending at 70 and this place starting at 80 give this place [75, 80).
    if (i > 0) {
        const QstPoolPlace& q = places[i - 1];
        const float gapLeft = q.x + q.width;
        const float half = (p.x - gapLeft) / 2.0f;
        // Gap areas span only the vertical band that both places share: the lower top and the
        // smaller height.
        if (inside(gapLeft + half, std::max(p.y, q.y), half, std::min(p.height, q.height)))
            return true;
    }
    // The left half of the gap after this place belongs to it, so adjacent claims meet and do not
    // overlap.
    if (i + 1 < places.size()) {
        const QstPoolPlace& q = places[i + 1];
        const float gapLeft = p.x + p.width;
        const float half = (q.x - gapLeft) / 2.0f;
        if (inside(gapLeft, std::max(p.y, q.y), half, std::min(p.height, q.height)))
            return true;
    }
    return false;
}

QstPoolPlace* QstPoolStrip::FindPlaceAt(std::vector<QstPoolPlace>& places, float px, float py) const
{
    // Returns the first place whose area holds the point, or null when the point lies outside the
    // window or in no place's area.
    for (size_t i = 0; i < places.size(); ++i) {
        if (PlaceHitArea(places, i, px, py))
            return &places[i];
    }
    return nullptr;
}

} // namespace Quib
