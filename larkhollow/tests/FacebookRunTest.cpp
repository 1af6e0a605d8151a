// The program run headless against a larkserver the test starts, with a
// Facebook session an earlier sign-in kept in the user folder's key store:
// the game's INIT of network 4 finishes, opens that session silently (no
// login reaches the server), reports the installation to the simulated
// network of --server, and nothing it logs holds the token. The session's
// user id logs the player's account in to the online services with the
// session's token, and the own town is stored under that account too.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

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

TEST_F(FacebookRun, TheKeptSessionLogsTheAccountInAndTheTownIsStoredUnderIt) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Put("user/documents/.made", "").empty());
    const std::string token = SignIn("nora", dir / "user/documents/secure-items");
    ASSERT_EQ(token.size(), 32u);
    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    // Paced frames: the operations' time-outs are game seconds, which the
    // answers must not lag behind. No frame count: the run ends at the
    // test's stop signal.
    ASSERT_TRUE(
        larktest::Start({LARKHOLLOW_EXE, "--headless", "--realtime", "--size", "64x48", "--draw-every", "120",
                         "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--server",
                         server.servicesUrl(), "--ca-file", server.caFile(), "--social-account", "nora"},
                        log, run));
    const std::string stored =
        "SELECT c.credential, d.key FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "WHERE c.credential LIKE 'facebook:%' ORDER BY d.key";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    bool ended = false;
    while (server.sql(stored).size() < 2 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.pid = -1;
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        ::kill(run.pid, SIGTERM);
        EXPECT_EQ(larktest::Finish(run), 0);
    }
    const std::string out = kesto_test::TempDir::Slurp(log);
    const auto rows = server.sql(stored);
    ASSERT_EQ(rows.size(), 2u) << out;
    EXPECT_EQ(rows[0][1], "townData");
    EXPECT_EQ(rows[1][1], "townInfo");
    // The login sent the session's token as the password of the account's credential.
    bool authenticated = false;
    for (const larkserver_test::LoggedRequest& request : server.requests())
        authenticated = authenticated || (request.path == "/" + rows[0][0] + "/authenticate" &&
                                          request.queryField("password") == token);
    EXPECT_TRUE(authenticated);
    EXPECT_EQ(out.find(token), std::string::npos) << "the log holds the token";
}

}  // namespace
