#pragma once
// Transform node of the 3D scene graph: bones, dummies and mesh anchors of a
// model, and the base of a camera. Matrices are built lazily: every setter
// bumps a one-byte change counter, every cached matrix remembers the counter
// values it was built from and is rebuilt only when they moved.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace stream {
class IStream;
}

namespace scene {

struct NodeAnimationState;

// What the nodes of one model report their changes to: the model's change
// stamp. Setters bump byte 0 (position), 1 (rotation) or 2 (scale) of it; a
// node that follows an attach target adds 1 to the whole value when it moves.
class NodeOwner {
public:
    uint32_t changeStamp = 412;
};

class Node {
public:
    // Identity transform, no owner, no parent.
    Node();
    // Cameras use this with no owner and no parent.
    Node(NodeOwner* owner, Node* parent, const core::Vector3f& position, const core::Quaternion& rotation,
         const core::Vector3f& scale);
    // Detaches itself from its attach target and every node attached to it.
    // Parent and children are left alone: a model destroys its nodes together.
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void SetPosition(const core::Vector3f& position);
    void SetRotation(const core::Quaternion& rotation);
    void SetScale(const core::Vector3f& scale);
    void SetPositionAndRotation(const core::Vector3f& position, const core::Quaternion& rotation);
    void SetTransform(const core::Vector3f& position, const core::Quaternion& rotation,
                      const core::Vector3f& scale);

    core::Vector3f GetPosition() const { return m_relative.GetTranslation(); }
    const core::Quaternion& GetRotation() const { return m_rotation; }
    const core::Vector3f& GetScale() const { return *m_scale; }
    bool HasRotation() const { return m_hasRotation; }
    // True while the scale is exactly (1, 1, 1) and shares the process-wide unit vector.
    bool HasUnitScale() const { return m_scale == &core::Vector3f::One; }

    // Moves this node under `parent` (null for none) as its last child. Bumps
    // nothing: the parent's own stamp tells the next update.
    void SetParent(Node* parent);
    // Makes a node of another hierarchy drive this one while it has no parent.
    void AttachTo(Node* target);

    Node* GetParent() const { return m_parent; }
    const std::vector<Node*>& GetChildren() const { return m_children; }
    Node* GetAttachTarget() const { return m_attachTarget; }
    // Null until something was attached.
    const std::vector<Node*>* GetAttachedNodes() const { return m_attached; }
    NodeOwner* GetOwner() const { return m_owner; }
    void SetOwner(NodeOwner* owner) { m_owner = owner; }

    void UpdateRelativeTransform();
    // Assumes the parent (or attach target) is already up to date.
    void UpdateAbsoluteTransform();
    // Brings every ancestor up to date first.
    void UpdateUpHierarchyTransforms();
    // This node, then every descendant in child order.
    void UpdateDownHierarchyTransforms();

    const core::Matrix4& GetRelativeTransform() const { return m_relative; }
    const core::Matrix4& GetAbsoluteTransform() const { return m_absolute; }
    core::Vector3f GetAbsolutePosition() const { return m_absolute.GetTranslation(); }
    // Inverse of the absolute matrix as it is now; a singular matrix keeps the
    // last inverse that could be computed (identity if none).
    const core::Matrix4& GetInverseAbsoluteTransform();
    // World rotation: the node's own for a node without parent and target.
    const core::Quaternion& GetAbsoluteRotation();

    // The four change counters (position, rotation, scale, 0) as one value.
    uint32_t GetStamp() const;
    uint32_t GetRelativeStamp() const { return m_relativeStamp; }
    uint32_t GetAbsoluteStamp() const { return m_absoluteStamp; }

    // Reads one node record of a model file into this node of the array
    // `nodes` (`nodeCount` long). False when the version is not 100 (nothing
    // more is read), the record is cut short or the parent index lies outside
    // the array.
    bool Load(stream::IStream& stream, Node* nodes, uint32_t nodeCount);
    // Takes name, transform, parent index, dummy flag and both matrices of
    // `other`; parent links are left for the cloning model to make.
    void Copy(const Node& other);

    String name;
    // Index of the parent in the owning model's node array; -1 for none.
    int16_t parentIndex = -1;
    // The node marks an attachment point of its model.
    bool isDummy = false;
    // Per-node sampling state of the owning model's animation; owned by the model.
    NodeAnimationState* animationState = nullptr;

private:
    enum Counter { kPosition = 0, kRotation = 1, kScale = 2 };
    void Bump(Counter counter);
    // Combined stamp of this node's counters and the driving node's absolute stamp.
    uint32_t CombinedStamp(const Node& driver) const;
    void ComputeAbsoluteFrom(const Node& driver);

    NodeOwner* m_owner = nullptr;
    core::Quaternion m_rotation = core::Quaternion::Identity;
    // The shared unit vector while the scale is (1, 1, 1), else m_ownedScale.
    const core::Vector3f* m_scale = &core::Vector3f::One;
    core::Vector3f* m_ownedScale = nullptr;
    uint8_t m_counters[4] = {81, 0, 0, 0};
    // The initial stamps differ from anything the counters give at first, so
    // the first request computes every cached value.
    uint32_t m_relativeStamp = 8123;
    uint32_t m_absoluteStamp = 81234;
    uint32_t m_inverseStamp = 81235;
    core::Matrix4 m_relative;  // M12..M14 hold the position
    core::Matrix4 m_absolute;
    core::Matrix4* m_inverse = nullptr;
    int m_absoluteRotationStamp = 8123456;
    core::Quaternion m_absoluteRotation = core::Quaternion::Identity;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    Node* m_attachTarget = nullptr;
    std::vector<Node*>* m_attached = nullptr;
    bool m_hasRotation = false;
};

}  // namespace scene
}  // namespace kesto
