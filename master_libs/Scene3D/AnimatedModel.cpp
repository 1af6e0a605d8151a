/*
 * Plays animations on a model's nodes and texture offsets on its materials. SetAnimation and
 * SetMaterialAnimation match the animation's channels to nodes or materials by name and store the
 * pairs as bindings; Update(int) advances the two controllers, and AnimateNodes and
 * AnimateMaterials sample the bound channels at the controllers' times. The update mode decides
 * whether nodes are sampled in Update(int) or in Update(), while materials are sampled in
 * UpdateLOD. A new animation can be blended in from the pose the nodes held when it was set.
 * Bindings hold plain indices, so they are rebuilt when the animation's table version differs from
 * the stamp kept at binding.
 */
#include "master_libs/Scene3D/AnimatedModel.h"

#include <algorithm>
#include <cctype>

#include "master_libs/Kesto/anim/AnimationCache.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/anim/IAnimation.h"
#include "master_libs/Kesto/core/Matrix4.h"
#include "renderer/Material.h"

namespace kesto::scene {

namespace {

// Bits of NodeAnimationState::flags, telling which channels the bound animation has for the node.
// A value of 0 means that the node is not driven and goes back to the base pose.
constexpr uint8_t kPositionBit = 1;
constexpr uint8_t kRotationBit = 2;
constexpr uint8_t kScaleBit = 4;

// A binding packs the channel index (low 16 bits) and the node or material
// index (high 16 bits).
uint32_t Channel(uint32_t binding) {
    return binding & 0xFFFFu;
}
uint32_t Target(uint32_t binding) {
    return binding >> 16;
}

}  // namespace

AnimatedModel::AnimatedModel() = default;

// The copy shares the base pose and biped flags of the source without owning them, so the source
// must outlive it. Node states are not shared.
AnimatedModel::AnimatedModel(const AnimatedModel& other) : Model(other) {
    m_basePose = other.m_basePose;
    m_ownsBasePose = false;
    m_bipedFlags = other.m_bipedFlags;
    m_ownsBipedFlags = false;
    // Binding gives the copy its own node states and caches. The lines below then replace the
    // controller and blend values this call has just reset, so the copy goes on from the same
    // moment.
    if (other.m_animation != nullptr) SetAnimation(other.m_animation, 100, true);
    if (m_nodeController && other.m_nodeController) *m_nodeController = *other.m_nodeController;
    if (m_materialController && other.m_materialController)
        *m_materialController = *other.m_materialController;
    m_lastSampleTime = other.m_lastSampleTime;
    m_blendElapsed = other.m_blendElapsed;
    m_blendDuration = other.m_blendDuration;
    m_sampledOnce = other.m_sampledOnce;
    updateMode = other.updateMode;
    blendEnabled = other.blendEnabled;
}

// Runs before the base destructor, while the nodes that hold the states can still be reached.
AnimatedModel::~AnimatedModel() {
    ReleaseAnimationData();
}

// Frees what belongs to the current nodes and forgets the bindings that index them. It needs nodes
// and nodeCount unchanged since the states were made. Arrays borrowed by a copy are dropped, not
// deleted.
void AnimatedModel::ReleaseAnimationData() {
    if (m_ownsBasePose) delete[] m_basePose;
    m_basePose = nullptr;
    m_ownsBasePose = false;
    if (m_ownsBipedFlags) delete[] m_bipedFlags;
    m_bipedFlags = nullptr;
    m_ownsBipedFlags = false;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        delete nodes[i].animationState;
        nodes[i].animationState = nullptr;
    }
    m_nodeBindings.clear();
    m_materialBindings.clear();
}

AnimatedModel* AnimatedModel::Clone() const {
    return new AnimatedModel(*this);
}

bool AnimatedModel::Update() {
    // Nodes are sampled ahead of the base update. In this mode AnimateNodes does not call
    // UpdateNodes itself.
    if (updateMode == kSampleInRenderUpdate && m_animation != nullptr) AnimateNodes(false);
    return Model::Update();
}

