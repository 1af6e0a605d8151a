/*
 * Runs the town figures that offer minigames: it spawns them, counts their plays per game day,
 * works out cooldowns and keeps the plays in a small database. Each giver loads its record in
 * Setup and then works on its copy in memory. That copy reaches the disk either through
 * SaveLastPlayTime or together with the purse, which asks AddPlaysFile for the database's bytes.
 * The list in Live ties the two together, so a giver must enter it in Setup and leave it in its
 * destructor. Reads and writes of the database go through LoadStore, which sorts out records that
 * are out of bounds.
 */
#include "game/actors/MinigameGiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownWindows.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/player/SaveBlocks.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

// Eight bytes for the last play time, then four each for the day start and the count of plays.
constexpr std::size_t kRecordBytes = 16;

std::string GiverLook(const CMinigameWorkerEntity& t) {
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    const auto giver = givers != nullptr ? givers->GetItemById(t.GetQuestGiverId()) : nullptr;
    return giver != nullptr ? ToBinarySpritePath(giver->GetFigureSprite())
                            : CWorkerCitizen::RandomSpriteFile();
}

std::unique_ptr<SpritePlayer> MinigamePicture(const CMinigameWorkerEntity& t) {
    const std::string& folder = t.GetSpriteFolder();
    // An empty folder name falls back to "main". The template holds the animation number as text,
    // hence the conversion below.
    auto picture =
        std::make_unique<SpritePlayer>(kesto::String(folder.empty() ? "main" : folder.c_str()),
                                       kesto::String(ToBinarySpritePath(t.GetSprite()).c_str()), 0.0f, 0.0f);
    picture->SetAnim(StringToInt(t.GetAnimation().c_str()), true);
    return picture;
}

std::string DatabasePath() {
    return kesto::System::GetUserFolder(CWorkerMinigameGiver::kDatabase);
}

// What the game writes for a giver: its 16 bytes, a last play a clock can
// have shown, plays from 0 up. The day start has no bound: it is the game
// time cut to 32 bits, which may wrap.
bool IsStoredRecordWithinBounds(const tamsa::Record& record) {
    MinigamePlays plays;
    // The order matters: the blob is read only from a blob record, and the plays are judged only
    // once they have been decoded.
    return record.GetType() == tamsa::Record::TYPE_BLOB && DecodeMinigamePlays(record.GetBlob(), plays) &&
           IsGameTimeValue(plays.lastPlayTime) && plays.playsToday >= 0;
}

// The givers' store as the game wrote it. A file that does not load is kept
// aside and reads empty, so the next save does not write over it; a record
// the game never writes is left out, the file kept aside and the others
// saved again at once.
void LoadStore(tamsa::RecordDB& db) {
    if (!save::LoadSaveDatabase(db, nullptr)) return;
    // Gathered separately because the database cannot be cleared while its records are being
    // walked.
    std::vector<std::pair<kesto::String, tamsa::Record>> kept;
    for (const auto& [key, record] : db.GetRecords()) {
        if (IsStoredRecordWithinBounds(record)) kept.emplace_back(key, record);
    }
    // Equal counts mean that nothing was dropped, so a good file is not written again. With five
    // records, one of them 12 bytes long, four are kept and the code below runs.
    if (kept.size() == db.GetCount()) return;
    // Must come before the save further down, which writes to the same file.
    save::KeepDamagedSave(db.GetName(),
                          "holds a play record the game never writes: those givers start afresh");
    db.Clear();
    for (const auto& [key, record] : kept) db.Set(key, record);
    if (!db.Save())
        std::fprintf(stderr, "minigame givers: \"%s\" could not be saved\n", db.GetName().c_str());
}

// The givers on a map and the purse their records are saved with: the
// plays a prize was won in are on disk with the prize.
struct LiveGivers {
    // Bare pointers, valid because each giver removes itself in its destructor.
    std::vector<const CWorkerMinigameGiver*> givers;
    // Set exactly while AddPlaysFile is registered with it, so null also means "not registered".
    IPurse* purse = nullptr;
};
LiveGivers& Live() {
    // Created on first use and never moved, so its address can also serve as the key under which
    // the purse knows the saved part.
    static LiveGivers live;
    return live;
}

