/*
 * Changes the player's balances in the record and carries out what follows from a change: sound,
 * tracking, quest events and a save. Two views, TownView and PlayerPurse, forward outside calls to
 * this class; Apply checks a purse change and hands it to the method for its entry. Update drives
 * the timed work: energy restoration, displayed amounts, the network check and pending
 * customer-care credits. Requests to the host to save pass through SaveGame or ReleaseSaves, so a
 * hold joins several changes into one save. SetServices has to run first, since the service
 * pointers are used unchecked.
 */
#include "game/player/Player.h"

#include <algorithm>
#include <climits>

#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/ads/AgeGateServices.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/Easing.h"
#include "game/core/framework/GameClock.h"
#include "game/features/PendingPopupServices.h"
#include "game/features/ProfanityFilter.h"
#include "game/features/RateGameRule.h"
#include "game/input/SoundMgr.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/DailyRewards.h"
#include "game/player/PlayerHost.h"
#include "game/player/QuestServices.h"
#include "game/player/SaveBlocks.h"
#include "game/prices/MarketPricing.h"
#include "lib/zephra/source/CrmPointcuts.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

// SetServices puts these in place of null pointers. The address of g_nullOfferWall also serves as
// the mark for "not connected" in IsOfferWallConnected.
game::NullPlayerHost g_nullHost;
game::NullTrackingServices g_nullTracking;
zephra::NullCrmPointcuts g_nullCrm;
game::NullPendingPopups g_nullPopups;
game::NullRateGamePrompt g_nullRatePrompt;
game::NullAgeGate g_nullAgeGate;
game::NullOfferWall g_nullOfferWall;
game::NullQuestProgress g_nullQuests;

constexpr int kEventResourceEmpty = 36182;
constexpr int kEventGiftedValue = 26353;
constexpr int kEventGiftedValueShown = 13042;
constexpr int kEventNetworkLost = 51823;
constexpr int kQuestEventCoinsEarned = 33;

// The profile as the town map sees it.
class TownView final : public game::ITownPlayer {
public:
    explicit TownView(CPlayer& player) : m_player(player) {}
    int GetNextInstanceId() const override { return m_player.GetRecord().GetNextElementId(); }
    void SetNextInstanceId(int id) override { m_player.SetNextElementId(id); }
    int GetTutorialStep() const override { return m_player.GetRecord().GetTutorialStep(); }
    void SetTutorialStep(int step) override { m_player.SetTutorialStep(static_cast<int16_t>(step)); }
    bool IsIdRecorded(int id) const override { return m_player.IsIdRecorded(id); }
    int GetAchievementProgress(int id) const override { return m_player.GetAchievementProgress(id); }
    void AddAchievementProgress(int id, int amount) override { m_player.AddAchievementProgress(id, amount); }
    void SetAchievementProgress(int id, int value) override { m_player.SetAchievementProgress(id, value); }
    // Goes to a static of CPlayer, so the value is shared by all profiles.
    void SetPopulationValue(int population) override { CPlayer::SetLastTownPopulation(population); }
    void SetPopulationText(const std::string& text) override { m_player.SetPopulationText(text); }
    void SetTownName(const std::string& name) override { m_player.SetTownName(name); }
    bool IsPetTutorialStep() const override { return m_player.IsPetTutorialStep(); }
    int GetPetTutorialStep() const override { return m_player.GetPetTutorialStep(); }
    void SetPetTutorialStep(int step) override { m_player.SetPetTutorialStep(step); }

private:
    CPlayer& m_player;
};

// A 64-bit result held within int32.
int32_t Saturate(int64_t value) {
    // The caller adds or subtracts in 64 bits first: 2147483647 + 1 comes in as 2147483648 and
    // goes out as 2147483647 instead of overflowing.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

constexpr const char* kFriendCountFile = "friendnumber";
constexpr const char* kFriendCountRecord = "friends";

}  // namespace

namespace game {

// The profile as the town's buildings, the windows and the states spend it.
class PlayerPurse final : public IPurse {
public:
    explicit PlayerPurse(CPlayer& player) : m_player(player) {}