void AnimatedModel::UpdateLOD() {
    if (m_materialAnimation != nullptr) AnimateMaterials(false);
    Model::UpdateLOD();
}

int AnimatedModel::LoadFromStream(stream::IStream& stream) {
    // The states, pose and flags of an earlier read point into the old nodes.
    ReleaseAnimationData();
    // With the pointers cleared, a later SetAnimation of the same animation binds it afresh to the
    // new nodes instead of taking it as already set.
    m_animation = nullptr;
    m_materialAnimation = nullptr;
    const int result = Model::LoadFromStream(stream);
    MarkBipedRoots();
    return result;
}

// Makes the node controller on first use. The model keeps ownership of what it returns.
anim::AnimationController* AnimatedModel::CC() {
    if (!m_nodeController) m_nodeController = std::make_unique<anim::AnimationController>();
    return m_nodeController.get();
}

anim::AnimationController* AnimatedModel::CTC() {
    if (!m_materialController) m_materialController = std::make_unique<anim::AnimationController>();
    return m_materialController.get();
}

// Marks nodes whose names start with "bip" in upper or lower case, then turns the topmost of them
// into roots. For "Bip01" under "Scene" and "Bip01 Pelvis" under "Bip01", the first becomes the
// root and the second stays a bone.
void AnimatedModel::MarkBipedRoots() {
    if (m_ownsBipedFlags) delete[] m_bipedFlags;
    // The parentheses set the flags to zero; at least one element is allocated, so a model without
    // nodes gets an array too.
    m_bipedFlags = new uint8_t[std::max<uint32_t>(nodeCount, 1)]();
    m_ownsBipedFlags = true;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const char* text = nodes[i].name.c_str();
        // The tests stop at the first mismatch, so a name shorter than three letters is not read
        // past its terminator.
        if (std::tolower(static_cast<unsigned char>(text[0])) == 'b' &&
            std::tolower(static_cast<unsigned char>(text[1])) == 'i' &&
            std::tolower(static_cast<unsigned char>(text[2])) == 'p') {
            m_bipedFlags[i] = kBipedBone;
        }
    }
    // A second pass, because a parent's mark has to be known before its children are judged. A
    // parent may have become a root already, so both bits are accepted.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        if ((m_bipedFlags[i] & kBipedBone) == 0) continue;
        const int16_t parent = nodes[i].parentIndex;
        if (parent < 0 || static_cast<uint32_t>(parent) >= nodeCount ||
            (m_bipedFlags[parent] & (kBipedRoot | kBipedBone)) == 0) {
            m_bipedFlags[i] = kBipedRoot;
        }
    }
}

// Switches the node animation; null removes it. Returns false when no channel matches a node, and
// then the earlier animation and its bindings stay.
bool AnimatedModel::SetAnimation(anim::IAnimation* animation, int blendDuration, bool resetController) {
    anim::AnimationController* controller = CC();
    if (resetController)
        controller->SetPlayRange(animation != nullptr ? static_cast<int32_t>(animation->duration) : 0);

    const bool same =
        animation == m_animation && (animation == nullptr || animation->nodeTableVersion == m_layoutStamp);
    // Setting an animation that is still running changes nothing but its play range, so repeated
    // calls do not restart it. Once it has reached its end, the same call starts it over.
    if (same && !controller->reachedEnd) return true;
    if (!same && animation != nullptr && BindAnimation(animation) == 0) return false;

    m_animation = animation;
    // Blending needs a pose that the previous animation has actually set. The duration is kept in
    // 16 bits, so 40000 becomes 32767.
    if (m_sampledOnce && blendEnabled) {
        m_blendDuration = static_cast<int16_t>(std::clamp(blendDuration, 0, 0x7FFF));
        m_blendElapsed = 0;
    } else {
        m_blendDuration = 0;
    }
    m_sampledOnce = false;
    // Makes the next AnimateNodes sample even if the time equals the one sampled last.
    m_lastSampleTime = -1;
    if (resetController) controller->Rewind();

    ResetChannelCaches();
    if (dummies) {
        for (const std::unique_ptr<Dummy>& dummy : *dummies) {
            dummy->node->SetPositionAndRotation(dummy->initialPosition, dummy->initialRotation);
        }
    }
    // Taken before the new animation is sampled, so the blend starts from the pose the nodes have
    // now.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        if (nodes[i].animationState != nullptr) CaptureBlendStart(i, *nodes[i].animationState);
    }
    if (listener) listener->OnApplied(*this);
    return true;
}

