/*
 * Runs a player's series of daily rewards: which day is due, which reward a random day gives, and
 * the grant itself. The state is loaded at construction; after that, town entry and collection
 * both call Validate() to repair it and then CheckNewDay() to move it on. Grants reach the player
 * through Apply(), and tracking events are sent beside them. The state goes to disk through
 * Save(), or together with the player's other files through AddSaveFile().
 */
#include "game/player/DailyRewards.h"

#include <cstdio>
#include <utility>

#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/PlayerRewards.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "game/contracts/DailyRewardWindow.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::PurseChange;
using game::PurseEntry;
using game::PurseReason;

// A stat reward's grant, as a reward through the profile's one command.
class PurseRewards final : public IPlayerRewards {
public:
    explicit PurseRewards(CPlayer& player) : m_player(player) {}
    void AddMoney(int amount, int moneyType, int flag) override {
        // The fourth value is the money type here; a kInventoryItem change carries the item id in
        // it, and experience and energy leave it 0.
        m_player.Apply({PurseReason::kReward, PurseEntry::kMoney, amount, moneyType, flag != 0});
    }
    void AddXp(int amount, int flag) override {
        m_player.Apply({PurseReason::kReward, PurseEntry::kExperience, amount, 0, flag != 0});
    }
    void AddEnergy(int amount, int flag) override {
        m_player.Apply({PurseReason::kReward, PurseEntry::kEnergy, amount, 0, flag != 0});
    }

private:
    CPlayer& m_player;
};

const CDailyRewardsDaysManager* Days() {
    return CDailyRewardsDaysManager::GetInstance();
}

}  // namespace

// Load() reads the player's level and, for a stored series, the session clock, so the player must
// have both ready before this object is built.
CDailyRewardsManager::CDailyRewardsManager(CPlayer& player) : m_player(player) {
    Load();
}

std::uint32_t CDailyRewardsManager::Now() const {
    return static_cast<std::uint32_t>(m_player.GetServices().session->clock.GetGameTime());
}

void CDailyRewardsManager::Reset() {
    m_state = State{};
    m_state.seriesLevel = static_cast<std::uint32_t>(m_player.GetRecord().GetLevel());
}

// Looks like a last day collected just now: CheckNewDay() finds nothing due until kDaySeconds have
// passed, then starts a new series at day 1.
void CDailyRewardsManager::StampCompleteSeries() {
    m_state.seriesLevel = 1;
    m_state.currentDay = kDays;
    m_state.lastCollection = Now();
    m_state.collected = true;
}

void CDailyRewardsManager::Load() {
    // Comes first because each failed read below returns early and leaves this fresh state in use.
    Reset();
    const std::string path = kesto::System::GetUserFolder(kFile);
    std::vector<std::uint8_t> blob;
    const game::save::BlockRead read = game::save::ReadBlockFile(path, kRecord, blob);
    if (read == game::save::BlockRead::kDamaged) {
        game::save::KeepDamagedSave(path, "is damaged");
        return;
    }
    if (read != game::save::BlockRead::kLoaded) return;
    game::save::DailyRewardsBlock stored;
    if (!game::save::DecodeDailyRewards(blob, stored)) {
        game::save::KeepDamagedSave(path, "does not decode: the daily rewards start afresh");
        return;
    }
    if (!game::save::IsWithinBounds(stored)) {
        game::save::KeepDamagedSave(path,
                                    "holds a value the game never writes: the daily rewards start afresh");
        return;
    }
    m_state = stored;
    Validate();
}

bool CDailyRewardsManager::Save() const {
    const bool written = game::save::WriteBlockFile(kesto::System::GetUserFolder(kFile), kRecord,
                                                    game::save::EncodeDailyRewards(m_state));
    if (!written) std::fprintf(stderr, "daily rewards: the save failed; the previous file stays\n");
    return written;
}

