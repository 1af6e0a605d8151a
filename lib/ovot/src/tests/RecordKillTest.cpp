// Events recorded by a process that is killed at random instants and
// started again on the same folder: every event whose recording returned is
// read back once, in order, and nothing torn stands in the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
#include "lib/ovot/src/tests/KilledChild.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kNumbered = 800;
constexpr const char* kRecordKillConfiguration =
    R"({"events": {"800": {"name": "numbered", "params": [{"p": "n"}]}}})";
constexpr const char* kRecordKillClientId = "2000:7:1.2.3:ios:appstore";

ovot::TrackingManager* StartClient(const std::string& folder) {
    ovot::TrackingHost host;
    host.userFolder = folder;
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    const std::string text = kRecordKillConfiguration;
    return tracking->Init(kRecordKillClientId, text.data(), text.size()) == 0 ? tracking : nullptr;
}

// Records numbers from `first` on, telling `report` each one recorded.
[[noreturn]] void RecordForever(const std::string& folder, std::uint32_t first, int report) {
    ovot::TrackingManager* tracking = StartClient(folder);
    if (tracking == nullptr) ::_exit(2);
    for (std::uint32_t n = first;; ++n) {
        if (tracking->AddEvent(kNumbered, {ovot::EventValue(n)}) != 0) ::_exit(3);
        if (::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
}

TEST(RecordKillTest, EveryRecordedEventSurvivesAKillAtAnyInstant) {
    ovot::TrackingManager::ResetForTests();
    kesto_test::TempDir dir;
    const unsigned seed = std::random_device{}();
    std::printf("kill instants from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    std::vector<std::uint32_t> reported;
    std::string written;
    for (std::uint32_t round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // A round's numbers start past any the previous one may have recorded unreported. The
        // last round's delay runs from its first report, so a machine too busy for any child to
        // get past its start-up in time still has events to read back.
        ASSERT_NO_FATAL_FAILURE(ovot_test::RunUntilKilled(
            [&dir, round](int report) { RecordForever(dir.Path(), round * 1000000 + 1, report); },
            std::chrono::microseconds(delayUs(random)), round == 199, written));
        for (std::size_t at = 0; at + sizeof(std::uint32_t) <= written.size(); at += sizeof(std::uint32_t)) {
            std::uint32_t n = 0;
            std::memcpy(&n, written.data() + at, sizeof n);
            reported.push_back(n);
        }
    }

    ASSERT_NE(StartClient(dir.Path()), nullptr);
    const std::vector<Json::Value> events = ovot_test::ReadBackRecords(dir / ovot::kWriteEventsFile);
    std::set<std::uint32_t> found;
    std::uint32_t previous = 0;
    for (const Json::Value& event : events) {
        ASSERT_EQ(ovot_test::ReadErrorOf(event), 0) << event.toStyledString() << "seed " << seed;
        // Each start's launch and device events stand between the rounds.
        if (event["type"].asInt() != kNumbered) continue;
        const std::uint32_t number = event["data"]["n"].asUInt();
        ASSERT_GT(number, previous) << "out of order or twice, seed " << seed;
        previous = number;
        found.insert(number);
    }
    for (std::uint32_t number : reported)
        ASSERT_EQ(found.count(number), 1u) << number << " lost, seed " << seed;
    std::printf("%zu events reported, %zu read back\n", reported.size(), found.size());
    EXPECT_GT(reported.size(), 0u);
    ovot::TrackingManager::ResetForTests();
}

}  // namespace
