// CQuestManager: which quests are available and active, the active limits,
// the ruby tasks, the recount from the town map, validation and quest time.

#include <algorithm>
#include <cstdio>
#include <list>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "game/prices/MarketPricing.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"

namespace {

using game::quests::FindCondition;
using game::quests::FindElementReward;
using game::quests::FindQuest;
using game::quests::FindTask;

constexpr int kEventQuestStarted = 13058;
constexpr int kEmptyPlotTemplate = 336;
constexpr int kHouseSubcategory = 16;
constexpr int kPetFoodSubcategory = 302;
constexpr int kLotteryBase = 100001;
constexpr int32_t kExpansionThreshold = 174;

bool IsOwnTown(const game::CGameMap& map) {
    return map.GetVisitMode() == 0;
}

// The sign is tested before the cast; otherwise -1 would become 4294967295 and be looked up as a
// pack id.
bool HasPresentPack(int packId) {
    const game::DLC::PackManager* packs = game::DLC::PackManager::GetInstance();
    return packs != nullptr && packId >= 0 && packs->IsPackMounted(static_cast<uint32_t>(packId));
}

// Finished elements of the template on the town map.
int CountFinished(const game::CGameMap& map, int templateId) {
    std::list<game::CMapElement*> elements;
    map.GetElementsByTemplateId(elements, templateId, true);
    return static_cast<int>(elements.size());
}

// The name depends on the id alone, for example "quest_12", so a quest started again finds the
// tracking session it had before.
std::string SessionName(int questId) {
    return "quest_" + std::to_string(questId);
}

// What a condition reads of the game.
class ConditionState final : public IConditionState {
public:
    // Keeps a reference to the manager, so it must not outlive it; CheckCondition makes one as a
    // temporary for each check.
    ConditionState(const CQuestManager& quests, bool camera) : m_quests(quests), m_camera(camera) {}
    int GetPlayerLevel() const override {
        const CPlayer* player = CPlayer::GetInstance();
        return player != nullptr ? player->GetLevel() : 0;
    }
    int GetQuestCounter(int id) const override { return m_quests.GetCompletionCount(id); }
    bool HasUsablePack(int packId) const override { return HasPresentPack(packId); }
    bool HasVideoCamera() const override { return m_camera; }

private:
    const CQuestManager& m_quests;
    bool m_camera;
};

}  // namespace

// Offers every quest whose templates and conditions hold, once the tutorial is finished. A quest
// gets its status here even when the active limits leave no room; StartQuest then puts it on the
// waiting list.
void CQuestManager::UpdateAvailableQuests(bool restoring) {
    const CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr || player->GetTutorialStep() < CPlayer::kTutorialFinished) return;
    const TQuestTemplateManager* table = TQuestTemplateManager::GetInstance();
    if (table == nullptr) return;
    for (const auto& [id, quest] : table->GetItems()) {
        // Completed quests and those already holding a status are passed over, so the method can
        // be called again and again without offering a quest twice.
        if (GetCompletionCount(id) != 0 || m_statuses.count(id) != 0) continue;
        if (!HasAllTemplates(*quest) || !CheckConditions(*quest)) continue;
        auto status = std::make_unique<CQuestStatusEntity>();
        // One progress value for each task, in the same order: the recount pairs them by index.
        status->m_taskProgress.assign(quest->m_taskIds.size(), 0);
        status->SetNoticeTimeMs(kHighlightTimeMs);
        status->SetIntroSeen(0);
        // Must be stored before StartQuest, which returns at once for a quest without a status.
        m_statuses[id] = std::move(status);
        StartQuest(id, restoring);
        Host().RefreshQuestSideBar();
        if (quest->GetOpenOnStart() == 1) Host().ShowQuestWindow(id, 1);
    }
}

