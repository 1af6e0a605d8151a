#pragma once
// Short sounds are decoded once, when they are loaded, and every voice of
// them plays the same frames from memory: an effect played by many emitters
// costs one decode instead of one per voice. Long sounds (music, ambience)
// still decode as they play. What the decoded sounds of an engine hold
// together is bounded by a budget; a sound past it plays decoded as it goes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/aurik/src/Decoder.h"

namespace aurik {

// The bytes the decoded sounds of one engine may hold together. Taken on the
// game thread as sounds load, given back by whichever thread drops a sound's
// last reference.
class PcmBudget {
public:
    explicit PcmBudget(std::size_t bytes) : m_limit(bytes) {}
    // False, taking nothing, when `bytes` more would pass the limit.
    bool Take(std::size_t bytes);
    void Give(std::size_t bytes) { m_used.fetch_sub(bytes, std::memory_order_relaxed); }
    std::size_t Used() const { return m_used.load(std::memory_order_relaxed); }

private:
    const std::size_t m_limit;
    std::atomic<std::size_t> m_used{0};
};

// A whole sound decoded: frames x channels floats, never changed once made,
// shared by its data handle and the voices playing it.
class Pcm {
public:
    // Decodes the rest of `decoder`; null when it declares more than
    // `maxFrames` frames, when the budget cannot hold it, or when nothing
    // decodes.
    static std::shared_ptr<const Pcm> Decode(Decoder& decoder, std::int64_t maxFrames,
                                             std::shared_ptr<PcmBudget> budget);
    ~Pcm();
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;

    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;
    std::vector<float> samples;

private:
    Pcm() = default;
    std::shared_ptr<PcmBudget> m_budget;
    std::size_t m_bytes = 0;
};

// Plays a decoded sound; its frames are handed out where they lie.
class PcmDecoder : public Decoder {
public:
    explicit PcmDecoder(std::shared_ptr<const Pcm> pcm);

    int Read(float* out, int frames) override;
    bool Seek(std::int64_t frame) override;
    int ReadInPlace(const float** frames, int count) override;

private:
    std::shared_ptr<const Pcm> m_pcm;
    std::int64_t m_position = 0;
};

}  // namespace aurik
