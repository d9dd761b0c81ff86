#pragma once
#include <string>

namespace Quib {

class PsdPicture;

// Whether the layout has the layer a screen is built from. A screen cannot
// be used without it: the lack is logged naming the layout's file and told
// as a missing resource is (the fatal error box, then the program ends).
bool RequireLayoutLayer(const PsdPicture& layout, const std::string& name);

} // namespace Quib
