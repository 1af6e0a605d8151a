/*
 * Converts a town between its JSON description and a masked record database, and can also read a
 * town from Base64 text. The database holds two blobs: "gamemap" with the town record followed by
 * its elements, and "groundmap" with the expansions. The entity functions turn lists of records
 * into blob bytes and back, and the code here arranges those lists. A dump unmasks the file and
 * tries it as a database, then falls back to the original bytes as the cloud form. TownToJson and
 * CloudTownToJson both produce the "town", "elements" and "expansions" members that TownFromJson
 * reads.
 */
#include "tools/larktool/TownVerb.h"

#include <cstdio>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"
#include "webtools/Codecs.h"

namespace larktool {

const char* const kTownUsage =
    "    build SPEC.json OUT   write a town record database (masked, as the game reads it)\n"
    "    dump FILE             print a town database, or the cloud form of a town (the\n"
    "                          Base64 text of one OSSG record), as its description";

namespace {

constexpr int kTownHead = 4;  // the town record and the expansions
// The head given to the records in "elements". TownToJson leaves this value out of its output,
// since TownFromJson fills it in.
constexpr int kElementHead = 1;

// One record of a description as the "entity" verb takes it.
bool AppendRecord(Json::Value& records, const std::string& tag, const Json::Value& fields, int head,
                  std::string& error) {
    // Fields may be left out, in which case the record gets an empty object. Any other value that
    // is not an object is refused here, where the message can name the tag.
    if (!fields.isNull() && !fields.isObject()) {
        error = "the fields of a " + tag + " record must be an object";
        return false;
    }
    Json::Value record(Json::objectValue);
    record["tag"] = tag;
    record["fields"] = fields.isNull() ? Json::Value(Json::objectValue) : fields;
    record["head"] = head;
    records.append(std::move(record));
    return true;
}

// Wraps the list in the {"records": [...]} object that EntitiesFromJson takes. `out` is touched
// only after the conversion has succeeded.
bool BlobFromRecords(const Json::Value& records, tamsa::Record& out, std::string& error) {
    Json::Value description(Json::objectValue);
    description["records"] = records;
    std::vector<uint8_t> bytes;
    if (!EntitiesFromJson(description, bytes, error)) return false;
    out.SetBlob(bytes.data(), bytes.size());
    return true;
}

// XOR with the same byte undoes itself, so this one function both masks and unmasks. With a mask
// of 0x5A, say, 0x41 becomes 0x1B and a second pass gives 0x41 again.
void ApplyMask(uint8_t* bytes, std::size_t length) {
    const uint8_t mask = kesto::stream::FileStream::GetSystemMask();
    for (std::size_t i = 0; i < length; ++i) bytes[i] ^= mask;
}

bool RecordsOf(const tamsa::Record& record, Json::Value& records, std::string& error) {
    const tamsa::Record::Blob& blob = record.GetBlob();
    Json::Value json;
    if (!EntitiesToJson(blob.data(), blob.size(), json, error, true)) return false;
    records = json["records"];
    return true;
}

}  // namespace

bool TownFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error) {
    db.Clear();
    if (!json.isObject()) {
        error = "a town description is an object";
        return false;
    }
    // Looking up a missing member of a const value gives null, and a loop over null runs zero
    // times, so both lists are optional.
    const Json::Value& elements = json["elements"];
    const Json::Value& expansions = json["expansions"];
    if ((!elements.isNull() && !elements.isArray()) || (!expansions.isNull() && !expansions.isArray())) {
        error = "\"elements\" and \"expansions\" must be arrays";
        return false;
    }
    Json::Value town(Json::arrayValue);
    // The town record must go in first: TownToJson expects it at index 0 and takes all later
    // records as elements.
    if (!AppendRecord(town, "GMAP", json["town"], kTownHead, error)) return false;
    for (const Json::Value& element : elements) {
        if (!element.isObject() || !element["tag"].isString()) {
            error = "each element needs a string \"tag\"";
            return false;
        }
        if (!AppendRecord(town, element["tag"].asString(), element["fields"], kElementHead, error))
            return false;
    }
    Json::Value ground(Json::arrayValue);
    for (const Json::Value& expansion : expansions) {
        // An expansion is written as its bare fields, with the tag and head supplied here. A null
        // entry therefore becomes a record with empty fields.
        if (!AppendRecord(ground, "LDEX", expansion, kTownHead, error)) return false;
    }
    tamsa::Record gamemap;
    tamsa::Record groundmap;
    // Both blobs are made before either is stored, so a failure leaves the database empty, as it
    // was cleared above, and never half filled.
    if (!BlobFromRecords(town, gamemap, error) || !BlobFromRecords(ground, groundmap, error)) return false;
    db.Set("gamemap", gamemap);
    db.Set("groundmap", groundmap);
    return true;
}

