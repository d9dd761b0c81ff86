/*
 * Packs the data folder into game.dat. The folder is walked into sorted records, and the whole
 * directory is built and checked in memory before anything is written. The scrambled directory and
 * then each file's scrambled bytes go through an AtomicFileWriter, which is committed only when
 * every step succeeded.
 */
#include "src/BuildGameDat.h"

#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace Quib {

namespace {

constexpr const char* kDataFolder = "Data";
constexpr const char* kArchive = "game.dat";
// A name's length is stored in one byte.
constexpr size_t kMaxName = 255;
constexpr size_t kChunk = 1 << 20;

void PutU32(std::string& out, uint32_t v)
{
    // Little-endian: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

void ListFilesRecursive(std::vector<DataFileRecord>& files, const std::string& folder, const std::string& named)
{
    const std::string& name = named.empty() ? folder : named;
    std::vector<DiskFindEntry> entries = FindOnDisk(folder + "\\*.*");
    // Byte order of names, so the same folder always yields the same list and archive.
    std::sort(entries.begin(), entries.end(),
              [](const DiskFindEntry& a, const DiskFindEntry& b) { return a.name < b.name; });
    for (const DiskFindEntry& entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + "\\" + entry.name;
        const std::string shown = name + "\\" + entry.name;
        if (!entry.isDirectory) {
            files.push_back({shown, entry.size, entry.isRegular});
        } else if (IsSymbolicLink(path)) {
            ProcessLog::GetInstance()->LogInfo("Folder link not followed: \"%s\"", shown);
        } else {
            ListFilesRecursive(files, path, shown);
        }
    }
}

bool WriteScrambled(const void* bytes, size_t count, AtomicFileWriter& file)
{
    // The bytes are scrambled through a stack buffer, so the caller's data is left unchanged; XOR
    // is its own inverse, so the unscrambling copy scrambles.
    uint8_t buffer[4096];
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const size_t n = std::min(count, sizeof buffer);
        PakUnscrambleCopy(buffer, in, n);
        if (!file.Write(buffer, n))
            return false;
        in += n;
        count -= n;
    }
    return true;
}

bool IsAliasUnsafeName(const std::string& name)
{
    return name.find_first_of("[],=") != std::string::npos;
}

bool BuildGameDat()
{
    if (!IsDirectory(kDataFolder)) {
        QUIB_LOG_ERROR("game.dat not built: no folder \"%s\"", kDataFolder);
        return false;
    }
    // The folder as it is spelled on disk: the files are listed and opened
    // by the names the listings give, so that no lookup has to search the
    // working folder, which the archive being written keeps changing. The
    // archive names them under "Data" all the same.
    const std::string resolved = ResolveExistingPath(kDataFolder);
    // With no '/', npos + 1 wraps to 0 and the whole string is kept.
    const std::string onDisk = resolved.substr(resolved.find_last_of('/') + 1);
    std::vector<DataFileRecord> files;
    ListFilesRecursive(files, onDisk, kDataFolder);

    // The directory, checked whole before anything is written.
    std::string header;
    PutU32(header, PAK_MAGIC);
    PutU32(header, PAK_VERSION);
    // 9 bytes: 4 of magic, 4 of version and 1 end-of-directory byte.
    uint64_t total = 9;
    for (const DataFileRecord& file : files) {
        if (file.path.size() > kMaxName) {
            QUIB_LOG_ERROR("game.dat not built: the name \"%s\" is longer than %d bytes", file.path, int(kMaxName));
            return false;
        }
        if (!file.regular) {
            // A pipe would never end and a device or a link to nothing has
            // no bytes to store.
            QUIB_LOG_ERROR("game.dat not built: \"%s\" is not a file", file.path);
            return false;
        }
        if (IsAliasUnsafeName(file.path)) {
            QUIB_LOG_ERROR("game.dat not built: the name \"%s\" holds one of [ ] , =", file.path);
            return false;
        }
        // Each record is 1 flag byte, 1 length byte, the name, a 4-byte size and 8 bytes of time
        // stamp. Example: "Data\a.png" (10 bytes) of 100 bytes adds 124.
        total += 14 + file.path.size() + file.size;
        // Checked after each file, which also keeps every size stored in 32 bits exact.
        if (total > INT32_MAX) {
            QUIB_LOG_ERROR("game.dat not built: the archive would reach 2 GB at \"%s\"", file.path);
            return false;
        }
        header += char(0);
        header += char(file.path.size());
        header += file.path;
        PutU32(header, uint32_t(file.size));
        PutU32(header, 0); // time stamp
        PutU32(header, 0);
    }
    header += char(PAK_END_OF_DIRECTORY);

    AtomicFileWriter archive(kArchive);
    if (!archive.IsOpen()) {
        QUIB_LOG_ERROR("game.dat not built: \"%s\" cannot be written", kArchive);
        return false;
    }
    bool ok = WriteScrambled(header.data(), header.size(), archive);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
    for (size_t i = 0; ok && i < files.size(); ++i) {
        const DataFileRecord& file = files[i];
        // "Data" is swapped for the folder's on-disk spelling: "Data\x\y.png" is opened as onDisk
        // + "\x\y.png".
        std::unique_ptr<FILE, FileCloser> in(OpenFile(onDisk + file.path.substr(std::strlen(kDataFolder)), "rb"));
        uint64_t left = file.size;
        while (in && left > 0) {
            const size_t n = std::fread(buffer.get(), 1, size_t(std::min<uint64_t>(left, kChunk)), in.get());
            // A read of 0 is end of file or an error; left stays above 0 and the check below fails
            // the build.
            if (n == 0)
                break;
            PakScramble(buffer.get(), n);
            if (!archive.Write(buffer.get(), n)) {
                ok = false;
                break;
            }
            left -= n;
        }
        // Runs only when the writes went well; a failed write falls through to the general error
        // below.
        if (ok && left > 0) {
            QUIB_LOG_ERROR("game.dat not built: \"%s\" cannot be read whole", file.path);
            return false;
        }
    }
    // The archive is made again from the data folder whenever it is lost:
    // no wait for the disk.
    if (!ok || !archive.Commit(false)) {
        QUIB_LOG_ERROR("game.dat not built: writing \"%s\" failed", kArchive);
        return false;
    }
    ProcessLog::GetInstance()->LogInfo("game.dat built: %d files", int(files.size()));
    return true;
}

} // namespace Quib