    std::int32_t GetMoney(std::int32_t moneyType) const override { return m_player.GetMoney(moneyType); }
    bool HasEnoughEnergy(int amount) override { return m_player.HasEnoughEnergy(amount); }
    bool HasEnoughMana(int amount) const override { return m_player.HasEnoughMana(amount); }
    int GetPetFoodCount(int foodId) const override { return m_player.GetPetFoodCount(foodId); }
    int GetInventoryItemCount(int itemId) const override { return m_player.GetInventoryItemCount(itemId); }
    int GetLevel() const override { return m_player.GetLevel(); }
    bool Apply(const PurseChange& change) override { return m_player.Apply(change); }
    void AddSavedPart(const void* owner, SavedPartFiles files) override {
        m_player.AddSavedPart(owner, std::move(files));
    }
    void RemoveSavedPart(const void* owner) override { m_player.RemoveSavedPart(owner); }
    void HoldSaves() override { m_player.HoldSaves(); }
    void ReleaseSaves() override { m_player.ReleaseSaves(); }

private:
    CPlayer& m_player;
};

}  // namespace game

CPlayer::CPlayer() : CPlayer(Services{}) {}

// The two views are made while the profile is still under construction, which works because they
// only store the reference. The services come before the daily rewards, whose manager reads its
// save file when it is made and reaches the clock through the profile.
CPlayer::CPlayer(const Services& services)
    : m_townView(std::make_unique<TownView>(*this)), m_purse(std::make_unique<game::PlayerPurse>(*this)) {
    SetServices(services);
    // The filter may already belong to someone else; m_madeNameFilter lets the destructor destroy
    // only an instance made here.
    if (!game::CProfanityFilter::HasInstance()) {
        game::CProfanityFilter::CreateInstance();
        m_madeNameFilter = true;
    }
    m_dailyRewards = std::make_unique<CDailyRewardsManager>(*this);
}

CPlayer::~CPlayer() {
    // The manager holds a reference to this profile, so it goes first, while the other members are
    // still alive.
    m_dailyRewards.reset();
    if (m_madeNameFilter) game::CProfanityFilter::DestroyInstance();
}

game::IPurse& CPlayer::GetPurse() const {
    return *m_purse;
}

void CPlayer::SetServices(const Services& services) {
    // After this none of the pointers tested below is null, which is why the class calls through
    // them without a check. Calling it again with a null entry brings the null form back for that
    // service.
    m_services = services;
    if (m_services.host == nullptr) m_services.host = &g_nullHost;
    if (m_services.tracking == nullptr) m_services.tracking = &g_nullTracking;
    if (m_services.crm == nullptr) m_services.crm = &g_nullCrm;
    if (m_services.pendingPopups == nullptr) m_services.pendingPopups = &g_nullPopups;
    if (m_services.ratePrompt == nullptr) m_services.ratePrompt = &g_nullRatePrompt;
    if (m_services.ageGate == nullptr) m_services.ageGate = &g_nullAgeGate;
    if (m_services.offerWall == nullptr) m_services.offerWall = &g_nullOfferWall;
    if (m_services.quests == nullptr) m_services.quests = &g_nullQuests;
    if (m_services.session == nullptr) m_services.session = &game::NullSession();
}

void CPlayer::ResetForTests() {
    s_lastTownPopulation = 0;
    s_launchSent = false;
    s_friendCounts.clear();
    s_currentMinigameId = 0;
}

std::string CPlayer::GetBlockPath(const char* file) const {
    return kesto::System::GetUserFolder(file);
}

void CPlayer::SendEvent(int id, const std::vector<int64_t>& values) const {
    m_services.tracking->SendEvent(id, values);
}

void CPlayer::Pointcut(const char* name, const std::string& data) const {
    m_services.crm->TriggerPointcut(name, data);
}

