/*
 * Reads files either from scrambled archives mapped into memory or from disk, behind one PakFile
 * handle type. AddPakFile maps an archive, reads its scrambled directory and records each member
 * in the entries map under an upper-case key; FOpen looks that key up for read modes and otherwise
 * opens the file through the C runtime. Each handle operation branches on whether the handle has
 * an entry: members are read from the mapping and unscrambled byte by byte, disk files go through
 * stdio. The first PakInterface constructed, normally the static one built before main, is
 * published as the shared interface that the free Pak* helpers route through; without it they use
 * the disk operations directly. File searches walk the archive keys for a starred pattern first
 * and then continue on disk.
 */
#include "framework/files/PakInterface.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quib {

namespace {

// The first constructed PakInterface claims this slot and its destructor clears it only while it
// still holds that interface.
std::atomic<PakInterface*> gSharedPak{nullptr};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Map keys and mode strings are compared in this upper-case form; only ASCII letters change.
std::string UpperKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = UpperAscii(c);
    return key;
}

// Matched without regard to case, so "rb", "Rt" and "R" count; "r+b", "w" and any other mode make
// FOpen open the file on disk.
bool IsPakReadMode(const char* mode)
{
    std::string m = UpperKey(mode);
    return m == "R" || m == "RB" || m == "RT";
}

// Reads the unscrambled header and directory of a mapped archive.
class DirectoryReader {
public:
    // Reads forward from pos; each read is bounded by size and unscrambles the bytes as it copies
    // them out.
    DirectoryReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool AtEnd() const { return pos >= size; }
    size_t Pos() const { return pos; }
    bool Bytes(void* out, size_t n)
    {
        // Written as a subtraction so a large n cannot wrap; pos only grows by an n that passed
        // this test, so it never exceeds size and the subtraction cannot underflow.
        if (n > size - pos)
            return false;
        PakUnscrambleCopy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    bool U32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        // Little-endian: the bytes 01 02 03 04 give 0x04030201.
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// startPos is the absolute offset inside the mapping that AddPakFile recorded for the member.
const uint8_t* MemberBytes(const PakFile* file) { return file->entry->archive->data + file->entry->startPos; }

// Never negative, even when pos lies past the member's end.
int32_t MemberLeft(const PakFile* file) { return std::max<int32_t>(0, file->entry->size - file->pos); }

// The operations on one handle: a member is read from the mapping, a disk
// file through the C runtime. Both the interface and the helpers without
// one use them.
PakFile* OpenDiskFile(std::string_view name, const char* mode)
{
    FILE* f = OpenFile(name, mode);
    if (!f)
        return nullptr;
    // A disk handle has no entry, so every operation below takes its stdio branch.
    auto* file = new PakFile{nullptr, 0, f, nullptr};
    // Files opened only to be read come in with few, large reads.
    if (std::string_view(mode) == "rb" || std::string_view(mode) == "r") {
        constexpr size_t kReadBuffer = 64 * 1024;
        // If the allocation or setvbuf fails, the buffer is released and the stream keeps its
        // default buffering.
        file->buffer.reset(new (std::nothrow) char[kReadBuffer]);
        if (file->buffer && std::setvbuf(f, file->buffer.get(), _IOFBF, kReadBuffer) != 0)
            file->buffer.reset();
    }
    return file;
}

int CloseFile(PakFile* file)
{
    if (!file)
        return -1;
    // fclose runs before delete, so a buffer handed to setvbuf stays alive while the stream
    // closes.
    int result = file->file ? std::fclose(file->file) : 0;
    delete file;
    return result;
}

int SeekFile(PakFile* file, int32_t offset, int origin)
{
    if (!file)
        return -1;
    if (!file->entry)
        return file->file ? std::fseek(file->file, offset, origin) : -1;
    // Computed in 64 bits so that pos plus offset cannot overflow before the clamp.
    int64_t pos = file->pos;
    switch (origin) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos += offset; break;
    case SEEK_END: pos = int64_t(file->entry->size) + offset; break;
    default: break;
    }
    // For a 100-byte member, SEEK_END with offset 10 leaves pos at 100 and SEEK_SET with -5 leaves
    // 0; an unknown origin keeps pos, and member seeks always return 0.
    file->pos = int32_t(std::clamp<int64_t>(pos, 0, file->entry->size));
    return 0;
}

int32_t TellFile(PakFile* file)
{
    if (!file)
        return -1;
    if (!file->entry) {
        if (!file->file)
            return -1;
        long pos = std::ftell(file->file);
        // A position that does not fit the 32-bit result reports -1.
        return pos > INT32_MAX ? -1 : int32_t(pos);
    }
    return file->pos;
}

size_t ReadFile(void* buffer, size_t size, size_t count, PakFile* file)
{
    if (!file || !buffer || size == 0)
        return 0;
    if (!file->entry)
        return file->file ? std::fread(buffer, size, count, file->file) : 0;
    size_t want;
    // The product is saturated rather than wrapped, so an oversized request reads whatever is
    // left.
    if (__builtin_mul_overflow(size, count, &want))
        want = SIZE_MAX;
    size_t bytes = std::min(want, size_t(MemberLeft(file)));
    if (bytes == 0)
        return 0;
    PakUnscrambleCopy(buffer, MemberBytes(file) + file->pos, bytes);
    file->pos += int32_t(bytes);
    // Counts whole elements only, yet all copied bytes are consumed: size 4 and count 3 with 10
    // bytes left copies 10 bytes, moves pos by 10 and returns 2.
    return bytes / size;
}

int GetCFile(PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->entry)
        return file->file ? std::fgetc(file->file) : EOF;
    // Members read as text: carriage returns are skipped.
    const uint8_t* bytes = MemberBytes(file);
    while (MemberLeft(file) > 0) {
        // pos also advances over each skipped carriage return.
        uint8_t c = bytes[file->pos++] ^ PAK_KEY;
        if (c != '\r')
            return c;
    }
    return EOF;
}

