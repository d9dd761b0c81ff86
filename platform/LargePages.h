#pragma once
// Large pictures on large pages where the system offers them: code that
// reads a picture's rows far apart (a row of a screen-sized picture is a
// page of its own) then walks the page tables far less often.

#include <cstddef>

namespace Quib {

// Asks for large pages under the whole large pages inside [p, p + bytes).
// Call before the memory is first written; a hint only, nothing changes
// when the system declines it.
void AdviseLargePages(void* p, size_t bytes);

} // namespace Quib
