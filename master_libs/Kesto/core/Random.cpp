/*
 * Steps one shared four-word xorshift state, from which Random derives its bounded integers. A
 * RandomStreamScope swaps a stream's words into that state and swaps them back on destruction, so
 * the drawing functions need no knowledge of streams.
 */
#include "master_libs/Kesto/core/Random.h"

#include <algorithm>
#include <utility>

#include "master_libs/Kesto/System.h"

namespace kesto {
namespace core {

namespace {

// The four words are signed; left shifts are done on their unsigned images so
// they wrap instead of overflowing, right shifts stay arithmetic.
struct RandomState {
    std::int64_t x = 0, y = 842502087, z = 3579807591LL, w = 273326509;
};

RandomState g_random;

std::int64_t ShiftLeft(std::int64_t v, int n) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << n);
}

}  // namespace

void RandomSeedWith(std::int64_t x) {
    g_random = RandomState();
    g_random.x = x;
}

void RandomSeed() {
    // The cast sign-extends, so the first word may be negative.
    RandomSeedWith(static_cast<std::int32_t>(SystemImpl::CurrentTimeMillis() & 0xFFFFFFFF));
}

std::uint32_t RandomWord() {
    RandomState& s = g_random;
    const std::int64_t t = s.x ^ ShiftLeft(s.x, 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return static_cast<std::uint32_t>(s.w);
}

RandomStream::RandomStream(std::int64_t seed) {
    const RandomState fresh;
    m_words[0] = seed;
    m_words[1] = fresh.y;
    m_words[2] = fresh.z;
    m_words[3] = fresh.w;
}

namespace {

// The shared state and the stream's words change places.
void Exchange(std::int64_t (&words)[4]) {
    std::swap(g_random.x, words[0]);
    std::swap(g_random.y, words[1]);
    std::swap(g_random.z, words[2]);
    std::swap(g_random.w, words[3]);
}

}  // namespace

// A null or already held stream leaves m_stream null, which makes the destructor do nothing;
// otherwise an inner scope would swap the words back out too early.
RandomStreamScope::RandomStreamScope(RandomStream* stream)
    : m_stream(stream != nullptr && !stream->m_held ? stream : nullptr) {
    if (m_stream == nullptr) return;
    Exchange(m_stream->m_words);
    m_stream->m_held = true;
}

RandomStreamScope::~RandomStreamScope() {
    if (m_stream == nullptr) return;
    Exchange(m_stream->m_words);
    m_stream->m_held = false;
}

int Random(int a, int b) {
    // Drawn before the bounds are compared, so equal bounds still consume a word.
    std::uint32_t r;
    do {
        r = RandomWord() & 0x7FFFFFFFu;
    } while (r == 0x7FFFFFFFu);
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo == hi) return lo;
    // Widened first because hi - lo can overflow int. With bounds 5 and 2 and r = 41, the result
    // is 2 + 10 % 3 = 3.
    const std::int64_t range = static_cast<std::int64_t>(hi) - lo;
    return static_cast<int>(lo + static_cast<std::int64_t>(r >> 2) % range);
}

}  // namespace core
}  // namespace kesto
