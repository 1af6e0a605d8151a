/*
 * Turns the save blocks into bytes and back, and stores them in record database files. Each Encode
 * function lays out counts, ids and entity records in a fixed order that its Decode function must
 * follow exactly, since nothing between the records is labelled. Decoding checks the shape of the
 * data; the IsWithinBounds overloads check the values and are a separate step for the caller. The
 * file functions tell a missing block from a damaged one. Damaged files set aside by
 * KeepDamagedSave are listed under a lock until TakeKeptAsideSaves collects the names.
 */
#include "game/player/SaveBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "datarecords/entities/gen/CLevelUpPopupInfoEntity.h"
#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {
namespace save {

namespace {

// The overload chosen fixes the stored width: 4 bytes for the 32-bit types, 1 for uint8_t.
// ReadIdMap relies on the same widths through sizeof(V), so a new value type needs an overload
// here that writes exactly that many bytes.
void WriteValue(kesto::stream::ByteWriter& out, int32_t v) {
    out.I32(v);
}
void WriteValue(kesto::stream::ByteWriter& out, uint32_t v) {
    out.U32(v);
}
void WriteValue(kesto::stream::ByteWriter& out, uint8_t v) {
    out.U8(v);
}

// Writes a 4-byte count, then the entries in key order, so equal maps give equal bytes. Two
// entries of a uint8_t map take 4 + 2 * 5 = 14 bytes.
template <class V>
void WriteIdMap(kesto::stream::ByteWriter& out, const std::map<int32_t, V>& map) {
    out.U32(static_cast<uint32_t>(map.size()));
    for (const auto& [key, value] : map) {
        out.I32(key);
        WriteValue(out, value);
    }
}

template <class V>
bool ReadIdMap(kesto::stream::ByteReader& in, std::map<int32_t, V>& map) {
    uint32_t count = 0;
    // The count comes from the file, so it is held against the bytes left before the loop relies
    // on it: with uint8_t values an entry takes 5 bytes, and a count of 100 needs 500.
    if (!in.U32(count) || !in.CanHold(count, 4 + sizeof(V))) return false;
    std::map<int32_t, V> read;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t key = 0;
        V value{};
        if (!in.Value(key) || !in.Value(value)) return false;
        // If a key is repeated, emplace keeps the first value.
        read.emplace(key, value);
    }
    // The caller's map changes only here, so a failed read leaves it as it was.
    map.swap(read);
    return true;
}

}  // namespace

// The ids run from 0 to 23 and match the positions in the list. The last field is null for ids 1,
// 10, 17 and 19, so test it before use. The two names of an entry can differ in case alone, as
// "giftData" and "giftdata" do, so neither can stand in for the other.
const std::vector<SaveBlockName>& GetSaveBlockNames() {
    static const std::vector<SaveBlockName> names = {
        {0, "gameplayer", "gameplayer"},
        {1, "gamemap", nullptr},
        {2, "gameoptions", "notificationOptions"},
        {3, "hexmap", "world"},
        {4, "avatar", "avatarID"},
        {5, "questdata", "questdata"},
        {6, "externalquestdata", "externalquestdata"},
        {7, "collectiondata", "collectiondata"},
        {8, "inventorydata", "inventorydata"},
        {9, "giftData", "giftdata"},
        {10, "friendData", nullptr},
        {11, "whackawormdata", "whackawormdata"},
        {12, "whackawormpowerupdata", "whackawormpowerupdata"},
        {13, "dailyrewardsdata", "dailyrewards"},
        {14, "updatenotificationsdata", "updatenotif"},
        {15, "achievementsdata", "achievementdata"},
        {16, "pendingpopupsdata", "pendingpopupinfo"},
        {17, "sessions", nullptr},
        {18, "localpns", "scheduledpns"},
        {19, "trophies", nullptr},
        {20, "unlockedtoys", "unlockedToys"},
        {21, "trackingtimestamps", "trackingEventsData"},
        {22, "level", "leveldata"},
        {23, "friendnumber", "friends"},
    };
    return names;
}

void WriteMap(kesto::stream::ByteWriter& out, const IdToInt& map) {
    WriteIdMap(out, map);
}
void WriteMap(kesto::stream::ByteWriter& out, const IdToU32& map) {
    WriteIdMap(out, map);
}
void WriteMap(kesto::stream::ByteWriter& out, const IdToU8& map) {
    WriteIdMap(out, map);
}
// Laid out like an id map, but the key is a 2-byte length and its text, so entries vary in size.
void WriteMap(kesto::stream::ByteWriter& out, const TextToInt& map) {
    out.U32(static_cast<uint32_t>(map.size()));
    for (const auto& [key, value] : map) {
        out.Text16(key);
        out.I32(value);
    }
}

