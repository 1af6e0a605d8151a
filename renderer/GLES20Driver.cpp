/*
 * Carries out the driver interface on OpenGL ES 2.0. Init reads the context's limits, sets up the
 * state cache, registers the screen and three helper targets, then builds the default technique
 * and the effect quad; Resume repeats the parts that depend on the context. During a frame, draw
 * work is queued as render jobs, and the frame, scene and effect methods flush those queues at
 * points where the target or GL state is about to change. Screen orientation runs through much of
 * the code: the viewport, 2D projection, scissor box and quad texture coordinates are all derived
 * from it.
 */
#include "renderer/GLES20Driver.h"

#include <algorithm>
#include <cmath>

#include "master_libs/Kesto/core/StringUtil.h"
#include "renderer/BuiltinTechniques.h"
#include "renderer/EffectNode.h"
#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/GLES20RenderState.h"
#include "renderer/GLES20RenderTarget.h"
#include "renderer/GLES20ShaderData.h"
#include "renderer/GLES20ShaderProgram.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/GLES20Texture.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderState.h"
#include "renderer/RenderTarget.h"
#include "renderer/RenderTechnique.h"
#include "renderer/ShaderSource.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

// The full-screen quad of effect passes: clip-space corners, drawn as two triangles.
const float kQuadPositions[16] = {-1, -1, 0, 0, -1, 1, 0, 0, 1, 1, 0, 0, 1, -1, 0, 0};
// Both triangles share the diagonal from corner 0 (bottom left) to corner 2 (top right) and run
// counter-clockwise.
const std::uint16_t kQuadIndices[6] = {0, 2, 1, 0, 3, 2};
// Its texture coordinates for each screen orientation.
const float kQuadTexCoords[4][8] = {
    {0, 0, 0, 1, 1, 1, 1, 0},
    {0, 1, 1, 1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0, 0, 1, 0},
    {1, 0, 0, 0, 0, 1, 1, 1},
};

// A technique of the driver's own, read from its document.
RenderTechnique* LoadBuiltin(RenderTechnique* technique, const char* name) {
    // Passing an existing technique reloads it in place, so pointers that others hold to it stay
    // valid; Resume depends on this. Null makes a new one, which the caller owns.
    if (technique == nullptr) technique = new RenderTechnique();
    const char* document = GetBuiltinTechniqueDocument(name);
    technique->LoadFromText(document != nullptr ? document : "");
    return technique;
}

RenderTarget* NamedTarget(RenderTarget* target, const char* name) {
    target->SetName(String(name));
    return target;
}

}  // namespace

GLES20Driver::GLES20Driver() : m_autoUniforms(autouniform::kTableSize) {
    m_proj2d.MakeIdentity();
}

GLES20Driver::~GLES20Driver() {
    for (Queue& queue : m_queues) queue.clear();
    // Gives back the reference held on each of these textures; they are not deleted directly
    // because others may share them.
    for (Texture* texture : m_samplerTextures) texture->Drop();
    m_samplerTextures.clear();
    delete m_quad;
    m_quad = nullptr;
    // The built-in targets are unregistered here, whichever driver the
    // system holds, before the base class deletes what is still registered.
    for (RenderTarget** target : {&m_effectTargets[1], &m_effectTargets[0], &m_previousTarget}) {
        if (*target == nullptr) continue;
        RemoveRenderTarget(*target);
        if (m_crtRenderTarget == *target) m_crtRenderTarget = nullptr;
        delete *target;
        *target = nullptr;
    }
    if (m_default3dTechnique != nullptr) {
        const auto it = m_techniques.find(m_default3dTechnique->GetName());
        // Erased only if the entry still points at this object, since AddTechnique may have put
        // another technique under the same name.
        if (it != m_techniques.end() && it->second == m_default3dTechnique) m_techniques.erase(it);
        delete m_default3dTechnique;
        m_default3dTechnique = nullptr;
    }
}

