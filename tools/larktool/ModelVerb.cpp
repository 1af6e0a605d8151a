/*
 * Converts models between their JSON description and the binary model file. For "build" and
 * "shapes" a description becomes a ModelRecord, which Write turns into bytes; for "dump" Read
 * fills the record and ModelToJson and PrintJson turn it into text. The reading functions return
 * false at the first problem and put the path of the offending member in `error`, so they are
 * chained with || and the first message survives. The writing functions use the member names that
 * the readers accept, so a change to a name or a rule on one side needs its match on the other.
 */
#include "tools/larktool/ModelVerb.h"

#include <json/writer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "master_libs/Kesto/scene/ModelFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/ModelShapes.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using namespace kesto::scene::modelfile;

// Indented to stand under the heading that Usage prints; Usage also supplies the final line break.
const char* const kModelUsage =
    "    build SPEC.json OUT\n"
    "    shapes SPEC.json OUT         a skinned model of ellipsoids on a skeleton\n"
    "    dump FILE";

namespace {

// Ties the name of a vertex array in JSON to its bit in a mesh's format.
struct FormatName {
    const char* name;
    uint32_t bit;
};
// Used in both directions: FormatFromJson looks names up and MeshToJson lists the bits that are
// set, in this order. The error text in FormatFromJson spells the names out separately, so a new
// row must be added there too.
constexpr FormatName kFormatNames[] = {
    {"positions", kPositions}, {"normals", kNormals},       {"tangents", kTangents},
    {"colours", kColours},     {"texCoords0", kTexCoords0}, {"texCoords1", kTexCoords1},
};

// Returns 2 for a malformed command line, which sets it apart from the 1 that RunModel returns
// when the work itself fails.
int Usage() {
    std::fprintf(stderr, "usage: larktool model\n%s\n", kModelUsage);
    return 2;
}

// Extends an error path with an array position: At("nodes", 3) gives "nodes[3]".
std::string At(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// ---------------------------------------------------------------- reading JSON

bool ReadFloat(const Json::Value& v, float& out, const std::string& path, std::string& error) {
    if (!v.isNumeric()) return Fail(error, path, "expected a number");
    out = static_cast<float>(v.asDouble());
    // A number that fits a double can still be too large for a float: 1e39 becomes infinite in the
    // conversion and is refused here. By then `out` has been overwritten, so it has no meaning
    // after a failure.
    if (!std::isfinite(out)) return Fail(error, path, "outside the range of a float");
    return true;
}

bool ReadFloats(const Json::Value& v, unsigned count, float* out, const std::string& path,
                std::string& error) {
    // The count must match exactly, neither shorter nor longer. Errors name the vector as a whole,
    // not the component at fault.
    if (!v.isArray() || v.size() != count) {
        return Fail(error, path, "expected " + std::to_string(count) + " numbers");
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!ReadFloat(v[i], out[i], path, error)) return false;
    }
    return true;
}

// An optional member of `count` numbers; a missing one keeps `out`.
bool ReadVector(const Json::Value& obj, const char* key, unsigned count, float* out, const std::string& path,
                std::string& error) {
    // A key that is absent and one that is explicitly null both read as null, so either keeps the
    // default already in `out`.
    const Json::Value& v = obj[key];
    return v.isNull() || ReadFloats(v, count, out, Member(path, key), error);
}

// An optional array member; a missing one gives an empty array.
bool ReadList(const Json::Value& obj, const char* key, const Json::Value*& out, const std::string& path,
              std::string& error) {
    // Static because `out` may be left pointing at it after the return. Otherwise `out` points
    // into `obj`, which must therefore outlive its use.
    static const Json::Value kEmpty(Json::arrayValue);
    out = &obj[key];
    if (out->isNull()) out = &kEmpty;
    if (!out->isArray()) return Fail(error, Member(path, key), "expected an array");
    return true;
}

// An optional array of entries of `per` numbers each, stored flat.
bool ReadVectors(const Json::Value& obj, const char* key, unsigned per, std::vector<float>& out,
                 const std::string& path, std::string& error) {
    const Json::Value* list = nullptr;
    if (!ReadList(obj, key, list, path, error)) return false;
    // The count is widened to size_t before the multiplication, so the product is not formed in 32
    // bits. With 3 numbers an entry, two entries give 6 floats and the second starts at offset 3.
    out.resize(size_t{list->size()} * per);
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        if (!ReadFloats((*list)[i], per, out.data() + size_t{i} * per, At(Member(path, key), i), error))
            return false;
    }
    return true;
}

