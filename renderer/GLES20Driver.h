#pragma once
// The OpenGL ES 2.0 rendering device, the one concrete Driver. It queries
// the device's limits and extensions, builds the built-in techniques and
// render targets, owns the viewport, the screen orientation and the 2D
// projection, scissoring, fog, up to eight lights, the eleven transform
// slots, the post-effect chain and the four render queues, and makes the
// GLES 2.0 form of every GPU resource. It runs on the thread whose context
// is current, as the system creates it: after the shell made the context.
//
// Automatic uniforms (GLES20DriverUniforms.cpp): engine values that technique
// uniforms name by semantic, uploaded before each draw only when they
// changed. Render queue (GLES20DriverQueue.cpp): submitted jobs are filed by
// the sort mode of each pass, sorted and drawn pass by pass.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "renderer/AutoUniforms.h"
#include "renderer/Driver.h"
#include "renderer/LightTable.h"
#include "renderer/MatrixCache.h"

namespace kesto {
namespace video {

class GLES20Geometry;
class GLES20RenderJob;
class GLES20ShaderProgramFlavor;

class GLES20Driver : public Driver {
public:
    using Driver::SetScissor;

    GLES20Driver();
    ~GLES20Driver() override;

    void Init() override;
    void Shutdown() override;
    void ReleaseFrameResources() override {}
    bool Resume() override;
    String GetArchitectureString() const override;
    bool HasExtension(const ci_string& name) const override;
    float GetMaxAnisotropy() const override { return m_maxAnisotropy; }
    // Also forgets the applied OpenGL state: each frame sends what it needs.
    bool BeginFrame() override;
    // Draws what is pending (painter, sprite batch, queues), counts the frame
    // and leaves OpenGL with no program, no buffers, no texture on unit 0,
    // unit 0 active, and depth test, depth write and culling off.
    bool EndFrame() override;
    bool BeginScene() override;
    bool EndScene() override;
    void BeginEffects(EffectNode* chain, const core::Recti& rect) override;
    void EndEffects() override;
    void ApplyOrientation(int kind, core::Matrix4& matrix) override;
    int GetOrientation() const override { return m_orientation; }
    void SetOrientation(int orientation) override;
    void SetMatrix(int slot, const core::Matrix4* matrix) override;
    const core::Matrix4* GetMatrix(int slot) override;
    // `rect` is in the game's pixels; in orientations 1 and 3 OpenGL gets
    // the width and height swapped.
    void SetViewport(const core::Recti& rect) override;
    const core::Recti& GetViewport() const override { return m_viewport; }
    // `rect` in the game's pixels, y pointing down.
    void SetScissor(const core::Recti& rect) override;
    void DisableScissor() override;
    void SetFog(bool on) override { m_fogEnabled = on ? 1 : 0; }
    bool GetFog() const override { return m_fogEnabled != 0; }
    void SetFogParams(Color color, float unused, float start, float end) override;
    bool AddLight(const Light& light) override { return m_lights.Add(light); }
    void ClearLights() override { m_lights.Clear(); }
    int GetMaxLights() const override { return LightTable::kMaxLights; }
    int GetMaxTextureUnits() const override { return m_maxTextureUnits; }
    void SubmitRenderJob(RenderJob* job) override;
    // Takes every queued pass of `job` out of the queues (the job is going).
    void DropRenderJob(const GLES20RenderJob* job);
    void FlushRenderJobs() override;
    void FlushCommands() override;
    bool ResolveAutoUniform(ShaderUniform& uniform, const ci_string& semantic) override;
    bool ResolveSampler(ShaderSampler& sampler, const ci_string& name) override;
    ShaderData* CreateShaderData() override;
    ShaderProgram* CreateShaderProgram(RenderTechnique* technique) override;
    RenderState* CreateRenderState() override;
    RenderTarget* CreateRenderTarget() override;
    Texture* CreateTexture(RawImageInfo* image) override;
    RenderJob* CreateRenderJob() override;
    Geometry* CreateGeometry(int positions, int normals, int colors, int texCoords, int indices) override;

    // The render job's Compile: the GLES 2.0 driver keeps no compiled lists.
    int PrepareRenderJob(RenderJob* job);
    // Shader stages compiled with this driver's defines in front.
    std::uint32_t CompileVertexShader(const std::string& source) const;
    std::uint32_t CompileFragmentShader(const std::string& source) const;

