/*
 * Holds one typed shader parameter together with its limits. An int or float lives in m_value,
 * with limits in m_min and m_max; larger types live in a heap buffer the uniform owns, sized from
 * kTypes. SetType has to come first, since it allocates the buffer and sets the default limits;
 * ReadValue then fills in value and limits from text. Later writes through the setters or
 * assignment need a matching type, are clamped where the type has limits, and raise m_version.
 */
#include "renderer/ShaderUniform.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "master_libs/Kesto/core/CiString.h"
#include "renderer/Driver.h"

namespace kesto {
namespace video {

namespace {

constexpr std::int32_t kIntMin = -2147483640;  // 8 above the smallest int
constexpr std::int32_t kIntMax = 2147483640;   // 7 below the largest int
constexpr float kFloatLimit = 1e8f;
constexpr float kTolerance = 0.0005f;

struct TypeInfo {
    const char* name;
    // Size of the whole buffer, limits included: vec3 has 36 bytes, or 9 floats, being 3 of value,
    // 3 minimums and 3 maximums.
    std::uint32_t byteSize;
    int components;  // floats of the value
    bool limits;     // per-component limits follow the value in the buffer
};

// Indexed by type; entry 0 is the untyped uniform.
const TypeInfo kTypes[] = {
    {"", 0, 0, false},         {"int", 4, 1, false},     {"float", 4, 1, false},
    {"matrix", 64, 16, false}, {"vec2", 24, 2, true},    {"vec3", 36, 3, true},
    {"vec4", 48, 4, true},     {"3vec4", 48, 12, false}, {"2vec3", 24, 6, false},
};

// Relies on the enum order: int and float come before TYPE_MATRIX and need no buffer.
bool HasBuffer(ShaderUniform::UniformDataTypeEnum t) {
    return t >= ShaderUniform::TYPE_MATRIX && t <= ShaderUniform::TYPE_2VEC3;
}

int BufferFloats(ShaderUniform::UniformDataTypeEnum t) {
    return static_cast<int>(kTypes[t].byteSize / sizeof(float));
}

// A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

bool Present(const char* text) {
    return text != nullptr && *text != 0;
}

// "%d": an int, clamped to the int range instead of overflowing.
bool ReadInt(const char* text, std::int32_t& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    // No digits at all: `out` keeps what it had. Trailing text is ignored, so "12px" reads as 12.
    if (end == text) return false;
    if (v < INT_MIN) v = INT_MIN;
    if (v > INT_MAX) v = INT_MAX;
    out = static_cast<std::int32_t>(v);
    return true;
}

// "%f %f ...": up to `count` blank-separated numbers; returns how many were read.
int ReadFloats(const char* text, float* out, int count) {
    int n = 0;
    const char* p = text;
    while (n < count) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // strtof leaves `end` at its start when it finds no number. "1 2 x" with a count of 3 thus
        // returns 2 and leaves out[2] untouched.
        if (end == p) break;
        out[n++] = v;
        p = end;
    }
    return n;
}

}  // namespace

ShaderUniform::ShaderUniform(const ShaderUniform& o)
    : autoId(o.autoId),
      location(o.location),
      isAuto(o.isAuto),
      isUsed(o.isUsed),
      m_type(o.m_type),
      m_byteSize(o.m_byteSize),
      m_version(o.m_version),
      m_value(o.m_value),
      m_buffer(nullptr),
      m_min(o.m_min),
      m_max(o.m_max) {
    if (o.m_buffer != nullptr) {
        // Counts the limits as well as the value, so a copied vector keeps its own range, unlike
        // one that is assigned to.
        const int n = BufferFloats(m_type);
        m_buffer = new float[n];
        std::memcpy(m_buffer, o.m_buffer, n * sizeof(float));
    }
}

// Takes over the buffer and leaves the source with none, so just one of the two deletes it. Being
// noexcept, it lets a growing std::vector move its uniforms instead of copying each buffer.
ShaderUniform::ShaderUniform(ShaderUniform&& o) noexcept
    : autoId(o.autoId),
      location(o.location),
      isAuto(o.isAuto),
      isUsed(o.isUsed),
      m_type(o.m_type),
      m_byteSize(o.m_byteSize),
      m_version(o.m_version),
      m_value(o.m_value),
      m_buffer(std::exchange(o.m_buffer, nullptr)),
      m_min(o.m_min),
      m_max(o.m_max) {}

ShaderUniform::~ShaderUniform() {
    FreeBuffer();
}

void ShaderUniform::FreeBuffer() {
    delete[] m_buffer;
    m_buffer = nullptr;
}

// Copies the flags, location and autoId whatever the types, but the value only between equal
// types. The target keeps its own limits: a float with maximum 1 that is assigned 3 holds 1. An
// untyped target first takes the source's type, with default limits.
ShaderUniform& ShaderUniform::operator=(const ShaderUniform& src) {
    isUsed = src.isUsed;
    location = src.location;
    isAuto = src.isAuto;
    autoId = src.autoId;
    if (m_type == TYPE_NONE) SetType(src.m_type);
    // Only a value of the same kind is copied: reading one type's value as
    // another's would read past the source's storage.
    if (m_type == TYPE_NONE || m_type != src.m_type) return *this;
    // Self-assignment skips the copy, yet still raises the version below.
    if (this != &src) {
        switch (m_type) {
            case TYPE_INT:
                m_value.i = Clamp(src.m_value.i, m_min.i, m_max.i);
                break;
            case TYPE_FLOAT:
                m_value.f = Clamp(src.m_value.f, m_min.f, m_max.f);
                break;
            case TYPE_VEC2:
            case TYPE_VEC3:
            case TYPE_VEC4:
                if (src.m_buffer != nullptr) StoreVector(src.m_buffer, GetComponentCount());
                break;
            default:
                if (m_buffer != nullptr && src.m_buffer != nullptr) {
                    std::memcpy(m_buffer, src.m_buffer, GetComponentCount() * sizeof(float));
                }
                break;
        }
    }
    ++m_version;
    return *this;
}

// An untyped left side equals anything; otherwise the types must match. Int, float and matrix
// compare exactly, the other types within kTolerance per component: 1.0 equals 1.0004 but not
// 1.001. Limits take no part.
bool ShaderUniform::operator==(const ShaderUniform& o) const {
    if (m_type == TYPE_NONE || m_type > TYPE_2VEC3) return true;
    if (o.m_type != m_type) return false;
    switch (m_type) {
        case TYPE_INT:
            return m_value.i == o.m_value.i;
        case TYPE_FLOAT:
            return m_value.f == o.m_value.f;
        case TYPE_MATRIX:
            if (m_buffer == nullptr || o.m_buffer == nullptr) return false;
            for (int i = 0; i < 16; ++i) {
                if (m_buffer[i] != o.m_buffer[i]) return false;
            }
            return true;
        default:
            if (m_buffer == nullptr || o.m_buffer == nullptr) return false;
            for (int i = 0, n = GetComponentCount(); i < n; ++i) {
                // Written as a negated <= so that a NaN difference counts as unequal.
                if (!(std::fabs(m_buffer[i] - o.m_buffer[i]) <= kTolerance)) return false;
            }
            return true;
    }
}

// `rows` must point to 12 readable floats, three rows of four in sequence.
bool ShaderUniform::operator==(const float* const& rows) const {
    if (m_type != TYPE_3VEC4 || m_buffer == nullptr || rows == nullptr) return false;
    for (int i = 0; i < 12; ++i) {
        if (!(std::fabs(m_buffer[i] - rows[i]) <= kTolerance)) return false;
    }
    return true;
}

void ShaderUniform::SetType(UniformDataTypeEnum type) {
    // Setting the current type again keeps value and limits. TYPE_NONE is refused here; Clear is
    // what returns a uniform to it.
    if (type == m_type || type < TYPE_INT || type > TYPE_2VEC3) return;
    FreeBuffer();
    m_type = type;
    m_byteSize = kTypes[type].byteSize;
    m_value.i = 0;
    m_min.i = 0;
    m_max.i = 0;
    switch (type) {
        case TYPE_INT:
            m_min.i = kIntMin;
            m_max.i = kIntMax;
            break;
        case TYPE_FLOAT:
            m_value.f = 0.0f;
            m_min.f = -kFloatLimit;
            m_max.f = kFloatLimit;
            break;
        default: {
            const int n = BufferFloats(type);
            // The parentheses zero the floats, so vectors start at 0 and a matrix needs just its
            // diagonal set, at indices 0, 5, 10 and 15.
            m_buffer = new float[n]();
            if (type == TYPE_MATRIX) {
                m_buffer[0] = m_buffer[5] = m_buffer[10] = m_buffer[15] = 1.0f;
            } else if (kTypes[type].limits) {
                const int c = kTypes[type].components;
                for (int i = 0; i < c; ++i) {
                    // For vec2, c is 2: the value is at 0 and 1, the minimums at 2 and 3, the
                    // maximums at 4 and 5.
                    m_buffer[c + i] = -kFloatLimit;
                    m_buffer[2 * c + i] = kFloatLimit;
                }
            }
            break;
        }
    }
}

bool ShaderUniform::SetTypeByName(const char* name) {
    if (name == nullptr) return false;
    // Starts at TYPE_INT, so no name can select the untyped entry.
    for (int t = TYPE_INT; t <= TYPE_2VEC3; ++t) {
        if (strcasecmp(kTypes[t].name, name) == 0) {
            SetType(static_cast<UniformDataTypeEnum>(t));
            return true;
        }
    }
    return false;
}

// Once untyped, the setters refuse values until SetType allocates storage again.
void ShaderUniform::Clear() {
    FreeBuffer();
    m_value.i = 0;
    location = 0;
    autoId = 0;
    m_byteSize = 0;
    m_type = TYPE_NONE;
}

void ShaderUniform::ReadValue(Driver* driver, const char* val, const char* min, const char* max) {
    // The driver gets the first look at the text. If it claims it as an automatic source, neither
    // the value nor the limits are parsed.
    if (val != nullptr && driver != nullptr && driver->ResolveAutoUniform(*this, ci_string(val))) return;
    switch (m_type) {
        case TYPE_INT:
            if (Present(val)) ReadInt(val, m_value.i);
            if (Present(min)) ReadInt(min, m_min.i);
            if (Present(max)) ReadInt(max, m_max.i);
            break;
        case TYPE_FLOAT:
            if (Present(val)) ReadFloats(val, &m_value.f, 1);
            if (Present(min)) ReadFloats(min, &m_min.f, 1);
            if (Present(max)) ReadFloats(max, &m_max.f, 1);
            break;
        case TYPE_VEC2:
        case TYPE_VEC3:
        case TYPE_VEC4: {
            const int c = GetComponentCount();
            // Numbers go straight into the buffer, unclamped; the limits act on later writes. A
            // short text such as "1 2" for a vec3 changes two components and leaves the third.
            if (Present(val)) ReadFloats(val, m_buffer, c);
            if (Present(min)) ReadFloats(min, m_buffer + c, c);
            if (Present(max)) ReadFloats(max, m_buffer + 2 * c, c);
            break;
        }
        // Matrix, 3vec4 and 2vec3 take no value from text and keep what SetType gave them.
        default:
            break;
    }
}

// Floats of the value alone, without limits: 3 for a vec3 whose buffer holds 9.
int ShaderUniform::GetComponentCount() const {
    return m_type <= TYPE_2VEC3 ? kTypes[m_type].components : 0;
}

const float* ShaderUniform::GetMinValues() const {
    return HasLimits() ? m_buffer + GetComponentCount() : nullptr;
}

const float* ShaderUniform::GetMaxValues() const {
    return HasLimits() ? m_buffer + 2 * GetComponentCount() : nullptr;
}

// `count` is also the stride to the limits, so it must be the type's component count. With a vec2,
// component 1 is clamped between m_buffer[3] and m_buffer[5].
void ShaderUniform::StoreVector(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        m_buffer[i] = Clamp(values[i], m_buffer[count + i], m_buffer[2 * count + i]);
}

bool ShaderUniform::SetInt(int value) {
    if (m_type != TYPE_INT) return false;
    m_value.i = Clamp(value, m_min.i, m_max.i);
    // Counts accepted writes, even one that stores the same value again.
    ++m_version;
    return true;
}

bool ShaderUniform::SetFloat(float value) {
    if (m_type != TYPE_FLOAT) return false;
    m_value.f = Clamp(value, m_min.f, m_max.f);
    ++m_version;
    return true;
}

// `values` must hold GetComponentCount() floats, such as 16 for a matrix. Int and float uniforms
// are refused, as they have no buffer.
bool ShaderUniform::SetValues(const float* values) {
    if (!HasBuffer(m_type) || m_buffer == nullptr || values == nullptr) return false;
    if (HasLimits()) {
        StoreVector(values, GetComponentCount());
    } else {
        std::memcpy(m_buffer, values, GetComponentCount() * sizeof(float));
    }
    ++m_version;
    return true;
}

}  // namespace video
}  // namespace kesto
