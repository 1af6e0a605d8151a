/*
 * Turns a parsed animation file into channels per node and per texture layer, and samples those
 * channels at a given time. Load goes back to the start of the stream, applies the tables again
 * and then moves the tracks into the channels they sized. Key queries, initial values and sampling
 * pass through EnsureLoaded first, so an unloaded animation comes back at the next use. In a
 * loaded channel a key count above zero goes with a key sequence, and a count of zero with an
 * initial value that is the result at any time.
 */
#include "master_libs/Kesto/anim/Animation.h"

#include <utility>

#include "master_libs/Kesto/anim/AnimationCache.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationUtil.h"
#include "master_libs/Kesto/core/MathUtil.h"
#include "master_libs/Kesto/stream/IStream.h"

namespace kesto {
namespace anim {

using core::Quaternion;
using core::Vector2f;
using core::Vector3f;

namespace {

// Stored initial values this close to the default share the default.
constexpr float kInitTolerance = 0.0005f;

// Compares each component on its own, so one component outside the tolerance is enough to keep the
// stored value. A scale of (1.0003, 1, 1) against a default of (1, 1, 1) counts as the default and
// is then sampled as exactly 1.
bool NearDefault(const Vector3f& v, const Vector3f& d) {
    return core::Equals(d.x, v.x, kInitTolerance) && core::Equals(d.y, v.y, kInitTolerance) &&
           core::Equals(d.z, v.z, kInitTolerance);
}
bool NearDefault(const Vector2f& v, const Vector2f& d) {
    return core::Equals(d.x, v.x, kInitTolerance) && core::Equals(d.y, v.y, kInitTolerance);
}
// Rotations share the default only when exactly equal.
bool NearDefault(const Quaternion& q, const Quaternion& d) {
    return q == d;
}
// Texture rotations get no tolerance: 0.0001 against a default of 0 is kept as an owned value.
bool NearDefault(float v, float d) {
    return v == d;
}

// Moves one stored track into a channel's slots and widens the duration by
// its last key.
template <class K, class V>
void TakeTrack(StoredTrack<K>& track, uint16_t& count, std::unique_ptr<KeyFrameSequence<K>>& keys,
               InitialValue<V>& init, const V& shared, uint32_t& duration) {
    // The count fits because the file reader takes it from a 16-bit field.
    count = static_cast<uint16_t>(track.KeyCount());
    if (count > 0) {
        // The last key is taken as the latest one, so the times have to be in ascending order. It
        // must be read before the sequence is moved away below. Tracks ending at 500 and 1200 ms
        // give a duration of 1200.
        const uint32_t last = KeyTimeMs(track.sequence.times[count - 1u]);
        if (last > duration) duration = last;
        keys = std::make_unique<KeyFrameSequence<K>>(std::move(track.sequence));
        // A keyed track still gets an initial value, so the GetNodeInit and GetMaterialInit
        // methods have something to point at for it.
        init.Share(shared);
        return;
    }
    // Drops keys left from an earlier load, since this track now has none.
    keys.reset();
    const V value = Decode(track.init);
    if (NearDefault(value, shared)) {
        init.Share(shared);
    } else {
        init.Own(value);
    }
}

// Returns the address of the chosen cache field, so an index written through it stays in the cache
// for the next sampling. Without a cache the sampler gets a null hint.
int32_t* Hint(AnimationCache* cache, int32_t AnimationCache::*member) {
    return cache != nullptr ? &(cache->*member) : nullptr;
}

}  // namespace

Animation::Animation() = default;

Animation::~Animation() {
    Unload();
}

// Resizing keeps the channels that are already there, so loading again overwrites name and flags
// in place. Keys and initial values are left to TakeTracks.
void Animation::ApplyNodeTable(const AnimationFile& file) {
    headerWord = file.headerWord;
    nodeCount = static_cast<int32_t>(file.nodes.size());
    m_nodes.resize(file.nodes.size());
    for (size_t i = 0; i < file.nodes.size(); ++i) {
        m_nodes[i].name = file.nodes[i].name;
        m_nodes[i].flags = file.nodes[i].flags;
    }
}

void Animation::ApplyMaterialTable(const AnimationFile& file) {
    m_materials.resize(file.materials.size());
    materialLayerCounts.resize(file.materials.size());
    for (size_t i = 0; i < file.materials.size(); ++i) {
        m_materials[i].name = file.materials[i].name;
        m_materials[i].layers.resize(file.materials[i].layers.size());
        // Kept parallel to m_materials: the entry at an index is the number of layers of the
        // material at that index.
        materialLayerCounts[i] = static_cast<int32_t>(file.materials[i].layers.size());
    }
}

bool Animation::Open(stream::IStream* stream) {
    if (stream == nullptr) return false;
    SetStream(stream);
    AnimationFile file;
    if (!file.ReadTables(*stream)) return false;
    // Reached only when both tables were read, so a failed Open leaves the channels as they were.
    ApplyNodeTable(file);
    ApplyMaterialTable(file);
    return true;
}

// Needs both tables applied from the same file just before, because the file's tracks are indexed
// by the sizes of the channel vectors. The tracks are moved out, which leaves the file object
// without its key sequences.
void Animation::TakeTracks(AnimationFile& file) {
    uint32_t longest = 0;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        NodeChannel& c = m_nodes[i];
        NodeTracks& t = file.nodes[i];
        TakeTrack(t.position, c.posCount, c.posKeys, c.initPos, DefaultValues::position, longest);
        if (t.IsCompressed()) {
            // At most one kind of rotation keys may be set, because SampleNodeRot chooses the kind
            // by testing the compressed pointer.
            c.rotKeys.reset();
            TakeTrack(t.compressedRotation, c.rotCount, c.compressedRotKeys, c.initRot,
                      DefaultValues::rotation, longest);
        } else {
            c.compressedRotKeys.reset();
            TakeTrack(t.rotation, c.rotCount, c.rotKeys, c.initRot, DefaultValues::rotation, longest);
        }
        TakeTrack(t.scale, c.scaleCount, c.scaleKeys, c.initScale, DefaultValues::scale, longest);
    }
    for (size_t m = 0; m < m_materials.size(); ++m) {
        for (size_t l = 0; l < m_materials[m].layers.size(); ++l) {
            MaterialTexChannel& c = m_materials[m].layers[l];
            MaterialLayerTracks& t = file.materials[m].layers[l];
            TakeTrack(t.offset, c.posCount, c.posKeys, c.initPos, DefaultValues::uvPosition, longest);
            TakeTrack(t.rotation, c.rotCount, c.rotKeys, c.initRot, DefaultValues::uvRotation, longest);
            TakeTrack(t.scale, c.scaleCount, c.scaleKeys, c.initScale, DefaultValues::uvScale, longest);
        }
    }
    // Computed afresh on each load; an animation without any keys gets a duration of 0.
    duration = longest;
}

// Calling it on a loaded animation does nothing and reports success. A failed load leaves m_loaded
// false, so the next query or sampling tries again.
int Animation::Load() {
    if (m_loaded) return 0;
    if (m_stream == nullptr) return -1;
    m_stream->Start();
    // Open may have left the stream behind the tables, and they are read again here.
    m_stream->SeekBeg(0);
    AnimationFile file;
    int result = -1;
    if (file.ReadTables(*m_stream)) {
        ApplyNodeTable(file);
        // The versions go up once their table is applied, even when the tracks then fail to read;
        // Open does not change them.
        ++nodeTableVersion;
        ApplyMaterialTable(file);
        ++materialTableVersion;
        if (file.ReadTracks(*m_stream)) {
            // Runs only after every track was read, so a short file never leaves some channels
            // filled and others not.
            TakeTracks(file);
            m_loaded = true;
            result = 0;
        }
    }
    // Reached on success and on failed reads alike, so each Start above gets its Finish.
    m_stream->Finish();
    return result;
}

void Animation::ReleaseTracks() {
    for (NodeChannel& c : m_nodes) c.Release();
    for (MaterialChannel& m : m_materials) {
        for (MaterialTexChannel& c : m.layers) c.Release();
    }
}

// Names, flags, layer counts and duration survive, so lookups by name go on working without a
// reload. Pointers to initial values owned by a channel become invalid here.
void Animation::Unload() {
    if (!m_loaded) return;
    ReleaseTracks();
    m_loaded = false;
}

bool Animation::EnsureLoaded() {
    return m_loaded || Load() == 0;
}

// Searches in file order and returns the first match when names repeat, or -1 when there is none.
// It needs only the tables, so it does not trigger a load.
int32_t Animation::GetNodeIndex(const String& nodeName) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].name == nodeName) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Animation::GetMaterialIndex(const String& materialName) const {
    for (size_t i = 0; i < m_materials.size(); ++i) {
        if (m_materials[i].name == materialName) return static_cast<int32_t>(i);
    }
    return -1;
}

