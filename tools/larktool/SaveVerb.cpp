/*
 * Converts between a JSON description and a save-block file, which is a record database holding
 * one record, or none for an empty block. RunSave reads the input and calls SaveBlockFromJson or
 * SaveBlockToJson. Both look the record name up among the integer records first and then among the
 * blob kinds, and leave a blob's content to the pair of functions listed for its kind in Kinds.
 * The two functions of a pair share a byte order and a set of JSON member names, so they have to
 * be changed together. Failures come back as false with a text in `error`, which RunSave prints.
 */
#include "tools/larktool/SaveVerb.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>

#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kSaveUsage =
    "    build SPEC.json OUT     a save-block file from its description\n"
    "    dump FILE               a save-block file as JSON";

namespace {

using Bytes = std::vector<uint8_t>;

// One kind of block: its record name and the two directions of its blob.
struct BlockKind {
    // This spelling goes into the file and into the dumped JSON, whatever case the input used.
    const char* record;
    // Gets an empty blob. Some builders append to it and others assign it whole, and after a
    // failure it may hold a part, which the caller throws away.
    std::function<bool(const Json::Value&, Bytes&, std::string&)> build;
    // Gets an object that already holds "block" and adds its own members; replacing the whole
    // object here would lose that name.
    std::function<bool(const Bytes&, Json::Value&, std::string&)> dump;
};

// An integer-keyed map: keys are JSON member names in decimal.
template <class Map>
bool IdMapFromJson(const Json::Value& json, const std::string& path, int64_t low, int64_t high, Map& out,
                   std::string& error) {
    // A missing member reads as null, so leaving a map out of the description means an empty map.
    if (json.isNull()) return true;
    if (!json.isObject()) return Fail(error, path, "expected an object");
    for (const std::string& name : json.getMemberNames()) {
        char* end = nullptr;
        // Parsing into 64 bits lets the range test see the real number: "4294967296" is refused
        // instead of wrapping to 0. A name such as "12a" leaves `end` at the "a" and is refused
        // too.
        const long long key = std::strtoll(name.c_str(), &end, 10);
        // An empty name would leave `end` at the terminator and read as key 0, hence its own test.
        if (name.empty() || *end != '\0' || key < INT32_MIN || key > INT32_MAX)
            return Fail(error, Member(path, name.c_str()), "expected a 32-bit integer key");
        // The caller's bounds must fit the map's value type, since the cast below does not check
        // again.
        if (!IntIn(json[name], low, high))
            return Fail(error, Member(path, name.c_str()), "value out of range");
        // "5" and "05" are different JSON names but the same key; the one read later replaces the
        // other.
        out[static_cast<int32_t>(key)] = static_cast<typename Map::mapped_type>(json[name].asInt64());
    }
    return true;
}

template <class Map>
Json::Value IdMapToJson(const Map& map) {
    Json::Value json(Json::objectValue);
    // The cast to 64 bits makes byte values print as numbers and keeps unsigned ones positive, so
    // 4000000000 does not turn negative.
    for (const auto& [key, value] : map) json[std::to_string(key)] = static_cast<Json::Int64>(value);
    return json;
}

bool SequenceBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    Json::Value records(Json::objectValue);
    // Just the "records" list is passed on, without "block" and other members; a description
    // without it gives an empty list.
    records["records"] = json.isMember("records") ? json["records"] : Json::Value(Json::arrayValue);
    return EntitiesFromJson(records, blob, error);
}

bool SequenceDump(const Bytes& blob, Json::Value& json, std::string& error) {
    // The records are dumped into a separate value and then moved over by name, so that "block" in
    // json stays.
    Json::Value records;
    if (!EntitiesToJson(blob, records, error, true)) return false;
    json["records"] = records["records"];
    return true;
}

// The blob holds the player record, then the three maps, then two flag bytes. GamePlayerDump
// counts on the record being first.
bool GamePlayerBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    Json::Value player(Json::objectValue);
    player["records"] = Json::Value(Json::arrayValue);
    player["records"].append(json["player"]);
    // A missing player has been appended above as null; it is refused here before the list is
    // used.
    if (!json["player"].isObject()) return Fail(error, "player", "expected the player record");
    if (!EntitiesFromJson(player, blob, error)) return false;
    game::save::IdToU8 owned, third;
    game::save::IdToU32 second;
    // The bounds follow the value types, a byte for the first and third map and 32 bits for the
    // second, so no value is cut when stored.
    if (!IdMapFromJson(json["ownedExpansions"], "ownedExpansions", 0, 255, owned, error) ||
        !IdMapFromJson(json["secondIds"], "secondIds", 0, UINT32_MAX, second, error) ||
        !IdMapFromJson(json["thirdIds"], "thirdIds", 0, 255, third, error))
        return false;
    // A missing flag is written as 0 below, since asBool turns null into false. Numbers and texts
    // are refused here, because asBool would convert some of them silently.
    for (const char* flag : {"bannedFromSocial", "bannedFromGame"}) {
        if (!json[flag].isNull() && !json[flag].isBool()) return Fail(error, flag, "expected true or false");
    }
    // The writer shares the blob with EntitiesFromJson, so the maps have to be written after that
    // call to follow the record.
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, owned);
    game::save::WriteMap(writer, second);
    game::save::WriteMap(writer, third);
    writer.U8(json["bannedFromSocial"].asBool() ? 1 : 0);
    writer.U8(json["bannedFromGame"].asBool() ? 1 : 0);
    return true;
}