// An optional array of integers from 0 to `high`. The caller must pick a `high` that fits T,
// because the cast below would silently cut off larger values: 65535 goes with the index lists and
// 0xFFFFFFFF with the colours, which is why `high` is 64 bits wide.
template <class T>
bool ReadInts(const Json::Value& obj, const char* key, int64_t high, std::vector<T>& out,
              const std::string& path, std::string& error) {
    const Json::Value* list = nullptr;
    if (!ReadList(obj, key, list, path, error)) return false;
    out.resize(list->size());
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const Json::Value& v = (*list)[i];
        if (!IntIn(v, 0, high)) {
            return Fail(error, At(Member(path, key), i),
                        "expected an integer from 0 to " + std::to_string(high));
        }
        out[i] = static_cast<T>(v.asInt64());
    }
    return true;
}

// Takes the value itself, so null is an error here; ReadString is the form for a member that may
// be left out.
bool ReadText(const Json::Value& v, std::string& out, const std::string& path, std::string& error) {
    if (!v.isString()) return Fail(error, path, "expected a string");
    out = v.asString();
    return true;
}

bool ReadString(const Json::Value& obj, const char* key, std::string& out, const std::string& path,
                std::string& error) {
    const Json::Value& v = obj[key];
    return v.isNull() || ReadText(v, out, Member(path, key), error);
}

// Fills one node, keeping the record's own defaults for members that are left out. The parent may
// be negative, which ends the chain of parents when ModelShapes walks it.
bool NodeFromJson(const Json::Value& spec, const std::string& path, NodeRecord& node, std::string& error) {
    if (!CheckMembers(spec, path, {"name", "dummy", "parent", "position", "rotation", "scale", "properties"},
                      error) ||
        !ReadString(spec, "name", node.name, path, error) ||
        !ReadBool(spec, "dummy", node.isDummy, path, error) ||
        !ReadInt(spec, "parent", -32768, 32767, node.parent, path, error) ||
        !ReadVector(spec, "position", 3, node.position, path, error) ||
        !ReadVector(spec, "rotation", 4, node.rotation, path, error) ||
        !ReadVector(spec, "scale", 3, node.scale, path, error)) {
        return false;
    }
    const Json::Value* properties = nullptr;
    if (!ReadList(spec, "properties", properties, path, error)) return false;
    // Properties are pairs in an array rather than members of an object, so their order and any
    // repeated names are kept.
    for (Json::ArrayIndex i = 0; i < properties->size(); ++i) {
        const Json::Value& pair = (*properties)[i];
        const std::string where = At(path + ".properties", i);
        if (!pair.isArray() || pair.size() != 2) return Fail(error, where, "expected [name, value]");
        std::pair<std::string, std::string> property;
        if (!ReadText(pair[0], property.first, where, error) ||
            !ReadText(pair[1], property.second, where, error)) {
            return false;
        }
        node.properties.push_back(std::move(property));
    }
    return true;
}

// Combines the listed names into format bits. The list itself is required, since null is not an
// array, but it may be empty and then gives 0; a repeated name sets the same bit again.
bool FormatFromJson(const Json::Value& v, uint32_t& out, const std::string& path, std::string& error) {
    if (!v.isArray()) return Fail(error, path, "expected an array of vertex array names");
    out = 0;
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        // An entry that is not a string becomes an empty name, matches no row of the table and
        // gets the same message as an unknown name.
        const std::string name = v[i].isString() ? v[i].asString() : std::string();
        uint32_t bit = 0;
        for (const FormatName& f : kFormatNames) {
            if (name == f.name) bit = f.bit;
        }
        if (bit == 0) {
            return Fail(error, At(path, i),
                        "expected positions, normals, tangents, colours, texCoords0 or texCoords1");
        }
        out |= bit;
    }
    return true;
}

