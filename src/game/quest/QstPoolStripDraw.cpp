/*
 * Paints the strip in its own coordinates in a fixed order: the low arrow, the strip body moved by
 * the slide offset, the cells and their placed item pictures clipped to the window, the overlay
 * moved by the offset, and the lower line. Cell rectangles and picture positions come from the
 * last LayoutPlaces call.
 */
#include "src/game/quest/QstPoolStrip.h"

#include "framework/graphics/Graphics.h"
#include "src/game/quest/QstItemPictureDraw.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"

namespace Quib {

void QstPoolStrip::Draw(Graphics& g, const std::vector<QstPoolPlace>& places) const
{
    const float offset = SlideOffset();
    if (lowArrowImage)
        g.DrawImageAt(lowArrowImage, lowArrowX, lowArrowY);
    if (image)
        g.DrawImageAt(image, 0, int(offset));
    // Saving and restoring the graphics state confines the clipping and the image colouring to the
    // cells.
    g.SaveState();
    // The two clips intersect: the cell window, moved by the slide, and the strip's visible area.
    // Cells scrolled past either edge, or slid below the bottom of the screen, are cut off.
    g.NarrowClip(int(windowX), int(windowY + offset), int(windowWidth), int(windowHeight));
    g.NarrowClip(0, 0, width, visibleHeight);
    g.colorizeImages = true;
    g.color = Color::White;
    for (const QstPoolPlace& place : places) {
        if (cellImage)
            g.DrawImageNineSlice(Rect(int(place.x), int(place.y), int(place.width), int(place.height)), cellImage);
        QstPoolEntry* entry = place.entry.get();
        // Only entries that are placed and have a picture with a state are drawn; an empty cell
        // still shows its background.
        if (entry && entry->placed && entry->picture && entry->picture->state)
            DrawItemPicture(g, *entry->picture, entry->picture->x, entry->picture->y, entry->scale,
                            entry->transform);
    }
    g.RestoreState();
    if (overlayImage)
        g.DrawImageAt(overlayImage, overlayX, overlayY + int(offset));
    if (lowerLineImage)
        g.DrawImageAt(lowerLineImage, lowerLineX, lowerLineY);
}

} // namespace Quib
