/*
 * Builds variants of one shader program from the same two source texts, each compiled with a
 * different set of defines in front, and picks the one to draw with. ParseXml reads the sources
 * and the flavour groups, Build ties the group variables to uniforms of the registered shader data
 * and compiles the base and precompiled variants, and GetFlavor matches current uniform values,
 * compiling a missing combination on first use. AddShaderData must come before Build, since names
 * are looked up in that data. Group 0 holds only the base variant, the fallback when no group
 * matches.
 */
#include "renderer/GLES20ShaderProgram.h"

#include <tinyxml.h>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/StringUtil.h"
#include "renderer/Driver.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/ShaderSource.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// Key starts counting at 1, so no combination of values is ever stored under this key.
constexpr std::uint64_t kBaseKey = 0;

// Value lists are split at commas and blanks; runs of either separate.
std::vector<String> SplitValues(const char* text) {
    // "1, 2 4" gives the three values 1, 2 and 4. A text of separators alone gives none, and
    // GetFlavor then never selects the group of that variable.
    std::vector<String> out;
    std::vector<ci_string> pieces;
    core::Tokenize(pieces, ci_string(text), ci_string(", \t\r\n"));
    for (const ci_string& piece : pieces) out.push_back(String(piece));
    return out;
}

std::uint32_t CompileStage(std::uint32_t stage, const std::string& source) {
    const Driver* driver = System::GetDriver();
    if (driver == nullptr) return CompileShaderStage(stage, std::string(), source);
    return stage == gl::VERTEX_SHADER ? CompileVertexShader(*driver, source)
                                      : CompileFragmentShader(*driver, source);
}

// Writes to the program in use, so the variant has to be current, as Compile makes sure. A vector
// or matrix without values is skipped and keeps the zeros that linking gave it.
void Upload(gl::GLint location, const ShaderUniform& uniform) {
    switch (uniform.GetType()) {
        case ShaderUniform::TYPE_INT:
            gl::Uniform1i(location, uniform.GetInt());
            break;
        case ShaderUniform::TYPE_FLOAT:
            gl::Uniform1f(location, uniform.GetFloat());
            break;
        case ShaderUniform::TYPE_MATRIX:
            // OpenGL ES 2.0 accepts only 0 for the transpose argument, so the sixteen values are
            // read column by column.
            if (uniform.GetValues() != nullptr) gl::UniformMatrix4fv(location, 1, 0, uniform.GetValues());
            break;
        case ShaderUniform::TYPE_VEC2:
            if (uniform.GetValues() != nullptr) gl::Uniform2fv(location, 1, uniform.GetValues());
            break;
        case ShaderUniform::TYPE_VEC3:
            if (uniform.GetValues() != nullptr) gl::Uniform3fv(location, 1, uniform.GetValues());
            break;
        case ShaderUniform::TYPE_VEC4:
            if (uniform.GetValues() != nullptr) gl::Uniform4fv(location, 1, uniform.GetValues());
            break;
        default:
            // Row forms are uploaded by the driver only.
            break;
    }
}

// Stops at 255 instead of wrapping to 0, which BindVariables would take for a uniform that nothing
// uses.
void CountUse(std::uint8_t& count) {
    if (count < 255) ++count;
}

}  // namespace

GLES20ShaderProgramFlavor::~GLES20ShaderProgramFlavor() {
    if (program != 0) {
        GLES20StateBlock& applied = GetAppliedState();
        // OpenGL may give a deleted name to a later program. A block still holding it would then
        // claim that the new program is already in use.
        if (applied.program == program) applied.program = 0;
        gl::DeleteProgram(program);
    }
    if (vertexShader != 0) gl::DeleteShader(vertexShader);
    if (fragmentShader != 0) gl::DeleteShader(fragmentShader);
}

// Treats the indices as digits of a number, each shifted by one so that -1 becomes 0, in a base of
// the variable's value count plus one. For variables with 2 and 3 values, indices (1, 2) give 1 +
// 2 * 1 + 3 * 3 = 12. Different combinations therefore get different keys as long as KeysFit
// holds.
std::uint64_t GLES20FlavorData::Key(const std::vector<std::int32_t>& valueIndices) const {
    std::uint64_t key = 1;
    std::uint64_t multiplier = 1;
    for (std::size_t i = 0; i < valueIndices.size() && i < valueTexts.size(); ++i) {
        key += static_cast<std::uint64_t>(valueIndices[i] + 1) * multiplier;
        multiplier *= valueTexts[i].size() + 1;
    }
    return key;
}

