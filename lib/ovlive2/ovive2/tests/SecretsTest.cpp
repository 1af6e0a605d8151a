// No log line of the credentials or the request data carries a password, at
// the most detailed level, and the key store file stays owner-only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"
#include "lib/ovlive2/ovive2/RequestData.h"
#include "lib/ovlive2/ovive2/tests/CredentialsFixture.h"

namespace {

class SecretsTest : public ovlive2_test::CredentialsFixture {};

TEST_F(SecretsTest, NoLogLineCarriesThePassword) {
    const std::string password = "Vq7-unique-secret-3141";
    ovlive2::OViveCredentials& web = ovlive2::OViveCredentials::GetInstance();
    ovlive2::OViveTabletCredentials& tabletScreens = ovlive2::OViveTabletCredentials::GetInstance();
    ovlive2::OVivePhoneCredentials& phoneScreens = ovlive2::OVivePhoneCredentials::GetInstance();
    web.SaveUserName("player", password, true);
    tabletScreens.SaveUserName("player", password, false);
    phoneScreens.SaveUserName("player", password, true);
    web.LogSavedCredentials();
    EXPECT_EQ(web.ReadPassword(), password);
    EXPECT_EQ(tabletScreens.ReadPassword(), password);
    std::uint8_t user[200], secret[200];
    std::uint32_t userLength = sizeof user, secretLength = sizeof secret;
    ASSERT_TRUE(ovlive2::IOnlineAccountManager::GetInstance().ReadCredentials(user, userLength, secret,
                                                                              secretLength));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(secret), secretLength), password);
    ovlive2::IOnlineAccountManager::GetInstance().SaveCredentials("player", password.c_str(), true);
    std::string data;
    ASSERT_TRUE(ovlive2::MakeRequestData("USER=player&PASSWORD=" + password, "Tk4vQp8z", data));
    ASSERT_TRUE(ovlive2::EncryptAES("Tk4vQp8z", password).has_value());
    web.SetMPLogout();
    tabletScreens.PageLogout();
    web.LogSavedCredentials();

    EXPECT_TRUE(Logged("save credentials: player, ***, 1"));
    EXPECT_TRUE(Logged("save credentials: player, ***, 0"));
    EXPECT_TRUE(Logged("password:saved"));
    EXPECT_TRUE(Logged("password:none"));
    EXPECT_FALSE(Logged(password));
    EXPECT_FALSE(Logged("unique-secret"));
    struct stat info {};
    ASSERT_EQ(::stat(StorePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
