/*
 * Holds clones of one item state's layers, shifted so that the state's bounding rectangle starts
 * at (0,0), together with a position and size for drawing them outside the scene. SetState
 * replaces the clones every time; the original layers stay with the state. The destructor and
 * Clear free only the clones.
 */
#include "src/game/quest/QstItemStateDraw.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

namespace Quib {

QstItemStateDraw::QstItemStateDraw(QstItem* itemIn) : item(itemIn) {}

QstItemStateDraw::~QstItemStateDraw()
{
    Clear();
}

void QstItemStateDraw::Clear()
{
    layers.clear();
}

void QstItemStateDraw::SetState(const std::string& stateName, bool immediately)
{
    Clear();
    // The old clones are freed first, so an unknown name leaves an empty picture with the previous
    // size and position.
    state = item ? item->GetState(stateName) : nullptr;
    if (!state) {
        QUIB_LOG_ERROR("Try to set state \"%s\" for QstItemStateDraw, that doesn't exists (item=\"%s\")", stateName,
                       item ? item->GetName() : std::string());
        return;
    }
    // The sizes are known once the data is loaded: load first, then measure.
    for (QstFieldItemLayer* itemLayer : state->layers) {
        QstLayer* layer = itemLayer ? itemLayer->GetLayer() : nullptr;
        if (layer && layer->data)
            layer->data->Load();
    }
    // The rectangle already includes each layer's field offset, so the same offset is added to
    // each clone below before subtracting.
    const FRect rect = state->GetBoundingRect();
    for (QstFieldItemLayer* itemLayer : state->layers) {
        QstLayer* layer = itemLayer ? itemLayer->GetLayer() : nullptr;
        if (!layer)
            continue;
        std::unique_ptr<QstLayer> clone(layer->Clone());
        if (!clone)
            continue;
        float fieldX = 0.0f, fieldY = 0.0f;
        if (QstField* field = itemLayer->GetField()) {
            fieldX = static_cast<float>(field->x);
            fieldY = static_cast<float>(field->y);
        }
        // A layer at x 30 in a field at 100, with rect.x 120, gives a clone at x 10.
        clone->x = layer->x + fieldX - rect.x;
        clone->y = layer->y + fieldY - rect.y;
        layers.push_back(std::move(clone));
    }
    const float oldW = w, oldH = h;
    w = rect.width;
    h = rect.height;
    // When not immediate, the position moves by half the size change so the centre stays put: a
    // width going from 40 to 60 moves x by -10.
    if (!immediately) {
        x += (oldW - w) * 0.5f;
        y += (oldH - h) * 0.5f;
    }
}

} // namespace Quib
