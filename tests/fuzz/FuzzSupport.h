#pragma once
// Fuzz input as the program would meet it: a member of a pak archive. The
// archive lives in one anonymous memory file per process, so nothing is
// left on disk and nothing on disk is read.
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace Quib::Fuzz {

inline std::string_view Text(const uint8_t* data, size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Stops the run with a message: the fuzzer records the input as a crash.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Discards what the code logs or shows in boxes from now on: reports of
// damaged input are what a target expects, and written out run after run
// they fill gigabytes of log.
inline void Quiet()
{
    class QuietSink : public MessageSink {
        void DebugOutput(std::string_view) override {}
        int ShowMessageBox(std::string_view, std::string_view, unsigned style) override
        {
            return DefaultAnswer(style);
        }
    };
    static QuietSink* const sink = [] {
        auto* quiet = new QuietSink;
        SetMessageSink(quiet);
        return quiet;
    }();
    (void)sink;
}

// A memory file of this process, rewritten by each Write; its name opens
// it like a disk file. The trailing "/." keeps the name from ending in a
// digit, which some readers take for a line number.
class MemoryFile {
public:
    explicit MemoryFile(const char* label) : fd(memfd_create(label, MFD_CLOEXEC))
    {
        if (fd < 0)
            Fail("memfd_create");
        path = "/proc/self/fd/" + std::to_string(fd) + "/.";
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(fd); }

    const std::string& Write(std::string_view bytes)
    {
        if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
            Fail("memory file write");
        return path;
    }
    const std::string& Path() const { return path; }

private:
    int fd;
    std::string path;
};

// A real folder of this process, for readers that list folders or write
// files whole (in memory when /dev/shm is there); removed at exit.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/quib-fuzz-XXXXXX"
                                                                        : "/tmp/quib-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            Fail("mkdtemp");
        path = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::string& Path() const { return path; }
    // Empties the folder.
    void Clear() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    // Writes a file of the folder (its folders must exist).
    void Write(const std::string& name, std::string_view bytes) const
    {
        FILE* file = std::fopen((path + "/" + name).c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            Fail("scratch file write");
        std::fclose(file);
    }

private:
    std::string path;
};

// A pak interface published for one run, holding the given members.
class FuzzPak {
public:
    explicit FuzzPak(const std::vector<PakMember>& members) : old(SetSharedPakInterface(&pak))
    {
        static MemoryFile archive("quib-fuzz-pak");
        const std::string bytes = BuildPakArchive(members);
        if (bytes.empty() || !pak.AddPakFile(archive.Write(bytes)))
            Fail("fuzz archive not accepted");
    }
    FuzzPak(const FuzzPak&) = delete;
    FuzzPak& operator=(const FuzzPak&) = delete;
    ~FuzzPak() { SetSharedPakInterface(old); }

    PakInterface& operator*() { return pak; }

private:
    PakInterface pak;
    PakInterface* old;
};

} // namespace Quib::Fuzz
