/*
 * Converts animation files to and from JSON and runs the command that does so. Building descends
 * from nodes and material layers to tracks, keys and single values; dumping walks the same tree in
 * the other direction. The track templates work on any key type and leave its number formats to
 * Codec<K>. Readers stop at the first problem and report it with the path of the entry, such as
 * nodes[2].position.keys[0].time, and their callers pass that failure straight up. A node's flags
 * must be read before its rotation, because they choose which of two rotation tracks is filled.
 */
#include "tools/larktool/AnimVerb.h"

#include <cstdio>
#include <initializer_list>

#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationUtil.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using namespace kesto::anim;

namespace {

// The array must hold exactly count entries, so out needs room for that many floats. On failure
// out may be partly filled; the callers give it a local array and drop it.
bool ReadFloats(const Json::Value& v, unsigned count, float* out, const std::string& path,
                std::string& error) {
    if (!v.isArray() || v.size() != count)
        return Fail(error, path, "expected " + std::to_string(count) + " numbers");
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) return Fail(error, path, "expected " + std::to_string(count) + " numbers");
        out[i] = v[i].asFloat();
    }
    return true;
}

bool ReadInt16(const Json::Value& v, int16_t& out, const std::string& path, std::string& error) {
    // The isInt test comes first because jsoncpp's asInt throws on a value it cannot convert. With
    // the range checked here, the cast below cannot change the number: 32767 passes and 32768 is
    // refused.
    if (!v.isInt() || v.asInt() < -32768 || v.asInt() > 32767)
        return Fail(error, path, "expected an integer of 16 bits");
    out = static_cast<int16_t>(v.asInt());
    return true;
}

bool ReadInt16s(const Json::Value& v, unsigned count, int16_t* out, const std::string& path,
                std::string& error) {
    if (!v.isArray() || v.size() != count)
        return Fail(error, path, "expected " + std::to_string(count) + " integers");
    for (unsigned i = 0; i < count; ++i) {
        // A bad element is reported under the path of the whole array, without its index.
        if (!ReadInt16(v[i], out[i], path, error)) return false;
    }
    return true;
}

bool EncodeUVs(const float* values, unsigned count, int16_t* out, const std::string& path,
               std::string& error) {
    for (unsigned i = 0; i < count; ++i) {
        // EncodeUV judges the range and writes the stored integer; a refusal becomes an error for
        // the whole value.
        if (!EncodeUV(values[i], out[i])) return Fail(error, path, "texture value out of range (-8 to 8)");
    }
    return true;
}

// Floats passed in widen to double without loss.
Json::Value Array(std::initializer_list<double> values) {
    Json::Value a(Json::arrayValue);
    for (double v : values) a.append(v);
    return a;
}

Json::Value IntArray(std::initializer_list<int> values) {
    Json::Value a(Json::arrayValue);
    for (int v : values) a.append(v);
    return a;
}

// JSON forms of each stored kind: "value" (decoded) and, for 16-bit kinds, "raw".
template <class K>
struct Codec;

// Every Codec offers the same five members, which ReadStored and TrackToJson use without knowing
// the key type. A new kind of key needs its own specialisation with all five, since the primary
// template has no body.
template <>
struct Codec<PosKeyFrame> {
    static constexpr bool kHasRaw = false;
    static bool FromValue(const Json::Value& v, PosKeyFrame& k, const std::string& path, std::string& error) {
        float f[3];
        if (!ReadFloats(v, 3, f, path, error)) return false;
        k = PosKeyFrame{f[0], f[1], f[2]};
        return true;
    }
    // ReadStored calls FromRaw without asking kHasRaw, so a position track with "raw" or "initRaw"
    // ends here with a clear message instead of having that member passed over.
    static bool FromRaw(const Json::Value&, PosKeyFrame&, const std::string& path, std::string& error) {
        return Fail(error, path, "positions have no raw form");
    }
    static Json::Value ToValue(const PosKeyFrame& k) { return Array({k.x, k.y, k.z}); }
    // TrackToJson tests kHasRaw with a plain if, so its call to ToRaw is compiled for positions
    // too. This function must therefore exist, though it is not reached there.
    static Json::Value ToRaw(const PosKeyFrame&) { return Json::Value(); }
};

