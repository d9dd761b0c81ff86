/*
 * Keeps one registry of running particle effects. NewEffect builds or reuses a named template,
 * clones it into an entry and returns a handle on that entry, and Update advances and prunes the
 * entries each frame before Draw paints them. Entries and handles point at each other. Release,
 * ClearEffects and the destructor each empty the handle's effect and registry, and ForgetRef cuts
 * the link from the handle's side when a handle goes first.
 */
#include "src/particles/cGlobalParticles.h"

#include "src/particles/ParticlesCommon.h"
#include "src/particles/ParticlesRef.h"

namespace Quib {

// Calling Instance here creates the registry during static initialisation, so the global is set
// before other code reads it.
cGlobalParticles* gGlobalParticles = cGlobalParticles::Instance();

cGlobalParticles* cGlobalParticles::Instance()
{
    // A function-local static owner deletes the registry at exit, and its destructor then nulls
    // gGlobalParticles.
    static std::unique_ptr<cGlobalParticles> instance(new cGlobalParticles);
    return instance.get();
}

cGlobalParticles::cGlobalParticles()
{
    mouseVisible = false;
    zOrder = 1;
}

cGlobalParticles::~cGlobalParticles()
{
    // Handles outliving the registry keep nothing of it.
    for (Entry& entry : entries)
        if (entry.ref) {
            entry.ref->effect = nullptr;
            entry.ref->registry = nullptr;
        }
    if (gGlobalParticles == this)
        gGlobalParticles = nullptr;
}

std::unique_ptr<ParticlesRef> cGlobalParticles::NewEffect(const std::string& name, bool deleteWithEffect)
{
    // A name that fails is cached as a null template too, so CreateParticlesByName runs at most
    // once per name until ClearTemplates.
    auto found = templates.find(name);
    if (found == templates.end())
        found = templates.emplace(name, CreateParticlesByName(name)).first;
    if (!found->second)
        return nullptr;
    std::unique_ptr<ParticlesCommon> effect = CloneParticles(found->second.get());
    if (!effect)
        return nullptr;
    // The registry keeps ownership of the effect; the caller owns only the handle, which holds the
    // raw effect pointer.
    std::unique_ptr<ParticlesRef> ref(new ParticlesRef(effect.get(), deleteWithEffect, this));
    entries.push_back({ref.get(), std::move(effect)});
    return ref;
}

void cGlobalParticles::Release(Entry& entry)
{
    if (entry.ref) {
        entry.ref->effect = nullptr;
        entry.ref->registry = nullptr;
        entry.ref = nullptr;
    }
    entry.effect.reset();
}

void cGlobalParticles::ForgetRef(ParticlesRef* ref)
{
    for (Entry& entry : entries)
        if (entry.ref == ref) {
            entry.ref = nullptr;
            return;
        }
}

void cGlobalParticles::Update()
{
    // Last to first, so that erasing does not skip an entry.
    for (size_t i = entries.size(); i-- > 0;) {
        Entry& entry = entries[i];
        if (!entry.effect)
            continue;
        // An entry whose handle is gone cannot be paused, so it runs until it finishes.
        if (!entry.ref || !entry.ref->paused)
            entry.effect->Update(0.01f);
        if (entry.effect->IsFinished()) {
            Release(entry);
            entries.erase(entries.begin() + ptrdiff_t(i));
        }
    }
    Invalidate();
}

void cGlobalParticles::Draw(Graphics& g)
{
    for (Entry& entry : entries)
        if (entry.effect && !entry.effect->IsFinished() && (!entry.ref || !entry.ref->hidden))
            entry.effect->Draw(&g);
}

void cGlobalParticles::ClearEffects()
{
    for (Entry& entry : entries)
        Release(entry);
    entries.clear();
}

void cGlobalParticles::ClearTemplates()
{
    templates.clear();
}

} // namespace Quib
