#pragma once
// The one owner of every particle and the drawer of particle systems. It
// hands particles out of its pool (at most 10,000 ever allocated), keeps one
// list of auto-rendered systems per layer, and turns live particles into
// billboards facing the scene's active camera, drawn one batch per material
// through one geometry and index buffer. Main thread only; it must outlive
// every particle system.

#include <cstdint>
#include <map>
#include <vector>

#include "game/core/particles/ParticleMath.h"
#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace kesto::video {
class Driver;
class Geometry;
class Material;
class RenderJob;
}  // namespace kesto::video

namespace ps {

class Emitter;
class ParticleSystem;
struct Particle;

class ParticleMgr : public Singleton<ParticleMgr> {
public:
    // One billboard: corners c0..c3, their texture coordinates (u1 v1, u0 v1,
    // u1 v0, u0 v0) and the keyframe colour as 0xAABBGGRR.
    struct ParticleRenderData {
        Vec3 corners[4];
        float texCoords[8];
        std::uint32_t color;
    };

    // What billboards are built against: the camera's world position, its
    // world rotation and its view-projection matrix.
    struct View {
        Vec3 position;
        Quat rotation = Quat::Identity;
        kesto::core::Matrix4 viewProjection;
    };

    static constexpr std::uint32_t kParticleLimit = 10000;
    static constexpr std::uint32_t kMaxQuads = 10000;
    static constexpr std::uint32_t kIndexCount = kMaxQuads * 6;
    static constexpr int kLayerCount = 32;

    ParticleMgr();
    // Releases every particle, then frees them with the buffers.
    ~ParticleMgr() override;

    // Draws the enabled systems listed on the layer (0 to 31), then returns
    // the dead particles to the pool. Nothing is drawn without an active camera.
    void RenderLayer(int layer);
    // Draws one emitter at once; no particle returns to the pool.
    void RenderEmitter(Emitter& emitter);

    void QueueEmitter(Emitter& emitter);
    void FlushQueue();
    void AppendEmitter(Emitter& emitter);
    void BuildRenderData(Emitter& emitter);
    // Draws the arrays' quads with the material and empties the arrays.
    void DrawBatch(const kesto::video::Material& material);
    // Kills every particle of the live lists and returns all to the pool.
    void ReleaseAllParticles();

    // A reset particle for an emitter, listed live; null at the cap.
    Particle* TakeParticle();

    // Layer lists: adding keeps duplicates, removing removes every entry;
    // a layer outside 0..31 is ignored.
    void AddToLayer(ParticleSystem* system, int layer);
    void RemoveFromLayer(ParticleSystem* system, int layer);
    const std::vector<ParticleSystem*>& GetLayer(int layer) const { return m_layers[layer & 31]; }

    // The view from the scene's active camera; false (view unchanged) without one.
    bool ReadActiveCamera();
    void SetView(const View& view) { m_view = view; }
    const View& GetView() const { return m_view; }

    void SetNearLimit(float limit) { m_nearLimit = limit; }
    void SetCoverageDepth(float depth) { m_coverageDepth = depth; }
    void SetCoverageBudget(float budget) { m_coverageBudget = budget; }

    const std::vector<ParticleRenderData>& GetRenderData() const { return m_renderData; }
    const std::vector<float>& GetPositions() const { return m_positions; }
    const std::vector<float>& GetTexCoords() const { return m_texCoords; }
    const std::vector<std::uint32_t>& GetColors() const { return m_colors; }
    const std::vector<std::uint16_t>& GetIndices() const { return m_indices; }
    std::uint32_t GetQuadsDrawn() const { return m_quadsDrawn; }
    // Draws handed to the renderer since the manager was made, and the most quads one of them held.
    std::uint32_t GetBatchesDrawn() const { return m_batchesDrawn; }
    std::uint32_t GetLargestBatch() const { return m_largestBatch; }
    std::size_t GetFreeCount() const { return m_free.size(); }
    std::size_t GetLiveCount() const { return m_live[m_currentLive].size(); }
    std::size_t GetAllocatedCount() const { return m_storage.size(); }
    // Counts the managers made: an emitter holding particles of an earlier
    // manager drops them instead of touching freed memory.
    static std::uint32_t GetEpoch() { return s_epoch; }
    // The (sin, cos) table entry of a spin angle: (angle >> 1) & 1023.
    void SineAt(std::uint32_t index, float& s, float& c) const;

private:
    void ClearArrays();
    bool InitGeometry();
    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(m_positions.size() / 4); }
    // Turns `v` about `axis` by the particle's angle (nothing for table entry 0).
    Vec3 Spin(const Vec3& v, const Vec3& axis, std::int32_t angle) const;

    static inline std::uint32_t s_epoch = 0;

    int m_currentLive = 0;
    std::vector<Particle*> m_live[2];
    std::vector<Particle*> m_free;
    std::vector<Particle*> m_storage;  // every particle allocated, owned
    float m_sines[1024][2];
    std::vector<ParticleRenderData> m_renderData;
    float m_nearLimit = 0.0f;
    float m_coverageDepth = 0.0f;
    float m_coverageBudget = 100.0f;
    float m_coverageUsed = 0.0f;
    std::vector<ParticleSystem*> m_layers[kLayerCount];
    std::vector<ParticleSystem*> m_drawing;  // the layer being drawn
    std::map<std::int32_t, std::vector<Emitter*>> m_queue;
    std::vector<float> m_positions;
    std::vector<float> m_texCoords;
    std::vector<std::uint32_t> m_colors;
    std::vector<std::uint16_t> m_indices;
    std::uint32_t m_quadsDrawn = 0;
    std::uint32_t m_batchesDrawn = 0;
    std::uint32_t m_largestBatch = 0;
    View m_view;
    const kesto::video::Material* m_batchMaterial = nullptr;
    kesto::video::Driver* m_driver = nullptr;      // the driver the geometry was made by
    kesto::video::Geometry* m_geometry = nullptr;  // owned
    kesto::video::RenderJob* m_job = nullptr;      // owned
    bool m_geometryReady = false;
};

}  // namespace ps
