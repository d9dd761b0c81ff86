/*
 * Wraps one owned effect in a widget covering the window. Update advances it by a fixed 0.01 s per
 * call. Once the effect is finished, Update takes the widget out of its owner's list and queues
 * its deletion with the app. Draw paints the effect tinted in the owner's colour. The removed flag
 * makes that hand-off happen a single time.
 */
#include "src/particles/ParticlesWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "src/particles/ParticlesCommon.h"
#include "src/particles/ParticlesWidgetOwner.h"

namespace Quib {

ParticlesWidget::ParticlesWidget(std::unique_ptr<ParticlesCommon> fx, ParticlesWidgetOwner* listOwner)
    : effect(std::move(fx)), owner(listOwner)
{
    WidgetApp* app = TheWidgetApp();
    const WidgetManager* wm = app ? app->GetWidgetManager() : nullptr;
    if (wm)
        SetBounds(0, 0, wm->width, wm->height);
    mouseVisible = false;
}

ParticlesWidget::~ParticlesWidget()
{
    if (owner)
        owner->ForgetParticlesWidget(this);
    if (effect)
        effect->Stop();
}

void ParticlesWidget::Update()
{
    if (effect)
        effect->Update(0.01f);
    // Returns while the effect still runs, and after the hand-off has already happened.
    if (removed || (effect && !effect->IsFinished()))
        return;
    WidgetApp* app = TheWidgetApp();
    if (!app) {
        // Nobody to delete it later: it stays its owner's, out of the tree.
        if (parent)
            parent->DetachChild(this);
        return;
    }
    removed = true;
    if (owner)
        owner->ForgetParticlesWidget(this);
    // Cleared so that the destructor, run later by the deferred deletion, does not call
    // ForgetParticlesWidget a second time.
    owner = nullptr;
    app->QueueDeferredDelete(this);
}

void ParticlesWidget::Draw(Graphics& g)
{
    if (!effect)
        return;
    g.colorizeImages = true;
    g.color = owner ? owner->GetParticlesColor() : Color::White;
    // Translation is reset, so the effect's own coordinates are used as they stand.
    g.transX = 0;
    g.transY = 0;
    effect->Draw(&g);
}

} // namespace Quib
