#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/CommunityBridge.h"
#include "app/testing/ShellFakes.h"

namespace shell_test {
namespace {

// A recorded stand-in for the community screens: opening makes it report
// itself up until the test closes it.
class RecordedCommunity : public app::CommunityScreens,
                          public app::CommunityViews,
                          public app::CommunityAccounts {
public:
    bool IsInOVive() override { return open; }
    void DidRotate(int) override {}
    void ReloadOVive() override {}
    void StopRefresh() override {}
    void StartOVive(const app::CommunityIdentity& id, const std::string& trophies, const std::string& token,
                    int orientation) override {
        open = true;
        events.push_back("start " + std::to_string(id.languageIndex) + " " + id.gameCode + " " +
                         id.shortVersion + " " + id.gameId + " [" + trophies + "] [" + token + "] " +
                         std::to_string(orientation));
    }
    void SetMPLogout() override { events.push_back("logout"); }
    void ShowNotifyTrophy(int trophyId, const app::CommunityIdentity&, int) override {
        events.push_back("trophy " + std::to_string(trophyId));
    }
    void ShowWelcomeBack(const app::CommunityIdentity& id, int) override {
        events.push_back("welcome back " + id.gameCode);
    }
    int GetSavedLogin(std::string& u, std::string& p) override {
        u = user;
        p = password;
        return result;
    }
    bool open = false;
    int result = 0;
    std::string user;
    std::string password;
    std::vector<std::string> events;
};

class CommunityBridgeTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        neighbours.Install(services);
        bridge = std::make_unique<app::CommunityBridge>(shell, services, driver->GetState(),
                                                        folders.documents + "/", &community, &community);
        services.community = &community;
        services.screens = bridge.get();
    }
    void TearDown() override {
        services.screens = nullptr;
        services.community = nullptr;
        bridge.reset();
        ShellFixture::TearDown();
    }
    std::string TrophyFile() {
        std::ifstream in(folders.documents + "/trophies", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    RecordedCommunity community;
    std::unique_ptr<app::CommunityBridge> bridge;
};

TEST_F(CommunityBridgeTest, TrophiesGoToTheListAndTheFileWhole) {
    bridge->InitTrophyList(nullptr);
    bridge->MarkTrophiesChanged();
    bridge->ReportTrophy(3);
    bridge->ReportTrophy(12);
    EXPECT_FALSE(bridge->TrophiesChanged());
    EXPECT_EQ(TrophyFile(), "3,12");
    EXPECT_FALSE(std::filesystem::exists(folders.documents + "/trophies.tmp"));
    char small[4];
    EXPECT_EQ(bridge->GetTrophyList(small, sizeof(small)), 4u);
    char big[8] = "xxxxxxx";
    EXPECT_EQ(bridge->GetTrophyList(big, sizeof(big)), 4u);
    EXPECT_STREQ(big, "3,12");
    EXPECT_EQ(community.events, (std::vector<std::string>{"trophy 3", "trophy 12"}));
    // A list handed in at start carries on.
    bridge->InitTrophyList("7");
    bridge->ReportTrophy(8);
    EXPECT_EQ(TrophyFile(), "7,8");
}

TEST_F(CommunityBridgeTest, ClosingTheScreenDeliversTheLoginOnceAndOffersWelcomeBackUntilShown) {
    LaunchAndStart();
    std::vector<std::string> logins;
    bridge->SetCommunityLoginCallback([&](bool found, const std::string& u, const std::string& p) {
        logins.push_back(std::string(found ? "found " : "none ") + u + "/" + p);
    });
    std::snprintf(shell.pushDeviceToken, sizeof(shell.pushDeviceToken), "%s", "abcd");
    bridge->InitTrophyList("1,2");
    bridge->StartOVLive(0, 3, 10);
    EXPECT_EQ(community.events, std::vector<std::string>{"start 0 BRMR 1.2.3 game-id [1,2] [abcd] 3"});
    for (int i = 0; i < 3; ++i) controller->DrawView();
    EXPECT_TRUE(logins.empty());
    // Closed without a saved login: told so once, no welcome back.
    community.open = false;
    for (int i = 0; i < 3; ++i) controller->DrawView();
    EXPECT_EQ(logins, std::vector<std::string>{"none /"});
    EXPECT_EQ(community.events.size(), 1u);
    EXPECT_FALSE(driver->GetState().welcomeBackShown);

    // A user name without a password still counts as not found.
    community.result = 1;
    community.user = "lark";
    bridge->StartOVLive(0, 1, 1);
    community.open = false;
    controller->DrawView();
    EXPECT_EQ(logins.back(), "none /");
    EXPECT_TRUE(driver->GetState().welcomeBackShown);
    EXPECT_EQ(community.events.back(), "welcome back BRMR");

    community.password = "secret";
    bridge->StartOVLive(0, 1, 1);
    community.open = false;
    controller->DrawView();
    controller->DrawView();
    EXPECT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins.back(), "found lark/secret");
    // Shown once: not offered again.
    EXPECT_EQ(std::count(community.events.begin(), community.events.end(), "welcome back BRMR"), 1);
    bridge->LogoutOVLive();
    EXPECT_EQ(community.events.back(), "logout");
}

}  // namespace
}  // namespace shell_test
