/*
 * Turns a JSON description of a particle template into the binary record that PSTemplateRecord
 * reads, and a parsed record back into JSON. Going in, a RecordWriter walks the spec depth first
 * and writes the fields in the reader's order, checking them against the reader's own caps on the
 * way; text is stored as an index obtained from the caller's name function. Going out,
 * ParticleRecordJson uses the keys the writer looks up, so the reader, the writer and the dump
 * have to change together.
 */
#include "datarecords/tamsa/ParticleJson.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datarecords/tamsa/LoadContext.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace tamsa {

namespace {

// Number, Unsigned and Text only fetch and check a value, while Float and Floats also write it, so
// the order of the writing calls is the byte order of the record. The name function is held by
// reference and must outlive the writer.
class RecordWriter {
public:
    RecordWriter(const std::function<std::uint32_t(const std::string&)>& name, std::string& out)
        : m_name(name), m_out(out) {}

    bool Write(const Json::Value& spec);
    const std::string& Error() const { return m_error; }

private:
    // Only the first message is kept, so the innermost, most exact error survives when a caller
    // fails again on the way out.
    bool Fail(const std::string& message) {
        if (m_error.empty()) m_error = message;
        return false;
    }
    void U8(std::uint8_t v) { m_out.U8(v); }
    void U16(std::uint16_t v) { m_out.U16(v); }
    void U32(std::uint32_t v) { m_out.U32(v); }
    void F32(float v) { m_out.F32(v); }
    void F64(double v) { m_out.F64(v); }
    void Name(const std::string& text) { U32(m_name(text)); }

    bool Number(const Json::Value& object, const char* key, double fallback, double& out);
    bool Float(const Json::Value& object, const char* key, float fallback) {
        double v = 0;
        if (!Number(object, key, fallback, v)) return false;
        F32(static_cast<float>(v));
        return true;
    }
    bool Unsigned(const Json::Value& object, const char* key, std::uint32_t fallback, std::uint32_t& out);
    bool Floats(const Json::Value& object, const char* key, const float* fallback, unsigned count);
    bool Text(const Json::Value& value, const char* what, std::string& out);
    bool Emitter(const Json::Value& emitter);
    bool Keyframe(const Json::Value& keyframe);
    bool Material(const Json::Value& emitter);
    bool Shape(const Json::Value& shape);
    bool Influence(const Json::Value& influence);
    // A one-value property: header of `type` with count 1, then the value.
    void TextProperty(const std::string& text) {
        // Sixteen bytes in all: a 4-byte header, the index of an empty value name, a zero word and
        // the index of the text.
        U16(PSValue::TYPE_WORD_TEXT);
        U16(1);
        Name("");
        U32(0);
        Name(text);
    }

    const std::function<std::uint32_t(const std::string&)>& m_name;
    kesto::stream::ByteWriter m_out;
    std::string m_error;
};

// A const JsonCpp object gives null for an absent key, so absent and explicit null both take the
// fallback. Booleans count as 1 and 0; a string such as "2" is refused.
bool RecordWriter::Number(const Json::Value& object, const char* key, double fallback, double& out) {
    const Json::Value& value = object[key];
    if (value.isNull()) {
        out = fallback;
        return true;
    }
    if (value.isBool()) {
        out = value.asBool() ? 1.0 : 0.0;
        return true;
    }
    if (!value.isNumeric()) return Fail(std::string("\"") + key + "\" must be a number");
    out = value.asDouble();
    return true;
}

// Follows Number on null and booleans, but 4294967295 passes while -1 and 1.5 do not. The result
// is handed back unwritten, so callers can range-check it or reduce it to a byte first.
bool RecordWriter::Unsigned(const Json::Value& object, const char* key, std::uint32_t fallback,
                            std::uint32_t& out) {
    const Json::Value& value = object[key];
    if (value.isNull()) {
        out = fallback;
        return true;
    }
    if (value.isBool()) {
        out = value.asBool() ? 1 : 0;
        return true;
    }
    if (!value.isUInt()) return Fail(std::string("\"") + key + "\" must be an unsigned 32-bit number");
    out = value.asUInt();
    return true;
}

// An array of two where three are needed is an error; it is not filled up from the fallback.
// Elements are written as they are checked, so a bad third one fails with two floats already out.
bool RecordWriter::Floats(const Json::Value& object, const char* key, const float* fallback, unsigned count) {
    const Json::Value& value = object[key];
    if (value.isNull()) {
        for (unsigned i = 0; i < count; ++i) F32(fallback[i]);
        return true;
    }
    if (!value.isArray() || value.size() != count) {
        return Fail(std::string("\"") + key + "\" must be an array of " + std::to_string(count) + " numbers");
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!value[i].isNumeric()) return Fail(std::string("\"") + key + "\" must hold numbers");
        F32(static_cast<float>(value[i].asDouble()));
    }
    return true;
}

