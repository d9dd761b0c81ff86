/*
 * Fades the new board in over the old one. Start freezes the new board into an image, and Draw
 * paints the old board live, then that image with an alpha that grows from 0 to 255 over [Game]
 * ScreenFade seconds. A zero or missing duration makes Progress 1, so the first Advance finishes.
 */
#include "src/screens/BoardTransformerFadeIn.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameSettings.h"
#include "src/ui/BaseBoard.h"

#include <algorithm>

namespace Quib {

BoardTransformerFadeIn::BoardTransformerFadeIn() : duration(GetGameIniFloat("ScreenFade", "Game", 0.0f)) {}

BoardTransformerFadeIn::~BoardTransformerFadeIn() = default;

void BoardTransformerFadeIn::Start()
{
    if (!newBoard)
        return;
    auto image = std::make_unique<MemoryImage>();
    image->Resize(newBoard->width, newBoard->height);
    Graphics g(image.get());
    // Shifts the drawing so that the board's top-left corner lands at the image origin.
    g.transX = float(x - newBoard->x);
    g.transY = float(y - newBoard->y);
    DrawBoard(g, newBoard);
    newImage = std::move(image);
}

void BoardTransformerFadeIn::Advance(float seconds)
{
    time += seconds;
    if (DoneAt(time, duration))
        Finish();
}

void BoardTransformerFadeIn::Draw(Graphics& g)
{
    DrawBoard(g, oldBoard);
    if (!newImage)
        return;
    // e.g. progress 0.5 gives an alpha of 127.
    const int alpha = std::clamp(int(Progress(time, duration) * 255.0f), 0, 255);
    const int atX = newBoard ? newBoard->x - x : 0;
    const int atY = newBoard ? newBoard->y - y : 0;
    g.colorizeImages = true;
    g.color = Color(255, 255, 255, alpha);
    g.DrawImageAt(newImage.get(), atX, atY);
    g.colorizeImages = false;
}

} // namespace Quib
