/*
 * Runs a pet's care loop against its saved entity: a tap, food or toy raises a need counter, the
 * same gain goes through AddXp, and three full counters make CheckCareCycleComplete pay rewards
 * and start the sleep. Counters and experience are read from the entity on each use, while
 * m_level, m_upgradeLevel and m_sleepStart are copies taken at construction. The level copy moves
 * in CheckLevelUp alone, so experience can be a level ahead of it for a while. A level-up
 * therefore needs ConfirmLevelUp and then CheckLevelUp, with no AddXp between them. Foods and toys
 * are built from the template first and then matched by id with the entity's saved lists.
 */
#include "game/pets/PetData.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>
#include <vector>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CPetToyTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/contracts/PetReminders.h"
#include "game/contracts/QuestEvents.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/input/SoundMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/pets/PetKeeper.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {
namespace {

// The kind of care a kEventCare event reports, sent as its second value.
constexpr int kEventTouch = 36201;
constexpr int kEventFood = 36200;
constexpr int kEventToy = 36199;
// The comparison includes the limit: with a maximum of 10, a counter of 5 (0.5) passes and 4 (0.4)
// does not.
constexpr float kHappyShare = 0.49f;
// The sound file of a pet kind that has no ambient sound.
constexpr const char* kNoSoundFile = "error.mpc";

// Gives an empty string while there is no string manager, so callers need no check of their own.
std::string Text(const std::string& key) {
    const StringMgr* strings = StringMgr::GetInstance();
    return strings != nullptr ? strings->GetString(kesto::String(key)) : std::string();
}

// Experience sums are made in 64 bits and pinned to the int range here, so a huge gain or loss
// cannot wrap round to the other sign.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The experience at which a pet leaves `level` for the next one: level L runs from Threshold(L -
// 1) up to, but not including, Threshold(L).
int Threshold(int level) {
    return PetLevelXpThreshold(level);
}

// Rewrites one kind's parallel lists: id, the kind's own value and use
// count of each item in order; returns the items' use stamps in that order.
template <class TItem, class TValue>
std::vector<std::int64_t> WriteItemLists(const std::vector<std::unique_ptr<TItem>>& items,
                                         std::vector<int32_t>& ids, std::vector<int32_t>& values,
                                         std::vector<int32_t>& counts, TValue value) {
    // Starting from empty lists keeps the indexes parallel and drops saved ids that no longer
    // belong to an item of the pet.
    ids.clear();
    values.clear();
    counts.clear();
    std::vector<std::int64_t> stamps;
    for (const auto& item : items) {
        ids.push_back(item->GetId());
        values.push_back(value(*item));
        counts.push_back(item->GetUseCount());
        stamps.push_back(item->GetUseStamp());
    }
    return stamps;
}

}  // namespace

// The tables and everything Services refers to are used for the whole life of this object, so they
// have to outlive it.
CPetData::CPetData(CPetBuildingEntity& entity, const CPetBuildingTables& tables, const Services& services)
    : m_entity(entity), m_tables(tables), m_services(services) {
    m_upgradeLevel = entity.GetUpgradeLevel();
    m_level = PetLevelFromXp(entity.GetPetXp());
    m_sleepStart = entity.GetSleepStart();
    const CPetBuildingTemplateEntity* building = tables.GetTemplate();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (building != nullptr && templates != nullptr) {
        // An id whose record is absent or of another type is skipped, so an item's index can
        // differ from its position in the template's list.
        for (int id : building->m_petIntList1) {
            auto toy = std::dynamic_pointer_cast<CPetToyTemplateEntity>(templates->GetItemById(id));
            if (toy != nullptr)
                m_toys.push_back(CPetToy::FromTemplate(*toy, services.keeper, services.clock));
        }
        for (int id : building->m_petIntList2) {
            auto food = std::dynamic_pointer_cast<CPetFoodTemplateEntity>(templates->GetItemById(id));
            if (food != nullptr)
                m_foods.push_back(CPetFood::FromTemplate(*food, services.keeper, services.clock));
        }
    }
    // Has to follow the two loops above: saved states are matched against items that already
    // exist.
    ApplySavedItemStates();
    if (building != nullptr) {
        m_scales = BuildPetModelScales(*building);
        m_photos = BuildPetPhotoFrames(building->GetId());
        m_portraits = BuildPetLevelUpPortraits(building->GetId());
        m_models = BuildPetModels(*building);
    } else {
        // Without a template the scales and models still get one entry for each level, because
        // GetModelScale and GetCurrentModel index them by m_level with no range check. The photo
        // lists simply stay empty.
        m_scales.assign(kPetLevelCount, 0.25f);
        m_models.assign(kPetLevelCount, {"main", "egg.btamsa", "PetActor"});
    }
}

