// The main of every test program. Each test case starts from the random
// generators' first seeds, so it draws the same numbers alone as in any
// order. With --gtest_shuffle the order's seed is printed, also in brief
// output, and again after a failure, to run the same order once more.
// Tests run on the headless window system unless they install another.
#include "framework/files/Random.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIB_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUIB_TEST_LEAK_CHECK 1
#endif

#ifdef QUIB_TEST_LEAK_CHECK
// Under the leak check no library is unloaded: the system's GL drivers that
// SDL loads and unloads keep blocks of their own, and once unloaded the
// check could name no library for tests/lsan.supp to suppress.
extern "C" int dlclose(void*)
{
    return 0;
}
#endif

namespace {

class TestOrder : public ::testing::EmptyTestEventListener {
public:
    explicit TestOrder(const char* path) : program(path)
    {
        if (const char* slash = std::strrchr(path, '/'))
            program = slash + 1;
    }

private:
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        // The full printer says it already.
        if (GTEST_FLAG_GET(shuffle) && GTEST_FLAG_GET(brief))
            std::printf("Note: Randomizing tests' orders with a seed of %d\n", unit.random_seed());
    }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        Quib::srand(1);
        Quib::MersenneSeed(0);
    }
    void OnTestIterationEnd(const ::testing::UnitTest& unit, int) override
    {
        if (GTEST_FLAG_GET(shuffle) && unit.failed_test_count() > 0)
            std::printf("Failed in shuffled order; the same order again: %s --gtest_shuffle --gtest_random_seed=%d\n",
                        program, unit.random_seed());
        std::fflush(stdout);
    }

    const char* program;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestOrder(argc > 0 ? argv[0] : ""));
    // Static: windows the tests leave in statics go before it does.
    static Quib::HeadlessWindowSystem windows;
    Quib::SetWindowSystem(&windows);
    return RUN_ALL_TESTS();
}
