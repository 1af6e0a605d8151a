/*
 * Places shared meshes in the world and hands them to the driver as render jobs, one per submesh.
 * A plain instance draws the mesh's own geometry through its anchor node's matrix; a skinned one
 * binds model nodes as bones and writes world-space vertices into geometries of its own.
 * Construction takes a use of the mesh, finds or creates materials by name and builds the jobs.
 * Render applies the frustum test and submits the jobs, while change stamps from the nodes and the
 * model tell which cached results are out of date.
 */
#include "master_libs/Scene3D/MeshInstance.h"

#include <unordered_map>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Frustum.h"
#include "master_libs/Scene3D/Mesh.h"
#include "master_libs/Scene3D/MeshLODGroup.h"
#include "master_libs/Scene3D/Model.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/RenderJob.h"
#include "renderer/TextureLayer.h"
#include "renderer/TextureLoader.h"

namespace kesto::scene {

namespace {

// An instance whose group lost its anchor (a clone without a node of that
// name) stays at the origin.
const core::Matrix4& IdentityMatrix() {
    static const core::Matrix4 identity;
    return identity;
}

void Submit(video::RenderJob* job) {
    video::Driver* driver = System::GetDriver();
    if (driver != nullptr && job != nullptr) driver->SubmitRenderJob(job);
}

// Centre and radius of an axis-aligned box, with the engine's square root.
void SphereOfBox(const core::Vector3f& min, const core::Vector3f& max, core::Vector3f& centre,
                 float& radius) {
    centre = core::Vector3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    const float dx = max.x - min.x;
    const float dy = max.y - min.y;
    const float dz = max.z - min.z;
    // A quarter of the squared diagonal is the square of half the diagonal. A box from (0, 0, 0)
    // to (2, 4, 4) gives 36 × 0.25 = 9, so the radius is about 3 around (1, 2, 2).
    radius = core::ApproxSqrt((dx * dx + dy * dy + dz * dz) * 0.25f);
}

// The two corners must already describe a box, so callers start both from the first point.
void Widen(core::Vector3f& min, core::Vector3f& max, const core::Vector3f& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
}

}  // namespace

// ------------------------------------------------------------ MeshInstance

MeshInstance::MeshInstance(MeshLODGroup* group, Mesh* mesh) : m_group(group), m_mesh(mesh) {
    // This use is given back in the destructor and keeps the mesh alive while jobs point at its
    // geometries.
    ++m_mesh->useCount;
    const uint32_t count = m_mesh->subMeshCount;
    m_materials.assign(count, nullptr);
    m_worldCentres.assign(count, core::Vector3f(0.0f, 0.0f, 0.0f));
    m_jobStamps.assign(count, 0u);
    m_jobs.resize(count);

    Model* model = m_group->model;
    // Name to entry, later duplicates replacing earlier ones.
    std::unordered_map<String, MaterialData*> byName;
    for (auto& entry : model->materials) byName[entry->name] = entry.get();

    for (uint32_t j = 0; j < count; ++j) {
        const SubMesh& sub = *m_mesh->subMeshes[j];
        // Indexing adds an empty entry for an unknown name, and the reference lets the code below
        // fill it in. A second submesh with the same material name then finds the new material,
        // and its own texture names are not looked at.
        MaterialData*& found = byName[sub.materialName];
        if (found == nullptr) {
            // Only the instance that creates the material loads its textures.
            MaterialData* data = model->AddMaterial(sub.materialName);
            found = data;
            video::Material& material = data->material;
            const bool hasPass = material.GetPassCount() > 0;
            const auto layerCount = static_cast<unsigned>(sub.textureNames.size());
            if (hasPass && layerCount != material.GetTextureLayerCount(0)) {
                material.Touch();
                material.SetTextureLayerCount(0, layerCount);
            }
            for (unsigned k = 0; k < layerCount; ++k) {
                const String& name = sub.textureNames[k];
                data->textureNames.push_back(name);
                video::Texture* texture = video::TextureLoader::GetInstance()->GetTexture(
                    stream::StreamManager::GetCurrentGroup(), name, -1);
                if (texture != nullptr && hasPass) {
                    material.Touch();
                    material.GetTextureLayer(0, k).SetTexture(texture);
                }
            }
        }
        m_materials[j] = &found->material;
    }

    // The derived constructor makes the jobs of a skinned mesh, since they need geometries owned
    // by the instance.
    if (!m_mesh->skinned) CreateRenderJobs();
}

// Jobs hold plain pointers to the mesh's geometries, and Release may delete the mesh, so the jobs
// go first.
MeshInstance::~MeshInstance() {
    MeshInstance::FreeBuffers();
    m_jobs.clear();
    Mesh::Release(m_mesh);
    m_mesh = nullptr;
}

Node* MeshInstance::Anchor() const {
    return m_group != nullptr ? m_group->anchor : nullptr;
}

// Runs after the materials are resolved, because each job takes its material from m_materials. A
// submesh without a geometry leaves a null slot, which Render skips.
void MeshInstance::CreateRenderJobs() {
    Node* anchor = Anchor();
    const core::Matrix4* transform = anchor != nullptr ? &anchor->GetAbsoluteTransform() : &IdentityMatrix();
    for (uint32_t j = 0; j < m_mesh->subMeshCount; ++j) {
        // A mesh read without a driver has nothing to draw.
        if (!m_mesh->subMeshes[j]->geometry) continue;
        video::RenderJob* job = video::CreateRenderJob();
        m_jobs[j].reset(job);
        if (job == nullptr) continue;
        // By address: the job always sees the anchor's current matrix.
        job->SetTransform(transform);
        job->SetMaterial(m_materials[j]);
        job->SetGeometry(m_mesh->subMeshes[j]->geometry.get());
        job->Compile();
        m_jobStamps[j] = anchor != nullptr ? anchor->GetAbsoluteStamp() : 0u;
    }
}

// The copy shares the mesh and adds a use of its own, but finds its materials and anchor through
// the new group.
MeshInstance* MeshInstance::Clone(MeshLODGroup* group) const {
    return new MeshInstance(group, m_mesh);
}

uint32_t MeshInstance::GetVertexCount(uint32_t subMesh) const {
    return subMesh < m_mesh->subMeshCount ? m_mesh->subMeshes[subMesh]->vertexCount : 0u;
}

// Gives mesh-space data. Null means an index out of range, a mesh without this array, or a CPU
// copy freed by MeshReleaseSwitches; GetNormals and GetTangents follow the same rules.
const float* MeshInstance::GetPositions(uint32_t subMesh) const {
    if (subMesh >= m_mesh->subMeshCount) return nullptr;
    const auto& array = m_mesh->subMeshes[subMesh]->positions;
    return array.empty() ? nullptr : array.data();
}

const float* MeshInstance::GetNormals(uint32_t subMesh) const {
    if (subMesh >= m_mesh->subMeshCount) return nullptr;
    const auto& array = m_mesh->subMeshes[subMesh]->normals;
    return array.empty() ? nullptr : array.data();
}

const float* MeshInstance::GetTangents(uint32_t subMesh) const {
    if (subMesh >= m_mesh->subMeshCount) return nullptr;
    const auto& array = m_mesh->subMeshes[subMesh]->tangents;
    return array.empty() ? nullptr : array.data();
}

void MeshInstance::UpdateBounds() {
    Node* anchor = Anchor();
    const uint32_t stamp = anchor != nullptr ? anchor->GetAbsoluteStamp() : 0u;
    // Box and centres depend only on the anchor's matrix and fixed mesh data, so an unchanged
    // stamp means they still hold.
    if (stamp == m_boundsStamp) return;
    m_boundsStamp = stamp;
    const core::Matrix4& matrix = anchor != nullptr ? anchor->GetAbsoluteTransform() : IdentityMatrix();

    const core::Vector3f& lo = m_mesh->boxMin;
    const core::Vector3f& hi = m_mesh->boxMax;
    // The three bits of corner choose max or min for x, y and z: corner 5 (binary 101) is max x,
    // min y, max z. All eight are needed because a rotation can make any of them an extreme in
    // world space.
    for (int corner = 0; corner < 8; ++corner) {
        const core::Vector3f local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                   (corner & 4) ? hi.z : lo.z);
        core::Vector3f world;
        matrix.TransformVect(world, local);
        if (corner == 0) {
            boxMin = world;
            boxMax = world;
        } else {
            Widen(boxMin, boxMax, world);
        }
    }
    for (uint32_t j = m_mesh->subMeshCount; j-- > 0;) {
        matrix.TransformVect(m_worldCentres[j], m_mesh->subMeshes[j]->centre);
    }
    SphereOfBox(boxMin, boxMax, centre, radius);
}

