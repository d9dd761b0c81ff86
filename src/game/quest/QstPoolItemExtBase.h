#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace Quib {

class Graphics;

// A picture that moves above the board while the inventory works (a flying
// or a dragged item); its owner updates and draws it and deletes it once
// done is set.
class QstPoolItemExtBase {
public:
    QstPoolItemExtBase() = default;
    QstPoolItemExtBase(const QstPoolItemExtBase&) = delete;
    QstPoolItemExtBase& operator=(const QstPoolItemExtBase&) = delete;
    virtual ~QstPoolItemExtBase() = default;
    virtual void Draw(Graphics& g) = 0;
    virtual void Update(float seconds) = 0;

    bool done = false;
};

// Updates the items in order; each one then done is told to `finished`
// and deleted.
void UpdatePoolItems(std::vector<std::unique_ptr<QstPoolItemExtBase>>& items, float seconds,
                     const std::function<void(const QstPoolItemExtBase* item)>& finished);

} // namespace Quib
