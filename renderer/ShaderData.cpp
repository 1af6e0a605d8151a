/*
 * Keeps three parallel sets of records, each made of a name list, a record list and a map from
 * name to index. The add methods go through the Add template and the lookups through Find, so
 * uniforms, attributes and samplers follow the same rules. Append feeds another collection through
 * the virtual add methods, so an override of those sees each appended record too.
 */
#include "renderer/ShaderData.h"

#include <strings.h>

#include "master_libs/Kesto/core/CiString.h"
#include "renderer/Driver.h"

namespace kesto {
namespace video {

namespace {

// Tried in this order; the colours come last.
const struct {
    const char* text;
    int semantic;
} kStreams[] = {
    {"mesh.positions", ShaderAttribute::SEMANTIC_POSITIONS},
    {"mesh.normals", ShaderAttribute::SEMANTIC_NORMALS},
    {"mesh.tangents", ShaderAttribute::SEMANTIC_TANGENTS},
    {"mesh.uv0", ShaderAttribute::SEMANTIC_UV0 + 0},
    {"mesh.uv1", ShaderAttribute::SEMANTIC_UV0 + 1},
    {"mesh.uv2", ShaderAttribute::SEMANTIC_UV0 + 2},
    {"mesh.uv3", ShaderAttribute::SEMANTIC_UV0 + 3},
    {"mesh.uv4", ShaderAttribute::SEMANTIC_UV0 + 4},
    {"mesh.uv5", ShaderAttribute::SEMANTIC_UV0 + 5},
    {"mesh.uv6", ShaderAttribute::SEMANTIC_UV0 + 6},
    {"mesh.uv7", ShaderAttribute::SEMANTIC_UV0 + 7},
    {"mesh.colors", ShaderAttribute::SEMANTIC_COLORS},
};

// Names and records grow together, so one index serves both lists. With "a" added at 0 and again
// at 2, the map ends at 2, while record 0 stays reachable by index.
template <class Record>
Record& Add(std::unordered_map<String, unsigned>& ids, std::vector<String>& names,
            std::vector<Record>& records, const String& name, const Record& record) {
    names.push_back(name);
    records.push_back(record);
    ids[name] = static_cast<unsigned>(records.size() - 1);
    return records.back();
}

int Find(const std::unordered_map<String, unsigned>& ids, const String& name) {
    const auto it = ids.find(name);
    return it != ids.end() ? static_cast<int>(it->second) : -1;
}

}  // namespace

// "mesh.uv3" gives SEMANTIC_UV0 + 3 = 7, which is also its attribute location.
bool ShaderAttribute::SetSemanticFromText(const char* text) {
    if (text == nullptr) return false;
    for (const auto& s : kStreams) {
        if (strcasecmp(s.text, text) == 0) {
            semantic = s.semantic;
            return true;
        }
    }
    return false;
}

// False without a driver or a text; otherwise the driver's answer, with this sampler passed for it
// to fill in.
bool ShaderSampler::ReadSource(Driver* driver, const char* text) {
    return driver != nullptr && text != nullptr && driver->ResolveSampler(*this, ci_string(text));
}

void ShaderData::Append(const ShaderData& other) {
    // Appending a collection to itself adds each of its records once.
    const unsigned uniforms = other.GetUniformCount();
    const unsigned attributes = other.GetAttributeCount();
    const unsigned samplers = other.GetSamplerCount();
    for (unsigned i = 0; i < uniforms; ++i) {
        const ShaderUniform copy = other.m_uniforms[i];
        // The name is copied because Add still uses it after names.push_back, which may reallocate
        // the list it came from.
        AddUniform(String(other.m_uniformNames[i]), copy);
    }
    for (unsigned i = 0; i < attributes; ++i) {
        AddAttribute(String(other.m_attributeNames[i]), ShaderAttribute(other.m_attributes[i]));
    }
    for (unsigned i = 0; i < samplers; ++i) {
        AddSampler(String(other.m_samplerNames[i]), ShaderSampler(other.m_samplers[i]));
    }
}

ShaderUniform& ShaderData::AddUniform(const String& name, const ShaderUniform& uniform) {
    return Add(m_uniformIds, m_uniformNames, m_uniforms, name, uniform);
}

ShaderAttribute& ShaderData::AddAttribute(const String& name, const ShaderAttribute& attribute) {
    return Add(m_attributeIds, m_attributeNames, m_attributes, name, attribute);
}

ShaderSampler& ShaderData::AddSampler(const String& name, const ShaderSampler& sampler) {
    return Add(m_samplerIds, m_samplerNames, m_samplers, name, sampler);
}

int ShaderData::FindUniform(const String& name) const {
    return Find(m_uniformIds, name);
}
int ShaderData::FindAttribute(const String& name) const {
    return Find(m_attributeIds, name);
}
int ShaderData::FindSampler(const String& name) const {
    return Find(m_samplerIds, name);
}

}  // namespace video
}  // namespace kesto
