/*
 * Gives out particle records from a growing list of BlockPools owned by a single function-local
 * static instance. Take looks for the first block with room and adds a block when every one is
 * full. Release finds the block holding the record and drops that block once it is empty, unless
 * it is the last one. Two plain flags tell whether the instance was ever made and whether its
 * destructor has already run at exit.
 */
#include "src/particles/ParticlePool.h"

#include "src/particles/Particle.h"

#include <new>

namespace Quib {

namespace {
// Plain flags (no destructor), valid through the whole exit.
bool sCreated = false;
// Because these flags have no destructor, they can still be read after the pool is destroyed.
bool sDestroyed = false;
} // namespace

ParticlePool& ParticlePool::Instance()
{
    static ParticlePool pool;
    // Set on every call, so it is true once the pool has been constructed.
    sCreated = true;
    return pool;
}

ParticlePool::~ParticlePool()
{
    sDestroyed = true;
}

bool ParticlePool::IsAlive()
{
    return !sDestroyed;
}

Particle* ParticlePool::TakeParticle()
{
    if (sDestroyed)
        return nullptr;
    auto& blocks = Instance().blocks;
    // Blocks are tried in order, so records fill the earliest blocks with room first.
    for (auto& block : blocks)
        if (!block->IsFull())
            return static_cast<Particle*>(block->Take());
    // Running out of memory for a new block yields null rather than throwing.
    try {
        blocks.push_back(std::make_unique<BlockPool>(sizeof(Particle), kBlockRecords));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return static_cast<Particle*>(blocks.back()->Take());
}

void ParticlePool::ReleaseParticle(Particle* particle)
{
    // Without a pool ever created no record can belong to it, and calling Instance here would only
    // create an empty one.
    if (sDestroyed || !sCreated || !particle)
        return;
    auto& blocks = Instance().blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i]->Holds(particle))
            continue;
        blocks[i]->Release(particle);
        // The last remaining block is kept even when empty, so that a steady take-and-release
        // cycle does not reallocate it each time.
        if (blocks[i]->IsEmpty() && blocks.size() > 1)
            blocks.erase(blocks.begin() + ptrdiff_t(i));
        return;
    }
}

size_t ParticlePool::UsedRecords()
{
    if (sDestroyed)
        return 0;
    size_t n = 0;
    for (auto& block : Instance().blocks)
        n += block->Used();
    return n;
}

size_t ParticlePool::BlockCount()
{
    return sDestroyed ? 0 : Instance().blocks.size();
}

} // namespace Quib
