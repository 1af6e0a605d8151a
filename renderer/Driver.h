#pragma once
// The engine's abstract rendering device. Exactly one exists per process:
// the system creates it, owns it and hands it out (System::GetDriver). It
// keeps what every back end shares (technique registry, current technique,
// material and render target, the registered render targets, shader defines,
// global uniforms and samplers, render layers, the frame counter) and
// declares what a back end implements.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Color.h"
#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/String.h"
#include "renderer/ShaderUniform.h"

namespace kesto {
namespace scene {
class Node;
}
namespace video {

class Geometry;
class Material;
class RenderJob;
class RenderState;
class RenderTarget;
class RenderTechnique;
class ShaderData;
class ShaderProgram;
struct ShaderSampler;
class Texture;
struct EffectNode;
struct Light;
struct RawImageInfo;

class Driver {
public:
    // Preprocessor symbols put in front of every shader, in key order.
    using DefineMap = std::map<String, String>;
    // Loads a technique file for GetTechnique; the loader registers what it loads.
    using TechniqueLoader = RenderTechnique* (*)(const String& fileName);

    // Deletes the solid, default and (through the back end) other built-in
    // objects, and every render target still registered.
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void ReleaseFrameResources() = 0;
    // Releases the GPU objects of every registered target once; true.
    virtual bool Suspend();
    // Re-creates the targets that were created; false when not suspended.
    virtual bool Resume();
    virtual String GetArchitectureString() const = 0;
    virtual bool HasExtension(const ci_string& name) const;
    virtual float GetMaxAnisotropy() const;
    // Frames do not nest: false (and no change) inside a frame.
    virtual bool BeginFrame();
    // False outside a frame; else counts the frame.
    virtual bool EndFrame();
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual void BeginEffects(EffectNode* chain, const core::Recti& rect) = 0;
    virtual void EndEffects() = 0;
    // Registers under the technique's name, replacing an entry of that name.
    virtual void AddTechnique(RenderTechnique* technique);
    // Null selects the default technique.
    virtual void SetCrtTechnique(RenderTechnique* technique);
    // Appends to the list (no duplicate check); the driver owns registered targets.
    virtual void AddRenderTarget(RenderTarget* target);
    // Removes the first entry equal to `target`, keeping the order of the rest.
    virtual void RemoveRenderTarget(RenderTarget* target);
    // Null selects the default render target.
    virtual void SetCrtRenderTarget(RenderTarget* target);
    virtual void ApplyOrientation(int kind, core::Matrix4& matrix) = 0;
    virtual int GetOrientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
    virtual void SetMatrix(int slot, const core::Matrix4* matrix) = 0;
    virtual const core::Matrix4* GetMatrix(int slot) = 0;
    virtual void SetViewport(const core::Recti& rect) = 0;
    virtual const core::Recti& GetViewport() const = 0;
    // A back end that overrides this also writes `using Driver::SetScissor;`
    // so the float overload below stays visible.
    virtual void SetScissor(const core::Recti& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual void SetFog(bool on) = 0;
    virtual bool GetFog() const = 0;
    virtual void SetFogParams(Color color, float unused, float start, float end) = 0;
    virtual bool AddLight(const Light& light) = 0;
    virtual void ClearLights() = 0;
    virtual int GetMaxLights() const = 0;
    virtual int GetMaxTextureUnits() const = 0;
    virtual void SubmitRenderJob(RenderJob* job) = 0;
    virtual void FlushRenderJobs() = 0;
    virtual void FlushCommands() = 0;
    // Makes `uniform` automatic when `semantic` names an engine value.
    virtual bool ResolveAutoUniform(ShaderUniform& uniform, const ci_string& semantic) = 0;
    // Makes `sampler` automatic when `name` names a texture source the driver supplies.
    virtual bool ResolveSampler(ShaderSampler& sampler, const ci_string& name) = 0;
    virtual ShaderData* CreateShaderData() = 0;
    virtual ShaderProgram* CreateShaderProgram(RenderTechnique* technique) = 0;
    virtual RenderState* CreateRenderState() = 0;
    virtual RenderTarget* CreateRenderTarget() = 0;
    virtual Texture* CreateTexture(RawImageInfo* image) = 0;
    virtual RenderJob* CreateRenderJob() = 0;
    // Storage types of positions, normals, colours, texture coordinates and indices.
    virtual Geometry* CreateGeometry(int positions, int normals, int colors, int texCoords, int indices) = 0;

    // Techniques.
    RenderTechnique* GetCrtTechnique() const { return m_crtTechnique; }
    RenderTechnique* GetDefaultTechnique() const { return m_defaultTechnique; }
    // The solid-colour technique, which the back end builds on first request.
    RenderTechnique* GetSolidTechnique();
    // The registered technique of that name (letter case ignored), or a
    // built-in one of the back end's built on first request; otherwise the
    // loader's answer for the file: the name itself when it has a '.', else
    // the name with ".xml". Registers nothing itself.
    RenderTechnique* GetTechnique(const String& name);
    // The loader is the technique cache unless replaced; null restores it.
    static void SetTechniqueLoader(TechniqueLoader loader);

    // Materials. Null selects the default material.
    void SetCrtMaterial(Material* material);
    Material* GetCrtMaterial() const { return m_crtMaterial; }
    Material* GetDefaultMaterial() const { return m_defaultMaterial; }

    // Render targets; a target's index in the list is its id.
    RenderTarget* GetCrtRenderTarget() const { return m_crtRenderTarget; }
    RenderTarget* GetDefaultRenderTarget() const { return m_defaultRenderTarget; }
    RenderTarget* FindRenderTarget(const String& name) const;
    int GetRenderTargetIndex(const String& name) const;
    // `index` below GetRenderTargetCount() (callers take it from GetRenderTargetIndex).
    RenderTarget* GetRenderTarget(unsigned index) const { return m_renderTargets[index]; }
    unsigned GetRenderTargetCount() const { return static_cast<unsigned>(m_renderTargets.size()); }

    // Clips to the rectangle, each component truncated toward zero.
    void SetScissor(const core::Rectf& rect);

    // Shader defines.
    void AddDefine(const String& name, const String& value);
    const DefineMap& GetDefines() const { return m_defines; }

    // The active camera's node, written by the scene.
    void SetCamera(scene::Node* camera) { m_camera = camera; }
    scene::Node* GetCamera() const { return m_camera; }

    // Render layers: a layer id is a bit index; a new name gets the next id.
    std::uint32_t GetLayerId(const String& name);
    std::uint32_t GetEnabledLayers() const { return m_enabledLayers; }
    void SetEnabledLayers(std::uint32_t mask) { m_enabledLayers = mask; }

    // Global uniforms and samplers, named with a leading '$' in technique
    // files. Index 0 of the uniforms is an unnamed float that stands in for
    // unknown names. Adding a name that exists returns its index unchanged.
    unsigned AddGlobalUniform(const String& name, const ShaderUniform& initial);
    int FindGlobalUniform(const String& name) const;
    ShaderUniform& GetGlobalUniform(unsigned index) { return m_globalUniforms[index]; }
    unsigned GetGlobalUniformCount() const { return static_cast<unsigned>(m_globalUniforms.size()); }
    // Adding a name that exists replaces its texture.
    unsigned AddGlobalSampler(const String& name, Texture* texture);
    int FindGlobalSampler(const String& name) const;
    Texture* GetGlobalSampler(unsigned index) const { return m_globalSamplers[index]; }
    unsigned GetGlobalSamplerCount() const { return static_cast<unsigned>(m_globalSamplers.size()); }

    bool IsInFrame() const { return m_inFrame; }
    std::uint32_t GetFrameCount() const { return m_frameCount; }
    bool IsSuspended() const { return m_suspended; }

protected:
    Driver();

    using IndexMap = std::unordered_map<String, std::uint32_t>;

    DefineMap m_defines;
    scene::Node* m_camera = nullptr;
    bool m_inFrame = false;
    std::uint32_t m_frameCount = 0;
    bool m_suspended = false;
    std::unordered_map<String, RenderTechnique*> m_techniques;  // not owned
    RenderTechnique* m_defaultTechnique = nullptr;              // owned; the back end makes it at Init
    RenderTechnique* m_crtTechnique = nullptr;
    Material* m_defaultMaterial = nullptr;  // owned
    Material* m_crtMaterial = nullptr;
    RenderTarget* m_defaultRenderTarget = nullptr;  // owned; the back end makes it at Init
    RenderTarget* m_crtRenderTarget = nullptr;
    std::vector<RenderTarget*> m_renderTargets;
    IndexMap m_globalSamplerIds;
    std::vector<Texture*> m_globalSamplers;
    IndexMap m_globalUniformIds;
    std::vector<ShaderUniform> m_globalUniforms;
    IndexMap m_layerIds;
    std::uint32_t m_lastLayerId = 0;
    std::uint32_t m_enabledLayers = 1;
    RenderTechnique* m_solidTechnique = nullptr;  // owned; the back end builds it on first request

    // Built-in techniques are compiled only when first asked for: the solid
    // one, and those the back end registers by name. Null for no such technique.
    virtual RenderTechnique* BuildSolidTechnique() { return nullptr; }
    virtual RenderTechnique* BuildNamedBuiltin(const String& /*name*/) { return nullptr; }

private:
    // Removes every entry equal to `target`.
    void ForgetRenderTarget(RenderTarget* target);
};

// A new geometry from the current driver; null while there is no driver.
Geometry* CreateGeometry(int positions, int normals, int colors, int texCoords, int indices);

}  // namespace video
}  // namespace kesto
