#pragma once
// What an animated model samples: node tracks (position, rotation, scale)
// and texture-layer tracks (offset, rotation, scale) by channel index and
// time in ms. Channel queries and samplers load the keyframe data on demand,
// so an animation may be unloaded at any time.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace anim {

class AnimationCache;

class IAnimation {
public:
    virtual ~IAnimation() = default;

    virtual const String& GetNodeName(uint32_t node) const = 0;
    // Index of the node channel of that name (letter case ignored), -1 when none.
    virtual int32_t GetNodeIndex(const String& name) const = 0;
    virtual const String& GetMaterialName(uint32_t material) const = 0;
    virtual int32_t GetMaterialIndex(const String& name) const = 0;
    // The animation's own cache, made on first use.
    virtual AnimationCache* GetStaticCache() = 0;
    // A new cache with no hints; the caller deletes it.
    virtual AnimationCache* GetNewCache() = 0;

    // Whether a track has keys.
    virtual bool HasNodePosChannel(uint32_t node) = 0;
    virtual bool HasNodeRotChannel(uint32_t node) = 0;
    virtual bool HasNodeScaleChannel(uint32_t node) = 0;
    virtual bool HasMaterialPosChannel(uint32_t material, uint32_t layer) = 0;
    virtual bool HasMaterialRotChannel(uint32_t material, uint32_t layer) = 0;
    virtual bool HasMaterialScaleChannel(uint32_t material, uint32_t layer) = 0;

    // Initial values: the value of a track without keys.
    virtual const core::Vector3f* GetNodeInitPos(uint32_t node) = 0;
    virtual const core::Quaternion* GetNodeInitRot(uint32_t node) = 0;
    virtual const core::Vector3f* GetNodeInitScale(uint32_t node) = 0;
    virtual const core::Vector2f* GetMaterialInitPos(uint32_t material, uint32_t layer) = 0;
    virtual float GetMaterialInitRot(uint32_t material, uint32_t layer) = 0;
    virtual const core::Vector2f* GetMaterialInitScale(uint32_t material, uint32_t layer) = 0;

    // Samplers: write the value at `time` ms and return 1; 0 (nothing written)
    // when the keyframe data cannot be loaded. `cache` supplies the hints.
    virtual int SampleNodePos(core::Vector3f& out, uint32_t node, uint32_t time) = 0;
    virtual int SampleNodeRot(core::Quaternion& out, uint32_t node, uint32_t time) = 0;
    virtual int SampleNodeScale(core::Vector3f& out, uint32_t node, uint32_t time) = 0;
    virtual int SampleMaterialPos(core::Vector2f& out, uint32_t material, uint32_t layer, uint32_t time) = 0;
    virtual int SampleMaterialRot(float& out, uint32_t material, uint32_t layer, uint32_t time) = 0;
    virtual int SampleMaterialScale(core::Vector2f& out, uint32_t material, uint32_t layer,
                                    uint32_t time) = 0;
    // Position and rotation at once: bit 0 position, bit 1 rotation written.
    virtual int SampleNodePosRot(core::Vector3f& position, core::Quaternion& rotation, uint32_t node,
                                 uint32_t time) = 0;

    // The file's first four bytes, kept and not interpreted.
    uint32_t headerWord = 0;
    // Largest last-key time of all keyed tracks in ms; 0 when nothing is keyed.
    uint32_t duration = 0;
    int32_t nodeCount = 0;
    // Texture-layer count of each material channel.
    std::vector<int32_t> materialLayerCounts;
    // Bumped each time a load re-reads the node or material table; users bound
    // to an older value bind again.
    uint32_t nodeTableVersion = 0;
    uint32_t materialTableVersion = 0;
    // Search hints for the samplings that follow; set and cleared by the caller.
    AnimationCache* cache = nullptr;
};

}  // namespace anim
}  // namespace kesto
