/*
 * Holds either a pak read handle from OpenRead or an atomic writer from OpenWrite, and releases it
 * on destruction, on move assignment and on Close. OpenWrite tries the given path, then a pak path
 * alias, and keeps the writer's error if neither opens. Close commits a writer and reports whether
 * the commit succeeded.
 */
#include "framework/files/ScopedPakFile.h"

#include "framework/files/PakInterface.h"
#include "platform/FileNames.h"

#include <string>
#include <utility>

namespace Quib {

ScopedPakFile::ScopedPakFile() = default;

ScopedPakFile::~ScopedPakFile()
{
    Close();
}

// The source gives up its handle and its writer, so its destructor closes nothing; wide and
// writeError are copied.
ScopedPakFile::ScopedPakFile(ScopedPakFile&& other) noexcept
    : file(std::exchange(other.file, nullptr)), writer(std::move(other.writer)), wide(other.wide),
      writeError(other.writeError)
{
}

ScopedPakFile& ScopedPakFile::operator=(ScopedPakFile&& other) noexcept
{
    if (this != &other) {
        // The current handle is closed, and any writer committed, before the other's is taken
        // over.
        Close();
        file = std::exchange(other.file, nullptr);
        writer = std::move(other.writer);
        wide = other.wide;
        writeError = other.writeError;
    }
    return *this;
}

ScopedPakFile ScopedPakFile::OpenRead(std::string_view path, bool wide)
{
    ScopedPakFile holder;
    holder.wide = wide;
    // If PakFOpen yields null, the holder stays closed and IsOpen returns false.
    holder.file = PakFOpen(path);
    return holder;
}

ScopedPakFile ScopedPakFile::OpenWrite(std::string_view path, bool wide)
{
    ScopedPakFile holder;
    holder.wide = wide;
    holder.writer = std::make_unique<AtomicFileWriter>(path);
    if (!holder.writer->IsOpen()) {
        // The alias is tried only when the given path failed and the lookup returns a non-empty
        // path.
        std::string alias = LookupPakPathAlias(path);
        if (!alias.empty())
            holder.writer = std::make_unique<AtomicFileWriter>(alias);
    }
    if (!holder.writer->IsOpen()) {
        // The error is stored in the holder before the writer is dropped, so it outlives the
        // writer.
        holder.writeError = holder.writer->Error();
        holder.writer.reset();
    }
    return holder;
}

bool ScopedPakFile::IsOpen() const
{
    return file != nullptr || writer != nullptr;
}

bool ScopedPakFile::Write(const void* data, size_t size)
{
    // Without a writer, as in a holder opened for reading, Write returns false.
    return writer && writer->Write(data, size);
}

bool ScopedPakFile::Close()
{
    bool ok = true;
    if (file) {
        PakFClose(file);
        file = nullptr;
    }
    if (writer) {
        // Close returns false only when a commit fails; a read handle always counts as success,
        // and a second Close finds nothing to do and returns true.
        ok = writer->Commit();
        if (!ok)
            writeError = writer->Error();
        writer.reset();
    }
    return ok;
}

} // namespace Quib
