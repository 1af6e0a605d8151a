// CQuestManager: the event hook, completion and its rewards, the skip price
// and the reward list.

#include "game/quests/QuestManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/QuestServices.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestText.h"

namespace {

using game::quests::FindElementReward;
using game::quests::FindQuest;
using game::quests::FindTask;

constexpr int kEventQuestCompleted = 13059;

// Host() and SendEvent fall back to these two objects when the services hold no host or tracking,
// so the rest of the class can call them without a null test.
game::NullQuestHost g_nullHost;
game::NullTrackingServices g_nullTracking;

// The profile's calls, answered by the manager.
class ProgressSeam final : public game::IQuestProgress {
public:
    explicit ProgressSeam(CQuestManager& quests) : m_quests(quests) {}
    void Reset() override { m_quests.Reset(); }
    void UpdateAvailableQuests() override { m_quests.UpdateAvailableQuests(false); }

private:
    // A plain reference is enough: the manager creates this object for itself and owns it through
    // m_progressSeam.
    CQuestManager& m_quests;
};

// Kinds that still count while a friend's town is shown.
bool PassesInFriendTown(int kind) {
    return kind == 4 || kind == 13 || kind == 14 || kind == 15;
}

// Social kinds: under child protection they count as done.
bool IsSocialKind(int kind) {
    return kind == 5 || kind == 13 || kind == 14 || kind == 15 || kind == 17 || kind == 28;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Adding in 64 bits keeps the sum exact before it is clamped. INT32_MAX plus 1 stays
    // INT32_MAX, where a 32-bit sum would overflow.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int64_t TownPopulation() {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetTownRecord().GetPopulation() : 0;
}

}  // namespace

// The quest clock starts with the session's clock (SetServices): before it
// there is only the null session's, which has no game configuration.
CQuestManager::CQuestManager() : m_progressSeam(std::make_unique<ProgressSeam>(*this)) {
    Reset();
}

CQuestManager::~CQuestManager() = default;

void CQuestManager::SetServices(const Services& services) {
    // Stored before the clock is read, because GetSession() looks in m_services; the other way
    // round, the time would come from the previous session.
    m_services = services;
    // The quest clock counts on the session's clock from now.
    m_questClock = GetSession().clock.GetGameTime();
}

game::Session& CQuestManager::GetSession() const {
    return m_services.session != nullptr ? *m_services.session : game::NullSession();
}

game::IQuestHost& CQuestManager::Host() const {
    return m_services.host != nullptr ? *m_services.host : g_nullHost;
}

void CQuestManager::SendEvent(int id, const std::vector<int64_t>& values) const {
    (m_services.tracking != nullptr ? *m_services.tracking : g_nullTracking).SendEvent(id, values);
}

// Applies one game event to every quest that has a status, then completes those whose tasks are
// all done. `objectId` is matched against a task's target object, and `value` is the amount, or
// the new total for some kinds.
void CQuestManager::NotifyEvent(int kind, int objectId, int value) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (!PassesInFriendTown(kind) && map != nullptr && map->GetVisitMode() != 0) return;
    if (map != nullptr && map->IsLoaded() && map->GetIsoRenderer() != nullptr)
        map->GetIsoRenderer()->SetHighlight(false);

    bool changed = false;
    // A walk restarted after a completion applies the event once per quest.
    std::set<int32_t> walked;
    auto it = m_statuses.begin();
    while (it != m_statuses.end()) {
        const int32_t questId = it->first;
        const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(questId);
        if (quest == nullptr) {
            ++it;
            continue;
        }
        // Example: quests 10, 20 and 30 are visited in that order and the event completes 20. The
        // walk goes back to 10, which is already in `walked` and does not advance again, and then
        // reaches 30, which advances for the first time.
        if (walked.insert(questId).second) AdvanceTasks(*quest, *it->second, kind, objectId, value, changed);
        // Once a task advanced, every quest visited after it gets the
        // completion test; a completion starts the walk again.
        if (changed && CompleteQuestIfDone(questId, false)) {
            // The completion has erased this quest's entry from m_statuses, so `it` may no longer
            // be used or incremented.
            it = m_statuses.begin();
            continue;
        }
        ++it;
    }
    RequestSave();
}