// Pairs channels with nodes by name and returns the number of pairs. Node 0, the root, is not
// driven, so indices below 1 are passed over.
int AnimatedModel::BindAnimation(anim::IAnimation* animation) {
    // Taken once, at the first binding, before an animation has moved the nodes; later bindings
    // keep it, so undriven nodes return to the pose of the model itself.
    if (m_basePose == nullptr && nodeCount != 0) {
        m_basePose = new NodePose[nodeCount];
        m_ownsBasePose = true;
        for (uint32_t i = 0; i < nodeCount; ++i) {
            m_basePose[i] = NodePose{nodes[i].GetPosition(), nodes[i].GetRotation(), nodes[i].GetScale()};
        }
    }

    const uint32_t channelCount = animation->nodeCount > 0 ? static_cast<uint32_t>(animation->nodeCount) : 0;
    // Looks for a first match before changing anything, so that an animation for other models
    // leaves the old bindings whole.
    uint32_t first = channelCount;
    for (uint32_t i = 0; i < channelCount; ++i) {
        if (FindNodeIndex(animation->GetNodeName(i)) >= 1) {
            first = i;
            break;
        }
    }
    if (first == channelCount) return 0;

    if (listener) listener->OnRebound(*this);

    // One cache stands for the rest: if its type differs from what the new animation uses, or the
    // animation has none, the caches are all dropped and made again below.
    bool cachesChecked = false;
    bool dropCaches = false;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        NodeAnimationState* state = nodes[i].animationState;
        if (state == nullptr) continue;
        // Nodes that the new animation does not drive keep 0 here, and AnimateNodes puts them in
        // the base pose.
        state->flags = 0;
        if (!cachesChecked && state->cache) {
            cachesChecked = true;
            anim::AnimationCache* kind = animation->GetStaticCache();
            dropCaches = kind == nullptr || kind->GetType() != state->cache->GetType();
        }
    }
    if (dropCaches) {
        for (uint32_t i = 0; i < nodeCount; ++i) {
            if (nodes[i].animationState != nullptr) nodes[i].animationState->cache.reset();
        }
    }

    m_nodeBindings.clear();
    // A binding has 16 bits for the channel, so channels above 65535 are left out.
    for (uint32_t j = first; j < channelCount && j <= 0xFFFFu; ++j) {
        const int n = FindNodeIndex(animation->GetNodeName(j));
        if (n < 1) continue;
        // Channel 5 on node 3 becomes 0x00030005.
        m_nodeBindings.push_back(j | static_cast<uint32_t>(n) << 16);
        const bool hasPosition = animation->HasNodePosChannel(j);
        const bool hasRotation = animation->HasNodeRotChannel(j);
        const bool hasScale = animation->HasNodeScaleChannel(j);
        Node& node = nodes[n];
        if (node.animationState == nullptr) {
            node.animationState = new NodeAnimationState();
            node.animationState->cache.reset(animation->GetNewCache());
            // A new state needs its start at once, because AnimateNodes also binds and does not go
            // through the capture in SetAnimation.
            CaptureBlendStart(static_cast<uint32_t>(n), *node.animationState);
        } else if (!node.animationState->cache) {
            node.animationState->cache.reset(animation->GetNewCache());
        }
        NodeAnimationState& state = *node.animationState;
        state.hasPosition = hasPosition ? 1 : 0;
        state.hasScale = hasScale ? 1 : 0;
        state.flags = static_cast<uint8_t>((hasPosition ? kPositionBit : 0) |
                                           (hasRotation ? kRotationBit : 0) | (hasScale ? kScaleBit : 0));
        // A node that is driven in part does not return to the base pose, so its missing channels
        // take the animation's initial values here.
        if (!blendEnabled) {
            if (!hasPosition && animation->GetNodeInitPos(j) != nullptr)
                node.SetPosition(*animation->GetNodeInitPos(j));
            if (!hasRotation && animation->GetNodeInitRot(j) != nullptr)
                node.SetRotation(*animation->GetNodeInitRot(j));
        }
    }
    m_layoutStamp = animation->nodeTableVersion;
    return static_cast<int>(m_nodeBindings.size());
}

