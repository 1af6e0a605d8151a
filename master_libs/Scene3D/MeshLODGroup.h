#pragma once
// Places up to six mesh instances of a model at one anchor node and picks one
// per level of detail. Slot 0 is the default for every level, slots 1 to 5
// serve those levels.

#include <memory>

namespace kesto {
namespace stream {
class IStream;
}

namespace scene {

class MeshInstance;
class Model;
class Node;

class MeshLODGroup {
public:
    static constexpr int kSlotCount = 6;

    explicit MeshLODGroup(Model* model);
    // For a clone of `other`'s model: the anchor is the clone's node of the
    // same name; every instance is cloned for this group.
    MeshLODGroup(Model* model, const MeshLODGroup& other);
    ~MeshLODGroup();
    MeshLODGroup(const MeshLODGroup&) = delete;
    MeshLODGroup& operator=(const MeshLODGroup&) = delete;

    // Reads one mesh group record. False when the record is damaged; a group
    // whose version is not 100 reads nothing more and stays empty.
    bool Load(stream::IStream& stream);
    void ResolveLODs();

    // The instance of a level 1 to 5, or null (also for any other level).
    MeshInstance* GetLOD(int level) const { return level >= 1 && level <= 5 ? table[level - 1] : nullptr; }
    // Draws the instance of the model's current level, if any.
    void Render();

    Model* model = nullptr;
    Node* anchor = nullptr;
    std::unique_ptr<MeshInstance> slots[kSlotCount];
    // Levels 1 to 5; not owned.
    MeshInstance* table[5] = {};
    // The highest level 2 to 5 with an instance in its slot, else 1.
    int instanceCount = 1;
};

}  // namespace scene
}  // namespace kesto
