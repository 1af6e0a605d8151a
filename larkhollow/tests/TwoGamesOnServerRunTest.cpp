// Two headless games on two user folders play the demo town's first day
// against one larkserver (--server), each killed once mid-day and started
// again. The library log of each ("ovot_log.txt", as "QADEBUG.txt" asks)
// names every event it recorded with its token. In the end the server holds
// both players' events under two udids, no token twice for one player, and
// every token up to the last one each game logged before its kill; the
// first tracking request of the restart is the acknowledgement; the game's
// session holds the online client. Two more, signed in as "alice" and "bob"
// (seeded as Facebook friends who both play), each connect through the
// invite question's share bubble: each game's social-network manager raises
// the sign-in's events and finds the other among the friends who play, and
// the invite window then asks for the friends to invite.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "larkhollow/tests/CaptionPoint.h"
#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

// The demo day's start.
constexpr long long kDayStart = 1800000000000LL;
constexpr const char* kAcknowledgementPath = "/get_last_sent_package_id.php";

class TwoGamesOnServer : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    std::vector<std::string> Program(const std::string& user, long long startMs, const std::string& frames,
                                     const std::string& script) {
        // Only what reaches the server is read: one frame in 120 is rasterized.
        std::vector<std::string> args = larktest::HeadlessProgram({script, user, "", startMs, frames, "120"});
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
        return args;
    }
    // Both games at once, each to its end; false when one did not start.
    bool RunBoth(const std::vector<std::string> (&args)[2], const std::string (&logs)[2]) {
        larktest::ProgramRun runs[2];
        for (int i = 0; i < 2; ++i)
            if (!larktest::Start(args[i], logs[i], runs[i])) return false;
        for (larktest::ProgramRun& run : runs) larktest::Finish(run);
        return true;
    }
    // Both games at once until `done` holds (polled, up to `seconds` of real
    // time) or both ended; then each still running is stopped with SIGTERM,
    // an orderly end. Whether `done` held; false too when one did not start.
    bool RunBothUntil(const std::vector<std::string> (&args)[2], const std::string (&logs)[2],
                      const std::function<bool()>& done, int seconds) {
        larktest::ProgramRun runs[2];
        for (int i = 0; i < 2; ++i)
            if (!larktest::Start(args[i], logs[i], runs[i])) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool held = false;
        while (!held && std::chrono::steady_clock::now() < deadline) {
            held = done();
            bool running = false;
            for (const larktest::ProgramRun& run : runs) {
                // Looked at, not reaped: Finish reaps it.
                siginfo_t info{};
                running = running || (waitid(P_PID, static_cast<id_t>(run.pid), &info,
                                             WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                      info.si_pid == 0);
            }
            if (!running) break;
            if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        for (larktest::ProgramRun& run : runs) {
            ::kill(run.pid, SIGTERM);
            larktest::Finish(run);
        }
        return held || done();
    }
    // The udid of each tracking request since `since`, and whether it is the
    // acknowledgement; the anonymous ids of each udid's packages.
    std::vector<std::pair<std::string, bool>> TrackingRequests(std::uint64_t since) {
        std::vector<std::pair<std::string, bool>> seen;
        for (const larkserver_test::LoggedRequest& request : server.requests(since)) {
            const bool acknowledgement = request.path == kAcknowledgementPath;
            if (request.method != "POST" || (request.path != "/" && !acknowledgement)) continue;
            Json::Value body;
            if (!Json::Reader().parse(request.body, body) || !body.isMember("udid")) continue;
            seen.emplace_back(body["udid"].asString(), acknowledgement);
            if (!acknowledgement) anonymousIds[body["udid"].asString()].insert(body["anon_id"].asString());
        }
        return seen;
    }

    larkserver_test::ServerFixture server;
    std::map<std::string, std::set<std::string>> anonymousIds;
};

TEST_F(TwoGamesOnServer, BothPlayersEventsReachTheServerOnceEachAcrossAKill) {
    const std::string day = larktest::ReadText(std::string(LARK_SCRIPT_DIR) + "/town-day.txt");
    ASSERT_FALSE(day.empty());
    const kesto_test::TempDir dir;
    std::string users[2], killLogs[2], againLogs[2];
    std::vector<std::string> killed[2], again[2];
    // Killed at two different refreshes of the day, after its first taps.
    const int kills[2] = {1100, 1500};
    for (int i = 0; i < 2; ++i) {
        users[i] = dir / ("user" + std::to_string(i));
        larktest::TellStory(users[i], kDayStart);
        std::filesystem::create_directories(users[i] + "/documents");
        std::ofstream(users[i] + "/documents/QADEBUG.txt")
            << R"({"OVOT":{"LOG":1,"LEVEL":5,"SEND":"INSTANT"}})";
        const std::string script = users[i] + "-day.txt";
        std::ofstream(script) << day << kills[i] << " kill\n";
        killed[i] = Program(users[i], kDayStart, "2400", script);
        // Ended by the test once the server holds what it waits for.
        again[i] = Program(users[i], kDayStart + 60000, "1000000", "");
        killLogs[i] = users[i] + "-killed.log";
        againLogs[i] = users[i] + "-again.log";
    }

    const std::uint64_t first = server.lastSeq();
    ASSERT_TRUE(RunBoth(killed, killLogs));
    std::uint32_t lastLogged[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::uint32_t> tokens =
            larktest::LoggedTokens(users[i] + "/documents/ovot_log.txt");
        ASSERT_FALSE(tokens.empty()) << larktest::ReadText(killLogs[i]);
        for (std::uint32_t token : tokens) lastLogged[i] = std::max(lastLogged[i], token);
    }
    const std::uint64_t second = server.lastSeq();
    // Each tracking answer of the restarts comes 4 s late: what they send
    // reaches the server after many more frames than on a quiet machine.
    ASSERT_GT(server.addScript(R"({"method": "POST", "path": "/", "delay_ms": 4000})"), 0)
        << server.lastError();
    // The restarts run until the server holds every token each game logged
    // before its kill and each restart has asked for its acknowledgement,
    // however long a loaded machine takes for that.
    const auto allKept = [&] {
        std::set<std::string> restarted;
        for (const auto& [udid, acknowledgement] : TrackingRequests(second)) restarted.insert(udid);
        if (restarted.size() < 2) return false;
        Json::Value kept;
        if (!server.control("GET", "/tracking/events", Json::Value(), &kept)) return false;
        const std::map<std::string, std::multiset<std::uint32_t>> held = larktest::ServerTokens(kept);
        for (int i = 0; i < 2; ++i) {
            const std::string log = larktest::ReadText(users[i] + "/documents/ovot_log.txt");
            bool covered = false;
            for (const auto& [udid, own] : held) {
                if (log.find(udid) == std::string::npos) continue;
                covered = true;
                for (std::uint32_t token = 1; token <= lastLogged[i]; ++token)
                    covered = covered && own.count(token) > 0;
            }
            if (!covered) return false;
        }
        return true;
    };
    EXPECT_TRUE(RunBothUntil(again, againLogs, allKept, 240))
        << larktest::ReadText(againLogs[0]) << larktest::ReadText(againLogs[1]);
    // The game's session holds the online client of --server.
    std::vector<std::string> seams = Program(users[0], kDayStart + 120000, "600", "");
    seams.push_back("--list-seams");
    std::string listed;
    EXPECT_TRUE(larktest::RunToEnd(seams, dir / "seams.log", listed)) << listed;
    EXPECT_NE(listed.find("services.onlineClient real\n"), std::string::npos) << listed;

    // A restart asks the server what it kept before it sends; the first
    // launch of a user folder knows the server holds nothing of it.
    std::set<std::string> udids;
    for (const auto& [since, restart] : {std::pair{first, false}, std::pair{second, true}}) {
        std::map<std::string, bool> firstIsAcknowledgement;
        for (const auto& [udid, acknowledgement] : TrackingRequests(since))
            firstIsAcknowledgement.emplace(udid, acknowledgement);
        EXPECT_EQ(firstIsAcknowledgement.size(), 2u) << "both games reached the tracking service";
        for (const auto& [udid, acknowledgement] : firstIsAcknowledgement) {
            EXPECT_EQ(acknowledgement, restart) << udid;
            udids.insert(udid);
        }
    }
    ASSERT_EQ(udids.size(), 2u);
    // The restart logs in with the device login the first start made.
    for (const auto& [udid, ids] : anonymousIds) EXPECT_EQ(ids.size(), 1u) << udid;

    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/tracking/events", Json::Value(), &kept));
    const std::map<std::string, std::multiset<std::uint32_t>> tokens = larktest::ServerTokens(kept);
    ASSERT_EQ(tokens.size(), 2u);
    // The player of each game: the udid its first log names.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(users[i]);
        const std::string log = larktest::ReadText(users[i] + "/documents/ovot_log.txt");
        const std::multiset<std::uint32_t>* held = nullptr;
        for (const auto& [udid, own] : tokens)
            if (log.find(udid) != std::string::npos) held = &own;
        ASSERT_NE(held, nullptr) << "no udid of the server in the game's log";
        for (std::uint32_t token : *held) EXPECT_EQ(held->count(token), 1u) << "token " << token;
        for (std::uint32_t token = 1; token <= lastLogged[i]; ++token)
            EXPECT_EQ(held->count(token), 1u) << "token " << token << " of " << lastLogged[i];
    }
}

