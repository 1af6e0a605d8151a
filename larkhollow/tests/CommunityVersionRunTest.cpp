// The program run headless against a larkserver the test starts, with the
// community configuration an earlier run saved in the user folder: once the
// game resumes, its version check reads the configuration's "min" and its
// update notice "latest", as the social library logs. Saved for another
// host than --server names, the file steers nothing and nothing is read.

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

    // One run over a user folder holding `saved`; the program's output.
    std::string RunWithSaved(const std::string& saved) {
        kesto_test::TempDir dir;
        if (dir.Put("user/documents/serverConfig.sav", saved).empty()) return "(not written)";
        // The game leaves and comes back once it shows its first screen.
        const std::string input = dir.Put("input.txt", "100 resign\n110 active\n");
        const std::string log = dir / "out.txt";
        const int code = RunProgram({LARKHOLLOW_EXE, "--headless", "--frames", "140", "--size", "64x48",
                                     "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--input", input,
                                     "--server", server.servicesUrl(), "--ca-file", server.caFile()},
                                    log);
        const std::string out = kesto_test::TempDir::Slurp(log);
        EXPECT_EQ(code, 0) << out;
        return out;
    }

    larkserver_test::ServerFixture server;
};

TEST_F(CommunityVersionRun, TheVersionCheckReadsTheSavedMinimumAndLatest) {
    const std::string out = RunWithSaved(SavedConfiguration(server.servicesUrl()));
    EXPECT_NE(out.find("sociallib: the saved community configuration stands in"), std::string::npos) << out;
    EXPECT_NE(out.find("sociallib: the community configuration's \"min\" is 9.0.0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("sociallib: the community configuration's \"latest\" is 9.1.0"), std::string::npos)
        << out;
}

TEST_F(CommunityVersionRun, AConfigurationSavedForAnotherHostIsNotRead) {
    const std::string out = RunWithSaved(SavedConfiguration("https://elsewhere.example"));
    EXPECT_EQ(out.find("sociallib: the saved community configuration"), std::string::npos) << out;
    EXPECT_EQ(out.find("sociallib: the community configuration's"), std::string::npos) << out;
    EXPECT_NE(out.find("larkhollow: first frame"), std::string::npos) << out;
}

}  // namespace