// Applies the event to each matching, unfinished task of one quest. `changed` is only ever set to
// true here, so the caller can carry it across quests.
void CQuestManager::AdvanceTasks(const CQuestTemplateEntity& quest, CQuestStatusEntity& status, int kind,
                                 int objectId, int value, bool& changed) {
    std::vector<int32_t>& progress = status.m_taskProgress;
    // The stored progress and the template's task list can differ in length; only the tasks
    // present in both are touched.
    const std::size_t tasks = std::min(quest.m_taskIds.size(), progress.size());
    for (std::size_t i = 0; i < tasks; ++i) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest.m_taskIds[i]);
        if (task == nullptr || task->GetKind() != kind) continue;
        // A target id of 0 or less accepts any object. An event with object -1, such as a shared
        // photo, therefore reaches only tasks without a target.
        if (task->GetTargetObjectId() > 0 && task->GetTargetObjectId() != objectId) continue;
        const int required = game::quests::RequiredProgress(*task);
        // A finished task is left alone, so a later, lower value of a kind that replaces its
        // progress cannot reopen it.
        if (progress[i] >= required) continue;
        // Kinds 4 and 17 replace the progress, the others add to it: from 3, a value of 5 gives 5
        // for kind 4 and 8 for kind 28. The result is not cut to the requirement and may exceed
        // it.
        progress[i] = (kind == 4 || kind == 17) ? value : SaturatingAdd(progress[i], value);
        changed = true;
        if (progress[i] >= required) {
            // ClearGuidanceMarks returns at once when there is no map. The three calls after it
            // make sure that the preselection, the island and the task highlights are cleared in
            // that case too.
            ClearGuidanceMarks(&status);
            Host().ClearPlantShopPreselection();
            Host().SetHighlightedIsland(0);
            ClearTaskHighlights();
        }
    }
}

bool CQuestManager::IsQuestActive(int questId) const {
    return std::find(m_active.begin(), m_active.end(), questId) != m_active.end();
}

// Succeeds only for a quest that has a status and is also in the active list. On false,
// `firstTask` is left as the caller set it; a quest without tasks reports 0.
bool CQuestManager::GetOpenQuestProgress(int questId, int& firstTask) const {
    auto it = m_statuses.find(questId);
    if (it == m_statuses.end() || !IsQuestActive(questId)) return false;
    const std::vector<int32_t>& progress = it->second->m_taskProgress;
    firstTask = progress.empty() ? 0 : progress.front();
    return true;
}

// Without a map nothing happens, not even the change to the notice time. A null `status` clears
// the marks but leaves the notice time alone, as the completion does for a quest about to be
// removed.
void CQuestManager::ClearGuidanceMarks(CQuestStatusEntity* status) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map == nullptr) return;
    if (map->GetIsoRenderer() != nullptr) map->GetIsoRenderer()->SetHighlight(false);
    map->ClearMarks();
    Host().SetHighlightedIsland(0);
    Host().ClearMenuHighlights();
    Host().ClearTutorialHighlights();
    ClearTaskHighlights();
    Host().ClearPlantShopPreselection();
    if (status != nullptr) status->SetNoticeTimeMs(kHighlightTimeMs);
}