bool ReadMap(kesto::stream::ByteReader& in, IdToInt& map) {
    return ReadIdMap(in, map);
}
bool ReadMap(kesto::stream::ByteReader& in, IdToU32& map) {
    return ReadIdMap(in, map);
}
bool ReadMap(kesto::stream::ByteReader& in, IdToU8& map) {
    return ReadIdMap(in, map);
}
bool ReadMap(kesto::stream::ByteReader& in, TextToInt& map) {
    uint32_t count = 0;
    // An entry is at least a length and a value.
    if (!in.U32(count) || !in.CanHold(count, 6)) return false;
    TextToInt read;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key;
        int32_t value = 0;
        if (!in.Text16(key) || !in.I32(value)) return false;
        read.emplace(std::move(key), value);
    }
    map.swap(read);
    return true;
}

void WriteIdSet(kesto::stream::ByteWriter& out, const std::vector<int32_t>& ids) {
    out.U32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) out.I32(id);
}

// Keeps the stored order and any repeated ids: nothing here sorts or removes duplicates. The
// caller's vector is replaced only once the whole array has been read.
bool ReadIdSet(kesto::stream::ByteReader& in, std::vector<int32_t>& ids) {
    uint32_t count = 0;
    std::vector<int32_t> read;
    if (!in.U32(count) || !in.Array(read, count)) return false;
    ids.swap(read);
    return true;
}

// The record is built in its own buffer first, so a failed write adds nothing to the bytes already
// in out.
bool AppendEntity(std::vector<uint8_t>& out, CEntity& entity) {
    CRecordBufferOutput record;
    if (!CEntityRWRegistry::GetInstance().Write(record, entity, kHeadIdSave)) return false;
    out.insert(out.end(), record.Bytes().begin(), record.Bytes().end());
    return true;
}

// Reads one record at offset and moves offset just past it, which is how callers find the next
// item, as records vary in length. On failure offset stays put, though the entity may already be
// partly filled. An offset at the end of the bytes is a failure, not an empty record.
bool ReadEntity(const std::vector<uint8_t>& bytes, std::size_t& offset, CEntity& entity) {
    if (offset >= bytes.size()) return false;
    CRecordBufferInput input(bytes.data() + offset, static_cast<int>(bytes.size() - offset));
    if (!CEntityRWRegistry::GetInstance().Read(input, entity, kHeadIdSave)) return false;
    offset += static_cast<std::size_t>(input.Tell());
    return true;
}

// Builds directly in out, which is cleared first: after a failure it is empty and its former bytes
// are gone. The record must come first, because DecodeGamePlayer finds the maps by where the
// record ends.
bool EncodeGamePlayer(GamePlayerBlock& block, std::vector<uint8_t>& out) {
    out.clear();
    if (!AppendEntity(out, block.record)) return false;
    kesto::stream::ByteWriter writer(out);
    WriteMap(writer, block.ownedExpansions);
    WriteMap(writer, block.secondIds);
    WriteMap(writer, block.thirdIds);
    writer.U8(block.bannedFromSocial ? 1 : 0);
    writer.U8(block.bannedFromGame ? 1 : 0);
    return true;
}

// Works in a local buffer, so out keeps its former bytes on failure. A null status fails the whole
// block: the count is already written by then, and leaving one entry out would make it wrong.
bool EncodeQuestData(QuestDataBlock& block, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    {
        kesto::stream::ByteWriter writer(bytes);
        WriteMap(writer, block.completions);
        writer.U32(static_cast<uint32_t>(block.statuses.size()));
    }
    for (auto& [id, status] : block.statuses) {
        {
            kesto::stream::ByteWriter writer(bytes);
            writer.I32(id);
        }
        if (status == nullptr || !AppendEntity(bytes, *status)) return false;
    }
    out.swap(bytes);
    return true;
}