// A biped root is remembered in world space, other nodes in their parent's space. AnimateNodes
// brings the root's start back into the parent's space as it is then, so the blend starts from the
// same world position even if the parent has moved.
void AnimatedModel::CaptureBlendStart(uint32_t n, NodeAnimationState& state) {
    Node& node = nodes[n];
    if (m_bipedFlags != nullptr && (m_bipedFlags[n] & kBipedRoot) != 0) {
        state.blendStartPosition = node.GetAbsolutePosition();
        state.blendStartRotation = node.GetAbsoluteRotation();
    } else {
        state.blendStartPosition = node.GetPosition();
        state.blendStartRotation = node.GetRotation();
    }
}

void AnimatedModel::ResetChannelCaches() {
    for (uint32_t i = 0; i < nodeCount; ++i) {
        NodeAnimationState* state = nodes[i].animationState;
        if (state != nullptr && state->cache) state->cache->Reset();
    }
}

// Samples the bound channels at the controller's time, unless that time was sampled already and
// `force` is false.
void AnimatedModel::AnimateNodes(bool force) {
    bool sampled = false;
    if (m_animation != nullptr && m_nodeController) {
        anim::AnimationController& controller = *m_nodeController;
        const int t = controller.time;
        if (t != m_lastSampleTime || force) {
            if (m_animation->nodeTableVersion != m_layoutStamp) BindAnimation(m_animation);
            // Time has run backwards, as when a loop starts over, so what the caches kept from
            // later times no longer fits.
            if (t < controller.previousTime) ResetChannelCaches();
            m_lastSampleTime = t;
            m_sampledOnce = true;
            sampled = true;

            // A model outside the view takes the sampled pose at once. Elapsed below duration also
            // means that the division below is not by zero.
            const bool blending =
                blendEnabled && cullState != kCullOutside && m_blendElapsed < m_blendDuration;
            // The weight of the new animation: 25 of 100 elapsed gives 0.25.
            const float c =
                blending ? static_cast<float>(m_blendElapsed) / static_cast<float>(m_blendDuration) : 1.0f;

            if (m_basePose != nullptr) {
                for (uint32_t i = 1; i < nodeCount; ++i) {
                    const NodeAnimationState* state = nodes[i].animationState;
                    if (state == nullptr || state->flags == 0) {
                        nodes[i].SetTransform(m_basePose[i].position, m_basePose[i].rotation,
                                              m_basePose[i].scale);
                    }
                }
            }

            const uint32_t time = t > 0 ? static_cast<uint32_t>(t) : 0u;
            // Runs from the last binding to the first, so if two channels name the same node, the
            // lower channel writes last.
            for (size_t b = m_nodeBindings.size(); b-- > 0;) {
                const uint32_t j = Channel(m_nodeBindings[b]);
                const uint32_t n = Target(m_nodeBindings[b]);
                Node& node = nodes[n];
                NodeAnimationState& state = *node.animationState;
                // Clones play the same animation object, so it is pointed at this node's cache
                // just before sampling.
                m_animation->cache = state.cache.get();
                core::Vector3f position(0.0f, 0.0f, 0.0f);
                core::Quaternion rotation = core::Quaternion::Identity;
                const int present = m_animation->SampleNodePosRot(position, rotation, j, time);
                position.x *= positionScale.x;
                position.y *= positionScale.y;
                position.z *= positionScale.z;
                const bool blends = blending && !node.isDummy;
                const bool bipedRoot = m_bipedFlags != nullptr && (m_bipedFlags[n] & kBipedRoot) != 0;
                Node* parent = node.GetParent();
                if ((present & 1) != 0) {
                    // Of the positions, only a biped root's is blended; other nodes take the
                    // sampled position at once, while rotations blend on nodes that are not
                    // dummies.
                    if (blends && bipedRoot) {
                        // The start was captured in world space: bring it into the parent's space.
                        core::Vector3f start = state.blendStartPosition;
                        if (parent != nullptr) parent->GetInverseAbsoluteTransform().TransformVect(start);
                        // From start 10 to sampled 20 with c = 0.25 this gives 12.5.
                        position = start + (position - start) * c;
                    }
                    node.SetPosition(position);
                }
                if ((present & 2) != 0) {
                    if (blends) {
                        core::Quaternion start = state.blendStartRotation;
                        if (bipedRoot && parent != nullptr)
                            start = start * parent->GetAbsoluteRotation().Conjugate();
                        core::Quaternion blended;
                        blended.Slerp(start, rotation, c);
                        rotation = blended;
                    }
                    node.SetRotation(rotation);
                }
                // Scale is not blended; the sampled value applies from the first sample.
                if (state.hasScale != 0) {
                    core::Vector3f scale(1.0f, 1.0f, 1.0f);
                    if (m_animation->SampleNodeScale(scale, j, time) != 0) node.SetScale(scale);
                }
            }
        }
    }
    if (sampled && !m_nodeBindings.empty()) {
        // Leaves no pointer to this model's cache in the shared animation.
        m_animation->cache = nullptr;
        if (listener) listener->OnApplied(*this);
        if (updateMode != kSampleInRenderUpdate) UpdateNodes();
    }
    // Done even when nothing was sampled, since the model may have moved its nodes by other means.
    UpdateDummies();
}

