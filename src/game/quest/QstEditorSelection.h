#pragma once
#include <vector>

namespace Quib {

class QstFieldLayer;
class QstItem;

// What the scene editor keeps of its item selection: the items it lists,
// the one it has chosen among them, and the item selected last with its
// two field layers (any of them may be null).
struct QstEditorSelection {
    const std::vector<QstItem*>* items = nullptr;
    int chosen = -1;                               // index into items, -1 for none
    QstItem* item = nullptr;
    QstFieldLayer* layers[2] = {nullptr, nullptr};
};

} // namespace Quib
