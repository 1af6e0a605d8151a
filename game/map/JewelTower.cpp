/*
 * Runs one tower through a cycle of paying, building, cooling down and collecting. TryUpgrade
 * checks the price against the purse, Upgrade writes the new level to the saved record and
 * StartLevelBuild starts the timer and the sparks. Update then polls the game clock and calls
 * FinishBuild when the duration has passed. The last collect time is kept in the record as 32
 * bits, widened again on each read, and IsReadyToCollect decides from it whether a tap gives
 * energy or opens the upgrade window. The build flag, build start, cool-down and sparks are plain
 * members, not written to the record here.
 */
#include "game/map/JewelTower.h"

#include <algorithm>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CJewelTowerEntity.h"
#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerUpgradeTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TowerScreens.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/Constructable.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/TowerManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Purse ids of the two currencies, used both to read a balance and to book a payment.
constexpr int kCoins = 0;
constexpr int kRubies = 1;

std::unique_ptr<CMapElement> MakeTower(const CMapElementEntity& record, CGameMap* map,
                                       const SElementMakeContext& /*context*/) {
    return std::make_unique<CJewelTower>(record, map);
}

// An empty folder name in a template means the main resource group.
kesto::String Group(const std::string& folder) {
    return folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str());
}

std::unique_ptr<SpritePlayer> MakePlayer(const std::string& folder, const std::string& file, int animation,
                                         bool loop) {
    auto player = std::make_unique<SpritePlayer>(Group(folder),
                                                 kesto::String(ToBinarySpritePath(file).c_str()), 0.0f, 0.0f);
    player->SetAnim(animation, loop);
    return player;
}

int Animation(const std::string& text) {
    return ParseDecimalDigits(text.c_str(), 0);
}

// The record keeps a stamp's low 32 bits (game seconds pass 2^32 with the
// time ratio); the stamp they stand for is the one nearest to now: a last
// collect lies behind it, a first energy one build duration ahead.
std::int32_t StampBits(std::int64_t seconds) {
    // Going through the unsigned type keeps exactly the low 32 bits, so seconds past 2^31 come out
    // as a negative number that WidenStamp can still read.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

// Works only for stamps less than 2^31 seconds away from now, since beyond that the nearest
// candidate is another one.
std::int64_t WidenStamp(std::int32_t bits, std::int64_t now) {
    constexpr std::int64_t kWrap = std::int64_t{1} << 32;
    // Takes the high half from now and the low half from the record. The cast to unsigned stops a
    // negative value from extending its sign over the high half.
    std::int64_t stamp = (now & ~(kWrap - 1)) | static_cast<std::uint32_t>(bits);
    // The stamp lies before a wrap that now has passed: with now = 2^32 + 10 and bits = -6, the
    // first guess is 2^32 + 4294967290, and taking off 2^32 gives 4294967290, 16 seconds ago.
    if (stamp - now > kWrap / 2) {
        stamp -= kWrap;
    } else if (now - stamp > kWrap / 2) {
        // The stamp lies beyond the next wrap: with now = 2^32 - 10 and bits = 20, the first guess
        // is 20, and adding 2^32 gives a time 30 seconds ahead.
        stamp += kWrap;
    }
    return stamp;
}

}  // namespace

CJewelTower::CJewelTower(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates != nullptr) {
        // A missing template or one of another kind leaves m_template null. The other methods test
        // for that and fall back to zero, empty or no action.
        m_template = std::dynamic_pointer_cast<const CJewelTowerTemplateEntity>(
            templates->GetItemById(record.GetTemplateId()));
    }
    if (m_template != nullptr) {
        SetColumnAndRow(m_template->GetTowerInt2(), m_template->GetTowerInt1());
        // The levels are known before the sprites load: the windows and
        // the upgrade read them.
        for (int id : m_template->m_towerIntList1) {
            auto level = templates->GetItemById(id);
            // A level that is not found is stored as null instead of being skipped, so that the
            // index in m_levels stays equal to the level number.
            m_levels.push_back(std::dynamic_pointer_cast<CJewelTowerUpgradeTemplateEntity>(level));
        }
    }
    m_onLand = IsSiteOnGround();
    SetOnLand(m_onLand);
}

CJewelTower::~CJewelTower() = default;

bool CJewelTower::Register() {
    return CElementFactory::Register(MakeEntityTag("JTTE"), &MakeTower);
}

CJewelTowerEntity* CJewelTower::Record() {
    return dynamic_cast<CJewelTowerEntity*>(&GetEntityForEdit());
}

const CJewelTowerEntity* CJewelTower::Record() const {
    return dynamic_cast<const CJewelTowerEntity*>(&GetEntity());
}

