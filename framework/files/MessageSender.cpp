/*
 * Keeps two-way links between senders and receivers. Each side holds a list of the other, and
 * every unlink, whether asked for or done by a destructor, removes the pointer from both lists.
 * Lists are swapped out before being walked, so callbacks that detach during the walk find nothing
 * left to change.
 */
#include "framework/files/MessageSender.h"

#include <algorithm>

namespace Quib {

namespace {

template <class T>
bool EraseFirst(std::vector<T*>& list, T* item)
{
    // Removes only the first copy; AddReceiver allows duplicates.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

MessageSender::~MessageSender()
{
    std::vector<MessageReceiver*> detached;
    detached.swap(receivers);
    for (MessageReceiver* receiver : detached) {
        receiver->OnSenderRemoved(this);
        EraseFirst(receiver->senders, static_cast<MessageSender*>(this));
    }
}

void MessageSender::AddReceiver(MessageReceiver* receiver)
{
    if (!receiver)
        return;
    receiver->senders.push_back(this);
    receivers.push_back(receiver);
}

void MessageSender::DetachReceiver(bool deferred, MessageReceiver* receiver)
{
    if (receiver) {
        // Nothing happens for a receiver that is not linked to this sender.
        if (EraseFirst(receivers, receiver)) {
            EraseFirst(receiver->senders, this);
            OnReceiverDetached(receiver, deferred);
        }
        return;
    }
    std::vector<MessageReceiver*> detached;
    detached.swap(receivers);
    for (MessageReceiver* r : detached) {
        // The receiver forgets this sender too, so it never reaches back to
        // it once the sender is gone.
        EraseFirst(r->senders, this);
        OnReceiverDetached(r, deferred);
    }
}

MessageReceiver::~MessageReceiver()
{
    // Each sender erases this receiver from its own list and gets OnReceiverDetached; this
    // receiver's list is already empty by then.
    std::vector<MessageSender*> detached;
    detached.swap(senders);
    for (MessageSender* sender : detached)
        sender->DetachReceiver(false, this);
}

void MessageReceiver::OnSenderRemoved(MessageSender*) {}

void MessageReceiver::DetachFrom(bool deferred, MessageSender* sender)
{
    if (sender) {
        // Only a sender this receiver is linked to is asked to detach.
        if (std::find(senders.begin(), senders.end(), sender) == senders.end())
            return;
        sender->DetachReceiver(deferred, this);
        return;
    }
    std::vector<MessageSender*> detached;
    detached.swap(senders);
    for (MessageSender* s : detached)
        s->DetachReceiver(deferred, this);
}

} // namespace Quib
