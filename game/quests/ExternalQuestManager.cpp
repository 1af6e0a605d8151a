// CExternalQuestManager: the block, availability and activation, the time of
// the active quests, payment and the device checks. The feed walk and the
// download callbacks are in ExternalQuestPipeline.cpp.

#include "game/quests/ExternalQuestManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/GameFiles.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/FileDownloads.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "game/quests/QuestText.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

constexpr int kTrackingQuestKind = 38588;

game::NullTrackingServices g_nullTracking;

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

void Erase(std::vector<std::string>& list, const std::string& id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

int64_t TownPopulation() {
    const game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? map->GetTownRecord().GetPopulation() : 0;
}

// Update, ActivateQuest and FinishQuest find a quest's tracking session by this name, so all of
// them must build it here.
std::string SessionName(const std::string& id) {
    return "quest_" + id;
}

}  // namespace

// The update clock starts with the session's clock (SetServices): before it
// there is only the null clock, which has no game configuration.
CExternalQuestManager::CExternalQuestManager() {
    Clear();
}

CExternalQuestManager::~CExternalQuestManager() = default;

void CExternalQuestManager::SetServices(Services services) {
    m_services = std::move(services);
    // The new clock may stand at quite another time; without the reset the next Update would add
    // the difference to the tracked sessions.
    ResetUpdateClock();
}

const game::GameClock& CExternalQuestManager::Clock() const {
    return m_services.session != nullptr ? m_services.session->clock : game::NullGameClock();
}

// The dates are calendar seconds: they are compared with the calendar, not
// with game time, which runs the time ratio faster and would end every quest
// at once.
int64_t CExternalQuestManager::CalendarNow() const {
    // A ratio of 0 counts as 1, which keeps the division defined. With a ratio of 60, game time
    // 7200 is calendar second 120.
    return Clock().GetGameTime() / std::max<uint32_t>(Clock().GetTimeRatio(), 1);
}

game::IExternalQuestScreens& CExternalQuestManager::Screens() const {
    return (m_services.session != nullptr ? *m_services.session : game::NullSession()).externalQuestScreens;
}

void CExternalQuestManager::SendEvent(int id, const std::vector<int64_t>& values) const {
    (m_services.tracking != nullptr ? *m_services.tracking : g_nullTracking).SendEvent(id, values);
}

bool CExternalQuestManager::IsTablet() const {
    return m_services.isTablet && m_services.isTablet();
}

std::string CExternalQuestManager::CodeFor(const CExternalQuestEntity& quest) const {
    // The same order in which ReadCodes stores the two codes. A quest without the code gives an
    // empty text, and PumpChecks drops such a check.
    const std::size_t index = IsTablet() ? 1 : 0;
    return index < quest.m_promotedGameCodes.size() ? quest.m_promotedGameCodes[index] : std::string();
}

std::string CExternalQuestManager::CacheFolder() {
    return kesto::System::GetCacheFolder(nullptr);
}

void CExternalQuestManager::DeleteCacheFile(const std::string& name) const {
    // Only a plain name of the cache folder: a name from a save or a feed
    // never reaches another folder.
    if (!name.empty()) game::DeleteRecordDBFile(CacheFolder(), name);
}

void CExternalQuestManager::DeleteIcon(const std::string& name) const {
    DeleteCacheFile(name);
}

std::string CExternalQuestManager::GetBlockPath() const {
    return kesto::System::GetUserFolder(kBlockName);
}

void CExternalQuestManager::Clear() {
    m_quests.clear();
    m_pending.clear();
    m_activeIds.clear();
    m_trackedIds.clear();
    m_doneIds.clear();
    m_paidIds.clear();
    Screens().RefreshSideWindow();
}