// Missing text becomes an empty string, so a caller that requires a value has to test for it, as
// Shape does by comparing the kind.
bool RecordWriter::Text(const Json::Value& value, const char* what, std::string& out) {
    if (value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString()) return Fail(std::string(what) + " must be a string");
    out = value.asString();
    return true;
}

// Writes a head of 10 bytes (id, name index, emitter count), then the emitters. These are checked
// only after the head is out, so a failure can leave a partial record behind.
bool RecordWriter::Write(const Json::Value& spec) {
    if (!spec.isObject()) return Fail("a particle template must be an object");
    std::uint32_t id = 0;
    std::string name;
    if (!Unsigned(spec, "id", 0, id) || !Text(spec["name"], "\"name\"", name)) return false;
    const Json::Value& emitters = spec["emitters"];
    if (!emitters.isNull() && !emitters.isArray()) return Fail("\"emitters\" must be an array");
    // Null has size 0 in JsonCpp, so a spec without emitters passes and stores a count of 0. The
    // cap of 64 also keeps the cast to 16 bits below lossless.
    if (emitters.size() > PSTemplateRecord::kMaxEmitters) return Fail("too many emitters");
    U32(id);
    Name(name);
    U16(static_cast<std::uint16_t>(emitters.size()));
    for (const Json::Value& emitter : emitters) {
        if (!Emitter(emitter)) return false;
    }
    return true;
}

// Follows ReadEmitter step by step: definition fields, keyframes, material, shape, influences.
// Flags are reduced to one byte, so a random_spin of 5 and one of true both store 1.
bool RecordWriter::Emitter(const Json::Value& emitter) {
    if (!emitter.isObject()) return Fail("an emitter must be an object");
    static const float kNoAngle[2] = {0.0f, 0.0f};
    std::uint32_t spin = 0;
    std::uint32_t orientation = 0;
    if (!Floats(emitter, "angle", kNoAngle, 2) || !Unsigned(emitter, "random_spin", 0, spin)) return false;
    U8(spin != 0 ? 1 : 0);
    if (!Unsigned(emitter, "orientation", 0, orientation)) return false;
    // The reader rejects a mode above 2 as well; refusing it here gives a message instead of a
    // record that cannot be loaded.
    if (orientation > PSTemplateRecord::kMaxOrientation) return Fail("\"orientation\" is 0, 1 or 2");
    U32(orientation);
    if (!Float(emitter, "factor", 1.0f)) return false;
    const Json::Value& keyframes = emitter["keyframes"];
    if (!keyframes.isNull() && !keyframes.isArray()) return Fail("\"keyframes\" must be an array");
    if (keyframes.size() > PSTemplateRecord::kMaxKeyframes) return Fail("too many keyframes");
    U32(keyframes.size());
    for (const Json::Value& keyframe : keyframes) {
        if (!Keyframe(keyframe)) return false;
    }
    if (!Material(emitter)) return false;

    const Json::Value& shape = emitter["shape"];
    if (shape.isNull()) {
        // The tag byte is written even without a shape, because ReadEmitter reads one every time.
        // Zero is neither 's' nor 'd', so no shape fields are expected after it.
        U8(0);
    } else if (!Shape(shape)) {
        return false;
    }
    const Json::Value& influences = emitter["influences"];
    if (!influences.isNull() && !influences.isArray()) return Fail("\"influences\" must be an array");
    if (influences.size() > PSTemplateRecord::kMaxInfluences) return Fail("too many influences");
    U32(influences.size());
    for (const Json::Value& influence : influences) {
        if (!Influence(influence)) return false;
    }
    return true;
}