int UnGetCFile(int c, PakFile* file)
{
    if (!file)
        return EOF;
    if (!file->entry)
        return file->file ? std::ungetc(c, file->file) : EOF;
    // c is not stored; the next read returns the byte already at the stepped-back position.
    if (file->pos > 0)
        --file->pos;
    return c;
}

char* GetSFile(char* buffer, int size, PakFile* file)
{
    if (!file || !buffer || size < 1)
        return nullptr;
    if (!file->entry)
        return file->file ? std::fgets(buffer, size, file->file) : nullptr;
    const uint8_t* bytes = MemberBytes(file);
    int stored = 0;
    bool ended = false;
    // As with fgets, reading stops after a line feed or after size - 1 stored characters; dropped
    // carriage returns do not count.
    while (stored < size - 1) {
        if (MemberLeft(file) == 0) {
            ended = true;
            break;
        }
        char c = char(bytes[file->pos++] ^ PAK_KEY);
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    // Null only when the member was exhausted before any character was stored, so a last line
    // without a line feed is still returned.
    return ended && stored == 0 ? nullptr : buffer;
}

int EofFile(PakFile* file)
{
    if (!file)
        return 1;
    if (!file->entry)
        return file->file ? std::feof(file->file) : 1;
    // True as soon as the last byte has been read, without the failed read that feof needs.
    return file->pos >= file->entry->size;
}

void CopyFileName(PakFindData* data, std::string_view name)
{
    // Truncated so the terminating NUL always fits.
    size_t n = std::min(name.size(), sizeof(data->cFileName) - 1);
    std::memcpy(data->cFileName, name.data(), n);
    data->cFileName[n] = '\0';
}

bool NextOnDisk(PakFindRecord* record, PakFindData* data)
{
    // Walks the list that StartOnDisk collected.
    if (record->diskNext >= record->diskEntries.size())
        return false;
    const DiskFindEntry& e = record->diskEntries[record->diskNext++];
    data->dwFileAttributes = e.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = FileTimeFromUnixSeconds(e.modifiedUnixSeconds);
    // The 64-bit size is split into its high and low 32-bit halves.
    data->nFileSizeHigh = uint32_t(e.size >> 32);
    data->nFileSizeLow = uint32_t(e.size);
    CopyFileName(data, e.name);
    return true;
}

bool StartOnDisk(PakFindRecord* record, PakFindData* data)
{
    // Once set, FindNextFile continues only with this disk list.
    record->onDisk = true;
    record->diskEntries = FindOnDisk(record->pattern);
    record->diskNext = 0;
    return NextOnDisk(record, data);
}

PakFile* OpenWithAlias(std::string_view name, const char* mode)
{
    PakInterface* pak = GetSharedPakInterface();
    if (!pak)
        return OpenDiskFile(name, mode);
    PakFile* file = pak->FOpen(name, mode);
    // Only a name that could not be opened is retried, once, under the alias registered for its
    // normalized path.
    if (!file) {
        std::string alias = LookupPakPathAlias(name);
        if (!alias.empty())
            file = pak->FOpen(alias, mode);
    }
    return file;
}

} // namespace

