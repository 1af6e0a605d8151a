#pragma once
// The lights the driver was given (at most 8) and their packing into the
// per-kind arrays that shaders receive: directional lights (type 2) and point
// lights (any other type), each kind with a count, direction or position,
// ambient, diffuse and specular arrays and a version that grows only when
// the packed values change by more than 0.0005.

#include <cstdint>

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {

struct Light;

struct PackedLights {
    static constexpr int kMax = 8;

    int count = 0;
    std::uint32_t version = 0;
    // Direction or position, then the three colours; entries from `count`
    // on hold (0, 0, 0) and white.
    core::Vector3f vectors[kMax];
    core::Vector3f ambient[kMax];
    core::Vector3f diffuse[kMax];
    core::Vector3f specular[kMax];
};

class LightTable {
public:
    static constexpr int kMaxLights = 8;

    LightTable();

    // False when the table is full.
    bool Add(const Light& light);
    // Forgets every light: types 0, vectors (0, 0, 0), colours white.
    void Clear();
    // Packs the lights by kind, once after every change (Add or Clear).
    void Pack();

    int GetCount() const { return m_count; }
    std::uint32_t GetVersion() const { return m_version; }
    bool IsPacked() const { return m_packed; }
    const PackedLights& GetDirectional() const { return m_directional; }
    const PackedLights& GetPoint() const { return m_point; }

private:
    static void PackInto(PackedLights& packed, int slot, const core::Vector3f& vector,
                         const core::Vector3f& ambient, const core::Vector3f& diffuse,
                         const core::Vector3f& specular);
    static void Finish(PackedLights& packed, int count);

    int m_count = 0;
    int m_types[kMaxLights] = {};
    core::Vector3f m_vectors[kMaxLights];
    core::Vector3f m_ambient[kMaxLights];
    core::Vector3f m_diffuse[kMaxLights];
    core::Vector3f m_specular[kMaxLights];
    std::uint32_t m_version = 0;
    bool m_packed = false;
    PackedLights m_directional;
    PackedLights m_point;
};

}  // namespace video
}  // namespace kesto