// Only a model whose state is kCullIntersecting needs a test per instance; in other states, or
// without an active camera, the answer is true and the instance is drawn.
bool MeshInstance::PassesFrustumTest() {
    if (m_group == nullptr || m_group->model == nullptr || m_group->model->cullState != kCullIntersecting) {
        return true;
    }
    UpdateBounds();
    Scene* scene = Scene::current;
    const Camera* camera = scene != nullptr ? scene->GetActiveCamera() : nullptr;
    if (camera == nullptr) return true;
    const Frustum& frustum = camera->GetDeviceFrustum();
    for (const auto& plane : frustum.planes) {
        // Plane normals point out of the frustum, so g grows outwards. With radius 2, g = 3
        // rejects the sphere, while g = 1.5 still reaches across the plane and passes. One
        // rejecting plane is enough.
        const float g =
            plane.normal.x * centre.x + plane.normal.y * centre.y + plane.normal.z * centre.z + plane.D;
        if (g > radius) return false;
    }
    return true;
}

void MeshInstance::Render() {
    if (!PassesFrustumTest()) return;
    Node* anchor = Anchor();
    for (uint32_t j = m_mesh->subMeshCount; j-- > 0;) {
        video::RenderJob* job = m_jobs[j].get();
        if (job == nullptr) continue;
        const uint32_t stamp = anchor != nullptr ? anchor->GetAbsoluteStamp() : 0u;
        // A job is recompiled only when the anchor's stamp differs from the one stored for it;
        // otherwise it is submitted as it is.
        if (stamp != m_jobStamps[j]) {
            m_jobStamps[j] = stamp;
            job->SetPosition(m_worldCentres[j]);
            job->SetRadius(radius);
            job->SetTransform(anchor != nullptr ? &anchor->GetAbsoluteTransform() : &IdentityMatrix());
            job->Recompile();
        }
        Submit(job);
    }
}

