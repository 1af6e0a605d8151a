#pragma once
// EnergyHudPopupGui: the HUD popup that the player info bar shows for a few
// seconds. Its mode bits choose the parts drawn: 1 the experience total, 2
// the energy over its cap with the time to the next point (or the full text).
// Values are read from the player at every drawing; nothing is drawn without
// a player.

#include <cstdint>
#include <string>

#include "game/gui/HudInfoPopupGui.h"

namespace game {

class EnergyHudPopupGui : public HudInfoPopupGui {
public:
    static constexpr int kModeExperience = 1;
    static constexpr int kModeEnergy = 2;
    // Elements of its layout.
    static constexpr int kExperienceBackground = 0;
    static constexpr int kEnergyBackground = 1;
    static constexpr int kExperienceText = 2;
    static constexpr int kEnergyText = 3;
    static constexpr int kRefillText = 4;
    static constexpr const char* kFillsInKey = "STR_UI_FILLS_IN";
    static constexpr const char* kFullKey = "STR_UI_HUD_ENERGY_FULL";

    // The mode starts as the experience part alone.
    explicit EnergyHudPopupGui(int layoutIndex);

    // Takes effect at the next drawing.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    // "energy/cap".
    static std::string EnergyText(std::int32_t energy, std::int32_t cap);
    // The full text at or above the cap; below it the fills-in text followed
    // by the clock of the seconds to the next point, or nothing when that
    // point is due (under a second).
    static std::string RefillText(std::int32_t energy, std::int32_t cap, std::int32_t secondsToNext);

    void RenderOverlay() override;

private:
    int m_mode = kModeExperience;
};

}  // namespace game
