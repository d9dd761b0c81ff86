// Any bytes as a player's profile file: the registry starts over it, a
// profile that loads is saved and must load again to the same values, and
// one that does not load is told once and kept aside byte for byte while
// the player goes on with a fresh profile.
#include "FuzzSupport.h"
#include "ProfileFuzz.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/Profiles.h"

#include <string>
#include <tuple>
#include <vector>

using namespace Quib;
using Fuzz::KeysOf;
using Fuzz::ReadBack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ScratchFolder user;
    static CapturingSink quiet; // damaged profiles are reported; nobody needs to see it
    Fuzz::StartUserFolder(user, quiet);
    const std::string bytes(Fuzz::Text(data, size));
    user.Write("profiles/profile0.prf", bytes);
    ClearDirectoryCache();

    const std::u16string folder = Utf8ToUtf16(user.Path());
    const std::u16string profilesFolder = folder + u"\\profiles\\";
    std::vector<std::tuple<std::string, std::string, std::string>> saved;
    std::u16string name;
    const std::string damaged = user.Path() + "/profiles/profile0.prf.damaged";
    {
        Profiles profiles(folder, profilesFolder, "res\\none.ini");
        if (!profiles.HasCurrent()) {
            // Left out at the start: named once, and kept aside whole when
            // it is of no use where it was.
            if (quiet.boxes.size() != 1 || profiles.Skipped().size() != 1)
                Fuzz::Fail("a profile left out was not named once");
            if (!profiles.Skipped()[0].keptAs.empty() && ReadBack(damaged) != bytes)
                Fuzz::Fail("a damaged profile was not kept whole");
            return 0;
        }
        name = profiles.CurrentName();
        if (!profiles.LoadCurrent())
            Fuzz::Fail("the current profile did not load");
        if (!quiet.boxes.empty()) {
            // Damaged: told once, kept aside whole; the player goes on afresh.
            if (quiet.boxes.size() != 1)
                Fuzz::Fail("a damaged profile was not told once");
            if (ReadBack(damaged) != bytes)
                Fuzz::Fail("a damaged profile was not kept whole");
            profiles.LoadCurrent();
            if (quiet.boxes.size() != 1)
                Fuzz::Fail("a damaged profile was told again");
        }
        if (!profiles.SaveCurrent())
            Fuzz::Fail("a loaded profile was not saved");
        saved = KeysOf(*profiles.Entries().at(name).document);
    }
    // What the game wrote, it reads.
    ClearDirectoryCache();
    Profiles again(folder, profilesFolder, "res\\none.ini");
    if (again.CurrentName() != name)
        Fuzz::Fail("settings.ini did not select the saved profile");
    if (!again.LoadCurrent())
        Fuzz::Fail("a profile the game wrote does not load");
    if (KeysOf(*again.Entries().at(name).document) != saved)
        Fuzz::Fail("a saved profile read back differently");
    return 0;
}
