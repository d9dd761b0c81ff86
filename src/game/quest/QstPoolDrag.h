#pragma once
#include <memory>
#include <string>

namespace Quib {

class QstItem;
class QstPoolBoardHooks;
class QstPoolItemDrag;
class QstPoolItemExtBase;

// The inventory entry in the player's hand: picked up with a press on its
// cell, put back with the next press on the strip, or ended by the
// close-up field when it is used or dropped. The dragged picture is lent:
// whoever took it from the pool (the board of flying and dragged items)
// owns it and tells Forget when it goes.
class QstPoolDrag {
public:
    // The board's pick-up check allows taking the item in the state its
    // entry shows; the tutorial hears that the item is taken.
    static bool MayPickUp(QstItem* item, const std::string& entryState, const QstPoolBoardHooks& hooks);
    // A picture of the item in its current state, now in hand, to be
    // handed to its owner.
    [[nodiscard]] std::unique_ptr<QstPoolItemDrag> Start(QstItem* item);
    // The picture fades out and leaves the hand; false with nothing in hand.
    bool PutBack();
    // PutBack, after stepping the tutorial back when the item was not used.
    // Returns the picture (null with nothing in hand).
    QstPoolItemDrag* End(bool used, const QstPoolBoardHooks& hooks);
    // The picture's owner deletes it.
    void Forget(const QstPoolItemExtBase* extension);

    QstItem* Item() const;
    QstPoolItemDrag* Picture() const { return picture; }

private:
    QstPoolItemDrag* picture = nullptr;
};

} // namespace Quib
