/*
 * Builds a material's per-pass render states, uniform values and texture layers from a technique,
 * and copies, compares and hashes them by content. SetTechnique sizes the three per-pass vectors
 * together, and the other methods rely on that when they index them by pass. GetMaterialId looks a
 * material up by hash, settles collisions with operator==, and stores a copy under the next id
 * when none matches. The registry holds no texture uses of its own, so
 * ForgetTextureInMaterialRegistry has to run before a texture is freed.
 */
#include "renderer/Material.h"

#include <algorithm>
#include <boost/container_hash/hash.hpp>
#include <cstdint>
#include <unordered_map>

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/GLES20RenderState.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderData.h"
#include "renderer/Texture.h"

namespace kesto {
namespace video {

namespace {

// The old seed is mixed back in, so the order of the calls matters. A zero still counts: seed 0
// with value 0 becomes 0x9e3779b9.
void Combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b9 + (seed << 6) + (seed >> 2);
}

std::size_t FloatHash(float value) {
    return boost::hash_value(value);
}

std::size_t PointerHash(const void* p) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return static_cast<std::size_t>(v + (v >> 3));
}

// Folds a vector into one float hash by its squared length, so (3, 4) and (5, 0) both give the
// hash of 25. Such collisions only cost an extra comparison, because GetMaterialId checks equality
// before it shares an id.
std::size_t SquaredLengthHash(const float* v, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += v[i] * v[i];
    return FloatHash(sum);
}

std::size_t HashRenderState(const RenderState& s) {
    std::size_t seed = 0;
    Combine(seed, s.GetFlags());
    Combine(seed, s.GetBlendColor().GetAsABGR());
    Combine(seed, static_cast<std::size_t>(s.GetColorBlendSrcFactor()));
    Combine(seed, static_cast<std::size_t>(s.GetColorBlendDstFactor()));
    Combine(seed, static_cast<std::size_t>(s.GetAlphaBlendSrcFactor()));
    Combine(seed, static_cast<std::size_t>(s.GetAlphaBlendDstFactor()));
    Combine(seed, static_cast<std::size_t>(s.GetBlendEquation()));
    Combine(seed, FloatHash(s.GetAlphaRef()));
    Combine(seed, static_cast<std::size_t>(s.GetCullFace()));
    Combine(seed, static_cast<std::size_t>(s.GetWinding()));
    Combine(seed, static_cast<std::size_t>(s.GetDepthFunc()));
    Combine(seed, static_cast<std::size_t>(s.GetPolygonMode()));
    Combine(seed, static_cast<std::size_t>(s.GetStencilFunc()));
    return seed;
}

std::size_t HashUniform(const ShaderUniform& u) {
    const float* v = u.GetValues();
    switch (u.GetType()) {
        case ShaderUniform::TYPE_INT:
            return static_cast<std::size_t>(static_cast<std::int64_t>(u.GetInt()));
        case ShaderUniform::TYPE_FLOAT:
            return FloatHash(u.GetFloat());
        case ShaderUniform::TYPE_VEC2:
        case ShaderUniform::TYPE_VEC3:
        case ShaderUniform::TYPE_VEC4:
            return v != nullptr ? SquaredLengthHash(v, u.GetComponentCount()) : 0;
        case ShaderUniform::TYPE_MATRIX: {
            std::size_t seed = 0;
            if (v != nullptr) {
                for (int i : {0, 2, 4, 6}) Combine(seed, FloatHash(v[i]));
            }
            return seed;
        }
        case ShaderUniform::TYPE_3VEC4: {
            std::size_t seed = 0;
            for (int row = 0; v != nullptr && row < 3; ++row)
                Combine(seed, SquaredLengthHash(v + row * 4, 4));
            return seed;
        }
        case ShaderUniform::TYPE_2VEC3: {
            std::size_t seed = 0;
            for (int row = 0; v != nullptr && row < 2; ++row)
                Combine(seed, SquaredLengthHash(v + row * 3, 3));
            return seed;
        }
        default:
            return 0;
    }
}

std::size_t HashLayer(const TextureLayer& layer) {
    std::size_t seed = 0;
    Combine(seed, PointerHash(layer.GetTexture()));
    if (const core::Matrix4* m = layer.GetMatrix()) {
        for (int i : {0, 2, 4, 6}) Combine(seed, FloatHash((*m)[i]));
    }
    Combine(seed, static_cast<std::size_t>(layer.wrapS));
    Combine(seed, static_cast<std::size_t>(layer.wrapT));
    Combine(seed, static_cast<std::size_t>(layer.filter));
    Combine(seed, static_cast<std::size_t>(layer.mipmapsEnabled));
    return seed;
}

// Without a driver it falls back to a GLES20 state, so a material can still get its passes. The
// caller owns the result; Material frees it in DeleteRenderStates.
RenderState* NewRenderState() {
    Driver* driver = System::GetDriver();
    return driver != nullptr ? driver->CreateRenderState() : new GLES20RenderState();
}

// Copies `src` into `dst` with the layers' assignment (names kept), copy
// constructing added layers and destroying surplus ones.
void AssignLayers(std::vector<TextureLayer>& dst, const std::vector<TextureLayer>& src) {
    if (dst.size() > src.size()) dst.erase(dst.begin() + static_cast<std::ptrdiff_t>(src.size()), dst.end());
    for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = src[i];
    for (std::size_t i = dst.size(); i < src.size(); ++i) dst.push_back(src[i]);
}

// The registry: copies of materials by hash, compared with operator== among
// equal hashes. Its copies do not count as uses of their textures.
struct Registry {
    // A multimap, since unequal materials may share a hash. The pointers are owned: whoever
    // removes an entry has to destroy its copy through DestroyRegistryCopy.
    std::unordered_multimap<std::size_t, Material*> entries =
        std::unordered_multimap<std::size_t, Material*>(11);
    std::int32_t counter = 0;
};

Registry* g_registry = nullptr;

Registry& GetRegistry() {
    if (g_registry == nullptr) g_registry = new Registry();
    return *g_registry;
}

// Runs once per layer rather than once per texture: a texture shown by two layers gets the action
// twice, matching one use per layer.
void ForEachLayerTexture(const std::vector<std::vector<TextureLayer>>& layers, void (*action)(Texture*)) {
    for (const std::vector<TextureLayer>& pass : layers) {
        for (const TextureLayer& layer : pass) {
            if (layer.GetTexture() != nullptr) action(layer.GetTexture());
        }
    }
}

}  // namespace

