/*
 * Reads the fake host's game settings: each lookup joins section and key as "section:key", parses
 * the stored text as a number and returns the caller's default when no entry exists; position is
 * ignored.
 */
#include "tests/shell/ShellTestSupport.h"

#include "framework/files/StringUtils.h"

namespace Quib::Testing {

int FakeShellHost::GetGameIniInt(const std::string& key, const std::string& section, int position, int def)
{
    (void)position;
    auto found = settings.find(section + ":" + key);
    return found == settings.end() ? def : int(ParseLongC(found->second));
}

float FakeShellHost::GetGameIniFloat(const std::string& key, const std::string& section, float def)
{
    auto found = settings.find(section + ":" + key);
    return found == settings.end() ? def : float(ParseDoubleC(found->second));
}

} // namespace Quib::Testing
