// Any bytes as the return record of a hidden-object level. A record that
// reads is stored as the game stores it when a level starts (the profile's
// [Main] LastScene, written to its file) and read back along the continue
// path: the level and every field of the record come back as they were.
#include "FuzzSupport.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "src/Profiles.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/screens/ContinueRequest.h"

#include <string>
#include <tuple>

namespace {

using namespace Quib;

auto Fields(const SBackFromHOGData& data)
{
    return std::tie(data.sceneName, data.wonActions, data.itemRef, data.noToPool, data.hogItem, data.foundItems);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ScratchFolder user;
    static CapturingSink quiet;
    quiet.debugLines.clear();
    quiet.boxes.clear();

    const std::string text(Fuzz::Text(data, size));
    SBackFromHOGData record;
    if (!record.Deserialize(text)) {
        // Refused: the record is left as it was.
        if (Fields(record) != Fields(SBackFromHOGData()))
            Fuzz::Fail("a refused record changed the fields");
        return 0;
    }
    SBackFromHOGData again;
    if (!again.Deserialize(record.Serialize()) || Fields(again) != Fields(record))
        Fuzz::Fail("a written record reads back differently");

    const std::string level = "harbour_hog";
    user.Clear();
    ClearDirectoryCache();
    const std::u16string folder = Utf8ToUtf16(user.Path());
    const std::u16string profilesFolder = folder + u"\\profiles\\";
    {
        Profiles profiles(folder, profilesFolder, "res\\none.ini");
        profiles.AddProfile(u"Player");
        profiles.SelectProfile(u"Player");
        profiles.SetString("Main", "LastScene", HogLastSceneValue(level, record));
        if (!profiles.SaveCurrent())
            Fuzz::Fail("the profile was not saved");
    }
    ClearDirectoryCache();
    Profiles profiles(folder, profilesFolder, "res\\none.ini");
    std::string lastScene;
    if (!profiles.Lookup("Main", "LastScene", lastScene))
        Fuzz::Fail("the saved profile has no LastScene");
    const ContinueRequest request = ContinueRequest::Make(false, true, lastScene, "harbour");
    if (request.kind != ContinueRequest::kKindHog || request.name != level)
        Fuzz::Fail("the continue path does not lead to the level");
    SBackFromHOGData continued;
    if (!continued.Deserialize(request.returnData))
        Fuzz::Fail("the stored record does not read on the continue path");
    if (Fields(continued) != Fields(record))
        Fuzz::Fail("the stored record reads back differently on the continue path");
    return 0;
}
