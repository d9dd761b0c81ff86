#pragma once
// The demo data's first start has no player: the main menu asks for a name
// in a modal box. Tests that drive the game step by step, where nothing
// answers that box, start it with a player of its own instead: the
// developer's profile, which the settings can ask for.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Quib::Testing {

// Switches the developer's profile on in the copy of the data in `folder`.
inline void StartWithADeveloperProfile(const std::string& folder)
{
    const std::string ini = folder + "/res/game.ini";
    std::string text = TempDir::ReadFile(ini);
    const std::string off = "CreateDeveloperProfile=0";
    const size_t at = text.find(off);
    ASSERT_NE(at, std::string::npos) << ini;
    text.replace(at, off.size(), "CreateDeveloperProfile=1");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
}

} // namespace Quib::Testing
