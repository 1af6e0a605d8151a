#pragma once
// The named parameters a render pass hands its shaders: uniforms, vertex
// attributes and samplers, each kept in order of addition and found by name
// (letter case ignored). A pass owns two: one for the material's parameters,
// one for the engine's automatic parameters and the attributes.

#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/String.h"
#include "renderer/ShaderUniform.h"

namespace kesto {
namespace video {

// A vertex attribute bound to one mesh stream. The semantic is also the
// attribute location programs bind before linking.
struct ShaderAttribute {
    enum SemanticEnum {
        SEMANTIC_POSITIONS = 0,
        SEMANTIC_NORMALS = 1,
        SEMANTIC_TANGENTS = 2,
        SEMANTIC_COLORS = 3,
        SEMANTIC_UV0 = 4,  // texture coordinate sets 0 to 7 are 4 to 11
        SEMANTIC_UV7 = 11,
    };

    // Sets the semantic from a mesh stream text ("mesh.positions", "mesh.uv3",
    // letter case ignored); false and no change for another text.
    bool SetSemanticFromText(const char* text);

    bool isUsed = false;
    int location = 0;  // slot in the program tables, or the OpenGL location
    int semantic = SEMANTIC_POSITIONS;
};

// A texture sampler; `location` is the slot in the program tables, or the texture unit.
struct ShaderSampler {
    // Asks the driver whether `text` names a texture source it supplies; when
    // it does, the sampler becomes automatic with the driver's source id.
    bool ReadSource(Driver* driver, const char* text);

    bool isUsed = false;
    int location = 0;
    bool isAuto = false;
    int sourceId = 0;
};

class ShaderData {
public:
    ShaderData() = default;
    virtual ~ShaderData() = default;
    ShaderData(const ShaderData&) = delete;
    ShaderData& operator=(const ShaderData&) = delete;

    // Adds every uniform, attribute and sampler of `other`, in its order.
    virtual void Append(const ShaderData& other);
    // Appends a copy under `name` and returns it; a name added twice keeps both
    // records and finds the later one. The reference lasts until the next add.
    virtual ShaderUniform& AddUniform(const String& name, const ShaderUniform& uniform);
    virtual ShaderAttribute& AddAttribute(const String& name, const ShaderAttribute& attribute);
    virtual ShaderSampler& AddSampler(const String& name, const ShaderSampler& sampler);

    // Index of the record of that name, or -1.
    int FindUniform(const String& name) const;
    int FindAttribute(const String& name) const;
    int FindSampler(const String& name) const;

    unsigned GetUniformCount() const { return static_cast<unsigned>(m_uniforms.size()); }
    unsigned GetAttributeCount() const { return static_cast<unsigned>(m_attributes.size()); }
    unsigned GetSamplerCount() const { return static_cast<unsigned>(m_samplers.size()); }

    // Index below the count.
    ShaderUniform& GetUniform(unsigned index) { return m_uniforms[index]; }
    const ShaderUniform& GetUniform(unsigned index) const { return m_uniforms[index]; }
    const String& GetUniformName(unsigned index) const { return m_uniformNames[index]; }
    ShaderAttribute& GetAttribute(unsigned index) { return m_attributes[index]; }
    const ShaderAttribute& GetAttribute(unsigned index) const { return m_attributes[index]; }
    const String& GetAttributeName(unsigned index) const { return m_attributeNames[index]; }
    ShaderSampler& GetSampler(unsigned index) { return m_samplers[index]; }
    const ShaderSampler& GetSampler(unsigned index) const { return m_samplers[index]; }
    const String& GetSamplerName(unsigned index) const { return m_samplerNames[index]; }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

private:
    using IndexMap = std::unordered_map<String, unsigned>;

    int m_id = -1;
    IndexMap m_uniformIds = IndexMap(11);
    std::vector<String> m_uniformNames;
    std::vector<ShaderUniform> m_uniforms;
    IndexMap m_attributeIds = IndexMap(11);
    std::vector<String> m_attributeNames;
    std::vector<ShaderAttribute> m_attributes;
    IndexMap m_samplerIds = IndexMap(11);
    std::vector<String> m_samplerNames;
    std::vector<ShaderSampler> m_samplers;
};

}  // namespace video
}  // namespace kesto
