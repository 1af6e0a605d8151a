/*
 * Collects lights in arrival order and splits them by kind into the packed arrays. Adding and
 * clearing change the raw list and mark it unpacked; the packed side waits for Pack. Since packing
 * compares with the values still held there, clearing and re-adding the same lights before the
 * next Pack leaves the packed versions alone.
 */
#include "renderer/LightTable.h"

#include <initializer_list>

#include "renderer/Light.h"

namespace kesto {
namespace video {

namespace {

constexpr float kTolerance = 0.0005f;

bool Near(const core::Vector3f& a, const core::Vector3f& b) {
    return a.Equals(b, kTolerance);
}

}  // namespace

LightTable::LightTable() {
    Clear();
    // Clear has just raised the version; a new table starts at 0.
    m_version = 0;
    for (PackedLights* packed : {&m_directional, &m_point}) Finish(*packed, 0);
}

bool LightTable::Add(const Light& light) {
    if (m_count >= kMaxLights) return false;
    const int i = m_count++;
    m_types[i] = light.type;
    m_vectors[i] = light.type == Light::TYPE_DIRECTIONAL ? light.direction : light.position;
    m_ambient[i] = light.ambient;
    m_diffuse[i] = light.diffuse;
    m_specular[i] = light.specular;
    ++m_version;
    m_packed = false;
    return true;
}

void LightTable::Clear() {
    m_count = 0;
    for (int i = 0; i < kMaxLights; ++i) {
        m_types[i] = 0;
        m_vectors[i] = core::Vector3f::Zero;
        m_ambient[i] = m_diffuse[i] = m_specular[i] = core::Vector3f::One;
    }
    ++m_version;
    m_packed = false;
}

void LightTable::PackInto(PackedLights& packed, int slot, const core::Vector3f& vector,
                          const core::Vector3f& ambient, const core::Vector3f& diffuse,
                          const core::Vector3f& specular) {
    // The comparison is with the stored value, which a small change leaves in place, so slow drift
    // adds up: from 0.5, 0.5004 is ignored, but 0.5008 is then 0.0008 away and gets stored.
    if (Near(packed.vectors[slot], vector) && Near(packed.ambient[slot], ambient) &&
        Near(packed.diffuse[slot], diffuse) && Near(packed.specular[slot], specular)) {
        return;
    }
    ++packed.version;
    packed.vectors[slot] = vector;
    packed.ambient[slot] = ambient;
    packed.diffuse[slot] = diffuse;
    packed.specular[slot] = specular;
}

void LightTable::Finish(PackedLights& packed, int count) {
    // The resets below raise no version, so a dropped light shows only through this step.
    if (packed.count != count) {
        ++packed.version;
        packed.count = count;
    }
    for (int i = count; i < PackedLights::kMax; ++i) {
        packed.vectors[i] = core::Vector3f::Zero;
        packed.ambient[i] = packed.diffuse[i] = packed.specular[i] = core::Vector3f::One;
    }
}

void LightTable::Pack() {
    if (m_packed) return;
    int directional = 0;
    int point = 0;
    // Both slot counters stay within m_count, at most 8, so neither kind overruns its arrays.
    for (int i = 0; i < m_count; ++i) {
        if (m_types[i] == Light::TYPE_DIRECTIONAL) {
            PackInto(m_directional, directional++, m_vectors[i], m_ambient[i], m_diffuse[i], m_specular[i]);
        } else {
            PackInto(m_point, point++, m_vectors[i], m_ambient[i], m_diffuse[i], m_specular[i]);
        }
    }
    Finish(m_directional, directional);
    Finish(m_point, point);
    m_packed = true;
}

}  // namespace video
}  // namespace kesto
