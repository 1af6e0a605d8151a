/*
 * Answers the pets' questions from CPlayer, fetching the instance anew on each call; the keeper
 * holds no state, so one shared object serves all items and a reference to it stays good when the
 * player instance changes.
 */
#include "game/pets/PetKeeper.h"

#include "game/player/Player.h"

namespace game {
namespace {

class ProfileKeeper final : public IPetKeeper {
public:
    bool IsToyUnlocked(int toyId) const override {
        const CPlayer* player = CPlayer::GetInstance();
        return player != nullptr && player->IsToyUnlocked(toyId);
    }
    int GetPlayerLevel() const override {
        const CPlayer* player = CPlayer::GetInstance();
        return player != nullptr ? player->GetLevel() : 0;
    }
    int GetPetTutorialStep() const override {
        const CPlayer* player = CPlayer::GetInstance();
        return player != nullptr ? player->GetPetTutorialStep() : -1;
    }
};

}  // namespace

const IPetKeeper& ProfilePetKeeper() {
    static const ProfileKeeper keeper;
    return keeper;
}

}  // namespace game
