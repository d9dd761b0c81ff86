#pragma once
// The entry points of a sound library, found by name, and the one shared,
// reference-counted record that holds them for the whole process.
#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quib {

// Name -> std::function of the entry point's signature.
using LibraryExports = std::map<std::string, std::any, std::less<>>;

// Binds the export of that name into the slot; false when it is missing or
// has another signature.
template <class Signature>
bool BindExport(const LibraryExports& exports, std::string_view name, std::function<Signature>& slot)
{
    const auto it = exports.find(name);
    if (it == exports.end())
        return false;
    const auto* entry = std::any_cast<std::function<Signature>>(&it->second);
    if (!entry || !*entry)
        return false;
    slot = *entry;
    return true;
}

template <class Signature>
void AddExport(LibraryExports& exports, const char* name, std::function<Signature> function)
{
    exports[name] = std::move(function);
}

// Builds the record on the first reference and deletes it with the last.
template <class Record>
class SharedLibraryRecord {
public:
    // Takes a reference; the record, or null when it could not be built.
    Record* Acquire(const std::function<std::unique_ptr<Record>()>& build)
    {
        if (references.fetch_add(1) == 0 || !record)
            record = build();
        return record.get();
    }
    void Release()
    {
        if (references.load() > 0 && references.fetch_sub(1) == 1)
            record.reset();
    }
    Record* Get() const { return record.get(); }

    // The exports the next record is built from: the given ones, else the
    // library's own.
    void SetExports(std::optional<LibraryExports> value) { exports = std::move(value); }
    LibraryExports Exports(LibraryExports (*own)()) const { return exports ? *exports : own(); }

private:
    std::optional<LibraryExports> exports;
    std::atomic<int> references{0};
    std::unique_ptr<Record> record;
};

} // namespace Quib
