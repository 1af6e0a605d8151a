// The program's reading of the saved community account: the controller the
// flags choose (--system-version, --idiom), what the shell's bridge gets
// with its 200-byte buffers, and the flags' settings in the community library;
// the web app's page address gives the screen's size in its points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "larkhollow/ShellCommunity.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/CommandLine.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"

namespace {

class CommunityAccountsTest : public ::testing::Test {
protected:
    void TearDown() override { ovlive2::SetCommunitySettings({}); }

    void Start(std::vector<const char*> flags) {
        flags.insert(flags.begin(), "larkhollow");
        options = app::HostOptions();
        std::string error;
        ASSERT_TRUE(app::ParseCommandLine(static_cast<int>(flags.size()), flags.data(), options, error))
            << error;
        online = platform::DefaultOnlineSettings("https://127.0.0.1:20443");
        online.communityRequestKey = "Tk4vQp8z";
        larkhollow::SetProgramCommunitySettings(folder.Path() + "/", online, options);
    }

    app::HostOptions options;
    platform::OnlineSettings online;

    kesto_test::TempDir folder;
};

TEST_F(CommunityAccountsTest, TheFlagsChooseTheControllerWhoseAccountTheShellGets) {
    Start({});
    const ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
    EXPECT_EQ(settings.keyStorePath, folder / "secure-items");
    EXPECT_EQ(settings.installIdPath, folder / "installid");
    EXPECT_EQ(settings.accessGroup, "larkhollow.shared");
    EXPECT_EQ(settings.requestKey, "Tk4vQp8z");
    larkhollow::ShellCommunityAccounts accounts;
    std::string user = "stale", password = "stale";
    EXPECT_EQ(accounts.GetSavedLogin(user, password), 0) << "nothing saved";

    // Each controller's login manager keeps an account of this run of its own.
    ovlive2::OViveCredentials::GetInstance().SaveUserName("web-user", "pw-w", false);
    ovlive2::OViveTabletCredentials::GetInstance().SaveUserName("tablet-user", "pw-t", false);
    ovlive2::OVivePhoneCredentials::GetInstance().SaveUserName("phone-user", "pw-p", false);
    const struct {
        std::vector<const char*> flags;
        const char* user;
        const char* password;
    } cases[] = {
        {{}, "web-user", "pw-w"},
        {{"--system-version", "4", "--idiom", "tablet"}, "tablet-user", "pw-t"},
        {{"--system-version", "4", "--idiom", "phone"}, "phone-user", "pw-p"},
        {{"--system-version", "5", "--idiom", "tablet"}, "web-user", "pw-w"},
    };
    for (const auto& c : cases) {
        Start(c.flags);
        ASSERT_EQ(accounts.GetSavedLogin(user, password), 1) << c.user;
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
    }

    // The bridge's buffers hold 200 bytes of a longer name.
    Start({});
    ovlive2::OViveCredentials::GetInstance().SaveUserName(std::string(300, 'n'), "pw", false);
    ASSERT_EQ(accounts.GetSavedLogin(user, password), 1);
    EXPECT_EQ(user, std::string(200, 'n'));
    EXPECT_EQ(password, "pw");
}

// The web app lays its page out in the screen's points: a phone of 960 x 640
// pixels has two a point, so its page is 480 wide, as on a 480 x 320 one.
TEST_F(CommunityAccountsTest, ThePageAddressGivesTheScreensLongSideInPoints) {
    const struct {
        std::vector<const char*> flags;
        const char* width;
    } cases[] = {
        {{"--size", "960x640"}, "480"},
        {{"--size", "480x320"}, "480"},
        {{"--size", "640x960"}, "480"},
        {{"--size", "1136x640"}, "568"},
        {{"--size", "960x640", "--points-scale", "1"}, "960"},
        {{"--size", "480x320", "--points-scale", "2"}, "240"},
    };
    for (const auto& c : cases) {
        Start(c.flags);
        platform::WebServicesSettings settings;
        settings.online = online;
        platform::WebServices web(settings);
        larkhollow::ShellCommunity community(web, options, nullptr);
        const std::string address = community.Controller().PageAddress();
        const std::size_t at = address.find("&width=");
        ASSERT_NE(at, std::string::npos) << address;
        const std::size_t from = at + 7;
        EXPECT_EQ(address.substr(from, address.find('&', from) - from), c.width)
            << c.flags[1] << " " << address;
    }
}

TEST_F(CommunityAccountsTest, ThePointsScaleFlagTakesOneToFour) {
    for (const char* bad : {"0", "5", "two", "-1"}) {
        const char* argv[] = {"larkhollow", "--points-scale", bad};
        app::HostOptions parsed;
        std::string error;
        EXPECT_FALSE(app::ParseCommandLine(3, argv, parsed, error)) << bad;
        EXPECT_NE(error.find("--points-scale"), std::string::npos) << error;
    }
}

}  // namespace
