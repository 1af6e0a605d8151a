#pragma once
// A keyframe animation loaded from an animation file (see AnimationFile.h).
// Open reads the names and counts; Load reads the keyframes; Unload frees
// them again and every channel query or sampling loads them back on demand.

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/anim/AnimationChannel.h"
#include "master_libs/Kesto/anim/IAnimation.h"
#include "master_libs/Kesto/res/Resource.h"

namespace kesto {
namespace anim {

struct AnimationFile;

class Animation : public res::Resource, public IAnimation {
public:
    Animation();
    ~Animation() override;

    // Attaches the stream and reads the header word and both tables from its
    // position; false for a null stream or tables that cannot be read.
    bool Open(stream::IStream* stream) override;
    // Reads the whole file from its start; 0, or -1 when it cannot be read
    // (negative counts, a short file), in which case nothing stays loaded.
    int Load() override;
    void Unload() override;

    const String& GetNodeName(uint32_t node) const override { return m_nodes[node].name; }
    int32_t GetNodeIndex(const String& name) const override;
    const String& GetMaterialName(uint32_t material) const override { return m_materials[material].name; }
    int32_t GetMaterialIndex(const String& name) const override;
    AnimationCache* GetStaticCache() override;
    AnimationCache* GetNewCache() override;

    bool HasNodePosChannel(uint32_t node) override;
    bool HasNodeRotChannel(uint32_t node) override;
    bool HasNodeScaleChannel(uint32_t node) override;
    bool HasMaterialPosChannel(uint32_t material, uint32_t layer) override;
    bool HasMaterialRotChannel(uint32_t material, uint32_t layer) override;
    bool HasMaterialScaleChannel(uint32_t material, uint32_t layer) override;

    const core::Vector3f* GetNodeInitPos(uint32_t node) override;
    const core::Quaternion* GetNodeInitRot(uint32_t node) override;
    const core::Vector3f* GetNodeInitScale(uint32_t node) override;
    const core::Vector2f* GetMaterialInitPos(uint32_t material, uint32_t layer) override;
    float GetMaterialInitRot(uint32_t material, uint32_t layer) override;
    const core::Vector2f* GetMaterialInitScale(uint32_t material, uint32_t layer) override;

    int SampleNodePos(core::Vector3f& out, uint32_t node, uint32_t time) override;
    int SampleNodeRot(core::Quaternion& out, uint32_t node, uint32_t time) override;
    int SampleNodeScale(core::Vector3f& out, uint32_t node, uint32_t time) override;
    int SampleMaterialPos(core::Vector2f& out, uint32_t material, uint32_t layer, uint32_t time) override;
    int SampleMaterialRot(float& out, uint32_t material, uint32_t layer, uint32_t time) override;
    int SampleMaterialScale(core::Vector2f& out, uint32_t material, uint32_t layer, uint32_t time) override;
    int SampleNodePosRot(core::Vector3f& position, core::Quaternion& rotation, uint32_t node,
                         uint32_t time) override;

    const std::vector<NodeChannel>& GetNodeChannels() const { return m_nodes; }
    const std::vector<MaterialChannel>& GetMaterialChannels() const { return m_materials; }

private:
    // Loads when needed; false when the keyframes are not there.
    bool EnsureLoaded();
    void ApplyNodeTable(const AnimationFile& file);
    void ApplyMaterialTable(const AnimationFile& file);
    void TakeTracks(AnimationFile& file);
    void ReleaseTracks();

    std::vector<NodeChannel> m_nodes;
    std::vector<MaterialChannel> m_materials;
    std::unique_ptr<AnimationCache> m_staticCache;
};

}  // namespace anim
}  // namespace kesto