void CPlayer::PlaySound(const char* name) const {
    if (game::SoundMgr* sound = game::SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

void CPlayer::SaveGame() const {
    // During a hold the request never reaches the host; the outermost ReleaseSaves makes one save
    // for the whole group.
    if (m_savesHeld > 0) {
        m_savePending = true;
        return;
    }
    m_services.host->SaveGame();
}

void CPlayer::HoldSaves() {
    ++m_savesHeld;
}

void CPlayer::ReleaseSaves() {
    // Holds nest: after two HoldSaves the first release goes from 2 to 1 and returns, the second
    // reaches 0 and saves. A release without a hold stops at the first test, so the count never
    // goes below 0.
    if (m_savesHeld <= 0 || --m_savesHeld > 0) return;
    // The changes held may have asked for no save themselves (a credit):
    // the held action is saved whole all the same.
    m_savePending = false;
    m_services.host->SaveGame();
}

void CPlayer::AddSavedPart(const void* owner, game::SavedPartFiles files) {
    // An owner has at most one part: registering again replaces the earlier one and moves it to
    // the end. The owner pointer is only compared, never followed, in these two methods.
    RemoveSavedPart(owner);
    m_savedParts.emplace_back(owner, std::move(files));
}

void CPlayer::RemoveSavedPart(const void* owner) {
    std::erase_if(m_savedParts, [owner](const auto& part) { return part.first == owner; });
}

// Money and resources.

void CPlayer::AddMoney(int32_t amount, int32_t moneyType, bool silent, bool save) {
    // The sound follows the sign of the requested amount, before clamping and for any money type,
    // even one the code below ignores.
    if (!silent && amount != 0) PlaySound(amount < 0 ? "sfx_buy_item.mpc" : "sfx_rewards_collect_coin.mpc");
    if (moneyType == MONEY_COINS || moneyType == MONEY_RUBIES) {
        const bool rubies = moneyType == MONEY_RUBIES;
        // A spend larger than the balance is not refused here: 30 coins and -50 leave 0. A caller
        // that must refuse it asks HasEnoughMoney first.
        const int32_t old = rubies ? m_record.GetRubies() : m_record.GetCoins();
        // Never below 0; a credit that would pass the top gives exactly the top.
        const int32_t balance =
            static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(old) + amount, 0, INT32_MAX));
        if (rubies)
            m_record.SetRubies(balance);
        else
            m_record.SetCoins(balance);
        if (balance == 0) {
            Pointcut("resource_empty", rubies ? "{\"item\":\"rubies\"}" : "{\"item\":\"coin\"}");
            SendEvent(kEventResourceEmpty, {rubies ? 36196 : 36197, GetTrackingLevelValue()});
        }
        if (!rubies && amount > 0) {
            // Coins earned feed the quests with the requested amount, not the clamped difference.
            // Leaving here skips no save, because only negative amounts ask for one.
            m_services.session->questEvents.NotifyEvent(kQuestEventCoinsEarned, -1, amount);
            return;
        }
    }
    // Only a spend asks for a save, and it too stays quiet when `save` is false, as Apply passes
    // for savedWithPlacement changes.
    if (amount < 0 && save) SaveGame();
}

int32_t CPlayer::GetMoney(int32_t moneyType) const {
    if (moneyType == MONEY_RUBIES) return m_record.GetRubies();
    if (moneyType == MONEY_COINS) return m_record.GetCoins();
    return 0;
}

bool CPlayer::HasEnoughMoney(int32_t amount, int32_t moneyType) const {
    // GetMoney gives 0 for an unknown type, which would let an amount of 0 or less pass; this test
    // refuses it.
    if (moneyType != MONEY_COINS && moneyType != MONEY_RUBIES) return false;
    return GetMoney(moneyType) >= amount;
}

void CPlayer::AddResource(int32_t amount, int32_t kind) {
    switch (kind) {
        case RES_COINS:
            AddMoney(amount, MONEY_COINS, false);
            break;
        case RES_RUBIES:
            AddMoney(amount, MONEY_RUBIES, false);
            break;
        case RES_ENERGY:
            AddEnergy(amount, false);
            break;
        case RES_MANA:
            AddMana(amount);
            break;
        case RES_XP:
            AddXp(amount, false);
            break;
        default:
            break;
    }
}

