// The online account manager: the caller's buffers as it fills them, and the
// controller it reads through by system version and idiom.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"
#include "lib/ovlive2/ovive2/tests/CredentialsFixture.h"

namespace {

using ovlive2::IOnlineAccountManager;

class OnlineAccountManagerTest : public ovlive2_test::CredentialsFixture {
protected:
    void Device(int version, int idiom) {
        ovlive2::CommunitySettings settings = ovlive2::GetCommunitySettings();
        settings.systemMajorVersion = version;
        settings.interfaceIdiom = idiom;
        ovlive2::SetCommunitySettings(settings);
    }

    struct Read {
        bool ok = false;
        std::string user, password;  // the whole buffers
        std::uint32_t userLength = 0, passwordLength = 0;
    };
    // A read into buffers of the capacities, filled with 'x' before.
    static Read ReadInto(std::uint32_t userCapacity, std::uint32_t passwordCapacity) {
        Read read;
        read.user.assign(userCapacity, 'x');
        read.password.assign(passwordCapacity, 'x');
        read.userLength = userCapacity;
        read.passwordLength = passwordCapacity;
        read.ok = IOnlineAccountManager::GetInstance().ReadCredentials(
            reinterpret_cast<std::uint8_t*>(read.user.data()), read.userLength,
            reinterpret_cast<std::uint8_t*>(read.password.data()), read.passwordLength);
        return read;
    }
};

TEST_F(OnlineAccountManagerTest, UnusableBuffersAreRefusedUntouched) {
    IOnlineAccountManager::GetInstance().SaveCredentials("player", "pw", true);
    std::uint8_t user[8] = {'u'}, password[8] = {'p'};
    const struct {
        std::uint8_t* user;
        std::uint32_t userLength;
        std::uint8_t* password;
        std::uint32_t passwordLength;
    } cases[] = {
        {nullptr, 8, password, 8}, {user, 0, password, 8}, {user, 8, nullptr, 8}, {user, 8, password, 0}};
    for (const auto& c : cases) {
        std::uint32_t userLength = c.userLength, passwordLength = c.passwordLength;
        EXPECT_FALSE(IOnlineAccountManager::GetInstance().ReadCredentials(c.user, userLength, c.password,
                                                                          passwordLength));
        EXPECT_EQ(userLength, c.userLength);
        EXPECT_EQ(passwordLength, c.passwordLength);
        EXPECT_EQ(user[0], 'u');
        EXPECT_EQ(password[0], 'p');
    }
}

TEST_F(OnlineAccountManagerTest, BuffersHoldWhatFitsAndAZeroOnlyAfterAShorterText) {
    const struct {
        const char* what;
        const char* user;
        const char* password;
        std::uint32_t capacity;
        std::string bufferUser;
        std::string bufferPassword;
    } cases[] = {
        {"nothing saved", nullptr, nullptr, 16, std::string(16, '\0'), std::string(16, '\0')},
        {"the shell's buffers", "player", "secret", 200, "player" + std::string(194, '\0'),
         "secret" + std::string(194, '\0')},
        {"a 20-byte name in 16 bytes", "abcdefghijklmnopqrst", "pw", 16, "abcdefghijklmnop",
         "pw" + std::string(14, '\0')},
        {"UTF-8 bytes counted", "Zoë-Ångström", "façade", 16,
         "Zo\xC3\xAB-\xC3\x85ngstr\xC3\xB6m" + std::string(1, '\0'),
         "fa\xC3\xA7"
         "ade" +
             std::string(9, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(StorePath().c_str());
        FreshManagers();
        if (c.user != nullptr) IOnlineAccountManager::GetInstance().SaveCredentials(c.user, c.password, true);
        const Read read = ReadInto(c.capacity, c.capacity);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.user, c.bufferUser);
        EXPECT_EQ(read.password, c.bufferPassword);
        EXPECT_EQ(read.userLength, std::min<std::size_t>(c.user ? std::strlen(c.user) : 0, c.capacity));
        EXPECT_EQ(read.passwordLength,
                  std::min<std::size_t>(c.password ? std::strlen(c.password) : 0, c.capacity));
    }
}

TEST_F(OnlineAccountManagerTest, TheSystemVersionAndIdiomChooseTheController) {
    // Each controller's manager holds an account of its own in memory.
    ovlive2::OViveCredentials::GetInstance().SaveUserName("web", "pw-w", false);
    ovlive2::OViveTabletCredentials::GetInstance().SaveUserName("tablet", "pw-t", false);
    ovlive2::OVivePhoneCredentials::GetInstance().SaveUserName("phone", "pw-p", false);
    const struct {
        int version;
        int idiom;
        const char* user;
    } cases[] = {{17, ovlive2::kIdiomPhone, "web"},
                 {5, ovlive2::kIdiomTablet, "web"},
                 {4, ovlive2::kIdiomTablet, "tablet"},
                 {4, ovlive2::kIdiomPhone, "phone"},
                 {1, ovlive2::kIdiomPhone, "phone"}};
    for (const auto& c : cases) {
        Device(c.version, c.idiom);
        const Read read = ReadInto(200, 200);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.user.c_str(), std::string(c.user)) << c.version << " " << c.idiom;
    }
    // A save goes through the same controller.
    Device(4, ovlive2::kIdiomTablet);
    IOnlineAccountManager::GetInstance().SaveCredentials("tablet-2", "pw", false);
    EXPECT_EQ(ovlive2::OViveTabletCredentials::GetInstance().ReadUserName(), "tablet-2");
    EXPECT_EQ(ovlive2::OViveCredentials::GetInstance().ReadUserName(), "web");
}

}  // namespace
