// The files the client rewrites whole, written by a process that is killed
// at random instants: the batch store, "user_data.dat" and the pending
// errors each load as one whole save, or are absent.
#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/FileBytes.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/KilledChild.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kBatched = 900;
constexpr const char* kSavedFilesKillConfiguration =
    R"({"events": {"900": {"name": "batched", "batch_size": 1000, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]}}})";
constexpr const char* kSavedFilesKillClientId = "2000:7:1.2.3:ios:appstore";

std::atomic<std::uint32_t> g_round{0};

std::vector<std::uint8_t> SavedFilesKillReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saves round after round: two aggregates carrying the round, the device
// description with the round as its language, two pending errors added and
// removed. Tells `report` once it is started.
[[noreturn]] void SaveForever(const std::string& folder, int report) {
    ovot::TrackingHost host;
    host.userFolder = folder;
    host.identity = [] {
        return ovot::DeviceIdentity{"u", "i", "x86_64", "6.1.0", "l" + std::to_string(g_round.load()), "AT"};
    };
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    const std::string text = kSavedFilesKillConfiguration;
    if (tracking->Init(kSavedFilesKillClientId, text.data(), text.size()) != 0) ::_exit(2);
    ovot::ErrorEventsManager* errors = ovot::ErrorEventsManager::GetInstance();
    const char started = 1;
    if (::write(report, &started, 1) != 1) ::_exit(3);
    for (std::uint32_t round = 1;; ++round) {
        g_round = round;
        tracking->AddEvent(kBatched, {"a", round});
        tracking->AddEvent(kBatched, {"b", round});
        if (tracking->SaveCollectedBatchableEvents() != 0) ::_exit(4);
        if (tracking->SendDeviceInfoEvent(1) != 1) ::_exit(5);
        errors->AddPending(57263, "x");
        errors->AddPending(57264, "y");
        errors->RemoveFirstPending();
        errors->RemoveFirstPending();
    }
}

// What is wrong with the folder's files, empty when each is absent or one whole save.
std::string CheckFiles(const std::string& folder) {
    std::vector<std::uint8_t> bytes;
    if (ovot::ReadWholeFile(folder + "/" + ovot::kBatchStoreFile, bytes, 1 << 20)) {
        ovot::BatchEntries entries;
        if (ovot::DecodeBatchStore(bytes.data(), bytes.size(), entries).result != 0)
            return "the batch store is cut";
        if (entries.size() != 2)
            return "the batch store holds " + std::to_string(entries.size()) + " entries";
        if (entries[0].second["sum"] != entries[1].second["sum"]) return "the batch store mixes two saves";
    }
    if (ovot::ReadWholeFile(folder + "/" + ovot::kUserDataFile, bytes, 1 << 20)) {
        const std::vector<std::string> lines = ovot::DecodeUserData(bytes.data(), bytes.size());
        if (lines.size() != 6 || lines[0] != "0" || lines[5] != "AT" || lines[4].rfind('l', 0) != 0)
            return "user_data.dat is cut";
    }
    bytes = SavedFilesKillReadBytes(folder + "/" + ovot::kPendingErrorsFile);
    if (std::filesystem::exists(folder + "/" + ovot::kPendingErrorsFile)) {
        if (bytes.size() < 4) return "the pending file has no count";
        const auto count = ovot::GetLittleEndian<std::uint32_t>(bytes.data());
        // A new file is 8000 zero bytes; a save holds its count's records.
        if (count > 2 || (bytes.size() != 4 + 8 * count && !(count == 0 && bytes.size() == 8000)))
            return "the pending file holds " + std::to_string(bytes.size()) + " bytes for " +
                   std::to_string(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto id = ovot::GetLittleEndian<std::uint32_t>(bytes.data() + 4 + 8 * i);
            if (id != 57263 && id != 57264) return "the pending file holds error " + std::to_string(id);
        }
    }
    return {};
}

TEST(SavedFilesKillTest, EachRewrittenFileIsAWholeSaveAfterAKillAtAnyInstant) {
    ovot::TrackingManager::ResetForTests();
    kesto_test::TempDir dir;
    const unsigned seed = std::random_device{}();
    std::printf("kill instants from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int killedSaving = 0;
    std::string written;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // Every other round may die during its start-up (which loads and rewrites the files too).
        ASSERT_NO_FATAL_FAILURE(
            ovot_test::RunUntilKilled([&dir](int report) { SaveForever(dir.Path(), report); },
                                      std::chrono::microseconds(delayUs(random)), round % 2 == 1, written));
        if (!written.empty()) ++killedSaving;
        ASSERT_EQ(CheckFiles(dir.Path()), "");
    }
    EXPECT_GT(killedSaving, 0);

    // A client started on what is left loads every file.
    ovot::TrackingHost host;
    host.userFolder = dir.Path();
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    EXPECT_FALSE(std::filesystem::exists(dir / ovot::kBatchStoreFile));
    EXPECT_LE(tracking->GetBatchedCount(), 2u);
    EXPECT_EQ(ovot::ErrorEventsManager::GetInstance()->GetPendingCount(), 0u);
    std::printf("%d of 200 rounds killed after their start-up\n", killedSaving);
    ovot::TrackingManager::ResetForTests();
}

}  // namespace
