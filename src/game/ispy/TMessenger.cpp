#include "src/game/ispy/TMessenger.h"

#include <algorithm>

namespace Quib {

namespace {

// An id's subscribers in subscription order, with a null where one left.
struct Subscribers {
    std::vector<TMessenger*> list;
    size_t gaps = 0;
};

// Never destroyed: parties that live in other statics leave it at exit.
std::map<int32_t, Subscribers>& Registry()
{
    static auto* registry = new std::map<int32_t, Subscribers>();
    return *registry;
}

// Sends under way: their lists keep their places until the last ends.
int sending = 0;

} // namespace

TMessenger& TMessenger::operator=(const TMessenger& other)
{
    // An assigned object keeps its own subscriptions.
    if (this != &other && !registered)
        subscribedIds = other.subscribedIds;
    return *this;
}

TMessenger::~TMessenger()
{
    if (!registered)
        return;
    for (size_t i = 0; i < subscribedIds.size(); ++i) {
        Subscribers& subscribers = Registry()[subscribedIds[i]];
        subscribers.list[places[i]] = nullptr;
        ++subscribers.gaps;
        CloseGaps(subscribedIds[i], true);
    }
}

void TMessenger::CloseGaps(int32_t id, bool onceHalf)
{
    Subscribers& subscribers = Registry()[id];
    if (sending > 0 || subscribers.gaps == 0 || (onceHalf && subscribers.gaps * 2 <= subscribers.list.size()))
        return;
    std::vector<TMessenger*>& list = subscribers.list;
    size_t kept = 0;
    for (TMessenger* party : list) {
        if (!party)
            continue;
        const auto at = std::find(party->subscribedIds.begin(), party->subscribedIds.end(), id);
        party->places[size_t(at - party->subscribedIds.begin())] = kept;
        list[kept++] = party;
    }
    list.resize(kept);
    subscribers.gaps = 0;
}

void TMessenger::OnMessage(int32_t, TMessenger*, TMessageData*) {}

std::vector<TMessenger*>& TMessenger::GetSubscribers(int32_t id)
{
    CloseGaps(id, false);
    return Registry()[id].list;
}

void TMessenger::Subscribe(TMessenger* subscriber, int32_t id)
{
    if (!subscriber || !subscriber->registered)
        return;
    // The subscriber's own few ids tell whether it is on the id's list,
    // which may be long.
    if (std::find(subscriber->subscribedIds.begin(), subscriber->subscribedIds.end(), id) !=
        subscriber->subscribedIds.end())
        return;
    std::vector<TMessenger*>& list = Registry()[id].list;
    subscriber->subscribedIds.push_back(id);
    subscriber->places.push_back(list.size());
    list.push_back(subscriber);
}

void TMessenger::Send(TMessenger* sender, int32_t id, TMessageData* data)
{
    static TMessageData* const empty = new TMessageData();
    if (!data)
        data = empty;
    Subscribers& subscribers = Registry()[id];
    // Indexes, not iterators: a handler may subscribe others or end
    // subscribers of this id, which leave a null.
    ++sending;
    for (size_t i = 0; i < subscribers.list.size(); ++i) {
        if (TMessenger* receiver = subscribers.list[i])
            receiver->OnMessage(id, sender, data);
    }
    --sending;
    CloseGaps(id, true);
}

void TMessenger::SendNoData(TMessenger* sender, int32_t id) { Send(sender, id, nullptr); }

} // namespace Quib