bool CPlayer::Apply(const game::PurseChange& change) {
    using game::PurseEntry;
    // The checks: the direction fits the reason; experience and collection
    // items and toys are only given; items are taken only while enough are held.
    if (!game::FitsReason(change)) return false;
    const int32_t amount = change.amount;
    switch (change.entry) {
        case PurseEntry::kMoney:
            AddMoney(amount, change.id, change.silent, !change.savedWithPlacement);
            return true;
        case PurseEntry::kEnergy:
            AddEnergy(amount, change.silent);
            return true;
        case PurseEntry::kMana:
            AddMana(amount);
            return true;
        case PurseEntry::kExperience:
            if (amount < 0) return false;
            AddXp(amount, change.silent);
            return true;
        case PurseEntry::kInventoryItem:
            if (amount >= 0) {
                AddInventoryItem(change.id, amount);
                return true;
            }
            // All or nothing: with 2 held, a change of -3 is refused before anything is removed.
            if (GetInventoryItemCount(change.id) < -amount) return false;
            RemoveInventoryItems(change.id, -amount);
            return true;
        case PurseEntry::kPetFood:
            if (amount < 0) return SpendPetFood(change.id, -amount);
            AddPetFood(change.id, amount);
            return true;
        case PurseEntry::kCollectionItem:
            if (amount < 0) return false;
            for (int32_t i = 0; i < amount; ++i) AddCollectionItem(change.id, change.silent ? 0 : 1);
            return true;
        case PurseEntry::kPetToy:
            // A toy is only given, once.
            if (amount != 1) return false;
            return UnlockToy(change.id);
    }
    return false;
}

int32_t CPlayer::GetResource(int32_t kind) const {
    switch (kind) {
        case RES_COINS:
            return m_record.GetCoins();
        case RES_RUBIES:
            return m_record.GetRubies();
        case RES_ENERGY:
            return m_record.GetCurrency2();
        case RES_MANA:
            return m_record.GetCurrency4();
        case RES_XP:
            return m_record.GetXP();
        default:
            return 0;
    }
}

void CPlayer::OfferEnergy() {
    if (!m_services.host->HasTownMap() || m_services.host->IsLoadingTown()) return;
    const int32_t energy = GetEnergy();
    m_services.host->OpenEnergyPopup(energy);
    for (CPlayerObserver* observer : m_observers) observer->Notify(RES_ENERGY, energy);
}

// Adds or spends energy without refusing either; callers that must refuse test HasEnoughEnergy
// first. Order matters: the first full-bar test reads the energy before the change, the second
// after it, so both leaving and reaching the full bar set the restoration start to now.
void CPlayer::AddEnergy(int32_t amount, bool silent) {
    if (amount > 0 && !silent) PlaySound("sfx_rewards_collect_xp.mpc");
    const uint32_t now = static_cast<uint32_t>(m_services.session->clock.GetGameTime());
    // A spend from a full bar starts the count towards the next point.
    if (amount < 0 && GetEnergy() >= m_maxEnergy)
        m_record.SetEnergyRestorationStart(static_cast<int32_t>(now));
    const int32_t old = GetEnergy();
    // Limited only by int32, not by m_maxEnergy: with a maximum of 20, 18 plus 5 gives 23.
    // RestoreEnergy leaves such a surplus alone.
    m_record.SetCurrency2(Saturate(static_cast<int64_t>(old) + amount));
    const int32_t energy = GetEnergy();
    if (energy == 0) {
        Pointcut("resource_empty", "{\"item\":\"Energy\"}");
        SendEvent(kEventResourceEmpty, {36198, GetTrackingLevelValue()});
    }
    // Restoration does not count while the bar is full.
    if (energy >= m_maxEnergy) m_record.SetEnergyRestorationStart(static_cast<int32_t>(now));
    // Saved after the change, so the spend itself is on disk.
    if (amount < 0) SaveGame();
    // The offer opens only when the bar was empty already and stays so. The spend that empties it,
    // say from 5 to 0, sends the event above but makes no offer.
    if (old <= 0 && energy <= 0) OfferEnergy();
}

