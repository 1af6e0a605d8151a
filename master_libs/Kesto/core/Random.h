#pragma once
// The engine's xorshift random generator. One process-wide state; tests seed
// it explicitly with RandomSeedWith for a known sequence.

#include <cstdint>

namespace kesto {
namespace core {

// Seeds from the low 32 bits of the system clock.
void RandomSeed();
// Seeds with a given first word (the other three are fixed).
void RandomSeedWith(std::int64_t x);
// A value in [min(a, b), max(a, b)); min when a == b. Always advances the state.
int Random(int a, int b);
// One raw step of the generator: the low 32 bits of its new last word.
std::uint32_t RandomWord();

// A generator of its own, stepped like the process-wide one. Draws that must
// not move the shared sequence (effects beside a recorded round) are taken
// from one while a RandomStreamScope holds it.
class RandomStream {
public:
    // Seeded as RandomSeedWith seeds the shared generator.
    explicit RandomStream(std::int64_t seed);

private:
    friend class RandomStreamScope;
    std::int64_t m_words[4];
    bool m_held = false;
};

// While it lives, every draw of the functions above steps `stream` and the
// shared generator stands still; scopes nest (an inner one on a stream
// already held changes nothing). Main thread only.
class RandomStreamScope {
public:
    // Null: the shared generator goes on.
    explicit RandomStreamScope(RandomStream* stream);
    ~RandomStreamScope();
    RandomStreamScope(const RandomStreamScope&) = delete;
    RandomStreamScope& operator=(const RandomStreamScope&) = delete;

private:
    RandomStream* m_stream;
};

}  // namespace core
}  // namespace kesto
