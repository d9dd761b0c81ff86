/*
 * Keeps one fading text label per exit of the field and draws it. CollectExitTargets gathers each
 * item state whose click leads away, with its destination; SyncExitLabels consumes that list,
 * marking existing labels present or absent and appending labels for new states. UpdateExitLabels
 * moves each label's alpha and hoverLevel towards their targets and drops labels that are hidden
 * and fully faded. ExitLabelHitTest sets the hovered flags that ClickExitLabel, the fading and the
 * drawing read, and ClearExitLabelHover makes every label fade out.
 */
#include "src/game/quest/QstField.h"

#include "framework/files/FloatTransformer.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/Layer/QstLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

QstField::ExitTargets QstField::CollectExitTargets()
{
    ExitTargets exits;
    for (const auto& layer : layers) {
        std::string destination;
        QstItemState* state = layer->GetExitTarget(destination);
        if (!state)
            continue;
        // A state named by several layers is kept once, with the destination of the first layer
        // that names it.
        const bool known = std::any_of(exits.begin(), exits.end(), [&](const auto& e) { return e.first == state; });
        if (!known)
            exits.emplace_back(state, destination);
    }
    return exits;
}

// Matched targets are erased as they are found, so what remains afterwards are states without a
// label; targets is empty on return.
void QstField::SyncExitLabels(ExitTargets& targets)
{
    for (QstFieldExitLabel& label : exitLabels) {
        label.present = false;
        auto found = std::find_if(targets.begin(), targets.end(), [&](const auto& e) { return e.first == label.state; });
        if (found != targets.end()) {
            label.present = true;
            targets.erase(found);
        }
    }
    for (const auto& [state, destination] : targets) {
        QstFieldExitLabel label;
        label.state = state;
        label.destination = destination;
        // The label text is the localized string keyed by the destination in the Scenes section.
        label.text = Lang::Instance()("Scenes", destination);
        exitLabels.push_back(std::move(label));
    }
    targets.clear();
}

void QstField::UpdateExitLabels(float seconds)
{
    for (auto it = exitLabels.begin(); it != exitLabels.end();) {
        QstFieldExitLabel& label = *it;
        // A label shows only while its state is still an exit and either it is hovered or all
        // labels are to be shown.
        const bool shown = label.present && (label.hovered || showAllExitLabels);
        // Both levels move by a step of 3 × seconds towards 0 or 1.
        ApproachFloat(label.hoverLevel, 3.0f * seconds, label.hovered ? 1.0f : 0.0f);
        ApproachFloat(label.alpha, 3.0f * seconds, shown ? 1.0f : 0.0f);
        // A label is erased only once it is hidden and its alpha has reached exactly 0, so absent
        // labels fade out before they go.
        if (!shown && label.alpha == 0.0f)
            it = exitLabels.erase(it);
        else
            ++it;
    }
}

// Returns the exit layer's rectangle as it is, or the state's bounding rectangle moved into field
// coordinates; no state gives an empty rectangle.
FRect QstField::GetExitLabelRect(const QstFieldExitLabel& label) const
{
    if (!label.state)
        return FRect();
    if (label.state->exitLayer)
        return label.state->exitLayer->GetRect();
    // The bounding rectangle is in scene coordinates; labels live in the
    // field's.
    FRect r = label.state->GetBoundingRect();
    // An empty rectangle is left at its position rather than shifted.
    if (r.width != 0.0f || r.height != 0.0f) {
        r.x -= float(x);
        r.y -= float(y);
    }
    return r;
}

// Hit area is a circle around the rectangle's centre with half the diagonal as radius, e.g. a 60
// by 80 rectangle has radius 50, so a point 30 and 40 pixels off still hits; every label is
// updated, so several can be hovered at once.
bool QstField::ExitLabelHitTest(int px, int py)
{
    bool any = false;
    for (QstFieldExitLabel& label : exitLabels) {
        const FRect r = GetExitLabelRect(label);
        const int cx = int(r.x + r.width * 0.5f);
        const int cy = int(r.y + r.height * 0.5f);
        const double dx = double(px - cx);
        const double dy = double(py - cy);
        const double radius2 = (double(r.width) * r.width + double(r.height) * r.height) * 0.25;
        label.hovered = radius2 >= dx * dx + dy * dy;
        any = any || label.hovered;
    }
    return any;
}