Material::Material() = default;

Material::Material(const Material& other) : Material() {
    *this = other;
}

Material::~Material() {
    DeleteRenderStates();
}

void Material::DeleteRenderStates() {
    for (RenderState* state : m_renderStates) delete state;
    m_renderStates.clear();
}

void Material::SetTechnique(const String& name) {
    Driver* driver = System::GetDriver();
    SetTechnique(driver != nullptr ? driver->GetTechnique(name) : nullptr);
}

// Also resets a material that already has this technique: uniforms and render states go back to
// what the passes define. A null technique gives n = 0 and leaves no passes.
void Material::SetTechnique(RenderTechnique* technique) {
    DeleteRenderStates();
    m_technique = technique;
    m_id = -1;
    const unsigned n = technique != nullptr ? technique->GetPassCount() : 0;

    if (m_layers.size() != n) {
        m_layers.clear();
        m_layers.resize(n);
    }
    m_uniforms.clear();
    m_uniforms.resize(n);
    m_renderStates.assign(n, nullptr);

    for (unsigned p = 0; p < n; ++p) {
        const RenderPass* pass = technique->GetPass(p);
        const ShaderData* data = pass->GetMaterialData();
        const unsigned uniformCount = data != nullptr ? data->GetUniformCount() : 0;
        std::vector<ShaderUniform>& uniforms = m_uniforms[p];
        uniforms.resize(uniformCount);
        for (unsigned j = 0; j < uniformCount; ++j) {
            // An unused uniform keeps its default value but also its place, because GetUniform
            // indexes this vector with the position found in the shader data.
            if (data->GetUniform(j).isUsed) uniforms[j] = data->GetUniform(j);
        }

        m_renderStates[p] = NewRenderState();
        if (pass->GetRenderState() != nullptr) m_renderStates[p]->CopyFrom(*pass->GetRenderState());

        const unsigned samplers = data != nullptr ? data->GetSamplerCount() : 0;
        std::vector<TextureLayer>& layers = m_layers[p];
        // Kept layers are only trimmed or extended, so their textures carry over; going from 3
        // layers to 2 samplers drops the last. The names are taken anew from the new pass.
        if (layers.size() != samplers) layers.resize(samplers);
        for (unsigned j = 0; j < samplers; ++j) layers[j].SetName(data->GetSamplerName(j));
    }
}