void MeshInstance::FreeBuffers() {
    for (size_t j = m_jobs.size(); j-- > 0;) {
        if (m_jobs[j]) m_jobs[j]->FreeBuffers();
    }
}

// ----------------------------------------------------- SkinnedMeshInstance

bool SkinnedMeshInstance::CanBind(const Mesh& mesh, const Model& model) {
    // This has to pass before a SkinnedMeshInstance is built, because BindBones and SkinSubMesh
    // use the nodes without testing indices or pointers. The mesh must be a skinned one, or the
    // cast below is invalid.
    const uint32_t nodeCount = model.GetNodeCount();
    for (uint32_t i = 0; i < mesh.subMeshCount; ++i) {
        const auto* sub = static_cast<const SkinnedSubMesh*>(mesh.subMeshes[i].get());
        if (sub->rootNodeIndex >= nodeCount) return false;
        for (uint16_t index : sub->boneNodeIndices) {
            if (index >= nodeCount) return false;
        }
    }
    return true;
}

SkinnedMeshInstance::SkinnedMeshInstance(MeshLODGroup* group, Mesh* mesh) : MeshInstance(group, mesh) {
    BindBones();
    CreateSkinnedRenderJobs();
}

SkinnedMeshInstance::~SkinnedMeshInstance() {
    SkinnedMeshInstance::FreeBuffers();
    // The jobs live until the base destructor runs and so outlast m_geometries. Detaching them
    // first leaves no job pointing at a deleted geometry, and the geometries in turn go before the
    // mesh that is their static source.
    for (auto& job : m_jobs) {
        if (job) job->SetGeometry(nullptr);
    }
    m_geometries.clear();
}

void SkinnedMeshInstance::BindBones() {
    Model* model = m_group->model;
    const uint32_t count = m_mesh->subMeshCount;
    m_skinStamps.assign(count, 0u);
    m_rootNodes.assign(count, nullptr);
    m_boneNodes.assign(count, {});
    for (uint32_t i = 0; i < count; ++i) {
        const auto* sub = static_cast<const SkinnedSubMesh*>(m_mesh->subMeshes[i].get());
        m_rootNodes[i] = model->GetNode(sub->rootNodeIndex);
        // Order matters: entry k supplies the matrix for boneVertices[k] of the same submesh.
        for (uint16_t index : sub->boneNodeIndices) m_boneNodes[i].push_back(model->GetNode(index));
    }
}

void SkinnedMeshInstance::CreateSkinnedRenderJobs() {
    const uint32_t count = m_mesh->subMeshCount;
    m_geometries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        video::Geometry* source = m_mesh->subMeshes[i]->geometry.get();
        // Each instance needs its own geometry because its pose can differ from that of other
        // instances of the same mesh.
        video::Geometry* geometry =
            video::CreateGeometry(video::Geometry::STORAGE_DYNAMIC, video::Geometry::STORAGE_DYNAMIC,
                                  video::Geometry::STORAGE_STATIC, video::Geometry::STORAGE_STATIC,
                                  video::Geometry::STORAGE_STATIC);
        m_geometries[i].reset(geometry);
        video::RenderJob* job = video::CreateRenderJob();
        m_jobs[i].reset(job);
        if (source == nullptr || geometry == nullptr || job == nullptr) continue;
        geometry->SetStaticSource(source);
        geometry->SetArrays(geometry->GetArrays() | video::Geometry::ARRAY_POSITIONS |
                            video::Geometry::ARRAY_NORMALS);
        geometry->SetVertexCount(source->GetVertexCount());
        geometry->SetIndexCount(source->GetIndexCount());
        geometry->Commit();
        job->SetGeometry(geometry);
        // The skinned vertices are already in world space.
        job->SetTransform(nullptr);
        job->SetMaterial(m_materials[i]);
        job->Compile();
    }
}

