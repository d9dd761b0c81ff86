/*
 * Implements the caption's text exchange and fading. SetCaption queues a new text, and ShowPending
 * swaps it in and measures it for the subclass. Update fades the old text out before a swap and
 * steps the display time toward Expire.
 */
#include "src/ui/FadingCaption.h"

#include "framework/app/QuibAppBase.h"
#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "src/GameResources.h"

namespace Quib {

void FadingCaption::SetCaption(const std::u16string& newText, float seconds)
{
    displayTime = seconds;
    textEmpty = newText.empty();
    // Giving the shown text again cancels any text that was waiting.
    if (newText == text) {
        pendingText.clear();
        return;
    }
    pendingText = newText;
    // A new text waits for the shown one to fade out. A new empty text is never stored as pending,
    // so Update only fades the shown text out through textEmpty.
    if (text.empty())
        ShowPending();
}

void FadingCaption::ShowPending()
{
    alpha = 0.0f;
    text = pendingText;
    pendingText.clear();
    // This Graphics has no target and only measures the wrapped size with the caption's font.
    Graphics measuring(nullptr);
    measuring.font = FONT_CORBEL;
    if (gQuibAppBase)
        measuring.clipRect = Rect(0, 0, gQuibAppBase->Screen().AppWidth(), gQuibAppBase->Screen().AppHeight());
    int widest = 0;
    const int textHeight = measuring.MeasureWrappedText(kWrapWidth, text, -1, &widest);
    LayoutText(widest, textHeight);
    Invalidate();
}

void FadingCaption::Update(float dt)
{
    if (text.empty())
        return;
    const float step = kFadeRate * dt;
    if (!pendingText.empty()) {
        alpha -= step;
        if (alpha <= 0.0f)
            ShowPending();
    } else {
        // At kFadeRate 10, a full fade takes a tenth of a second.
        ApproachFloat(alpha, step, textEmpty ? 0.0f : 1.0f);
    }
    AfterFade(step);
    if (ApproachFloat(displayTime, dt, 0.0f))
        Expire();
    Invalidate();
}

void FadingCaption::DrawOutlinedText(Graphics& g, int textX, int textY, int wrapWidth)
{
    // Text takes the colour as it is; tinting its glyphs again would square it.
    g.colorizeImages = false;
    g.font = FONT_CORBEL;
    // The outline uses 60 percent of the text's alpha.
    g.color = ColorWithAlpha(alpha * 0.6f, Color(kOutlineColor));
    for (int dx : {-1, 1})
        for (int dy : {-1, 1})
            g.DrawWrappedText(text, Rect(textX + dx, textY + dy, wrapWidth, 0), -1, -1, nullptr);
    g.color = ColorWithAlpha(alpha, Color(kTextColor));
    g.DrawWrappedText(text, Rect(textX, textY, wrapWidth, 0), -1, -1, nullptr);
}

} // namespace Quib
