#pragma once
#include <cstdlib>

namespace Quib::Testing {

// Long whole-game tests run a lighter variant (fewer rounds, fewer kills,
// shorter captures) where the optimised run already covers the rest: ctest
// sets QUIB_LIGHT_TESTS in the sanitizer build.
inline bool LightTestRun()
{
    const char* value = std::getenv("QUIB_LIGHT_TESTS");
    return value && *value && *value != '0';
}

} // namespace Quib::Testing