// Reads the vertices that one node carries, each with its own position, normal, tangent and
// weight, and with the index of the sub-mesh vertex it contributes to.
bool BoneFromJson(const Json::Value& spec, const std::string& path, BoneRecord& bone, std::string& error) {
    const Json::Value* vertices = nullptr;
    if (!CheckMembers(spec, path, {"node", "vertices"}, error) ||
        !ReadInt(spec, "node", 0, 65535, bone.node, path, error, true) ||
        !ReadList(spec, "vertices", vertices, path, error)) {
        return false;
    }
    // Sized up front so that each entry is filled in place and keeps the record's defaults for
    // what the description omits.
    bone.vertices.resize(vertices->size());
    for (Json::ArrayIndex i = 0; i < vertices->size(); ++i) {
        const Json::Value& v = (*vertices)[i];
        const std::string where = At(path + ".vertices", i);
        WeightedVertex& vertex = bone.vertices[i];
        // The weight is tested with isMember, so an explicit null reaches ReadFloat and is
        // refused, whereas a null vector counts as left out. A dump writes null for a weight that
        // is not finite, and that must not turn into the default on the way back.
        if (!CheckMembers(v, where, {"index", "position", "normal", "tangent", "weight"}, error) ||
            !ReadInt(v, "index", 0, 65535, vertex.index, where, error, true) ||
            !ReadVector(v, "position", 3, vertex.position, where, error) ||
            !ReadVector(v, "normal", 3, vertex.normal, where, error) ||
            !ReadVector(v, "tangent", 3, vertex.tangent, where, error) ||
            (v.isMember("weight") && !ReadFloat(v["weight"], vertex.weight, where + ".weight", error))) {
            return false;
        }
    }
    return true;
}

// `skinned` comes from the enclosing mesh and decides which members are allowed. Array lengths are
// not compared with vertexCount here; the finished record goes to Check as a whole.
bool SubMeshFromJson(const Json::Value& spec, bool skinned, const std::string& path, SubMeshRecord& sub,
                     std::string& error) {
    if (!CheckMembers(spec, path,
                      {"vertexCount", "positions", "normals", "tangents", "colours", "texCoords0",
                       "texCoords1", "centre", "indices", "material", "textures", "rootNode", "rigidIndices",
                       "rigidPositions", "rigidNormals", "rigidTangents", "bones"},
                      error)) {
        return false;
    }
    // Refused instead of ignored, so that bones in a mesh not marked as skinned give an error
    // rather than vanish. isMember also catches a key whose value is null.
    if (!skinned) {
        for (const char* key :
             {"rootNode", "rigidIndices", "rigidPositions", "rigidNormals", "rigidTangents", "bones"}) {
            if (spec.isMember(key)) return Fail(error, Member(path, key), "only in a skinned mesh");
        }
    }
    const Json::Value* textures = nullptr;
    const Json::Value* bones = nullptr;
    if (!ReadInt(spec, "vertexCount", 0, 65535, sub.vertexCount, path, error, true) ||
        !ReadVectors(spec, "positions", 3, sub.positions, path, error) ||
        !ReadVectors(spec, "normals", 3, sub.normals, path, error) ||
        !ReadVectors(spec, "tangents", 3, sub.tangents, path, error) ||
        !ReadInts(spec, "colours", 0xFFFFFFFFll, sub.colours, path, error) ||
        !ReadVectors(spec, "texCoords0", 2, sub.texCoords0, path, error) ||
        !ReadVectors(spec, "texCoords1", 2, sub.texCoords1, path, error) ||
        !ReadVector(spec, "centre", 3, sub.centre, path, error) ||
        !ReadInts(spec, "indices", 65535, sub.indices, path, error) ||
        !ReadString(spec, "material", sub.material, path, error) ||
        !ReadList(spec, "textures", textures, path, error) ||
        !ReadInt(spec, "rootNode", 0, 65535, sub.rootNode, path, error) ||
        !ReadInts(spec, "rigidIndices", 65535, sub.rigidIndices, path, error) ||
        !ReadVectors(spec, "rigidPositions", 3, sub.rigidPositions, path, error) ||
        !ReadVectors(spec, "rigidNormals", 3, sub.rigidNormals, path, error) ||
        !ReadVectors(spec, "rigidTangents", 3, sub.rigidTangents, path, error) ||
        !ReadList(spec, "bones", bones, path, error)) {
        return false;
    }
    // Textures and bones are read in a second pass because ReadList just finds the arrays; their
    // entries need a path of their own for errors.
    sub.textures.resize(textures->size());
    for (Json::ArrayIndex i = 0; i < textures->size(); ++i) {
        if (!ReadText((*textures)[i], sub.textures[i], At(path + ".textures", i), error)) return false;
    }
    sub.bones.resize(bones->size());
    for (Json::ArrayIndex i = 0; i < bones->size(); ++i) {
        if (!BoneFromJson((*bones)[i], At(path + ".bones", i), sub.bones[i], error)) return false;
    }
    return true;
}

