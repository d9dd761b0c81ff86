/*
 * Edits a float between a minimum and a maximum through a horizontal scrollbar set along its
 * bottom edge. The bar works on offsets from the minimum, with a page a tenth of the range and a
 * maximum of range plus page: for 0 to 100 the page is 10 and the maximum 110. A showing flag
 * keeps the bar's echo of a displayed value from being written back.
 */
#include "src/game/editor/SliderProp.h"

#include "framework/widgets/ScrollbarWidget.h"

namespace Quib {

SliderProp::SliderProp(float initial, ChangeDelegate delegate, float minValue, float maxValue)
    : ValEditorBase<float, PropertyBase>(nullptr, initial, std::move(delegate)), minimum(minValue), maximum(maxValue)
{
    topMargin = 0;
    bottomMargin = 10;
    scrollbar = std::make_unique<ScrollbarWidget>(this);
    scrollbar->SetHorizontal(true);
    const double page = double(maximum - minimum) / 10.0;
    scrollbar->SetPageSize(page);
    scrollbar->SetMaxValue(double(maximum - minimum) + page);
    AttachChild(scrollbar.get());
    ShowValue();
    Invalidate();
}

SliderProp::~SliderProp() = default;

void SliderProp::LayoutAll(int newX, int newY, int newWidth)
{
    PropertyBase::LayoutAll(newX, newY, newWidth);
    // Runs after the base layout has set the height, so the 10-pixel bar fills the bottom margin.
    scrollbar->ResizeScrollbar(0, height - 10, width, 10);
}

void SliderProp::OnScroll(int, double value)
{
    // The bar reports the value it was given while showing: no echo.
    if (showing)
        return;
    // The bar's offset is turned back into a value: with minimum 20, offset 5 gives 25.
    SetValue(minimum + float(value));
}

void SliderProp::ShowValue()
{
    showing = true;
    scrollbar->SetValue(double(cachedValue - minimum));
    showing = false;
    Invalidate();
}

void SetSliderValue(SliderProp* slider, float value)
{
    // A null slider is ignored.
    if (slider)
        slider->ShowCachedValue(value);
}

} // namespace Quib
