/*
 * Eases a velocity at rate per second toward a random target, back to zero, then toward a fresh
 * target, while the angle integrates the velocity and is wrapped into [0, 2π). The constructor
 * picks the first target, so Step can run at once.
 */
#include "src/ui/SpinWobble.h"

#include "framework/files/Random.h"

#include <cmath>
#include <numbers>

namespace Quib {

SpinWobble::SpinWobble(float amp) : amplitude(amp)
{
    PickTarget();
}

void SpinWobble::PickTarget()
{
    // A draw of 0 gives -amplitude and a draw of 32767 gives +amplitude; with amplitude 2, a draw
    // of 16384 gives about 0.0001.
    targetVelocity = -amplitude + float(Quib::rand()) / 32767.0f * 2.0f * amplitude;
    rate = baseRate;
}

void SpinWobble::Step(float dt)
{
    const float goal = accelerating ? targetVelocity : 0.0f;
    const float step = dt * rate;
    if (std::fabs(velocity - goal) <= step) {
        velocity = goal;
        if (accelerating) {
            accelerating = false;
        } else {
            accelerating = true;
            PickTarget();
        }
    } else {
        velocity += velocity < goal ? step : -step;
    }
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    angle += dt * velocity;
    if (!std::isfinite(angle))
        angle = 0.0f;
    angle = std::fmod(angle, kTurn);
    if (angle < 0.0f)
        angle += kTurn;
    // After fmod, a tiny negative angle plus 2π can round up to exactly 2π, so that case is folded
    // back to 0.
    if (angle >= kTurn)
        angle = 0.0f;
}

} // namespace Quib
