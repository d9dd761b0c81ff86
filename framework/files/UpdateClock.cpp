/*
 * Keeps game time in one process-wide counter that only Advance moves.
 */
#include "framework/files/UpdateClock.h"

namespace Quib {

namespace {

uint64_t gUpdateClockMs = 0;

} // namespace

uint64_t UpdateClock::Milliseconds()
{
    return gUpdateClockMs;
}

void UpdateClock::Advance(uint32_t ms)
{
    gUpdateClockMs += ms;
}

} // namespace Quib
