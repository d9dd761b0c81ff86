/*
 * Reads a group of actions from XML and drives the queries and creation that walk it. Each child
 * is either a description built from its element or a UseAction reference kept by name and looked
 * up through the actor when a query reaches it. GetCursorType, HasMessage and CreateChildren can
 * recurse through references, so each opens a NestingGuard that caps depth and total visits.
 * Loading recursion is capped separately by readDepth.
 */
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroup.h"

#include <tinyxml.h>

#include <cstdio>

namespace Quib {

namespace {

// Guards the walks that follow references by name, in case a cycle was not
// refused at load time: a deeper nesting is cut with a log line. A query or
// creation that fans out through shared references is bounded as well.
constexpr int kMaxNesting = 64;
// A shared budget of guarded calls for one outermost query; it refills only when a guard opens at
// depth zero.
constexpr int kMaxVisits = 20000;
int gGroupNesting = 0;
int gVisitsLeft = kMaxVisits;

// Open one per guarded call. ok turns false at depth 64, or when the budget is spent, e.g. by
// 20000 sibling visits under one query. The counters move even then, so the destructor's decrement
// stays paired with the increment.
struct NestingGuard {
    bool ok;
    NestingGuard()
    {
        if (gGroupNesting == 0)
            gVisitsLeft = kMaxVisits;
        ok = gGroupNesting < kMaxNesting && gVisitsLeft > 0;
        --gVisitsLeft;
        ++gGroupNesting;
    }
    ~NestingGuard() { --gGroupNesting; }
};

} // namespace

QstActionsGroupData::QstActionsGroupData(std::string name) : QstActionData(std::move(name)) {}

std::unique_ptr<QstActionsGroupData> QstActionsGroupData::Create(QstXmlElement* element, const std::string& name)
{
    auto group = std::make_unique<QstActionsGroupData>(name);
    group->DoInitFromXML(element);
    return group;
}

std::unique_ptr<QstActionsGroupData> QstActionsGroupData::CreateNested(QstXmlElement* element,
                                                                       const std::string& name)
{
    auto group = std::make_unique<QstActionsGroupData>(name);
    group->ReadGroup(element, false);
    return group;
}

bool QstActionsGroupData::DoInitFromXML(QstXmlElement* element)
{
    return ReadGroup(element, true);
}

bool QstActionsGroupData::ReadGroup(QstXmlElement* element, bool readName)
{
    if (readName && !QstActionData::DoInitFromXML(element))
        return false;
    TiXmlElement* xml = element->GetElement();
    // An element with no XML node reads as an empty group, not an error.
    if (!xml)
        return true;
    // Groups nest through their elements; a document nested deeper than
    // any script needs is refused rather than read by deep recursion.
    static int readDepth = 0;
    if (readDepth >= kMaxNesting)
        return element->ReportError("Action \"" + name + "\" is nested too deep");
    // The scope object restores the depth on every return, including the error returns inside the
    // loop.
    struct DepthScope {
        DepthScope() { ++readDepth; }
        ~DepthScope() { --readDepth; }
    } depthScope;
    // Counts only children that keep a generated name; references and children that read their own
    // name leave it unchanged.
    int counter = 0;
    for (TiXmlElement* child = xml->FirstChildElement(); child; child = child->NextSiblingElement()) {
        QstXmlElement cursor(child, *element);
        const std::string tag = child->Value() ? child->Value() : "";
        if (tag == "UseAction") {
            std::string ref;
            if (!cursor.GetAttr("name", ref))
                return false;
            // A reference stores the name with null data, to be resolved through the actor when a
            // query needs it.
            children.push_back({ref, nullptr});
            continue;
        }
        char number[16];
        // At least two digits: the fourth numbered child of group "door" is "door_03", and counter
        // 100 gives "door_100".
        std::snprintf(number, sizeof number, "_%02d", counter);
        const std::string generated = name + number;
        std::unique_ptr<QstActionData> data = CreateActionData(tag, generated);
        // Tags that CreateActionData does not know are skipped without an error.
        if (!data)
            continue;
        if (!data->DoInitFromXML(&cursor))
            return false;
        // A child whose element set its own name does not use up a number.
        if (data->GetName() == generated)
            ++counter;
        const std::string childName = data->GetName();
        children.push_back({childName, Nest(std::move(data))});
    }
    return true;
}

QstActionData* QstActionsGroupData::ResolveChild(QstActor* actor, const SActionChild& child) const
{
    // Owned children answer directly. A reference needs an actor; with none, or with no match, it
    // is null and callers skip it.
    if (child.data)
        return child.data;
    return actor ? actor->FindActionData(child.name) : nullptr;
}

EQstCursorType QstActionsGroupData::GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                                  std::string* target)
{
    NestingGuard guard;
    if (!guard.ok)
        return QST_CURSOR_NONE;
    bool closeUp = false;
    bool use = false;
    for (const SActionChild& child : children) {
        QstActionData* data = ResolveChild(actor, child);
        if (!data)
            continue;
        bool childConditional = false;
        EQstCursorType type = data->GetCursorType(actor, popupField, &childConditional, target);
        if (childConditional && conditional)
            *conditional = true;
        // Leave and hidden-object cursors win at once. The remaining children are not asked, so
        // their conditional flags are not merged.
        if (type == QST_CURSOR_LEAVE || type == QST_CURSOR_HOG)
            return type;
        // Otherwise close-up outranks use and use outranks none: children giving USE and CLOSEUP
        // yield CLOSEUP.
        if (type == QST_CURSOR_CLOSEUP)
            closeUp = true;
        else if (type == QST_CURSOR_USE)
            use = true;
    }
    if (closeUp)
        return QST_CURSOR_CLOSEUP;
    return use ? QST_CURSOR_USE : QST_CURSOR_NONE;
}

