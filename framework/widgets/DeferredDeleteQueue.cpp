#include "framework/widgets/DeferredDeleteQueue.h"

#include "framework/widgets/Widget.h"

#include <algorithm>

namespace Quib {

DeferredDeleteQueue::~DeferredDeleteQueue()
{
    stepDepth = 0;
    Flush();
}

void DeferredDeleteQueue::Queue(Widget* widget)
{
    if (!widget || Contains(widget))
        return;
    // Queued first: the detach notifications may ask for it again.
    queue.push_back({widget, stepDepth});
    if (widget->parent)
        widget->parent->DetachChild(widget);
}

bool DeferredDeleteQueue::Contains(const Widget* widget) const
{
    return std::any_of(queue.begin(), queue.end(), [widget](const Entry& e) { return e.widget == widget; });
}

void DeferredDeleteQueue::Flush()
{
    // One at a time: a destructor may queue (or look for) another widget.
    for (;;) {
        const auto due = std::find_if(queue.begin(), queue.end(),
                                      [this](const Entry& e) { return e.depth >= stepDepth; });
        if (due == queue.end())
            return;
        Widget* widget = due->widget;
        queue.erase(due);
        delete widget;
    }
}

} // namespace Quib