// CheckConditions passes over a condition without a template as if it held, so without this test a
// quest with missing data could be offered too early. A GetInt1 of 0 or less names no reward to
// look for.
bool CQuestManager::HasAllTemplates(const CQuestTemplateEntity& quest) {
    bool whole = true;
    for (int32_t id : quest.m_taskIds) whole = whole && FindTask(id) != nullptr;
    for (int32_t id : quest.m_conditionIds) whole = whole && FindCondition(id) != nullptr;
    if (quest.GetInt1() > 0) whole = whole && FindElementReward(quest.GetInt1()) != nullptr;
    // The insert succeeds only the first time, so a broken quest is reported once although it is
    // tested on each availability update.
    if (!whole && m_reportedBroken.insert(quest.GetId()).second)
        std::fprintf(stderr,
                     "quests: quest %d names a task, condition or reward without a template; never offered\n",
                     quest.GetId());
    return whole;
}

// Activates a quest that has a status, or lets it wait for room. The conditions are tested again
// because they may have changed while it waited; if they fail now, an entry on the waiting list
// stays for the next retry.
void CQuestManager::StartQuest(int questId, bool restoring) {
    const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(questId);
    if (m_statuses.count(questId) == 0 || quest == nullptr || !CheckConditions(*quest)) return;
    // TryActivate changes the active list and the counters but not m_waiting, so this iterator is
    // still good afterwards.
    auto waiting = std::find(m_waiting.begin(), m_waiting.end(), questId);
    if (!TryActivate(*quest)) {
        if (waiting == m_waiting.end()) m_waiting.push_back(questId);
        return;
    }
    if (waiting != m_waiting.end()) m_waiting.erase(waiting);
    game::CGameMap* map = game::CGameMap::GetInstance();
    if (map != nullptr && !map->IsWorkerOnQuest(questId) && IsOwnTown(*map)) Host().SpawnQuestGiver(questId);

    if (auto* sessions = game::common::SessionTrackingMgr::GetInstance()) {
        const std::string name = SessionName(questId);
        // An existing session means that the quest was started before, so the start event is not
        // sent a second time. The name is still entered in m_sessions below, or its time would not
        // be counted.
        if (sessions->FindSession(name) == nullptr) {
            sessions->GetOrCreateSession(name)->Start();
            const CPlayer* player = CPlayer::GetInstance();
            int64_t tasks[3];
            TaskTrackingValues(*quest, tasks);
            const int64_t population = map != nullptr ? map->GetTownRecord().GetPopulation() : 0;
            SendEvent(
                kEventQuestStarted,
                {player != nullptr ? player->GetMoney(CPlayer::MONEY_COINS) : 0, 0, population,
                 quest->GetTrackingValue(), tasks[0], tasks[1], tasks[2],
                 player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0, GetTrackingLevelValue()});
        }
        m_sessions.emplace(questId, name);
    }
    // Counts what already stands in the town when the quest begins. A restoring start keeps its
    // progress as it is. This comes last, as the recount can complete the quest.
    if (!restoring && map != nullptr && IsOwnTown(*map) && quest->GetRecountOnMap() != 0)
        RecountQuestFromMap(questId, false);
}

// Takes a place under one of two separate limits, so a full ruby limit does not hold back other
// quests. False means no map or no room, and then nothing has changed.
bool CQuestManager::TryActivate(const CQuestTemplateEntity& quest) {
    if (game::CGameMap::GetInstance() == nullptr) return false;
    // Started twice, a quest is still counted once.
    if (IsQuestActive(quest.GetId())) return true;
    ActiveClass counted = ActiveClass::kUnlimited;
    // A quest with a level condition touches neither counter: it is not refused for a full limit
    // and takes no room from others.
    if (!HasLevelCondition(quest)) {
        const bool ruby = HasRubyTask(quest);
        int32_t& counter = ruby ? m_activeRuby : m_activeOther;
        if (counter >= (ruby ? kRubyQuestLimit : kOtherQuestLimit)) return false;
        ++counter;
        counted = ruby ? ActiveClass::kRuby : ActiveClass::kOther;
    }
    m_active.push_back(quest.GetId());
    m_activeClass[quest.GetId()] = counted;
    return true;
}

// Makes the quest active without testing conditions, limits or status. It is entered as unlimited,
// so its later removal lowers no counter.
void CQuestManager::AcceptQuest(int questId) {
    if (!IsQuestActive(questId)) {
        m_active.push_back(questId);
        m_activeClass[questId] = ActiveClass::kUnlimited;
    }
    RefreshSideGui();
}