// Looks up by the level noted when the series began, so levelling up midway doesn't swap the
// rewards that the stored choices point into. Callers must expect null, which is also the answer
// without a day table.
std::shared_ptr<CDailyRewardsDaysTemplateEntity> CDailyRewardsManager::GetReward(int day) const {
    const CDailyRewardsDaysManager* days = Days();
    if (days == nullptr) return nullptr;
    return days->FindDay(days->GetSeriesMinLevel(static_cast<int>(m_state.seriesLevel)), day);
}

std::shared_ptr<CDailyRewardsDaysTemplateEntity> CDailyRewardsManager::GetCurrentDay() const {
    return GetReward(static_cast<int>(m_state.currentDay));
}

std::uint8_t CDailyRewardsManager::GetChoice(int day) const {
    return day >= 1 && day <= kDays ? m_state.choices[static_cast<std::size_t>(day - 1)] : 0;
}

std::uint8_t CDailyRewardsManager::PickRandomReward(const CDailyRewardsDaysTemplateEntity& day) {
    return static_cast<std::uint8_t>(day.DrawRandomRewardNumber());
}

// Choices below 4 number a stat reward, the rest an item counted from 1: choice 5 is item 2.
// CollectDay() decodes them the same way, so the two must change together.
bool CDailyRewardsManager::NamesReward(const CDailyRewardsDaysTemplateEntity& day, std::uint8_t choice) {
    if (choice < 4) return day.GetAddingStats(choice) != nullptr;
    return day.GetItemRewardId(choice - 3) != 0;
}

void CDailyRewardsManager::Validate() {
    if (m_state.currentDay == 0 || m_state.currentDay > kDays) {
        Reset();
        return;
    }
    // Modulo 2^32: a last collection ahead of now means the clock went back.
    if (static_cast<std::int32_t>(Now() - m_state.lastCollection) < 0) {
        // With now at 100 and the last collection at 150, the signed difference is -50.
        // CheckNewDay() compares unsigned and would see 4294967246 seconds, a missed day, so
        // Validate() has to run before it.
        Reset();
        StampCompleteSeries();
        return;
    }
    for (int day = 1; day <= kDays; ++day) {
        const auto entry = GetReward(day);
        if (entry == nullptr || entry->GetRandomReward() == 0) continue;
        std::uint8_t& choice = m_state.choices[static_cast<std::size_t>(day - 1)];
        // A choice that still names a reward is kept, so loading the file again doesn't reroll it.
        if (!NamesReward(*entry, choice)) choice = PickRandomReward(*entry);
    }
}

// Moves the state on as well as telling whether a reward is due. Say day 3 is collected and the
// elapsed time lies between kDaySeconds and kMissedDaySeconds: the first call makes it day 4,
// uncollected, and a second call stays on day 4.
bool CDailyRewardsManager::CheckNewDay() {
    const std::uint32_t elapsed = Now() - m_state.lastCollection;
    const bool missed = elapsed > kMissedDaySeconds;
    const bool seriesDone = m_state.currentDay >= kDays && m_state.collected && elapsed >= kDaySeconds;
    // A series never started (the reset state) starts at day 1 whatever the
    // time, also within two days of the clock's zero.
    const bool notStarted = m_state.currentDay == 0;
    if (m_state.seriesLevel == 0 || notStarted || missed || seriesDone) {
        // Set before the loop because GetReward() looks the days up by this level.
        m_state.seriesLevel = static_cast<std::uint32_t>(m_player.GetRecord().GetLevel());
        m_state.currentDay = 1;
        for (int day = 1; day <= kDays; ++day) {
            const auto entry = GetReward(day);
            const bool random = entry != nullptr && entry->GetRandomReward() != 0;
            m_state.choices[static_cast<std::size_t>(day - 1)] = random ? PickRandomReward(*entry) : 0;
        }
        m_state.collected = false;
        return true;
    }
    if (elapsed < kDaySeconds) return !m_state.collected;
    // An uncollected day stays current instead of being skipped. The counter can't pass kDays
    // here, since a collected last day took the restart branch above.
    if (m_state.collected) ++m_state.currentDay;
    m_state.collected = false;
    return true;
}

