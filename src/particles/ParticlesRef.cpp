/*
 * Forwards each call to the effect while the handle still points at one, and does nothing once
 * effect is null. The destructor makes the registry forget this handle, so the registry never
 * reaches it after deletion; a handle made without a registry skips that step.
 */
#include "src/particles/ParticlesRef.h"

#include "src/particles/ParticlesCommon.h"
#include "src/particles/cGlobalParticles.h"

namespace Quib {

ParticlesRef::ParticlesRef(ParticlesCommon* e, bool deleteWith, cGlobalParticles* reg)
    : effect(e), deleteWithEffect(deleteWith), registry(reg)
{
}

ParticlesRef::~ParticlesRef()
{
    if (registry)
        registry->ForgetRef(this);
}

void ParticlesRef::Emit(const TPoint<float>& position)
{
    if (effect)
        effect->StartAt(position);
}

void ParticlesRef::Stop()
{
    if (effect)
        effect->Stop();
}

void ParticlesRef::SetLooping(bool looping)
{
    if (effect)
        effect->SetLooping(looping);
}

void ParticlesRef::Update(float seconds)
{
    if (effect)
        effect->Update(seconds);
}

void ParticlesRef::Draw(Graphics* g)
{
    if (effect)
        effect->Draw(g);
}

bool ParticlesRef::IsFinished() const
{
    // A cleared effect pointer counts as finished, so a holder polling this can drop the handle.
    return !effect || effect->IsFinished();
}

} // namespace Quib