bool DecodeQuestData(const std::vector<uint8_t>& blob, QuestDataBlock& out) {
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    QuestDataBlock read;
    uint32_t count = 0;
    // An entry is an id and a record of at least a head: never fewer than 8 bytes.
    if (!ReadMap(reader, read.completions) || !reader.U32(count) || !reader.CanHold(count, 8)) return false;
    // Entity records are read from the raw bytes and not through the reader, so from here a
    // running offset takes over. With no completions the two counts fill bytes 0 to 7: offset
    // starts at 8, the first id is read there, and its record starts at 12.
    std::size_t offset = reader.Position();
    for (uint32_t i = 0; i < count; ++i) {
        kesto::stream::ByteReader idReader(blob.data() + offset, blob.size() - offset);
        int32_t id = 0;
        if (!idReader.I32(id)) return false;
        offset += 4;
        auto status = std::make_unique<CQuestStatusEntity>();
        if (!ReadEntity(blob, offset, *status)) return false;
        read.statuses.emplace(id, std::move(status));
    }
    // Reached only when every status was read, so out never holds half a block.
    out.completions.swap(read.completions);
    out.statuses.swap(read.statuses);
    return true;
}

namespace {

// Appends a count and the texts after whatever bytes already holds, so one blob can carry several
// lists back to back.
void WriteTexts(std::vector<uint8_t>& bytes, const std::vector<std::string>& texts) {
    kesto::stream::ByteWriter writer(bytes);
    writer.U32(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts) writer.Text16(text);
}

bool ReadTexts(kesto::stream::ByteReader& reader, std::vector<std::string>& texts) {
    uint32_t count = 0;
    // A text is at least its length.
    if (!reader.U32(count) || !reader.CanHold(count, 2)) return false;
    std::vector<std::string> read;
    for (uint32_t i = 0; i < count; ++i) {
        std::string text;
        if (!reader.Text16(text)) return false;
        read.push_back(std::move(text));
    }
    texts.swap(read);
    return true;
}

}  // namespace

// Order in the blob: quest count, each id with its record, the done ids, the paid ids. The paid
// ids must stay last, because the decoder accepts a blob that ends before them.
bool EncodeExternalQuests(ExternalQuestBlock& block, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    {
        kesto::stream::ByteWriter writer(bytes);
        writer.U32(static_cast<uint32_t>(block.quests.size()));
    }
    for (auto& [id, quest] : block.quests) {
        {
            kesto::stream::ByteWriter writer(bytes);
            writer.Text16(id);
        }
        if (!AppendEntity(bytes, quest)) return false;
    }
    WriteTexts(bytes, block.doneIds);
    WriteTexts(bytes, block.paidIds);
    out.swap(bytes);
    return true;
}

bool DecodeExternalQuests(const std::vector<uint8_t>& blob, ExternalQuestBlock& out) {
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    ExternalQuestBlock read;
    uint32_t count = 0;
    // A quest is an id's length and a record of at least a head: never fewer than 6 bytes.
    if (!reader.U32(count) || !reader.CanHold(count, 6)) return false;
    std::size_t offset = reader.Position();
    for (uint32_t i = 0; i < count; ++i) {
        kesto::stream::ByteReader idReader(blob.data() + offset, blob.size() - offset);
        std::string id;
        if (!idReader.Text16(id)) return false;
        // The id's size varies, so the offset moves by what the reader used: for "q17" that is 2 +
        // 3 = 5 bytes, taking the first quest's offset from 4 to 9, where its record starts.
        offset += idReader.Position();
        CExternalQuestEntity quest;
        if (!ReadEntity(blob, offset, quest)) return false;
        read.quests.emplace(std::move(id), std::move(quest));
    }
    kesto::stream::ByteReader rest(blob.data() + offset, blob.size() - offset);
    if (!ReadTexts(rest, read.doneIds)) return false;
    // A blob that ends after the done ids is valid and leaves the paid ids empty. If bytes do
    // remain they must form one whole list, and the next check refuses anything beyond it.
    if (rest.Remaining() != 0 && !ReadTexts(rest, read.paidIds)) return false;
    if (rest.Remaining() != 0) return false;
    out.quests.swap(read.quests);
    out.doneIds.swap(read.doneIds);
    out.paidIds.swap(read.paidIds);
    return true;
}

