// larktool's packs verb: content-pack lists from and to JSON.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "game/online/PackList.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PacksVerb.h"

namespace {

TEST(PacksVerb, AListBuildsReadsBackAndDumpsAsWritten) {
    const kesto_test::TempDir dir;
    const std::string base = dir / "packs";
    const std::string spec = base + ".json", out = base + ".dat";
    const std::string text = R"({"packs": [
        {"name": "winter", "version": 3, "id": 7, "kind": 0, "endDate": "2030-12-31", "installed": true, "enabled": true},
        {"name": "lang_fr", "version": 1, "id": 9, "kind": 1, "endDate": "2029-01-05", "installed": true, "enabled": false}]})";
    ASSERT_TRUE(larktool::WriteFileBytes(spec, text));
    ASSERT_EQ(larktool::RunPacks({"build", spec, out}), 0);
    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(out, bytes));
    std::vector<game::DLC::Pack> packs;
    ASSERT_TRUE(game::DLC::ReadPackList(std::vector<uint8_t>(bytes.begin(), bytes.end()), packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].name, "winter");
    EXPECT_EQ(packs[0].endDate.year, 2030);
    EXPECT_EQ(packs[1].kind, 1);
    EXPECT_FALSE(packs[1].enabled);

    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunPacks({"dump", out}), 0);
    Json::Value dumped, given;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(testing::internal::GetCapturedStdout(), dumped, error)) << error;
    ASSERT_TRUE(larktool::ParseJson(text, given, error));
    EXPECT_EQ(dumped, given);

    for (const char* bad : {R"({"packs": [{"name": "x", "id": 1, "endDate": "2030-13-01"}]})",
                            R"({"packs": [{"name": "x", "id": 1, "endDate": "soon"}]})",
                            R"({"packs": [{"name": "", "id": 1, "endDate": "2030-01-01"}]})",
                            R"({"packs": [{"name": "x", "endDate": "2030-01-01"}]})",
                            R"({"packs": [{"name": "x", "id": 1, "endDate": "2030-01-01", "colour": 1}]})"}) {
        ASSERT_TRUE(larktool::WriteFileBytes(spec, bad));
        testing::internal::CaptureStderr();
        EXPECT_EQ(larktool::RunPacks({"build", spec, out}), 1) << bad;
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
