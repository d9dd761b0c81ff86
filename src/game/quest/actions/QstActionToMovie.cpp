/*
 * Reads a movie action from XML, answers cursor queries for it and turns it into a running
 * QstActionToMovie. Loading needs movie_name, next_scene and an OnDone child. The OnDone children
 * become a nested group that CollectRunNames reports and ForEachData visits after the action
 * itself.
 */
#include "src/game/quest/actions/QstActionToMovie.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include <tinyxml.h>

namespace Quib {

QstActionDataToMovie::QstActionDataToMovie(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataToMovie::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    // Both attributes are required; a missing one fails the load before OnDone is looked at.
    if (!element->GetAttr("movie_name", movieName) || !element->GetAttr("next_scene", nextScene))
        return false;
    // Only the attribute's presence counts, so hand_cursor="false" still sets it.
    handCursor = element->HasAttr("hand_cursor");
    TiXmlElement* xml = element->GetElement();
    TiXmlElement* doneXml = xml ? xml->FirstChildElement("OnDone") : nullptr;
    // A movie with no OnDone child is an error, reported through the element.
    if (!doneXml)
        return element->ReportError("Tag OnDone not found");
    QstXmlElement cursor(doneXml, *element);
    // E.g. an action "intro" gets the group "intro_OnDone", so the two never share a name.
    onDoneName = name + "_OnDone";
    onDone = Nest(QstActionsGroupData::CreateNested(&cursor, onDoneName));
    return true;
}

EQstCursorType QstActionDataToMovie::GetCursorType(QstActor*, std::string&, bool* conditional, std::string* target)
{
    if (conditional)
        *conditional = false;
    if (target)
        *target = "movie_" + movieName;
    // hand_cursor picks the use cursor; otherwise the leave cursor.
    return handCursor ? QST_CURSOR_USE : QST_CURSOR_LEAVE;
}

void QstActionDataToMovie::ForEachData(const ActionDataVisitor& visitor)
{
    visitor(this);
    if (onDone)
        onDone->ForEachData(visitor);
}

std::unique_ptr<QstAction> QstActionDataToMovie::CreateAction(QstActor* actor, QstItem* item,
                                                              const CreateActionDelegate&)
{
    return std::make_unique<QstActionToMovie>(actor, item, this);
}

void QstActionDataToMovie::CollectRunNames(std::vector<std::string>& names) const
{
    if (onDone)
        names.push_back(onDoneName);
}

QstActionToMovie::QstActionToMovie(QstActor* actor, QstItem* item, QstActionDataToMovie* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionToMovie::Start()
{
    actor->ToMovie(item, *description);
    // Finished right after the hand-off, so this action never needs an Update.
    done = true;
}

} // namespace Quib