void PakUnscrambleCopy(void* dest, const uint8_t* src, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(dest);
    // The key byte repeated in all eight bytes, so one XOR on a word equals the XOR of each byte.
    constexpr uint64_t key = 0x0101010101010101ull * PAK_KEY;
    size_t i = 0;
    // Whole 32-byte blocks go through memcpy, which allows unaligned pointers and src equal to
    // dest; 70 bytes take two blocks and then 6 single bytes.
    for (; i + 32 <= size; i += 32) {
        uint64_t w[4];
        std::memcpy(w, src + i, 32);
        w[0] ^= key;
        w[1] ^= key;
        w[2] ^= key;
        w[3] ^= key;
        std::memcpy(out + i, w, 32);
    }
    for (; i < size; ++i)
        out[i] = src[i] ^ PAK_KEY;
}

// XOR with the same key undoes itself, so scrambling is the in-place unscramble.
void PakScramble(uint8_t* data, size_t size) { PakUnscrambleCopy(data, data, size); }

FileTime FileTimeFromUnixSeconds(int64_t seconds)
{
    constexpr int64_t epochDelta = 11644473600; // 1601-01-01 to 1970-01-01
    // Counts 100-nanosecond ticks since 1601; 0 seconds gives 116444736000000000 ticks, and times
    // before 1601 clamp to 0.
    uint64_t ticks = uint64_t(std::max<int64_t>(0, seconds + epochDelta)) * 10000000u;
    return FileTime{uint32_t(ticks), uint32_t(ticks >> 32)};
}

PakInterface::PakInterface()
{
    PakInterface* none = nullptr;
    // Takes the shared slot only while it is empty; a later instance stays unpublished.
    gSharedPak.compare_exchange_strong(none, this);
}

PakInterface::~PakInterface()
{
    PakInterface* self = this;
    // Clears the slot only if it still points here, so an interface installed by
    // SetSharedPakInterface is kept.
    gSharedPak.compare_exchange_strong(self, nullptr);
    // Member handles read from these mappings, so they must be closed before the interface is
    // destroyed.
    for (PakArchive& archive : archives)
        munmap(const_cast<uint8_t*>(archive.data), archive.size);
}

bool PakInterface::AddPakFile(std::string_view path)
{
    // Holds only this call's reason; an empty key or an unresolved path returns false without one.
    refusedReason.clear();
    const auto refuse = [&](const std::string& why) {
        refusedReason = why;
        OutputDebugString("Pak file " + std::string(path) + " refused: " + why + "\n");
        return false;
    };
    std::string ownKey = NormalizePakPath(path);
    if (ownKey.empty())
        return false;
    std::string resolved = ResolveExistingPath(path);
    if (resolved.empty())
        return false;
    int fd = OpenPlainFile(resolved, O_RDONLY);
    if (fd < 0)
        return refuse(errno == kNotAFileError || errno == EISDIR ? "not a plain file of 1 byte to 2 GB"
                                                                 : "it cannot be opened");
    struct stat st;
    // Offsets and sizes are signed 32-bit: larger files are not archives.
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > INT32_MAX) {
        close(fd);
        return refuse("not a plain file of 1 byte to 2 GB");
    }
    size_t size = size_t(st.st_size);
    // The mapping stays valid after the descriptor is closed.
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (view == MAP_FAILED)
        return refuse("it cannot be mapped");
    // A later refusal leaves this archive mapped and its own-name entry in place.
    PakArchive& archive = archives.emplace_back(
        PakArchive{std::string(path), static_cast<const uint8_t*>(view), size});

    // The archive's own name reads the whole file, unscrambled.
    entries[ownKey] = PakEntry{&archive, std::string(path), FileTime{}, 0, int32_t(size)};

    DirectoryReader reader(archive.data, size);
    uint32_t magic = 0, version = 0;
    // The header, scrambled like the rest, is the magic and then the version, both as
    // little-endian words.
    if (!reader.U32(magic) || magic != PAK_MAGIC || !reader.U32(version) || version != PAK_VERSION)
        return refuse("no archive header");

    struct Member {
        std::string name;
        FileTime time;
        uint64_t offset;
        uint32_t size;
    };
    std::vector<Member> members;
    uint64_t offset = 0;
    while (!reader.AtEnd()) { // a directory without its end flag ends with the file
        uint8_t flags, nameLength;
        // The directory is a run of records, each starting with a flags byte; a set end flag ends
        // it, and member data starts right after.
        if (!reader.U8(flags) || (flags & PAK_END_OF_DIRECTORY))
            break;
        Member m;
        // nameLength is one byte, so the name never exceeds this array.
        char name[255];
        if (!reader.U8(nameLength) || !reader.Bytes(name, nameLength) || !reader.U32(m.size) ||
            !reader.U32(m.time.dwLowDateTime) || !reader.U32(m.time.dwHighDateTime))
            return refuse("its directory is cut off inside a record");
        // A name ends at its first NUL, if any.
        m.name.assign(name, strnlen(name, nameLength));
        // Offsets add up the sizes in directory order: sizes 10, 20 and 5 give 0, 10 and 30 past
        // the data start.
        m.offset = offset;
        offset += m.size;
        members.push_back(std::move(m));
    }
    // Every member must lie inside the file: a damaged archive adds nothing.
    uint64_t dataStart = reader.Pos();
    for (const Member& m : members)
        if (dataStart + m.offset + m.size > size)
            return refuse("the member \"" + m.name + "\" lies past the end of the file");
    for (Member& m : members) {
        if (m.name.empty())
            continue; // no name can open it
        // Only upper-cased, not normalized, so a member opens only if its stored name already uses
        // backslashes without "." parts; a repeated key, in this or a later archive, replaces the
        // earlier entry.
        std::string key = UpperKey(m.name);
        entries[key] = PakEntry{&archive, std::move(m.name), m.time, int32_t(dataStart + m.offset),
                                int32_t(m.size)};
    }
    return true;
}