// Reads straight into out, without a local copy. After a false return out may hold the new record
// with old maps or flags, so use it only when this returns true.
bool DecodeGamePlayer(const std::vector<uint8_t>& blob, GamePlayerBlock& out) {
    std::size_t offset = 0;
    if (!ReadEntity(blob, offset, out.record)) return false;
    kesto::stream::ByteReader reader(blob.data() + offset, blob.size() - offset);
    if (!ReadMap(reader, out.ownedExpansions) || !ReadMap(reader, out.secondIds) ||
        !ReadMap(reader, out.thirdIds))
        return false;
    out.bannedFromSocial = out.bannedFromGame = false;
    // The flags are optional: with fewer than two bytes left both stay false and the block is
    // still accepted.
    if (reader.Remaining() >= 2) {
        // The writer stores each flag as 0 or 1: another byte is damage, not "banned".
        const uint8_t social = reader.U8();
        const uint8_t game = reader.U8();
        if (social > 1 || game > 1) return false;
        out.bannedFromSocial = social != 0;
        out.bannedFromGame = game != 0;
    }
    return true;
}

// Meant to run after DecodeGamePlayer, which does not look at the record's numbers. Levels start
// at 1; the other four values may be 0 but not negative.
bool IsWithinBounds(const GamePlayerBlock& block) {
    const CGamePlayerEntity& r = block.record;
    return r.GetLevel() >= 1 && r.GetCoins() >= 0 && r.GetRubies() >= 0 && r.GetExpansionCount() >= 0 &&
           r.GetNextElementId() >= 0;
}

bool EncodePendingPopups(const PendingPopupQueue& queue, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    kesto::stream::ByteWriter writer(bytes);
    writer.U32(static_cast<uint32_t>(queue.size()));
    for (const auto& entry : queue) {
        // One null or unwritable entry fails the whole queue, because the count written above
        // already includes it. The caller's out is then left alone.
        if (entry == nullptr || !AppendEntity(bytes, *entry)) return false;
    }
    out.swap(bytes);
    return true;
}

// Keeps what it can: records of another type, or that give no entity, are skipped, and the good
// ones are returned. The optional whole flag tells the caller whether anything was lost. With a
// count of 3 and a second record of another type, the queue gets two entries and whole is false.
PendingPopupQueue DecodePendingPopups(const std::vector<uint8_t>& blob, bool* whole) {
    PendingPopupQueue queue;
    if (whole != nullptr) *whole = false;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    uint32_t count = 0;
    if (!reader.U32(count)) return queue;
    // Starts just past the 4-byte count; the successful read above guarantees that those bytes
    // exist.
    CRecordBufferInput in(blob.data() + 4, static_cast<int>(blob.size() - 4));
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    uint32_t skipped = 0;
    uint32_t i = 0;
    // Stops at the count or at the end of the bytes, whichever comes first. The break below leaves
    // i short of count, so a stuck read also reports whole as false.
    for (; i < count && in.Tell() < in.Size(); ++i) {
        const int before = in.Tell();
        std::unique_ptr<CEntity> entity = registry.ReadEntity(in);
        if (auto* entry = dynamic_cast<CPendingPopupInfoEntity*>(entity.get())) {
            // The cast gave a second pointer to the same object, so the unique_ptr must let go
            // before the queue takes ownership, or the entry would be deleted twice.
            entity.release();
            queue.emplace_back(entry);
        } else {
            ++skipped;
        }
        // A record that takes nothing cannot be skipped past.
        if (in.Tell() == before) break;
    }
    // Three things must hold: all counted records were reached, none was skipped, and no bytes
    // follow the last one.
    if (whole != nullptr) *whole = i == count && skipped == 0 && in.Tell() == in.Size();
    return queue;
}

// Players start at level 1, so the lowest level that can be reached by a level-up is 2.
bool IsWithinBounds(const CPendingPopupInfoEntity& entry) {
    const auto* levelUp = dynamic_cast<const CLevelUpPopupInfoEntity*>(&entry);
    // Kind 0: the level-up, the one kind the game queues.
    return levelUp != nullptr && entry.GetPopupType() == 0 && levelUp->GetLevel() >= 2 &&
           levelUp->GetLevel() <= INT16_MAX;
}