bool TownToJson(const tamsa::RecordDB& db, Json::Value& json, std::string& error) {
    json = Json::Value(Json::objectValue);
    const tamsa::Record& gamemap = db.Get("gamemap");
    if (gamemap.GetType() != tamsa::Record::TYPE_BLOB) {
        error = "no \"gamemap\" blob";
        return false;
    }
    Json::Value records;
    if (!RecordsOf(gamemap, records, error)) return false;
    // The empty test must come first, as there may be no record to take the tag from.
    if (records.empty() || records[0]["tag"].asString() != "GMAP") {
        error = "\"gamemap\" does not start with a town record";
        return false;
    }
    json["town"] = records[0]["fields"];
    Json::Value& elements = json["elements"] = Json::Value(Json::arrayValue);
    // Record 0 is the town, already copied above.
    for (Json::ArrayIndex i = 1; i < records.size(); ++i) {
        Json::Value element = records[i];
        // The head stays in the output only where it differs from the usual one.
        if (element["head"] == kElementHead) element.removeMember("head");
        elements.append(std::move(element));
    }
    Json::Value& expansions = json["expansions"] = Json::Value(Json::arrayValue);
    const tamsa::Record& groundmap = db.Get("groundmap");
    // A missing ground blob is no error, unlike a missing "gamemap": the expansions then stay an
    // empty list.
    if (groundmap.GetType() == tamsa::Record::TYPE_BLOB) {
        Json::Value ground;
        if (!RecordsOf(groundmap, ground, error)) return false;
        for (const Json::Value& expansion : ground) expansions.append(expansion["fields"]);
    }
    return true;
}

bool CloudTownToJson(const std::string& text, Json::Value& json, std::string& error) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // Both searches fail together, when the text is all white space, so testing `first` is enough.
    // For " QUJD\n" they give 1 and 4, and the four characters between are kept.
    const std::string base64 =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // Other characters are refused before decoding, so a binary file that was no database gets a
    // clear message here.
    if (base64.empty() || base64.find_first_not_of(kAlphabet) != std::string::npos) {
        error = "not Base64 text";
        return false;
    }
    Json::Value described;
    if (!EntitiesToJson(ovwebtools::Base64DecodeBytes(base64, 0), described, error, true)) return false;
    const Json::Value& records = described["records"];
    if (records.size() != 1 || records[0]["tag"].asString() != "OSSG") {
        error = "the cloud form is one OSSG record";
        return false;
    }
    const Json::Value& fields = records[0]["fields"];
    json = Json::Value(Json::objectValue);
    // Name and level are there for the reader of the dump: TownFromJson uses neither and does not
    // object to them. A town without "Int1" is shown as level 1.
    json["name"] = fields.isMember("String1") ? fields["String1"] : Json::Value("");
    json["level"] = fields.isMember("Int1") ? fields["Int1"] : Json::Value(1);
    const Json::Value& town = fields["Entity1"];
    json["town"] = town.isObject() ? town["fields"] : Json::Value(Json::objectValue);
    Json::Value& elements = json["elements"] = Json::Value(Json::arrayValue);
    // Elements are kept whole because TownFromJson needs their tag, while expansions below are
    // reduced to their fields, the form it expects for them.
    for (const Json::Value& element : fields["MapElements"]) elements.append(element);
    Json::Value& expansions = json["expansions"] = Json::Value(Json::arrayValue);
    for (const Json::Value& expansion : fields["LandExpansions"]) expansions.append(expansion["fields"]);
    return true;
}

int RunTown(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        tamsa::RecordDB db;
        kesto::stream::MemoryStream out;
        if (!ReadJsonFile(args[1], spec, error) || !TownFromJson(spec, db, error)) {
            std::fprintf(stderr, "larktool town build: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        if (!db.Write(out)) return Fail("town build: the database cannot be written");
        // The stream's own buffer is masked in place, which is possible because the database has
        // been written in full and the buffer is used only for the file after this.
        uint8_t* bytes = const_cast<uint8_t*>(out.GetData());
        ApplyMask(bytes, out.Size());
        if (!WriteFileBytes(args[2], bytes, out.Size())) return Fail("town build: cannot write " + args[2]);
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) return Fail("town dump: cannot read " + args[1]);
        // The stream takes a 32-bit length, and a larger size would be cut short by the cast
        // below.
        if (bytes.size() > UINT32_MAX) return Fail("town dump: " + args[1] + " is too large");
        // The copy must be taken before the mask is applied in place, because the cloud form is
        // plain Base64 text and is read from the bytes as they were in the file.
        const std::string text = bytes;
        ApplyMask(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        kesto::stream::MemLinkStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "town");
        tamsa::RecordDB db;
        Json::Value json;
        // A result other than 1 sends the file to the cloud reader. For a damaged database the
        // message therefore carries the cloud reader's reason in brackets.
        if (db.Load(stream) != 1) {
            // Not a database: the cloud form, or neither.
            if (!CloudTownToJson(text, json, error))
                return Fail("town dump: " + args[1] + ": neither a record database nor a cloud town (" +
                            error + ")");
        } else if (!TownToJson(db, json, error)) {
            return Fail("town dump: " + args[1] + ": " + error);
        }
        WriteJson(json, stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool town\n%s\n", kTownUsage);
    return 2;
}

}  // namespace larktool
