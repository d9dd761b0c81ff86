#pragma once
// Keys typed into a program's window on an X server through XTest.
#include <chrono>
#include <string>

namespace Quib::Playthrough {

// Waits (up to `wait`) for a window on the display, then types the keys into
// the largest one shown as a player at the keyboard does: the pointer goes
// over it and it takes the focus, then each key goes down and up. Only keys
// whose character is their key's name ("0", "m"). A window that closes
// before it has the focus is passed over for the next one shown. False when
// no window showed, a key has no key code, or the server refused a key or
// went away.
bool TypeIntoLargestWindow(const std::string& displayName, const std::string& keys, std::chrono::milliseconds wait);

} // namespace Quib::Playthrough