// The wide-character overload always fails.
PakFile* PakInterface::FOpen(const char16_t*, const char16_t*) { return nullptr; }

PakFile* PakInterface::FOpen(std::string_view name, const char* mode)
{
    if (!mode)
        return nullptr;
    // Only read modes look in the archives; a member handle starts at position 0 without a stream.
    if (IsPakReadMode(mode)) {
        std::string key = NormalizePakPath(name);
        if (!key.empty()) {
            auto it = entries.find(key);
            if (it != entries.end())
                return new PakFile{&it->second, 0, nullptr, nullptr};
        }
    }
    return OpenDiskFile(name, mode);
}

int PakInterface::FClose(PakFile* file) { return CloseFile(file); }
int PakInterface::FSeek(PakFile* file, int32_t offset, int origin) { return SeekFile(file, offset, origin); }
int32_t PakInterface::FTell(PakFile* file) { return TellFile(file); }
size_t PakInterface::FRead(void* buffer, size_t size, size_t count, PakFile* file) { return ReadFile(buffer, size, count, file); }
int PakInterface::FGetC(PakFile* file) { return GetCFile(file); }
int PakInterface::UnGetC(int c, PakFile* file) { return UnGetCFile(c, file); }
// The wide-character overload returns the buffer without reading.
char16_t* PakInterface::FGetS(char16_t* buffer, int, PakFile*) { return buffer; }
char* PakInterface::FGetS(char* buffer, int size, PakFile* file) { return GetSFile(buffer, size, file); }
int PakInterface::FEof(PakFile* file) { return EofFile(file); }

bool PakInterface::FindInPak(PakFindRecord* record, PakFindData* data)
{
    std::string_view pattern = record->pattern;
    size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return false; // no member without a star: such a search goes to disk
    std::string_view prefix = pattern.substr(0, star);
    std::string_view tail = pattern.substr(star + 1);
    // Keys that begin with the prefix lie together in key order.
    auto it = entries.lower_bound(std::string(prefix));
    // lastKey is the key the previous call returned; the search resumes just after it unless that
    // lies before the prefix run.
    if (!record->lastKey.empty()) {
        auto next = entries.upper_bound(record->lastKey);
        if (it != entries.end() && (next == entries.end() || next->first > it->first))
            it = next;
    }
    for (; it != entries.end() && std::string_view(it->first).starts_with(prefix); ++it) {
        std::string_view key = it->first;
        // An empty or ".*" tail takes every key in the run; otherwise the key must end with the
        // tail, so "DATA\*.PNG" also finds "DATA\SUB\X.PNG".
        if (!(tail.empty() || tail == ".*" || key.ends_with(tail)))
            continue;
        const PakEntry& entry = it->second;
        std::string_view keyTail = key.substr(key.size() - std::min(key.size(), tail.size()));
        // Marked as a directory only when the part of the key matched by the tail contains a
        // backslash.
        data->dwFileAttributes = keyTail.find('\\') != std::string_view::npos ? FILE_ATTRIBUTE_DIRECTORY : 0;
        data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = entry.fileTime;
        data->nFileSizeLow = uint32_t(entry.size);
        // The reported name is the last part of the stored name.
        size_t slash = entry.name.find_last_of('\\');
        CopyFileName(data,
                     slash == std::string::npos ? entry.name : std::string_view(entry.name).substr(slash + 1));
        record->lastKey = it->first;
        return true;
    }
    return false;
}

