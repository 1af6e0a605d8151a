/*
 * Builds a model from a stream or from another model, keeps its node transforms and bounds
 * current, and picks and draws one level of detail. Load goes through LoadBody to LoadFromStream,
 * which fills the nodes before the mesh groups because groups refer to nodes while they load.
 * UpdateNodes compares the change stamp with those of the last node and bounds passes, so it can
 * skip work for an unchanged model. ClearContents takes the parts down in dependency order and
 * serves the destructor, a repeated load and a failed one.
 */
#include "master_libs/Scene3D/Model.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Scene3D/MeshInstance.h"
#include "master_libs/Scene3D/MeshLODGroup.h"

namespace kesto::scene {

namespace {

// True when following parent links from some node comes back to a node of
// the same chain: a transform pass over such a hierarchy would never end.
bool HasParentCycle(const Node* nodes, uint32_t count) {
    // 0 unvisited, 1 on the chain being walked, 2 known to reach a root.
    std::vector<uint8_t> mark(count, 0);
    std::vector<uint32_t> chain;
    for (uint32_t start = 0; start < count; ++start) {
        chain.clear();
        uint32_t i = start;
        while (true) {
            // Reaching a node cleared by an earlier walk ends this one. If node 2 hangs on 1 and 1
            // on 0, the walk from 0 clears 0, and the walk from 1 stops as soon as it gets there.
            if (mark[i] == 2) break;
            if (mark[i] == 1) return true;
            mark[i] = 1;
            chain.push_back(i);
            const Node* parent = nodes[i].GetParent();
            if (parent == nullptr) break;
            // The subtraction yields an index only if the parent lies in this same array.
            i = static_cast<uint32_t>(parent - nodes);
        }
        for (uint32_t c : chain) mark[c] = 2;
    }
    return false;
}

}  // namespace

Dummy::Dummy(Node* dummyNode) : node(dummyNode) {
    Init();
}

void Dummy::Init() {
    if (node == nullptr) return;
    suffix = 0;
    const std::string text = node->name.c_str();
    size_t end = text.size();
    while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
    // Only trailing digits count: "hand007" gives "hand" and 7, and a name made of digits alone
    // leaves an empty base name. The suffix keeps 16 bits, so 70000 becomes 4464.
    if (end < text.size()) {
        suffix = static_cast<uint16_t>(std::atoi(text.c_str() + end));
        baseName = String(text.substr(0, end));
    } else {
        baseName = node->name;
    }
    initialPosition = node->GetPosition();
    initialRotation = node->GetRotation();
}

Model::Model() = default;

Model::Model(const Model& other) : Renderable(other), res::Resource(other), NodeOwner() {
    nodeCount = other.nodeCount;
    if (nodeCount != 0) nodes.reset(new Node[nodeCount]);
    if (other.dummies) dummies = std::make_unique<std::vector<std::unique_ptr<Dummy>>>();
    for (uint32_t i = 0; i < nodeCount; ++i) {
        nodes[i].SetOwner(this);
        nodes[i].Copy(other.nodes[i]);
        if (nodes[i].isDummy && dummies) dummies->push_back(std::make_unique<Dummy>(&nodes[i]));
    }
    // Parents are rebound in a second pass by array position, so that each link leads to the
    // clone's own node instead of the source's.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const Node* parent = other.nodes[i].GetParent();
        if (parent == nullptr) continue;
        const ptrdiff_t index = parent - other.nodes.get();
        if (index >= 0 && static_cast<uint32_t>(index) < nodeCount) nodes[i].SetParent(&nodes[index]);
    }
    if (nodeCount != 0) nodes[0].SetParent(nullptr);

    firstBoxSet = other.firstBoxSet;
    std::copy(std::begin(other.firstBox), std::end(other.firstBox), std::begin(firstBox));
    currentLOD = other.currentLOD;
    lodCount = other.lodCount;
    lodEnabled = other.lodEnabled;
    lodScale = other.lodScale;
    // This must follow the copy of lodScale, which it uses to work out the scaled distances.
    SetLODDistances(other.lodDistances);
    lodFrozen = false;

