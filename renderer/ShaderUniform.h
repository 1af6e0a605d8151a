#pragma once
// One shader uniform: a typed value with clamping limits and a change
// counter, plus where it lives in a shader program. In a pass's shader data
// `location` is the uniform's slot in the program's per-variant tables; in a
// variant's own table it is the OpenGL uniform location.
//
// Assignment is the engine's: it copies a value into the destination's own
// type and limits (see operator=), so containers of uniforms are only ever
// appended to, resized or cleared, never shifted by erase or insert.

#include <cstdint>

namespace kesto {
namespace video {

class Driver;

class ShaderUniform {
public:
    enum UniformDataTypeEnum {
        TYPE_NONE = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_MATRIX = 3,  // 4x4 floats, column-major
        TYPE_VEC2 = 4,
        TYPE_VEC3 = 5,
        TYPE_VEC4 = 6,
        TYPE_3VEC4 = 7,  // the first three rows of a matrix
        TYPE_2VEC3 = 8,  // the first two rows of a 2D transform: x, y and translation
    };

    // Untyped; no value.
    ShaderUniform() = default;
    // An exact copy: type, value, limits and counters.
    ShaderUniform(const ShaderUniform& other);
    ShaderUniform(ShaderUniform&& other) noexcept;
    ~ShaderUniform();

    // Copies `isUsed`, `location`, `isAuto` and `autoId`; an untyped
    // destination first takes the source's type. The value is then copied
    // into the destination's type, clamped into the destination's limits
    // (which are never overwritten), and the version grows by one. A source of
    // another type (or none) leaves the value and version as they are.
    ShaderUniform& operator=(const ShaderUniform& src);

    // Compares by this uniform's type: int and float exactly, a matrix element
    // by element exactly, vectors and rows component by component within
    // 0.0005. An untyped uniform equals anything; a typed one never equals a
    // uniform of another type.
    bool operator==(const ShaderUniform& other) const;
    bool operator!=(const ShaderUniform& other) const { return !(*this == other); }
    // A 3vec4 uniform against three rows of four floats, within 0.0005; the
    // driver uses it to skip re-sending an unchanged value.
    bool operator==(const float* const& rows) const;

    // Replaces the value storage with the type's initial value and limits;
    // nothing happens for the current type or for a value outside 1..8.
    void SetType(UniformDataTypeEnum type);
    // Type by name ("int", "float", "matrix", "vec2", "vec3", "vec4", "3vec4",
    // "2vec3", letter case ignored); false and no change for another name.
    bool SetTypeByName(const char* name);
    // Frees the value storage; type, byte size, value, location and autoId become 0.
    void Clear();

    // Reads a technique file's texts into the uniform. When `val` names an
    // engine value the driver supplies, the driver makes the uniform
    // automatic and nothing else is read. Otherwise, by type, each present and
    // non-empty text is read: `val` into the value, `min` and `max` into the
    // limits (vectors as blank-separated numbers). A text with too few numbers
    // fills what it holds; matrices and rows read nothing.
    void ReadValue(Driver* driver, const char* val, const char* min, const char* max);

    UniformDataTypeEnum GetType() const { return m_type; }
    std::uint32_t GetByteSize() const { return m_byteSize; }
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    void IncrementVersion() { ++m_version; }

    // Floats of the value: 1 for int and float, 2 to 4 for vectors, 16, 12, 6 for rows.
    int GetComponentCount() const;
    int GetInt() const { return m_value.i; }
    float GetFloat() const { return m_value.f; }
    // The value of a buffer type (GetComponentCount() floats), or null.
    const float* GetValues() const { return m_buffer; }
    int GetMinInt() const { return m_min.i; }
    int GetMaxInt() const { return m_max.i; }
    float GetMinFloat() const { return m_min.f; }
    float GetMaxFloat() const { return m_max.f; }
    // Per-component limits of vec2, vec3 and vec4; null for the other types.
    const float* GetMinValues() const;
    const float* GetMaxValues() const;

    // Store a value clamped into the limits and grow the version; a call that
    // does not fit the type changes nothing and returns false.
    bool SetInt(int value);
    bool SetFloat(float value);
    // GetComponentCount() floats.
    bool SetValues(const float* values);

    int autoId = 0;    // which engine value feeds an automatic uniform
    int location = 0;  // slot in the program tables, or the OpenGL location
    bool isAuto = false;
    bool isUsed = false;

private:
    union Scalar {
        std::int32_t i;
        float f;
    };

    bool HasLimits() const { return m_type == TYPE_VEC2 || m_type == TYPE_VEC3 || m_type == TYPE_VEC4; }
    // Copies `count` values clamped into this uniform's per-component limits.
    void StoreVector(const float* values, int count);
    void FreeBuffer();

    UniformDataTypeEnum m_type = TYPE_NONE;
    std::uint32_t m_byteSize = 0;
    int m_version = 0;
    Scalar m_value = {0};
    float* m_buffer = nullptr;  // values, then for vectors the minimums and the maximums
    Scalar m_min = {0};
    Scalar m_max = {0};
};

}  // namespace video
}  // namespace kesto
