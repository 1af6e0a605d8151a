#pragma once
// What the game's data load asks of the sound manager (SoundMgr): its sound
// description file. The null form stands in while no sound manager exists.

#include <string>

namespace game {

class ISoundServices {
public:
    virtual ~ISoundServices() = default;
    virtual void LoadSoundDescription(const std::string& file) = 0;
};

class NullSoundServices : public ISoundServices {
public:
    void LoadSoundDescription(const std::string&) override {}
};

}  // namespace game
