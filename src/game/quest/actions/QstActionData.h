#pragma once
#include "src/game/quest/QstCursorType.h"
#include "src/game/quest/actions/QstAction.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quib {

class QstActionData;
class QstActor;
class QstItem;
class QstItemState;
class QstXmlElement;

// Called with every description of a tree (ForEachData).
struct ActionDataVisitor {
    std::function<void(QstActionData* data)> function;

    void operator()(QstActionData* data) const
    {
        if (function)
            function(data);
    }
};

// Creates the running action of a named description for an item; the scene
// supplies one that neither lists nor starts the action. Null when the name
// is unknown.
struct CreateActionDelegate {
    std::function<std::unique_ptr<QstAction>(QstItem* item, const std::string& name)> function;

    std::unique_ptr<QstAction> operator()(QstItem* item, const std::string& name) const
    {
        return function ? function(item, name) : nullptr;
    }
};

// A loaded, immutable description of a scripted action; creates the running
// action when a script runs. Registered by name in the scene, which owns it.
class QstActionData {
public:
    explicit QstActionData(std::string name);
    QstActionData(const QstActionData&) = delete;
    QstActionData& operator=(const QstActionData&) = delete;
    virtual ~QstActionData();

    // Reads the optional "name" attribute; kinds read the rest. False when
    // an error went to the element's handler.
    virtual bool DoInitFromXML(QstXmlElement* element);
    // conditional (may be null) is only ever set to true; target (may be
    // null) is written by scene and movie changes.
    virtual EQstCursorType GetCursorType(QstActor* actor, std::string& popupField, bool* conditional,
                                         std::string* target) = 0;
    // This description, then the nested ones it holds.
    virtual void ForEachData(const ActionDataVisitor& visitor);
    virtual void CollectTargetScenes(std::set<std::string>& scenes);
    // A new running action.
    virtual std::unique_ptr<QstAction> CreateAction(QstActor* actor, QstItem* item,
                                                    const CreateActionDelegate& create) = 0;
    // True when a click is to show the item state's hint as well.
    virtual bool HasMessage(QstActor* actor, QstItem* item, QstItemState* state);
    // The names this description asks the scene to create when it runs
    // (children, nested groups); used to refuse cycles at load time.
    virtual void CollectRunNames(std::vector<std::string>& names) const;

    const std::string& GetName() const { return name; }

    std::string name;
};

// An empty description of the kind named by the element (exact match), or
// null when the element is no action kind. Does not read the element.
std::unique_ptr<QstActionData> CreateActionData(const std::string& elementName, const std::string& name);

// The descriptions nested in a tree are not owned by their parents: the
// tree's root holds them all until the tree is handed over, description by
// description (what ForEachData reaches, the root first), to whoever keeps
// them (the scene's registry). The whole tree is walked before the first
// description is handed over.
using ActionDataSink = std::function<void(std::unique_ptr<QstActionData> data)>;
void HandOverActionTree(std::unique_ptr<QstActionData> root, const ActionDataSink& take);

// Deletes a tree that was never handed over.
void DeleteActionTree(std::unique_ptr<QstActionData> root);

} // namespace Quib
