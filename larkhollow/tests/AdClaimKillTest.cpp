// The balance claim survives a kill: a game process claiming the network's
// balance of 50 rubies is killed with SIGKILL after the claim is saved
// (the claim held at the server), after the network lowered the balance
// (before the game heard it), while the answer is delayed, and at a random
// instant (the seed is printed); after a restart the saved rubies rose by
// exactly 50 and the network's balance is 0. A claim file that does not
// read is kept aside.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/AdBalanceRun.h"
#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "server/testing/ServerFixture.h"

namespace {

constexpr const char* kClaimPath = "/simnet/ads/BURSTLY/balance";

class ClaimKill : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override {
        server.release(-1);
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }
    // A fresh player and the network's balance of 50 for its device.
    void Fresh(const kesto_test::TempDir& dir) {
        user = dir / "user";
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        std::filesystem::copy(LARK_INVENTORY_USER_DIR, user + "/documents",
                              std::filesystem::copy_options::recursive);
        device = larktest::AdDevice(user);
        ASSERT_FALSE(device.empty());
        ASSERT_TRUE(larktest::SetAdBalance(server, device, 50)) << server.lastError();
        start = Rubies(dir);
    }
    std::vector<std::string> Args(const std::string& frames) {
        larktest::Headless run;
        run.user = user;
        run.frames = frames;
        std::vector<std::string> args = larktest::HeadlessProgram(run);
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
        return args;
    }
    int Rubies(const kesto_test::TempDir& dir) { return larktest::SavedRubies(dir, user); }
    long long Balance() { return larktest::AdBalance(server, device); }
    bool ClaimSaved() const {
        return larktest::ReadText(user + "/documents/adclaim.json").find("\"claim\"") != std::string::npos;
    }
    static bool WaitFor(const std::function<bool()>& done, int millis = 20000) {
        for (int waited = 0; waited < millis; waited += 10) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Kills the run with SIGKILL.
    static void Kill(larktest::ProgramRun& run) {
        ::kill(run.pid, SIGKILL);
        larktest::Finish(run);
    }
    // The restart: the claim left (or none) ends; the rubies rose by 50 once.
    void RestartAndCheck(const kesto_test::TempDir& dir, const std::string& what) {
        SCOPED_TRACE(what);
        std::string out;
        ASSERT_TRUE(larktest::RunToEnd(Args("500"), dir / "restart.log", out)) << out;
        EXPECT_EQ(Rubies(dir), start + 50) << out;
        EXPECT_EQ(Balance(), 0);
        EXPECT_FALSE(ClaimSaved());
    }

    larkserver_test::ServerFixture server;
    std::string user, device;
    int start = 0;
};

// The three steps of the claim, each killed at.
TEST_F(ClaimKill, EachStep) {
    const kesto_test::TempDir dir;
    struct Step {
        const char* name;
        const char* script;
    };
    const Step steps[] = {
        // The claim is saved; the network has not seen it (held before its route).
        {"after the claim's save", R"({"method": "POST", "path": "/simnet/ads/BURSTLY/balance", "times": 1,
                                       "hold": true})"},
        // The network lowered the balance; its answer never comes.
        {"after the network's decrease", R"({"method": "POST", "path": "/simnet/ads/BURSTLY/balance",
                                             "times": 1, "cut_after": 0})"},
        // The answer is on its way.
        {"before its answer", R"({"method": "POST", "path": "/simnet/ads/BURSTLY/balance", "times": 1,
                                  "delay_ms": 3000})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Fresh(dir);
        const int script = server.addScript(std::string(step.script));
        ASSERT_GT(script, 0) << server.lastError();
        larktest::ProgramRun run;
        ASSERT_TRUE(larktest::Start(Args("2400"), dir / "killed.log", run));
        ASSERT_TRUE(WaitFor([&] { return ClaimSaved(); })) << larktest::ReadText(dir / "killed.log");
        if (std::string(step.name) == "after the claim's save") {
            ASSERT_TRUE(server.waitHeld(1, 20000));
        } else if (std::string(step.name) == "after the network's decrease") {
            ASSERT_TRUE(WaitFor([&] { return Balance() == 0; }));
        } else {
            ASSERT_EQ(server.waitRequests(1, 0, 20000, "https").empty(), false);
        }
        Kill(run);
        EXPECT_EQ(Rubies(dir), start) << "nothing credited before the network applied the claim";
        server.removeScript(script);
        server.release(-1);
        RestartAndCheck(dir, step.name);
    }
}

// A claim file that does not read (cut, or nested deeper than any claim) is
// kept aside, the game starts; the balance is claimed anew, once.
TEST_F(ClaimKill, ADamagedClaimIsKeptAside) {
    const std::pair<const char*, std::string> damaged[] = {
        {"a cut claim", "{\"claim\": 7"},
        {"a claim nested 2,000 deep", "{\"claim\": " + std::string(2000, '[') + std::string(2000, ']') + "}"},
    };
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        const kesto_test::TempDir dir;
        Fresh(dir);
        std::ofstream(user + "/documents/adclaim.json") << text;
        RestartAndCheck(dir, what);
        EXPECT_EQ(larktest::ReadText(user + "/documents/adclaim.json.damaged"), text);
    }
}

// A random instant of the run (the seed is printed to replay it).
TEST_F(ClaimKill, ARandomInstant) {
    const kesto_test::TempDir dir;
    const unsigned seed = std::random_device{}();
    std::printf("claim kill seed %u\n", seed);
    std::mt19937 random(seed);
    Fresh(dir);
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(Args("2400"), dir / "killed.log", run));
    // The claim is made about when the town shows: somewhere in the first seconds.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 6000)(random)));
    Kill(run);
    RestartAndCheck(dir, "killed at a random instant, seed " + std::to_string(seed));
}

}  // namespace
