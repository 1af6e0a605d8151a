#pragma once
// The pet screen of a pet building's visit, over the current town sub-state.

#include "game/contracts/PetBuildingScreens.h"

class Game;

class GamePetScreen final : public game::IPetScreen {
public:
    explicit GamePetScreen(Game& game) : m_game(game) {}
    void Visit(game::CPetBuilding& building) override;

private:
    Game& m_game;
};