CPetData::~CPetData() {
    m_levelUpListener = nullptr;
}

// Copies saved states onto the items by id, not by position, so sorting or a changed template
// order does no harm. A saved id with no matching item is ignored, and if an id is saved twice the
// later entry wins.
void CPetData::ApplySavedItemStates() {
    const std::vector<std::int64_t> toyStamps = m_entity.GetToyUseTimes();
    // The saved lists are parallel but may differ in length, so reading stops at the shortest:
    // with 3 ids, 3 flags, 2 counts and 3 stamps, the first 2 toys are restored.
    const size_t toys = std::min({m_entity.ToyIds().size(), m_entity.ToyOwnedFlags().size(),
                                  m_entity.ToyUseCounts().size(), toyStamps.size()});
    for (size_t i = 0; i < toys; ++i) {
        for (auto& toy : m_toys) {
            if (toy->GetId() != m_entity.ToyIds()[i]) continue;
            toy->SetOwnedFlag(m_entity.ToyOwnedFlags()[i] != 0);
            toy->SetUseCount(m_entity.ToyUseCounts()[i]);
            toy->SetUseStamp(toyStamps[i]);
        }
    }
    const std::vector<std::int64_t> foodStamps = m_entity.GetFoodUseTimes();
    const size_t foods = std::min({m_entity.FoodIds().size(), m_entity.FoodSavedValues().size(),
                                   m_entity.FoodUseCounts().size(), foodStamps.size()});
    for (size_t i = 0; i < foods; ++i) {
        for (auto& food : m_foods) {
            if (food->GetId() != m_entity.FoodIds()[i]) continue;
            // Being in the saved list is enough to make a food known, whatever its value or count;
            // toys carry an explicit flag instead.
            food->SetKnown(true);
            food->SetSavedValue(m_entity.FoodSavedValues()[i]);
            food->SetUseCount(m_entity.FoodUseCounts()[i]);
            food->SetUseStamp(foodStamps[i]);
        }
    }
}

// Counters.

int CPetData::GetStatValue(Stat stat) const {
    switch (stat) {
        case Stat::kPetting:
            return m_entity.GetPettingCounter();
        case Stat::kFood:
            return m_entity.GetFoodCounter();
        case Stat::kPlay:
            return m_entity.GetPlayCounter();
    }
    return 0;
}

// Takes the level from current experience rather than m_level, so the maxima already belong to the
// new level after ConfirmLevelUp, before CheckLevelUp has run.
int CPetData::GetStatMax(Stat stat) const {
    const int upgrade = m_entity.GetUpgradeLevel();
    const int level = PetLevelFromXp(m_entity.GetPetXp());
    switch (stat) {
        case Stat::kPetting:
            return m_tables.GetPettingMax(upgrade, level);
        case Stat::kFood:
            return m_tables.GetFoodMax(upgrade, level);
        case Stat::kPlay:
            return m_tables.GetPlayMax(upgrade, level);
    }
    return 0;
}

// Stores the value as given; keeping it between 0 and the maximum is up to the caller.
void CPetData::SetStatValue(Stat stat, int value) {
    switch (stat) {
        case Stat::kPetting:
            m_entity.SetPettingCounter(value);
            return;
        case Stat::kFood:
            m_entity.SetFoodCounter(value);
            return;
        case Stat::kPlay:
            m_entity.SetPlayCounter(value);
            return;
    }
}

// The check on max avoids a division by zero, and the 1 it yields means that a need without a
// maximum does not keep the pet from being happy.
float CPetData::GetStatRatio(Stat stat) const {
    const int max = GetStatMax(stat);
    return max > 0 ? static_cast<float>(GetStatValue(stat)) / static_cast<float>(max) : 1.0f;
}

