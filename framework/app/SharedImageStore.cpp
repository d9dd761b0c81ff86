/*
 * Keeps one shared picture per name and variant, both upper-cased so that lookups ignore case, and
 * guards the entries with the registry's recursive image-set lock. GetSharedImage hands out the
 * existing entry, or reads a new picture and inserts it. PurgeReleasedSharedImages drops the
 * entries whose use count has fallen to zero, and Clear drops every entry. A dropped entry has its
 * store pointer nulled before its picture is released.
 */
#include "framework/app/SharedImageStore.h"

#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"

#include <mutex>

namespace Quib {

SharedImageStore::SharedImageStore(ImageRegistry* owner) : registry(owner) {}

SharedImageStore::~SharedImageStore()
{
    Clear();
}

void SharedImageStore::Clear()
{
    std::unique_lock<std::recursive_mutex> lock;
    // The lock is taken only when a registry is set.
    if (registry)
        lock = std::unique_lock(registry->ImageSetLock());
    for (auto& [key, entry] : entries) {
        entry->store = nullptr;
        entry->image.reset();
    }
    entries.clear();
    released = false;
}

SharedImageRef SharedImageStore::GetSharedImage(const std::string& name, const std::string& variant, bool* created)
{
    if (created)
        *created = false;
    const auto key = std::make_pair(StringToUpper(name), StringToUpper(variant));
    std::recursive_mutex& mutex = registry->ImageSetLock();
    {
        std::lock_guard lock(mutex);
        const auto it = entries.find(key);
        if (it != entries.end())
            return SharedImageRef(it->second);
    }

    // The picture is read outside the lock, so that a long load on one
    // thread does not hold up the display; a thread that made the same
    // entry meanwhile wins and this picture is dropped.
    std::unique_ptr<DDImage> image;
    // A name beginning with '!' gets a picture made on the registry's display instead of one
    // created from the name.
    if (!name.empty() && name[0] == '!')
        image = std::make_unique<DDImage>(registry->Display());
    else
        image = registry->CreateImage(name, false);

    std::lock_guard lock(mutex);
    auto& slot = entries[key];
    if (slot)
        return SharedImageRef(slot);
    slot = std::make_shared<SharedImage>();
    slot->image = std::move(image);
    slot->store = this;
    if (created)
        *created = true;
    return SharedImageRef(slot);
}

void SharedImageStore::PurgeReleasedSharedImages()
{
    // exchange both tests and clears the flag, so a purge with no release flagged since the last
    // one does nothing and takes no lock.
    if (!released.exchange(false))
        return;
    std::lock_guard lock(registry->ImageSetLock());
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second->useCount.load() <= 0) {
            it->second->store = nullptr;
            it->second->image.reset();
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

size_t SharedImageStore::Size() const
{
    return entries.size();
}

} // namespace Quib
