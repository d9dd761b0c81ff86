#pragma once
#include <cstdint>

namespace Quib {

// The C runtime's generator, with its sequence: state = state * 214013 +
// 2531011, result (state >> 16) & 0x7FFF. Each thread has its own state,
// starting from seed 1.
int rand();
void srand(unsigned seed);

// MT19937. Seed 0 means 4357, the seed a generator starts with.
class MersenneTwister {
public:
    MersenneTwister() { Seed(4357); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    // The next output with its top bit cleared: 0 .. 2147483647.
    uint32_t Next() { return NextWord() & 0x7FFFFFFFu; }

private:
    static constexpr int kN = 624;
    static constexpr int kM = 397;

    uint32_t NextWord();
    void Generate();

    uint32_t state[kN];
    int index = kN;
};

// The program's shared generator, guarded for every thread.
void MersenneSeed(uint32_t seed);
// The next output with its top bit cleared: 0 .. 2147483647.
uint32_t MersenneNext();
// x * MersenneNext() / 2147483647: 0 .. x inclusive.
float RandomFloatMT(float x);

// a + rand() / 32767 * (b - a): a .. b inclusive.
float RandomFloat(float a, float b);

} // namespace Quib
