#pragma once
// What the player profile hands the pending popups: a popup of a kind (0
// level-up) and a value to queue and save. The null form stands in until the
// queue exists; it queues nothing.

#include <cstdint>

namespace game {

// The popup kind of a level reached (value: the level).
constexpr int32_t kLevelUpPopup = 0;

class IPendingPopups {
public:
    virtual ~IPendingPopups() = default;
    virtual void AddPopup(int32_t kind, int32_t value) = 0;
};

class NullPendingPopups : public IPendingPopups {
public:
    void AddPopup(int32_t, int32_t) override {}
};

}  // namespace game
