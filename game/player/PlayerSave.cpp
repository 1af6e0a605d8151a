// CPlayer: loading and saving the player blocks, and the start of a new
// player.

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "game/ads/AgeGateServices.h"
#include "game/core/framework/GameClock.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/DailyRewards.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/QuestServices.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

using game::save::BlockRead;

// File and record names differ for some blocks, even if only in case. Existing saves are looked up
// by both, so changing either spelling loses the stored data.
constexpr const char* kGamePlayer = "gameplayer";
constexpr const char* kCollections = "collectiondata";
constexpr const char* kInventory = "inventorydata";
constexpr const char* kAchievementsFile = "achievementsdata";
constexpr const char* kAchievementsRecord = "achievementdata";
constexpr const char* kGiftsFile = "giftData";
constexpr const char* kGiftsRecord = "giftdata";
constexpr const char* kToysFile = "unlockedtoys";
constexpr const char* kToysRecord = "unlockedToys";
constexpr const char* kPurchasesFile = "purchases";
constexpr const char* kPurchasesRecord = "creditedPurchases";
constexpr const char* kStampsFile = "trackingtimestamps";
constexpr const char* kStampsRecord = "trackingEventsData";

constexpr int kEventNewPlayer = 13034;
constexpr int kEventTutorial = 13043;

// Reads the blob of a block; false when there is none to decode. A damaged
// file is kept aside, so the next save cannot write over it.
bool ReadBlob(const std::string& path, const char* record, std::vector<uint8_t>& blob) {
    // A missing file is an ordinary empty result and leaves nothing aside; only kDamaged does.
    const BlockRead read = game::save::ReadBlockFile(path, record, blob);
    if (read == BlockRead::kDamaged) game::save::KeepDamagedSave(path, "is damaged");
    return read == BlockRead::kLoaded;
}

constexpr const char* kOutOfBounds = "holds a value the game never writes";

// The entries of a map block; one whose entries end early loads none, one
// with an entry out of `withinBounds` (null: any) loads the others; either
// file is kept aside.
template <class Map>
void LoadMapBlock(const std::string& path, const char* record, Map& map,
                  bool (*withinBounds)(const typename Map::value_type&) = nullptr) {
    std::vector<uint8_t> blob;
    if (!ReadBlob(path, record, blob)) return;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    if (!game::save::ReadMap(reader, map)) {
        game::save::KeepDamagedSave(path, "ends before its entries");
        return;
    }
    // std::erase_if returns how many entries it removed, so the file is kept aside once however
    // many were out of bounds. Food counts of 4, -1 and 2 load as 4 and 2.
    if (withinBounds != nullptr &&
        std::erase_if(map, [withinBounds](const auto& e) { return !withinBounds(e); }))
        game::save::KeepDamagedSave(path, kOutOfBounds);
}

// The records of a sequence block; one that ends in a record that does not
// read keeps those before it, one with records out of `withinBounds` (null:
// any) keeps the others; either file is kept aside.
template <class E>
std::vector<std::unique_ptr<E>> LoadSequenceBlock(const std::string& path, const char* record,
                                                  bool (*withinBounds)(const E&) = nullptr) {
    std::vector<uint8_t> bytes;
    if (!ReadBlob(path, record, bytes)) return {};
    bool whole = false;
    // Tells a sequence read to its end from one cut short, which the returned records alone cannot
    // show.
    auto out = game::save::ReadEntitySequence<E>(bytes, &whole);
    if (!whole) {
        game::save::KeepDamagedSave(path, "ends in a record that does not read");
        return out;
    }
    if (withinBounds != nullptr &&
        std::erase_if(out, [withinBounds](const auto& e) { return !withinBounds(*e); }))
        game::save::KeepDamagedSave(path, kOutOfBounds);
    return out;
}