// Emits the 44 bytes of kKeyframeBytes: color 4, velocity 4, size 8, pivot 8, spin 4 and uv 16.
bool RecordWriter::Keyframe(const Json::Value& keyframe) {
    if (!keyframe.isObject()) return Fail("a keyframe must be an object");
    const Json::Value& color = keyframe["color"];
    std::uint32_t argb = 0xFFFFFFFFu;
    // A string is read as hexadecimal with or without the prefix: "0x80FF0000" and "80FF0000" are
    // the same half-opaque red. An integer is taken as the packed value, and a missing color stays
    // opaque white.
    if (color.isString()) {
        const std::string text = color.asString();
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        // strtoul stops at the first character it cannot use, so "FF00GG" leaves end on a G and is
        // refused. Empty text needs its own test, because end is then at the terminator too.
        if (text.empty() || *end != '\0' || value > 0xFFFFFFFFul) return Fail("\"color\" must be 0xAARRGGBB");
        argb = static_cast<std::uint32_t>(value);
    } else if (color.isUInt()) {
        argb = color.asUInt();
    } else if (!color.isNull()) {
        return Fail("\"color\" must be 0xAARRGGBB");
    }
    static const float kSize[2] = {1.0f, 1.0f};
    static const float kPivot[2] = {0.5f, 0.5f};
    static const float kUv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    U32(argb);
    return Float(keyframe, "velocity", 1.0f) && Floats(keyframe, "size", kSize, 2) &&
           Floats(keyframe, "pivot", kPivot, 2) && Float(keyframe, "spin", 0.0f) &&
           Floats(keyframe, "uv", kUv, 4);
}

// Takes the whole emitter because technique and passes are keys of the emitter itself in the JSON.
// A pass with nothing set comes to 36 bytes: two empty headers of 4, a blend of 16 and a
// double_face of 12.
bool RecordWriter::Material(const Json::Value& emitter) {
    std::string technique;
    if (!Text(emitter["technique"], "\"technique\"", technique)) return false;
    TextProperty(technique);
    const Json::Value& passes = emitter["passes"];
    if (!passes.isNull() && !passes.isArray()) return Fail("\"passes\" must be an array");
    if (passes.size() > PSTemplateRecord::kMaxPasses) return Fail("too many passes");
    U16(static_cast<std::uint16_t>(passes.size()));
    for (const Json::Value& pass : passes) {
        if (!pass.isObject()) return Fail("a pass must be an object");
        const Json::Value& uniforms = pass["uniforms"];
        if (!uniforms.isNull() && !uniforms.isArray()) return Fail("\"uniforms\" must be an array");
        if (uniforms.size() > PSTemplateRecord::kMaxUniforms) return Fail("too many uniforms");
        // The header's type covers every value after it, so uniforms are all stored as doubles, 12
        // bytes each with the name index. An empty list still needs its header.
        U16(PSValue::TYPE_DOUBLE);
        U16(static_cast<std::uint16_t>(uniforms.size()));
        for (const Json::Value& uniform : uniforms) {
            std::string name;
            double value = 0;
            // If Text or Number has already failed, its message stays; the general one below shows
            // when the uniform is not an object.
            if (!uniform.isObject() || !Text(uniform["name"], "a uniform's \"name\"", name) ||
                !Number(uniform, "value", 0.0, value)) {
                return Fail("a uniform is {\"name\", \"value\"}");
            }
            Name(name);
            F64(value);
        }
        const Json::Value& textures = pass["textures"];
        if (!textures.isNull() && !textures.isArray()) return Fail("\"textures\" must be an array");
        if (textures.size() > PSTemplateRecord::kMaxTextures) return Fail("too many textures");
        U16(PSValue::TYPE_WORD_TEXT);
        U16(static_cast<std::uint16_t>(textures.size()));
        for (const Json::Value& texture : textures) {
            std::string text;
            if (!Text(texture, "a texture", text)) return false;
            // Only the text index carries data in a texture entry. Two textures take 4 + 2 * 12 =
            // 28 bytes with their header.
            Name("");
            U32(0);
            Name(text);
        }
        std::string blend;
        if (!Text(pass["blend"], "\"blend\"", blend)) return false;
        // Written even when blend is missing, since ReadSingle takes one value without looking at
        // the count.
        TextProperty(blend);
        std::uint32_t doubleFace = 0;
        if (!Unsigned(pass, "double_face", 0, doubleFace)) return false;
        U16(PSValue::TYPE_INT);
        U16(1);
        Name("");
        U32(doubleFace);
    }
    return true;
}