void GLES20Driver::Init() {
    m_maxTextureUnits = static_cast<int>(QueryMaxTextureUnits());
    // Needs the unit count queried just above, because the cache is sized by it.
    InitStateCache(static_cast<std::uint32_t>(m_maxTextureUnits));

    m_extensions.clear();
    const char* extensions = reinterpret_cast<const char*>(gl::GetString(gl::EXTENSIONS));
    std::vector<ci_string> words;
    // Splitting into whole words lets HasExtension match complete names, so a name that is merely
    // the beginning of a longer one is not reported. A null string from GL gives an empty set.
    core::Tokenize(words, ci_string(extensions != nullptr ? extensions : ""), ci_string(" "));
    m_extensions.insert(words.begin(), words.end());
    // The limit is a valid query only where the extension exists; elsewhere GL would raise an
    // error. This has to follow the filling of m_extensions.
    if (HasExtension("GL_EXT_texture_filter_anisotropic")) {
        gl::GetFloatv(gl::MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    }
    // Reads and so clears a pending GL error, which would otherwise be blamed on some later call
    // that checks.
    gl::GetError();
    ApplyAutoUniformDefaults();

    // The screen first, so the built-in targets have the list indices 0 to 3.
    m_defaultRenderTarget = CreateRenderTarget();
    // Registration order fixes the ids: screen 0, "previous" 1, "_effect0" 2, "_effect1" 3. As
    // size ratio semantics start at 73, these four own the ids 73 to 76.
    AddRenderTarget(m_defaultRenderTarget);
    SetCrtRenderTarget(m_defaultRenderTarget);
    m_previousTarget = NamedTarget(CreateRenderTarget(), "previous");
    AddRenderTarget(m_previousTarget);
    m_effectTargets[0] = NamedTarget(CreateRenderTarget(), "_effect0");
    AddRenderTarget(m_effectTargets[0]);
    m_effectTargets[1] = NamedTarget(CreateRenderTarget(), "_effect1");
    AddRenderTarget(m_effectTargets[1]);
    m_effectIndex = 0;

    // The one technique every frame uses; the other built-ins wait for a caller.
    m_defaultTechnique = LoadBuiltin(nullptr, "2dTexture");
    SetCrtTechnique(m_defaultTechnique);
    BuildGpuObjects();
}

// Shared by Init and Resume. The default technique must be loaded first, because the default
// material takes its passes from it, and the pass count decides whether there is a render state to
// set up.
void GLES20Driver::BuildGpuObjects() {
    m_defaultMaterial->SetTechnique(m_defaultTechnique);
    if (m_defaultMaterial->GetPassCount() > 0) {
        RenderState* state = m_defaultMaterial->GetRenderState(0);
        state->SetBlending(false);
        state->SetCulling(false);
        state->UnsetFlag(RenderState::FLAG_DEPTH_TEST);
        state->SetDepthWrite(false);
    }

    // On Resume a quad from before the suspension still exists and is replaced. Texture
    // coordinates get dynamic storage because SetOrientation rewrites them; the other arrays are
    // filled once.
    delete m_quad;
    m_quad = static_cast<GLES20Geometry*>(CreateGeometry(Geometry::STORAGE_STATIC, Geometry::STORAGE_STATIC,
                                                         Geometry::STORAGE_STATIC, Geometry::STORAGE_DYNAMIC,
                                                         Geometry::STORAGE_STATIC));
    m_quad->SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_TEXCOORDS0);
    m_quad->SetVertexCount(4);
    m_quad->SetPositions(kQuadPositions);
    m_quad->SetTexCoords(0, kQuadTexCoords[0]);
    m_quad->SetPrimitiveType(Geometry::PRIMITIVE_TRIANGLES);
    m_quad->SetIndexType(Geometry::INDEX_LIST);
    m_quad->SetIndexCount(6);
    m_quad->SetIndices(kQuadIndices);
    m_quad->Commit();
    // The orientation may have been set before the quad existed.
    if (m_orientation >= 0 && m_orientation <= 3) m_quad->SetTexCoords(0, kQuadTexCoords[m_orientation]);

    if (m_defaultRenderTarget != nullptr) {
        m_defaultRenderTarget->SetClearColor(Color(0u));
        m_defaultRenderTarget->SetClearFlags(true, true);
    }
    gl::Disable(gl::DITHER);
    m_sceneOpen = false;
    m_lights.Clear();
}

