/*
 * Runs tweens. Each update calls the subclass's Step for one value and hands it to every listener
 * linked through AddListener. A detach that arrives while listeners are being told only empties
 * the entry, and the outermost Update sweeps the emptied entries afterwards. A transformer is
 * itself a listener, so its parameter can follow the values of another transformer set as
 * parameterSource. FloatTrLine keeps its speed in that parameter, and ApproachFloat is a free
 * stepping helper.
 */
#include "framework/files/FloatTransformer.h"

#include <algorithm>
#include <cmath>

namespace Quib {

void FloatTransformerListener::OnValue(FloatTransformer*, float, int) {}

void FloatTransformerListener::OnFinished(FloatTransformer*, int) {}

FloatTransformer::FloatTransformer(int id) : id(id) {}

void FloatTransformer::AddListener(FloatTransformer* transformer, FloatTransformerListener* listener)
{
    if (!transformer || !listener)
        return;
    // The sender side records the link so that a later detach comes back through
    // OnReceiverDetached; the local list is what Update walks.
    transformer->AddReceiver(listener);
    transformer->listeners.push_back(listener);
}

bool FloatTransformer::OnReceiverDetached(MessageReceiver* receiver, bool deferred)
{
    auto it = std::find(listeners.begin(), listeners.end(), receiver);
    if (it == listeners.end())
        return false;
    // Erasing during Update's loop would shift later entries down one index and skip a listener,
    // so the entry is nulled in place instead.
    if (deferred || notifying) {
        *it = nullptr;
        listenersDirty = true;
    } else {
        listeners.erase(it);
    }
    return true;
}

float FloatTransformer::GetStartValue()
{
    float value = 0.0f;
    bool finished = false;
    // This runs a real Step, so a subclass that keeps state (as FloatTrLine does with current) is
    // moved by it; FloatTrLine overrides this method.
    Step(0.00001f, 0.0f, parameter, value, finished);
    return value;
}

float FloatTransformer::GetParameter() { return parameter; }

FloatTransformer* FloatTransformer::ReleaseSource(FloatTransformer* transformer)
{
    FloatTransformer* previous = parameterSource;
    // The previous source is returned either way, but it is cleared only when it is the one named.
    if (transformer == parameterSource)
        parameterSource = nullptr;
    return previous;
}

void FloatTransformer::OnSourceValue(FloatTransformer* transformer, float value, int)
{
    // Values from any transformer other than the current source are ignored.
    if (transformer && transformer == parameterSource)
        parameter = value;
}

bool FloatTransformer::Update(float elapsed, float accumulated)
{
    float value = 0.0f;
    bool finished = false;
    Step(elapsed, accumulated, GetParameter(), value, finished);
    // Listeners may detach (or be destroyed) while they are told; their
    // entries are emptied then and swept below. The size is read anew so
    // listeners added meanwhile are told too.
    bool wasNotifying = notifying;
    notifying = true;
    for (size_t i = 0; i < listeners.size(); ++i)
        if (auto* listener = static_cast<FloatTransformerListener*>(listeners[i]))
            listener->OnValue(this, value, id);
    if (finished)
        for (size_t i = 0; i < listeners.size(); ++i)
            if (auto* listener = static_cast<FloatTransformerListener*>(listeners[i]))
                listener->OnFinished(this, id);
    notifying = wasNotifying;
    if (listenersDirty && !notifying) {
        std::erase(listeners, nullptr);
        listenersDirty = false;
    }
    // Also when the last listener left without deferral (it was destroyed):
    // a tween nobody hears would otherwise run for ever.
    if (listeners.empty())
        finished = true;
    // False ends the process.
    return !finished;
}

FloatTrLine::FloatTrLine(float startValue, float endValue, float duration, int id)
    : FloatTransformer(id), start(startValue), end(endValue), current(startValue)
{
    // The speed is the change per second: going from 0 to 10 over 2 s gives 5. A zero, negative,
    // infinite or NaN duration jumps straight to the end.
    if (duration > 0.0f && std::isfinite(duration))
        parameter = (end - start) / duration;
    else
        instant = true;
}

float FloatTrLine::GetStartValue() { return start; }

void FloatTrLine::Step(float elapsed, float, float speed, float& value, bool& finished)
{
    if (instant) {
        current = end;
        value = end;
        finished = true;
        return;
    }
    current += elapsed * speed;
    value = current;
    // The direction comes from the sign of end - start. Example: 0 to 10 at speed 5 reaches
    // current 10.5 after 2.1 s, which reports 10 and finishes, while current stays at 10.5. When
    // start equals end, the <= branch finishes on the first step.
    if (clamp && ((end - start > 0.0f && current >= end) || (!(end - start > 0.0f) && current <= end))) {
        value = end;
        finished = true;
    }
}

bool ApproachFloat(float& value, float step, float target)
{
    if (value == target)
        return true;
    // Example: value 0, target 1, step 0.4 gives 0.4, then 0.8; the gap is then 0.2 < 0.4, so it
    // snaps to 1 and returns true.
    if (std::fabs(value - target) < step) {
        value = target;
        return true;
    }
    value += target < value ? -step : step;
    return false;
}

} // namespace Quib
