/*
 * Keeps the hooks of the board that set them last. Clear ignores any other owner, so a board that
 * leaves after its successor has set its hooks leaves them intact.
 */
#include "src/game/quest/QstPoolBoardHooks.h"

namespace Quib {

void QstPoolBoardHooks::Set(const Widget* owner,
                            std::function<bool(QstItem* item, const std::string& state)> canTake,
                            std::function<void(const std::u16string& text, float seconds)> tooltip,
                            std::function<QstTutor*()> tutor)
{
    board = owner;
    canTakeItem = std::move(canTake);
    showTooltip = std::move(tooltip);
    getTutor = std::move(tutor);
}

void QstPoolBoardHooks::Clear(const Widget* owner)
{
    // Owners are compared by address only.
    if (owner != board)
        return;
    board = nullptr;
    canTakeItem = nullptr;
    showTooltip = nullptr;
    getTutor = nullptr;
}

} // namespace Quib
