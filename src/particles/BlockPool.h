#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quib {

// A fixed number of equal records in one allocation, with a bit per slot
// marking it used.
class BlockPool {
public:
    // capacity records of recordBytes bytes each, aligned for any type.
    BlockPool(size_t recordBytes, size_t capacity);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    bool IsFull() const { return used == count; }
    bool IsEmpty() const { return used == 0; }
    size_t Used() const { return used; }
    size_t Capacity() const { return count; }

    // A free record, or null when full. The search starts at the slot whose
    // index is the used count and goes up to the end, then down from there.
    void* Take();
    // True when the address lies in this pool's storage.
    bool Holds(const void* record) const;
    // Frees the slot that holds the address; false (nothing changes) when
    // the address is not in the storage or its slot is already free.
    bool Release(const void* record);

private:
    bool IsUsed(size_t i) const { return (bits[i / 64] >> (i % 64)) & 1; }
    void Mark(size_t i, bool inUse);

    size_t recordSize;
    size_t count;
    std::unique_ptr<std::max_align_t[]> storage;
    std::vector<uint64_t> bits;
    size_t used = 0;
};

} // namespace Quib