// Returns true only when the quest was completed, and its entry in m_statuses is then gone:
// callers that iterate must start again, and pointers from FindQuestStatus must not be kept across
// this call. Every failed test returns before anything is changed.
bool CQuestManager::CompleteQuestIfDone(int questId, bool silent) {
    auto found = m_statuses.find(questId);
    const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(questId);
    if (found == m_statuses.end() || quest == nullptr) return false;
    const std::vector<int32_t>& progress = found->second->m_taskProgress;
    // Progress is matched to tasks by position, so lists of different lengths cannot be judged and
    // the quest stays open.
    if (progress.size() != quest->m_taskIds.size()) return false;

    // Under child protection a social task counts as done; the others are
    // still required.
    const bool limited = Host().IsCoppaLimited();
    bool social = false;
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest->m_taskIds[i]);
        if (task == nullptr) return false;
        if (limited && IsSocialKind(task->GetKind())) {
            social = true;
            continue;
        }
        if (progress[i] < game::quests::RequiredProgress(*task)) return false;
    }

    if (game::CGameMap::GetInstance() != nullptr) {
        ClearGuidanceMarks(nullptr);
        HighlightTask(questId, false);
        ResetTarget();
        Host().SetOptionsTutorialHighlight(false);
    }
    // `social` can only be true under child protection. A quiet completion shows no popup and
    // opens the follow-on quests at the end of this method; otherwise the popup's close does it,
    // so exactly one of the two paths is responsible.
    const bool quiet = silent || !Host().HasCurrentState() || social;
    if (!quiet) {
        const std::string name = game::quests::LocalizedText(quest->GetTitleKey());
        const std::string text =
            game::quests::FormatWithName(game::quests::LocalizedText("STR_QUEST_DESC_CONGRATULATIONS"), name);
        // The callback captures nothing and looks the manager up when it runs, since the popup may
        // be closed long after this call has returned.
        Host().PushCongratulations(questId, text, [] {
            if (CQuestManager* quests = CQuestManager::GetInstance()) quests->UpdateAvailableQuests(false);
        });
    }
    m_completions[questId] = GetCompletionCount(questId) + 1;
    Host().RefreshQuestSideBar();

    int64_t taskValues[3];
    TaskTrackingValues(*quest, taskValues);
    const int64_t population = TownPopulation();
    int64_t itemType = 0;
    int64_t itemId = 0;
    if (!quest->m_itemIds.empty()) {
        if (const CTemplateManager* templates = CTemplateManager::GetInstance()) {
            itemId = templates->GetTrackingItemId(quest->m_itemIds[0]);
            itemType = templates->GetTrackingItemType(quest->m_itemIds[0]);
        }
    }
    // Read while the quest is still active and has its status; both are removed below, before the
    // event is sent.
    const int64_t timeActive = static_cast<int64_t>(GetQuestTime(questId));
    Host().PostQuestStory(quest->GetTrackingName());

    // The completion and its rewards: one save (the quest block is in the
    // player's set).
    CPlayer* profile = CPlayer::GetInstance();
    // Lives until the method returns, so the removal, the rewards, the follow-on quests of a quiet
    // completion and the save request all fall within its scope.
    const game::SavedTogether together(profile != nullptr ? profile->GetPurse() : game::NullPurse());
    RemoveActiveQuest(questId);
    // From here on `found` and `progress` refer to an erased entry and must not be used. `quest`
    // stays valid because it holds its own shared pointer.
    m_statuses.erase(questId);
    GrantRewards(*quest);

    CPlayer* player = CPlayer::GetInstance();
    // Both balances are read after GrantRewards, so the event reports them with this quest's
    // rewards included.
    const int64_t rubies = player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0;
    const int64_t coins = player != nullptr ? player->GetMoney(CPlayer::MONEY_COINS) : 0;
    // The values carry no names and are told apart by position alone, so their order is part of
    // the event.
    SendEvent(kEventQuestCompleted,
              {rubies, coins, quest->GetRewardCoins(), population, quest->GetTrackingValue(), taskValues[0],
               taskValues[1], taskValues[2], itemType, itemId, quest->GetRewardRubies(), timeActive,
               quest->GetRewardExperience(), GetTrackingLevelValue()});
    // Made available only now, so that a quest waiting for this one's
    // completion qualifies at once.
    if (quiet) UpdateAvailableQuests(true);
    RequestSave();
    return true;
}

// Makes the same completion test as NotifyEvent, but without an event and for every quest with a
// status. It starts over after each completion, because the entry under the iterator has been
// erased.
void CQuestManager::CompleteFinishedQuests() {
    auto it = m_statuses.begin();
    while (it != m_statuses.end()) {
        if (CompleteQuestIfDone(it->first, false)) {
            it = m_statuses.begin();
            continue;
        }
        ++it;
    }
}

// The entry in m_statuses keeps ownership; the pointer is null for a quest without a status.
CQuestStatusEntity* CQuestManager::FindQuestStatus(int questId) {
    auto it = m_statuses.find(questId);
    return it != m_statuses.end() ? it->second.get() : nullptr;
}

// Judges by stored progress alone: unlike CompleteQuestIfDone, it makes no exception for social
// tasks under child protection.
bool CQuestManager::AreAllTasksDone(int questId) {
    const CQuestStatusEntity* status = FindQuestStatus(questId);
    if (status == nullptr) return false;
    const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(questId);
    if (quest == nullptr || status->m_taskProgress.size() != quest->m_taskIds.size()) {
        // This query can therefore change the manager's state, which is why it is not const.
        // `status` is not read again after the call.
        ValidateStatuses();
        return false;
    }
    for (std::size_t i = 0; i < quest->m_taskIds.size(); ++i) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest->m_taskIds[i]);
        if (task == nullptr || status->m_taskProgress[i] < task->GetTargetCount()) return false;
    }
    return true;
}

// A quest whose status does not fit its template also counts as in progress, because
// AreAllTasksDone answers false for it.
bool CQuestManager::IsQuestInProgress(int questId) {
    return FindQuestStatus(questId) != nullptr && !AreAllTasksDone(questId);
}

int32_t CQuestManager::GetCompletionCount(int questId) const {
    auto it = m_completions.find(questId);
    return it != m_completions.end() ? it->second : 0;
}

