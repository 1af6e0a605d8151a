/*
 * Builds a small, self-contained town for tests: a template set, element makers, a session of
 * fakes and a live map. The fixture constructor overlays the caller's services on its own fakes,
 * fills the template manager, registers makers by entity tag, and then creates the map. Tests call
 * Place, which turns a tag and tile into a record and then into a map element. The template
 * manager and the element factory are process-wide state, so the destructor clears both, and only
 * one fixture should be alive at a time.
 */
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

// Key under which FillTemplates stores the bare template that minigame houses look up; it must
// differ from the ids of the placeable templates.
constexpr int kMinigameTemplate = 900;

// Makes a template with the fields shared by the placeable kinds. The category comes from integer
// division of the id, so an id of 312 would land in category 3; choosing a new id therefore also
// chooses its category. Sizes are narrowed to 16 bits.
template <class T>
std::shared_ptr<T> MapTemplate(int id, int width, int height) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSizeX(static_cast<int16_t>(width));
    t->SetSizeY(static_cast<int16_t>(height));
    t->SetCategory(id / 100);
    return t;
}

// Inserts each template under the same id it carries, so a lookup by a record's template id finds
// matching data. It must run before a minigame house is built, because the StepHouse constructor
// reads from the manager.
void FillTemplates(CTemplateManager& templates) {
    for (int id : {kHouse, kMinigameHouse, kQuickHouse}) {
        auto house = MapTemplate<CProductionBuildingTemplateEntity>(id, 2, 2);
        // The quick house has a single build step, so tests can reach the end of construction
        // without repeating clicks; the other two take three.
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
    // A plain CTemplateEntity is enough here: it gets an id only, with no size or category, since
    // no element is placed from it.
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
    // The template id in the record alone decides whether a house has a minigame; kHouse and
    // kQuickHouse records take the same path with the flag false.
    return std::make_unique<StepHouse>(record, map, record.GetTemplateId() == kMinigameHouse);
}

}  // namespace

StepHouse::StepHouse(const CMapElementEntity& record, game::CGameMap* map, bool minigame)
    : CConstructable(record, map) {
    // Hands over a raw pointer while the manager's shared_ptr keeps the template, so the manager
    // has to outlive the houses. The fixture's destructor order depends on this.
    if (minigame) SetMinigameTemplate(CTemplateManager::GetInstance()->GetItemById(kMinigameTemplate).get());
}

int StepHouse::GetConstructionStep() const {
    // The unchecked cast relies on the record being a CHouseEntity, which is why MakeHouse is
    // registered for the HOUS tag alone.
    return static_cast<const CHouseEntity&>(GetEntity()).GetConstructionStep();
}

void StepHouse::IncreaseCostructionStep() {
    // Goes through GetEntityForEdit, since the step lives in the record and not in this object;
    // GetConstructionStep then reads the new value back.
    auto& record = static_cast<CHouseEntity&>(GetEntityForEdit());
    record.SetConstructionStep(static_cast<int8_t>(record.GetConstructionStep() + 1));
}

int StepHouse::GetBuildClicks() const {
    // The pointer form of dynamic_cast gives null both for a missing template and for one that is
    // not a building, and either case counts as zero clicks.
    const auto* t = dynamic_cast<const CBuildingTemplateEntity*>(GetTemplateEntity());
    return t != nullptr ? t->GetBuildSteps() : 0;
}

// Fixed timings, with the action point a third of the way through the total, give tests known
// moments to step the clock to.
game::CVisualMapObject::_StatusDescription StepHouse::GetStatusDescription() const {
    _StatusDescription d;
    d.total = 3000;
    d.actionPoint = 1000;
    return d;
}

// Logs every stage in arrival order, then acts on it. A full click moves pendingClickState 0, 1,
// 2, 0: the reward is given at the action point, and the build step waits for the closing stage.
// Any stage other than the first two is treated as the closing one.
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
    // Uses find because operator[] cannot be called on a const map; an id that was never set reads
    // as zero progress.
    const auto it = achievements.find(id);
    return it != achievements.end() ? it->second : 0;
}