bool GLES20FlavorData::KeysFit() const {
    // The largest key is 1 + (product of (n + 1)) - 1.
    std::uint64_t product = 1;
    // Value counts of 2 and 3 give 3 * 4 = 12, the highest key of that group. Build refuses a
    // group whose product overflows 64 bits, as two combinations could then share a key and one
    // would be drawn with the other's program.
    for (const std::vector<String>& texts : valueTexts) {
        if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(texts.size() + 1), &product))
            return false;
    }
    return true;
}

GLES20ShaderProgram::GLES20ShaderProgram(RenderTechnique* technique) : ShaderProgram(technique) {
    ResetGroups();
}

GLES20ShaderProgram::~GLES20ShaderProgram() = default;

// Leaves exactly one group with an empty base variant, which GetBaseFlavor relies on without
// checking. The variants made before are destroyed with their OpenGL programs, so pointers
// obtained from GetFlavor must not be kept across this call.
void GLES20ShaderProgram::ResetGroups() {
    m_groups.clear();
    auto base = std::make_unique<GLES20FlavorData>();
    base->variants.emplace(kBaseKey, std::make_unique<GLES20ShaderProgramFlavor>());
    m_groups.push_back(std::move(base));
}

GLES20ShaderProgramFlavor* GLES20ShaderProgram::GetBaseFlavor() const {
    return m_groups[0]->variants.at(kBaseKey).get();
}

// The order of registration fixes the layout of every variant's tables, and GetFlavor takes the
// first data to be the material's. The use counters are sized here, so the data must already have
// all its uniforms: one added later would have no counter.
void GLES20ShaderProgram::AddShaderData(ShaderData* data) {
    if (data == nullptr) return;
    m_shaderData.push_back(data);
    m_useCounts.emplace_back(data->GetUniformCount(), std::uint8_t{0});
}

bool GLES20ShaderProgram::ParseXml(const TiXmlElement* element) {
    if (element == nullptr) return false;
    const TiXmlElement* vertex = element->FirstChildElement("vshader");
    const TiXmlElement* fragment = element->FirstChildElement("fshader");
    if (vertex == nullptr || fragment == nullptr || vertex->GetText() == nullptr ||
        fragment->GetText() == nullptr) {
        return false;
    }
    m_vertexSource = ExpandIncludes(vertex->GetText());
    m_fragmentSource = ExpandIncludes(fragment->GetText());

    // Existing variants were compiled from the former sources, so they are dropped. From here on,
    // a false return does not bring the earlier sources or groups back.
    ResetGroups();
    for (const TiXmlElement* f = element->FirstChildElement("flavor"); f != nullptr;
         f = f->NextSiblingElement("flavor")) {
        auto group = std::make_unique<GLES20FlavorData>();
        for (const TiXmlElement* v = f->FirstChildElement("var"); v != nullptr;
             v = v->NextSiblingElement("var")) {
            const char* name = v->Attribute("name");
            const char* val = v->Attribute("val");
            if (name == nullptr || *name == 0 || val == nullptr) return false;
            group->variableNames.push_back(String(name));
            group->valueTexts.push_back(SplitValues(val));
        }
        if (const TiXmlElement* pre = f->FirstChildElement("precompiled")) {
            for (const TiXmlElement* c = pre->FirstChildElement("flavor"); c != nullptr;
                 c = c->NextSiblingElement("flavor")) {
                // Holds one position in the value list per variable, with -1 for a variable not
                // given yet. For the values "4, 8", a precompiled value of 8 is stored as 1.
                std::vector<std::int32_t> combination(group->variableNames.size(), -1);
                for (const TiXmlElement* v = c->FirstChildElement("var"); v != nullptr;
                     v = v->NextSiblingElement("var")) {
                    const char* name = v->Attribute("name");
                    const char* val = v->Attribute("val");
                    if (name == nullptr || val == nullptr) return false;
                    const String variable(name);
                    const String value(val);
                    std::size_t i = 0;
                    while (i < group->variableNames.size() && group->variableNames[i] != variable) ++i;
                    if (i == group->variableNames.size()) return false;
                    const std::vector<String>& texts = group->valueTexts[i];
                    // Values are matched as text, so 1.0 is not found in a list that holds 1, and
                    // the whole parse fails.
                    std::size_t k = 0;
                    while (k < texts.size() && texts[k] != value) ++k;
                    if (k == texts.size()) return false;
                    combination[i] = static_cast<std::int32_t>(k);
                }
                // A combination compiles one value per variable: every one must be given.
                for (const std::int32_t index : combination) {
                    if (index < 0) return false;
                }
                group->precompiled.push_back(std::move(combination));
            }
        }
        m_groups.push_back(std::move(group));
    }
    return true;
}

