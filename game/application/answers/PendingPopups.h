#pragma once
// The profile's pending popups: each level reached waits in the queue until
// the town shows it; other kinds are not queued.

#include <cstdint>

#include "game/features/PendingPopupServices.h"

class LevelUpPopups final : public game::IPendingPopups {
public:
    void AddPopup(std::int32_t kind, std::int32_t value) override;
};