// Writes kind and amount only when a price exists; on false the caller's variables keep their old
// values.
bool FakeMarket::FindPrice(int templateId, int& kind, int& amount) const {
    const auto it = prices.find(templateId);
    if (it == prices.end()) return false;
    kind = it->second.first;
    amount = it->second.second;
    return true;
}

// Sums amounts for one kind: icons of (kind 1, 5), (kind 2, 3) and (kind 1, 4) give 9 for kind 1.
// No match gives 0.
int RecordingIcons::Total(int kind) const {
    int total = 0;
    for (const Icon& icon : icons) {
        if (icon.kind == kind) total += icon.amount;
    }
    return total;
}

bool LandRect::IsAreaOnGround(const game::CVisualMapObject*, int column, int row, int columns,
                              int rows) const {
    // The whole footprint must fit, with the far edges exclusive. With m_c = 0 and m_w = 10, a
    // two-wide object fits at column 8 (8 + 2 <= 10) but not at column 9.
    return column >= m_c && row >= m_r && column + columns <= m_c + m_w && row + rows <= m_r + m_h;
}

namespace {

// Tells "not supplied" by address: a service that is the shared null object counts as unset and
// yields to base. This needs the null accessor to return the same object on every call. A caller
// cannot force a null service over a base fake, because the two cases look alike.
template <class T, class Null>
T& Pick(T& parts, T& base, Null& null) {
    return &parts != &null ? parts : base;
}

}  // namespace