// Finds each variable among the uniforms of the registered data, where the first data with that
// name wins, and turns its value texts into uniforms that GetFlavor can compare with the current
// ones. Repeating the call is allowed, since the indices and values are rebuilt from nothing. An
// unknown name returns false, which makes Build fail.
bool GLES20ShaderProgram::BindVariables(GLES20FlavorData& group) {
    const std::size_t count = group.variableNames.size();
    group.uniformIndices.assign(count, -1);
    group.dataIndices.assign(count, -1);
    group.values.clear();
    group.values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t d = 0; d < m_shaderData.size(); ++d) {
            const int index = m_shaderData[d]->FindUniform(group.variableNames[i]);
            if (index < 0) continue;
            group.uniformIndices[i] = index;
            group.dataIndices[i] = static_cast<std::int32_t>(d);
            std::uint8_t& uses = m_useCounts[d][static_cast<std::size_t>(index)];
            // A uniform that selects variants counts as used even if no compiled program reads it.
            // The test for 0 keeps repeated calls from raising the count.
            if (uses == 0) uses = 1;
            break;
        }
        if (group.uniformIndices[i] < 0) return false;
        const ShaderUniform& uniform =
            m_shaderData[group.dataIndices[i]]->GetUniform(static_cast<unsigned>(group.uniformIndices[i]));
        for (const String& text : group.valueTexts[i]) {
            ShaderUniform value;
            // Starting from a copy of the bound uniform gives the value the same kind before its
            // own text is read. GetFlavor later takes isAuto and autoId from the first value in
            // the list.
            value = uniform;
            value.ReadValue(System::GetDriver(), text.c_str(), nullptr, nullptr);
            group.values[i].push_back(std::move(value));
        }
    }
    return true;
}

bool GLES20ShaderProgram::Build() {
    // Every group is checked and bound before anything is compiled, so a bad group fails the build
    // before any OpenGL program is made. True means that the variables were bound; a failed link
    // is only logged by Compile.
    for (std::size_t g = 1; g < m_groups.size(); ++g) {
        if (!m_groups[g]->KeysFit() || !BindVariables(*m_groups[g])) return false;
    }
    Compile(*m_groups[0], *GetBaseFlavor(), 0);
    for (std::size_t g = 1; g < m_groups.size(); ++g) {
        GLES20FlavorData& group = *m_groups[g];
        for (const std::vector<std::int32_t>& combination : group.precompiled) {
            const std::uint64_t key = group.Key(combination);
            // A combination listed twice is compiled once.
            if (group.variants.find(key) != group.variants.end()) continue;
            auto variant = std::make_unique<GLES20ShaderProgramFlavor>();
            variant->valueIndices = combination;
            GLES20ShaderProgramFlavor& made = *variant;
            group.variants.emplace(key, std::move(variant));
            // The variant is already in the map, so the size counts it and numbers start at 1 in
            // each group. Number 0 is left to the base, and FlavorPrefix depends on that.
            Compile(group, made, static_cast<int>(group.variants.size()));
            BindVariables(group);
        }
    }
    return true;
}

