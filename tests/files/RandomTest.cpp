/*
 * Tests the random helpers: the rand sequence after srand, rand state kept per thread, the shared
 * Mersenne generator and its standalone counterpart against std::mt19937, and the range of the
 * float helpers. Each Mersenne output is compared with the standard engine's output with its top
 * bit cleared.
 */
#include "framework/files/FloatRange.h"
#include "framework/files/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace Quib {
namespace {

TEST(Random, RandFollowsTheRuntimeSequence)
{
    srand(1);
    EXPECT_EQ(rand(), 41);
    EXPECT_EQ(rand(), 18467);
    EXPECT_EQ(rand(), 6334);
    // Reseeding with the same value restarts the same sequence.
    srand(1);
    EXPECT_EQ(rand(), 41);
}

TEST(Random, EachThreadStartsFromSeedOne)
{
    srand(99);
    rand();
    int first = -1;
    // A new thread starts as if it had been seeded with 1, whatever srand(99) and the draw did on
    // this thread.
    std::thread([&] { first = rand(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(Random, MersenneMatchesMt19937)
{
    for (uint32_t seed : {5489u, 4357u, 123456789u}) {
        MersenneSeed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(MersenneNext(), reference() & 0x7FFFFFFFu) << seed << " #" << i;
    }
}

// A generator of its own runs the same sequence as the shared one, and
// draws from either, interleaved in any way, leave the other where it was.
TEST(Random, AGeneratorOfItsOwnIsApartFromTheShared)
{
    MersenneTwister own(20240611);
    MersenneSeed(20240611);
    std::mt19937 ownReference(20240611), sharedReference(20240611);
    // i % 3 and i % 4 vary how many draws each side makes per round; for example, round 5 takes
    // two from the own generator and one from the shared one.
    for (int i = 0; i < 1500; ++i) {
        for (int j = 0; j < i % 3; ++j)
            ASSERT_EQ(own.Next(), ownReference() & 0x7FFFFFFFu) << "own #" << i;
        for (int j = 0; j < i % 4; ++j)
            ASSERT_EQ(MersenneNext(), sharedReference() & 0x7FFFFFFFu) << "shared #" << i;
    }
}

TEST(Random, SeedZeroMeans4357)
{
    MersenneSeed(0);
    uint32_t a[5];
    for (uint32_t& v : a)
        v = MersenneNext();
    MersenneSeed(4357);
    for (uint32_t v : a)
        EXPECT_EQ(MersenneNext(), v);
}

TEST(Random, FloatHelpersStayInRange)
{
    srand(7);
    FloatRange range{2.0f, 3.0f};
    for (int i = 0; i < 2000; ++i) {
        float r = RandomFloat(-1.0f, 1.0f);
        EXPECT_GE(r, -1.0f);
        EXPECT_LE(r, 1.0f);
        float m = RandomFloatMT(5.0f);
        EXPECT_GE(m, 0.0f);
        EXPECT_LE(m, 5.0f);
        float f = range.Random();
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
    }
    srand(1); // 41
    // With 41 as the first draw, this range gives back the draw itself.
    EXPECT_FLOAT_EQ(RandomFloat(0.0f, 32767.0f), 41.0f);
    // A range whose ends are equal can only return that value.
    EXPECT_FLOAT_EQ(FloatRange({4.0f, 4.0f}).Random(), 4.0f);
}

} // namespace
} // namespace Quib
