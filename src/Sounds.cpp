/*
 * Maps sound names from the sounds section of the ini definitions to lists of sound-manager ids,
 * loading every listed file on the first request for a name. Playing is split into PickFile, which
 * loads the name if needed and draws one random index into its list, and StartFile, which turns
 * that index into a playing instance with pan and volume. UnloadAll releases every id through the
 * manager and forgets the names. The free functions play effects at the host's effect volume and
 * map interface sound types to names.
 */
#include "src/Sounds.h"

#include "framework/files/IniFile.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/files/StringUtils.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "src/GameShellHost.h"

namespace Quib {

namespace {

constexpr const char* kSoundsSection = "sounds";

} // namespace

Sounds& Sounds::Instance()
{
    static Sounds table;
    return table;
}

void Sounds::LoadIni()
{
    definitions.Clear();
    LoadIniFile(definitions, "res\\sounds.ini");
}

const std::vector<int32_t>* Sounds::LoadedIds(const std::string& name) const
{
    auto found = loaded.find(name);
    return found == loaded.end() ? nullptr : &found->second;
}

bool Sounds::LoadFiles(const std::string& name)
{
    const IniSection* section = definitions.FindSectionRecord(kSoundsSection);
    const IniEntry* key = section ? section->FindKey(name) : nullptr;
    if (!key) {
        QUIB_LOG_ERROR("Sound \"%s\" not found in sounds.ini [\"sounds\"]", name);
        return false;
    }
    // The entry is created before any file loads, so a failure part-way leaves the ids loaded so
    // far under the name.
    std::vector<int32_t>& ids = loaded[name];
    std::vector<std::string> files;
    SplitCommaTrimmed(key->value, files);
    SoundManager* manager = GetGameShellHost().GetSoundManager();
    for (const std::string& file : files) {
        if (file.empty())
            continue;
        // A missing sound manager counts as a failed load.
        const int id = manager ? manager->FindOrLoadSound("data\\sound\\" + file) : -1;
        if (id == -1) {
            QUIB_LOG_ERROR("Can't load sound \"%s\", declared in sounds.ini (name=\"%s\")", file, name);
            return false;
        }
        ids.push_back(id);
        ProcessLog::GetInstance()->LogInfo("Loaded sound: \"%s\" (name=\"%s\")", file, name);
    }
    if (ids.empty()) {
        QUIB_LOG_ERROR("Empty sound list for \"%s\" in sounds.ini [\"sounds\"]", name);
        return false;
    }
    return true;
}

int Sounds::Load(const std::string& name)
{
    if (!LoadFiles(name))
        return -1;
    const std::vector<int32_t>& ids = loaded[name];
    // A random id of the list; with 3 ids and rand() 7 this returns ids[7 % 3], that is ids[1].
    return ids[size_t(Quib::rand()) % ids.size()];
}

void Sounds::Preload(const std::string& name)
{
    if (!IsLoaded(name))
        Load(name);
}

int Sounds::PickFile(const std::string& name)
{
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        if (!LoadFiles(name))
            return -1;
        found = loaded.find(name);
    }
    if (found->second.empty())
        return -1;
    // The place in the list, not the id; 2 files and rand() 5 give place 1.
    return int(size_t(Quib::rand()) % found->second.size());
}

SoundInstance* Sounds::StartFile(const std::string& name, int file, bool autoRelease, bool looping, double volume,
                                 double pan, bool logNoChannel)
{
    const std::vector<int32_t>* ids = LoadedIds(name);
    // Refuses a name forgotten since the pick, such as after UnloadAll, and any place outside the
    // list.
    if (!ids || file < 0 || size_t(file) >= ids->size())
        return nullptr;
    SoundManager* manager = GetGameShellHost().GetSoundManager();
    SoundInstance* instance = manager ? manager->GetSoundInstance(unsigned((*ids)[size_t(file)])) : nullptr;
    if (!instance) {
        if (logNoChannel)
            QUIB_LOG_ERROR("Sound not found: tag=\"%s\"", name);
        return nullptr;
    }
    // Pan -1..1 is scaled to -10000..10000; 0.5 gives 5000.
    instance->SetPan(int(pan * 10000));
    if (volume != -1.0)
        instance->SetVolume(volume);
    instance->Play(looping, autoRelease);
    return instance;
}

SoundInstance* Sounds::Play(const std::string& name, bool autoRelease, bool looping, bool force, double volume,
                            double pan)
{
    // The file is picked before the volume is looked at: the play's random
    // numbers never depend on how loud it is (a demo replayed with the
    // sound off draws what the recording drew).
    const int file = PickFile(name);
    // A volume of exactly 0 skips only the start; the random draw in PickFile has already been
    // made.
    if (file < 0 || (volume == 0.0 && !force))
        return nullptr;
    return StartFile(name, file, autoRelease, looping, volume, pan);
}

void Sounds::UnloadAll()
{
    SoundManager* manager = GetGameShellHost().GetSoundManager();
    // Without a manager nothing is released, but the names are forgotten all the same.
    if (manager)
        for (const auto& [name, ids] : loaded)
            for (int32_t id : ids)
                manager->ReleaseSound(unsigned(id));
    loaded.clear();
}

void PlaySoundEffect(const std::string& name)
{
    // Auto-release is on, so no instance needs keeping; force is off, so an effect volume of 0
    // plays nothing.
    Sounds::Instance().Play(name, true, false, false, GetGameShellHost().GetSfxVolume(), 0.0);
}

void PlayUiSound(int type)
{
    static const char* const kNames[] = {"buttonPress",   "buttonEnter", "pause",  "pause",
                                         "buttonPress",   nullptr,       nullptr,  "KeyPick",
                                         "KeyPlaceRight", "KeyPlace",    "SpyMove"};
    // The two null slots, 5 and 6, are caught here as well as out-of-range types.
    if (type < 0 || type >= int(std::size(kNames)) || !kNames[type])
        return;
    PlaySoundEffect(kNames[type]);
}

} // namespace Quib
