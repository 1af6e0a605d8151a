#pragma once
// A loaded 3D model: a node hierarchy, its materials, its dummies (named
// attachment points) and its mesh LOD groups. It is a resource (loaded once by
// the model loader, then cloned for every user) and a renderable of the scene.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/scene/Node.h"
#include "master_libs/Scene3D/Renderable.h"
#include "renderer/Material.h"

namespace kesto::scene {

class MeshLODGroup;

// A material of the model, created by the first mesh instance that names it.
struct MaterialData {
    String name;
    video::Material material;
    // In texture-layer order of the material's first pass.
    std::vector<String> textureNames;
};

// An attachment point: a node whose is-dummy flag is set. "hand12" has the
// base name "hand" and the suffix 12.
struct Dummy {
    explicit Dummy(Node* node);
    void Init();

    String baseName;
    Node* node = nullptr;
    // The node's absolute position minus the root's relative position, kept
    // by the animated model's dummy refresh.
    core::Vector3f offset{0.0f, 0.0f, 0.0f};
    core::Vector3f initialPosition{0.0f, 0.0f, 0.0f};
    core::Quaternion initialRotation{0.0f, 0.0f, 0.0f, 1.0f};
    uint16_t suffix = 0;
};

class Model : public Renderable, public res::Resource, public NodeOwner {
public:
    static constexpr uint32_t kFileVersion = 100;
    static constexpr int kMaxLOD = 5;

    Model();
    // A clone: see Clone. The source's nodes, dummies, LOD settings and mesh
    // groups are copied; materials are made again by the clone's instances.
    Model(const Model& other);
    ~Model() override;

    // Renderable
    // A new model of the same kind (an AnimatedModel for an animated model), owned by the caller.
    Model* Clone() const override;
    bool Update() override;
    void UpdateLOD() override;
    void Render() override;
    void FreeBuffers() override;

    // Resource
    bool Open(stream::IStream* stream) override;
    int Load() override;
    void Unload() override;

    // Reads the model body after the version: nodes, LOD count, mesh groups.
    virtual int LoadFromStream(stream::IStream& stream);
    virtual void FreeLODBuffers(int slot);

    void UpdateNodes();
    void UpdateBounds();

    MaterialData* GetMaterialData(uint32_t i) { return materials[i].get(); }
    video::Material* GetMaterial(uint32_t i) { return &materials[i]->material; }
    const String& GetMaterialName(uint32_t i) const { return materials[i]->name; }
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(materials.size()); }
    // A new entry with that name, technique "default3d" and no texture names.
    MaterialData* AddMaterial(const String& name);

    int FindNodeIndex(const String& name);
    Node* FindNode(const String& name);
    Node* GetNode(uint32_t i) { return &nodes[i]; }
    uint32_t GetNodeCount() const { return nodeCount; }
    Node* GetRoot() { return nodeCount ? &nodes[0] : nullptr; }

    // Scaled distances = distances × scale.
    void SetLODDistances(const float distances[4]);
    void SetLODScale(float scale);

    std::vector<std::unique_ptr<MaterialData>> materials;
    // Created with the first dummy.
    std::unique_ptr<std::vector<std::unique_ptr<Dummy>>> dummies;
    uint32_t nodeCount = 0;
    std::unique_ptr<Node[]> nodes;
    float lodDistances[4] = {30.0f, 50.0f, 70.0f, 90.0f};
    float scaledLodDistances[4] = {30.0f, 50.0f, 70.0f, 90.0f};
    float lodScale = 1.0f;
    int currentLOD = 1;
    uint32_t meshGroupCount = 0;
    std::unique_ptr<std::unique_ptr<MeshLODGroup>[]> meshGroups;
    int lodCount = 1;
    // changeStamp (from NodeOwner) starts at 412.
    uint32_t nodePassStamp = 4123;
    uint32_t boundsStamp = 41;
    float firstBox[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    bool firstBoxSet = false;
    bool lodEnabled = true;
    bool lodFrozen = false;

protected:
    // Reads the file version and the body; shared by Load and its overrides.
    int LoadBody();

private:
    // Frees the mesh groups, dummies, materials, nodes and name map.
    void ClearContents();

    // Node name to index, built lazily by FindNodeIndex.
    std::unique_ptr<std::unordered_map<String, uint32_t>> m_nameMap;
};

}  // namespace kesto::scene