// The JSON form matches that of positions, but scales are a type of their own, so they need a
// separate specialisation and error text.
template <>
struct Codec<ScaleKeyFrame> {
    static constexpr bool kHasRaw = false;
    static bool FromValue(const Json::Value& v, ScaleKeyFrame& k, const std::string& path,
                          std::string& error) {
        float f[3];
        if (!ReadFloats(v, 3, f, path, error)) return false;
        k = ScaleKeyFrame{f[0], f[1], f[2]};
        return true;
    }
    static bool FromRaw(const Json::Value&, ScaleKeyFrame&, const std::string& path, std::string& error) {
        return Fail(error, path, "scales have no raw form");
    }
    static Json::Value ToValue(const ScaleKeyFrame& k) { return Array({k.x, k.y, k.z}); }
    static Json::Value ToRaw(const ScaleKeyFrame&) { return Json::Value(); }
};

Json::Value QuaternionJson(const kesto::core::Quaternion& q) {
    return Array({q.x, q.y, q.z, q.w});
}

// In both forms the components run x, y, z, w; "value" holds them as decoded numbers and "raw" as
// the stored 16-bit integers.
template <>
struct Codec<RotKeyFrame> {
    static constexpr bool kHasRaw = true;
    static bool FromValue(const Json::Value& v, RotKeyFrame& k, const std::string& path, std::string& error) {
        float f[4];
        if (!ReadFloats(v, 4, f, path, error)) return false;
        // The components are handed over as given, with no normalising here. A component of 2, for
        // instance, lies outside -1 to 1 and is reported as an error.
        if (!EncodeRotation(kesto::core::Quaternion(f[0], f[1], f[2], f[3]), k)) {
            return Fail(error, path, "rotation component out of range (-1 to 1)");
        }
        return true;
    }
    static bool FromRaw(const Json::Value& v, RotKeyFrame& k, const std::string& path, std::string& error) {
        int16_t s[4];
        if (!ReadInt16s(v, 4, s, path, error)) return false;
        k = RotKeyFrame{s[0], s[1], s[2], s[3]};
        return true;
    }
    static Json::Value ToValue(const RotKeyFrame& k) { return QuaternionJson(Decode(k)); }
    static Json::Value ToRaw(const RotKeyFrame& k) { return IntArray({k.x, k.y, k.z, k.w}); }
};

// The two forms differ in length here: "value" is a quaternion of four numbers, while "raw" is the
// three stored integers. Four raw integers, valid for an uncompressed rotation, are refused for a
// compressed one.
template <>
struct Codec<CompressedRotKeyFrame> {
    static constexpr bool kHasRaw = true;
    static bool FromValue(const Json::Value& v, CompressedRotKeyFrame& k, const std::string& path,
                          std::string& error) {
        float f[4];
        if (!ReadFloats(v, 4, f, path, error)) return false;
        if (!CompressRotation(kesto::core::Quaternion(f[0], f[1], f[2], f[3]), k)) {
            return Fail(error, path, "rotation component out of range (-1 to 1)");
        }
        return true;
    }
    static bool FromRaw(const Json::Value& v, CompressedRotKeyFrame& k, const std::string& path,
                        std::string& error) {
        int16_t s[3];
        if (!ReadInt16s(v, 3, s, path, error)) return false;
        k = CompressedRotKeyFrame{s[0], s[1], s[2]};
        return true;
    }
    static Json::Value ToValue(const CompressedRotKeyFrame& k) { return QuaternionJson(Decode(k)); }
    static Json::Value ToRaw(const CompressedRotKeyFrame& k) { return IntArray({k.s0, k.s1, k.s2}); }
};

