/*
 * Keeps a scene node's local and world transforms, its links to a parent or attach target, and its
 * reading and cloning. Setters store values and go through Bump, which advances a counter here and
 * in the owner; the matrices wait for an update call. That update rebuilds the local matrix first,
 * then combines it with the driver's world matrix, the driver being the parent or, without one,
 * the attach target. Drivers must be updated before the nodes they drive, and the links must form
 * no cycle because the updates recurse along them.
 */
#include "master_libs/Kesto/scene/Node.h"

#include <algorithm>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace scene {

using core::Matrix4;
using core::Quaternion;
using core::Vector3f;

namespace {

// Adds 1 to byte `index` of `value`, wrapping inside the byte.
uint32_t BumpByte(uint32_t value, int index) {
    const int shift = index * 8;
    const uint32_t byte = ((value >> shift) + 1u) & 0xFFu;
    // The byte is cleared before the new one goes in, so no carry reaches its neighbour: 0x1FF
    // with index 0 becomes 0x100, not 0x200.
    return (value & ~(0xFFu << shift)) | (byte << shift);
}

void EraseAll(std::vector<Node*>& list, const Node* node) {
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

void EraseFirst(std::vector<Node*>& list, const Node* node) {
    const auto it = std::find(list.begin(), list.end(), node);
    if (it != list.end()) list.erase(it);
}

}  // namespace

Node::Node() {
    SetPositionAndRotation(Vector3f(0, 0, 0), Quaternion::Identity);
    m_relative.MakeIdentity();
    m_absolute.MakeIdentity();
}

Node::Node(NodeOwner* owner, Node* parent, const Vector3f& position, const Quaternion& rotation,
           const Vector3f& scale)
    : Node() {
    // The owner is set before the setters run so that SetTransform reports to it; a fresh owner
    // stamp of 412 (0x19C) becomes 0x1029D.
    m_owner = owner;
    SetParent(parent);
    SetTransform(position, rotation, scale);
}

Node::~Node() {
    // The target's list holds a raw pointer to this node, so the entry has to go before the node
    // does.
    if (m_attachTarget != nullptr && m_attachTarget->m_attached != nullptr) {
        EraseFirst(*m_attachTarget->m_attached, this);
    }
    if (m_attached != nullptr) {
        // These nodes keep their last world matrix until their next update, which then treats them
        // as roots unless they have a parent.
        for (Node* node : *m_attached) node->m_attachTarget = nullptr;
        delete m_attached;
    }
    delete m_inverse;
    delete m_ownedScale;
}

void Node::Bump(Counter counter) {
    ++m_counters[counter];
    if (m_owner != nullptr) m_owner->changeStamp = BumpByte(m_owner->changeStamp, counter);
}

// Each counter fills one byte: a default-constructed node has 82, 1, 0, 0, giving 82 + 256 = 338.
// Byte 3 stays 0, as no counter is bumped there.
uint32_t Node::GetStamp() const {
    return static_cast<uint32_t>(m_counters[0]) | static_cast<uint32_t>(m_counters[1]) << 8 |
           static_cast<uint32_t>(m_counters[2]) << 16 | static_cast<uint32_t>(m_counters[3]) << 24;
}

// Sums byte by byte, modulo 256, so a change in either node shows up in the result. Counters 82,
// 1, 0 under a driver stamped 83, 2, 1 give bytes 165, 3, 1.
uint32_t Node::CombinedStamp(const Node& driver) const {
    uint32_t stamp = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t byte = (m_counters[k] + (driver.m_absoluteStamp >> (k * 8))) & 0xFFu;
        stamp |= byte << (k * 8);
    }
    return stamp;
}

// The translation inside m_relative is the only copy of the position, so GetPosition is current at
// once and a rebuild must preserve those elements.
void Node::SetPosition(const Vector3f& position) {
    m_relative.SetTranslation(position);
    Bump(kPosition);
}

