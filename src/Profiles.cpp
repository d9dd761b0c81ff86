#include "src/Profiles.h"

#include "framework/files/IniFile.h"
#include "framework/files/PathUtils.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "platform/FileNames.h"
#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "src/UserFolders.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace Quib {

namespace {

constexpr const char* kSettingsFile = "settings.ini";
constexpr const char* kMain = "Main";
constexpr const char* kCrc = "CRC";
constexpr const char* kDamaged = ".damaged";
// settings.ini names one player; a larger file is not one.
constexpr uint64_t kMaxSettingsBytes = 64u << 10;

bool HasPrfExtension(std::string_view name)
{
    constexpr std::string_view ext = ".prf";
    return name.size() > ext.size() && EqualsNoCase(name.substr(name.size() - ext.size()), ".prf");
}

std::string Narrow(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

std::string SystemReason(int error)
{
    return error ? std::string(std::strerror(error)) : std::string("unknown error");
}

// Why a file that did not read cannot be opened, in the system's words.
std::string OpenFailure(const std::string& path)
{
    errno = 0;
    FILE* file = OpenFile(path, "rb");
    const int error = errno;
    if (file) {
        std::fclose(file);
        return "cannot be read";
    }
    return error ? SystemReason(error) : std::string("cannot be opened");
}

// A text character: not a control character but tab and line ends.
bool IsTextUnit(uint32_t c)
{
    return c >= 0x20 || c == '\t' || c == '\r' || c == '\n';
}

// 16-bit text: text characters, surrogates only in pairs, no non-characters.
bool IsText16(std::u16string_view text)
{
    bool highSurrogate = false;
    for (const char16_t unit : text) {
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!IsTextUnit(unit) || unit >= 0xFFFE || (highSurrogate ? !low : low))
            return false;
        highSurrogate = high;
    }
    return !highSurrogate;
}

// A player's name is one line of text: settings.ini must hold it.
bool IsNameText(std::u16string_view name)
{
    return IsText16(name) && name.find_first_of(u"\t\r\n") == std::u16string_view::npos;
}

// The bytes of a file, when it reads whole and is no larger than `limit`.
std::optional<std::string> ReadFileBytes(const std::string& path, uint64_t limit)
{
    const std::string resolved = ResolveExistingPath(path);
    FILE* file = resolved.empty() ? nullptr : OpenFile(resolved, "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char chunk[16384];
    size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool whole = !std::ferror(file) && bytes.size() <= limit;
    std::fclose(file);
    return whole ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

enum class SettingsRead { Missing, Ok, Damaged };

// settings.ini as the game writes it: a little 16-bit text behind its
// byte-order mark (or 8-bit text). Anything else is damaged, with the
// reason; the document is then left empty.
SettingsRead ReadSettingsIni(const std::string& path, IniDocumentW& doc, std::string& why)
{
    doc.Clear();
    const std::string resolved = ResolveExistingPath(path);
    if (resolved.empty())
        return SettingsRead::Missing;
    if (IsDirectory(resolved)) {
        why = "a folder, not a file";
        return SettingsRead::Damaged;
    }
    FILE* file = OpenFile(resolved, "rb");
    if (!file) {
        why = SystemReason(errno);
        return SettingsRead::Damaged;
    }
    std::string bytes(size_t(kMaxSettingsBytes) + 1, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        why = "read error";
        return SettingsRead::Damaged;
    }
    if (bytes.size() > kMaxSettingsBytes) {
        why = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return SettingsRead::Damaged;
    }
    bool text = true;
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        text = bytes.size() % 2 == 0;
        std::u16string units;
        for (size_t i = 2; text && i + 1 < bytes.size(); i += 2)
            units.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        text = text && IsText16(units);
    } else {
        for (char c : bytes)
            text = text && IsTextUnit(uint8_t(c)) && c != 0x7F;
    }
    if (!text) {
        why = "not text";
        return SettingsRead::Damaged;
    }
    LoadIniFileW(doc, resolved);
    return SettingsRead::Ok;
}

} // namespace

Profiles& Profiles::Instance()
{
    std::lock_guard lock(InstanceMutex());
    Profiles* instance = Singletone<Profiles>::Instance();
    if (!instance) {
        instance = new Profiles(UserDataFolder(), ProfilesFolder());
        SetInstance(instance);
    }
    return *instance;
}

Profiles* Profiles::Existing()
{
    std::lock_guard lock(InstanceMutex());
    return Singletone<Profiles>::Instance();
}

Profiles::Profiles(std::u16string userDataDir, std::u16string profilesDir, const std::string& gameIniPath)
    : userDataFolder(std::move(userDataDir)), profilesFolder(std::move(profilesDir)), current(profiles.end())
{
    PreloadProfiles();
    LoadIniFile(gameSettings, gameIniPath);

    IniDocumentW settings;
    std::string why;
    if (ReadSettingsIni(FileInFolder(userDataFolder, kSettingsFile), settings, why) == SettingsRead::Damaged)
        QUIB_LOG_ERROR("%s is damaged (%s): no player is taken from it, and the next save keeps it as %s%s",
                       FileInFolder(userDataFolder, kSettingsFile), why, kSettingsFile, kDamaged);
    std::u16string named;
    auto it = settings.FindKey(u"Main", u"Profile");
    if (it != IniDocumentW::End()) {
        const std::u16string& quoted = it.Value();
        if (quoted.size() > 2 && quoted.front() == u'"' && quoted.back() == u'"')
            named = quoted.substr(1, quoted.size() - 2);
    }
    SelectProfile(named);

    // The player who was playing lost the file with the others that cannot
    // be read: a fresh profile of that name goes on, written at once.
    bool unreadable = false;
    for (const SkippedProfile& skip : skipped)
        unreadable = unreadable || !skip.anotherCopy;
    std::u16string restarted;
    if (!HasCurrent() && unreadable && !named.empty() && AddProfile(named)) {
        SelectProfile(named);
        restarted = named;
        WriteEntry(current->second);
    }
    if (!HasCurrent() && !profiles.empty())
        current = profiles.begin();

    if (!skipped.empty()) {
        std::u16string text = u"These player profiles cannot be used and are left out of the list:";
        for (const SkippedProfile& skip : skipped) {
            std::string line = "\n\"" + skip.fileName + "\": " + skip.reason;
            if (!skip.keptAs.empty())
                line += ",\n    kept as \"" + skip.keptAs + "\"";
            text += Utf8ToUtf16(line);
        }
        if (!restarted.empty())
            text += u"\nThe profile of " + restarted + u" cannot be read:\n" + restarted +
                    u" starts again from the beginning with a new profile.";
        ShowMessageBoxW(text, u"Error!", MB_ICONWARNING);
    }
}

Profiles::~Profiles()
{
    MkdirTree(Narrow(profilesFolder));
    for (auto& [name, entry] : profiles)
        if (entry.document)
            WriteEntry(entry);
    SaveCurrentName();
    Clear();

    std::lock_guard lock(InstanceMutex());
    if (Singletone<Profiles>::Instance() == this)
        SetInstance(nullptr);
}

void Profiles::Clear()
{
    profiles.clear();
    current = profiles.end();
}

void Profiles::Skip(const std::string& fileName, const std::string& reason, SkipKind kind)
{
    QUIB_LOG_ERROR("Profile skipped: \"%s\" (%s)", fileName, reason);
    SkippedProfile skip;
    skip.fileName = fileName;
    skip.reason = reason;
    skip.anotherCopy = kind == SkipKind::AnotherCopy;
    // A damaged file is of no use where it is; aside, it is kept whole.
    int error = 0;
    if (kind == SkipKind::Damaged)
        skip.keptAs = KeepAside(fileName, error);
    skipped.push_back(std::move(skip));
}

void Profiles::PreloadProfiles()
{
    Clear();
    skipped.clear();
    const std::string folder = FileInFolder(profilesFolder, "");
    std::set<std::string> files;
    for (const DiskFindEntry& found : FindOnDisk(folder + "*.prf")) {
        if (!HasPrfExtension(found.name))
            continue;
        if (found.isDirectory) {
            Skip(found.name, "a folder, not a file", SkipKind::Unreadable);
            continue;
        }
        // A pipe or a device would block or never end: only plain files.
        if (!found.isRegular) {
            QUIB_LOG_ERROR("Error while loading profile: \"%s\" is not a file", found.name);
            Skip(found.name, "not a file", SkipKind::Unreadable);
            continue;
        }
        if (found.size > kMaxProfileBytes) {
            QUIB_LOG_ERROR("Error while loading profile: \"%s\" (%llu bytes)", found.name,
                           (unsigned long long)found.size);
            Skip(found.name, "damaged (" + std::to_string(found.size) + " bytes, more than a profile holds)",
                 SkipKind::Damaged);
            continue;
        }
        files.insert(found.name);
    }
    for (const std::string& file : files) {
        IniDocument doc;
        if (!LoadIniFile(doc, folder + file)) {
            QUIB_LOG_ERROR("Error while loading profile: \"%s\"", file);
            Skip(file, OpenFailure(folder + file), SkipKind::Unreadable);
            continue;
        }
        if (doc.FindKey(kMain, "Name") == IniDocument::End()) {
            QUIB_LOG_ERROR("Error in profile ini: Can't find \"key\" in [Main]");
            Skip(file, "damaged (no player's name in it)", SkipKind::Damaged);
            continue;
        }
        const std::u16string name = StoredName(doc);
        if (name.empty()) {
            QUIB_LOG_ERROR("Error in profile ini: empty name in \"%s\"", file);
            Skip(file, "damaged (an empty player's name)", SkipKind::Damaged);
            continue;
        }
        if (!IsNameText(name)) {
            QUIB_LOG_ERROR("Error in profile ini: the name in \"%s\" is not text", file);
            Skip(file, "damaged (a player's name that is not text)", SkipKind::Damaged);
            continue;
        }
        auto [it, added] = profiles.try_emplace(name);
        if (!added) {
            QUIB_LOG_ERROR("Profile \"%s\" of \"%s\" is also in \"%s\"; the second is skipped", Narrow(name),
                           it->second.fileName, file);
            Skip(file, "another profile of " + Narrow(name) + " (in \"" + it->second.fileName + "\")",
                 SkipKind::AnotherCopy);
            continue;
        }
        it->second.fileName = file;
    }
    std::sort(skipped.begin(), skipped.end(),
              [](const SkippedProfile& a, const SkippedProfile& b) { return a.fileName < b.fileName; });
}

std::string Profiles::KeepAside(const std::string& fileName, int& error)
{
    const std::string from = FileInFolder(profilesFolder, fileName);
    error = EEXIST;
    for (int n = 1; n < 100; ++n) {
        const std::string kept = fileName + kDamaged + (n > 1 ? std::to_string(n) : std::string());
        const std::string to = FileInFolder(profilesFolder, kept);
        if (FileExists(to))
            continue;
        errno = 0;
        if (RenameFile(from, to)) {
            error = 0;
            QUIB_LOG_ERROR("The damaged profile \"%s\" is kept as \"%s\"", fileName, kept);
            return kept;
        }
        error = errno ? errno : EIO;
        break;
    }
    QUIB_LOG_ERROR("The damaged profile \"%s\" could not be moved aside (%s)", fileName, SystemReason(error));
    return std::string();
}

std::string Profiles::ProfilesFolderShown() const
{
    std::string folder = ToSlashes(Narrow(profilesFolder));
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string resolved = ResolvePathForWrite(folder);
    return resolved.empty() ? folder : resolved;
}

std::string Profiles::CurrentFileShown() const
{
    return HasCurrent() ? ProfilesFolderShown() + "/" + current->second.fileName : std::string();
}

std::u16string Profiles::StoredName(IniDocument& doc)
{
    auto it = doc.FindKey(kMain, "Name");
    return it == IniDocument::End() ? std::u16string() : HexDecodeW(it.Value());
}

uint16_t Profiles::CheckValue(const IniDocument& doc)
{
    return doc.ComputeCrc(kCrc, true);
}

Profiles::ReadResult Profiles::ReadProfileFile(const std::string& path, std::unique_ptr<IniDocument>& out)
{
    out.reset();
    auto doc = std::make_unique<IniDocument>();
    if (!LoadIniFile(*doc, path))
        return ReadResult::Unreadable;
    auto crc = doc->FindKey(kMain, kCrc);
    if (crc == IniDocument::End() || IniEntry::GetValueInt(crc) != int(CheckValue(*doc)))
        return ReadResult::BadCrc;
    out = std::move(doc);
    return ReadResult::Ok;
}

std::string Profiles::PathOf(const ProfileEntry& entry) const
{
    return FileInFolder(profilesFolder, entry.fileName);
}

bool Profiles::LoadEntry(const std::u16string& name, ProfileEntry& entry)
{
    if (entry.document)
        return true;
    std::unique_ptr<IniDocument> doc;
    const ReadResult result = ReadProfileFile(PathOf(entry), doc);
    if (result != ReadResult::Ok) {
        // The player goes on with a fresh profile of the same name, written
        // where the old one was once that is kept aside, byte for byte.
        std::string first;
        if (result == ReadResult::BadCrc) {
            first = StrFormat("Bad CRC: \"%s\"", entry.fileName);
            QUIB_LOG_ERROR("%s", first);
        } else {
            QUIB_LOG_ERROR("Error while loading profile: \"%s\"", entry.fileName);
            first = StrFormat("Can't read profile: \"%s\" (%s)", entry.fileName, OpenFailure(PathOf(entry)));
        }
        const bool onDisk = FileExists(PathOf(entry));
        int error = 0;
        const std::string kept = onDisk ? KeepAside(entry.fileName, error) : std::string();
        entry.damagedOnDisk = onDisk && kept.empty();
        // On disk before the box, which waits for the player.
        entry.document = std::make_unique<IniDocument>();
        entry.document->GetOrAddKey(entry.document->AddSection(kMain), "Name").SetValue(HexEncodeW(name));
        WriteEntry(entry);
        std::u16string text = Utf8ToUtf16(first) + u"\nThe profile of " + name + u" cannot be read.\n";
        if (!kept.empty())
            text += Utf8ToUtf16("The file is kept as \"" + kept + "\",\nand ");
        else if (onDisk)
            text += u"The file is left as it is,\nand ";
        text += name + u" starts again from the beginning with a new profile.";
        ShowMessageBoxW(text, u"Error!", MB_ICONWARNING);
        return true;
    }
    doc->GetOrAddKey(doc->AddSection(kMain), "Name").SetValue(HexEncodeW(name));
    entry.document = std::move(doc);
    // A save that finds the moment as it was read writes nothing.
    entry.written = ReadFileBytes(PathOf(entry), kMaxProfileBytes).value_or(std::string());
    return true;
}

bool Profiles::WriteEntry(ProfileEntry& entry)
{
    IniDocument& doc = *entry.document;
    doc.GetOrAddKey(doc.AddSection(kMain), kCrc).SetValue(std::to_string(CheckValue(doc)));
    const std::string path = PathOf(entry);
    // Nothing new: the file holds these bytes already. What writers killed
    // mid-save left beside it goes, as a write would take it away.
    std::string bytes = IniFormatDocument(doc);
    if (!entry.damagedOnDisk && !entry.written.empty() && bytes == entry.written &&
        ReadFileBytes(path, bytes.size()) == bytes) {
        RemoveOrphanTempFiles(ResolveExistingPath(path));
        return true;
    }
    MkdirTree(Narrow(profilesFolder));
    // The unreadable file this one replaces is never written over.
    int error = 0;
    if (entry.damagedOnDisk) {
        if (FileExists(path) && KeepAside(entry.fileName, error).empty()) {
            QUIB_LOG_ERROR("Can't save profile: \"%s\" (%s)", ToSlashes(path), SystemReason(error));
            TellSaveFailure(entry, error);
            return false;
        }
        entry.damagedOnDisk = false;
    }
    if (SaveIniFile(path, doc, &error)) {
        entry.written = std::move(bytes);
        return true;
    }
    entry.written.clear();
    QUIB_LOG_ERROR("Can't save profile: \"%s\" (%s)", ToSlashes(path), SystemReason(error));
    TellSaveFailure(entry, error);
    return false;
}

void Profiles::TellSaveFailure(const ProfileEntry& entry, int error)
{
    if (saveFailureTold)
        return;
    saveFailureTold = true;
    std::u16string name;
    for (const auto& [key, value] : profiles)
        if (&value == &entry)
            name = key;
    const std::u16string text = u"The progress of " + name + u" cannot be saved:\nthe folder \"" +
                                Utf8ToUtf16(ProfilesFolderShown()) + u"\" cannot be written\n(" +
                                Utf8ToUtf16(SystemReason(error)) +
                                u").\nThe game goes on and tries again at every save;\nwhat was saved before stays as "
                                u"it was.";
    ShowMessageBoxW(text, u"Progress not saved", MB_ICONWARNING);
}

bool Profiles::LoadCurrent()
{
    return HasCurrent() && LoadEntry(current->first, current->second);
}

bool Profiles::SaveCurrent()
{
    if (!HasCurrent() || !current->second.document)
        return false;
    // The save the hook is part of writes the file.
    if (storing)
        return true;
    saveRequested = false;
    sinceSave = 0.0f;
    if (saveHook) {
        StoreWithoutWriting(saveHook);
        if (!HasCurrent() || !current->second.document)
            return false;
    }
    return WriteEntry(current->second);
}

void Profiles::StoreWithoutWriting(const std::function<void()>& store)
{
    const bool outer = storing;
    storing = true;
    store();
    storing = outer;
}

void Profiles::AutoSave(float seconds, bool quiet)
{
    sinceSave += seconds;
    // Once a second the moment is stored and compared with the file: a
    // burst of changes is one write, and nothing new writes nothing.
    if (quiet && (saveRequested || sinceSave >= kAutoSaveSeconds))
        SaveCurrent();
}

void Profiles::SelectProfile(const std::u16string& name)
{
    current = profiles.find(name);
}

bool Profiles::SaveCurrentName()
{
    if (!HasCurrent())
        return true;
    const std::string path = FileInFolder(userDataFolder, kSettingsFile);
    IniDocumentW settings;
    std::string why;
    if (ReadSettingsIni(path, settings, why) == SettingsRead::Damaged) {
        // Kept beside the new one, whole; an older damaged copy goes.
        errno = 0;
        const bool kept = RenameFile(path, path + kDamaged);
        const int error = errno;
        if (kept)
            QUIB_LOG_ERROR("The damaged %s is kept as %s%s", kSettingsFile, kSettingsFile, kDamaged);
        else
            QUIB_LOG_ERROR("The damaged %s could not be kept aside (%s)", kSettingsFile, SystemReason(error));
    }
    settings.GetOrAddKey(settings.AddSection(u"Main"), u"Profile").SetValue(u"\"" + current->first + u"\"");
    MkdirTree(Narrow(userDataFolder));
    if (SaveIniFileW(path, settings))
        return true;
    QUIB_LOG_ERROR("Can't save settings: \"%s\"", path);
    return false;
}

bool Profiles::FileNameTaken(const std::string& fileName) const
{
    for (const auto& [name, entry] : profiles)
        if (EqualsNoCase(entry.fileName, fileName.c_str()))
            return true;
    return FileExists(FileInFolder(profilesFolder, fileName));
}

bool Profiles::AddProfile(const std::u16string& name)
{
    if (name.empty() || HasProfile(name))
        return false;
    // The lowest number whose file is neither on disk (in any letter case)
    // nor given to a profile not written yet.
    std::string fileName;
    for (unsigned n = 0;; ++n) {
        fileName = "profile" + std::to_string(n) + ".prf";
        if (!FileNameTaken(fileName))
            break;
    }
    ProfileEntry& entry = profiles[name];
    entry.fileName = fileName;
    entry.document = std::make_unique<IniDocument>();
    entry.document->GetOrAddKey(entry.document->AddSection(kMain), "Name").SetValue(HexEncodeW(name));
    return true;
}

ProfileRename Profiles::RenameProfile(const std::u16string& oldName, const std::u16string& newName)
{
    auto it = profiles.find(oldName);
    if (it == profiles.end())
        return ProfileRename::NoSuchProfile;
    if (newName.empty())
        return ProfileRename::EmptyName;
    if (newName == oldName)
        return ProfileRename::Renamed;
    if (HasProfile(newName))
        return ProfileRename::NameTaken;
    // The new name must reach the file, so the profile is read first.
    if (!LoadEntry(oldName, it->second))
        return ProfileRename::Unreadable;
    const bool wasCurrent = current == it;
    auto node = profiles.extract(it);
    node.key() = newName;
    auto placed = profiles.insert(std::move(node)).position;
    if (wasCurrent)
        current = placed;
    IniDocument& doc = *placed->second.document;
    doc.GetOrAddKey(doc.AddSection(kMain), "Name").SetValue(HexEncodeW(newName));
    // The current player's file holds the game's moment like every save.
    if (wasCurrent)
        SaveCurrent();
    else
        WriteEntry(placed->second);
    return ProfileRename::Renamed;
}

bool Profiles::RemoveCachedFile(const std::u16string& name)
{
    auto it = profiles.find(name);
    if (it == profiles.end())
        return false;
    const std::string path = PathOf(it->second);
    if (FileExists(path) && !RemoveFile(path)) {
        QUIB_LOG_ERROR("Can't delete profile: \"%s\"", path);
        return false;
    }
    if (current == it)
        current = profiles.end();
    profiles.erase(it);
    return true;
}

std::vector<std::u16string> Profiles::CopyKeysToVector() const
{
    std::vector<std::u16string> names;
    for (const auto& [name, entry] : profiles)
        names.push_back(name);
    return names;
}

std::u16string Profiles::CurrentName() const
{
    return HasCurrent() ? current->first : std::u16string();
}

ProfAnyVal Profiles::MakeAnyVal(const std::string& section, const std::string& key)
{
    IniDocument* profile = LoadCurrent() ? current->second.document.get() : nullptr;
    return ProfAnyVal(profile, &gameSettings, section, key);
}

std::string Profiles::GetString(const std::string& section, const std::string& key)
{
    return MakeAnyVal(section, key).AnyValGet();
}

void Profiles::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    MakeAnyVal(section, key).AnyValSet(value);
}