bool QstField::ClickExitLabel()
{
    for (QstFieldExitLabel& label : exitLabels) {
        // The first label that is hovered, present and has a state takes the click.
        if (label.hovered && label.present && label.state) {
            label.state->OnClick();
            return true;
        }
    }
    return false;
}

void QstField::ClearExitLabelHover()
{
    // Marking every label absent makes UpdateExitLabels fade them all out and erase them.
    showAllExitLabels = false;
    for (QstFieldExitLabel& label : exitLabels) {
        label.present = false;
        label.hovered = false;
    }
}

void QstField::DrawExitLabels(Graphics& g)
{
    for (const QstFieldExitLabel& label : exitLabels) {
        if (!label.state)
            continue;
        const Color labelColor =
            MultiplyColors(g.color, Color(255, 255, 255, std::clamp(int(label.alpha * 255.0f), 0, 255)));
        // Labels whose alpha rounds to 0 draw nothing, not even their exit layer or door picture.
        if (labelColor.alpha == 0)
            continue; // a label faded out shows nothing
        g.SaveState();
        g.color = labelColor;
        g.colorizeImages = true;
        Font* font = FONT_TEXT_BOLD;
        g.font = font;
        const int ascent = font ? font->Ascent() : 0;
        int anchorX = 0;
        int anchorY = 0;
        QstFieldItemLayer* exitLayer = label.state->exitLayer;
        if (exitLayer && exitLayer->GetLayer()) {
            const FRect r = exitLayer->GetRect();
            // Hover grows the exit picture: hoverLevel 0 gives scale 1.1 and hoverLevel 1 gives
            // sin(pi/2) = 1 and scale 1.2.
            const float s = 1.0f + 0.2f * (0.5f + 0.5f * std::sin(label.hoverLevel * std::numbers::pi_v<float> / 2.0f));
            DrawTransform transform;
            transform.Scale(s, s);
            transform.Translate(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
            exitLayer->GetLayer()->Draw(g, transform, nullptr);
            anchorX = int(r.x + r.width * 0.5f);
            anchorY = int(r.y + r.height);
            // Text anchored below a picture reaching past y 700 is moved above it, ascent plus 20
            // pixels over its top.
            if (anchorY > 700)
                anchorY = int(r.y - float(ascent) - 20.0f);
        } else {
            const FRect r = GetExitLabelRect(label);
            const int cx = int(r.x + r.width * 0.5f);
            const int cy = int(r.y + r.height * 0.5f);
            Image* door = IMAGE_CURSOR_DOOR;
            const int doorW = door ? door->width : 0;
            const int doorH = door ? door->height : 0;
            // Without a door image the anchor falls back to the rectangle's centre.
            if (door)
                g.DrawImageAt(door, cx - doorW / 2, cy - doorH / 2);
            anchorX = cx;
            anchorY = cy + doorH / 2;
        }
        if (font && !label.text.empty()) {
            const Color base = g.color;
            const int textX = anchorX - g.TextWidth(label.text) / 2;
            const int baseline = anchorY + ascent + 5;
            // Four copies offset diagonally by one pixel in a translucent dark colour form an
            // outline behind the main text.
            g.color = MultiplyColors(Color(43, 14, 0, 102), base);
            g.DrawText(label.text, textX - 1, baseline - 1);
            g.DrawText(label.text, textX + 1, baseline - 1);
            g.DrawText(label.text, textX - 1, baseline + 1);
            g.DrawText(label.text, textX + 1, baseline + 1);
            g.color = MultiplyColors(Color(255, 243, 152, 255), base);
            g.DrawText(label.text, textX, baseline);
        }
        g.RestoreState();
    }
}

} // namespace Quib