    materials.reserve(other.materials.size());
    // Each group finds its anchor by name among the nodes and resolves its table from lodCount, so
    // both have to be copied by now.
    meshGroupCount = other.meshGroupCount;
    if (meshGroupCount != 0) {
        meshGroups.reset(new std::unique_ptr<MeshLODGroup>[meshGroupCount]);
        for (uint32_t g = 0; g < meshGroupCount; ++g) {
            if (other.meshGroups[g])
                meshGroups[g] = std::make_unique<MeshLODGroup>(this, *other.meshGroups[g]);
        }
    }

    if (nodeCount != 0) {
        const Node& sourceRoot = other.nodes[0];
        nodes[0].SetPosition(sourceRoot.GetPosition());
        nodes[0].SetRotation(sourceRoot.GetRotation());
        nodes[0].SetScale(sourceRoot.GetScale());
    }
    UpdateNodes();
}

Model::~Model() {
    ClearContents();
}

void Model::ClearContents() {
    // The qualified call runs this class's version even when a derived model is being cleared.
    Model::FreeBuffers();
    // Nodes of other models attached to our bones must not point at freed nodes.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        // The loop ends only because AttachTo(nullptr) takes the node off this list.
        const std::vector<Node*>* attached = nodes[i].GetAttachedNodes();
        while (attached != nullptr && !attached->empty()) attached->back()->AttachTo(nullptr);
    }
    // The instances refer to the materials and nodes, so they go first.
    meshGroups.reset();
    meshGroupCount = 0;
    dummies.reset();
    materials.clear();
    nodes.reset();
    nodeCount = 0;
    // The map holds node indices, which mean nothing once the nodes are gone.
    m_nameMap.reset();
}

Model* Model::Clone() const {
    return new Model(*this);
}

bool Model::Update() {
    UpdateNodes();
    return true;
}

// Moves at most one level per call, except that a distance within the radius goes straight to
// level 1. With radius 5 and thresholds 30, 50, 70 and 90, a model at level 1 and distance 60 goes
// to 2 (60 > 35), then to 3 (60 > 55), and stays there because 60 is neither above 75 nor below
// 55.
void Model::UpdateLOD() {
    if (lodFrozen || !lodEnabled) return;
    const float r = radius;
    const float d = distance;
    const float* D = scaledLodDistances;
    int level = currentLOD;
    if (d <= r) {
        level = 1;
    } else {
        switch (currentLOD) {
            case 1:
                level = d > r + D[0] ? 2 : 1;
                break;
            case 2:
                level = d > r + D[1] ? 3 : (d < r + D[0] ? 1 : 2);
                break;
            case 3:
                level = d > r + D[2] ? 4 : (d < r + D[1] ? 2 : 3);
                break;
            case 4:
                level = d > r + D[3] ? 5 : (d < r + D[2] ? 3 : 4);
                break;
            case 5:
                level = d < r + D[3] ? 4 : 5;
                break;
            default:
                break;
        }
    }
    // The cap comes last, so a model with two levels never gets past 2 here, however far away it
    // is.
    currentLOD = std::min(level, lodCount);
}

void Model::Render() {
    // The resolved table covers levels 1 to 5 only.
    if (currentLOD < 1 || currentLOD > kMaxLOD) return;
    for (uint32_t g = 0; g < meshGroupCount; ++g) {
        if (!meshGroups[g]) continue;
        MeshInstance* instance = meshGroups[g]->GetLOD(currentLOD);
        if (instance != nullptr) instance->Render();
    }
}

void Model::FreeBuffers() {
    for (uint32_t g = 0; g < meshGroupCount; ++g) {
        if (!meshGroups[g]) continue;
        // This walks the owning slots, not the table, where one instance may stand for several
        // levels and an unused one may not appear.
        for (int k = MeshLODGroup::kSlotCount - 1; k >= 0; --k) {
            if (meshGroups[g]->slots[k]) meshGroups[g]->slots[k]->FreeBuffers();
        }
    }
}

