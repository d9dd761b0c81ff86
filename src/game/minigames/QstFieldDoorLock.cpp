/*
 * A hairpin lock: the hairpin turns toward the mouse, a click starts a half turn of the cylinder,
 * and Update runs each turn to its end, counts a set pin and moves the arrow target one kStep
 * further. The arrow eases toward its target, and UpdatePinLevels derives the four pins'
 * brightness from the arrow's angle. Once as many pins are set as randomValues holds, the lock is
 * solved: the arrow swings one more step, then Win runs and Reset starts the lock over.
 */
#include "src/game/minigames/QstFieldDoorLock.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {
// Half a turn in radians: each click turns the cylinder this far.
constexpr float kLockHalfTurn = 3.1415927f;
// A quarter turn: the hairpin never aims further than this to either side of straight up.
constexpr float kAimLimit = 1.5707964f;
} // namespace

QstFieldDoorLock::QstFieldDoorLock(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
}

bool QstFieldDoorLock::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    hairpin = LoadFieldPicture(context, "hairpin", this, true);
    cylinder = LoadFieldPicture(context, "round", this, true);
    arrow = LoadFieldPicture(context, "arrow", this, true);
    pins.assign(4, Pin());
    for (int k = 1; k <= 4; ++k)
        pins[size_t(k - 1)].picture = LoadFieldPicture(context, StrFormat("%02d", k), this, true);
    Reset();
    return true;
}

void QstFieldDoorLock::Reset()
{
    pinsSet = 0;
    turnsWithoutProgress = 0;
    // A won lock starts over: a kept solved flag would win (and reset) again
    // at every update.
    solved = false;
    // Called with solved already false, so the target is the empty lock's -2 kStep, and the arrow
    // set below starts there at rest.
    UpdateArrowTarget();
    UpdatePinLevels();
    lockAngle = 0.0f;
    arrowAngle = arrowTarget;
    turning = false;
    secondPhase = false;
    for (Pin& pin : pins)
        pin.level = 0.0f;
    DrawRandomValues();
}

void QstFieldDoorLock::UpdateArrowTarget()
{
    const int32_t n = std::clamp(pinsSet, 0, 10);
    // Pins set map to steps: 0 pins give -2 kStep and 4 pins give +2 kStep; solved adds one more,
    // so a won lock aims at 3 kStep.
    arrowTarget = float(n - 2) * kStep;
    if (solved)
        arrowTarget += kStep;
}

void QstFieldDoorLock::UpdatePinLevels()
{
    // The arrow angle counts pins from -2 kStep: at -0.5 kStep, a is 1.5, so pin 0 is full, pin 1
    // is half lit and the rest are dark.
    const float a = arrowAngle / kStep + 2.0f;
    const int n = int(a);
    const float f = a - float(n);
    for (size_t i = 0; i < pins.size(); ++i)
        pins[i].level = int(i) < n ? 1.0f : (int(i) == n ? f : 0.0f);
}

void QstFieldDoorLock::DrawRandomValues()
{
    randomValues.clear();
    // Update reads only how many values there are: four values mean four turns solve the lock.
    for (int i = 0; i < 4; ++i)
        randomValues.push_back(int32_t(MersenneNext() & 3));
}

void QstFieldDoorLock::AimHairpin(int px, int py)
{
    if (!hairpin || !hairpin->image)
        return;
    // The hairpin image's centre in the field's own coordinates, the same ones as px and py.
    const int cx = int(hairpin->x) + hairpin->image->width / 2 - x;
    const int cy = int(hairpin->y) + hairpin->image->height / 2 - y;
    // atan2 of the sideways and upward distances measures from straight up, clockwise positive: a
    // point straight above gives 0, and one level to the right gives a quarter turn, the clamp's
    // edge.
    aim = std::clamp(float(std::atan2(double(px - cx), double(cy - py))), -kAimLimit, kAimLimit);
}

void QstFieldDoorLock::OnMouseMove(int px, int py)
{
    QstFieldMinigame::OnMouseMove(px, py);
    AimHairpin(px, py);
}