// Returns the variant of the first group in which every variable currently has one of its listed
// values, so the order of groups in the XML decides between several matches. The group keeps
// ownership of the returned variant.
GLES20ShaderProgramFlavor* GLES20ShaderProgram::GetFlavor(const std::vector<ShaderUniform>& materialUniforms,
                                                          const ShaderUniform* autoUniforms,
                                                          std::size_t autoUniformCount) {
    std::vector<std::int32_t> indices;
    for (std::size_t g = 1; g < m_groups.size(); ++g) {
        GLES20FlavorData& group = *m_groups[g];
        const std::size_t count = group.variableNames.size();
        if (group.values.size() != count) continue;  // not built
        indices.assign(count, -1);
        bool applies = true;
        for (std::size_t i = 0; i < count && applies; ++i) {
            const std::vector<ShaderUniform>& allowed = group.values[i];
            if (allowed.empty()) {
                applies = false;
                break;
            }
            const ShaderUniform* current = nullptr;
            // An automatic uniform is read from the caller's table by its id. With no table, or an
            // id beyond its end, there is no current value and the group does not apply.
            if (allowed[0].isAuto) {
                const int id = allowed[0].autoId;
                if (autoUniforms != nullptr && id >= 0 && static_cast<std::size_t>(id) < autoUniformCount) {
                    current = &autoUniforms[id];
                }
            } else if (group.dataIndices[i] == 0 && group.uniformIndices[i] >= 0 &&
                       static_cast<std::size_t>(group.uniformIndices[i]) < materialUniforms.size()) {
                // Only the first registered data, the material's, has values in the material pass.
                current = &materialUniforms[static_cast<std::size_t>(group.uniformIndices[i])];
            }
            if (current == nullptr) {
                applies = false;
                break;
            }
            for (std::size_t k = 0; k < allowed.size(); ++k) {
                // The first equal entry wins, so a value listed twice resolves to one index and
                // one compiled variant.
                if (allowed[k] == *current) {
                    indices[i] = static_cast<std::int32_t>(k);
                    break;
                }
            }
            applies = indices[i] >= 0;
        }
        if (!applies) continue;

        // Build makes its keys in the same way, which is how precompiled variants are found here.
        const std::uint64_t key = group.Key(indices);
        const auto it = group.variants.find(key);
        if (it != group.variants.end()) return it->second.get();
        auto variant = std::make_unique<GLES20ShaderProgramFlavor>();
        variant->valueIndices = indices;
        GLES20ShaderProgramFlavor& made = *variant;
        group.variants.emplace(key, std::move(variant));
        // Compiling happens inside this call and leaves the new program in use, so a combination's
        // first draw costs a full compile and link. Listing it as precompiled moves that cost to
        // Build.
        Compile(group, made, static_cast<int>(group.variants.size()));
        return &made;
    }
    return GetBaseFlavor();
}

std::string GLES20ShaderProgram::FlavorPrefix(const GLES20FlavorData& group,
                                              const std::vector<std::int32_t>& valueIndices, int number) {
    // The base variant gets BASE_FLAVOR and an IS_FLAVOR of 0, and no variable defines, so the
    // sources can test for it.
    if (number == 0) return "#define BASE_FLAVOR\t1\n#define IS_FLAVOR 0\n\n\n\n";
    std::string prefix = "#define IS_FLAVOR " + std::to_string(number) + "\n";
    for (std::size_t i = 0; i < group.variableNames.size() && i < valueIndices.size(); ++i) {
        const std::int32_t k = valueIndices[i];
        // With a variable LIGHTS whose chosen value is 2, variant 3 gets IS_FLAVOR 3 and DU_LIGHTS
        // 2. An index outside the value list adds no define.
        if (k < 0 || static_cast<std::size_t>(k) >= group.valueTexts[i].size()) continue;
        prefix += "#define DU_";
        prefix += group.variableNames[i].c_str();
        prefix += ' ';
        prefix += group.valueTexts[i][static_cast<std::size_t>(k)].c_str();
        prefix += '\n';
    }
    prefix += "\n\n\n";
    return prefix;
}

