// The program against a larkserver of the test's own whose configuration
// holds one marketing action: 50 coins on the "launch" pointcut, shown once.
// The first start pays them (the log line, the saved coins as the content
// tool dumps them) and is killed right after; the restart on the same user
// folder does not pay again and pushes the player's profile, which the
// server stores.
// Its own binary: program runs are the costly tests.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;
constexpr int kStartCoins = 1450;
constexpr const char* kGranted = "a server reward was granted: 50 coin";
// A guard against a hang, not a measurement.
constexpr auto kPatience = std::chrono::seconds(240);

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ServerRewardRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        const std::string text = R"({"expiry": "", "offline_store": {"prices": []},
            "pointcut_actions": [{"id": "welcome_coins", "type": "give_object", "frequency": 1.0,
              "item": "coin", "quantity": 50, "limit": [{"max": 1, "interval": 100000000}],
              "pointcuts": [{"name": "launch"}]}]})";
        Json::Value config;
        std::string error;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &config, &error)) << error;
        Json::Value body(Json::objectValue);
        body["configs"].append(config);
        ASSERT_TRUE(server.control("PUT", "/configs", body)) << server.lastError();
        larktest::TellStory(user, kDayStart);
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // One start until `done` (and a moment more), ended by SIGTERM, or with
    // `killed` by SIGKILL at once; its log.
    std::string RunUntil(const std::string& name, const std::function<bool(const std::string& log)>& done,
                         bool killed = false) {
        const std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",
                                               "--size",       "64x48",
                                               "--draw-every", "120",
                                               "--start-time", std::to_string(kDayStart),
                                               "--user-dir",   user,
                                               "--data",       LARK_DATA_DIR,
                                               "--server",     server.servicesUrl(),
                                               "--ca-file",    server.caFile()};
        const std::string log = dir / (name + ".log");
        larktest::ProgramRun run;
        EXPECT_TRUE(larktest::Start(args, log, run));
        const auto until = std::chrono::steady_clock::now() + kPatience;
        bool reached = false;
        while (!(reached = done(larktest::ReadText(log))) && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(killed ? 5 : 50));
        }
        if (killed && run.pid > 0) {
            ::kill(run.pid, SIGKILL);
            larktest::Finish(run);
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            if (run.pid > 0) ::kill(run.pid, SIGTERM);
            EXPECT_EQ(larktest::Finish(run), 0) << larktest::ReadText(log);
        }
        EXPECT_TRUE(reached) << name << ": " << larktest::ReadText(log);
        return larktest::ReadText(log);
    }
    std::size_t Merges(std::uint64_t since) {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests(since))
            count += request.path == "/profiles/me/myprofile" && request.formField("operation") == "merge";
        return count;
    }
    int SavedCoins() {
        const Json::Value player = larktest::DumpSaved(dir, "save", user + "/documents/gameplayer");
        return player["player"]["fields"]["Coins"].asInt();
    }

    larkserver_test::ServerFixture server;
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
};

TEST_F(ServerRewardRun, TheLaunchRewardIsPaidOnceAcrossAKillAndTheProfileReachesTheServer) {
    // Killed right after the reward was paid.
    const std::string first = RunUntil(
        "first", [&](const std::string& log) { return log.find(kGranted) != std::string::npos; }, true);
    EXPECT_EQ(Count(first, kGranted), 1u) << first;
    EXPECT_EQ(SavedCoins(), kStartCoins + 50) << first;

    // The restart: the marketing actions loaded, the profile pushed, no second payment.
    const std::uint64_t since = server.lastSeq();
    const std::string second = RunUntil("second", [&](const std::string&) {
        bool configured = false;
        for (const larkserver_test::LoggedRequest& request : server.requests(since))
            configured = configured || request.path == "/configs/users/me";
        return configured && Merges(since) >= 1;
    });
    EXPECT_EQ(Count(second, kGranted), 0u) << second;
    EXPECT_EQ(SavedCoins(), kStartCoins + 50) << second;

    const auto rows = server.sql("SELECT profile FROM storage_profiles");
    ASSERT_EQ(rows.size(), 1u);
    Json::Value profile;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(rows[0][0].data(), rows[0][0].data() + rows[0][0].size(), &profile, &error));
    for (const char* member : {"xp", "level", "language", "country", "_total_expansions", "_energy_bar_size",
                               "inventory", "_shire_population", "total_playtime"})
        EXPECT_TRUE(profile.isMember(member)) << member << ": " << rows[0][0];
    EXPECT_GE(profile["level"].asInt(), 1) << rows[0][0];
    EXPECT_EQ(profile["inventory"]["coins"].asInt(), kStartCoins + 50) << rows[0][0];
    std::printf("server reward run: the stored profile %s\n", rows[0][0].c_str());
}

}  // namespace