bool GamePlayerDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::GamePlayerBlock block;
    // Decoding the whole block first finds damage anywhere in it. The maps and flags are taken
    // from this result, while the player is dumped from the raw bytes.
    if (!game::save::DecodeGamePlayer(blob, block))
        return Fail(error, "gameplayer", "the block does not decode");
    std::size_t offset = 0;
    CGamePlayerEntity record;
    // The record itself is not used; the call moves offset to the record's end, so that [0,
    // offset) is the part to dump.
    game::save::ReadEntity(blob, offset, record);
    Json::Value player;
    if (!EntitiesToJson(blob.data(), offset, player, error, true)) return false;
    json["player"] = player["records"][0];
    json["ownedExpansions"] = IdMapToJson(block.ownedExpansions);
    json["secondIds"] = IdMapToJson(block.secondIds);
    json["thirdIds"] = IdMapToJson(block.thirdIds);
    json["bannedFromSocial"] = block.bannedFromSocial;
    json["bannedFromGame"] = block.bannedFromGame;
    return true;
}

// The bounds are template arguments so that each instance has the plain signature that
// BlockKind::build stores.
template <class Map, int64_t kLow, int64_t kHigh>
bool IdMapBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    Map map;
    if (!IdMapFromJson(json["map"], "map", kLow, kHigh, map, error)) return false;
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, map);
    return true;
}

template <class Map>
bool IdMapDump(const Bytes& blob, Json::Value& json, std::string& error) {
    Map map;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    // Bytes left after the map would not show up in the JSON, and a rebuilt file would lack them,
    // so they count as an error.
    if (!game::save::ReadMap(reader, map) || reader.Remaining() != 0)
        return Fail(error, "map", "the block does not decode");
    json["map"] = IdMapToJson(map);
    return true;
}

bool TextMapBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    game::save::TextToInt map;
    const Json::Value& entries = json["map"];
    if (!entries.isNull() && !entries.isObject()) return Fail(error, "map", "expected an object");
    // getMemberNames gives nothing for null, so a missing "map" writes an empty one.
    for (const std::string& key : entries.getMemberNames()) {
        // The key's size is counted in bytes, not characters; 65535 is the longest accepted.
        if (key.size() > 0xFFFF || !IntIn(entries[key], INT32_MIN, INT32_MAX))
            return Fail(error, Member("map", key.c_str()), "expected a 32-bit integer under a short key");
        map[key] = entries[key].asInt();
    }
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, map);
    return true;
}

bool TextMapDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::TextToInt map;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    if (!game::save::ReadMap(reader, map) || reader.Remaining() != 0)
        return Fail(error, "map", "the block does not decode");
    // Set up front so that an empty map is shown as {} and not left out.
    json["map"] = Json::Value(Json::objectValue);
    for (const auto& [key, value] : map) json["map"][key] = value;
    return true;
}

bool IdSetBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    std::vector<int32_t> ids;
    const Json::Value& list = json["ids"];
    if (!list.isNull() && !list.isArray()) return Fail(error, "ids", "expected an array");
    // A missing list is null and has nothing to loop over, so it writes an empty set. Repeated ids
    // are handed to WriteIdSet as they come.
    for (const Json::Value& id : list) {
        if (!IntIn(id, INT32_MIN, INT32_MAX)) return Fail(error, "ids", "expected 32-bit integers");
        ids.push_back(id.asInt());
    }
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteIdSet(writer, ids);
    return true;
}

bool IdSetDump(const Bytes& blob, Json::Value& json, std::string& error) {
    std::vector<int32_t> ids;
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    if (!game::save::ReadIdSet(reader, ids) || reader.Remaining() != 0)
        return Fail(error, "ids", "the block does not decode");
    json["ids"] = Json::Value(Json::arrayValue);
    for (int32_t id : ids) json["ids"].append(id);
    return true;
}