Material& Material::operator=(const Material& src) {
    if (this == &src) return *this;
    if (src.m_technique != m_technique) SetTechnique(src.m_technique);
    if (src.m_color != m_color) {
        m_color = src.m_color;
        m_id = -1;
    }
    const std::size_t passes = std::min(m_renderStates.size(), src.m_renderStates.size());
    for (std::size_t p = 0; p < passes; ++p) {
        std::vector<ShaderUniform>& uniforms = m_uniforms[p];
        const std::vector<ShaderUniform>& from = src.m_uniforms[p];
        for (std::size_t j = 0; j < uniforms.size() && j < from.size(); ++j) {
            uniforms[j] = from[j];
            m_id = -1;
        }
        if (m_renderStates[p] != nullptr && src.m_renderStates[p] != nullptr) {
            m_renderStates[p]->CopyFrom(*src.m_renderStates[p]);
        }
        AssignLayers(m_layers[p], src.m_layers[p]);
    }
    // Has to come last: SetTechnique and the steps above reset the id to -1, while the contents
    // now match the source and may share its id.
    m_id = src.m_id;
    return *this;
}

// Runs the cheap checks first and compares sizes before indexing. GetMaterialId and
// Painter::SetMaterial both merge materials on its answer, so a new field that affects drawing has
// to be compared here.
bool Material::operator==(const Material& o) const {
    if (m_technique != o.m_technique) return false;
    if (m_renderStates.size() != o.m_renderStates.size()) return false;
    if (m_color != o.m_color) return false;
    for (std::size_t p = 0; p < m_renderStates.size(); ++p) {
        const RenderState* a = m_renderStates[p];
        const RenderState* b = o.m_renderStates[p];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->Equals(*b))) return false;

        const std::vector<TextureLayer>& la = m_layers[p];
        const std::vector<TextureLayer>& lb = o.m_layers[p];
        if (la.size() != lb.size()) return false;
        for (std::size_t i = 0; i < la.size(); ++i) {
            if (la[i].GetTexture() != lb[i].GetTexture() || la[i].wrapS != lb[i].wrapS ||
                la[i].wrapT != lb[i].wrapT || la[i].filter != lb[i].filter ||
                la[i].mipmapsEnabled != lb[i].mipmapsEnabled ||
                (la[i].GetMatrix() == nullptr) != (lb[i].GetMatrix() == nullptr)) {
                return false;
            }
        }

        const std::vector<ShaderUniform>& ua = m_uniforms[p];
        const std::vector<ShaderUniform>& ub = o.m_uniforms[p];
        if (ua.size() != ub.size()) return false;
        for (std::size_t j = 0; j < ua.size(); ++j) {
            if (!(ua[j] == ub[j])) return false;
        }
    }
    return true;
}

// The id is reset when the pointer is handed out, not when it is written through. Code that keeps
// the pointer has to call Touch after later changes.
RenderState* Material::GetRenderState(unsigned pass) {
    Touch();
    return m_renderStates[pass];
}

TextureLayer& Material::GetTextureLayer(unsigned pass, unsigned index) {
    Touch();
    return m_layers[pass][index];
}

