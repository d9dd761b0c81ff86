#pragma once
#include "framework/files/IniDocument.h"
#include "framework/files/ProfAnyVal.h"
#include "framework/files/Singletone.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TiXmlNode;

namespace Quib {

// One registered profile: its file in the profiles folder and its document,
// none until first loaded.
struct ProfileEntry {
    std::string fileName;
    std::unique_ptr<IniDocument> document;
    // The file on disk could not be read: the document is a fresh one, and
    // the file is moved aside before the first write.
    bool damagedOnDisk = false;
    // The bytes the file was last read with or written with by this run.
    std::string written;
};

// A profile file left out of the registry at start-up, and why.
struct SkippedProfile {
    std::string fileName;
    std::string reason;
    std::string keptAs;       // the name it was moved aside to; empty when left in place
    int keepError = 0;        // why it could not be moved aside, when it should have been
    bool anotherCopy = false; // a second file of a player already listed
};

// The answer to a rename.
enum class ProfileRename {
    Renamed,
    NoSuchProfile, // no profile of the old name
    EmptyName,     // the new name is empty
    NotText,       // the new name is not one line of text (IsPlayerName)
    NameTaken,     // another profile has the new name
    Unreadable,    // the profile's file cannot be read or is damaged
};

// The player profiles: one narrow ini document per player in a file
// "profile<N>.prf" of the profiles folder ([Main] Name = the 16-bit name in
// hexadecimal, [Main] CRC = the check value of the other values), and
// settings.ini in the user data folder naming the current one. Main thread
// only.
class Profiles : public Singletone<Profiles> {
public:
    using Registry = std::map<std::u16string, ProfileEntry>;

    // The registry of the user's folders (UserFolders.h), made on first use.
    static Profiles& Instance();
    // The registry when one exists.
    static Profiles* Existing();

    // Finds the profiles in the profiles folder, reads the game settings copy
    // and selects the profile that settings.ini names (else the first; none
    // when settings.ini is damaged, so that the player chooses). What cannot
    // be used is told in one box.
    Profiles(std::u16string userDataDir, std::u16string profilesDir,
             const std::string& gameIniPath = "res\\game.ini");
    // Writes every loaded profile and the current profile's name.
    ~Profiles() override;

    // True when a profile is current and its document is loaded (loading it
    // now when needed). A file that cannot be read is told to the player by
    // name and moved aside, and the player goes on with a fresh profile.
    bool LoadCurrent();
    // Writes the current profile's document with a fresh check value, after
    // the save hook has stored the game's moment into it; false when the
    // file does not hold it (no current or loaded profile, or a failure,
    // which is told to the player once). A file that holds these very bytes
    // already is not written again.
    bool SaveCurrent();
    // Asks for the moment to be written at the end of the update, once no
    // script of the game runs (AutoSave writes it).
    void RequestSave() { saveRequested = true; }
    // Called at the end of every update with the update step's seconds;
    // `quiet`: nothing of the game is half done (no script runs, no board
    // loads). Writes the moment when a save was asked for, or when a second
    // has passed since the last save and the moment, its timers held, is
    // not what the file holds; nothing while the game is not quiet.
    void AutoSave(float seconds, bool quiet);
    // True while AutoSave stores the moment only to compare it with the
    // file: a value that merely counts time (a close-up's waited skip
    // time) is stored as it was at the last store that was not held, so
    // that time passing alone writes nothing; the next write takes it as
    // it stands.
    bool TimersHeld() const { return timersHeld; }
    // What the game stores into the current profile before each write of it
    // through SaveCurrent, so that a write holds one moment of the game. A
    // SaveCurrent called from inside the hook writes nothing.
    void SetSaveHook(std::function<void()> hook) { saveHook = std::move(hook); }
    // Runs `store`, which puts state into the current profile, as the hook
    // runs: a SaveCurrent inside it writes nothing (the save that follows
    // writes it all at once).
    void StoreWithoutWriting(const std::function<void()>& store);
    // Makes the profile of that name current (none when there is no such name).
    void SelectProfile(const std::u16string& name);
    // Writes settings.ini naming the current profile (nothing when none is
    // current); false when it could not be written.
    bool SaveCurrentName();
    // A name a profile can keep, which the next start reads back: one line
    // of text (no control character, no line end or tab, surrogates only in
    // pairs, no non-character U+FFFE or U+FFFF). A stored name that is not
    // is damage.
    static bool IsPlayerName(std::u16string_view name);
    // Registers a new profile (not current, written at the next save); false
    // when the name is empty, taken, or no player's name (IsPlayerName).
    bool AddProfile(const std::u16string& name);
    // Gives a profile a new name and writes it at once.
    ProfileRename RenameProfile(const std::u16string& oldName, const std::u16string& newName);
    // Removes a profile from the registry and deletes its file; false when
    // there is no such profile or its file could not be deleted.
    bool RemoveCachedFile(const std::u16string& name);
    bool HasProfile(const std::u16string& name) const { return profiles.count(name) != 0; }
    bool HasNoProfiles() const { return profiles.empty(); }
    // The names in registry order.
    std::vector<std::u16string> CopyKeysToVector() const;
    // The current profile's name, empty when none.
    std::u16string CurrentName() const;
    bool HasCurrent() const { return current != profiles.end(); }
    // settings.ini is damaged and nobody is current: the player must choose.
    bool LastPlayerUnknown() const { return !settingsDamage.empty() && !HasCurrent() && !profiles.empty(); }
    // The current profile's file as messages show it; empty when none.
    std::string CurrentFileShown() const;
    // The current profile's file name in the profiles folder; empty when none.
    std::string CurrentFile() const { return HasCurrent() ? current->second.fileName : std::string(); }

