#pragma once
#include <cstdint>

namespace Quib {

// The size the game is drawn at; the display fits it into the window or
// the screen.
inline constexpr int32_t kDesignWidth = 1024;
inline constexpr int32_t kDesignHeight = 768;

} // namespace Quib