bool CPetData::IsHappy() const {
    return GetStatRatio(Stat::kPlay) >= kHappyShare && GetStatRatio(Stat::kPetting) >= kHappyShare &&
           GetStatRatio(Stat::kFood) >= kHappyShare;
}

// Care actions.

int CPetData::TutorialStep() const {
    return m_services.keeper.GetPetTutorialStep();
}

int CPetData::TemplateTrackingId() const {
    return m_tables.GetTemplate() != nullptr ? m_tables.GetTemplate()->GetTrackingItemId() : 0;
}

// Sends four values in a fixed order: the item's tracking id (0 for a tap), the kind of care, the
// template's tracking id and the tracking level value.
void CPetData::Track(int first, int second) {
    if (m_services.tracking == nullptr) return;
    m_services.tracking->SendEvent(kEventCare,
                                   {first, second, TemplateTrackingId(), GetTrackingLevelValue()});
}

// A hatched pet gains one point of experience for each counted tap. An egg gains one only when its
// petting counter fills, after which the counter starts again: with a maximum of 5, ten taps give
// an egg 2 points. A tap on a full counter changes nothing but is still tracked.
void CPetData::OnPetTouched() {
    const int max = GetStatMax(Stat::kPetting);
    int counter = GetStatValue(Stat::kPetting);
    if (counter < max) {
        SetStatValue(Stat::kPetting, ++counter);
        m_services.listener.RefreshGauges();
        if (m_level > 0) {
            AddXp(1);
            m_services.listener.RefreshGauges();
            CheckCareCycleComplete();
        } else if (counter >= max) {
            // Must come before AddXp, which would move the experience off the new-egg value tested
            // here. Later rounds of petting do not restart the incubation.
            if (GetPetXp() == CPetBuildingEntity::PET_XP_NEW_EGG) StartSleep(m_services.clock.GetGameTime());
            AddXp(1);
            m_services.listener.RefreshGauges();
            // The local copy is reset too, because the tutorial test below uses counter == 0 to
            // recognise a round that has just ended.
            counter = 0;
            SetStatValue(Stat::kPetting, counter);
        }
        if (IsTutorialPet()) {
            const int step = TutorialStep();
            const int xp = GetPetXp();
            if ((step == 2 && xp == CPetBuildingEntity::PET_XP_EGG_INCUBATING && counter == 0) ||
                (step == 11 && counter == 1 && xp == 1))
                m_services.listener.AdvanceTutorial();
            // Read again because the care cycle check may have set the counter back to 0. Equality
            // with the experience holds when all of it came from petting since 0, for example 5
            // taps, 5 points and a maximum of 5.
            const int now = GetStatValue(Stat::kPetting);
            if ((step == 11 || step == 12) && now == max && now == GetPetXp())
                m_services.listener.SetTutorialStep(13);
        }
    }
    Track(0, kEventTouch);
}

// Experience is given for what the counter really took, not for what the item offers: at 8 of 10,
// an amount of 5 fills the counter to 10 and adds 2 points.
void CPetData::AddToStat(Stat stat, int amount) {
    const int max = GetStatMax(stat);
    const int old = GetStatValue(stat);
    int added = amount;
    // Summed in 64 bits so that a large amount cannot overflow before it is compared with the
    // maximum.
    if (static_cast<std::int64_t>(old) + amount >= max) {
        SetStatValue(stat, max);
        // A counter already past a smaller maximum gives nothing back.
        added = std::max(max - old, 0);
    } else {
        SetStatValue(stat, old + amount);
    }
    AddXp(added);
    if (IsTutorialPet()) {
        const int step = TutorialStep();
        // Taken before CheckCareCycleComplete, which may empty the counter. The order also matters
        // for step 33, set below: the cycle check reads the tutorial step to decide whether the
        // pet falls asleep.
        const bool full = IsStatFull(stat);
        if (stat == Stat::kFood) {
            if (step >= 17 && step <= 19)
                m_services.listener.SetTutorialStep(full ? 23 : 20);
            else if (step == 22 && full)
                m_services.listener.SetTutorialStep(23);
        } else if (stat == Stat::kPlay) {
            if (step >= 27 && step <= 29 && !full)
                m_services.listener.SetTutorialStep(30);
            else if (((step >= 27 && step <= 29) || step == 32) && full)
                m_services.listener.SetTutorialStep(33);
        }
    }
    // Comes before the cycle check, so a counter that has just been filled still reads full during
    // this call.
    m_services.listener.RefreshGauges();
    CheckCareCycleComplete();
}