void GLES20Driver::Shutdown() {
    FreeStateCache();
}

// The driver's own objects are rebuilt before the base class re-creates the render targets and
// clears the suspended flag. The solid technique is reloaded only if something had asked for it,
// which keeps its first build on demand.
bool GLES20Driver::Resume() {
    if (!m_suspended) return false;
    InitStateCache(static_cast<std::uint32_t>(m_maxTextureUnits));
    gl::GetError();
    ApplyAutoUniformDefaults();
    LoadBuiltin(m_defaultTechnique, "2dTexture");
    SetCrtTechnique(m_defaultTechnique);
    if (m_solidTechnique != nullptr) LoadBuiltin(m_solidTechnique, "2dSolid");
    BuildGpuObjects();
    return Driver::Resume();
}

RenderTechnique* GLES20Driver::BuildSolidTechnique() {
    return LoadBuiltin(nullptr, "2dSolid");
}

// Registering the new technique means that GetTechnique finds it in the map next time and does not
// come back here. For other names null sends GetTechnique on to the file loader.
RenderTechnique* GLES20Driver::BuildNamedBuiltin(const String& name) {
    if (m_default3dTechnique != nullptr || name != String("default3d")) return nullptr;
    m_default3dTechnique = LoadBuiltin(nullptr, "default3d");
    AddTechnique(m_default3dTechnique);
    return m_default3dTechnique;
}

String GLES20Driver::GetArchitectureString() const {
    return String("GLES2.0");
}

bool GLES20Driver::HasExtension(const ci_string& name) const {
    return m_extensions.count(name) != 0;
}

bool GLES20Driver::BeginFrame() {
    if (!Driver::BeginFrame()) return false;
    // Code outside the driver may have changed GL between frames, so cached values can no longer
    // be relied on to skip calls.
    InvalidateStateCache();
    return true;
}

bool GLES20Driver::EndFrame() {
    if (!m_inFrame) return false;
    // Painter and sprite batch go first, so that jobs they submit are still drawn by the flush
    // that follows. The base EndFrame comes after all three, so the drawing still runs inside the
    // frame and under its frame number.
    if (Painter* painter = Painter::GetLastPainterUsed()) painter->Flush();
    Painter::FlushSpriteBatch();
    FlushRenderJobs();
    Driver::EndFrame();

    // Leave OpenGL as the rest of the program expects it between frames; the
    // state cache follows what is sent here.
    GLES20StateBlock& applied = GetAppliedState();
    gl::DepthMask(0);
    applied.depthWrite = 0;
    gl::Disable(gl::CULL_FACE);
    applied.cullFace = 0;
    gl::Disable(gl::DEPTH_TEST);
    applied.depthTest = 0;
    gl::BindBuffer(gl::ELEMENT_ARRAY_BUFFER, 0);
    applied.elementArrayBuffer = 0;
    gl::BindBuffer(gl::ARRAY_BUFFER, 0);
    applied.arrayBuffer = 0;
    gl::UseProgram(0);
    applied.program = 0;

    GLES20StateBlock& requested = GetRequestedState();
    // The unit arrays exist only while the state cache is set up, so both are checked before unit
    // 0 is touched.
    if (requested.units != nullptr && applied.units != nullptr) {
        requested.units[0].texture = 0;
        requested.units[0].isCubeMap = 0;
        SelectRequestedUnit(0);
        // Unit 0 has to be active before the bind below, because glBindTexture acts on whichever
        // unit is active.
        if (applied.activeUnit != 0) {
            gl::ActiveTexture(gl::TEXTURE0);
            applied.activeUnit = 0;
        }
        if (applied.units[0].texture != 0) {
            gl::BindTexture(gl::TEXTURE_2D, 0);
            applied.units[0].texture = 0;
        }
    }
    return true;
}

bool GLES20Driver::BeginScene() {
    // Flushed before the check, so jobs queued ahead of the scene are drawn even when the call
    // returns false because a scene is already open.
    FlushRenderJobs();
    if (m_sceneOpen) return false;
    m_sceneOpen = true;
    return true;
}