void AnimatedModel::UpdateDummies() {
    if (!dummies || nodeCount == 0) return;
    const core::Vector3f rootPosition = nodes[0].GetPosition();
    for (const std::unique_ptr<Dummy>& dummy : *dummies) {
        // Brings the transforms above the dummy up to date first; the absolute position read next
        // depends on them.
        dummy->node->UpdateUpHierarchyTransforms();
        dummy->offset = dummy->node->GetAbsolutePosition() - rootPosition;
    }
}

// Advances time, in contrast to Update() without an argument. If either animation plays, both
// existing controllers receive dt.
void AnimatedModel::Update(int dt) {
    const bool nodesPlay = m_animation != nullptr && m_nodeController && m_nodeController->playing;
    const bool materialsPlay =
        m_materialAnimation != nullptr && m_materialController && m_materialController->playing;
    if (!nodesPlay && !materialsPlay) return;
    if (m_nodeController) {
        m_nodeController->Advance(dt);
        // The sum is capped at the duration, which ends the blend and keeps the value within 16
        // bits: 90 + 33 of 100 stays at 100.
        m_blendElapsed = static_cast<int16_t>(std::min<int>(m_blendElapsed + dt, m_blendDuration));
        if (updateMode == kSampleInDtUpdate && m_animation != nullptr) AnimateNodes(false);
    }
    if (m_materialController) m_materialController->Advance(dt);
}