// Texture offset and scale share one form: two values over 4096.
template <class K>
struct UVPairCodec {
    // K must be buildable from two 16-bit integers, name them u and v, and have a Decode that
    // yields a Vector2f.
    static constexpr bool kHasRaw = true;
    static bool FromValue(const Json::Value& v, K& k, const std::string& path, std::string& error) {
        float f[2];
        int16_t s[2];
        // The order matters: EncodeUVs may read f only once ReadFloats has filled it, and the
        // short circuit ensures that.
        if (!ReadFloats(v, 2, f, path, error) || !EncodeUVs(f, 2, s, path, error)) return false;
        k = K{s[0], s[1]};
        return true;
    }
    static bool FromRaw(const Json::Value& v, K& k, const std::string& path, std::string& error) {
        int16_t s[2];
        if (!ReadInt16s(v, 2, s, path, error)) return false;
        k = K{s[0], s[1]};
        return true;
    }
    static Json::Value ToValue(const K& k) {
        const kesto::core::Vector2f d = Decode(k);
        return Array({d.x, d.y});
    }
    static Json::Value ToRaw(const K& k) { return IntArray({k.u, k.v}); }
};

// Inheriting the static members lets Codec<K> find the shared pair code under the name the track
// templates use.
template <>
struct Codec<UVPosKeyFrame> : UVPairCodec<UVPosKeyFrame> {};
template <>
struct Codec<UVScaleKeyFrame> : UVPairCodec<UVScaleKeyFrame> {};

template <>
struct Codec<UVRotKeyFrame> {
    static constexpr bool kHasRaw = true;
    static bool FromValue(const Json::Value& v, UVRotKeyFrame& k, const std::string& path,
                          std::string& error) {
        if (!v.isNumeric()) return Fail(error, path, "expected a number");
        const float f = v.asFloat();
        // A single angle has no array around it in JSON, so it is passed to the array helper as an
        // array of one, which keeps the range check and message the same as for pairs.
        return EncodeUVs(&f, 1, &k.r, path, error);
    }
    static bool FromRaw(const Json::Value& v, UVRotKeyFrame& k, const std::string& path, std::string& error) {
        return ReadInt16(v, k.r, path, error);
    }
    static Json::Value ToValue(const UVRotKeyFrame& k) { return Json::Value(static_cast<double>(Decode(k))); }
    static Json::Value ToRaw(const UVRotKeyFrame& k) { return Json::Value(static_cast<int>(k.r)); }
};

// A value given as "raw" (wins) or as "value"; `rawName`/`valueName` name the members.
template <class K>
bool ReadStored(const Json::Value& obj, const char* valueName, const char* rawName, K& out,
                const std::string& path, std::string& error) {
    // When the raw member is present the other one is not even looked at, so a mistake in it goes
    // unreported. Since a dump prints both, editing just "value" of a dumped rotation key changes
    // nothing until its "raw" is removed.
    if (obj.isMember(rawName)) return Codec<K>::FromRaw(obj[rawName], out, path + "." + rawName, error);
    if (obj.isMember(valueName))
        return Codec<K>::FromValue(obj[valueName], out, path + "." + valueName, error);
    return Fail(error, path, std::string("missing \"") + valueName + "\"");
}

