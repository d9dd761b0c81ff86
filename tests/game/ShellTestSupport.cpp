/*
 * A fake shell host for the tests. Game ini values come from the settings map under "section:key".
 * The profile is an IniDocument loaded from profilePath on first use and then kept, so reads and
 * writes go to memory until SaveCurrentProfile writes it and counts the save. Profile reads the
 * file afresh and so shows only what was saved.
 */
#include "tests/game/ShellTestSupport.h"

#include "framework/files/IniFile.h"
#include "framework/files/StringUtils.h"

namespace Quib::Testing {

int FakeShellHost::GetGameIniInt(const std::string& key, const std::string& section, int position, int def)
{
    (void)position;
    // Looked up as section, colon, key: key "volume" in section "Music" is "Music:volume". A
    // missing entry gives def, and position is ignored.
    auto found = settings.find(section + ":" + key);
    return found == settings.end() ? def : int(ParseLongC(found->second));
}

float FakeShellHost::GetGameIniFloat(const std::string& key, const std::string& section, float def)
{
    auto found = settings.find(section + ":" + key);
    return found == settings.end() ? def : float(ParseDoubleC(found->second));
}

bool FakeShellHost::LoadCurrentProfile()
{
    // Without a path there is no current profile: lookups fail and values that are set are
    // dropped.
    if (profilePath.empty())
        return false;
    if (!profile) {
        profile = std::make_unique<IniDocument>();
        LoadIniFile(*profile, profilePath); // a new profile has no file yet
    }
    return true;
}

bool FakeShellHost::LookupProfileValue(const std::string& section, const std::string& key, std::string& value)
{
    if (!LoadCurrentProfile())
        return false;
    const IniSection* s = profile->FindSectionRecord(section);
    const IniEntry* entry = s ? s->FindKey(key) : nullptr;
    if (!entry)
        return false;
    value = entry->value;
    return true;
}

void FakeShellHost::SetProfileValue(const std::string& section, const std::string& key, const std::string& value)
{
    if (!LoadCurrentProfile())
        return;
    IniIterator it = profile->GetOrAddKey(profile->AddSection(section), key);
    it.SetValue(value);
}

void FakeShellHost::SaveCurrentProfile()
{
    // saves counts only writes that succeeded; nothing is written before the profile was first
    // loaded.
    if (profile && SaveIniFile(profilePath, *profile))
        ++saves;
}

std::string FakeShellHost::Profile(const std::string& section, const std::string& key) const
{
    IniDocument doc;
    if (!LoadIniFile(doc, profilePath))
        return "(none)";
    const IniSection* s = doc.FindSectionRecord(section);
    const IniEntry* entry = s ? s->FindKey(key) : nullptr;
    return entry ? entry->value : "(none)";
}

} // namespace Quib::Testing
