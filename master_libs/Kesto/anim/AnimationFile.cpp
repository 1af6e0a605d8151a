/*
 * Decodes and encodes the stored form of an animation. Reading takes two steps on one stream:
 * ReadTables sizes the nodes, materials and layers and gets the flags, and ReadTracks then fills
 * the tracks, relying on those sizes and flags and on the stream standing right behind the tables.
 * Write produces the same sequence from memory, so a change to the order or width of a field has
 * to be made on both sides. A failed read can leave the structure partly filled.
 */
#include "master_libs/Kesto/anim/AnimationFile.h"

#include <string_view>
#include <type_traits>
#include <vector>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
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

// The largest values of the signed 16-bit table counts and of the unsigned 16-bit key counts.
constexpr uint32_t kMaxCount = 32767;
constexpr uint32_t kMaxKeys = 65535;

template <class T>
bool ReadBytes(stream::ByteReader& in, T* out, uint32_t count) {
    // The bytes are copied straight over the object, which is defined only for trivially copyable
    // types.
    static_assert(std::is_trivially_copyable_v<T>);
    return in.Bytes(out, count * sizeof(T));
}

template <class T>
void WriteBytes(stream::ByteWriter& out, const T* data, uint32_t count) {
    out.Bytes(data, count * sizeof(T));
}

// A table count: 0 to 32767 stored in an s16, of entries that take at least
// `entryBytes` each in what follows; nothing is sized from a count the file
// cannot hold.
bool ReadCount(stream::ByteReader& in, uint32_t& out, uint32_t entryBytes) {
    int16_t count = 0;
    // The sign is checked before the cast: a stored -1 would otherwise become 4294967295 entries.
    if (!in.I16(count) || count < 0) return false;
    out = static_cast<uint32_t>(count);
    // For example, 1000 nodes of at least 9 bytes need 9000 more bytes in the stream.
    return in.CanHold(out, entryBytes);
}

bool WriteName(stream::ByteWriter& out, const String& name) {
    // The length goes into a 16-bit prefix, so 65535 bytes still pass and 65536 are refused.
    if (name.length() > 0xFFFFu) return false;
    out.Text16(std::string_view(name.c_str(), name.length()));
    return true;
}

template <class K>
bool ReadTrack(stream::ByteReader& in, StoredTrack<K>& track) {
    uint16_t count = 0;
    // Each key takes a 2-byte time plus the key itself: 100 position keys need 100 x (2 + 12) =
    // 1400 bytes. This is checked before the arrays are sized.
    if (!in.U16(count) || !in.CanHold(count, sizeof(uint16_t) + sizeof(K))) return false;
    if (count == 0) {
        // KeyCount goes by the times, so old entries must go for the track to count as having no
        // keys.
        track.sequence.times.clear();
        track.sequence.keys.clear();
        return ReadBytes(in, &track.init, 1);
    }
    // All times come before all keys, so the order of the two reads matters.
    return in.Array(track.sequence.times, count) && in.Array(track.sequence.keys, count);
}

template <class K>
bool WriteTrack(stream::ByteWriter& out, const StoredTrack<K>& track) {
    const KeyFrameSequence<K>& seq = track.sequence;
    // Checked before anything is written, because the file has a single count for both arrays.
    if (seq.times.size() != seq.keys.size() || seq.times.size() > kMaxKeys) return false;
    const uint16_t count = static_cast<uint16_t>(seq.times.size());
    out.U16(count);
    if (count == 0) {
        WriteBytes(out, &track.init, 1);
        return true;
    }
    WriteBytes(out, seq.times.data(), count);
    WriteBytes(out, seq.keys.data(), count);
    return true;
}

}  // namespace

