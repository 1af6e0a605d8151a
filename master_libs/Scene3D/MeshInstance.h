#pragma once
// What a model draws: a mesh bound to its group's anchor node, with the
// model's materials resolved per submesh, one render job per submesh and
// world-space bounds. The skinned kind owns one dynamic geometry per submesh
// (sharing the submesh geometry's static arrays and buffers) and refills it
// from the bone nodes' absolute matrices when the model changed.

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Geometry;
class Material;
class RenderJob;
}  // namespace video

namespace scene {

class Mesh;
class MeshLODGroup;
class Model;
class Node;

class MeshInstance {
public:
    MeshInstance(MeshLODGroup* group, Mesh* mesh);
    virtual ~MeshInstance();
    MeshInstance(const MeshInstance&) = delete;
    MeshInstance& operator=(const MeshInstance&) = delete;

    // A new instance of the same kind on the same mesh, for `group` of a cloned model.
    virtual MeshInstance* Clone(MeshLODGroup* group) const;
    virtual uint32_t GetVertexCount(uint32_t subMesh) const;
    // The submesh's CPU array, or null when empty or released.
    virtual const float* GetPositions(uint32_t subMesh) const;
    virtual const float* GetNormals(uint32_t subMesh) const;
    virtual const float* GetTangents(uint32_t subMesh) const;
    virtual void Render();
    virtual void UpdateBounds();
    virtual void FreeBuffers();

    Mesh* GetMesh() const { return m_mesh; }
    MeshLODGroup* GetGroup() const { return m_group; }
    video::RenderJob* GetRenderJob(uint32_t subMesh) const { return m_jobs[subMesh].get(); }
    video::Material* GetMaterial(uint32_t subMesh) const { return m_materials[subMesh]; }

    core::Vector3f boxMin{-1.0f, -1.0f, -1.0f};
    core::Vector3f boxMax{1.0f, 1.0f, 1.0f};
    float radius = 0.0f;
    core::Vector3f centre{0.0f, 0.0f, 0.0f};

protected:
    // Skinned instances make their jobs themselves.
    void CreateRenderJobs();
    // False when the active camera's device frustum leaves the instance's
    // sphere out (tested only when the model intersects the frustum).
    bool PassesFrustumTest();
    Node* Anchor() const;

    MeshLODGroup* m_group = nullptr;
    Mesh* m_mesh = nullptr;
    std::vector<video::Material*> m_materials;
    std::vector<core::Vector3f> m_worldCentres;
    uint32_t m_boundsStamp = 71;
    std::vector<uint32_t> m_jobStamps;
    std::vector<std::unique_ptr<video::RenderJob>> m_jobs;
};

class SkinnedMeshInstance : public MeshInstance {
public:
    SkinnedMeshInstance(MeshLODGroup* group, Mesh* mesh);
    ~SkinnedMeshInstance() override;

    MeshInstance* Clone(MeshLODGroup* group) const override;
    // The skinned output of job i's geometry once skinned (4 floats per vertex).
    const float* GetPositions(uint32_t subMesh) const override;
    const float* GetNormals(uint32_t subMesh) const override;
    const float* GetTangents(uint32_t subMesh) const override;
    void Render() override;
    void UpdateBounds() override;
    void FreeBuffers() override;

    void SkinSubMesh(uint32_t subMesh);

    // True when every root and bone node index of `mesh` names a node of
    // `model`; skinning reads those nodes' matrices unchecked.
    static bool CanBind(const Mesh& mesh, const Model& model);

private:
    void BindBones();
    void CreateSkinnedRenderJobs();

    std::vector<uint32_t> m_skinStamps;
    std::vector<Node*> m_rootNodes;
    std::vector<std::vector<Node*>> m_boneNodes;
    // One per submesh: the geometry of job i, skinned into.
    std::vector<std::unique_ptr<video::Geometry>> m_geometries;
};

}  // namespace scene
}  // namespace kesto
