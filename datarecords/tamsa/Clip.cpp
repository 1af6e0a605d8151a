#include "datarecords/tamsa/Clip.h"

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

std::uint32_t Clip::FrameToTime(std::uint32_t frame) const {
    if (m_frameRate == 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(frame) * 1000 / m_frameRate);
}

bool Clip::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_clip");
    StreamReader& in = context.in;
    if (!in.ReadU32(m_id) || !in.ReadName(m_name) || !in.ReadU32(m_frameRate) || !in.ReadU32(m_frameCount)) {
        return false;
    }
    if (m_frameRate == 0) return in.Fail();
    m_length = FrameToTime(m_frameCount);

    if (!LoadVectorTrack(context, m_position)) return false;
    std::uint32_t count = 0;
    if (!in.ReadU32(count) || !in.CanHold(count, 20)) return false;
    m_rotation.length = m_length;
    m_rotation.keys.resize(count);
    for (auto& key : m_rotation.keys) {
        std::uint32_t frame = 0;
        float q[4] = {0, 0, 0, 0};
        if (!in.ReadU32(frame) || !in.ReadFloats(q, 4)) return false;
        key.time = FrameToTime(frame);
        key.value = kesto::core::Quaternion(q[0], q[1], q[2], q[3]);
    }
    if (!LoadVectorTrack(context, m_third)) return false;

    if (!in.ReadU32(count) || !in.CanHold(count, 8)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!LoadValueTrack(context)) return false;
    }
    return true;
}

bool Clip::LoadVectorTrack(LoadContext& context, VectorTrack& track) {
    StreamReader& in = context.in;
    std::uint32_t count = 0;
    if (!in.ReadU32(count) || !in.CanHold(count, 16)) return false;
    track.length = m_length;
    track.keys.resize(count);
    for (auto& key : track.keys) {
        std::uint32_t frame = 0;
        float v[3] = {0, 0, 0};
        if (!in.ReadU32(frame) || !in.ReadFloats(v, 3)) return false;
        key.time = FrameToTime(frame);
        key.value.Set(v[0], v[1], v[2]);
    }
    return true;
}

bool Clip::LoadValueTrack(LoadContext& context) {
    StreamReader& in = context.in;
    kesto::String name;
    std::uint32_t keyCount = 0;
    if (!in.ReadName(name) || !in.ReadU32(keyCount) || !in.CanHold(keyCount, 8)) return false;
    // Tracks of one name share an entry; a later record replaces the keys.
    ValueTrack& track = m_valueTracks[name.cistr()];
    track.length = m_length;
    track.keys.clear();
    track.keys.resize(keyCount);
    for (auto& key : track.keys) {
        std::uint32_t frame = 0;
        std::uint16_t kind = 0;
        std::uint16_t componentCount = 0;
        if (!in.ReadU32(frame) || !in.ReadU16(kind) || !in.ReadU16(componentCount)) return false;
        if (!ValueComponent::IsValidKind(kind)) return in.Fail();
        if (!in.CanHold(componentCount, 4)) return false;
        key.time = FrameToTime(frame);
        key.value.resize(componentCount);
        for (ValueComponent& component : key.value) {
            if (!component.Load(kind, context)) return false;
        }
    }
    return true;
}

}  // namespace tamsa
