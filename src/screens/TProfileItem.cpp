/*
 * One row of the profile screen. It takes its normal and selected images and its text placeholder
 * from layers numbered by slot. It draws the profile name or the empty-slot text and reports
 * clicks to the owning ProfileScreen, which sets name and selected. Animate, called with the popup
 * progress, sets scale, tint and position so the row grows out of the popup's centre.
 */
#include "src/screens/TProfileItem.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/Sounds.h"
#include "src/PsdPicture.h"
#include "src/ui/PopupAnimation.h"
#include "src/screens/ProfileScreen.h"
#include "src/ui/ScaleButton.h"
#include "src/ui/TGameButton.h"

#include <algorithm>
#include <cstdio>

namespace Quib {

namespace {

constexpr int kUiSoundEnter = 1;

// The longest start of the text that fits in one row of that width; a
// character made of two 16-bit units is not split.
std::u16string_view StartThatFits(const Font& font, std::u16string_view text, int width)
{
    // Each character's width depends on the one before; the loop stops at the first character that
    // would pass width, so end counts the characters that fit.
    int64_t used = 0;
    char16_t previous = 0;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        used += font.WidthOfCharAfter(text[end], previous);
        if (used > width)
            break;
        previous = text[end];
    }
    return StartOfText16(text, end);
}

} // namespace

TProfileItem::TProfileItem(ProfileScreen* owner, PsdPicture& picture, int slot) : layout(&picture), screen(owner)
{
    char buffer[64];
    // Slots count from 0 and layers from 1, so slot 0 reads profiles/profile1/.
    std::snprintf(buffer, sizeof buffer, "profiles/profile%d/", slot + 1);
    prefix = buffer;
    emptyText = Lang::Instance()("Interface", "EmptyProfileText");
    layout->SetLayerFlag(prefix, false);
    Rect normalRect;
    Rect selectedRect;
    if (PsdPictureLayer* layer = layout->FindLayer(prefix + "profile_in")) {
        normalImage = layer->image;
        layout->GetLayerRect(normalRect, layer->name, false);
    }
    if (PsdPictureLayer* layer = layout->FindLayer(prefix + "profile_ac")) {
        selectedImage = layer->image;
        layout->GetLayerRect(selectedRect, layer->name, false);
    }
    std::snprintf(buffer, sizeof buffer, "placeholders/profile%d", slot + 1);
    layout->GetLayerRect(textRect, buffer, true);
    // Bounds cover both images, and each offset is stored local to them; normal at (100, 50) and
    // selected at (96, 46) give bounds starting at (96, 46), normal offset (4, 4) and selected
    // offset (0, 0).
    const Rect bounds = normalRect.Union(selectedRect);
    SetBoundsRect(bounds);
    normalX = normalRect.x - bounds.x;
    normalY = normalRect.y - bounds.y;
    selectedX = selectedRect.x - bounds.x;
    selectedY = selectedRect.y - bounds.y;
    textRect.x -= bounds.x;
    textRect.y -= bounds.y;
}

void TProfileItem::SetBoundsRect(const Rect& r)
{
    Widget::SetBoundsRect(r);
    // The home centre is the unscaled bounds' centre, the end of Animate's path.
    homeX = r.x + r.width / 2;
    homeY = r.y + r.height / 2;
}

void TProfileItem::Animate(const Widget& popup, float p)
{
    scale = PopupAppearScale(p);
    color = PopupAppearColor(p);
    // On the line from the popup's centre (scale 0) to the home centre.
    const float fromX = float(popup.width / 2);
    const float fromY = float(popup.height / 2);
    // Scale is capped at 1 for position, so a scale above 1 cannot push the row past home; at
    // scale 0.5 the centre lies halfway from the popup's centre.
    const float cx = fromX + (float(homeX) - fromX) * std::min(scale, 1.0f);
    const float cy = fromY + (float(homeY) - fromY) * std::min(scale, 1.0f);
    int wholeX = 0;
    int wholeY = 0;
    SplitPosition(cx - float(width) / 2.0f, wholeX, remainderX);
    SplitPosition(cy - float(height) / 2.0f, wholeY, remainderY);
    // MoveTo is called only when the whole-pixel position changes.
    if (wholeX != x || wholeY != y)
        Widget::MoveTo(wholeX, wholeY);
}

void TProfileItem::Draw(Graphics& g)
{
    g.scaleOrigX = g.transX + float(width) / 2.0f;
    g.scaleOrigY = g.transY + float(height) / 2.0f;
    g.scaleX = scale;
    g.scaleY = scale;
    g.colorizeImages = true;
    g.color = color;
    Image* picture = selected ? selectedImage : normalImage;
    const int px = selected ? selectedX : normalX;
    const int py = selected ? selectedY : normalY;
    if (picture)
        g.DrawImageAt(picture, px, py);
    // Hovering a filled row draws the same image again additively over it.
    if (hovered && !name.empty() && picture) {
        g.SaveState();
        g.drawMode = DRAWMODE_ADDITIVE;
        g.color = MultiplyColors(g.color, Color(0x40ffffffu));
        g.DrawImageAt(picture, px, py);
        g.RestoreState();
    }
    // The name box is a fixed inset within the row's bounds.
    const Rect r(38, 15, width - 70, height - 40);
    g.font = FONT_TEXT_BOLD;
    Color text = MultiplyColors(g.color, Color(kNameColor));
    // Unselected rows get an extra shade over the name colour.
    if (!selected)
        text = MultiplyColors(text, Color(kUnselectedShade));
    g.color = text;
    if (g.font) {
        // A name longer than a typed one shows its start, cut at the row's end.
        std::u16string_view shown = name.empty() ? std::u16string_view(emptyText) : std::u16string_view(name);
        if (int(name.size()) > ProfileScreen::kMaxNameLength)
            shown = StartThatFits(*g.font, name, r.width);
        g.DrawWrappedText(shown, r, -1, -1, nullptr);
    }
    g.colorizeImages = false;
}

void TProfileItem::OnMouseEnter()
{
    Widget::OnMouseEnter();
    // Only filled rows play the sound.
    if (!name.empty())
        PlayUiSound(kUiSoundEnter);
}

void TProfileItem::OnMouseDownButton(int, int, int, int)
{
    // Clicks on empty or already selected rows do nothing.
    if (!name.empty() && !selected && screen)
        screen->SelectItem(name);
}

bool TProfileItem::AcceptsPoint(int px, int py)
{
    // Hit test against the normal image only: a point counts only on a pixel whose top byte
    // exceeds 10, and an image that is not a MemoryImage accepts nothing.
    auto* picture = dynamic_cast<MemoryImage*>(normalImage);
    const int lx = px - normalX;
    const int ly = py - normalY;
    if (!picture || lx < 0 || ly < 0 || lx >= picture->width || ly >= picture->height)
        return false;
    return ((picture->GetPixel(lx, ly) >> 24) & 0xFF) > 10;
}

} // namespace Quib
