/*
 * Implements the Driver interface with empty bodies and fixed answers, so what a test observes
 * comes from the base class. Calls that matter to tests leave a trace in public counters and the
 * scissor list, which start empty and are not cleared here. The factories split in two: shader
 * data, render states, jobs and targets are real objects, while programs, textures and geometry
 * come back null. The two Install methods fill in the defaults that Init, being empty, leaves
 * unset.
 */
#pragma once
// Test support: a driver whose back-end operations do the least that lets the
// shared driver behaviour be tested, and render targets that count what the
// driver asks of them.

#include <string>
#include <vector>

#include "renderer/Driver.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/GLES20RenderState.h"
#include "renderer/GLES20ShaderData.h"
#include "renderer/RenderTarget.h"
#include "renderer/ShaderData.h"

namespace kesto {
namespace video {
namespace test {

class FakeRenderTarget : public RenderTarget {
public:
    // The counter is borrowed: it must outlive the target, because the destructor writes to it.
    // Null turns the counting off.
    explicit FakeRenderTarget(const String& name, int* destroyed = nullptr) : m_destroyed(destroyed) {
        m_name = name;
    }
    ~FakeRenderTarget() override {
        if (m_destroyed != nullptr) ++*m_destroyed;
    }
    // Repeated calls are not rejected; each one overwrites the description and raises the count,
    // so creating twice gives creates == 2.
    void Create(const String& name, const ci_string& format, int width, int height) override {
        m_name = name;
        m_format = format;
        m_width = width;
        m_height = height;
        m_created = true;
        ++creates;
    }
    // Clears the flag alone; name, format and size stay readable afterwards.
    void Destroy() override { m_created = false; }
    void ReleaseBuffers() override { ++releases; }
    bool Bind(bool) override { return true; }

    int creates = 0;
    int releases = 0;

private:
    int* m_destroyed;
};

class FakeDriver : public Driver {
public:
    using Driver::SetScissor;

    void Init() override {}
    void Shutdown() override {}
    void ReleaseFrameResources() override {}
    String GetArchitectureString() const override { return String("GLES2.0"); }
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    void BeginEffects(EffectNode*, const core::Recti&) override {}
    void EndEffects() override {}
    void ApplyOrientation(int, core::Matrix4&) override {}
    int GetOrientation() const override { return 0; }
    void SetOrientation(int) override {}
    void SetMatrix(int, const core::Matrix4*) override {}
    // Null even after SetMatrix, which stores nothing, so code under test must not dereference the
    // result.
    const core::Matrix4* GetMatrix(int) override { return nullptr; }
    void SetViewport(const core::Recti& rect) override { m_viewport = rect; }
    const core::Recti& GetViewport() const override { return m_viewport; }
    // Keeps every rectangle in call order, repeats included. DisableScissor leaves no entry.
    void SetScissor(const core::Recti& rect) override { scissors.push_back(rect); }
    void DisableScissor() override {}
    void SetFog(bool) override {}
    bool GetFog() const override { return false; }
    void SetFogParams(Color, float, float, float) override {}
    bool AddLight(const Light&) override { return false; }
    void ClearLights() override {}
    int GetMaxLights() const override { return 8; }
    int GetMaxTextureUnits() const override { return 8; }
    void SubmitRenderJob(RenderJob*) override {}
    void FlushRenderJobs() override {}
    void FlushCommands() override {}

    // Knows one engine value: "matrix.world" (any case), a matrix with id 2.
    bool ResolveAutoUniform(ShaderUniform& uniform, const ci_string& semantic) override {
        // Counted before the comparison, so failed lookups count too: one hit and one miss give 2.
        // A miss leaves the uniform untouched.
        ++autoLookups;
        if (semantic != "matrix.world") return false;
        uniform.isAuto = true;
        uniform.autoId = 2;
        uniform.SetType(ShaderUniform::TYPE_MATRIX);
        return true;
    }
    // Supplies one texture source: "$shadow", with source id 0x30000.
    bool ResolveSampler(ShaderSampler& sampler, const ci_string& name) override {
        if (name != "$shadow") return false;
        sampler.isAuto = true;
        sampler.sourceId = 0x30000;
        return true;
    }

    ShaderData* CreateShaderData() override { return new GLES20ShaderData(); }
    ShaderProgram* CreateShaderProgram(RenderTechnique*) override { return nullptr; }
    RenderState* CreateRenderState() override { return new GLES20RenderState(); }
    // Made without a destruction counter; a test that wants one has to construct the target
    // itself.
    RenderTarget* CreateRenderTarget() override { return new FakeRenderTarget(String("target")); }
    Texture* CreateTexture(RawImageInfo*) override { return nullptr; }
    RenderJob* CreateRenderJob() override { return new GLES20RenderJob(); }
    Geometry* CreateGeometry(int, int, int, int, int) override {
        // The request is counted although no geometry is made, so callers have to cope with null.
        ++geometryRequests;
        return nullptr;
    }

    // What a back end does at Init: its own default target, registered.
    void InstallDefaultTarget(RenderTarget* target) {
        // Default, registered and current target all become the same object. GLResourceTest passes
        // a fresh target and keeps no pointer to it.
        m_defaultRenderTarget = target;
        AddRenderTarget(target);
        SetCrtRenderTarget(target);
    }
    void InstallDefaultTechnique(RenderTechnique* technique) {
        // Unlike the target, the technique is only made default and current; no registration takes
        // place.
        m_defaultTechnique = technique;
        SetCrtTechnique(technique);
    }

    std::vector<core::Recti> scissors;
    int autoLookups = 0;
    int geometryRequests = 0;

private:
    core::Recti m_viewport;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
