#pragma once
#include <cstdint>

namespace Quib {

// The game's own time. It moves by one update step with every update frame
// the application runs and never with the wall clock, so a recorded run
// sees the same times when it is replayed at any pace, fast-forwarded or
// slowed down. The real clock only paces the updates. Main thread only.
class UpdateClock {
public:
    // Game time so far.
    static uint64_t Milliseconds();
    // One update frame of `ms` milliseconds has run.
    static void Advance(uint32_t ms);
};

} // namespace Quib
