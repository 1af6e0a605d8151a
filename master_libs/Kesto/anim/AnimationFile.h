#pragma once
// The animation file as stored: the header word, the node and material tables
// and every track in its stored form. Animation reads through it, and the
// content tool and tests write files with it, so there is one reader and one
// writer of the format.
//
// Layout (little-endian; a string is a u16 byte count and the bytes):
//   u32 header word
//   s16 node count n; n x (string name, u8 flags: bit 1 = compressed rotations)
//   s16 material count m; m x (string name, s16 texture-layer count)
//   n position tracks, n rotation tracks, n scale tracks
//   per material: its layers' offset tracks, then rotation tracks, then scale tracks
// A track is a u16 key count k, then k stored times and k stored keys; with
// k = 0 one stored value follows instead: the track's initial value.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/anim/KeyFrame.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {
class IStream;
}

namespace anim {

constexpr uint8_t kCompressedRotationFlag = 0x02;

template <class K>
struct StoredTrack {
    // Keyed when it holds any key; times and keys have one entry per key.
    KeyFrameSequence<K> sequence;
    // Written only when there are no keys. Tracks start with the stored form
    // of their kind's default value.
    K init;

    uint32_t KeyCount() const { return static_cast<uint32_t>(sequence.times.size()); }
};

struct NodeTracks {
    String name;
    uint8_t flags = 0;
    StoredTrack<PosKeyFrame> position;
    // The rotation track in use is chosen by the flags' compressed bit.
    StoredTrack<RotKeyFrame> rotation{{}, RotKeyFrame{0, 0, 0, 32767}};
    StoredTrack<CompressedRotKeyFrame> compressedRotation{{}, CompressedRotKeyFrame{1, 0, 0}};
    StoredTrack<ScaleKeyFrame> scale{{}, ScaleKeyFrame{1, 1, 1}};

    bool IsCompressed() const { return (flags & kCompressedRotationFlag) != 0; }
};

struct MaterialLayerTracks {
    StoredTrack<UVPosKeyFrame> offset;
    StoredTrack<UVRotKeyFrame> rotation;
    StoredTrack<UVScaleKeyFrame> scale{{}, UVScaleKeyFrame{4096, 4096}};
};

struct MaterialTracks {
    String name;
    std::vector<MaterialLayerTracks> layers;
};

struct AnimationFile {
    uint32_t headerWord = 0;
    std::vector<NodeTracks> nodes;
    std::vector<MaterialTracks> materials;

    // Reads the header word and both tables from the stream's position; the
    // tracks are left empty. False on a negative count, a count whose entries
    // the rest of the stream cannot hold, or a short read.
    bool ReadTables(stream::IStream& stream);
    // Reads every track, after ReadTables. False on a short read.
    bool ReadTracks(stream::IStream& stream);
    bool Read(stream::IStream& stream) { return ReadTables(stream) && ReadTracks(stream); }

    // Writes the whole file at the stream's position. False when something
    // cannot be stored: more than 32767 nodes, materials or layers, a name
    // over 65535 bytes, more than 65535 keys, or times and keys of unequal count.
    bool Write(stream::IStream& stream) const;
};

}  // namespace anim
}  // namespace kesto
