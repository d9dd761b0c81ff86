#pragma once
#include "framework/core/Rect.h"
#include "src/ui/FadingCaption.h"

#include <string>

namespace Quib {

// The text box that follows the mouse and names what lies under it; near
// the bottom of the screen it flips above the mouse, near the edges it is
// pushed in, and it stays above a band it must keep clear.
class ToolTip : public FadingCaption {
public:
    static constexpr float kDefaultSeconds = 3.0f;

    ToolTip();

    // seconds -1: kDefaultSeconds. An empty text fades the tip out.
    void SetText(const std::u16string& newText, float seconds);
    void Draw(Graphics& g) override;

    static constexpr int kScreenMargin = 6;

    // A band the tip keeps clear of (what the board's lower edge lists): a
    // tip that would cover it stands above it. Empty (no height): none.
    Rect keepClear;
    // The picture that hangs at the pointer (an item in hand), which the tip
    // must not cover; empty: none.
    Rect heldClear;

    float flipShift = 10.0f; // leftward at full flip
    float flipLift = 0.0f;   // upward at full flip
    bool flipped = false;    // the box would reach the bottom below the mouse
    float flipAmount = 0.0f; // eases toward flipped

protected:
    void LayoutText(int widest, int textHeight) override;
    void AfterFade(float step) override;
    void Expire() override;
};

} // namespace Quib
