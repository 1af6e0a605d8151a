#include "master_libs/Kesto/anim/AnimationFile.h"

#include <type_traits>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace kesto {
namespace anim {

namespace {

// Keys are read and written as they lie in memory: the file is little-endian
// like every target, and the stored kinds have no padding.
static_assert(sizeof(PosKeyFrame) == 12 && sizeof(ScaleKeyFrame) == 12);
static_assert(sizeof(RotKeyFrame) == 8 && sizeof(CompressedRotKeyFrame) == 6);
static_assert(sizeof(UVPosKeyFrame) == 4 && sizeof(UVRotKeyFrame) == 2 && sizeof(UVScaleKeyFrame) == 4);

constexpr uint32_t kMaxCount = 32767;
constexpr uint32_t kMaxKeys = 65535;

template <class T>
bool ReadBytes(stream::IStream& stream, T* out, uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    const uint32_t bytes = count * static_cast<uint32_t>(sizeof(T));
    return bytes == 0 || stream.Read(out, bytes) == bytes;
}

template <class T>
bool WriteBytes(stream::IStream& stream, const T* data, uint32_t count) {
    const uint32_t bytes = count * static_cast<uint32_t>(sizeof(T));
    return bytes == 0 || stream.Write(data, bytes) == bytes;
}

// Whether `count` entries of at least `bytes` each can still follow in the
// stream; nothing is sized from a count the file cannot hold.
bool Fits(stream::IStream& stream, uint32_t count, uint32_t bytes) {
    const uint32_t size = stream.Size();
    const uint32_t at = stream.Tell();
    const uint64_t left = at < size ? size - at : 0;
    return static_cast<uint64_t>(count) * bytes <= left;
}

// A table count: 0 to 32767 stored in an s16, of entries that take at least
// `entryBytes` each in what follows.
bool ReadCount(stream::IStream& stream, uint32_t& out, uint32_t entryBytes) {
    int16_t count = 0;
    if (!ReadBytes(stream, &count, 1) || count < 0) return false;
    out = static_cast<uint32_t>(count);
    return Fits(stream, out, entryBytes);
}

bool WriteName(stream::IStream& stream, const String& name) {
    if (name.length() > 0xFFFFu) return false;
    stream::WriteString(stream, name);
    return true;
}

template <class K>
bool ReadTrack(stream::IStream& stream, StoredTrack<K>& track) {
    uint16_t count = 0;
    if (!ReadBytes(stream, &count, 1) || !Fits(stream, count, sizeof(uint16_t) + sizeof(K))) return false;
    track.sequence.times.resize(count);
    track.sequence.keys.resize(count);
    if (count == 0) return ReadBytes(stream, &track.init, 1);
    return ReadBytes(stream, track.sequence.times.data(), count) && ReadBytes(stream, track.sequence.keys.data(), count);
}

template <class K>
bool WriteTrack(stream::IStream& stream, const StoredTrack<K>& track) {
    const KeyFrameSequence<K>& seq = track.sequence;
    if (seq.times.size() != seq.keys.size() || seq.times.size() > kMaxKeys) return false;
    const uint16_t count = static_cast<uint16_t>(seq.times.size());
    if (!WriteBytes(stream, &count, 1)) return false;
    if (count == 0) return WriteBytes(stream, &track.init, 1);
    return WriteBytes(stream, seq.times.data(), count) && WriteBytes(stream, seq.keys.data(), count);
}

}  // namespace

bool AnimationFile::ReadTables(stream::IStream& stream) {
    nodes.clear();
    materials.clear();
    uint32_t count = 0;
    // A node takes at least its name's length, its flags and three empty tracks.
    constexpr uint32_t kNodeBytes = 2 + 1 + 3 * 2;
    // A material its name's length and its layer count; a layer three empty tracks.
    constexpr uint32_t kMaterialBytes = 2 + 2;
    constexpr uint32_t kLayerBytes = 3 * 2;
    if (!ReadBytes(stream, &headerWord, 1) || !ReadCount(stream, count, kNodeBytes)) return false;
    nodes.resize(count);
    for (NodeTracks& node : nodes) {
        if (!stream::ReadString(stream, node.name) || !ReadBytes(stream, &node.flags, 1)) return false;
    }
    if (!ReadCount(stream, count, kMaterialBytes)) return false;
    materials.resize(count);
    for (MaterialTracks& material : materials) {
        uint32_t layers = 0;
        if (!stream::ReadString(stream, material.name) || !ReadCount(stream, layers, kLayerBytes)) return false;
        material.layers.resize(layers);
    }
    return true;
}

bool AnimationFile::ReadTracks(stream::IStream& stream) {
    for (NodeTracks& node : nodes) {
        if (!ReadTrack(stream, node.position)) return false;
    }
    for (NodeTracks& node : nodes) {
        if (!(node.IsCompressed() ? ReadTrack(stream, node.compressedRotation) : ReadTrack(stream, node.rotation))) {
            return false;
        }
    }
    for (NodeTracks& node : nodes) {
        if (!ReadTrack(stream, node.scale)) return false;
    }
    for (MaterialTracks& material : materials) {
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(stream, layer.offset)) return false;
        }
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(stream, layer.rotation)) return false;
        }
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(stream, layer.scale)) return false;
        }
    }
    return true;
}

bool AnimationFile::Write(stream::IStream& stream) const {
    if (nodes.size() > kMaxCount || materials.size() > kMaxCount) return false;
    const int16_t nodeCount = static_cast<int16_t>(nodes.size());
    if (!WriteBytes(stream, &headerWord, 1) || !WriteBytes(stream, &nodeCount, 1)) return false;
    for (const NodeTracks& node : nodes) {
        if (!WriteName(stream, node.name) || !WriteBytes(stream, &node.flags, 1)) return false;
    }
    const int16_t materialCount = static_cast<int16_t>(materials.size());
    if (!WriteBytes(stream, &materialCount, 1)) return false;
    for (const MaterialTracks& material : materials) {
        if (material.layers.size() > kMaxCount) return false;
        const int16_t layers = static_cast<int16_t>(material.layers.size());
        if (!WriteName(stream, material.name) || !WriteBytes(stream, &layers, 1)) return false;
    }
    for (const NodeTracks& node : nodes) {
        if (!WriteTrack(stream, node.position)) return false;
    }
    for (const NodeTracks& node : nodes) {
        if (!(node.IsCompressed() ? WriteTrack(stream, node.compressedRotation) : WriteTrack(stream, node.rotation))) {
            return false;
        }
    }
    for (const NodeTracks& node : nodes) {
        if (!WriteTrack(stream, node.scale)) return false;
    }
    for (const MaterialTracks& material : materials) {
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(stream, layer.offset)) return false;
        }
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(stream, layer.rotation)) return false;
        }
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(stream, layer.scale)) return false;
        }
    }
    return true;
}

}  // namespace anim
}  // namespace kesto
