// The program run headless against a larkserver the test starts: the game's
// INIT of the community network fetches the server's configuration, and once
// the game resumes, its version check reads the configuration's "min" and its
// update notice "latest", as the social library logs. While the server keeps
// the configuration back, the one an earlier run saved in the user folder
// stands in; saved for another host than --server names, the file steers
// nothing and nothing is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

// Runs the program with `args` and its output in `log`; its exit code, or -1.
int RunProgram(const std::vector<std::string>& args, const std::string& log) {
    larktest::ProgramRun run;
    return larktest::Start(args, log, run) ? larktest::Finish(run) : -1;
}

// The saved configuration of an earlier run, for the community route at `host`.
std::string SavedConfiguration(const std::string& host) {
    return "GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 126-182\r\ntype: 1\r\nmin: 9.0.0\r\nlatest: 9.1.0\r\n"
           "VonderURL: " +
           host + "/ope/community\r\nVonderPHPVerNo: 1\r\n";
}

class CommunityVersionRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // One run over a user folder holding `saved` (none when empty); the
    // program's output, and the saved configuration the run left. The
    // virtual clock holds while the configuration's fetch is out, so it
    // arrives before the game resumes however busy the machine.
    std::string RunWithSaved(const std::string& saved, std::string* left = nullptr) {
        kesto_test::TempDir dir;
        if (!saved.empty() && dir.Put("user/documents/serverConfig.sav", saved).empty())
            return "(not written)";
        // The game leaves and comes back once it shows its first screen.
        const std::string input = dir.Put("input.txt", "100 resign\n110 active\n");
        const std::string log = dir / "out.txt";
        std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",   "--country",  "GB",
                                         "--frames",     "140",          "--size",     "64x48",
                                         "--data",       LARK_DATA_DIR,  "--user-dir", dir / "user",
                                         "--input",      input,          "--server",   server.servicesUrl(),
                                         "--ca-file",    server.caFile()};
        const int code = RunProgram(args, log);
        const std::string out = kesto_test::TempDir::Slurp(log);
        EXPECT_EQ(code, 0) << out;
        if (left != nullptr) *left = kesto_test::TempDir::Slurp(dir / "user/documents/serverConfig.sav");
        return out;
    }

    larkserver_test::ServerFixture server;
};

TEST_F(CommunityVersionRun, TheInitFetchesTheServersConfigurationAndTheVersionCheckReadsIt) {
    Json::Value entries(Json::objectValue);
    entries["min"] = "9.0.0";
    entries["latest"] = "9.2.0";
    Json::Value body(Json::objectValue);
    body["entries"] = entries;
    ASSERT_TRUE(server.control("PUT", "/community/config", body)) << server.lastError();
    std::string saved;
    const std::string out = RunWithSaved("", &saved);
    EXPECT_EQ(out.find("INIT of network 6 failed"), std::string::npos) << out;
    // The configuration arrived whole: the run saved it.
    EXPECT_NE(saved.find("\r\nmin: 9.0.0\r\n"), std::string::npos) << saved;
    EXPECT_NE(out.find("sociallib: the community configuration's \"min\" is 9.0.0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("sociallib: the community configuration's \"latest\" is 9.2.0"), std::string::npos)
        << out;
    const auto asked = server.sql("SELECT route, text FROM community_requests");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0][0], "config");
    EXPECT_EQ(asked[0][1].rfind("f|1|i|41527|v|", 0), 0u) << asked[0][1];
}

TEST_F(CommunityVersionRun, TheVersionCheckReadsTheSavedMinimumAndLatest) {
    ASSERT_GE(server.addScript(R"({"path": "/ope/ServerConfig.php", "hold": true})"), 0);
    const std::string out = RunWithSaved(SavedConfiguration(server.servicesUrl()));
    EXPECT_NE(out.find("sociallib: the saved community configuration stands in"), std::string::npos) << out;
    EXPECT_NE(out.find("sociallib: the community configuration's \"min\" is 9.0.0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("sociallib: the community configuration's \"latest\" is 9.1.0"), std::string::npos)
        << out;
}

TEST_F(CommunityVersionRun, AConfigurationSavedForAnotherHostIsNotRead) {
    ASSERT_GE(server.addScript(R"({"path": "/ope/ServerConfig.php", "hold": true})"), 0);
    const std::string out = RunWithSaved(SavedConfiguration("https://elsewhere.example"));
    EXPECT_EQ(out.find("sociallib: the saved community configuration"), std::string::npos) << out;
    EXPECT_EQ(out.find("sociallib: the community configuration's"), std::string::npos) << out;
    EXPECT_NE(out.find("larkhollow: first frame"), std::string::npos) << out;
}

}  // namespace
