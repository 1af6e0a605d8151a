#pragma once
// GS_Shire: the town screen. The loading state makes one for every town it
// shows (the player's own town, a friend's, a sample town, or the intro
// story's town), hands it the visit mode and pushes it. While current it owns
// the town's heads-up windows, is the window stack's background receiver and
// the town map's listener (touches no window took go to its current
// sub-state, then to the map; the map's element and map clicks come back to
// the current sub-state), drives the player, the map, the windows and the
// quests, draws the frame, runs the town's tools and popups on its sub-state
// stack, and decides when the player leaves for the world map. In intro mode
// it has no windows and no sub-states: the story script plays over the map
// and the own town is loaded when it finishes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/contracts/MapQueries.h"
#include "game/contracts/TownWindows.h"
#include "game/input/TouchReceiver.h"
#include "game/map/TownInput.h"
#include "game/states/GameMapState.h"

namespace game {

class CGameMap;
struct Session;
class CGui;
class CPopupGui;
template <class TPopup>
class CPopupManager;
class CWorker;
class IStoryScript;

namespace common {
class TrackingSession;
}

class GS_Shire : public GameMapState, public TouchReceiver {
public:
    static constexpr const char* kIntroScript = "introscript.xml";
    static constexpr const char* kSessionName = "shire";
    static constexpr std::int32_t kQuestCheckMillis = 2000;
    static constexpr int kShopOrigin = 25084;
    static constexpr int kMinigameIslandKind = 1;
    static constexpr int kTutorialNameStep = 9;
    static constexpr int kGiftTab = 5;
    static constexpr int kSampleTownVisitEvent = 15;
    static constexpr std::uint32_t kOccupancyBlockMask = 6;
    static constexpr const char* kSampleTownId = "OVDreamLand_12022012";
    // Windows that keep a return to the world map waiting while open.
    static constexpr int kLevelUpLayout = 35;
    static constexpr int kRewardLayout = 38;
    static constexpr int kCollectionLayout = 39;
    static constexpr int kTutorialPopupLayout = 89;

    // `introMode` nonzero: the intro story. Attaches to the town map when it
    // exists; in town mode makes the owned windows (none is shown yet). The
    // intro's story script comes from `session`; once pushed, the state
    // answers through its machine's.
    GS_Shire(Session& session, std::int32_t introMode);
    // Deletes the owned windows, closes the tutorial popup, removes and
    // deletes the minigame panel and detaches from the town map.
    ~GS_Shire() override;

    // 2 a sample town, 1 a friend's town; the friend-town window follows.
    void SetVisitMode(std::int32_t mode);
    // Once the town is loaded: `state` (owned from here) becomes the current
    // sub-state, or waits under the current one; null opens the shop.
    void StartWithState(GameState* state);

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override;

    // On a minigame island also pauses the minigame and opens its menu.
    void PushSubState(GameState* state, bool cancelCurrent, std::uint8_t pushFlag, bool onTop) override;
    void OnMapPressed() override;
    // The stored visit mode when it is 0, 1 or 2, else 0.
    std::int32_t GetVisitMode() override;

    // The press goes to the current sub-state, then (town mode) to the map;
    // null when neither takes it.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int, kesto::core::TVector2D<float>) override {}
    void OnTouchRelease(int, kesto::core::TVector2D<float>) override {}
    void OnTouchCancel(int) override {}

    // Leaves for the world map, or waits (pendingLeave) while a quest
    // congratulation is the current sub-state or the one under it.
    void PushLoadingState();
    // Loads the player's own town.
    void LoadHomeMap();
    // The minigame island's pause: the map ignores presses while paused;
    // paused and ask both true also ask the player whether to resume.
    void AskResumeMinigame(bool paused, bool ask);
    bool IsMinigamePaused() const;
    // Set by a won exploration; keeps AskResumeMinigame from asking.
    void SetExplorationWon() { m_explorationWon = true; }
    bool IsExplorationWon() const { return m_explorationWon; }
    // The HUD learns whether the island is a minigame island.
    void RefreshHudForIsland(int islandKind, int islandId);
    // The player status window to the top of its order group, when shown.
    void BringPlayerStatusToFront();
    // Connects to a random cached friend's town, else the sample town.
    void VisitRandomFriend();

