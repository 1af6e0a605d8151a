// A customer-care credit and a kill: a child process (a fork of the test,
// made before any online client exists) starts a player in a folder of its
// own, fetches a customer-care answer holding "cash" 100 from the test's
// larkserver, applies it in its own town and confirms the popup. It is
// killed with SIGKILL at each step of that road, or at a random instant
// (the seed is printed). The server deletes a message only once the game
// kept it, so a restart on the same folder that fetches again has the
// start's rubies plus 100 wherever the kill came, never plus 200, and the
// server keeps no message.
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>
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
#include <vector>

#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/online/messages/SyndraMessages.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

// The player's side of a run: its town is shown, its saves write the blocks,
// a credit's popup is kept for the run to confirm after `popup` saw it.
struct TownHost : game::NullPlayerHost {
    void SaveGame() override {
        if (CPlayer* player = CPlayer::GetInstance()) player->Save();
    }
    bool HasTownMap() const override { return true; }
    void ShowGiftedValuePopup(const std::string&, int32_t, bool, std::function<void()> confirm) override {
        if (popup) popup();
        confirmPopup = std::move(confirm);
    }
    std::function<void()> popup;
    std::function<void()> confirmPopup;
};

// A player over the folder the shell names, for as long as it lives.
struct FolderPlayer {
    explicit FolderPlayer(const std::string& folder) : shell(folder + "/") {
        kesto::System::SetShell(&shell);
        // As the game's start: a save a kill left half renamed is completed first.
        kesto::stream::FinishFileSet(folder + "/");
        CPlayer::ResetForTests();
        CPlayer::Services services;
        services.host = &host;
        services.session = &session;
        player = std::make_unique<CPlayer>(services);
        CPlayer::LoadForGame(services);
    }
    ~FolderPlayer() {
        player.reset();
        kesto::System::SetShell(nullptr);
    }
    kesto_test::UserFolderShell shell;
    game::GameClock clock;
    game::Session session{.clock = clock};
    TownHost host;
    game::common::SessionTrackingMgr tracker{0};
    std::unique_ptr<CPlayer> player;
};

class SyndraKillTest : public SyndraTest {
protected:
    static constexpr int kCash = 100;
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        SyndraTest::SetUp();
        // The children make their own clients: the test's process keeps no thread of one.
        client.reset();
    }
    void TearDown() override {
        SyndraTest::TearDown();
        CEntityRWRegistry::ResetForTests();
    }

    // In the child: the whole road, `step(name)` at each of its steps.
    void Road(const std::string& folder, const std::function<void(const char*)>& step) {
        FolderPlayer town(folder);
        town.host.popup = [&] { step("credited"); };
        client = MakeClient(17);
        if (client->Init("larkhollow") != 0) ::_exit(3);
        game::sns::SyndraMessagesHost host;
        host.customerCareSender = "game:customercare";
        host.step = step;
        game::sns::SyndraMessages messages(std::move(host));
        manager = std::make_unique<game::sns::CSyndraManager>(client.get(), Host());
        manager->SetMessageHandlers(messages.Handlers());
        const auto fetch = manager->QueueGetMessages(16, 3);
        if (!FramesUntil([&] { return fetch->IsDone(); })) ::_exit(4);
        step("fetched");
        town.player->Update(17);
        if (town.host.confirmPopup) town.host.confirmPopup();
        if (town.player->IsGiftedValueShown() || !town.player->GetGiftedValues().empty()) ::_exit(5);
        step("popup");
        // The kept credit's delete reaches the server before the child ends.
        if (!FramesUntil([&] { return manager->MainQueueSize() == 0; })) ::_exit(6);
        manager.reset();
        client.reset();
    }
    // Forks the child; it records each step it reached in `marks` and is
    // killed at `killAt` (a step name), after `delayUs` (when not below 0),
    // or not at all. Returns its wait status.
    int RunChild(const std::string& folder, const std::string& marks, const std::string& killAt,
                 long delayUs) {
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
                std::ofstream(marks, std::ios::app) << step << "\n" << std::flush;
                if (killAt == step) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    // The credit posted to the device's account for the next child.
    void PostCash() {
        Json::Value body(Json::objectValue);
        Json::Value cash(Json::objectValue);
        cash["name"] = "cash";
        cash["value"] = std::to_string(kCash);
        body["gifts"].append(cash);
        body["message"] = "Sorry for the wait";
        Json::Value message(Json::objectValue);
        message["body"] = Json::FastWriter().write(body);
        message["params"]["type"] = "gift";
        std::string path = "/messages/secured/";
        ovwebtools::UrlEncode(device, path);
        ASSERT_TRUE(server.control("POST", path, message)) << server.lastError();
    }
    // The rubies of a restart on `folder`, its pending credits applied.
    static int RubiesAfterRestart(const std::string& folder) {
        FolderPlayer town(folder);
        town.player->Update(17);
        return town.player->GetMoney(CPlayer::MONEY_RUBIES);
    }
    static bool Reached(const std::string& marks, const std::string& step) {
        std::ifstream in(marks);
        for (std::string line; std::getline(in, line);)
            if (line == step) return true;
        return false;
    }

    kesto_test::TempDir dir;
    std::string device;
};