void CExternalQuestManager::Load() {
    Clear();
    const std::string path = GetBlockPath();
    std::vector<uint8_t> blob;
    const game::save::BlockRead read = game::save::ReadBlockFile(path, kBlockName, blob);
    game::save::ExternalQuestBlock block;
    if (read == game::save::BlockRead::kLoaded && game::save::DecodeExternalQuests(blob, block)) {
        // The active ids are not in the block: UpdateAvailability below works them out again from
        // dates and conditions.
        m_quests = std::move(block.quests);
        m_doneIds = std::move(block.doneIds);
        m_paidIds = std::move(block.paidIds);
    } else if (read != game::save::BlockRead::kMissing) {
        game::save::KeepDamagedSave(path, "does not decode: the downloaded quests start afresh");
    }
    // Set whatever was read, since Save refuses and AddSaveFile adds nothing until then. It has to
    // come before UpdateAvailability, which saves when it removes an expired quest.
    m_loaded = true;
    UpdateAvailability();
    Screens().RefreshSideWindow();
}

bool CExternalQuestManager::Save() {
    // Before Load the lists are empty, and writing them would replace the player's block with
    // nothing.
    if (!m_loaded) return false;
    std::vector<kesto::stream::FileContent> files;
    const std::string path = GetBlockPath();
    // With m_loaded true, a successful AddSaveFile has added exactly one file, so files.front()
    // exists.
    if (!AddSaveFile(files) ||
        !kesto::stream::WriteCheckedFile(path, files.front().bytes.data(), files.front().bytes.size())) {
        std::fprintf(stderr, "downloaded quests: \"%s\" could not be written\n", path.c_str());
        return false;
    }
    return true;
}

bool CExternalQuestManager::AddSaveFile(std::vector<kesto::stream::FileContent>& files) const {
    // Having nothing to add is no failure: false here would look to the caller like an encoding
    // error.
    if (!m_loaded) return true;
    game::save::ExternalQuestBlock block;
    block.quests = m_quests;
    block.doneIds = m_doneIds;
    block.paidIds = m_paidIds;
    std::vector<uint8_t> blob;
    kesto::stream::FileContent file{GetBlockPath(), {}};
    if (!game::save::EncodeExternalQuests(block, blob) ||
        !game::save::MakeBlockFile(kBlockName, &blob, file.bytes))
        return false;
    // Added only after both encoding steps worked, so files is unchanged when false is returned.
    files.push_back(std::move(file));
    return true;
}

void CExternalQuestManager::Update() {
    if (m_downloadsIdle) {
        // A callback may add a downloader: the list keeps its places.
        for (auto it = m_downloaders.begin(); it != m_downloaders.end();) {
            if ((*it)->IsBusy()) {
                (*it)->Update();
                ++it;
            } else {
                it = m_downloaders.erase(it);
            }
        }
    }
    const uint32_t now = static_cast<uint32_t>(Clock().GetGameTime());
    // The unsigned difference stays right when the 32-bit time wraps: from 4294967290 to 5 it is
    // 11.
    const float elapsed = static_cast<float>(now - m_lastUpdateTime);
    m_lastUpdateTime = now;
    if (game::common::SessionTrackingMgr* sessions = game::common::SessionTrackingMgr::GetInstance()) {
        for (const std::string& id : m_trackedIds)
            if (game::common::TrackingSession* session = sessions->FindSession(SessionName(id)))
                session->AddTime(elapsed);
    }
    UpdateAvailability();
    // A check answered between updates clears m_checkRunning but does not start its successor;
    // this call takes the next one from the queue.
    PumpChecks();
}

void CExternalQuestManager::ResetUpdateClock() {
    m_lastUpdateTime = static_cast<uint32_t>(Clock().GetGameTime());
}

void CExternalQuestManager::CheckActiveQuests() {
    if (!m_services.isNetworkAvailable || !m_services.isNetworkAvailable()) return;
    for (const std::string& id : m_activeIds) {
        auto it = m_quests.find(id);
        if (it == m_quests.end()) break;
        std::weak_ptr<int> alive = m_alive;
        // The key keeps a quest from waiting in the queue twice. Only a yes has an effect; after a
        // no, or an end without an answer, the quest stays active and can be checked again.
        StartCheck({"active " + id, CodeFor(it->second),
                    [this, alive, id] {
                        if (alive.lock()) FinishQuest(id);
                    },
                    nullptr});
    }
}

