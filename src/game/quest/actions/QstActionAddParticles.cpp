/*
 * Reads the name of a particle effect and an optional position from a scene element, and starts
 * that effect when the action runs. The description is built once from XML and passes itself to
 * each action it creates; the action reads the name and position through that pointer and is done
 * as soon as Start returns.
 */
#include "src/game/quest/actions/QstActionAddParticles.h"

#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/QstEffects.h"

#include <cstdlib>

namespace Quib {

QstActionDataAddParticles::QstActionDataAddParticles(std::string name) : QstActionData(std::move(name)) {}

bool QstActionDataAddParticles::DoInitFromXML(QstXmlElement* element)
{
    if (!QstActionData::DoInitFromXML(element))
        return false;
    // Without particles_name the whole description is refused.
    if (!element->GetAttr("particles_name", particlesName))
        return false;
    if (element->HasAttr("pos")) {
        // Set whenever the attribute is present, even when it is empty, which then yields (0, 0).
        hasPos = true;
        const std::string text = element->GetAttrDefault("pos", "");
        // "30,40" gives x 30 and y 40; "30" has no comma, so x is read from the whole text and y
        // is 0. atoi turns text that is not a number into 0.
        const size_t comma = text.find(',');
        pos.x = std::atoi(text.substr(0, comma).c_str());
        pos.y = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
    }
    return true;
}

EQstCursorType QstActionDataAddParticles::GetCursorType(QstActor*, std::string& popupField, bool* conditional, std::string* target)
{
    (void)popupField;
    (void)target;
    // Particles never change the cursor: the answer is unconditional, and no popup field or target
    // is filled in.
    if (conditional)
        *conditional = false;
    return QST_CURSOR_NONE;
}

std::unique_ptr<QstAction> QstActionDataAddParticles::CreateAction(QstActor* actor, QstItem* item,
                                                                   const CreateActionDelegate&)
{
    return std::make_unique<QstActionAddParticles>(actor, item, this);
}

QstActionAddParticles::QstActionAddParticles(QstActor* actor, QstItem* item, QstActionDataAddParticles* description)
    : QstAction(actor, item), description(description)
{
}

void QstActionAddParticles::Start()
{
    // A position goes to the effect only when the element had one; otherwise null is passed.
    StartQuestParticles(description->particlesName, description->hasPos ? &description->pos : nullptr);
    done = true;
}

} // namespace Quib
