// Recording and sending killed at any instant, end to end: a child process
// records numbered events and runs its send cycle against larkserver; it is
// killed with SIGKILL a hundred times, at random instants and at each step
// of the cycle (after an append, after the markers, after the delete, after
// the rename, after the send, and with the server's answer held after it
// stored the package), and started again over the same folder each time.
// In the end the server holds every number whose recording returned, each
// exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/TrackingFakes.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace {

constexpr int kNumbered = 800;
constexpr int kFiller = 801;
constexpr const char* kConfiguration =
    R"({"events": {"800": {"name": "numbered", "params": [{"p": "n"}]}, "801": {"name": "filler", "params": [{"p": "x"}]}}})";
constexpr const char* kClientId = "2000:7:1.2.3:ios:appstore";
constexpr int kRounds = 100;

// The boot clock ten thousand times faster, the same for every child: the
// send period passes in 30 ms.
std::int64_t FastUpTimeMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

// The child: records numbers from `first` on, one every fourth turn of a
// millisecond or more, slower than the cycle sends them, telling `report`
// each one recorded (with `first` 0 it records unnumbered events instead,
// so the write file moves on and is sent), and runs the send cycle; killed by
// its own step hook at the `count`th time `step` is done, when one is named.
[[noreturn]] void RecordAndSend(const std::string& folder, const std::string& server, std::uint32_t first,
                                const std::string& step, int count, int report) {
    ovot_test::FakeOnline online;
    online.initialized = true;
    online.trackingServer = server;
    ovot::TrackingHost host;
    host.userFolder = folder;
    host.upTimeMs = &FastUpTimeMs;
    host.online = &online;
    host.identity = [] {
        return ovot::DeviceIdentity{"kill-udid", "kill-idfv", "x86_64", "6.1.0", "de", "AT"};
    };
    int seen = 0;
    if (!step.empty()) {
        host.step = [&](const char* done) {
            if (step == done && ++seen == count) ::raise(SIGKILL);
        };
    }
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    const std::string text = kConfiguration;
    if (tracking->Init(kClientId, text.data(), text.size()) != 0) ::_exit(2);
    for (std::uint32_t n = first, turn = 0;; ++turn) {
        if (first == 0 && turn % 4 == 0 && tracking->AddEvent(kFiller, {ovot::EventValue(0)}) != 0)
            ::_exit(3);
        if (first != 0 && turn % 4 == 0) {
            if (tracking->AddEvent(kNumbered, {ovot::EventValue(n)}) != 0) ::_exit(3);
            if (::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
            ++n;
        }
        for (int i = 0; i < 3; ++i) {
            tracking->Update();
            if (online.Locating() > 0) online.Locate();
            if (online.Waiting() > 0) online.Reply(0, static_cast<std::int32_t>(std::time(nullptr)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class UploadKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovot::TrackingManager::ResetForTests();
        ASSERT_TRUE(server.start()) << server.lastError();
        ovwebtools::SetCAFile(server.caFile());
    }
    void TearDown() override {
        ovwebtools::SetCAFile("");
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }

    // Starts the child, waits until `killNow` says so (or the child ended),
    // kills it and notes the numbers it reported. Whether it had to be killed.
    bool RunRound(std::uint32_t first, const std::string& step, int count,
                  const std::function<bool()>& killNow) {
        int channel[2];
        EXPECT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            RecordAndSend(dir.Path(), server.servicesUrl(), first, step, count, channel[1]);
        }
        ::close(channel[1]);
        ::fcntl(channel[0], F_SETFL, O_NONBLOCK);
        std::string written;
        const auto drain = [&] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
                written.append(buffer, static_cast<std::size_t>(got));
        };
        int status = 0;
        bool ended = false;
        // A bound on a round, never reached when the cycle goes on.
        for (int i = 0; i < 60000 && !ended && !killNow(); ++i) {
            drain();
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            EXPECT_EQ(::waitpid(child, &status, 0), child);
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself: " << status;
        ::fcntl(channel[0], F_SETFL, 0);
        drain();
        ::close(channel[0]);
        for (std::size_t at = 0; at + sizeof(std::uint32_t) <= written.size(); at += sizeof(std::uint32_t)) {
            std::uint32_t n = 0;
            std::memcpy(&n, written.data() + at, sizeof n);
            reported.push_back(n);
        }
        return !ended;
    }
    // How many times each number is kept at the server.
    std::map<std::uint32_t, int> Kept() {
        std::map<std::uint32_t, int> kept;
        Json::Value answer;
        EXPECT_TRUE(server.control("GET", "/tracking/events?udid=kill-udid", Json::Value(), &answer));
        for (const Json::Value& entry : answer["events"]) {
            const Json::Value& event = entry["event"];
            if (!event["type"].isIntegral() || event["type"].asLargestInt() != kNumbered) continue;
            const Json::Value& n = event["data"]["n"];
            if (n.isUInt()) {
                ++kept[n.asUInt()];
            } else {
                ADD_FAILURE() << "a numbered event without its number: " << event.toStyledString();
            }
        }
        return kept;
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir dir;
    std::vector<std::uint32_t> reported;
};

TEST_F(UploadKillTest, EveryRecordedNumberReachesTheServerOnceWhereverTheChildIsKilled) {
    const unsigned seed = std::random_device{}();
    std::printf("kill instants from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 400);
    std::uniform_int_distribution<int> occurrence(1, 12);
    const char* const steps[] = {"append", "markers", "delete", "rename", "send"};
    std::map<std::string, int> kills;
    for (std::uint32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // A round's numbers start past any the previous one may have recorded unreported.
        const std::uint32_t first = round * 1000000 + 1;
        const int mode = static_cast<int>(round % 8);
        if (mode < 2) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(random));
            RunRound(first, "", 0, [until] { return std::chrono::steady_clock::now() >= until; });
            ++kills["at random"];
        } else if (mode < 7) {
            const std::string step = steps[mode - 2];
            // The file steps come once a rotation: the first one.
            const int count = step == "delete" || step == "rename" ? 1 : occurrence(random);
            EXPECT_FALSE(RunRound(first, step, count, [] { return false; })) << "no kill after " << step;
            ++kills["after " + step];
        } else {
            // The server keeps the next package and holds its answer.
            Json::Value times;
            times["times"] = 1;
            ASSERT_TRUE(server.control("POST", "/tracking/hold_after_store", times));
            bool held = false;
            EXPECT_TRUE(RunRound(first, "", 0, [this, &held, polls = 0]() mutable {
                return held = ++polls % 4 == 0 && server.held() > 0;
            }));
            EXPECT_TRUE(held) << "no answer was held";
            times["times"] = 0;
            ASSERT_TRUE(server.control("POST", "/tracking/hold_after_store", times));
            server.release();
            ++kills["stored, answer held"];
        }
    }
    // A last child records nothing more and sends until the server has every number.
    const std::set<std::uint32_t> wanted(reported.begin(), reported.end());
    RunRound(0, "", 0, [this, &wanted, polls = 0]() mutable {
        if (++polls % 200 != 0) return false;
        const std::map<std::uint32_t, int> kept = Kept();
        for (const std::uint32_t n : wanted)
            if (kept.count(n) == 0) return false;
        return true;
    });

    const std::map<std::uint32_t, int> kept = Kept();
    std::size_t missing = 0;
    for (const std::uint32_t n : wanted) {
        if (kept.count(n) == 0 && ++missing <= 10)
            ADD_FAILURE() << n << " never reached the server, seed " << seed;
    }
    EXPECT_EQ(missing, 0u);
    for (const auto& [n, times] : kept)
        EXPECT_EQ(times, 1) << n << " kept " << times << " times, seed " << seed;
    std::string summary;
    for (const auto& [how, count] : kills) summary += " " + how + " " + std::to_string(count) + ";";
    std::printf("%zu numbers reported, %zu kept at the server; kills:%s\n", wanted.size(), kept.size(),
                summary.c_str());
    EXPECT_GT(wanted.size(), 0u);
}

}  // namespace
