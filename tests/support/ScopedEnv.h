/*
 * Sets or removes one environment variable for the lifetime of an object, and the destructor puts
 * back the earlier value or removes the variable again; copying is deleted so that only one
 * restore runs.
 */
#pragma once
#include <cstdlib>
#include <string>

namespace Quib::Testing {

// Sets (or, with null, removes) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* before = std::getenv(name))
            old = before, had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, not a copy, so the caller's name string has to outlive the object.
    const char* name;
    std::string old;
    bool had = false;
};

} // namespace Quib::Testing