// "questdata": {"completions": {"id": count}, "statuses": {"id": {"tag": "QSST", "fields": {...}}}}.
bool QuestDataBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    game::save::IdToInt completions;
    if (!IdMapFromJson(json["completions"], "completions", INT32_MIN, INT32_MAX, completions, error))
        return false;
    const Json::Value& statuses = json["statuses"];
    if (!statuses.isNull() && !statuses.isObject()) return Fail(error, "statuses", "expected an object");
    // Sorting by number writes the statuses in rising id order, where the JSON names would put
    // "10" before "9". It also folds "5" and "05" into one, and the count written below is taken
    // after that.
    std::map<int32_t, Json::Value> byId;
    for (const std::string& name : statuses.getMemberNames()) {
        char* end = nullptr;
        const long long id = std::strtoll(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0' || id < INT32_MIN || id > INT32_MAX)
            return Fail(error, Member("statuses", name.c_str()), "expected a 32-bit integer key");
        byId[static_cast<int32_t>(id)] = statuses[name];
    }
    kesto::stream::ByteWriter writer(blob);
    game::save::WriteMap(writer, completions);
    writer.U32(static_cast<uint32_t>(byId.size()));
    // Each status is its id followed at once by its record. The writer and the insert both add to
    // the end of the same blob, so their order is the order in the file.
    for (const auto& [id, status] : byId) {
        writer.I32(id);
        Json::Value records(Json::objectValue);
        records["records"] = Json::Value(Json::arrayValue);
        records["records"].append(status);
        // A buffer for each record keeps EntitiesFromJson away from the bytes already written.
        Bytes record;
        if (!EntitiesFromJson(records, record, error)) return false;
        blob.insert(blob.end(), record.begin(), record.end());
    }
    return true;
}

bool QuestDataDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::QuestDataBlock block;
    // This decode vouches for the block's structure; the second walk below therefore does not look
    // at the results of its reads.
    if (!game::save::DecodeQuestData(blob, block))
        return Fail(error, "questdata", "the block does not decode");
    json["completions"] = IdMapToJson(block.completions);
    json["statuses"] = Json::Value(Json::objectValue);
    // Walk the records again to dump each one's own bytes.
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    // Read just to get past the completions, which are already in json.
    game::save::IdToInt skipped;
    uint32_t count = 0;
    game::save::ReadMap(reader, skipped);
    reader.U32(count);
    // ReadEntity takes an offset into the blob instead of a reader, so from here on the position
    // lives in `offset` and each id gets a small reader of its own.
    std::size_t offset = reader.Position();
    for (uint32_t i = 0; i < count; ++i) {
        kesto::stream::ByteReader idReader(blob.data() + offset, blob.size() - offset);
        int32_t id = 0;
        idReader.I32(id);
        // Steps over the 4-byte id, so that the record starts at `start`.
        offset += 4;
        const std::size_t start = offset;
        CQuestStatusEntity status;
        // The status is dropped; what counts is that offset now stands at the record's end, making
        // [start, offset) the bytes to dump.
        game::save::ReadEntity(blob, offset, status);
        Json::Value records;
        if (!EntitiesToJson(blob.data() + start, offset - start, records, error, true)) return false;
        const std::string key = std::to_string(id);
        // If the blob repeats an id, its first record is the one shown.
        if (!json["statuses"].isMember(key)) json["statuses"][key] = records["records"][0];
    }
    // The walk covers exactly `count` statuses, so anything further would be missing from the
    // JSON.
    if (offset != blob.size()) return Fail(error, "questdata", "bytes after the last status");
    return true;
}

bool TextsFromJson(const Json::Value& list, const char* path, std::vector<std::string>& out,
                   std::string& error) {
    // null passes, which makes each list read through this function optional.
    if (!list.isNull() && !list.isArray()) return Fail(error, path, "expected an array");
    for (const Json::Value& text : list) {
        // The size is in bytes: 65535 passes and 65536 is refused.
        if (!text.isString() || text.asString().size() > 0xFFFF)
            return Fail(error, path, "expected texts shorter than 64 KiB");
        out.push_back(text.asString());
    }
    return true;
}

Json::Value TextsToJson(const std::vector<std::string>& texts) {
    Json::Value list(Json::arrayValue);
    for (const std::string& text : texts) list.append(text);
    return list;
}

