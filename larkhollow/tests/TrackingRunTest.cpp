// The tracking client in a headless program run: the start-up's launch and
// device events; reward events of the shipped configuration's batched kind,
// recorded through the program's adapter on every update step, folded into
// one aggregate and stored at its batch size; a scripted trip to the
// background and back, whose pause keeps the aggregate in the batch store
// and whose resume writes its own launch event and flushes it; the run's
// orderly end stores what waits again.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "larkhollow/ShellTracking.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kReward = 13056;
constexpr int kBatchSize = 10;

// The shell's tracking adapter, noting how many rewards were sent when the
// application went to the background, and whether the store was kept then.
class WatchedShellTracking : public ovot::ShellTracking {
public:
    WatchedShellTracking(const int& sent, std::string store) : m_sent(sent), m_store(std::move(store)) {}
    void OnEnterBackground() override {
        ShellTracking::OnEnterBackground();
        sentAtPause = m_sent;
        storedAtPause = std::filesystem::exists(m_store);
    }
    int sentAtPause = -1;
    bool storedAtPause = false;

private:
    const int& m_sent;
    std::string m_store;
};

TEST(TrackingRun, AggregatesAreStoredAtTheirBatchSizeKeptAcrossThePauseAndFlushedAtTheResume) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "14 pause\n20 foreground\n21 active\n";
    int sent = 0;
    WatchedShellTracking shell(sent, user + "/documents/" + ovot::kBatchStoreFile);
    app::ShellServices neighbours;
    neighbours.tracking = &shell;
    const app::ApplicationFactory factory = [&sent] {
        Game::Services services;
        // A reward of 5 coins and 3 experience after every update step, once
        // the game has configured the client.
        services.isOverlayUp = [&sent] {
            const ovot::TrackingManager* client = ovot::TrackingManager::GetExisting();
            if (client == nullptr || !client->IsInitialised()) return false;
            larktest::RunTracking()->SendEvent(kReward, {5, 0, 4111, 2, 1, 3, 1});
            ++sent;
            return false;
        };
        return larktest::WithServices(std::make_unique<Game>(), services);
    };
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", "40", "--size", "64x48", "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        factory, neighbours));
    ASSERT_GT(shell.sentAtPause % kBatchSize, 0) << "nothing waiting at the pause: " << shell.sentAtPause;
    ASSERT_GT(sent - shell.sentAtPause, kBatchSize) << "too few steps after the resume";
    EXPECT_TRUE(shell.storedAtPause) << "the pause kept no batch store";

    // The launches and the stored aggregates, in the order they were written.
    std::vector<std::string> written;
    int coins = 0;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        const int type = event["type"].asInt();
        const Json::Value& data = event["data"];
        if (type == ovot::kLaunchEvent) {
            written.push_back("launch " + std::to_string(data["launch_type"].asInt()) + " " +
                              std::to_string(data["crash_detection"].asInt()));
        } else if (type == ovot::kDeviceEvent) {
            written.push_back("device");
        } else if (type == kReward) {
            const int count = data["count_sb"].asInt();
            written.push_back("rewards " + std::to_string(count));
            EXPECT_EQ(data["coins"].asInt(), 5 * count);
            EXPECT_EQ(data["experience"].asInt(), 3 * count);
            EXPECT_EQ(data["item_id"].asInt(), 4111);
            coins += data["coins"].asInt();
        }
    }
    std::vector<std::string> expected{"launch 100002 100006", "device"};
    for (int i = 0; i < shell.sentAtPause / kBatchSize; ++i) expected.push_back("rewards 10");
    expected.push_back("launch 100004 100006");
    expected.push_back("rewards " + std::to_string(shell.sentAtPause % kBatchSize));
    for (int i = 0; i < (sent - shell.sentAtPause) / kBatchSize; ++i) expected.push_back("rewards 10");
    EXPECT_EQ(written, expected);
    std::string order;
    for (const std::string& entry : written) order += " [" + entry + "]";
    std::printf("tracking run: %d rewards, %d before the pause:%s\n", sent, shell.sentAtPause, order.c_str());
    // The run's orderly end is a pause too: the rewards still folded since the
    // resume wait in the batch store, none in memory.
    const int rest = (sent - shell.sentAtPause) % kBatchSize;
    EXPECT_EQ(larktest::LastRunRecords().waiting, 0u);
    std::vector<std::uint8_t> store;
    ASSERT_EQ(ovot::ReadWholeFile(user + "/documents/" + ovot::kBatchStoreFile, store, 1 << 20), rest > 0);
    if (rest > 0) {
        ovot::BatchEntries entries;
        ASSERT_EQ(ovot::DecodeBatchStore(store.data(), store.size(), entries).result, 0);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].second["count"].asInt(), rest);
    }
    EXPECT_EQ(coins + 5 * static_cast<int>(((sent - shell.sentAtPause) % kBatchSize)), 5 * sent);
}

}  // namespace
