#pragma once
// The quests' view of the game: the current state, the screen class, the
// town's pet levels and the congratulation state; the quest window, HUD and
// world map answer as the null form until they exist.

#include <functional>
#include <string>

#include "game/quests/QuestHost.h"

class Game;
namespace game {
class ITownHudWindow;
}

class GameQuestHost final : public game::NullQuestHost {
public:
    explicit GameQuestHost(Game& game) : m_game(game) {}
    // A completed quest is congratulated over it (its follow-ons open when
    // the congratulation closes).
    bool HasCurrentState() const override;
    bool IsTabletScreen() const override;
    bool IsWideScreen() const override;
    // The one camera answer: the pet camera's.
    bool HasVideoCamera() const override;
    // The session's age-gate answer.
    bool IsCoppaLimited() const override;
    // The strip, made with the first refresh once the layouts are loaded.
    void RefreshQuestSideBar() override;
    void ShowQuestWindow(int questId, int suppress) override;
    // The world map's sparkles: the HUD's menu button and the world menu's gifts.
    void RaiseWorldGuidance() override;
    // The guidance marks of the town HUD and its menu bar, and the windows' sparkle.
    void ClearMenuHighlights() override;
    void HighlightMenuItem(int index) override;
    void ClearTutorialHighlights() override;
    // The plant shops from now on, and the one open, point at no plant.
    void ClearPlantShopPreselection() override;
    // The town state's options window.
    void SetOptionsTutorialHighlight(bool on) override;
    void PushCongratulations(int questId, const std::string& text, std::function<void()> onClose) override;
    // The giver in the look of the quest's giver template (a random one without).
    void SpawnQuestGiver(int questId) override;
    void PushQuestPretext(int questId, const std::string& text) override;
    void PushQuestPopup(const std::string& textKey, std::function<void()> onOk) override;
    // The session's networks: published only while automatic sharing is on.
    void PostQuestStory(const std::string& questName) override;
    // From the saved state of the town's pet buildings.
    bool HasPetAtLevelTen(int templateId) const override;

private:
    game::ITownHudWindow* Hud() const;
    Game& m_game;
};