bool GLES20Driver::EndScene() {
    if (Painter* painter = Painter::GetLastPainterUsed()) painter->Flush();
    Painter::FlushSpriteBatch();
    FlushRenderJobs();
    if (!m_sceneOpen) return false;
    m_sceneOpen = false;
    return true;
}

// Redirects drawing into the first effect target, so that what is drawn until EndEffects becomes
// the input of the first step. The target current at this moment is remembered for the last step.
// A target that already has a colour texture is reused as it is.
void GLES20Driver::BeginEffects(EffectNode* chain, const core::Recti& /*rect*/) {
    m_effectChain = m_crtEffect = chain;
    m_effectIndex = 0;
    RenderTarget* first = m_effectTargets[0];
    if (first == nullptr) return;
    if (first->GetColorTexture() == nullptr && chain != nullptr)
        first->Create(first->GetName(), chain->format, 0, 0);
    m_savedRenderTarget = m_crtRenderTarget;
    SetCrtRenderTarget(first);
}

void GLES20Driver::EndEffects() {
    // Jobs still queued belong to the image the chain works on, so they must reach the first
    // effect target before the target changes.
    FlushRenderJobs();
    m_sortByProgram = false;
    GLES20RenderJob job;
    job.SetGeometry(m_quad);
    // The quad's corners are already in clip space, so no transform is needed.
    job.SetTransform(nullptr);
    while (m_crtEffect != nullptr) {
        // The step reads what the step before wrote ("previous") and writes
        // the other target; the last one writes where the chain began.
        const int written = m_effectIndex;
        // The two targets take turns. In a chain of three steps the scene is in target 0, step one
        // writes target 1, step two writes target 0, and step three writes the saved target.
        m_effectIndex = 1 - written;
        if (m_crtEffect->next != nullptr) {
            RenderTarget* target = m_effectTargets[1 - written];
            if (target->GetColorTexture() == nullptr)
                target->Create(target->GetName(), m_crtEffect->format, 0, 0);
            SetCrtRenderTarget(target);
        } else {
            SetCrtRenderTarget(m_savedRenderTarget);
        }
        job.SetMaterial(m_crtEffect->material);
        SubmitRenderJob(&job);
        // One job object serves the whole chain, so it has to be drawn before the next turn
        // changes its material and the render target.
        FlushRenderJobs();
        m_crtEffect = m_crtEffect->next;
    }
    m_sortByProgram = true;
}

// Kind 2 refits a projection's scale to a landscape viewport, and kind 1 turns the resulting x and
// y to the screen's orientation; other kinds leave the matrix alone. Kind 2 reads the viewport, so
// SetViewport has to come first.
void GLES20Driver::ApplyOrientation(int kind, core::Matrix4& m) {
    const bool landscape = m_orientation == 1 || m_orientation == 3;
    if (kind == 2) {
        if (!landscape) return;
        const float w = static_cast<float>(m_viewport.GetWidth());
        const float h = static_cast<float>(m_viewport.GetHeight());
        const float oldX = m.M[0];
        const float oldY = m.M[5];
        // The half angle is recovered from M[5], its tangent is scaled by w / h, and the result is
        // turned back into a scale; M[0] follows to keep the old ratio. With a 480 x 320 viewport,
        // M[5] = 1.5 and M[0] = 1 become 1 and about 0.667. Neither old scale may be zero.
        const double fov = std::atan(std::tan(std::atan(1.0f / oldY)) * w / h);
        m.M[5] = static_cast<float>(1.0 / std::tan(fov));
        m.M[0] = m.M[5] / (oldY / oldX);
    } else if (kind == 1) {
        if (m_orientation == 0) return;
        if (landscape) {
            // Elements c * 4 and c * 4 + 1 are the x and y rows of column c. Together with the
            // sign changes below, orientation 1 maps (x, y) to (-y, x), 2 to (-x, -y) and 3 to (y,
            // -x).
            for (int c = 0; c < 4; ++c) std::swap(m.M[c * 4], m.M[c * 4 + 1]);
        }
        if (m_orientation == 2 || m_orientation == 3) {
            for (int c = 0; c < 4; ++c) m.M[c * 4 + 1] = -m.M[c * 4 + 1];
        }
        if (m_orientation == 1 || m_orientation == 2) {
            for (int c = 0; c < 4; ++c) m.M[c * 4] = -m.M[c * 4];
        }
    }
}

