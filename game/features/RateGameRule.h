#pragma once
// The rate-the-game rule: which levels offer the rating prompt, from the
// configuration's first level, step and cap, and the prompt window it opens
// (the null form opens nothing until the window exists).

#include <cstdint>

namespace game {

struct RateGameRule {
    uint16_t first = 0;
    // 0: only the first level offers the prompt.
    uint16_t every = 0;
    uint16_t cap = 0;
    // Set when the player already answered.
    bool disabled = false;

    // Not disabled, first <= level <= cap and (level - first) a multiple of
    // every.
    bool Accepts(int level) const;
};

class IRateGamePrompt {
public:
    virtual ~IRateGamePrompt() = default;
    virtual void Show() = 0;
};

class NullRateGamePrompt : public IRateGamePrompt {
public:
    void Show() override {}
};

}  // namespace game
