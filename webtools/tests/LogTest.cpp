// The log's levels, sink and prefix; the allocation hooks; the adapter
// addresses.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "webtools/DeviceValues.h"
#include "webtools/Log.h"
#include "webtools/Memory.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        ovwebtools::SetLogSink(nullptr);
        ovwebtools::SetMaxLogLevel(ovwebtools::kLogMinor);
        ovwebtools::SetAdapterAddresses({});
    }
};

TEST_F(LogTest, StandardOutputKeepsLevelsUpToTheMaximumWithTheirPrefix) {
    ovwebtools::SetMaxLogLevel(ovwebtools::kLogMinor);
    testing::internal::CaptureStdout();
    for (int level = 1; level <= 5; ++level) ovwebtools::Log(level, "line %d of %s", level, "five");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[OVWEBTOOLS_FATAL] line 1 of five\n"
              "[OVWEBTOOLS_MAJOR] line 2 of five\n"
              "[OVWEBTOOLS_MINOR] line 3 of five\n");
    ovwebtools::SetMaxLogLevel(ovwebtools::kLogVerbose);
    testing::internal::CaptureStdout();
    ovwebtools::Log(5, "%s", std::string(400, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[OVWEBTOOLS_VERBOSE] " + std::string(400, 'x') + "\n");
}

TEST_F(LogTest, ASinkGetsEveryLevelAndStandardOutputNothing) {
    std::vector<std::pair<int, std::string>> lines;
    ovwebtools::SetMaxLogLevel(ovwebtools::kLogFatal);
    ovwebtools::SetLogSink([&lines](int level, const std::string& text) { lines.emplace_back(level, text); });
    testing::internal::CaptureStdout();
    for (int level = 1; level <= 5; ++level) ovwebtools::Log(level, "n=%d", level);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], (std::pair<int, std::string>{5, "n=5"}));
    EXPECT_STREQ(ovwebtools::LogLevelName(4), "INFO");
    EXPECT_STREQ(ovwebtools::LogLevelName(9), "UNKNOWN");
}

TEST_F(LogTest, AdapterAddressesAnswerByIndex) {
    std::vector<std::string> lines;
    ovwebtools::SetLogSink([&lines](int, const std::string& text) { lines.push_back(text); });
    std::string address = "old";
    EXPECT_FALSE(ovwebtools::GetMacAddress(0, address));
    EXPECT_EQ(address, "");
    EXPECT_EQ(lines, std::vector<std::string>{"Index 0 is out of bound (size = 0)"});
    EXPECT_TRUE(ovwebtools::SetAdapterAddresses({"0a:1b:2c:3d:4e:5f", "02:00:00:00:00:01"}));
    EXPECT_TRUE(ovwebtools::GetMacAddress(0, address));
    EXPECT_EQ(address, "0A:1B:2C:3D:4E:5F");
    EXPECT_TRUE(ovwebtools::GetMacAddress(1, address));
    EXPECT_EQ(address, "02:00:00:00:00:01");
    EXPECT_FALSE(ovwebtools::GetMacAddress(2, address));
    EXPECT_EQ(lines.back(), "Index 2 is out of bound (size = 2)");
    EXPECT_FALSE(ovwebtools::GetMacAddress(-1, address));
    // A malformed list changes nothing.
    for (const char* bad : {"0A:1B:2C:3D:4E", "0A-1B-2C-3D-4E-5F", "0G:1B:2C:3D:4E:5F", "0A:1B:2C:3D:4E:5F:"})
        EXPECT_FALSE(ovwebtools::SetAdapterAddresses({bad})) << bad;
    EXPECT_TRUE(ovwebtools::GetMacAddress(1, address));
}

// A test allocator counting what goes through the hooks.
std::map<void*, std::size_t> g_blocks;
int g_hint = -1;

void* CountingAlloc(std::size_t size, int hint, const char*, const char*) {
    void* block = std::malloc(size);
    g_blocks[block] = size;
    g_hint = hint;
    return block;
}

void CountingFree(void* block) {
    g_blocks.erase(block);
    std::free(block);
}

TEST(MemoryTest, ContainersOnSAllocatorGoThroughTheHooks) {
    g_blocks.clear();
    ovwebtools::SetAllocHooks(&CountingAlloc, &CountingFree);
    {
        std::vector<int, ovwebtools::SAllocator<int, 4>> numbers;
        for (int i = 0; i < 100; ++i) numbers.push_back(i);
        EXPECT_EQ(g_blocks.size(), 1u);
        EXPECT_GE(g_blocks.begin()->second, 100 * sizeof(int));
        EXPECT_EQ(g_hint, 4);
        std::map<int, int, std::less<int>, ovwebtools::SAllocator<std::pair<const int, int>, 4>> table;
        table[1] = 2;
        table[3] = 4;
        EXPECT_EQ(g_blocks.size(), 3u);
    }
    EXPECT_TRUE(g_blocks.empty());
    void* raw = ovwebtools::Alloc(24, 7, "f.cpp", "F");
    EXPECT_EQ(g_blocks.at(raw), 24u);
    EXPECT_EQ(g_hint, 7);
    ovwebtools::Free(raw);
    ovwebtools::Free(nullptr);
    EXPECT_TRUE(g_blocks.empty());
    // Null restores the C heap: the counter sees nothing more.
    ovwebtools::SetAllocHooks(nullptr, nullptr);
    void* heap = ovwebtools::Alloc(8);
    EXPECT_TRUE(g_blocks.empty());
    ovwebtools::Free(heap);
}

}  // namespace
