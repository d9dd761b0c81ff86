/*
 * FakeActor stands in for a scene by writing each operation it is asked to do as one text line in
 * calls, and by keeping item states in a name-to-state map. ScriptBook parses XML text into one
 * group of action descriptions, files each under its name in map, and sends duplicates to refused
 * with an error. Actions are made through the create delegate, which looks names up in map and
 * hands itself on, so nested actions are built the same way. The constructor points the actor's
 * map at the book's map, so the actor finds every description loaded since. Call Load before Run
 * or RefuseCycles.
 */
#include "tests/quest/ActionsTestSupport.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionCycles.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <tinyxml.h>

namespace Quib::Testing {

namespace {

std::string QaOwnName(QstItem* own, const std::string& ref)
{
    if (!ref.empty())
        return ref;
    return own ? "<own>" : "<none>";
}

} // namespace

QstActionData* FakeActor::FindActionData(const std::string& name)
{
    // The pointer stays null until a ScriptBook binds it, so a FakeActor on its own finds no
    // description.
    if (!map)
        return nullptr;
    auto found = map->find(name);
    return found == map->end() ? nullptr : found->second.get();
}

QstItem* FakeActor::ResolveItem(const std::string&)
{
    // Every reference resolves to null, so actions never get a real item through this actor.
    return nullptr;
}

void FakeActor::SetItemState(QstItem* own, const std::string& ref, const std::string& state, bool immediately)
{
    calls.push_back("SetState " + QaOwnName(own, ref) + " " + state + (immediately ? " now" : ""));
    // Only items already present in items change state; an unknown ref is logged but not added, so
    // HasItem stays false for it.
    if (!ref.empty() && items.count(ref))
        items[ref] = state;
}

void FakeActor::UpdatePoolItem(QstItem* own, const std::string& ref)
{
    calls.push_back("UpdatePool " + QaOwnName(own, ref));
}

void FakeActor::AddPopupField(const std::string& ref)
{
    calls.push_back("AddPopupField " + ref);
}

void FakeActor::DisablePopupClose(const std::string& ref)
{
    calls.push_back("DisablePopupClose " + ref);
}

void FakeActor::ToPool(QstItem* own, const std::string& ref, const std::string& newState, const std::string& followUp,
                       const std::string& dstRef, bool noFly, const std::string& flyFromRef,
                       const TPoint<float>* flyFromPos)
{
    // Optional parts are appended in a fixed order, and the position is cut to ints. For example,
    // ToPool(nullptr, "key", "open", "", "", true, "", &{12.7, 3.2}) gives "ToPool key open nofly
    // at=12,3".
    std::string line = "ToPool " + QaOwnName(own, ref) + " " + newState;
    if (!followUp.empty())
        line += " then=" + followUp;
    if (!dstRef.empty())
        line += " dst=" + dstRef;
    if (noFly)
        line += " nofly";
    if (!flyFromRef.empty())
        line += " from=" + flyFromRef;
    if (flyFromPos)
        line += " at=" + std::to_string(int(flyFromPos->x)) + "," + std::to_string(int(flyFromPos->y));
    calls.push_back(line);
}

void FakeActor::RemoveFromPool(QstItem* own, const std::string& ref)
{
    calls.push_back("RemoveFromPool " + QaOwnName(own, ref));
}

void FakeActor::ToHOG(QstItem*, const QstActionDataToHOG& data)
{
    // Each item is followed by ";", so the line always ends with one; an empty list leaves
    // "items=" with nothing after it.
    std::string line = "ToHOG " + data.sceneName + " won=" + data.winGroupName + " items=";
    for (const std::string& item : data.items)
        line += item + ";";
    calls.push_back(line);
}

void FakeActor::ToMovie(QstItem*, const QstActionDataToMovie& data)
{
    calls.push_back("ToMovie " + data.movieName + " next=" + data.nextScene + " done=" + data.onDoneName);
}

void FakeActor::GoToScene(const std::string& sceneName)
{
    calls.push_back("ToScene " + sceneName);
}

std::string FakeActor::GetItemStateName(const std::string& ref)
{
    auto found = items.find(ref);
    // An unknown ref yields an empty state instead of failing.
    return found == items.end() ? std::string() : found->second;
}

bool FakeActor::HasItem(const std::string& ref)
{
    return items.count(ref) != 0;
}

void FakeActor::SetGroupVisible(const std::string& group, bool visible, bool immediately)
{
    calls.push_back(std::string(visible ? "Show " : "Hide ") + group + (immediately ? " now" : ""));
}

void FakeActor::CloseTopPopupField()
{
    calls.push_back("CloseTop");
}

void FakeActor::ShowMessage(const std::u16string& text, float)
{
    // Each UTF-16 unit is narrowed to a char, so only ASCII messages compare as written.
    calls.push_back("Message " + std::string(text.begin(), text.end()));
}

void FakeActor::AddJournalRecord(const std::string& record)
{
    calls.push_back("Journal " + record);
}

std::string FakeActor::Calls() const
{
    std::string all;
    // " | " goes only between calls: {"CloseTop", "ToScene x"} gives "CloseTop | ToScene x", and
    // no calls give an empty string.
    for (const std::string& call : calls)
        all += (all.empty() ? "" : " | ") + call;
    return all;
}

namespace {

} // namespace

ScriptBook::ScriptBook()
{
    // Binding happens before any load, so lookups through the actor always see this book's current
    // map.
    actor.map = &map;
    // The delegate passes itself to CreateAction so child actions go through the same lookup. Each
    // name without a description is recorded in unknownNames and yields null.
    create = {[this](QstItem* item, const std::string& name) -> std::unique_ptr<QstAction> {
        QstActionData* data = Find(name);
        if (!data) {
            unknownNames.push_back(name);
            return nullptr;
        }
        return data->CreateAction(&actor, item, create);
    }};
}

ScriptBook::~ScriptBook()
{
    // The destructor body runs before any member is destroyed, so running actions are cleared
    // while create, map and actor are still alive.
    running.Clear();
}

bool ScriptBook::Load(const std::string& xml, const std::string& groupName)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    TiXmlElement* root = document.RootElement();
    // Text that fails to parse, or is empty, leaves no root element and is reported as "no XML".
    if (!root) {
        errors.push_back("no XML");
        return false;
    }
    // Success means no new error during this call; errors left from earlier loads do not fail this
    // one.
    const size_t before = errors.size();
    QstXmlElement cursor(root, QstXmlErrorHandler{[this](const std::string& error, TiXmlElement*) {
                             errors.push_back(error);
                             return false;
                         }});
    // The first description with a name wins. Later duplicates are kept alive in refused rather
    // than dropped.
    HandOverActionTree(QstActionsGroupData::Create(&cursor, groupName),
                       [this](std::unique_ptr<QstActionData> taken) {
                           const std::string name = taken->GetName();
                           if (map.count(name)) {
                               errors.push_back("Action \"" + name + "\" already exists");
                               refused.push_back(std::move(taken));
                           } else {
                               map.emplace(name, std::move(taken));
                           }
                       });
    return errors.size() == before;
}

size_t ScriptBook::RefuseCycles()
{
    // Cycle reports are appended to errors; the count comes straight from RefuseActionCycles.
    return RefuseActionCycles(map, refused, [this](const std::string& text) { errors.push_back(text); });
}

QstAction* ScriptBook::Run(const std::string& name, QstItem* item)
{
    std::unique_ptr<QstAction> made = create(item, name);
    QstAction* action = made.get();
    // Start is called only once the action is listed in running.
    if (!action || !running.Add(std::move(made)))
        return nullptr;
    action->Start();
    return action;
}

QstActionData* ScriptBook::Find(const std::string& name) const
{
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second.get();
}

std::vector<std::string> ScriptBook::Names() const
{
    std::vector<std::string> names;
    // map is ordered, so the names come out sorted.
    for (const auto& [name, data] : map)
        names.push_back(name);
    return names;
}

} // namespace Quib::Testing