// "serverMessages": {"handledIds": ["id", ...], "commands": {"message text": {"kind": k, "amount": n}}}.
bool ServerMessagesBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    game::save::ServerMessagesBlock block;
    std::vector<std::string> ids;
    if (!TextsFromJson(json["handledIds"], "handledIds", ids, error)) return false;
    // TextsFromJson fills a vector, so the ids are copied from there into the block's own
    // container.
    block.handledIds.assign(ids.begin(), ids.end());
    const Json::Value& commands = json["commands"];
    if (!commands.isNull() && !commands.isObject()) return Fail(error, "commands", "expected an object");
    for (const std::string& text : commands.getMemberNames()) {
        const Json::Value& command = commands[text];
        // isInt holds only for numbers that fit an int, so a missing kind or amount is refused as
        // well and asInt below keeps the value.
        if (text.size() > 0xFFFF || !command["kind"].isInt() || !command["amount"].isInt())
            return Fail(error, "commands",
                        "expected texts shorter than 64 KiB with a 32-bit kind and amount");
        block.commands[text] = {command["kind"].asInt(), command["amount"].asInt()};
    }
    blob = game::save::EncodeServerMessages(block);
    return true;
}

bool ServerMessagesDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::ServerMessagesBlock block;
    if (!game::save::DecodeServerMessages(blob, block))
        return Fail(error, game::save::kServerMessagesRecord, "the block ends early or has bytes after it");
    json["handledIds"] =
        TextsToJson(std::vector<std::string>(block.handledIds.begin(), block.handledIds.end()));
    json["commands"] = Json::Value(Json::objectValue);
    for (const auto& [text, command] : block.commands) {
        json["commands"][text]["kind"] = command.kind;
        json["commands"][text]["amount"] = command.amount;
    }
    return true;
}

// "externalquestdata": {"quests": {"id": {"tag": "EXQT", "fields": {...}}}, "doneIds": [...], "paidIds":
// [...]}.
bool ExternalQuestsBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    game::save::ExternalQuestBlock block;
    const Json::Value& quests = json["quests"];
    if (!quests.isNull() && !quests.isObject()) return Fail(error, "quests", "expected an object");
    for (const std::string& id : quests.getMemberNames()) {
        if (id.size() > 0xFFFF) return Fail(error, "quests", "expected ids shorter than 64 KiB");
        // EntitiesFromJson takes a list, so the quest is wrapped as a list of one.
        Json::Value records(Json::objectValue);
        records["records"] = Json::Value(Json::arrayValue);
        records["records"].append(quests[id]);
        Bytes record;
        if (!EntitiesFromJson(records, record, error)) return false;
        std::size_t offset = 0;
        // The encoder at the end takes entities and not JSON, so the record's bytes are read back
        // into the block. A read that fails is reported as the wrong kind of record.
        if (!game::save::ReadEntity(record, offset, block.quests[id]))
            return Fail(error, Member("quests", id.c_str()), "expected an EXQT record");
    }
    if (!TextsFromJson(json["doneIds"], "doneIds", block.doneIds, error) ||
        !TextsFromJson(json["paidIds"], "paidIds", block.paidIds, error))
        return false;
    return game::save::EncodeExternalQuests(block, blob) ||
           Fail(error, "quests", "a quest cannot be written");
}

bool ExternalQuestsDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::ExternalQuestBlock block;
    if (!game::save::DecodeExternalQuests(blob, block))
        return Fail(error, "externalquestdata", "the block does not decode");
    json["quests"] = Json::Value(Json::objectValue);
    for (auto& [id, quest] : block.quests) {
        // The reverse of the build: the entity is written to bytes of its own, which are then
        // dumped as a list of one.
        Bytes record;
        Json::Value records;
        if (!game::save::AppendEntity(record, quest) || !EntitiesToJson(record, records, error, true))
            return false;
        json["quests"][id] = records["records"][0];
    }
    json["doneIds"] = TextsToJson(block.doneIds);
    json["paidIds"] = TextsToJson(block.paidIds);
    return true;
}

// "notificationOptions": {"count": n, "flags": [byte, ...]}: the count as
// stored (the number of flags when absent), then the flag bytes as they are,
// so a blob whose count and bytes disagree can be written and shown too.
bool OptionsBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    const Json::Value& flags = json["flags"];
    // Unlike most lists here, "flags" is required: a missing one is null and not an array.
    if (!flags.isArray()) return Fail(error, "flags", "expected an array");
    const Json::Value& count = json["count"];
    if (!count.isNull() && !IntIn(count, 0, UINT32_MAX))
        return Fail(error, "count", "expected a 32-bit count");
    kesto::stream::ByteWriter writer(blob);
    // A given count is stored even if it is wrong: count 5 with three flags writes 5 and then
    // three bytes, 7 bytes in all.
    writer.U32(count.isNull() ? flags.size() : count.asUInt());
    for (const Json::Value& flag : flags) {
        if (!IntIn(flag, 0, 255)) return Fail(error, "flags", "expected bytes");
        writer.U8(static_cast<uint8_t>(flag.asUInt()));
    }
    return true;
}

