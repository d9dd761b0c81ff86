/*
 * Holds a value in [0, 1] that ThumbPosition scales by the distance the thumb can travel along the
 * track. A press on the thumb starts a drag and shows the dragging cursor. OnMouseDrag turns the
 * grab-corrected mouse position back into a value and reports each change. Every release reports
 * the value once more, while a press on the track sets the value without reporting it. The track
 * image's middle cell is tiled between its two end cells.
 */
#include "framework/widgets/Slider.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetApp.h"

#include <algorithm>

namespace Quib {

namespace {

enum : int { CURSOR_ARROW = 0, CURSOR_DRAGGING = 2 };

// Does nothing when there is no application object.
void SetAppCursor(int cursorNum)
{
    if (WidgetApp* app = TheWidgetApp()) {
        app->SetCursorNum(cursorNum);
        app->RefreshCursor();
    }
}

} // namespace

Slider::Slider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener)
    : listener(sliderListener), id(sliderId), trackImage(track), thumbImage(thumb)
{
}

void Slider::SetValue(double newValue)
{
    // Written so that NaN ends at 0.
    value = newValue > 1.0 ? 1.0 : newValue >= 0.0 ? newValue : 0.0;
    InvalidateFully();
}

int Slider::Length() const
{
    return horizontal ? width : height;
}

int Slider::ThumbLength() const
{
    if (!thumbImage)
        return 0;
    return horizontal ? thumbImage->width : thumbImage->height;
}

// Truncates rather than rounds. Example: length 200, thumb 20 and value 0.5 give int(0.5 * 180) =
// 90.
int Slider::ThumbPosition() const
{
    return int(value * double(Length() - ThumbLength()));
}

// Half-open: the pixel just past the thumb's end is track.
bool Slider::OnThumb(int along) const
{
    const int t = ThumbPosition();
    return along >= t && along < t + ThumbLength();
}

// The end cells sit at each end, and the middle cell is tiled under a clip so that it cannot cover
// them. Example: an image 30 wide gives a = 10; on a widget 55 wide, count = 44 / 10 = 4 tiles at
// 10..40, clipped to 10..45, with the end cell at 45.
void Slider::Draw(Graphics& g)
{
    if (trackImage) {
        if (horizontal) {
            const int a = trackImage->width / 3;
            const int b = trackImage->height;
            const int y0 = (height - b) / 2;
            g.DrawImagePart(trackImage, 0, y0, Rect(0, 0, a, b));
            // Skips tiling for images under three pixels, where the cell size would be 0 and the
            // division would fail.
            if (a > 0) {
                Graphics middle(g);
                middle.NarrowClip(a, y0, width - 2 * a, b);
                const int count = (width - a - 1) / a;
                for (int i = 0; i < count; ++i)
                    middle.DrawImagePart(trackImage, a * (i + 1), y0, Rect(a, 0, a, b));
            }
            g.DrawImagePart(trackImage, width - a, y0, Rect(2 * a, 0, a, b));
        } else {
            const int a = trackImage->width;
            const int b = trackImage->height / 3;
            g.DrawImagePart(trackImage, 0, 0, Rect(0, 0, a, b));
            if (b > 0) {
                Graphics middle(g);
                middle.NarrowClip(0, b, a, height - 2 * b);
                const int count = (height - b - 1) / b;
                for (int i = 0; i < count; ++i)
                    middle.DrawImagePart(trackImage, 0, b * (i + 1), Rect(0, b, a, b));
            }
            g.DrawImagePart(trackImage, 0, height - b, Rect(0, 2 * b, a, b));
        }
    }
    // Uses the same scaling as ThumbPosition and centres the thumb across the slider.
    if (thumbImage) {
        if (horizontal)
            g.DrawImageAt(thumbImage, int((width - thumbImage->width) * value), (height - thumbImage->height) / 2);
        else
            g.DrawImageAt(thumbImage, (width - thumbImage->width) / 2, int((height - thumbImage->height) * value));
    }
}

void Slider::OnMouseDown(int px, int py, ClickCode /*code*/)
{
    const int along = horizontal ? px : py;
    if (OnThumb(along)) {
        SetAppCursor(CURSOR_DRAGGING);
        dragging = true;
        (horizontal ? grabOffsetX : grabOffsetY) = along - ThumbPosition();
        return;
    }
    // A press on the track jumps to the point's share of the whole length.
    if (Length() > 0)
        SetValue(double(along) / double(Length()));
}

void Slider::OnMouseDrag(int px, int py)
{
    if (!dragging)
        return;
    // A track no longer than its thumb leaves the thumb no room to move.
    const int range = Length() - ThumbLength();
    // Also avoids dividing by zero.
    if (range <= 0)
        return;
    // Example: range 180, mouse at 100 and grab offset 10 give 90 / 180 = 0.5.
    const int along = horizontal ? px - grabOffsetX : py - grabOffsetY;
    const double newValue = std::clamp(double(along) / double(range), 0.0, 1.0);
    if (newValue == value)
        return;
    value = newValue;
    if (listener)
        listener->SliderValueChanged(id, value);
    InvalidateFully();
}

// Reports on every release, even when there was no drag or no change.
void Slider::OnMouseUpAt(int /*px*/, int /*py*/)
{
    dragging = false;
    SetAppCursor(CURSOR_ARROW);
    if (listener)
        listener->SliderValueChanged(id, value);
}

void Slider::OnMouseMove(int px, int py)
{
    SetAppCursor(OnThumb(horizontal ? px : py) ? CURSOR_DRAGGING : CURSOR_ARROW);
}

// Keeps the dragging cursor while a drag goes on outside the slider.
void Slider::OnMouseLeave()
{
    if (!dragging)
        SetAppCursor(CURSOR_ARROW);
}

} // namespace Quib