// Updates the quad's texture coordinates only. The GL viewport and the 2D projection also depend
// on the orientation but are computed in SetViewport, so that has to be called again after a
// change.
void GLES20Driver::SetOrientation(int orientation) {
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    if (m_quad == nullptr) return;
    if (orientation >= 0 && orientation <= 3) m_quad->SetTexCoords(0, kQuadTexCoords[orientation]);
    m_quad->Unlock();
}

void GLES20Driver::SetMatrix(int slot, const core::Matrix4* matrix) {
    m_matrices.Set(slot, matrix);
}

const core::Matrix4* GLES20Driver::GetMatrix(int slot) {
    return m_matrices.GetSlot(slot);
}

void GLES20Driver::SetViewport(const core::Recti& rect) {
    // The rectangle is kept as given, in upright coordinates, while w and h below are swapped for
    // landscape to match the screen's own axes. SetScissor and ApplyOrientation work from the
    // unswapped one.
    m_viewport = rect;
    int w = rect.GetWidth();
    int h = rect.GetHeight();
    if (m_orientation == 1 || m_orientation == 3) std::swap(w, h);
    if (w >= 1 && h >= 1) gl::Viewport(rect.min.x, rect.min.y, w, h);

    core::Matrix4& p = m_proj2d;
    for (float& e : p.M) e = 0.0f;
    p.M[0] = 2.0f / static_cast<float>(w);
    p.M[5] = 2.0f / static_cast<float>(h);
    p.M[10] = -0.001f;
    p.M[14] = -0.0f;
    p.M[15] = 1.0f;
    // The rotation by -90 degrees of the landscape orientations, with the
    // cosine as single precision gives it.
    const float c = -4.371139e-8f;
    core::Matrix4 rotation;
    rotation.M[0] = c;
    rotation.M[1] = -1.0f;
    rotation.M[2] = -0.0f;
    rotation.M[4] = 1.0f;
    rotation.M[5] = c;
    rotation.M[8] = -0.0f;
    switch (m_orientation) {
        case 0:
            // Pixel y runs down while clip y runs up, hence the flip. At 480 x 320, pixel (0, 0)
            // maps to (-1, 1), (240, 160) to (0, 0) and (480, 320) to (1, -1).
            p.PostScale(core::Vector3f(1.0f, -1.0f, 1.0f));
            p.M[12] = -1.0f;
            p.M[13] = 1.0f;
            break;
        case 1:
            p.PostScale(core::Vector3f(1.0f, -1.0f, 1.0f));
            // Puts the pixel origin at clip (-1, -1), the same place to which kind 1 of
            // ApplyOrientation turns the upright top left corner (-1, 1).
            p.SetTranslation(core::Vector3f(-1.0f, -1.0f, 0.0f));
            MatrixCache::Multiply(p, p, rotation);
            break;
        case 3:
            p.PostScale(core::Vector3f(-1.0f, 1.0f, 1.0f));
            p.SetTranslation(core::Vector3f(1.0f, 1.0f, 0.0f));
            MatrixCache::Multiply(p, p, rotation);
            break;
        default:
            break;
    }
    if (m_defaultRenderTarget != nullptr) {
        m_defaultRenderTarget->SetSize(w, h);
        m_defaultRenderTarget->SetTextureSize(w, h);
    }
}

