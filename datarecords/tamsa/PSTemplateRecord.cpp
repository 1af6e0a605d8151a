/*
 * Parses one particle template record from the stream, top down: Read takes the head, then each
 * level reads its fixed fields, checks a count, sizes a vector and hands the elements to the
 * reader one level below. Fields carry no labels, so the order of the reads is the format itself.
 * A count is held against its cap and the bytes left before a vector is sized to it, and a failure
 * at any level returns false straight up the chain.
 */
#include "datarecords/tamsa/PSTemplateRecord.h"

#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

// Smallest encodings, for checking counts against the bytes left.
constexpr std::uint32_t kMinValueBytes = 4 + 4;     // name index and a 32-bit payload
constexpr std::uint32_t kMinPropertyBytes = 2 + 2;  // header alone
// Two empty headers for uniforms and textures, then blend and doubleFace with one value each: 8 +
// 2 * 12 = 32.
constexpr std::uint32_t kMinPassBytes = 2 * 4 + 2 * (4 + kMinValueBytes);
// The fixed definition fields with the keyframe count take 21 bytes, technique 12, the pass count
// 2, the shape tag 1 and the influence count 4: 40 in all.
constexpr std::uint32_t kMinEmitterBytes =
    4 + 4 + 1 + 4 + 4 + 4 + kMinPropertyBytes + kMinValueBytes + 2 + 1 + 4;

}  // namespace

bool PSTemplateRecord::Read(StreamReader& in) {
    kesto::core::MemTagScope tag("Tamsa_pstemplate");
    std::uint32_t nameIndex = 0;
    std::uint16_t count = 0;
    if (!in.U32(id) || !in.ReadNameIndex(nameIndex) || !in.U16(count)) return false;
    name = in.NameAt(nameIndex);
    if (count > kMaxEmitters || !in.CanHold(count, kMinEmitterBytes)) return in.Fail();
    emitters.assign(count, PSEmitter());
    for (PSEmitter& emitter : emitters) {
        if (!ReadEmitter(in, emitter)) return false;
    }
    return true;
}

bool PSTemplateRecord::ReadEmitter(StreamReader& in, PSEmitter& out) {
    if (!ReadDefinition(in, out.definition)) return false;
    std::uint8_t shapeTag = 0;
    if (!in.U8(shapeTag)) return false;
    out.shape = PSShape();
    // Any other tag leaves the default shape and takes no further bytes, so the influence count
    // follows directly.
    if (shapeTag == 's' || shapeTag == 'd') {
        out.shape.tag = shapeTag;
        if (!ReadShape(in, out.shape)) return false;
    }
    std::uint32_t count = 0;
    if (!in.U32(count)) return false;
    // The smallest influence is a lone tag byte, hence the 1.
    if (count > kMaxInfluences || !in.CanHold(count, 1)) return in.Fail();
    out.influences.assign(count, PSInfluence());
    for (PSInfluence& influence : out.influences) {
        if (!ReadInfluence(in, influence)) return false;
    }
    return true;
}

bool PSTemplateRecord::ReadDefinition(StreamReader& in, PSDefinition& out) {
    std::uint32_t count = 0;
    if (!in.F32(out.angleA) || !in.F32(out.angleB) || !in.U8(out.randomSpin) || !in.U32(out.orientation) ||
        !in.F32(out.factor) || !in.U32(count)) {
        return false;
    }
    if (out.orientation > kMaxOrientation) return in.Fail();
    if (count > kMaxKeyframes || !in.CanHold(count, kKeyframeBytes)) return in.Fail();
    out.keyframes.assign(count, PSKeyframe());
    // Eleven 4-byte fields make up kKeyframeBytes; a field added here means changing that constant
    // too.
    for (PSKeyframe& k : out.keyframes) {
        if (!in.U32(k.color) || !in.F32(k.velocityFactor) || !in.F32(k.width) || !in.F32(k.height) ||
            !in.F32(k.pivotX) || !in.F32(k.pivotY) || !in.F32(k.spin) || !in.F32(k.u0) || !in.F32(k.v0) ||
            !in.F32(k.u1) || !in.F32(k.v1)) {
            return false;
        }
    }
    return ReadMaterial(in, out.material);
}

bool PSTemplateRecord::ReadMaterial(StreamReader& in, PSMaterial& out) {
    std::uint16_t passCount = 0;
    if (!ReadSingle(in, out.technique) || !in.U16(passCount)) return false;
    if (passCount > kMaxPasses || !in.CanHold(passCount, kMinPassBytes)) return in.Fail();
    out.passes.assign(passCount, PSPass());
    for (PSPass& pass : out.passes) {
        if (!ReadProperty(in, pass.uniforms, kMaxUniforms) ||
            !ReadProperty(in, pass.textures, kMaxTextures) || !ReadSingle(in, pass.blend) ||
            !ReadSingle(in, pass.doubleFace)) {
            return false;
        }
    }
    return true;
}

bool PSTemplateRecord::ReadShape(StreamReader& in, PSShape& out) {
    return in.U32(out.duration) && in.U32(out.windowA) && in.U32(out.windowB) && in.U8(out.loop) &&
           in.F32s(out.position, 3) && in.U32(out.count) && in.F32(out.speed) && in.U32(out.fill) &&
           in.F32(out.radius) && in.F32(out.angle) && in.F32s(out.rotation, 4);
}

// No length is stored, so the tag alone fixes how far to read: 16 bytes after 'b', 20 after 'f',
// 'm' and 'w', 4 after 'g'. A wrong size here would shift everything that follows.
bool PSTemplateRecord::ReadInfluence(StreamReader& in, PSInfluence& out) {
    if (!in.U8(out.tag)) return false;
    switch (out.tag) {
        case 'b':
            return in.F32s(out.floats, 2) && in.U32(out.periods[0]) && in.U32(out.periods[1]);
        case 'f':
        case 'm':
        case 'w':
            return in.F32s(out.floats, 5);
        case 'g':
            return in.F32(out.floats[0]);
        default:
            return true;  // the tag alone
    }
}

// The values have no type of their own in the stream; the header's type is passed to each
// ReadValue. A count of 0 is valid and leaves the list empty.
bool PSTemplateRecord::ReadProperty(StreamReader& in, PSProperty& out, std::uint32_t cap) {
    if (!in.U16(out.type) || !in.U16(out.count)) return false;
    if (out.count > cap || !in.CanHold(out.count, kMinValueBytes)) return in.Fail();
    out.values.assign(out.count, PSValue());
    for (PSValue& value : out.values) {
        if (!ReadValue(in, out.type, value)) return false;
    }
    return true;
}

bool PSTemplateRecord::ReadSingle(StreamReader& in, PSProperty& out) {
    if (!in.U16(out.type) || !in.U16(out.count)) return false;
    out.values.assign(1, PSValue());
    return ReadValue(in, out.type, out.values[0]);
}

// Resets the value first, so the fields its type does not use hold their defaults. After the
// 4-byte name index, a double takes 8 bytes, a word with text 8 and an int 4.
bool PSTemplateRecord::ReadValue(StreamReader& in, std::uint16_t type, PSValue& out) {
    out = PSValue();
    out.type = type;
    if (!in.ReadName(out.name)) return false;
    switch (type) {
        case PSValue::TYPE_DOUBLE:
            return in.F64(out.number);
        case PSValue::TYPE_WORD_TEXT:
            return in.I32(out.word) && in.ReadName(out.text);
        case PSValue::TYPE_INT:
            return in.I32(out.word);
        default:
            // Other value kinds belong to other records.
            return in.Fail();
    }
}

}  // namespace tamsa