// Merges two sessions service by service, with parts winning wherever it holds a real one. If
// neither side sets a service, the base's default stays. The result holds references, so the
// Session arguments may be temporaries, but the services behind them must outlive the result.
game::Session Overlay(const game::Session& parts, const game::Session& base) {
    using namespace game;
    // Designated initializers must follow the declaration order in Session. A service added there
    // needs a line here too, or an override passed in parts would not reach the result.
    return Session{
        .adBanner = Pick(parts.adBanner, base.adBanner, NullAdBanner()),
        .buildingActions = Pick(parts.buildingActions, base.buildingActions, NullBuildingActions()),
        .buyStateMaker = Pick(parts.buyStateMaker, base.buyStateMaker, NullBuyStateMaker()),
        .clock = Pick(parts.clock, base.clock, NullGameClock()),
        .coppaAccessor = Pick(parts.coppaAccessor, base.coppaAccessor, NullCoppaAccessor()),
        .elementBarMaker = Pick(parts.elementBarMaker, base.elementBarMaker, NullElementBarMaker()),
        .elementScreens = Pick(parts.elementScreens, base.elementScreens, NullElementScreens()),
        .explorationHost = Pick(parts.explorationHost, base.explorationHost, NullExplorationHost()),
        .fairyManager = Pick(parts.fairyManager, base.fairyManager, NullFairyManager()),
        .flyingIcons = Pick(parts.flyingIcons, base.flyingIcons, NullFlyingIcons()),
        .fontHost = Pick(parts.fontHost, base.fontHost, NullFontHost()),
        .fontText = Pick(parts.fontText, base.fontText, NullFontText()),
        .friendCache = Pick(parts.friendCache, base.friendCache, NullFriendCache()),
        .friendIslandPopupMaker =
            Pick(parts.friendIslandPopupMaker, base.friendIslandPopupMaker, NullFriendIslandPopupMaker()),
        .homeWorkers = Pick(parts.homeWorkers, base.homeWorkers, NullHomeWorkers()),
        .itemDrops = Pick(parts.itemDrops, base.itemDrops, NullItemDrops()),
        .itemExplanations = Pick(parts.itemExplanations, base.itemExplanations, NullItemExplanations()),
        .loadingHost = Pick(parts.loadingHost, base.loadingHost, NullLoadingHost()),
        .mapEffects = Pick(parts.mapEffects, base.mapEffects, NullMapEffects()),
        .mapEffectsMaker = Pick(parts.mapEffectsMaker, base.mapEffectsMaker, NullMapEffectsMaker()),
        .mapHost = Pick(parts.mapHost, base.mapHost, NullMapHost()),
        .mapParticleFactory =
            Pick(parts.mapParticleFactory, base.mapParticleFactory, NullMapParticleFactory()),
        .mapQueries = Pick(parts.mapQueries, base.mapQueries, NullMapQueries()),
        .marketEntries = Pick(parts.marketEntries, base.marketEntries, NullMarketEntries()),
        .marketHost = Pick(parts.marketHost, base.marketHost, NullMarketHost()),
        .marketPrices = Pick(parts.marketPrices, base.marketPrices, NullMarketPrices()),
        .minigameScreens = Pick(parts.minigameScreens, base.minigameScreens, NullMinigameScreens()),
        .nameFilter = Pick(parts.nameFilter, base.nameFilter, NullNameFilter()),
        .offlineStore = Pick(parts.offlineStore, base.offlineStore, NullOfflineStore()),
        .packJobRunner = Pick(parts.packJobRunner, base.packJobRunner, DLC::NullPackJobRunner()),
        .pendingTownPopups = Pick(parts.pendingTownPopups, base.pendingTownPopups, NullPendingTownPopups()),
        .petBuildingScreens =
            Pick(parts.petBuildingScreens, base.petBuildingScreens, NullPetBuildingScreens()),
        .petScreen = Pick(parts.petScreen, base.petScreen, NullPetScreen()),
        .petReminders = Pick(parts.petReminders, base.petReminders, NullPetReminders()),
        .placementWindowFactory =
            Pick(parts.placementWindowFactory, base.placementWindowFactory, NullPlacementWindows()),
        .playerInfoServices =
            Pick(parts.playerInfoServices, base.playerInfoServices, NullPlayerInfoServices()),
        .playerQueries = Pick(parts.playerQueries, base.playerQueries, NullPlayerQueries()),
        .popupServices = Pick(parts.popupServices, base.popupServices, NullPopupServices()),
        .purchaseProducts = Pick(parts.purchaseProducts, base.purchaseProducts, NullPurchaseProducts()),
        .purchaseServices = Pick(parts.purchaseServices, base.purchaseServices, NullPurchaseServices()),
        .purse = Pick(parts.purse, base.purse, NullPurse()),
        .questEvents = Pick(parts.questEvents, base.questEvents, NullQuestEvents()),
        .questGiverVoices = Pick(parts.questGiverVoices, base.questGiverVoices, NullQuestGiverVoices()),
        .screenParticleFactory =
            Pick(parts.screenParticleFactory, base.screenParticleFactory, NullScreenParticleFactory()),
        .serverTimeClient = Pick(parts.serverTimeClient, base.serverTimeClient, NullServerTimeClient()),
        .shapePainter = Pick(parts.shapePainter, base.shapePainter, NullShapePainter()),
        .shareBubbleMaker = Pick(parts.shareBubbleMaker, base.shareBubbleMaker, NullShareBubbleMaker()),
        .shopWindowFactory = Pick(parts.shopWindowFactory, base.shopWindowFactory, NullShopWindows()),
        .towerScreens = Pick(parts.towerScreens, base.towerScreens, NullTowerScreens()),
        .townActors = Pick(parts.townActors, base.townActors, NullTownActors()),
        .townAudio = Pick(parts.townAudio, base.townAudio, NullTownAudio()),
        .townFeatures = Pick(parts.townFeatures, base.townFeatures, PlainFeatures()),
        .townGroundMaker = Pick(parts.townGroundMaker, base.townGroundMaker, NullTownGroundMaker()),
        .townHost = Pick(parts.townHost, base.townHost, NullTownHost()),
        .townStateMakers = Pick(parts.townStateMakers, base.townStateMakers, NullTownStateMakers()),
        .townSessionHooks = Pick(parts.townSessionHooks, base.townSessionHooks, NullTownSessionHooks()),
        .townOnline = Pick(parts.townOnline, base.townOnline, NullTownOnline()),
        .townPlayer = Pick(parts.townPlayer, base.townPlayer, NullTownPlayer()),
        .townProgress = Pick(parts.townProgress, base.townProgress, NullTownProgress()),
        .townWindowFactory = Pick(parts.townWindowFactory, base.townWindowFactory, NullTownWindows()),
        .tradePopupMaker = Pick(parts.tradePopupMaker, base.tradePopupMaker, NullTradePopupMaker()),
        .tutorialTarget = Pick(parts.tutorialTarget, base.tutorialTarget, NullTutorialTarget()),
        .wonderBanner = Pick(parts.wonderBanner, base.wonderBanner, NullWonderBanner()),
        .wonderManager = Pick(parts.wonderManager, base.wonderManager, NullWonderManager()),
    };
}

