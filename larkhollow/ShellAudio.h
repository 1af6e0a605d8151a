#pragma once
// The audio engine as the application shell reaches it.

#include "app/ShellServices.h"

namespace aurik {

class ShellAudio : public app::AudioOutput {
public:
    void SuspendOutput() override;
    void ResumeOutput() override;
    void PauseGroup(std::uint32_t groupMask, float fadeSeconds) override;
    void SetMasterGain(float gain, float fadeSeconds) override;
    float GetMasterGain() override;
};

}  // namespace aurik
