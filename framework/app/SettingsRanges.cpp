/*
 * Looks a setting name up in kSettingRanges with a linear scan that ignores ASCII case, then
 * brings a value into range: a flag becomes 0 or 1, other settings are held to [min, max], and an
 * unknown name passes through unchanged.
 */
#include "framework/app/SettingsRanges.h"

#include <algorithm>

namespace Quib {

const SettingRange* FindSettingRange(std::string_view name)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (const SettingRange& range : kSettingRanges) {
        if (range.name.size() == name.size() && std::equal(name.begin(), name.end(), range.name.begin(),
                                                           [&](char a, char b) { return lower(a) == lower(b); }))
            return &range;
    }
    return nullptr;
}

int32_t ClampSetting(std::string_view name, int32_t value)
{
    const SettingRange* range = FindSettingRange(name);
    if (!range)
        return value;
    // Any nonzero flag value reads as 1, so Muted 5 and Muted -3 both give 1.
    if (range->flag)
        return value != 0 ? 1 : 0;
    return std::clamp(value, range->min, range->max);
}

} // namespace Quib
