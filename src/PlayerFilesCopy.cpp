/*
 * Packs a user data folder's settings.ini and profile files into one length-prefixed block, and
 * writes such a block back into a folder. PackPlayerFiles first lists the names, then appends for
 * each file a 16-bit name length, the name, a 32-bit size and the bytes. UnpackPlayerFiles first
 * removes the folder's own player files. It then walks the block with Take, checks each name with
 * IsPlayerFileName and writes each file through an atomic writer.
 */
#include "src/PlayerFilesCopy.h"

#include "framework/files/PakInterface.h"
#include "framework/files/PathUtils.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/UserFolders.h"

namespace Quib {

namespace {

constexpr std::string_view kSettingsName = "settings.ini";
constexpr std::string_view kProfilesPrefix = "profiles\\";
// A profile is a few kilobytes; the whole block stays far below this.
constexpr uint64_t kMaxBlockBytes = 32u << 20;

bool IsProfileName(std::string_view name)
{
    constexpr std::string_view ext = ".prf";
    // Accepts a bare file name that is longer than ".prf", ends in it in any case and does not
    // start with a dot. "a.PRF" passes; ".prf" and "..\a.prf" do not.
    return name.size() > ext.size() && EqualsNoCase(name.substr(name.size() - ext.size()), ".prf") &&
           name.find_first_of("\\/:") == std::string_view::npos && name != ".." && name[0] != '.';
}

// The names a block may hold: nothing outside the folder.
bool IsPlayerFileName(std::string_view name)
{
    if (name == kSettingsName)
        return true;
    // Accepts only "settings.ini", or the profiles prefix followed by a name IsProfileName
    // accepts, so no further separator can follow the prefix.
    return name.size() > kProfilesPrefix.size() && name.substr(0, kProfilesPrefix.size()) == kProfilesPrefix &&
           IsProfileName(name.substr(kProfilesPrefix.size()));
}

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    // Writes the low byte first: Put32 of 0x12345678 gives the bytes 78 56 34 12.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value);
    Put16(out, value >> 16);
}

// Reads `count` little-endian bytes as a number; false past the end.
bool Take(const std::vector<uint8_t>& in, size_t& at, int count, uint32_t& value)
{
    // Compares the bytes left against count instead of computing at + count. Since at never passes
    // the end, a short block fails here instead of being read beyond its end.
    if (in.size() - at < size_t(count))
        return false;
    value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint32_t(in[at + size_t(i)]) << (8 * i);
    at += size_t(count);
    return true;
}

} // namespace

std::u16string PlaybackFolderOf(std::u16string_view userDataFolder)
{
    return Utf8ToUtf16(FileInFolder(userDataFolder, "_playback"));
}

std::vector<uint8_t> PackPlayerFiles(std::u16string_view userDataFolder)
{
    std::vector<std::string> names;
    if (FileExists(FileInFolder(userDataFolder, kSettingsName)))
        names.emplace_back(kSettingsName);
    const std::string profiles = FileInFolder(userDataFolder, kProfilesPrefix);
    uint64_t total = 0;
    for (const DiskFindEntry& found : FindOnDisk(profiles + "*.prf")) {
        if (!found.isRegular || !IsProfileName(found.name))
            continue;
        // The size is added before the check, so once the sum passes the limit every later profile
        // is left out too. settings.ini is not counted.
        total += found.size;
        if (total > kMaxBlockBytes) {
            QUIB_LOG_ERROR("The player files are too large to go into the demo; \"%s\" is left out", found.name);
            continue;
        }
        names.push_back(std::string(kProfilesPrefix) + found.name);
    }
    std::vector<uint8_t> block;
    for (const std::string& name : names) {
        const std::string bytes = PakReadWholeFile(FileInFolder(userDataFolder, name));
        Put16(block, uint32_t(name.size()));
        block.insert(block.end(), name.begin(), name.end());
        Put32(block, uint32_t(bytes.size()));
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    return block;
}

bool UnpackPlayerFiles(const std::vector<uint8_t>& block, std::u16string_view userDataFolder)
{
    // The player files a run before left here go first.
    RemoveFile(FileInFolder(userDataFolder, kSettingsName));
    const std::string profiles = FileInFolder(userDataFolder, kProfilesPrefix);
    for (const DiskFindEntry& found : FindOnDisk(profiles + "*.prf"))
        if (!found.isDirectory)
            RemoveFile(profiles + found.name);
    CreateDirectoryTreeW(Utf8ToUtf16(profiles));

    size_t at = 0;
    while (at < block.size()) {
        uint32_t nameLength = 0, size = 0;
        // Both the length field and the name must fit in the bytes that are left, so a block cut
        // at any point fails here or at the size check.
        if (!Take(block, at, 2, nameLength) || block.size() - at < nameLength) {
            QUIB_LOG_ERROR("The demo's player files are damaged");
            return false;
        }
        const std::string name(block.begin() + std::ptrdiff_t(at), block.begin() + std::ptrdiff_t(at + nameLength));
        at += nameLength;
        if (!Take(block, at, 4, size) || block.size() - at < size) {
            QUIB_LOG_ERROR("The demo's player files are damaged");
            return false;
        }
        // Each name is checked before its file is written, but files from earlier entries stay
        // written when a later entry fails.
        if (!IsPlayerFileName(name)) {
            QUIB_LOG_ERROR("The demo's player files name \"%s\", which is none", name);
            return false;
        }
        AtomicFileWriter writer(FileInFolder(userDataFolder, name));
        if (!writer.Write(block.data() + at, size) || !writer.Commit()) {
            QUIB_LOG_ERROR("Can't write the player file \"%s\" for the demo", name);
            return false;
        }
        at += size;
    }
    return true;
}

} // namespace Quib