// Fills one track from its JSON, either with keys or with a single initial value. Keys are
// appended, so the track must arrive empty, which holds because AnimFromJson starts from a fresh
// AnimationFile.
template <class K>
bool TrackFromJson(const Json::Value& spec, const std::string& path, StoredTrack<K>& track,
                   std::string& error) {
    if (spec.isNull()) return true;  // the default initial value
    if (!CheckMembers(spec, path, {"keys", "init", "initRaw"}, error)) return false;
    // Without keys, an initial value is required: an empty object {} fails, while leaving the
    // whole track out is accepted above.
    if (!spec.isMember("keys")) return ReadStored(spec, "init", "initRaw", track.init, path, error);
    if (spec.isMember("init") || spec.isMember("initRaw")) {
        return Fail(error, path, "a track has keys or an initial value, not both");
    }
    const Json::Value& keys = spec["keys"];
    if (!keys.isArray()) return Fail(error, path + ".keys", "expected an array");
    // Keeps the key count within 16 bits.
    if (keys.size() > 65535) return Fail(error, path + ".keys", "more than 65535 keys");
    uint32_t previous = 0;
    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
        const std::string keyPath = path + ".keys[" + std::to_string(i) + "]";
        const Json::Value& key = keys[i];
        if (!CheckMembers(key, keyPath, {"time", "step", "value", "raw"}, error)) return false;
        // A missing time reads as null, which is not an unsigned integer, so every key must give
        // its time. A missing step is allowed and counts as false.
        if (!key["time"].isUInt()) return Fail(error, keyPath + ".time", "expected milliseconds");
        if (!key["step"].isNull() && !key["step"].isBool())
            return Fail(error, keyPath + ".step", "expected true or false");
        const uint32_t ms = key["time"].asUInt();
        uint16_t stored = 0;
        // The time and the step flag are packed together into one 16-bit word; KeyTimeMs and
        // IsStepKey take them apart again in TrackToJson.
        if (!EncodeKeyTime(ms, key["step"].asBool(), stored)) {
            return Fail(error, keyPath + ".time",
                        "must be a multiple of 8 up to " + std::to_string(kMaxKeyTimeMs));
        }
        // Equal times are allowed: 0, 80, 80 passes, but 0, 80, 72 fails at the third key. The
        // first key is compared with 0 and so cannot fail.
        if (ms < previous) return Fail(error, keyPath + ".time", "key times must not decrease");
        previous = ms;
        K value;
        if (!ReadStored(key, "value", "raw", value, keyPath, error)) return false;
        // Time and value are appended together, after every check on the key has passed. This
        // keeps the two arrays the same length, which TrackToJson relies on when it reads both
        // with one index.
        track.sequence.times.push_back(stored);
        track.sequence.keys.push_back(value);
    }
    return true;
}

// A track without keys is written as its initial value. So "keys": [] in a description comes back
// from a dump as "init" with the track's default value, not as an empty array.
template <class K>
Json::Value TrackToJson(const StoredTrack<K>& track) {
    Json::Value out(Json::objectValue);
    if (track.KeyCount() == 0) {
        out["init"] = Codec<K>::ToValue(track.init);
        if (Codec<K>::kHasRaw) out["initRaw"] = Codec<K>::ToRaw(track.init);
        return out;
    }
    Json::Value keys(Json::arrayValue);
    for (uint32_t i = 0; i < track.KeyCount(); ++i) {
        Json::Value key(Json::objectValue);
        const uint16_t stored = track.sequence.times[i];
        key["time"] = KeyTimeMs(stored);
        // Written only when set, because the reader takes a missing step as false.
        if (IsStepKey(stored)) key["step"] = true;
        key["value"] = Codec<K>::ToValue(track.sequence.keys[i]);
        if (Codec<K>::kHasRaw) key["raw"] = Codec<K>::ToRaw(track.sequence.keys[i]);
        keys.append(key);
    }
    out["keys"] = keys;
    return out;
}

bool NameFromJson(const Json::Value& v, const std::string& path, kesto::String& out, std::string& error) {
    // A missing name reads as null and fails here, so nodes and materials must both have one; an
    // empty string is accepted.
    if (!v.isString()) return Fail(error, path, "expected a string");
    const std::string text = v.asString();
    if (text.size() > 65535) return Fail(error, path, "longer than 65535 bytes");
    out = kesto::String(text);
    return true;
}

