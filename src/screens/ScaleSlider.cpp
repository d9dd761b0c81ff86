/*
 * A slider that scales and tints itself about its home centre, so it can grow from a given point
 * along with other popup items. SetBoundsRect records the home centre, SetScale repositions the
 * slider from it, and Draw applies the scale and colour.
 */
#include "src/screens/ScaleSlider.h"

#include "framework/graphics/Graphics.h"
#include "src/ui/ScaleButton.h"

namespace Quib {

ScaleSlider::ScaleSlider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener)
    : Slider(track, thumb, sliderId, sliderListener)
{
}

void ScaleSlider::SetBoundsRect(const Rect& r)
{
    Slider::SetBoundsRect(r);
    // The home centre comes from the unscaled bounds.
    homeX = x + width / 2;
    homeY = y + height / 2;
}

void ScaleSlider::SetScale(float newScale, int fromX, int fromY)
{
    scale = newScale;
    // The centre lies on the line from (fromX, fromY) to home at the fraction scale; home 100,
    // from 50 and scale 0.5 give centre 75, and x is that minus half the width, with the fraction
    // kept in the remainder.
    const float fx = scale * float(homeX - fromX) + float(fromX) - float(width / 2);
    const float fy = scale * float(homeY - fromY) + float(fromY) - float(height / 2);
    SplitPosition(fx, x, remainderX);
    SplitPosition(fy, y, remainderY);
}

void ScaleSlider::Draw(Graphics& g)
{
    // Scaling is about the widget's centre in translated coordinates.
    g.scaleOrigX = g.transX + float(width) * 0.5f;
    g.scaleOrigY = g.transY + float(height) * 0.5f;
    g.scaleX = scale;
    g.scaleY = scale;
    g.colorizeImages = true;
    g.color = color;
    Slider::Draw(g);
    g.colorizeImages = false;
}

} // namespace Quib
