// A headless game against a larkserver the test starts: 600 refreshes whose
// input script leaves for the background and comes back. The redirect server
// keeps two loading events of the game's install-id address, the launch's
// without "resume" and the return's with "resume=1", both with the install
// date the user folder's "dateI" holds; a second run on the same folder
// sends that date again.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "server/testing/ServerFixture.h"

namespace {

std::string Value(const Json::Value& query, const std::string& key) {
    for (const Json::Value& pair : query["pairs"])
        if (pair[0].asString() == key) return pair[1].asString();
    return "(absent)";
}

// The first file of that name under `folder`, "" when none.
std::string Find(const std::string& folder, const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return entry.path().string();
    return {};
}

class CrossPromotionRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    void Run(const std::string& name) {
        std::vector<std::string> args =
            larktest::HeadlessProgram({script, user.Path(), "", 1800000000000LL, "600", "120"});
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
        std::string out;
        ASSERT_TRUE(larktest::RunToEnd(args, folder / (name + ".log"), out)) << out;
    }
    Json::Value Loadings() {
        Json::Value reply;
        EXPECT_TRUE(
            server.control("GET", "/adserver/queries?script=iphoneloading.php", Json::Value(), &reply))
            << server.lastError();
        return reply["queries"];
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir folder;
    kesto_test::TempDir user;
    std::string script = folder / "promotion.txt";
};

TEST_F(CrossPromotionRun, EveryLaunchAndReturnSendsALoadingEventWithTheInstallDate) {
    std::ofstream(script) << "300 pause\n320 foreground\n321 active\n";
    Run("first");
    const std::string installFile = Find(user.Path(), "installid");
    ASSERT_FALSE(installFile.empty());
    std::string installId, address;
    ASSERT_TRUE(platform::LoadOrCreateInstallId(installFile, installId));
    ASSERT_TRUE(platform::InstallIdAddress(installId, address));
    const Json::Value first = Loadings();
    ASSERT_EQ(first.size(), 2u) << first.toStyledString();
    for (const Json::Value& query : first) {
        EXPECT_EQ(query["device"].asString(), address);
        EXPECT_EQ(Value(query, "udid"), address);
        EXPECT_EQ(Value(query, "game"), "BRMR");
        EXPECT_NE(Value(query, "g_ver"), "") << "the game configuration's version";
    }
    EXPECT_EQ(Value(first[0], "resume"), "(absent)");
    EXPECT_EQ(Value(first[1], "resume"), "1");
    const std::string dateFile = Find(user.Path(), "dateI");
    ASSERT_FALSE(dateFile.empty());
    const std::string date = larktest::ReadText(dateFile);
    EXPECT_EQ(Value(first[0], "date_r"), date);
    EXPECT_EQ(Value(first[1], "date_r"), date);

    // Later: the same date, without a pause this time.
    std::ofstream(script, std::ios::trunc) << "# no pause\n";
    Run("second");
    const Json::Value both = Loadings();
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(Value(both[2], "date_r"), date);
    EXPECT_EQ(Value(both[2], "resume"), "(absent)");
}

}  // namespace