// What the game writes: items stored and pet food never below 0 (a spend
// past them is refused), collected items 0 to the cap, achievement progress
// from 0 up.
bool StoredCountInBounds(const CInventoryItemEntity& item) {
    return item.GetCount() >= 0;
}
// Both ends are allowed: a count equal to the cap loads, one above it is dropped by
// LoadSequenceBlock.
bool CollectedCountInBounds(const CCollectionItemEntity& item) {
    return item.GetCount() >= 0 && item.GetCount() <= CPlayer::kCollectionItemCap;
}
bool ProgressInBounds(const CAchievementSaveEntity& achievement) {
    return achievement.GetProgress() >= 0;
}
bool FoodCountInBounds(const std::pair<const int32_t, int32_t>& food) {
    return food.second >= 0;
}

template <class Map>
std::vector<uint8_t> MapBlob(const Map& map) {
    std::vector<uint8_t> blob;
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, map);
    return blob;
}

// Appends the block file to `files`; an empty sequence is an empty database.
template <class Entities>
bool AddSequenceBlock(std::vector<kesto::stream::FileContent>& files, const std::string& path,
                      const char* record, const Entities& entities) {
    // One entity that does not encode fails the whole block, and with it the save, rather than
    // leaving that entity out unnoticed.
    std::vector<uint8_t> blob;
    for (const auto& entity : entities) {
        if (!game::save::AppendEntity(blob, *entity)) return false;
    }
    kesto::stream::FileContent file{path, {}};
    if (!game::save::MakeBlockFile(record, entities.empty() ? nullptr : &blob, file.bytes)) return false;
    files.push_back(std::move(file));
    return true;
}

// Unlike AddSequenceBlock, this passes the blob even when its container is empty, because such a
// block still holds what its writer put there, such as the counts in PurchasesBlob.
bool AddBlock(std::vector<kesto::stream::FileContent>& files, const std::string& path, const char* record,
              const std::vector<uint8_t>& blob) {
    kesto::stream::FileContent file{path, {}};
    if (!game::save::MakeBlockFile(record, &blob, file.bytes)) return false;
    files.push_back(std::move(file));
    return true;
}

// The unlocked toys' block, ids in order.
std::vector<uint8_t> ToysBlob(const std::unordered_set<int32_t>& toys) {
    // An unordered_set has no fixed iteration order; sorting makes equal sets give equal bytes.
    // Toys 7, 2 and 5 are written as 2, 5, 7.
    std::vector<int32_t> ids(toys.begin(), toys.end());
    std::sort(ids.begin(), ids.end());
    std::vector<uint8_t> blob;
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteIdSet(writer, ids);
    return blob;
}

// The set with each file's check (kesto::stream::AddCheckFiles), one journal.
bool WriteWithChecks(std::vector<kesto::stream::FileContent>& files) {
    // Must run once the list is complete: a file added after this call would be written without
    // its check.
    kesto::stream::AddCheckFiles(files);
    return kesto::stream::WriteFileSetAtomically(files);
}

}  // namespace

// Reuses the existing instance and loads it only once, so a second call refreshes the services and
// the rate rule but leaves the progress in memory alone. The services are set before Load, which
// uses the host, the age gate and the session clock.
CPlayer* CPlayer::LoadForGame(const Services& services) {
    CPlayer* player = HasInstance() ? GetInstance() : new CPlayer(services);
    player->SetServices(services);
    if (!player->IsLoaded()) player->Load();
    // Built after Load because its disabled flag comes from the loaded record. Without a config
    // the rule keeps its default numbers.
    game::RateGameRule rule;
    if (const CGameConfig* config = CGameConfig::GetInstance()) {
        rule.first = config->rateGameFirstTimeAfterLevelUp;
        rule.every = config->rateGameEveryLevelUp;
        rule.cap = config->rateGameLevelUpCap;
    }
    rule.disabled = player->m_record.GetRateGameAnswered() > 0;
    player->SetRateGameRule(rule);
    return player;
}

