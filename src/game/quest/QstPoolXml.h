#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Quib {

class QstPoolPlace;

// The pool's text in the player profile: a "Pool" root holding one
// "PoolPlace" (item = the item's full name, item_state = the state its
// picture shows) per occupied place, in place order; gaps are not kept.
// No entries: the empty text.
std::string WritePoolXml(const std::vector<QstPoolPlace>& places);

// Reads a pool text, telling `place` each place's item name and state in
// order. An empty text or another root reads nothing; a text that does not
// parse and a missing attribute are reported through the profile's XML
// error handler, and reading stops there.
void ReadPoolXml(const std::string& text,
                 const std::function<void(const char* itemName, const char* stateName)>& place);

} // namespace Quib
