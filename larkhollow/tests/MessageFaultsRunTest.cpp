// A customer-care credit and a friend's gift through faults of their fetch,
// in the program against a larkserver of the test's own (the device's
// account; the virtual clock, paced for the slow answer). The first run's fetches are held until both
// messages are posted to the account the run signed in with, then meet the
// fault: the answer cut, the answer sent a byte a second (past the client's
// time-out for a transfer), or the game killed (SIGKILL) after the fetch
// was answered and handled, while the delete of the kept messages is held.
// Each time the server has read the messages when the fault strikes.
// A restart on the same folder fetches again: the player has the 250 coins
// and the gift exactly once, and the server keeps no message.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;
constexpr int kCareCoins = 250;
// A guard against a hang, not a measurement.
constexpr auto kPatience = std::chrono::seconds(240);

class MessageFaultsRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override {
        server.release(-1);
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }

    // `realtime`: paced frames, for the run that waits out a time-out.
    std::vector<std::string> Program(const std::string& user, bool realtime = false) {
        std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",
                                         "--country",    "GB",
                                         "--size",       "64x48",
                                         "--draw-every", "120",
                                         "--start-time", std::to_string(kDayStart),
                                         "--user-dir",   user,
                                         "--data",       LARK_DATA_DIR,
                                         "--server",     server.servicesUrl(),
                                         "--ca-file",    server.caFile()};
        if (realtime) args.push_back("--realtime");
        return args;
    }
    // Waits until `done`, `kPatience` at most, and no longer than `run` lives.
    static bool Within(larktest::ProgramRun& run, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            int status = 0;
            if (run.pid > 0 && ::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                run.pid = -1;
                return done();
            }
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static int Stop(larktest::ProgramRun& run, int signal = SIGTERM) {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, signal);
        return larktest::Finish(run);
    }
    // A save block as larktool dumps it; empty when it does not dump.
    static std::string Dump(const std::string& file) {
        std::string out;
        if (!std::filesystem::exists(file)) return out;
        FILE* pipe =
            ::popen((std::string(LARKTOOL_EXE) + " save dump '" + file + "' 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        return ::pclose(pipe) == 0 ? out : std::string();
    }
    static int Coins(const std::string& documents) {
        Json::Value player;
        if (!Json::Reader().parse(Dump(documents + "/gameplayer"), player)) return -1;
        return player["player"]["fields"]["Coins"].asInt();
    }
    // The gifts from "iphone:larkfriend02" the player keeps.
    static int FriendGifts(const std::string& documents) {
        Json::Value gifts;
        if (!Json::Reader().parse(Dump(documents + "/giftdata"), gifts)) return -1;
        int count = 0;
        for (const Json::Value& record : gifts["records"])
            count += record["fields"]["Sender"].asString() == "iphone:larkfriend02";
        return count;
    }
    // The credit and the gift posted to the device's account `credential`.
    void PostMessages(const std::string& credential) {
        std::string inbox = "/messages/inbox/", secured = "/messages/secured/";
        ovwebtools::UrlEncode(credential, inbox);
        ovwebtools::UrlEncode(credential, secured);
        Json::Value gift(Json::objectValue);
        gift["from"] = "iphone:larkfriend02";
        gift["reply_to"] = "iphone:larkfriend02";
        gift["from_name"] = "Robin's town";
        gift["body"] = R"({"gifts": [{"name": "Lantern", "value": "1"}]})";
        gift["params"]["type"] = "gift";
        ASSERT_TRUE(server.control("POST", inbox, gift)) << server.lastError();
        Json::Value care(Json::objectValue);
        care["body"] =
            R"({"gifts": [{"name": "Coins", "value": "250"}], "message": "From the Larkhollow team"})";
        care["params"]["type"] = "gift";
        ASSERT_TRUE(server.control("POST", secured, care)) << server.lastError();
    }
    std::size_t Messages() { return server.sql("SELECT id FROM messaging_messages").size(); }

    larkserver_test::ServerFixture server;
};

TEST_F(MessageFaultsRun, ACreditAndAGiftArriveOnceThroughACutASlowAnswerAndAKill) {
    enum class Fault { kCut, kSlow, kKill };
    struct Case {
        const char* what;
        Fault fault;
    };
    const Case cases[] = {
        {"the fetch's answer cut", Fault::kCut},
        {"the fetch's answer slower than the client's time-out", Fault::kSlow},
        {"a kill after the fetch, its delete held", Fault::kKill},
    };
    const std::string account = "SELECT credential FROM auth_credentials WHERE credential LIKE 'iphone:%'";
    std::vector<std::string> accounts;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kesto_test::TempDir dir;
        const std::string user = dir / ("user" + std::to_string(index++));
        const std::string documents = user + "/documents";
        std::filesystem::create_directories(user);
        std::filesystem::copy(LARK_GIFTS_USER_DIR, documents, std::filesystem::copy_options::recursive);
        const int startCoins = Coins(documents);
        ASSERT_GT(startCoins, 0);
        const int startGifts = FriendGifts(documents);
        ASSERT_GE(startGifts, 0);
        ASSERT_TRUE(server.clearScripts());
        // Every fetch is held until released, then the server reads its
        // messages and answers: cut after 30 bytes, or a byte a second (the
        // client's 60 s limit on a transfer ends it long before its end), or whole.
        const std::string fetch =
            c.fault == Fault::kCut
                ? R"({"method": "GET", "path": "/messages/*", "hold": true, "cut_after": 30})"
            : c.fault == Fault::kSlow
                ? R"({"method": "GET", "path": "/messages/*", "hold": true, "bytes_per_second": 1})"
                : R"({"method": "GET", "path": "/messages/*", "hold": true})";
        ASSERT_GT(server.addScript(fetch), 0) << server.lastError();

        const std::string log = dir / "first.log";
        larktest::ProgramRun run;
        ASSERT_TRUE(larktest::Start(Program(user, c.fault == Fault::kSlow), log, run));
        if (!Within(run, [&] { return server.held() >= 1; })) {
            Stop(run);
            FAIL() << "no fetch held\n" << larktest::ReadText(log);
        }
        // The account this run signed in with: the one the earlier cases did not make.
        std::string credential;
        for (const std::vector<std::string>& row : server.sql(account))
            if (std::find(accounts.begin(), accounts.end(), row[0]) == accounts.end()) credential = row[0];
        ASSERT_FALSE(credential.empty());
        accounts.push_back(credential);
        PostMessages(credential);
        const std::uint64_t since = server.lastSeq();
        const auto fetches = [&] {
            std::size_t count = 0;
            for (const larkserver_test::LoggedRequest& request : server.requests())
                count += request.method == "GET" && request.path.rfind("/messages/", 0) == 0;
            return count;
        };
        if (c.fault == Fault::kKill) {
            // The fetches answer; the delete after the save is held, and the game killed.
            ASSERT_TRUE(server.clearScripts());
            ASSERT_GT(
                server.addScript(R"({"method": "POST", "path": "/messages/*/me/delete", "hold": true})"), 0);
            server.release(-1);
            const bool deleting = Within(run, [&] {
                for (const larkserver_test::LoggedRequest& request : server.requests(since))
                    if (request.method == "POST" && request.path.find("/me/delete") != std::string::npos)
                        return server.held() >= 1;
                return false;
            });
            EXPECT_TRUE(deleting) << larktest::ReadText(log);
            Stop(run, SIGKILL);
            server.release(-1);
        } else {
            // Both fetches (the credit's and the gift's) let go with their fault.
            const bool answered = Within(run, [&] {
                server.release(-1);
                return fetches() >= 2 && server.held() == 0;
            });
            EXPECT_TRUE(answered) << larktest::ReadText(log);
            if (c.fault == Fault::kSlow) {
                // 62 s of the slow answers (the fault's length: past the client's
                // limit on a transfer, which gives up on them).
                const auto began = std::chrono::steady_clock::now();
                Within(run,
                       [&] { return std::chrono::steady_clock::now() - began > std::chrono::seconds(62); });
            }
            EXPECT_EQ(Stop(run), 0) << larktest::ReadText(log);
            // No answer reached the game: both wait at the server.
            EXPECT_EQ(Messages(), 2u);
            EXPECT_EQ(Coins(documents), startCoins);
        }
        ASSERT_TRUE(server.clearScripts());

        // The restart fetches again: each once, none left at the server.
        larktest::ProgramRun again;
        const std::string againLog = dir / "again.log";
        ASSERT_TRUE(larktest::Start(Program(user), againLog, again));
        const bool arrived =
            Within(again, [&] { return Messages() == 0 && Coins(documents) == startCoins + kCareCoins; });
        EXPECT_EQ(Stop(again), 0) << larktest::ReadText(againLog);
        EXPECT_TRUE(arrived) << larktest::ReadText(log) << "\n---\n" << larktest::ReadText(againLog);
        EXPECT_EQ(Coins(documents), startCoins + kCareCoins);
        EXPECT_EQ(FriendGifts(documents), startGifts + 1);
        EXPECT_EQ(Messages(), 0u);
    }
}

}  // namespace