// Reads the mesh's flags before its sub-meshes, as SubMeshFromJson needs to know whether the mesh
// is skinned. "skinned" may be left out, "format" may not.
bool MeshFromJson(const Json::Value& spec, const std::string& path, MeshRecord& mesh, std::string& error) {
    const Json::Value* subMeshes = nullptr;
    if (!CheckMembers(spec, path, {"skinned", "format", "boxMin", "boxMax", "subMeshes"}, error) ||
        !ReadBool(spec, "skinned", mesh.skinned, path, error) ||
        !FormatFromJson(spec["format"], mesh.format, path + ".format", error) ||
        !ReadVector(spec, "boxMin", 3, mesh.boxMin, path, error) ||
        !ReadVector(spec, "boxMax", 3, mesh.boxMax, path, error) ||
        !ReadList(spec, "subMeshes", subMeshes, path, error)) {
        return false;
    }
    mesh.subMeshes.resize(subMeshes->size());
    for (Json::ArrayIndex i = 0; i < subMeshes->size(); ++i) {
        if (!SubMeshFromJson((*subMeshes)[i], mesh.skinned, At(path + ".subMeshes", i), mesh.subMeshes[i],
                             error)) {
            return false;
        }
    }
    return true;
}

// Reads an anchor and the meshes of a group, each placed in a slot from 0 to 255. This function
// does not look for two entries with the same slot.
bool GroupFromJson(const Json::Value& spec, const std::string& path, MeshGroupRecord& group,
                   std::string& error) {
    const Json::Value* entries = nullptr;
    if (!CheckMembers(spec, path, {"anchor", "entries"}, error) ||
        !ReadInt(spec, "anchor", 0, 0xFFFFFFFFll, group.anchor, path, error) ||
        !ReadList(spec, "entries", entries, path, error)) {
        return false;
    }
    group.entries.resize(entries->size());
    for (Json::ArrayIndex i = 0; i < entries->size(); ++i) {
        const Json::Value& e = (*entries)[i];
        const std::string where = At(path + ".entries", i);
        if (!CheckMembers(e, where, {"slot", "mesh"}, error) ||
            !ReadInt(e, "slot", 0, 255, group.entries[i].slot, where, error)) {
            return false;
        }
        // Tested separately so that the message speaks of the missing mesh, instead of leaving
        // MeshFromJson to work on a null value.
        if (!e.isMember("mesh")) return Fail(error, where, "missing \"mesh\"");
        if (!MeshFromJson(e["mesh"], where + ".mesh", group.entries[i].mesh, error)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing JSON

// The shortest decimal that reads back to `f`, as the double nearest to it;
// printed with 9 significant digits it gives that decimal again. When the
// double's rounding to float would miss `f` (a decimal very close to a
// rounding boundary), `f` itself is used: 9 digits always read back exactly.
Json::Value Float(float f) {
    if (!std::isfinite(f)) return Json::Value();  // no JSON form; build then refuses the dump
    char text[32];
    // to_chars writes no terminating zero, so one byte is kept back for the zero that strtod
    // needs.
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text) - 1, f);
    *r.ptr = '\0';
    // For 0.1f the text is "0.1", and the double 0.1 rounds back to the same float, so it is
    // stored instead of 0.10000000149. The sign is compared separately because -0.0 == 0.0 would
    // hide a lost minus.
    const double shortest = std::strtod(text, nullptr);
    return Json::Value(static_cast<float>(shortest) == f && std::signbit(shortest) == std::signbit(f)
                           ? shortest
                           : static_cast<double>(f));
}

Json::Value Floats(const float* v, size_t n) {
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i < n; ++i) out.append(Float(v[i]));
    return out;
}

