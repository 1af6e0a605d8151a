#pragma once
// Fixtures of the content-pack tests: packs, and template tables written
// with the entity writers (their folders are kesto_test::TempDir).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/Pack.h"
#include "game/onlinecore/PackCache.h"
#include "game/onlinecore/PackManager.h"

class CEntity;

namespace packtest {

// A valid packed pack (received, unpacked, ending in 2100) whose library
// holds `entries` (name, bytes).
game::DLC::PackContent MakePack(
    const std::string& name, uint32_t id, uint32_t version, uint32_t kind,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries = {});
// Writes the packs' files and their list into `folder` (ends in '/') through
// the cache writer.
void WriteCache(const std::string& folder, std::vector<game::DLC::PackContent> packs);

// The records of `entities` as one table file (head id 4).
std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities);

// Today as the packs see it: 2027-03-15.
game::DLC::PackDate FixedToday();

// The pack worker's job, as a session's job runner: each launch is counted,
// and the run goes on until the test finishes it.
class CountingJobRunner : public game::DLC::IPackJobRunner {
public:
    bool Launch(game::DLC::DLCThreadManager&) override {
        ++launches;
        return true;
    }
    int launches = 0;
};

// Every tracking event, in order.
struct RecordingTracking : game::ITrackingServices {
    void SetupEventParameters(const std::string&, const std::string&) override {}
    void SendEvent(int, const std::vector<std::int64_t>&) override {}
    void SendEventValues(int eventId, const std::vector<game::TrackingValue>& values) override {
        events.emplace_back(eventId, values);
    }
    void Update() override {}
    void OnApplicationPause() override {}
    std::vector<std::pair<int, std::vector<game::TrackingValue>>> events;
};

// What the pack manager tells its host; the game time is set by the test.
struct RecordingHost : game::DLC::IPackHost {
    void OnPackMounted(const game::DLC::Pack& pack, bool reload) override {
        mounted.push_back(pack.name + (reload ? "+" : ""));
    }
    void AddPackWaitingForReload() override { ++waiting; }
    uint32_t GetGameTime() override { return gameTime; }
    void GetBackgroundTimes(uint64_t& p, uint64_t& r) override {
        p = paused;
        r = resumed;
    }
    int GetTrackingLevel() override { return 12; }
    game::ITrackingServices& Tracking() override { return tracking; }

    std::vector<std::string> mounted;
    int waiting = 0;
    std::atomic<uint32_t> gameTime{0};
    // Back to the state of a new host.
    void Reset() {
        mounted.clear();
        waiting = 0;
        gameTime = 0;
        paused = resumed = 0;
        tracking.events.clear();
    }
    uint64_t paused = 0, resumed = 0;
    RecordingTracking tracking;
};

}  // namespace packtest