// The store as on disk, with the plays of `givers` put in.
void PutPlays(tamsa::RecordDB& db, const std::vector<const CWorkerMinigameGiver*>& givers) {
    // Reading first keeps the records of givers that are not in `givers`; each giver that is in it
    // replaces its own record.
    LoadStore(db);
    for (const CWorkerMinigameGiver* giver : givers) {
        tamsa::Record record(tamsa::Record::TYPE_BLOB);
        const std::vector<unsigned char> bytes = EncodeMinigamePlays(giver->GetPlays());
        record.SetBlob(bytes.data(), bytes.size());
        db.Set(kesto::String(CWorkerMinigameGiver::RecordKey(giver->GetMinigameWorkerId()).c_str()), record);
    }
}

// Called by the purse when it saves. It writes nothing itself but appends the path and the new
// contents to the purse's files; on failure it returns false and leaves `files` as it was.
bool AddPlaysFile(std::vector<kesto::stream::FileContent>& files) {
    tamsa::RecordDB db(DatabasePath());
    PutPlays(db, Live().givers);
    kesto::stream::FileContent file{DatabasePath(), {}};
    if (!db.ToFileBytes(file.bytes)) return false;
    files.push_back(std::move(file));
    return true;
}

// The stored plays of the giver; false when there is no record within bounds.
bool ReadStoredPlays(int workerId, MinigamePlays& out) {
    tamsa::RecordDB db(DatabasePath());
    // Records out of bounds are already gone after this, so having the key is enough below. Even
    // this read may therefore rewrite the file.
    LoadStore(db);
    const kesto::String key(CWorkerMinigameGiver::RecordKey(workerId).c_str());
    return db.Has(key) && DecodeMinigamePlays(db.Get(key).GetBlob(), out);
}

int Remaining(double lastPlay, int cooldownMinutes, std::int64_t now) {
    // The fraction of the last play is cut off and the product is formed in 64 bits, so a long
    // cooldown cannot overflow an int. With a last play at 1000.9 and a cooldown of 600 seconds,
    // ready is 1600: at 1450 the result is 150, at 1700 it is 0.
    const std::int64_t ready =
        static_cast<std::int64_t>(std::trunc(lastPlay)) +
        static_cast<std::int64_t>(cooldownMinutes) * CWorkerMinigameGiver::kCooldownUnitSeconds;
    // The upper bound makes the cast to int lossless.
    return static_cast<int>(std::clamp<std::int64_t>(ready - now, 0, 0x7FFFFFFF));
}

std::int32_t DayOf(std::int64_t now) {
    // Rounds down to the start of the game day: if a day were 100 seconds long, 250 would give
    // 200. The code here only compares day starts for equality, so a value wrapped by the cast
    // still serves.
    return static_cast<std::int32_t>(now - now % CWorkerMinigameGiver::kGameDaySeconds);
}

}  // namespace

// Writes the fixed layout that DecodeMinigamePlays reads: bytes 0 to 7 the last play time, 8 to 11
// the day start, 12 to 15 the plays, each with its lowest byte first whatever the machine's own
// order. The two functions must change together, or stored records become unreadable.
std::vector<unsigned char> EncodeMinigamePlays(const MinigamePlays& plays) {
    std::vector<unsigned char> bytes(kRecordBytes);
    std::uint64_t bits = 0;
    // Copies the bit pattern of the double; a cast would convert the value and lose its fraction.
    std::memcpy(&bits, &plays.lastPlayTime, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(plays.dayStart),
                                    static_cast<std::uint32_t>(plays.playsToday)};
    // A day start of 258 (0x102) puts 02 01 00 00 in bytes 8 to 11, and three plays put 03 00 00
    // 00 in bytes 12 to 15.
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(8 + 4 * w + i)] = static_cast<unsigned char>(words[w] >> (8 * i));
    return bytes;
}