// Takes the quest off the active list and gives its place to waiting ones. Its status stays;
// ValidateStatuses, for one, erases that itself. Workers, session name and side bar are handled
// even when the quest was not active.
void CQuestManager::RemoveActiveQuest(int questId) {
    auto active = std::find(m_active.begin(), m_active.end(), questId);
    if (active != m_active.end()) {
        m_active.erase(active);
        // The counter it was counted in at activation: its class may have
        // changed with the market since.
        auto counted = m_activeClass.find(questId);
        if (counted != m_activeClass.end()) {
            if (counted->second == ActiveClass::kRuby) --m_activeRuby;
            if (counted->second == ActiveClass::kOther) --m_activeOther;
            m_activeClass.erase(counted);
        }
        // Only after the counter has been lowered, or the waiting quests would still find the
        // limit full.
        RetryWaitingQuests();
    }
    if (game::CGameMap* map = game::CGameMap::GetInstance()) map->DismissQuestWorkers(questId);
    // Only the name is forgotten, which ends the counting of time for this quest; the tracking
    // session itself is not touched here.
    m_sessions.erase(questId);
    Host().RefreshQuestSideBar();
}

void CQuestManager::RetryWaitingQuests() {
    // Walks a copy, because StartQuest erases from m_waiting. The order of the list decides: with
    // 7 and 9 waiting under the same limit and one place free, 7 gets it and 9 waits on.
    const std::vector<int32_t> waiting = m_waiting;
    for (int32_t id : waiting) StartQuest(id, true);
}

bool CQuestManager::CheckConditions(const CQuestTemplateEntity& quest) {
    for (int32_t id : quest.m_conditionIds) {
        const std::shared_ptr<CConditionTemplateEntity> condition = FindCondition(id);
        if (condition != nullptr && !CheckCondition(*condition)) return false;
    }
    return AreQuestItemsInMarket(quest);
}

bool CQuestManager::CheckCondition(const CConditionTemplateEntity& condition) {
    bool camera = false;
    if (condition.GetKind() == CConditionTemplateEntity::kVideoCamera) {
        // A negative value means not asked yet. The host is asked once, at the first camera
        // condition, and the answer is kept as 0 or 1.
        if (m_videoCamera < 0) m_videoCamera = Host().HasVideoCamera() ? 1 : 0;
        camera = m_videoCamera == 1;
    }
    return condition.Holds(ConditionState(*this, camera));
}

// Only tasks of kind 0 and 10 need their object on sale; a quest without such tasks passes. The
// check is not a pure question, since it also calls RemoveConditionalEntries on the market before
// each sale test.
bool CQuestManager::AreQuestItemsInMarket(const CQuestTemplateEntity& quest) {
    for (int32_t id : quest.m_taskIds) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(id);
        if (task == nullptr || (task->GetKind() != 0 && task->GetKind() != 10)) continue;
        game::IMarketEntries& market = GetSession().marketEntries;
        market.RemoveConditionalEntries();
        if (!market.IsTemplateOnSale(task->GetTargetObjectId())) return false;
    }
    return true;
}

bool CQuestManager::HasRubyTask(const CQuestTemplateEntity& quest) {
    for (int32_t id : quest.m_taskIds) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(id);
        if (task != nullptr && IsRubyTask(*task)) return true;
    }
    return false;
}

// An item without a price entry counts as a ruby item. With a price of 0 the regular currency
// decides instead, so an item whose regular currency is rubies gives true whatever GetCurrency
// says.
bool CQuestManager::IsRubyItem(int templateId) const {
    const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(templateId);
    if (price == nullptr) return true;
    return (price->GetPrice() == 0 ? price->GetRegularCurrency() : price->GetCurrency()) ==
           CMarketPricing::kRubies;
}

