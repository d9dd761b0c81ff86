#pragma once
#include <string>

namespace Quib {

class QstItemState;

// The label of one exit of a field: the destination's name under the
// exit's highlight.
struct QstFieldExitLabel {
    QstItemState* state = nullptr; // at most one label per state
    std::string destination;       // the key of the text in section "Scenes"
    std::u16string text;
    float alpha = 0.0f;
    bool present = true;
    bool hovered = false;
    float hoverLevel = 0.0f;
};

} // namespace Quib
