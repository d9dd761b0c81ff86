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
// The error of a file that cannot be kept aside as every name is taken.
constexpr int kNoFreeName = -1;
constexpr uint64_t kMaxSettingsBytes = Profiles::kMaxSettingsBytes;

bool HasPrfExtension(std::string_view name)
{
    constexpr std::string_view ext = ".prf";
    return name.size() > ext.size() && EqualsNoCase(name.substr(name.size() - ext.size()), ".prf");
}

std::string Narrow(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

// Why a file could not be kept aside, for a message: the system's reason,
// or the copies kept before that hold every name, on lines of their own.
std::string KeepAsideFailure(const std::string& fileName, int error)
{
    if (error != kNoFreeName)
        return FileErrorText(error);
    return "\"" + KeptName(fileName, 1) + "\" to \"" + KeptName(fileName, kMaxKeptCopies) +
           "\"\nall hold copies kept before";
}

// The first free name that says a file of a folder is damaged; empty when
// every one is taken.
std::string FreeKeptName(std::u16string_view folder, const std::string& fileName)
{
    const int n = FreeKeptNumber(FileInFolder(folder, fileName));
    return n ? KeptName(fileName, n) : std::string();
}

// Moves a file of a folder out of the way, to the first free name that
// says it is damaged; that name, or empty with the system's error number
// (kNoFreeName when every name is taken).
std::string KeepAsideIn(std::u16string_view folder, const std::string& fileName, int& error)
{
    const std::string kept = FreeKeptName(folder, fileName);
    error = kNoFreeName;
    if (!kept.empty()) {
        errno = 0;
        if (RenameFile(FileInFolder(folder, fileName), FileInFolder(folder, kept))) {
            error = 0;
            QUIB_LOG_ERROR("\"%s\" is kept aside as \"%s\"", fileName, kept);
            return kept;
        }
        error = errno ? errno : EIO;
    }
    QUIB_LOG_ERROR("\"%s\" could not be kept aside (%s)", fileName, KeepAsideFailure(fileName, error));
    return std::string();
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
    return error ? FileErrorText(error) : std::string("cannot be opened");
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

// The writer puts line ends only between lines, so a file it wrote ends
// with a key's value: one that is empty, or ends in a line end (or half of
// one), a section name or a key without its value, was cut short.
bool EndsAsWritten(std::u16string_view text)
{
    if (text.empty() || text.back() == u'\r' || text.back() == u'\n')
        return false;
    const size_t lineEnd = text.find_last_of(u"\r\n");
    const std::u16string_view lastLine = lineEnd == text.npos ? text : text.substr(lineEnd + 1);
    return lastLine.find(u'=') != lastLine.npos;
}

// The quote a file ends in, before any blanks, is escaped: a backslash
// before it that no other backslash escapes.
bool EndsInEscapedQuote(std::u16string_view text)
{
    while (!text.empty() && IniIsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.back() != u'"')
        return false;
    text.remove_suffix(1);
    size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// The bytes of a file, when it reads whole and is no larger than `limit`;
// else nothing, and `why` (when asked) tells why. Only a plain file is
// opened: a pipe or a device would block or never end.
std::optional<std::string> ReadFileBytes(const std::string& path, uint64_t limit, std::string* why = nullptr)
{
    const std::string resolved = ResolveExistingPath(path);
    FILE* file = resolved.empty() ? nullptr : OpenFile(resolved, "rb");
    if (!file) {
        if (why)
            *why = FileErrorText(resolved.empty() ? ENOENT : errno);
        return std::nullopt;
    }
    std::string bytes;
    char chunk[16384];
    size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (why && readError)
        *why = "read error";
    else if (why && bytes.size() > limit)
        *why = "larger than " + std::to_string(limit) + " bytes";
    return !readError && bytes.size() <= limit ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

enum class SettingsRead { Missing, Ok, Damaged };

// settings.ini as the game writes it: a little 16-bit text behind its
// byte-order mark naming the player in [Main] Profile between quotes.
// Anything else is damaged, with the reason; the document is then left
// empty.
SettingsRead ReadSettingsIni(const std::string& path, IniDocumentW& doc, std::string& why)
{
    doc.Clear();
    const std::string resolved = ResolveExistingPath(path);
    if (resolved.empty())
        return SettingsRead::Missing;
    const std::optional<std::string> read = ReadFileBytes(resolved, kMaxSettingsBytes, &why);
    if (!read)
        return SettingsRead::Damaged;
    const std::string& bytes = *read;
    // 16-bit units as the reader takes them, the byte-order mark optional.
    const size_t begin = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE ? 2 : 0;
    std::u16string units;
    for (size_t i = begin; i + 1 < bytes.size(); i += 2)
        units.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    const bool text = bytes.size() % 2 == 0 && IsText16(units);
    bool whole = EndsAsWritten(units);
    if (!text) {
        why = "not text";
        return SettingsRead::Damaged;
    }
    LoadIniFileW(doc, resolved);
    // The player's name is written whole, between its quotes: a name that
    // is empty or lacks its closing quote was cut. The quotes inside a name
    // are written escaped, so a file that ends in the name's line with an
    // escaped quote was cut inside the name. Without a name, the end of the
    // file tells whether its line was lost.
    auto it = doc.FindKey(u"Main", u"Profile");
    if (it != IniDocumentW::End()) {
        const std::u16string& name = it.Value();
        const IniSectionW& section = *doc.SectionAt(it.SectionIndex());
        const bool lastLine = it.SectionIndex() + 1 == doc.SectionCount() &&
                              size_t(it.EntryIndex()) + 1 == section.order.size();
        whole = !name.empty() && (name.front() != u'"' || (name.size() >= 2 && name.back() == u'"')) &&
                !(lastLine && EndsInEscapedQuote(units));
    }
    if (!whole) {
        doc.Clear();
        why = "cut short";
        return SettingsRead::Damaged;
    }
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
    std::u16string text = CheckProfilesFolder();
    PreloadProfiles();
    LoadIniFile(gameSettings, gameIniPath);

    IniDocumentW settings;
    if (ReadSettingsIni(FileInFolder(userDataFolder, kSettingsFile), settings, settingsDamage) ==
        SettingsRead::Damaged)
        QUIB_LOG_ERROR("%s is damaged (%s): it names no player, and is kept aside once one is chosen",
                       FileInFolder(userDataFolder, kSettingsFile), settingsDamage);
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
    // Nobody else is played in place of a player settings.ini no longer
    // names: the player chooses.
    if (!HasCurrent() && !profiles.empty() && settingsDamage.empty())
        current = profiles.begin();

    if (!skipped.empty()) {
        text += std::u16string(text.empty() ? u"" : u"\n") +
                u"These player profiles cannot be used and are left out of the list:";
        for (const SkippedProfile& skip : skipped) {
            std::string line = "\n\"" + skip.fileName + "\": " + skip.reason;
            if (!skip.keptAs.empty())
                line += ",\n    kept as \"" + skip.keptAs + "\"";
            else if (skip.keepError)
                line += ",\n    left as it is: " + KeepAsideFailure(skip.fileName, skip.keepError);
            text += Utf8ToUtf16(line);
        }
        if (!restarted.empty())
            text += u"\nThe profile of " + restarted + u" cannot be read:\n" + restarted +
                    u" starts again from the beginning with a new profile.";
    }
    if (LastPlayerUnknown()) {
        const std::string kept = FreeKeptName(userDataFolder, kSettingsFile);
        text += Utf8ToUtf16(
            std::string(text.empty() ? "" : "\n") + "\"" + kSettingsFile + "\" is damaged (" + settingsDamage +
            "):\nthe game cannot tell who played last.\nChoose your player in the list" +
            (kept.empty() ? std::string(".") : ";\nthe damaged file is then kept as \"" + kept + "\"."));
    }
    if (!text.empty())
        ShowMessageBoxW(text, u"Error!", MB_ICONWARNING);
}

std::u16string Profiles::CheckProfilesFolder()
{
    std::string folder = ToSlashes(Narrow(profilesFolder));
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!FileExists(folder) || IsDirectory(folder))
        return std::u16string();
    // A file where the folder belongs: no profile could be read or saved.
    // It is kept aside whole, and the folder made.
    const size_t slash = folder.find_last_of('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string shown = ProfilesFolderShown();
    int error = 0;
    const std::string kept = KeepAsideIn(userDataFolder, name, error);
    QUIB_LOG_ERROR("The profiles folder \"%s\" is a file", shown);
    if (kept.empty()) {
        // Every save would fail for this one reason: it is told here.
        saveFailureTold = true;
        return Utf8ToUtf16("The profiles folder \"" + shown +
                           "\" is a file, not a folder,\nand it cannot be moved aside (" +
                           KeepAsideFailure(name, error) + "):\nno progress can be saved.");
    }
    MkdirTree(Narrow(profilesFolder));
    return Utf8ToUtf16("The profiles folder \"" + shown + "\" is a file, not a folder;\nit is kept as \"" + kept +
                       "\",\nand a new folder holds the profiles from now on.");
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
    // A damaged file, or a player's second one, is of no use where it is;
    // aside, it is kept whole.
    if (kind != SkipKind::Unreadable)
        skip.keptAs = KeepAside(fileName, skip.keepError);
    skipped.push_back(std::move(skip));
}

void Profiles::PreloadProfiles()
{
    Clear();
    skipped.clear();
    const std::string folder = FileInFolder(profilesFolder, "");
    std::set<std::string> files;
    std::map<std::string, std::pair<int64_t, int32_t>> saved; // file times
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
        saved[found.name] = {found.modifiedUnixSeconds, found.modifiedNanoseconds};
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
        if (!IsPlayerName(name)) {
            QUIB_LOG_ERROR("Error in profile ini: the name in \"%s\" is not text", file);
            Skip(file, "damaged (a player's name that is not text)", SkipKind::Damaged);
            continue;
        }
        auto [it, added] = profiles.try_emplace(name);
        if (added) {
            it->second.fileName = file;
            continue;
        }
        // Two files of one player: the one whose check value holds, else
        // the one saved last, stays in play; the other goes aside.
        const std::string held = it->second.fileName;
        std::unique_ptr<IniDocument> unused;
        const bool heldWhole = ReadProfileFile(folder + held, unused) == ReadResult::Ok;
        const bool fileWhole = ReadProfileFile(folder + file, unused) == ReadResult::Ok;
        const bool byDamage = heldWhole != fileWhole;
        const bool replace = byDamage ? fileWhole : saved[file] > saved[held];
        const std::string& kept = replace ? file : held;
        const std::string& aside = replace ? held : file;
        QUIB_LOG_ERROR("Profile \"%s\" is in \"%s\" and in \"%s\"; \"%s\" is kept in play", Narrow(name), held,
                       file, kept);
        it->second.fileName = kept;
        Skip(aside,
             byDamage ? "a damaged profile of " + Narrow(name) + " (\"" + kept + "\" is whole)"
                      : "an older profile of " + Narrow(name) + " (the newer one is \"" + kept + "\")",
             SkipKind::AnotherCopy);
    }
    std::sort(skipped.begin(), skipped.end(),
              [](const SkippedProfile& a, const SkippedProfile& b) { return a.fileName < b.fileName; });
}

std::string Profiles::KeepAside(const std::string& fileName, int& error)
{
    return KeepAsideIn(profilesFolder, fileName, error);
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
            text += Utf8ToUtf16(
                error == kNoFreeName
                    ? "The file is left as it is:\n" + KeepAsideFailure(entry.fileName, error) + ",\nand "
                    : "The file is left as it is (" + KeepAsideFailure(entry.fileName, error) + "),\nand ");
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

std::string Profiles::FormatEntry(ProfileEntry& entry, bool& onDisk)
{
    IniDocument& doc = *entry.document;
    doc.GetOrAddKey(doc.AddSection(kMain), kCrc).SetValue(std::to_string(CheckValue(doc)));
    const std::string path = PathOf(entry);
    std::string bytes = IniFormatDocument(doc);
    onDisk = !entry.damagedOnDisk && !entry.written.empty() && bytes == entry.written &&
             ReadFileBytes(path, bytes.size()) == bytes;
    if (onDisk)
        RemoveOrphanTempFiles(ResolveExistingPath(path));
    return bytes;
}

bool Profiles::WriteEntry(ProfileEntry& entry)
{
    bool onDisk = false;
    std::string bytes = FormatEntry(entry, onDisk);
    // Nothing new: the file holds these bytes already.
    if (onDisk)
        return true;
    IniDocument& doc = *entry.document;
    const std::string path = PathOf(entry);
    MkdirTree(Narrow(profilesFolder));
    // The unreadable file this one replaces is never written over.
    int error = 0;
    if (entry.damagedOnDisk) {
        if (FileExists(path) && KeepAside(entry.fileName, error).empty()) {
            QUIB_LOG_ERROR("Can't save profile: \"%s\" (%s)", ToSlashes(path), FileErrorText(error));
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
    QUIB_LOG_ERROR("Can't save profile: \"%s\" (%s)", ToSlashes(path), FileErrorText(error));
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
    // The damaged file that cannot be kept aside is the reason, not the folder.
    const std::u16string why = error == kNoFreeName
                                   ? Utf8ToUtf16("the damaged \"" + entry.fileName + "\" cannot be kept aside:\n" +
                                                 KeepAsideFailure(entry.fileName, error) + ".")
                                   : u"the folder \"" + Utf8ToUtf16(ProfilesFolderShown()) +
                                         u"\" cannot be written\n(" + Utf8ToUtf16(FileErrorText(error)) + u").";
    const std::u16string text =
        u"The progress of " + name + u" cannot be saved:\n" + why +
        u"\nThe game goes on and tries again at every save;\nwhat was saved before stays as it was.";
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
    if (!quiet)
        return;
    if (saveRequested) {
        SaveCurrent();
        return;
    }
    if (sinceSave < kAutoSaveSeconds)
        return;
    // Once a second the moment is stored and compared with the file: a
    // burst of changes is one write, and nothing new writes nothing. Time
    // counted by a timer is no change of play: the comparison holds the
    // timers, and a write that follows stores them as they stand.
    sinceSave = 0.0f;
    if (!HasCurrent() || !current->second.document)
        return;
    if (saveHook) {
        timersHeld = true;
        StoreWithoutWriting(saveHook);
        timersHeld = false;
        if (!HasCurrent() || !current->second.document)
            return;
    }
    bool onDisk = false;
    FormatEntry(current->second, onDisk);
    if (!onDisk)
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
        // Kept beside the new one, whole, and never written over.
        int error = 0;
        if (KeepAsideIn(userDataFolder, kSettingsFile, error).empty()) {
            QUIB_LOG_ERROR("Can't save settings: \"%s\" (the damaged file cannot be kept aside)", path);
            return false;
        }
    }
    settingsDamage.clear();
    settings.GetOrAddKey(settings.AddSection(u"Main"), u"Profile").SetValue(u"\"" + current->first + u"\"");
    MkdirTree(Narrow(userDataFolder));
    if (SaveIniFileW(path, settings, nullptr, IniQuotedValues::InnerQuotesEscaped))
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

bool Profiles::IsPlayerName(std::u16string_view name)
{
    return IsText16(name) && name.find_first_of(u"\t\r\n") == std::u16string_view::npos;
}

bool Profiles::AddProfile(const std::u16string& name)
{
    if (name.empty() || !IsPlayerName(name) || HasProfile(name))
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
    if (!IsPlayerName(newName))
        return ProfileRename::NotText;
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
    // The log names the player's file.
    const Profiles* profiles = Profiles::Existing();
    const std::string file = profiles ? profiles->CurrentFileShown() : std::string();
    QUIB_LOG_ERROR("Xml error in the profile \"%s\": %s", file.empty() ? std::string("(none)") : file, text);
    ShowMessageBox(text, "Xml error (load from profile)!", MB_ICONERROR);
    return false;
}

} // namespace Quib
