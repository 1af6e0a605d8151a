#include <gtest/gtest.h>

#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using kesto::core::Random;
using kesto::core::RandomSeedWith;

struct Draw {
    int a, b;
};
const Draw kDraws[] = {{0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}, {0, 1000},
                       {0, 1000}, {5, 5},    {10, 3},   {-50, 50}, {0, 2147483647}};

// Expected values worked out by hand-run arithmetic of the generator's
// definition (64-bit signed words, wrapping left shifts, arithmetic right shifts).
TEST(Random, FollowsTheDefinedSequence) {
    struct Case {
        std::int64_t seed;
        std::vector<int> expected;
    } cases[] = {
        {12345, {713, 691, 869, 71, 86, 477, 5, 4, -9, 448622771}},
        {-7, {778, 364, 982, 752, 195, 345, 5, 3, 27, 21599167}},
    };
    for (const Case& c : cases) {
        RandomSeedWith(c.seed);
        std::vector<int> got;
        for (const Draw& d : kDraws) got.push_back(Random(d.a, d.b));
        EXPECT_EQ(got, c.expected) << "seed " << c.seed;
    }
}

std::int64_t g_fakeNow = 0;
std::int64_t FakeClock() {
    return g_fakeNow;
}

TEST(Random, SeedTakesTheClocksLow32BitsSignExtended) {
    kesto::SystemImpl::SetTimeSource(&FakeClock);
    g_fakeNow = (std::int64_t{7} << 32) | 0x9ABCDEF0;
    kesto::core::RandomSeed();
    kesto::SystemImpl::SetTimeSource(nullptr);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(Random(0, 1000000));
    EXPECT_EQ(got, (std::vector<int>{660930, 952877, 724245, 775898}));
}

TEST(Random, EqualBoundsStillAdvanceAndRangesExcludeTheTop) {
    RandomSeedWith(99);
    Random(5, 5);
    const int afterEqual = Random(0, 1 << 30);
    RandomSeedWith(99);
    const int first = Random(0, 1 << 30);
    EXPECT_NE(afterEqual, first);
    RandomSeedWith(1);
    for (int i = 0; i < 2000; ++i) {
        const int v = Random(10, 3);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 10);
    }
}

}  // namespace
