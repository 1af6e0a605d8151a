/*
 * Serves animation files from memory. A test puts bytes into the files map, Open hands them out as
 * streams, and the open list and counters show what is still held, returned or asked for. Bytes
 * turns a built animation file into such a buffer, while AddKey, Rot and CRot produce the keys
 * that go into its tracks.
 */
#pragma once
// Fixtures of the animation tests: a stream factory serving files from
// memory, and helpers that build animation files with the engine's writer.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/anim/AnimationUtil.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace animtest {

// Serves named byte buffers and counts how often it is asked and what comes back.
class MemoryFiles : public kesto::stream::IStreamFactory {
public:
    kesto::stream::IStream* Open(const kesto::String& name) override {
        const auto it = files.find(name);
        if (it == files.end()) return nullptr;
        // Each call makes a new stream, so one name can be open several times and each stream
        // needs its own Close.
        auto* s = new kesto::stream::MemoryStream(it->second.data(), static_cast<uint32_t>(it->second.size()), name);
        open.push_back(s);
        return s;
    }
    bool Close(kesto::stream::IStream* stream) override {
        for (auto it = open.begin(); it != open.end(); ++it) {
            // Only a pointer still in the list is deleted. Null, a foreign stream or a second
            // Close falls through to false and leaves the counter as it was.
            if (*it == stream) {
                open.erase(it);
                delete stream;
                ++closed;
                return true;
            }
        }
        return false;
    }
    void Refresh() override {}
    void GetFileList(std::vector<kesto::ci_string>&, const kesto::ci_string&) override {}
    uint32_t GetFileCount() override { return static_cast<uint32_t>(files.size()); }
    kesto::ci_string GetPath() const override { return "memory"; }
    kesto::ci_string GetExtension() const override { return "*"; }
    bool HasFile(const kesto::String& name) override {
        // Open does not raise this counter; only the question does.
        ++asked;
        return files.count(name) != 0;
    }

    std::unordered_map<kesto::String, std::vector<uint8_t>> files;
    std::vector<kesto::stream::IStream*> open;
    int asked = 0;
    int closed = 0;
};

inline std::vector<uint8_t> Bytes(const kesto::anim::AnimationFile& file) {
    kesto::stream::MemoryStream s;
    if (!file.Write(s)) return {};
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.Size());
}

template <class K>
void AddKey(kesto::anim::StoredTrack<K>& track, uint32_t ms, const K& key, bool step = false) {
    uint16_t stored = 0;
    // The result is not looked at, so ms must be a time the encoding accepts, such as a multiple
    // of 8.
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
