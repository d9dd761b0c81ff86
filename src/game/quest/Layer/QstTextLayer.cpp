/*
 * Draws a text layer's localised string word-wrapped in a box sized by its data and centred on the
 * transform's pre-translation point, and hit-tests through the picture's alpha.
 */
#include "src/game/quest/Layer/QstTextLayer.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/game/quest/Layer/QstTextLayerData.h"

namespace Quib {

QstTextLayer::QstTextLayer(std::unique_ptr<QstTextLayerData> layerData) : QstImageLayer(std::move(layerData)) {}

QstTextLayerData* QstTextLayer::TextData() const
{
    // The constructor takes only text data, so the cast holds for layers built from it or cloned
    // from one.
    return static_cast<QstTextLayerData*>(data);
}

std::unique_ptr<QstLayer> QstTextLayer::Clone() const
{
    return std::make_unique<QstTextLayer>(*this);
}

void QstTextLayer::DoAddProperties(QstPropertySink* page, std::string& title)
{
    QstLayer::DoAddProperties(page, title);
    title = "Text layer";
}

void QstTextLayer::Draw(Graphics& g, DrawTransform& transform, QstSceneDistortion*)
{
    QstTextLayerData* textData = TextData();
    if (!textData->font || textData->text.empty())
        return;
    // Saving and restoring state keeps the colour, font and colorize changes from reaching later
    // layers.
    g.SaveState();
    g.colorizeImages = true;
    g.color = MultiplyColors(g.color, textData->color);
    g.font = textData->font;
    const int w = int(textData->width), h = int(textData->height);
    // Example: a width of 200 and a preX of 400 give a box whose left edge is 300.
    const Rect box(int(transform.preX - float(w) / 2.0f), int(transform.preY - float(h) / 2.0f), w, h);
    g.DrawWrappedText(textData->text, box, -1, textData->alignment, nullptr);
    g.RestoreState();
}

bool QstTextLayer::HitTest(int px, int py) const
{
    Image* image = TextData()->image.get();
    if (!image)
        return false;
    return (ImagePixel(image, px, py) & 0xFF000000u) != 0;
}

} // namespace Quib