PakFindHandle PakInterface::FindFirstFile(std::string_view pattern, PakFindData* data)
{
    if (!data)
        return nullptr;
    auto* record = new PakFindRecord;
    // Normalized so it compares with the upper-case keys; a path too long to normalize fails the
    // search.
    record->pattern = NormalizePakPath(pattern);
    if (!record->pattern.empty() && (FindInPak(record, data) || StartOnDisk(record, data)))
        return record;
    delete record;
    return nullptr;
}

bool PakInterface::FindNextFile(PakFindHandle handle, PakFindData* data)
{
    if (!handle || !data)
        return false;
    if (handle->onDisk)
        return NextOnDisk(handle, data);
    // After the archive run is exhausted the same pattern continues on disk, so a name present in
    // both places is reported twice.
    return FindInPak(handle, data) || StartOnDisk(handle, data);
}

bool PakInterface::FindClose(PakFindHandle handle)
{
    delete handle;
    return true;
}

PakInterface& GlobalPakInterface()
{
    // Constructed on first call; the start-up reference below makes that first call happen before
    // main, filling the shared slot.
    static PakInterface pak;
    return pak;
}

namespace {
// Built and published during start-up, before main.
[[maybe_unused]] PakInterface& gStartupPak = GlobalPakInterface();
} // namespace

PakInterface* GetSharedPakInterface() { return gSharedPak.load(std::memory_order_acquire); }

// Replaces the slot unconditionally and returns the previous interface.
PakInterface* SetSharedPakInterface(PakInterface* pak) { return gSharedPak.exchange(pak); }

std::string NormalizePakPath(std::string_view name)
{
    // The name ends at its first NUL; an empty result means no archive key can match.
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    if (name.size() > PAK_MAX_PATH)
        return {};
    // Names inside the working directory become relative.
    std::string cwd = GetWorkingDirectory();
    // The working directory gets a trailing separator so "/game" does not strip "/gamedata";
    // letters compare without case and any separator matches any, so with cwd "/home/u/game" the
    // name "/home/u/game/Data/a.png" becomes "Data/a.png".
    if (!cwd.empty()) {
        if (!IsSeparator(cwd.back()))
            cwd += '/';
        bool inside = name.size() >= cwd.size();
        for (size_t i = 0; inside && i < cwd.size(); ++i)
            inside = IsSeparator(cwd[i]) ? IsSeparator(name[i]) : UpperAscii(cwd[i]) == UpperAscii(name[i]);
        if (inside)
            name.remove_prefix(cwd.size());
    }
    std::string out;
    out.reserve(name.size());
    bool afterSeparator = false;
    size_t i = 0;
    // Runs of separators become one backslash, "." parts vanish, ".." removes the previous part
    // and letters are upper-cased: "data//./sub/../x.png" becomes "DATA\X.PNG".
    while (i < name.size()) {
        char c = name[i];
        if (IsSeparator(c)) {
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
            ++i;
            continue;
        }
        if (afterSeparator && c == '.') {
            size_t end = i;
            while (end < name.size() && !IsSeparator(name[end]))
                ++end;
            std::string_view part = name.substr(i, end - i);
            if (part == "..") {
                // A ".." with no previous part leaves the output empty.
                if (!out.empty() && out.back() == '\\')
                    out.pop_back();
                size_t slash = out.find_last_of('\\');
                out.resize(slash == std::string::npos ? 0 : slash + 1);
            }
            if (part == "." || part == "..") {
                i = end;
                continue;
            }
        }
        out += UpperAscii(c);
        afterSeparator = false;
        ++i;
    }
    return out;
}