bool OptionsDump(const Bytes& blob, Json::Value& json, std::string& error) {
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    uint32_t count = 0;
    if (!reader.U32(count)) return Fail(error, "count", "the block does not decode");
    // Widened so that a count above 2147483647 is not shown as negative.
    json["count"] = static_cast<Json::Int64>(count);
    // The loop below goes by the bytes that are left and not by the count, so a block with count 5
    // and three bytes shows three flags.
    json["flags"] = Json::Value(Json::arrayValue);
    while (reader.Remaining() != 0) json["flags"].append(static_cast<int>(reader.U8()));
    return true;
}

// "pendingpopupinfo": {"popups": [{"tag": "LPOP", "fields": {"PopupType": 0, "Level": 5}}, ...]}, front
// first.
bool PendingPopupsBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    Json::Value records(Json::objectValue);
    records["records"] = json.isMember("popups") ? json["popups"] : Json::Value(Json::arrayValue);
    Bytes entries;
    if (!EntitiesFromJson(records, entries, error)) return false;
    kesto::stream::ByteWriter writer(blob);
    // The count goes before the records, which is why they are built in `entries` first and added
    // after it.
    writer.U32(records["records"].size());
    blob.insert(blob.end(), entries.begin(), entries.end());
    // EntitiesFromJson may accept records that are no popups. Decoding the finished blob and
    // comparing the numbers finds them before a file is written.
    if (game::save::DecodePendingPopups(blob).size() != records["records"].size())
        return Fail(error, "popups", "expected pending popup records (PPOP, LPOP)");
    return true;
}

bool PendingPopupsDump(const Bytes& blob, Json::Value& json, std::string& error) {
    Bytes written;
    // The decoder returns a list and no result code, so the check is a round trip: encoding the
    // list again must give the same bytes. A cut record or extra bytes at the end make the two
    // differ.
    if (!game::save::EncodePendingPopups(game::save::DecodePendingPopups(blob), written) || written != blob)
        return Fail(error, game::save::kPendingPopupsRecord, "the block does not decode whole");
    Json::Value records;
    // Skips the 4-byte count; what follows is a plain run of records.
    if (!EntitiesToJson(blob.data() + 4, blob.size() - 4, records, error, true)) return false;
    json["popups"] = records["records"];
    return true;
}

// "scheduledpns": {"count": n, "entries": [{"kind": k, "fireTime": t, "repeatInterval": r}, ...]}: the
// count as stored (signed; the number of entries when absent), then the
// entries, so a log whose count and entries disagree can be written and
// shown too.
bool PlannedBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    const Json::Value& entries = json["entries"];
    if (!entries.isArray()) return Fail(error, "entries", "expected an array");
    const Json::Value& count = json["count"];
    // The stored count is signed, so negative values are allowed here on purpose of showing them;
    // above 2147483647 is refused.
    if (!count.isNull() && !IntIn(count, INT32_MIN, INT32_MAX))
        return Fail(error, "count", "expected a signed 32-bit count");
    CLocalPNManager::Log log;
    for (const Json::Value& entry : entries) {
        if (!entry.isObject() || !IntIn(entry["kind"], INT32_MIN, INT32_MAX) ||
            !IntIn(entry["fireTime"], 0, UINT32_MAX) || !IntIn(entry["repeatInterval"], 0, UINT32_MAX))
            return Fail(error, "entries", "expected a kind, a fire time and a repeat interval");
        // The order in the braces is kind, fire time, repeat interval, the same order in which
        // PlannedDump reads them.
        log.push_back({entry["kind"].asInt(), entry["fireTime"].asUInt(), entry["repeatInterval"].asUInt()});
    }
    blob = CLocalPNManager::Encode(log);
    // Encode has already put the real number of entries into the first four bytes; a given count
    // replaces just those. Count -1 is stored as 0xFFFFFFFF, and PlannedDump turns it back into
    // -1.
    if (!count.isNull()) {
        Bytes stored;
        kesto::stream::ByteWriter writer(stored);
        writer.U32(static_cast<uint32_t>(count.asInt()));
        std::copy(stored.begin(), stored.end(), blob.begin());
    }
    return true;
}

