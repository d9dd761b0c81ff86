#pragma once
#include "framework/files/PakInterface.h"

namespace Quib::Testing {

// A fresh pak interface published for one test, so the helpers (PakFOpen,
// PakFRead, ...) see only the archives the test adds.
class ScopedPak {
public:
    ScopedPak() : old(SetSharedPakInterface(&pak)) {}
    ~ScopedPak() { SetSharedPakInterface(old); }
    ScopedPak(const ScopedPak&) = delete;
    ScopedPak& operator=(const ScopedPak&) = delete;

    PakInterface& operator*() { return pak; }
    PakInterface* operator->() { return &pak; }

private:
    PakInterface pak;
    PakInterface* old;
};

// Runs a scope with no pak interface published: the helpers go to disk.
class ScopedNoPak {
public:
    ScopedNoPak() : old(SetSharedPakInterface(nullptr)) {}
    ~ScopedNoPak() { SetSharedPakInterface(old); }
    ScopedNoPak(const ScopedNoPak&) = delete;
    ScopedNoPak& operator=(const ScopedNoPak&) = delete;

private:
    PakInterface* old;
};

} // namespace Quib::Testing