std::string LookupPakPathAlias(std::string_view name)
{
    PakInterface* pak = GetSharedPakInterface();
    if (!pak)
        return {};
    std::string key = NormalizePakPath(name);
    // Aliases are keyed by the normalized path.
    auto it = pak->pathAliases.find(key);
    return it == pak->pathAliases.end() ? std::string() : it->second;
}

// The modes differ only for disk files; members read the same way in both.
PakFile* PakFOpen(std::string_view name) { return OpenWithAlias(name, "rb"); }
PakFile* PakFOpenText(std::string_view name) { return OpenWithAlias(name, "r"); }

size_t PakFRead(void* buffer, size_t size, size_t count, PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FRead(buffer, size, count, file) : ReadFile(buffer, size, count, file);
}

int PakFSeek(PakFile* file, int32_t offset, int origin)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FSeek(file, offset, origin) : SeekFile(file, offset, origin);
}

int32_t PakFTell(PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FTell(file) : TellFile(file);
}

int PakFClose(PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FClose(file) : CloseFile(file);
}

int PakFEof(PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FEof(file) : EofFile(file);
}

int PakFGetC(PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->FGetC(file) : GetCFile(file);
}

int PakUnGetC(int c, PakFile* file)
{
    PakInterface* pak = GetSharedPakInterface();
    return pak ? pak->UnGetC(c, file) : UnGetCFile(c, file);
}

size_t PakFWrite(const void* buffer, size_t length, PakFile* file)
{
    // Only disk handles are written; members are read-only.
    if (!file || file->entry || !file->file || !buffer)
        return 0;
    return std::fwrite(buffer, 1, length, file->file);
}

PakFindHandle PakFindFirstFile(std::string_view pattern, PakFindData* data)
{
    if (PakInterface* pak = GetSharedPakInterface())
        return pak->FindFirstFile(pattern, data);
    if (!data)
        return nullptr;
    auto* record = new PakFindRecord;
    record->pattern = std::string(pattern);
    if (StartOnDisk(record, data))
        return record;
    delete record;
    return nullptr;
}

bool PakFindNextFile(PakFindHandle handle, PakFindData* data)
{
    if (PakInterface* pak = GetSharedPakInterface())
        return pak->FindNextFile(handle, data);
    return handle && data && NextOnDisk(handle, data);
}

bool PakFindClose(PakFindHandle handle)
{
    if (PakInterface* pak = GetSharedPakInterface())
        return pak->FindClose(handle);
    delete handle;
    return true;
}

namespace {

// After a carriage return, a line feed belongs to the same line end.
void SkipLineFeed(PakFile* file)
{
    char next;
    // At the end of the file nothing is read, so nothing is stepped back.
    if (PakFRead(&next, 1, 1, file) == 1 && next != '\n')
        PakFSeek(file, -1, SEEK_CUR);
}

} // namespace

bool PakReadLine(PakFile* file, std::string& line)
{
    line.clear();
    if (!file)
        return false;
    char c;
    // A line longer than PAK_MAX_LINE is split, and the remainder comes back on the next call.
    while (line.size() < PAK_MAX_LINE) {
        if (PakFRead(&c, 1, 1, file) != 1)
            return !line.empty();
        if (c == '\n')
            return true;
        if (c == '\r') {
            SkipLineFeed(file);
            return true;
        }
        line += c;
    }
    // A full line: a line end right after it still belongs to it.
    if (PakFRead(&c, 1, 1, file) == 1) {
        if (c == '\r')
            SkipLineFeed(file);
        else if (c != '\n')
            PakFSeek(file, -1, SEEK_CUR);
    }
    return true;
}

std::string PakReadWholeFile(std::string_view name)
{
    PakFile* file = PakFOpen(name);
    if (!file)
        return {};
    std::string bytes;
    // For a member the clamped seek makes the length its size.
    PakFSeek(file, 0, SEEK_END);
    int32_t length = PakFTell(file);
    if (length > 0) {
        bytes.resize(size_t(length));
        PakFSeek(file, 0, SEEK_SET);
        // One element of the full length, so a short read yields 0 and clears the result; an empty
        // file returns an empty string, the same as a failure.
        if (PakFRead(bytes.data(), bytes.size(), 1, file) != 1)
            bytes.clear();
    }
    PakFClose(file);
    return bytes;
}

} // namespace Quib
