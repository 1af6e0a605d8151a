/*
 * Gives each quest test a fresh set of the global state the game relies on: the shell over a
 * temporary folder, the time source, the entity readers, the tables, the player and the session
 * tracking. SetUp clears leftovers, creates the tables empty and ends with a new quest manager;
 * TearDown takes everything down again, users before what they use. Between the two a test fills
 * the tables through the Add methods and then lets the manager load or update its quests. Tests
 * that need a map call MakeTown first and PlaceDecorations after it, since the latter works on the
 * map and the factory entry made there.
 */
#include "game/quests/tests/QuestTestSupport.h"

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/System.h"

namespace questtest {

namespace {

// Inherits the base constructors and overrides nothing, so a decoration on the test map behaves
// just as the base class does.
class PlainElement : public game::CMapElement {
public:
    using CMapElement::CMapElement;
};

std::unique_ptr<game::CMapElement> MakePlain(const CMapElementEntity& record, game::CGameMap* map,
                                             const game::SElementMakeContext&) {
    return std::make_unique<PlainElement>(record, map);
}

// Runs before and after each test, also when some tables do not exist: the templates come with
// MakeTown and the market prices with the first Price call, not with SetUp.
void DestroyTables() {
    TQuestTemplateManager::DestroyInstance();
    TTaskTemplateManager::DestroyInstance();
    TConditionTemplateManager::DestroyInstance();
    TElementRewardManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
}

}  // namespace

int FakeTracking::Count(int id) const {
    int n = 0;
    // The comparison counts as 0 or 1, so for events 5, 7, 5 the count of 5 is 2.
    for (const auto& e : events) n += e.first == id;
    return n;
}

// Searches from the newest event backwards. An event sent without values also gives an empty list;
// Count tells the two cases apart.
std::vector<int64_t> FakeTracking::Last(int id) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->first == id) return it->second;
    return {};
}

