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

// Takes the descriptions of a tree as it is handed over.
using ActionDataSink = std::function<void(std::unique_ptr<QstActionData> data)>;

// A loaded, immutable description of a scripted action; creates the running
// action when a script runs. Registered by name in the scene.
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

protected:
    // Keeps a description nested in this one until the tree is handed over
    // (HandOverActionTree); returns it for the plain pointer that uses it.
    template <class D>
    D* Nest(std::unique_ptr<D> data)
    {
        D* nestedData = data.get();
        if (data)
            held.push_back(std::move(data));
        return nestedData;
    }

private:
    friend void HandOverActionTree(std::unique_ptr<QstActionData> root, const ActionDataSink& take);

    std::vector<std::unique_ptr<QstActionData>> held;
};

// An empty description of the kind named by the element (exact match), or
// null when the element is no action kind. Does not read the element.
std::unique_ptr<QstActionData> CreateActionData(const std::string& elementName, const std::string& name);

// A tree's descriptions are held by the descriptions they are nested in
// until the tree is handed over, description by description (in the order
// ForEachData reaches them, the root first), to whoever keeps them (the
// scene's registry); the parents go on using them by plain pointer. The
// whole tree is walked before the first description is handed over. A tree
// that is never handed over goes with its root.
void HandOverActionTree(std::unique_ptr<QstActionData> root, const ActionDataSink& take);

} // namespace Quib
