/*
 * Converts files of entity records to JSON and back, driven by each type's field table. A build
 * goes from JSON through EntitiesFromJson, which creates an entity by tag, fills its named fields
 * and lets the registry write it; a dump goes through EntitiesToJson, which has the registry read
 * records until the bytes run out. Entities can hold entities, so on each side the entity function
 * and the field function call one another. Both directions first make sure the readers are
 * registered in the shared CEntityRWRegistry. Failures come back as false or null with a message,
 * and RunEntity turns them into exit codes.
 */
#include "tools/larktool/EntityVerb.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <set>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/EntityList.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kEntityUsage =
    "    build SPEC.json OUT   write the entity records a description gives\n"
    "    dump FILE             print a file of entity records as JSON";

namespace {

// --------------------------------------------------------------- to JSON

Json::Value StringToJson(const std::string& text) {
    // A string stays plain JSON text only while its bytes are all below 0x80. One higher byte
    // turns the whole string, not just that byte, into lower-case hex: bytes 61 c3 a9 become
    // {"hex": "61c3a9"}. JSON text has to be valid Unicode, which arbitrary record bytes need not
    // be, and StringFromJson takes both forms back.
    for (unsigned char c : text) {
        if (c < 0x80) continue;
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (unsigned char b : text) {
            hex.push_back(digits[b >> 4]);
            hex.push_back(digits[b & 15]);
        }
        Json::Value value(Json::objectValue);
        value["hex"] = hex;
        return value;
    }
    return Json::Value(text);
}

// Declared ahead because FieldToJson calls it for nested entities and it calls FieldToJson for
// each field.
Json::Value EntityToJson(CEntity& entity);

// The kind in the schema picks the C++ type through which the member is reached, so each case must
// name the member's real type; a mismatch would read the entity's memory as something else.
// FieldFromJson has the same pairs, and a new kind needs a case in both.
Json::Value FieldToJson(CEntity& entity, const SEntityField& field) {
    switch (field.Kind) {
        case EFieldKind::Byte:
            return Json::Value(FieldMember<int8_t>(entity, field));
        case EFieldKind::Short:
            return Json::Value(FieldMember<int16_t>(entity, field));
        case EFieldKind::Int:
            return Json::Value(FieldMember<int32_t>(entity, field));
        case EFieldKind::Float:
            // Widening a float to double is exact, so the cast back in FieldFromJson gives the
            // same float.
            return Json::Value(static_cast<double>(FieldMember<float>(entity, field)));
        case EFieldKind::Int64:
            return Json::Value(static_cast<Json::Int64>(FieldMember<int64_t>(entity, field)));
        case EFieldKind::Double:
            return Json::Value(FieldMember<double>(entity, field));
        case EFieldKind::String:
            return StringToJson(FieldMember<std::string>(entity, field));
        case EFieldKind::IntList: {
            Json::Value list(Json::arrayValue);
            for (int32_t v : FieldMember<std::vector<int32_t>>(entity, field)) list.append(v);
            return list;
        }
        case EFieldKind::StringList: {
            Json::Value list(Json::arrayValue);
            for (const std::string& s : FieldMember<std::vector<std::string>>(entity, field))
                list.append(StringToJson(s));
            return list;
        }
        case EFieldKind::Entity: {
            CEntity* nested = FieldMember<std::unique_ptr<CEntity>>(entity, field).get();
            // An empty pointer is written as null rather than left out; FieldFromJson reads null
            // as "reset the member".
            return nested != nullptr ? EntityToJson(*nested) : Json::Value(Json::nullValue);
        }
        case EFieldKind::EntityList: {
            Json::Value list(Json::arrayValue);
            const CEntityListBase& elements = FieldMember<CEntityListBase>(entity, field);
            for (size_t i = 0; i < elements.size(); ++i) list.append(EntityToJson(*elements.EntityAt(i)));
            return list;
        }
    }
    // Reached only by a kind without a case above; such a field shows up as null.
    return Json::Value();
}

// Gives the tag and fields only. The head id and version belong to the record around a top-level
// entity, so EntitiesToJson adds them afterwards and nested entities have neither. An entity
// without type info yields an empty "fields" object.
Json::Value EntityToJson(CEntity& entity) {
    Json::Value record(Json::objectValue);
    record["tag"] = EntityTagText(entity.GetType());
    Json::Value fields(Json::objectValue);
    if (const CEntityTypeInfo* info = entity.GetTypeInfo()) {
        // A member carried under two pairs is one field.
        for (int i = 0; i < info->FieldCount; ++i) {
            const SEntityField& field = info->Fields[i];
            // The first pair with a given name wins, which matches the lookup in EntityFromJson:
            // it also stops at the first field of that name.
            if (!fields.isMember(field.Name)) fields[field.Name] = FieldToJson(entity, field);
        }
    }
    record["fields"] = std::move(fields);
    return record;
}

// ------------------------------------------------------------- from JSON

bool StringFromJson(const Json::Value& value, std::string& out) {
    if (value.isString()) {
        out = value.asString();
        return true;
    }
    // The object test has to come first, since jsoncpp refuses to index a string or number by
    // name.
    if (!value.isObject() || !value["hex"].isString()) return false;
    const std::string hex = value["hex"].asString();
    // Each step below takes two digits for one byte, so "61c" is refused here instead of leaving a
    // half byte at the end. A failure further on may leave `out` partly filled; the callers then
    // give up the entity or the local string it belongs to.
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned int byte = 0;
        if (std::sscanf(hex.c_str() + i, "%2x", &byte) != 1) return false;
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

// Takes integers within lo..hi, both ends included. `out` is set before the range test, so it may
// hold a refused number and counts only when the result is true. For a Byte field 127 passes and
// 128 fails, which keeps the narrowing casts in FieldFromJson from changing a value.
bool IntInRange(const Json::Value& value, int64_t lo, int64_t hi, int64_t& out) {
    if (!value.isInt64()) return false;
    out = value.asInt64();
    return out >= lo && out <= hi;
}

std::unique_ptr<CEntity> EntityFromJson(const Json::Value& json, std::string& error, int depth);

// Stores one JSON value in the member the schema describes. A `break` leads to the general message
// at the end, while paths that return false directly have already set a more precise one,
// sometimes from deep inside a nested entity. On failure the member may be half filled, which does
// no harm because EntityFromJson then discards the entity.
bool FieldFromJson(const Json::Value& value, CEntity& entity, const SEntityField& field, std::string& error,
                   int depth) {
    const std::string where = std::string("field \"") + field.Name + "\"";
    int64_t number = 0;
    switch (field.Kind) {
        case EFieldKind::Byte:
            if (!IntInRange(value, INT8_MIN, INT8_MAX, number)) break;
            FieldMember<int8_t>(entity, field) = static_cast<int8_t>(number);
            return true;
        case EFieldKind::Short:
            if (!IntInRange(value, INT16_MIN, INT16_MAX, number)) break;
            FieldMember<int16_t>(entity, field) = static_cast<int16_t>(number);
            return true;
        case EFieldKind::Int:
            if (!IntInRange(value, INT32_MIN, INT32_MAX, number)) break;
            FieldMember<int32_t>(entity, field) = static_cast<int32_t>(number);
            return true;
        case EFieldKind::Int64:
            if (!IntInRange(value, INT64_MIN, INT64_MAX, number)) break;
            FieldMember<int64_t>(entity, field) = number;
            return true;
        case EFieldKind::Float:
            if (!value.isNumeric()) break;
            FieldMember<float>(entity, field) = static_cast<float>(value.asDouble());
            return true;
        case EFieldKind::Double:
            if (!value.isNumeric()) break;
            FieldMember<double>(entity, field) = value.asDouble();
            return true;
        case EFieldKind::String:
            if (!StringFromJson(value, FieldMember<std::string>(entity, field))) break;
            return true;
        case EFieldKind::IntList: {
            if (!value.isArray()) break;
            std::vector<int32_t>& list = FieldMember<std::vector<int32_t>>(entity, field);
            // The description replaces the list as a whole: elements a fresh entity starts with
            // are dropped, not added to.
            list.clear();
            for (const Json::Value& v : value) {
                if (!IntInRange(v, INT32_MIN, INT32_MAX, number)) {
                    error = where + ": elements are 32-bit integers";
                    return false;
                }
                list.push_back(static_cast<int32_t>(number));
            }
            return true;
        }
        case EFieldKind::StringList: {
            if (!value.isArray()) break;
            std::vector<std::string>& list = FieldMember<std::vector<std::string>>(entity, field);
            list.clear();
            for (const Json::Value& v : value) {
                std::string text;
                if (!StringFromJson(v, text)) {
                    error = where + ": elements are strings";
                    return false;
                }
                list.push_back(text);
            }
            return true;
        }
        case EFieldKind::Entity: {
            std::unique_ptr<CEntity>& member = FieldMember<std::unique_ptr<CEntity>>(entity, field);
            if (value.isNull()) {
                member.reset();
                return true;
            }
            // The nested entity is built and checked on its own and moved in only when
            // field.Accepts agrees, so a refused one never reaches the member. A null Accepts
            // means the schema sets no limit on the class.
            std::unique_ptr<CEntity> nested = EntityFromJson(value, error, depth + 1);
            if (!nested) return false;
            if (field.Accepts != nullptr && !field.Accepts(*nested)) {
                error = where + ": an entity of that class does not belong here";
                return false;
            }
            member = std::move(nested);
            return true;
        }
        case EFieldKind::EntityList: {
            if (!value.isArray()) break;
            CEntityListBase& list = FieldMember<CEntityListBase>(entity, field);
            // Cleared for the same reason as the other lists. Elements are then appended one at a
            // time, each after its class check, and the list takes ownership through the move.
            list.Clear();
            for (const Json::Value& v : value) {
                std::unique_ptr<CEntity> element = EntityFromJson(v, error, depth + 1);
                if (!element) return false;
                if (field.Accepts != nullptr && !field.Accepts(*element)) {
                    error = where + ": an entity of that class does not belong in this list";
                    return false;
                }
                CEntityListAccess::Append(list, std::move(element));
            }
            return true;
        }
    }
    error = where + ": value of the wrong kind or out of range";
    return false;
}

// Creates the entity its tag names and overwrites only the fields given, so the rest keep what the
// factory set. Returns null with `error` set on the first problem. Top-level records come in at
// depth 0 and each nested level adds one; depth kMaxEntityNesting itself is still accepted. The
// limit bounds the recursion, which follows the nesting of the input.
std::unique_ptr<CEntity> EntityFromJson(const Json::Value& json, std::string& error, int depth) {
    if (depth > kMaxEntityNesting) {
        error = "entities nested too deep";
        return nullptr;
    }
    uint32_t tag = 0;
    // The order matters: the object test guards the lookup by name, and the string test guards
    // asString.
    if (!json.isObject() || !json["tag"].isString() || !ParseEntityTag(json["tag"].asString(), tag)) {
        error = "each entity needs a four-character \"tag\"";
        return nullptr;
    }
    std::unique_ptr<CEntity> entity = CreateEntityByTag(tag);
    if (!entity) {
        error = "no entity type has the tag \"" + json["tag"].asString() + "\"";
        return nullptr;
    }
    // A missing "fields" reads as null here and is allowed: the loop below then has no names to
    // visit and the entity keeps its defaults.
    const Json::Value& fields = json["fields"];
    if (!fields.isNull() && !fields.isObject()) {
        error = "\"fields\" must be an object";
        return nullptr;
    }
    const CEntityTypeInfo& info = *entity->GetTypeInfo();
    for (const std::string& name : fields.getMemberNames()) {
        const SEntityField* field = nullptr;
        for (int i = 0; i < info.FieldCount && field == nullptr; ++i) {
            if (name == info.Fields[i].Name) field = &info.Fields[i];
        }
        // An unknown name is an error rather than skipped, so a misspelt field cannot quietly
        // leave a default in place.
        if (field == nullptr) {
            error = json["tag"].asString() + " has no field \"" + name + "\"";
            return nullptr;
        }
        if (!FieldFromJson(fields[name], *entity, *field, error, depth)) return nullptr;
    }
    return entity;
}

// The readers are registered when the registry lacks them, not on every call:
// registering inserts selectors, which is far dearer than the records a small
// blob holds. Not once per process either: a test empties the registry.
void RegisterReadersWhenMissing() {
    // The first type's reader under the save head id stands for all of them: when it is found,
    // registration is skipped. With no types at all the probe has nothing to look up, and
    // registration runs.
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    if (count > 0 && CEntityRWRegistry::GetInstance().FindReader(kHeadIdSave, types[0]->Tag) != nullptr)
        return;
    RegisterGameEntityReaders();
}

}  // namespace

bool EntitiesFromJson(const Json::Value& json, std::vector<uint8_t>& out, std::string& error) {
    RegisterReadersWhenMissing();
    // Anything but an object is treated like one without "records", so both end in the same
    // message.
    const Json::Value& records = json.isObject() ? json["records"] : Json::Value::nullSingleton();
    if (!records.isArray()) {
        error = "\"records\" must be an array";
        return false;
    }
    CRecordBufferOutput output;
    for (const Json::Value& record : records) {
        std::unique_ptr<CEntity> entity = EntityFromJson(record, error, 0);
        if (!entity) return false;
        // A record without "head" is written under the save id. The range 0 to 255 makes the cast
        // to uint8_t below lossless.
        int64_t head = kHeadIdSave;
        if (record.isMember("head") && !IntInRange(record["head"], 0, 255, head)) {
            error = "\"head\" is a head id from 0 to 255";
            return false;
        }
        // The version is only compared, never applied: the writer is given the entity and the head
        // id, so a description made for another version is refused instead of being written under
        // the present one.
        if (record.isMember("version") &&
            !(record["version"].isInt() && record["version"].asInt() == entity->GetVersion())) {
            error = "\"version\" of " + record["tag"].asString() + " records is " +
                    std::to_string(entity->GetVersion());
            return false;
        }
        if (!CEntityRWRegistry::GetInstance().Write(output, *entity, static_cast<uint8_t>(head))) {
            error = "a " + record["tag"].asString() + " record cannot be written with head id " +
                    std::to_string(head) +
                    " (no reader/writer, a string of 64 KiB or more, or a list of more than 65535 elements)";
            return false;
        }
    }
    // Handed over only once each record has been written, so a failure leaves the caller's `out`
    // as it was.
    out = output.Bytes();
    return true;
}

bool EntitiesToJson(const std::vector<uint8_t>& bytes, Json::Value& json, std::string& error,
                    bool omitDefaults) {
    return EntitiesToJson(bytes.data(), bytes.size(), json, error, omitDefaults);
}

bool EntitiesToJson(const uint8_t* bytes, std::size_t size, Json::Value& json, std::string& error,
                    bool omitDefaults) {
    RegisterReadersWhenMissing();
    json = Json::Value(Json::objectValue);
    // `records` refers to the array inside `json`, so what is appended is already in the caller's
    // value when a later record fails.
    Json::Value& records = json["records"] = Json::Value(Json::arrayValue);
    // The input buffer counts in int, so a larger size would not survive the cast below.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the records take more than 2 GiB";
        return false;
    }
    CRecordBufferInput input(bytes, static_cast<int>(size));
    while (input.Tell() < input.Size()) {
        const int start = input.Tell();
        CEntityRecordHeader header;
        const bool headerRead = ReadRecordHeader(input, header);
        // Seek moves relative to the current position: start minus Tell() goes back to the
        // record's first byte. If the header ends at 108 in a record starting at 100, the step is
        // -8. ReadEntity must start at the header again; the early read only serves to report head
        // id and version.
        input.Seek(start - input.Tell());
        std::unique_ptr<CEntity> entity =
            headerRead ? CEntityRWRegistry::GetInstance().ReadEntity(input) : nullptr;
        if (!entity) {
            error = "the record at byte " + std::to_string(start) + " of " + std::to_string(input.Size()) +
                    " does not read";
            return false;
        }
        Json::Value record = EntityToJson(*entity);
        record["head"] = header.HeadId;
        record["version"] = header.Version;
        if (omitDefaults) {
            // What a build fills in by itself is left out; the bytes stay the same.
            if (header.HeadId == kHeadIdSave) record.removeMember("head");
            if (static_cast<int>(header.Version) == entity->GetVersion()) record.removeMember("version");
            // Defaults are found by putting a new entity of the same type through the same
            // conversion and comparing JSON with JSON. A nested entity or list is therefore left
            // out only when it equals the default as a whole; nothing is trimmed inside it.
            std::unique_ptr<CEntity> fresh = CreateEntityByTag(entity->GetType());
            const Json::Value defaults = EntityToJson(*fresh)["fields"];
            Json::Value& fields = record["fields"];
            // getMemberNames returns a separate list of names, so removing members during the loop
            // does not disturb it.
            for (const std::string& name : fields.getMemberNames()) {
                if (defaults.isMember(name) && defaults[name] == fields[name]) fields.removeMember(name);
            }
        }
        records.append(std::move(record));
    }
    return true;
}

// Returns 0 on success, 1 when reading, converting or writing fails, and 2 with the usage text
// when the arguments fit neither form. A build opens its output only after the whole description
// has been converted.
int RunEntity(const std::vector<std::string>& args) {
    std::string error;
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::vector<uint8_t> bytes;
        if (!ReadJsonFile(args[1], spec, error) || !EntitiesFromJson(spec, bytes, error)) {
            std::fprintf(stderr, "larktool entity build: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "larktool entity build: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool entity dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        Json::Value json;
        const bool ok =
            EntitiesToJson(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), json, error);
        // Printed before the result is checked, so the records ahead of a damaged one still reach
        // stdout; the message goes to stderr and the exit code is 1.
        WriteJson(json, stdout);
        if (!ok) {
            std::fprintf(stderr, "larktool entity dump: %s\n", OneLine(error).c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: larktool entity\n%s\n", kEntityUsage);
    return 2;
}

}  // namespace larktool
