/*
 * Runs the safe. The combination read from XML must be one to ten distinct digits. Mouse moves
 * find the digit spot under the cursor. A click adds that digit to the entered code and queues the
 * dial angle that points at it; the spot stays pressed until Reset. Update fades the spots and
 * turns the dial through the queued angles one at a time. Once the last angle is reached and the
 * code is full, Update compares it with the combination and either wins or resets. Save stores the
 * entered code and the final dial angle, and load checks both before restoring them.
 */
#include "src/game/minigames/QstFieldSeif.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include <cmath>

namespace Quib {

QstFieldSeif::QstFieldSeif(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
    skipShown = false;
}

bool QstFieldSeif::IsValidCombination(const std::string& text)
{
    // More than ten characters can never be distinct digits.
    if (text.empty() || text.size() > 10)
        return false;
    bool seen[10] = {};
    for (char c : text) {
        // seen is indexed by digit value: "1231" fails at its second '1'.
        if (c < '0' || c > '9' || seen[c - '0'])
            return false;
        seen[c - '0'] = true;
    }
    return true;
}

bool QstFieldSeif::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    if (!element.GetAttr("combination", combination))
        return false;
    // Every digit can be entered once per attempt: a code with a repeated
    // digit (or none, or another character) could never be entered.
    if (!IsValidCombination(combination)) {
        // The scene name is only used in the message and is empty when there is no scene.
        const std::string sceneName = scene ? scene->GetSceneName() : std::string();
        return element.ReportError(StrFormat("Safe \"%s\" of scene \"%s\": combination \"%s\" must be digits "
                                             "0-9, each at most once",
                                             name, sceneName, combination));
    }
    dial = LoadFieldPicture(context, "r", this, true);
    // Ten spots, indexed by digit, with pictures "00_ac" to "09_ac". A picture that is not found
    // leaves that spot's picture null.
    digits.assign(10, DigitSpot());
    for (int digit = 0; digit < 10; ++digit)
        digits[size_t(digit)].picture = LoadFieldPicture(context, StrFormat("%02d_ac", digit), this, true);
    hovered = -1;
    return true;
}

void QstFieldSeif::OnMouseMove(int px, int py)
{
    QstFieldMinigame::OnMouseMove(px, py);
    hovered = -1;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The first spot in digit order whose picture is hit becomes the hovered one.
        if (PictureHitAt(digits[i].picture, px, py)) {
            hovered = int(i);
            break;
        }
    }
}

void QstFieldSeif::OnMouseLeave()
{
    QstFieldMinigame::OnMouseLeave();
    hovered = -1;
}

float QstFieldSeif::AngleOfDigit(int digit) const
{
    // Gives angle 0 for a digit out of range or when either picture or image is missing.
    if (digit < 0 || digit >= int(digits.size()))
        return 0.0f;
    const MinigamePicture* spot = digits[size_t(digit)].picture;
    if (!spot || !spot->image || !dial || !dial->image)
        return 0.0f;
    const float spotX = spot->x + float(spot->image->width) * 0.5f;
    const float spotY = spot->y + float(spot->image->height) * 0.5f;
    const float dialX = dial->x + float(dial->image->width) * 0.5f;
    const float dialY = dial->y + float(dial->image->height) * 0.5f;
    // The x difference comes first, so the angle is measured from the +y axis. A spot straight
    // above the dial centre gives atan2(0, positive) = 0, and a spot straight to its right gives
    // -pi/2.
    return float(std::atan2(dialX - spotX, dialY - spotY));
}

void QstFieldSeif::OnMouseDownButton(int px, int py, int button, int count)
{
    QstFieldMinigame::OnMouseDownButton(px, py, button, count);
    for (size_t i = 0; i < digits.size(); ++i) {
        // Only the hovered spot reacts, and only when it is not yet pressed, so each digit can be
        // entered once per attempt.
        if (int(i) != hovered || digits[i].pressed)
            continue;
        // The spot is marked pressed only when the digit was accepted; once the code is full, a
        // click does nothing.
        digits[i].pressed = AppendDigit(int(i), AngleOfDigit(int(i)));
        if (digits[i].pressed)
            PlaySoundEffect("safe_turn");
    }
}

