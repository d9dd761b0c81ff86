// The C library's mkstemp, fsync and rename as the game's saves call them,
// with a hook around each, so that a test can stop the process inside a
// save (after the temporary file is written and before it replaces the old
// one, or right after it has) or make a save fail as a full or read-only
// disk does. Linked into the progress tests only; without a hook the calls
// only pass on. No header that declares them is included here.
#include "tests/playthrough/SaveInterposer.h"

#include <cerrno>
#include <dlfcn.h>

namespace Quib::Playthrough {

SaveHook gSaveHook = nullptr;

} // namespace Quib::Playthrough

namespace {

// The hook's answer for a stage; 0 without a hook.
int Ask(Quib::Playthrough::SaveStage stage, int fd, const char* path)
{
    return Quib::Playthrough::gSaveHook ? Quib::Playthrough::gSaveHook(stage, fd, path) : 0;
}

} // namespace

extern "C" int mkstemp(char* pathTemplate)
{
    using Real = int (*)(char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkstemp"));
    if (const int error = Ask(Quib::Playthrough::SaveStage::Opening, -1, pathTemplate)) {
        errno = error;
        return -1;
    }
    return real(pathTemplate);
}

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    if (const int error = Ask(Quib::Playthrough::SaveStage::Written, fd, nullptr)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0)
        Ask(Quib::Playthrough::SaveStage::Replaced, -1, to);
    return result;
}