// Does not ask CanFeed, so the caller has to. The use is counted and saved before the points are
// added, and the saved lists are rewritten for all foods, not just this one.
void CPetData::UseFood(int index) {
    CPetFood* food = GetFood(index);
    if (food == nullptr) return;
    food->CountUse();
    SaveFoodStates();
    AddFood(food->GetStatAmount());
    Track(food->GetTrackingId(), kEventFood);
}

void CPetData::UseToy(int index) {
    CPetToy* toy = GetToy(index);
    if (toy == nullptr) return;
    AddPlay(toy->GetStatAmount());
    toy->CountUse();
    SaveToyStates();
    Track(toy->GetTrackingId(), kEventToy);
}

// Refuses an egg, a full counter and a sleeping pet. A food with no uses left is allowed again
// once its cooldown has passed since the use stamp: with stamp 1000 and cooldown 600, time 1600 is
// still too early and 1601 is accepted.
bool CPetData::CanFeed(int index) {
    CPetFood* food = GetFood(index);
    if (food == nullptr || m_level <= 0 || IsStatFull(Stat::kFood)) return false;
    const bool usesLeft = food->GetUseCount() < food->GetMaxUses() ||
                          food->GetUseStamp() + food->GetCooldown() < m_services.clock.GetGameTime();
    return usesLeft && GetSleepLeft() <= 0;
}

// Follows the same rules as CanFeed, with the play counter and the toy's own limits.
bool CPetData::CanPlay(int index) {
    CPetToy* toy = GetToy(index);
    if (toy == nullptr || m_level <= 0 || IsStatFull(Stat::kPlay)) return false;
    const bool usesLeft = toy->GetUseCount() < toy->GetMaxUses() ||
                          toy->GetUseStamp() + toy->GetCooldown() < m_services.clock.GetGameTime();
    return usesLeft && GetSleepLeft() <= 0;
}

void CPetData::CheckCareCycleComplete() {
    if (!IsStatFull(Stat::kPetting) || !IsStatFull(Stat::kPlay) || !IsStatFull(Stat::kFood)) return;
    // Emptying the counters first means that a second call finds them no longer full, so the
    // rewards are not paid twice for one cycle.
    SetStatValue(Stat::kPetting, 0);
    SetStatValue(Stat::kPlay, 0);
    SetStatValue(Stat::kFood, 0);
    if (!(IsTutorialPet() && TutorialStep() == 33)) StartSleep(m_services.clock.GetGameTime());
    const int upgrade = m_entity.GetUpgradeLevel();
    // Rewards are looked up before AddXp below, so they are those of the level at which the cycle
    // was completed.
    const int level = PetLevelFromXp(GetPetXp());
    const int coins = m_tables.GetCoinReward(upgrade, level);
    const int petXp = m_tables.GetPetXpReward(upgrade, level);
    const int playerXp = m_tables.GetPlayerXpReward(upgrade, level);
    const std::int64_t coinSum = static_cast<std::int64_t>(m_entity.GetPendingCoins()) + coins;
    // A sum outside 0 to INT_MAX is not stored at all, which leaves the pending amount as it was
    // instead of pinning it to the limit. The player's experience below is treated the same way.
    if (coinSum >= 0 && coinSum <= INT_MAX) m_entity.SetPendingCoins(static_cast<int>(coinSum));
    const std::int64_t xpSum = static_cast<std::int64_t>(m_entity.GetPendingPlayerXp()) + playerXp;
    if (xpSum >= 0 && xpSum <= INT_MAX) m_entity.SetPendingPlayerXp(static_cast<int>(xpSum));
    AddXp(petXp);
}

// Experience.

int CPetData::GetPetXp() const {
    return m_entity.GetPetXp();
}