// The world map from the town's menu bar (friend world), its add-friends
// island, the connect question's share button, tapped on its caption
// (data/gui/level18.json), and the share bubble's Facebook button beside it
// (level79.json: the bubble's origin at the button's right edge and middle,
// (730, 470), the Facebook button 100-180 right of it and 45 above to 35
// below); then the frames the sign-in's requests take on the simulated network.
std::string ConnectScript() {
    return "440 down 1 896 568\n"
           "442 up 1 896 568\n"
           "480 down 1 896 294\n"
           "482 up 1 896 294\n"
           "760 down 1 260 600\n"
           "762 up 1 260 600\n" +
           larktest::TapAt(840, larktest::CaptionCentre("level18.json", "first_caption")) +
           "880 down 1 870 465\n"
           "882 up 1 870 465\n";
}

TEST_F(TwoGamesOnServer, EachGamesLoginFindsTheOtherPlayerAmongItsFriends) {
    LARK_TEST_SET_ONLY();
    const char* players[2][2] = {{"alice", "100000000000101"}, {"bob", "100000000000102"}};
    ASSERT_TRUE(
        server.seedFriends("facebook", {{players[0][1], players[0][0]}, {players[1][1], players[1][0]}}))
        << server.lastError();

    const kesto_test::TempDir dir;
    const std::string script = dir / "connect.txt";
    std::ofstream(script) << ConnectScript();
    std::vector<std::string> args[2];
    std::string logs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string user = dir / players[i][0];
        larktest::TellStory(user, kDayStart);
        args[i] = Program(user, kDayStart, "2000", script);
        args[i].insert(args[i].end(), {"--social-account", players[i][0], "--verbose"});
        logs[i] = user + ".log";
    }
    ASSERT_TRUE(RunBoth(args, logs));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(players[i][0]);
        const std::string log = larktest::ReadText(logs[i]);
        std::vector<std::string> events;
        static const std::regex event(R"(snsmanager: event (20[0-9]) \(ok\) on network 4)");
        for (std::sregex_iterator it(log.begin(), log.end(), event), end; it != end; ++it)
            events.push_back((*it)[1].str());
        // The invite window, open once the sign-in is done, asks for the
        // friends to invite (205) while the sign-in's chain goes on.
        const auto invite = std::find(events.begin(), events.end(), "205");
        ASSERT_NE(invite, events.end()) << log;
        events.erase(invite);
        EXPECT_EQ(events, (std::vector<std::string>{"200", "201", "203", "204"})) << log;
        const std::string other = players[1 - i][1];
        EXPECT_NE(log.find("snsmanager: network 4 friends of mode 0: 1: " + other + "\n"), std::string::npos)
            << log;
    }
}

}  // namespace
