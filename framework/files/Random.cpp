/*
 * Provides two generators: a per-thread linear congruential rand/srand, and an MT19937 generator
 * whose shared instance sits behind a mutex; RandomFloat and RandomFloatMT scale their outputs to
 * floats.
 */
#include "framework/files/Random.h"

#include <mutex>

namespace Quib {

namespace {

thread_local uint32_t tRandState = 1;

std::mutex gMersenneMutex;
MersenneTwister gMersenne;

} // namespace

void MersenneTwister::Seed(uint32_t seed)
{
    if (seed == 0)
        seed = 4357;
    state[0] = seed;
    for (int i = 1; i < kN; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Setting index to kN makes the first NextWord regenerate the whole state before giving any
    // output.
    index = kN;
}

uint32_t MersenneTwister::NextWord()
{
    // After kN outputs the state is regenerated in place, and each word is tempered below before
    // it is returned.
    if (index >= kN)
        Generate();
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void MersenneTwister::Generate()
{
    constexpr uint32_t kMatrix = 0x9908B0DFu;
    for (int i = 0; i < kN; ++i) {
        // The indices wrap with % kN, so the last words read entries already regenerated in this
        // same pass.
        uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % kN] & 0x7FFFFFFFu);
        state[i] = state[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    index = 0;
}

int rand()
{
    // Unsigned arithmetic wraps modulo 2^32; from state 1 the first call sets the state to 2745024
    // and returns 41.
    tRandState = tRandState * 214013u + 2531011u;
    return static_cast<int>((tRandState >> 16) & 0x7FFF);
}

void srand(unsigned seed) { tRandState = seed; }

void MersenneSeed(uint32_t seed)
{
    std::lock_guard lock(gMersenneMutex);
    gMersenne.Seed(seed);
}

uint32_t MersenneNext()
{
    std::lock_guard lock(gMersenneMutex);
    return gMersenne.Next();
}

float RandomFloatMT(float x)
{
    // The product is taken in double, so the 31-bit value keeps its precision until the final
    // conversion to float.
    return static_cast<float>(static_cast<double>(x) * MersenneNext() / 2147483647.0);
}

float RandomFloat(float a, float b)
{
    return a + static_cast<float>(rand()) / 32767.0f * (b - a);
}

} // namespace Quib
