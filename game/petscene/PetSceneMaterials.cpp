/*
 * Turns material and render pass templates into a ready renderer material. A material first picks
 * its technique by shader name, then walks its list of pass ids and lets each pass definition
 * write uniforms, textures and render state into the pass at the same position. Uniform values are
 * clamped to limits read from the technique, while the values themselves go into the material's
 * own uniforms. A material counts as valid once its initialisation runs to the end; a dropped one
 * may already hold the writes of its earlier passes. The two lookup functions map blending and
 * channel names to fixed tables.
 */
#include "game/petscene/PetSceneMaterials.h"

#include <algorithm>
#include <string>

#include "datarecords/tamsa/Param.h"
#include "datarecords/tamsa/ValueComponent.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/SceneParams.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderData.h"
#include "renderer/ShaderUniform.h"
#include "renderer/TextureLoader.h"

namespace game {

namespace {

using kesto::video::BlendFactorEnum;

struct NamedMode {
    const char* name;
    BlendingMode mode;
};

// Each mode lists the enable switch, then the source factor, then the destination factor.
// "Transparent" with source 0.8, alpha 0.25 and destination 0.4 gives 0.8 * 0.25 + 0.4 * 0.75 =
// 0.5; "Screen" with 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The names are matched against
// template data, so their spelling must stay as it is.
const NamedMode kBlendingModes[] = {
    {"Additive", {true, kesto::video::BLEND_ONE, kesto::video::BLEND_ONE}},
    {"Transparent", {true, kesto::video::BLEND_SRC_ALPHA, kesto::video::BLEND_INV_SRC_ALPHA}},
    {"Multiply", {true, kesto::video::BLEND_ZERO, kesto::video::BLEND_SRC_COLOR}},
    {"ColorBurn", {true, kesto::video::BLEND_DST_COLOR, kesto::video::BLEND_ONE}},
    {"Screen", {true, kesto::video::BLEND_ONE, kesto::video::BLEND_INV_SRC_COLOR}},
    {"Substractive", {true, kesto::video::BLEND_ZERO, kesto::video::BLEND_INV_SRC_COLOR}},
};

// The position in this table is the channel number that FindTextureChannel returns, "<Diffuse>"
// being 0 and "<Displacement>" 11. Reordering or inserting entries changes the numbers callers
// receive.
const char* const kChannels[] = {"<Diffuse>",     "<Ambient>",    "<Bump>",       "<SpecularCol>",
                                 "<SpecularLvl>", "<Glossiness>", "<SelfIllum>",  "<Opacity>",
                                 "<FilterCol>",   "<Reflection>", "<Refraction>", "<Displacement>"};

// The technique's uniform of that name in pass `pass` (whose limits apply), or null.
const kesto::video::ShaderUniform* FindTechniqueUniform(const kesto::video::Material& material, unsigned pass,
                                                        const kesto::String& name) {
    const kesto::video::RenderTechnique* technique = material.GetTechnique();
    // The pass count is checked before GetPass, so a material without a technique or a pass index
    // past its end yields null and the callers skip the entry.
    if (technique == nullptr || pass >= technique->GetPassCount()) return nullptr;
    const kesto::video::ShaderData* data = technique->GetPass(pass)->GetMaterialData();
    const int index = data != nullptr ? data->FindUniform(name) : -1;
    return index >= 0 ? &data->GetUniform(static_cast<unsigned>(index)) : nullptr;
}

// An empty name and the two placeholder words all mean "nothing set here". The same test serves
// uniform names and texture names.
bool IsUnusedName(const kesto::String& name) {
    return name.length() == 0 || name == kesto::String("unused") || name == kesto::String("- None -");
}

// Reads a number from whichever kind the component has; a float list gives its first element. On
// any other kind it returns false and leaves the output untouched.
bool NumberOf(const tamsa::ValueComponent& value, double& out) {
    switch (value.GetKind()) {
        case tamsa::ValueComponent::KIND_DOUBLE:
            out = value.GetDouble();
            return true;
        case tamsa::ValueComponent::KIND_INT:
        case tamsa::ValueComponent::KIND_INT_NAME:
            out = value.GetInt(0);
            return true;
        case tamsa::ValueComponent::KIND_FLOATS:
            out = value.GetFloats()[0];
            return true;
        default:
            return false;
    }
}

// A KIND_INT_NAME component carries both a number and a name, so it is accepted here as well as in
// NumberOf. The output keeps its old value when the result is false.
bool NameOf(const tamsa::ValueComponent& value, kesto::String& out) {
    switch (value.GetKind()) {
        case tamsa::ValueComponent::KIND_INT_NAME:
        case tamsa::ValueComponent::KIND_NAMES:
        case tamsa::ValueComponent::KIND_NAMES_B:
            out = value.GetString(1);
            return true;
        case tamsa::ValueComponent::KIND_TEXT:
            out = kesto::String(*value.GetText());
            return true;
        default:
            return false;
    }
}

// "Values": scalar uniforms; "Shininess" is written as a hundredth.
void ApplyScalars(const tamsa::Param* param, kesto::video::Material& material, unsigned pass) {
    if (param == nullptr) return;
    for (const tamsa::ValueComponent& entry : param->GetComponents()) {
        const kesto::String& name = entry.GetName();
        double number = 0.0;
        if (IsUnusedName(name) || !NumberOf(entry, number)) continue;
        const kesto::video::ShaderUniform* limits = FindTechniqueUniform(material, pass, name);
        kesto::video::ShaderUniform* uniform = material.GetUniform(pass, name);
        // The uniform has to exist in both the technique and the material and be a plain float;
        // otherwise the entry is skipped without marking the material as touched.
        if (limits == nullptr || uniform == nullptr ||
            uniform->GetType() != kesto::video::ShaderUniform::TYPE_FLOAT)
            continue;
        material.Touch();
        float value = static_cast<float>(number);
        // Scaling comes before clamping, so the limits apply to the scaled number: 0.3 becomes 30,
        // and with a maximum of 20 it is stored as 20.
        if (name == kesto::String("Shininess")) value *= 100.0f;
        value = std::max(value, limits->GetMinFloat());
        value = std::min(value, limits->GetMaxFloat());
        uniform->SetFloat(value);
    }
}

// "Vec2Values" to "Vec4Values": each component clamped into its own limits.
void ApplyVectors(const tamsa::Param* param, kesto::video::Material& material, unsigned pass,
                  kesto::video::ShaderUniform::UniformDataTypeEnum type, int count) {
    if (param == nullptr) return;
    for (const tamsa::ValueComponent& entry : param->GetComponents()) {
        const kesto::String& name = entry.GetName();
        const float* values = entry.GetFloats();
        if (IsUnusedName(name) || values == nullptr) continue;
        const kesto::video::ShaderUniform* limits = FindTechniqueUniform(material, pass, name);
        kesto::video::ShaderUniform* uniform = material.GetUniform(pass, name);
        if (limits == nullptr || uniform == nullptr || uniform->GetType() != type) continue;
        material.Touch();
        // Four slots cover the largest vector type, so count must not exceed 4; components past
        // count stay zero. With limits 0 to 1 on each axis, (2, -1, 0.5) is written as (1, 0,
        // 0.5).
        float clamped[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float* low = limits->GetMinValues();
        const float* high = limits->GetMaxValues();
        for (int i = 0; i < count; ++i) {
            clamped[i] = values[i];
            // Either limit array may be null, which leaves that side unbounded. The upper limit is
            // applied last and therefore wins if the two conflict.
            if (low != nullptr) clamped[i] = std::max(clamped[i], low[i]);
            if (high != nullptr) clamped[i] = std::min(clamped[i], high[i]);
        }
        uniform->SetValues(clamped);
    }
}

}  // namespace

BlendingMode FindBlendingMode(const kesto::String& name) {
    for (const NamedMode& entry : kBlendingModes) {
        if (name == kesto::String(entry.name)) return entry.mode;
    }
    // An unknown name gives blending switched off with factors one and zero, so the source simply
    // replaces the destination.
    return BlendingMode{false, kesto::video::BLEND_ONE, kesto::video::BLEND_ZERO};
}

int FindTextureChannel(const kesto::String& name) {
    for (int i = 0; i < static_cast<int>(std::size(kChannels)); ++i) {
        if (name == kesto::String(kChannels[i])) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- MaterialDef

kesto::String MaterialDef::GetTemplateName() const {
    return PetSceneNames::Material();
}

void MaterialDef::Init() {
    tamsa::Entity::Init();
    // Cleared up front so that each early return below leaves the material invalid; only reaching
    // the end sets it.
    m_valid = false;
    const std::string label = GetName().c_str();
    kesto::String shader;
    if (!scene_params::ReadString(*this, kesto::String("Shader"), shader)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "material \"%s\": no \"Shader\": dropped", label.c_str());
        return;
    }
    m_material.SetTechnique(shader);
    // The technique is read back after being set, because a null result is how an unusable shader
    // name shows up here.
    if (m_material.GetTechnique() == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "material \"%s\": no technique \"%s\": dropped",
                         label.c_str(), shader.c_str());
        return;
    }
    const tamsa::Param* passes = FindParam(kesto::String("Passes"));
    // "Passes" is optional: without it the material is still valid and no pass definition is
    // applied.
    if (passes != nullptr) {
        const std::size_t count = passes->GetComponents().size();
        // Sized to the listed passes, not to the technique's, so index i below is in range and
        // entries that are never applied keep an empty name list.
        m_textureNames.assign(count, {});
        for (std::size_t i = 0; i < count; ++i) {
            std::int32_t id = 0;
            if (!GetParamValue(kesto::String("Passes"), id, i)) break;
            tamsa::Entity* entity = scene_params::FindInCurrentNameSpace(static_cast<std::uint32_t>(id));
            // An id that finds no entity ends the loop but keeps the material valid, with later
            // passes left unapplied. An entity of the wrong type, by contrast, drops the whole
            // material.
            if (entity == nullptr) break;
            auto* pass = dynamic_cast<RenderPassDef*>(entity);
            if (pass == nullptr) {
                kesto::LogFormat(kesto::LogLevel::kWarning,
                                 "material \"%s\": pass %d is no render pass: dropped", label.c_str(), id);
                return;
            }
            // Entries beyond the technique's passes have no pass to write.
            if (i >= m_material.GetPassCount()) break;
            if (!pass->ApplyTo(m_material, m_textureNames[i], static_cast<unsigned>(i))) {
                kesto::LogFormat(kesto::LogLevel::kWarning,
                                 "material \"%s\": pass %d lacks a required param: dropped", label.c_str(),
                                 id);
                return;
            }
        }
    }
    m_valid = true;
}

// -------------------------------------------------------------- RenderPassDef

kesto::String RenderPassDef::GetTemplateName() const {
    return PetSceneNames::RenderPass();
}

bool RenderPassDef::ApplyTo(kesto::video::Material& material, std::vector<kesto::String>& names,
                            unsigned pass) {
    // The pass definition's own params are initialised here, before the lookups below rely on
    // them.
    tamsa::Entity::Init();
    if (pass >= material.GetPassCount()) return false;
    const tamsa::Param* textures = FindParam(kesto::String("Textures"));
    kesto::String blending;
    bool doubleFace = false;
    bool depthWrite = false;
    // All required params are checked before the first write, so a pass that fails here leaves the
    // material unchanged. The value lists further down are optional, as the apply functions accept
    // null.
    if (textures == nullptr || !scene_params::ReadString(*this, kesto::String("Blending"), blending) ||
        !GetParamBool(kesto::String("DoubleFace"), doubleFace) ||
        !GetParamBool(kesto::String("DepthWrite"), depthWrite))
        return false;

    using Uniform = kesto::video::ShaderUniform;
    ApplyScalars(FindParam(kesto::String("Values")), material, pass);
    ApplyVectors(FindParam(kesto::String("Vec2Values")), material, pass, Uniform::TYPE_VEC2, 2);
    ApplyVectors(FindParam(kesto::String("Vec3Values")), material, pass, Uniform::TYPE_VEC3, 3);
    ApplyVectors(FindParam(kesto::String("Vec4Values")), material, pass, Uniform::TYPE_VEC4, 4);

    // Bounded by both sides: five listed textures on a pass with three layers use only the first
    // three.
    const std::size_t count =
        std::min<std::size_t>(textures->GetComponents().size(), material.GetTextureLayerCount(pass));
    names.clear();
    for (std::size_t i = 0; i < count; ++i) {
        kesto::String name;
        NameOf(textures->GetComponents()[i], name);
        // Unused and unreadable names are stored too, which keeps the position in the list equal
        // to the texture layer index. Skipping them would shift every later name.
        names.push_back(name);
        if (IsUnusedName(name)) continue;
        kesto::video::Texture* texture = kesto::video::TextureLoader::GetInstance()->GetTexture(
            kesto::stream::StreamManager::GetCurrentGroup(), name, -1);
        // When the loader returns null, the layer keeps the texture it had, though the name stays
        // recorded.
        if (texture != nullptr) material.GetTextureLayer(pass, static_cast<unsigned>(i)).SetTexture(texture);
    }

    kesto::video::RenderState& state = *material.GetRenderState(pass);
    const BlendingMode mode = FindBlendingMode(blending);
    state.SetBlending(mode.blending);
    state.SetBlendFactors(mode.source, mode.destination);
    state.SetCulling(!doubleFace);
    state.SetDepthWrite(depthWrite);
    // The flag is only ever set here; a pass that writes depth leaves it as it was.
    if (!depthWrite) state.SetFlag(kesto::video::RenderState::FLAG_SECOND_BLEND_QUEUE);
    // Comes after the last setter so that the notification covers all the state changes above.
    state.NotifyChange();
    return true;
}

}  // namespace game
