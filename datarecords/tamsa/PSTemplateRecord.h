#pragma once
// A particle template record of a scene data file, as stored: the template's
// id and name and its emitters, each with a particle definition (keyframes
// and material block), an optional shape and its influences. The particle
// library builds live systems from it and the content tool dumps it; both go
// through this one reader. Every count is checked against the bytes left and
// capped, so a damaged record fails instead of reading past its end or
// allocating without bound.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

class StreamReader;

struct PSValue {
    // Value types a material property may hold.
    static constexpr std::uint16_t TYPE_DOUBLE = 2;
    static constexpr std::uint16_t TYPE_WORD_TEXT = 4;
    static constexpr std::uint16_t TYPE_INT = 8;

    kesto::String name;
    std::uint16_t type = TYPE_DOUBLE;
    double number = 0.0;    // TYPE_DOUBLE
    std::int32_t word = 0;  // TYPE_WORD_TEXT (its word) and TYPE_INT
    kesto::String text;     // TYPE_WORD_TEXT

    // The value as a number: the double, or the word of the other types.
    double AsNumber() const { return type == TYPE_DOUBLE ? number : static_cast<double>(word); }
};

// A property header (value type, value count) and the values read after it.
struct PSProperty {
    std::uint16_t type = PSValue::TYPE_WORD_TEXT;
    std::uint16_t count = 0;
    std::vector<PSValue> values;
};

struct PSPass {
    PSProperty uniforms;
    PSProperty textures;
    PSProperty blend;       // one value
    PSProperty doubleFace;  // one value
};

struct PSMaterial {
    PSProperty technique;  // one value
    std::vector<PSPass> passes;
};

struct PSKeyframe {
    std::uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB
    float velocityFactor = 1.0f;
    float width = 1.0f;
    float height = 1.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    float spin = 0.0f;  // radians per second
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

struct PSDefinition {
    float angleA = 0.0f;
    float angleB = 0.0f;
    std::uint8_t randomSpin = 0;
    std::uint32_t orientation = 0;  // 0, 1 or 2
    float factor = 1.0f;
    std::vector<PSKeyframe> keyframes;
    PSMaterial material;
};

struct PSShape {
    std::uint8_t tag = 0;  // 's' sphere, 'd' disk, anything else: none
    std::uint32_t duration = 0;
    std::uint32_t windowA = 0;
    std::uint32_t windowB = 0;
    std::uint8_t loop = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t count = 100;
    float speed = 1.0f;
    std::uint32_t fill = 0;
    float radius = 0.0f;
    float angle = 3.14159265f;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Fields by tag: 'b' a, b (floats 0, 1) and c, d (periods); 'f' and 'w'
// rotation (floats 0-3) and strength (4); 'g' strength (0); 'm' position
// (0-2), strength (3) and maximum acceleration (4). Any other tag has none.
struct PSInfluence {
    std::uint8_t tag = 0;
    float floats[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t periods[2] = {0, 0};
};

struct PSEmitter {
    PSDefinition definition;
    PSShape shape;
    std::vector<PSInfluence> influences;
};

struct PSTemplateRecord {
    // Caps on the counts a record may carry.
    static constexpr std::uint32_t kMaxEmitters = 64;
    static constexpr std::uint32_t kMaxKeyframes = 1024;
    static constexpr std::uint32_t kMaxPasses = 8;
    static constexpr std::uint32_t kMaxUniforms = 64;
    static constexpr std::uint32_t kMaxTextures = 8;
    static constexpr std::uint32_t kMaxInfluences = 32;
    static constexpr std::uint32_t kMaxOrientation = 2;
    static constexpr std::uint32_t kKeyframeBytes = 44;

    std::uint32_t id = 0;
    kesto::String name;
    std::vector<PSEmitter> emitters;

    // Reads one record (the part after the folder's 's' tag). False, with the
    // reader failed, for a short record, a count over its cap or beyond the
    // bytes left, an unknown value type or orientation mode; the record is
    // then incomplete and must be dropped.
    bool Read(StreamReader& in);

    static bool ReadEmitter(StreamReader& in, PSEmitter& out);
    static bool ReadDefinition(StreamReader& in, PSDefinition& out);
    static bool ReadMaterial(StreamReader& in, PSMaterial& out);
    static bool ReadShape(StreamReader& in, PSShape& out);
    static bool ReadInfluence(StreamReader& in, PSInfluence& out);
    // A header and `count` values of its type (at most `cap`).
    static bool ReadProperty(StreamReader& in, PSProperty& out, std::uint32_t cap);
    // A header and the one value that follows whatever its count says.
    static bool ReadSingle(StreamReader& in, PSProperty& out);
    static bool ReadValue(StreamReader& in, std::uint16_t type, PSValue& out);
};

}  // namespace tamsa
