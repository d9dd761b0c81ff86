// Frame pictures of hidden-object elements waiting to be loaded, one per
// call, while the board's loading screen shows.
#include "src/game/ispy/ElementImageQueue.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "src/game/ispy/ElementSprite.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quib {

namespace {

// The pairs in order, and where each sprite's pairs are: a sprite that
// goes away leaves in the time of its own pairs, however many are waiting.
struct PendingList {
    using Pairs = std::list<std::pair<std::string, ElementSprite*>>;
    Pairs pairs;
    std::unordered_multimap<const ElementSprite*, Pairs::iterator> bySprite;
};

// Never destroyed: elements that live in other statics leave it at exit.
PendingList& PendingImages()
{
    static auto* pending = new PendingList();
    return *pending;
}

} // namespace

void ElementImageQueue::Add(const std::string& path, ElementSprite* sprite)
{
    if (!sprite)
        return;
    PendingList& pending = PendingImages();
    pending.bySprite.emplace(sprite, pending.pairs.emplace(pending.pairs.end(), path, sprite));
}

size_t ElementImageQueue::Count() { return PendingImages().pairs.size(); }

void ElementImageQueue::LoadFirst()
{
    PendingList& pending = PendingImages();
    if (pending.pairs.empty())
        return;
    auto [path, sprite] = pending.pairs.front();
    auto [from, to] = pending.bySprite.equal_range(sprite);
    for (auto it = from; it != to; ++it) {
        if (it->second == pending.pairs.begin()) {
            pending.bySprite.erase(it);
            break;
        }
    }
    pending.pairs.pop_front();
    LoadNow(path, *sprite);
}

void ElementImageQueue::Forget(const ElementSprite* sprite)
{
    PendingList& pending = PendingImages();
    auto [from, to] = pending.bySprite.equal_range(sprite);
    for (auto it = from; it != to; ++it)
        pending.pairs.erase(it->second);
    pending.bySprite.erase(from, to);
}

void ElementImageQueue::Clear()
{
    PendingImages().pairs.clear();
    PendingImages().bySprite.clear();
}

void ElementImageQueue::LoadNow(const std::string& path, ElementSprite& sprite)
{
    ImageRegistry* registry = DefaultImageRegistry();
    std::unique_ptr<DDImage> image = registry ? registry->CreateImage(path, true) : nullptr;
    if (!image)
        QUIB_LOG_ERROR("Hidden-object picture: no image \"%s\"", path.c_str());
    sprite.TakeImage(std::move(image));
}

} // namespace Quib