// Null has two causes, a level outside the list (such as -1 for an unbuilt tower) and a listed
// level whose template was not found, so callers must test the result.
const CJewelTowerUpgradeTemplateEntity* CJewelTower::Level(int level) const {
    if (level < 0 || level >= GetLevelCount()) return nullptr;
    return m_levels[static_cast<std::size_t>(level)].get();
}

// A record of another kind reads as -1, the same as an unbuilt tower.
int CJewelTower::GetLevel() const {
    const CJewelTowerEntity* record = Record();
    return record != nullptr ? record->GetUpgradeLevel() : -1;
}

// The record holds the new level from the start of the build, so one is taken off until the build
// and its cool-down are over: while level 2 is being built this gives 1, and during the first
// build -1.
int CJewelTower::GetShownLevel() const {
    return m_building || m_coolDown > 0 ? GetLevel() - 1 : GetLevel();
}

// Compares with the template's own list, as TryUpgrade and Upgrade do: with five level ids the
// highest level is 4.
bool CJewelTower::IsMaxLevel() const {
    return m_template != nullptr && GetLevel() == static_cast<int>(m_template->m_towerIntList1.size()) - 1;
}

std::int64_t CJewelTower::GetLastCollectTime() const {
    const CJewelTowerEntity* record = Record();
    return record != nullptr ? WidenStamp(record->GetUpgradeStartTime(), GetSession().clock.GetGameTime())
                             : 0;
}

// Without a ground map every site counts as owned; with one, a tower without a template has no
// site and counts as not owned.
bool CJewelTower::IsSiteOnGround() const {
    const IGroundMap* ground = GetMap() != nullptr ? GetMap()->GetGround() : nullptr;
    if (ground == nullptr) return true;
    if (m_template == nullptr) return false;
    return ground->IsAreaOnGround(this, m_template->GetTowerInt2(), m_template->GetTowerInt1(),
                                  m_template->GetSizeX(), m_template->GetSizeY());
}

bool CJewelTower::UpdateLandFlag() {
    SetOnLand(m_onLand);
    return m_onLand;
}

// Returns true at most once per tower object, because the flag is never cleared again; the caller
// can treat true as the moment the site was gained.
bool CJewelTower::CheckNewlyOnLand() {
    if (m_onLand || !IsSiteOnGround()) return false;
    m_onLand = true;
    SetOnLand(true);
    return true;
}

// The comparison is strict: a collect at 1000 with a period of 60 is ready from 1061 on. An
// unbuilt tower has no level template, so its energy is 0 and it is never ready.
bool CJewelTower::IsReadyToCollect() const {
    const CJewelTowerUpgradeTemplateEntity* level = Level(GetLevel());
    const std::int64_t period = level != nullptr ? level->GetUpgradeDuration() : 0;
    const int energy = level != nullptr ? level->GetInt3() : 0;
    return GetLastCollectTime() + period < GetSession().clock.GetGameTime() && energy > 0 && IsOnLand() &&
           !m_building;
}

std::string CJewelTower::GetLevelName(int level) const {
    if (const CJewelTowerUpgradeTemplateEntity* t = Level(level)) return t->GetTextId();
    return m_template != nullptr ? m_template->GetTextId() : std::string();
}

int CJewelTower::GetCoinPrice(int level) const {
    const CJewelTowerUpgradeTemplateEntity* t = Level(level);
    return t != nullptr ? t->GetInt1() : 0;
}

int CJewelTower::GetRubyPrice(int level) const {
    const CJewelTowerUpgradeTemplateEntity* t = Level(level);
    return t != nullptr ? t->GetInt2() : 0;
}

// A level outside the list shows the tower's own picture, and without a tower template the
// reference is empty with animation 0.
CJewelTower::SSpriteRef CJewelTower::GetLevelPicture(int level) const {
    if (const CJewelTowerUpgradeTemplateEntity* t = Level(level))
        return {t->GetSprite3(), t->GetSpriteFolder3(), Animation(t->GetAnimation3())};
    if (m_template == nullptr) return {};
    return {m_template->GetSprite(), m_template->GetSpriteFolder(), Animation(m_template->GetAnimation())};
}

CJewelTower::SSpriteRef CJewelTower::GetLevelIcon(int level) const {
    if (const CJewelTowerUpgradeTemplateEntity* t = Level(level))
        return {t->GetSprite4(), t->GetSpriteFolder4(), Animation(t->GetAnimation4())};
    if (m_template == nullptr) return {};
    return {m_template->GetMapSprite(), m_template->GetMapSpriteFolder(),
            Animation(m_template->GetMapAnimation())};
}

