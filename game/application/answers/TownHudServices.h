#pragma once
// What the town HUD, its menu bar and the cross-promotion button ask of the
// game: the states over the town, the game's flags, the quests, the shell's
// screen. The community screens, the edit tool and the quest list do not
// exist yet: their calls say so and do nothing.

#include <cstdint>
#include <string>

#include "game/contracts/TownHudServices.h"

class Game;

class GameTownHud final : public game::ITownHudServices {
public:
    static constexpr int kShopLocation = 25084;

    explicit GameTownHud(Game& game) : m_game(game) {}
    void OpenShop() override;
    void TravelToWorldMap() override;
    void OpenInventory(int tab) override;
    // The move tool over the town, in place of its current tool.
    void OpenEditTool() override;
    void OpenCommunity() override;
    void ShowOptionsWindow() override;
    void EnterSection(const char* section) override;
    // Blocked from social features: the social block warning.
    bool IsAccountBlocked() const override;
    void ShowBlockWarning() override;
    bool HasNewContent() const override;
    bool HasNewInventoryItem() const override;
    void ClearNewInventoryItem() override;
    void MarkNewInventoryItem() override;
    // The pond giver offers its free play again.
    bool IsPondGameReady() const override;
    // The quest strip is the quest list.
    int CountQuests() const override;
    bool IsQuestListShown() const override;
    void ShowQuestList(bool shown) override;
    // The button keeps its caption: a quest icon there draws from the
    // shared generator, which the town's scripted runs depend on.
    int GetQuestIconCount() const override { return 0; }
    void DrawQuestIcon(int, const float[4], float, std::uint32_t) override {}
    void StartQueuedQuests() override {}
    // A pet screen on the town's sub-states, shown or covered by its shops.
    bool IsPetScreenOpen() const override;
    void ShowCrossPromotion() override;

private:
    static std::string Text(const char* key);
    Game& m_game;
};
