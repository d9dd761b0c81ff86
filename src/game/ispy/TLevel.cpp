// The rules of a hidden-object level.
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "src/GameSettings.h"
#include "src/game/ispy/HexKey.h"
#include "framework/files/StringUtils.h"
#include "src/Profiles.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include <cstdlib>
#include <utility>

namespace Quib {

// Subscribe ignores an id already on this level's own list, so constructing the level more than
// once does not double any subscription; an id with no case in OnMessage falls to the default
// branch.
TLevel::TLevel(const std::string& name) : LevelBase(name)
{
    for (int32_t id : {MSG_HINT_GIVEN, MSG_FRAME_TICK, MSG_ELEMENT_TAKEN, MSG_TOGGLE_BLOCK, MSG_PICTURE_READY,
                       MSG_SPHERE_TAKEN, MSG_MISS_BURST})
        Subscribe(this, id);
}

TLevel::~TLevel() = default;

void TLevel::Load()
{
    // The picture is named by the level name up to its first slash: "forest/2" opens picture
    // "forest", and a name without a slash is used whole.
    const size_t slash = levelName.find('/');
    auto picture = std::make_unique<TPicture>(slash == std::string::npos ? levelName : levelName.substr(0, slash),
                                              this, loadImagesNow);
    picture->itemsInHog = GetGameIniInt("ItemsInHog", "Game", -1, 15);
    pictures.push_back(std::move(picture));
}

void TLevel::OnMessage(int32_t id, TMessenger*, TMessageData*)
{
    switch (id) {
    // A picture's hint is passed on as a level-wide message, with an int payload of zero.
    case MSG_HINT_GIVEN: {
        TMessageData data(int32_t(0));
        Send(this, MSG_LEVEL_HINT_GIVEN, &data);
        break;
    }
    // Each taken element adds 50, so the third one sends 150 as intValue. Completeness is checked
    // after every take, and the completion message carries the level itself.
    case MSG_ELEMENT_TAKEN: {
        score += 50;
        TMessageData data(score);
        Send(this, MSG_SCORE_CHANGED, &data);
        if (IsComplete()) {
            TMessageData done(this);
            Send(this, MSG_LEVEL_COMPLETE, &done);
        }
        break;
    }
    // The toggle goes through SetBlocked so that listeners and every picture follow the new state.
    case MSG_TOGGLE_BLOCK:
        SetBlocked(!blocked);
        break;
    case MSG_PICTURE_READY: {
        TMessageData data(int32_t(0));
        Send(this, MSG_LEVEL_PICTURE_READY, &data);
        break;
    }
    // Only the first burst of misses on an unfinished level is announced. Once penaltySent is set,
    // later bursts send nothing.
    case MSG_MISS_BURST:
        if (!IsComplete() && !penaltySent) {
            penaltySent = true;
            SendNoData(this, MSG_FIRST_MISS_BURST);
        }
        break;
    default:
        break;
    }
}

// The loop does not stop at the first unfinished picture, so CheckFinished runs on every picture
// on each call. A level with no pictures counts as complete.
bool TLevel::IsComplete()
{
    bool complete = true;
    for (const std::unique_ptr<TPicture>& p : pictures)
        if (!p->CheckFinished())
            complete = false;
    return complete;
}

// Sums the notepad lines whose count is not zero over all pictures.
int32_t TLevel::CountRecordsLeft() const
{
    int32_t left = 0;
    for (const std::unique_ptr<TPicture>& p : pictures)
        left += p->notepad.CountRecordsLeft();
    return left;
}

// The message goes out before the pictures get the flag, so its listeners run while the pictures
// still hold the old value.
void TLevel::SetBlocked(bool flag)
{
    blocked = flag;
    SendNoData(this, blocked ? MSG_LEVEL_BLOCKED : MSG_LEVEL_UNBLOCKED);
    for (const std::unique_ptr<TPicture>& p : pictures)
        p->blocked = blocked;
}

TPicture* FindLevelEntryByName(TLevel* level, const std::string& name)
{
    if (!level)
        return nullptr;
    for (const std::unique_ptr<TPicture>& p : level->pictures)
        if (p->name == name)
            return p.get();
    return nullptr;
}

// Nothing is written until changed is set, which PlaceAllSpheres does.
void TLevel::SaveState()
{
    if (!changed)
        return;
    Profiles::Instance().SetString(levelName, "HintsStay", std::to_string(hintsStay));
    for (const std::unique_ptr<TPicture>& p : pictures)
        SaveLists(p.get(), levelName);
    // Inside a save (its hook stores this level) it writes nothing.
    Profiles::Instance().SaveCurrent();
}

// The section is "<level>_<picture>". It is erased first, so Orb keys left by an earlier save with
// more spheres cannot survive. Spheres are stored as Orb0, Orb1, … with "x,y" frame positions,
// numbered without gaps because LoadLists stops at the first missing one. Other elements go into
// CurrList as "name" or "name|hex".
void TLevel::SaveLists(TPicture* picture, const std::string& name)
{
    Profiles& profile = Profiles::Instance();
    const std::string section = name + "_" + picture->name;
    profile.EraseSection(section);
    int orb = 0;
    std::string list;
    for (size_t i = 0; i < picture->drawList.size(); ++i) {
        TPaintElement* e = picture->drawList[i];
        if (e->IsSphere()) {
            const Point at = e->GetFramePosition();
            profile.SetString(section, "Orb" + std::to_string(orb++), std::to_string(at.x) + "," + std::to_string(at.y));
            continue;
        }
        list += e->name;
        if (!e->text.empty())
            list += "|" + EncodeHexKey(e->text);
        // A comma follows every non-sphere entry except the one at the end of drawList. If a
        // sphere is last, the list ends in a comma, which LoadLists reads as an empty entry and
        // does not report as gone.
        if (i + 1 < picture->drawList.size())
            list += ",";
    }
    profile.SetString(section, "CurrList", list);
    picture->notepad.SaveState(section);
}

void TLevel::LoadState()
{
    std::string stay;
    if (Profiles::Instance().Lookup(levelName, "HintsStay", stay))
        hintsStay = int(ParseLongC(stay));
    for (const std::unique_ptr<TPicture>& p : pictures)
        LoadLists(p.get(), levelName);
}

// Without a CurrList key, the picture is left exactly as it is. Otherwise drawList restarts from
// the scenery and is rebuilt from the save.
void TLevel::LoadLists(TPicture* picture, const std::string& name)
{
    Profiles& profile = Profiles::Instance();
    const std::string section = name + "_" + picture->name;
    std::string list;
    if (!profile.Lookup(section, "CurrList", list))
        return;
    picture->drawList = ElementList(picture->scenery);
    for (int n = 0;; ++n) {
        std::string at;
        if (!profile.Lookup(section, "Orb" + std::to_string(n), at))
            break;
        const size_t comma = at.find(',');
        // atoi reads up to the comma, so "120,45" gives (120, 45). A value without a comma gives y
        // 0.
        const int px = std::atoi(at.c_str());
        const int py = comma == std::string::npos ? 0 : std::atoi(at.c_str() + comma + 1);
        picture->RestoreSphereAt(Point(px, py));
    }
    std::string gone;
    size_t start = 0;
    // Using start <= size visits the empty entry after a trailing comma, and an empty list is
    // skipped entirely. For example, "cup|3F,key" yields "cup" with decoded text, then "key".
    while (start <= list.size() && !list.empty()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string entry = list.substr(start, comma - start);
        start = comma + 1;
        // With no bar, substr(0, npos) takes the whole entry as the name.
        const size_t bar = entry.find('|');
        const std::string elementName = entry.substr(0, bar);
        TPaintElement* e = picture->FindItem(elementName);
        if (!e) {
            // The scenery is saved too, and put back whole above.
            if (!elementName.empty() && !picture->FindScenery(elementName))
                gone += (gone.empty() ? "" : ", ") + elementName;
            continue;
        }
        picture->drawList.push_back(e);
        if (bar != std::string::npos)
            e->text = DecodeHexKey(std::string_view(entry).substr(bar + 1));
    }
    if (!gone.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": the saved search names elements the picture no longer has, "
                       "left out of it: %s",
                       picture->name, gone);
    // Every restored element is marked taken and its animation is reset before the notepad loads.
    // Spheres are then made takeable again below.
    SortByZ(picture->drawList);
    for (TPaintElement* e : picture->drawList) {
        e->SetTaken(true);
        e->ResetAnimation();
    }
    picture->notepad.LoadState(section);
    // Restored spheres can be taken again.
    for (TPaintElement* e : picture->drawList)
        if (e->IsSphere())
            e->SetTaken(false);
    picture->finishedSent = false;
    // The saved state is erased once it is read, so it is restored only once. A second call
    // without a save in between finds no CurrList and returns.
    EraseLists(picture, name);
}

void TLevel::EraseLists(TPicture* picture, const std::string& name)
{
    Profiles::Instance().EraseSection(name + "_" + picture->name);
}

// ---- The search of a visit ---------------------------------------------------------

void TLevel::SetCurrentList(const std::string& listName)
{
    // The first list of a level always builds a search, also an empty one:
    // without it the picture would have no lines and count as finished.
    if (listSet && listName == hogItemName)
        return;
    // A new name, or the first name given, rebuilds the whole search through PlaceAllSpheres.
    listSet = true;
    hogItemName = listName;
    PlaceAllSpheres();
}

void TLevel::PlaceAllSpheres()
{
    // blocked is reset directly, with no unblock message and without touching the pictures'
    // blocked flags. Every picture is reset with the current list name, and the spheres of all
    // pictures are pooled.
    blocked = false;
    hintsStay = 5;
    std::vector<std::pair<TPicture*, TPaintElement*>> pairs;
    for (const std::unique_ptr<TPicture>& p : pictures) {
        p->hogItem = hogItemName;
        p->Reset();
        for (const std::unique_ptr<TPaintElement>& e : p->spheres)
            pairs.emplace_back(p.get(), e.get());
    }
    // Unless the PlaceAllSpheres setting is 1, at most three spheres are placed. With five in the
    // pool, three random ones are placed and two are not. With the setting, left goes negative and
    // the loop runs until the pool is empty.
    const bool placeAll = GetGameIniInt("PlaceAllSpheres", "Game", -1, 0) == 1;
    int left = 3;
    while (!pairs.empty() && (left != 0 || placeAll)) {
        const size_t r = size_t(Quib::rand()) % pairs.size();
        pairs[r].first->PlaceSphere(pairs[r].second);
        // Erasing the picked pair keeps the same sphere from being drawn twice.
        pairs.erase(pairs.begin() + std::ptrdiff_t(r));
        --left;
    }
    // The saved state is loaded after the fresh placement so that it can replace it. changed makes
    // the next SaveState write.
    TMessageData data(this);
    Send(this, MSG_SPHERES_PLACED, &data);
    LoadState();
    changed = true;
}

} // namespace Quib
