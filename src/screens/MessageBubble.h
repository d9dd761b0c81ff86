#pragma once
#include "framework/core/Rect.h"
#include "src/ui/FadingCaption.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quib {

class Image;
class PsdPicture;

// Seconds a text stays shown: "TimePerStringAdd" + "TimePerChar" x its
// length (res\game.ini [Game], defaults 1.0 and 0.1, read once).
float TextDisplayTime(const std::u16string& text);

// The hero's speech bubble: the layout's "bubble" picture stretched about
// the text, growing upward from its bottom-left anchor, or where the board
// places it clear of what it speaks of. Clicks go through it to the scene.
class MessageBubble : public FadingCaption {
public:
    MessageBubble() = default;

    // Takes the picture of the layer "bubble" (which is no longer drawn by
    // the layout) and anchors the bubble at its bottom-left corner.
    void LoadLayout(PsdPicture& layout);
    // seconds -1: TextDisplayTime of the text. An empty text fades it out.
    void Show(const std::u16string& newText, float seconds);

    void Draw(Graphics& g) override;
    bool AcceptsPoint(int px, int py) override;

    Image* picture = nullptr; // the layout's
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    // The board's choice of place for a bubble of that size (its top-left
    // corner, given the anchor's place); unset: the anchor's.
    std::function<Point(const Rect& atAnchor)> place;

protected:
    void LayoutText(int widest, int textHeight) override;
    void Expire() override;
};

} // namespace Quib