bool PlannedDump(const Bytes& blob, Json::Value& json, std::string& error) {
    kesto::stream::ByteReader reader(blob.data(), blob.size());
    uint32_t count = 0;
    // The read fails first on fewer than four bytes, so the subtraction cannot wrap. An entry is
    // three 32-bit values: 28 bytes hold 4 + 2 * 12 and pass, while 30 are refused.
    if (!reader.U32(count) || (blob.size() - 4) % 12 != 0)
        return Fail(error, CLocalPNManager::kRecordName, "the block does not decode whole");
    json["count"] = static_cast<Json::Int64>(static_cast<int32_t>(count));
    json["entries"] = Json::Value(Json::arrayValue);
    // Goes by the bytes left and not by the count, so a log whose count is wrong is still listed
    // in full.
    while (reader.Remaining() != 0) {
        Json::Value entry;
        // Each field has its own statement because the reads advance the reader and must happen in
        // stored order.
        entry["kind"] = static_cast<Json::Int64>(static_cast<int32_t>(reader.U32()));
        entry["fireTime"] = static_cast<Json::Int64>(reader.U32());
        entry["repeatInterval"] = static_cast<Json::Int64>(reader.U32());
        json["entries"].append(entry);
    }
    return true;
}

// "dailyrewards": {"seriesLevel": n, "currentDay": n, "choices": [5 bytes], "collected": bool,
// "lastCollection": n}.
bool DailyRewardsBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    game::save::DailyRewardsBlock block;
    if (!IntIn(json["seriesLevel"], 0, UINT32_MAX)) return Fail(error, "seriesLevel", "expected a u32");
    if (!IntIn(json["currentDay"], 0, UINT32_MAX)) return Fail(error, "currentDay", "expected a u32");
    if (!IntIn(json["lastCollection"], 0, UINT32_MAX)) return Fail(error, "lastCollection", "expected a u32");
    // isBool is false for a missing member, so "collected" has to be written out.
    if (!json["collected"].isBool()) return Fail(error, "collected", "expected true or false");
    const Json::Value& choices = json["choices"];
    // The number of picks is taken from the block's own array, which also keeps the index below
    // inside it.
    if (!choices.isArray() || choices.size() != block.choices.size())
        return Fail(error, "choices", "expected five picks");
    for (Json::ArrayIndex i = 0; i < choices.size(); ++i) {
        if (!IntIn(choices[i], 0, 255)) return Fail(error, "choices", "expected bytes");
        block.choices[i] = static_cast<uint8_t>(choices[i].asUInt());
    }
    // The casts lose nothing, since the three values were held to 0..UINT32_MAX above.
    block.seriesLevel = static_cast<uint32_t>(json["seriesLevel"].asUInt64());
    block.currentDay = static_cast<uint32_t>(json["currentDay"].asUInt64());
    block.collected = json["collected"].asBool();
    block.lastCollection = static_cast<uint32_t>(json["lastCollection"].asUInt64());
    blob = game::save::EncodeDailyRewards(block);
    return true;
}

bool DailyRewardsDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::DailyRewardsBlock block;
    // The size is 4 + 4 for level and day, 5 picks, 1 for the flag and 4 for the last collection.
    // Testing it here refuses a block that is longer as well as one that is short.
    if (blob.size() != game::save::kDailyRewardsSize || !game::save::DecodeDailyRewards(blob, block))
        return Fail(error, "dailyrewards", "expected 18 bytes");
    json["seriesLevel"] = static_cast<Json::Int64>(block.seriesLevel);
    json["currentDay"] = static_cast<Json::Int64>(block.currentDay);
    json["choices"] = Json::Value(Json::arrayValue);
    for (uint8_t choice : block.choices) json["choices"].append(static_cast<Json::Int64>(choice));
    json["collected"] = block.collected;
    json["lastCollection"] = static_cast<Json::Int64>(block.lastCollection);
    return true;
}

// "updatenotif": {"lastNoticeTime": n, "noticeChecks": n, "upToDateStarts": n, "upToDate": bool}.
bool UpdateNoticeBuild(const Json::Value& json, Bytes& blob, std::string& error) {
    if (!IntIn(json["lastNoticeTime"], 0, UINT32_MAX)) return Fail(error, "lastNoticeTime", "expected a u32");
    // The two counters are 16-bit fields: 65536 is refused here, where the cast below would store
    // it as 0.
    if (!IntIn(json["noticeChecks"], 0, UINT16_MAX)) return Fail(error, "noticeChecks", "expected a u16");
    if (!IntIn(json["upToDateStarts"], 0, UINT16_MAX)) return Fail(error, "upToDateStarts", "expected a u16");
    if (!json["upToDate"].isBool()) return Fail(error, "upToDate", "expected true or false");
    game::save::UpdateNoticeBlock block;
    block.lastNoticeTime = static_cast<uint32_t>(json["lastNoticeTime"].asUInt64());
    block.noticeChecks = static_cast<uint16_t>(json["noticeChecks"].asUInt());
    block.upToDateStarts = static_cast<uint16_t>(json["upToDateStarts"].asUInt());
    block.upToDate = json["upToDate"].asBool();
    blob = game::save::EncodeUpdateNotice(block);
    return true;
}

