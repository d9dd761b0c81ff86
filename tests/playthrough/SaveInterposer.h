#pragma once
// A hook into the saves of the process (see SaveInterposer.cpp).

namespace Quib::Playthrough {

enum class SaveStage {
    Written,  // a file's bytes are all written (fsync of the file, by descriptor)
    Replaced, // a file was renamed over its target (by the target's path)
};

using SaveHook = void (*)(SaveStage stage, int fd, const char* target);
extern SaveHook gSaveHook;

} // namespace Quib::Playthrough
