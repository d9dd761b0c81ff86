/*
 * Holds ini data in memory. Sections keep the order in which they first appear; each holds keys
 * whose values are split at commas, and name indexes point into those lists. Readers pick a
 * current section and then a key. Each key's cursor lets later reads with an empty key name walk
 * on through its values. LoadFile lowercases the whole text before Parse, and WriteFile writes
 * everything back out.
 */
#include "framework/files/IniData.h"

#include "framework/files/PakInterface.h"
#include "framework/files/StringUtils.h"
#include "platform/FileNames.h"

namespace Quib {

namespace {

// The values left from the cursor (none when it ran past the end).
size_t ValuesLeft(const IniDataKey& key)
{
    // The cursor can lie past the end when NextInt is given an index.
    return key.cursor < key.values.size() ? key.values.size() - key.cursor : 0;
}

// The current key of a section after selecting `key` (when not empty).
IniDataKey* KeyFor(IniDataSection* section, const std::string& key)
{
    if (!section)
        return nullptr;
    // An empty key keeps the current key and its cursor, so reading goes on from where the last
    // read stopped.
    if (!key.empty())
        IniData::SelectKey(section, key);
    return section->currentKey;
}

} // namespace

std::string JoinStrings(const std::vector<std::string>& values, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        // {"1","2"} with "," gives "1,2"; an empty list gives "".
        if (i)
            out += separator;
        out += values[i];
    }
    return out;
}

IniData::IniData() = default;

IniData::~IniData()
{
    // Saves to the name given to LoadFile.
    if (saveOnDestroy)
        WriteFile(fileName);
}

void IniData::LoadFile(const std::string& path)
{
    fileName = path;
    std::string text = PakReadWholeFile(path);
    // A missing or empty file leaves the data as it was, but fileName is still set, so
    // WriteFile("") later writes there.
    if (text.empty())
        return;
    // Values are lowercased too, not only names.
    Parse(StringToLower(text));
}

void IniData::Parse(std::string_view text)
{
    // Anything after the first NUL is ignored.
    size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);

    bool sectionSeen = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos)
            stop = text.size();
        std::string_view line = text.substr(pos, stop - pos);
        // Whole runs of CR and LF are skipped, so CR LF line ends and blank lines count as one
        // break.
        pos = text.find_first_not_of("\r\n", stop);
        if (pos == std::string_view::npos)
            pos = text.size();
        if (line.empty())
            continue;

        // A line holding both '[' and ']' is taken as a section header, even when it also holds
        // '='.
        if (const std::optional<std::string_view> name = IniSectionName(line)) {
            SelectSectionLower(std::string(*name));
            sectionSeen = true;
            continue;
        }
        size_t equals = line.find('=');
        // Lines without '=' are skipped, and so are key lines before the first header, even when a
        // section was already selected before Parse.
        if (equals == std::string_view::npos || !sectionSeen)
            continue;
        // Only the first '=' splits the line: "a = b = c" gives the name "a " and the value text "
        // b = c".
        AddKeyValue(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
}

void IniData::SelectSectionLower(const std::string& name) { SelectSection(StringToLower(name)); }

IniDataSection* IniData::SelectSection(const std::string& name)
{
    auto found = sectionIndex.find(name);
    if (found == sectionIndex.end()) {
        IniDataSection& section = sections.emplace_back();
        section.name = name;
        found = sectionIndex.emplace(section.name, &section).first;
    }
    // A header seen again selects the existing section, so repeated sections merge.
    currentSection = found->second;
    return currentSection;
}

void IniData::AddKeyValue(const std::string& keyName, const std::string& valueText)
{
    if (!currentSection)
        return;
    // Key names are trimmed and lowercased; a repeated key reuses its entry.
    std::string name = StringToLower(TrimSpaces(keyName));
    auto found = currentSection->keyIndex.find(name);
    if (found == currentSection->keyIndex.end()) {
        IniDataKey& key = currentSection->keys.emplace_back();
        key.name = std::move(name);
        found = currentSection->keyIndex.emplace(key.name, &key).first;
    }
    IniDataKey* key = found->second;
    SplitCommaTrimmed(valueText, key->values);
    // The cursor is not reset here.
    currentSection->currentKey = key;
}

void IniData::GetSectionNames(std::vector<std::string>& names) const
{
    for (const IniDataSection& section : sections)
        names.push_back(section.name);
}

void IniData::GetKeyNames(const std::string& section, std::vector<std::string>& names)
{
    // An empty section name keeps the current section.
    if (!section.empty())
        SelectSectionLower(section);
    if (!currentSection)
        return;
    for (const IniDataKey& key : currentSection->keys)
        names.push_back(key.name);
}

std::string IniData::GetString(const std::string& section, const std::string& key)
{
    if (!section.empty())
        SelectSectionLower(section);
    if (!currentSection)
        return std::string();
    // The key is always looked up here, even when empty, and its cursor is reset; an empty name
    // does not continue as it does in KeyFor.
    SelectKey(currentSection, StringToLower(key));
    IniDataKey* current = currentSection->currentKey;
    // Every value is joined, whatever the cursor position.
    return current ? JoinStrings(current->values, ",") : std::string();
}