// Restores the main block or starts a new player, then reads the other blocks one by one. Each of
// those handles its own damage, so a bad inventory file costs no levels or coins. The main block
// is all or nothing: if it fails to decode or is out of bounds, none of it reaches the members.
void CPlayer::Load() {
    const std::string path = GetBlockPath(kGamePlayer);
    std::vector<uint8_t> blob;
    const BlockRead read = game::save::ReadBlockFile(path, kGamePlayer, blob);
    game::save::GamePlayerBlock block;
    bool loaded = read == BlockRead::kLoaded && game::save::DecodeGamePlayer(blob, block);
    // Kept aside rather than overwritten by the new player's first save.
    if (read != BlockRead::kMissing && !loaded) {
        game::save::KeepDamagedSave(path, "does not decode: a new player starts");
    } else if (loaded && !game::save::IsWithinBounds(block)) {
        loaded = false;
        game::save::KeepDamagedSave(path, "holds a value the game never writes: a new player starts");
    }
    if (loaded) {
        m_record = block.record;
        m_ownedExpansions = std::move(block.ownedExpansions);
        m_secondIds = std::move(block.secondIds);
        m_thirdIds = std::move(block.thirdIds);
        m_bannedFromSocial = block.bannedFromSocial;
        m_bannedFromGame = block.bannedFromGame;
        RewriteLoadedTutorialStep();
        // Taken before Update runs, so the displayed amounts start from the values as they were
        // saved.
        for (int kind : {RES_COINS, RES_RUBIES, RES_XP, RES_ENERGY, RES_MANA})
            m_displayed[kind] = GetResource(kind);
        // The cap comes first, so this update restores the energy earned
        // while the game was closed.
        SetMaxEnergy(ComputeMaxEnergy());
        Update(2000);
    } else {
        SendEvent(kEventNewPlayer, {GetTrackingLevelValue()});
        m_services.ageGate->SetGameFreshInstall(true);
        m_services.host->ClearSessionStartFlag();
        InitNewPlayer();
    }
    SetMaxEnergy(ComputeMaxEnergy());
    // Brings XP up to the loaded level's requirement and, through CheckLevelUp, grants any level
    // the XP already covers. A table whose requirements changed since the save is thus reconciled
    // here.
    TopUpXp();

    // The id is read before `item` is emptied: std::move is only a cast, and the pointer changes
    // hands in the assignment itself. When two records share an id, the later one replaces the
    // earlier.
    for (auto& item : LoadSequenceBlock<CCollectionItemEntity>(GetBlockPath(kCollections), kCollections,
                                                               CollectedCountInBounds))
        m_collections[item->GetItemId()] = std::move(item);
    LoadInventory();
    LoadPetFood();
    LoadAchievements();
    LoadMapBlock(GetBlockPath(kStampsFile), kStampsRecord, m_trackingTimeStamps);
    // Comes after TopUpXp, so the session is named after the level the player ends up with.
    StartLevelSession();
    LoadGifts();
    LoadUnlockedToys();
    LoadCreditedPurchases();
    LoadServerMessages();
    if (IsNetworkAvailable()) RedeemOfferWallBalance();
    // Again now that the game clock is the session's.
    m_dailyRewards->Load();
    // Set last because Save refuses to write until then. A save requested by a level-up during
    // loading would otherwise replace the block files with collections and inventory that are not
    // read yet.
    m_loaded = true;
}

// Fills the record for a first start. Load calls it after a missing, damaged or out of bounds main
// block and then goes on to read the other blocks, so this does not clear them.
void CPlayer::InitNewPlayer() {
    // The level comes first because ComputeMaxEnergy reads it; below level 1 it would give the
    // default cap instead of the table's.
    m_record.SetLevel(1);
    m_record.SetXP(0);
    m_record.SetRubies(5);
    m_record.SetCoins(1450);
    m_record.SetCurrency4(0);
    SetMaxEnergy(ComputeMaxEnergy());
    // Energy starts full, at the cap set on the line above.
    m_record.SetCurrency2(m_maxEnergy);
    // The restoration clock starts now, before the Update below, so that no earlier time counts
    // towards energy.
    m_record.SetEnergyRestorationStart(
        static_cast<int32_t>(static_cast<uint32_t>(m_services.session->clock.GetGameTime())));
    Update(2000);
    m_ownedExpansions.clear();
    m_secondIds.clear();
    m_thirdIds.clear();
    const CGameConfig* config = CGameConfig::GetInstance();
    // With the tutorial enabled the step is left as the record has it. Writing to the record skips
    // the actions of SetTutorialStep, which must not run for a tutorial that was never played.
    if (config == nullptr || !config->IsTutorialEnabled()) m_record.SetTutorialStep(kTutorialDone);
    SendEvent(kEventTutorial, {13787, GetTrackingLevelValue()});
    m_services.host->SetNewPlayerFlag();
    m_services.quests->Reset();
    TopUpXp();
}

