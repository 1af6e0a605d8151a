#pragma once
// The OpenGL ES 2.0 shader program. Group 0 holds the base variant; every
// "flavor" element adds a group of variables, each naming a uniform of the
// pass and listing its allowed values. Every combination of values met while
// drawing (or listed as precompiled) becomes its own OpenGL program, compiled
// from the same sources with "#define DU_<name> <value>" lines in front.
// Variants are keyed so that no two combinations of a group share a key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/String.h"
#include "renderer/ShaderData.h"
#include "renderer/ShaderProgram.h"
#include "renderer/ShaderUniform.h"

namespace kesto {
namespace video {

// One compiled variant with its parameter tables. Every variant's tables have
// the layout of the registered shader data, in registration order: the
// records' `location` in the shader data is their index here.
struct GLES20ShaderProgramFlavor {
    GLES20ShaderProgramFlavor() = default;
    // Deletes the OpenGL program and shaders that exist.
    ~GLES20ShaderProgramFlavor();
    GLES20ShaderProgramFlavor(const GLES20ShaderProgramFlavor&) = delete;
    GLES20ShaderProgramFlavor& operator=(const GLES20ShaderProgramFlavor&) = delete;

    std::uint32_t vertexShader = 0;    // 0 when the stage did not compile
    std::uint32_t fragmentShader = 0;  // 0 when the stage did not compile
    std::uint32_t program = 0;
    std::vector<std::int32_t> valueIndices;  // per variable of the group
    std::int32_t textureUnits = 0;
    // `location` is the OpenGL location (a texture unit for samplers), `isUsed`
    // whether the linked program has the parameter.
    std::vector<ShaderAttribute> attributes;
    std::vector<ShaderUniform> uniforms;  // also keep the last value uploaded
    std::vector<ShaderSampler> samplers;
};

// One flavour group.
struct GLES20FlavorData {
    std::vector<String> variableNames;
    std::vector<std::vector<String>> valueTexts;         // per variable, as written
    std::vector<std::int32_t> uniformIndices;            // per variable, in the shader data it was found in
    std::vector<std::int32_t> dataIndices;               // per variable, which registered shader data that is
    std::vector<std::vector<ShaderUniform>> values;      // per variable, typed like the uniform
    std::vector<std::vector<std::int32_t>> precompiled;  // value index per variable
    std::unordered_map<std::uint64_t, std::unique_ptr<GLES20ShaderProgramFlavor>> variants =
        std::unordered_map<std::uint64_t, std::unique_ptr<GLES20ShaderProgramFlavor>>(11);

    // 1 + the sum over the variables of (value index + 1) x M(i), where M(0) = 1
    // and M(i + 1) = M(i) x (values of i + 1): a different key for every
    // combination. A group without variables has key 1.
    std::uint64_t Key(const std::vector<std::int32_t>& valueIndices) const;
    // Whether every key of the group fits the 64 bits.
    bool KeysFit() const;
};

class GLES20ShaderProgram : public ShaderProgram {
public:
    explicit GLES20ShaderProgram(RenderTechnique* technique);
    ~GLES20ShaderProgram() override;

    void AddShaderData(ShaderData* data) override;
    bool Build() override;
    bool ParseXml(const TiXmlElement* element) override;

    // The variant to draw with: the first group from 1 on whose every variable
    // has a current value among its allowed values, compiled on first use; the
    // base variant when no group applies. A variable's current value is the
    // automatic uniform of its id when it is automatic, else the material
    // pass's uniform at its index.
    GLES20ShaderProgramFlavor* GetFlavor(const std::vector<ShaderUniform>& materialUniforms,
                                         const ShaderUniform* autoUniforms, std::size_t autoUniformCount);

    const std::string& GetVertexSource() const { return m_vertexSource; }
    const std::string& GetFragmentSource() const { return m_fragmentSource; }
    std::size_t GetShaderDataCount() const { return m_shaderData.size(); }
    ShaderData* GetShaderData(std::size_t index) const { return m_shaderData[index]; }
    // Per registered shader data, per uniform: 1 for a flavour variable, plus
    // one for each variant whose program has the uniform (saturating at 255).
    const std::vector<std::uint8_t>& GetUseCounts(std::size_t dataIndex) const {
        return m_useCounts[dataIndex];
    }
    std::size_t GetFlavorGroupCount() const { return m_groups.size(); }
    const GLES20FlavorData& GetFlavorGroup(std::size_t index) const { return *m_groups[index]; }
    GLES20ShaderProgramFlavor* GetBaseFlavor() const;

    // The text put in front of both sources for variant number `number` of `group`.
    static std::string FlavorPrefix(const GLES20FlavorData& group,
                                    const std::vector<std::int32_t>& valueIndices, int number);

private:
    // Finds each variable's uniform and types its allowed values; false when one names no uniform.
    bool BindVariables(GLES20FlavorData& group);
    void Compile(GLES20FlavorData& group, GLES20ShaderProgramFlavor& variant, int number);
    void ResetGroups();

    std::string m_vertexSource;
    std::string m_fragmentSource;
    std::vector<ShaderData*> m_shaderData;  // not owned
    std::vector<std::vector<std::uint8_t>> m_useCounts;
    std::vector<std::unique_ptr<GLES20FlavorData>> m_groups;
};

}  // namespace video
}  // namespace kesto