std::string IniData::GetStringDefault(const std::string& section, const std::string& key, const std::string& def)
{
    if (!section.empty())
        SelectSectionLower(section);
    // With a key name the cursor restarts at 0; with an empty one it goes on. Example: for "size =
    // 3, 4", naming "size" gives "3", then two calls with an empty key give "4" and then the
    // default.
    IniDataKey* current = KeyFor(currentSection, StringToLower(key));
    if (!current || ValuesLeft(*current) == 0)
        return def;
    return current->values[current->cursor++];
}

void IniData::GetValues(std::vector<std::string>& values, const std::string& key, const std::string& section)
{
    if (!section.empty())
        SelectSectionLower(section);
    IniDataKey* current = KeyFor(currentSection, StringToLower(key));
    // All values are copied, and the cursor is left as it is.
    if (current)
        values = current->values;
}

bool IniData::WriteFile(const std::string& path)
{
    std::string text;
    for (const IniDataSection& section : sections) {
        // A name holding "]" cannot be closed by one: "][name" reads back
        // as the whole rest of the line.
        if (section.name.find(']') == std::string::npos)
            text += "[" + section.name + "]\r\n";
        else
            text += "][" + section.name + "\r\n";
        // Each key is written as "name = v1,v2".
        for (const IniDataKey& key : section.keys)
            text += key.name + " = " + JoinStrings(key.values, ",") + "\r\n";
        text += "\r\n";
    }
    // An empty path means the loaded file name. Commit is skipped when Write fails, and the result
    // is true only when both succeed.
    AtomicFileWriter writer(path.empty() ? fileName : path);
    return writer.Write(text) && writer.Commit();
}

void IniData::SelectKey(IniDataSection* section, const std::string& key)
{
    if (!section)
        return;
    auto found = section->keyIndex.find(key);
    // An unknown key clears the current key, so reads with an empty key name return defaults until
    // a known key is selected.
    section->currentKey = found == section->keyIndex.end() ? nullptr : found->second;
    if (section->currentKey)
        section->currentKey->cursor = 0;
}

int IniData::NextInt(IniDataSection* section, const std::string& key, int def, int index)
{
    IniDataKey* current = KeyFor(section, key);
    if (!current)
        return def;
    // -1 goes on from the cursor; any other index moves the cursor there, and an index at or past
    // the end returns def.
    if (index != -1)
        current->cursor = unsigned(index);
    if (ValuesLeft(*current) == 0)
        return def;
    return StringToIntAtoi(current->values[current->cursor++]);
}

float IniData::NextFloat(IniDataSection* section, const std::string& key, float def)
{
    IniDataKey* current = KeyFor(section, key);
    if (!current || ValuesLeft(*current) == 0)
        return def;
    return float(ParseDoubleC(current->values[current->cursor++]));
}

int32_t IniData::ReadHex(IniDataSection* section, const std::string& key, int32_t def)
{
    IniDataKey* current = KeyFor(section, key);
    if (!current || ValuesLeft(*current) == 0)
        return def;
    uint32_t result = 0;
    // Each character adds four bits below the ones before: with digit values 1 and 15, "1F" gives
    // 31. Beyond eight digits, the earlier ones are shifted out.
    for (char c : current->values[current->cursor++])
        result = (result << 4) + HexDigitValue(uint8_t(c));
    return int32_t(result);
}

Point IniData::ReadPoint(IniDataSection* section, const std::string& key, const Point& def)
{
    IniDataKey* current = KeyFor(section, key);
    // Both values must be left; otherwise the default is returned and the cursor does not move.
    // Fields other than x and y come from def.
    if (!current || ValuesLeft(*current) < 2)
        return def;
    Point p = def;
    p.x = StringToIntAtoi(current->values[current->cursor++]);
    p.y = StringToIntAtoi(current->values[current->cursor++]);
    return p;
}

Rect IniData::ReadRect(IniDataSection* section, const std::string& key, const Rect& def)
{
    IniDataKey* current = KeyFor(section, key);
    // All four values must be left, or nothing is read.
    if (!current || ValuesLeft(*current) < 4)
        return def;
    Rect r = def;
    r.x = StringToIntAtoi(current->values[current->cursor++]);
    r.y = StringToIntAtoi(current->values[current->cursor++]);
    r.width = StringToIntAtoi(current->values[current->cursor++]);
    r.height = StringToIntAtoi(current->values[current->cursor++]);
    return r;
}

std::optional<std::string_view> IniSectionName(std::string_view line)
{
    // The first '[' and the first ']' are used: "[gfx]" gives "gfx", and "][name", the form
    // WriteFile uses, has ']' before '[' and gives "name".
    const size_t open = line.find('[');
    const size_t close = line.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return std::nullopt;
    return close > open ? line.substr(open + 1, close - open - 1) : line.substr(open + 1);
}

} // namespace Quib
