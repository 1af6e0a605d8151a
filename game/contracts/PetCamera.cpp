/*
 * Supplies a shared camera that reports itself absent and closed. Open leaves IsOpen false, so
 * code that waits for the camera to close can go on at once.
 */
#include "game/contracts/PetCamera.h"

namespace game {

namespace {

class NoPetCamera : public IPetCamera {
public:
    bool HasCamera() const override { return false; }
    void Open(const std::vector<std::uint8_t>& /*overlay*/) override {}
    bool IsOpen() const override { return false; }
};

}  // namespace

IPetCamera& NullPetCamera() {
    static NoPetCamera camera;
    return camera;
}

}  // namespace game
