#pragma once
#include "framework/core/Point.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Quib {

class Graphics;
class Image;
class PsdPicture;
class QstItem;
class QstPoolPlace;

// The inventory strip at the foot of the adventure board: its geometry,
// read from the board's interface picture; how it slides up and down and
// scrolls; where its cells lie, which of them the mouse magnifies; and its
// drawing. The places are the pool's. Coordinates are relative to the
// strip's top-left, the inventory widget's origin.
class QstPoolStrip {
public:
    static constexpr int kWindowCells = 5; // cells the window shows at base size
    static constexpr float kIdleLimit = 3.0f;
    static constexpr float kSlideDistance = 100.0f;
    static constexpr float kHoveredScale = 1.0f;
    // A row of this many places or fewer turns magnification off until
    // the layout is read again.
    static constexpr size_t kMagnifyAbove = 7;

    // Reads the geometry from the picture (missing layers give nothing)
    // and the scales, and hides the strip.
    void Read(PsdPicture* picture, int32_t designHeight);
    // slideDistance x (1 - cos(pi x slide)) / 2, added to the y of what slides.
    float SlideOffset() const;
    // Where flights end: the strip's horizontal centre at 0.9 of the way
    // from its top to the bottom of the game screen, in board coordinates.
    TPoint<float> FlightTarget() const;
    // The strip, its low arrow or its lower line has a pixel with an alpha
    // above 20 at the point.
    bool IsOver(int px, int py) const;

    // One update of the idle time, the show drive and the slide; true when
    // the strip moved.
    bool StepSlide(float dt, bool dragging, bool hinted, bool lockedHidden);
    bool Hidden() const { return slide == 1.0f; }
    // The scroll that the mouse's horizontal position asks for; negative
    // when the row is narrower than the window.
    float PointerScroll(const std::vector<QstPoolPlace>& places, float mx) const;
    // The scroll that centres the item's place, as far as the row allows;
    // none when no place holds the item.
    std::optional<float> CentringScroll(const std::vector<QstPoolPlace>& places, const QstItem* item) const;
    void StepScroll(float target, float dt);
    // A short row is not magnified, until the layout is read again.
    void LimitMagnification(size_t placeCount);
    // Scales, rectangles and entry pictures of the places for this frame.
    void LayoutPlaces(std::vector<QstPoolPlace>& places, float dt) const;
    // Target scales from the mouse: the place under it, its neighbours, the
    // rest. hovered is told of every place under the mouse.
    void Magnify(std::vector<QstPoolPlace>& places, float mx, float my,
                 const std::function<void(const QstPoolPlace& place)>& hovered) const;
    // The cell, or the halves of the gaps beside it, holds the point
    // inside the cell window.
    bool PlaceHitArea(const std::vector<QstPoolPlace>& places, size_t index, float px, float py) const;
    QstPoolPlace* FindPlaceAt(std::vector<QstPoolPlace>& places, float px, float py) const;

    // Low arrow, strip, the cells with their placed entries clipped to the
    // window, overlay, lower line.
    void Draw(Graphics& g, const std::vector<QstPoolPlace>& places) const;

    // ---- Geometry ----
    Image* image = nullptr;
    int32_t x = 0; // position on the board
    int32_t y = 0;
    int32_t width = 0;
    int32_t visibleHeight = 0; // down to the bottom of the game screen
    Image* lowArrowImage = nullptr;
    int32_t lowArrowX = 0;
    int32_t lowArrowY = 0;
    Image* lowerLineImage = nullptr;
    int32_t lowerLineX = 0;
    int32_t lowerLineY = 0;
    Image* overlayImage = nullptr;
    int32_t overlayX = 0;
    int32_t overlayY = 0;
    Image* cellImage = nullptr;
    int32_t cellX = 0; // first cell
    int32_t cellY = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t gap = 0;
    float windowX = 0.0f; // the visible part of the cell row
    float windowY = 0.0f;
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
    float hoveredScale = kHoveredScale;
    float normalScale = 1.0f;
    float neighbourScale = 1.0f;
    float slideDistance = kSlideDistance;

    // ---- Motion ----
    float slide = 1.0f; // 0 shown, 1 hidden
    float showDrive = 0.0f;
    float idleTime = kIdleLimit;
    float scroll = 0.0f;
    bool hovered = false; // the mouse is over the strip
};

} // namespace Quib
