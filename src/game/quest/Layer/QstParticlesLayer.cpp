/*
 * A layer that drives a looping particle effect at its own position. Start creates and places the
 * effect, Update moves it to the layer's current x and y before advancing it, and Draw tints it
 * with the data's colour. Clones share the data but start an effect of their own.
 */
#include "src/game/quest/Layer/QstParticlesLayer.h"

#include "framework/graphics/Graphics.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/particles/ParticlesCommon.h"

namespace Quib {

QstParticlesLayer::QstParticlesLayer(std::unique_ptr<QstParticlesLayerData> layerData)
    : QstLayer(std::move(layerData)), particlesData(static_cast<QstParticlesLayerData*>(data))
{
}

QstParticlesLayer::QstParticlesLayer(const QstParticlesLayer& other)
    : QstLayer(other), particlesData(other.particlesData)
{
}

QstParticlesLayer::~QstParticlesLayer()
{
    if (effect)
        effect->Stop();
    effect.reset();
}

std::unique_ptr<QstLayer> QstParticlesLayer::Clone() const
{
    auto copy = std::make_unique<QstParticlesLayer>(*this);
    copy->Start();
    return copy;
}

void QstParticlesLayer::Start()
{
    if (!particlesData)
        return;
    // A restart stops the previous effect, and the assignment below then destroys it.
    if (effect)
        effect->Stop();
    effect = CreateParticlesByName(particlesData->effectName);
    if (!effect)
        return;
    effect->StartAt(TPoint<float>(x, y));
    effect->SetLooping(true);
    // Rewinding by the start time runs the effect ahead, so it appears already under way.
    effect->Rewind(particlesData->startTime);
}

void QstParticlesLayer::Update(float seconds)
{
    if (effect) {
        // The effect follows a moved layer before it advances; the alpha fade then runs as for
        // other layers.
        effect->MoveTo(TPoint<float>(x, y), false);
        effect->Update(seconds);
    }
    UpdateFade(seconds);
}

void QstParticlesLayer::DoAddProperties(QstPropertySink*, std::string&)
{
    // The particles kind adds no properties.
}

void QstParticlesLayer::Draw(Graphics& g, DrawTransform&, QstSceneDistortion*)
{
    if (!effect)
        return;
    g.color = MultiplyColors(g.color, particlesData->color);
    g.colorizeImages = true;
    effect->Draw(&g);
}

// Always false, so a particle layer never takes the mouse, whatever its rectangle.
bool QstParticlesLayer::HitTest(int, int) const
{
    return false;
}

} // namespace Quib
