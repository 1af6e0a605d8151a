// The invite window in a headless run of the program over the game's online
// layer, whose social library answers the community network from a scripted
// adapter: its player logged in, two friends to invite. The invite state the
// world menu's entry makes opens over the demo town; the window selects the
// community tab (the first logged in) and shows the two friends' cells. The
// screenshot is kept beside the test binary and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/contracts/WorldScreens.h"
#include "game/gui/GUIStack.h"
#include "game/online/friends/InviteFriendGui.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSTypes.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::sns::CInviteFriendGui;
using larktest::Colour;

constexpr int kCommunity = sociallib::CLIENT_SNS_OVLIVE;
constexpr int kOpenFrame = 400;
constexpr int kShotFrame = 440;
constexpr int kFrames = 460;

// The community network with its player logged in from the start and two
// friends who do not play yet, answered at once.
class CommunityFriends : public sociallib::SNSWrapperBase {
public:
    void init(sociallib::SNSRequestState& request) override {
        if (client() != nullptr) client()->setSNSInitialized(kCommunity);
        Done(request);
    }
    bool isLoggedIn() override { return true; }
    void getName(sociallib::SNSRequestState& request) override {
        request.m_resultString = "Ann";
        Done(request);
    }
    void getFriends(sociallib::SNSRequestState& request) override {
        request.m_resultList = {"501", "502"};
        Done(request);
    }
    void getUserData(sociallib::SNSRequestState& request) override {
        request.getParamCount();
        request.getParamType();
        request.m_userData.clear();
        for (const std::string& id : request.getStringArrayParam()) {
            const char* name = id == "501" ? "Bea Moss" : "Cal Reed";
            request.m_userData.emplace(id, sociallib::SNSUserData({{"id", id}, {"name", name}}));
        }
        Done(request);
    }

private:
    static void Done(sociallib::SNSRequestState& request) {
        request.m_state = sociallib::SNS_REQUEST_STATE_SUCCESS;
    }
};

class InviteGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (frames == kOpenFrame && town != nullptr) {
            opened = true;
            town->PushSubState(GetSession().worldScreens.MakeInviteFriends(), true, 0, false);
        }
        if (frames == kShotFrame) {
            if (const auto* window = dynamic_cast<const CInviteFriendGui*>(
                    game::GUIStack::GetInstance()->FindGuiByLayout(CInviteFriendGui::kLayout))) {
                network = window->GetSelectedNetwork();
                names = window->GetNameTexts();
            }
        }
    }
    static inline int frames = 0;
    static inline bool opened = false;
    static inline int network = 0;
    static inline std::vector<std::string> names;
};

TEST(InviteWindowRun, TheCommunityTabShowsItsFriendsCells) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shotDir = LARK_SHOT_DIR;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kShotFrame << " shot invite-community\n";
    const std::string frames = std::to_string(kFrames);
    const std::string shot = shotDir + "/invite-window-run.png";
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    const auto community = [](int network) -> std::unique_ptr<sociallib::SNSWrapperBase> {
        if (network != kCommunity) return nullptr;
        return std::make_unique<CommunityFriends>();
    };
    // The device's network as the social library sees it.
    vonder_setNetworkProbe([] { return true; });
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "8", "--size", "960x640", "--screenshot",
         shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
        [&social, &layer, &community] {
            auto made = std::make_unique<InviteGame>();
            Game::Services services;
            larktest::AddOnlineLayer(*made, services, social, layer, community);
            return larktest::WithServices(std::move(made), services);
        });
    layer.reset();
    social.reset();
    vonder_setNetworkProbe(nullptr);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(InviteGame::opened) << "the town never showed";
    EXPECT_EQ(InviteGame::network, kCommunity);
    EXPECT_EQ(InviteGame::names, (std::vector<std::string>{"Bea", "Cal"}));

    // data/gui/level28.json over data/sprites/invite_friends_ui.json: the
    // first tab unselected (frame 11) with the Facebook icon (14), the
    // community tab selected (12) with its selected icon (29); two friend
    // cells (18, 149 x 124, 157 apart from (240, 120)), the third place empty.
    const Colour firstTab{0xc8, 0xa8, 0x78}, facebook{0x40, 0x60, 0xa0}, communityIcon{0x40, 0xa8, 0x68},
        cell{0xe8, 0xd8, 0xa8}, ink{0x40, 0x20, 0x10};
    const larktest::Shot window(shotDir + "/invite-community.png");
    ASSERT_TRUE(window.Valid());
    EXPECT_GT(window.Count(96, 124, 224, 252, firstTab, 12), 1500) << "the first tab";
    EXPECT_GT(window.Count(120, 148, 200, 228, facebook, 12), 2000) << "the Facebook icon";
    EXPECT_GT(window.Count(120, 280, 200, 360, communityIcon, 12), 2000) << "the community tab selected";
    for (const int column : {0, 1}) {
        const int x = 240 + 157 * column;
        EXPECT_GT(window.Count(x, 120, x + 149, 244, cell, 12), 8000) << "friend cell " << column;
    }
    EXPECT_LT(window.Count(554, 120, 703, 244, cell, 12), 100) << "two friends, two cells";
    EXPECT_GT(window.Count(242, 204, 387, 228, ink, 40), 30) << "the first friend's name";
    EXPECT_LT(window.Count(276, 276, 824, 356, ink, 40), 30) << "no hint to connect";
}

}  // namespace
