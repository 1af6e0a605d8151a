#pragma once
// Test support for the buildings on a timer: a fake game clock, a wallet
// with energy, a pantry, recording screens and a host that keeps both
// tracking values, over the town fixture with the timer templates added.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/contracts/ElementScreens.h"
#include "game/contracts/Purse.h"
#include "game/map/tests/TownTestSupport.h"

namespace timertest {

// Template ids.
constexpr int kTimeBased = 700;        // 2 build clicks, 10 minutes, 30 coins, 4 experience
constexpr int kTimeBasedGame = 701;    // the same, hosting minigame 900
constexpr int kTimeBasedRubies = 702;  // 1 build click, 10 minutes, 2 rubies
constexpr int kTimeBasedFree = 605;    // 1 build click, 10 minutes, 5 energy
constexpr int kCommunity = 800;        // 3 build clicks, 10 minutes, 20 coins, 3 experience, value 15
constexpr int kCommunityQuick = 801;   // 1 build click, otherwise as 800
constexpr int kCommunityRubies = 802;  // 2 build clicks, rewards 2 rubies
constexpr int kCommunityGame = 803;    // 2 build clicks, hosting minigame 900
constexpr int kBakery = 650;        // 2 build clicks, 6 experience, foods 4351, 4352 and 4399 (no template)
constexpr int kFoodBiscuit = 4351;  // 10 minutes, pet kind 1
constexpr int kFoodCake = 4352;     // 2 minutes, pet kind 3
constexpr int kFoodMissing = 4399;
constexpr int kMinigame = 900;
constexpr int kSpellFinish = 50;  // kind 1
constexpr int kSpellSpeed = 51;   // kind 3 for template type 7
// Game time past 2^32 s (the shipped time ratio gets there), 40 s before a
// multiple of 2^32: the first timers of a test run across it.
constexpr std::int64_t kStartSeconds = (std::int64_t{1} << 33) - 40;

// The pet food the purse holds.
struct FakePantry {
    int GetPetFoodCount(int id) const;
    std::map<int, int> food;
};

// The purse: energy and the pantry's pet food; it spends no pet food.
class FakeWallet : public game::IPurse {
public:
    explicit FakeWallet(FakePantry& pantry) : m_pantry(pantry) {}
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    bool HasEnoughEnergy(int amount) override {
        ++checks;
        return energy >= amount;
    }
    int GetPetFoodCount(int id) const override { return m_pantry.GetPetFoodCount(id); }
    int GetLevel() const override { return 10; }
    bool Apply(const game::PurseChange& change) override;
    int energy = 5;
    int checks = 0;

private:
    FakePantry& m_pantry;
};

struct Launch {
    const game::CMapElement* element;
    double start;
    int minutes;
    int minigameId;
};

class RecordingScreens : public game::IElementScreens {
public:
    void ShowInfoWindow(game::CMapElement& element) override { infoWindows.push_back(&element); }
    bool CanOpenMinigameLauncher() const override { return launcherMayOpen; }
    void OpenMinigameLauncher(const CTemplateEntity*, game::CMapElement& element, double start, int minutes,
                              int minigameId, int) override {
        launches.push_back({&element, start, minutes, minigameId});
    }
    void PushInauguration(const CTemplateEntity*, const std::string&, int, std::function<void()> confirm,
                          std::function<void()>) override {
        inaugurations.push_back(std::move(confirm));
    }
    void OpenPetFoodWindow(game::CBakery& bakery, int mode) override {
        petFoodWindows.emplace_back(&bakery, mode);
    }
    bool FindSpell(int spell, int& kind, int& target) const override;
    std::vector<game::CMapElement*> infoWindows;
    std::vector<Launch> launches;
    std::vector<std::function<void()>> inaugurations;
    std::vector<std::pair<game::CBakery*, int>> petFoodWindows;
    bool launcherMayOpen = true;
};

class TrackingHost : public game::IMapHost {
public:
    void SaveGame() override { ++saves; }
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int id, int v1, int v2) override { events.emplace_back(id, v1, v2); }
    int saves = 0;
    std::vector<std::tuple<int, int, int>> events;
};

// The game clock stands still unless moved.
class FakeClock {
public:
    FakeClock();
    ~FakeClock();
    static std::int64_t Seconds();
    void Advance(std::int64_t seconds);
};

class TimerTown {
public:
    // Its map's session holds `parts` beside the timer town's own fakes.
    explicit TimerTown(const game::Session& parts = game::Session{});
    ~TimerTown();
    // Made by the factory from a fresh record and placed for the first time.
    game::CMapElement* Build(std::uint32_t code, int templateId, int column = 4, int row = 4);
    // The element written with the record writer, read back and made anew
    // (the old one removed): what a save and a load do.
    game::CMapElement* SaveAndReload(game::CMapElement* element);
    game::CGameMap& Map() { return town.Map(); }

    FakeClock clock;
    RecordingScreens screens;
    TrackingHost host;
    FakePantry pantry;
    FakeWallet wallet{pantry};
    towntest::TownFixture town;
};

// A timed tap played out: the press, then `ms` of updates.
void Tap(game::CMapElement& element, int ms);

}  // namespace timertest