// Limits the gain by m_level, not by the level of the current experience. After ConfirmLevelUp,
// CheckLevelUp must run first, or a gain would pull the experience back below the threshold just
// reached.
void CPetData::AddXp(int amount) {
    const int xp = GetPetXp();
    // The last level begins at this threshold, and from there on further experience is ignored.
    if (xp > Threshold(PET_MAX_LEVEL - 1) - 1) return;
    std::int64_t next = static_cast<std::int64_t>(xp) + amount;
    // Reaching the threshold waits for the confirmed level-up; an egg may
    // reach 0 and hatch.
    const int threshold = Threshold(m_level);
    // If level 1 ended at 100, a pet at 95 gaining 10 would stop at 99 and lose the rest. An egg
    // lands exactly on Threshold(0), so it hatches without a confirmation.
    if (next >= threshold) next = m_level == 0 ? Threshold(0) : threshold - 1;
    m_entity.SetPetXp(ClampToInt(next));
}

// Levels 0 and 1 are both measured from Threshold(0), so an egg that has not reached it gets a
// negative number.
int CPetData::GetXpIntoLevel() const {
    return GetPetXp() - Threshold(std::max(m_level, 1) - 1);
}

// The full length that GetXpIntoLevel is measured against: for a level running from 100 to 250 the
// span is 150, and 160 points are 60 into it.
int CPetData::GetXpSpanOfLevel() const {
    return Threshold(m_level) - Threshold(m_level - 1);
}

// True only at exactly one point below the threshold, which is where AddXp stops a hatched pet.
// The 64-bit sum keeps the + 1 from overflowing.
bool CPetData::IsLevelUpPending() const {
    return static_cast<std::int64_t>(GetPetXp()) + 1 == Threshold(m_level);
}

// Moves the experience onto the threshold but leaves m_level alone; the new level takes effect in
// CheckLevelUp.
void CPetData::ConfirmLevelUp() {
    if (IsLevelUpPending()) m_entity.SetPetXp(Threshold(m_level));
}

// Asks for the whole distance to the threshold and lets AddXp apply its limit: a hatched pet ends
// one point short, waiting for confirmation, while an egg hatches.
void CPetData::FillXpToLevelEnd() {
    AddXp(ClampToInt(static_cast<std::int64_t>(Threshold(m_level)) - GetPetXp()));
    m_services.listener.RefreshTownSprite();
}

// Brings m_level up to the level of the current experience and tells the others. Levels do not go
// down here, and a jump over several levels is reported once, with the final one.
void CPetData::CheckLevelUp() {
    const int level = PetLevelFromXp(GetPetXp());
    if (level <= m_level) return;
    if (!IsTutorialPet() && m_level == 0) m_services.listener.RequestNaming();
    const int step = TutorialStep();
    // In these tutorial steps the level is not applied yet. m_level stays behind the experience,
    // so a later call finds the same level-up and carries it out.
    if (IsTutorialPet() && step >= 31 && step <= 36) {
        m_services.listener.SetTutorialStep(37);
        return;
    }
    // Set before the notifications, because the model, scale and avatar getters are indexed by
    // m_level and would otherwise still give the old level's look.
    m_level = level;
    m_services.listener.ReloadModel();
    m_services.listener.RefreshTownSprite();
    if (m_services.tracking != nullptr) {
        const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
        m_services.tracking->SendEvent(
            kEventLevelUp,
            {TemplateTrackingId(), levels != nullptr ? levels->GetLevelTrackingValue(level) : -1});
    }
    if (m_levelUpListener) m_levelUpListener();
    // Sent on arrival at the last level; a pet that is already there when this object is built
    // does not send it again.
    if (level == PET_MAX_LEVEL)
        m_services.quests.NotifyEvent(kQuestPetAtMaxLevel, m_tables.GetTemplateId(), 1);
}

// Sleep.

std::int64_t CPetData::SleepLength() const {
    return m_tables.GetSleepSeconds(m_upgradeLevel, m_level);
}

void CPetData::StartSleep(std::int64_t time) {
    m_entity.SetSleepStart(time);
    // The sum is raised to at least 0 because the cast to unsigned below would turn a negative
    // time into a huge one. A sleep of 600 seconds started at 1000 gives 1600.
    const std::int64_t fire = std::max<std::int64_t>(time + SleepLength(), 0);
    IPetReminders& reminders = m_services.reminders;
    const std::uint64_t key = m_entity.GetReminderKey();
    // An egg's reminder carries the building's text and a true flag, a hatched pet's its own name
    // and false.
    if (PetLevelFromXp(GetPetXp()) < 1) {
        const CPetBuildingTemplateEntity* building = m_tables.GetTemplate();
        reminders.SetEntry(key, static_cast<std::uint64_t>(fire),
                           building != nullptr ? Text(building->GetTextId()) : "", true);
    } else {
        reminders.SetEntry(key, static_cast<std::uint64_t>(fire), GetPetName(), false);
    }
}