// Cuts a flat list into arrays of `per` numbers, the reverse of ReadVectors. Numbers that do not
// fill a last group are left out: 7 floats with `per` 3 give two vectors.
Json::Value Vectors(const std::vector<float>& flat, size_t per) {
    Json::Value out(Json::arrayValue);
    for (size_t i = 0; i + per <= flat.size(); i += per) out.append(Floats(flat.data() + i, per));
    return out;
}

template <class T>
Json::Value Ints(const std::vector<T>& values) {
    Json::Value out(Json::arrayValue);
    // The unsigned cast picks one constructor of Json::Value for each T and keeps large colours
    // positive: 0xFFFFFFFF is written as 4294967295, which ReadInts accepts.
    for (T v : values) out.append(static_cast<Json::UInt>(v));
    return out;
}

// Writes each member even when it holds a default, so the dump shows the complete node.
Json::Value NodeToJson(const NodeRecord& node) {
    Json::Value n(Json::objectValue);
    n["name"] = node.name;
    n["dummy"] = node.isDummy;
    n["parent"] = node.parent;
    n["position"] = Floats(node.position, 3);
    n["rotation"] = Floats(node.rotation, 4);
    n["scale"] = Floats(node.scale, 3);
    Json::Value properties(Json::arrayValue);
    for (const auto& [name, value] : node.properties) {
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        pair.append(value);
        properties.append(pair);
    }
    n["properties"] = properties;
    return n;
}

// Needs the mesh as well, since the format bits and the skinned flag are kept there. An array
// whose bit is clear is left out altogether, not written as an empty list.
Json::Value SubMeshToJson(const SubMeshRecord& sub, const MeshRecord& mesh) {
    const uint32_t f = mesh.format;
    Json::Value s(Json::objectValue);
    s["vertexCount"] = sub.vertexCount;
    // In a skinned mesh these three are written further down, as the rigid arrays and as part of
    // each bone's vertices. Colours and texture coordinates stay with the sub-mesh in both kinds.
    if (!mesh.skinned) {
        if ((f & kPositions) != 0) s["positions"] = Vectors(sub.positions, 3);
        if ((f & kNormals) != 0) s["normals"] = Vectors(sub.normals, 3);
        if ((f & kTangents) != 0) s["tangents"] = Vectors(sub.tangents, 3);
    }
    if ((f & kColours) != 0) s["colours"] = Ints(sub.colours);
    if ((f & kTexCoords0) != 0) s["texCoords0"] = Vectors(sub.texCoords0, 2);
    if ((f & kTexCoords1) != 0) s["texCoords1"] = Vectors(sub.texCoords1, 2);
    s["centre"] = Floats(sub.centre, 3);
    s["indices"] = Ints(sub.indices);
    s["material"] = sub.material;
    Json::Value textures(Json::arrayValue);
    for (const std::string& t : sub.textures) textures.append(t);
    s["textures"] = textures;
    // Has to return before the members below, because SubMeshFromJson refuses them in a mesh that
    // is not skinned.
    if (!mesh.skinned) return s;
    s["rootNode"] = sub.rootNode;
    s["rigidIndices"] = Ints(sub.rigidIndices);
    if ((f & kPositions) != 0) s["rigidPositions"] = Vectors(sub.rigidPositions, 3);
    if ((f & kNormals) != 0) s["rigidNormals"] = Vectors(sub.rigidNormals, 3);
    if ((f & kTangents) != 0) s["rigidTangents"] = Vectors(sub.rigidTangents, 3);
    Json::Value bones(Json::arrayValue);
    for (const BoneRecord& bone : sub.bones) {
        Json::Value b(Json::objectValue);
        b["node"] = bone.node;
        Json::Value vertices(Json::arrayValue);
        for (const WeightedVertex& v : bone.vertices) {
            Json::Value w(Json::objectValue);
            w["index"] = v.index;
            w["position"] = Floats(v.position, 3);
            // A bone vertex's tangent follows the normals bit, not the tangents bit. A model made
            // by "shapes" sets positions, normals and texCoords0, and its dump still shows the
            // tangents.
            if ((f & kNormals) != 0) {
                w["normal"] = Floats(v.normal, 3);
                w["tangent"] = Floats(v.tangent, 3);
            }
            w["weight"] = Float(v.weight);
            vertices.append(w);
        }
        b["vertices"] = vertices;
        bones.append(b);
    }
    s["bones"] = bones;
    return s;
}