// Reads the flags first, then "compressed", then the tracks. Moving the rotation ahead of the
// flags would fill the wrong rotation track.
bool NodeFromJson(const Json::Value& spec, const std::string& path, NodeTracks& node, std::string& error) {
    if (!CheckMembers(spec, path, {"name", "flags", "compressed", "position", "rotation", "scale"}, error)) {
        return false;
    }
    if (!NameFromJson(spec["name"], path + ".name", node.name, error)) return false;
    if (spec.isMember("flags")) {
        // The range test comes before the cast to one byte, which would otherwise turn 256 into 0.
        if (!spec["flags"].isUInt() || spec["flags"].asUInt() > 255)
            return Fail(error, path + ".flags", "expected 0 to 255");
        node.flags = static_cast<uint8_t>(spec["flags"].asUInt());
    }
    if (spec.isMember("compressed")) {
        if (!spec["compressed"].isBool()) return Fail(error, path + ".compressed", "expected true or false");
        // Overrides just the compression bit and keeps the other flags. With "flags" at 0 and
        // "compressed" true, the result is kCompressedRotationFlag alone; without "compressed",
        // the bit given in "flags" stands.
        node.flags = spec["compressed"].asBool() ? (node.flags | kCompressedRotationFlag)
                                                 : (node.flags & ~kCompressedRotationFlag);
    }
    if (!TrackFromJson(spec["position"], path + ".position", node.position, error)) return false;
    // One of the two rotation tracks is filled and the other keeps its defaults. The choice also
    // decides whether "raw" needs three integers or four.
    const bool rotationOk =
        node.IsCompressed()
            ? TrackFromJson(spec["rotation"], path + ".rotation", node.compressedRotation, error)
            : TrackFromJson(spec["rotation"], path + ".rotation", node.rotation, error);
    return rotationOk && TrackFromJson(spec["scale"], path + ".scale", node.scale, error);
}

bool MaterialFromJson(const Json::Value& spec, const std::string& path, MaterialTracks& material,
                      std::string& error) {
    if (!CheckMembers(spec, path, {"name", "layers"}, error)) return false;
    if (!NameFromJson(spec["name"], path + ".name", material.name, error)) return false;
    const Json::Value& layers = spec["layers"];
    // A material may leave out its layers and then has none.
    if (layers.isNull()) return true;
    if (!layers.isArray() || layers.size() > 32767)
        return Fail(error, path + ".layers", "expected an array of up to 32767");
    material.layers.resize(layers.size());
    for (Json::ArrayIndex i = 0; i < layers.size(); ++i) {
        const std::string layerPath = path + ".layers[" + std::to_string(i) + "]";
        // The vector got its final size above, so this reference stays valid while the layer's
        // tracks are read.
        MaterialLayerTracks& layer = material.layers[i];
        // The chain stops at the first failure, so error keeps the message of the entry that
        // caused it.
        if (!CheckMembers(layers[i], layerPath, {"offset", "rotation", "scale"}, error) ||
            !TrackFromJson(layers[i]["offset"], layerPath + ".offset", layer.offset, error) ||
            !TrackFromJson(layers[i]["rotation"], layerPath + ".rotation", layer.rotation, error) ||
            !TrackFromJson(layers[i]["scale"], layerPath + ".scale", layer.scale, error)) {
            return false;
        }
    }
    return true;
}

// Returns 2 for a wrong command line, apart from the 1 that RunAnim returns when a file cannot be
// read, parsed or written.
int Usage() {
    std::fprintf(stderr, "usage: larktool anim build SPEC.json OUT.anim | larktool anim dump FILE.anim\n");
    return 2;
}

}  // namespace

bool AnimFromJson(const Json::Value& spec, AnimationFile& out, std::string& error) {
    // Clears whatever the caller's object held, since the track readers append. After a failure
    // out may be half filled and should not be used.
    out = AnimationFile();
    if (!CheckMembers(spec, "animation", {"header", "nodes", "materials"}, error)) return false;
    if (spec.isMember("header")) {
        if (!spec["header"].isUInt()) return Fail(error, "header", "expected an unsigned 32-bit number");
        out.headerWord = spec["header"].asUInt();
    }
    const Json::Value& nodes = spec["nodes"];
    if (!nodes.isNull() && (!nodes.isArray() || nodes.size() > 32767)) {
        return Fail(error, "nodes", "expected an array of up to 32767");
    }
    // A missing list is null, whose size is 0 in jsoncpp, so the resize leaves no nodes and the
    // loop does not run. Materials work the same way.
    out.nodes.resize(nodes.size());
    for (Json::ArrayIndex i = 0; i < nodes.size(); ++i) {
        if (!NodeFromJson(nodes[i], "nodes[" + std::to_string(i) + "]", out.nodes[i], error)) return false;
    }
    const Json::Value& materials = spec["materials"];
    if (!materials.isNull() && (!materials.isArray() || materials.size() > 32767)) {
        return Fail(error, "materials", "expected an array of up to 32767");
    }
    out.materials.resize(materials.size());
    for (Json::ArrayIndex i = 0; i < materials.size(); ++i) {
        if (!MaterialFromJson(materials[i], "materials[" + std::to_string(i) + "]", out.materials[i],
                              error)) {
            return false;
        }
    }
    return true;
}