// With a start of 1000 and a length of 600, this gives 200 at time 1400 and -100 at 1700.
std::int64_t CPetData::GetSleepLeft() const {
    return SleepLength() + m_entity.GetSleepStart() - m_services.clock.GetGameTime();
}

// A sleep started since the last CacheSleepStart does not show here until that method is called
// again.
std::int64_t CPetData::GetSleepLeftCached() const {
    return SleepLength() + m_sleepStart - m_services.clock.GetGameTime();
}

int CPetData::GetSleepSkipPrice() const {
    return CMarketPricing::GetSkipCost(GetSleepLeft());
}

void CPetData::CacheSleepStart() {
    m_sleepStart = m_entity.GetSleepStart();
}

// Items.

CPetToy* CPetData::GetToy(int index) const {
    return index >= 0 && index < GetToyCount() ? m_toys[index].get() : nullptr;
}

CPetFood* CPetData::GetFood(int index) const {
    return index >= 0 && index < GetFoodCount() ? m_foods[index].get() : nullptr;
}

void CPetData::SortFoods() {
    const int level = m_level;
    auto key = [level](const CPetFood& food) {
        const bool locked = food.IsLockedAtLevel(level);
        // false sorts before true, so unlocked foods come first by amount and locked ones follow
        // by required level: amounts 10 and 5 with locked levels 6 and 4 become 5, 10, 4, 6. Foods
        // with equal keys may end up in any order.
        return std::make_tuple(locked, locked ? food.GetRequiredLevel() : food.GetStatAmount());
    };
    std::sort(m_foods.begin(), m_foods.end(),
              [&key](const auto& a, const auto& b) { return key(*a) < key(*b); });
}

void CPetData::SortToys() {
    const int level = m_level;
    // Usable toys by play points, then the locked ones by level, then the
    // special ones (level -1) by play points.
    auto key = [level](const CPetToy& toy) {
        // Ownership overrides both the level lock and the special level -1, so an owned special
        // toy is sorted among the usable ones.
        const bool usable = toy.IsOwned() || (!toy.IsLockedAtLevel(level) && toy.GetRequiredLevel() != -1);
        if (usable) return std::make_tuple(0, toy.GetStatAmount());
        if (toy.GetRequiredLevel() == -1) return std::make_tuple(2, toy.GetStatAmount());
        return std::make_tuple(1, toy.GetRequiredLevel());
    };
    std::sort(m_toys.begin(), m_toys.end(),
              [&key](const auto& a, const auto& b) { return key(*a) < key(*b); });
}

// The id, flag and count lists are rewritten in place through references to the entity's own
// lists; the use stamps come back as a result and go in through their setter.
void CPetData::SaveToyStates() {
    m_entity.SetToyUseTimes(WriteItemLists(m_toys, m_entity.ToyIds(), m_entity.ToyOwnedFlags(),
                                           m_entity.ToyUseCounts(),
                                           [](const CPetToy& toy) { return toy.GetOwnedFlag() ? 1 : 0; }));
}

void CPetData::SaveFoodStates() {
    m_entity.SetFoodUseTimes(WriteItemLists(m_foods, m_entity.FoodIds(), m_entity.FoodSavedValues(),
                                            m_entity.FoodUseCounts(),
                                            [](const CPetFood& food) { return food.GetSavedValue(); }));
}

// Identity and looks.

std::string CPetData::GetPetName() const {
    if (!m_entity.GetPetName().empty()) return m_entity.GetPetName();
    return GetPetKindName();
}

void CPetData::SetPetName(const std::string& name) {
    m_entity.SetPetName(name);
}

std::string CPetData::GetPetKindName() const {
    const CPetBuildingTemplateEntity* building = m_tables.GetTemplate();
    return building != nullptr ? Text(building->GetDefaultPetNameKey()) : std::string();
}

