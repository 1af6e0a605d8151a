// The online states in headless runs of the program over the demo town. With
// the network up (no social network logged in: the social layer is not
// built), the send-gift state opened through the session's online screens
// asks to connect; once connected it shows the gift grid (one gift unlocked
// at the demo player's level, the others locked), a scripted tap picks the
// unlocked gift, the friend window follows, empty (no network logged in)
// with its send button hidden; its close button goes back to the gifts,
// whose close button ends the state. The invite-friends state of the world screens then shows the layer's
// invite window: its two tabs, none selected (no network is logged in), and the hint to connect; its close
// button ends the state without the sent popup. Offline, the invite state shows the no-internet popup, whose
// button leads back, and a character popup state pushed on the game's own machine is drawn by the frame and
// takes its button press. The screenshots are kept and read back. Its own binary: one program run per
// process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "game/application/Game.h"
#include "game/contracts/OnlineScreens.h"
#include "game/contracts/Session.h"
#include "game/contracts/WorldScreens.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/online/friends/SelectFriendGui.h"
#include "game/online/friends/SelectGiftGui.h"
#include "game/player/Player.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/CaptionPoint.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using game::CPortraitPopupGui;
using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;

// data/gui/level15.json (the gift grid: one row at the end of its list, its
// first cell from (100, 380), 150 wide; close at (860, 24)), level77.json
// (the friend window: close at (860, 24)), level28.json (the invite
// window: tabs from (96, 124), 132 apart; close at (820, 48)) and the
// character popup's single OK, tapped on its caption (level18.json).
std::string SingleOk(int frame) {
    return larktest::TapAt(frame, larktest::CaptionCentre("level18.json", "single_caption"));
}

std::string OnlineScript() {
    return "430 shot gift-connect\n"
           "450 shot gift-window\n"
           "460 down 1 175 470\n"
           "462 up 1 175 470\n"
           "480 shot friend-window\n"
           "490 down 1 888 52\n"
           "492 up 1 888 52\n"
           "510 shot gifts-again\n"
           "520 down 1 888 52\n"
           "522 up 1 888 52\n"
           "660 shot invite-window\n"
           "670 down 1 844 72\n"
           "672 up 1 844 72\n"
           "710 shot invite-closed\n";
}

std::string OfflineScript() {
    return "430 shot no-internet\n" + SingleOk(440) + "520 shot main-machine-popup\n" + SingleOk(530);
}

// The town's current sub-state as `State`, or null.
template <typename State>
State* TownSubState(game::GameState* current) {
    game::GS_Shire* town = larktest::ShownTown(current);
    return town != nullptr ? dynamic_cast<State*>(town->GetCurrentSubState()) : nullptr;
}

class OnlineGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameState* current = GetCurrentState();
        game::GS_Shire* town = larktest::ShownTown(current);
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        std::string shown;
        if (const auto* gifts = dynamic_cast<const game::sns::CSelectGiftGui*>(
                windows->FindGuiByLayout(game::sns::CSelectGiftGui::kLayout))) {
            shown = "gifts";
            for (const auto& gift : gifts->GetGifts())
                shown += " " + std::to_string(gift->GetTemplateId()) + (gifts->IsLocked(*gift) ? "L" : "");
        }
        if (const auto* friends = dynamic_cast<const game::sns::CSelectFriendGui*>(
                windows->FindGuiByLayout(game::sns::CSelectFriendGui::kLayout))) {
            shown = "friends " + std::to_string(friends->GetAvailableIds().size());
        }
        if (!shown.empty() && (lists.empty() || lists.back() != shown)) lists.push_back(shown);
        if (const auto* popup = dynamic_cast<const CPortraitPopupGui*>(
                windows->FindGuiByLayout(CPortraitPopupGui::kLayout))) {
            if (popups.empty() || popups.back() != popup->GetTitle()) popups.push_back(popup->GetTitle());
        }
        if (online) {
            if (frames == kOpenFrame && town != nullptr)
                opened = session->onlineScreens.OpenSendGift(*session, "");
            // The connect question's connect button starts a social login
            // (not built here); its completion is played in. Logged out,
            // the question comes again when the state is uncovered (after
            // the gift error popup).
            if (frames == 440 || frames == 580) {
                auto* gifts = TownSubState<game::GS_SendGift>(current);
                if (gifts != nullptr && windows->Contains(gifts->GetPopup())) gifts->GetPopup()->OnShared();
            }
            if (frames == 600 && town != nullptr) {
                giftsLeft = TownSubState<game::GS_SendGift>(current) == nullptr;
                town->PushSubState(session->worldScreens.MakeInviteFriends(), true, 0, false);
            }
            if (frames == 640) {
                if (auto* invite = TownSubState<game::GS_InviteFriends>(current))
                    invite->GetPopup()->OnShared();
            }
            if (frames == 760) inviteLeft = TownSubState<game::GS_InviteFriends>(current) == nullptr;
        } else {
            if (frames == kOpenFrame && town != nullptr) {
                opened = true;
                town->PushSubState(session->worldScreens.MakeInviteFriends(), true, 0, false);
            }
            if (frames == 480 && GetStateMachine() != nullptr) {
                inviteLeft = TownSubState<game::GS_InviteFriends>(current) == nullptr;
                GetStateMachine()->PushState(new game::GS_PortraitPopup(
                    CPortraitPopupGui::kOkOnly, [] { acknowledged = true; }, nullptr, "Over the game",
                    "Drawn by the frame", "OK", ""));
            }
            if (frames == 570) townBack = town != nullptr;
        }
    }
    // The device's network, as the run wants it.
    bool IsNetworkReachable() const override { return network; }
    static inline bool network = true;
    static inline bool online = true;
    static inline int frames = 0;
    static inline bool opened = false;
    static inline bool giftsLeft = false;
    static inline bool inviteLeft = false;
    static inline bool acknowledged = false;
    static inline bool townBack = false;
    static inline std::vector<std::string> lists;
    static inline std::vector<std::string> popups;
};

int RunOverTown(const std::string& shot, const std::string& script, bool network) {
    OnlineGame::frames = 0;
    OnlineGame::opened = OnlineGame::giftsLeft = OnlineGame::inviteLeft = false;
    OnlineGame::acknowledged = OnlineGame::townBack = false;
    OnlineGame::lists.clear();
    OnlineGame::popups.clear();
    return larktest::RunShotOverTown(
        shot, script, LARK_DATA_DIR,
        [network] {
            OnlineGame::network = network;
            return std::make_unique<OnlineGame>();
        },
        800);
}

