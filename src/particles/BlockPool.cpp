/*
 * Hands out fixed-size records from one preallocated array and tracks which slots are taken with
 * one bit per slot in 64-bit words. Take searches the bitmap for a free bit, sets it and returns
 * the slot's address. Release maps an address back to its slot and clears the bit. The used count
 * is kept in step with the bits, and Take uses it as its search start.
 */
#include "src/particles/BlockPool.h"

#include <bit>

namespace Quib {

// Each record is rounded up to a multiple of the maximum alignment, so every slot start is aligned
// (with an alignment of 16, 20 bytes become 32). The array is sized in whole max_align_t elements
// to cover all records, and the bitmap has one word per 64 slots, all starting free.
BlockPool::BlockPool(size_t recordBytes, size_t capacity)
    : recordSize((recordBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t)),
      count(capacity),
      storage(
          new std::max_align_t[(recordSize * capacity + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]),
      bits((capacity + 63) / 64, 0)
{
}

void BlockPool::Mark(size_t i, bool inUse)
{
    if (inUse)
        bits[i / 64] |= uint64_t(1) << (i % 64);
    else
        bits[i / 64] &= ~(uint64_t(1) << (i % 64));
}

void* BlockPool::Take()
{
    if (IsFull())
        return nullptr;
    size_t slot = count;
    // Upward from the used count, a word at a time.
    for (size_t i = used; i < count;) {
        // Inverting and shifting leaves the free bits at or above i in this word, with bit 0
        // standing for slot i.
        const uint64_t freeBits = ~bits[i / 64] >> (i % 64);
        if (freeBits) {
            const size_t found = i + size_t(std::countr_zero(freeBits));
            // The last word's bits past count read as free, so a hit there means no free slot lies
            // above; control then falls to the downward search.
            if (found < count)
                slot = found;
            break;
        }
        // Jumps to the first slot of the next word, so later words are tested from their start.
        i = (i / 64 + 1) * 64;
    }
    // Then downward from the used count - 1.
    for (size_t i = used; slot == count && i-- > 0;)
        if (!IsUsed(i))
            slot = i;
    if (slot == count)
        return nullptr;
    Mark(slot, true);
    ++used;
    // The slot index becomes a byte offset: slot 3 with 32-byte records starts 96 bytes into the
    // storage.
    return reinterpret_cast<std::byte*>(storage.get()) + slot * recordSize;
}

bool BlockPool::Holds(const void* record) const
{
    const auto* p = static_cast<const std::byte*>(record);
    const auto* base = reinterpret_cast<const std::byte*>(storage.get());
    // Only the range is tested; an address inside a record but not at its start still counts as
    // held.
    return p >= base && p < base + count * recordSize;
}

bool BlockPool::Release(const void* record)
{
    if (!Holds(record))
        return false;
    const size_t offset = size_t(static_cast<const std::byte*>(record) -
                                 reinterpret_cast<const std::byte*>(storage.get()));
    // Integer division maps any address inside a record to that record's slot.
    const size_t slot = offset / recordSize;
    if (!IsUsed(slot))
        return false;
    Mark(slot, false);
    --used;
    return true;
}

} // namespace Quib
