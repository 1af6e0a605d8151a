#pragma once
// A keyframe animation of a scene file: a position track, a rotation track, a
// third vector track (read and kept) and named value tracks that drive the
// params of the entities that play the clip. Key times are milliseconds.

#include <cstdint>
#include <map>
#include <vector>

#include "datarecords/tamsa/Track.h"
#include "datarecords/tamsa/ValueComponent.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace tamsa {

struct LoadContext;

class Clip {
public:
    using VectorTrack = TTrack<TKeyFrame<kesto::core::TVector3D<float>>>;
    using RotationTrack = TTrack<TKeyFrame<kesto::core::Quaternion>>;
    using ValueTrack = TTrack<TKeyFrame<std::vector<ValueComponent>>>;

    Clip() = default;
    virtual ~Clip() = default;

    // Reads the clip record. A frame rate of 0 cannot convert frames to time
    // and fails the read.
    bool Load(LoadContext& context);

    const kesto::String& GetName() const { return m_name; }
    std::uint32_t GetId() const { return m_id; }
    std::uint32_t GetFrameRate() const { return m_frameRate; }
    std::uint32_t GetFrameCount() const { return m_frameCount; }
    std::uint32_t GetLength() const { return m_length; }
    const VectorTrack& GetPositionTrack() const { return m_position; }
    const RotationTrack& GetRotationTrack() const { return m_rotation; }
    const VectorTrack& GetThirdTrack() const { return m_third; }
    const std::map<kesto::ci_string, ValueTrack>& GetValueTracks() const { return m_valueTracks; }
    // Tracks made or changed in memory (the file only holds linear keys).
    VectorTrack& GetPositionTrack() { return m_position; }
    RotationTrack& GetRotationTrack() { return m_rotation; }
    std::map<kesto::ci_string, ValueTrack>& GetValueTracks() { return m_valueTracks; }
    // The value track of that name (any letter case), or none.
    const ValueTrack* FindValueTrack(const kesto::ci_string& name) const;

    // Frame number to milliseconds and back, truncating.
    std::uint32_t FrameToTime(std::uint32_t frame) const;
    std::uint32_t TimeToFrame(std::uint32_t ms) const;

    // The position and rotation at `time`. `inOut` holds the value to keep
    // where the track has no keys or a key kind gives no sample.
    void SamplePosition(std::uint32_t time, kesto::core::TVector3D<float>& inOut) const;
    void SampleRotation(std::uint32_t time, kesto::core::Quaternion& inOut) const;

private:
    bool LoadVectorTrack(LoadContext& context, VectorTrack& track);
    bool LoadValueTrack(LoadContext& context);

    kesto::String m_name;
    std::uint32_t m_id = 0;
    std::uint32_t m_frameRate = 0;
    std::uint32_t m_frameCount = 0;
    std::uint32_t m_length = 0;
    VectorTrack m_position;
    RotationTrack m_rotation;
    VectorTrack m_third;
    std::map<kesto::ci_string, ValueTrack> m_valueTracks;
};

}  // namespace tamsa
