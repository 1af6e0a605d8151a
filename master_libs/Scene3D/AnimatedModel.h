#pragma once
// A model that plays a node animation (keyframe channels bound to nodes by
// name) and a material animation (texture offsets bound to materials by
// name), each on its own controller. Switching node animations blends from
// the pose the model had; the topmost biped bones blend in world space.

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Scene3D/Model.h"

namespace kesto {
namespace anim {
class AnimationCache;
class AnimationController;
class IAnimation;
}  // namespace anim

namespace scene {

class AnimatedModel;

// Told about every applied sample and switch (OnApplied) and every rebinding
// of channels (OnRebound). The engine installs none.
class AnimationListener {
public:
    virtual ~AnimationListener() = default;
    virtual void OnApplied(AnimatedModel& model) = 0;
    virtual void OnRebound(AnimatedModel& model) = 0;
};

// Sampling state of one node of an animated model; owned by the model.
struct NodeAnimationState {
    uint8_t flags = 0;  // non-zero when the node has any channel in the bound animation
    uint8_t hasPosition = 0;
    uint8_t hasScale = 0;
    core::Vector3f blendStartPosition{0.0f, 0.0f, 0.0f};
    core::Quaternion blendStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<anim::AnimationCache> cache;
};

struct NodePose {
    core::Vector3f position;
    core::Quaternion rotation;
    core::Vector3f scale;
};

class AnimatedModel : public Model {
public:
    enum UpdateMode { kSampleInDtUpdate = 0, kSampleInRenderUpdate = 1 };
    enum BipedBits : uint8_t { kBipedRoot = 1, kBipedBone = 2 };

    AnimatedModel();
    // A clone playing the source's animation at the source's controller time;
    // shares the source's base pose and biped flags (the source outlives it).
    AnimatedModel(const AnimatedModel& other);
    ~AnimatedModel() override;

    AnimatedModel* Clone() const override;
    bool Update() override;
    void UpdateLOD() override;
    int LoadFromStream(stream::IStream& stream) override;

    // Creates the node / material controller when missing.
    anim::AnimationController* CC();
    anim::AnimationController* CTC();

    bool SetAnimation(anim::IAnimation* animation, int blendDuration, bool resetController);
    bool SetMaterialAnimation(anim::IAnimation* animation);
    // Once per frame from the game, dt in milliseconds.
    void Update(int dt);

    void AnimateNodes(bool force);
    void AnimateMaterials(bool force);
    void MarkBipedRoots();

    anim::AnimationController* GetNodeController() const { return m_nodeController.get(); }
    anim::AnimationController* GetMaterialController() const { return m_materialController.get(); }
    anim::IAnimation* GetAnimation() const { return m_animation; }
    anim::IAnimation* GetMaterialAnimation() const { return m_materialAnimation; }
    const uint8_t* GetBipedFlags() const { return m_bipedFlags; }
    const std::vector<uint32_t>& GetNodeBindings() const { return m_nodeBindings; }

    core::Vector3f positionScale{1.0f, 1.0f, 1.0f};
    int updateMode = kSampleInRenderUpdate;
    bool blendEnabled = true;
    std::shared_ptr<AnimationListener> listener;

private:
    int BindAnimation(anim::IAnimation* animation);
    int BindMaterialAnimation(anim::IAnimation* animation);
    void CaptureBlendStart(uint32_t node, NodeAnimationState& state);
    void ResetChannelCaches();
    void UpdateDummies();
    // Deletes the node states, the owned base pose and biped flags and the bindings.
    void ReleaseAnimationData();

    std::unique_ptr<anim::AnimationController> m_nodeController;
    std::unique_ptr<anim::AnimationController> m_materialController;
    anim::IAnimation* m_animation = nullptr;
    uint32_t m_layoutStamp = 0;
    int m_lastSampleTime = -1;
    int16_t m_blendElapsed = 0;
    int16_t m_blendDuration = 0;
    bool m_sampledOnce = false;
    // Owned when this model made them; a clone borrows its source's.
    NodePose* m_basePose = nullptr;
    bool m_ownsBasePose = false;
    uint8_t* m_bipedFlags = nullptr;
    bool m_ownsBipedFlags = false;
    std::vector<uint32_t> m_nodeBindings;
    anim::IAnimation* m_materialAnimation = nullptr;
    uint32_t m_materialLayoutStamp = 0;
    int m_lastMaterialSampleTime = -1;
    std::vector<uint32_t> m_materialBindings;
};

}  // namespace scene
}  // namespace kesto
