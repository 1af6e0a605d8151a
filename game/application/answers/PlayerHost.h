#pragma once
// What the player profile asks of the game object: its save, flags and
// times, the town map, the windows (through the shop's and the online
// layer's services where those are not here yet) and the device's network.

#include <cstdint>
#include <functional>
#include <string>

#include "game/player/PlayerHost.h"

class Game;

class GamePlayerHost final : public game::NullPlayerHost {
public:
    explicit GamePlayerHost(Game& game) : m_game(game) {}
    void SaveGame() override;
    bool HasTownMap() const override;
    // The loading screen is up, or a connecting state locks the touches.
    bool IsLoadingTown() const override;
    int GetVisitMode() const override;
    std::string GetTownMapName() const override;
    bool IsNetworkReachable() const override;
    void OpenEnergyPopup(std::int32_t energy) override;
    void ShowGiftedValuePopup(const std::string& key, std::int32_t amount, bool rubies,
                              std::function<void()> onConfirm) override;
    void ShowBlockWarning() override;
    void SetTutorialFinished() override;
    void ClearSessionStartFlag() override;
    void SetNewPlayerFlag() override;
    bool GetPlaySeconds(std::int64_t& seconds) const override;
    int GetGuidedItemId() const override;
    // The shell's store needs no screen class.
    void ReportTrophy(int trophy, bool /*tablet*/) override;
    void SpawnMinigameGivers() override;

private:
    Game& m_game;
};
