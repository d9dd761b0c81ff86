// The C library's fsync and rename as the game's saves call them, with a
// hook around each, so that a test can stop the process inside a save:
// after the temporary file is written and before it replaces the old one,
// or right after it has. Linked into the progress tests only; without a
// hook both only pass the call on. No header that declares either is
// included here.
#include "tests/playthrough/SaveInterposer.h"

#include <dlfcn.h>

namespace Quib::Playthrough {

SaveHook gSaveHook = nullptr;

} // namespace Quib::Playthrough

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    if (Quib::Playthrough::gSaveHook)
        Quib::Playthrough::gSaveHook(Quib::Playthrough::SaveStage::Written, fd, nullptr);
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && Quib::Playthrough::gSaveHook)
        Quib::Playthrough::gSaveHook(Quib::Playthrough::SaveStage::Replaced, -1, to);
    return result;
}
