/*
 * ClampSetting brings a value read for a named setting into that setting's range, matching names
 * without regard to case. On/off settings turn any nonzero value into 1. Names without a range,
 * which get null from FindSettingRange, pass through unchanged.
 */
#include "framework/app/SettingsRanges.h"

#include <gtest/gtest.h>

using namespace Quib;

TEST(SettingRanges, ReadValuesAreBroughtIntoRange)
{
    const struct {
        const char* name;
        int32_t read;
        int32_t used;
    } cases[] = {
        {"MusicVolume", 85, 85},       {"MusicVolume", 1000, 100},     {"SfxVolume", -5, 0},
        {"ScreenMode", 7, 1},           {"Muted", 1000, 1},
        {"CustomCursors", -1, 1},      {"WaitForVSync", 0, 0},         {"PreferredX", -1, -1},
        {"PreferredY", 100000, 32767}, {"preferredx", -99999, -32768}, {"Unknown", 123456, 123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampSetting(c.name, c.read), c.used) << c.name << " " << c.read;
    EXPECT_NE(FindSettingRange("Is3D"), nullptr);
    EXPECT_EQ(FindSettingRange("DemoJumpTime"), nullptr);
}