void Model::FreeLODBuffers(int slot) {
    if (slot < 0 || slot >= MeshLODGroup::kSlotCount) return;
    for (uint32_t g = 0; g < meshGroupCount; ++g) {
        if (meshGroups[g] && meshGroups[g]->slots[slot]) meshGroups[g]->slots[slot]->FreeBuffers();
    }
}

bool Model::Open(stream::IStream* stream) {
    if (stream == nullptr) return false;
    m_stream = stream;
    return true;
}

int Model::Load() {
    if (m_stream == nullptr) return -1;
    m_stream->Start();
    // Rewinding lets a repeated load start at the version again.
    m_stream->SeekBeg(0);
    const int result = LoadBody();
    m_stream->Finish();
    return result;
}

int Model::LoadBody() {
    uint32_t version = 0;
    int result = -1;
    if (stream::ByteReader(*m_stream).Value(version) && version == kFileVersion)
        result = LoadFromStream(*m_stream);
    // This also runs after a failed read, and copes with a model that has no nodes or groups.
    UpdateNodes();
    lodEnabled = true;
    // Only a model that was read whole counts as loaded.
    m_loaded = result != -1;
    return result;
}

// Only the flag changes; the contents stay until the next load clears them or the model is
// destroyed.
void Model::Unload() {
    m_loaded = false;
}

int Model::LoadFromStream(stream::IStream& stream) {
    stream::ByteReader in(stream);
    // A second load reads the file again from scratch.
    ClearContents();
    lodCount = 1;
    currentLOD = 1;

    uint16_t count = 0;
    if (!in.Value(count)) return -1;
    nodeCount = count;
    if (nodeCount != 0) nodes.reset(new Node[nodeCount]);
    for (uint32_t i = 0; i < nodeCount; ++i) nodes[i].SetOwner(this);

    bool ok = true;
    for (uint32_t i = 0; ok && i < nodeCount; ++i) {
        ok = nodes[i].Load(stream, nodes.get(), nodeCount);
        if (ok && nodes[i].isDummy) {
            if (!dummies) dummies = std::make_unique<std::vector<std::unique_ptr<Dummy>>>();
            dummies->push_back(std::make_unique<Dummy>(&nodes[i]));
        }
    }
    // The check has to precede any transform pass, and it needs all nodes read, since a cycle can
    // span several of them.
    if (ok && HasParentCycle(nodes.get(), nodeCount)) ok = false;

    if (ok) {
        uint8_t lods = 1;
        // A stream that ends after the nodes still loads, as a model with one level and no groups.
        // The count is stored before the groups load because they read it.
        if (in.Value(lods)) lodCount = lods;
        uint16_t groups = 0;
        if (in.Value(groups) && groups != 0) {
            meshGroups.reset(new std::unique_ptr<MeshLODGroup>[groups]);
            meshGroupCount = groups;
            for (uint32_t g = 0; ok && g < meshGroupCount; ++g) {
                meshGroups[g] = std::make_unique<MeshLODGroup>(this);
                ok = meshGroups[g]->Load(stream);
            }
        }
    }
    if (!ok) {
        // Leave nothing half-read behind: an empty model is safe to update and draw.
        ClearContents();
        return -1;
    }
    return 0;
}

void Model::UpdateNodes() {
    Node* root = GetRoot();
    if (root != nullptr) {
        // An attached root is refreshed on every call, whatever this model's stamp says, because
        // its placement also depends on the node it is attached to.
        if (root->GetAttachTarget() != nullptr) {
            root->UpdateUpHierarchyTransforms();
            nodePassStamp = changeStamp;
            root->UpdateDownHierarchyTransforms();
        } else if (changeStamp != nodePassStamp) {
            // The stamp is recorded before the pass, so a change made during the pass triggers
            // another one next time.
            nodePassStamp = changeStamp;
            root->UpdateDownHierarchyTransforms();
        }
    }
    if (changeStamp != boundsStamp) UpdateBounds();
}

