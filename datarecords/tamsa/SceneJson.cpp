/*
 * Turns a JSON scene description into the bytes of a scene data file, and a loaded file back into
 * such JSON. Building goes through one SceneWriter: records are appended to a body while their
 * names are collected in a string table, and the result is header, table, body. The record writers
 * recurse from folders to entities, params and values; a failure returns false all the way up,
 * with its message in m_error. Dumping loads the stream into a DumpFile and walks the loaded
 * objects with the functions that return Json::Value.
 */
#include "datarecords/tamsa/SceneJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/Folder.h"
#include "datarecords/tamsa/Group.h"
#include "datarecords/tamsa/ParticleJson.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "datarecords/tamsa/Template.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace tamsa {

namespace {

// Used in both directions, by KindToJson and by GetKind, so a name that is dumped can be read back
// as the same kind.
const struct {
    const char* name;
    std::uint32_t kind;
} kKindNames[] = {
    {"double", ValueComponent::KIND_DOUBLE},   {"int_name", ValueComponent::KIND_INT_NAME},
    {"int", ValueComponent::KIND_INT},         {"text", ValueComponent::KIND_TEXT},
    {"entity", ValueComponent::KIND_ENTITY},   {"names", ValueComponent::KIND_NAMES},
    {"floats", ValueComponent::KIND_FLOATS},   {"ints", ValueComponent::KIND_INTS},
    {"names_b", ValueComponent::KIND_NAMES_B},
};

Json::Value KindToJson(std::uint32_t kind) {
    for (const auto& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    // A kind without a name dumps as its number, a form that GetKind accepts up to 65535.
    return kind;
}

// Writes the records into a body while it collects the string table, which
// the file puts in front of them.
class SceneWriter {
public:
    // Puts the empty text at index 0, so a record whose "name" is left out refers to entry 0 of
    // the table.
    SceneWriter() { Name(""); }

    // Meant for one call per writer: the body, the string table and the error are not reset, so a
    // second call would append to the first one's records.
    bool Write(const Json::Value& spec, std::string& out, std::string& error);

private:
    bool Fail(const std::string& message) {
        // The first message wins, because the innermost check knows the cause best. For a "names"
        // value that is no pair, the message from the pair check stays and the caller's more
        // general one is dropped.
        if (m_error.empty()) m_error = message;
        return false;
    }

    // Returns the table index of a text, adding it on first use. On a new writer "Lamp", "Door",
    // "Lamp" give 1, 2, 1. Entries are only ever appended, so an index already written into the
    // body stays right.
    std::uint32_t Name(const std::string& text) {
        auto found = m_index.find(text);
        if (found != m_index.end()) return found->second;
        const std::uint32_t index = static_cast<std::uint32_t>(m_strings.size());
        m_strings.push_back(text);
        m_index.emplace(text, index);
        return index;
    }

    void NameIndex(const std::string& text) { m_out.U32(Name(text)); }

    // The member readers fail on a value that is not an object.
    bool NotAnObject(const char* key) { return Fail(std::string("expected an object with \"") + key + "\""); }
    bool GetU32(const Json::Value& object, const char* key, std::uint32_t& out, bool required = false);
    bool GetI32(const Json::Value& value, const char* what, std::int32_t& out);
    bool GetText(const Json::Value& object, const char* key, std::string& out);
    bool GetNumber(const Json::Value& value, const char* what, double& out);
    bool GetFloats(const Json::Value& object, const char* key, float* out, unsigned count);
    bool GetKind(const Json::Value& value, std::uint32_t& kind);
    bool Count16(const Json::Value& array, const char* what, std::uint16_t& out);

    bool WriteFolder(const Json::Value& folder, int depth);
    bool WriteEntity(const Json::Value& entity, int depth);
    bool WriteParam(const Json::Value& param, int depth);
    bool WriteValue(std::uint32_t kind, const Json::Value& value, int depth);
    bool WriteGroup(const Json::Value& group);
    bool WriteClip(const Json::Value& clip);
    bool WriteKeys(const Json::Value& keys, const char* what, unsigned floats);

    std::string m_body;
    // Declared after m_body because members are initialised in declaration order and this writer
    // is built on that string.
    kesto::stream::ByteWriter m_out{m_body};
    std::vector<std::string> m_strings;
    std::unordered_map<std::string, std::uint32_t> m_index;
    std::string m_error;
};

bool SceneWriter::GetU32(const Json::Value& object, const char* key, std::uint32_t& out, bool required) {
    // Needed before the lookup, since JsonCpp refuses to index a number, text or array by key.
    if (!object.isObject()) return NotAnObject(key);
    const Json::Value& value = object[key];
    // JsonCpp gives null for a member that does not exist, so a missing key and an explicit null
    // are treated alike. Both leave `out` untouched, and the caller's initial value acts as the
    // default.
    if (value.isNull()) {
        if (required) return Fail(std::string("missing \"") + key + "\"");
        return true;
    }
    if (!value.isUInt()) return Fail(std::string("\"") + key + "\" must be an unsigned 32-bit number");
    out = value.asUInt();
    return true;
}

bool SceneWriter::GetI32(const Json::Value& value, const char* what, std::int32_t& out) {
    if (value.isInt()) {
        out = value.asInt();
        return true;
    }
    if (value.isUInt()) {  // written back as the same 32 bits
        // Lets a description give the high bit as an unsigned number: 4294967295 becomes -1, and
        // both are stored as 0xFFFFFFFF.
        out = static_cast<std::int32_t>(value.asUInt());
        return true;
    }
    return Fail(std::string(what) + " must be a 32-bit integer");
}

bool SceneWriter::GetText(const Json::Value& object, const char* key, std::string& out) {
    if (!object.isObject()) return NotAnObject(key);
    const Json::Value& value = object[key];
    if (value.isNull()) return true;
    if (!value.isString()) return Fail(std::string("\"") + key + "\" must be a string");
    out = value.asString();
    // The string table stores each length in 16 bits, so 65535 bytes is the longest text that
    // fits.
    if (out.size() > 0xFFFF) return Fail(std::string("\"") + key + "\" is longer than 65535 bytes");
    return true;
}

bool SceneWriter::GetNumber(const Json::Value& value, const char* what, double& out) {
    if (!value.isNumeric()) return Fail(std::string(what) + " must be a number");
    out = value.asDouble();
    return true;
}

bool SceneWriter::GetFloats(const Json::Value& object, const char* key, float* out, unsigned count) {
    if (!object.isObject()) return NotAnObject(key);
    const Json::Value& value = object[key];
    if (value.isNull()) return true;
    // The length must match exactly; a shorter array is not filled up with defaults. A missing
    // member keeps the caller's values, which is how WriteEntity gets its default transform.
    if (!value.isArray() || value.size() != count) {
        return Fail(std::string("\"") + key + "\" must be an array of " + std::to_string(count) + " numbers");
    }
    for (unsigned i = 0; i < count; ++i) {
        double number = 0;
        if (!GetNumber(value[i], key, number)) return false;
        out[i] = static_cast<float>(number);
    }
    return true;
}

// A kind is required here: a missing one arrives as null, which is neither text nor number, and
// fails.
bool SceneWriter::GetKind(const Json::Value& value, std::uint32_t& kind) {
    if (value.isString()) {
        for (const auto& entry : kKindNames) {
            if (value.asString() == entry.name) {
                kind = entry.kind;
                return true;
            }
        }
        return Fail("unknown value kind \"" + value.asString() + "\"");
    }
    // The limit is the 16 bits that params and track keys have for the kind. A number that is not
    // in the name table is accepted too; WriteValue then stores just the names of its values.
    if (value.isUInt() && value.asUInt() <= 0xFFFF) {
        kind = value.asUInt();
        return true;
    }
    return Fail("\"kind\" must be a kind name or a number below 65536");
}

// Null passes as an empty array, since its size is 0, so optional lists can be left out of the
// description.
bool SceneWriter::Count16(const Json::Value& array, const char* what, std::uint16_t& out) {
    if (!array.isNull() && !array.isArray()) return Fail(std::string("\"") + what + "\" must be an array");
    if (array.size() > 0xFFFF) return Fail(std::string("too many ") + what);
    out = static_cast<std::uint16_t>(array.size());
    return true;
}

bool SceneWriter::Write(const Json::Value& spec, std::string& out, std::string& error) {
    if (!spec.isObject()) {
        error = "the description must be a JSON object";
        return false;
    }
    std::uint32_t header = 0;
    // Read first so that a bad header stops everything, but written last, in front of the string
    // table. From here on `ok` guards each section, and a failure skips all that follows.
    bool ok = GetU32(spec, "header", header);

    const Json::Value& types = spec["types"];
    std::uint16_t count = 0;
    ok = ok && Count16(types, "types", count);
    if (ok) m_out.U16(count);
    for (Json::ArrayIndex i = 0; ok && i < types.size(); ++i) {
        const Json::Value& type = types[i];
        std::string name;
        std::uint16_t enumeratorCount = 0;
        // The order matters: GetText fails on a type that is not an object, and the && then keeps
        // type["enumerators"] from being evaluated.
        ok = GetText(type, "name", name) && Count16(type["enumerators"], "enumerators", enumeratorCount);
        if (!ok) break;
        m_out.U8('y');
        NameIndex(name);
        m_out.U16(enumeratorCount);
        // Only names are stored, no numbers, so the order in the array is the one thing that tells
        // enumerators apart by position.
        for (const Json::Value& enumerator : type["enumerators"]) {
            if (!enumerator.isString()) {
                ok = Fail("enumerators must be strings");
                // Leaves the inner loop only; the outer loop ends through its test of `ok`.
                break;
            }
            NameIndex(enumerator.asString());
        }
    }

    const Json::Value& templates = spec["templates"];
    ok = ok && Count16(templates, "templates", count);
    if (ok) m_out.U16(count);
    for (Json::ArrayIndex i = 0; ok && i < templates.size(); ++i) {
        const Json::Value& entry = templates[i];
        std::uint32_t id = 0;
        std::string name;
        ok = GetU32(entry, "id", id, true) && GetText(entry, "name", name);
        if (!ok) break;
        m_out.U8('t');
        m_out.U32(id);
        NameIndex(name);
        const Json::Value& flag = entry["flag"];
        if (!flag.isNull() && !flag.isBool()) {
            ok = Fail("\"flag\" must be true or false");
            break;
        }
        // A missing flag is null, which JsonCpp converts to false.
        m_out.U8(flag.asBool() ? 1 : 0);
    }

    // The count written below is one less than the number of folders: three folders store 2, while
    // a single folder and a missing list both store 0.
    const Json::Value& folders = spec["folders"];
    if (ok && !folders.isNull() && !folders.isArray()) ok = Fail("\"folders\" must be an array");
    if (ok) {
        // The last folder is not counted; a spec without folders gets an empty one.
        m_out.U32(folders.size() > 0 ? folders.size() - 1 : 0);
        if (folders.size() == 0) {
            m_out.U32(0);
            m_out.U8(0);
            ok = WriteFolder(Json::Value(Json::objectValue), 0);
        }
        for (Json::ArrayIndex i = 0; ok && i < folders.size(); ++i) {
            // Top-level folders get the same prefix as the empty folder above, a 32-bit 0 and a
            // zero byte. Nested folders are introduced by an 'f' byte in WriteFolder instead.
            m_out.U32(0);
            m_out.U8(0);
            ok = WriteFolder(folders[i], 0);
        }
    }
    // `out` has not been touched at this point, so a failed build leaves the caller's string as it
    // was.
    if (!ok) {
        error = m_error;
        return false;
    }

    // The table can be written only now: every record had to pass through Name first, because any
    // of them may add a text. The body already holds the indices and is appended unchanged.
    out.clear();
    kesto::stream::ByteWriter w(out);
    w.U32(header);
    w.U32(static_cast<std::uint32_t>(m_strings.size()));
    for (const std::string& text : m_strings) {
        w.U16(static_cast<std::uint16_t>(text.size()));
        w.Bytes(text.data(), text.size());
    }
    out += m_body;
    return true;
}

// Checks its own fields before writing them, then handles the children one by one. A bad child can
// leave a half-written folder in the body, which does no harm because Write gives up and never
// copies the body out.
bool SceneWriter::WriteFolder(const Json::Value& folder, int depth) {
    if (!folder.isObject()) return Fail("a folder must be an object");
    // Bounds the recursion. The outermost folder is depth 0, so depth 64 is the last one allowed.
    // Entities go on from their folder's depth: one that sits in a folder at depth 3 starts at 4.
    if (depth > 64) return Fail("folders nest too deep");
    std::uint32_t id = 0;
    std::string name;
    std::uint16_t count = 0;
    const Json::Value& children = folder["children"];
    if (!GetU32(folder, "id", id) || !GetText(folder, "name", name) ||
        !Count16(children, "children", count)) {
        return false;
    }
    m_out.U32(id);
    NameIndex(name);
    m_out.U16(count);
    for (const Json::Value& child : children) {
        // The single key selects the tag byte and the record layout, so an object with two keys
        // would be ambiguous.
        if (!child.isObject() || child.size() != 1)
            return Fail("a folder child must be an object with one key");
        if (child.isMember("folder")) {
            m_out.U8('f');
            if (!WriteFolder(child["folder"], depth + 1)) return false;
        } else if (child.isMember("entity")) {
            m_out.U8('e');
            // The template id goes between the tag byte and the entity record. WriteEntity does
            // not write it, so each caller must do so first; the entity values in WriteValue
            // follow the same rule.
            std::uint32_t templateId = 0;
            if (!GetU32(child["entity"], "template", templateId, true)) return false;
            m_out.U32(templateId);
            if (!WriteEntity(child["entity"], depth + 1)) return false;
        } else if (child.isMember("group")) {
            m_out.U8('g');
            if (!WriteGroup(child["group"])) return false;
        } else if (child.isMember("clip")) {
            m_out.U8('i');
            if (!WriteClip(child["clip"])) return false;
        } else if (child.isMember("particles")) {
            m_out.U8('s');
            std::string error;
            auto nameOf = [this](const std::string& text) { return Name(text); };
            // The particle writer appends straight to m_body, behind the 's' byte that m_out has
            // just put there. Through nameOf its texts land in the same string table as the rest,
            // so their indices are valid in this file.
            if (!WriteParticleRecord(child["particles"], nameOf, m_body, error)) return Fail(error);
        } else if (child.isMember("tag")) {
            const Json::Value& tag = child["tag"];
            // size() counts bytes, so a character that takes several bytes in UTF-8 is refused.
            // Just the tag byte is written, with no payload behind it.
            if (!tag.isString() || tag.asString().size() != 1) return Fail("\"tag\" must be one character");
            m_out.U8(static_cast<std::uint8_t>(tag.asString()[0]));
        } else {
            // Taking element 0 is fine because the child is known to have exactly one member.
            return Fail("unknown folder child \"" + child.getMemberNames()[0] + "\"");
        }
    }
    return true;
}

bool SceneWriter::WriteEntity(const Json::Value& entity, int depth) {
    if (!entity.isObject()) return Fail("an entity must be an object");
    if (depth > 64) return Fail("entities nest too deep");
    std::uint32_t id = 0;
    std::string name;
    // Defaults for members that are left out: no offset, the identity quaternion (0, 0, 0, 1) and
    // a scale of 1.
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    if (!GetU32(entity, "id", id) || !GetText(entity, "name", name) ||
        !GetFloats(entity, "position", position, 3) || !GetFloats(entity, "rotation", rotation, 4) ||
        !GetFloats(entity, "scale", scale, 3)) {
        return false;
    }
    m_out.U32(id);
    NameIndex(name);
    for (float v : position) m_out.F32(v);
    for (float v : rotation) m_out.F32(v);
    for (float v : scale) m_out.F32(v);

    const Json::Value& clip = entity["clip"];
    std::uint32_t clipId = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // A "clip" object must name its id, while start and end default to 0.
    if (!clip.isNull() &&
        (!GetU32(clip, "id", clipId, true) || !GetU32(clip, "start", start) || !GetU32(clip, "end", end))) {
        return false;
    }
    m_out.U32(clipId);
    // The frame range follows only a non-zero id, so this part takes 4 bytes without a clip and 12
    // with one. Writing the range after an id of 0 would shift everything behind it.
    if (clipId != 0) {
        m_out.U32(start);
        m_out.U32(end);
    }
    const Json::Value& parent = entity["parent"];
    std::uint32_t parentId = 0;
    std::uint32_t flags = 0;
    if (!parent.isNull() && (!GetU32(parent, "id", parentId, true) || !GetU32(parent, "flags", flags)))
        return false;
    m_out.U32(parentId);
    // Same pattern as the clip: 4 bytes for an id of 0, otherwise 8 with the flags.
    if (parentId != 0) m_out.U32(flags);

    const Json::Value& params = entity["params"];
    std::uint16_t count = 0;
    if (!Count16(params, "params", count)) return false;
    m_out.U16(count);
    for (const Json::Value& param : params) {
        m_out.U8('p');
        // Passes the depth on unchanged; it grows only when a value holds an entity of its own.
        if (!WriteParam(param, depth)) return false;
    }
    return true;
}

bool SceneWriter::WriteParam(const Json::Value& param, int depth) {
    if (!param.isObject()) return Fail("a param must be an object");
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t kind = 0;
    const Json::Value& values = param["values"];
    if (!GetU32(param, "id", id) || !GetText(param, "name", name) || !GetKind(param["kind"], kind))
        return false;
    if (!values.isNull() && !values.isArray()) return Fail("\"values\" must be an array");
    if (values.size() > 0xFFFF) return Fail("too many values");
    m_out.U32(id);
    NameIndex(name);
    // The kind takes the low 16 bits and the value count the high 16. Kind 2 with 3 values gives
    // 0x00030002. The checks in GetKind and on values.size() keep the halves from running into
    // each other.
    m_out.U32(kind | (values.size() << 16));
    for (const Json::Value& value : values) {
        if (!WriteValue(kind, value, depth)) return false;
    }
    return true;
}

// Writes the name index, then a payload whose layout depends on `kind`. The kind itself is not
// repeated here: it stands once in the param or track key that owns the value, so all values of
// one owner share it.
bool SceneWriter::WriteValue(std::uint32_t kind, const Json::Value& entry, int depth) {
    if (!entry.isObject()) return Fail("a value must be an object");
    std::string name;
    if (!GetText(entry, "name", name)) return false;
    NameIndex(name);
    const Json::Value& value = entry["value"];
    // Must succeed before value[0] or value[1] is read, since JsonCpp does not allow indexing a
    // text or number by position. The callers rely on || to stop at its failure.
    auto pair = [&](const char* what) -> bool {
        if (!value.isArray() || value.size() != 2) return Fail(std::string(what) + " values are pairs");
        return true;
    };
    switch (kind) {
        case ValueComponent::KIND_DOUBLE: {
            double number = 0;
            if (!GetNumber(value, "a double value", number)) return false;
            m_out.F64(number);
            return true;
        }
        case ValueComponent::KIND_INT_NAME: {
            std::int32_t number = 0;
            if (!pair("int_name") || !GetI32(value[0], "an int_name number", number)) return false;
            if (!value[1].isString()) return Fail("an int_name value names a string");
            // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF.
            m_out.U32(static_cast<std::uint32_t>(number));
            NameIndex(value[1].asString());
            return true;
        }
        case ValueComponent::KIND_INT: {
            std::int32_t number = 0;
            if (!GetI32(value, "an int value", number)) return false;
            m_out.U32(static_cast<std::uint32_t>(number));
            return true;
        }
        case ValueComponent::KIND_TEXT: {
            if (!value.isString()) return Fail("a text value must be a string");
            const std::string text = value.asString();
            if (text.size() > 0xFFFF) return Fail("a text value is longer than 65535 bytes");
            // Text values are stored inline with a 16-bit length and do not go through the string
            // table, unlike the value's name.
            m_out.U16(static_cast<std::uint16_t>(text.size()));
            m_out.Bytes(text.data(), text.size());
            return true;
        }
        case ValueComponent::KIND_ENTITY: {
            // One byte tells whether anything follows: 0 for null or a missing value, 1 before a
            // tag or an entity.
            if (value.isNull()) {
                m_out.U8(0);
                return true;
            }
            m_out.U8(1);
            // Tested before the entity form: an object whose single member is "tag" stands for a
            // bare tag byte and has no template id.
            if (value.isObject() && value.size() == 1 && value.isMember("tag")) {
                const Json::Value& tag = value["tag"];
                if (!tag.isString() || tag.asString().size() != 1)
                    return Fail("\"tag\" must be one character");
                m_out.U8(static_cast<std::uint8_t>(tag.asString()[0]));
                return true;
            }
            std::uint32_t templateId = 0;
            if (!value.isObject() || !GetU32(value, "template", templateId, true)) {
                // For an object without "template" the message from GetU32 is already recorded and
                // stays; this text is reported when the value is no object at all.
                return Fail("an entity value is null, {\"tag\": ...} or an entity");
            }
            m_out.U8('e');
            m_out.U32(templateId);
            // The only place where entities nest inside entities, so the depth must grow here for
            // the limit in WriteEntity to work.
            return WriteEntity(value, depth + 1);
        }
        // Both kinds have the same payload, two string indices; only the kind number kept by the
        // owner differs.
        case ValueComponent::KIND_NAMES:
        case ValueComponent::KIND_NAMES_B:
            if (!pair("names") || !value[0].isString() || !value[1].isString()) {
                return Fail("names values are two strings");
            }
            NameIndex(value[0].asString());
            NameIndex(value[1].asString());
            return true;
        case ValueComponent::KIND_FLOATS: {
            if (!value.isArray() || value.size() > 4) return Fail("a floats value holds up to 4 numbers");
            // The count comes first because the length varies: [1, 2] is stored as the byte 2 and
            // two 32-bit floats, 9 bytes in all. An empty array is allowed and takes one byte, but
            // a missing value fails.
            m_out.U8(static_cast<std::uint8_t>(value.size()));
            for (const Json::Value& number : value) {
                double v = 0;
                if (!GetNumber(number, "a float", v)) return false;
                m_out.F32(static_cast<float>(v));
            }
            return true;
        }
        case ValueComponent::KIND_INTS: {
            std::int32_t first = 0;
            std::int32_t second = 0;
            if (!pair("ints") || !GetI32(value[0], "an ints number", first) ||
                !GetI32(value[1], "an ints number", second)) {
                return false;
            }
            m_out.U32(static_cast<std::uint32_t>(first));
            m_out.U32(static_cast<std::uint32_t>(second));
            return true;
        }
        default:
            return true;  // an unknown kind has no payload
    }
}

bool SceneWriter::WriteGroup(const Json::Value& group) {
    if (!group.isObject()) return Fail("a group must be an object");
    std::uint32_t id = 0;
    std::string name;
    const Json::Value& members = group["members"];
    if (!GetU32(group, "id", id) || !GetText(group, "name", name)) return false;
    if (!members.isNull() && !members.isArray()) return Fail("\"members\" must be an array");
    m_out.U32(id);
    NameIndex(name);
    // The member count has 32 bits here, while folder children and params are counted in 16. The
    // ids are written as given, without looking up whether the description contains them.
    m_out.U32(members.size());
    for (const Json::Value& member : members) {
        if (!member.isUInt()) return Fail("group members are unsigned 32-bit ids");
        m_out.U32(member.asUInt());
    }
    return true;
}

// Writes one key list: a 32-bit count, then for each key its frame and `floats` numbers. With
// floats = 3 the key [12, 0, 1, 0] takes 16 bytes. A missing list is stored as a count of 0.
bool SceneWriter::WriteKeys(const Json::Value& keys, const char* what, unsigned floats) {
    if (!keys.isNull() && !keys.isArray()) return Fail(std::string("\"") + what + "\" must be an array");
    m_out.U32(keys.size());
    for (const Json::Value& key : keys) {
        // The size test comes before key[0], so an empty array is refused without its first
        // element being needed.
        if (!key.isArray() || key.size() != floats + 1 || !key[0].isUInt()) {
            return Fail(std::string(what) + " entries are [frame, " + std::to_string(floats) + " numbers]");
        }
        m_out.U32(key[0].asUInt());
        for (unsigned i = 1; i <= floats; ++i) {
            double v = 0;
            if (!GetNumber(key[i], what, v)) return false;
            m_out.F32(static_cast<float>(v));
        }
    }
    return true;
}

bool SceneWriter::WriteClip(const Json::Value& clip) {
    if (!clip.isObject()) return Fail("a clip must be an object");
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t frameRate = 0;
    std::uint32_t frameCount = 0;
    // The frame rate has no default and must be given; a missing frame count is stored as 0.
    if (!GetU32(clip, "id", id) || !GetText(clip, "name", name) ||
        !GetU32(clip, "frame_rate", frameRate, true) || !GetU32(clip, "frame_count", frameCount)) {
        return false;
    }
    m_out.U32(id);
    NameIndex(name);
    m_out.U32(frameRate);
    m_out.U32(frameCount);
    // The three lists carry no tags, so they must be written in this order and also when they are
    // empty. Rotation keys have four numbers because they are quaternions.
    if (!WriteKeys(clip["position_keys"], "position_keys", 3) ||
        !WriteKeys(clip["rotation_keys"], "rotation_keys", 4) ||
        !WriteKeys(clip["third_keys"], "third_keys", 3)) {
        return false;
    }
    const Json::Value& tracks = clip["tracks"];
    if (!tracks.isNull() && !tracks.isArray()) return Fail("\"tracks\" must be an array");
    m_out.U32(tracks.size());
    for (const Json::Value& track : tracks) {
        std::string trackName;
        if (!track.isObject() || !GetText(track, "name", trackName)) return Fail("a track must be an object");
        const Json::Value& keys = track["keys"];
        if (!keys.isNull() && !keys.isArray()) return Fail("track \"keys\" must be an array");
        NameIndex(trackName);
        m_out.U32(keys.size());
        for (const Json::Value& key : keys) {
            std::uint32_t frame = 0;
            std::uint32_t kind = 0;
            if (!key.isObject()) return Fail("a track key must be an object");
            if (!GetU32(key, "frame", frame) || !GetKind(key["kind"], kind)) return false;
            const Json::Value& values = key["values"];
            if (!values.isNull() && !values.isArray()) return Fail("key \"values\" must be an array");
            if (values.size() > 0xFFFF) return Fail("too many key values");
            m_out.U32(frame);
            // Kind and value count are two separate 16-bit numbers here, where WriteParam packs
            // both into one 32-bit word.
            m_out.U16(static_cast<std::uint16_t>(kind));
            m_out.U16(static_cast<std::uint16_t>(values.size()));
            for (const Json::Value& value : values) {
                // The depth can start at 0 again: clips are written only as folder children, and
                // an entity inside a value cannot lead back to a clip, so the nesting stays
                // bounded.
                if (!WriteValue(kind, value, 0)) return false;
            }
        }
    }
    return true;
}

// Dump: the file as the data library reads it, with a factory that keeps every entity.
class DumpFile : public tamsa::TamsaFile {
public:
    tamsa::Entity* CreateEntity(const tamsa::Template* entityTemplate) override {
        return new tamsa::Entity(entityTemplate);
    }
    // Must return a RecordTemplate, because FolderJson casts every particle template to that type
    // without a check.
    tamsa::PSTemplate* CreatePSTemplate() override { return new RecordTemplate(); }
};

Json::Value Floats(const float* values, unsigned count) {
    Json::Value out(Json::arrayValue);
    // Widening a float to double is exact, so 0.1f appears as 0.10000000149..., and narrowing it
    // again in the writer gives the same float.
    for (unsigned i = 0; i < count; ++i) out.append(static_cast<double>(values[i]));
    return out;
}

Json::Value NameJson(const kesto::String& name) {
    return name.c_str();
}

// Declared ahead because ValueJson and EntityJson call each other: an entity has params with
// values, and a value can hold an entity.
Json::Value EntityJson(const tamsa::Entity& entity);

Json::Value ValueJson(const ValueComponent& component) {
    Json::Value out(Json::objectValue);
    if (component.GetName().length() != 0) out["name"] = NameJson(component.GetName());
    // This lookup creates the member as null, and it stays null when no case below fills it. The
    // first append turns it into an array.
    Json::Value& value = out["value"];
    switch (component.GetKind()) {
        case ValueComponent::KIND_DOUBLE:
            value = component.GetDouble();
            break;
        case ValueComponent::KIND_INT_NAME:
            // The slot index is the position within the pair: the number is in slot 0 and the
            // string in slot 1.
            value.append(component.GetInt(0));
            value.append(NameJson(component.GetString(1)));
            break;
        case ValueComponent::KIND_INT:
            value = component.GetInt(0);
            break;
        case ValueComponent::KIND_TEXT:
            value = component.GetText() != nullptr ? *component.GetText() : std::string();
            break;
        case ValueComponent::KIND_ENTITY:
            // A value without an entity dumps as null, whatever tag byte it had.
            if (component.GetEntity() != nullptr) value = EntityJson(*component.GetEntity());
            break;
        case ValueComponent::KIND_NAMES:
        case ValueComponent::KIND_NAMES_B:
            value.append(NameJson(component.GetString(0)));
            value.append(NameJson(component.GetString(1)));
            break;
        case ValueComponent::KIND_FLOATS:
            // Always gives four numbers, however many the description had, so a value built from
            // [1, 2] comes back with four entries.
            value = Floats(component.GetFloats(), 4);
            break;
        case ValueComponent::KIND_INTS:
            value.append(component.GetInt(0));
            value.append(component.GetInt(1));
            break;
        default:
            break;
    }
    return out;
}

Json::Value EntityJson(const tamsa::Entity& entity) {
    Json::Value out(Json::objectValue);
    // The key is written even without a template, as 0, because the writer requires "template" for
    // every entity.
    out["template"] = entity.GetTemplate() != nullptr ? entity.GetTemplate()->GetId() : 0u;
    out["id"] = entity.GetId();
    if (entity.GetName().length() != 0) out["name"] = NameJson(entity.GetName());
    const auto& p = entity.GetLocalPosition();
    const auto& r = entity.GetLocalRotation();
    const auto& s = entity.GetLocalScale();
    const float position[3] = {p.x, p.y, p.z};
    const float rotation[4] = {r.x, r.y, r.z, r.w};
    const float scale[3] = {s.x, s.y, s.z};
    out["position"] = Floats(position, 3);
    out["rotation"] = Floats(rotation, 4);
    out["scale"] = Floats(scale, 3);
    // Clip and parent appear only when the entity has such data. When the keys are absent, the
    // writer stores an id of 0 for each.
    if (const auto* clip = entity.GetClipData()) {
        out["clip"]["id"] = clip->clipId;
        out["clip"]["start"] = clip->startFrame;
        out["clip"]["end"] = clip->endFrame;
    }
    if (const auto* attached = entity.GetAttachedData()) {
        out["parent"]["id"] = attached->parentId;
        out["parent"]["flags"] = attached->flags;
    }
    // An entity without a param list gets no "params" key, which the writer takes as an empty
    // list.
    if (const auto* params = entity.GetParams()) {
        Json::Value& list = out["params"];
        list = Json::Value(Json::arrayValue);
        for (const tamsa::Param* param : *params) {
            Json::Value entry(Json::objectValue);
            entry["id"] = param->GetId();
            if (param->GetName().length() != 0) entry["name"] = NameJson(param->GetName());
            entry["kind"] = KindToJson(param->GetKind());
            entry["values"] = Json::Value(Json::arrayValue);
            for (const ValueComponent& component : param->GetComponents())
                entry["values"].append(ValueJson(component));
            list.append(entry);
        }
    }
    return out;
}

// Key frames back from key times: the smallest frame that gives the time.
std::uint32_t TimeToFrame(std::uint32_t time, std::uint32_t frameRate) {
    // Adding 999 rounds up. At rate 30 a time of 33 gives (990 + 999) / 1000 = 1, where plain
    // division would give 0. The product needs 64 bits: 200,000,000 * 30 is 6,000,000,000 and does
    // not fit in 32. With a rate of 0 the result is 0 for every time.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(time) * frameRate + 999) / 1000);
}

// Builds the [frame, numbers...] lists that WriteKeys reads. The tracks hold different value
// types, so the caller passes in `toFloats` to flatten one value into floats.
template <class Track, class ToFloats>
Json::Value KeysJson(const Track& track, std::uint32_t frameRate, ToFloats toFloats) {
    Json::Value out(Json::arrayValue);
    for (const auto& key : track.keys) {
        Json::Value entry(Json::arrayValue);
        entry.append(TimeToFrame(key.time, frameRate));
        for (float v : toFloats(key.value)) entry.append(static_cast<double>(v));
        out.append(entry);
    }
    return out;
}

Json::Value ClipJson(const tamsa::Clip& clip) {
    Json::Value out(Json::objectValue);
    const std::uint32_t rate = clip.GetFrameRate();
    out["id"] = clip.GetId();
    if (clip.GetName().length() != 0) out["name"] = NameJson(clip.GetName());
    out["frame_rate"] = rate;
    out["frame_count"] = clip.GetFrameCount();
    // The order of the components here is the order in the JSON arrays and must match the file's:
    // x, y, z, and w last for quaternions.
    auto vector3 = [](const kesto::core::TVector3D<float>& v) { return std::vector<float>{v.x, v.y, v.z}; };
    auto quaternion = [](const kesto::core::Quaternion& q) { return std::vector<float>{q.x, q.y, q.z, q.w}; };
    out["position_keys"] = KeysJson(clip.GetPositionTrack(), rate, vector3);
    out["rotation_keys"] = KeysJson(clip.GetRotationTrack(), rate, quaternion);
    out["third_keys"] = KeysJson(clip.GetThirdTrack(), rate, vector3);
    Json::Value& tracks = out["tracks"];
    tracks = Json::Value(Json::arrayValue);
    for (const auto& [name, track] : clip.GetValueTracks()) {
        Json::Value entry(Json::objectValue);
        // Built from pointer and length, so the name need not end in a null character.
        entry["name"] = std::string(name.data(), name.size());
        entry["keys"] = Json::Value(Json::arrayValue);
        for (const auto& key : track.keys) {
            Json::Value keyJson(Json::objectValue);
            keyJson["frame"] = TimeToFrame(key.time, rate);
            keyJson["kind"] =
                KindToJson(key.value.empty() ? ValueComponent::KIND_DOUBLE : key.value[0].GetKind());
            keyJson["values"] = Json::Value(Json::arrayValue);
            for (const ValueComponent& component : key.value) keyJson["values"].append(ValueJson(component));
            entry["keys"].append(keyJson);
        }
        tracks.append(entry);
    }
    return out;
}

Json::Value FolderJson(const tamsa::Folder& folder) {
    Json::Value out(Json::objectValue);
    out["id"] = folder.GetId();
    if (folder.GetName().length() != 0) out["name"] = NameJson(folder.GetName());
    Json::Value& children = out["children"];
    // Set to an array explicitly, so a folder without children shows [] and not null.
    children = Json::Value(Json::arrayValue);
    // Children come back grouped by kind; the file order between kinds is not kept.
    for (const tamsa::Folder* child : folder.GetFolders())
        children.append(Json::Value())["folder"] = FolderJson(*child);
    // append returns the new null element, and indexing it by key turns it into an object with a
    // single member, the form that WriteFolder demands.
    for (const tamsa::Entity* child : folder.GetEntities())
        children.append(Json::Value())["entity"] = EntityJson(*child);
    for (const tamsa::Group* child : folder.GetGroups()) {
        Json::Value group(Json::objectValue);
        group["id"] = child->GetId();
        if (child->GetName().length() != 0) group["name"] = NameJson(child->GetName());
        group["members"] = Json::Value(Json::arrayValue);
        for (std::uint32_t member : child->GetMembers()) group["members"].append(member);
        children.append(Json::Value())["group"] = group;
    }
    for (const tamsa::Clip* child : folder.GetClips())
        children.append(Json::Value())["clip"] = ClipJson(*child);
    // DumpFile makes every particle template as a RecordTemplate.
    for (const tamsa::PSTemplate* child : folder.GetParticleTemplates()) {
        const PSTemplateRecord& record = static_cast<const RecordTemplate*>(child)->GetRecord();
        children.append(Json::Value())["particles"] = ParticleRecordJson(record);
    }
    return out;
}

}  // namespace

bool BuildTamsa(const Json::Value& spec, std::string& out, std::string& error) {
    // A new writer for each build, so no strings, records or errors carry over from an earlier
    // one.
    SceneWriter writer;
    return writer.Write(spec, out, error);
}

bool DumpTamsa(kesto::stream::IStream& stream, Json::Value& out, std::string& error) {
    DumpFile file;
    if (!file.Load(stream)) {
        error = "not a readable scene data file";
        return false;
    }
    const tamsa::NameSpace& space = *file.GetDefaultNameSpace();
    // Replaces whatever the caller had in `out`. This happens only after a successful load, so a
    // file that cannot be read leaves it unchanged.
    out = Json::Value(Json::objectValue);

    Json::Value& types = out["types"];
    types = Json::Value(Json::arrayValue);
    std::vector<const tamsa::Type*> sortedTypes;
    for (const auto& entry : file.GetTypes()) sortedTypes.push_back(entry.second.get());
    // Sorting by name makes the result independent of the container's own order. strcmp compares
    // bytes, so "Zone" comes before "area".
    std::sort(sortedTypes.begin(), sortedTypes.end(), [](const tamsa::Type* a, const tamsa::Type* b) {
        return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
    });
    for (const tamsa::Type* type : sortedTypes) {
        Json::Value entry(Json::objectValue);
        entry["name"] = NameJson(type->GetName());
        // The ordinal is the first half of the pair so that the sort goes by ordinal, with the
        // name deciding ties. The ordinals themselves are not dumped; the array order carries
        // them.
        std::vector<std::pair<std::uint16_t, std::string>> enumerators;
        for (const auto& [name, ordinal] : type->GetEnumerators())
            enumerators.emplace_back(ordinal, name.c_str());
        std::sort(enumerators.begin(), enumerators.end());
        entry["enumerators"] = Json::Value(Json::arrayValue);
        for (const auto& enumerator : enumerators) entry["enumerators"].append(enumerator.second);
        types.append(entry);
    }

    Json::Value& templates = out["templates"];
    templates = Json::Value(Json::arrayValue);
    for (const tamsa::Template* entry : file.GetTemplates()) {
        Json::Value t(Json::objectValue);
        t["id"] = entry->GetId();
        t["name"] = NameJson(entry->GetName());
        t["flag"] = entry->GetFlag();
        templates.append(t);
    }

    // Top-level folders are the ones that are no other folder's child.
    std::unordered_set<const tamsa::Folder*> nested;
    // space.folders holds nested folders as well as top-level ones. All children are collected
    // before any folder is dumped, because a child may stand in the list ahead of its parent.
    for (const tamsa::Folder* folder : space.folders) {
        for (const tamsa::Folder* child : folder->GetFolders()) nested.insert(child);
    }
    Json::Value& folders = out["folders"];
    folders = Json::Value(Json::arrayValue);
    for (const tamsa::Folder* folder : space.folders) {
        // Nested folders are skipped here since FolderJson already writes them inside their
        // parent; without the test they would appear twice.
        if (nested.count(folder) == 0) folders.append(FolderJson(*folder));
    }
    return true;
}

}  // namespace tamsa
