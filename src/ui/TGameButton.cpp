/*
 * Builds picture buttons from layout layers and changes some of the base button's behaviour. The
 * bounds cover both the normal and the hover picture, and each picture keeps its own offset inside
 * them. Hit tests read the alpha of the picture being shown. Any tint other than kNoTint adds a
 * second, additive, colourised draw pass. Only the left mouse button presses the button or plays a
 * sound. CreateGameButton checks the normal layer, builds the button and gives it its label.
 */
#include "src/ui/TGameButton.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameResources.h"
#include "src/Sounds.h"
#include "src/PsdPicture.h"
#include "src/ui/RequiredLayer.h"

namespace Quib {

namespace {
constexpr int kSoundPress = 0;
constexpr int kSoundEnter = 1;
} // namespace

TGameButton::TGameButton(int buttonId, ButtonListener* buttonListener) : ButtonWidget(buttonId, buttonListener) {}

void TGameButton::SetImagesFromLayers(PsdPictureLayer* normal, PsdPictureLayer* over)
{
    // These look settings and label colours are set before the null check, so a button without a
    // normal layer gets them too.
    overAlpha = 0.5;
    fadeOutStep = double(0.05f);
    fadeInStep = double(0.05f);
    noFrame = true;
    SetFont(FONT_DEFAULT);
    SetColor(BUTTON_COLOR_LABEL, Color(kLabelColor));
    SetColor(BUTTON_COLOR_LABEL_HILITE, Color(kLabelHoverColor));
    if (!normal)
        return;

    normalPicture = normal->image;
    normalImage = normalPicture;
    normal->drawn = false;
    const Rect a(normal->x, normal->y, normalPicture ? normalPicture->width : 0,
                 normalPicture ? normalPicture->height : 0);
    Rect bounds = a;
    if (over) {
        overPicture = over->image;
        overImage = overPicture;
        over->drawn = false;
        const Rect b(over->x, over->y, overPicture ? overPicture->width : 0, overPicture ? overPicture->height : 0);
        // Example: normal at (10,20) sized 50x30 and hover at (5,20) sized 60x30 give bounds
        // (5,20,60,30), an overOffset of (0,0) and a normalOffset of (5,0).
        bounds = a.Union(b);
        overOffset = Point(b.x - bounds.x, b.y - bounds.y);
    }
    normalOffset = Point(a.x - bounds.x, a.y - bounds.y);
    SetBoundsRect(bounds);
}

void TGameButton::Draw(Graphics& g)
{
    g.drawMode = DRAWMODE_NORMAL;
    ButtonWidget::Draw(g);
    // With the default tint the button is drawn once. Any other tint draws the button again,
    // coloured by the tint and added on top, and then the graphics state is set back to normal.
    if (tint == kNoTint)
        return;
    g.color = tint;
    g.colorizeImages = true;
    g.drawMode = DRAWMODE_ADDITIVE;
    ButtonWidget::Draw(g);
    g.colorizeImages = false;
    g.drawMode = DRAWMODE_NORMAL;
}

void TGameButton::OnMouseEnter()
{
    ButtonWidget::OnMouseEnter();
    if (HasHoverSound())
        PlayUiSound(kSoundEnter);
}

void TGameButton::OnMouseDownButton(int px, int py, int button, int count)
{
    // Other mouse buttons clear pressed and never reach the base class, so they cannot arm the
    // button or play the press sound.
    if (button != 0) {
        pressed = false;
        return;
    }
    if (HasHoverSound())
        PlayUiSound(kSoundPress);
    ButtonWidget::OnMouseDownButton(px, py, button, count);
}

void TGameButton::OnMouseUpButton(int px, int py, int button, int count)
{
    // The release of a right or middle click must not act either.
    if (button != 0)
        return;
    ButtonWidget::OnMouseUpButton(px, py, button, count);
}

bool PictureOpaqueAt(Image* picture, int x, int y)
{
    if (!picture || x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        return false;
    auto* memory = dynamic_cast<MemoryImage*>(picture);
    // An image that is not a MemoryImage counts as opaque everywhere inside its size. For a memory
    // image, the pixel's top byte, its alpha, must be non-zero.
    return !memory || (memory->GetPixel(x, y) >> 24) != 0;
}

bool TGameButton::AcceptsPoint(int px, int py)
{
    // While the button is hovered, hits follow the hover picture at its own offset. A button with
    // no normal picture accepts every point it is asked about.
    if (hovered && overPicture)
        return PictureOpaqueAt(overPicture, px - overOffset.x, py - overOffset.y);
    if (!normalPicture)
        return true;
    return PictureOpaqueAt(normalPicture, px - normalOffset.x, py - normalOffset.y);
}

std::unique_ptr<TGameButton> CreateGameButton(PsdPicture& layout, int id, const std::string& normalLayer,
                                              const std::string& overLayer, ButtonListener* listener,
                                              const std::u16string& label)
{
    // Only the normal layer is checked as a required resource; a missing hover layer just passes
    // null.
    RequireLayoutLayer(layout, normalLayer);
    auto button = std::make_unique<TGameButton>(id, listener);
    button->SetImagesFromLayers(layout.FindLayer(normalLayer), layout.FindLayer(overLayer));
    button->label = label;
    button->SetFont(FONT_DEFAULT);
    button->SetColor(BUTTON_COLOR_LABEL, Color(TGameButton::kLabelColor));
    button->SetColor(BUTTON_COLOR_LABEL_HILITE, Color(TGameButton::kLabelHoverColor));
    return button;
}

} // namespace Quib