bool Profiles::Lookup(const std::string& section, const std::string& key, std::string& value)
{
    if (!LoadCurrent())
        return false;
    auto it = current->second.document->FindKey(section, key);
    if (it == IniDocument::End())
        return false;
    value = it.Value();
    return true;
}

bool Profiles::SectionKeys(const std::string& section, std::vector<std::string>& keys)
{
    if (!LoadCurrent())
        return false;
    if (const IniSection* record = current->second.document->FindSectionRecord(section))
        for (const auto& entry : record->order)
            if (entry->kind == INI_KEY)
                keys.push_back(entry->name);
    return true;
}

void Profiles::EraseSection(const std::string& section)
{
    if (LoadCurrent())
        current->second.document->EraseSection(section);
}

bool ReportProfileXmlError(std::string_view message, const TiXmlNode* node)
{
    std::string description;
    if (node)
        description = StrFormat("line %d, column %d: %s", node->Row(), node->Column(), node->Value());
    std::string text(message);
    if (node)
        text += "\n" + description;
    OutputDebugString(StrFormat("(load from profile%s%s): %s\n", node ? "; " : "", description, message));
    const Profiles* profiles = Profiles::Existing();
    const std::string file = profiles ? profiles->CurrentFileShown() : std::string();
    if (file.empty())
        ShowMessageBox(text, "Xml error (load from profile)!", MB_ICONERROR);
    else
        ShowFileMessageBox(file, text, "Xml error (load from profile)!", MB_ICONERROR);
    return false;
}

} // namespace Quib