TEST_F(SyndraKillTest, AKillAnywhereLeavesTheCreditPaidExactlyOnceAfterARestart) {
    // A child without a kill makes the device's account and shows the road's length.
    const std::string warm = dir / "warm";
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChild(warm, warm + ".marks", "", -1), 0);
    const long roadUs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
            .count());
    const int start = RubiesAfterRestart(warm);
    // The device credential: its identity's user name, known without a start.
    std::string name;
    zephra::DeviceIdBytes id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
    ovwebtools::Base64Encode(id.data(), id.size(), name, 0);
    device = "iphone:" + name;

    struct Case {
        const char* killAt;
        int rubies;  // over the start, before a restart fetched again
    };
    const Case steps[] = {
        {"answered", 0}, {"recorded", 0}, {"saved", kCash}, {"credited", kCash}, {"popup", kCash}};
    int index = 0;
    for (const Case& step : steps) {
        SCOPED_TRACE(step.killAt);
        const std::string folder = dir / ("step" + std::to_string(index++));
        PostCash();
        const int status = RunChild(folder, folder + ".marks", step.killAt, -1);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(RubiesAfterRestart(folder), start + step.rubies);
        // The credit stayed on the server: a restart's fetch pays it once,
        // or skips it as handled, and deletes it.
        ASSERT_EQ(RunChild(folder, folder + ".again", "", -1), 0);
        EXPECT_EQ(RubiesAfterRestart(folder), start + kCash);
        EXPECT_TRUE(server.sql("SELECT id FROM messaging_messages").empty());
    }

    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::printf("kill instants seeded with %u (the road took %ld us)\n", seed, roadUs);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> instant(0, roadUs + roadUs / 2);
    for (int kill = 0; kill < 50; ++kill) {
        const long delay = instant(random);
        SCOPED_TRACE("kill after " + std::to_string(delay) + " us, seed " + std::to_string(seed));
        const std::string folder = dir / ("instant" + std::to_string(kill));
        PostCash();
        RunChild(folder, folder + ".marks", "", delay);
        const int rubies = RubiesAfterRestart(folder);
        if (Reached(folder + ".marks", "saved")) {
            EXPECT_EQ(rubies, start + kCash);
        } else {
            EXPECT_TRUE(rubies == start || rubies == start + kCash) << rubies;
        }
        // The restart that fetches again has the credit exactly once.
        ASSERT_EQ(RunChild(folder, folder + ".again", "", -1), 0);
        EXPECT_EQ(RubiesAfterRestart(folder), start + kCash);
        EXPECT_TRUE(server.sql("SELECT id FROM messaging_messages").empty());
    }
}

}  // namespace
}  // namespace syndra_test