// Writes 62 bytes with the tag, in the field order of ReadShape. Kind and window must be given;
// the other keys have defaults.
bool RecordWriter::Shape(const Json::Value& shape) {
    if (!shape.isObject()) return Fail("a shape must be an object");
    std::string kind;
    if (!Text(shape["kind"], "\"kind\"", kind)) return false;
    if (kind != "sphere" && kind != "disk") return Fail("a shape's \"kind\" is \"sphere\" or \"disk\"");
    U8(kind == "sphere" ? 's' : 'd');
    std::uint32_t duration = 0;
    std::uint32_t loop = 0;
    std::uint32_t count = 0;
    std::uint32_t fill = 0;
    const Json::Value& window = shape["window"];
    if (!Unsigned(shape, "duration", 1000, duration)) return false;
    // A missing window is null and fails the array test; the elements are looked at only once the
    // size is known to be 2.
    if (!window.isArray() || window.size() != 2 || !window[0].isUInt() || !window[1].isUInt()) {
        return Fail("\"window\" must be [start, end] in milliseconds");
    }
    U32(duration);
    U32(window[0].asUInt());
    U32(window[1].asUInt());
    if (!Unsigned(shape, "loop", 0, loop)) return false;
    U8(loop != 0 ? 1 : 0);
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!Floats(shape, "position", kOrigin, 3) || !Unsigned(shape, "count", 100, count)) return false;
    U32(count);
    if (!Float(shape, "speed", 1.0f) || !Unsigned(shape, "fill", 0, fill)) return false;
    U32(fill);
    return Float(shape, "radius", 0.0f) && Float(shape, "angle", 3.14159265f) &&
           Floats(shape, "rotation", kIdentity, 4);
}