// Turns absent extras into null objects, which Overlay then reads as unset. Without questEvents
// the fixture's own quests fake is used; without a purse the default from the base session stays,
// as the fixture supplies none.
TownFixture::TownFixture(std::unique_ptr<game::IGroundMap> ground, TownExtras extras)
    : TownFixture(game::Session{.purse = extras.purse != nullptr ? *extras.purse : game::NullPurse(),
                                .questEvents = extras.questEvents != nullptr ? *extras.questEvents
                                                                             : game::NullQuestEvents()},
                  std::move(ground)) {}

// The base session names just the fakes this fixture owns, and Session's defaults cover the rest.
// Tests that replace one of them through parts should inspect their own object, since the
// fixture's fake is then bypassed.
TownFixture::TownFixture(const game::Session& parts, std::unique_ptr<game::IGroundMap> ground)
    : session(Overlay(parts, game::Session{.flyingIcons = icons,
                                           .itemDrops = drops,
                                           .mapEffects = effects,
                                           .mapHost = host,
                                           .mapQueries = visit,
                                           .marketPrices = market,
                                           .questEvents = quests,
                                           .townPlayer = player})) {
    // Templates and makers go in before the map exists, so that no element can be requested while
    // either is missing.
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
    // Ownership of the ground passes to the map here, and the local pointer is empty afterwards.
    m_map->CreateMapObjects(town, std::move(ground), true);
    m_map->SetTownState(&visit);
}

TownFixture::~TownFixture() {
    // The map goes first, while the templates its houses point to still exist; destroying the
    // manager earlier would leave those raw pointers dangling during teardown.
    m_map.reset();
    game::CElementFactory::ResetForTests();
    CTemplateManager::DestroyInstance();
}

// Builds a record of the type that belongs to the tag and fills in its template, tile and element
// id. Returns null if the tag yields no entity or one that is not a map element record.
std::unique_ptr<CMapElementEntity> TownFixture::Record(std::uint32_t code, int templateId, int column,
                                                       int row, int id) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(code);
    auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
    if (record == nullptr) return nullptr;
    // Released only after the cast has succeeded, so a record of the wrong type is still freed by
    // entity on the early return. The next line takes ownership straight away, so there is one
    // owner throughout.
    entity.release();
    std::unique_ptr<CMapElementEntity> result(record);
    result->SetTemplateId(templateId);
    result->SetTileX(column);
    result->SetTileY(row);
    result->SetElementId(id);
    return result;
}

// Creates a record, makes the element from it and adds it to the map in one call. The record is
// destroyed on return. Ids are passed through without a uniqueness check, so the caller has to
// keep them distinct. A null result can mean that the tag gave no usable record.
game::CMapElement* TownFixture::Place(std::uint32_t code, int templateId, int column, int row, int id,
                                      bool firstPlacement) {
    const std::unique_ptr<CMapElementEntity> record = Record(code, templateId, column, row, id);
    if (record == nullptr) return nullptr;
    return m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), firstPlacement);
}

}  // namespace towntest
