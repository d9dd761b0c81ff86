#include "framework/widgets/ControlSite.h"

#include "framework/core/Rect.h"
#include "framework/widgets/FlashWidget.h"

namespace Quib {

void ControlSite::InvalidateMovieRect(const MovieRect* rect)
{
    if (!rect) {
        widget->InvalidateFrame(nullptr);
        return;
    }
    // The movie's pixels start at the widget's corner.
    const Rect r(widget->x + rect->x, widget->y + rect->y, rect->width, rect->height);
    widget->InvalidateFrame(&r);
}

} // namespace Quib