bool AnimationFile::ReadTables(stream::IStream& stream) {
    stream::ByteReader in(stream);
    // Clearing before the resize gives fresh entries with default tracks, even when this object
    // was read into before.
    nodes.clear();
    materials.clear();
    uint32_t count = 0;
    // A node takes at least its name's length, its flags and three empty tracks.
    constexpr uint32_t kNodeBytes = 2 + 1 + 3 * 2;
    // A material its name's length and its layer count; a layer three empty tracks.
    constexpr uint32_t kMaterialBytes = 2 + 2;
    // These sizes are lower bounds: they count just the 2-byte key count of a track, not the
    // initial value that follows when it is 0.
    constexpr uint32_t kLayerBytes = 3 * 2;
    if (!ReadBytes(in, &headerWord, 1) || !ReadCount(in, count, kNodeBytes)) return false;
    nodes.resize(count);
    for (NodeTracks& node : nodes) {
        // The name is read from the stream directly and the flags through `in`, so both have to
        // advance the same position.
        if (!stream::ReadString(stream, node.name) || !ReadBytes(in, &node.flags, 1)) return false;
    }
    if (!ReadCount(in, count, kMaterialBytes)) return false;
    materials.resize(count);
    for (MaterialTracks& material : materials) {
        uint32_t layers = 0;
        if (!stream::ReadString(stream, material.name) || !ReadCount(in, layers, kLayerBytes)) return false;
        material.layers.resize(layers);
    }
    return true;
}

// Nodes are stored by kind, which takes one pass over all nodes per kind; merging the loops would
// read the wrong bytes.
bool AnimationFile::ReadTracks(stream::IStream& stream) {
    stream::ByteReader in(stream);
    for (NodeTracks& node : nodes) {
        if (!ReadTrack(in, node.position)) return false;
    }
    for (NodeTracks& node : nodes) {
        // The flag decides the key size: 10 keys take 20 + 80 bytes plain but 20 + 60 compressed,
        // so a wrong choice would shift everything after this track.
        if (!(node.IsCompressed() ? ReadTrack(in, node.compressedRotation) : ReadTrack(in, node.rotation))) {
            return false;
        }
    }
    for (NodeTracks& node : nodes) {
        if (!ReadTrack(in, node.scale)) return false;
    }
    // Here the grouping by kind is within one material, not across all of them.
    for (MaterialTracks& material : materials) {
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(in, layer.offset)) return false;
        }
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(in, layer.rotation)) return false;
        }
        for (MaterialLayerTracks& layer : material.layers) {
            if (!ReadTrack(in, layer.scale)) return false;
        }
    }
    return true;
}

bool AnimationFile::Write(stream::IStream& stream) const {
    if (nodes.size() > kMaxCount || materials.size() > kMaxCount) return false;
    // The whole file is encoded first and written in one call.
    std::vector<uint8_t> bytes;
    // The writer fills the vector only, so a value that cannot be stored makes the method fail
    // with the stream untouched.
    stream::ByteWriter out(bytes);
    const int16_t nodeCount = static_cast<int16_t>(nodes.size());
    WriteBytes(out, &headerWord, 1);
    out.I16(nodeCount);
    for (const NodeTracks& node : nodes) {
        if (!WriteName(out, node.name)) return false;
        WriteBytes(out, &node.flags, 1);
    }
    const int16_t materialCount = static_cast<int16_t>(materials.size());
    out.I16(materialCount);
    for (const MaterialTracks& material : materials) {
        if (material.layers.size() > kMaxCount) return false;
        const int16_t layers = static_cast<int16_t>(material.layers.size());
        if (!WriteName(out, material.name)) return false;
        out.I16(layers);
    }
    for (const NodeTracks& node : nodes) {
        if (!WriteTrack(out, node.position)) return false;
    }
    for (const NodeTracks& node : nodes) {
        // Only the rotation track chosen by the flag is written; the contents of the other one are
        // not saved.
        if (!(node.IsCompressed() ? WriteTrack(out, node.compressedRotation)
                                  : WriteTrack(out, node.rotation))) {
            return false;
        }
    }
    for (const NodeTracks& node : nodes) {
        if (!WriteTrack(out, node.scale)) return false;
    }
    for (const MaterialTracks& material : materials) {
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(out, layer.offset)) return false;
        }
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(out, layer.rotation)) return false;
        }
        for (const MaterialLayerTracks& layer : material.layers) {
            if (!WriteTrack(out, layer.scale)) return false;
        }
    }
    const auto size = static_cast<uint32_t>(bytes.size());
    // A partial write counts as failure too.
    return stream.Write(bytes.data(), size) == size;
}

}  // namespace anim
}  // namespace kesto
