/*
 * Holds the base behaviour shared by action descriptions, a table that turns an XML element name
 * into an empty description of that kind, and the routine that passes a loaded description tree to
 * a caller's sink. A loader calls CreateActionData with the element name and lets the result read
 * itself. It then passes the root to HandOverActionTree. Until that hand-over, nested descriptions
 * created while reading stay owned by their parent's held list.
 */
#include "src/game/quest/actions/QstActionData.h"

#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionAddParticles.h"
#include "src/game/quest/actions/QstActionAddPopupField.h"
#include "src/game/quest/actions/QstActionAddProgress.h"
#include "src/game/quest/actions/QstActionCheckState.h"
#include "src/game/quest/actions/QstActionDisablePopupClose.h"
#include "src/game/quest/actions/QstActionMsgBook.h"
#include "src/game/quest/actions/QstActionMsgBubble.h"
#include "src/game/quest/actions/QstActionRemoveFromPool.h"
#include "src/game/quest/actions/QstActionRemovePopupField.h"
#include "src/game/quest/actions/QstActionSetState.h"
#include "src/game/quest/actions/QstActionSound.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionToPool.h"
#include "src/game/quest/actions/QstActionToScene.h"
#include "src/game/quest/actions/QstActionVisibleGroup.h"
#include "src/game/quest/actions/QstActionWait.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <unordered_map>

namespace Quib {

QstActionData::QstActionData(std::string name) : name(std::move(name)) {}

QstActionData::~QstActionData() = default;

// Keeps the constructor's name when the element has no "name" attribute. Kinds call this first, so
// later reads see the XML name, such as a name derived from it.
bool QstActionData::DoInitFromXML(QstXmlElement* element)
{
    name = element->GetAttrDefault("name", name);
    return true;
}

// Leaf kinds visit only themselves; kinds that nest descriptions override this and visit the
// nested ones after themselves.
void QstActionData::ForEachData(const ActionDataVisitor& visitor)
{
    visitor(this);
}

void QstActionData::CollectTargetScenes(std::set<std::string>&) {}

bool QstActionData::HasMessage(QstActor*, QstItem*, QstItemState*)
{
    return false;
}

void QstActionData::CollectRunNames(std::vector<std::string>&) const {}

namespace {

template <class T>
std::unique_ptr<QstActionData> MakeActionData(const std::string& name)
{
    return std::make_unique<T>(name);
}

// One row per XML element name, paired with the factory for its description kind.
struct ActionKind {
    const char* element;
    std::unique_ptr<QstActionData> (*make)(const std::string& name);
};

// In the order the element names are tested.
const ActionKind kActionKinds[] = {
    {"SetState", MakeActionData<QstActionDataSetState>},
    {"Action", MakeActionData<QstActionsGroupData>},
    {"AddPopupField", MakeActionData<QstActionDataAddPopupField>},
    {"ShowVisibleGroup", MakeActionData<QstActionDataShowVisibleGroup>},
    {"HideVisibleGroup", MakeActionData<QstActionDataHideVisibleGroup>},
    {"ToPool", MakeActionData<QstActionDataToPool>},
    {"RemoveFromPool", MakeActionData<QstActionDataRemoveFromPool>},
    {"ToScene", MakeActionData<QstActionDataToScene>},
    {"CheckState", MakeActionData<QstActionDataCheckState>},
    {"ToHOG", MakeActionData<QstActionDataToHOG>},
    {"Wait", MakeActionData<QstActionDataWait>},
    {"AddParticles", MakeActionData<QstActionDataAddParticles>},
    {"Sound", MakeActionData<QstActionDataSound>},
    {"RemovePopupField", MakeActionData<QstActionDataRemovePopupField>},
    {"MsgBubble", MakeActionData<QstActionDataMsgBubble>},
    {"MsgBook", MakeActionData<QstActionDataMsgBook>},
    {"ToMovie", MakeActionData<QstActionDataToMovie>},
    {"AddProgress", MakeActionData<QstActionDataAddProgress>},
    {"DisablePopupClose", MakeActionData<QstActionDataDisablePopupClose>},
};

} // namespace

// Example: a ToHOG root holding its win group gives order [ToHOG, group, ...]. Both are moved into
// taken and then passed to take in that order.
void HandOverActionTree(std::unique_ptr<QstActionData> root, const ActionDataSink& take)
{
    if (!root)
        return;
    // The order is recorded while every description is still in place, so the visitor walks the
    // tree as the parents built it.
    std::vector<QstActionData*> order;
    root->ForEachData(ActionDataVisitor{[&order](QstActionData* data) { order.push_back(data); }});
    // Every description out of the hands that held it.
    std::unordered_map<QstActionData*, std::unique_ptr<QstActionData>> taken;
    // Moves each held pointer into taken and then clears held, so no parent still owns a
    // description when take receives it. A held description that ForEachData never reached stays
    // in taken and is destroyed on return.
    std::vector<QstActionData*> open{root.get()};
    taken.emplace(root.get(), std::move(root));
    while (!open.empty()) {
        QstActionData* data = open.back();
        open.pop_back();
        for (std::unique_ptr<QstActionData>& nested : data->held) {
            open.push_back(nested.get());
            taken.emplace(nested.get(), std::move(nested));
        }
        data->held.clear();
    }
    // A visited description that is not in taken is skipped, so only owned descriptions reach the
    // sink.
    for (QstActionData* data : order) {
        auto found = taken.find(data);
        if (found != taken.end() && found->second)
            take(std::move(found->second));
    }
}

// Searches the table in order, and the first exact match wins. For example, "CheckState" gives a
// QstActionDataCheckState carrying name.
std::unique_ptr<QstActionData> CreateActionData(const std::string& elementName, const std::string& name)
{
    for (const ActionKind& kind : kActionKinds)
        if (elementName == kind.element)
            return kind.make(name);
    return nullptr;
}

} // namespace Quib