bool UpdateNoticeDump(const Bytes& blob, Json::Value& json, std::string& error) {
    game::save::UpdateNoticeBlock block;
    // The nine bytes are the 4-byte time, two 2-byte counters and the flag.
    if (!game::save::DecodeUpdateNotice(blob, block))
        return Fail(error, game::save::kUpdateNoticeRecord, "expected 9 bytes ending in 0 or 1");
    json["lastNoticeTime"] = static_cast<Json::Int64>(block.lastNoticeTime);
    json["noticeChecks"] = static_cast<Json::Int64>(block.noticeChecks);
    json["upToDateStarts"] = static_cast<Json::Int64>(block.upToDateStarts);
    json["upToDate"] = block.upToDate;
    return true;
}

// The blocks the tool knows, by record name.
const std::vector<BlockKind>& Kinds() {
    // Built on the first call and kept for the whole run. Blocks that are plain lists of records
    // share the Sequence pair, and the id maps differ just in value type and bounds. A name that
    // FindIntBlock also knows would not be reached here, as that lookup runs first.
    static const std::vector<BlockKind> kinds = {
        {"gameplayer", GamePlayerBuild, GamePlayerDump},
        {"collectiondata", SequenceBuild, SequenceDump},
        {"inventorydata", SequenceBuild, SequenceDump},
        {"achievementdata", SequenceBuild, SequenceDump},
        {"giftdata", SequenceBuild, SequenceDump},
        {"petfooddata", IdMapBuild<game::save::IdToInt, INT32_MIN, INT32_MAX>,
         IdMapDump<game::save::IdToInt>},
        {"trackingEventsData", IdMapBuild<game::save::IdToU32, 0, UINT32_MAX>,
         IdMapDump<game::save::IdToU32>},
        {"friends", TextMapBuild, TextMapDump},
        {"unlockedToys", IdSetBuild, IdSetDump},
        {"questdata", QuestDataBuild, QuestDataDump},
        {"externalquestdata", ExternalQuestsBuild, ExternalQuestsDump},
        {"notificationOptions", OptionsBuild, OptionsDump},
        {game::save::kPendingPopupsRecord, PendingPopupsBuild, PendingPopupsDump},
        {"dailyrewards", DailyRewardsBuild, DailyRewardsDump},
        {CLocalPNManager::kRecordName, PlannedBuild, PlannedDump},
        {game::save::kServerMessagesRecord, ServerMessagesBuild, ServerMessagesDump},
        {game::save::kUpdateNoticeRecord, UpdateNoticeBuild, UpdateNoticeDump},
    };
    return kinds;
}

// Record names are case-insensitive in a record database.
const BlockKind* FindKind(const std::string& record) {
    for (const BlockKind& kind : Kinds()) {
        // The pointer stays good for the whole run, because the list is static and const.
        if (strcasecmp(record.c_str(), kind.record) == 0) return &kind;
    }
    return nullptr;
}

// The blocks of one integer record, and the description's name for it.
struct IntBlock {
    const char* record;
    // The same member name is read by the build and written by the dump.
    const char* field;
};

const IntBlock* FindIntBlock(const std::string& name) {
    static const IntBlock blocks[] = {{game::save::kWhackAWormRecord, "roundsPlayed"},
                                      {game::save::kWhirlChargesRecord, "charges"}};
    for (const IntBlock& block : blocks) {
        // Case is ignored here as in FindKind, so both sorts of block are found by the same rule.
        if (strcasecmp(name.c_str(), block.record) == 0) return &block;
    }
    return nullptr;
}

}  // namespace