bool CPlayer::HasEnoughEnergy(int32_t amount) {
    // Not a plain query: a failed test opens the energy offer, so call it only when the player
    // actually tries to spend.
    if (GetEnergy() >= amount) return true;
    OfferEnergy();
    return false;
}

void CPlayer::AddMana(int32_t amount) {
    m_record.SetCurrency4(Saturate(static_cast<int64_t>(m_record.GetCurrency4()) + amount));
    if (amount > 0) PlaySound("sfx_rewards_collect_xp.mpc");
}

void CPlayer::SetMaxEnergy(int32_t value) {
    if (value > 0) m_maxEnergy = value;
}

int32_t CPlayer::GetSecondsToNextEnergy() const {
    const uint32_t now = static_cast<uint32_t>(m_services.session->clock.GetGameTime());
    const uint32_t start = static_cast<uint32_t>(m_record.GetEnergyRestorationStart());
    // Elapsed time modulo 2^32; a start ahead of now (the clock was set back)
    // counts as no time elapsed.
    const int32_t elapsed = std::max(0, static_cast<int32_t>(now - start));
    // Counts down from the full period: 100 seconds after the start it is the period less 100. It
    // can reach 0 or below until RestoreEnergy next runs and moves the start on.
    return kEnergyRestorePeriod - elapsed;
}

int32_t CPlayer::GetDisplayedAmount(int kind) const {
    return kind >= 0 && kind < kDisplayedKinds ? m_displayed[kind] : 0;
}

void CPlayer::RemoveObserver(CPlayerObserver* observer) {
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
}

bool CPlayer::IsNetworkAvailable() const {
    return m_services.host->IsNetworkReachable();
}

// Works from the stored start time rather than from frame time, so after a long gap between calls
// all the points due are granted at once, up to the maximum.
void CPlayer::RestoreEnergy() {
    const uint32_t now = static_cast<uint32_t>(m_services.session->clock.GetGameTime());
    const uint32_t start = static_cast<uint32_t>(m_record.GetEnergyRestorationStart());
    // The stored time is 32 bits: the difference is taken modulo 2^32, so a
    // stored time ahead of now means the clock was set back. It counts as
    // no time elapsed and the count starts again from now.
    const int32_t elapsed = static_cast<int32_t>(now - start);
    if (elapsed < 0) {
        m_record.SetEnergyRestorationStart(static_cast<int32_t>(now));
        return;
    }
    const uint32_t period = kEnergyRestorePeriod;
    if (static_cast<uint32_t>(elapsed) < period) return;
    // Whole periods only. With a period of P and 2.5 P elapsed this is 2 points; the start then
    // moves by 2 P, and the remaining half period still counts towards the next point. Setting the
    // start to now would lose it.
    const uint32_t points = static_cast<uint32_t>(elapsed) / period;
    const int32_t energy = GetEnergy();
    // A bar at or above the maximum gains nothing and a surplus is not cut back, but the start
    // still moves on below.
    if (energy < m_maxEnergy)
        m_record.SetCurrency2(
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(energy) + points, m_maxEnergy)));
    if (m_maxEnergy >= 1) m_record.SetEnergyRestorationStart(static_cast<int32_t>(start + points * period));
}

void CPlayer::UpdateDisplayedAmounts(int32_t elapsedMs) {
    for (int kind = 0; kind < kDisplayedKinds; ++kind) {
        // The same number indexes m_displayed and names the resource kind, so the kinds below
        // kDisplayedKinds must stay in step with the RES_ values. Only the shown figure eases
        // towards the real one; checks such as HasEnoughMoney read the record.
        const int32_t real = GetResource(kind);
        if (m_displayed[kind] != real)
            m_displayed[kind] = ExpDecayInt(m_displayed[kind], real, elapsedMs, 100, 2);
    }
}

