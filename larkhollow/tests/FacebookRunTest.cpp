// The program run headless against a larkserver the test starts, with a
// Facebook session an earlier sign-in kept in the user folder's key store:
// the game's INIT of network 4 finishes, opens that session silently (no
// login reaches the server), reports the installation to the simulated
// network of --server, and nothing it logs holds the token.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"

namespace {

class FacebookRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // Signs in as `account` with the key store at `keyStore`; the session's token.
    std::string SignIn(const std::string& account, const std::string& keyStore) {
        platform::FacebookPackageSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.keyStorePath = keyStore;
        settings.presenter = platform::AutoPresenter(account);
        platform::FacebookPackage package(settings);
        bool open = false;
        package.OpenActiveSessionWithReadPermissions(
            {"email"}, true,
            [&open](platform::FacebookSession& session, platform::FacebookSessionState, auto) {
                open = session.IsOpen();
            });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!open && std::chrono::steady_clock::now() < until) {
            package.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return open ? package.ActiveSession()->AccessToken() : std::string();
    }

    larkserver_test::ServerFixture server;
};

TEST_F(FacebookRun, InitOpensTheKeptSessionSilentlyAndTheLogHoldsNoToken) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Put("user/documents/.made", "").empty());
    const std::string token = SignIn("mira", dir / "user/documents/secure-items");
    ASSERT_EQ(token.size(), 32u);
    const uint64_t since = server.lastSeq();

    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    // Paced frames: the installation report has time to reach the server.
    ASSERT_TRUE(
        larktest::Start({LARKHOLLOW_EXE, "--headless", "--realtime", "--frames", "150", "--size", "64x48",
                         "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--server",
                         server.servicesUrl(), "--ca-file", server.caFile(), "--social-account", "mira"},
                        log, run));
    EXPECT_EQ(larktest::Finish(run), 0);
    const std::string out = kesto_test::TempDir::Slurp(log);
    EXPECT_NE(out.find("snsmanager: SNS_REQUEST_TYPE_INIT of network 4 done"), std::string::npos) << out;
    EXPECT_NE(out.find("facebook: User session found"), std::string::npos) << out;
    EXPECT_EQ(out.find(token), std::string::npos) << "the log holds the token";

    bool reported = false;
    for (const larkserver_test::LoggedRequest& request : server.requests(since)) {
        EXPECT_NE(request.path, "/simnet/facebook/session") << "no login: the kept session opened";
        reported = reported ||
                   (request.method == "POST" &&
                    request.path == std::string("/simnet/facebook/graph/") +
                                        platform::FacebookPackageSettings::kDefaultAppId + "/activities" &&
                    request.formField("event") == "MOBILE_APP_INSTALL");
    }
    EXPECT_TRUE(reported) << "the installation report reached --server's simulated network";
}

}  // namespace
