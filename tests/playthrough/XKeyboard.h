#pragma once
// Keys typed into a program's window on an X server through XTest.
#include <chrono>
#include <string>

namespace Quib::Playthrough {

// Waits (up to `wait`) for a window on the display, then types the keys into
// the largest one shown as a player at the keyboard does: the pointer goes
// over it and it takes the focus, then each key goes down and up. Only keys
// whose character is their key's name ("0", "m"). False when no window
// showed or a key has no key code.
bool TypeIntoLargestWindow(const std::string& displayName, const std::string& keys, std::chrono::milliseconds wait);

} // namespace Quib::Playthrough