// Converts a rectangle measured from the top left into GL's box measured from the bottom left,
// turned to the orientation. With orientation 1 and a 480 x 320 viewport, (10, 20)-(110, 70) flips
// to (10, 250)-(110, 300), turns into (20, 10)-(70, 110), and is sent as x 20, y 10, width 50,
// height 100. It uses the viewport and orientation of the moment, so a later change to either does
// not move the box.
void GLES20Driver::SetScissor(const core::Recti& rect) {
    const int H = m_viewport.GetHeight();
    const int W = m_viewport.GetWidth();
    core::Vector2i a(rect.min.x, H - rect.min.y);
    core::Vector2i b(rect.max.x, H - rect.max.y);
    const auto order = [](core::Vector2i& lo, core::Vector2i& hi) {
        if (hi.x < lo.x) std::swap(lo.x, hi.x);
        if (hi.y < lo.y) std::swap(lo.y, hi.y);
    };
    const auto rotate = [&](core::Vector2i& p) {
        switch (m_orientation) {
            case 1:
                p = core::Vector2i(H - p.y, p.x);
                break;
            case 2:
                p = core::Vector2i(W - p.x, H - p.y);
                break;
            case 3:
                p = core::Vector2i(p.y, W - p.x);
                break;
            default:
                break;
        }
    };
    order(a, b);
    rotate(a);
    rotate(b);
    // Turning can exchange the lower and upper corner again; without this second ordering the
    // width or height could be negative, which glScissor rejects.
    order(a, b);
    gl::Scissor(a.x, a.y, b.x - a.x, b.y - a.y);
    gl::Enable(gl::SCISSOR_TEST);
}

void GLES20Driver::DisableScissor() {
    gl::Disable(gl::SCISSOR_TEST);
}

void GLES20Driver::SetFogParams(Color color, float /*unused*/, float start, float end) {
    m_fogColor = color;
    m_fogStart = start;
    m_fogEnd = end;
    m_fogRange = end - start;
    // Start 10 and end 60 give a range of 50 and an inverse of 0.02. An empty or reversed range
    // gets 1, which avoids a division by zero.
    m_fogRangeInv = m_fogRange > 0.0f ? 1.0f / m_fogRange : 1.0f;
}

void GLES20Driver::FlushCommands() {
    // Covers commands already given to GL; jobs still in the driver's own queues need
    // FlushRenderJobs first.
    gl::Flush();
}

void GLES20Driver::SetTime(float time) {
    m_time = time;
    // Truncation keeps the sign: 12.75 gives 0.75 and -1.25 gives -0.25.
    m_fracTime = time - std::trunc(time);
}

ShaderData* GLES20Driver::CreateShaderData() {
    return new GLES20ShaderData();
}

ShaderProgram* GLES20Driver::CreateShaderProgram(RenderTechnique* technique) {
    return new GLES20ShaderProgram(technique);
}

RenderState* GLES20Driver::CreateRenderState() {
    return new GLES20RenderState();
}

RenderTarget* GLES20Driver::CreateRenderTarget() {
    return new GLES20RenderTarget();
}

Texture* GLES20Driver::CreateTexture(RawImageInfo* image) {
    return image != nullptr ? new GLES20Texture(image) : new GLES20Texture();
}

RenderJob* GLES20Driver::CreateRenderJob() {
    return new GLES20RenderJob();
}

Geometry* GLES20Driver::CreateGeometry(int positions, int normals, int colors, int texCoords, int indices) {
    // While the unit count is not positive, the fixed maximum stands in for it, so a geometry
    // still gets a usable number of units.
    return new GLES20Geometry(positions, normals, colors, texCoords, indices,
                              m_maxTextureUnits > 0 ? m_maxTextureUnits : static_cast<int>(kMaxTextureUnits));
}

int GLES20Driver::PrepareRenderJob(RenderJob* job) {
    // A job of another type is left untouched, and the returned id is -1 either way.
    if (auto* gles = dynamic_cast<GLES20RenderJob*>(job)) gles->SetId(-1);
    return -1;
}

std::uint32_t GLES20Driver::CompileVertexShader(const std::string& source) const {
    // The video:: prefix is required: inside the class the plain name finds this one-argument
    // member and hides the free function.
    return video::CompileVertexShader(*this, source);
}

std::uint32_t GLES20Driver::CompileFragmentShader(const std::string& source) const {
    return video::CompileFragmentShader(*this, source);
}

}  // namespace video
}  // namespace kesto