// Decides which active limit a quest falls under. The answer depends on the map and the market at
// this moment, so it can differ between two calls for the same task.
bool CQuestManager::IsRubyTask(const CTaskTemplateEntity& task) {
    const int object = task.GetTargetObjectId();
    const game::CGameMap* map = game::CGameMap::GetInstance();
    switch (task.GetKind()) {
        case 0:
        case 2:
        case 3:
        case 10:
        case 22:
        case 27:
            return IsRubyItem(object);
        case 1:
        case 16: {
            // With no such plot on the map, or no map, the plot's own price counts too: the task
            // is a ruby task if either the plot or the object is a ruby item.
            const bool noPlot = map == nullptr || map->FindElementByTemplateId(kEmptyPlotTemplate) == nullptr;
            if (noPlot && IsRubyItem(kEmptyPlotTemplate)) return true;
            return IsRubyItem(object);
        }
        case 8: {
            std::vector<int> houses;
            GetSession().marketEntries.CollectUnlockedTemplatesOfSubcategory(kHouseSubcategory, houses);
            // One house that is not a ruby item is enough for false; an empty list gives true.
            for (int house : houses) {
                if (!IsRubyItem(house)) return false;
            }
            return true;
        }
        case 9:
        case 23: {
            int minigame = 0;
            const CTemplateManager* templates = CTemplateManager::GetInstance();
            const std::shared_ptr<CTemplateEntity> t =
                templates != nullptr ? templates->GetItemById(object) : nullptr;
            // The cast gives null for a missing template as well as for one that is not a
            // building. The id then stays 0, no element is searched for, and the object's price
            // decides.
            if (const auto* building = dynamic_cast<const CBuildingTemplateEntity*>(t.get()))
                minigame = building->GetMinigameId();
            const bool played =
                map != nullptr && minigame != 0 && map->FindElementByMinigameTemplateId(minigame) != nullptr;
            // An element with that minigame on the map settles it: the task is then no ruby task,
            // whatever the object costs.
            return !played && IsRubyItem(object);
        }
        case 31:
            // Strictly above the base: 100001 gives false, 100002 gives true.
            return object > kLotteryBase;
        case 35:
        case 36: {
            std::vector<int> foods;
            CMarketPricing::CollectTemplateIdsOfSubcategory(kPetFoodSubcategory, foods);
            for (int food : foods) {
                // Unlike in IsRubyItem, a food without a price entry is passed over here. One food
                // sold for coins gives false; if none is, the result is true.
                const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(food);
                if (price != nullptr && price->GetCurrency() == CMarketPricing::kCoins) return false;
            }
            return true;
        }
        default:
            return false;
    }
}

bool CQuestManager::HasLevelCondition(const CQuestTemplateEntity& quest) const {
    for (int32_t id : quest.m_conditionIds) {
        const std::shared_ptr<CConditionTemplateEntity> condition = FindCondition(id);
        if (condition != nullptr && condition->GetKind() == CConditionTemplateEntity::kLevel) return true;
    }
    return false;
}

// Sets the progress from what the map holds instead of adding to it, so a count can also go down
// when elements are gone. Where a kind asks the host, a failed test leaves the earlier progress
// alone.
void CQuestManager::RecountQuestFromMap(int questId, bool silent) {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    CQuestStatusEntity* status = FindQuestStatus(questId);
    const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(questId);
    if (map == nullptr || status == nullptr || quest == nullptr) return;
    const bool own = IsOwnTown(*map);
    std::vector<int32_t>& progress = status->m_taskProgress;
    bool counted = false;
    // Bounded by both sizes, as a status may hold fewer values than the template has tasks until
    // ValidateStatuses has resized it.
    for (std::size_t i = 0; i < quest->m_taskIds.size() && i < progress.size(); ++i) {
        const std::shared_ptr<CTaskTemplateEntity> task = FindTask(quest->m_taskIds[i]);
        if (task == nullptr) continue;
        const int object = task->GetTargetObjectId();
        switch (task->GetKind()) {
            case 10:
                progress[i] = CountFinished(*map, object);
                break;
            case 27:
                // The tests run from left to right: the host is asked only in the player's own
                // town and with both packs mounted.
                if (own && HasPresentPack(10) && HasPresentPack(11) && Host().HasPetAtLevelTen(object))
                    progress[i] = 1;
                break;
            case 29:
                if (own && HasPresentPack(12) && Host().HasTowerOnLand(object)) progress[i] = 1;
                break;
            case 30:
                if (own && HasPresentPack(12) && Host().HasTowerFullyUpgraded(object)) progress[i] = 1;
                break;
            case 32: {
                const CPlayer* player = CPlayer::GetInstance();
                // The threshold itself is not enough: 174 expansions leave the progress alone, 175
                // set it to 1.
                if (player != nullptr && player->GetRecord().GetExpansionCount() > kExpansionThreshold)
                    progress[i] = 1;
                break;
            }
            // Listed so that these kinds keep their progress; the default branch would overwrite
            // it with a count of map elements.
            case 35:
            case 36:
                break;
            default:
                // Only a template id counts elements: an object of 0 or
                // less names none, and counting it would wipe the progress.
                if (object > 0) {
                    progress[i] = CountFinished(*map, object);
                    counted = true;
                }
                break;
        }
    }
    // Waits until the loop is done, because completing the quest can remove the status that
    // progress refers to. Only tasks counted in the default branch lead here.
    if (counted) CompleteQuestIfDone(questId, silent);
}

