#pragma once
// What the game clock asks of the game configuration ("gameconfig.xml"): its
// time ratio. The null form stands in until the configuration exists and
// knows no ratio (0).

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