// Merges the boxes of the level 1 instances, whichever level is being drawn. If there are none,
// the previous box stays.
void Model::UpdateBounds() {
    boundsStamp = changeStamp;
    bool first = true;
    for (uint32_t g = 0; g < meshGroupCount; ++g) {
        if (!meshGroups[g]) continue;
        MeshInstance* instance = meshGroups[g]->GetLOD(1);
        if (instance == nullptr) continue;
        instance->UpdateBounds();
        // The first instance replaces the old box; merging with it would keep the bounds from ever
        // shrinking.
        if (first) {
            boxMin = instance->boxMin;
            boxMax = instance->boxMax;
            first = false;
            continue;
        }
        for (const core::Vector3f* corner : {&instance->boxMin, &instance->boxMax}) {
            boxMin.x = std::min(boxMin.x, corner->x);
            boxMin.y = std::min(boxMin.y, corner->y);
            boxMin.z = std::min(boxMin.z, corner->z);
            boxMax.x = std::max(boxMax.x, corner->x);
            boxMax.y = std::max(boxMax.y, corner->y);
            boxMax.z = std::max(boxMax.z, corner->z);
        }
    }
    if (boxMin.x > boxMax.x) std::swap(boxMin.x, boxMax.x);
    if (boxMin.y > boxMax.y) std::swap(boxMin.y, boxMax.y);
    if (boxMin.z > boxMax.z) std::swap(boxMin.z, boxMax.z);

    const float dx = boxMax.x - boxMin.x;
    const float dy = boxMax.y - boxMin.y;
    const float dz = boxMax.z - boxMin.z;
    // The radius is half the box diagonal: sides of 2, 4 and 4 give 36 × 0.25 = 9, so about 3.
    radius = core::ApproxSqrt((dx * dx + dy * dy + dz * dz) * 0.25f);
    centre = core::Vector3f((boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f,
                            (boxMin.z + boxMax.z) * 0.5f);

    // Written by the first bounds pass only; a clone inherits the box and the flag from its
    // source.
    if (!firstBoxSet) {
        firstBox[0] = boxMin.x;
        firstBox[1] = boxMin.y;
        firstBox[2] = boxMin.z;
        firstBox[3] = boxMax.x;
        firstBox[4] = boxMax.y;
        firstBox[5] = boxMax.z;
        firstBoxSet = true;
    }
}

// The name is not checked against existing entries, so adding it twice makes two. Entries are
// allocated separately, so the returned pointer survives later growth of the list.
MaterialData* Model::AddMaterial(const String& materialName) {
    auto data = std::make_unique<MaterialData>();
    data->name = materialName;
    data->material.SetTechnique(String("default3d"));
    materials.push_back(std::move(data));
    return materials.back().get();
}

int Model::FindNodeIndex(const String& nodeName) {
    if (!m_nameMap) {
        m_nameMap = std::make_unique<std::unordered_map<String, uint32_t>>();
        m_nameMap->reserve(11);
    }
    auto it = m_nameMap->find(nodeName);
    if (it != m_nameMap->end()) {
        // A remembered index counts only while that node still bears the name; after a rename the
        // entry is dropped and the nodes are searched again.
        if (it->second < nodeCount && nodes[it->second].name == nodeName) return static_cast<int>(it->second);
        m_nameMap->erase(it);
    }
    // The search runs backwards, so if nodes 3 and 7 share a name it finds 7. Misses are not
    // remembered and cost a full scan each time.
    for (uint32_t i = nodeCount; i-- > 0;) {
        if (nodes[i].name == nodeName) {
            (*m_nameMap)[nodeName] = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

Node* Model::FindNode(const String& nodeName) {
    const int index = FindNodeIndex(nodeName);
    return index < 0 ? nullptr : &nodes[index];
}

// Keeps the unscaled distances too, so that SetLODScale can start from them again and repeated
// scaling does not build up: 30 at scale 2 gives 60, then at scale 3 gives 90.
void Model::SetLODDistances(const float distances[4]) {
    for (int i = 0; i < 4; ++i) {
        lodDistances[i] = distances[i];
        scaledLodDistances[i] = distances[i] * lodScale;
    }
}

void Model::SetLODScale(float scale) {
    lodScale = scale;
    SetLODDistances(lodDistances);
}

}  // namespace kesto::scene
