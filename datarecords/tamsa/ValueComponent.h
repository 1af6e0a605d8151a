#pragma once
// One typed value: an element of an entity param or of a clip track key. The
// kind is one of the single-bit codes below; texts and float quadruples are
// taken from the fixed-size pools, a held entity is owned by the value.
// Names and name references are interned strings, so a value never points
// into a string table that a later load may replace.

#include <cstdint>
#include <string>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

class Entity;
struct LoadContext;

class ValueComponent {
public:
    enum Kind : std::uint32_t {
        KIND_DOUBLE = 2,     // a 64-bit float
        KIND_INT_NAME = 4,   // a 32-bit number and a name
        KIND_INT = 8,        // a 32-bit integer
        KIND_TEXT = 16,      // a text
        KIND_ENTITY = 32,    // a held scene entity, or none
        KIND_NAMES = 64,     // two names
        KIND_FLOATS = 128,   // four floats
        KIND_INTS = 256,     // two 32-bit numbers
        KIND_NAMES_B = 512,  // two names
    };
    static bool IsValidKind(std::uint32_t kind);

    ValueComponent() = default;
    ~ValueComponent() { Clear(); }
    ValueComponent(ValueComponent&& other) noexcept;
    ValueComponent& operator=(ValueComponent&& other) noexcept;
    ValueComponent(const ValueComponent&) = delete;
    ValueComponent& operator=(const ValueComponent&) = delete;

    // Releases the old payload, then reads a value record of `kind`. False for
    // a damaged record; the value is then cleared.
    bool Load(std::uint32_t kind, LoadContext& context);
    // Releases an owned payload (text, held entity, float block).
    void Clear();
    // Copies another value of the same kind into this one; true when the value
    // changed. Values of different kinds are left alone (false).
    bool Assign(const ValueComponent& other);
    // Forward the owning entity's first and second initialisation step to a held entity.
    void InitEntity();
    void StartEntity();

    const kesto::String& GetName() const { return m_name; }
    void SetName(const kesto::String& name) { m_name = name; }
    std::uint32_t GetKind() const { return m_kind; }

    // Payload by kind; each accessor is meaningful for the kinds named.
    double GetDouble() const { return m_payload.number; }                     // 2
    std::int32_t GetInt(int word) const { return m_payload.ints[word & 1]; }  // 4 (word 0), 8, 256
    const kesto::String& GetString(int word) const {
        return word == 0 ? m_string0 : m_string1;
    }  // 4 (1), 64, 512
    const std::string* GetText() const { return m_kind == KIND_TEXT ? m_payload.text : nullptr; }
    Entity* GetEntity() const { return m_kind == KIND_ENTITY ? m_payload.entity : nullptr; }
    const float* GetFloats() const { return m_kind == KIND_FLOATS ? m_payload.floats : nullptr; }
    // The four floats to change in place (clip playback); none for other kinds.
    float* GetFloats() { return m_kind == KIND_FLOATS ? m_payload.floats : nullptr; }

    // Setters for values made in memory; each replaces the value and its kind.
    void SetDouble(double value);
    void SetInt(std::int32_t value);
    void SetIntName(std::int32_t value, const kesto::String& name);
    void SetInts(std::int32_t first, std::int32_t second);
    void SetNames(std::uint32_t kind, const kesto::String& first, const kesto::String& second);
    void SetText(const std::string& text);
    void SetFloats(const float (&values)[4]);
    // Takes ownership of the entity (may be null).
    void SetEntity(Entity* entity);

private:
    union Payload {
        double number;
        std::int32_t ints[2];
        std::string* text;
        Entity* entity;
        float* floats;
    };

    // Clears, then holds an empty value of `kind`.
    void Reset(std::uint32_t kind);
    bool LoadEntity(LoadContext& context);

    kesto::String m_name;
    std::uint32_t m_kind = KIND_DOUBLE;
    Payload m_payload = {0.0};
    kesto::String m_string0;
    kesto::String m_string1;
};

}  // namespace tamsa