    // Seconds of game time and its fraction, published to shaders.
    void SetTime(float time);
    float GetTime() const { return m_time; }
    float GetFracTime() const { return m_fracTime; }
    const Color& GetFogColor() const { return m_fogColor; }
    float GetFogStart() const { return m_fogStart; }
    float GetFogEnd() const { return m_fogEnd; }
    float GetFogRange() const { return m_fogRange; }
    float GetFogRangeInv() const { return m_fogRangeInv; }
    const core::Matrix4& GetProj2D() const { return m_proj2d; }
    GLES20Geometry* GetQuad() const { return m_quad; }
    const LightTable& GetLights() const { return m_lights; }
    bool IsSceneOpen() const { return m_sceneOpen; }
    bool IsSortingByProgram() const { return m_sortByProgram; }
    RenderTarget* GetPreviousTarget() const { return m_previousTarget; }
    RenderTarget* GetEffectTarget(int index) const { return m_effectTargets[index]; }
    int GetEffectIndex() const { return m_effectIndex; }

    // --- Automatic uniforms ---------------------------------------------
    // The current value of automatic id `id` (0 to 1075).
    const ShaderUniform& GetAutoUniform(int id) const { return m_autoUniforms[id]; }
    // The matrix of automatic id `id` (2 to 25) brought up to date.
    const MatrixCacheEntry& GetAutoMatrix(int id) { return m_matrices.Get(id); }
    // Refreshes the per-pass values: packed lights, light counts, fog switch,
    // texture-layer count, mesh flags and levels of detail. `lods` are the
    // pass's ascending level-of-detail distances.
    void UpdatePassUniforms(const GLES20RenderJob& job, int textureLayers, const std::vector<float>& lods);
    // Sends the automatic uniforms of a program variant's uniform table
    // (OpenGL locations, last values sent) that changed for `job`.
    void UploadAutoUniforms(const GLES20RenderJob& job, ShaderUniform* uniforms, unsigned count);
    // Sends `value` into the program's `cached` record when it differs from
    // what was sent last; the bytes sent (0 when nothing was).
    int UploadUniform(ShaderUniform& cached, const ShaderUniform& value);

protected:
    RenderTechnique* BuildSolidTechnique() override;
    // "default3d", registered by name when built.
    RenderTechnique* BuildNamedBuiltin(const String& name) override;

private:
    struct RenderNode {
        GLES20RenderJob* job;
        GLES20ShaderProgramFlavor* program;
        int pass;
    };
    using Queue = std::vector<RenderNode>;

    void ApplyAutoUniformDefaults();
    void BuildGpuObjects();
    void SetIntAuto(int id, int value);
    // The target that "previous" stands for while an effect pass runs.
    RenderTarget* ResolvePrevious(RenderTarget* target) const;
    void DrawQueue(Queue& queue);
    void DrawNode(const RenderNode& node);
    // Binds the driver's textures and the material's layers to the variant's
    // texture units, at most GetMaxTextureUnits of them.
    void BindSamplers(const GLES20RenderJob& job, unsigned pass, GLES20ShaderProgramFlavor& flavor);

    float m_time = 0.0f;
    float m_fracTime = 0.0f;
    std::vector<ShaderUniform> m_autoUniforms;
    std::set<ci_string> m_extensions;
    int m_fogEnabled = 0;
    Color m_fogColor = Color(0xFFFFFFFFu);
    float m_fogStart = 1.0f;
    float m_fogEnd = 1000.0f;
    float m_fogRange = 0.0f;
    float m_fogRangeInv = 0.0f;
    int m_maxTextureUnits = 0;
    EffectNode* m_effectChain = nullptr;
    EffectNode* m_crtEffect = nullptr;
    RenderTarget* m_previousTarget = nullptr;               // owned
    RenderTarget* m_effectTargets[2] = {nullptr, nullptr};  // owned
    RenderTarget* m_savedRenderTarget = nullptr;
    int m_effectIndex = 0;
    GLES20Geometry* m_quad = nullptr;  // owned
    core::Recti m_viewport;
    int m_orientation = 0;
    bool m_sceneOpen = false;
    core::Matrix4 m_proj2d;
    MatrixCache m_matrices;
    std::vector<Texture*> m_samplerTextures;  // one reference each
    float m_maxAnisotropy = 1.0f;
    LightTable m_lights;
    Queue m_queues[4];
    bool m_sortByProgram = true;
    RenderTechnique* m_default3dTechnique = nullptr;  // owned; registered by name
    std::vector<std::uint32_t> m_enabledAttributes;   // emptied at every draw
};

}  // namespace video
}  // namespace kesto