bool SaveBlockFromJson(const Json::Value& json, std::vector<uint8_t>& fileBytes, std::string& error) {
    // Done before the description is looked at, as the build functions below turn JSON into entity
    // records.
    RegisterGameEntityReaders();
    if (!json.isObject()) return Fail(error, "", "expected an object");
    // "empty": true wins over "block" and writes a database without records; "empty": false is the
    // same as leaving it out.
    if (json["empty"].isBool() && json["empty"].asBool()) {
        tamsa::RecordDB db;
        return db.ToFileBytes(fileBytes) || Fail(error, "", "the database cannot be written");
    }
    // {"block": "whackawormdata", "roundsPlayed": n} and {"block":
    // "whackawormpowerupdata", "charges": n}: integer records, not blobs.
    if (const IntBlock* block = json["block"].isString() ? FindIntBlock(json["block"].asString()) : nullptr) {
        // Reached for an integer record, which has no blob and so no entry in Kinds. A missing
        // value is refused rather than written as 0.
        if (!json[block->field].isInt()) return Fail(error, block->field, "expected a 32-bit integer");
        return game::save::EncodeIntBlock(block->record, json[block->field].asInt(), fileBytes) ||
               Fail(error, "", "the database cannot be written");
    }
    // A missing name and an unknown one both end as a null kind, and so in the same error.
    const BlockKind* kind = json["block"].isString() ? FindKind(json["block"].asString()) : nullptr;
    if (kind == nullptr) return Fail(error, "block", "expected the record name of a known block");
    Bytes blob;
    if (!kind->build(json, blob, error)) return false;
    // The table's spelling of the name is written, not the one in the description.
    if (!game::save::MakeBlockFile(kind->record, &blob, fileBytes))
        return Fail(error, "", "the database cannot be written");
    return true;
}

bool SaveBlockToJson(const std::vector<uint8_t>& fileBytes, Json::Value& json, std::string& error) {
    RegisterGameEntityReaders();
    // The database is stored with each byte XORed with the system mask. The mask is taken off a
    // copy, because DecodeIntBlock below needs the file's bytes as they were.
    Bytes plain = fileBytes;
    const uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    for (uint8_t& b : plain) b ^= mask;
    // The stream is given a pointer into `plain`, so that vector must stay in place and unchanged
    // during the load.
    kesto::stream::MemoryStream stream(plain.data(), static_cast<uint32_t>(plain.size()),
                                       kesto::String("block"));
    tamsa::RecordDB db;
    if (db.Load(stream) != 1) return Fail(error, "", "not a record database");
    // Starts from a clean object, dropping whatever the caller passed in; a later failure can
    // still leave it partly filled.
    json = Json::Value(Json::objectValue);
    // No records is a valid file and not an error; SaveBlockFromJson takes the same "empty" member
    // back.
    if (db.GetCount() == 0) {
        json["empty"] = true;
        return true;
    }
    if (db.GetCount() != 1) return Fail(error, "", "a block holds one record");
    // begin() is valid because the count has just been checked to be 1.
    const auto& [key, record] = *db.GetRecords().begin();
    const std::string name = key.c_str();
    if (const IntBlock* block = FindIntBlock(name)) {
        int32_t value = 0;
        // Takes the masked bytes of the file and not the database loaded above, and accepts no
        // outcome but kLoaded.
        if (game::save::DecodeIntBlock(block->record, fileBytes, value) != game::save::BlockRead::kLoaded)
            return Fail(error, name, "expected an integer record");
        json["block"] = block->record;
        json[block->field] = value;
        return true;
    }
    const BlockKind* kind = FindKind(name);
    if (kind == nullptr) return Fail(error, name, "not a block the tool knows");
    // A known name does not prove the type, so this is checked before the blob is taken out.
    if (record.GetType() != tamsa::Record::TYPE_BLOB) return Fail(error, name, "expected a blob record");
    // Set before the dump, which adds its members to the same object.
    json["block"] = kind->record;
    const Bytes blob(record.GetBlob().begin(), record.GetBlob().end());
    return kind->dump(blob, json, error);
}

int RunSave(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value json;
        std::vector<uint8_t> bytes;
        // The description is built only if the file could be read, so `error` holds the text of
        // the first step that failed.
        if (!ReadJsonFile(args[1], json, error) || !SaveBlockFromJson(json, bytes, error)) {
            std::fprintf(stderr, "larktool save: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // Reached with complete bytes, so a bad description does not touch an existing output
        // file.
        if (!WriteFileBytes(args[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "larktool save: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    // The number of arguments is part of each test, so "dump" with a missing or extra argument
    // falls through to the usage text.
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        Json::Value json;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool save: cannot read %s\n", args[1].c_str());
            return 1;
        }
        if (!SaveBlockToJson(std::vector<uint8_t>(bytes.begin(), bytes.end()), json, error)) {
            std::fprintf(stderr, "larktool save: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // A failed write to stdout also gives status 1, so a script does not take cut JSON for a
        // full dump.
        return WriteJson(json, stdout) ? 0 : 1;
    }
    // Status 2 marks a wrong command line, apart from 1 for a file that could not be handled.
    std::fprintf(stderr, "usage: larktool save\n%s\n", kSaveUsage);
    return 2;
}

}  // namespace larktool