void CPlayer::Update(int32_t elapsedMs) {
    m_services.ageGate->Update();
    // Reachability is polled about every kNetworkCheckMs rather than on each update. The event
    // goes out only on the change to unreachable: staying offline sends nothing more and coming
    // back sends nothing.
    m_networkCountdownMs -= elapsedMs;
    if (m_networkCountdownMs <= 0) {
        const bool reachable = m_services.host->IsNetworkReachable();
        if (reachable != m_networkWasReachable) {
            m_networkWasReachable = reachable;
            if (!reachable) SendEvent(kEventNetworkLost, {GetTrackingLevelValue()});
        }
        m_networkCountdownMs = kNetworkCheckMs;
    }
    RestoreEnergy();
    UpdateDisplayedAmounts(elapsedMs);
    if (m_levelSession != nullptr) m_levelSession->AddTime(static_cast<float>(elapsedMs) * 0.001f);
    m_services.offerWall->Update(elapsedMs);
    UpdateGiftedValues();
    if (m_bannedFromGame) m_services.host->ShowBlockWarning();
}

// Customer-care credits.

void CPlayer::AddGiftedValue(const game::CustomerCarePass&, const std::string& key, int32_t kind,
                             int32_t amount) {
    // Pending credits are keyed by their text: a second one with the same key replaces the first,
    // its amount is not added. Nothing is credited here; UpdateGiftedValues takes them up later.
    m_giftedValues[key] = GiftedValue{amount, kind};
}

void CPlayer::UpdateGiftedValues() {
    // Kind 4 only shows the age screen and has no popup callback to clean up after it, so its
    // entry is removed here once the age gate reports the screen as shown. Until then
    // m_giftedValueShown holds back the next credit.
    if (m_giftedValueShown && m_services.ageGate->IsLimitationDateScreenShowed()) {
        auto current = m_giftedValues.find(m_currentGiftedKey);
        if (current != m_giftedValues.end() && current->second.kind == 4) {
            m_giftedValues.erase(current);
            m_giftedValueShown = false;
        }
    }
    if (m_giftedValues.empty() || m_giftedValueShown) return;
    if (!m_services.host->HasTownMap() || m_services.host->GetVisitMode() != 0) return;
    const auto first = m_giftedValues.begin();
    m_currentGiftedKey = first->first;
    m_currentGiftedTaken = false;
    // A copy, because ApplyGiftedValue erases the map entry while it still uses the value. The key
    // passed on is the member copy for the same reason.
    const GiftedValue value = first->second;
    ApplyGiftedValue(m_currentGiftedKey, value);
}

// Kinds 0 and 2 add the amount to rubies or coins; 1 and 3 set the balance to it, by adding the
// difference. Kind 4 is no credit and leaves through its own return.
void CPlayer::ApplyGiftedValue(const std::string& key, const GiftedValue& value) {
    const int32_t amount = value.amount;
    const int64_t level = GetTrackingLevelValue();
    auto rubies = [this] { return static_cast<int64_t>(m_record.GetRubies()); };
    switch (value.kind) {
        case 0:
            AddMoney(amount, MONEY_RUBIES, false);
            SendEvent(kEventGiftedValue, {rubies(), amount, amount < 0 ? 55639 : 55638, 0, level});
            break;
        case 1: {
            // With 120 rubies and an amount of 50 the change is -70 and, since 50 is below 120,
            // the event carries 55639. The old balance has to be taken before AddMoney changes it.
            const int32_t old = m_record.GetRubies();
            AddMoney(Saturate(static_cast<int64_t>(amount) - old), MONEY_RUBIES, false);
            SendEvent(kEventGiftedValue, {rubies(), amount, amount < old ? 55639 : 55638, 0, level});
            break;
        }
        case 2:
            AddMoney(amount, MONEY_COINS, false);
            SendEvent(kEventGiftedValue, {rubies(), 0, amount < 0 ? 55639 : 55638, amount, level});
            break;
        case 3: {
            const int32_t old = m_record.GetCoins();
            AddMoney(Saturate(static_cast<int64_t>(amount) - old), MONEY_COINS, false);
            SendEvent(kEventGiftedValue, {rubies(), 0, amount < old ? 55639 : 55638, amount, level});
            break;
        }
        case 4:
            // Cleared before the screen opens, so UpdateGiftedValues cannot mistake an earlier
            // showing for this one.
            m_services.ageGate->SetLimitationDateScreenShowed(false);
            m_services.ageGate->ShowCoppaLimitationDateScreen();
            m_giftedValueShown = true;
            return;
        default:
            break;
    }
    SendEvent(kEventGiftedValueShown, {28721, GetTrackingLevelValue()});
    // The credit leaves the pending ones in the save that holds it.
    m_giftedValues.erase(key);
    m_currentGiftedTaken = true;
    SaveGame();
    m_services.host->ShowGiftedValuePopup(key, amount, value.kind == 0 || value.kind == 1,
                                          [this] { RemoveCurrentGiftedValue(); });
    m_giftedValueShown = true;
}

