#pragma once
// A keyframe animation of a scene file: a position track, a rotation track, a
// third vector track (read and kept) and named value tracks that drive the
// params of the entities that play the clip. Key times are milliseconds.

#include <cstdint>
#include <map>
#include <vector>

#include "datarecords/tamsa/ValueComponent.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace tamsa {

struct LoadContext;

template <class V>
struct TKeyFrame {
    enum Interpolation : std::uint32_t { HOLD = 1, LINEAR = 2, SPLINE = 3, NORMALISED_SPLINE = 4 };

    std::uint32_t time = 0;
    V value{};
    std::uint32_t kind = LINEAR;
};

template <class K>
struct TTrack {
    std::uint32_t length = 0;
    std::vector<K> keys;
};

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

    // Frame number to milliseconds, truncating.
    std::uint32_t FrameToTime(std::uint32_t frame) const;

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
