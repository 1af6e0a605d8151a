#pragma once
// The loaded tracks of one node and of one material of an animation. A track
// with keys owns its sequence; a track without keys has an initial value that
// points at the shared default of its kind when it equals it, else at a copy
// the channel owns.

#include <cstdint>
#include <memory>
#include <vector>

#include "master_libs/Kesto/anim/KeyFrame.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace anim {

// Pointer to a track's initial value: a shared default or an owned copy.
template <class T>
class InitialValue {
public:
    const T* Get() const { return m_value; }
    void Share(const T& shared) {
        m_owned.reset();
        m_value = &shared;
    }
    void Own(const T& value) {
        m_owned = std::make_unique<T>(value);
        m_value = m_owned.get();
    }
    void Clear() {
        m_owned.reset();
        m_value = nullptr;
    }
    bool IsShared() const { return m_value != nullptr && m_owned == nullptr; }

private:
    std::unique_ptr<T> m_owned;
    const T* m_value = nullptr;
};

struct NodeChannel {
    String name;
    // Bit 1: the rotation keys are compressed.
    uint8_t flags = 0;
    uint16_t posCount = 0;
    std::unique_ptr<KeyFrameSequence<PosKeyFrame>> posKeys;
    InitialValue<core::Vector3f> initPos;
    uint16_t rotCount = 0;
    // One of the two, by the flags.
    std::unique_ptr<KeyFrameSequence<RotKeyFrame>> rotKeys;
    std::unique_ptr<KeyFrameSequence<CompressedRotKeyFrame>> compressedRotKeys;
    InitialValue<core::Quaternion> initRot;
    uint16_t scaleCount = 0;
    std::unique_ptr<KeyFrameSequence<ScaleKeyFrame>> scaleKeys;
    InitialValue<core::Vector3f> initScale;

    // Frees the keys and owned initial values; name, flags and counts stay.
    void Release() {
        posKeys.reset();
        rotKeys.reset();
        compressedRotKeys.reset();
        scaleKeys.reset();
        initPos.Clear();
        initRot.Clear();
        initScale.Clear();
    }
};

// The texture-coordinate tracks of one texture layer.
struct MaterialTexChannel {
    uint16_t posCount = 0;
    std::unique_ptr<KeyFrameSequence<UVPosKeyFrame>> posKeys;
    InitialValue<core::Vector2f> initPos;
    uint16_t rotCount = 0;
    std::unique_ptr<KeyFrameSequence<UVRotKeyFrame>> rotKeys;
    InitialValue<float> initRot;
    uint16_t scaleCount = 0;
    std::unique_ptr<KeyFrameSequence<UVScaleKeyFrame>> scaleKeys;
    InitialValue<core::Vector2f> initScale;

    void Release() {
        posKeys.reset();
        rotKeys.reset();
        scaleKeys.reset();
        initPos.Clear();
        initRot.Clear();
        initScale.Clear();
    }
};

struct MaterialChannel {
    MaterialChannel() = default;
    // Move-only, so growing a vector of channels moves the layers.
    MaterialChannel(MaterialChannel&&) = default;
    MaterialChannel& operator=(MaterialChannel&&) = default;
    MaterialChannel(const MaterialChannel&) = delete;
    MaterialChannel& operator=(const MaterialChannel&) = delete;

    String name;
    std::vector<MaterialTexChannel> layers;
};

}  // namespace anim
}  // namespace kesto