void QstFieldDoorLock::OnInnerMouseDown(int px, int py, int button, int clicks) { TurnLock(px, py, button, clicks); }

void QstFieldDoorLock::TurnLock(int, int, int, int)
{
    // Clicks during a turn or after the solve do nothing.
    if (turning || solved)
        return;
    turning = true;
    PlaySoundEffect("lockturn");
    // Both phases aim at the same angle, so the second phase ends at the first update after the
    // first one does.
    firstTarget = secondTarget = lockAngle + kLockHalfTurn;
    ++turnsWithoutProgress;
    secondPhase = false;
    UpdateArrowTarget();
}

void QstFieldDoorLock::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    if (solved) {
        // At 0.5 per second the last kStep takes about 0.7 seconds before the win.
        if (ApproachFloat(arrowAngle, 0.5f * seconds, arrowTarget)) {
            Win();
            Reset();
        }
        UpdatePinLevels();
        return;
    }
    if (turning) {
        const float target = secondPhase ? secondTarget : firstTarget;
        // At 3 per second a half turn of about 3.14 takes about a second.
        if (ApproachFloat(lockAngle, 3.0f * seconds, target)) {
            if (!secondPhase) {
                secondPhase = true;
                ++pinsSet;
                turnsWithoutProgress = 0;
                PlaySoundEffect("turn_right");
                UpdateArrowTarget();
            } else {
                turning = false;
                secondPhase = false;
                // Checked only when a turn ends, so the last pin's turn plays through before the
                // lock counts as solved.
                if (pinsSet >= int32_t(randomValues.size())) {
                    solved = true;
                    UpdateArrowTarget();
                }
            }
        }
    } else {
        // The hairpin follows the aim only between turns; during a turn it holds its angle.
        ApproachFloat(hairpinAngle, 10.0f * seconds, aim);
    }
    ApproachFloat(arrowAngle, 0.5f * seconds, arrowTarget);
    UpdatePinLevels();
}

void QstFieldDoorLock::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    g.SaveState();
    const Color base = BeginPuzzlePass(g);
    g.colorizeImages = true;
    if (cylinder && cylinder->image)
        g.DrawImageRotatedAbout(cylinder->image.get(), float(int(cylinder->x - float(x))),
                                float(int(cylinder->y - float(y))), float(cylinder->image->width / 2),
                                float(cylinder->image->height / 2), nullptr, -lockAngle);
    for (const Pin& pin : pins) {
        if (pin.level == 0.0f)
            continue;
        // A pin's level becomes its alpha, so a half-set pin shows half faded.
        g.color = MultiplyColors(base, ColorWithAlpha(pin.level, Color::White));
        DrawPicture(g, pin.picture);
    }
    g.color = base;
    if (arrow && arrow->image && hairpin && hairpin->image) {
        // The hairpin's centre relative to the arrow picture's corner, so the arrow pivots on the
        // hairpin.
        const float cx = float(int(hairpin->x) + hairpin->image->width / 2 - int(arrow->x));
        const float cy = float(int(hairpin->y) + hairpin->image->height / 2 - int(arrow->y));
        // The drawn angle stops at 2 kStep, so the solved swing to 3 kStep only times the win and
        // is not seen.
        g.DrawImageRotatedAbout(arrow->image.get(), float(int(arrow->x - float(x))),
                                float(int(arrow->y - float(y))), cx, cy, nullptr,
                                -std::min(arrowAngle, 2.0f * kStep));
    }
    // The jitter's offsets shift the hairpin, truncated to whole pixels.
    if (hairpin && hairpin->image)
        g.DrawImageRotatedAbout(hairpin->image.get(), float(int(hairpin->x - float(x)) + int(jitter.offsetX)),
                                float(int(hairpin->y - float(y)) + int(jitter.offsetY)),
                                float(hairpin->image->width / 2), float(hairpin->image->height / 2), nullptr,
                                -hairpinAngle);
    g.RestoreState();
}

} // namespace Quib