// Works as SetAnimation does, but without blending, and the controller is rewound on each real
// change.
bool AnimatedModel::SetMaterialAnimation(anim::IAnimation* animation) {
    anim::AnimationController* controller = CTC();
    controller->SetPlayRange(animation != nullptr ? static_cast<int32_t>(animation->duration) : 0);
    const bool same = animation == m_materialAnimation &&
                      (animation == nullptr || animation->materialTableVersion == m_materialLayoutStamp);
    if (same && !controller->reachedEnd) return true;
    if (!same && animation != nullptr && BindMaterialAnimation(animation) == 0) return false;
    m_materialAnimation = animation;
    m_lastMaterialSampleTime = -1;
    controller->Rewind();
    return true;
}

int AnimatedModel::BindMaterialAnimation(anim::IAnimation* animation) {
    // At most 65536 channels, so that the largest index, 65535, fits a binding's low half.
    const uint32_t channelCount =
        static_cast<uint32_t>(std::min<size_t>(animation->materialLayerCounts.size(), 0x10000));
    // The index of the model's material of that name, or -1.
    auto materialIndex = [this](const String& materialName) {
        for (uint32_t m = 0; m < materials.size() && m <= 0xFFFFu; ++m) {
            if (materials[m]->name == materialName) return static_cast<int>(m);
        }
        return -1;
    };
    uint32_t first = channelCount;
    for (uint32_t c = 0; c < channelCount; ++c) {
        if (materialIndex(animation->GetMaterialName(c)) >= 0) {
            first = c;
            break;
        }
    }
    // Unlike nodes, material 0 can be driven; zero is returned just when no name matches, with the
    // old bindings untouched.
    if (first == channelCount) return 0;
    m_materialBindings.clear();
    for (uint32_t c = first; c < channelCount; ++c) {
        const int m = materialIndex(animation->GetMaterialName(c));
        if (m >= 0) m_materialBindings.push_back(c | static_cast<uint32_t>(m) << 16);
    }
    m_materialLayoutStamp = animation->materialTableVersion;
    return static_cast<int>(m_materialBindings.size());
}

void AnimatedModel::AnimateMaterials(bool force) {
    if (m_materialAnimation == nullptr || !m_materialController) return;
    const int t = m_materialController->time;
    if (t == m_lastMaterialSampleTime && !force) return;
    if (m_materialAnimation->materialTableVersion != m_materialLayoutStamp)
        BindMaterialAnimation(m_materialAnimation);
    // A forced sample does not record its time, so the next ordinary call samples again.
    if (!force) m_lastMaterialSampleTime = t;

    const uint32_t time = t > 0 ? static_cast<uint32_t>(t) : 0u;
    for (size_t b = m_materialBindings.size(); b-- > 0;) {
        const uint32_t m = Target(m_materialBindings[b]);
        const uint32_t j = Channel(m_materialBindings[b]);
        // The indices are checked against the current lists, so a binding that no longer fits is
        // passed over.
        if (m >= materials.size() || j >= m_materialAnimation->materialLayerCounts.size()) continue;
        video::Material& material = materials[m]->material;
        if (material.GetPassCount() == 0) continue;
        const int32_t channelLayers = m_materialAnimation->materialLayerCounts[j];
        // The layers that both sides have are driven: with 2 in the material and 3 in the channel,
        // that is 2. A negative count is taken as 0.
        const uint32_t layers = std::min<uint32_t>(
            material.GetTextureLayerCount(0), channelLayers > 0 ? static_cast<uint32_t>(channelLayers) : 0u);
        for (uint32_t l = 0; l < layers; ++l) {
            core::Vector2f uv(0.0f, 0.0f);
            core::Matrix4 matrix;
            // The sampled offset goes into the matrix's translation. Without a sample the layer
            // still receives the fresh matrix, so an earlier offset does not stay behind.
            if (m_materialAnimation->SampleMaterialPos(uv, j, l, time) != 0) {
                matrix.M[12] = uv.x;
                matrix.M[13] = uv.y;
                matrix.M[14] = 0.0f;
            }
            material.Touch();
            material.GetTextureLayer(0, l).SetMatrix(&matrix);
        }
    }
}

}  // namespace kesto::scene
