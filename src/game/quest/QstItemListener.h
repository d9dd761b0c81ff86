#pragma once
#include "src/game/quest/QstCursorType.h"

#include <memory>
#include <string>

namespace Quib {

class QstAction;
class QstActionData;
class QstItem;
class QstScene;

// What items use to reach their scene.
class QstItemListener {
public:
    virtual ~QstItemListener() = default;
    // Takes the description; false when it is refused (still kept alive).
    virtual bool DoAddActionData(std::unique_ptr<QstActionData> data) = 0;
    virtual bool OnItemNameChanged(QstItem* item, const std::string& oldName, const std::string& newName) = 0;
    virtual bool IsItemNameFree(const std::string& name) = 0;
    // A new action of the named description for the item (null, and a log
    // line, for an unknown name), neither listed nor started.
    virtual std::unique_ptr<QstAction> DoCreateAction(QstItem* item, const std::string& dataName) = 0;
    // Lists the action with the scene's running actions and starts it;
    // returns it, null when there is none or the list is full.
    virtual QstAction* StartAction(std::unique_ptr<QstAction> action) = 0;
    virtual EQstCursorType DoItemActionHitTest(QstItem* item, const std::string& dataName, std::string& popupField,
                                               std::string* target) = 0;
    virtual const std::string& GetSceneName() const = 0;
    virtual QstScene* GetScene() = 0;
};

} // namespace Quib
