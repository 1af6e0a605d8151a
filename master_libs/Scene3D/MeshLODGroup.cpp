/*
 * Turns the mesh instances of a group, read from a stream or cloned from another group, into a
 * table of plain pointers that drawing looks up by level. The slots own the instances and the
 * table only borrows them, so code that changes a slot must run ResolveLODs again, as Load and the
 * cloning constructor do at their end. Anchor lookup and table filling read the model's nodes and
 * LOD count, so the model must have both in place before it loads or clones a group.
 */
#include "master_libs/Scene3D/MeshLODGroup.h"

#include <cstdint>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Scene3D/Mesh.h"
#include "master_libs/Scene3D/MeshInstance.h"
#include "master_libs/Scene3D/Model.h"

namespace kesto::scene {

namespace {}  // namespace

MeshLODGroup::MeshLODGroup(Model* owner) : model(owner), anchor(nullptr), instanceCount(1) {
    for (MeshInstance*& entry : table) entry = nullptr;
}

MeshLODGroup::MeshLODGroup(Model* owner, const MeshLODGroup& other) : MeshLODGroup(owner) {
    if (other.anchor != nullptr && model != nullptr) anchor = model->FindNode(other.anchor->name);
    for (int k = 0; k < kSlotCount; ++k) {
        if (other.slots[k]) slots[k].reset(other.slots[k]->Clone(this));
    }
    ResolveLODs();
}

// The instances go before the table that points at them.
MeshLODGroup::~MeshLODGroup() {
    for (MeshInstance*& entry : table) entry = nullptr;
    for (int k = kSlotCount - 1; k >= 0; --k) slots[k].reset();
}

bool MeshLODGroup::Load(stream::IStream& stream) {
    stream::ByteReader in(stream);
    uint32_t version = 0;
    if (!in.Value(version)) return false;
    // An unknown record version leaves the group empty.
    if (version != Model::kFileVersion) return true;

    uint32_t anchorIndex = 0;
    uint16_t entryCount = 0;
    if (!in.Value(anchorIndex) || !in.Value(entryCount)) return false;
    // Instances and skinning reach nodes through the anchor: it must be one of the model's.
    if (model == nullptr || anchorIndex >= model->GetNodeCount()) return false;
    anchor = model->GetNode(anchorIndex);

    for (uint16_t e = 0; e < entryCount; ++e) {
        uint8_t slotByte = 0;
        if (!in.Value(slotByte)) return false;
        // Any byte outside 1 to 5 selects the default slot, so 7 is treated like 0.
        const int slot = (slotByte >= 1 && slotByte <= 5) ? slotByte : 0;
        Mesh* mesh = Mesh::Create(stream);
        if (mesh == nullptr) return false;
        if (mesh->skinned && !SkinnedMeshInstance::CanBind(*mesh, *model)) {
            // No instance has taken the mesh yet, so it has to be released here.
            Mesh::Release(mesh);
            return false;
        }
        MeshInstance* instance =
            mesh->skinned ? new SkinnedMeshInstance(this, mesh) : new MeshInstance(this, mesh);
        // A later entry for the same slot replaces (and frees) the earlier one.
        slots[slot].reset(instance);
    }
    ResolveLODs();
    return true;
}

void MeshLODGroup::ResolveLODs() {
    for (MeshInstance*& entry : table) entry = nullptr;
    for (int k = 1; k <= 5; ++k) {
        if (slots[k]) table[k - 1] = slots[k].get();
    }
    instanceCount = 1;
    for (int k = 5; k >= 2; --k) {
        if (slots[k]) {
            instanceCount = k;
            break;
        }
    }
    const int lodCount = model != nullptr ? model->lodCount : 0;
    // The default fills gaps only up to the model's LOD count. With a count of 3 and slot 2
    // filled, levels 1 and 3 get slot 0 while 4 and 5 stay null.
    if (slots[0] && lodCount != 0) {
        const int last = lodCount < 5 ? lodCount : 5;
        for (int k = 1; k <= last; ++k) {
            if (table[k - 1] == nullptr) table[k - 1] = slots[0].get();
        }
    }
    if (table[0] == nullptr) table[0] = table[1];
    // Remaining gaps look at higher levels first, then lower ones. With only slots 2 and 4 filled,
    // level 1 has just taken slot 2, level 3 takes slot 4 and level 5 stays null.
    for (int k = 2; k <= instanceCount; ++k) {
        if (table[k - 1] != nullptr) continue;
        MeshInstance* found = nullptr;
        for (int j = k + 1; j <= instanceCount && found == nullptr; ++j) found = slots[j].get();
        for (int j = k - 1; j >= 1 && found == nullptr; --j) found = slots[j].get();
        table[k - 1] = found;
    }
}

void MeshLODGroup::Render() {
    if (model == nullptr) return;
    if (MeshInstance* instance = GetLOD(model->currentLOD)) instance->Render();
}

}  // namespace kesto::scene
