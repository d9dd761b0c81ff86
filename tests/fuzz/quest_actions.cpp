// Reads any bytes as an action script through the real factory, registers
// its descriptions as a scene does (refusing taken names and cycles), then
// runs every description for a number of frames: no crash, no endless loop,
// and the running list stays bounded.
#include "FuzzSupport.h"
#include "XmlFuzz.h"
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionCycles.h"
#include "src/game/quest/actions/QstActionsGroupData.h"
#include "src/game/quest/actions/QstRunningActions.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quib;

namespace {

// Every operation that would reach a scene, a board or the files is counted.
class FuzzActor : public QstActor {
public:
    // The base is given a null pointer, so every operation that would touch a scene, a board or
    // the files is overridden here instead.
    FuzzActor() : QstActor(nullptr) {}
    // Looks the name up in the script's map, which must be set (see the setup after the Script is
    // made) before the first lookup. An unknown name gives nullptr, and the create delegate turns
    // that into no action.
    QstActionData* FindActionData(const std::string& name) override
    {
        auto found = map->find(name);
        return found == map->end() ? nullptr : found->second.get();
    }
    // Each override that would reach the game only adds one to calls and does nothing else.
    void SetItemState(QstItem*, const std::string&, const std::string&, bool) override { ++calls; }
    void UpdatePoolItem(QstItem*, const std::string&) override { ++calls; }
    void AddPopupField(const std::string&) override { ++calls; }
    void DisablePopupClose(const std::string&) override { ++calls; }
    void ToPool(QstItem*, const std::string&, const std::string&, const std::string&, const std::string&, bool,
                const std::string&, const TPoint<float>*) override
    {
        ++calls;
    }
    void RemoveFromPool(QstItem*, const std::string&) override { ++calls; }
    void ToHOG(QstItem*, const QstActionDataToHOG&) override { ++calls; }
    void ToMovie(QstItem*, const QstActionDataToMovie&) override { ++calls; }
    void GoToScene(const std::string&) override { ++calls; }
    // The answer depends only on the reference's length: an odd length gives "open" and an even
    // one gives an empty name. For example, "door" gives "" and "box" gives "open".
    std::string GetItemStateName(const std::string& ref) override { return ref.size() % 2 ? "open" : ""; }
    // False only when the length is a multiple of three. That includes the empty reference, since
    // 0 % 3 is 0.
    bool HasItem(const std::string& ref) override { return ref.size() % 3 != 0; }
    void SetGroupVisible(const std::string&, bool, bool) override { ++calls; }
    void CloseTopPopupField() override { ++calls; }
    void ShowMessage(const std::u16string&, float) override { ++calls; }
    void AddJournalRecord(const std::string&) override { ++calls; }

    // Not owned: it points at the Script's map for the whole run.
    std::map<std::string, std::unique_ptr<QstActionData>>* map = nullptr;
    long calls = 0;
};

// Holds everything one script run needs. The map owns the registered descriptions. The refused
// descriptions are kept alive beside them but never run.
struct Script {
    std::map<std::string, std::unique_ptr<QstActionData>> map;
    std::vector<std::unique_ptr<QstActionData>> refused; // taken names, cycles
    FuzzActor actor;
    // Captures the Script by reference and passes itself on to CreateAction, so actions made
    // inside other actions go through the same name lookup.
    CreateActionDelegate create;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(Fuzz::Text(data, size));
    Fuzz::CheckXmlNesting(text);
    // Read as a scene reads its document.
    TiXmlDocument document;
    // Any error text from the parse ends the run before anything is registered.
    if (!QstParseXml(document, text, TIXML_ENCODING_LEGACY).empty())
        return 0;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;
    Script script;
    script.actor.map = &script.map;
    script.create = {[&script](QstItem* item, const std::string& name) -> std::unique_ptr<QstAction> {
        QstActionData* data = script.actor.FindActionData(name);
        return data ? data->CreateAction(&script.actor, item, script.create) : nullptr;
    }};
    QstXmlElement cursor(root, QstXmlErrorHandler{});
    // Descriptions arrive one at a time. The first one with a name takes it, and every later one
    // with the same name goes to refused.
    HandOverActionTree(QstActionsGroupData::Create(&cursor, "root"),
                       [&script](std::unique_ptr<QstActionData> taken) {
                           const std::string name = taken->GetName();
                           if (script.map.count(name))
                               script.refused.push_back(std::move(taken));
                           else
                               script.map.emplace(name, std::move(taken));
                       });
    // Cycles are checked only once every description is in the map, since a cycle can close
    // through a name registered after its start.
    RefuseActionCycles(script.map, script.refused);

    std::vector<std::string> names;
    for (const auto& [name, d] : script.map) {
        std::string popup;
        std::string target;
        bool conditional = false;
        // The answers are thrown away. These queries run on every registered description only to
        // exercise them.
        d->GetCursorType(&script.actor, popup, &conditional, &target);
        d->HasMessage(&script.actor, nullptr, nullptr);
        names.push_back(name);
    }
    QstRunningActions running;
    for (const std::string& name : names) {
        // Made with no item, in the map's key order.
        std::unique_ptr<QstAction> made = script.create(nullptr, name);
        // The raw pointer is taken before the move, because made no longer holds the action after
        // it is handed to Add.
        QstAction* action = made.get();
        // Start runs only for an action the running list accepted.
        if (action && running.Add(std::move(made)))
            action->Start();
        if (running.Size() > QstRunningActions::kMaxActions)
            Fuzz::Fail("running list over its bound");
    }
    // At most 200 frames of 0.05 s, that is 10 seconds of game time. The cap ends actions that
    // never finish, and the loop stops early once the list empties.
    for (int frame = 0; frame < 200 && !running.Empty(); ++frame) {
        running.Update(0.05f);
        if (running.Size() > QstRunningActions::kMaxActions)
            Fuzz::Fail("running list over its bound");
    }
    // Emptied here explicitly. Running was declared after the Script, so it would also go before
    // the actor and descriptions its actions were made from.
    running.Clear();
    return 0;
}