    // One value of the current profile (loaded first), falling back to the
    // game settings copy.
    ProfAnyVal MakeAnyVal(const std::string& section, const std::string& key);
    std::string GetString(const std::string& section, const std::string& key);
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    // True and the value when the current profile has the key.
    bool Lookup(const std::string& section, const std::string& key, std::string& value);
    // The key names of a section of the current profile, in document order;
    // false without a loaded profile.
    bool SectionKeys(const std::string& section, std::vector<std::string>& keys);
    // Removes a section from the current profile.
    void EraseSection(const std::string& section);

    // Frees every document and empties the registry.
    void Clear();

    const Registry& Entries() const { return profiles; }
    const IniDocument& GameSettingsCopy() const { return gameSettings; }
    // The profile files left out at start-up.
    const std::vector<SkippedProfile>& Skipped() const { return skipped; }

    // The check value of a profile document: every key value in document
    // order but those of keys named CRC, in any letter case.
    static uint16_t CheckValue(const IniDocument& doc);
    // Reads a profile file: its document when it opens and its check value
    // matches; otherwise none, with the reason.
    enum class ReadResult { Ok, Unreadable, BadCrc };
    static ReadResult ReadProfileFile(const std::string& path, std::unique_ptr<IniDocument>& out);
    // The name stored in a profile document, empty when it has none.
    static std::u16string StoredName(IniDocument& doc);

    // The largest file taken for a profile; larger ones are damaged.
    static constexpr uint64_t kMaxProfileBytes = 8u << 20;
    // The largest settings.ini taken. It names one player: four hexadecimal
    // digits a character in the profile, at most two 16-bit units here (an
    // escape before some), so any name a profile holds fits, with room to
    // spare for the rest.
    static constexpr uint64_t kMaxSettingsBytes = kMaxProfileBytes + (64u << 10);
    // The longest a change waits for AutoSave to write it, in update time.
    static constexpr float kAutoSaveSeconds = 1.0f;

private:
    void PreloadProfiles();
    // A file where the profiles folder belongs is kept aside and the folder
    // made; what the player is told of it, empty when all is well.
    std::u16string CheckProfilesFolder();
    enum class SkipKind { Damaged, Unreadable, AnotherCopy };
    void Skip(const std::string& fileName, const std::string& reason, SkipKind kind);
    std::string PathOf(const ProfileEntry& entry) const;
    bool LoadEntry(const std::u16string& name, ProfileEntry& entry);
    bool WriteEntry(ProfileEntry& entry);
    // The document with a fresh check value, and whether the entry's file
    // holds these very bytes already (what writers killed mid-save left
    // beside it then goes, as a write would take it away).
    std::string FormatEntry(ProfileEntry& entry, bool& onDisk);
    bool FileNameTaken(const std::string& fileName) const;
    // Moves a file of the profiles folder out of the way, to a name that
    // says it is damaged; that name, or empty (and the error) when it could
    // not be moved.
    std::string KeepAside(const std::string& fileName, int& error);
    // The message of a failed write, once per run.
    void TellSaveFailure(const ProfileEntry& entry, int error);
    std::string ProfilesFolderShown() const;

    std::u16string userDataFolder;
    std::u16string profilesFolder;
    Registry profiles;
    Registry::iterator current;
    IniDocument gameSettings;
    std::function<void()> saveHook;
    bool storing = false;          // a store runs: the save hook, StoreWithoutWriting
    bool saveRequested = false;    // RequestSave, not yet written
    bool timersHeld = false;       // AutoSave compares the moment with the file
    float sinceSave = 0.0f;        // update seconds since SaveCurrent last ran
    bool saveFailureTold = false;  // once per run
    std::vector<SkippedProfile> skipped;
    std::string settingsDamage; // why settings.ini could not be used; empty when it could
};

// Reports XML kept in a profile that cannot be read, with the node it
// stopped at when there is one; the box names the current profile's file
// (one box per file). Always false.
bool ReportProfileXmlError(std::string_view message, const TiXmlNode* node);

} // namespace Quib
