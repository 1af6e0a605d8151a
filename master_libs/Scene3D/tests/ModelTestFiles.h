#pragma once
// Fixtures of the model tests: model files without meshes written byte by
// byte, so the reader also meets files the model file writer refuses to make
// (parent cycles, foreign versions, cut-short files), and animations built
// with the engine's animation writer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/core/Quaternion.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/AnimationTestFiles.h"

namespace modeltest {

struct NodeSpec {
    std::string name;
    int16_t parent = -1;
    kesto::core::Vector3f position{0, 0, 0};
    kesto::core::Quaternion rotation{0, 0, 0, 1};
    kesto::core::Vector3f scale{1, 1, 1};
    bool dummy = false;
    uint32_t version = 100;
};

template <class T>
void Put(kesto::stream::MemoryStream& s, const T& value) {
    s.Write(&value, sizeof value);
}

// A model file of the given nodes, LOD count and no mesh group.
inline std::vector<uint8_t> NodesModel(const std::vector<NodeSpec>& nodes, uint8_t lodCount = 1,
                                       uint32_t version = 100) {
    kesto::stream::MemoryStream s;
    Put(s, version);
    Put(s, static_cast<uint16_t>(nodes.size()));
    for (const NodeSpec& n : nodes) {
        Put(s, n.version);
        kesto::stream::WriteString(s, n.name);
        Put(s, static_cast<uint8_t>(n.dummy ? 1 : 0));
        Put(s, n.parent);
        const float values[10] = {n.position.x, n.position.y, n.position.z, n.rotation.x, n.rotation.y,
                                  n.rotation.z, n.rotation.w, n.scale.x,    n.scale.y,    n.scale.z};
        s.Write(values, sizeof values);
        Put(s, static_cast<uint16_t>(1));  // one property pair, skipped by the reader
        kesto::stream::WriteString(s, std::string("note"));
        kesto::stream::WriteString(s, std::string("ignored"));
    }
    Put(s, lodCount);
    Put(s, static_cast<uint16_t>(0));
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Size());
}

// An animation read from the bytes of `file`; keeps its stream alive.
struct LoadedAnimation {
    explicit LoadedAnimation(const kesto::anim::AnimationFile& file) {
        const std::vector<uint8_t> bytes = animtest::Bytes(file);
        stream = std::make_unique<kesto::stream::MemoryStream>(
            bytes.data(), static_cast<uint32_t>(bytes.size()), "test.anim");
        ok = !bytes.empty() && animation.Open(stream.get()) && animation.Load() == 0;
    }
    std::unique_ptr<kesto::stream::MemoryStream> stream;
    kesto::anim::Animation animation;
    bool ok = false;
};

}  // namespace modeltest
