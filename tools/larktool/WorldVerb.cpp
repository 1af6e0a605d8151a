/*
 * Turns a JSON world description into a one-record database file and back. Building wraps the
 * world and its tiles as tagged entity records, has EntitiesFromJson encode them into a single
 * blob, stores that under "world", then serializes and masks the database. Dumping goes the other
 * way: unmask, load, decode the blob, and split the first record from the rest. Both directions
 * depend on the world state record standing first, so the order of appending must match what
 * WorldToJson checks.
 */
#include "tools/larktool/WorldVerb.h"

#include <cstdio>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kWorldUsage =
    "    build SPEC.json OUT   write a world record database (masked, as the game reads it)\n"
    "    dump FILE             print a world database as its description";

namespace {

constexpr int kWorldHead = 4;

// Absent fields become an empty object, so the record is still written with its defaults; a
// number, string or array in their place is refused before anything is appended.
bool AppendRecord(Json::Value& records, const char* tag, const Json::Value& fields, std::string& error) {
    if (!fields.isNull() && !fields.isObject()) {
        error = std::string("the fields of a ") + tag + " record must be an object";
        return false;
    }
    Json::Value record(Json::objectValue);
    record["tag"] = tag;
    record["fields"] = fields.isNull() ? Json::Value(Json::objectValue) : fields;
    record["head"] = kWorldHead;
    records.append(std::move(record));
    return true;
}

// XOR with one byte undoes itself, so build and dump share this function: under a mask of 0x0F,
// say, 0x41 becomes 0x4E and a second pass gives 0x41 back.
void ApplyMask(uint8_t* bytes, std::size_t length) {
    const uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    for (std::size_t i = 0; i < length; ++i) bytes[i] ^= mask;
}

}  // namespace

bool WorldFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error) {
    db.Clear();
    if (!json.isObject()) {
        error = "a world description is an object";
        return false;
    }
    const Json::Value& tiles = json["tiles"];
    if (!tiles.isNull() && !tiles.isArray()) {
        error = "\"tiles\" must be an array";
        return false;
    }
    Json::Value records(Json::arrayValue);
    if (!AppendRecord(records, "HEXM", json["world"], error)) return false;
    // A missing "tiles" is null here and iterates zero times, which leaves a world of just its
    // state record.
    for (const Json::Value& tile : tiles) {
        if (!AppendRecord(records, "HXTL", tile, error)) return false;
    }
    Json::Value description(Json::objectValue);
    description["records"] = records;
    std::vector<uint8_t> bytes;
    if (!EntitiesFromJson(description, bytes, error)) return false;
    tamsa::Record world;
    world.SetBlob(bytes.data(), bytes.size());
    db.Set("world", world);
    return true;
}

bool WorldToJson(const tamsa::RecordDB& db, Json::Value& json, std::string& error) {
    json = Json::Value(Json::objectValue);
    const tamsa::Record& world = db.Get("world");
    if (world.GetType() != tamsa::Record::TYPE_BLOB) {
        error = "no \"world\" blob";
        return false;
    }
    const tamsa::Record::Blob& blob = world.GetBlob();
    Json::Value read;
    if (!EntitiesToJson(blob.data(), blob.size(), read, error, true)) return false;
    const Json::Value& records = read["records"];
    // The empty test has to come first, since records[0] exists only when something was decoded.
    if (records.empty() || records[0]["tag"].asString() != "HEXM") {
        error = "\"world\" does not start with a world state record";
        return false;
    }
    json["world"] = records[0]["fields"];
    Json::Value& tiles = json["tiles"] = Json::Value(Json::arrayValue);
    for (Json::ArrayIndex i = 1; i < records.size(); ++i) {
        if (records[i]["tag"].asString() != "HXTL") {
            error = "\"world\" holds a record that is no island tile";
            return false;
        }
        tiles.append(records[i]["fields"]);
    }
    return true;
}

int RunWorld(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        tamsa::RecordDB db;
        kesto::stream::MemoryStream out;
        if (!ReadJsonFile(args[1], spec, error) || !WorldFromJson(spec, db, error)) {
            std::fprintf(stderr, "larktool world build: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        if (!db.Write(out)) return Fail("world build: the database cannot be written");
        // Masking works in the stream's own buffer once Write has filled it, so from here on the
        // stream holds the file's form, not the readable one.
        uint8_t* bytes = const_cast<uint8_t*>(out.GetData());
        ApplyMask(bytes, out.Size());
        if (!WriteFileBytes(args[2], bytes, out.Size())) return Fail("world build: cannot write " + args[2]);
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) return Fail("world dump: cannot read " + args[1]);
        // The stream takes a 32-bit length, so a larger file is refused before the cast below
        // could cut its size.
        if (bytes.size() > UINT32_MAX) return Fail("world dump: " + args[1] + " is too large");
        ApplyMask(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        kesto::stream::MemLinkStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "world");
        tamsa::RecordDB db;
        Json::Value json;
        if (db.Load(stream) != 1 || !WorldToJson(db, json, error)) {
            // Load is not given the error string, so an empty message here means the load itself
            // failed and needs a text of its own.
            return Fail("world dump: " + args[1] + ": " + (error.empty() ? "not a record database" : error));
        }
        WriteJson(json, stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool world\n%s\n", kWorldUsage);
    return 2;
}

}  // namespace larktool
