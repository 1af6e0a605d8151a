#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/zephra/source/Log.h"

namespace zephra {
namespace {

std::vector<std::string> g_lines;

void Capture(const std::string& line) {
    g_lines.push_back(line);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        SetLogSink(Capture);
    }
    void TearDown() override {
        SetLogSink(nullptr);
        SetLogThreshold(0);
        SetLogIndentation(0);
    }
};

TEST_F(LogTest, PrintsLevelsUpToTheThresholdWithTheirWords) {
    SetLogThreshold(5);
    for (int level = 0; level <= 6; ++level) {
        Log(level, "code %d", level);
    }
    EXPECT_EQ(g_lines, (std::vector<std::string>{"[ZEPHRA_] code 0", "[ZEPHRA_FATAL] code 1",
                                                 "[ZEPHRA_MAJOR] code 2", "[ZEPHRA_MINOR] code 3",
                                                 "[ZEPHRA_INFO] code 4", "[ZEPHRA_VERBOSE] code 5"}));
}

TEST_F(LogTest, TheClientsThresholdKeepsOnlyLevelZeroAndIndentationAddsTabs) {
    SetLogThreshold(0);
    Log(1, "dropped");
    SetLogIndentation(2);
    Log(0, "kept %s", "too");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"\t\t[ZEPHRA_] kept too"}));
}

}  // namespace
}  // namespace zephra