// The clone's bones come from the new group's model, so it follows that model's nodes and not this
// one's.
MeshInstance* SkinnedMeshInstance::Clone(MeshLODGroup* group) const {
    return new SkinnedMeshInstance(group, m_mesh);
}

// Asks the instance's own geometry, since the mesh keeps no position array for skinned submeshes.
// The skinned values are in world space, unlike those of a plain instance.
const float* SkinnedMeshInstance::GetPositions(uint32_t subMesh) const {
    return subMesh < m_geometries.size() && m_geometries[subMesh] ? m_geometries[subMesh]->GetPositions()
                                                                  : nullptr;
}

const float* SkinnedMeshInstance::GetNormals(uint32_t subMesh) const {
    return subMesh < m_geometries.size() && m_geometries[subMesh] ? m_geometries[subMesh]->GetNormals()
                                                                  : nullptr;
}

const float* SkinnedMeshInstance::GetTangents(uint32_t subMesh) const {
    return subMesh < m_geometries.size() && m_geometries[subMesh] ? m_geometries[subMesh]->GetTangents()
                                                                  : nullptr;
}

void SkinnedMeshInstance::SkinSubMesh(uint32_t i) {
    if (i >= m_geometries.size() || !m_geometries[i]) return;
    const uint32_t stamp = m_group->model->changeStamp;
    if (m_skinStamps[i] == stamp) return;
    m_skinStamps[i] = stamp;

    video::Geometry& geometry = *m_geometries[i];
    float* p = geometry.LockPositions();
    float* n = geometry.LockNormals();
    float* t = geometry.LockTangents();
    auto* sub = static_cast<SkinnedSubMesh*>(m_mesh->subMeshes[i].get());
    // The submesh is shared by all instances of the mesh and still holds the matrix pointers of
    // the last one skinned, so they are set again each time, right before Skin.
    sub->rootMatrix = &m_rootNodes[i]->GetAbsoluteTransform();
    sub->boneMatrices.resize(m_boneNodes[i].size());
    for (size_t k = 0; k < m_boneNodes[i].size(); ++k)
        sub->boneMatrices[k] = &m_boneNodes[i][k]->GetAbsoluteTransform();
    // Skin accepts null normals and tangents but clears the positions unconditionally, hence this
    // test. Unlock follows either way.
    if (p != nullptr) sub->Skin(p, n, t, geometry.GetVertexCount());
    geometry.Unlock();
}

// Submesh centres move only with the anchor, so they are cached by its stamp. Bones can move under
// an unmoved anchor, so the box and sphere are rebuilt on every call.
void SkinnedMeshInstance::UpdateBounds() {
    Node* anchor = Anchor();
    const uint32_t stamp = anchor != nullptr ? anchor->GetAbsoluteStamp() : 0u;
    if (stamp != m_boundsStamp) {
        m_boundsStamp = stamp;
        const core::Matrix4& matrix = anchor != nullptr ? anchor->GetAbsoluteTransform() : IdentityMatrix();
        for (uint32_t j = m_mesh->subMeshCount; j-- > 0;) {
            matrix.TransformVect(m_worldCentres[j], m_mesh->subMeshes[j]->centre);
        }
    }
    // The box follows the bones, not the skinned vertices.
    bool first = true;
    // The first point replaces the old box instead of widening it; otherwise the box could only
    // grow from call to call.
    auto add = [&](const core::Vector3f& p) {
        if (first) {
            boxMin = p;
            boxMax = p;
            first = false;
        } else {
            Widen(boxMin, boxMax, p);
        }
    };
    for (uint32_t j = m_mesh->subMeshCount; j-- > 0;) add(m_worldCentres[j]);
    for (const auto& bones : m_boneNodes) {
        for (const Node* bone : bones) add(bone->GetAbsolutePosition());
    }
    SphereOfBox(boxMin, boxMax, centre, radius);
}

void SkinnedMeshInstance::Render() {
    // A culled instance skips skinning. Its skin stamps stay old, so the next Render that passes
    // the test brings the vertices up to date.
    if (!PassesFrustumTest()) return;
    for (uint32_t i = 0; i < m_mesh->subMeshCount; ++i) {
        video::RenderJob* job = m_jobs[i].get();
        if (job == nullptr) continue;
        SkinSubMesh(i);
        // A job that is still queued keeps its position, radius and compiled state and is
        // submitted again unchanged.
        if (!job->IsQueued()) {
            job->SetPosition(centre);
            job->SetRadius(radius);
            job->Recompile();
        }
        Submit(job);
    }
}

void SkinnedMeshInstance::FreeBuffers() {
    MeshInstance::FreeBuffers();
}

}  // namespace kesto::scene
