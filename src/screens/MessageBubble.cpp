#include "src/screens/MessageBubble.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "src/GameSettings.h"
#include "src/game/PsdPicture.h"

#include <algorithm>

namespace Quib {

namespace {

constexpr int kPlaqueLeft = 390; // a close-up's Close plaque begins right of this
constexpr int kMarginsX = 15 + 10 + 2; // the text's left and right margins in the bubble

} // namespace

float TextDisplayTime(const std::u16string& text)
{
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
    picture = layer->image;
    layer->drawn = false;
    anchorX = layer->x;
    anchorY = layer->y + (picture ? picture->height : 0);
    // The bubble ends left of an open close-up's Close plaque (centred at
    // the bottom of the screen), so that it never covers it.
    wrapWidth = std::clamp(kPlaqueLeft - anchorX - kMarginsX, 120, kWrapWidth);
    SetBounds(anchorX, anchorY, 0, 0);
}

void MessageBubble::Show(const std::u16string& newText, float seconds)
{
    SetCaption(newText, seconds == -1.0f ? TextDisplayTime(newText) : seconds);
}

void MessageBubble::LayoutText(int widest, int textHeight)
{
    if (text.empty()) {
        SetBounds(anchorX, anchorY, 0, 0);
        return;
    }
    const int h = textHeight + 35 + 10;
    const Rect atAnchor(anchorX, anchorY - h, widest + kMarginsX, h);
    const Point at = place ? place(atAnchor) : Point(atAnchor.x, atAnchor.y);
    SetBounds(at.x, at.y, atAnchor.width, atAnchor.height);
}

void MessageBubble::Expire()
{
    Show(std::u16string(), -1.0f);
}

void MessageBubble::Draw(Graphics& g)
{
    g.colorizeImages = true;
    g.color = ColorWithAlpha(alpha, Color::White);
    g.DrawImageNineSlice(Rect(0, 0, width, height), picture);
    DrawOutlinedText(g, 15, 10, wrapWidth);
}

bool MessageBubble::AcceptsPoint(int, int)
{
    // A click meant for the scene is never swallowed by the bubble.
    return false;
}

} // namespace Quib
