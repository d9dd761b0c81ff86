#include "src/game/quest/SBackFromHOGData.h"

#include "framework/files/PrintfFormat.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"

#include <cstdlib>

namespace Quib {

QstItem* SBackFromHOGData::GetItem() const
{
    return QstScene::GetItemByRef(itemRef);
}

void SBackFromHOGData::SetItem(const QstItem* item)
{
    itemRef = item ? item->GetFullName() : std::string();
}

namespace {

// Fields are separated by commas: a comma or backslash inside a name is
// written with a backslash before it, so that any name reads back.
std::string Field(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == ',' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            parts.back() += text[++i];
        else if (text[i] == ',')
            parts.emplace_back();
        else
            parts.back() += text[i];
    }
    return parts;
}

// Records written before names were escaped: plain commas, backslashes as
// they are.
std::vector<std::string> SplitPlainFields(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Escaping puts a backslash only before a comma or a backslash: any other
// backslash, or one at the end, marks an older record.
bool HasBareBackslash(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        if (i + 1 == text.size() || (text[i + 1] != ',' && text[i + 1] != '\\'))
            return true;
        ++i;
    }
    return false;
}

// The number of found items stated in the record matches the names after it.
bool IsRecord(const std::vector<std::string>& parts)
{
    if (parts.size() < 6 || parts[5].empty())
        return false;
    char* end = nullptr;
    const long count = std::strtol(parts[5].c_str(), &end, 10);
    return *end == '\0' && count >= 0 && static_cast<size_t>(count) == parts.size() - 6;
}

} // namespace

std::string SBackFromHOGData::Serialize() const
{
    std::string out = Field(sceneName) + "," + Field(wonActions) + "," + Field(itemRef) + "," +
                      StrFormat("%d", noToPool ? 1 : 0) + "," + Field(hogItem) + "," +
                      StrFormat("%d", static_cast<int>(foundItems.size()));
    for (const std::string& name : foundItems)
        out += "," + Field(name);
    return out;
}

bool SBackFromHOGData::Deserialize(const std::string& text)
{
    std::vector<std::string> parts;
    if (!HasBareBackslash(text))
        parts = SplitFields(text);
    if (!IsRecord(parts))
        parts = SplitPlainFields(text);
    if (!IsRecord(parts))
        return false;
    sceneName = parts[0];
    wonActions = parts[1];
    itemRef = parts[2];
    noToPool = std::atoi(parts[3].c_str()) == 1;
    hogItem = parts[4];
    foundItems.assign(parts.begin() + 6, parts.end());
    return true;
}

} // namespace Quib
