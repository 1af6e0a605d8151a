#include "larkhollow/ShellSound.h"

#include "game/core/graphics/LevelRecord.h"
#include "game/input/SoundMgr.h"

namespace game {

std::uint32_t ShellSound::GetMusicGroupMask() {
    return SoundMgr::kMusicMask;
}

std::uint32_t ShellSound::GetEffectGroupMask() {
    return SoundMgr::kSoundEffectMask;
}

int ShellProgress::GetTrackingLevelValue() {
    return game::GetTrackingLevelValue();
}

}  // namespace game
