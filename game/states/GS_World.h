#pragma once
// GS_World: the world map screen. It makes the world grid when none exists
// and is its owner; it owns the world HUD (shown while it is current; its
// world menu opens the options window, the invite-friends and send-gift
// screens and leads home) and the options window (it stays open across a
// suspend), keeps an idle sub-state at the bottom of its sub-state stack,
// hands the touches no window took to its sub-state and then the grid,
// drives the player, the windows, the grid and the quests, plays the world
// music, and turns the island the player chose into a trip: home, a
// sample town through the balloon travel screen, a friend's town through
// the connection state, or the invite-friends screen. The online islands
// need the network: without it they only show the no-internet popup.

#include <cstdint>
#include <memory>
#include <string>

#include "game/contracts/TownWindows.h"
#include "game/input/TouchReceiver.h"
#include "game/states/CompositeGameState.h"
#include "game/world/WorldGrid.h"

namespace game {

class CGui;

class GS_World : public CompositeGameState, public TouchReceiver, public IWorldMapOwner {
public:
    // Event 13042 and its destination codes.
    static constexpr int kNavigationEvent = 13042;
    static constexpr int kAddFriendsCode = 13429;
    static constexpr int kSpecialIslandCode = 13430;
    static constexpr int kRandomFriendCode = 13431;
    static constexpr int kHomeCode = 13432;
    static constexpr int kFriendCode = 13433;
    static constexpr int kWorldTutorialStep = -2;
    static constexpr int kWorldMusicGroup = 2;
    static constexpr std::uint32_t kSuspendMusicFadeMs = 300;
    // The minigame island's menu panel (tablet, phone) left by the town.
    static constexpr int kMinigamePanelTablet = 55;
    static constexpr int kMinigamePanelPhone = 54;
    // The community network, whose log-in never waits for the online one.
    static constexpr int kCommunityNetwork = 6;

    // The sample town of the fake neighbours 5 to 9; "dreamland" for any other id.
    static const char* GetSampleTownName(int islandId);

    // Answers through `session` (the machine's, once pushed), which outlives it.
    explicit GS_World(Session& session);
    // Takes its windows off the stack and deletes them; forgets itself as
    // the grid's owner and the windows' background.
    ~GS_World() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override;
    std::int32_t GetType() const override { return kStateTypeWorldMap; }
    bool CanBeCancelled(bool cancel) override { return cancel; }

    // The current sub-state first, then the grid, which takes every other touch.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;

    // The selected tile's trip (see the header comment).
    void TravelToIsland() override;
    // Loads the own town.
    void ReturnToTown();
    // Loads the world map again (after a log-out in the options window).
    void ReloadWorld();
    // The options window goes on the window stack (the HUD's keys, the world menu).
    void OpenOptions();
    // Waits for the online log-in of a social network logged in from a
    // window on the world map; the community network and a signed-in
    // account do not wait. A handler still waiting goes with the state.
    void RequestOnlineLogin(int network);
    // Clears the online manager's two handlers.
    void OnOnlineLoginFinished(bool succeeded);
    // The connecting screen for the friend (the dream flag for the dream
    // island's online town), on the game's machine.
    void ConnectToFriend(const std::string& friendId);
    void TravelToSpecialIsland(int islandId);
    // The invite-friends and send-gift screens over the world map.
    void OpenInviteFriends();
    void OpenSendGift();
    // An idle sub-state when the sub-state stack has no current state.
    void EnsureSubState();

    bool IsTravelling() const { return m_travelling; }
    CGui* GetWorldHud() const { return m_worldHud->GetWindow(); }
    CGui* GetOptionsWindow() const { return m_optionsMenu->GetWindow(); }
    // The add-friends popup last pushed (the sub-state stack owns it).
    const GameState* GetAddFriendsPopup() const { return m_addFriendsPopup; }

private:
    void Track(int code);
    void ShowNoInternetPopup();
    void PushOnMain(GameState* state);
    void PushMap(const std::string& mapName, std::int32_t mode);

    std::unique_ptr<ITownWindow> m_worldHud;
    std::unique_ptr<ITownWindow> m_optionsMenu;
    bool m_travelling = false;
    GameState* m_addFriendsPopup = nullptr;
    // The online manager holds a sign-in handler bound to this state.
    bool m_loginPending = false;
};

}  // namespace game
