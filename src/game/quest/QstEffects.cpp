/*
 * Helpers that quest actions call: one starts a named particle effect at a point, the other adds a
 * progress part to the player. Both do nothing when their global object is absent.
 */
#include "src/game/quest/QstEffects.h"

#include "framework/widgets/WidgetManager.h"
#include "framework/app/QuibAppBase.h"
#include "src/ui/GameAppHost.h"
#include "src/GameControllerCommon.h"
#include "src/particles/ParticlesRef.h"
#include "src/particles/cGlobalParticles.h"

namespace Quib {

bool StartQuestParticles(const std::string& name, const Point* pos)
{
    cGlobalParticles* particles = cGlobalParticles::Instance();
    if (!particles)
        return false;
    // With no point and no widget manager, the effect starts at a default-constructed point.
    Point at;
    if (pos) {
        at = *pos;
    } else if (GameAppHost* app = GetGameAppHost(); app && app->Base().GetWidgetManager()) {
        at = Point(app->Base().GetWidgetManager()->mouseX, app->Base().GetWidgetManager()->mouseY);
    }
    std::unique_ptr<ParticlesRef> ref = particles->NewEffect(name, true);
    // False when the particle system cannot make an effect of that name.
    if (!ref)
        return false;
    ref->Emit(TPoint<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
    return true; // the handle goes; the effect runs on to its end
}

void AddGameProgress()
{
    if (GameControllerCommon* controller = GameControllerCommon::Existing())
        controller->Player().AddProgressPart();
}

} // namespace Quib