bool QstFieldSeif::AppendDigit(int digit, float angle)
{
    if (entered.size() >= combination.size())
        return false;
    entered += char('0' + digit);
    dialTargets.push_back(angle);
    return true;
}

void QstFieldSeif::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    for (size_t i = 0; i < digits.size(); ++i) {
        DigitSpot& spot = digits[i];
        // Pressed spots fade towards 1, hovered ones towards 0.5 and the rest towards 0, at 3 per
        // second: a full fade from 0 to 1 takes a third of a second.
        const float target = spot.pressed ? 1.0f : (int(i) == hovered ? 0.5f : 0.0f);
        ApproachFloat(spot.fade, 3.0f * seconds, target);
    }
    // The dial turns at 5 radians per second.
    const float step = 5.0f * seconds;
    if (dialTargets.empty()) {
        // With nothing queued, the dial turns back to 0.
        RotateAngleTowards(dialAngle, step, 0.0f);
        return;
    }
    // Waits until the dial has reached the front target.
    if (!RotateAngleTowards(dialAngle, step, dialTargets.front()))
        return;
    // Reached targets are dropped, except the last one, which stays queued so the dial holds still
    // on it.
    if (dialTargets.size() > 1) {
        dialTargets.pop_front();
        return;
    }
    // With a partial code, the dial rests on the last digit entered.
    if (entered.size() != combination.size())
        return;
    if (entered == combination) {
        PlaySoundEffect("safe_open");
        Win();
        // After a win, spots and dial go back to their start at once.
        Reset(true);
    } else {
        PlaySoundEffect("wrong_turn");
        // After a wrong code the fades and the angle are kept, so the spots fade out and the empty
        // queue turns the dial back to 0.
        Reset(false);
    }
}

void QstFieldSeif::Reset(bool withFades)
{
    entered.clear();
    for (DigitSpot& spot : digits) {
        spot.pressed = false;
        if (withFades)
            spot.fade = 0.0f;
    }
    dialTargets.clear();
    if (withFades)
        dialAngle = 0.0f;
}

void QstFieldSeif::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    g.SaveState();
    const Color base = BeginPuzzlePass(g);
    g.colorizeImages = true;
    for (const DigitSpot& spot : digits) {
        // Spots that have fully faded are not drawn.
        if (spot.fade == 0.0f)
            continue;
        g.color = MultiplyColors(base, ColorWithAlpha(spot.fade, Color::White));
        DrawPicture(g, spot.picture);
    }
    g.color = base;
    if (dial && dial->image)
        DrawPictureRotated(g, dial, dialAngle, float(dial->image->width) * 0.5f, float(dial->image->height) * 0.5f);
    g.RestoreState();
}

bool QstFieldSeif::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    element.SetAttr(entered, "cur_combination");
    // Saves where the dial is headed, not where it is, so a load resumes as if every queued turn
    // had finished.
    SetAttrFloat(element, "ang", dialTargets.empty() ? dialAngle : dialTargets.back());
    return true;
}

bool QstFieldSeif::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    // Without a saved code nothing is restored, and the opened flag is left alone.
    if (!element.HasAttr("cur_combination"))
        return true;
    if (openedFlag)
        *openedFlag = true;
    std::string code;
    float angle = 0.0f;
    if (!element.GetAttr("cur_combination", code) || !element.GetAttrFloatOpt("ang", angle))
        return false;
    // A saved code is only taken when it could have been entered: digits,
    // none twice, no longer than the combination.
    if ((!code.empty() && !IsValidCombination(code)) || code.size() > combination.size() || !std::isfinite(angle)) {
        QUIB_LOG_ERROR("Safe \"%s\": saved code \"%s\" does not fit; the safe starts over", name, code);
        Reset(true);
        return true;
    }
    Reset(true);
    entered = code;
    for (char c : entered) {
        // The checks above make every character a digit, so the index is always in range 0 to 9.
        DigitSpot& spot = digits[size_t(c - '0')];
        spot.pressed = true;
        spot.fade = 1.0f;
    }
    // The dial is put straight onto its single target instead of turning there from 0.
    NormalizeAngle(angle);
    dialAngle = angle;
    dialTargets.push_back(angle);
    return true;
}

} // namespace Quib
