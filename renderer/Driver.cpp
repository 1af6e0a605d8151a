/*
 * Implements the bookkeeping that back ends share: name lookups for techniques, render targets,
 * layers and global values, plus fallbacks for null selections. Named globals and layers use a map
 * from name to index, with the globals themselves in a vector, while render targets are found by
 * walking their list. The default technique and default target are made by the back end, so until
 * then a null selection leaves a null current object. Destruction takes targets out of the list
 * before deleting them.
 */
#include "renderer/Driver.h"

#include <algorithm>
#include <string>

#include "master_libs/Kesto/System.h"
#include "renderer/Material.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTechnique.h"
#include "renderer/TechniqueCache.h"

namespace kesto {
namespace video {

namespace {

// Shared by the whole process rather than kept per driver. SetTechniqueLoader swaps null for the
// cache, so GetTechnique can call it without a check.
Driver::TechniqueLoader g_techniqueLoader = &TechniqueCache::Get;

// Just a starting size; the hash maps grow as names are added.
constexpr std::size_t kInitialBuckets = 11;

}  // namespace

// The fallback uniform takes index 0 without an entry in the name map, so FindGlobalUniform cannot
// return 0 and the first named uniform gets 1. Layer "default" is id 0, which matches the initial
// enabled mask of 1 (bit 0).
Driver::Driver()
    : m_techniques(kInitialBuckets),
      m_defaultMaterial(new Material()),
      m_globalSamplerIds(kInitialBuckets),
      m_globalUniformIds(kInitialBuckets),
      m_layerIds(kInitialBuckets) {
    m_crtMaterial = m_defaultMaterial;
    ShaderUniform fallback;
    fallback.SetType(ShaderUniform::TYPE_FLOAT);
    m_globalUniforms.push_back(fallback);
    m_layerIds[String("default")] = 0;
}

Driver::~Driver() {
    delete m_solidTechnique;
    m_solidTechnique = nullptr;
    if (m_defaultRenderTarget != nullptr) {
        // The default target may also stand in the list. Taking it out before the delete keeps the
        // loop below from deleting it a second time.
        ForgetRenderTarget(m_defaultRenderTarget);
        delete m_defaultRenderTarget;
        m_defaultRenderTarget = nullptr;
    }
    delete m_defaultTechnique;
    m_defaultTechnique = nullptr;
    // Targets that techniques declared were handed to the driver and are its to delete.
    while (!m_renderTargets.empty()) {
        RenderTarget* target = m_renderTargets.back();
        // Drops every copy of the pointer, so a target registered twice is deleted once, and the
        // list shrinks on each turn until the loop ends.
        ForgetRenderTarget(target);
        delete target;
    }
    m_crtRenderTarget = nullptr;
    delete m_defaultMaterial;
}

bool Driver::Suspend() {
    if (m_suspended) return true;
    for (RenderTarget* target : m_renderTargets) target->ReleaseBuffers();
    m_suspended = true;
    return true;
}

bool Driver::Resume() {
    if (!m_suspended) return false;
    // A target's Create may register more targets: the size is read every time.
    for (std::size_t i = 0; i < m_renderTargets.size(); ++i) {
        RenderTarget* target = m_renderTargets[i];
        if (target->IsCreated()) {
            // Name and format are copied so that the arguments stay independent of the target's
            // own fields while Create runs on that same target.
            const String name = target->GetName();
            const ci_string format = target->GetFormat();
            target->Create(name, format, target->GetWidth(), target->GetHeight());
        }
    }
    m_suspended = false;
    return true;
}

bool Driver::HasExtension(const ci_string& /*name*/) const {
    return false;
}

float Driver::GetMaxAnisotropy() const {
    return 1.0f;
}

bool Driver::BeginFrame() {
    if (m_inFrame) return false;
    m_inFrame = true;
    return true;
}

bool Driver::EndFrame() {
    if (!m_inFrame) return false;
    // Counted at the end, so the count reads 0 throughout the first frame.
    ++m_frameCount;
    m_inFrame = false;
    return true;
}

// The map does not own techniques: replacing an entry drops the old pointer without deleting the
// technique.
void Driver::AddTechnique(RenderTechnique* technique) {
    if (technique == nullptr) return;
    m_techniques[technique->GetName()] = technique;
}

void Driver::SetCrtTechnique(RenderTechnique* technique) {
    m_crtTechnique = technique != nullptr ? technique : m_defaultTechnique;
}

// The target must not be null, because the name search, Suspend and Resume dereference the
// entries.
void Driver::AddRenderTarget(RenderTarget* target) {
    m_renderTargets.push_back(target);
}

// Later targets move down one index, so an id kept from GetRenderTargetIndex goes stale: after
// removing index 2, the former 3 is 2. The current target is left as it is, and a caller about to
// delete the target has to clear that itself.
void Driver::RemoveRenderTarget(RenderTarget* target) {
    if (target == nullptr) return;
    const auto it = std::find(m_renderTargets.begin(), m_renderTargets.end(), target);
    if (it != m_renderTargets.end()) m_renderTargets.erase(it);
}

void Driver::ForgetRenderTarget(RenderTarget* target) {
    m_renderTargets.erase(std::remove(m_renderTargets.begin(), m_renderTargets.end(), target),
                          m_renderTargets.end());
    if (m_crtRenderTarget == target) m_crtRenderTarget = nullptr;
}

void Driver::SetCrtRenderTarget(RenderTarget* target) {
    m_crtRenderTarget = target != nullptr ? target : m_defaultRenderTarget;
}

RenderTechnique* Driver::GetSolidTechnique() {
    if (m_solidTechnique == nullptr) m_solidTechnique = BuildSolidTechnique();
    return m_solidTechnique;
}

// The registry is asked first, so a technique registered under a built-in's name wins over the
// built-in.
RenderTechnique* Driver::GetTechnique(const String& name) {
    const auto it = m_techniques.find(name);
    if (it != m_techniques.end()) return it->second;
    if (RenderTechnique* builtin = BuildNamedBuiltin(name)) return builtin;
    std::string fileName = name.c_str();
    // "blur" becomes "blur.xml", while "blur.tech" is passed on unchanged.
    if (fileName.find('.') == std::string::npos) fileName += ".xml";
    return g_techniqueLoader(String(fileName));
}

void Driver::SetTechniqueLoader(TechniqueLoader loader) {
    g_techniqueLoader = loader != nullptr ? loader : &TechniqueCache::Get;
}

void Driver::SetCrtMaterial(Material* material) {
    m_crtMaterial = material != nullptr ? material : m_defaultMaterial;
}

RenderTarget* Driver::FindRenderTarget(const String& name) const {
    const int index = GetRenderTargetIndex(name);
    return index >= 0 ? m_renderTargets[index] : nullptr;
}

// With duplicate names the earliest registered target is found.
int Driver::GetRenderTargetIndex(const String& name) const {
    for (std::size_t i = 0; i < m_renderTargets.size(); ++i) {
        if (m_renderTargets[i]->GetName() == name) return static_cast<int>(i);
    }
    return -1;
}

// Forwards to the integer overload of the back end: (-0.5, 10.9) becomes (0, 10).
void Driver::SetScissor(const core::Rectf& rect) {
    // Conversion to int truncates toward zero.
    SetScissor(core::Recti(static_cast<int>(rect.min.x), static_cast<int>(rect.min.y),
                           static_cast<int>(rect.max.x), static_cast<int>(rect.max.y)));
}

void Driver::AddDefine(const String& name, const String& value) {
    m_defines[name] = value;
}

std::uint32_t Driver::GetLayerId(const String& name) {
    const auto it = m_layerIds.find(name);
    if (it != m_layerIds.end()) return it->second;
    // Incremented before use, since 0 belongs to "default": the first new name gets id 1, which is
    // mask bit value 2.
    ++m_lastLayerId;
    m_layerIds[name] = m_lastLayerId;
    return m_lastLayerId;
}

unsigned Driver::AddGlobalUniform(const String& name, const ShaderUniform& initial) {
    const int existing = FindGlobalUniform(name);
    if (existing >= 0) return static_cast<unsigned>(existing);
    // Growing the vector can move its elements, so a reference from GetGlobalUniform must not be
    // kept across an add.
    m_globalUniforms.push_back(initial);
    const auto index = static_cast<std::uint32_t>(m_globalUniforms.size() - 1);
    m_globalUniformIds[name] = index;
    return index;
}

int Driver::FindGlobalUniform(const String& name) const {
    const auto it = m_globalUniformIds.find(name);
    return it != m_globalUniformIds.end() ? static_cast<int>(it->second) : -1;
}

// Unlike the uniforms, samplers have no reserved entry, so index 0 is a real sampler and a failed
// search has to be told by -1. The pointer is stored as it is, with no reference taken here.
unsigned Driver::AddGlobalSampler(const String& name, Texture* texture) {
    const int existing = FindGlobalSampler(name);
    if (existing >= 0) {
        m_globalSamplers[existing] = texture;
        return static_cast<unsigned>(existing);
    }
    m_globalSamplers.push_back(texture);
    const auto index = static_cast<std::uint32_t>(m_globalSamplers.size() - 1);
    m_globalSamplerIds[name] = index;
    return index;
}

int Driver::FindGlobalSampler(const String& name) const {
    const auto it = m_globalSamplerIds.find(name);
    return it != m_globalSamplerIds.end() ? static_cast<int>(it->second) : -1;
}

Geometry* CreateGeometry(int positions, int normals, int colors, int texCoords, int indices) {
    Driver* driver = System::GetDriver();
    return driver != nullptr ? driver->CreateGeometry(positions, normals, colors, texCoords, indices)
                             : nullptr;
}

}  // namespace video
}  // namespace kesto
