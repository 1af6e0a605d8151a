#pragma once
// Fixtures of the pet tests: pet tables written from JSON with larktool's
// entity writer and loaded into their managers (the demo tables from data/,
// or a test's own), a game clock the test moves, and recording stand-ins for
// the player, the pet screen, the quests and tracking.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/contracts/QuestEvents.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/pets/PetData.h"
#include "game/pets/PetKeeper.h"
#include "game/pets/PetLocalPNManager.h"

namespace pettest {

struct Keeper : game::IPetKeeper {
    bool IsToyUnlocked(int toyId) const override { return unlocked.count(toyId) != 0; }
    int GetPlayerLevel() const override { return level; }
    int GetPetTutorialStep() const override { return step; }

    std::set<int> unlocked;
    int level = 10;
    int step = 100;
};

// What the care model told the screen, one line per call.
struct Screen : game::IPetCareListener {
    void RefreshGauges() override { ++gaugeRefreshes; }
    void RequestNaming() override { calls.push_back("naming"); }
    void SetTutorialStep(int step) override { calls.push_back("step " + std::to_string(step)); }
    void AdvanceTutorial() override { calls.push_back("advance"); }
    void ReloadModel() override { calls.push_back("model"); }
    void RefreshTownSprite() override { calls.push_back("town sprite"); }

    std::vector<std::string> calls;
    int gaugeRefreshes = 0;
};

struct Quests : game::IQuestEvents {
    void NotifyEvent(int kind, int objectId, int value) override {
        events.push_back({kind, objectId, value});
    }
    std::vector<std::vector<int>> events;
};

struct Tracking : game::ITrackingServices {
    void SetupEventParameters(const std::string&, const std::string&) override {}
    void Update() override {}
    void OnApplicationPause() override {}
    void SendEvent(int eventId, const std::vector<std::int64_t>& values) override {
        std::vector<std::int64_t> event{eventId};
        event.insert(event.end(), values.begin(), values.end());
        events.push_back(event);
    }
    std::vector<std::vector<std::int64_t>> events;
};

// Loads a table description (the records of one or more tables) into the
// managers of its records' tags.
void LoadTables(const std::string& json);
// Loads every data/tables/pet*.json and the price table.
void LoadDemoTables();
// The entity readers and a wall clock at `seconds` that SetNow moves (what
// PetTest sets up); StopPetTables deletes the pet managers and the tables.
void StartPetTables(std::int64_t seconds);
void StopPetTables();
void SetNow(std::int64_t seconds);

// A fresh set of pet managers, the template and price tables, the entity
// readers and a wall clock at kStart seconds that the test moves, read by
// the clock of no configuration (ratio 1).
class PetTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStart = 1000000;

    void SetUp() override;
    void TearDown() override;
    static void SetNow(std::int64_t seconds) { pettest::SetNow(seconds); }
    static std::int64_t Now();
    static const game::GameClock& Clock() { return game::NullGameClock(); }
};

}  // namespace pettest