// The box and the format are written once for the mesh, which is then passed along with each
// sub-mesh so that SubMeshToJson can consult them.
Json::Value MeshToJson(const MeshRecord& mesh) {
    Json::Value m(Json::objectValue);
    m["skinned"] = mesh.skinned;
    Json::Value format(Json::arrayValue);
    for (const FormatName& f : kFormatNames) {
        if ((mesh.format & f.bit) != 0) format.append(f.name);
    }
    m["format"] = format;
    m["boxMin"] = Floats(mesh.boxMin, 3);
    m["boxMax"] = Floats(mesh.boxMax, 3);
    Json::Value subMeshes(Json::arrayValue);
    for (const SubMeshRecord& sub : mesh.subMeshes) subMeshes.append(SubMeshToJson(sub, mesh));
    m["subMeshes"] = subMeshes;
    return m;
}

// A leaf value as compact JSON; every number of a dump that is not an
// integer is a float, and 9 significant digits print the decimal Float chose.
std::string Leaf(const Json::Value& v) {
    // Set up on the first call and shared by later ones, since a dump calls this for each number
    // and name.
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["precision"] = 9;
        return b;
    }();
    return Json::writeString(builder, v);
}

// Objects one member a line; an array of leaves (a vector, an index list) on
// one line, so vertex arrays print one vertex a line.
void PrintJson(const Json::Value& v, int depth, std::string& out) {
    // Indentation for the children, one level deeper than `v`. The caller has already written
    // whatever stands before `v` on its line, so just the closing bracket uses `depth` itself.
    const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
    if (v.isObject() && !v.empty()) {
        out += "{\n";
        // jsoncpp returns the names sorted, so members appear in alphabetical order and not in the
        // order in which the functions above set them.
        const std::vector<std::string> names = v.getMemberNames();
        for (size_t i = 0; i < names.size(); ++i) {
            // The name goes through Leaf to get its quotes and escapes.
            out += indent + Leaf(Json::Value(names[i])) + ": ";
            PrintJson(v[names[i]], depth + 1, out);
            out += i + 1 < names.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + "}";
        return;
    }
    // A scalar has no children to visit, so `leaves` stays true for it. An empty object also
    // arrives here and is printed by Leaf as {}.
    bool leaves = true;
    for (const Json::Value& e : v) leaves = leaves && !e.isArray() && !e.isObject();
    if (!v.isArray() || v.empty() || leaves) {
        if (!v.isArray()) {
            out += Leaf(v);
            return;
        }
        out += "[";
        for (Json::ArrayIndex i = 0; i < v.size(); ++i) out += (i == 0 ? "" : ", ") + Leaf(v[i]);
        out += "]";
        return;
    }
    // At least one element is itself an array or object, so each gets a line. [[0, 0, 0], [1, 0,
    // 0]] prints its outer brackets on lines of their own and one vertex on each line between
    // them.
    out += "[\n";
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        out += indent;
        PrintJson(v[i], depth + 1, out);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + "]";
}

}  // namespace

