/*
 * Turns an in-memory animation into the bytes a stream would deliver, and fills key tracks through
 * the engine's own encoders so that tests can state times in milliseconds and rotations as
 * quaternions.
 */
#pragma once
// Fixtures of the animation tests: helpers that build animation files with
// the engine's writer, served from memory by MemoryFiles.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationUtil.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace animtest {

using kestotest::MemoryFiles;

// Returns an empty vector when the writer fails, so callers can test for that.
inline std::vector<uint8_t> Bytes(const kesto::anim::AnimationFile& file) {
    kesto::stream::MemoryStream s;
    if (!file.Write(s)) return {};
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Size());
}

// Appends the time and its key together, keeping both lists equally long. Nothing is sorted here:
// add keys in ascending time. 40 ms with `step` is stored as 0x8005.
template <class K>
void AddKey(kesto::anim::StoredTrack<K>& track, uint32_t ms, const K& key, bool step = false) {
    uint16_t stored = 0;
    kesto::anim::EncodeKeyTime(ms, step, stored);
    track.sequence.times.push_back(stored);
    track.sequence.keys.push_back(key);
}

inline kesto::anim::RotKeyFrame Rot(const kesto::core::Quaternion& q) {
    kesto::anim::RotKeyFrame k;
    kesto::anim::EncodeRotation(q, k);
    return k;
}

inline kesto::anim::CompressedRotKeyFrame CRot(const kesto::core::Quaternion& q) {
    kesto::anim::CompressedRotKeyFrame k;
    kesto::anim::CompressRotation(q, k);
    return k;
}

}  // namespace animtest
