#pragma once
// The layout and element numbers of the minigame pause menus: layout 53 on
// tablets, 52 on every other screen. Chosen once by the game's screen set-up
// (GameFeatureServices::SetScreenLayouts) and read by the menus when they
// are made; the phone's until then. Main thread only.

namespace game {

struct MinigameMenuLayout {
    static constexpr int kTabletLayout = 53;
    static constexpr int kPhoneLayout = 52;

    int layout = kPhoneLayout;
    int resumeButton = 12;
    int optionsButton = 11;
    int exitButton = 13;
    int title = 7;
    int optionsCaption = 10;
    int resumeCaption = 8;
    int exitCaption = 9;
};

void SetMinigameMenuLayout(bool tablet);
const MinigameMenuLayout& GetMinigameMenuLayout();

}  // namespace game
