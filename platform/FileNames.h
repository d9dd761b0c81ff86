#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace Quib {

// Data names use backslashes and any letter case; on disk they are found
// without regard to case. Relative names are taken against the working
// directory that this layer holds (the process never changes directory).

std::string GetWorkingDirectory();
// Fails (false) when the folder does not exist.
bool SetWorkingDirectory(std::string_view dir);

// Backslashes become slashes; nothing else changes.
std::string ToSlashes(std::string_view name);

// Absolute path of an existing file or folder, every component matched
// without regard to case (exact spelling first); empty when there is none.
std::string ResolveExistingPath(std::string_view name);

// Absolute path to create or overwrite: the components that exist are
// matched without regard to case, so a write reuses an existing name that
// differs only in case; the others keep the spelling given.
std::string ResolvePathForWrite(std::string_view name);

// What an open gives a name that is there but is no plain file: a pipe, a
// device or a socket. A folder gives EISDIR.
constexpr int kNotAFileError = ENODEV;

// open(2) of a plain file alone, the path taken as given: a pipe, a device,
// a socket or a folder is refused (errno kNotAFileError or EISDIR) at once,
// never waiting for the other end of a pipe. -1 on failure, with errno.
// An open for writing only also takes a character device (a log linked to
// /dev/null): nothing is read from it, and it opens at once.
int OpenPlainFile(const std::string& path, int flags, mode_t mode = 0666);

// An error number in words, for a message: the system's, but "not a file"
// and "a folder, not a file" for the refusals above.
std::string FileErrorText(int error);

// fopen through the resolution above: reading modes ("r", "rb", "r+"...)
// open an existing file, other modes resolve for writing. Only plain files
// are opened (OpenPlainFile), but for a character device in the modes that
// write only ("w", "a").
FILE* OpenFile(std::string_view name, const char* mode);

bool FileExists(std::string_view name);
bool IsDirectory(std::string_view name);
// Creates one folder (true when it exists afterwards).
bool MakeDirectory(std::string_view name);
// Creates a folder and the missing folders above it.
bool MakeDirectories(std::string_view name);
bool RemoveFile(std::string_view name);
// Removes an empty folder.
bool RemoveDirectory(std::string_view name);
// True for a symbolic link (whatever it points to).
bool IsSymbolicLink(std::string_view name);
// Renames or moves a file, replacing the destination.
bool RenameFile(std::string_view from, std::string_view to);

// A damaged file is kept aside beside itself as "<file>.damaged", or as
// "<file>.damaged2" .. "<file>.damaged99" when copies are kept already.
constexpr int kMaxKeptCopies = 99;
// The name of the nth of those copies (1: "<file>.damaged").
std::string KeptName(std::string_view file, int n);
// The number of the first of those names that nothing holds (no file,
// folder or link); 0 when every one is taken.
int FreeKeptNumber(std::string_view file);

// Forgets the cached listing of every folder (a test that rewrites folders
// behind the layer's back calls it; the layer itself checks folder times).
void ClearDirectoryCache();
// How many folder listings are kept now (bounded).
size_t CachedFolderCount();

// Windows wildcard matching of one name: '*' and '?', no regard to case;
// a pattern ending in ".*" also matches the name without an extension, so
// "*.*" matches every name.
bool MatchWildcard(std::string_view pattern, std::string_view name);

struct DiskFindEntry {
    std::string name;         // the name alone, as on disk
    bool isDirectory = false;
    bool isRegular = false;   // a plain file (not a pipe, device or socket)
    uint64_t size = 0;
    int64_t modifiedUnixSeconds = 0;
    int32_t modifiedNanoseconds = 0; // within that second
};

// Files of one folder whose names match the last component of the pattern,
// as FindFirstFile lists them ("." and ".." included when they match).
std::vector<DiskFindEntry> FindOnDisk(std::string_view pattern);

// Names alone of the entries of one folder (empty: the working directory)
// that match any of `patterns` (last components, as MatchWildcard takes
// them), each once, in listing order. Taken from the folder's listing with
// no lookup per name, so it says nothing of size, time or kind.
std::vector<std::string> FindNamesOnDisk(std::string_view folder, const std::vector<std::string>& patterns);

// Removes the temporary files that writers killed mid-save left beside
// `target` (a path as AtomicFileWriter's targets are: resolved); those of
// living processes, this one's too, stay.
void RemoveOrphanTempFiles(const std::string& target);

// Writes a file so that it is either wholly replaced or left as it was:
// the bytes go to a temporary file beside it, every write is checked, and
// Commit flushes it to the disk and renames it over the target (a file
// that can be made again may skip the wait for the disk: it is still
// wholly replaced or left, unless the machine itself stops). Dropping the
// object without Commit removes the temporary file. A temporary file
// carries its writer's process number, so a commit also clears away those
// left in the folder by writers that were killed mid-save.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string_view name);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return file != nullptr; }
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // True only when every write and the rename succeeded. `toDisk`: the
    // bytes reach the disk before the rename.
    bool Commit(bool toDisk = true);
    bool Failed() const { return failed; }
    // The system's error number of the first step that failed; 0 when none.
    int Error() const { return error; }

private:
    void Fail(int error);

    std::string target;
    std::string temp;
    FILE* file = nullptr;
    bool failed = false;
    int error = 0;
};

} // namespace Quib
