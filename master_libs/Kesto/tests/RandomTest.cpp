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

std::vector<int> Draws(int n) {
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back(Random(0, 1000000));
    return got;
}

// A stream draws the sequence its seed gives the shared generator, and the
// shared one goes on afterwards as if nothing had been drawn; an inner scope
// on the same stream keeps drawing from it, another stream's scope from
// that, and a scope of no stream changes nothing.
TEST(Random, AStreamsDrawsLeaveTheSharedSequenceWhereItWas) {
    RandomSeedWith(41);
    const std::vector<int> shared = Draws(6);
    RandomSeedWith(7);
    const std::vector<int> seven = Draws(4);
    RandomSeedWith(8);
    const std::vector<int> eight = Draws(2);

    RandomSeedWith(41);
    std::vector<int> got = Draws(2);
    kesto::core::RandomStream stream(7);
    kesto::core::RandomStream other(8);
    std::vector<int> fromStream;
    std::vector<int> fromOther;
    {
        kesto::core::RandomStreamScope scope(&stream);
        fromStream.push_back(Random(0, 1000000));
        {
            kesto::core::RandomStreamScope again(&stream);
            fromStream.push_back(Random(0, 1000000));
            kesto::core::RandomStreamScope inner(&other);
            fromOther = Draws(2);
        }
        kesto::core::RandomStreamScope none(nullptr);
        fromStream.push_back(Random(0, 1000000));
    }
    for (int v : Draws(2)) got.push_back(v);
    {
        kesto::core::RandomStreamScope later(&stream);
        fromStream.push_back(Random(0, 1000000));
    }
    for (int v : Draws(2)) got.push_back(v);
    EXPECT_EQ(got, shared);
    EXPECT_EQ(fromStream, seven);
    EXPECT_EQ(fromOther, eight);
}

}  // namespace