void CExternalQuestManager::UpdateAvailability() {
    const CPlayer* player = CPlayer::GetInstance();
    // Before tutorial step 12, or without a player, quests neither start nor expire.
    if (player == nullptr || player->GetTutorialStep() < 12) return;
    for (auto it = m_quests.begin(); it != m_quests.end();) {
        // RemoveQuest erases the entry that holds the key, so the id is a copy, and the iterator
        // moves on before that can happen.
        const std::string id = it->first;
        const CExternalQuestEntity& quest = it->second;
        ++it;
        if (IsQuestDone(id)) continue;
        const int64_t now = CalendarNow();
        if (now < quest.GetStartDate()) continue;
        // The end second itself still counts as running. The quest FinishQuest is dealing with is
        // spared, so it does not vanish before it is completed or dismissed.
        if (quest.GetEndDate() < now && id != m_finishingQuestId) {
            RemoveQuest(id);
            continue;
        }
        if (!IsQuestActive(id) && AreConditionsMet(quest)) ActivateQuest(id);
    }
}

bool CExternalQuestManager::AreConditionsMet(const CExternalQuestEntity& quest) const {
    for (int32_t id : quest.m_conditionIds) {
        const std::shared_ptr<CConditionTemplateEntity> condition = game::quests::FindCondition(id);
        // A condition id with no template is passed over, but a missing quest manager counts as
        // not met. A quest without conditions passes.
        if (condition == nullptr) continue;
        CQuestManager* quests = CQuestManager::GetInstance();
        if (quests == nullptr || !quests->CheckCondition(*condition)) return false;
    }
    return true;
}

void CExternalQuestManager::ActivateQuest(const std::string& id) {
    auto it = m_quests.find(id);
    if (it == m_quests.end() || IsQuestActive(id)) return;
    m_activeIds.push_back(id);
    if (Screens().CanPlaceGiver(id)) Screens().CreateGiver(it->second);
    Screens().RefreshSideWindow();
    if (game::common::SessionTrackingMgr* sessions = game::common::SessionTrackingMgr::GetInstance()) {
        // The event goes out only with a new session, so activating the quest again while its
        // session exists does not report it twice.
        if (sessions->FindSession(SessionName(id)) == nullptr) {
            sessions->GetOrCreateSession(SessionName(id));
            const CPlayer* player = CPlayer::GetInstance();
            SendEvent(kEventActivated, {player != nullptr ? player->GetMoney(CPlayer::MONEY_COINS) : 0, 0,
                                        TownPopulation(), it->second.GetQuestBIID(), kTrackingQuestKind, 0, 0,
                                        player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0,
                                        GetTrackingLevelValue()});
        }
    }
    m_trackedIds.insert(id);
}

// Ends the tracking and takes the quest off the screens but keeps its entry: without a done mark,
// UpdateAvailability can activate it again.
void CExternalQuestManager::DeactivateQuest(const std::string& id) {
    Erase(m_activeIds, id);
    Screens().RemoveGivers(id);
    m_trackedIds.erase(id);
    Screens().RefreshSideWindow();
}

bool CExternalQuestManager::IsQuestActive(const std::string& id) const {
    return Contains(m_activeIds, id);
}

bool CExternalQuestManager::IsQuestDone(const std::string& id) const {
    return Contains(m_doneIds, id);
}

bool CExternalQuestManager::IsQuestPaid(const std::string& id) const {
    return Contains(m_paidIds, id);
}

void CExternalQuestManager::GetActiveQuests(std::map<std::string, CExternalQuestEntity>& out) const {
    for (const std::string& id : m_activeIds) {
        auto it = m_quests.find(id);
        if (it == m_quests.end()) break;
        out.emplace(id, it->second);
    }
}

bool CExternalQuestManager::IsQuestAccepted(const std::string& id) const {
    auto it = m_quests.find(id);
    return it != m_quests.end() && it->second.GetSeen() != 0;
}

void CExternalQuestManager::SetQuestAccepted(const std::string& id, bool accepted) {
    auto it = m_quests.find(id);
    // Changes the entry in memory only; it reaches the block with the next save.
    if (it != m_quests.end()) it->second.SetSeen(accepted ? 1 : 0);
}

