#pragma once
// Test support for the worker-driven buildings: the town fixture with a
// mine, a workshop and plant templates added, the mine upgrade table read
// from a "mineralsourceupgrade.data" image, a wallet and building actions
// that record what the buildings ask, and a game clock set by the test.

#include <cstdint>
#include <string>
#include <vector>

#include "game/contracts/BuildingActions.h"
#include "game/contracts/Purse.h"
#include "game/map/tests/TownTestSupport.h"

namespace workertest {

constexpr int kMine = 3201;          // 3 x 3, no build clicks, capacity 5, 2 dwarves, 10 coins
constexpr int kBuildingMine = 3202;  // the same with 2 build clicks
constexpr int kBareMine = 3203;      // no upgrade data at all
constexpr int kWorkshop = 652;       // 2 x 2, 3 visits (and mana), 20 coins, 4 experience
constexpr int kRubyWorkshop = 653;   // pays 2 rubies, completion price 9
constexpr int kEmptyPlot = 336;
constexpr int kCarrot = 340;       // 2 x 2, grows 10 minutes, wilts 20 more, 7 coins, spell 50 %
constexpr int kGrowSpell = 77;     // kind 0 on carrots' template type
constexpr int kInstantSpell = 78;  // kind 4
constexpr int kBuildSpell = 79;    // kind 1

class FakeWallet : public game::IPurse {
public:
    int GetLevel() const override { return level; }
    bool HasEnoughEnergy(int amount) override { return energy >= amount; }
    bool HasEnoughMana(int amount) const override { return mana >= amount; }
    std::int32_t GetMoney(std::int32_t kind) const override { return kind == 0 ? coins : 0; }
    int GetPetFoodCount(int) const override { return 0; }
    // Energy, mana and coins; items are taken as given and kept nowhere.
    bool Apply(const game::PurseChange& change) override;
    int level = 12;
    int energy = 5;
    int mana = 0;
    int coins = 0;
};

class FakeActions : public game::IBuildingActions {
public:
    std::int64_t Now() const override { return now; }
    bool FindSpell(int spellId, game::SSpellInfo& out) const override;
    const CTemplateEntity* FindMinigame(int) const override { return nullptr; }
    void OpenMineUpgrade(game::CMapElement&) override { opened.push_back("mine upgrade"); }
    void OpenElementInfo(game::CMapElement&) override { opened.push_back("info"); }
    void ShowPopup(const char* textKey) override { opened.push_back(textKey); }
    void OpenPlantMarket(game::CMapElement&) override { opened.push_back("plant market"); }
    bool OpenMinigame(game::CMapElement&) override {
        opened.push_back("minigame");
        return true;
    }
    void PlaySound(const char* name) override { sounds.emplace_back(name); }
    void RandomDrops(game::CMapElement&, bool collectible, bool item) override {
        drops.push_back({collectible, item});
    }
    bool CastSpellFx(game::CMapElement&, int, std::function<void(bool, int)> done) override;

    // Game seconds past 2^32 (the shipped time ratio gets there), a little
    // after a multiple of it, so spans of a test's plants reach across it.
    std::int64_t now = (std::int64_t{1} << 33) + 100;
    int carrotType = 0;  // the target type of the growth spell
    std::vector<std::string> opened;
    std::vector<std::string> sounds;
    std::vector<std::pair<bool, bool>> drops;
    std::function<void(bool, int)> spellDone;
};

// The fakes the town's session holds, made before it.
struct WorkerFakes {
    FakeActions actions;
    FakeWallet wallet;
};

// The town with the building templates and the upgrade table; its session
// holds the fakes' building actions and wallet.
class WorkerTown : public WorkerFakes, public towntest::TownFixture {
public:
    // Its map's session holds `parts` beside the town's own fakes.
    explicit WorkerTown(const game::Session& parts = game::Session{});
    ~WorkerTown();
    // A record of `code` with its fields set by `edit` before the element is
    // made and added (not as a first placement).
    template <class Entity, class Edit>
    game::CMapElement* PlaceEdited(std::uint32_t code, int templateId, int column, int row, Edit edit) {
        auto record = Record(code, templateId, column, row);
        edit(static_cast<Entity&>(*record));
        return Map().AddElement(game::CMapElement::Create(*record, &Map()), false);
    }
};

}  // namespace workertest