// The price depends on the progress made so far. 0 is returned for an index out of range, an
// unknown task, a quest without a status or a task without stored progress.
int32_t CQuestManager::GetTaskSkipPrice(const CQuestTemplateEntity& quest, int taskIndex) const {
    if (taskIndex < 0 || static_cast<std::size_t>(taskIndex) >= quest.m_taskIds.size()) return 0;
    const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest.m_taskIds[taskIndex]);
    auto status = m_statuses.find(quest.GetId());
    if (task == nullptr || status == m_statuses.end()) return 0;
    const std::vector<int32_t>& progress = status->second->m_taskProgress;
    if (static_cast<std::size_t>(taskIndex) >= progress.size()) return 0;
    return task->GetSkipPrice(progress[taskIndex]);
}

// Lists the rewards by position, leaving out money that is zero or less. With 100 coins, no
// experience, no mana and 5 rubies, index 0 gives the coins, 1 the rubies and 2 the element reward
// as {-1, element id}. For money, the pair holds the resource and its amount.
std::pair<int32_t, int32_t> CQuestManager::GetRewardEntry(const CQuestTemplateEntity& quest,
                                                          int index) const {
    const std::pair<int32_t, int32_t> money[] = {
        {CPlayer::RES_COINS, quest.GetRewardCoins()},
        {CPlayer::RES_XP, quest.GetRewardExperience()},
        {CPlayer::RES_MANA, quest.GetRewardMana()},
        {CPlayer::RES_RUBIES, quest.GetRewardRubies()},
    };
    int n = 0;
    for (const auto& entry : money) {
        if (entry.second <= 0) continue;
        if (n++ == index) return entry;
    }
    const int32_t rewardId = quest.GetInt1();
    // `n` now equals the number of money entries, so the element reward takes the position right
    // after them.
    if (rewardId > 0 && n == index) {
        const std::shared_ptr<CElementRewardEntity> reward = FindElementReward(rewardId);
        if (reward != nullptr && reward->GetQuantity() >= 1) return {-1, reward->GetElementId()};
    }
    return {8, rewardId};
}

// Does nothing without a player. Negative amounts are raised to 0, so a reward can never take
// money, mana or experience away.
void CQuestManager::GrantRewards(const CQuestTemplateEntity& quest) {
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    using game::PurseEntry;
    using game::PurseReason;
    player->Apply({.reason = PurseReason::kReward,
                   .entry = PurseEntry::kMoney,
                   .amount = std::max(quest.GetRewardCoins(), 0),
                   .id = CPlayer::MONEY_COINS});
    player->Apply({.reason = PurseReason::kReward,
                   .entry = PurseEntry::kMoney,
                   .amount = std::max(quest.GetRewardRubies(), 0),
                   .id = CPlayer::MONEY_RUBIES});
    player->Apply({.reason = PurseReason::kReward,
                   .entry = PurseEntry::kMana,
                   .amount = std::max(quest.GetRewardMana(), 0)});
    player->Apply({.reason = PurseReason::kReward,
                   .entry = PurseEntry::kExperience,
                   .amount = std::max(quest.GetRewardExperience(), 0)});
    // The element reward, granted here, once, so that a completion without
    // its popup gets it too; an element of neither table is skipped.
    const std::shared_ptr<CElementRewardEntity> reward =
        quest.GetInt1() > 0 ? FindElementReward(quest.GetInt1()) : nullptr;
    if (reward == nullptr || reward->GetQuantity() < 1) return;
    const int32_t id = reward->GetElementId();
    const auto* items = CInventoryItemsTemplateManager::GetInstance();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    // Being listed in one of the two tables is enough; a table that does not exist counts as not
    // listing the element.
    const bool known = (items != nullptr && items->GetItemById(id) != nullptr) ||
                       (templates != nullptr && templates->GetItemById(id) != nullptr);
    if (!known) return;
    player->Apply({.reason = PurseReason::kReward,
                   .entry = PurseEntry::kInventoryItem,
                   .amount = reward->GetQuantity(),
                   .id = id});
}

// Always fills all three places: a quest with fewer tasks, or with an unknown one, leaves 0 there,
// and tasks after the third are not reported.
void CQuestManager::TaskTrackingValues(const CQuestTemplateEntity& quest, int64_t out[3]) const {
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = 0;
        if (i >= quest.m_taskIds.size()) continue;
        if (const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest.m_taskIds[i]))
            out[i] = static_cast<uint32_t>(task->GetTrackingValue());
    }
}

// One shared photo counts 1 towards tasks of kind 28. The kind is not among those that pass in a
// friend's town, so NotifyEvent drops it during a visit.
void ReportPhotoSharedToQuests() {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->NotifyEvent(28, -1, 1);
}

// Kind 34 is also dropped during a visit but, unlike 28, it is not a social kind, so child
// protection does not waive it.
void ReportPhotoSavedToQuests() {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->NotifyEvent(34, -1, 1);
}