int CJewelTower::TemplateTracking(int which) const {
    if (m_template == nullptr) return 0;
    return which == 0 ? m_template->GetTrackingItemId() : m_template->GetTrackingItemType();
}

void CJewelTower::OnDefaultClick(EEventScheduling /*stage*/) {
    // Readiness requires energy above 0, which only an existing level template can give, so the
    // result of Level is used below without a null test.
    if (IsOnLand() && IsReadyToCollect()) {
        GetSession().flyingIcons.AddIcons(Level(GetLevel())->GetInt3(), kEnergyIcon, GetPosition(), false,
                                          false);
        // The next period counts from the tap, not from when the energy became ready: waiting
        // three periods still gives a single collect.
        if (CJewelTowerEntity* record = Record())
            record->SetUpgradeStartTime(StampBits(GetSession().clock.GetGameTime()));
        HideStatus();
        return;
    }
    GetSession().towerScreens.OpenUpgradeWindow(*this);
}

bool CJewelTower::CanBeClicked() const {
    return !CConstructable::IsMoveToolActive();
}

void CJewelTower::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CMapElement::Draw(originX, originY, zoom, layer);
    // The sparks belong to one draw pass only; without this test they would be painted again in
    // every pass the tower is drawn in.
    if (layer != 2 || !m_building || GetSprite() == nullptr) return;
    // The construction sprite's marker count and the number of sparks are independent, so the
    // smaller one bounds both accesses.
    const int markers = std::min(GetSprite()->GetMarkerCount(-1), GetSparkCount());
    for (int i = 0; i < markers; ++i) {
        kesto::core::Vector2f marker(0.0f, 0.0f);
        GetSprite()->GetMarkerPos(marker, i, -1);
        SpritePlayer& spark = *m_sparks[static_cast<std::size_t>(i)];
        // Position, anchor and marker are in map units and are summed before zooming: origin 100,
        // zoom 2, position 30, anchor 5 and marker 1 give 172.
        spark.x = originX + zoom * (GetPosition().x + anchor.x + marker.x);
        spark.y = originY + zoom * (GetPosition().y + anchor.y + marker.y);
        spark.scaleX = zoom * scale.x;
        spark.scaleY = zoom * scale.y;
        spark.Draw();
    }
}

void CJewelTower::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    if (IsReadyToCollect() && !IsStatusIconShown()) ShowStatusIcon(kStatusEnergy);
    // Runs before the build check, so a cool-down set by FinishBuild below keeps its full length
    // until the next update. It may end below zero, which is why readers test for > 0.
    if (m_coolDown > 0) m_coolDown -= elapsedMs;
    if (!m_building) return;
    for (const auto& spark : m_sparks) spark->Update(elapsedMs);
    const CJewelTowerUpgradeTemplateEntity* level = Level(GetLevel());
    const std::int64_t duration = level != nullptr ? level->GetInt4() : 0;
    // The build is timed by the game clock, not by elapsedMs. A duration of 0 ends at the first
    // update after the start.
    if (GetSession().clock.GetGameTime() - m_buildStart >= duration) FinishBuild();
}

// Clearing the sparks here is possible because Update has already left its loop over them.
void CJewelTower::FinishBuild() {
    CancelPendingClick();
    if (IElementBar* bar = GetProgressBar()) bar->SetAlpha(0);
    ShowLevelSprite(GetLevel());
    m_building = false;
    m_coolDown = kCoolDownMs;
    m_sparks.clear();
}

void CJewelTower::LoadSprite() {
    CMapElement::LoadSprite();
    // The constructor has already filled the list; without clearing it, the levels would be
    // appended twice and GetLevelCount would double.
    m_levels.clear();
    if (m_template != nullptr) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        for (int id : m_template->m_towerIntList1) {
            auto level = templates != nullptr ? templates->GetItemById(id) : nullptr;
            m_levels.push_back(std::dynamic_pointer_cast<CJewelTowerUpgradeTemplateEntity>(level));
        }
    }
    // An unbuilt tower keeps the template's look.
    if (Level(GetLevel()) != nullptr) ShowLevelSprite(GetLevel());
    if (GetSprite() != nullptr) GetSprite()->color = kWhite;
}

// A level without a template keeps the current sprite. The rectangle is refreshed after each
// exchange because it must match the new sprite.
void CJewelTower::ShowLevelSprite(int level) {
    const CJewelTowerUpgradeTemplateEntity* t = Level(level);
    if (t == nullptr) return;
    ExchangeSprite(MakePlayer(t->GetSpriteFolder(), t->GetSprite(), Animation(t->GetAnimation()), true));
    RefreshSpriteRect();
}

