#pragma once
// The game's parts the shell reaches: its sound manager's music and effect
// groups (the cross-promotion pauses them) with the master gain the photo
// camera's mute keeps there to give back when the camera closes, and the
// player's progress (the tracking level value) the shell's tracking reports.

#include <cstdint>

#include "app/ShellServices.h"

namespace game {

class ShellSound : public app::SoundManager {
public:
    std::uint32_t GetMusicGroupMask() override;
    std::uint32_t GetEffectGroupMask() override;
    void SetSavedMasterGain(float gain) override { m_savedGain = gain; }
    float GetSavedMasterGain() override { return m_savedGain; }

private:
    float m_savedGain = 1.0f;
};

class ShellProgress : public app::GameProgress {
public:
    int GetTrackingLevelValue() override;
};

}  // namespace game