void CExternalQuestManager::FinishQuest(const std::string& id) {
    auto it = m_quests.find(id);
    if (it == m_quests.end() || id == m_finishingQuestId) return;
    // A repeated yes for the same quest stops at the test above. The id also tells
    // UpdateAvailability not to expire the quest, whose entry is referenced to the end of this
    // function.
    m_finishingQuestId = id;
    const CExternalQuestEntity& quest = it->second;
    // Paid once ever: the paid mark and the rewards are one save of the
    // player's set (the block is in it), so a kill leaves both or neither.
    if (!IsQuestPaid(id)) {
        CPlayer* profile = CPlayer::GetInstance();
        // This object has to live until the end of the block: the mark and each payment must fall
        // inside its life to be saved as one.
        const game::SavedTogether together(profile != nullptr ? profile->GetPurse() : game::NullPurse());
        m_paidIds.push_back(id);
        int itemId = 0;
        int itemType = 0;
        if (quest.GetRewardItemId() != 0) {
            if (const CTemplateManager* templates = CTemplateManager::GetInstance()) {
                itemId = templates->GetTrackingItemId(quest.GetRewardItemId());
                itemType = templates->GetTrackingItemType(quest.GetRewardItemId());
            }
        }
        const int64_t population = static_cast<uint32_t>(TownPopulation());
        // The event below is built after this, so its coin and ruby balances already contain the
        // reward, while the population was read before it.
        GiveReward(quest);
        const CPlayer* player = CPlayer::GetInstance();
        float seconds = 0.0f;
        if (m_trackedIds.count(id) != 0) {
            if (const auto* sessions = game::common::SessionTrackingMgr::GetInstance())
                if (const auto* session = sessions->FindSession(SessionName(id)))
                    seconds = session->GetTime();
        }
        SendEvent(kEventFinished,
                  {player != nullptr ? player->GetMoney(CPlayer::MONEY_RUBIES) : 0,
                   player != nullptr ? player->GetMoney(CPlayer::MONEY_COINS) : 0, quest.GetRewardCoins(),
                   population, quest.GetQuestBIID(), kTrackingQuestKind, 0, 0, itemType, itemId,
                   quest.GetRewardCash(), static_cast<int64_t>(seconds), quest.GetRewardXP(),
                   GetTrackingLevelValue()});
        // Without a player nothing was paid: the mark is kept alone.
        if (profile == nullptr) Save();
    }
    auto congratulated = m_congratulated.find(id);
    // Reached for a quest paid earlier too, so it can still be congratulated without a second
    // payment. With no current screen state nothing is pushed and no mark is set.
    if (Screens().HasCurrentState() && (congratulated == m_congratulated.end() || !congratulated->second)) {
        Screens().PushCongratulations(quest, game::quests::LocalizedText("STR_QUEST_DESC_CONGRATULATIONS"));
        MarkCongratulated(id);
    }
}

void CExternalQuestManager::GiveReward(const CExternalQuestEntity& quest) {
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    using game::PurseEntry;
    using game::PurseReason;
    // Each reward is one purse entry. A negative amount becomes 0, so a quest file with coins of
    // -50 takes nothing from the player.
    const auto pay = [player](PurseEntry entry, int32_t amount, int32_t id) {
        player->Apply(
            {.reason = PurseReason::kReward, .entry = entry, .amount = std::max(amount, 0), .id = id});
    };
    pay(PurseEntry::kMoney, quest.GetRewardCoins(), CPlayer::MONEY_COINS);
    pay(PurseEntry::kMoney, quest.GetRewardCash(), CPlayer::MONEY_RUBIES);
    pay(PurseEntry::kMana, quest.GetRewardMana(), 0);
    pay(PurseEntry::kExperience, quest.GetRewardXP(), 0);
    if (quest.GetRewardItemId() != 0) pay(PurseEntry::kInventoryItem, 1, quest.GetRewardItemId());
}

void CExternalQuestManager::CompleteQuest(const std::string& id) {
    // Deactivating comes first because it also ends the time tracking, which DismissQuest leaves
    // alone.
    DeactivateQuest(id);
    DismissQuest(id);
}