void CPlayer::LoadInventory() {
    for (auto& item :
         LoadSequenceBlock<CInventoryItemEntity>(GetBlockPath(kInventory), kInventory, StoredCountInBounds))
        m_inventory[item->GetItemId()] = std::move(item);
}

void CPlayer::LoadPetFood() {
    LoadMapBlock(GetBlockPath(game::save::kPetFoodFile), game::save::kPetFoodRecord, m_petFood,
                 FoodCountInBounds);
}

void CPlayer::LoadAchievements() {
    for (auto& item : LoadSequenceBlock<CAchievementSaveEntity>(GetBlockPath(kAchievementsFile),
                                                                kAchievementsRecord, ProgressInBounds))
        m_achievements[item->GetAchievementId()] = std::move(item);
}

// Gifts are kept as a list in file order, so unlike the blocks keyed by id, repeated records all
// stay.
void CPlayer::LoadGifts() {
    for (auto& gift : LoadSequenceBlock<CGiftDataEntity>(GetBlockPath(kGiftsFile), kGiftsRecord))
        m_gifts.push_back(std::move(gift));
}

void CPlayer::LoadUnlockedToys() {
    m_unlockedToys.clear();
    std::vector<uint8_t> blob;
    if (!ReadBlob(GetBlockPath(kToysFile), kToysRecord, blob)) return;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    // Read into a local list first, so a block that ends early leaves the toys empty instead of
    // half filled.
    std::vector<int32_t> ids;
    if (!game::save::ReadIdSet(reader, ids)) {
        game::save::KeepDamagedSave(GetBlockPath(kToysFile), "ends before its ids");
        return;
    }
    m_unlockedToys.insert(ids.begin(), ids.end());
}

// Reads what PurchasesBlob writes: the total number of purchases, the number of ids kept, then the
// ids. The total can be larger than the list, since old ids are dropped while the count goes on.
void CPlayer::LoadCreditedPurchases() {
    m_creditedPurchases.clear();
    m_purchaseCount = 0;
    std::vector<uint8_t> blob;
    if (!ReadBlob(GetBlockPath(kPurchasesFile), kPurchasesRecord, blob)) return;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    std::uint32_t count = 0, kept = 0;
    std::deque<std::string> ids;
    // `kept` is checked against the limit before the loop, so a damaged number cannot make it read
    // or allocate without bound.
    bool read = reader.U32(count) && reader.U32(kept) && kept <= kCreditedPurchasesKept;
    for (std::uint32_t i = 0; read && i < kept; ++i) {
        std::string id;
        read = reader.Text16(id);
        ids.push_back(std::move(id));
    }
    // Bytes left over count as damage too. The members are assigned only after this test, so a
    // rejected block leaves a count of 0 and no ids.
    if (!read || reader.Remaining() != 0) {
        game::save::KeepDamagedSave(GetBlockPath(kPurchasesFile), "ends before its purchases");
        return;
    }
    m_purchaseCount = count;
    m_creditedPurchases = std::move(ids);
}

