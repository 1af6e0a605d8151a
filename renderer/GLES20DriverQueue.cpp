// The GLES 2.0 driver's render queue and the drawing of one queued pass.

#include <algorithm>
#include <cmath>

#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/GLES20ShaderProgram.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderPass.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderData.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// Sort modes of a pass (its render state's GetDriverPass), drawn in the
// order background, opaque, front to back, transparent.
enum SortMode { SORT_OPAQUE = 0, SORT_FRONT_TO_BACK = 1, SORT_TRANSPARENT = 2, SORT_BACKGROUND = 3 };

// Sampler source ids of the driver: global samplers, textures by name,
// depth and colour textures of render targets (+ the list index).
constexpr int kGlobalSamplerBase = 0x30000;
constexpr int kNamedTextureBase = 0x20000;
constexpr int kTargetDepthBase = 0x15000;
// The base alone tells an id's kind. Render target 2 gives 0x10002 for its colour and 0x15002 for
// its depth, so colour ids have room for 0x5000 list entries before they would read as depth.
constexpr int kTargetColorBase = 0x10000;

// The low byte of the tag is a layer number that picks one bit of the mask: tag 0x0103 is layer 3
// and tests bit 0x8. Layers 32 to 255 count as disabled, which also keeps the shift within the
// width of the mask.
bool LayerEnabled(std::int32_t tag, std::uint32_t enabledLayers) {
    const unsigned layer = static_cast<unsigned>(tag) & 0xFFu;
    return layer < 32 && (enabledLayers & (1u << layer)) != 0;
}

}  // namespace

