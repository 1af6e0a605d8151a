/*
 * Passes each of the shell's audio calls unchanged to the engine's single instance, fetched anew
 * every time, so the object holds no state and all objects steer the same engine.
 */
#include "larkhollow/ShellAudio.h"

#include "lib/aurik/src/Engine.h"

namespace aurik {

void ShellAudio::SuspendOutput() {
    Engine::GetInstance()->SuspendOutput();
}
void ShellAudio::ResumeOutput() {
    Engine::GetInstance()->ResumeOutput();
}
void ShellAudio::PauseGroup(std::uint32_t groupMask, float fadeSeconds) {
    Engine::GetInstance()->PauseGroup(groupMask, fadeSeconds);
}
void ShellAudio::SetMasterGain(float gain, float fadeSeconds) {
    Engine::GetInstance()->SetMasterGain(gain, fadeSeconds);
}
float ShellAudio::GetMasterGain() {
    return Engine::GetInstance()->GetMasterGain();
}

}  // namespace aurik
