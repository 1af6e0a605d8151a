/*
 * Reads keyframe clips from a stream and samples their position and rotation at a time in
 * milliseconds. Load takes the frame rate first, because every key's frame number goes through
 * FrameToTime, and sets m_length before the track loaders copy it. Both samplers ask FindSpan for
 * the keys around the time and blend according to the earlier key's kind. Value tracks are only
 * loaded and looked up here; sampling them is left to the caller.
 */
#include "datarecords/tamsa/Clip.h"

#include <cmath>

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

using Vector = kesto::core::TVector3D<float>;
using kesto::core::Quaternion;

constexpr float kTolerance = 0.0005f;

bool Near(const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance;
}

bool Near(const Quaternion& a, const Quaternion& b) {
    // Compares components, so q and -q count as different although they are the same rotation.
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance && std::fabs(a.w - b.w) <= kTolerance;
}

Vector Lerp(const Vector& a, const Vector& b, float t) {
    return a + (b - a) * t;
}

// Uniform Catmull-Rom through p, a, b, n, between a (t = 0) and b (t = 1).
template <class V>
V CatmullRom(const V& p, const V& a, const V& b, const V& n, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The four weights add up to 1: halfway, at t = 0.5, they are -0.0625, 0.5625, 0.5625 and
    // -0.0625.
    return p * ((2 * t2 - t3 - t) / 2) + a * ((3 * t3 - 5 * t2 + 2) / 2) + b * ((t + 4 * t2 - 3 * t3) / 2) +
           n * ((t3 - t2) / 2);
}

// Where a sample at some time falls: between `from` and `to` (with their
// neighbours and the factor), or on one key's value alone (`single`).
template <class K>
struct Span {
    const K* single = nullptr;
    const K* before = nullptr;
    const K* from = nullptr;
    const K* to = nullptr;
    const K* after = nullptr;
    float t = 0;
};

// False when the sample is `single`'s value, or nothing for a track without keys.
template <class K>
bool FindSpan(const TTrack<K>& track, std::uint32_t time, Span<K>& span) {
    // The hint starts at 0 on each call, so sampling keeps no state between calls.
    int hint = 0;
    const int i = track.FindStartKeyFrameIdx(time, hint);
    const auto& keys = track.keys;
    if (i < 0) {
        span.single = keys.empty() ? nullptr : &keys[0];
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(i);
    const K& k0 = keys[index];
    // Past this test time is later than k0 and a next key exists, so the unsigned difference below
    // cannot wrap.
    if (k0.time >= time || index + 1 == keys.size() || k0.kind == K::HOLD) {
        span.single = &k0;
        return false;
    }
    const K& k1 = keys[index + 1];
    span.from = &k0;
    span.to = &k1;
    // At either end of the track the end key stands in for the neighbour it lacks, so two keys are
    // enough for a spline.
    span.before = index > 0 ? &keys[index - 1] : &k0;
    span.after = index + 2 < keys.size() ? &keys[index + 2] : &k1;
    span.t = static_cast<float>(time - k0.time) / static_cast<float>(k1.time - k0.time);
    return true;
}

}  // namespace

std::uint32_t Clip::FrameToTime(std::uint32_t frame) const {
    if (m_frameRate == 0) return 0;
    // The product is taken in 64 bits, as frame * 1000 can pass 32 bits. Frame 10 at 30 frames per
    // second gives 333 ms, and TimeToFrame(333) truncates 9.99 to 9, so a round trip can lose a
    // frame.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(frame) * 1000 / m_frameRate);
}

std::uint32_t Clip::TimeToFrame(std::uint32_t ms) const {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) * m_frameRate / 1000);
}

const Clip::ValueTrack* Clip::FindValueTrack(const kesto::ci_string& name) const {
    auto found = m_valueTracks.find(name);
    // The pointer leads into the map and holds until that entry is erased.
    return found != m_valueTracks.end() ? &found->second : nullptr;
}

void Clip::SamplePosition(std::uint32_t time, Vector& inOut) const {
    Span<VectorTrack::Key> span;
    if (!FindSpan(m_position, time, span)) {
        if (span.single != nullptr) inOut = span.single->value;
        return;
    }
    const Vector& a = span.from->value;
    const Vector& b = span.to->value;
    const std::uint32_t kind = span.from->kind;
    // Nearly equal keys are blended linearly even for a spline kind, which leaves out the swing
    // the outer neighbours would add. A kind matched by neither branch leaves inOut alone.
    if (kind == VectorTrack::Key::LINEAR || (kind > VectorTrack::Key::LINEAR && Near(a, b))) {
        inOut = Lerp(a, b, span.t);
    } else if (kind == VectorTrack::Key::SPLINE) {
        inOut = CatmullRom(span.before->value, a, b, span.after->value, span.t);
    }
}