// Writes the tag byte, then the fields ReadInfluence expects for it. The order of the floats
// decides which index of PSInfluence::floats each lands in: a magnet's position goes to 0-2, its
// strength to 3 and max_acceleration to 4.
bool RecordWriter::Influence(const Json::Value& influence) {
    if (!influence.isObject()) return Fail("an influence must be an object");
    static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    // A raw tag takes precedence over kind and is written alone. ParticleRecordJson uses this key
    // for tags it has no name for, and ReadInfluence reads no fields after those.
    if (influence.isMember("tag")) {
        const Json::Value& tag = influence["tag"];
        if (!tag.isString() || tag.asString().size() != 1) return Fail("\"tag\" must be one character");
        U8(static_cast<std::uint8_t>(tag.asString()[0]));
        return true;
    }
    std::string kind;
    if (!Text(influence["kind"], "\"kind\"", kind)) return false;
    if (kind == "brownian") {
        U8('b');
        static const float kMagnitude[2] = {0.5f, 1.0f};
        const Json::Value& period = influence["period"];
        if (!Floats(influence, "magnitude", kMagnitude, 2)) return false;
        // The periods are integers, so Floats cannot supply their defaults.
        if (period.isNull()) {
            U32(500);
            U32(1000);
            return true;
        }
        if (!period.isArray() || period.size() != 2 || !period[0].isUInt() || !period[1].isUInt()) {
            return Fail("\"period\" must be [min, max] in milliseconds");
        }
        U32(period[0].asUInt());
        U32(period[1].asUInt());
        return true;
    }
    if (kind == "force" || kind == "wind") {
        U8(kind == "force" ? 'f' : 'w');
        return Floats(influence, "rotation", kIdentity, 4) && Float(influence, "strength", 1.0f);
    }
    if (kind == "gravity") {
        U8('g');
        return Float(influence, "strength", 9.81f);
    }
    if (kind == "magnet") {
        U8('m');
        return Floats(influence, "position", kOrigin, 3) && Float(influence, "strength", 1.0f) &&
               Float(influence, "max_acceleration", 100.0f);
    }
    return Fail("unknown influence kind \"" + kind + "\"");
}

Json::Value FloatArray(const float* values, unsigned count) {
    Json::Value out(Json::arrayValue);
    for (unsigned i = 0; i < count; ++i) out.append(static_cast<double>(values[i]));
    return out;
}

// A property with no value, or with a value of another type, gives an empty string instead of
// failing the dump.
std::string ValueText(const PSProperty& property) {
    if (property.values.empty() || property.values[0].type != PSValue::TYPE_WORD_TEXT) return std::string();
    return property.values[0].text.c_str();
}

}  // namespace

bool WriteParticleRecord(const Json::Value& spec,
                         const std::function<std::uint32_t(const std::string&)>& name, std::string& out,
                         std::string& error) {
    // The error text is set on failure only, so callers go by the return value and drop the output
    // when it is false.
    RecordWriter writer(name, out);
    if (writer.Write(spec)) return true;
    error = writer.Error();
    return false;
}

