#pragma once
// The profile's money once it exists; the quests stay null until they do.

#include <cstdint>

#include "game/player/PlayerServices.h"

class ProfilePlayerServices final : public game::NullPlayerServices {
public:
    std::int64_t GetCoins() const override;
    std::int64_t GetRubies() const override;
    bool IsNetworkAvailable() const override;
};