void QstActionsGroupData::ForEachData(const ActionDataVisitor& visitor)
{
    // Only owned children are visited; references are not followed.
    visitor(this);
    for (const SActionChild& child : children)
        if (child.data)
            child.data->ForEachData(visitor);
}

void QstActionsGroupData::CollectTargetScenes(std::set<std::string>& scenes)
{
    // As in ForEachData, references add no scenes here.
    for (const SActionChild& child : children)
        if (child.data)
            child.data->CollectTargetScenes(scenes);
}

void QstActionsGroupData::CreateChildren(QstActionsGroup* group, QstItem* item, const CreateActionDelegate& create)
{
    NestingGuard guard;
    if (!guard.ok) {
        // A group cut off here has no children, so QstActionsGroup's first walk marks it done.
        QUIB_LOG_ERROR("Action \"%s\" is nested too deep; its children are left out", name);
        return;
    }
    for (const SActionChild& child : children) {
        // Checked before each child, so reaching the limit stops the group partway and keeps the
        // children already added.
        if (QstAction::LiveCount() >= QstAction::kMaxLive) {
            QUIB_LOG_ERROR("Action \"%s\": too many running actions; its other children are left out", name);
            return;
        }
        // Every child, owned or referenced, is created through the delegate by name; AddChild
        // drops a null result.
        group->AddChild(create(item, child.name));
    }
}

std::unique_ptr<QstAction> QstActionsGroupData::CreateAction(QstActor* actor, QstItem* item,
                                                             const CreateActionDelegate& create)
{
    auto group = std::make_unique<QstActionsGroup>(actor, item, this);
    CreateChildren(group.get(), item, create);
    return group;
}

bool QstActionsGroupData::HasMessage(QstActor* actor, QstItem* item, QstItemState* state)
{
    NestingGuard guard;
    // A cut-off query answers that there is no message.
    if (!guard.ok)
        return false;
    for (const SActionChild& child : children) {
        QstActionData* data = ResolveChild(actor, child);
        if (data && data->HasMessage(actor, item, state))
            return true;
    }
    return false;
}

void QstActionsGroupData::CollectRunNames(std::vector<std::string>& names) const
{
    // Lists every child name, references included, unlike ForEachData.
    for (const SActionChild& child : children)
        names.push_back(child.name);
}

} // namespace Quib