// Appends to the list and keeps what the caller already has in it; an unknown subcategory adds
// nothing.
void FakeMarket::CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const {
    auto it = unlocked.find(subcategory);
    if (it != unlocked.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void FakeMarket::Price(int templateId, int currency, int regularCurrency, int price, int subcategory) {
    // CreateInstance rather than GetInstance, as SetUp does not make this table.
    TMarketPriceManager* table = TMarketPriceManager::CreateInstance();
    auto record = std::make_shared<CMarketPriceEntity>();
    // Ids follow the table size: 1 for the first record, 2 for the second. They stay unique while
    // rows are added here and none are removed.
    const int id = static_cast<int>(table->GetItems().size()) + 1;
    record->SetId(id);
    record->SetTemplateId(templateId);
    record->SetCurrency(currency);
    record->SetRegularCurrency(regularCurrency);
    record->SetPrice(price);
    record->SetSubcategory(subcategory);
    table->Insert(id, record);
}

// Currency 0 at a price of 10. Naming a template twice leaves the sale set as it was but adds a
// second price record.
void FakeMarket::SellForCoins(std::initializer_list<int> ids) {
    for (int id : ids) {
        onSale.insert(id);
        Price(id, 0, 0, 10);
    }
}

// Defined here because the header just declares CPlayer and CGameMap, and destroying the
// unique_ptr members needs the full types.
QuestTest::QuestTest() = default;
QuestTest::~QuestTest() = default;

void QuestTest::SetUp() {
    // With an empty path the shell's folder would become "/", and the tests would write into the
    // root of the file system.
    ASSERT_FALSE(m_dir.Path().empty());
    m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
    kesto::System::SetShell(m_shell.get());
    // The constant counts seconds and the clock milliseconds: 1000000 becomes 1000000000.
    g_nowMs = kStart * 1000;
    kesto::SystemImpl::SetTimeSource(&Now);
    CEntityRWRegistry::ResetForTests();
    RegisterGameEntityReaders();
    DestroyTables();
    TQuestTemplateManager::CreateInstance();
    TTaskTemplateManager::CreateInstance();
    TConditionTemplateManager::CreateInstance();
    TElementRewardManager::CreateInstance();
    CPlayer::ResetForTests();
    // No pointer is kept; TearDown ends this object through DestroyInstance.
    new game::common::SessionTrackingMgr(0);
    m_player = std::make_unique<CPlayer>();
    m_player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
    m_player->GetRecord().SetLevel(1);
    RestartManager();
}

void QuestTest::TearDown() {
    m_quests.reset();
    m_map.reset();
    game::CElementFactory::ResetForTests();
    m_player.reset();
    game::common::SessionTrackingMgr::DestroyInstance();
    DestroyTables();
    CEntityRWRegistry::ResetForTests();
    kesto::SystemImpl::SetTimeSource(nullptr);
    // The fixture owns the shell, so the global pointer has to be cleared before the fixture is
    // destroyed.
    kesto::System::SetShell(nullptr);
}

void QuestTest::AddTask(int id, int kind, int target, int object, int skipPrice, int trackingValue) {
    auto task = std::make_shared<CTaskTemplateEntity>();
    task->SetId(id);
    // The record stores the kind in 8 signed bits, so it has to lie between -128 and 127.
    task->SetKind(static_cast<int8_t>(kind));
    task->SetTargetCount(target);
    task->SetTargetObjectId(object);
    task->SetSkipPricePerUnit(skipPrice);
    task->SetTrackingValue(trackingValue);
    TTaskTemplateManager::GetInstance()->Insert(id, task);
}

void QuestTest::AddCondition(int id, int kind, int value, int param) {
    auto condition = std::make_shared<CConditionTemplateEntity>();
    condition->SetId(id);
    condition->SetKind(static_cast<int8_t>(kind));
    condition->SetValue(value);
    condition->SetParam(param);
    TConditionTemplateManager::GetInstance()->Insert(id, condition);
}

CQuestTemplateEntity& QuestTest::AddQuest(int id, std::vector<int32_t> tasks, std::vector<int32_t> conditions,
                                          std::vector<int> rewards) {
    auto quest = std::make_shared<CQuestTemplateEntity>();
    quest->SetId(id);
    quest->SetTitleKey("STR_QUEST_" + std::to_string(id));
    quest->SetTrackingName("quest" + std::to_string(id));
    quest->m_taskIds = std::move(tasks);
    quest->m_conditionIds = std::move(conditions);
    // Fills a short list with zeros and cuts a long one, so the four reads below stay in range:
    // {5} gives 5 coins and nothing else.
    rewards.resize(4, 0);
    quest->SetRewardCoins(rewards[0]);
    quest->SetRewardRubies(rewards[1]);
    quest->SetRewardMana(rewards[2]);
    quest->SetRewardExperience(rewards[3]);
    TQuestTemplateManager::GetInstance()->Insert(id, quest);
    // The table shares the record, so a test can go on changing the row through this reference
    // until the tables are destroyed.
    return *quest;
}

void QuestTest::RestartManager() {
    // Ends the old manager first; assignment alone would construct the new one while the old one
    // still exists.
    m_quests.reset();
    m_quests = std::make_unique<CQuestManager>();
    m_quests->SetServices({&m_host, &m_tracking, &m_session});
}

void QuestTest::MakeTown(int visitMode) {
    CTemplateManager* templates = CTemplateManager::CreateInstance();
    for (int id : {kDecoration, kOtherDecoration}) {
        auto decoration = std::make_shared<CDecorationTemplateEntity>();
        decoration->SetId(id);
        decoration->SetSizeX(1);
        decoration->SetSizeY(1);
        templates->Insert(id, decoration);
    }
    // Has to be registered before PlaceDecorations asks the factory for elements with this tag.
    game::CElementFactory::Register(MakeEntityTag("DECO"), &MakePlain);
    m_map = std::make_unique<game::CGameMap>(m_session, 800.0f, 600.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    m_map->CreateMapObjects(town, nullptr, true);
    m_visit.mode = visitMode;
    m_map->SetTownState(&m_visit);
}

void QuestTest::PlaceDecorations(int templateId, int count) {
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECO"));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        ASSERT_NE(record, nullptr);
        record->SetTemplateId(templateId);
        // Columns and rows lie two tiles apart, which leaves a free tile between the 1 x 1
        // decorations. Number 19 lands on (2, 2), as 19 % 18 and 19 / 18 are both 1. The largest x
        // is 34, and y stays inside the 40 tiles for the first 360 decorations. The counter runs
        // on between calls, so a second call does not build over the first.
        record->SetTileX(2 * (m_nextTile % 18));
        record->SetTileY(2 * (m_nextTile / 18));
        ++m_nextTile;
        ASSERT_NE(m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), false), nullptr);
    }
}

std::vector<int32_t> QuestTest::Progress(int questId) {
    const CQuestStatusEntity* status = m_quests->FindQuestStatus(questId);
    // An absent status gives an empty list, so a comparison fails with a readable message instead
    // of a crash.
    return status != nullptr ? status->m_taskProgress : std::vector<int32_t>{};
}

}  // namespace questtest