// Created at the first request and owned by the animation, so the pointer is valid as long as the
// animation lives and must not be deleted by the caller.
AnimationCache* Animation::GetStaticCache() {
    if (m_staticCache == nullptr) m_staticCache = std::make_unique<AnimationCache>();
    return m_staticCache.get();
}

// The caller owns the returned cache and has to delete it.
AnimationCache* Animation::GetNewCache() {
    return new AnimationCache();
}

// The load has to come first: Unload frees the keys but leaves the counts. If loading fails the
// answer is false, the same as for a track without keys. The index must be below the node count.
bool Animation::HasNodePosChannel(uint32_t node) {
    return EnsureLoaded() && m_nodes[node].posCount > 0;
}
bool Animation::HasNodeRotChannel(uint32_t node) {
    return EnsureLoaded() && m_nodes[node].rotCount > 0;
}
bool Animation::HasNodeScaleChannel(uint32_t node) {
    return EnsureLoaded() && m_nodes[node].scaleCount > 0;
}

bool Animation::HasMaterialPosChannel(uint32_t material, uint32_t layer) {
    return EnsureLoaded() && m_materials[material].layers[layer].posCount > 0;
}
bool Animation::HasMaterialRotChannel(uint32_t material, uint32_t layer) {
    return EnsureLoaded() && m_materials[material].layers[layer].rotCount > 0;
}
bool Animation::HasMaterialScaleChannel(uint32_t material, uint32_t layer) {
    return EnsureLoaded() && m_materials[material].layers[layer].scaleCount > 0;
}

