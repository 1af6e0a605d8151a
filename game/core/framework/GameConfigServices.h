#pragma once
// What the game clock asks of the game configuration ("gameconfig.xml"): its
// time ratio. CGameConfig (game/player) answers once it is made; the null
// form stands in before and knows no ratio (0).

#include <cstdint>

namespace game {

class IGameConfig {
public:
    virtual ~IGameConfig() = default;
    // The "timeRatio" value; 0 when the configuration does not hold one.
    virtual uint16_t GetTimeRatio() const = 0;
};

class NullGameConfig : public IGameConfig {
public:
    uint16_t GetTimeRatio() const override { return 0; }
};

}  // namespace game
