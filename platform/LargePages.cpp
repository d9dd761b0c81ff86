/*
 * Advises the system to back a memory range with 2 MiB pages, covering only the whole large pages
 * that lie inside it.
 */
#include "platform/LargePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace Quib {

void AdviseLargePages(void* p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLarge = uintptr_t{2} << 20;
    // Start rounded up, end rounded down: p at 0x1000 with 5 MiB gives [2 MiB, 4 MiB).
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLarge - 1);
    if (p && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace Quib
