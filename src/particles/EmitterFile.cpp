/*
 * Keeps the particle library's open .ptc files and the shared texture manager in process-wide
 * lists that live until they are unloaded. LoadParticleFiles lists res\*.ptc through the pak
 * layer, orders and deduplicates the names, and opens each file. Each file, once opened, is
 * wrapped in an EmitterFile. Its constructor walks the file's top level and turns each entry into
 * a group of emitters, descending recursively into folders. Particles2 later searches these files
 * in list order for an emitter by name.
 */
#include "src/particles/EmitterFile.h"

#include "framework/files/PakInterface.h"
#include "src/particles/Particles2_TextureManager.h"

#include <algorithm>

namespace Quib {

namespace {

// Both live until UnloadParticleFiles, which the game calls at shut-down;
// they are not destroyed at exit, when the images' registry may be gone.
std::vector<std::unique_ptr<EmitterFile>>& Files()
{
    static auto* files = new std::vector<std::unique_ptr<EmitterFile>>;
    return *files;
}

std::unique_ptr<Particles2_TextureManager>& Textures()
{
    static auto* textures = new std::unique_ptr<Particles2_TextureManager>;
    return *textures;
}

// Only ASCII A to Z are folded; other bytes are kept as they are.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

EmitterFile::EmitterFile(PtcFile file, std::string fileName) : handle(file), name(std::move(fileName))
{
    PtcFindData find;
    for (const char* entry = PtcFindFirst(handle, &find, PTC_FOLDER | PTC_EMITTER); entry;
         entry = PtcFindNext(handle, &find)) {
        auto group = std::make_unique<EmitterGroup>();
        // A top-level emitter gets a group of its own, and that group is kept even when the
        // emitter fails to load.
        if (find.type & PTC_EMITTER) {
            PtcEmitter emitter = 0;
            if (PtcLoadEmitter(handle, entry, &emitter) == PTC_SUCCESS)
                group->emitters.push_back(emitter);
        } else {
            // A top-level folder becomes one group holding every emitter below it, at any depth; a
            // folder with none is dropped.
            if (PtcSetCurrentFolder(handle, entry) == PTC_SUCCESS) {
                ScanFolder(*group);
                // Going back to the parent lets the scan continue with the next entry at this
                // level.
                PtcSetCurrentFolder(handle, "..");
            }
            if (group->emitters.empty())
                continue;
        }
        groups.push_back(std::move(group));
    }
}

// Recursive: emitters of nested folders go into the same group as their parent folder's.
void EmitterFile::ScanFolder(EmitterGroup& group)
{
    PtcFindData find;
    for (const char* entry = PtcFindFirst(handle, &find, PTC_FOLDER | PTC_EMITTER); entry;
         entry = PtcFindNext(handle, &find)) {
        if (find.type & PTC_EMITTER) {
            PtcEmitter emitter = 0;
            if (PtcLoadEmitter(handle, entry, &emitter) == PTC_SUCCESS)
                group.emitters.push_back(emitter);
        } else if (PtcSetCurrentFolder(handle, entry) == PTC_SUCCESS) {
            ScanFolder(group);
            PtcSetCurrentFolder(handle, "..");
        }
    }
}

EmitterFile::~EmitterFile()
{
    // The groups are destroyed before the file handle is closed.
    groups.clear();
    if (handle)
        PtcCloseFile(handle);
}

void LoadParticleFiles()
{
    // Clears any earlier state first, so a repeated call does not keep the old files or texture
    // manager.
    UnloadParticleFiles();
    Textures() = std::make_unique<Particles2_TextureManager>();
    std::vector<std::string> names;
    PakFindData data;
    PakFindHandle search = PakFindFirstFile("res\\*.ptc", &data);
    if (search) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.emplace_back(data.cFileName);
        } while (PakFindNextFile(search, &data));
        PakFindClose(search);
    }
    // Names are ordered without regard to case, and ties fall back to exact byte order: "B.ptc"
    // sorts before "b.ptc", both after "a.ptc".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    // Only exact duplicates, now adjacent, are removed; names differing only in case are both
    // kept.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        const std::string path = "res\\" + name;
        PtcFile handle = 0;
        // A file that fails to open is left out of the list.
        if (PtcOpenFile(path, &handle) == PTC_SUCCESS)
            Files().push_back(std::make_unique<EmitterFile>(handle, path));
    }
}

void UnloadParticleFiles()
{
    // The texture manager is deleted before the files are closed.
    Textures().reset();
    Files().clear();
}

const std::vector<std::unique_ptr<EmitterFile>>& EmitterFiles()
{
    return Files();
}

Particles2_TextureManager* ParticleTextures()
{
    return Textures().get();
}

} // namespace Quib
