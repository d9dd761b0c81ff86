/*
 * Drives a layer's flash cycle. Step advances a clock, and each time ApproachFloat returns true it
 * moves the state from Dark to FlashIn, Flicker, FadeOut and back to Dark, with a random wait in
 * the dark. It then sets alpha for the current state. The layer is kept out of normal drawing, so
 * its owner draws it with alpha.
 */
#include "src/screens/FlashingLayer.h"

#include "framework/files/FloatRange.h"
#include "framework/files/FloatTransformer.h"
#include "src/PsdPictureLayer.h"

#include <cmath>
#include <numbers>

namespace Quib {

FlashingLayer::FlashingLayer(PsdPictureLayer* flashLayer) : layer(flashLayer)
{
    // The first dark wait has its own random range.
    duration = FloatRange{kFirstWaitMin, kFirstWaitMax}.Random();
    if (layer)
        layer->drawn = false;
}

void FlashingLayer::Step()
{
    if (ApproachFloat(clock, kClockStep, duration)) {
        clock = 0.0f;
        switch (state) {
        case Dark:
            state = FlashIn;
            duration = kFlashInTime;
            break;
        case FlashIn:
            state = Flicker;
            duration = kFlickerTime;
            break;
        case Flicker:
            state = FadeOut;
            duration = kFadeOutTime;
            break;
        default:
            state = Dark;
            duration = FloatRange{kWaitMin, kWaitMax}.Random();
            break;
        }
    }
    const float pi = std::numbers::pi_v<float>;
    switch (state) {
    case FlashIn:
        // A quarter sine wave takes alpha from 0 to 1.
        alpha = std::sin(clock * pi / 2.0f / duration);
        break;
    case Flicker:
        // Over two cosine periods, alpha runs from 1.2 at the start down to 0.4 and back.
        alpha = 1.0f - 0.4f * (0.5f - std::cos(clock * 4.0f * pi / duration));
        break;
    case FadeOut:
        // Alpha falls in a straight line from 1 to 0.
        alpha = 1.0f - clock / duration;
        break;
    default:
        alpha = 0.0f;
        break;
    }
}

} // namespace Quib