void Clip::SampleRotation(std::uint32_t time, Quaternion& inOut) const {
    Span<RotationTrack::Key> span;
    if (!FindSpan(m_rotation, time, span)) {
        if (span.single != nullptr) inOut = span.single->value;
        return;
    }
    const Quaternion& a = span.from->value;
    const Quaternion& b = span.to->value;
    const std::uint32_t kind = span.from->kind;
    using Key = RotationTrack::Key;
    if (kind == Key::LINEAR || (kind > Key::LINEAR && Near(a, b))) {
        inOut.Slerp(a, b, span.t);
    } else if (kind == Key::SPLINE) {
        inOut.InterpSpline(span.before->value, a, b, span.after->value, span.t);
    } else if (kind == Key::NORMALISED_SPLINE) {
        const Quaternion q = CatmullRom(span.before->value, a, b, span.after->value, span.t);
        const float lengthSq = q.Dot(q);
        // A zero blend has no direction; the rotation is left as it was.
        if (lengthSq == 1.0f) {
            inOut = q;
        } else if (lengthSq > 0.0f) {
            inOut = q * (1.0f / std::sqrt(lengthSq));
        }
    }
}

bool Clip::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_clip");
    StreamReader& in = context.in;
    if (!in.U32(m_id) || !in.ReadName(m_name) || !in.U32(m_frameRate) || !in.U32(m_frameCount)) {
        return false;
    }
    if (m_frameRate == 0) return in.Fail();
    m_length = FrameToTime(m_frameCount);

    if (!LoadVectorTrack(context, m_position)) return false;
    std::uint32_t count = 0;
    // 20 bytes a key: a 32-bit frame and four floats. The count is tested before the resize, so a
    // damaged one cannot ask for a huge allocation.
    if (!in.U32(count) || !in.CanHold(count, 20)) return false;
    m_rotation.length = m_length;
    m_rotation.keys.resize(count);
    for (auto& key : m_rotation.keys) {
        std::uint32_t frame = 0;
        float q[4] = {0, 0, 0, 0};
        if (!in.U32(frame) || !in.F32s(q, 4)) return false;
        // The record carries no key kind, so kind keeps its default.
        key.time = FrameToTime(frame);
        key.value = kesto::core::Quaternion(q[0], q[1], q[2], q[3]);
    }
    if (!LoadVectorTrack(context, m_third)) return false;

    if (!in.U32(count) || !in.CanHold(count, 8)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!LoadValueTrack(context)) return false;
    }
    return true;
}

bool Clip::LoadVectorTrack(LoadContext& context, VectorTrack& track) {
    StreamReader& in = context.in;
    std::uint32_t count = 0;
    // 16 bytes a key: a 32-bit frame and three floats.
    if (!in.U32(count) || !in.CanHold(count, 16)) return false;
    track.length = m_length;
    track.keys.resize(count);
    for (auto& key : track.keys) {
        std::uint32_t frame = 0;
        float v[3] = {0, 0, 0};
        if (!in.U32(frame) || !in.F32s(v, 3)) return false;
        key.time = FrameToTime(frame);
        key.value.Set(v[0], v[1], v[2]);
    }
    return true;
}

bool Clip::LoadValueTrack(LoadContext& context) {
    StreamReader& in = context.in;
    kesto::String name;
    std::uint32_t keyCount = 0;
    if (!in.ReadName(name) || !in.U32(keyCount) || !in.CanHold(keyCount, 8)) return false;
    // Tracks of one name share an entry; a later record replaces the keys.
    ValueTrack& track = m_valueTracks[name.cistr()];
    track.length = m_length;
    // Clearing first keeps the components of an earlier record of the same name out of the new
    // keys.
    track.keys.clear();
    track.keys.resize(keyCount);
    for (auto& key : track.keys) {
        std::uint32_t frame = 0;
        std::uint16_t kind = 0;
        std::uint16_t componentCount = 0;
        if (!in.U32(frame) || !in.U16(kind) || !in.U16(componentCount)) return false;
        // One kind per key serves all its components; it is checked even when the key has none.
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
