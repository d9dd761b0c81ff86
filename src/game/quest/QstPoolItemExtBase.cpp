/*
 * Steps a list of pool items and removes each finished one right after reporting it.
 */
#include "src/game/quest/QstPoolItemExtBase.h"

namespace Quib {

void UpdatePoolItems(std::vector<std::unique_ptr<QstPoolItemExtBase>>& items, float seconds,
                     const std::function<void(const QstPoolItemExtBase* item)>& finished)
{
    for (size_t i = 0; i < items.size();) {
        QstPoolItemExtBase* item = items[i].get();
        item->Update(seconds);
        if (item->done) {
            finished(item);
            // The index is not advanced after an erase, because the next item has moved into slot
            // i.
            items.erase(items.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

} // namespace Quib