bool CPetData::IsTutorialPet() const {
    return m_entity.IsTutorialPet();
}
void CPetData::SetTutorialPet(bool tutorialPet) {
    m_entity.SetTutorialPet(tutorialPet);
}
bool CPetData::IsSpecialBuilding() const {
    return m_tables.GetTemplateId() == kSpecialBuildingId;
}

// There is no range check, so the avatar table needs an entry for every level m_level can take.
const PetSpriteRef& CPetData::GetAvatar() const {
    return m_tables.GetAvatars()[m_level];
}

const CPetData::AnimationResource& CPetData::GetLevelUpPortrait(int level) const {
    // A static empty value, because the method returns a reference that has to stay valid after
    // the call.
    static const AnimationResource none;
    return level >= 0 && level <= kMaxPetLevel ? m_portraits[level] : none;
}

std::vector<std::uint8_t> CPetData::ReadPhotoFrame() const {
    const std::vector<PhotoResource>& frames = m_photos[m_level];
    if (frames.empty()) return {};
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    // A frame without a group of its own is looked up in the stream manager's main group.
    const kesto::String group = frames.front().group.empty() ? kesto::stream::StreamManager::GetMainGroup()
                                                             : kesto::String(frames.front().group.c_str());
    kesto::stream::IStream* stream = streams.Open(group, kesto::String(frames.front().file.c_str()));
    if (stream == nullptr) return {};
    stream->Start();
    const std::uint32_t size = stream->Size();
    // An empty file is not mapped; it ends up as an empty picture, as a failed mapping does.
    const std::uint8_t* bytes = size > 0 ? stream->Map(size, false) : nullptr;
    std::vector<std::uint8_t> picture;
    if (bytes != nullptr) {
        // The bytes are copied out before Unmap, so the returned picture does not depend on the
        // mapping. Finish and Close below run whether or not there was anything to copy.
        picture.assign(bytes, bytes + size);
        stream->Unmap();
    }
    stream->Finish();
    streams.Close(group, stream);
    return picture;
}

const std::vector<CPetData::PhotoResource>& CPetData::GetPhotoFrames(int level) const {
    static const std::vector<PhotoResource> none;
    return level >= 0 && level <= kMaxPetLevel ? m_photos[level] : none;
}

// The sprite name "debug.sprite" stands for no icon. On false, `icon` is left as the caller passed
// it.
bool CPetData::GetKindIcon(PetSpriteRef& icon) const {
    const CPetBuildingTemplateEntity* building = m_tables.GetTemplate();
    if (building == nullptr || building->GetSprite3() == "debug.sprite") return false;
    const std::string& anim = building->GetAnimation3();
    icon = {ToBinarySpritePath(building->GetSprite3()), building->GetSpriteFolder3(),
            ParseDecimalDigits(anim.c_str(), static_cast<int>(anim.size()))};
    return true;
}

int CPetData::PlayPetSound() const {
    const CPetBuildingTemplateEntity* building = m_tables.GetTemplate();
    // The template is tested first because the sound file is read from it, and the manager last,
    // before GetInstance is used below.
    if (building == nullptr || building->GetSoundFile() == kNoSoundFile || !SoundMgr::HasInstance())
        return -1;
    return SoundMgr::GetInstance()->PlaySound(kesto::String(building->GetSoundFile()),
                                              kesto::String(building->GetPetString1()), true, 1.0f);
}

// This and the two getters below use the upgrade level cached at construction, and fall back to an
// empty string or 0 when the tables have no such upgrade.
std::string CPetData::GetRoomSpriteFile() const {
    const CPetBuildingUpgradeTemplateEntity* upgrade = m_tables.GetUpgrade(m_upgradeLevel);
    return upgrade != nullptr ? upgrade->GetSprite2() : std::string();
}

int CPetData::GetRoomAnim() const {
    const CPetBuildingUpgradeTemplateEntity* upgrade = m_tables.GetUpgrade(m_upgradeLevel);
    if (upgrade == nullptr) return 0;
    const std::string& anim = upgrade->GetAnimation2();
    return ParseDecimalDigits(anim.c_str(), static_cast<int>(anim.size()));
}

std::string CPetData::GetRoomText() const {
    const CPetBuildingUpgradeTemplateEntity* upgrade = m_tables.GetUpgrade(m_upgradeLevel);
    return upgrade != nullptr ? upgrade->GetSpriteFolder2() : std::string();
}

}  // namespace game