void CPlayer::RemoveCurrentGiftedValue() {
    // A credit of the same text that came while its popup showed stays.
    if (!m_currentGiftedTaken) m_giftedValues.erase(m_currentGiftedKey);
    m_currentGiftedTaken = false;
    m_giftedValueShown = false;
}

void CPlayer::RedeemOfferWallBalance() {
    // Crediting, saving, then spending credited the balance again at the next
    // start after a kill in between: the claim is credited once it is applied.
    if (!m_services.host->IsNetworkReachable()) return;
    m_services.offerWall->ClaimBalance();
}

bool CPlayer::IsOfferWallConnected() const {
    return m_services.offerWall != &g_nullOfferWall;
}

// Small records.

void CPlayer::RefillEnergy() {
    m_record.SetCurrency2(std::max(m_maxEnergy, GetEnergy()));
}

uint8_t CPlayer::IsExpansionOwned(int32_t id) const {
    auto it = m_ownedExpansions.find(id);
    return it != m_ownedExpansions.end() ? it->second : 0;
}

void CPlayer::AddOwnedExpansion(int32_t id) {
    m_ownedExpansions.emplace(id, 1);
    m_record.SetExpansionCount(m_record.GetExpansionCount() + 1);
}

// 100 rubies come to 8.0 and 1000 coins to 0.8. The amount passes through uint32_t, so it must not
// be negative.
float CPlayer::GetMoneyValue(bool rubies, int32_t amount) {
    return static_cast<float>(static_cast<uint32_t>(amount)) * (rubies ? 0.08f : 0.0008f);
}

float CPlayer::GetItemMoneyValue(int templateId) {
    const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(templateId);
    // An item without a price entry counts as 1000, not as free.
    if (price == nullptr) return 1000.0f;
    return GetMoneyValue(price->GetRegularCurrency() != CMarketPricing::kCoins, price->GetRegularPrice());
}

// Friend counts.

int32_t CPlayer::GetFriendCount(const std::string& network) {
    auto it = s_friendCounts.find(network);
    // A network never set and a stored count of 0 or less both read as 0.
    return it != s_friendCounts.end() && it->second > 0 ? it->second : 0;
}

void CPlayer::SetFriendCount(const std::string& network, int32_t count) {
    s_friendCounts[network] = count;
}

bool CPlayer::LoadFriendCounts() {
    std::vector<uint8_t> blob;
    const std::string path = kesto::System::GetUserFolder(kFriendCountFile);
    if (game::save::ReadBlockFile(path, kFriendCountRecord, blob) != game::save::BlockRead::kLoaded)
        return false;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    return game::save::ReadMap(reader, s_friendCounts);
}

// Writes the counts under the same file and record names LoadFriendCounts reads, with WriteMap as
// the counterpart of ReadMap; a change to one needs the same change to the other. SetFriendCount
// itself does not save.
bool CPlayer::SaveFriendCounts() {
    std::vector<uint8_t> blob;
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, s_friendCounts);
    return game::save::WriteBlockFile(kesto::System::GetUserFolder(kFriendCountFile), kFriendCountRecord,
                                      blob);
}
