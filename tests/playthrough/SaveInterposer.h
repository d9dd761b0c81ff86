#pragma once
// A hook into the saves of the process (see SaveInterposer.cpp).

namespace Quib::Playthrough {

enum class SaveStage {
    Opening,  // a temporary file is about to be made (by its path template)
    Written,  // a file's bytes are all written (fsync of the file, by descriptor)
    Replaced, // a file was renamed over its target (by the target's path)
};

// Answers 0 to let the call go on, or an error number that the call fails
// with instead (Opening and Written only: a disk that is full or read-only).
using SaveHook = int (*)(SaveStage stage, int fd, const char* path);
extern SaveHook gSaveHook;

} // namespace Quib::Playthrough