// Starts from an empty record, so nothing from an earlier use of `out` remains; after a failure it
// may be half filled. Both lists are optional, which ModelFromShapes relies on when it passes
// nothing but nodes.
bool ModelFromJson(const Json::Value& spec, ModelRecord& out, std::string& error) {
    out = ModelRecord();
    const Json::Value* nodes = nullptr;
    const Json::Value* groups = nullptr;
    if (!CheckMembers(spec, "description", {"lodCount", "nodes", "groups"}, error) ||
        !ReadInt(spec, "lodCount", 0, 255, out.lodCount, "", error) ||
        !ReadList(spec, "nodes", nodes, "", error) || !ReadList(spec, "groups", groups, "", error)) {
        return false;
    }
    out.nodes.resize(nodes->size());
    for (Json::ArrayIndex i = 0; i < nodes->size(); ++i) {
        if (!NodeFromJson((*nodes)[i], At("nodes", i), out.nodes[i], error)) return false;
    }
    out.groups.resize(groups->size());
    for (Json::ArrayIndex i = 0; i < groups->size(); ++i) {
        if (!GroupFromJson((*groups)[i], At("groups", i), out.groups[i], error)) return false;
    }
    // The functions above judge one value at a time. Check is given the whole record, so it has to
    // wait until nodes and groups are both in place.
    return Check(out, &error);
}

// The counterpart of ModelFromJson. It has no way to report failure: a float without a JSON form
// becomes null, and it is the next build that refuses it.
Json::Value ModelToJson(const ModelRecord& model) {
    Json::Value out(Json::objectValue);
    out["lodCount"] = model.lodCount;
    Json::Value nodes(Json::arrayValue);
    for (const NodeRecord& node : model.nodes) nodes.append(NodeToJson(node));
    out["nodes"] = nodes;
    Json::Value groups(Json::arrayValue);
    for (const MeshGroupRecord& group : model.groups) {
        Json::Value g(Json::objectValue);
        g["anchor"] = group.anchor;
        Json::Value entries(Json::arrayValue);
        for (const GroupEntry& entry : group.entries) {
            Json::Value e(Json::objectValue);
            e["slot"] = entry.slot;
            e["mesh"] = MeshToJson(entry.mesh);
            entries.append(e);
        }
        g["entries"] = entries;
        groups.append(g);
    }
    out["groups"] = groups;
    return out;
}

// Adds the final line break here because PrintJson ends right after the last bracket, as its
// nested calls require.
std::string ModelJsonText(const Json::Value& value) {
    std::string out;
    PrintJson(value, 0, out);
    return out + "\n";
}

// Returns 0 on success, 1 when a file or its contents fail and 2 for wrong usage. A known action
// with the wrong number of arguments falls through to Usage.
int RunModel(const std::vector<std::string>& args) {
    if (args.size() == 3 && (args[0] == "build" || args[0] == "shapes")) {
        Json::Value spec;
        std::string error;
        ModelRecord model;
        std::vector<uint8_t> bytes;
        // Reading, converting and serialising all finish in memory before OUT is touched, so a bad
        // description leaves an existing OUT as it was. Each step runs only if the one before
        // succeeded, and `error` then holds the message of the step that failed.
        if (!ReadJsonFile(args[1], spec, error) ||
            !(args[0] == "build" ? ModelFromJson(spec, model, error) : ModelFromShapes(spec, model, error)) ||
            !Write(model, bytes, &error)) {
            std::fprintf(stderr, "larktool model: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // The string is built from a pair of iterators, so zero bytes inside the model data are
        // kept.
        if (!WriteFileBytes(args[2], std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "larktool model: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            // Messages go to stderr, since stdout carries the JSON and may be redirected into a
            // file.
            std::fprintf(stderr, "larktool model: cannot read %s\n", args[1].c_str());
            return 1;
        }
        ModelRecord model;
        std::string error;
        if (!Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), model, &error)) {
            std::fprintf(stderr, "larktool model: %s: not a model file: %s\n", args[1].c_str(),
                         error.c_str());
            return 1;
        }
        // The text is complete before the first character is printed, so a file that Read refuses
        // puts nothing on stdout.
        std::fputs(ModelJsonText(ModelToJson(model)).c_str(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace larktool