Json::Value AnimToJson(const AnimationFile& file) {
    Json::Value out(Json::objectValue);
    out["header"] = file.headerWord;
    Json::Value nodes(Json::arrayValue);
    for (const NodeTracks& node : file.nodes) {
        Json::Value n(Json::objectValue);
        n["name"] = node.name.c_str();
        // Both the whole flags byte and the compression state are written. On reading,
        // "compressed" is applied after "flags", so somebody editing the dump has to change
        // "compressed" to switch the form.
        n["flags"] = static_cast<unsigned>(node.flags);
        n["compressed"] = node.IsCompressed();
        n["position"] = TrackToJson(node.position);
        n["rotation"] =
            node.IsCompressed() ? TrackToJson(node.compressedRotation) : TrackToJson(node.rotation);
        n["scale"] = TrackToJson(node.scale);
        nodes.append(n);
    }
    out["nodes"] = nodes;
    Json::Value materials(Json::arrayValue);
    for (const MaterialTracks& material : file.materials) {
        Json::Value m(Json::objectValue);
        m["name"] = material.name.c_str();
        Json::Value layers(Json::arrayValue);
        for (const MaterialLayerTracks& layer : material.layers) {
            Json::Value l(Json::objectValue);
            l["offset"] = TrackToJson(layer.offset);
            l["rotation"] = TrackToJson(layer.rotation);
            l["scale"] = TrackToJson(layer.scale);
            layers.append(l);
        }
        m["layers"] = layers;
        materials.append(m);
    }
    out["materials"] = materials;
    return out;
}

// Returns the exit code: 0 for success, 1 for a failed conversion, 2 for a command line that fits
// neither form.
int RunAnim(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::string error;
        AnimationFile file;
        if (!ReadJsonFile(args[1], spec, error) || !AnimFromJson(spec, file, error)) {
            std::fprintf(stderr, "larktool anim: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // The file is built in memory first, so the output path is not touched if the description
        // is bad or Write fails.
        kesto::stream::MemoryStream out;
        // The string is made from pointer and size, because the binary data may contain zero
        // bytes.
        if (!file.Write(out) ||
            !WriteFileBytes(args[2], std::string(reinterpret_cast<const char*>(out.GetData()), out.Size()))) {
            std::fprintf(stderr, "larktool anim: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool anim: cannot read %s\n", args[1].c_str());
            return 1;
        }
        kesto::stream::MemLinkStream in(static_cast<const void*>(bytes.data()),
                                        static_cast<uint32_t>(bytes.size()), kesto::String(args[1]));
        AnimationFile file;
        if (!file.Read(in)) {
            std::fprintf(stderr, "larktool anim: %s: not an animation file, or cut short\n", args[1].c_str());
            return 1;
        }
        // Extra bytes are reported but do not fail the dump. With a size of 1000 and a read
        // position of 990, the notice says 10 bytes; the JSON holds nothing of them. It goes to
        // standard error, so redirected JSON stays valid.
        if (in.Tell() != in.Size()) {
            std::fprintf(stderr, "larktool anim: %s: %u bytes after the last track ignored\n",
                         args[1].c_str(), in.Size() - in.Tell());
        }
        std::fputs(WriteJson(AnimToJson(file)).c_str(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace larktool