// Fills blob only on kLoaded; otherwise the caller's bytes are untouched. A damaged file is only
// reported here, not kept aside: that is left to the caller, unlike in LoadSaveDatabase and
// ReadIntBlockFile.
BlockRead ReadBlockFile(const std::string& path, const char* record, std::vector<uint8_t>& blob) {
    if (!kesto::stream::FileExists(path)) return BlockRead::kMissing;
    tamsa::RecordDB db(path);
    if (db.Load() != 1) return BlockRead::kDamaged;
    // Another record in its place is damage (a flipped bit in the name,
    // another block's file), not absence.
    if (!db.Has(record)) return db.GetCount() == 0 ? BlockRead::kMissing : BlockRead::kDamaged;
    const tamsa::Record& stored = db.Get(record);
    if (stored.GetType() == tamsa::Record::TYPE_NONE) return BlockRead::kMissing;
    const tamsa::Record::Blob& bytes = stored.GetBlob();
    blob.assign(bytes.begin(), bytes.end());
    return BlockRead::kLoaded;
}

namespace {

// The lock and the list are function-local statics, so they exist by the time of their first use,
// even during static initialisation. Hold this lock whenever KeptAside() is touched.
std::mutex& KeptAsideLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& KeptAside() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

// Returns the name the file was kept under, or an empty string if that failed; a failure is logged
// but not listed. The reason is placed right after the path in the log line, so word it as the
// rest of a sentence, such as "is damaged".
std::string KeepDamagedSave(const std::string& path, const char* why) {
    const std::string aside = kesto::stream::KeepAside(path);
    if (aside.empty()) {
        std::fprintf(stderr, "save: \"%s\" %s, and could not be kept aside\n", path.c_str(), why);
        return aside;
    }
    std::fprintf(stderr, "save: \"%s\" %s; kept aside as \"%s\"\n", path.c_str(), why, aside.c_str());
    // Taken only now, so the file work and the logging happen outside the lock.
    const std::lock_guard<std::mutex> hold(KeptAsideLock());
    KeptAside().push_back(aside);
    return aside;
}

std::vector<std::string> TakeKeptAsideSaves() {
    const std::lock_guard<std::mutex> hold(KeptAsideLock());
    std::vector<std::string> names;
    // Swapping with an empty vector takes the names and clears the list in one step, so each name
    // is handed out once.
    names.swap(KeptAside());
    return names;
}

// True means the database can be used, and that includes a file that does not exist, which gives
// an empty one. False means the file was refused and an attempt was made to keep it aside. A null
// key skips the test for a required record.
bool LoadSaveDatabase(tamsa::RecordDB& db, const char* key) {
    if (!kesto::stream::FileExists(db.GetName())) {
        db.Clear();
        return true;
    }
    if (db.Load() != 1) {
        KeepDamagedSave(db.GetName(),
                        db.FailedItsCheck() ? "does not match its check file" : "is not a record database");
        return false;
    }
    if (key != nullptr && !db.Has(key)) {
        // The file loaded, but without the required record it is refused, so its other records
        // must not stay in memory.
        db.Clear();
        KeepDamagedSave(db.GetName(), (std::string("has no \"") + key + "\" record").c_str());
        return false;
    }
    return true;
}

// A null blob makes a database without the record, which is different from an empty blob: that one
// is still stored under the name.
bool MakeBlockFile(const char* record, const std::vector<uint8_t>* blob, std::vector<uint8_t>& fileBytes) {
    tamsa::RecordDB db;
    if (blob != nullptr) {
        tamsa::Record value(tamsa::Record::TYPE_BLOB);
        value.SetBlob(blob->data(), blob->size());
        db.Set(kesto::String(record), value);
    }
    return db.ToFileBytes(fileBytes);
}

bool WriteBlockFile(const std::string& path, const char* record, const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> file;
    // If the bytes cannot be built, the && stops before the write and the existing file is not
    // touched.
    return MakeBlockFile(record, &blob, file) &&
           kesto::stream::WriteCheckedFile(path, file.data(), file.size());
}

// Stores the number as an integer record, not as a blob, so it must be read back with
// DecodeIntBlock and not with ReadBlockFile.
bool EncodeIntBlock(const char* record, int32_t value, std::vector<uint8_t>& fileBytes) {
    tamsa::RecordDB db;
    tamsa::Record stored(tamsa::Record::TYPE_INT);
    stored.SetInt(value);
    db.Set(kesto::String(record), stored);
    return db.ToFileBytes(fileBytes);
}

// Takes the bytes as they stand in the file, the form EncodeIntBlock produces. The value is 0 for
// every result but kLoaded. A record of another type is damage here, even an empty one, which
// ReadBlockFile would call missing.
BlockRead DecodeIntBlock(const char* record, const std::vector<uint8_t>& fileBytes, int32_t& value) {
    value = 0;
    std::vector<uint8_t> plain = fileBytes;
    // File bytes are masked with XOR, and applying the same mask again restores them. The memory
    // stream does not go through FileStream, so it has to be done here, on a copy that leaves the
    // caller's bytes as they were.
    for (uint8_t& b : plain) b ^= kesto::stream::FileStream::GetSystemMask();
    kesto::stream::MemoryStream stream(plain.data(), static_cast<uint32_t>(plain.size()),
                                       kesto::String(record));
    tamsa::RecordDB db;
    if (db.Load(stream) != 1) return BlockRead::kDamaged;
    if (!db.Has(record)) return db.GetCount() == 0 ? BlockRead::kMissing : BlockRead::kDamaged;
    const tamsa::Record& stored = db.Get(record);
    if (stored.GetType() != tamsa::Record::TYPE_INT) return BlockRead::kDamaged;
    value = stored.GetInt();
    return BlockRead::kLoaded;
}

// Unless this returns kLoaded, the value is 0, so a caller can go on with it after any result. A
// stored -3 decodes without error, then becomes 0 and kDamaged, and the file goes to
// KeepDamagedSave.
BlockRead ReadIntBlockFile(const char* record, const std::string& path, int32_t& value) {
    value = 0;
    std::string bytes;
    if (!kesto::stream::FileExists(path)) return BlockRead::kMissing;
    BlockRead read = BlockRead::kDamaged;
    // Only a check that differs rules the file out before reading; every other check result lets
    // it be read. If either condition fails, the result stays kDamaged.
    if (kesto::stream::CheckFile(path) != kesto::stream::FileCheck::kDiffers &&
        kesto::stream::ReadWholeFile(path, bytes))
        read = DecodeIntBlock(record, std::vector<uint8_t>(bytes.begin(), bytes.end()), value);
    // Both integer blocks are counts (rounds played, charges owned): never below 0.
    if (read == BlockRead::kLoaded && value < 0) {
        value = 0;
        read = BlockRead::kDamaged;
    }
    if (read == BlockRead::kDamaged) KeepDamagedSave(path, "is damaged: the count starts at 0");
    return read;
}

bool WriteIntBlockFile(const char* record, const std::string& path, int32_t value) {
    std::vector<uint8_t> file;
    return EncodeIntBlock(record, value, file) &&
           kesto::stream::WriteCheckedFile(path, file.data(), file.size());
}

bool EncodeWhackAWormData(int32_t roundsPlayed, std::vector<uint8_t>& fileBytes) {
    return EncodeIntBlock(kWhackAWormRecord, roundsPlayed, fileBytes);
}

BlockRead DecodeWhackAWormData(const std::vector<uint8_t>& fileBytes, int32_t& roundsPlayed) {
    return DecodeIntBlock(kWhackAWormRecord, fileBytes, roundsPlayed);
}

BlockRead ReadWhackAWormFile(const std::string& path, int32_t& roundsPlayed) {
    return ReadIntBlockFile(kWhackAWormRecord, path, roundsPlayed);
}

bool WriteWhackAWormFile(const std::string& path, int32_t roundsPlayed) {
    return WriteIntBlockFile(kWhackAWormRecord, path, roundsPlayed);
}

// Fields are written one by one in fixed widths, so the layout does not depend on the struct's
// padding. Changing the order or the number of choices changes the format and needs the same
// change in DecodeDailyRewards.
std::vector<uint8_t> EncodeDailyRewards(const DailyRewardsBlock& block) {
    std::vector<uint8_t> bytes;
    kesto::stream::ByteWriter out(bytes);
    out.U32(block.seriesLevel);
    out.U32(block.currentDay);
    for (uint8_t choice : block.choices) out.U8(choice);
    out.U8(block.collected ? 1 : 0);
    out.U32(block.lastCollection);
    return bytes;
}

// Needs at least kDailyRewardsSize bytes and ignores any that follow, whereas DecodeUpdateNotice
// wants its exact size.
bool DecodeDailyRewards(const std::vector<uint8_t>& blob, DailyRewardsBlock& out) {
    if (blob.size() < kDailyRewardsSize) return false;
    kesto::stream::ByteReader in(blob.data(), blob.size());
    DailyRewardsBlock read;
    read.seriesLevel = in.U32();
    read.currentDay = in.U32();
    for (uint8_t& choice : read.choices) choice = in.U8();
    // Written as 0 or 1: another byte is damage.
    const uint8_t collected = in.U8();
    read.collected = collected != 0;
    read.lastCollection = in.U32();
    // The reads above go unchecked one by one; Failed() answers for all of them before out is
    // changed.
    if (in.Failed() || collected > 1) return false;
    out = read;
    return true;
}

std::vector<uint8_t> EncodeServerMessages(const ServerMessagesBlock& block) {
    std::vector<uint8_t> bytes;
    // The handled ids are copied into a vector because WriteTexts takes one; their order is kept.
    WriteTexts(bytes, std::vector<std::string>(block.handledIds.begin(), block.handledIds.end()));
    kesto::stream::ByteWriter writer(bytes);
    writer.U32(static_cast<uint32_t>(block.commands.size()));
    for (const auto& [text, command] : block.commands) {
        writer.Text16(text);
        writer.I32(command.kind);
        writer.I32(command.amount);
    }
    return bytes;
}

bool DecodeServerMessages(const std::vector<uint8_t>& blob, ServerMessagesBlock& out) {
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    std::vector<std::string> ids;
    if (!ReadTexts(reader, ids)) return false;
    uint32_t count = 0;
    // A command is at least its text's length and two values.
    if (!reader.U32(count) || !reader.CanHold(count, 10)) return false;
    std::map<std::string, ServerCommand> commands;
    for (uint32_t i = 0; i < count; ++i) {
        std::string text;
        ServerCommand command;
        if (!reader.Text16(text) || !reader.I32(command.kind) || !reader.I32(command.amount)) return false;
        commands.emplace(std::move(text), command);
    }
    // Leftover bytes mean the counts do not match the data, so the blob is refused while out is
    // still unchanged.
    if (reader.Remaining() != 0) return false;
    out.handledIds.assign(std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    out.commands.swap(commands);
    return true;
}

// Checks what decoding lets through: too many handled ids, an empty id, a kind outside 0 to 4, or
// an amount that is negative or above the limit. An empty block passes.
bool IsWithinBounds(const ServerMessagesBlock& block) {
    return block.handledIds.size() <= kHandledMessagesKept &&
           std::none_of(block.handledIds.begin(), block.handledIds.end(),
                        [](const std::string& id) { return id.empty(); }) &&
           std::all_of(block.commands.begin(), block.commands.end(), [](const auto& entry) {
               const ServerCommand& command = entry.second;
               return command.kind >= 0 && command.kind <= 4 && command.amount >= 0 &&
                      command.amount <= kMaxServerAmount;
           });
}

// Zero is valid in every field, so a block of zeros passes. The series level is stored in 32 bits
// but must fit a signed 16-bit number: 32767 passes, 32768 does not.
bool IsWithinBounds(const DailyRewardsBlock& block) {
    constexpr uint32_t kLastDay = 5;
    constexpr uint8_t kLastPick = 6;
    return block.currentDay <= kLastDay && block.seriesLevel <= static_cast<uint32_t>(INT16_MAX) &&
           std::all_of(block.choices.begin(), block.choices.end(), [](uint8_t c) { return c <= kLastPick; });
}

// Writes 4 + 2 + 2 + 1 = 9 bytes. The decoder compares the blob's size with kUpdateNoticeSize, so
// a new field must change that constant as well.
std::vector<uint8_t> EncodeUpdateNotice(const UpdateNoticeBlock& block) {
    std::vector<uint8_t> bytes;
    kesto::stream::ByteWriter out(bytes);
    out.U32(block.lastNoticeTime);
    out.U16(block.noticeChecks);
    out.U16(block.upToDateStarts);
    out.U8(block.upToDate ? 1 : 0);
    return bytes;
}

bool DecodeUpdateNotice(const std::vector<uint8_t>& blob, UpdateNoticeBlock& out) {
    if (blob.size() != kUpdateNoticeSize) return false;
    kesto::stream::ByteReader in(blob.data(), blob.size());
    UpdateNoticeBlock read;
    read.lastNoticeTime = in.U32();
    read.noticeChecks = in.U16();
    read.upToDateStarts = in.U16();
    const uint8_t flag = in.U8();
    read.upToDate = flag != 0;
    // The flag is written as 0 or 1 only, so a 2 makes the whole notice invalid instead of
    // counting as true.
    if (in.Failed() || flag > 1) return false;
    out = read;
    return true;
}

}  // namespace save
}  // namespace game
