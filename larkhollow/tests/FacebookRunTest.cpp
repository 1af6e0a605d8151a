// The program run headless against a larkserver the test starts, with a
// Facebook session an earlier sign-in kept in the user folder's key store:
// the game's INIT of network 4 finishes, opens that session silently (no
// login reaches the server), reports the installation to the simulated
// network of --server, and nothing it logs holds the token. The session's
// user id logs the player's account in to the online services with the
// session's token, and the own town is stored under that account too. Two
// players seeded as friends who both play: once the first one's town is
// stored, the second one's sign-in finds it and the friend enters the
// second one's friend cache with the stored town name and level.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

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

    // Runs the program signed in as `account` (its user folder `user`,
    // kept session made first) until `done` holds (240 s at most), then
    // stops it; its log.
    std::string RunUntil(const std::string& account, const std::string& user,
                         const std::function<bool(const std::string& log)>& done) {
        const std::string log = user + ".log";
        larktest::ProgramRun run;
        EXPECT_TRUE(
            larktest::Start({LARKHOLLOW_EXE, "--headless", "--realtime", "--size", "64x48", "--draw-every",
                             "120", "--data", LARK_DATA_DIR, "--user-dir", user, "--server",
                             server.servicesUrl(), "--ca-file", server.caFile(), "--social-account", account},
                            log, run));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!done(kesto_test::TempDir::Slurp(log)) && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.pid = -1;
                return kesto_test::TempDir::Slurp(log);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(run.pid, SIGTERM);
        EXPECT_EQ(larktest::Finish(run), 0);
        return kesto_test::TempDir::Slurp(log);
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

namespace {

TEST_F(FacebookRun, AFriendWhoPlayedEntersTheFriendCacheWithItsTownNameAndLevel) {
    Json::Value seed;
    const char* players[2][2] = {{"anna", "100000000000301"}, {"ben", "100000000000302"}};
    for (const auto& player : players) {
        Json::Value account;
        account["id"] = player[1];
        account["handle"] = player[0];
        account["name"] = player[0];
        account["uses_app"] = true;
        seed["accounts"].append(account);
    }
    Json::Value friendship(Json::arrayValue);
    friendship.append(players[0][1]);
    friendship.append(players[1][1]);
    seed["friendships"].append(friendship);
    ASSERT_TRUE(server.control("POST", "/simnet/facebook/seed", seed)) << server.lastError();
    kesto_test::TempDir dir;
    for (const auto& player : players) {
        ASSERT_FALSE(dir.Put(std::string(player[0]) + "/documents/.made", "").empty());
        ASSERT_EQ(SignIn(player[0], dir / (std::string(player[0]) + "/documents/secure-items")).size(), 32u);
    }
    const std::string anna = std::string("facebook:") + players[0][1];
    const std::string stored =
        "SELECT d.data FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "WHERE c.credential = '" +
        anna + "' AND d.key = 'townInfo'";
    const std::string annaLog =
        RunUntil("anna", dir / "anna", [&](const std::string&) { return !server.sql(stored).empty(); });
    const auto rows = server.sql(stored);
    ASSERT_EQ(rows.size(), 1u) << annaLog;
    Json::Value info;
    ASSERT_TRUE(Json::Reader().parse(rows[0][0], info));
    const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(info["kn"].asString(), 0);
    const std::string name(bytes.begin(), bytes.end());
    const std::string expected = "friend cache: " + anna + " \"" + name + "\" level " +
                                 std::to_string(std::max(1, info["lvl"].asInt()));
    const std::string benLog = RunUntil(
        "ben", dir / "ben", [&](const std::string& log) { return log.find(expected) != std::string::npos; });
    EXPECT_NE(benLog.find(expected), std::string::npos) << benLog;
    bool read = false;
    for (const larkserver_test::LoggedRequest& request : server.requests())
        read = read || (request.method == "GET" && request.path == "/data/" + anna + "/townInfo");
    EXPECT_TRUE(read) << "the second player's sign-in read the first one's town summary";
}

}  // namespace