// Without keyframe data the initial values are the defaults.
const Vector3f* Animation::GetNodeInitPos(uint32_t node) {
    // The pointer leads either to the shared default or into the channel. In the second case it is
    // valid only until the next Unload, so callers should copy a value they want to keep.
    return EnsureLoaded() ? m_nodes[node].initPos.Get() : &DefaultValues::position;
}
const Quaternion* Animation::GetNodeInitRot(uint32_t node) {
    return EnsureLoaded() ? m_nodes[node].initRot.Get() : &DefaultValues::rotation;
}
const Vector3f* Animation::GetNodeInitScale(uint32_t node) {
    return EnsureLoaded() ? m_nodes[node].initScale.Get() : &DefaultValues::scale;
}
const Vector2f* Animation::GetMaterialInitPos(uint32_t material, uint32_t layer) {
    return EnsureLoaded() ? m_materials[material].layers[layer].initPos.Get() : &DefaultValues::uvPosition;
}
float Animation::GetMaterialInitRot(uint32_t material, uint32_t layer) {
    // The dereference relies on TakeTrack having set an initial value for every track, keyed or
    // not.
    return EnsureLoaded() ? *m_materials[material].layers[layer].initRot.Get() : DefaultValues::uvRotation;
}
const Vector2f* Animation::GetMaterialInitScale(uint32_t material, uint32_t layer) {
    return EnsureLoaded() ? m_materials[material].layers[layer].initScale.Get() : &DefaultValues::uvScale;
}

