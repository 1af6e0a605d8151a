/*
 * Fills the shared template manager with mines, workshops and plants, and loads a small mine
 * upgrade table, so that a test can place worker-driven buildings whose numbers are known. The
 * town's constructor does this once its base fixture stands, and its destructor takes the upgrade
 * manager and the entity readers down again. While a test runs, buildings charge and pay through
 * the wallet, which keeps running balances, and ask the actions for spells, which answer from
 * fixed ids.
 */
#include "game/map/tests/WorkerBuildingSupport.h"

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMineralSourceTemplateEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "game/map/WorkerBuildingKinds.h"

namespace workertest {

namespace {

// The one size serves both sides, so 3 gives a 3 x 3 footprint. The caller fills in the other
// fields before inserting the template.
template <class T>
std::shared_ptr<T> Template(int id, int size) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSizeX(static_cast<int16_t>(size));
    t->SetSizeY(static_cast<int16_t>(size));
    return t;
}

// Levels 0 to 2 of the two upgradable mines: target, capacity, bonus.
void LoadUpgradeTable() {
    // kBareMine has no row on purpose of its role: it stands for a mine that the table does not
    // know.
    const struct {
        int id;
        int mine;
        int level;
        int target;
        int capacity;
        float bonus;
    } rows[] = {{1, kMine, 0, 3, 6, 10.0f},         {2, kMine, 1, 6, 8, 25.0f},
                {3, kMine, 2, 10, 10, 50.0f},       {4, kBuildingMine, 0, 3, 6, 10.0f},
                {5, kBuildingMine, 1, 6, 8, 25.0f}, {6, kBuildingMine, 2, 10, 10, 50.0f}};
    CEntityRWRegistry::ResetForTests();
    RegisterGameEntityReaders();
    // The rows are written through the registry and read back by the manager, so the readers must
    // be registered before this point.
    CRecordBufferOutput file;
    for (const auto& r : rows) {
        CMineralSourceUpgradeEntity u;
        u.SetId(r.id);
        u.SetMineTemplateId(r.mine);
        u.SetLevel(r.level);
        u.SetUpgradeTarget(r.target);
        u.SetStepsPerCollection(r.capacity);
        u.SetFloat1(r.bonus);
        CEntityRWRegistry::GetInstance().Write(file, u, kHeadIdSave);
    }
    CRecordBufferInput in(file.Bytes());
    MineralSourceUpgradeDataTemplateManager::CreateInstance()->Load(in);
}

}  // namespace

// Amounts are signed, so a charge arrives as a negative change. False means that the wallet does
// not handle the entry at all, not that the balance was too low.
bool FakeWallet::Apply(const game::PurseChange& change) {
    switch (change.entry) {
        case game::PurseEntry::kEnergy:
            energy += change.amount;
            return true;
        case game::PurseEntry::kMana:
            mana += change.amount;
            return true;
        case game::PurseEntry::kMoney:
            // Coins stop at 0: 5 coins and a change of -8 leave 0, not -3. Another money kind is
            // accepted but not kept, which agrees with GetMoney answering 0 for it.
            if (change.id == 0) coins = std::max(coins + change.amount, 0);
            return true;
        case game::PurseEntry::kInventoryItem:
            return true;
        default:
            return false;
    }
}

// An unknown spell leaves `out` untouched. `carrotType` is read at each call, so a test may set it
// after the town is made.
bool FakeActions::FindSpell(int spellId, game::SSpellInfo& out) const {
    if (spellId == kGrowSpell)
        out = {0, carrotType};
    else if (spellId == kInstantSpell)
        out = {4, -1};
    else if (spellId == kBuildSpell)
        out = {1, -1};
    else
        return false;
    return true;
}

// The callback is held, not run: the test decides when the spell ends by calling `spellDone`. A
// second cast replaces the first callback.
bool FakeActions::CastSpellFx(game::CMapElement&, int, std::function<void(bool, int)> done) {
    spellDone = std::move(done);
    return true;
}

WorkerTown::WorkerTown(const game::Session& parts)
    : TownFixture(towntest::Overlay(parts, game::Session{.buildingActions = actions, .purse = wallet})) {
    CTemplateManager& templates = *CTemplateManager::GetInstance();
    for (int id : {kMine, kBuildingMine, kBareMine}) {
        auto mine = Template<CMineralSourceTemplateEntity>(id, 3);
        mine->SetBuildClicks(static_cast<int8_t>(id == kBuildingMine ? 2 : 0));
        // Differs from the 6 that level 0 has in the upgrade table, so a test can tell which of
        // the two a mine uses.
        mine->SetStepsPerCollection(5);
        mine->SetShort1(2);
        mine->SetMineInt1(10);
        mine->SetMineInt2(0);
        mine->SetCollectXp(3);
        templates.Insert(id, mine);
    }
    for (int id : {kWorkshop, kRubyWorkshop}) {
        auto workshop = Template<CResourceBuildingTemplateEntity>(id, 2);
        workshop->SetBuildSteps(0);
        workshop->SetManaCost(3);
        workshop->SetProductMoneyKind(id == kRubyWorkshop ? 1 : 0);
        workshop->SetProductAmount(id == kRubyWorkshop ? 2 : 20);
        // Both workshops carry the price 9, so a missing price for the ruby one comes from its
        // money kind.
        workshop->SetBuildingInt1(9);
        workshop->SetCollectXp(4);
        templates.Insert(id, workshop);
    }
    for (int id : {kEmptyPlot, kCarrot}) {
        auto plant = Template<CPlantTemplateEntity>(id, 2);
        plant->SetGrowMinutes(id == kCarrot ? 10 : 0);
        plant->SetWiltMinutes(20);
        plant->SetHarvestAmount(7);
        plant->SetHarvestMoneyKind(0);
        plant->SetGrowthSpellPercent(50);
        plant->SetCollectXp(2);
        templates.Insert(id, plant);
    }
    LoadUpgradeTable();
    game::RegisterWorkerBuildingKinds();
}

// Leaves the registry empty, so whoever runs next must register the readers it needs.
WorkerTown::~WorkerTown() {
    MineralSourceUpgradeDataTemplateManager::DestroyInstance();
    CEntityRWRegistry::ResetForTests();
}

}  // namespace workertest
