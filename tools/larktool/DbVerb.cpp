#include "tools/larktool/DbVerb.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kDbUsage =
    "    build SPEC.json OUT [--plain]   write a record database (masked unless --plain)\n"
    "    dump FILE [--plain|--masked]    print a database as JSON (mask detected unless given)";

namespace {

constexpr int kMaxJsonDepth = tamsa::RecordDB::kMaxDepth;

std::string ToHex(const tamsa::Record::Blob& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

bool FromHex(const std::string& text, tamsa::Record::Blob& out) {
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
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

bool FromJsonAt(const Json::Value& json, tamsa::RecordDB& db, std::string& error, int depth) {
    if (depth > kMaxJsonDepth) {
        error = "databases nested too deep";
        return false;
    }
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
            description["records"] = r["entities"];
            std::vector<uint8_t> bytes;
            if (!EntitiesFromJson(description, bytes, error)) {
                error = "blob \"" + key + "\": " + error;
                return false;
            }
            record.SetBlob(bytes.data(), bytes.size());
        } else if (type == "db") {
            record = tamsa::Record(tamsa::Record::TYPE_RECORDDB);
            if (!FromJsonAt(r, *record.GetRecordDB(), error, depth + 1)) return false;
        } else {
            error = "record \"" + key + "\": unknown type \"" + type + "\" or missing value";
            return false;
        }
        db.Set(kesto::String(key.c_str()), record);
    }
    return true;
}

void ApplyMask(char* bytes, std::size_t length) {
    const char mask = static_cast<char>(kesto::stream::FileStream::GetSystemMask());
    for (std::size_t i = 0; i < length; ++i) bytes[i] ^= mask;
}

// Loads the bytes as they are, or unmasked when `masked`; the mask is applied
// in place and taken off again, so the bytes come back unchanged.
bool LoadBytes(std::string& bytes, bool masked, tamsa::RecordDB& db) {
    if (bytes.size() > UINT32_MAX) return false;
    if (masked) ApplyMask(bytes.data(), bytes.size());
    kesto::stream::MemLinkStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "db");
    const bool ok = db.Load(stream) == 1 && stream.Tell() == stream.Size();
    if (masked) ApplyMask(bytes.data(), bytes.size());
    return ok;
}

}  // namespace

bool DbFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error) {
    db.Clear();
    return FromJsonAt(json, db, error, 0);
}

namespace {

using DbEntry = std::pair<const kesto::String, tamsa::Record>;

// The records by key, folded to lower case as std::less<kesto::String> does
// (keys differing only in case are one key): folded once each, not at every
// comparison, so dumps are stable whatever the table's order.
std::vector<const DbEntry*> SortedEntries(const tamsa::RecordDB& db) {
    std::vector<std::pair<std::string, const DbEntry*>> folded;
    folded.reserve(db.GetCount());
    for (const DbEntry& e : db.GetRecords()) {
        std::string key(e.first.c_str(), e.first.length());
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.emplace_back(std::move(key), &e);
    }
    std::sort(folded.begin(), folded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const DbEntry*> entries;
    entries.reserve(folded.size());
    for (const auto& f : folded) entries.push_back(f.second);
    return entries;
}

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
            j["hex"] = r.GetBlobPtr() ? ToHex(*r.GetBlobPtr()) : std::string();
            if (r.GetBlobPtr() && !r.GetBlobPtr()->empty()) {
                // Blobs that are whole entity records are shown field by field too.
                Json::Value entities;
                std::string ignored;
                const tamsa::Record::Blob& blob = *r.GetBlobPtr();
                if (EntitiesToJson(blob.data(), blob.size(), entities, ignored)) {
                    j["entities"].swap(entities["records"]);
                }
            }
            break;
        case tamsa::Record::TYPE_RECORDDB:
            j["type"] = "db";
            if (r.GetRecordDB()) {
                j["records"].swap(DbToJson(*r.GetRecordDB())["records"]);
            } else {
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

int RunDb(const std::vector<std::string>& args) {
    const bool plain = std::find(args.begin(), args.end(), "--plain") != args.end();
    const bool masked = std::find(args.begin(), args.end(), "--masked") != args.end();
    std::vector<std::string> pos;
    for (const std::string& a : args) {
        if (a.rfind("--", 0) != 0) pos.push_back(a);
    }
    if (pos.size() == 3 && pos[0] == "build") {
        Json::Value json;
        std::string error;
        tamsa::RecordDB db;
        if (!ReadJsonFile(pos[1], json, error) || !DbFromJson(json, db, error)) {
            std::fprintf(stderr, "larktool db: %s: %s\n", pos[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        kesto::stream::MemoryStream out;
        if (!db.Write(out)) {
            std::fprintf(stderr, "larktool db: %s: a key is 64 KiB or longer\n", pos[1].c_str());
            return 1;
        }
        // Masked in the buffer the stream owns: the database is never copied.
        char* bytes = reinterpret_cast<char*>(const_cast<uint8_t*>(out.GetData()));
        if (!plain) ApplyMask(bytes, out.Size());
        if (!WriteFileBytes(pos[2], bytes, out.Size())) {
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
        tamsa::RecordDB db;
        const bool ok = plain    ? LoadBytes(bytes, false, db)
                        : masked ? LoadBytes(bytes, true, db)
                                 : LoadBytes(bytes, true, db) || LoadBytes(bytes, false, db);
        if (!ok) {
            std::fprintf(stderr, "larktool db: %s is not a record database\n", pos[1].c_str());
            return 1;
        }
        const std::string text = DbToJsonText(db);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: larktool db\n%s\n", kDbUsage);
    return 2;
}

}  // namespace larktool