// Checks the size only, and leaves `out` untouched when that is wrong. Whether the values make
// sense is for IsStoredRecordWithinBounds to decide.
bool DecodeMinigamePlays(const std::vector<unsigned char>& blob, MinigamePlays& out) {
    if (blob.size() != kRecordBytes) return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(blob[static_cast<std::size_t>(i)]) << (8 * i);
    std::uint32_t words[2] = {0, 0};
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            words[w] |= static_cast<std::uint32_t>(blob[static_cast<std::size_t>(8 + 4 * w + i)]) << (8 * i);
    std::memcpy(&out.lastPlayTime, &bits, sizeof bits);
    out.dayStart = static_cast<std::int32_t>(words[0]);
    out.playsToday = static_cast<std::int32_t>(words[1]);
    return true;
}

// The base class is initialised first, so both helpers read the template before the pointer is
// moved into m_template. Setup needs m_template and therefore runs in the body.
CWorkerMinigameGiver::CWorkerMinigameGiver(CGameMap& map,
                                           std::shared_ptr<const CMinigameWorkerEntity> workerTemplate)
    : CWorkerQuestGiver(map, -1, GiverLook(*workerTemplate), MinigamePicture(*workerTemplate)),
      m_template(std::move(workerTemplate)) {
    Setup();
}

CWorkerMinigameGiver::CWorkerMinigameGiver(CGameMap& map,
                                           std::shared_ptr<const CMinigameWorkerEntity> workerTemplate,
                                           int questId, std::string spriteFile)
    : CWorkerQuestGiver(map, questId, std::move(spriteFile), nullptr), m_template(std::move(workerTemplate)) {
    Setup();
}

// The last giver to go also withdraws the saved part, so later purse saves no longer include the
// plays file. The next giver made registers it again in Setup.
CWorkerMinigameGiver::~CWorkerMinigameGiver() {
    LiveGivers& live = Live();
    std::erase(live.givers, this);
    if (live.givers.empty() && live.purse != nullptr) {
        live.purse->RemoveSavedPart(&live);
        live.purse = nullptr;
    }
}

void CWorkerMinigameGiver::Setup() {
    if (SpritePlayer* marker = GetMarkerPlayer()) marker->SetAnim(kGiverMarker, true);
    // Loaded before the giver enters the live list, since a purse save writes the plays of whoever
    // is in that list; default plays would otherwise replace the stored ones.
    LoadLastPlayTime();
    LiveGivers& live = Live();
    live.givers.push_back(this);
    // Only the first live giver registers, so the purse gets the file once however many givers
    // there are.
    if (live.purse == nullptr) {
        live.purse = &GetSession().purse;
        live.purse->AddSavedPart(&live, AddPlaysFile);
    }
    // The entry finds the giver on the map when tapped: the HUD may outlive it.
    const int id = GetMinigameWorkerId();
    GetSession().mapHost.AddTownMenuEntry({.spriteFile = ToBinarySpritePath(m_template->GetSprite()),
                                           .spriteFolder = m_template->GetSpriteFolder(),
                                           .frame = 0,
                                           .textKey = kMenuCaption,
                                           .action =
                                               [id] {
                                                   CGameMap* map = CGameMap::GetInstance();
                                                   auto* giver = map != nullptr
                                                                     ? dynamic_cast<CWorkerMinigameGiver*>(
                                                                           map->FindMinigameWorker(id))
                                                                     : nullptr;
                                                   // With no map, or no giver of this id on it, the tap
                                                   // does nothing.
                                                   if (giver != nullptr) giver->OnMenuItem(kMenuLocation);
                                               },
                                           .id = id});
}

std::string CWorkerMinigameGiver::RecordKey(int workerId) {
    // Worker 12 is stored under "workerID12". A changed format would no longer find the records
    // already saved.
    return "workerID" + std::to_string(workerId);
}

int CWorkerMinigameGiver::GetMinigameWorkerId() const {
    return m_template->GetId();
}

std::int64_t CWorkerMinigameGiver::Now() const {
    return GetSession().clock.GetGameTime();
}

