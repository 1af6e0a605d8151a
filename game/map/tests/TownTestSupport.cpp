#include "game/map/tests/TownTestSupport.h"

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWildThingTemplateEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/Session.h"
#include "game/map/ElementFactory.h"

namespace towntest {

namespace {

constexpr int kMinigameTemplate = 900;

template <class T>
std::shared_ptr<T> MapTemplate(int id, int width, int height) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSizeX(static_cast<int16_t>(width));
    t->SetSizeY(static_cast<int16_t>(height));
    t->SetCategory(id / 100);
    return t;
}

void FillTemplates(CTemplateManager& templates) {
    for (int id : {kHouse, kMinigameHouse, kQuickHouse}) {
        auto house = MapTemplate<CProductionBuildingTemplateEntity>(id, 2, 2);
        house->SetBuildSteps(id == kQuickHouse ? 1 : 3);
        house->SetPopulation(5);
        templates.Insert(id, house);
    }
    auto decoration = MapTemplate<CDecorationTemplateEntity>(kDecoration, 1, 1);
    decoration->SetBonusPercent(10);
    decoration->SetBonusRadius(2);
    templates.Insert(kDecoration, decoration);
    auto wide = MapTemplate<CDecorationTemplateEntity>(kWideDecoration, 2, 2);
    wide->SetBonusPercent(5);
    wide->SetBonusRadius(2);
    templates.Insert(kWideDecoration, wide);
    templates.Insert(kLog, MapTemplate<CWildThingTemplateEntity>(kLog, 3, 1));
    auto wonder = MapTemplate<CWonderTemplateEntity>(kWonder, 2, 2);
    wonder->SetBonus(7);
    wonder->SetBonusRange(1);
    templates.Insert(kWonder, wonder);
    auto minigame = std::make_shared<CTemplateEntity>();
    minigame->SetId(kMinigameTemplate);
    templates.Insert(kMinigameTemplate, minigame);
}

std::unique_ptr<game::CMapElement> MakePlain(const CMapElementEntity& record, game::CGameMap* map,
                                             const game::SElementMakeContext&) {
    return std::make_unique<PlainElement>(record, map);
}

std::unique_ptr<game::CMapElement> MakeHouse(const CMapElementEntity& record, game::CGameMap* map,
                                             const game::SElementMakeContext&) {
    return std::make_unique<StepHouse>(record, map, record.GetTemplateId() == kMinigameHouse);
}

}  // namespace

StepHouse::StepHouse(const CMapElementEntity& record, game::CGameMap* map, bool minigame)
    : CConstructable(record, map) {
    if (minigame) SetMinigameTemplate(CTemplateManager::GetInstance()->GetItemById(kMinigameTemplate).get());
}

int StepHouse::GetConstructionStep() const {
    return static_cast<const CHouseEntity&>(GetEntity()).GetConstructionStep();
}

void StepHouse::IncreaseCostructionStep() {
    auto& record = static_cast<CHouseEntity&>(GetEntityForEdit());
    record.SetConstructionStep(static_cast<int8_t>(record.GetConstructionStep() + 1));
}

int StepHouse::GetBuildClicks() const {
    const auto* t = dynamic_cast<const CBuildingTemplateEntity*>(GetTemplateEntity());
    return t != nullptr ? t->GetBuildSteps() : 0;
}

game::CVisualMapObject::_StatusDescription StepHouse::GetStatusDescription() const {
    _StatusDescription d;
    d.total = 3000;
    d.actionPoint = 1000;
    return d;
}

void StepHouse::OnDefaultClick(EEventScheduling stage) {
    stages.push_back(stage);
    if (stage == kClickStart) {
        pendingClickState = 1;
    } else if (stage == kClickActionPoint) {
        GiveBuildClickReward(GetPosition());
        pendingClickState = 2;
    } else {
        DoBuildStep();
        pendingClickState = 0;
    }
}

int FakePlayer::GetAchievementProgress(int id) const {
    const auto it = achievements.find(id);
    return it != achievements.end() ? it->second : 0;
}

bool FakeMarket::FindPrice(int templateId, int& kind, int& amount) const {
    const auto it = prices.find(templateId);
    if (it == prices.end()) return false;
    kind = it->second.first;
    amount = it->second.second;
    return true;
}

int RecordingIcons::Total(int kind) const {
    int total = 0;
    for (const Icon& icon : icons) {
        if (icon.kind == kind) total += icon.amount;
    }
    return total;
}

bool LandRect::IsAreaOnGround(const game::CVisualMapObject*, int column, int row, int columns,
                              int rows) const {
    return column >= m_c && row >= m_r && column + columns <= m_c + m_w && row + rows <= m_r + m_h;
}

TownFixture::TownFixture(std::unique_ptr<game::IGroundMap> ground, TownExtras extras)
    : session{.itemDrops = drops,
              .marketPrices = market,
              .purse = extras.purse != nullptr ? *extras.purse : game::NullPurse(),
              .questEvents = extras.questEvents != nullptr ? *extras.questEvents : quests,
              .townPlayer = player} {
    FillTemplates(*CTemplateManager::CreateInstance());
    game::CElementFactory::Register(MakeEntityTag("HOUS"), &MakeHouse);
    for (std::uint32_t code : {MakeEntityTag("DECO"), MakeEntityTag("WILD"), MakeEntityTag("WOND")}) {
        game::CElementFactory::Register(code, &MakePlain);
    }
    m_map = std::make_unique<game::CGameMap>(session, 800.0f, 600.0f);
    CMapStateEntity town;
    town.SetMapWidth(40);
    town.SetMapHeight(40);
    town.SetTownName("Brook");
    m_map->CreateMapObjects(town, std::move(ground), true);
    m_map->SetTownState(&visit);
}

TownFixture::~TownFixture() {
    m_map.reset();
    game::CElementFactory::ResetForTests();
    CTemplateManager::DestroyInstance();
}

std::unique_ptr<CMapElementEntity> TownFixture::Record(std::uint32_t code, int templateId, int column,
                                                       int row, int id) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(code);
    auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
    if (record == nullptr) return nullptr;
    entity.release();
    std::unique_ptr<CMapElementEntity> result(record);
    result->SetTemplateId(templateId);
    result->SetTileX(column);
    result->SetTileY(row);
    result->SetElementId(id);
    return result;
}

game::CMapElement* TownFixture::Place(std::uint32_t code, int templateId, int column, int row, int id,
                                      bool firstPlacement) {
    const std::unique_ptr<CMapElementEntity> record = Record(code, templateId, column, row, id);
    if (record == nullptr) return nullptr;
    return m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), firstPlacement);
}

}  // namespace towntest
