#pragma once
// The pet photo camera over the shell's hooks. Whether there is a camera is
// asked once: the answer stays for the game's life.

#include <cstdint>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/PetCamera.h"

class GamePetCamera final : public game::IPetCamera {
public:
    explicit GamePetCamera(const Game::Services& services) : m_services(services) {}
    bool HasCamera() const override;
    void Open(const std::vector<std::uint8_t>& overlay) override;
    bool IsOpen() const override;

private:
    const Game::Services& m_services;
    mutable int m_hasCamera = -1;
};
