/*
 * Holds the game's settings as one process-wide IniData and reads typed values from it. It also
 * loads and writes the archive layer's path aliases in the data/common.ini form. Each getter
 * lowercases the key and the section, selects the section when one is named, then hands the
 * current section to an IniData reader along with the default. LoadGameSettings parses into a
 * fresh object and swaps it in only once loading is done.
 */
#include "src/GameSettings.h"

#include "framework/files/IniData.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringUtils.h"
#include "platform/FileNames.h"

#include <memory>
#include <vector>

namespace Quib {

namespace {

std::unique_ptr<IniData>& SettingsHolder()
{
    // Made on the first call, so reads before any load see an empty IniData rather than none.
    static std::unique_ptr<IniData> settings = std::make_unique<IniData>();
    return settings;
}

// Selects the section when one is named; the section to read from, or none.
IniDataSection* Section(const std::string& section)
{
    IniData& settings = GetGameSettings();
    // With an empty section name nothing is selected, and whatever section an earlier read
    // selected stays current.
    if (!section.empty())
        settings.SelectSection(StringToLower(section));
    return settings.GetCurrentSection();
}

} // namespace

IniData& GetGameSettings()
{
    return *SettingsHolder();
}

void LoadGameSettings(const std::string& path)
{
    auto fresh = std::make_unique<IniData>();
    fresh->LoadFile(path);
    SettingsHolder() = std::move(fresh);
}

int GetGameIniInt(const std::string& key, const std::string& section, int position, int def)
{
    return IniData::NextInt(Section(section), StringToLower(key), def, position);
}

float GetGameIniFloat(const std::string& key, const std::string& section, float def)
{
    return IniData::NextFloat(Section(section), StringToLower(key), def);
}

Rect GetGameIniRect(const std::string& key, const std::string& section, const Rect& def)
{
    return IniData::ReadRect(Section(section), StringToLower(key), def);
}

Point GetGameIniPoint(const std::string& key, const std::string& section, const Point& def)
{
    return IniData::ReadPoint(Section(section), StringToLower(key), def);
}

int32_t GetGameIniValue(const std::string& key, const std::string& section, int32_t def)
{
    return IniData::ReadHex(Section(section), StringToLower(key), def);
}

std::string GetGameIniString(const std::string& key, const std::string& section, const std::string& def)
{
    if (!Section(section))
        return def;
    std::vector<std::string> values;
    // All values of the key are joined with commas: values 1 and 2 come back as "1,2". No value at
    // all gives the default.
    GetGameSettings().GetValues(values, StringToLower(key), std::string());
    return values.empty() ? def : JoinStrings(values, ",");
}

void LoadCommonIni(const std::string& path)
{
    PakInterface* pak = GetSharedPakInterface();
    if (!pak)
        return;
    IniData ini;
    ini.LoadFile(path);
    std::vector<std::string> keys;
    ini.GetKeyNames("common", keys);
    for (const std::string& key : keys) {
        // Stored as look-ups find it: normalised (a name written with "/"
        // would otherwise never match). Too long a name cannot be asked for.
        const std::string name = NormalizePakPath(key);
        // Keys whose normalised name is empty are skipped; per the comment above, that covers a
        // name too long to be asked for.
        if (name.empty())
            continue;
        // Targets are stored upper-case. Two keys that normalise to the same name leave the later
        // one's target.
        pak->pathAliases[name] = StringToUpper(ini.GetStringDefault("common", key, ""));
    }
}

bool WriteCommonIni(const std::string& path)
{
    PakInterface* pak = GetSharedPakInterface();
    // With no archive layer the file is still written, holding only the header line.
    std::string text = "[common]\r\n";
    if (pak)
        for (const auto& [name, target] : pak->pathAliases)
            text += name + "=" + target + "\r\n";
    // Commit runs only when Write succeeded; the result is true only when both do.
    AtomicFileWriter writer(path);
    return writer.Write(text) && writer.Commit();
}

} // namespace Quib