// Clears both members first and fills them only from a block that decodes and is within bounds;
// unlike the sequence blocks, one bad value rejects all of it.
void CPlayer::LoadServerMessages() {
    m_handledMessages.clear();
    m_giftedValues.clear();
    const std::string path = GetBlockPath(game::save::kServerMessagesFile);
    std::vector<uint8_t> blob;
    if (!ReadBlob(path, game::save::kServerMessagesRecord, blob)) return;
    game::save::ServerMessagesBlock block;
    if (!game::save::DecodeServerMessages(blob, block)) {
        game::save::KeepDamagedSave(path, "ends before its messages");
        return;
    }
    if (!game::save::IsWithinBounds(block)) {
        game::save::KeepDamagedSave(path, kOutOfBounds);
        return;
    }
    m_handledMessages = std::move(block.handledIds);
    // GiftedValue is built from amount then kind, while ServerMessagesBlob builds ServerCommand
    // from kind then amount. Keep each order when editing either.
    for (const auto& [text, command] : block.commands)
        m_giftedValues[text] = GiftedValue{command.amount, command.kind};
}

std::vector<uint8_t> CPlayer::ServerMessagesBlob() const {
    game::save::ServerMessagesBlock block;
    block.handledIds = m_handledMessages;
    for (const auto& [text, value] : m_giftedValues)
        block.commands[text] = game::save::ServerCommand{value.kind, value.amount};
    return game::save::EncodeServerMessages(block);
}

bool CPlayer::IsMessageHandled(const std::string& id) const {
    return std::find(m_handledMessages.begin(), m_handledMessages.end(), id) != m_handledMessages.end();
}

// Empty and already recorded ids are ignored, so repeats do not use up room. Past the limit the
// oldest id goes first, and IsMessageHandled no longer finds it.
void CPlayer::RecordHandledMessage(const std::string& id) {
    if (id.empty() || IsMessageHandled(id)) return;
    m_handledMessages.push_back(id);
    while (m_handledMessages.size() > game::save::kHandledMessagesKept) m_handledMessages.pop_front();
}

bool CPlayer::IsPurchaseCredited(const std::string& transaction) const {
    return std::find(m_creditedPurchases.begin(), m_creditedPurchases.end(), transaction) !=
           m_creditedPurchases.end();
}

// The count rises on every call, the list only for a new transaction: recording A, B and A again
// gives a count of 3 and two ids. Past the limit the oldest id is dropped and the count stays.
void CPlayer::RecordCreditedPurchase(const std::string& transaction) {
    ++m_purchaseCount;
    if (IsPurchaseCredited(transaction)) return;
    m_creditedPurchases.push_back(transaction);
    while (m_creditedPurchases.size() > kCreditedPurchasesKept) m_creditedPurchases.pop_front();
}

// Writes this one block by itself; a full save also includes it, through WriteBlocks.
bool CPlayer::SaveUnlockedToys() {
    return game::save::WriteBlockFile(GetBlockPath(kToysFile), kToysRecord, ToysBlob(m_unlockedToys));
}

// Each registered part appends its own files to the set. The first that returns false stops the
// save before anything is written.
bool CPlayer::AddParts(std::vector<kesto::stream::FileContent>& files) const {
    for (const auto& part : m_savedParts)
        if (!part.second(files)) return false;
    return true;
}

// Puts a resumable tutorial step into the record, writes every block, then restores the step, so
// play goes on unchanged. False means nothing new was saved: a save is already running, the player
// is not loaded, or writing failed.
bool CPlayer::Save(const SaveAlongside& alongside) {
    // A level-up during the top-up saves again: the outer save writes it.
    if (m_saving) return false;
    if (!m_loaded) {
        m_townSaveReset = -1;
        return false;
    }
    // Must be set before TopUpXp, which can level up and ask for a save from inside this one.
    m_saving = true;
    const int16_t step = m_record.GetTutorialStep();
    // An interrupted tutorial is saved at a step it can resume from. From
    // step 4 the guided house is built again, so the town written with this
    // save holds it at its first construction step (the town on the map
    // keeps its own).
    m_townSaveReset = -1;
    // A player at step 5 is saved at step 4 while the record returns to 5 afterwards. The guided
    // item's id must be stored before WriteBlocks, which collects the files of the parts and of
    // `alongside`.
    if (step == 5) {
        m_record.SetTutorialStep(1);
        m_townSaveReset = m_services.host->GetGuidedItemId();
        m_record.SetTutorialStep(4);
    }
    // Step 3 is saved as step 1; steps other than 3 and 5 are saved as they are.
    if (step == 3) m_record.SetTutorialStep(1);
    // Done before the blocks are encoded, so the XP and any level gained are part of this save.
    TopUpXp();
    const bool written = WriteBlocks(alongside);
    // Back to the step in memory, without running its actions again.
    m_record.SetTutorialStep(step);
    m_saving = false;
    if (!written) std::fprintf(stderr, "player: the save failed; the previous blocks stay\n");
    return written;
}