// An unchanged count returns before Touch and keeps the id. A real resize can move the layers, so
// references from GetTextureLayer do not survive it.
void Material::SetTextureLayerCount(unsigned pass, unsigned count) {
    if (m_layers[pass].size() == count) return;
    Touch();
    m_layers[pass].resize(count);
}

ShaderUniform* Material::GetUniform(unsigned pass, const String& name) {
    if (m_technique == nullptr || pass >= m_uniforms.size() || pass >= m_technique->GetPassCount())
        return nullptr;
    const ShaderData* data = m_technique->GetPass(pass)->GetMaterialData();
    const int index = data != nullptr ? data->FindUniform(name) : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= m_uniforms[pass].size()) return nullptr;
    Touch();
    return &m_uniforms[pass][static_cast<std::size_t>(index)];
}

// Leaves out ids, layer names and the unique flag, as operator== does, because equal materials
// have to find each other in the registry.
std::size_t hash_value(const Material& material) {
    std::size_t seed = 0;
    Combine(seed, PointerHash(material.m_technique));
    Combine(seed, material.m_color.value);
    for (std::size_t p = 0; p < material.m_renderStates.size(); ++p) {
        if (material.m_renderStates[p] != nullptr)
            Combine(seed, HashRenderState(*material.m_renderStates[p]));
        for (const ShaderUniform& u : material.m_uniforms[p]) Combine(seed, HashUniform(u));
        for (const TextureLayer& layer : material.m_layers[p]) Combine(seed, HashLayer(layer));
    }
    return seed;
}

// Does not store the id in the material passed in; that is up to the caller through SetId. On a
// fresh registry the first material gets 0, an equal one 0 again and a different one 1.
std::int32_t GetMaterialId(const Material& material) {
    Registry& registry = GetRegistry();
    const std::size_t hash = hash_value(material);
    const auto range = registry.entries.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (*it->second == material) return it->second->m_id;
    }
    const std::int32_t id = registry.counter++;
    auto* copy = new Material();
    *copy = material;
    // Gives back the use each copied layer took, so the registry does not keep textures alive.
    // DestroyRegistryCopy undoes this before the copy is deleted.
    ForEachLayerTexture(copy->m_layers, [](Texture* t) { t->Drop(); });
    copy->m_id = id;
    registry.entries.emplace(hash, copy);
    return id;
}

std::int32_t NewMaterialId() {
    return GetRegistry().counter++;
}

namespace {

// Gives back the uses the registry dropped, so the copy's destruction leaves the counts as they were.
void DestroyRegistryCopy(Material* copy, const std::vector<std::vector<TextureLayer>>& layers) {
    // Has to run before the delete, whose layers release their uses again. The layers come in as a
    // parameter because m_layers is private to Material and its friends.
    ForEachLayerTexture(layers, [](Texture* t) { t->Grab(); });
    delete copy;
}

}  // namespace

// Materials compare texture pointers, so a copy left behind could match a new texture placed at
// the same address. Ids of removed entries are not reused: an equal material asked about later
// gets a new one.
void ForgetTextureInMaterialRegistry(const Texture* texture) {
    if (g_registry == nullptr || texture == nullptr) return;
    for (auto it = g_registry->entries.begin(); it != g_registry->entries.end();) {
        Material* copy = it->second;
        bool shows = false;
        for (const std::vector<TextureLayer>& pass : copy->m_layers) {
            for (const TextureLayer& layer : pass) shows = shows || layer.GetTexture() == texture;
        }
        if (shows) {
            DestroyRegistryCopy(copy, copy->m_layers);
            it = g_registry->entries.erase(it);
        } else {
            ++it;
        }
    }
}

// The map holds raw pointers, so the copies are destroyed before it is cleared. Materials that
// still cache an id keep it, so ids can repeat across a reset.
void Material::ResetForTests() {
    if (g_registry == nullptr) return;
    for (auto& entry : g_registry->entries) {
        DestroyRegistryCopy(entry.second, entry.second->m_layers);
    }
    g_registry->entries.clear();
    g_registry->counter = 0;
}

}  // namespace video
}  // namespace kesto