// A worker is locked behind a quest when some task targets its id and a quest lists that task. The
// first such pair found decides: if task 40 targets worker 7 and quest 12 lists task 40, worker 7
// is unlocked once quest 12 has a completion count other than 0. A worker without such a pair is
// unlocked from the start.
bool CWorkerMinigameGiver::IsWorkerUnlocked(int workerId) {
    const TTaskTemplateManager* tasks = TTaskTemplateManager::GetInstance();
    const TQuestTemplateManager* quests = TQuestTemplateManager::GetInstance();
    // Without both tables no lock can be found, so the worker counts as unlocked.
    if (tasks == nullptr || quests == nullptr) return true;
    const CQuestManager* progress = CQuestManager::GetInstance();
    for (const auto& [taskId, task] : tasks->GetItems()) {
        if (task == nullptr || task->GetTargetObjectId() != workerId) continue;
        for (const auto& [questId, quest] : quests->GetItems()) {
            if (quest == nullptr) continue;
            const auto& ids = quest->m_taskIds;
            // A task that this quest does not list decides nothing; the search goes on with the
            // next quest, then the next task.
            if (std::find(ids.begin(), ids.end(), taskId) == ids.end()) continue;
            // Without a quest manager a worker that has a lock stays locked.
            return progress != nullptr && progress->GetCompletionCount(questId) != 0;
        }
    }
    return true;
}

void CWorkerMinigameGiver::SpawnOnMap(CGameMap& map) {
    const TMinigameWorkerManager* workers = TMinigameWorkerManager::GetInstance();
    if (workers == nullptr) return;
    for (const auto& [id, workerTemplate] : workers->GetItems()) {
        // Workers already on the map are skipped, so calling this again adds only those unlocked
        // since.
        if (workerTemplate == nullptr || map.FindMinigameWorker(id) != nullptr || !IsWorkerUnlocked(id))
            continue;
        map.AddWorker(std::make_unique<CWorkerMinigameGiver>(map, workerTemplate));
    }
}

CWorkerMinigameGiver* CWorkerMinigameGiver::SpawnForQuest(CGameMap& map, int questId) {
    const TQuestTemplateManager* quests = TQuestTemplateManager::GetInstance();
    const TTaskTemplateManager* tasks = TTaskTemplateManager::GetInstance();
    const TMinigameWorkerManager* workers = TMinigameWorkerManager::GetInstance();
    // Follows quest, first task, target id, worker template. Each step passes a null on, so the
    // single test below catches a break anywhere in the chain.
    const auto quest = quests != nullptr ? quests->GetItemById(questId) : nullptr;
    const auto task = quest != nullptr && !quest->m_taskIds.empty() && tasks != nullptr
                          ? tasks->GetItemById(quest->m_taskIds.front())
                          : nullptr;
    const auto workerTemplate =
        task != nullptr && workers != nullptr ? workers->GetItemById(task->GetTargetObjectId()) : nullptr;
    if (workerTemplate == nullptr) {
        std::fprintf(stderr, "quests: quest %d names no minigame giver\n", questId);
        return nullptr;
    }
    // A giver already on the map takes over the quest, which avoids a second figure with the same
    // worker id.
    if (auto* giver = dynamic_cast<CWorkerMinigameGiver*>(map.FindMinigameWorker(workerTemplate->GetId()))) {
        giver->SetQuest(questId);
        return giver;
    }
    // The quest is known to be non-null here, since the worker template was reached through it. A
    // giver id of 0 makes no new figure.
    if (quest->GetQuestGiverId() == 0) return nullptr;
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    const auto look = givers != nullptr ? givers->GetItemById(quest->GetQuestGiverId()) : nullptr;
    // The look named by the quest wins over the one named by the worker template.
    std::string sprite =
        look != nullptr ? ToBinarySpritePath(look->GetFigureSprite()) : GiverLook(*workerTemplate);
    return static_cast<CWorkerMinigameGiver*>(map.AddWorker(
        std::make_unique<CWorkerMinigameGiver>(map, workerTemplate, questId, std::move(sprite))));
}