// The order of fields must match LoadCreditedPurchases, which rejects a block with too few or too
// many bytes.
std::vector<uint8_t> CPlayer::PurchasesBlob() const {
    std::vector<uint8_t> blob;
    kesto::stream::ByteWriter writer(blob);
    writer.U32(m_purchaseCount);
    writer.U32(static_cast<std::uint32_t>(m_creditedPurchases.size()));
    for (const std::string& id : m_creditedPurchases) writer.Text16(id);
    return blob;
}

// Encodes every block into memory first and writes them as one set at the end. The conditions are
// chained, so the first failure returns before the disk is touched and the blocks of one save
// never mix with those of another.
bool CPlayer::WriteBlocks(const SaveAlongside& alongside) {
    std::vector<kesto::stream::FileContent> files;
    game::save::GamePlayerBlock block;
    block.record = m_record;
    block.ownedExpansions = m_ownedExpansions;
    block.secondIds = m_secondIds;
    block.thirdIds = m_thirdIds;
    block.bannedFromSocial = m_bannedFromSocial;
    block.bannedFromGame = m_bannedFromGame;
    std::vector<uint8_t> blob;
    if (!game::save::EncodeGamePlayer(block, blob) ||
        !AddBlock(files, GetBlockPath(kGamePlayer), kGamePlayer, blob))
        return false;
    // Collects borrowed pointers from maps of different entity types, so one AddSequenceBlock call
    // form fits them all. The maps keep ownership, and the pointers are used only within this
    // call.
    auto values = [](auto& map) {
        std::vector<CEntity*> out;
        for (auto& entry : map) out.push_back(entry.second.get());
        return out;
    };
    std::vector<CEntity*> gifts;
    for (auto& gift : m_gifts) gifts.push_back(gift.get());
    // WriteWithChecks has to stay last: parts, daily rewards and `alongside` add files before it,
    // and a file added later would be neither checked nor written. An empty `alongside` is
    // skipped.
    return AddSequenceBlock(files, GetBlockPath(kCollections), kCollections, values(m_collections)) &&
           AddSequenceBlock(files, GetBlockPath(kInventory), kInventory, values(m_inventory)) &&
           AddBlock(files, GetBlockPath(game::save::kPetFoodFile), game::save::kPetFoodRecord,
                    MapBlob(m_petFood)) &&
           AddSequenceBlock(files, GetBlockPath(kAchievementsFile), kAchievementsRecord,
                            values(m_achievements)) &&
           AddBlock(files, GetBlockPath(kStampsFile), kStampsRecord, MapBlob(m_trackingTimeStamps)) &&
           AddSequenceBlock(files, GetBlockPath(kGiftsFile), kGiftsRecord, gifts) &&
           AddBlock(files, GetBlockPath(kPurchasesFile), kPurchasesRecord, PurchasesBlob()) &&
           AddBlock(files, GetBlockPath(game::save::kServerMessagesFile), game::save::kServerMessagesRecord,
                    ServerMessagesBlob()) &&
           AddBlock(files, GetBlockPath(kToysFile), kToysRecord, ToysBlob(m_unlockedToys)) &&
           m_dailyRewards->AddSaveFile(files) && AddParts(files) && (!alongside || alongside(files)) &&
           WriteWithChecks(files);
}
