#pragma once
// The player's save blocks: the table of every save-block file name of the
// game, the encodings the blocks share (entity records, counted maps, id
// sets), the "gameplayer" block, and the block files themselves (a record
// database holding one blob record, scrambled with the file mask).
// Block bytes come back from the cloud, so every decoder is bounded: a count
// is checked against the bytes left before anything is allocated, and a
// counted block that ends early is refused whole.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "datarecords/entities/types/CGamePlayerEntity.h"

class CEntity;

namespace tamsa {
class RecordDB;
}

namespace kesto {
namespace stream {
class ByteReader;
class ByteWriter;
struct FileContent;
}  // namespace stream
}  // namespace kesto

namespace game {
namespace save {

// One row of the game's table of save-block files.
struct SaveBlockName {
    int index;
    const char* file;
    // Null when the block has no single record of its own.
    const char* record;
};
// The 24 rows, index 0 to 23.
const std::vector<SaveBlockName>& GetSaveBlockNames();
// The pet food block, kept apart from the table.
constexpr const char* kPetFoodFile = "petfooddata";
constexpr const char* kPetFoodRecord = "petfooddata";

using IdToInt = std::map<int32_t, int32_t>;
using IdToU32 = std::map<int32_t, uint32_t>;
using IdToU8 = std::map<int32_t, uint8_t>;
using TextToInt = std::map<std::string, int32_t>;

// u32 count, then per entry in key order the key and the value.
void WriteMap(kesto::stream::ByteWriter& out, const IdToInt& map);
void WriteMap(kesto::stream::ByteWriter& out, const IdToU32& map);
void WriteMap(kesto::stream::ByteWriter& out, const IdToU8& map);
void WriteMap(kesto::stream::ByteWriter& out, const TextToInt& map);
// Replace `map` with the stored entries (a repeated key keeps its first
// value). False, with `map` untouched and the reader failed, when the count
// does not fit the bytes left or the entries end early.
bool ReadMap(kesto::stream::ByteReader& in, IdToInt& map);
bool ReadMap(kesto::stream::ByteReader& in, IdToU32& map);
bool ReadMap(kesto::stream::ByteReader& in, IdToU8& map);
bool ReadMap(kesto::stream::ByteReader& in, TextToInt& map);
// u32 count, then the ids in the given order.
void WriteIdSet(kesto::stream::ByteWriter& out, const std::vector<int32_t>& ids);
bool ReadIdSet(kesto::stream::ByteReader& in, std::vector<int32_t>& ids);

// One entity record with the save head id; false (nothing appended) when
// the entity cannot be written.
bool AppendEntity(std::vector<uint8_t>& out, CEntity& entity);
// Reads one record at `offset` into `entity`, moving `offset` past it;
// false (offset unchanged) when it does not read.
bool ReadEntity(const std::vector<uint8_t>& bytes, std::size_t& offset, CEntity& entity);
// Records of type E back to back, read until one fails; those before it
// are kept, and `whole` (when given) says whether every byte was read.
template <class E>
std::vector<std::unique_ptr<E>> ReadEntitySequence(const std::vector<uint8_t>& bytes, bool* whole = nullptr) {
    std::vector<std::unique_ptr<E>> out;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        auto entity = std::make_unique<E>();
        if (!ReadEntity(bytes, offset, *entity)) break;
        out.push_back(std::move(entity));
    }
    if (whole != nullptr) *whole = offset == bytes.size();
    return out;
}

// The "gameplayer" block.
struct GamePlayerBlock {
    CGamePlayerEntity record;
    IdToU8 ownedExpansions;
    IdToU32 secondIds;
    IdToU8 thirdIds;
    bool bannedFromSocial = false;
    bool bannedFromGame = false;
};
// False when the record cannot be written.
bool EncodeGamePlayer(GamePlayerBlock& block, std::vector<uint8_t>& out);
// False, with `out` partly filled, when the record or a map does not read,
// or a flag byte is neither 0 nor 1: the block is damaged. Without the two
// trailing flag bytes both flags are false.
bool DecodeGamePlayer(const std::vector<uint8_t>& blob, GamePlayerBlock& out);

// Bounds the readers check beyond the format: values the game never writes,
// so a block that holds one is damage, as one that does not decode. Times of
// the 32-bit game clock are not bounded: the clock wraps, and a time ahead of
// now is a clock set back, which the game's timers allow for.
// The player record: the level 1 and above (a new player starts at 1 and
// levels only rise), coins and rubies 0 and above (the purse never goes
// below 0), the land expansions made and the element id counter 0 and above
// (each starts at 0 and only rises). The tutorial step has no bound: the
// story pages before the tutorial are steps below 0.
bool IsWithinBounds(const GamePlayerBlock& block);

// The "questdata" block: how often each quest was completed, and the
// state of every available quest by quest id.
struct QuestDataBlock {
    IdToInt completions;
    std::map<int32_t, std::unique_ptr<CQuestStatusEntity>> statuses;
};
// Completion counts (a counted map), then a u32 count and per status in
// ascending id its int32 id and its entity record. False when a status
// cannot be written.
bool EncodeQuestData(QuestDataBlock& block, std::vector<uint8_t>& out);
// False, with `out` untouched, when a count does not fit the bytes left, a
// status record does not read or the block ends early: the block is
// damaged. A repeated id keeps its first entry.
bool DecodeQuestData(const std::vector<uint8_t>& blob, QuestDataBlock& out);

// The "externalquestdata" block: the stored downloaded quests by id, the ids
// of quests never to be offered again, and the ids of quests already paid.
struct ExternalQuestBlock {
    std::map<std::string, CExternalQuestEntity> quests;
    std::vector<std::string> doneIds;
    std::vector<std::string> paidIds;
};
// A u32 count and per quest in id order its id (u16 length, bytes) and its
// entity record; a u32 count and the done ids; then, added later and absent
// from older blocks, a u32 count and the paid ids. False when a quest cannot
// be written.
bool EncodeExternalQuests(ExternalQuestBlock& block, std::vector<uint8_t>& out);
// False, with `out` untouched, when a count does not fit the bytes left, a
// record does not read, the block ends early or bytes follow it: the block is
// damaged. A repeated id keeps its first quest; a block without the paid ids
// reads as none paid.
bool DecodeExternalQuests(const std::vector<uint8_t>& blob, ExternalQuestBlock& out);

// The "pendingpopupsdata" block: the popups waiting to be shown, front
// first. A u32 count, then that many entity records (any kind of pending
// popup record).
constexpr const char* kPendingPopupsFile = "pendingpopupsdata";
constexpr const char* kPendingPopupsRecord = "pendingpopupinfo";
using PendingPopupQueue = std::deque<std::unique_ptr<CPendingPopupInfoEntity>>;
// False when an entry cannot be written.
bool EncodePendingPopups(const PendingPopupQueue& queue, std::vector<uint8_t>& out);
// The entries of a blob, front first. A record that does not read, or is no
// pending popup, counts against the count and is skipped; the reading ends
// with the blob whatever count it claims. `whole` (when given) tells whether
// the blob is as the game writes it: its count, then that many pending
// popups, and nothing after them.
PendingPopupQueue DecodePendingPopups(const std::vector<uint8_t>& blob, bool* whole = nullptr);
// The only popup the game queues: a level-up (kind 0) to a level 2 to 32767
// (a player level is 16-bit and starts at 1).
bool IsWithinBounds(const CPendingPopupInfoEntity& entry);

// The "dailyrewardsdata" block ("dailyrewards"): the daily-reward series in
// 18 little-endian bytes: u32 series level, u32 current day, five u8 picks
// (days 1 to 5), u8 collected, u32 last collection (game seconds).
struct DailyRewardsBlock {
    uint32_t seriesLevel = 0;
    uint32_t currentDay = 0;
    // Per day 1 to 5: 1-3 stat reward n, 4-6 item reward n - 3, 0 none.
    std::array<uint8_t, 5> choices{};
    bool collected = false;
    uint32_t lastCollection = 0;
    bool operator==(const DailyRewardsBlock&) const = default;
};
constexpr std::size_t kDailyRewardsSize = 18;
std::vector<uint8_t> EncodeDailyRewards(const DailyRewardsBlock& block);
// False, `out` untouched, for fewer than 18 bytes or a collected byte that
// is neither 0 nor 1 (what follows the 18 bytes is not read).
bool DecodeDailyRewards(const std::vector<uint8_t>& blob, DailyRewardsBlock& out);
// The day 0 (no series started) to 5, each pick 0 to 6, the series level a
// player level (a 16-bit value).
bool IsWithinBounds(const DailyRewardsBlock& block);

// The "servermessages" block ("serverMessages"): the ids of the server
// messages already handled, oldest first (at most kHandledMessagesKept),
// and the customer-care credits not yet applied, by message text. Absent
// from older saves: then none.
constexpr const char* kServerMessagesFile = "servermessages";
constexpr const char* kServerMessagesRecord = "serverMessages";
constexpr std::size_t kHandledMessagesKept = 256;
struct ServerCommand {
    int32_t kind = 0;
    int32_t amount = 0;
    bool operator==(const ServerCommand&) const = default;
};
struct ServerMessagesBlock {
    std::deque<std::string> handledIds;
    std::map<std::string, ServerCommand> commands;
};
// A u32 count and the ids (u16 length, bytes each); a u32 count and per
// command in text order its text, i32 kind and i32 amount.
std::vector<uint8_t> EncodeServerMessages(const ServerMessagesBlock& block);
// False, `out` untouched, when a count does not fit the bytes left, the
// block ends early or bytes follow it. A repeated text keeps its first command.
bool DecodeServerMessages(const std::vector<uint8_t>& blob, ServerMessagesBlock& out);
// What the game records: at most kHandledMessagesKept ids, none empty;
// kinds 0 to 4 with amounts 0 to kMaxServerAmount.
constexpr int32_t kMaxServerAmount = 10000000;
bool IsWithinBounds(const ServerMessagesBlock& block);
// The "updatenotificationsdata" block ("updatenotif"): the update notices'
// counters in 9 little-endian bytes: u32 last notice (game seconds, 0: none),
// u16 notice checks since it, u16 up-to-date checks since the last rate
// prompt, u8 up-to-date flag.
struct UpdateNoticeBlock {
    uint32_t lastNoticeTime = 0;
    uint16_t noticeChecks = 0;
    uint16_t upToDateStarts = 0;
    bool upToDate = true;
    bool operator==(const UpdateNoticeBlock&) const = default;
};
constexpr const char* kUpdateNoticeFile = "updatenotificationsdata";
constexpr const char* kUpdateNoticeRecord = "updatenotif";
constexpr std::size_t kUpdateNoticeSize = 9;
std::vector<uint8_t> EncodeUpdateNotice(const UpdateNoticeBlock& block);
// False, `out` untouched, for any length but 9 or a flag byte that is
// neither 0 nor 1.
bool DecodeUpdateNotice(const std::vector<uint8_t>& blob, UpdateNoticeBlock& out);

enum class BlockRead { kMissing, kLoaded, kDamaged };
// Reads the blob stored under `record` in the block file at `path`:
// kMissing when the file is absent or an empty database (an empty sequence)
// or the record is of type none, kDamaged when the file is not a record
// database or holds other records but not this one.
BlockRead ReadBlockFile(const std::string& path, const char* record, std::vector<uint8_t>& blob);
// Moves a save file that exists but does not read out of the way
// (kesto::stream::KeepAside), so no later save writes over it; logs which
// file, why and where it went, and remembers the new name for the player's
// notice. The new name; empty when it could not be moved.
std::string KeepDamagedSave(const std::string& path, const char* why);
// The names of the saves kept aside since the last call; forgets them.
std::vector<std::string> TakeKeptAsideSaves();
// Loads the save database named by `db`. A file that is there but is no
// record database, or lacks the record `key` (when given), is kept
// aside and leaves `db` empty (false); a missing file loads empty (true).
bool LoadSaveDatabase(tamsa::RecordDB& db, const char* key);
// The bytes of a block file holding `blob` under `record`, or of an empty
// database when `blob` is null; false when the database cannot be written.
bool MakeBlockFile(const char* record, const std::vector<uint8_t>* blob, std::vector<uint8_t>& fileBytes);
// Writes the block file of `blob` under `record` to `path` atomically; false,
// the previous file kept, when it could not be made or written.
bool WriteBlockFile(const std::string& path, const char* record, const std::vector<uint8_t>& blob);

// A block of one integer record `record`: its file's bytes (scrambled with
// the file mask, as stored); its value read back (kLoaded; otherwise 0,
// kMissing for an empty database, kDamaged for bytes that are no record
// database, a record of another type or other records in its place); the
// same over the file at `path` (kMissing, 0, when there is none; kDamaged
// too for a value below 0, as both such blocks are counts; a damaged file is
// kept aside); the file replaced atomically (false, the previous file kept,
// on failure).
bool EncodeIntBlock(const char* record, int32_t value, std::vector<uint8_t>& fileBytes);
BlockRead DecodeIntBlock(const char* record, const std::vector<uint8_t>& fileBytes, int32_t& value);
BlockRead ReadIntBlockFile(const char* record, const std::string& path, int32_t& value);
bool WriteIntBlockFile(const char* record, const std::string& path, int32_t value);

// The "whackawormpowerupdata" block: one integer record of the same name,
// the magic whirl charges owned.
constexpr const char* kWhirlChargesRecord = "whackawormpowerupdata";

// The "whackawormdata" block: one integer record of the same name, the
// whack-a-worm rounds finished on this device.
constexpr const char* kWhackAWormRecord = "whackawormdata";
// The block file's bytes (scrambled with the file mask, as stored).
bool EncodeWhackAWormData(int32_t roundsPlayed, std::vector<uint8_t>& fileBytes);
// The rounds played in a block file's bytes: kLoaded with the integer
// record's value; otherwise 0, kMissing for an empty database, kDamaged for
// bytes that are no record database, a record of another type or other
// records in its place.
BlockRead DecodeWhackAWormData(const std::vector<uint8_t>& fileBytes, int32_t& roundsPlayed);
// The same over the file at `path` (kMissing, 0, when there is none).
BlockRead ReadWhackAWormFile(const std::string& path, int32_t& roundsPlayed);
// Replaces the file at `path` atomically; false, the previous file kept, on failure.
bool WriteWhackAWormFile(const std::string& path, int32_t roundsPlayed);

}  // namespace save
}  // namespace game
