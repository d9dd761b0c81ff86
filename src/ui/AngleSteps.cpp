/*
 * Keeps angles in radians within [0, 2 pi) and turns one toward a target along the shorter arc,
 * using ApproachFloat for the step.
 */
#include "src/ui/AngleSteps.h"

#include "framework/files/FloatTransformer.h"

#include <cmath>

namespace Quib {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

} // namespace

void NormalizeAngle(float& angle)
{
    // A non-finite angle would never leave the loops below.
    if (!std::isfinite(angle)) {
        angle = 0.0f;
        return;
    }
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    while (angle < 0.0f)
        angle += kTwoPi;
}

bool RotateAngleTowards(float& angle, float step, float target)
{
    if (angle == target)
        return true;
    // Moving the target by a full turn makes the approach take the short way: from 0.2 toward 6.0
    // the target becomes about -0.28, and normalizing brings the angle back near 6.0.
    if (std::fabs(angle - target) > kPi) {
        if (target < angle)
            target += kTwoPi;
        else
            target -= kTwoPi;
    }
    const bool arrived = ApproachFloat(angle, step, target);
    NormalizeAngle(angle);
    return arrived;
}

} // namespace Quib