// An unbuilt tower is at -1, so its next level is 0. Nothing is paid until every refusal has been
// ruled out.
void CJewelTower::TryUpgrade() {
    if (m_building || m_coolDown > 0 || m_template == nullptr) return;
    const int next = GetLevel() + 1;
    if (next >= static_cast<int>(m_template->m_towerIntList1.size())) return;
    IPurse& wallet = GetSession().purse;
    if (IsCoinLevel(next)) {
        const int price = GetCoinPrice(next);
        if (wallet.GetMoney(kCoins) >= price) {
            PayCoinsAndUpgrade(price, next);
            return;
        }
        GetSession().towerScreens.RemoveUpgradeWindow(*this);
        // The offer may outlive this tower (a town reload): it finds the
        // tower again by its id, and does nothing when it is gone.
        const int id = GetEntity().GetElementId();
        GetSession().towerScreens.ShowInsufficientCoins(price, [id, price, next] {
            const CTowerManager* towers = CTowerManager::GetInstance();
            if (CJewelTower* tower = towers != nullptr ? towers->FindTower(id) : nullptr)
                tower->PayCoinsAndUpgrade(price, next);
        });
        return;
    }
    const int price = GetRubyPrice(next);
    if (wallet.GetMoney(kRubies) < price) {
        GetSession().towerScreens.RemoveUpgradeWindow(*this);
        GetSession().towerScreens.ShowNoRubies(price);
        return;
    }
    // Booked before the tracking call below, so the balance reported there is the one after the
    // payment.
    wallet.Apply({.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies});
    Upgrade();
    const CJewelTowerUpgradeTemplateEntity* level = Level(next);
    GetSession().mapHost.TrackEventValues(
        kRubyUpgradeEvent, {wallet.GetMoney(kRubies), TemplateTracking(0), TemplateTracking(1), price,
                            level != nullptr ? level->GetTrackingItemId() : 0});
    GetSession().mapHost.SaveGame();
}

// Shared by the direct purchase and the accepted coin offer. It does not look at the balance
// itself, and `level` only selects the tracking value, since Upgrade works out the next level from
// the record. Saving comes last so that it follows both the payment and the new level.
void CJewelTower::PayCoinsAndUpgrade(int price, int level) {
    GetSession().purse.Apply(
        {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kCoins});
    Upgrade();
    const CJewelTowerUpgradeTemplateEntity* t = Level(level);
    GetSession().mapHost.TrackEventValues(kCoinUpgradeEvent, {price, TemplateTracking(0), TemplateTracking(1),
                                                              t != nullptr ? t->GetTrackingItemId() : 0});
    GetSession().mapHost.SaveGame();
}

// Takes no payment and does not test for a running build; TryUpgrade does that beforehand.
void CJewelTower::Upgrade() {
    if (m_template == nullptr) return;
    const int count = static_cast<int>(m_template->m_towerIntList1.size());
    const int next = GetLevel() + 1;
    if (next >= count) return;
    if (CJewelTowerEntity* record = Record()) record->SetUpgradeLevel(next);
    StartLevelBuild(next);
    // The quest event goes out when the last level starts building, not when it is finished.
    if (next == count - 1) GetSession().questEvents.NotifyEvent(kLastLevelQuest, GetTemplateId(), 1);
}

// A level without a template gets a duration of 0 and keeps its present sprite.
void CJewelTower::StartLevelBuild(int level) {
    const CJewelTowerUpgradeTemplateEntity* t = Level(level);
    const int duration = t != nullptr ? t->GetInt4() : 0;
    if (t != nullptr) {
        ExchangeSprite(
            MakePlayer(t->GetSpriteFolder2(), t->GetSprite2(), Animation(t->GetAnimation2()), false));
        RefreshSpriteRect();
        m_sparks.clear();
        // One looping spark per entry of kSparkAnimations; Draw pairs them with the sprite's
        // markers by index.
        for (int animation : kSparkAnimations)
            m_sparks.push_back(MakePlayer(t->GetSpriteFolder2(), t->GetString6(), animation, true));
    }
    m_building = true;
    m_buildStart = GetSession().clock.GetGameTime();
    // Template durations are in seconds and the display takes milliseconds: 90 becomes 90000.
    StartProgressDisplay(duration * 1000);
    // The first energy comes one collect period after the build.
    if (level == 0) {
        // The stamp is set to the end of the build: started at 1000 with a duration of 60 and a
        // period of 3600, it is 1060, and energy is ready after 4660. Later levels leave the stamp
        // alone, so time since the last collect keeps counting through their build.
        if (CJewelTowerEntity* record = Record())
            record->SetUpgradeStartTime(StampBits(GetSession().clock.GetGameTime() + duration));
    }
}

}  // namespace game