// A trip through the JSON and back need not give the same bytes: a random_spin of 5 comes out as
// true and is written as 1, and an integer uniform returns as a double.
Json::Value ParticleRecordJson(const PSTemplateRecord& record) {
    Json::Value out(Json::objectValue);
    out["id"] = record.id;
    if (record.name.length() != 0) out["name"] = record.name.c_str();
    Json::Value& emitters = out["emitters"];
    emitters = Json::Value(Json::arrayValue);
    for (const PSEmitter& emitter : record.emitters) {
        const PSDefinition& def = emitter.definition;
        Json::Value e(Json::objectValue);
        const float angles[2] = {def.angleA, def.angleB};
        e["angle"] = FloatArray(angles, 2);
        e["random_spin"] = def.randomSpin != 0;
        e["orientation"] = def.orientation;
        e["factor"] = static_cast<double>(def.factor);
        e["keyframes"] = Json::Value(Json::arrayValue);
        for (const PSKeyframe& k : def.keyframes) {
            Json::Value key(Json::objectValue);
            char color[16];
            // Eight digits keep a zero alpha in sight, as in 0x00FF8040; with prefix and
            // terminator that fills 11 of the 16 characters.
            std::snprintf(color, sizeof(color), "0x%08X", k.color);
            key["color"] = color;
            key["velocity"] = static_cast<double>(k.velocityFactor);
            const float size[2] = {k.width, k.height};
            const float pivot[2] = {k.pivotX, k.pivotY};
            const float uv[4] = {k.u0, k.v0, k.u1, k.v1};
            key["size"] = FloatArray(size, 2);
            key["pivot"] = FloatArray(pivot, 2);
            key["spin"] = static_cast<double>(k.spin);
            key["uv"] = FloatArray(uv, 4);
            e["keyframes"].append(key);
        }
        e["technique"] = ValueText(def.material.technique);
        e["passes"] = Json::Value(Json::arrayValue);
        for (const PSPass& pass : def.material.passes) {
            Json::Value p(Json::objectValue);
            p["uniforms"] = Json::Value(Json::arrayValue);
            for (const PSValue& value : pass.uniforms.values) {
                Json::Value u(Json::objectValue);
                u["name"] = value.name.c_str();
                u["value"] = value.AsNumber();
                p["uniforms"].append(u);
            }
            p["textures"] = Json::Value(Json::arrayValue);
            for (const PSValue& value : pass.textures.values) {
                p["textures"].append(value.type == PSValue::TYPE_WORD_TEXT ? value.text.c_str() : "");
            }
            p["blend"] = ValueText(pass.blend);
            p["double_face"] = pass.doubleFace.values.empty() ? 0.0 : pass.doubleFace.values[0].AsNumber();
            e["passes"].append(p);
        }
        const PSShape& shape = emitter.shape;
        // Without a shape the key is left out, which the writer turns back into a zero tag byte.
        if (shape.tag == 's' || shape.tag == 'd') {
            Json::Value s(Json::objectValue);
            s["kind"] = shape.tag == 's' ? "sphere" : "disk";
            s["duration"] = shape.duration;
            // The first lookup creates a null, which JsonCpp turns into an array on append, so no
            // array has to be set up.
            s["window"].append(shape.windowA);
            s["window"].append(shape.windowB);
            s["loop"] = shape.loop != 0;
            s["position"] = FloatArray(shape.position, 3);
            s["count"] = shape.count;
            s["speed"] = static_cast<double>(shape.speed);
            s["fill"] = shape.fill;
            s["radius"] = static_cast<double>(shape.radius);
            s["angle"] = static_cast<double>(shape.angle);
            s["rotation"] = FloatArray(shape.rotation, 4);
            e["shape"] = s;
        }
        e["influences"] = Json::Value(Json::arrayValue);
        for (const PSInfluence& influence : emitter.influences) {
            Json::Value i(Json::objectValue);
            // The tag decides what an index means: strength is at 4 for force and wind, 0 for
            // gravity and 3 for magnet.
            const float* f = influence.floats;
            switch (influence.tag) {
                case 'b':
                    i["kind"] = "brownian";
                    i["magnitude"] = FloatArray(f, 2);
                    i["period"].append(influence.periods[0]);
                    i["period"].append(influence.periods[1]);
                    break;
                case 'f':
                case 'w':
                    i["kind"] = influence.tag == 'f' ? "force" : "wind";
                    i["rotation"] = FloatArray(f, 4);
                    i["strength"] = static_cast<double>(f[4]);
                    break;
                case 'g':
                    i["kind"] = "gravity";
                    i["strength"] = static_cast<double>(f[0]);
                    break;
                case 'm':
                    i["kind"] = "magnet";
                    i["position"] = FloatArray(f, 3);
                    i["strength"] = static_cast<double>(f[3]);
                    i["max_acceleration"] = static_cast<double>(f[4]);
                    break;
                default:
                    i["tag"] = std::string(1, static_cast<char>(influence.tag));
                    break;
            }
            e["influences"].append(i);
        }
        emitters.append(e);
    }
    return out;
}

// Keeps the whole parsed record and copies out the id and name. On failure these two keep their
// old values, while m_record may be partly filled.
bool RecordTemplate::Load(LoadContext& context) {
    if (!m_record.Read(context.in)) return false;
    m_id = m_record.id;
    m_name = m_record.name;
    return true;
}

}  // namespace tamsa