void CQuestManager::RecountAllQuestsFromMap() {
    // The ids are collected first, since a recount can complete a quest and so change m_statuses
    // during the walk. An id that has lost its status by its turn is turned away in
    // RecountQuestFromMap.
    std::vector<int32_t> ids;
    for (const auto& [id, status] : m_statuses) ids.push_back(id);
    for (int32_t id : ids) {
        const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(id);
        if (quest != nullptr && quest->GetRecountOnMap() != 0) RecountQuestFromMap(id, false);
    }
}

// Brings the statuses in line with the templates: those of unknown quests and of quests whose
// season is over go, and the others get one progress value per task.
void CQuestManager::ValidateStatuses() {
    auto it = m_statuses.begin();
    while (it != m_statuses.end()) {
        const int32_t id = it->first;
        const std::shared_ptr<CQuestTemplateEntity> quest = FindQuest(id);
        if (quest == nullptr) {
            RemoveActiveQuest(id);
            m_statuses.erase(id);
            // Starts over instead of relying on an iterator held across RemoveActiveQuest, which
            // also restarts waiting quests. Each new start follows an erase.
            it = m_statuses.begin();
            continue;
        }
        bool seasonOver = false;
        // Only season conditions are tested again; a quest already offered stays when another kind
        // of condition no longer holds.
        for (int32_t conditionId : quest->m_conditionIds) {
            const std::shared_ptr<CConditionTemplateEntity> condition = FindCondition(conditionId);
            if (condition != nullptr && condition->GetKind() == CConditionTemplateEntity::kSeason &&
                !CheckCondition(*condition))
                seasonOver = true;
        }
        if (seasonOver) {
            RemoveActiveQuest(id);
            it = m_statuses.erase(m_statuses.find(id));
            continue;
        }
        // With three tasks and two saved values the third becomes 0; with four saved values the
        // last is cut off. Values are matched by position, not by task id.
        it->second->m_taskProgress.resize(quest->m_taskIds.size(), 0);
        ++it;
    }
}

// Adds the game time since the last call to each started quest's session. With the clock at 1000
// and the time now 1250, each gets 250. After a pause that should not count, ResetQuestClock has
// to come first.
void CQuestManager::AccumulateQuestTime() {
    const int64_t now = GetSession().clock.GetGameTime();
    const float elapsed = static_cast<float>(now - m_questClock);
    if (auto* sessions = game::common::SessionTrackingMgr::GetInstance()) {
        for (const auto& [id, name] : m_sessions) {
            if (game::common::TrackingSession* session = sessions->FindSession(name))
                session->AddTime(elapsed);
        }
    }
    // Moved on even without a session manager, so that the span just passed is not added later.
    m_questClock = now;
}

void CQuestManager::ResetQuestClock() {
    m_questClock = GetSession().clock.GetGameTime();
}

// Zero can mean that the quest has no session name, that its session is gone, or that no time has
// been added yet.
float CQuestManager::GetQuestTime(int questId) const {
    auto it = m_sessions.find(questId);
    const auto* sessions = game::common::SessionTrackingMgr::GetInstance();
    if (it == m_sessions.end() || sessions == nullptr) return 0.0f;
    const game::common::TrackingSession* session = sessions->FindSession(it->second);
    return session != nullptr ? session->GetTime() : 0.0f;
}
