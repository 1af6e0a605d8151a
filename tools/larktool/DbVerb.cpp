/*
 * Converts record databases between JSON and their binary file form, along two routes. One fills
 * or reads a tamsa::RecordDB; the other, which RunDb uses, goes through light per-level structs.
 * There a build parses JSON into built levels and then serializes them, and a dump parses bytes
 * into read levels, sorts them and prints them record by record. Those structs borrow views from
 * the JSON or the file bytes, so the source must outlive them and stay unchanged. The mask stays
 * outside the codec: RunDb applies it to finished bytes and removes it before parsing.
 */
#include "tools/larktool/DbVerb.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/LittleEndian.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kDbUsage =
    "    build SPEC.json OUT [--plain]   write a record database (masked unless --plain)\n"
    "    dump FILE [--plain|--masked]    print a database as JSON (mask detected unless given)";

namespace {

// Descriptions share the database's own nesting limit. The top level counts as depth 0 and the
// tests use >, so a level at exactly this depth is still accepted.
constexpr int kMaxJsonDepth = tamsa::RecordDB::kMaxDepth;

// Two digits a byte, high half first: 0x4b gives 4 and 11, written "4b". No bytes give an empty
// string, which FromHex turns back into an empty blob.
std::string ToHex(const unsigned char* bytes, std::size_t length) {
    static const char* digits = "0123456789abcdef";
    std::string out(length * 2, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(const std::string& text, tamsa::Record::Blob& out) {
    // An odd length is refused before out is touched; a bad digit further on leaves the bytes
    // decoded so far in it.
    if (text.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Shifting binds tighter than |, so "4b" becomes (4 << 4) | 11 = 75.
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

// Fills db from one level of a description and calls itself for nested databases. It stops at the
// first bad record, and the records set before that one stay in db.
bool FromJsonAt(const Json::Value& json, tamsa::RecordDB& db, std::string& error, int depth) {
    if (depth > kMaxJsonDepth) {
        error = "databases nested too deep";
        return false;
    }
    // Indexing a value that is not an object would throw, so such input is swapped for the shared
    // null value, which the array test below then refuses with a message.
    const Json::Value& records = json.isObject() ? json["records"] : Json::Value::nullSingleton();
    if (!records.isArray()) {
        error = "\"records\" must be an array";
        return false;
    }
    for (const Json::Value& r : records) {
        if (!r.isObject() || !r["key"].isString() || !r["type"].isString()) {
            error = "each record needs a string \"key\" and \"type\"";
            return false;
        }
        const std::string key = r["key"].asString(), type = r["type"].asString();
        tamsa::Record record;
        // The record stays as constructed. The empty branch is needed to keep "none" away from the
        // refusal at the end of the chain.
        if (type == "none") {
        } else if (type == "int" && r["value"].isInt()) {
            record.SetInt(r["value"].asInt());
        } else if (type == "float" && r["value"].isNumeric()) {
            record.SetFloat(r["value"].asFloat());
        } else if (type == "string" && r["value"].isString()) {
            if (!record.SetText(r["value"].asString())) {
                error = "string \"" + key + "\" is 64 KiB or longer";
                return false;
            }
        } else if (type == "blob" && r["hex"].isString()) {
            tamsa::Record::Blob bytes;
            if (!FromHex(r["hex"].asString(), bytes)) {
                error = "bad hex in blob \"" + key + "\"";
                return false;
            }
            record.SetBlob(bytes.data(), bytes.size());
        } else if (type == "blob" && r["entities"].isArray()) {
            // A save block written from entity records described field by field.
            Json::Value description(Json::objectValue);
            // The encoder expects an object with a "records" list, so the bare array is wrapped in
            // one.
            description["records"] = r["entities"];
            std::vector<uint8_t> bytes;
            if (!EntitiesFromJson(description, bytes, error)) {
                error = "blob \"" + key + "\": " + error;
                return false;
            }
            record.SetBlob(bytes.data(), bytes.size());
        } else if (type == "db") {
            // The record is made as a database first, so that the nested call can fill it in
            // place. The JSON record itself serves as the nested description, since it carries its
            // own "records".
            record = tamsa::Record(tamsa::Record::TYPE_RECORDDB);
            if (!FromJsonAt(r, *record.GetRecordDB(), error, depth + 1)) return false;
        } else {
            error = "record \"" + key + "\": unknown type \"" + type + "\" or missing value";
            return false;
        }
        // Passing c_str() ends the key at its first zero byte, which KeyView imitates in the other
        // route.
        db.Set(kesto::String(key.c_str()), record);
    }
    return true;
}

// XOR with one byte is its own inverse: the same call masks and unmasks, and two calls restore the
// input. The dump in RunDb relies on this.
void ApplyMask(char* bytes, std::size_t length) {
    const char mask = static_cast<char>(kesto::stream::FileStream::GetSystemMask());
    for (std::size_t i = 0; i < length; ++i) bytes[i] ^= mask;
}

}  // namespace

bool DbFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error) {
    // The description replaces what db held; without this the old records would mix with the new
    // ones.
    db.Clear();
    return FromJsonAt(json, db, error, 0);
}

namespace {

using DbEntry = std::pair<const kesto::String, tamsa::Record>;

// The records by key, folded to lower case as std::less<kesto::String> does
// (keys differing only in case are one key): folded once each, not at every
// comparison, so dumps are stable whatever the table's order.
std::vector<const DbEntry*> SortedEntries(const tamsa::RecordDB& db) {
    // The pointers lead into db's own table, so the result holds while db lives and is not
    // changed.
    std::vector<std::pair<std::string, const DbEntry*>> folded;
    folded.reserve(db.GetCount());
    for (const DbEntry& e : db.GetRecords()) {
        std::string key(e.first.c_str(), e.first.length());
        // std::tolower is defined for unsigned char values and EOF; a plain char above 127 could
        // arrive negative, hence the cast.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.emplace_back(std::move(key), &e);
    }
    std::sort(folded.begin(), folded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const DbEntry*> entries;
    entries.reserve(folded.size());
    for (const auto& f : folded) entries.push_back(f.second);
    return entries;
}

// Gives one record in the shape FromJsonAt accepts. Nested databases go through DbToJson, which
// comes back here for each of their records.
Json::Value RecordToJson(const DbEntry& e) {
    const tamsa::Record& r = e.second;
    Json::Value j(Json::objectValue);
    j["key"] = e.first.c_str();
    switch (r.GetType()) {
        case tamsa::Record::TYPE_INT:
            j["type"] = "int";
            j["value"] = r.GetInt();
            break;
        case tamsa::Record::TYPE_FLOAT:
            j["type"] = "float";
            j["value"] = r.GetFloat();
            break;
        case tamsa::Record::TYPE_STRING:
            j["type"] = "string";
            j["value"] = r.GetText();
            break;
        case tamsa::Record::TYPE_BLOB:
            j["type"] = "blob";
            // A blob without storage still gets an empty "hex", because the build refuses a blob
            // that has neither "hex" nor "entities".
            j["hex"] = r.GetBlobPtr() ? ToHex(r.GetBlobPtr()->data(), r.GetBlobPtr()->size()) : std::string();
            if (r.GetBlobPtr() && !r.GetBlobPtr()->empty()) {
                // Blobs that are whole entity records are shown field by field too.
                Json::Value entities;
                std::string ignored;
                const tamsa::Record::Blob& blob = *r.GetBlobPtr();
                // Failing to decode is an ordinary outcome here: the blob is then shown as hex
                // alone and the message is dropped.
                if (EntitiesToJson(blob.data(), blob.size(), entities, ignored)) {
                    j["entities"].swap(entities["records"]);
                }
            }
            break;
        case tamsa::Record::TYPE_RECORDDB:
            j["type"] = "db";
            if (r.GetRecordDB()) {
                // Swapping takes the list out of the temporary document before it is destroyed at
                // the end of the statement, which spares a copy of the subtree.
                j["records"].swap(DbToJson(*r.GetRecordDB())["records"]);
            } else {
                // An empty list keeps the output buildable, as a "db" record without a "records"
                // array would be refused.
                j["records"] = Json::Value(Json::arrayValue);
            }
            break;
        default:
            j["type"] = "none";
            break;
    }
    return j;
}

}  // namespace

Json::Value DbToJson(const tamsa::RecordDB& db) {
    Json::Value out(Json::objectValue);
    Json::Value& records = out["records"] = Json::Value(Json::arrayValue);
    for (const DbEntry* e : SortedEntries(db)) records.append(RecordToJson(*e));
    return out;
}

std::string DbToJsonText(const tamsa::RecordDB& db) {
    // An empty database goes through the writer as a whole, since the framing text below assumes
    // at least one record.
    if (db.GetCount() == 0) return WriteJson(DbToJson(db));
    // The text WriteJson makes of DbToJson, one record's tree at a time: the
    // whole document is never held as values. Each record is written as the
    // writer writes it alone, moved in by the two levels it sits under.
    std::string text = "{\n  \"records\" : \n  [\n";
    JsonTextWriter writer;
    std::string record;
    bool first = true;
    for (const DbEntry* e : SortedEntries(db)) {
        record.clear();
        writer.Append(RecordToJson(*e), record);
        if (!first) text += ",\n";
        first = false;
        text += "    ";
        // Every line but the writer's closing newline, indented.
        for (std::size_t i = 0; i + 1 < record.size(); ++i) {
            text += record[i];
            if (record[i] == '\n') text += "    ";
        }
    }
    text += "\n  ]\n}\n";
    return text;
}

namespace {

// ---- The db verb's own codec: records are read and written as plain values
// in per-level vectors, so no key goes through the process-wide name table
// and no record is copied into a hash table. Keys ignore letter case as the
// database does (the first spelling stays, the last record wins) and, as
// there, end at a zero byte.

std::string_view KeyView(const char* text, std::size_t length) {
    // The bytes "ab", zero, "cd" give a view of length 2; with no zero byte the full length
    // stands. The view borrows text and copies nothing.
    const void* zero = std::memchr(text, '\0', length);
    return {text, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : length};
}

unsigned char Fold(unsigned char c) {
    return static_cast<unsigned char>(std::tolower(c));
}

// Hashes the folded bytes, so that "Key" and "KEY" get the same hash. A hash table needs that of
// any two keys its equality test calls the same, so this and FoldedEqual must change together.
struct FoldedHash {
    std::size_t operator()(std::string_view key) const {
        std::size_t h = 14695981039346656037ull;
        for (unsigned char c : key) h = (h ^ Fold(c)) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
            // Equal bytes skip the folding; it is needed just where the two differ.
            if (ca != cb && Fold(ca) != Fold(cb)) return false;
        }
        return true;
    }
};

struct BuiltLevel;

// One record of a description; key and text point into the parsed JSON.
struct BuiltRecord {
    std::string_view key;
    uint8_t type = tamsa::Record::TYPE_NONE;
    // The bits of an int or a float, kept as one 32-bit word so that the writer can treat both
    // types alike.
    uint32_t value = 0;
    std::string_view text;
    std::vector<uint8_t> blob;
    // Held by pointer because a level itself contains records, and its type is merely declared at
    // this point.
    std::unique_ptr<BuiltLevel> nested;
};

struct BuiltLevel {
    std::vector<BuiltRecord> records;
};

// The size field a record writes, counted as the database counts it (a nested
// database: 4 plus its records' payload sizes).
uint32_t PayloadSize(const BuiltRecord& r) {
    // Keys, type bytes and the size fields of inner records are left out of a nested total. A
    // database holding an int and the string "abc" counts 4 + 4 + (3 + 2) = 13, fewer bytes than
    // WriteLevel puts out for it, so a reader can't use the number to skip the database.
    switch (r.type) {
        case tamsa::Record::TYPE_INT:
        case tamsa::Record::TYPE_FLOAT:
            return 4;
        case tamsa::Record::TYPE_STRING:
            // The 2 is the length prefix PutText16 writes ahead of the text.
            return static_cast<uint32_t>(r.text.size()) + 2;
        case tamsa::Record::TYPE_BLOB:
            return static_cast<uint32_t>(r.blob.size());
        case tamsa::Record::TYPE_RECORDDB: {
            uint32_t total = 4;
            for (const BuiltRecord& n : r.nested->records) total += PayloadSize(n);
            return total;
        }
        default:
            return 0;
    }
}

// Checks one level of a description and collects its records, calling itself for nested ones. Keys
// and strings remain views into json, while blobs are decoded into storage of their own. A failure
// can leave the level partly filled.
bool BuildLevel(const Json::Value& json, BuiltLevel& level, std::string& error, int depth) {
    if (depth > kMaxJsonDepth) {
        error = "databases nested too deep";
        return false;
    }
    const Json::Value& records = json.isObject() ? json["records"] : Json::Value::nullSingleton();
    if (!records.isArray()) {
        error = "\"records\" must be an array";
        return false;
    }
    level.records.reserve(records.size());
    // Maps each key to its position in level.records. The views in it point into the JSON, not
    // into the records, so moving a record can't spoil them.
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> index;
    index.reserve(records.size());
    for (const Json::Value& r : records) {
        const Json::Value* keyValue = r.isObject() ? r.find("key", "key" + 3) : nullptr;
        const Json::Value* typeValue = r.isObject() ? r.find("type", "type" + 4) : nullptr;
        if (keyValue == nullptr || typeValue == nullptr || !keyValue->isString() || !typeValue->isString()) {
            error = "each record needs a string \"key\" and \"type\"";
            return false;
        }
        const char* begin = nullptr;
        const char* end = nullptr;
        // getString hands out pointers into the JSON's own storage. The same begin and end serve
        // the key, the type and later the text, so each view has to be made before the next call
        // overwrites them.
        keyValue->getString(&begin, &end);
        BuiltRecord record;
        record.key = KeyView(begin, static_cast<std::size_t>(end - begin));
        typeValue->getString(&begin, &end);
        const std::string_view type(begin, static_cast<std::size_t>(end - begin));
        const Json::Value& value = r["value"];
        // The type already defaults to TYPE_NONE, which has a payload of 0 bytes.
        if (type == "none") {
        } else if (type == "int" && value.isInt()) {
            record.type = tamsa::Record::TYPE_INT;
            record.value = static_cast<uint32_t>(value.asInt());
        } else if (type == "float" && value.isNumeric()) {
            const float f = value.asFloat();
            record.type = tamsa::Record::TYPE_FLOAT;
            // Copies the bit pattern, not the number: with IEEE floats, 0.5 is stored as
            // 0x3F000000, where a cast would give 0.
            std::memcpy(&record.value, &f, sizeof f);
        } else if (type == "string" && value.isString()) {
            value.getString(&begin, &end);
            // The limit is enforced here because PutText16 stores the length in 16 bits and does
            // not check it.
            if (static_cast<std::size_t>(end - begin) > tamsa::Record::kMaxTextBytes) {
                error = "string \"" + keyValue->asString() + "\" is 64 KiB or longer";
                return false;
            }
            record.type = tamsa::Record::TYPE_STRING;
            record.text = std::string_view(begin, static_cast<std::size_t>(end - begin));
        } else if (type == "blob" && r["hex"].isString()) {
            tamsa::Record::Blob bytes;
            if (!FromHex(r["hex"].asString(), bytes)) {
                error = "bad hex in blob \"" + keyValue->asString() + "\"";
                return false;
            }
            record.type = tamsa::Record::TYPE_BLOB;
            record.blob.assign(bytes.begin(), bytes.end());
        } else if (type == "blob" && r["entities"].isArray()) {
            Json::Value description(Json::objectValue);
            description["records"] = r["entities"];
            // Encodes straight into the record's blob. The type is set after this succeeds, and on
            // failure the local record is simply dropped.
            if (!EntitiesFromJson(description, record.blob, error)) {
                error = "blob \"" + keyValue->asString() + "\": " + error;
                return false;
            }
            record.type = tamsa::Record::TYPE_BLOB;
        } else if (type == "db") {
            record.type = tamsa::Record::TYPE_RECORDDB;
            record.nested = std::make_unique<BuiltLevel>();
            if (!BuildLevel(r, *record.nested, error, depth + 1)) return false;
        } else {
            error = "record \"" + keyValue->asString() + "\": unknown type \"" + std::string(type) +
                    "\" or missing value";
            return false;
        }
        // The stored position is the slot the record is about to take. For the keys "A", "b", "a",
        // the first two take slots 0 and 1; the third finds slot 0 and replaces its contents, so
        // "A" carries the last value and still comes first.
        auto placed = index.try_emplace(record.key, level.records.size());
        if (placed.second) {
            level.records.push_back(std::move(record));
        } else {
            // A key seen before keeps its place and first spelling.
            BuiltRecord& kept = level.records[placed.first->second];
            // The first spelling must be put into the new record before the move, which overwrites
            // the kept record as a whole, key included.
            record.key = kept.key;
            kept = std::move(record);
        }
    }
    return true;
}

void PutU32(std::string& out, uint32_t v) {
    uint8_t b[4];
    kesto::stream::StoreU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// The caller must make sure the length fits in 16 bits: the cast would turn 65536 into 0 while all
// the bytes still followed. BuildLevel checks string values and WriteLevel checks keys.
void PutText16(std::string& out, std::string_view text) {
    uint8_t b[2];
    kesto::stream::StoreU16(b, static_cast<uint16_t>(text.size()));
    out.append(reinterpret_cast<const char*>(b), 2);
    out.append(text.data(), text.size());
}

// Writes the record count, then for each record its key with a 2-byte length, a type byte, a
// 4-byte size and the payload. One int under the key "i" takes 4 + (2 + 1) + 1 + 4 + 4 = 16 bytes.
// ReadLevelAt expects this same layout, so the two must change together. When it returns false,
// out holds a partial database.
bool WriteLevel(const BuiltLevel& level, std::string& out) {
    PutU32(out, static_cast<uint32_t>(level.records.size()));
    for (const BuiltRecord& r : level.records) {
        if (r.key.size() > tamsa::Record::kMaxTextBytes) return false;
        PutText16(out, r.key);
        out.push_back(static_cast<char>(r.type));
        PutU32(out, PayloadSize(r));
        switch (r.type) {
            case tamsa::Record::TYPE_INT:
            case tamsa::Record::TYPE_FLOAT:
                PutU32(out, r.value);
                break;
            case tamsa::Record::TYPE_STRING:
                PutText16(out, r.text);
                break;
            case tamsa::Record::TYPE_BLOB:
                out.append(reinterpret_cast<const char*>(r.blob.data()), r.blob.size());
                break;
            case tamsa::Record::TYPE_RECORDDB:
                // A nested level begins with its own count, the 4 that PayloadSize starts from,
                // and that count is what tells a reader where the level ends.
                if (!WriteLevel(*r.nested, out)) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

struct ReadLevel;

// One record of a database file; key, text and blob point into its bytes.
struct ReadRecord {
    std::string_view key;
    uint8_t type = tamsa::Record::TYPE_NONE;
    // Raw bits, as in BuiltRecord; ReadRecordToJson turns them into an int or a float according to
    // type.
    uint32_t value = 0;
    std::string_view text;
    const uint8_t* blob = nullptr;  // null for a blob of no bytes
    uint32_t blobSize = 0;
    std::unique_ptr<ReadLevel> nested;
};

struct ReadLevel {
    std::vector<ReadRecord> records;
};

// Reads one database level as RecordDB::Load does, refusing what it refuses.
bool ReadLevelAt(kesto::stream::ByteReader& in, const uint8_t* base, ReadLevel& level, int depth) {
    if (depth > tamsa::RecordDB::kMaxDepth) return false;
    // The smallest entry has an empty key and no payload: 2 bytes of key length, 1 of type and 4
    // of size.
    constexpr uint32_t kMinEntryBytes = 2 + 1 + 4;
    uint32_t count = 0;
    // The count comes from the file, so it is held against the input before resize creates that
    // many records: a count of 1000 calls for at least 7000 bytes.
    if (!in.U32(count) || !in.CanHold(count, kMinEntryBytes)) return false;
    level.records.resize(count);
    for (ReadRecord& r : level.records) {
        uint16_t keyLength = 0;
        if (!in.U16(keyLength)) return false;
        // The position is noted before the skip, and the view is made once the skip has succeeded,
        // so it can't reach past the input.
        const std::size_t keyAt = in.Position();
        if (!in.Skip(keyLength)) return false;
        r.key = KeyView(reinterpret_cast<const char*>(base + keyAt), keyLength);
        uint32_t size = 0;
        // The size must be read for every record to stay in step, but it sets the extent just for
        // blobs and for types handled by the default case. Numbers have a fixed width, strings a
        // length of their own, and nested databases a count.
        if (!in.U8(r.type) || !in.U32(size)) return false;
        switch (r.type) {
            case tamsa::Record::TYPE_INT:
            case tamsa::Record::TYPE_FLOAT:
                if (!in.U32(r.value)) return false;
                break;
            case tamsa::Record::TYPE_STRING: {
                uint16_t length = 0;
                if (!in.U16(length)) return false;
                const std::size_t at = in.Position();
                if (!in.Skip(length)) return false;
                r.text = std::string_view(reinterpret_cast<const char*>(base + at), length);
                break;
            }
            case tamsa::Record::TYPE_BLOB:
                // Leaving the pointer null marks the blob as empty for the JSON side, which then
                // prints an empty "hex".
                if (size == 0) break;
                r.blob = base + in.Position();
                r.blobSize = size;
                if (!in.Skip(size)) return false;
                break;
            case tamsa::Record::TYPE_RECORDDB:
                // The size field under-counts a nested database; its own count gives its extent.
                r.nested = std::make_unique<ReadLevel>();
                if (!ReadLevelAt(in, base, *r.nested, depth + 1)) return false;
                break;
            default:
                // A type without a case of its own is stepped over by its size, so the records
                // after it can still be read; it is dumped as "none".
                if (!in.Skip(size)) return false;
                break;
        }
    }
    return true;
}

// The records of a level in the dump's order (keys folded to lower case),
// one per key: a key read again keeps its first spelling and takes the last
// record, as the database does on load.
std::vector<std::pair<std::string_view, const ReadRecord*>> SortedLevel(const ReadLevel& level) {
    const std::size_t n = level.records.size();
    std::size_t total = 0;
    for (const ReadRecord& r : level.records) total += r.key.size();
    // One buffer for all folded keys, at its full size from the start. The sort keys are views
    // into it, so it must not grow and reallocate while they are in use.
    std::string folded(total, '\0');
    std::vector<std::pair<std::string_view, uint32_t>> keys;
    keys.reserve(n);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view key = level.records[i].key;
        for (std::size_t k = 0; k < key.size(); ++k) {
            folded[at + k] = static_cast<char>(Fold(static_cast<unsigned char>(key[k])));
        }
        // The index is the second half of the pair, so the sort breaks ties between equal keys by
        // file order. The merging below depends on that.
        keys.emplace_back(std::string_view(folded.data() + at, key.size()), static_cast<uint32_t>(i));
        at += key.size();
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<std::string_view, const ReadRecord*>> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        // Finds the run of equal keys from i to last. With "Vol", "vol" and "VOL" at positions 0,
        // 1 and 2, the run gives the spelling "Vol" with record 2.
        std::size_t last = i;
        while (last + 1 < n && keys[last + 1].first == keys[i].first) ++last;
        // The key view is taken from the record, not from the folded buffer, which is gone once
        // this function returns.
        out.emplace_back(level.records[keys[i].second].key, &level.records[keys[last].second]);
        i = last + 1;
    }
    return out;
}

Json::Value ReadLevelToJson(const ReadLevel& level);

// The key is passed apart from the record because, for a repeated key, the spelling comes from an
// earlier record than the value.
Json::Value ReadRecordToJson(std::string_view key, const ReadRecord& r) {
    Json::Value j(Json::objectValue);
    j["key"] = Json::Value(key.data(), key.data() + key.size());
    switch (r.type) {
        case tamsa::Record::TYPE_INT:
            j["type"] = "int";
            // Reads the stored word as signed again, so 0xFFFFFFFF prints as -1.
            j["value"] = static_cast<int32_t>(r.value);
            break;
        case tamsa::Record::TYPE_FLOAT: {
            float f;
            std::memcpy(&f, &r.value, sizeof f);
            j["type"] = "float";
            j["value"] = f;
            break;
        }
        case tamsa::Record::TYPE_STRING:
            j["type"] = "string";
            // Built from begin and end pointers, so zero bytes inside the text are kept.
            j["value"] = Json::Value(r.text.data(), r.text.data() + r.text.size());
            break;
        case tamsa::Record::TYPE_BLOB:
            j["type"] = "blob";
            j["hex"] = r.blob != nullptr ? ToHex(r.blob, r.blobSize) : std::string();
            if (r.blob != nullptr) {
                Json::Value entities;
                std::string ignored;
                // As in RecordToJson, bytes that do not decode as entity records are no error; the
                // hex already holds them in full.
                if (EntitiesToJson(r.blob, r.blobSize, entities, ignored))
                    j["entities"].swap(entities["records"]);
            }
            break;
        case tamsa::Record::TYPE_RECORDDB:
            j["type"] = "db";
            j["records"].swap(ReadLevelToJson(*r.nested)["records"]);
            break;
        default:
            j["type"] = "none";
            break;
    }
    return j;
}

// Calls itself through ReadRecordToJson for nested levels. The depth needs no check here, as
// ReadLevelAt has already limited it.
Json::Value ReadLevelToJson(const ReadLevel& level) {
    Json::Value out(Json::objectValue);
    Json::Value& records = out["records"] = Json::Value(Json::arrayValue);
    for (const auto& [key, record] : SortedLevel(level)) records.append(ReadRecordToJson(key, *record));
    return out;
}

}  // namespace

bool DbBytesFromJson(const Json::Value& json, std::string& out, std::string& error) {
    BuiltLevel top;
    // The built levels borrow from json, so building and writing both finish within this call. If
    // building fails, out keeps its old contents.
    if (!BuildLevel(json, top, error, 0)) return false;
    out.clear();
    // An overlong key, at whatever depth, is the single reason WriteLevel returns false, which is
    // why the message can be so definite.
    if (!WriteLevel(top, out)) {
        error = "a key is 64 KiB or longer";
        return false;
    }
    return true;
}

bool DbBytesToJsonText(const uint8_t* bytes, std::size_t size, std::string& text) {
    if (size > UINT32_MAX) return false;
    kesto::stream::ByteReader in(bytes, size);
    ReadLevel top;
    // The writer puts nothing after the database: bytes left over are damage.
    if (!ReadLevelAt(in, bytes, top, 0) || in.Remaining() != 0) return false;
    // The empty database takes the writer's own form, since the text put together below presumes a
    // first record. On the failures above, text is left as the caller passed it.
    if (top.records.empty()) {
        text = WriteJson(ReadLevelToJson(top));
        return true;
    }
    // Each record is written as the writer writes it alone, moved in by the
    // two levels it sits under (the text WriteJson makes of the whole document).
    text = "{\n  \"records\" : \n  [\n";
    JsonTextWriter writer;
    std::string record;
    bool first = true;
    for (const auto& [key, r] : SortedLevel(top)) {
        record.clear();
        writer.Append(ReadRecordToJson(key, *r), record);
        if (!first) text += ",\n";
        first = false;
        text += "    ";
        for (std::size_t i = 0; i + 1 < record.size(); ++i) {
            text += record[i];
            if (record[i] == '\n') text += "    ";
        }
    }
    text += "\n  ]\n}\n";
    return true;
}

int RunDb(const std::vector<std::string>& args) {
    const bool plain = std::find(args.begin(), args.end(), "--plain") != args.end();
    const bool masked = std::find(args.begin(), args.end(), "--masked") != args.end();
    std::vector<std::string> pos;
    for (const std::string& a : args) {
        // rfind with position 0 can match at the very start alone, so this is a prefix test. Flags
        // may therefore stand anywhere among the arguments, and a file name that starts with "--"
        // is not taken as one.
        if (a.rfind("--", 0) != 0) pos.push_back(a);
    }
    if (pos.size() == 3 && pos[0] == "build") {
        Json::Value json;
        std::string error;
        std::string bytes;
        if (!ReadJsonFile(pos[1], json, error) || !DbBytesFromJson(json, bytes, error)) {
            std::fprintf(stderr, "larktool db: %s: %s\n", pos[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // Masking comes last, over the finished bytes, count and lengths included.
        if (!plain) ApplyMask(bytes.data(), bytes.size());
        if (!WriteFileBytes(pos[2], bytes)) {
            std::fprintf(stderr, "larktool db: cannot write %s\n", pos[2].c_str());
            return 1;
        }
        return 0;
    }
    if (pos.size() == 2 && pos[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(pos[1], bytes)) {
            std::fprintf(stderr, "larktool db: cannot read %s\n", pos[1].c_str());
            return 1;
        }
        // Read in place; the masked reading is tried first unless told.
        auto dump = [&bytes](bool unmask, std::string& text) {
            if (unmask) ApplyMask(bytes.data(), bytes.size());
            const bool ok =
                DbBytesToJsonText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
            // A failed masked attempt puts the file's bytes back, because the plain attempt reads
            // the same buffer. After a success they stay unmasked, which does no harm: the text is
            // complete and the buffer is not read again.
            if (unmask && !ok) ApplyMask(bytes.data(), bytes.size());
            return ok;
        };
        std::string text;
        // --plain wins if both flags are given. With neither, || runs the plain reading just when
        // the masked one has failed.
        const bool ok = plain    ? dump(false, text)
                        : masked ? dump(true, text)
                                 : dump(true, text) || dump(false, text);
        if (!ok) {
            std::fprintf(stderr, "larktool db: %s is not a record database\n", pos[1].c_str());
            return 1;
        }
        // Written by length, and a short write, such as one to a full disk, ends in exit code 1 as
        // well.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: larktool db\n%s\n", kDbUsage);
    return 2;
}

}  // namespace larktool
