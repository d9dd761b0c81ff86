/*
 * Keeps one shared frame time, the average of a window of recent samples taken from the update
 * clock. Reset refills the window, and each Step adds one sample.
 */
#include "framework/files/FrameTimer.h"

#include "framework/files/UpdateClock.h"

#include <cstddef>

namespace Quib {

FrameTimer& FrameTimer::GetInstance()
{
    static FrameTimer instance;
    return instance;
}

void FrameTimer::Reset()
{
    lastMs = UpdateClock::Milliseconds();
    defaultFrameTime = 0.03f;
    limit = 20;
    samples.assign(size_t(limit), defaultFrameTime);
    average = defaultFrameTime;
}

float FrameTimer::Step()
{
    const uint64_t now = UpdateClock::Milliseconds();
    // A clock that has not advanced, or has gone back, counts as 0 s; the scale multiplies the
    // rest.
    const double seconds = double(now > lastMs ? now - lastMs : 0) / 1000.0 * double(scale);
    const float sample = seconds > kMaxSample ? kMaxSample : float(seconds);
    samples.push_back(sample);
    // A limit of 0 or less still keeps one sample.
    while (samples.size() > size_t(limit > 0 ? limit : 1))
        samples.pop_front();
    double sum = 0.0;
    for (float s : samples)
        sum += s;
    average = float(sum / double(samples.size()));
    lastMs = now;
    return average;
}

} // namespace Quib
