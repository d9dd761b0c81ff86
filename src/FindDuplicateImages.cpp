/*
 * Finds images under data whose pixels match another image and replaces each such twin with a path
 * alias. Images are grouped by their dimensions, and each group's first image is compared with the
 * rest. Every match is recorded in the shared pak's pathAliases as deleted name to kept name.
 * Twins are deleted only after the host writes data/common.ini; the result is then shown in a
 * message box and the host is told to exit.
 */
#include "src/FindDuplicateImages.h"

#include "framework/files/PakInterface.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "platform/FileNames.h"
#include "src/BuildGameDat.h"
#include "src/GameShellHost.h"

#include <cstring>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace Quib {

namespace {

bool HasImageExtension(const std::string& path)
{
    // A case-sensitive check of the last four characters only, so ".jpeg" or ".PNG" is not
    // matched.
    for (const char* ext : {".png", ".jpg", ".gif"})
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ext) == 0)
            return true;
    return false;
}

bool SamePixels(const ImageLib::Image& a, const ImageLib::Image& b)
{
    // Compares width × height × 4 bytes, e.g. 24 bytes for a 2 × 3 image.
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels.get(), b.pixels.get(), size_t(a.width) * size_t(a.height) * 4) == 0;
}

} // namespace

bool AddPathAlias(const std::string& kept, const std::string& deleted)
{
    PakInterface* pak = GetSharedPakInterface();
    if (!pak)
        return false;
    if (IsAliasUnsafeName(kept) || IsAliasUnsafeName(deleted)) {
        ProcessLog::GetInstance()->LogInfo("No alias for \"%s\": a name holds one of [ ] , =", deleted);
        return false;
    }
    const std::string keptName = NormalizePakPath(kept);
    const std::string deletedName = NormalizePakPath(deleted);
    // A kept name that is already aliased to another is refused, so no alias points at a name that
    // is itself an alias.
    if (keptName.empty() || deletedName.empty() || pak->pathAliases.count(keptName))
        return false;
    pak->pathAliases[deletedName] = keptName;
    return true;
}

void FindDuplicateImages()
{
    std::vector<DataFileRecord> files;
    ListFilesRecursive(files, "data");
    std::map<std::pair<int32_t, int32_t>, std::list<ImageFileEntry>> classes;
    for (const DataFileRecord& file : files) {
        if (!file.regular || !HasImageExtension(file.path))
            continue;
        // This load only gives the dimensions; the image is dropped at the end of the iteration.
        std::unique_ptr<ImageLib::Image> image = ImageLib::LoadImageFile(file.path, false);
        if (!image)
            continue;
        ImageFileEntry entry;
        entry.size = uint32_t(file.size);
        entry.path = file.path;
        classes[{image->width, image->height}].push_back(std::move(entry));
    }

    // The twins found, each an alias of its kept image by now; they are
    // deleted only once data/common.ini holds the aliases.
    std::list<ImageFileEntry> twins;
    for (auto& [size, entries] : classes) {
        while (!entries.empty()) {
            ImageFileEntry& reference = entries.front();
            // If the reference fails to load, the inner loop is skipped and it is simply popped.
            reference.image = ImageLib::LoadImageFile(reference.path, false);
            for (auto it = std::next(entries.begin()); reference.image && it != entries.end();) {
                it->image = ImageLib::LoadImageFile(it->path, false);
                const bool same = it->image && SamePixels(*reference.image, *it->image);
                // Freed at once, so at most two images are loaded during a comparison.
                it->image.reset();
                if (!same) {
                    ++it;
                    continue;
                }
                // Advanced before the splice or erase, so the loop's iterator stays valid.
                const auto twin = it++;
                if (AddPathAlias(reference.path, twin->path))
                    twins.splice(twins.end(), entries, twin);
                else
                    entries.erase(twin);
            }
            // Example: in A, B, C where only B matches A, B has moved to twins, and C becomes the
            // next reference.
            entries.pop_front();
        }
    }

    GameShellHost& host = GetGameShellHost();
    int deletedFiles = 0;
    uint64_t savedBytes = 0;
    // The files are removed only once the aliases are on disk.
    if (host.WriteCommonIni()) {
        for (const ImageFileEntry& twin : twins) {
            if (RemoveFile(twin.path)) {
                ++deletedFiles;
                savedBytes += twin.size;
            } else {
                QUIB_LOG_ERROR("Can't delete the duplicate image \"%s\"", twin.path);
            }
        }
        host.ShowMessageBox(WStrFormat(u"Можно сэкономить %.1fmb (%d файлов)", double(savedBytes) / 1048576.0,
                                       deletedFiles),
                            u"app");
    } else {
        QUIB_LOG_ERROR("Can't write data/common.ini: no duplicate image was deleted");
        host.ShowMessageBox(u"Can't write data/common.ini: no duplicate image was deleted", u"app");
    }
    // The exit is asked for whether or not the write succeeded.
    host.SetExiting();
}

} // namespace Quib