    bool IsIntroMode() const { return m_introMode != 0; }
    bool IsJustResumed() const { return m_justResumed; }
    bool IsLeavePending() const { return m_pendingLeave; }
    // The owned windows (null in intro mode).
    CGui* GetPlayerStatusWindow() const;
    CGui* GetHudWindow() const;
    CGui* GetFriendTownWindow() const;
    CGui* GetOptionsWindow() const { return m_optionsMenu != nullptr ? m_optionsMenu->GetWindow() : nullptr; }
    CGui* GetShortcutWindow() const {
        return m_shortcutButton != nullptr ? m_shortcutButton->GetWindow() : nullptr;
    }
    CGui* GetMinigamePanelWindow() const;
    ITownHudWindow* GetHud() const { return m_hud.get(); }
    // The popups the town shows itself (the pack worker's messages).
    CPopupManager<CPopupGui>* GetPopups() const { return m_popups.get(); }
    // The content-pack prompt of this town state was decided.
    bool IsPackPromptDone() const { return m_packPromptDone; }
    void SetPackPromptDone() { m_packPromptDone = true; }

    // The gift postman accepted: the inventory on the gift tab.
    void OnGiftPostmanAccepted();
    // The daily-reward postman accepted: the reward window.
    void OnDailyRewardPostmanAccepted();

private:
    // What the town map calls on its listener.
    class MapListener : public ITownInput, public IMapQueries {
    public:
        explicit MapListener(GS_Shire& owner) : m_owner(owner) {}
        void OnElementPress(CMapElement* element) override { m_owner.OnElementPress(element); }
        void OnElementClick(CMapElement* element) override { m_owner.OnElementClick(element); }
        void OnMapClick(const kesto::core::Vector2f& world, const kesto::core::Vector2f& screen) override {
            m_owner.OnMapClick(world, screen);
        }
        void OnDrag(const kesto::core::Vector2f& world, const kesto::core::Vector2f& screen) override {
            m_owner.OnDrag(world, screen);
        }
        void OnTouchInputCancel() override { m_owner.OnTouchInputCancel(); }
        void CloseMenu() override { m_owner.OnMapPressed(); }
        bool CanStartAmbience() const override;
        void SetExplorationWon() override { m_owner.SetExplorationWon(); }
        void PushHomePopup(const std::string& text, int number) override;
        bool PushQuestion(const std::string& title, const std::string& text, const std::string& yesCaption,
                          const std::string& laterCaption, std::function<void()> onYes,
                          std::function<void()> onLater) override;
        bool HasTownMap() const override;
        bool HasWorldGrid() const override;
        int GetVisitMode() const override { return m_owner.GetVisitMode(); }

    private:
        GS_Shire& m_owner;
    };

    void AttachToMap(CGameMap& map);
    void DetachFromMap();
    void SetupIsland(CGameMap& map);
    void PushDefaultToolState();
    // The shop on the category (its filter value; 0 the last one shown).
    void OpenShop(int category);
    // The shop of the open-shop request on its rubies, once while the request stands.
    void OpenRequestedShop();
    void UpdateTown(std::int32_t dt);
    void UpdateIntro(std::int32_t dt);
    void UpdatePostmen(CGameMap& map);
    void UpdateShortcutButton();
    // Whether the current sub-state, or the one under it, is a quest congratulation.
    bool CanLeave() const;
    // Adds or removes a window that may be null.
    static void ShowWindow(CGui* window);
    static void HideWindow(CGui* window);
    static bool IsShown(const CGui* window);

    MapListener m_listener{*this};
    std::unique_ptr<CPopupManager<CPopupGui>> m_popups;
    bool m_justResumed = false;
    std::unique_ptr<IPlayerStatusWindow> m_playerStatus;
    std::unique_ptr<ITownHudWindow> m_hud;
    std::unique_ptr<IFriendTownWindow> m_friendTownHud;
    std::unique_ptr<ITownWindow> m_optionsMenu;
    std::unique_ptr<ITownWindow> m_shortcutButton;
    std::int32_t m_introMode = 0;
    std::int32_t m_visitMode = 0;
    bool m_giftPostmanShown = false;
    CWorker* m_giftPostman = nullptr;  // the map's
    bool m_rewardPostmanShown = false;
    CWorker* m_rewardPostman = nullptr;  // the map's
    common::TrackingSession* m_session = nullptr;
    std::unique_ptr<IMinigamePanelWindow> m_minigamePanel;
    bool m_minigamePaused = false;
    bool m_explorationWon = false;
    bool m_reopenOptionsMenu = false;
    bool m_pendingLeave = false;
    bool m_firstUpdate = true;
    std::int32_t m_questCheckTimer = kQuestCheckMillis;
    std::shared_ptr<IStoryScript> m_introScript;
    bool m_visitEventSent = false;
    bool m_packPromptDone = false;
    // The shop of the standing open-shop request is open.
    bool m_requestedShopOpen = false;
};

// Shows the tutorial message of the player's tutorial step (nothing on a
// minigame island); the story steps' windows come from `session`.
void ShowTutorialForCurrentLevel(Session& session);

}  // namespace game
