/*
 * Implements a loose part's drawing, hit test and motion. Setup takes up to three pictures, moves
 * their shared top-left corner into the part's own position and records that spot as home; FitSize
 * then sizes the widget to cover them. UpdatePart, called each frame, eases the fades and glow
 * and, after ReturnHome, carries the part along a curved path back home. Dragging itself comes
 * from the subclass through SetDraggable and IsDragging.
 */
#include "src/game/minigames/SPart.h"

#include "framework/core/Color.h"
#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/game/minigames/MinigamePicture.h"
#include "src/game/quest/QstPixelAlpha.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

namespace {

// A null picture gives an empty rect; a picture without an image yet gives its position with width
// and height 0.
Rect PictureRect(const MinigamePicture* p)
{
    if (!p)
        return Rect();
    return Rect(int(p->x), int(p->y), p->image ? p->image->width : 0, p->image ? p->image->height : 0);
}

void DrawAt(Graphics& g, const MinigamePicture* p)
{
    if (p && p->image)
        g.DrawImageAt(p->image.get(), int(p->x), int(p->y));
}

} // namespace

void SPart::Setup(int32_t partNumber, MinigamePicture* main, MinigamePicture* shadow, MinigamePicture* mask,
                  float offsetX, float offsetY)
{
    number = partNumber;
    mainPicture = main;
    shadowPicture = shadow;
    maskPicture = mask;
    int minX = 0;
    int minY = 0;
    bool any = false;
    // The first pass finds the smallest x and y among the given pictures; with none given, both
    // stay 0.
    for (MinigamePicture* p : {main, shadow, mask}) {
        if (!p)
            continue;
        minX = any ? std::min(minX, int(p->x)) : int(p->x);
        minY = any ? std::min(minY, int(p->y)) : int(p->y);
        any = true;
    }
    // The second pass makes each picture relative to that corner: pictures at (100,40) and (95,50)
    // become (5,0) and (0,10), and the corner is (95,40).
    for (MinigamePicture* p : {main, shadow, mask}) {
        if (!p)
            continue;
        p->x -= float(minX);
        p->y -= float(minY);
    }
    // The widget starts at the pictures' corner shifted back by the offset, and that spot is both
    // home and the flight start.
    x = int(float(minX) - offsetX);
    y = int(float(minY) - offsetY);
    homeX = flightStartX = float(x);
    homeY = flightStartY = float(y);
}

void SPart::FitSize()
{
    Rect r;
    bool any = false;
    for (MinigamePicture* p : {shadowPicture, mainPicture, maskPicture}) {
        if (!p)
            continue;
        // Union of every present picture's rect, so the part also covers a shadow that sticks out
        // past the main picture.
        r = any ? r.Union(PictureRect(p)) : PictureRect(p);
        any = true;
    }
    // A positive origin is added to the size, so the part reaches from its own 0,0 to the far
    // edge; a negative origin is not subtracted.
    width = r.width + std::max(0, r.x);
    height = r.height + std::max(0, r.y);
}

void SPart::Draw(Graphics& g)
{
    g.colorizeImages = true;
    if (shadowAlpha != 0.0f) {
        g.color = ColorWithAlpha(shadowAlpha, Color::White);
        DrawAt(g, shadowPicture);
    }
    if (partAlpha != 0.0f) {
        g.color = ColorWithAlpha(partAlpha, Color::White);
        DrawAt(g, mainPicture);
    }
    // The glow is a second, additive draw of the main picture at up to 40 % of the part's alpha,
    // so it fades out together with the part.
    const float strength = glow * 0.4f * partAlpha;
    if (strength != 0.0f) {
        g.color = ColorWithAlpha(strength, Color::White);
        g.drawMode = DRAWMODE_ADDITIVE;
        DrawAt(g, mainPicture);
        g.drawMode = DRAWMODE_NORMAL;
    }
    g.colorizeImages = false;
}

bool SPart::AcceptsPoint(int px, int py)
{
    // The mask, when given, decides hits instead of the main picture; the point is made relative
    // to that picture's offset.
    const MinigamePicture* p = maskPicture ? maskPicture : mainPicture;
    if (!p || !p->image)
        return false;
    return PictureAlphaAt(p->image.get(), int(float(px) - p->x), int(float(py) - p->y)) > 0;
}

void SPart::UpdatePart(float seconds)
{
    // Glow and shadow move five times as fast as the part's alpha; the shadow aims at 1 only while
    // the part is loose and not held.
    ApproachFloat(partAlpha, seconds, placed ? 0.0f : 1.0f);
    ApproachFloat(glow, 5.0f * seconds, hovered ? 1.0f : 0.0f);
    ApproachFloat(shadowAlpha, 5.0f * seconds, (!IsDragging() && !placed) ? 1.0f : 0.0f);
    if (!returning)
        return;
    // When progress reaches 1, the part snaps exactly onto home and becomes draggable again;
    // otherwise it is placed along the curve.
    if (ApproachFloat(flightProgress, flightRate * seconds, 1.0f)) {
        MoveTo(int(homeX), int(homeY));
        flightProgress = 0.0f;
        returning = false;
        SetDraggable(true);
    } else {
        UpdateFlight();
    }
}

void SPart::ReturnHome()
{
    returning = true;
    hovered = false;
    SetDraggable(false);
    flightStartX = float(x);
    flightStartY = float(y);
    flightProgress = 0.0f;
    // The rate turns progress into roughly 500 pixels per second: a 250 pixel trip gives 2.0 per
    // second, so it lasts half a second.
    const float distance = std::hypot(homeX - flightStartX, homeY - flightStartY);
    // A part dropped at home arrives at the next update.
    flightRate = distance > 0.0f ? 500.0f / distance : 1.0e6f;
}

void SPart::UpdateFlight()
{
    // k eases in and out from 0 to 1; y follows k directly while x follows sin(k·π/2), which runs
    // ahead early, so the path bows. At progress 0.5, k is 0.5, y is halfway and x about 71 % of
    // the way.
    const float k = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * flightProgress);
    const float fx = flightStartX + (homeX - flightStartX) * std::sin(k * std::numbers::pi_v<float> / 2.0f);
    const float fy = flightStartY + (homeY - flightStartY) * k;
    MoveTo(int(fx), int(fy));
}

// Marks the part placed, so UpdatePart fades it and its shadow out; hide does that at once and
// also stops dragging.
void SPart::SetPlaced(bool hide)
{
    placed = true;
    if (hide) {
        partAlpha = 0.0f;
        shadowAlpha = 0.0f;
        SetDraggable(false);
    }
}

// The flight start moves too, so a flight under way keeps its shape relative to the new home.
void SPart::ShiftHome(float dx, float dy)
{
    homeX += dx;
    homeY += dy;
    flightStartX += dx;
    flightStartY += dy;
    MoveTo(int(float(x) + dx), int(float(y) + dy));
}

} // namespace Quib