TEST(OnlineStatesRun, TheGiftGridTheEmptyFriendWindowAndTheInviteWindow) {
    LARK_TEST_SET_ONLY();
    OnlineGame::online = true;
    const std::string dir = LARK_SHOT_DIR;
    ASSERT_EQ(0, RunOverTown(dir + "/online-states-run.png", OnlineScript(), true));
    ASSERT_TRUE(OnlineGame::opened) << "the town never showed";
    // The free gifts by level, all but the first locked at the demo
    // player's level; the friend window (nobody: no network); the gifts again.
    const std::string gifts = "gifts 1003 3101L 4501L 4521L";
    EXPECT_EQ(OnlineGame::lists, (std::vector<std::string>{gifts, "friends 0", gifts}));
    EXPECT_EQ(OnlineGame::popups, (std::vector<std::string>{"Connect"}));
    EXPECT_TRUE(OnlineGame::giftsLeft);
    EXPECT_TRUE(OnlineGame::inviteLeft);

    // The window panels; data/sprites/select_gift_ui.json: the unlocked
    // gift's face, the locked ones' lock sprites; select_friends_ui.json:
    // the "nobody yet" cell, the send button hidden, select all shown.
    const Colour panel{0x50, 0x30, 0x18}, face{0xf4, 0xe4, 0xc0}, lock{0x50, 0x50, 0x50},
        nobody{0xc0, 0xb0, 0x90}, send{0x1b, 0x52, 0x8a}, selectAll{0x2f, 0x7e, 0x44};
    const Shot grid(dir + "/gift-window.png");
    ASSERT_TRUE(grid.Valid());
    EXPECT_GT(grid.Count(20, 16, 940, 80, panel, 20), 20000);
    EXPECT_GT(grid.Count(107, 384, 243, 576, face, 12), 8000) << "the unlocked gift's cell";
    EXPECT_LT(grid.Count(196, 400, 244, 456, lock, 12), 50) << "no lock on the unlocked gift";
    for (int column = 1; column < 4; ++column) {
        const int x = 100 + 150 * column + 96;
        EXPECT_GT(grid.Count(x, 400, x + 48, 456, lock, 12), 1000) << "lock of gift " << column;
    }
    EXPECT_LT(grid.Count(100, 170, 700, 370, face, 12), 50) << "one row, at the list's end";
    const Shot friends(dir + "/friend-window.png");
    ASSERT_TRUE(friends.Valid());
    EXPECT_GT(friends.Count(20, 16, 940, 80, panel, 20), 20000);
    EXPECT_GT(friends.Count(620, 150, 900, 206, nobody, 12), 8000) << "nobody selected";
    EXPECT_LT(friends.Count(765, 520, 900, 576, send, 12), 100) << "no send button";
    EXPECT_GT(friends.Count(620, 520, 755, 576, selectAll, 12), 4000) << "select all";
    EXPECT_LT(friends.Count(60, 110, 580, 510, Colour{0xf4, 0xe4, 0xc0}, 12), 50) << "no friend rows";
    // The invite window: its panel, the first tab's background and the
    // second's (invite_friends_ui frames 11 and 10), no friend cell
    // (frame 18) while no tab is selected; closed, the town again.
    const Colour firstTab{0xc8, 0xa8, 0x78}, otherTab{0xb8, 0x98, 0x68}, cell{0xe8, 0xd8, 0xa8};
    const Shot invite(dir + "/invite-window.png");
    ASSERT_TRUE(invite.Valid());
    EXPECT_GT(invite.Count(80, 40, 880, 110, panel, 20), 20000);
    EXPECT_GT(invite.Count(96, 124, 224, 252, firstTab, 12), 1500) << "the first tab";
    EXPECT_GT(invite.Count(96, 256, 224, 384, otherTab, 12), 1500) << "the second tab";
    EXPECT_LT(invite.Count(240, 120, 864, 270, cell, 12), 100) << "no friend rows";
    const Colour ink{0x40, 0x20, 0x10};
    EXPECT_GT(invite.Count(276, 276, 824, 356, ink, 40), 300) << "the hint to connect";
    const Shot closed(dir + "/invite-closed.png");
    ASSERT_TRUE(closed.Valid());
    EXPECT_LT(closed.Count(96, 124, 224, 252, firstTab, 12), 200) << "the window went";
    for (const char* name : {"gift-connect", "gifts-again"}) {
        const Shot shot(dir + "/" + name + ".png");
        EXPECT_TRUE(shot.Valid()) << name;
    }
}

TEST(OnlineStatesRun, OfflineTheNoInternetPopupAndAPopupOnTheGamesOwnMachine) {
    LARK_TEST_SET_ONLY();
    OnlineGame::online = false;
    const std::string dir = LARK_SHOT_DIR;
    ASSERT_EQ(0, RunOverTown(dir + "/online-offline-run.png", OfflineScript(), false));
    ASSERT_TRUE(OnlineGame::opened) << "the town never showed";
    EXPECT_EQ(OnlineGame::popups, (std::vector<std::string>{"No connection", "Over the game"}));
    EXPECT_TRUE(OnlineGame::inviteLeft) << "the popup's button leads back";
    EXPECT_TRUE(OnlineGame::acknowledged) << "the frame routes the press";
    EXPECT_TRUE(OnlineGame::townBack);

    // The popups' titles (data/gui/level18.json, element 10: #402010 ink)
    // over the dimmed town and, on the game's own machine, over no map; the
    // single OK's green face under its caption.
    const Colour ink{0x40, 0x20, 0x10};
    for (const char* name : {"no-internet", "main-machine-popup"}) {
        const Shot shot(dir + "/" + name + ".png");
        ASSERT_TRUE(shot.Valid()) << name;
        EXPECT_GT(shot.Count(390, 130, 750, 180, ink, 40), 150) << name;
        EXPECT_GT(shot.Count(380, 440, 580, 500, Colour{0x60, 0xa0, 0x40}, 12), 8000)
            << name << ": no OK button";
    }
}

}  // namespace
