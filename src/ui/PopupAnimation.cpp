/*
 * Shared appear and close animation for popups. A progress from 0 to 1, stepped by a fixed amount
 * each update, sets the scale, grey and alpha of everything drawn. A popup that closes to 0 is
 * detached and queued for deletion.
 */
#include "src/ui/PopupAnimation.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetApp.h"
#include "src/GameResources.h"
#include "src/ui/ScaleButton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

namespace {

int PopupAlphaOf(float p)
{
    return std::clamp(int(p * 255.0f), 0, 255);
}

int GreyOf(float p)
{
    return std::clamp(100 + int(155.0f * p), 0, 255);
}

} // namespace

float PopupAppearScale(float p)
{
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
    // Overshoots, then settles: p 0.4 gives 1.2 sin(pi/4), about 0.85; p 0.9 gives 1.1; both
    // branches give 1.2 at 0.8.
    if (p < 0.8f)
        return 1.2f * std::sin(p / 0.8f * kHalfPi);
    return 1.0f + 0.1f * (1.0f + std::cos((p - 0.8f) / 0.2f * std::numbers::pi_v<float>));
}

Color PopupAppearColor(float p)
{
    const int grey = GreyOf(p);
    return ColorWithAlpha(p, Color(grey, grey, grey, 255));
}

void ApplyPopupTransform(Graphics& g, float p, int width, int height)
{
    g.colorizeImages = true;
    const int grey = GreyOf(p);
    g.color = Color(grey, grey, grey, PopupAlphaOf(p));

    const float s = PopupAppearScale(p);
    g.scaleX = s;
    g.scaleY = s;
    // The scale origin is the popup's centre, in destination coordinates.
    g.scaleOrigX = g.transX + float(width) * 0.5f;
    g.scaleOrigY = g.transY + float(height) * 0.5f;

    Rect& clip = g.clipRect;
    const int w = clip.width, h = clip.height;
    if (w <= 0 || h <= 0)
        return; // nothing may be drawn: widening would open a pixel
    // The clip at least doubles, growing by W about its centre: w 100 at scale 1.2 gives W 121, so
    // x moves back 60 and the width becomes 221.
    const int W = std::max(w, int(s * float(w)) + 1);
    const int H = std::max(h, int(s * float(h)) + 1);
    clip.x -= W / 2;
    clip.y -= H / 2;
    clip.width = w + W;
    clip.height = h + H;
    // The widened clip may reach past the picture drawn into.
    const Image* dest = g.destImage;
    // Without a destination picture the clip becomes empty.
    clip = clip.Intersection(Rect(0, 0, dest ? dest->width : 0, dest ? dest->height : 0));
}

Color DrawPopupHeading(Graphics& g, const std::u16string& text, const Rect& rect, Color colour)
{
    const Color tinted = MultiplyColors(g.color, colour);
    g.SaveState();
    g.color = tinted;
    g.font = FONT_HEAD;
    if (g.font)
        g.DrawText(text, rect.x + rect.width - g.TextWidth(text), CentredBaseline(rect, g.font));
    g.RestoreState();
    return tinted;
}

bool StepPopupProgress(float& progress, float target)
{
    // The step is per update, not per unit of time, so going from 0 to 1 takes 34 updates.
    return ApproachFloat(progress, kPopupAppearStep, target);
}

bool StepPopupOrRemove(Widget& popup, float& progress, float target)
{
    // True only on arriving at a target of 0; after that the caller must treat the popup as gone.
    if (!StepPopupProgress(progress, target) || target != 0.0f)
        return false;
    RemoveAndDeleteWidget(&popup);
    return true;
}

void RemoveAndDeleteWidget(Widget* widget)
{
    if (!widget)
        return;
    if (widget->parent)
        widget->parent->DetachChild(widget);
    if (WidgetApp* app = TheWidgetApp()) {
        app->QueueDeferredDelete(widget);
        return;
    }
    // Deleting here would pull the widget from under its own caller.
    ProcessLog::GetInstance()->LogInfo("No application to delete a closed widget; it stays detached");
}

void AnimatePopupButton(const Widget& popup, ScaleButton* button, float p)
{
    if (!button)
        return;
    // Scaled about the popup's centre, in the popup's coordinates.
    button->SetScale(PopupAppearScale(p), true, popup.width / 2, popup.height / 2);
    button->color = PopupAppearColor(p);
}

} // namespace Quib
