/*
 * Keeps the run's single hint recharge. Update advances it by the frame time, fires the installed
 * ready call once when it fills, fades the use flash and the ready glow, and turns the three
 * rings; the arrow follows the remaining charge until the recharge is full. Use empties the charge
 * and spins every ring up. GetHintTimer makes the instance on first call under the singleton lock.
 */
#include "src/ui/HintTimer.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/Singletone.h"
#include "src/GameSettings.h"
#include "src/ui/AngleSteps.h"

#include <cmath>
#include <numbers>

namespace Quib {

HintTimer::HintTimer() : wobbles{SpinWobble(0.5f), SpinWobble(0.7f), SpinWobble(0.8f)}
{
    // Negative, infinite or NaN settings all become 0, which ChargedFraction reads as always full.
    rechargeTime = GetGameIniFloat("HintTime", "Game", kDefaultRechargeTime);
    // A time of 0 (or nonsense) means every hint is ready at once.
    if (!std::isfinite(rechargeTime) || rechargeTime < 0.0f)
        rechargeTime = 0.0f;
}

float HintTimer::ChargedFraction() const
{
    if (rechargeTime <= 0.0f)
        return 1.0f;
    // Clamped so that a value past the time reads as full; 30 of 120 seconds gives 0.25.
    const float f = rechargeValue / rechargeTime;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void HintTimer::Update(float dt, bool showPulse)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(dt >= 0.0f))
        dt = 0.0f;
    // Compared with the state after the step, so the arrow reset and the ready call happen only on
    // the update that fills the charge.
    const bool wasCharged = IsCharged();
    ApproachFloat(rechargeValue, dt, rechargeTime);
    const bool charged = IsCharged();
    if (charged && !wasCharged) {
        wobbles[2].angle = 0.0f;
        wobbles[2].velocity = 0.0f;
        wobbles[2].targetVelocity = 0.0f;
        if (OnReady)
            OnReady();
    }

    ApproachFloat(usedFlash, dt, 0.0f);

    const float glowGoal = charged && showPulse ? kReadyGlow : 0.0f;
    ApproachFloat(readyGlow, dt, glowGoal);
    // Restarting the clock once the glow is gone makes the next pulse begin at its dark phase.
    if (glowGoal == 0.0f && readyGlow == 0.0f)
        pulseClock = 0.0f;

    wobbles[1].Step(dt);
    wobbles[0].Step(dt);
    if (charged) {
        wobbles[2].Step(dt);
    } else {
        // While charging, the arrow aims at the uncharged share of a turn: half charged gives pi.
        const float target = (1.0f - ChargedFraction()) * 2.0f * std::numbers::pi_v<float>;
        RotateAngleTowards(wobbles[2].angle, kArrowTurnRate * dt, target);
    }

    if (readyGlow != 0.0f)
        pulseClock += dt;
}

void HintTimer::Use()
{
    rechargeValue = 0.0f;
    usedFlash = 1.0f;
    for (SpinWobble& wobble : wobbles) {
        wobble.targetVelocity = 5.0f;
        wobble.accelerating = true;
        wobble.rate = 3.0f;
    }
}

namespace {

// The run's timer among the run's singletons: boards come and go around it,
// and it goes with the run.
class RunHintTimer : public Singletone<RunHintTimer> {
public:
    static HintTimer& Get()
    {
        std::lock_guard lock(InstanceMutex());
        RunHintTimer* instance = Instance();
        if (!instance) {
            instance = new RunHintTimer;
            SetInstance(instance);
        }
        return instance->timer;
    }
    ~RunHintTimer() override
    {
        std::lock_guard lock(InstanceMutex());
        if (Instance() == this)
            SetInstance(nullptr);
    }

private:
    RunHintTimer() = default;
    HintTimer timer;
};

} // namespace

HintTimer& GetHintTimer()
{
    return RunHintTimer::Get();
}

void HintTimer::SetReadyDelegate(const Delegate& onReady, const HintWidget* owner)
{
    OnReady = onReady;
    readyOwner = owner;
}

void HintTimer::ClearReadyDelegate(const HintWidget* owner)
{
    if (readyOwner != owner)
        return;
    OnReady = Delegate();
    readyOwner = nullptr;
}

} // namespace Quib
