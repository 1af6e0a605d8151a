#pragma once
// The town windows (contracts/TownWindows.h) the game's session makes: the
// player info bar, the HUD with its main menu bar, the cross-promotion
// button, the options window and the minigame island's menu panel are the
// real windows; the friend-town bar here is a plain window that shows its
// layout (the game's factory, online/layer/FriendVisitGui.h, makes the real
// one); the tutorial message is shown nowhere (states/TownTutorial.h adds
// the advisor).

#include <cstdint>
#include <memory>

#include "game/contracts/TownWindows.h"

namespace game {

// Layout indices of the plain windows (tablet, phone).
struct TownWindowLayouts {
    static constexpr int kPlayerStatusTablet = 21;
    static constexpr int kPlayerStatusPhone = 18;
    static constexpr int kHudTablet = 31;
    static constexpr int kHudPhone = 30;
    static constexpr int kFriendTown = 56;
    static constexpr int kSampleTown = 57;
    static constexpr int kOptions = 23;
    static constexpr int kShortcutTablet = 16;
    static constexpr int kShortcutPhone = 15;
    static constexpr int kMinigamePanelTablet = 55;
    static constexpr int kMinigamePanelPhone = 54;
};

// A plain window draws its layout over an outline, in its own colour (ARGB),
// of every sized element, so that it shows where it stands on the screen.
struct PlainWindowColours {
    static constexpr std::uint32_t kFriendTown = 0xFFFF00FFu;
    // Thickness of the outline in screen pixels.
    static constexpr float kOutline = 3.0f;
};

// The real HUD windows, and plain ones that show their layouts and keep the flags they are given.
class PlainTownWindowFactory : public ITownWindowFactory {
public:
    std::unique_ptr<IPlayerStatusWindow> MakePlayerStatus(Session& session, bool tablet) override;
    std::unique_ptr<ITownHudWindow> MakeHud(Session& session, bool tablet) override;
    std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(Session& session, bool sampleTown,
                                                         FriendTownCallbacks callbacks) override;
    std::unique_ptr<ITownWindow> MakeOptionsMenu() override;
    std::unique_ptr<ITownWindow> MakeShortcutButton(Session& session, bool tablet) override;
    // CMenuPanelGui.
    std::unique_ptr<IMinigamePanelWindow> MakeMinigamePanel(Session& session, bool tablet,
                                                            MinigamePanelCallbacks callbacks) override;
    void ShowTutorial(int step, int pages) override;
};

// The one factory.
ITownWindowFactory& PlainTownWindows();

}  // namespace game