void GLES20ShaderProgram::Compile(GLES20FlavorData& group, GLES20ShaderProgramFlavor& variant, int number) {
    // 1. Tables laid out like the registered data.
    variant.attributes.clear();
    variant.uniforms.clear();
    variant.samplers.clear();
    // The tables hold the records of all data back to back: after a first data with 3 uniforms,
    // the second one's first uniform is at slot 3. The data's own record remembers that slot as
    // its location, while the variant's copy receives the real OpenGL location or texture unit
    // further down. Copies start as unused and are marked once the linked program proves to have
    // the name.
    for (ShaderData* data : m_shaderData) {
        for (unsigned j = 0; j < data->GetAttributeCount(); ++j) {
            ShaderAttribute& record = data->GetAttribute(j);
            variant.attributes.push_back(record);
            variant.attributes.back().isUsed = false;
            record.location = static_cast<int>(variant.attributes.size() - 1);
            record.isUsed = true;
        }
        for (unsigned j = 0; j < data->GetUniformCount(); ++j) {
            ShaderUniform& record = data->GetUniform(j);
            variant.uniforms.push_back(record);
            variant.uniforms.back().isUsed = false;
            record.location = static_cast<int>(variant.uniforms.size() - 1);
            record.isUsed = true;
        }
        for (unsigned j = 0; j < data->GetSamplerCount(); ++j) {
            ShaderSampler& record = data->GetSampler(j);
            variant.samplers.push_back(record);
            variant.samplers.back().isUsed = false;
            record.location = static_cast<int>(variant.samplers.size() - 1);
            record.isUsed = true;
        }
    }

    // 2-3. Both stages with the flavour's defines in front.
    const std::string prefix = FlavorPrefix(group, variant.valueIndices, number);
    variant.vertexShader = CompileStage(gl::VERTEX_SHADER, prefix + m_vertexSource);
    variant.fragmentShader = CompileStage(gl::FRAGMENT_SHADER, prefix + m_fragmentSource);

    // 4-5. Attributes sit at the location of their semantic in every program.
    variant.program = gl::CreateProgram();
    if (variant.program == 0) return;
    // A stage with name 0 is left out. OpenGL ES 2.0 needs both stages, so the link then fails and
    // is logged below.
    if (variant.vertexShader != 0) gl::AttachShader(variant.program, variant.vertexShader);
    if (variant.fragmentShader != 0) gl::AttachShader(variant.program, variant.fragmentShader);
    for (ShaderData* data : m_shaderData) {
        for (unsigned j = 0; j < data->GetAttributeCount(); ++j) {
            // Attribute bindings take effect only at the next link, so they have to be made before
            // LinkProgram.
            gl::BindAttribLocation(variant.program, static_cast<gl::GLuint>(data->GetAttribute(j).semantic),
                                   data->GetAttributeName(j).c_str());
        }
    }
    gl::LinkProgram(variant.program);
    gl::ValidateProgram(variant.program);
    // The uniform uploads below act on the program in use. The applied block is updated too, or
    // the cache would still take the former program for the current one.
    gl::UseProgram(variant.program);
    GetAppliedState().program = variant.program;
    gl::GLint linked = 0;
    gl::GetProgramiv(variant.program, gl::LINK_STATUS, &linked);
    if (linked == 0) {
        gl::GLint length = 0;
        gl::GetProgramiv(variant.program, gl::INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero, so the buffer holds the whole log; a
        // length of 0 logs an empty text.
        std::string log(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
        if (length > 0) gl::GetProgramInfoLog(variant.program, length, nullptr, log.data());
        LogFormat(LogLevel::kError, "Shader program link failed: %s", log.c_str());
        // The variant stays in its group after a failed link, so later lookups find it there
        // instead of compiling it again at every draw.
        return;
    }

    // 6. Uniforms, uploaded with their current values.
    std::size_t slot = 0;
    for (std::size_t d = 0; d < m_shaderData.size(); ++d) {
        ShaderData* data = m_shaderData[d];
        // The slot runs on across all data and also advances for uniforms that are skipped, which
        // keeps it in step with the order in which the tables were filled.
        for (unsigned j = 0; j < data->GetUniformCount(); ++j, ++slot) {
            ShaderUniform& entry = variant.uniforms[slot];
            const gl::GLint location =
                gl::GetUniformLocation(variant.program, data->GetUniformName(j).c_str());
            // A negative location means that the linked program has no active uniform of this
            // name, for instance because the variant's defines removed the code reading it. The
            // entry then stays unused.
            if (location < 0) continue;
            entry.location = location;
            entry.isUsed = true;
            CountUse(m_useCounts[d][j]);
            Upload(location, data->GetUniform(j));
        }
    }

    // 7. Texture units in registration order, counting only the samplers the program has.
    std::int32_t unit = 0;
    slot = 0;
    for (ShaderData* data : m_shaderData) {
        for (unsigned j = 0; j < data->GetSamplerCount(); ++j, ++slot) {
            const gl::GLint location =
                gl::GetUniformLocation(variant.program, data->GetSamplerName(j).c_str());
            if (location < 0) continue;
            ShaderSampler& entry = variant.samplers[slot];
            // For a sampler the location is its texture unit, not the OpenGL location. If the
            // second of three samplers is missing from the program, the first gets unit 0 and the
            // third unit 1, so no unit is left empty.
            entry.location = unit;
            entry.isUsed = true;
            gl::Uniform1i(location, unit);
            ++unit;
        }
    }
    variant.textureUnits = unit;

    // 8. Attributes.
    slot = 0;
    for (ShaderData* data : m_shaderData) {
        for (unsigned j = 0; j < data->GetAttributeCount(); ++j, ++slot) {
            const gl::GLint location =
                gl::GetAttribLocation(variant.program, data->GetAttributeName(j).c_str());
            // Attributes that the linked program does not read have no location and stay unused.
            // The others report the semantic number bound before the link.
            if (location < 0) continue;
            variant.attributes[slot].location = location;
            variant.attributes[slot].isUsed = true;
        }
    }
}

}  // namespace video
}  // namespace kesto