// Returns the seconds left, 0 when ready, or -1 when the worker is off the map and has no
// template, is locked or has no stored record. Callers must tell -1 from 0.
int CWorkerMinigameGiver::GetRemainingCooldown(const CGameMap* map, const GameClock& clock, int workerId) {
    const std::int64_t now = clock.GetGameTime();
    if (map != nullptr) {
        // A giver on the map answers from memory, since its plays may be newer than the stored
        // record.
        if (const CWorker* giver = map->FindMinigameWorker(workerId)) return giver->GetRemainingCooldown();
    }
    const TMinigameWorkerManager* workers = TMinigameWorkerManager::GetInstance();
    const auto workerTemplate = workers != nullptr ? workers->GetItemById(workerId) : nullptr;
    if (workerTemplate == nullptr || !IsWorkerUnlocked(workerId)) return -1;
    MinigamePlays stored;
    if (!ReadStoredPlays(workerId, stored)) return -1;
    return Remaining(stored.lastPlayTime, workerTemplate->GetCooldown(), now);
}

int CWorkerMinigameGiver::GetRemainingCooldown() const {
    return Remaining(m_plays.lastPlayTime, m_template->GetCooldown(), Now());
}

void CWorkerMinigameGiver::LoadLastPlayTime() {
    MinigamePlays stored;
    // Without a record the plays keep the values they have.
    if (ReadStoredPlays(GetMinigameWorkerId(), stored)) m_plays = stored;
    const std::int32_t today = DayOf(Now());
    // A new day resets only the count. The last play time stays, so a cooldown runs on across the
    // change of day. The reset is in memory until the next save.
    if (m_plays.dayStart != today) {
        m_plays.dayStart = today;
        m_plays.playsToday = 0;
    }
}

bool CWorkerMinigameGiver::SaveLastPlayTime() const {
    // The other givers' records stay: the store is read before it is written.
    tamsa::RecordDB db(DatabasePath());
    PutPlays(db, {this});
    if (db.Save()) return true;
    std::fprintf(stderr, "minigame giver %d: \"%s\" could not be saved\n", GetMinigameWorkerId(),
                 db.GetName().c_str());
    return false;
}

void CWorkerMinigameGiver::StampLastPlayTime() {
    // Changes memory only; the new time reaches the disk with SaveLastPlayTime or the next purse
    // save.
    m_plays.lastPlayTime = static_cast<double>(Now());
}

// Reports the start to the quests if the giver carries one, counts the play and returns its number
// within the game day. It does not touch the last play time, which StampLastPlayTime sets.
int CWorkerMinigameGiver::OnMinigameStarted() {
    if (GetQuestId() > 0) {
        if (CQuestManager* quests = CQuestManager::GetInstance())
            quests->NotifyEvent(kMinigameEvent, GetMinigameWorkerId(), 1);
    }
    SpritePlayer* marker = GetMarkerPlayer();
    if (marker != nullptr && marker->GetAnim() == kPlainMarker &&
        IsWorkerUnlocked(m_template->GetQuestGiverId()))
        marker->SetAnim(kGiverMarker, true);
    const std::int32_t today = DayOf(Now());
    // The day is checked again because the giver may have been loaded on an earlier one. With two
    // plays counted today the result is 3; with two from yesterday it is 1.
    if (m_plays.dayStart == today) {
        ++m_plays.playsToday;
    } else {
        m_plays.dayStart = today;
        m_plays.playsToday = 1;
    }
    return m_plays.playsToday;
}

void CWorkerMinigameGiver::OnPress() {
    // Without a quest the giver opens its minigame only from the HUD's menu.
    if (GetQuestId() <= 0) return;
    CWorkerQuestGiver::OnPress();
}

void CWorkerMinigameGiver::OnMenuItem(int trackingLocation) {
    // A giver with a quest talks about it first; its minigame opens from the menu only when it
    // carries none.
    if (GetQuestId() > 0) {
        Talk();
        return;
    }
    OpenPond(trackingLocation);
}

void CWorkerMinigameGiver::OpenPond(int trackingLocation) {
    IMinigameScreens& screens = GetSession().minigameScreens;
    // When the screens refuse, the request is dropped, not kept for later.
    if (screens.CanOpenPond()) screens.OpenPond(*this, -1, trackingLocation, -1);
}

}  // namespace game