void Node::SetRotation(const Quaternion& rotation) {
    m_rotation = rotation;
    // -0 compares equal to 0 and a NaN to nothing, so both fall out of the compare.
    m_hasRotation = !(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f && rotation.w == 1.0f);
    Bump(kRotation);
}

void Node::SetScale(const Vector3f& scale) {
    if (scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f) {
        delete m_ownedScale;
        m_ownedScale = nullptr;
        m_scale = &Vector3f::One;
    } else {
        if (m_ownedScale == nullptr) m_ownedScale = new Vector3f();
        *m_ownedScale = scale;
        m_scale = m_ownedScale;
    }
    Bump(kScale);
}

void Node::SetPositionAndRotation(const Vector3f& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void Node::SetTransform(const Vector3f& position, const Quaternion& rotation, const Vector3f& scale) {
    SetPosition(position);
    SetRotation(rotation);
    SetScale(scale);
}

void Node::SetParent(Node* parent) {
    // Removal comes first, so setting the same parent again moves the node to the end of the child
    // list instead of listing it twice.
    if (m_parent != nullptr) EraseAll(m_parent->m_children, this);
    m_parent = parent;
    if (parent != nullptr) parent->m_children.push_back(this);
}

void Node::AttachTo(Node* target) {
    if (m_attachTarget != nullptr && m_attachTarget->m_attached != nullptr) {
        EraseFirst(*m_attachTarget->m_attached, this);
    }
    m_attachTarget = target;
    if (target == nullptr) return;
    if (target->m_attached == nullptr) {
        target->m_attached = new std::vector<Node*>();
    } else {
        // Keeps at most one entry per node in the list, which is why removing only the first match
        // is enough elsewhere.
        EraseFirst(*target->m_attached, this);
    }
    target->m_attached->push_back(this);
}

void Node::UpdateRelativeTransform() {
    m_relativeStamp = GetStamp();
    Matrix4& m = m_relative;
    if (m_hasRotation) {
        // Not normalised: callers store unit quaternions.
        m_rotation.WriteRotation(m);
        m.PostScale(*m_scale);
    } else {
        // Indices 0, 5 and 10 are the diagonal; the zeros wipe any earlier rotation. Elements 12
        // to 14 are skipped because they hold the position.
        for (int i = 0; i < 12; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        m[15] = 1;
        m[0] = m_scale->x;
        m[5] = m_scale->y;
        m[10] = m_scale->z;
    }
}

void Node::ComputeAbsoluteFrom(const Node& driver) {
    const uint32_t stamp = CombinedStamp(driver);
    // An equal stamp means neither input moved, so the matrix product is saved.
    if (stamp == m_absoluteStamp) return;
    m_absoluteStamp = stamp;
    Matrix4::RowMatrixProductF(m_absolute.M, driver.m_absolute.M, m_relative.M);
    if (m_parent == nullptr && m_owner != nullptr) {
        // Driven from another hierarchy: the owning model must redo its node pass.
        ++m_owner->changeStamp;
    }
}

void Node::UpdateAbsoluteTransform() {
    const uint32_t stamp = GetStamp();
    // The local matrix must be current before it enters the world matrix below.
    if (stamp != m_relativeStamp) UpdateRelativeTransform();
    if (m_parent != nullptr) {
        ComputeAbsoluteFrom(*m_parent);
    } else if (m_attachTarget != nullptr) {
        ComputeAbsoluteFrom(*m_attachTarget);
    } else if (stamp != m_absoluteStamp) {
        // A root's world stamp is its own stamp, and this is what its children add their counters
        // to.
        m_absoluteStamp = stamp;
        m_absolute = m_relative;
    }
}

// Recursion reaches the topmost driver first, crossing into another hierarchy where a parentless
// node has an attach target.
void Node::UpdateUpHierarchyTransforms() {
    if (m_parent != nullptr) {
        m_parent->UpdateUpHierarchyTransforms();
    } else if (m_attachTarget != nullptr) {
        m_attachTarget->UpdateUpHierarchyTransforms();
    }
    UpdateAbsoluteTransform();
}

void Node::UpdateDownHierarchyTransforms() {
    UpdateAbsoluteTransform();
    // Only children are visited; nodes attached to this one are not updated here.
    for (Node* child : m_children) child->UpdateDownHierarchyTransforms();
}

const Matrix4& Node::GetInverseAbsoluteTransform() {
    if (m_inverse == nullptr) m_inverse = new Matrix4();
    if (m_inverseStamp != m_absoluteStamp) {
        // Stored even if the inversion fails, so a singular matrix is not tried again until the
        // world stamp changes.
        m_inverseStamp = m_absoluteStamp;
        m_absolute.GetInverse(*m_inverse);
    }
    return *m_inverse;
}

const Quaternion& Node::GetAbsoluteRotation() {
    Node* driver = m_parent != nullptr ? m_parent : m_attachTarget;
    if (driver == nullptr) {
        // A root's stamp follows its own rotation, so nodes below it notice
        // when it turns.
        m_absoluteRotationStamp = m_counters[kRotation];
        return m_rotation;
    }
    // This call refreshes the driver's rotation stamp, so it must precede the sum below. With a
    // root counter of 2 and a child counter of 1 the stamp is 3; turning the root makes it 4 and
    // forces a new product.
    const Quaternion& driverRotation = driver->GetAbsoluteRotation();
    const int stamp = driver->m_absoluteRotationStamp + m_counters[kRotation];
    if (stamp != m_absoluteRotationStamp) {
        m_absoluteRotation = m_rotation * driverRotation;
        m_absoluteRotationStamp = stamp;
    }
    return m_absoluteRotation;
}

// On failure the node keeps whatever was already stored, including a parent link.
bool Node::Load(stream::IStream& stream, Node* nodes, uint32_t nodeCount) {
    stream::ByteReader in(stream);
    uint32_t version = 0;
    if (!in.Value(version) || version != 100) return false;
    uint8_t dummy = 0;
    int16_t parent = -1;
    if (!stream::ReadString(stream, name) || !in.Value(dummy) || !in.Value(parent)) return false;
    isDummy = dummy != 0;
    parentIndex = parent;
    if (parent >= 0) {
        if (static_cast<uint32_t>(parent) >= nodeCount) return false;
        // Only the parent's child list is touched, so a parent may come later in the array than
        // its children.
        SetParent(&nodes[parent]);
    } else {
        SetParent(nullptr);
    }
    // All ten floats are read into locals first, so a short record leaves the transform unchanged.
    float position[3], rotation[4], scale[3];
    if (!in.F32s(position, 3) || !in.F32s(rotation, 4) || !in.F32s(scale, 3)) {
        return false;
    }
    SetTransform(Vector3f(position[0], position[1], position[2]),
                 Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]),
                 Vector3f(scale[0], scale[1], scale[2]));
    uint16_t properties = 0;
    if (!in.Value(properties)) return false;
    // Each property is two strings, so a count of 3 skips 6 and leaves the stream after the
    // record.
    for (uint32_t i = 0; i < 2u * properties; ++i) stream::SkipString(stream);
    return true;
}

void Node::Copy(const Node& other) {
    name = other.name;
    SetTransform(other.GetPosition(), other.m_rotation, *other.m_scale);
    parentIndex = other.parentIndex;
    // SetTransform has just bumped the counters, so this brings the relative stamp level with them
    // before the matrices are copied over.
    if (GetStamp() != m_relativeStamp) UpdateRelativeTransform();
    isDummy = other.isDummy;
    m_relative = other.m_relative;
    m_absolute = other.m_absolute;
    m_parent = nullptr;
    // Only room is reserved: the source's child pointers belong to its own hierarchy, and
    // SetParent calls fill this list.
    m_children.reserve(other.m_children.size());
}

}  // namespace scene
}  // namespace kesto
