// larktool's data verb over the demo content: every table source builds, dumps
// and builds again to the same bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/DataVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

class DataVerb : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Runs the verb and returns what it printed.
    static std::string Dump(const std::string& file, int& result) {
        testing::internal::CaptureStdout();
        result = larktool::RunData({"dump", file});
        return testing::internal::GetCapturedStdout();
    }

    kesto_test::TempDir m_dir;
};

TEST_F(DataVerb, EveryDemoTableRoundTripsByteForByte) {
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("tables"))) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string built = Path("built.data"), dumped = Path("dumped.json"),
                          again = Path("again.data");
        ASSERT_EQ(larktool::RunData({"build", entry.path().string(), built}), 0);
        int result = -1;
        const std::string json = Dump(built, result);
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(larktool::WriteFileBytes(dumped, json));
        ASSERT_EQ(larktool::RunData({"build", dumped, again}), 0);
        std::string first, second;
        ASSERT_TRUE(larktool::ReadFileBytes(built, first));
        ASSERT_TRUE(larktool::ReadFileBytes(again, second));
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
        // The dump leaves out what a build fills in by itself.
        EXPECT_EQ(json.find("\"head\""), std::string::npos);
        EXPECT_EQ(json.find("\"version\""), std::string::npos);
        ++tables;
    }
    EXPECT_EQ(tables, 68);
}

TEST_F(DataVerb, ADamagedTableAndABadDescriptionAreRefused) {
    const std::string spec = Path("spec.json"), out = Path("out.data");
    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"records": [{"tag": "QUEG", "fields": {"Id": 3}},
                                                               {"tag": "LVUP", "head": 2, "fields": {"Level": 4}}]})"));
    ASSERT_EQ(larktool::RunData({"build", spec, out}), 0);
    int result = -1;
    const std::string json = Dump(out, result);
    ASSERT_EQ(result, 0);
    EXPECT_NE(json.find("\"head\" : 2"), std::string::npos);  // only a head other than 4 is shown
    EXPECT_EQ(json.find("\"String1\""), std::string::npos);   // defaults are left out

    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(out, bytes));
    ASSERT_TRUE(larktool::WriteFileBytes(out, bytes.substr(0, bytes.size() - 1)));
    testing::internal::CaptureStderr();
    Dump(out, result);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not read"), std::string::npos);
    EXPECT_EQ(result, 1);

    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"records": [{"tag": "QUEG", "fields": {"Nope": 3}}]})"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(larktool::RunData({"build", spec, out}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no field \"Nope\""), std::string::npos);
    EXPECT_EQ(larktool::RunData({"nonsense"}), 2);
}

}  // namespace
