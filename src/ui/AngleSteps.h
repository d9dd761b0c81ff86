#pragma once

namespace Quib {

// Turns the angle toward the target the short way round by at most step;
// true once there. The angle stays in [0, 2 pi).
bool RotateAngleTowards(float& angle, float step, float target);
// Into [0, 2 pi).
void NormalizeAngle(float& angle);

} // namespace Quib
