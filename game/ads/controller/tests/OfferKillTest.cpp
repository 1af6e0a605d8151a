// An offer-wall reward and a kill: a child process (a fork of the test,
// made before any client exists) keeps its purse and the record of paid
// offer ids in a folder of its own, polls the Flurry wall once for an item
// of 5 rubies the test's larkserver holds, pays it and clears it. It is
// killed with SIGKILL at each step of that road (the answer in hand, each
// durable step of the save, the save done, the clear held at the server),
// or at a random instant (the seed is printed). The server forgets the item
// only after it was saved as paid, so wherever the kill came the folder
// holds 0 or 5 rubies, 5 once the save was done, and a clean run on the
// same folder leaves exactly 5 and the server holding nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "game/ads/controller/OfferRecord.h"
#include "game/ads/controller/OfferWall.h"
#include "game/ads/controller/tests/FilePurse.h"
#include "game/ads/testing/AdTestSupport.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

// The child's step hook (a save's durable steps reach it through a plain function).
std::function<void(const char*)>* g_step = nullptr;

void SaveStep(kesto::stream::SaveStep step, const std::string&) {
    if (g_step == nullptr) return;
    if (step == kesto::stream::SaveStep::kSetWritten) (*g_step)("set written");
    if (step == kesto::stream::SaveStep::kJournalWritten) (*g_step)("journal written");
}

class OfferKillTest : public adtest::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The children make their own loader: the test's process keeps none.
        loader.reset();
    }
    void Seed() {
        Json::Value body(Json::objectValue);
        body["items"][0]["id"] = "77";
        body["items"][0]["type"] = "ruby";
        body["items"][0]["amount"] = "5";
        ASSERT_TRUE(server.control("PUT", "/offers/1234/" + adtest::Device().macUpper, body))
            << server.lastError();
    }
    std::size_t Pending() {
        Json::Value reply;
        EXPECT_TRUE(
            server.control("GET", "/offers/1234/" + adtest::Device().macUpper, Json::Value(), &reply));
        return reply["ids"].size();
    }
    // In the child: one poll to its end, `step(name)` at each step.
    void Road(const std::string& folder, std::function<void(const char*)> step) {
        g_step = &step;
        kesto::stream::SetSaveStepHook(&SaveStep);
        adtest::FilePurse purse(folder);
        OfferRecord record(purse, folder + "/offerids.json", [](const std::string&) {});
        platform::UrlLoaderSettings loading;
        loading.caFile = server.caFile();
        platform::UrlLoader childLoader(loading);
        OfferWallClient::Settings settings;
        settings.wall = OfferWallClient::Wall::kFlurry;
        settings.offerBase = online.offerServer;
        settings.gameId = "1234";
        settings.device = adtest::Device();
        OfferWallClient client(childLoader, settings);
        client.SetItemsCallback([&](const std::vector<OfferItem>& items) {
            step("answered");
            const bool saved = record.Pay(1, items, [&](const OfferReward& reward) {
                game::PurseChange change;
                change.amount = reward.rubies;
                change.id = 1;
                return purse.Apply(change);
            });
            step("saved");
            return saved;
        });
        if (!client.CheckRewards()) ::_exit(3);
        if (!kesto_test::StepUntil([&] { childLoader.Pump(); },
                                   [&] { return client.GetState() == OfferCycle::kIdle; }))
            ::_exit(4);
        step("cleared");
    }
    // Forks the child, killed at the step `killAt`, after `delayUs` (when
    // not below 0), or, with `held`, once the server holds its clear.
    // Returns its wait status.
    int RunChild(const std::string& folder, const std::string& killAt, long delayUs, bool held = false) {
        std::filesystem::create_directories(folder);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (delayUs >= 0)
                std::thread([delayUs] {
                    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                    ::raise(SIGKILL);
                }).detach();
            Road(folder, [&](const char* step) {
                std::ofstream(folder + ".marks", std::ios::app) << step << "\n" << std::flush;
                if (killAt == step) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        if (held) {
            if (server.waitHeld(1, 20000)) ::kill(pid, SIGKILL);
            server.release(-1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    static int Rubies(const std::string& folder) { return adtest::FilePurse(folder).GetMoney(1); }
    static bool Reached(const std::string& folder, const std::string& step) {
        std::ifstream in(folder + ".marks");
        for (std::string line; std::getline(in, line);)
            if (line == step) return true;
        return false;
    }
    // A clean run on the folder: the item paid exactly once, the server holds none.
    void CleanRunPaysOnce(const std::string& folder) {
        ASSERT_EQ(RunChild(folder, "", -1), 0);
        EXPECT_EQ(Rubies(folder), 5);
        EXPECT_EQ(Pending(), 0u);
    }
    kesto_test::TempDir dir;
};

TEST_F(OfferKillTest, AKillAnywhereLeavesTheRewardPaidExactlyOnce) {
    struct Case {
        const char* killAt;  // a step, or "held": while the server holds the clear
        int rubies;          // in the folder after the kill
    };
    const Case steps[] = {
        {"answered", 0}, {"set written", 0}, {"journal written", 5}, {"saved", 5}, {"held", 5}};
    int index = 0;
    const auto began = std::chrono::steady_clock::now();
    for (const Case& step : steps) {
        SCOPED_TRACE(step.killAt);
        const std::string folder = dir / ("step" + std::to_string(index++));
        Seed();
        const bool held = std::string(step.killAt) == "held";
        int script = 0;
        if (held) {
            script = server.addScript(
                R"({"path": "/ope/flurry/", "match": {"action": "clearItems"}, "hold": true, "times": 1})");
            ASSERT_GT(script, 0) << server.lastError();
        }
        const int status = RunChild(folder, held ? "" : step.killAt, -1, held);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(Rubies(folder), step.rubies);
        CleanRunPaysOnce(folder);
    }
    const long roadUs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
            .count() /
        (2 * static_cast<long>(std::size(steps))));

    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::printf("kill instants seeded with %u (a road took about %ld us)\n", seed, roadUs);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> instant(0, roadUs + roadUs / 2);
    for (int kill = 0; kill < 12; ++kill) {
        const long delay = instant(random);
        SCOPED_TRACE("kill after " + std::to_string(delay) + " us, seed " + std::to_string(seed));
        const std::string folder = dir / ("instant" + std::to_string(kill));
        Seed();
        RunChild(folder, "", delay);
        const int rubies = Rubies(folder);
        if (Reached(folder, "saved")) {
            EXPECT_EQ(rubies, 5);
        } else {
            EXPECT_TRUE(rubies == 0 || rubies == 5) << rubies;
        }
        CleanRunPaysOnce(folder);
    }
}

}  // namespace