void CDailyRewardsManager::OnTownEntered() {
    // Each town entry during the tutorial stamps again, so the wait before a new series counts
    // from the last of them.
    if (m_player.GetRecord().GetTutorialStep() < CPlayer::kTutorialFinished) {
        StampCompleteSeries();
        Save();
        return;
    }
    Validate();
    if (CheckNewDay()) Save();
}

void CDailyRewardsManager::Report(int rubiesBefore, int rubies, int day, int energy, int itemTrackingId,
                                  int code) const {
    m_player.GetServices().tracking->SendEvent(
        kCollectEvent, {rubiesBefore, rubies, day, energy, itemTrackingId, code, GetTrackingLevelValue()});
}

void CDailyRewardsManager::GrantStats(const CDailyRewardsDaysTemplateEntity& day, int n) {
    const CDailyRewardsAddingStatsTemplateEntity* stats = day.GetAddingStats(n);
    if (stats == nullptr) return;
    const int kind = stats->GetRewardType();
    const int amount = stats->GetQuantity();
    const bool rubies = kind == CDailyRewardsAddingStatsTemplateEntity::kRubies;
    const bool energy = kind == CDailyRewardsAddingStatsTemplateEntity::kEnergy;
    // Sent before GiveReward() so that the ruby balance is the one before the grant. A stat that
    // is neither rubies nor energy reports zero amounts and code 0.
    Report(m_player.GetMoney(CPlayer::MONEY_RUBIES), rubies ? amount : 0, day.GetDay(), energy ? amount : 0,
           0,
           rubies   ? kRubiesCode
           : energy ? kEnergyCode
                    : 0);
    PurseRewards rewards(m_player);
    stats->GiveReward(rewards);
}

void CDailyRewardsManager::GrantItem(int itemId, bool report, int dayNumber) {
    if (itemId <= 0) return;
    if (report) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        const auto item = templates != nullptr ? templates->GetItemById(itemId) : nullptr;
        Report(m_player.GetMoney(CPlayer::MONEY_RUBIES), 0, dayNumber, 0,
               item != nullptr ? item->GetTrackingItemId() : 0, kItemCode);
    }
    m_player.Apply({PurseReason::kReward, PurseEntry::kInventoryItem, 1, itemId, false});
}

void CDailyRewardsManager::Collect() {
    {
        // The day's rewards and its collection: one save (the calendar's
        // file is in the player's set).
        const game::SavedTogether together(m_player.GetPurse());
        CollectDay();
    }
    // Again on its own, for a host that saves no player; the same content.
    Save();
}

void CDailyRewardsManager::CollectDay() {
    Validate();
    if (!CheckNewDay()) {
        Reset();
        CheckNewDay();
    }
    m_player.GetServices().session->dailyRewardWindow.Show();
    if (const auto day = GetCurrentDay()) {
        if (day->GetRandomReward() == 0) {
            for (int n = 1; n <= 3; ++n) {
                GrantStats(*day, n);
                // Items of a fixed day raise no tracking event; the single item of a random day
                // does.
                GrantItem(day->GetItemRewardId(n), false, day->GetDay());
            }
        } else {
            const std::uint8_t choice = GetChoice(static_cast<int>(m_state.currentDay));
            if (choice < 4)
                GrantStats(*day, choice);
            else
                GrantItem(day->GetItemRewardId(choice - 3), true, day->GetDay());
        }
    }
    // Reached even when the day has no table entry, so that day counts as collected too. The next
    // day is timed from this moment, not from midnight.
    m_state.lastCollection = Now();
    m_state.collected = true;
}

bool CDailyRewardsManager::AddSaveFile(std::vector<kesto::stream::FileContent>& files) const {
    kesto::stream::FileContent file{kesto::System::GetUserFolder(kFile), {}};
    const std::vector<uint8_t> blob = game::save::EncodeDailyRewards(m_state);
    // Packs the same record and state as Save(); on failure `files` is left as it was.
    if (!game::save::MakeBlockFile(kRecord, &blob, file.bytes)) return false;
    files.push_back(std::move(file));
    return true;
}