void CExternalQuestManager::DismissQuest(const std::string& id) {
    // Marked before RemoveQuest, whose Save then writes the mark and the removal together.
    // UpdateAvailability skips done quests.
    if (!IsQuestDone(id)) m_doneIds.push_back(id);
    RemoveQuest(id);
    m_congratulated.erase(id);
}

void CExternalQuestManager::RemoveQuest(const std::string& id) {
    // Giver and active mark are cleared even for an id with no entry; deleting the icon and saving
    // follow only when there is one.
    Screens().RemoveGivers(id);
    if (IsQuestActive(id)) {
        Erase(m_activeIds, id);
        Screens().RefreshSideWindow();
    }
    auto it = m_quests.find(id);
    if (it == m_quests.end()) return;
    // Must come before the erase, since the icon's name lives in the entry.
    DeleteIcon(it->second.GetIconFile());
    m_quests.erase(it);
    Save();
}

void CExternalQuestManager::AddOrUpdateQuest(const CExternalQuestEntity& quest) {
    const std::string& id = quest.GetQuestKey();
    auto it = m_quests.find(id);
    if (it == m_quests.end()) {
        m_quests.emplace(id, quest);
    } else {
        // Assigning the new record replaces the Seen field too, so the player's acceptance is
        // carried across.
        const int8_t accepted = it->second.GetSeen();
        // Compared while the old record is still there. Under an unchanged name the file belongs
        // to the new record as well and must stay.
        if (it->second.GetIconFile() != quest.GetIconFile()) DeleteIcon(it->second.GetIconFile());
        it->second = quest;
        it->second.SetSeen(accepted);
        Screens().UpdateGiver(it->second);
    }
    // The block never names an icon that was deleted, nor misses one kept.
    Save();
}

void CExternalQuestManager::StartCheck(Check check) {
    // Only waiting checks are compared: one that is running has left the queue, so its key can be
    // queued again.
    for (const Check& queued : m_checks)
        if (queued.key == check.key) return;
    m_checks.push_back(std::move(check));
    PumpChecks();
}

void CExternalQuestManager::PumpChecks() {
    // checkDevice may answer at once, and the callback may call StartCheck and so come back here.
    // The inner call returns, and the loop below picks up what was added.
    if (m_pumping) return;
    m_pumping = true;
    while (!m_checkRunning && !m_checks.empty()) {
        Check check = std::move(m_checks.front());
        m_checks.pop_front();
        if (check.code.empty()) continue;
        m_checkRunning = true;
        // Whichever end comes first settles the check, once.
        auto settled = std::make_shared<bool>(false);
        std::weak_ptr<int> alive = m_alive;
        const auto end = [this, alive, settled](const std::function<void()>& then) {
            return [this, alive, settled, then] {
                // alive is tested before any member is touched. exchange returns the old value:
                // false for the first answer, true for each later one, which is ignored.
                if (!alive.lock() || std::exchange(*settled, true)) return;
                // Cleared before then runs, so a check that then queues can start right away when
                // the answer comes outside the loop.
                m_checkRunning = false;
                if (then) then();
            };
        };
        // The third callback ends the check with neither yes nor no. With no checkDevice each
        // check ends that way and the queue empties.
        if (m_services.checkDevice)
            m_services.checkDevice(check.code, end(check.yes), end(check.no), end(nullptr));
        else
            end(nullptr)();
    }
    m_pumping = false;
}

void CExternalQuestManager::StartDownload(
    const std::string& url, const std::string& fileName, std::function<void(const std::string&)> onSuccess,
    std::function<void(const std::string&, const std::string&)> onFailure) {
    {
        std::lock_guard<std::mutex> lock(m_downloadMutex);
        // Update walks the list only while this flag is true, so it leaves the list alone until
        // the new downloader is stored and started.
        m_downloadsIdle = false;
    }
    game::IFileDownloads& downloads =
        m_services.downloads != nullptr ? *m_services.downloads : game::NullFileDownloads();
    m_downloaders.push_back(downloads.MakeDownloader());
    m_downloaders.back()->Download(url, fileName, std::move(onSuccess), std::move(onFailure));
    {
        std::lock_guard<std::mutex> lock(m_downloadMutex);
        m_downloadsIdle = true;
    }
}