// Files one node for each enabled pass that has a program variant. The nodes hold the bare job
// pointer until the next flush, so a job that goes away earlier must be taken out with
// DropRenderJob.
void GLES20Driver::SubmitRenderJob(RenderJob* submitted) {
    // Quads a painter held before its last material setting are drawn before this.
    Painter::BeforeOtherDraw(submitted);
    auto* job = dynamic_cast<GLES20RenderJob*>(submitted);
    if (job == nullptr) return;
    const Material* material = job->GetMaterial();
    if (material == nullptr || material->GetPassCount() < 1) return;
    RenderTechnique* technique = material->GetTechnique();
    if (technique == nullptr) return;

    const core::Vector3f camera =
        m_camera != nullptr ? m_camera->GetAbsolutePosition() : core::Vector3f::Zero;
    // The index is used on both the material and the technique, so the shorter of the two sets the
    // limit.
    const unsigned passes = std::min(material->GetPassCount(), technique->GetPassCount());
    for (unsigned i = 0; i < passes; ++i) {
        RenderPass* pass = technique->GetPass(i);
        const int sortMode = material->GetRenderState(i)->GetDriverPass();
        if (!LayerEnabled(pass->GetTag(), m_enabledLayers)) continue;
        job->SetQueued(true);
        const core::Vector3f& p = job->GetPosition();
        // The distance is kept on the job, not in the node: submitting the job again changes the
        // sort key of its nodes already queued. Without a camera it is measured from the zero
        // vector.
        const double dx = static_cast<double>(p.x) - camera.x;
        const double dy = static_cast<double>(p.y) - camera.y;
        const double dz = static_cast<double>(p.z) - camera.z;
        job->SetCameraDistance(static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
        // Must come before GetFlavor, which is handed the automatic uniforms and would otherwise
        // see the values of the job handled before this one.
        UpdatePassUniforms(*job, static_cast<int>(material->GetTextureLayerCount(i)),
                           pass->GetLodDistances());
        auto* program = dynamic_cast<GLES20ShaderProgram*>(pass->GetProgram());
        if (program == nullptr) continue;
        GLES20ShaderProgramFlavor* flavor =
            program->GetFlavor(material->GetUniforms(i), m_autoUniforms.data(), m_autoUniforms.size());
        // The sort mode indexes the four queues directly, so a value outside 0 to 3 is dropped
        // here.
        if (flavor == nullptr || sortMode < 0 || sortMode > 3) continue;
        m_queues[sortMode].push_back(RenderNode{job, flavor, static_cast<int>(i)});
    }
}

void GLES20Driver::DropRenderJob(const GLES20RenderJob* job) {
    for (Queue& queue : m_queues) {
        queue.erase(
            std::remove_if(queue.begin(), queue.end(), [job](const RenderNode& n) { return n.job == job; }),
            queue.end());
    }
}

// Sorts and empties the four queues. Opaque passes are grouped by program to save program
// switches, or stay in submission order when that sorting is off. Transparent passes go farthest
// first, so that each blends over what lies behind it: distances 5, 20 and 12 are drawn as 20, 12,
// 5.
void GLES20Driver::FlushRenderJobs() {
    const auto byProgram = [](const RenderNode& a, const RenderNode& b) { return a.program < b.program; };
    const auto frontToBack = [](const RenderNode& a, const RenderNode& b) {
        const float da = a.job->GetCameraDistance();
        const float db = b.job->GetCameraDistance();
        // Equal distances are common, as all passes of one job share one; the program's address
        // then groups them.
        return da < db || (da == db && a.program < b.program);
    };
    const auto backToFront = [](const RenderNode& a, const RenderNode& b) {
        const float da = a.job->GetCameraDistance();
        const float db = b.job->GetCameraDistance();
        return da > db || (da == db && a.program < b.program);
    };
    Queue& opaque = m_queues[SORT_OPAQUE];
    if (m_sortByProgram && !opaque.empty()) std::sort(opaque.begin(), opaque.end(), byProgram);
    Queue& background = m_queues[SORT_BACKGROUND];
    std::sort(background.begin(), background.end(), backToFront);
    DrawQueue(background);
    DrawQueue(opaque);
    Queue& near = m_queues[SORT_FRONT_TO_BACK];
    // Sorted only now, so that work queued here while the two queues before it were drawn is in
    // the sort too.
    std::sort(near.begin(), near.end(), frontToBack);
    DrawQueue(near);
    Queue& transparent = m_queues[SORT_TRANSPARENT];
    std::sort(transparent.begin(), transparent.end(), backToFront);
    DrawQueue(transparent);
}

void GLES20Driver::DrawQueue(Queue& queue) {
    // The length is read again after each entry: a draw that queues more
    // work into this queue has it drawn too. Entries are copied out, as the
    // queue may grow while one is drawn.
    for (std::size_t k = 0; k < queue.size(); ++k) {
        const RenderNode node = queue[k];
        DrawNode(node);
    }
    queue.clear();
}

// The two effect targets take turns: with effect index 0, "previous" means target 1, and with
// index 1 it means target 0. Other targets, and null, come back unchanged.
RenderTarget* GLES20Driver::ResolvePrevious(RenderTarget* target) const {
    if (target != nullptr && target == m_previousTarget) return m_effectTargets[1 - m_effectIndex];
    return target;
}

// Draws one pass in a fixed order: matrices and pass values, render target, program, uniforms,
// textures, render state, then geometry. The material is read afresh, so the pass index and layer
// checked at submission are checked again.
void GLES20Driver::DrawNode(const RenderNode& node) {
    GLES20RenderJob& job = *node.job;
    const Material* material = job.GetMaterial();
    RenderTechnique* technique = material != nullptr ? material->GetTechnique() : nullptr;
    if (technique == nullptr || static_cast<unsigned>(node.pass) >= technique->GetPassCount()) return;
    const unsigned passIndex = static_cast<unsigned>(node.pass);
    RenderPass* pass = technique->GetPass(passIndex);
    if (!LayerEnabled(pass->GetTag(), m_enabledLayers)) return;

    SetMatrix(0, job.GetTransform());
    const unsigned layers = material->GetTextureLayerCount(passIndex);
    // Texture matrices fill slots 3 to 10, the last of the eleven, hence the limit of eight
    // layers.
    for (unsigned k = 0; k < layers && k < 8; ++k) {
        SetMatrix(3 + static_cast<int>(k), material->GetTextureLayer(passIndex, k).GetMatrix());
    }
    // These values are shared by all jobs and by now hold those of whichever was submitted or
    // drawn last.
    UpdatePassUniforms(job, static_cast<int>(layers), pass->GetLodDistances());

    RenderTarget* target = pass->GetRenderTarget();
    // A pass with no target, or with the default one, draws to m_crtRenderTarget; the default
    // target is the fallback when there is none or its bind fails.
    if (target == nullptr || target == m_defaultRenderTarget) target = m_crtRenderTarget;
    if (target == nullptr || !target->Bind(false)) {
        if (m_defaultRenderTarget != nullptr) m_defaultRenderTarget->Bind(false);
    }

    GLES20ShaderProgramFlavor& flavor = *node.program;
    // A variant whose program did not build has nothing to draw with.
    if (flavor.program == 0) return;
    GLES20StateBlock& applied = GetAppliedState();
    // OpenGL writes uniforms into the program in use, so the switch has to precede the uploads
    // below.
    if (applied.program != flavor.program) {
        gl::UseProgram(flavor.program);
        applied.program = flavor.program;
    }

    UploadAutoUniforms(job, flavor.uniforms.data(), static_cast<unsigned>(flavor.uniforms.size()));
    for (const ShaderUniform& value : material->GetUniforms(passIndex)) {
        if (!value.isUsed || value.location < 0 ||
            static_cast<std::size_t>(value.location) >= flavor.uniforms.size()) {
            continue;
        }
        // The material's location is an index into the variant's table, not an OpenGL location.
        // The record found there remembers the last value sent, which lets UploadUniform skip an
        // unchanged one.
        ShaderUniform& cached = flavor.uniforms[static_cast<std::size_t>(value.location)];
        if (cached.isUsed) UploadUniform(cached, value);
    }

    m_enabledAttributes.clear();
    BindSamplers(job, passIndex, flavor);

    material->GetRenderState(passIndex)->Apply();
    FlushStateCache();

    // A full-screen pass draws the driver's quad whatever geometry the job has.
    GLES20Geometry* geometry =
        pass->IsFullScreen() ? m_quad : dynamic_cast<GLES20Geometry*>(job.GetGeometry());
    if (geometry != nullptr) {
        geometry->BindAttributes(flavor.attributes.data(), static_cast<unsigned>(flavor.attributes.size()),
                                 m_enabledAttributes);
        geometry->Draw();
    }
    // An array left enabled would still be read by the next draw, even if its geometry does not
    // supply that attribute.
    for (std::uint32_t location : m_enabledAttributes) gl::DisableVertexAttribArray(location);
}

// Driver textures are bound first and the material's layers after them, both against one shared
// count, so it is the layers that lose out when units run short.
void GLES20Driver::BindSamplers(const GLES20RenderJob& job, unsigned passIndex,
                                GLES20ShaderProgramFlavor& flavor) {
    const int maxUnits = GetMaxTextureUnits();
    int used = 0;
    // Distance to the near side of the job's sphere. At distance 20 with radius 5 it is 15; with
    // the camera inside it turns negative and is stored as 0 below.
    const float distance = job.GetCameraDistance() - job.GetRadius();
    const auto bind = [&](Texture* texture, int unit) {
        texture->Bind(static_cast<std::uint32_t>(unit));
        const float nearest = std::min(texture->GetNearestDistance(), distance);
        texture->SetNearestDistance(std::max(0.0f, nearest));
        ++used;
        // False once the limit is reached: with 8 units the eighth bind still happens, and the
        // caller then stops.
        return used < maxUnits;
    };

    // Textures the driver supplies.
    for (const ShaderSampler& sampler : flavor.samplers) {
        if (!sampler.isUsed || !sampler.isAuto) continue;
        const int id = sampler.sourceId;
        Texture* texture = nullptr;
        // The ranges are open at the top, so they have to be tested from the highest base down.
        if (id >= kGlobalSamplerBase) {
            const unsigned index = static_cast<unsigned>(id - kGlobalSamplerBase);
            if (index < GetGlobalSamplerCount()) texture = GetGlobalSampler(index);
        } else if (id >= kNamedTextureBase) {
            const std::size_t index = static_cast<std::size_t>(id - kNamedTextureBase);
            if (index < m_samplerTextures.size()) texture = m_samplerTextures[index];
        } else if (id >= kTargetColorBase) {
            const bool depth = id >= kTargetDepthBase;
            const unsigned index = static_cast<unsigned>(id - (depth ? kTargetDepthBase : kTargetColorBase));
            RenderTarget* target =
                index < GetRenderTargetCount() ? ResolvePrevious(GetRenderTarget(index)) : nullptr;
            if (target != nullptr) texture = depth ? target->GetDepthTexture() : target->GetColorTexture();
        }
        if (texture == nullptr) continue;
        if (!bind(texture, sampler.location)) return;
    }

    // The material's texture layers, one per material sampler.
    const Material& material = *job.GetMaterial();
    const ShaderData* materialData = job.GetMaterial()->GetTechnique()->GetPass(passIndex)->GetMaterialData();
    const unsigned layers =
        std::min(material.GetTextureLayerCount(passIndex), materialData->GetSamplerCount());
    for (unsigned k = 0; k < layers; ++k) {
        const ShaderSampler& binding = materialData->GetSampler(k);
        if (!binding.isUsed || binding.location < 0 ||
            static_cast<std::size_t>(binding.location) >= flavor.samplers.size()) {
            continue;
        }
        // Two steps lead to the unit: the material sampler's location picks a slot of this
        // variant, and the slot's location is the texture unit. A slot the variant does not use is
        // passed over.
        const ShaderSampler& slot = flavor.samplers[static_cast<std::size_t>(binding.location)];
        if (!slot.isUsed) continue;
        const TextureLayer& layer = material.GetTextureLayer(passIndex, k);
        Texture* texture = layer.GetTexture();
        if (texture == nullptr) continue;
        // These settings are fields of the texture itself, so a texture shared by several layers
        // takes those of the layer being bound, and they must be written before the bind.
        texture->wrapS = layer.wrapS;
        texture->wrapT = layer.wrapT;
        texture->filter = layer.filter;
        texture->mipmapsEnabled = layer.mipmapsEnabled;
        if (!bind(texture, slot.location)) return;
    }
}

// Turns a sampler name into a source id that BindSamplers decodes at each draw. "$" names a global
// sampler and nothing else; other names are tried as a render target, with "#" asking for its
// depth, and then as a texture. A render target therefore hides a texture of the same name. On
// failure the sampler is left untouched.
bool GLES20Driver::ResolveSampler(ShaderSampler& sampler, const ci_string& name) {
    if (name.empty()) return false;
    if (name[0] == '$') {
        const int index = FindGlobalSampler(String(name.c_str() + 1));
        if (index < 0) return false;
        sampler.sourceId = kGlobalSamplerBase + index;
        sampler.isAuto = true;
        return true;
    }
    int base = kTargetColorBase;
    const char* targetName = name.c_str();
    if (name[0] == '#') {
        base = kTargetDepthBase;
        ++targetName;
    }
    const int index = GetRenderTargetIndex(String(targetName));
    if (index >= 0) {
        sampler.sourceId = base + index;
        sampler.isAuto = true;
        return true;
    }
    // A texture by name, loaded once and kept for every sampler that names it.
    const String textureName(name.c_str());
    for (std::size_t i = 0; i < m_samplerTextures.size(); ++i) {
        if (m_samplerTextures[i]->GetResourceName() == textureName) {
            sampler.sourceId = kNamedTextureBase + static_cast<int>(i);
            sampler.isAuto = true;
            return true;
        }
    }
    Texture* texture =
        TextureLoader::GetInstance()->GetTexture(stream::StreamManager::GetCurrentGroup(), textureName, -1);
    if (texture == nullptr) return false;
    texture->Grab();
    texture->filter = 0;
    // The position in this list becomes part of the id, so entries must keep their places while
    // samplers refer to them.
    m_samplerTextures.push_back(texture);
    sampler.sourceId = kNamedTextureBase + static_cast<int>(m_samplerTextures.size() - 1);
    sampler.isAuto = true;
    return true;
}

}  // namespace video
}  // namespace kesto