// Returns 1 when a value was written and 0 when the keyframes cannot be loaded, in which case
// `out` is left untouched. The other single-track sampling methods follow the same rule.
int Animation::SampleNodePos(Vector3f& out, uint32_t node, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const NodeChannel& c = m_nodes[node];
    if (c.posCount == 0) {
        out = *c.initPos.Get();
    } else {
        AnimationUtil<PosKeyFrame>::SampleVector3D(out, time, *c.posKeys, c.posCount,
                                                   Hint(cache, &AnimationCache::posKey));
    }
    return 1;
}

int Animation::SampleNodeRot(Quaternion& out, uint32_t node, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const NodeChannel& c = m_nodes[node];
    int32_t* hint = Hint(cache, &AnimationCache::rotKey);
    // The count is tested before the key pointers, as both are null for a track without keys.
    if (c.rotCount == 0) {
        out = *c.initRot.Get();
    } else if (c.compressedRotKeys != nullptr) {
        AnimationUtil<CompressedRotKeyFrame>::SampleQuaternion(out, time, *c.compressedRotKeys, c.rotCount,
                                                               hint);
    } else {
        AnimationUtil<RotKeyFrame>::SampleQuaternion(out, time, *c.rotKeys, c.rotCount, hint);
    }
    return 1;
}

int Animation::SampleNodeScale(Vector3f& out, uint32_t node, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const NodeChannel& c = m_nodes[node];
    if (c.scaleCount == 0) {
        out = *c.initScale.Get();
    } else {
        AnimationUtil<ScaleKeyFrame>::SampleVector3D(out, time, *c.scaleKeys, c.scaleCount,
                                                     Hint(cache, &AnimationCache::scaleKey));
    }
    return 1;
}

// Uses the same position hint as SampleNodePos, so with one cache set for both, the hint passed in
// may come from a node's track.
int Animation::SampleMaterialPos(Vector2f& out, uint32_t material, uint32_t layer, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const MaterialTexChannel& c = m_materials[material].layers[layer];
    if (c.posCount == 0) {
        out = *c.initPos.Get();
    } else {
        AnimationUtil<UVPosKeyFrame>::SampleVector2DC(out, time, *c.posKeys, c.posCount,
                                                      Hint(cache, &AnimationCache::posKey));
    }
    return 1;
}

int Animation::SampleMaterialRot(float& out, uint32_t material, uint32_t layer, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const MaterialTexChannel& c = m_materials[material].layers[layer];
    if (c.rotCount == 0) {
        out = *c.initRot.Get();
    } else {
        AnimationUtil<UVRotKeyFrame>::SampleFloatC(out, time, *c.rotKeys, c.rotCount,
                                                   Hint(cache, &AnimationCache::rotKey));
    }
    return 1;
}

int Animation::SampleMaterialScale(Vector2f& out, uint32_t material, uint32_t layer, uint32_t time) {
    if (!EnsureLoaded()) return 0;
    const MaterialTexChannel& c = m_materials[material].layers[layer];
    if (c.scaleCount == 0) {
        out = *c.initScale.Get();
    } else {
        AnimationUtil<UVScaleKeyFrame>::SampleVector2DC(out, time, *c.scaleKeys, c.scaleCount,
                                                        Hint(cache, &AnimationCache::scaleKey));
    }
    return 1;
}

// The result is a bit set: 1 for the position and 2 for the rotation, so 3 means both were
// written. On 0 neither output has been touched.
int Animation::SampleNodePosRot(Vector3f& position, Quaternion& rotation, uint32_t node, uint32_t time) {
    if (SampleNodePos(position, node, time) == 0) return 0;
    return SampleNodeRot(rotation, node, time) != 0 ? 3 : 1;
}

}  // namespace anim
}  // namespace kesto
