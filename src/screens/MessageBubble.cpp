/*
 * Shows a speech bubble built from a layout's "bubble" layer, sized around the caption text and
 * growing upward from a fixed bottom-left anchor. LoadLayout must run first, since it sets the
 * picture and anchor that every other method reads. Show, Expire and a click all go through
 * SetCaption, and the empty text is what collapses or fades the bubble. Hit tests read the
 * picture's alpha through the same nine-slice mapping Draw uses.
 */
#include "src/screens/MessageBubble.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameSettings.h"
#include "src/game/PsdPicture.h"

namespace Quib {

// With the defaults, a 20-character text stays 1.0 + 0.1 × 20 = 3.0 seconds.
float TextDisplayTime(const std::u16string& text)
{
    // Static, so the ini is read on the first call only and later edits are not seen.
    static const float perString = GetGameIniFloat("TimePerStringAdd", "Game", 1.0f);
    static const float perChar = GetGameIniFloat("TimePerChar", "Game", 0.1f);
    return perString + perChar * float(text.size());
}

void MessageBubble::LoadLayout(PsdPicture& layout)
{
    PsdPictureLayer* layer = layout.FindLayer("bubble");
    if (!layer) {
        ProcessLog::GetInstance()->LogInfo("Message bubble: the layout %s has no layer \"bubble\"",
                                           layout.directory.c_str());
        return;
    }
    // The bubble keeps the layout's image and does not own it.
    picture = layer->image;
    // Hidden so the layout no longer paints the picture; the bubble draws it instead.
    layer->drawn = false;
    anchorX = layer->x;
    // The anchor is the layer's bottom edge; with no image it falls back to the top.
    anchorY = layer->y + (picture ? picture->height : 0);
    SetBounds(anchorX, anchorY, 0, 0);
}

void MessageBubble::Show(const std::u16string& newText, float seconds)
{
    SetCaption(newText, seconds == -1.0f ? TextDisplayTime(newText) : seconds);
}

void MessageBubble::LayoutText(int widest, int textHeight)
{
    // An empty text collapses the bubble to a zero-size point at the anchor.
    if (text.empty()) {
        SetBounds(anchorX, anchorY, 0, 0);
        return;
    }
    // With textHeight 20 and widest 100, h is 65, so the bubble spans anchorY − 65 to anchorY and
    // is 127 wide.
    const int h = textHeight + 35 + 10;
    SetBounds(anchorX, anchorY - h, widest + 15 + 10 + 2, h);
}

void MessageBubble::Expire()
{
    Show(std::u16string(), -1.0f);
}

void MessageBubble::Draw(Graphics& g)
{
    // The picture is tinted white at the caption's alpha, so it fades together with the text.
    g.colorizeImages = true;
    g.color = ColorWithAlpha(alpha, Color::White);
    g.DrawImageNineSlice(Rect(0, 0, width, height), picture);
    DrawOutlinedText(g, 15, 10, kWrapWidth);
}

bool MessageBubble::AcceptsPoint(int px, int py)
{
    // A fully faded bubble or one without a picture takes no clicks.
    if (alpha == 0.0f || !picture)
        return false;
    // The point on the nine-sliced picture: corners a third of its size.
    const int cw = picture->width / 3, ch = picture->height / 3;
    // With a 300-wide bubble and a 90-wide picture (corner 30): v 10 maps to 10, v 150 to 30, and
    // v 290 to 80.
    auto map = [](int v, int size, int corner, int pictureSize) {
        if (v < corner)
            return v;
        if (v >= size - corner)
            return v - size + pictureSize;
        return corner;
    };
    const int sx = map(px, width, cw, picture->width);
    const int sy = map(py, height, ch, picture->height);
    if (sx < 0 || sy < 0 || sx >= picture->width || sy >= picture->height)
        return false;
    // Pictures that are not memory images accept any point inside them.
    auto* memory = dynamic_cast<MemoryImage*>(picture);
    return !memory || int(memory->GetPixel(sx, sy) >> 24) > kHitAlpha;
}

void MessageBubble::OnMouseDownButton(int, int, int, int)
{
    // Zero seconds ends the caption at once.
    Show(std::u16string(), 0.0f);
}

} // namespace Quib
